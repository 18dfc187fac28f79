// Boot of the demo game to Main, headless: the player is run as players run,
// on the demo's content built by bcpack, and its boot lines are read back.
// Reports the milliseconds of each boot phase and the frames until Main.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>

#include "support/bench_report.h"

namespace fs = std::filesystem;

namespace {

std::string Run(const std::string& command) {
  std::string out;
  if (FILE* p = popen((command + " 2>&1").c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
  }
  return out;
}

}  // namespace

int main(int, char** argv) {
  fs::path build = fs::canonical(fs::path(argv[0])).parent_path().parent_path().parent_path();
  fs::path source = fs::path(BC_SOURCE_DIR);
  char tmpl[] = "/tmp/bcboot-XXXXXX";
  fs::path dir = mkdtemp(tmpl);
  std::string pack = Run((build / "apps/bcpack/bcpack").string() + " --source " + (source / "demo/content").string() +
                         " --out " + (dir / "content").string());
  const int runs = 5;
  double totalMs = 0, frames = 0;
  for (int i = 0; i < runs; ++i) {
    fs::remove_all(dir / "persistent");
    auto start = std::chrono::steady_clock::now();
    std::string out = Run((build / "apps/bramblecrest/bramblecrest").string() +
                          " --headless --frames 90 --data " + (source / "demo").string() +
                          " --streaming " + (dir / "content/packaged").string() + " --content-url file://" +
                          (dir / "content").string() + "/ --persistent " + (dir / "persistent").string());
    double wall = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::smatch m;
    double phases = 0;
    std::string rest = out;
    while (std::regex_search(rest, m, std::regex("boot: (\\w+) done in ([0-9]+) ms"))) {
      phases += std::stod(m[2]);
      if (i == 0) std::printf("boot phase %-8s %s ms\n", m[1].str().c_str(), m[2].str().c_str());
      rest = m.suffix();
    }
    if (out.find("boot: game done") == std::string::npos) {
      std::printf("the demo did not boot:\n%s\n%s\n", pack.c_str(), out.c_str());
      return 1;
    }
    if (std::regex_search(out, m, std::regex("demo: Main on \\w+ in frame ([0-9]+)"))) frames += std::stod(m[1]);
    totalMs += phases;
    if (i == 0) std::printf("whole run of 90 frames paced at 60 per second: %.1f ms wall\n", wall);
  }
  fs::remove_all(dir);
  double ms = totalMs / runs;
  std::printf("demo boot to Main: %.1f ms over the four phases (mean of %d), Main in frame %.0f\n", ms, runs,
              frames / runs);
  // The limit: a boot to Main within one second on this machine.
  bench_support::PrintFigure("demo_boot_to_main_ms_vs_1s", ms / 1000.0, "<=1");
  return 0;
}
