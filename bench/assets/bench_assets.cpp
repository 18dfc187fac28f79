// Content pipeline benchmarks, each against a baseline measured in the same run:
//  - downloading 200 files (100 MB) from nginx on loopback, against the curl
//    program fetching the same files with 3 parallel transfers; and the peak
//    memory growth of the process while it downloads;
//  - the update check (Versions::FilesToFetch, what the updater runs on every
//    launch) over 10,000 files of 16 KiB that the device holds whole, packed
//    in "res" (the folder after any update) and loose (after an interrupted
//    merge), with the page cache warm and cold, each against stat + read +
//    zlib crc32 of the same bytes in the same layout.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <thread>

#include "assets/downloader.h"
#include "assets/file_hash.h"
#include "assets/support/http_servers.h"
#include "assets/support/temp_dir.h"
#include "assets/versions.h"
#include "engine/player.h"
#include "support/bench_report.h"

namespace {

namespace fs = std::filesystem;

constexpr int kDownloadFiles = 200;
constexpr size_t kDownloadFileSize = 100 * 1024 * 1024 / kDownloadFiles;
constexpr int kContentFiles = 10000;
constexpr size_t kContentFileSize = 16 * 1024;

std::string Content(size_t size, unsigned seed) {
  std::string s(size, '\0');
  uint32_t x = seed * 2654435761u + 1;
  for (size_t i = 0; i < size; ++i) {
    x = x * 1664525u + 1013904223u;
    s[i] = static_cast<char>(x >> 24);
  }
  return s;
}

long PeakRssKb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

struct Fixture {
  testsupport::TempDir tmp;
  std::vector<std::pair<std::string, std::string>> downloads;  // name, hash
  std::unique_ptr<testsupport::NginxServer> nginx;
  std::string looseDir, packedDir;  // update folders holding the content set, each with a trailing "/"
  std::vector<vesk::VFile> list;    // the server's list: "res", then the content files
  double rssGrowthMb = 0;

