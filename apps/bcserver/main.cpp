// bcserver: a development game server that script authors run beside the player.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bcserver/game_server.h"
#include "bcserver/server_core.h"

namespace {

const char kUsage[] =
    "usage: bcserver [options]\n"
    "  --port N        port to listen on (0 picks a free one; default 9001)\n"
    "  --bind ADDR     address to listen on (default 127.0.0.1)\n"
    "  --key KEY       signing key that request signatures are checked against (default empty)\n"
    "  --password-key KEY  key of the login password cipher (default: the client's default key)\n"
    "  --rules FILE    JSON rules: fake answers per action number, and starting accounts\n"
    "  --gzip          gzip every reply\n"
    "  --max-frame N   largest request frame accepted, bytes (default 16777216)\n"
    "  --help          this text\n"
    "Serves the framed socket protocol and its HTTP form (PUT, body \"d=\" + text) on one port.\n"
    "Prints \"bcserver listening on <port>\" once ready; SIGTERM or SIGINT stops it.\n";

bool NeedValue(int i, int argc, const char* name) {
  if (i + 1 < argc) return true;
  std::fprintf(stderr, "bcserver: %s needs a value\n%s", name, kUsage);
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  bcserver::ServerOptions options;
  std::string bind = "127.0.0.1";
  long port = 9001;
  size_t maxFrame = FrameReader::kDefaultMaxFrame;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (arg == "--gzip") {
      options.gzip = true;
    } else if (arg == "--port" || arg == "--bind" || arg == "--key" || arg == "--rules" || arg == "--max-frame" ||
               arg == "--password-key") {
      if (!NeedValue(i, argc, arg.c_str())) return 2;
      std::string value = argv[++i];
      if (arg == "--port") {
        char* end = nullptr;
        port = std::strtol(value.c_str(), &end, 10);
        if (*end || port < 0 || port > 65535) {
          std::fprintf(stderr, "bcserver: bad port %s\n", value.c_str());
          return 2;
        }
      } else if (arg == "--bind") {
        bind = value;
      } else if (arg == "--key") {
        options.key = value;
      } else if (arg == "--password-key") {
        options.passwordKey = value;
      } else if (arg == "--max-frame") {
        maxFrame = std::strtoull(value.c_str(), nullptr, 10);
      } else {
        std::string error;
        auto rules = bcserver::Rules::Load(value, &error);
        if (!rules) {
          std::fprintf(stderr, "bcserver: rules file %s: %s\n", value.c_str(), error.c_str());
          return 2;
        }
        options.rules = std::move(*rules);
      }
    } else {
      std::fprintf(stderr, "bcserver: unknown option %s\n%s", arg.c_str(), kUsage);
      return 2;
    }
  }

  bool listening = false;
  try {
    asio::io_context io;
    bcserver::ServerCore core(std::move(options));
    bcserver::GameServer server(io, core, bind, static_cast<uint16_t>(port), maxFrame);
    asio::signal_set signals(io, SIGTERM, SIGINT);
    signals.async_wait([&](const asio::error_code&, int) {
      server.Stop();
      io.stop();
    });
    listening = true;
    std::printf("bcserver listening on %u\n", unsigned(server.port()));
    std::fflush(stdout);
    io.run();
    std::fprintf(stderr, "bcserver: stopped\n");
    return 0;
  } catch (const std::exception& e) {
    if (!listening)
      std::fprintf(stderr, "bcserver: cannot listen on %s port %ld: %s\n", bind.c_str(), port, e.what());
    else
      std::fprintf(stderr, "bcserver: %s\n", e.what());
    return 1;
  }
}
