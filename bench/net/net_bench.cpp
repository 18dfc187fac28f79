// Network benchmarks, each against a baseline measured in the same run:
//   round trip client -> bcserver -> client over loopback vs a bare Asio echo of the same frames;
//   NetReader reading small fields in records vs a hand-rolled reader with the same checks;
//   NetWriter building and signing a request vs a hand-rolled writer making the same bytes.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <asio.hpp>
#include <algorithm>
#include <atomic>
#include <charconv>
#include <cctype>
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
#include "support/bench_report.h"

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

// ---- NetReader against a hand-rolled reader with the same checks.

// Groups of small fields, each group a record as servers send lists of
// records, repeated to 64 KiB.
Bytes SmallFieldBody() {
  bcserver::ResponseWriter w;
  while (w.body().size() < (1u << 16)) {
    w.Write<int32_t>(4 + 4 + 2 + 8 + 1 + 8 + 4 + 4);
    w.Write<int32_t>(123456).Write<int16_t>(-7).Write<double>(3.25).Write<uint8_t>(1).Write<int64_t>(99);
    w.Write<float>(0.5f).Write<uint32_t>(7u);
  }
  return w.body();
}

const Bytes& Body() {
  static const Bytes body = SmallFieldBody();
  return body;
}

// What a careful hand-written reader does: the bounds check, the check and
// accounting of the open record, little-endian loads. Out of line, like a
// reader in its own source file.
class HandReader {
 public:
  explicit HandReader(const Bytes& b) : data_(b.data()), size_(static_cast<int64_t>(b.size())) {}
  template <class T>
  __attribute__((noinline)) T Get() {
    constexpr int64_t w = sizeof(T);
    if (size_ - pos_ < w) return T{};
    if (depth_ > 0 && read_[depth_ - 1] + w > size_of_[depth_ - 1]) {
      pos_ += w;
      return T{};
    }
    T v;
    std::memcpy(&v, data_ + pos_, sizeof v);
    pos_ += w;
    if (depth_ > 0) read_[depth_ - 1] += w;
    return v;
  }
  __attribute__((noinline)) bool Begin() {
    if (size_ - pos_ < 4 || depth_ == kMaxDepth) return false;
    int32_t n = Get<int32_t>();
    size_of_[depth_] = n;
    read_[depth_] = 4;
    ++depth_;
    return n > 4;
  }
  __attribute__((noinline)) void End() {
    if (depth_ == 0) return;
    --depth_;
    pos_ = std::min(size_, pos_ + std::max<int64_t>(0, size_of_[depth_] - read_[depth_]));
    if (depth_ > 0) read_[depth_ - 1] += std::max<int64_t>(0, size_of_[depth_] - 4);
  }
  int64_t pos() const { return pos_; }

 private:
  static constexpr int kMaxDepth = 16;
  const uint8_t* data_;
  int64_t size_;
  int64_t pos_ = 0;
  int depth_ = 0;
  int64_t size_of_[kMaxDepth] = {};
  int64_t read_[kMaxDepth] = {};
};

// One pass over the body, record by record; returns the sum of the fields so
// that both readers can be checked to have read the same values.
int64_t ReadWithNetReader(NetReader& reader, int32_t size) {
  int64_t sum = 0;
  while (reader.Position() < size) {
    reader.RecordBegin();
    sum += reader.GetInt() + reader.GetShort() + int64_t(reader.GetDouble()) + reader.GetByte() + reader.ReadInt64();
    sum += int64_t(reader.GetFloat()) + reader.GetUInt();
    reader.RecordEnd();
  }
  return sum;
}

int64_t ReadWithHandReader(const Bytes& body) {
  HandReader r(body);
  int64_t sum = 0;
  while (r.pos() < int64_t(body.size())) {
    r.Begin();
    sum += r.Get<int32_t>() + r.Get<int16_t>() + int64_t(r.Get<double>()) + r.Get<uint8_t>() + r.Get<int64_t>();
    sum += int64_t(r.Get<float>()) + r.Get<uint32_t>();
    r.End();
  }
  return sum;
}

