// Cost of the password cipher per call, and of the MD5 and gzip wrappers
// against OpenSSL's and zlib's own throughput on the same 1 MiB input.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "net/crypto/des_algorithm_new.h"
#include "net/crypto/gzip_utils.h"
#include "net/crypto/md5_utils.h"
#include "support/bench_report.h"

namespace {

constexpr int kGzipWindowBits = 15 + 16;

// Text-like data that compresses about as well as the game's payloads.
const crypto::Bytes& Input() {
  static const crypto::Bytes input = [] {
    const char* words[] = {"role", "level", "\"hp\":", "1024", "item", "guild", "玩家", "{\"id\":", "},", "quest"};
    crypto::Bytes out;
    std::uint32_t x = 7;
    while (out.size() < (1u << 20)) {
      x = x * 1103515245 + 12345;
      const char* w = words[(x >> 16) % 10];
      out.insert(out.end(), w, w + std::char_traits<char>::length(w));
      out.push_back(static_cast<std::uint8_t>(' ' + (x >> 28)));
    }
    out.resize(1u << 20);
    return out;
  }();
  return input;
}

const crypto::Bytes& Packed() {
  static const crypto::Bytes packed = GzipUtils::Compress(Input());
  return packed;
}

void SetBytes(benchmark::State& state) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(Input().size()));
}

void EncodePwd(benchmark::State& state) {
  for (auto _ : state) {
    DESAlgorithmNew des;
    benchmark::DoNotOptimize(des.EncodePwd("Passw0rd!2024xyz", "w2=5=8pd"));
  }
}

void Md5Wrapper(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(MD5Utils::Encrypt(Input()));
  SetBytes(state);
}

// A request text: short input, where looking the algorithm up again on every
// call would cost more than the digest itself.
const std::string& RequestText() {
  static const std::string text =
      "MsgId=17&Sid=0123456789abcdef01234567&Uid=10001&St=&actionId=2001&Name=Bramble+Knight&Level=42&X=12.5server-key";
  return text;
}

void Md5RequestTextWrapper(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(MD5Utils::Encrypt(crypto::AsBytes(RequestText())));
}

// The limit: the algorithm fetched once and one context reused.
void Md5RequestTextFetchedOnce(benchmark::State& state) {
  EVP_MD* md = EVP_MD_fetch(nullptr, "MD5", nullptr);
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  static const char kHex[] = "0123456789abcdef";
  for (auto _ : state) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned len = 0;
    EVP_DigestInit_ex(ctx, md, nullptr);
    EVP_DigestUpdate(ctx, RequestText().data(), RequestText().size());
    EVP_DigestFinal_ex(ctx, digest, &len);
    std::string hex(len * 2, '0');
    for (unsigned i = 0; i < len; ++i) {
      hex[2 * i] = kHex[digest[i] >> 4];
      hex[2 * i + 1] = kHex[digest[i] & 15];
    }
    benchmark::DoNotOptimize(hex);
  }
  EVP_MD_CTX_free(ctx);
  EVP_MD_free(md);
}

void Md5OpenSsl(benchmark::State& state) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned length = 0;
  for (auto _ : state) {
    EVP_Digest(Input().data(), Input().size(), digest, &length, EVP_md5(), nullptr);
    benchmark::DoNotOptimize(digest);
  }
  SetBytes(state);
}

void GzipCompressWrapper(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(GzipUtils::Compress(Input()));
  SetBytes(state);
}

void ZlibDeflate(benchmark::State& state) {
  crypto::Bytes out(Input().size() + 4096);
  for (auto _ : state) {
    z_stream z{};
    deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, kGzipWindowBits, 8, Z_DEFAULT_STRATEGY);
    z.next_in = const_cast<Bytef*>(Input().data());
    z.avail_in = static_cast<uInt>(Input().size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    deflateEnd(&z);
    benchmark::DoNotOptimize(out.data());
  }
  SetBytes(state);
}

