// bcserver: a development game server that script authors run beside the player.
#include <cerrno>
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
    "  --max-frame N   largest request frame or HTTP body accepted, bytes (default 1048576)\n"
    "  --max-connections N  connections open at once; more are closed at once (default 128)\n"
    "  --max-output N  bytes of replies a client may leave unread before it is no longer read from\n"
    "                  (default 1048576)\n"
    "  --partial-timeout MS  a request begun and not completed within MS closes the connection (default 10000)\n"
    "  --idle-timeout MS     a connection with nothing received for MS is closed (default 120000)\n"
    "  --help          this text\n"
    "Serves the framed socket protocol and its HTTP form (PUT, body \"d=\" + text) on one port.\n"
    "Prints \"bcserver listening on <port>\" once ready; SIGTERM or SIGINT stops it.\n";

// A whole decimal number within [min, max], or a message naming the option.
bool ParseNumber(const std::string& name, const std::string& value, long long min, long long max, long long* out) {
  // strtoll sets errno on overflow but does not clear it on success, so an older ERANGE would
  // otherwise reject a good number.
  errno = 0;
  char* end = nullptr;
  long long n = std::strtoll(value.c_str(), &end, 10);
  // end stops at the first character that is not part of the number, so "12x" fails on *end. An
  // empty value needs its own test, since there *end is already the terminating zero.
  if (value.empty() || *end || errno == ERANGE || n < min || n > max) {
    std::fprintf(stderr, "bcserver: %s wants a whole number from %lld to %lld, not \"%s\"\n", name.c_str(), min, max,
                 value.c_str());
    return false;
  }
  *out = n;
  return true;
}

// Any following argument counts as the value, even one that starts with dashes.
bool NeedValue(int i, int argc, const char* name) {
  if (i + 1 < argc) return true;
  std::fprintf(stderr, "bcserver: %s needs a value\n%s", name, kUsage);
  return false;
}

}  // namespace

// Returns 0 after --help or a stop by signal, 2 for a bad command line or rules file, and 1 when
// the server cannot start or fails while running. An option given twice takes its last value.
int main(int argc, char** argv) {
  bcserver::ServerOptions options;
  std::string bind = "127.0.0.1";
  long long port = 9001;
  bcserver::ConnectionLimits limits;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (arg == "--gzip") {
      options.gzip = true;
    } else if (arg == "--port" || arg == "--bind" || arg == "--key" || arg == "--rules" || arg == "--max-frame" ||
               arg == "--password-key" || arg == "--max-connections" || arg == "--max-output" ||
               arg == "--partial-timeout" || arg == "--idle-timeout") {
      if (!NeedValue(i, argc, arg.c_str())) return 2;
      // Advancing i here keeps the loop from reading the value as an option of its own.
      std::string value = argv[++i];
      long long n = 0;
      // The bounds also make the casts below lossless: a day of 86400000 ms fits an int, and 1 GiB
      // fits a size_t.
      constexpr long long kOneGiB = 1ll << 30, kOneDayMs = 86400000;
      if (arg == "--port") {
        if (!ParseNumber(arg, value, 0, 65535, &port)) return 2;
      } else if (arg == "--max-frame") {
        if (!ParseNumber(arg, value, 1, kOneGiB, &n)) return 2;
        limits.maxFrame = size_t(n);
      } else if (arg == "--max-connections") {
        if (!ParseNumber(arg, value, 1, 1000000, &n)) return 2;
        limits.maxConnections = size_t(n);
      } else if (arg == "--max-output") {
        if (!ParseNumber(arg, value, 1, kOneGiB, &n)) return 2;
        limits.maxOutputBytes = size_t(n);
      } else if (arg == "--partial-timeout") {
        if (!ParseNumber(arg, value, 1, kOneDayMs, &n)) return 2;
        limits.partialTimeoutMs = int(n);
      } else if (arg == "--idle-timeout") {
        if (!ParseNumber(arg, value, 1, kOneDayMs, &n)) return 2;
        limits.idleTimeoutMs = int(n);
      } else if (arg == "--bind") {
        // Parsing the address early gives a message that names the option. Host names are refused,
        // as no lookup is done.
        asio::error_code ec;
        asio::ip::make_address(value, ec);
        if (ec) {
          std::fprintf(stderr, "bcserver: --bind wants an IP address, not \"%s\"\n", value.c_str());
          return 2;
        }
        bind = value;
      } else if (arg == "--key") {
        options.key = value;
      } else if (arg == "--password-key") {
        options.passwordKey = value;
      } else {
        // Reached only for --rules, because every other name in the outer condition has its own
        // branch. A new option added to that condition without a branch would have its value
        // loaded as a rules file.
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

  // Lets the handler below tell a failure to start from one that happens while serving.
  bool listening = false;
  try {
    // The order of these objects matters: server and core hold or use references to what is
    // declared before them. On exit io goes last, and destroying its pending callbacks releases
    // the remaining sessions.
    asio::io_context io;
    bcserver::ServerCore core(std::move(options));
    bcserver::GameServer server(io, core, bind, static_cast<uint16_t>(port), limits);
    asio::signal_set signals(io, SIGTERM, SIGINT);
    // asio runs this as an ordinary callback inside io.run, not in the signal handler itself, so
    // it may call into the server. io.stop makes run return without waiting for open connections,
    // so replies still queued are not sent.
    signals.async_wait([&](const asio::error_code&, int) {
      server.Stop();
      io.stop();
    });
    listening = true;
    // Prints the port actually bound, which with --port 0 is the only way for a caller to learn
    // it.
    std::printf("bcserver listening on %u\n", unsigned(server.port()));
    // Output to a pipe is normally held in a buffer, so without the flush a script waiting for
    // this line would not see it while the server runs.
    std::fflush(stdout);
    // Blocks until the signal callback stops it; the pending accept and signal wait keep it
    // supplied with work.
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