// measured/limit time ratios, one per repetition, by figure.
std::map<std::string, std::vector<double>> g_ratios;

// The two readers take turns over the same body; giving the NetReader the
// body again (a copy) is not timed. A pass whose sum differs from the other
// reader's stops the benchmark, and the figure reports it as not run.
void BM_ReaderFields(benchmark::State& state) {
  NetReader reader(std::make_shared<DefaultHeadFormater>());
  const Bytes& body = Body();
  const int32_t size = static_cast<int32_t>(body.size());
  int64_t netSum = 0, handSum = 0;
  bench_support::TimeInTurns(
      state, g_ratios["net_reader_small_fields_vs_hand_rolled"],
      [&] {
        netSum = ReadWithNetReader(reader, size);
        return true;
      },
      [&] {
        handSum = ReadWithHandReader(body);
        return true;
      },
      [&] {
        reader.SetBuffer(body);
        return netSum == handSum;
      });
}

// ---- NetWriter against a hand-rolled writer making the same bytes.

// The request text of the wire format, written directly: `key=value` pairs
// into text kept between requests (as a writer reused for every request
// keeps it), MD5 over text and key with a context set up once, URL escaping
// by table.
class HandWriter {
 public:
  HandWriter() : ctx_(EVP_MD_CTX_new()), md_(EVP_MD_fetch(nullptr, "MD5", nullptr)) {
    for (int c = 0; c < 256; ++c) copied_[c] = std::isalnum(c) || (c && std::strchr("()*-._~", c));
  }
  ~HandWriter() {
    EVP_MD_CTX_free(ctx_);
    EVP_MD_free(md_);
  }
  __attribute__((noinline)) void Reset(int msgId, const std::string& sid, uint64_t uid) {
    text_.assign("MsgId=");
    Number(msgId);
    text_.append("&Sid=").append(sid).append("&Uid=");
    Number(uid);
    text_.append("&St=");
  }
  __attribute__((noinline)) void Int(const char* key, int32_t v) {
    text_.append("&").append(key).append("=");
    Number(v);
  }
  __attribute__((noinline)) void Float(const char* key, float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.7G", static_cast<double>(v));
    text_.append("&").append(key).append("=").append(buf);
  }
  __attribute__((noinline)) void String(const char* key, const std::string& v) {
    text_.append("&").append(key).append("=");
    Escape(text_, v);
  }
  __attribute__((noinline)) Bytes Post(const std::string& key, bool socket) {
    unsigned char digest[16];
    unsigned len = 0;
    EVP_DigestInit_ex(ctx_, md_, nullptr);
    EVP_DigestUpdate(ctx_, text_.data(), text_.size());
    EVP_DigestUpdate(ctx_, key.data(), key.size());
    EVP_DigestFinal_ex(ctx_, digest, &len);
    post_.assign(socket ? "?d=" : "d=");
    Escape(post_, text_);
    Escape(post_, "&sign=");
    static const char kHex[] = "0123456789abcdef";
    for (unsigned i = 0; i < len; ++i) post_ += {kHex[digest[i] >> 4], kHex[digest[i] & 15]};
    Bytes out;
    out.reserve(post_.size() + 4);
    if (socket) {
      uint32_t n = static_cast<uint32_t>(post_.size());
      for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(n >> (8 * i)));
    }
    out.insert(out.end(), post_.begin(), post_.end());
    return out;
  }

 private:
  template <class T>
  void Number(T v) {
    char buf[24];
    text_.append(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
  }
  void Escape(std::string& out, std::string_view in) const {
    static const char kHex[] = "0123456789abcdef";
    for (unsigned char c : in) {
      if (c == ' ') out += '+';
      else if (copied_[c]) out += static_cast<char>(c);
      else out += {'%', kHex[c >> 4], kHex[c & 15]};
    }
  }
  EVP_MD_CTX* ctx_;
  EVP_MD* md_;
  bool copied_[256];
  std::string text_, post_;
};

const std::string kSession = "0123456789abcdef01234567";
const std::string kKey = "server-key";

