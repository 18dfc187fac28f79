// Content pipeline benchmarks, each against a baseline measured in the same run:
//  - downloading 200 files (100 MB) from nginx on loopback, against the curl
//    program fetching the same files with 3 parallel transfers; and the peak
//    memory growth of the process while it downloads;
//  - deciding what to fetch for a 2,000-file content set with 10 changed
//    files (the IsNew pass), against reading every file once for its CRC-32.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>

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

namespace {

namespace fs = std::filesystem;

constexpr int kDownloadFiles = 200;
constexpr size_t kDownloadFileSize = 100 * 1024 * 1024 / kDownloadFiles;
constexpr int kContentFiles = 2000;
constexpr size_t kContentFileSize = 16 * 1024;
constexpr int kChangedFiles = 10;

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
  std::string contentDir;
  double rssGrowthMb = 0;

  Fixture() {
    for (int i = 0; i < kDownloadFiles; ++i) {
      std::string name = "f" + std::to_string(i) + ".content";
      std::string bytes = Content(kDownloadFileSize, static_cast<unsigned>(i));
      testsupport::WriteFile(tmp / ("www/" + name), bytes);
      downloads.emplace_back(name, vesk::HashText(vesk::Crc32(bytes)));
    }
    nginx = std::make_unique<testsupport::NginxServer>(tmp / "www", tmp / "nginx");
    // The content set: the device holds every file, the server lists 10 of them changed.
    contentDir = tmp / "dlc";
    std::vector<vesk::VFile> server{{"res", 0, "00000000", 0, -1}};
    for (int i = 0; i < kContentFiles; ++i) {
      std::string name = "c" + std::to_string(i) + ".content";
      std::string bytes = Content(kContentFileSize, 1000u + static_cast<unsigned>(i));
      testsupport::WriteFile(contentDir + "/" + name, bytes);
      if (i % (kContentFiles / kChangedFiles) == 0) bytes[0] ^= 1;
      server.push_back({name, static_cast<int64_t>(bytes.size()), vesk::HashText(vesk::Crc32(bytes)), i, -1});
    }
    std::string error;
    vesk::Versions::SaveVersions(contentDir + "/ver", 1, server, &error);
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

void BM_ReadOnce(benchmark::State& state) {
  Fixture& f = *g_fixture;
  for (auto _ : state) {
    uint32_t sum = 0;
    for (int i = 0; i < kContentFiles; ++i) sum ^= vesk::FileCrc32(f.contentDir + "/c" + std::to_string(i) + ".content").value_or(0);
    benchmark::DoNotOptimize(sum);
  }
}

void BM_IsNewPass(benchmark::State& state) {
  Fixture& f = *g_fixture;
  for (auto _ : state) {
    auto server = vesk::Versions::LoadVersions(f.contentDir + "/ver", true);
    int changed = 0;
    for (size_t i = 1; i < server.size(); ++i) changed += vesk::Versions::IsNew(f.contentDir + "/" + server[i].name, server[i].len, server[i].hash);
    if (changed != kChangedFiles) state.SkipWithError("wrong number of changed files");
  }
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
  benchmark::RegisterBenchmark("ReadOnce", BM_ReadOnce)->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("IsNewPass", BM_IsNewPass)->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);
  Recorder recorder;
  benchmark::RunSpecifiedBenchmarks(&recorder);
  auto& s = recorder.seconds;
  auto time = [&](const char* name) { return s.count(name) ? s[name] : 0.0; };
  for (const char* name : {"DownloadOurs", "DownloadCurl", "ReadOnce", "IsNewPass"})
    if (time(name) <= 0) {
      std::fprintf(stderr, "bench_assets: %s did not run\n", name);
      return 1;
    }
  // Throughput ratio: ours / curl's (higher is better).
  std::printf("BENCH assets_download_throughput_vs_curl ratio=%.3f target=0.8\n", time("DownloadCurl") / time("DownloadOurs"));
  // Peak memory growth during our download against 64 MB (lower is better).
  std::printf("BENCH assets_download_peak_rss_growth_vs_64MB ratio=%.3f target=1.0\n", fixture.rssGrowthMb / 64.0);
  // The decision pass against one CRC read of every file (lower is better).
  std::printf("BENCH assets_isnew_pass_vs_read_once ratio=%.3f target=1.2\n", time("IsNewPass") / time("ReadOnce"));
  benchmark::Shutdown();
  return 0;
}
