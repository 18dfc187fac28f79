// Network benchmarks, each against a baseline measured in the same run:
//   round trip client -> bcserver -> client over loopback vs a bare Asio echo of the same frames;
//   NetReader over a 1 MiB body of mixed fields vs memcpy of the same bytes;
//   NetWriter signed requests vs a bare MD5 of the same request text.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <asio.hpp>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <thread>

#include "bcserver/game_server.h"
#include "bcserver/response_writer.h"
#include "bcserver/server_core.h"
#include "engine/log.h"
#include "net/head_formater.h"
#include "net/net_package.h"
#include "net/net_reader.h"
#include "net/net_writer.h"
#include "net/socket_connect.h"

namespace {

using asio::ip::tcp;

constexpr int32_t kBenchAction = 5000;
const std::string kBody64(64, 'b');

// ---- Round trip.

// The development server in-process on its own I/O thread, answering action 5000 with a 64-byte body.
struct ServerThread {
  ServerThread() {
    bcserver::ServerOptions o;
    bcserver::ActionRule rule;
    bcserver::BodyField f;
    f.type = "string";
    f.text = std::string(60, 'r');  // 4 length bytes + 60 = 64
    rule.body.push_back(f);
    o.rules.actions[kBenchAction] = rule;
    core = std::make_unique<bcserver::ServerCore>(o);
    server = std::make_unique<bcserver::GameServer>(io, *core, "127.0.0.1", 0);
    thread = std::thread([this] { io.run(); });
  }
  ~ServerThread() {
    io.stop();
    thread.join();
  }
  asio::io_context io;
  std::unique_ptr<bcserver::ServerCore> core;
  std::unique_ptr<bcserver::GameServer> server;
  std::thread thread;
};

// A bare Asio echo: every frame comes back as it was sent.
struct EchoThread {
  EchoThread() : acceptor(io, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0)) {
    acceptor.async_accept([this](const asio::error_code& ec, tcp::socket s) {
      if (ec) return;
      s.set_option(tcp::no_delay(true));
      peer = std::make_unique<tcp::socket>(std::move(s));
      Read();
    });
    thread = std::thread([this] { io.run(); });
  }
  ~EchoThread() {
    io.stop();
    thread.join();
  }
  void Read() {
    peer->async_read_some(asio::buffer(buf), [this](const asio::error_code& ec, size_t n) {
      if (ec) return;
      asio::write(*peer, asio::buffer(buf.data(), n));
      Read();
    });
  }
  asio::io_context io;
  tcp::acceptor acceptor;
  std::unique_ptr<tcp::socket> peer;
  std::array<uint8_t, 65536> buf{};
  std::thread thread;
};

Bytes BenchRequest(NetWriter& w) {
  w.WriteInt32("actionId", kBenchAction);
  w.WriteString("payload", kBody64);
  Bytes b = w.PostData();
  w.ResetData();
  return b;
}

