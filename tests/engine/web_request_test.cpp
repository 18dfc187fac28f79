/*
 * Runs web requests against a small HTTP server inside the test process, and against file URLs. A
 * request is built, optionally given headers, a download file or a handler, then started with
 * Send; its results are read after Wait succeeds, or in a routine after co_await. The server
 * answers on its own threads, so state shared with the tests is atomic or locked. Real time passes
 * here, so waits have generous upper limits and normally end much sooner.
 */
#include "engine/web_request.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/component.h"
#include "engine/node.h"
#include "engine/player.h"

namespace {

namespace fs = std::filesystem;

// A small HTTP/1.1 server on loopback: one thread per connection, one request per connection.
//   GET /hello     200 "hello world" with an X-Test header
//   GET /big       200 with 100000 bytes, or 206 from the offset a Range asks for
//   PUT|POST /echo 200 "<method> <content type> <X-Custom>|<body>"
//   GET /slow      200 that sends 10 of 1000 bytes and then waits for the client to go
//   anything else  404 Not Found
class TinyHttpServer {
 public:
  // The port in addr is left at zero, so the system picks a free one and getsockname reads it
  // back. The socket listens before the constructor returns, so a client may connect at once, even
  // before the accept thread runs.
  TinyHttpServer() {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    listen(fd_, 16);
    socklen_t len = sizeof addr;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    acceptor_ = std::thread([this] { AcceptLoop(); });
  }
  // The order matters: joining the acceptor first means workers_ can't grow while it is walked,
  // and the listening socket is closed only when no thread uses it.
  ~TinyHttpServer() {
    stop_.store(true);
    acceptor_.join();
    for (auto& t : workers_) t.join();
    close(fd_);
  }
  std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  // The repeating alphabet makes a wrong resume offset visible: byte 12345 is 'v' (12345 % 26 =
  // 21), and a shift by one byte changes every letter.
  static std::string BigBody() {
    std::string s(100000, ' ');
    for (size_t i = 0; i < s.size(); ++i) s[i] = char('a' + i % 26);
    return s;
  }
  std::string lastRange() {
    std::lock_guard<std::mutex> guard(lock_);
    return lastRange_;
  }

 private:
  void AcceptLoop() {
    while (!stop_.load()) {
      pollfd p{fd_, POLLIN, 0};
      // Waiting at most 20 ms instead of blocking in accept lets the loop notice stop_ soon after
      // it is set.
      if (poll(&p, 1, 20) <= 0) continue;
      int c = accept(fd_, nullptr, nullptr);
      if (c >= 0) workers_.emplace_back([this, c] { Serve(c); });
    }
  }

  // Finds a header by name, ignoring case; the first match wins. The request line normally has no
  // colon and is skipped. A missing header and an empty one both give "".
  static std::string Header(const std::string& head, const std::string& name) {
    std::istringstream lines(head);
    std::string line;
    while (std::getline(lines, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      size_t colon = line.find(':');
      if (colon == std::string::npos) continue;
      if (strcasecmp(line.substr(0, colon).c_str(), name.c_str()) == 0) {
        size_t v = line.find_first_not_of(' ', colon + 1);
        return v == std::string::npos ? "" : line.substr(v);
      }
    }
    return "";
  }

  // Owns the connection c and closes it on every path.
  void Serve(int c) {
    std::string in;
    char buf[8192];
    size_t end;
    // TCP may deliver the head in pieces, or together with the start of the body, so everything is
    // collected in one buffer until the blank line shows up.
    while ((end = in.find("\r\n\r\n")) == std::string::npos) {
      ssize_t n = recv(c, buf, sizeof buf, 0);
      if (n <= 0) return (void)close(c);
      in.append(buf, size_t(n));
    }
    std::string head = in.substr(0, end);
    // Without a Content-Length header this parses "" to 0, so no body is waited for.
    size_t length = std::strtoul(Header(head, "Content-Length").c_str(), nullptr, 10);
    while (in.size() < end + 4 + length) {
      ssize_t n = recv(c, buf, sizeof buf, 0);
      if (n <= 0) break;
      in.append(buf, size_t(n));
    }
    std::string body = in.substr(end + 4);
    std::string method = head.substr(0, head.find(' '));
    // Takes the text between the first two spaces: in "GET /big HTTP/1.1" the path starts at 4 and
    // the next space is at 8, giving 8 - 3 - 1 = 4 characters.
    std::string path = head.substr(method.size() + 1, head.find(' ', method.size() + 1) - method.size() - 1);
    if (path == "/hello") {
      Reply(c, "200 OK", "X-Test: yes\r\n", "hello world");
    } else if (path == "/big") {
      std::string range = Header(head, "Range");
      {
        std::lock_guard<std::mutex> guard(lock_);
        // Stored for requests without a Range too, so the value is that of the latest /big
        // request.
        lastRange_ = range;
      }
      std::string all = BigBody();
      if (range.rfind("bytes=", 0) == 0) {
        // Parsing stops at the dash: "bytes=12345-" gives 12345, and the reply carries 87655 bytes
        // as "bytes 12345-99999/100000".
        size_t from = std::strtoul(range.c_str() + 6, nullptr, 10);
        Reply(c, "206 Partial Content",
              "Content-Range: bytes " + std::to_string(from) + "-" + std::to_string(all.size() - 1) + "/" +
                  std::to_string(all.size()) + "\r\n",
              all.substr(from));
      } else {
        Reply(c, "200 OK", "", all);
      }
    } else if (path == "/echo") {
      Reply(c, "200 OK", "", method + " " + Header(head, "Content-Type") + " " + Header(head, "X-Custom") + "|" + body);
    } else if (path == "/slow") {
      // Promising 1000 bytes but sending 10 keeps the transfer open until the client closes it or
      // the server is stopped.
      std::string start = "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n0123456789";
      send(c, start.data(), start.size(), MSG_NOSIGNAL);
      while (!stop_.load()) {
        pollfd p{c, POLLIN, 0};
        if (poll(&p, 1, 20) > 0 && recv(c, buf, sizeof buf, 0) <= 0) break;
      }
    } else {
      Reply(c, "404 Not Found", "", "no such thing");
    }
    close(c);
  }

  // Each line in headers must bring its own line ending, since the blank line that ends the head
  // is added right after them.
  static void Reply(int c, const std::string& status, const std::string& headers, const std::string& body) {
    std::string out = "HTTP/1.1 " + status + "\r\nContent-Length: " + std::to_string(body.size()) +
                      "\r\nConnection: close\r\n" + headers + "\r\n" + body;
    size_t sent = 0;
    while (sent < out.size()) {
      // A large reply may be taken in parts, hence the loop. MSG_NOSIGNAL turns a vanished client
      // into an error return instead of a signal that would end the test process.
      ssize_t n = send(c, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) break;
      sent += size_t(n);
    }
  }

  int fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread acceptor_;
  // Filled by the accept thread alone; finished threads stay here until the destructor joins them.
  std::vector<std::thread> workers_;
  // Guards lastRange_, which connection threads write and the test reads.
  std::mutex lock_;
  std::string lastRange_;
};

class TempDir {
 public:
  TempDir() {
    char tmpl[] = "/tmp/bc-web-XXXXXX";
    // mkdtemp creates the directory and writes its unique name into tmpl, so that must be a
    // writable array.
    path_ = mkdtemp(tmpl);
  }
  ~TempDir() { fs::remove_all(path_); }
  std::string file(const std::string& name) const { return (path_ / name).string(); }

