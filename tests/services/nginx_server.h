/*
 * The constructor writes a configuration, forks nginx on it and polls until the port accepts a
 * connection; the destructor asks it to quit and waits for it. Check ok() before using endPoint(),
 * since a failed start doesn't throw. The stored files and both logs stay readable under the given
 * folder.
 */
#pragma once
// nginx on a free loopback port, serving a folder and accepting WebDAV PUTs
// into it: a stand-in for the cloud object store. The access log records
// the credential headers each request carried.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

class NginxServer {
 public:
  // Starts nginx with its files under `dir`; ok() tells whether it listens.
  explicit NginxServer(const std::string& dir) : dir_(dir) {
    // nginx creates its own temp subfolders such as temp/body, but not their parent.
    std::filesystem::create_directories(dir_ + "/www");
    std::filesystem::create_directories(dir_ + "/temp");
    // Must come before Config(), which writes port_ into the listen line.
    port_ = FreePort();
    std::ofstream(dir_ + "/nginx.conf") << Config();
    pid_ = ::fork();
    if (pid_ == 0) {
      // With "daemon off" nginx stays in the forked process, so pid_ is the process the destructor
      // signals and reaps.
      std::string pidLine = "daemon off; pid " + dir_ + "/nginx.pid;";
      // Passed with -e so that start-up errors, too, land in the file errorLog() reads.
      std::string errorLog = dir_ + "/error.log";
      ::execlp("nginx", "nginx", "-q", "-p", dir_.c_str(), "-e", errorLog.c_str(), "-c",
               (dir_ + "/nginx.conf").c_str(), "-g", pidLine.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    // Up to 500 tries with 10 ms between them, so about five seconds. If nginx can't be run, the
    // child exits with 127 and the loop runs out with ready_ still false.
    for (int i = 0; i < 500 && !ready_; ++i) {
      ready_ = CanConnect();
      if (!ready_) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  ~NginxServer() {
    // A failed fork leaves pid_ at -1, and kill(-1, ...) would signal every process the user may
    // signal.
    if (pid_ > 0) {
      ::kill(pid_, SIGQUIT);
      // SIGQUIT lets nginx finish its open requests; waiting then leaves no zombie behind.
      int status = 0;
      ::waitpid(pid_, &status, 0);
    }
  }

  bool ok() const { return ready_; }
  std::string endPoint() const { return "http://127.0.0.1:" + std::to_string(port_); }
  std::string www() const { return dir_ + "/www"; }
  std::string accessLog() const {
    std::ifstream in(dir_ + "/access.log");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::string errorLog() const {
    std::ifstream in(dir_ + "/error.log");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

 private:
  std::string Config() const {
    std::string t = dir_ + "/temp";
    return "worker_processes 1;\n"
           "user root;\n"
           "events { worker_connections 64; }\n"
           "http {\n"
           "  log_format cos '$request_method $uri token=$http_x_cos_security_token auth=$http_authorization';\n"
           "  access_log " + dir_ + "/access.log cos;\n"
           "  client_body_temp_path " + t + "/body;\n"
           "  proxy_temp_path " + t + "/proxy;\n"
           "  fastcgi_temp_path " + t + "/fastcgi;\n"
           "  uwsgi_temp_path " + t + "/uwsgi;\n"
           "  scgi_temp_path " + t + "/scgi;\n"
           "  server {\n"
           "    listen 127.0.0.1:" + std::to_string(port_) + ";\n"
           "    root " + dir_ + "/www;\n"
           "    client_max_body_size 16m;\n"
           "    location / { dav_methods PUT; create_full_put_path on; }\n"
           "  }\n"
           "}\n";
  }
  // sin_port stays 0, so bind lets the kernel pick an unused port; getsockname reads it back, and
  // closing the socket frees it for nginx.
  static int FreePort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    return ntohs(addr.sin_port);
  }
  bool CanConnect() const {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port_));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    ::close(fd);
    return ok;
  }

  std::string dir_;
  int port_ = 0;
  pid_t pid_ = -1;
  bool ready_ = false;
};