void BM_RoundTripBcserver(benchmark::State& state) {
  ServerThread server;
  auto writer = std::make_shared<NetWriter>();
  writer->IsSocket = true;
  SocketConnect socket("127.0.0.1", server.server->port(), std::make_shared<DefaultHeadFormater>(), writer);
  if (!socket.Connect()) state.SkipWithError("cannot connect");
  Bytes request = BenchRequest(*writer);
  for (auto _ : state) {
    socket.Send(request, kBenchAction);
    std::shared_ptr<SocketPackage> p;
    while (!(p = socket.DequeuePush())) {
    }
    benchmark::DoNotOptimize(p->Reader->ReadString());
  }
  state.counters["rate"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  socket.Close();
}

void BM_RoundTripBareEcho(benchmark::State& state) {
  EchoThread echo;
  asio::io_context io;
  tcp::socket s(io);
  s.connect(echo.acceptor.local_endpoint());
  s.set_option(tcp::no_delay(true));
  auto writer = std::make_shared<NetWriter>();
  writer->IsSocket = true;
  Bytes request = BenchRequest(*writer);
  Bytes reply(request.size());
  for (auto _ : state) {
    asio::write(s, asio::buffer(request));
    asio::read(s, asio::buffer(reply));
    benchmark::DoNotOptimize(reply.data());
  }
  state.counters["rate"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

// ---- NetReader.

// Records of mixed fields, repeated to 1 MiB.
Bytes MixedBody() {
  bcserver::ResponseWriter w;
  while (w.body().size() < (1u << 20) - 512) {
    w.Write<int32_t>(123456).Write<int16_t>(-7).Write<double>(3.25).Write<uint8_t>(1).Write<int64_t>(99);
    w.WriteString(std::string(200, 's')).Write<float>(0.5f).Write<uint32_t>(7u);
  }
  return w.body();
}

const Bytes& Body() {
  static const Bytes body = MixedBody();
  return body;
}

void BM_NetReaderMixed(benchmark::State& state) {
  NetReader reader(std::make_shared<DefaultHeadFormater>());
  const Bytes& body = Body();
  int64_t sum = 0;
  for (auto _ : state) {
    reader.SetBuffer(body);
    while (reader.Position() + 239 <= int32_t(body.size())) {
      sum += reader.GetInt() + reader.GetShort() + int64_t(reader.GetDouble()) + reader.GetByte() + reader.ReadInt64();
      sum += int64_t(reader.ReadString()->size()) + int64_t(reader.GetFloat()) + reader.GetUInt();
    }
    benchmark::DoNotOptimize(sum);
  }
  state.counters["rate"] =
      benchmark::Counter(double(state.iterations()) * double(body.size()), benchmark::Counter::kIsRate);
}

void BM_MemcpyBody(benchmark::State& state) {
  const Bytes& body = Body();
  Bytes target(body.size());
  for (auto _ : state) {
    Bytes copy = body;  // the reader's SetBuffer copies the body too; the baseline does the same
    std::memcpy(target.data(), copy.data(), copy.size());
    benchmark::DoNotOptimize(target.data());
    benchmark::ClobberMemory();
  }
  state.counters["rate"] =
      benchmark::Counter(double(state.iterations()) * double(body.size()), benchmark::Counter::kIsRate);
}

// ---- NetWriter.

void BM_NetWriterSigned(benchmark::State& state) {
  NetWriter w;
  w.SetSessionID(std::string("0123456789abcdef01234567"));
  w.SetUserID(10001);
  w.SetMd5Key("server-key");
  size_t total = 0;
  for (auto _ : state) {
    w.WriteInt32("actionId", 2001);
    w.WriteString("Name", std::string("Bramble Knight"));
    w.WriteInt32("Level", 42);
    w.WriteFloat("X", 12.5f);
    Bytes b = w.PostData();
    total += b.size();
    w.ResetData();
  }
  benchmark::DoNotOptimize(total);
  state.counters["rate"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_Md5OfRequestText(benchmark::State& state) {
  NetWriter w;
  w.SetSessionID(std::string("0123456789abcdef01234567"));
  w.WriteInt32("actionId", 2001);
  w.WriteString("Name", std::string("Bramble Knight"));
  w.WriteInt32("Level", 42);
  w.WriteFloat("X", 12.5f);
  std::string text = w.ParamText() + "server-key";
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  for (auto _ : state) {
    EVP_Digest(text.data(), text.size(), digest, &len, EVP_md5(), nullptr);
    benchmark::DoNotOptimize(digest);
  }
  state.counters["rate"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_RoundTripBcserver)->MinTime(1.0)->UseRealTime();
BENCHMARK(BM_RoundTripBareEcho)->MinTime(1.0)->UseRealTime();
BENCHMARK(BM_NetReaderMixed)->MinTime(0.5);
BENCHMARK(BM_MemcpyBody)->MinTime(0.5);
BENCHMARK(BM_NetWriterSigned)->MinTime(0.5);
BENCHMARK(BM_Md5OfRequestText)->MinTime(0.5);

// Keeps each benchmark's rate for the ratio lines.
class RateReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      auto it = r.counters.find("rate");
      if (it != r.counters.end()) rates[r.benchmark_name()] = it->second.value;
    }
  }
  std::map<std::string, double> rates;
};

}  // namespace

int main(int argc, char** argv) {
  engine::platform_log::SetMinLevel(engine::LogLevel::Error);  // the receive path logs every package
  benchmark::Initialize(&argc, argv);
  RateReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  auto ratio = [&](const char* name, const char* measured, const char* limit, double target) {
    auto rate = [&](const std::string& prefix) {
      for (const auto& [name, value] : reporter.rates)
        if (name.rfind(prefix, 0) == 0) return value;
      return 0.0;
    };
    double m = rate(measured), l = rate(limit);
    if (m > 0 && l > 0) std::printf("BENCH %s ratio=%.3f target=%.2f\n", name, m / l, target);
  };
  ratio("net_round_trip_vs_bare_echo", "BM_RoundTripBcserver", "BM_RoundTripBareEcho", 0.5);
  ratio("net_reader_vs_memcpy", "BM_NetReaderMixed", "BM_MemcpyBody", 0.25);
  ratio("net_writer_signed_vs_md5", "BM_NetWriterSigned", "BM_Md5OfRequestText", 0.2);
  benchmark::Shutdown();
  return 0;
}