void GzipDecompressWrapper(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(GzipUtils::Decompress(Packed(), 0));
  SetBytes(state);
}

void ZlibInflate(benchmark::State& state) {
  crypto::Bytes out(Input().size());
  for (auto _ : state) {
    z_stream z{};
    inflateInit2(&z, kGzipWindowBits);
    z.next_in = const_cast<Bytef*>(Packed().data());
    z.avail_in = static_cast<uInt>(Packed().size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    inflate(&z, Z_FINISH);
    inflateEnd(&z);
    benchmark::DoNotOptimize(out.data());
  }
  SetBytes(state);
}

// Keeps each benchmark's times per iteration (ns) over its repetitions. The
// throughputs compare the best of each side, the least disturbed by other
// work on the machine; the cipher's time against a fixed budget is the
// median, which one repetition on a briefly idle core does not move (the
// best swung by three quarters between runs on the shared machine).
class RepetitionTimes : public benchmark::ConsoleReporter {
 public:
  // Without colour codes, so that the BENCH lines after the table start at the line start.
  RepetitionTimes() : ConsoleReporter(OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
      m_times[run.run_name.function_name].push_back(run.GetAdjustedRealTime());
    }
    ConsoleReporter::ReportRuns(runs);
  }
  // Prints one figure when both of its benchmarks ran (a filter may skip some).
  void Print(const char* figure, const std::string& numerator, const std::string& denominator, const char* target) const {
    auto n = m_times.find(numerator), d = m_times.find(denominator);
    if (n == m_times.end() || d == m_times.end()) return;
    std::printf("BENCH %s ratio=%.4f target=%s\n", figure, Best(n->second) / Best(d->second), target);
  }
  void PrintAgainstBudget(const char* figure, const std::string& name, double budgetNs, const char* target) const {
    auto n = m_times.find(name);
    if (n == m_times.end()) return;
    std::printf("BENCH %s ratio=%.4f target=%s\n", figure, bench_support::Median(n->second) / budgetNs, target);
  }

 private:
  static double Best(const std::vector<double>& times) { return *std::min_element(times.begin(), times.end()); }
  std::map<std::string, std::vector<double>> m_times;
};

}  // namespace

int main(int argc, char** argv) {
  for (auto [name, fn] : {std::pair{"EncodePwd", &EncodePwd},
                          {"Md5Wrapper", &Md5Wrapper},
                          {"Md5OpenSsl", &Md5OpenSsl},
                          {"Md5RequestTextWrapper", &Md5RequestTextWrapper},
                          {"Md5RequestTextFetchedOnce", &Md5RequestTextFetchedOnce},
                          {"GzipCompressWrapper", &GzipCompressWrapper},
                          {"ZlibDeflate", &ZlibDeflate},
                          {"GzipDecompressWrapper", &GzipDecompressWrapper},
                          {"ZlibInflate", &ZlibInflate}}) {
    benchmark::RegisterBenchmark(name, fn)->Unit(benchmark::kNanosecond)->Repetitions(name == std::string("EncodePwd") ? 9 : 5);
  }
  benchmark::Initialize(&argc, argv);
  RepetitionTimes times;
  benchmark::RunSpecifiedBenchmarks(&times);
  benchmark::Shutdown();
  std::fflush(stdout);

  // Throughput ratios are baseline time / wrapper time on the same bytes.
  times.PrintAgainstBudget("encodepwd_vs_10us_budget", "EncodePwd", 10000.0, "<=1 limit=budget");
  times.Print("md5_throughput", "Md5OpenSsl", "Md5Wrapper", ">=0.9");
  times.Print("md5_request_text_vs_fetched_once", "Md5RequestTextWrapper", "Md5RequestTextFetchedOnce", "<=1.1");
  times.Print("gzip_compress_throughput", "ZlibDeflate", "GzipCompressWrapper", ">=0.9");
  times.Print("gzip_decompress_throughput", "ZlibInflate", "GzipDecompressWrapper", ">=0.9");
  return 0;
}