 private:
  fs::path path_;
};

// A file that can't be opened reads as "".
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A failed ASSERT leaves only this helper: the test is marked as failed, but its remaining lines
// still run.
void Finish(engine::WebRequest& r) {
  r.Send();
  ASSERT_TRUE(r.Wait(20));
}

TEST(WebRequest, GetIntoMemoryWithStatusAndHeaders) {
  TinyHttpServer server;
  auto r = engine::WebRequest::Get(server.url("/hello"));
  EXPECT_FALSE(r->isDone());
  Finish(*r);
  EXPECT_EQ(r->error(), "");
  EXPECT_EQ(r->responseCode(), 200);
  EXPECT_EQ(r->text(), "hello world");
  EXPECT_EQ(r->GetResponseHeader("x-test"), "yes");
  EXPECT_EQ(r->GetResponseHeader("CONTENT-LENGTH"), "11");
  // An absent header converts to false, so it can be told from one with an empty value.
  EXPECT_FALSE(r->GetResponseHeader("X-None"));
  EXPECT_EQ(r->downloadedBytes(), 11u);
  EXPECT_EQ(r->progress(), 1.0f);
}

TEST(WebRequest, PutAndPostSendBodiesAndHeaders) {
  TinyHttpServer server;
  // Far larger than the server's 8192-byte buffer, so the body needs many reads.
  std::string big(70000, 'z');
  auto put = engine::WebRequest::Put(server.url("/echo"), std::vector<uint8_t>(big.begin(), big.end()));
  put->SetRequestHeader("X-Custom", "c1");
  auto post = engine::WebRequest::Post(server.url("/echo"), {'a', '=', '1'}, "application/x-www-form-urlencoded");
  auto emptyPut = engine::WebRequest::Put(server.url("/echo"), {});
  Finish(*put);
  Finish(*post);
  Finish(*emptyPut);
  // The two spaces surround an empty content type, because Put sets none. In the Post answer below
  // it is the custom header that is empty.
  EXPECT_EQ(put->text(), "PUT  c1|" + big);
  EXPECT_EQ(post->text(), "POST application/x-www-form-urlencoded |a=1");
  EXPECT_EQ(emptyPut->text(), "PUT  |");
}

TEST(WebRequest, ErrorsAreTextNotFailures) {
  TinyHttpServer server;
  auto missing = engine::WebRequest::Get(server.url("/missing"));
  Finish(*missing);
  EXPECT_EQ(missing->responseCode(), 404);
  // An HTTP error fills error() with the status line, yet the code and body remain readable.
  EXPECT_EQ(missing->error(), "HTTP/1.1 404 Not Found");
  EXPECT_EQ(missing->text(), "no such thing");

  int freePort;
  {
    TinyHttpServer gone;
    // Cuts the port from the address. The server is destroyed at the closing brace, so nothing
    // listens there and the connection is refused, which leaves the response code at 0.
    freePort = std::stoi(gone.url("").substr(std::string("http://127.0.0.1:").size()));
  }
  auto refused = engine::WebRequest::Get("http://127.0.0.1:" + std::to_string(freePort) + "/");
  Finish(*refused);
  EXPECT_FALSE(refused->error().empty());
  EXPECT_EQ(refused->responseCode(), 0);
}

TEST(WebRequest, DownloadsIntoAFileAndResumesWithRange) {
  TinyHttpServer server;
  TempDir dir;
  std::string all = TinyHttpServer::BigBody();
  auto whole = engine::WebRequest::Get(server.url("/big"));
  whole->SetDownloadFile(dir.file("whole"));
  Finish(*whole);
  EXPECT_EQ(whole->error(), "");
  EXPECT_EQ(ReadFile(dir.file("whole")), all);
  EXPECT_TRUE(whole->data().empty());  // went to the file, not memory
  EXPECT_EQ(whole->downloadedBytes(), all.size());

  // The temporary stream is closed at the end of this statement, so the partial file is fully
  // written before the request uses it.
  std::ofstream(dir.file("part"), std::ios::binary) << all.substr(0, 12345);
  auto rest = engine::WebRequest::Get(server.url("/big"));
  // The offset equals the bytes already in the file: 12345 kept plus 87655 received must give the
  // full 100000.
  rest->SetDownloadFile(dir.file("part"), 12345);
  Finish(*rest);
  EXPECT_EQ(rest->error(), "");
  EXPECT_EQ(rest->responseCode(), 206);
  EXPECT_EQ(server.lastRange(), "bytes=12345-");
  EXPECT_EQ(ReadFile(dir.file("part")), all);
}

TEST(WebRequest, FileUrlsReadFolders) {
  TempDir dir;
  std::ofstream(dir.file("ver"), std::ios::binary) << "version list";
  auto r = engine::WebRequest::Get("file://" + dir.file("ver"));
  Finish(*r);
  EXPECT_EQ(r->error(), "");
  EXPECT_EQ(r->text(), "version list");
  auto resumed = engine::WebRequest::Get("file://" + dir.file("ver"));
  // No offset is given, so the whole file is copied.
  resumed->SetDownloadFile(dir.file("copy"));
  Finish(*resumed);
  EXPECT_EQ(ReadFile(dir.file("copy")), "version list");
  auto missing = engine::WebRequest::Get("file://" + dir.file("nothing"));
  Finish(*missing);
  EXPECT_FALSE(missing->error().empty());
}

TEST(WebRequest, AbortEndsATransferInFlight) {
  TinyHttpServer server;
  auto r = engine::WebRequest::Get(server.url("/slow"));
  r->Send();
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // Aborting only after the 10 bytes have arrived makes sure the transfer is under way; progress
  // then lies strictly between 0 and 1.
  while (r->downloadedBytes() < 10 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  EXPECT_EQ(r->downloadedBytes(), 10u);
  EXPECT_GT(r->progress(), 0.0f);
  EXPECT_LT(r->progress(), 1.0f);
  r->Abort();
  ASSERT_TRUE(r->Wait(20));
  EXPECT_EQ(r->error(), "Request aborted");
}

TEST(WebRequest, CompletionHandlerRunsOnceOnTheWorker) {
  TinyHttpServer server;
  std::atomic<int> calls{0};
  std::thread::id worker;
  auto r = engine::WebRequest::Get(server.url("/hello"));
  r->SetCompletionHandler([&](engine::WebRequest& done) {
    EXPECT_EQ(done.text(), "hello world");
    // Written before the atomic increment and read after the test has seen that increment, so the
    // plain variable needs no lock.
    worker = std::this_thread::get_id();
    calls.fetch_add(1);
  });
  Finish(*r);
  // Wait may return before the handler has run, so the count is polled.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (calls.load() == 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(calls.load(), 1);
  EXPECT_NE(worker, std::this_thread::get_id());
}

// Stores the text of a response from inside a routine. Both url and the request live in the
// coroutine frame, so they last across the co_await.
class Fetcher : public engine::Behaviour {
 public:
  const char* TypeName() const override { return "Fetcher"; }
  engine::Routine Fetch(std::string url) {
    auto r = engine::WebRequest::Get(std::move(url));
    r->Send();
    co_await *r;
    result = r->text();
  }
  std::string result;
};

TEST(WebRequest, RoutinesAwaitCompletionOnTheMainThread) {
  TinyHttpServer server;
  engine::Player player({});
  auto* fetcher = engine::Node::Create("fetcher")->AddComponent<Fetcher>();
  // Starting the routine already sends the request, because it runs up to its co_await. The steps
  // in the loop below then resume it on this thread, and the short sleeps give the transfer time.
  fetcher->StartRoutine(fetcher->Fetch(server.url("/hello")));
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (fetcher->result.empty() && std::chrono::steady_clock::now() < deadline) {
    player.Step(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(fetcher->result, "hello world");
}

}  // namespace