Bytes WriteWithNetWriter(NetWriter& w) {
  w.WriteInt32("actionId", 2001);
  w.WriteString("Name", std::string("Bramble Knight"));
  w.WriteInt32("Level", 42);
  w.WriteFloat("X", 12.5f);
  Bytes b = w.PostData();
  w.ResetData();
  return b;
}

Bytes WriteWithHandWriter(HandWriter& h, int msgId) {
  h.Reset(msgId, kSession, 10001);
  h.Int("actionId", 2001);
  h.String("Name", "Bramble Knight");
  h.Int("Level", 42);
  h.Float("X", 12.5f);
  return h.Post(kKey, true);
}

NetWriter SignedWriter() {
  NetWriter w;
  w.IsSocket = true;
  w.SetSessionID(kSession);
  w.SetUserID(10001);
  w.SetMd5Key(kKey);
  return w;
}

// Requests per turn: one request is about a microsecond, too short to time alone.
constexpr int kRequestsPerTurn = 32;

// The writers take turns writing the same requests: the hand-rolled writer
// uses the message ids the NetWriter uses in the same iteration, and after
// every iteration their last requests must be the same bytes, or the
// benchmark stops and the figure reports it as not run.
void BM_WriterSigned(benchmark::State& state) {
  NetWriter w = SignedWriter();
  HandWriter h;
  int firstId = w.MsgId() - 1;  // ResetData wrote this id into the text and moved on
  Bytes netLast, handLast;
  bench_support::TimeInTurns(
      state, g_ratios["net_writer_signed_request_vs_hand_rolled"],
      [&] {
        for (int i = 0; i < kRequestsPerTurn; ++i) netLast = WriteWithNetWriter(w);
        return true;
      },
      [&] {
        for (int i = 0; i < kRequestsPerTurn; ++i) handLast = WriteWithHandWriter(h, firstId + i);
        return true;
      },
      [&] {
        firstId = w.MsgId() - 1;
        return netLast == handLast;
      });
}

BENCHMARK(BM_RoundTripBcserver)->MinTime(1.0)->UseRealTime();
BENCHMARK(BM_RoundTripBareEcho)->MinTime(1.0)->UseRealTime();
BENCHMARK(BM_ReaderFields)->Repetitions(7);
BENCHMARK(BM_WriterSigned)->Repetitions(7);

// Keeps each benchmark's rate for the ratio lines.
class RateReporter : public benchmark::ConsoleReporter {
 public:
  // No colour codes: they would precede the BENCH lines.
  RateReporter() : ConsoleReporter(OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      auto it = r.counters.find("rate");
      if (it == r.counters.end() || r.run_type != Run::RT_Iteration) continue;
      double& best = rates[r.run_name.function_name];
      best = std::max(best, it->second.value);  // the best repetition: the least disturbed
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
  auto ratio = [&](const char* measured, const char* limit) {
    auto rate = [&](const std::string& prefix) {
      for (const auto& [name, value] : reporter.rates)
        if (name.rfind(prefix, 0) == 0) return value;
      return 0.0;
    };
    double m = rate(measured), l = rate(limit);
    return m > 0 && l > 0 ? m / l : 0.0;
  };
  bench_support::PrintFigure("net_round_trip_vs_bare_echo", ratio("BM_RoundTripBcserver", "BM_RoundTripBareEcho"), ">=0.5");
  // The reader's figure is a speed (the hand-rolled reader's time over the
  // NetReader's), the writer's a time; both are medians of the repetitions.
  const std::vector<double>& reader = g_ratios["net_reader_small_fields_vs_hand_rolled"];
  bench_support::PrintFigure("net_reader_small_fields_vs_hand_rolled",
                             reader.empty() ? 0 : 1 / bench_support::Median(reader), ">=0.8");
  bench_support::PrintFigure("net_writer_signed_request_vs_hand_rolled",
                             bench_support::Median(g_ratios["net_writer_signed_request_vs_hand_rolled"]), "<=1.25");
  benchmark::Shutdown();
  return 0;
}