  Fixture() {
    for (int i = 0; i < kDownloadFiles; ++i) {
      std::string name = "f" + std::to_string(i) + ".content";
      std::string bytes = Content(kDownloadFileSize, static_cast<unsigned>(i));
      testsupport::WriteFile(tmp / ("www/" + name), bytes);
      downloads.emplace_back(name, vesk::HashText(vesk::Crc32(bytes)));
    }
    nginx = std::make_unique<testsupport::NginxServer>(tmp / "www", tmp / "nginx");
    // The content set, held whole by the device in both layouts.
    looseDir = tmp / "loose/";
    packedDir = tmp / "packed/";
    list.push_back({"res", 0, "00000000", 0, -1});
    std::vector<vesk::PackedFile::Source> sources;
    for (int i = 0; i < kContentFiles; ++i) {
      std::string name = "c" + std::to_string(i) + ".content";
      std::string bytes = Content(kContentFileSize, 1000u + static_cast<unsigned>(i));
      testsupport::WriteFile(looseDir + name, bytes);
      list.push_back({name, static_cast<int64_t>(bytes.size()), vesk::HashText(vesk::Crc32(bytes)), i, -1});
      sources.push_back({list.back(), looseDir + name, 0});
    }
    std::string error;
    fs::create_directories(packedDir);
    if (!vesk::PackedFile::Write(packedDir + "res", sources, &error)) std::fprintf(stderr, "bench_assets: %s\n", error.c_str());
    std::system(("sync " + looseDir + "* " + packedDir + "res").c_str());  // clean pages can be dropped
  }
};

Fixture* g_fixture = nullptr;

void BM_DownloadCurl(benchmark::State& state) {
  Fixture& f = *g_fixture;
  for (auto _ : state) {
    std::string out = f.tmp / "curl";
    fs::remove_all(out);
    fs::create_directories(out);
    std::ofstream config(f.tmp / "curl.conf");
    for (const auto& [name, hash] : f.downloads) config << "url = \"" << f.nginx->url(name) << "\"\noutput = \"" << out << "/" << name << "\"\n";
    config.close();
    std::string command = "curl --silent --show-error --fail --parallel --parallel-max 3 -K " + (f.tmp / "curl.conf") + " > /dev/null 2>&1";
    if (std::system(command.c_str()) != 0) state.SkipWithError("curl failed");
  }
}

void BM_DownloadOurs(benchmark::State& state) {
  Fixture& f = *g_fixture;
  for (auto _ : state) {
    state.PauseTiming();
    std::string save = f.tmp / "ours";
    fs::remove_all(save);
    engine::PlayerOptions options;
    options.folders = {f.tmp / "d", f.tmp / "a", f.tmp / "p"};
    engine::Player player(options);
    auto* downloader = engine::Node::Create("Downloader")->AddComponent<vesk::Downloader>();
    bool finished = false;
    downloader->onFinished = [&] { finished = true; };
    for (const auto& [name, hash] : f.downloads)
      downloader->AddDownload(f.nginx->url(name), name, save + "/" + name, hash, static_cast<int64_t>(kDownloadFileSize));
    long before = PeakRssKb();
    state.ResumeTiming();
    downloader->StartDownload();
    while (!finished) {
      player.Step(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    state.PauseTiming();
    f.rssGrowthMb = std::max(f.rssGrowthMb, static_cast<double>(PeakRssKb() - before) / 1024.0);
    state.ResumeTiming();
  }
}

// Drops the page cache of `path` (its pages are clean, so no privilege is needed).
void DropCache(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
  ::close(fd);
}

void DropCaches(bool packed) {
  Fixture& f = *g_fixture;
  if (packed) {
    DropCache(f.packedDir + "res");
    return;
  }
  for (size_t i = 1; i < f.list.size(); ++i) DropCache(f.looseDir + f.list[i].name);
}

// stat + read + zlib crc32 of one byte range, the limit's unit of work.
uint32_t StatReadCrc(const std::string& path, off_t offset, size_t length, std::vector<unsigned char>& buf) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return 0;
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  uLong crc = crc32(0L, Z_NULL, 0);
  while (length > 0) {
    ssize_t got = ::pread(fd, buf.data(), std::min(length, buf.size()), offset);
    if (got <= 0) break;
    crc = crc32(crc, buf.data(), static_cast<uInt>(got));
    offset += got;
    length -= static_cast<size_t>(got);
  }
  ::close(fd);
  return static_cast<uint32_t>(crc);
}

// The limit: loose, every file stat'ed, read and CRC'd; packed, the packed
// file stat'ed and read once, each entry's bytes CRC'd.
uint32_t StatReadCrcAll(bool packed, std::vector<unsigned char>& buf) {
  Fixture& f = *g_fixture;
  uint32_t sum = 0;
  if (!packed) {
    for (size_t i = 1; i < f.list.size(); ++i) sum ^= StatReadCrc(f.looseDir + f.list[i].name, 0, kContentFileSize, buf);
    return sum;
  }
  // One stat and one sequential read (announced as such) of the packed
  // file in large pieces, each entry's bytes CRC'd.
  const std::string res = f.packedDir + "res";
  struct stat st;
  ::stat(res.c_str(), &st);
  int fd = ::open(res.c_str(), O_RDONLY | O_CLOEXEC);
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  vesk::PackedFile table;
  std::string error;
  table.Load(res, &error);
  const auto& entries = table.files();
  off_t at = static_cast<off_t>(entries.front().offset);
  size_t index = 0;
  int64_t left = entries.front().len;
  uLong crc = crc32(0L, Z_NULL, 0);
  while (index < entries.size()) {
    ssize_t got = ::pread(fd, buf.data(), buf.size(), at);
    if (got <= 0) break;
    at += got;
    for (ssize_t used = 0; used < got && index < entries.size();) {
      auto take = static_cast<ssize_t>(std::min<int64_t>(left, got - used));
      crc = crc32(crc, buf.data() + used, static_cast<uInt>(take));
      used += take;
      if ((left -= take) == 0) {
        sum ^= static_cast<uint32_t>(crc);
        crc = crc32(0L, Z_NULL, 0);
        if (++index < entries.size()) left = entries[index].len;
      }
    }
  }
  ::close(fd);
  return sum;
}

// What the updater runs (the packed file's table, then the check of every
// listed file) against the limit, in turns: each reads 160 MB, so with the
// cache warm both are bound by memory traffic that other work on the machine
// competes for, and separately timed runs moved apart by a third. Before
// each turn the versions are forgotten and, for a cold check, the cache
// dropped; a figure is the median of the repetitions' ratios.
std::map<std::string, std::vector<double>> g_checkOverLimit;

void BM_UpdateCheckVsStatReadCrc(benchmark::State& state, const std::string& kind, bool packed, bool cold) {
  Fixture& f = *g_fixture;
  const std::string& folder = packed ? f.packedDir : f.looseDir;
  std::vector<unsigned char> buf(1 << 20);
  bench_support::TimeInTurnsPrepared(
      state, g_checkOverLimit[kind],
      [&] {
        if (cold) DropCaches(packed);
        vesk::Versions::Reset();
        return true;
      },
      [&] {
        vesk::Versions::LoadDisk(folder + "res");
        if (vesk::Versions::FilesToFetch(folder, f.list).empty()) return true;
        state.SkipWithError("a file held whole was found missing");
        return false;
      },
      [&] {
        if (cold) DropCaches(packed);
        return true;
      },
      [&] {
        benchmark::DoNotOptimize(StatReadCrcAll(packed, buf));
        return true;
      });
}

// Keeps each benchmark's real time per iteration while printing as usual.
class Recorder : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs)
      if (!r.error_occurred) seconds[r.benchmark_name().substr(0, r.benchmark_name().find('/'))] = r.GetAdjustedRealTime() / 1e9;
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> seconds;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Fixture fixture;
  if (!fixture.nginx->running()) {
    std::fprintf(stderr, "bench_assets: nginx did not start\n");
    return 1;
  }
  g_fixture = &fixture;
  benchmark::RegisterBenchmark("DownloadOurs", BM_DownloadOurs)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("DownloadCurl", BM_DownloadCurl)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
  const std::vector<std::string> checks{"packed_warm", "packed_cold", "loose_warm", "loose_cold"};
  for (const std::string& c : checks) {
    const bool packed = c.rfind("packed", 0) == 0, cold = c.find("cold") != std::string::npos;
    benchmark::RegisterBenchmark(("UpdateCheckVsStatReadCrc_" + c).c_str(),
                                 [=](benchmark::State& st) { BM_UpdateCheckVsStatReadCrc(st, c, packed, cold); })
        ->Iterations(cold ? 3 : 4)->Repetitions(5)->UseRealTime()->Unit(benchmark::kMillisecond);
  }
  Recorder recorder;
  benchmark::RunSpecifiedBenchmarks(&recorder);
  auto& s = recorder.seconds;
  auto time = [&](const char* name) { return s.count(name) ? s[name] : 0.0; };
  for (const char* name : {"DownloadOurs", "DownloadCurl"})
    if (time(name) <= 0) {
      std::fprintf(stderr, "bench_assets: %s did not run\n", name);
      return 1;
    }
  for (const std::string& c : checks)
    if (g_checkOverLimit[c].empty()) {
      std::fprintf(stderr, "bench_assets: the %s update check did not run\n", c.c_str());
      return 1;
    }
  // Throughput ratio: ours / curl's (higher is better).
  std::printf("BENCH assets_download_throughput_vs_curl ratio=%.3f target=>=0.8\n", time("DownloadCurl") / time("DownloadOurs"));
  // Peak memory growth during our download against a fixed budget of 64 MB
  // (lower is better).
  std::printf("BENCH assets_download_peak_rss_growth_vs_64MB ratio=%.3f target=<=1.0 limit=budget\n", fixture.rssGrowthMb / 64.0);
  // The update check against stat + read + crc32 of the same bytes (lower is better).
  for (const std::string& c : checks)
    std::printf("BENCH assets_update_check_%s_vs_stat_read_crc32 ratio=%.3f target=<=1.1\n", c.c_str(),
                bench_support::Median(g_checkOverLimit[c]));
  benchmark::Shutdown();
  return 0;
}
