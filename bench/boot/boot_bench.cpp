// The player as players start it, timed from process spawn:
//  - spawn to the demo's Main, at 60 frames per second against the same boot
//    unthrottled. The boot waits whole frames where it must (see
//    docs/performance.md), so the paced figure is also shown against the
//    least those waits allow: the frame Main runs in times 1/60 s.
//  - spawn to the first frame presented, against a bare SDL program that
//    renders one frame the same way (software renderer, headless).
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "support/bench_report.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

struct Spawned {
  std::string output;
  double msToMarker = -1;  // spawn to the first line containing the marker
  double msToExit = 0;
  int status = -1;
};

// Runs the command (through the shell), reading its output as it comes. With
// a marker, the run is timed to the first line containing it and then ended;
// without one, to its exit.
Spawned Run(const std::string& command, const std::string& marker) {
  Spawned s;
  int fds[2];
  if (pipe(fds) != 0) return s;
  auto start = Clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    dup2(fds[1], 1);
    dup2(fds[1], 2);
    close(fds[0]);
    close(fds[1]);
    execl("/bin/sh", "sh", "-c", ("exec " + command).c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  FILE* p = fdopen(fds[0], "r");
  char line[8192];
  while (p && std::fgets(line, sizeof line, p)) {
    s.output += line;
    if (!marker.empty() && std::strstr(line, marker.c_str())) {
      s.msToMarker = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
      kill(pid, SIGTERM);
      break;
    }
  }
  if (p) std::fclose(p);
  int status = 0;
  waitpid(pid, &status, 0);
  s.status = marker.empty() ? status : 0;
  s.msToExit = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  return s;
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int, char** argv) {
  fs::path build = fs::canonical(fs::path(argv[0])).parent_path().parent_path().parent_path();
  fs::path source = fs::path(BC_SOURCE_DIR);
  char tmpl[] = "/tmp/bcboot-XXXXXX";
  fs::path dir = mkdtemp(tmpl);
  const std::string player = (build / "apps/bramblecrest/bramblecrest").string();
  Spawned pack = Run((build / "apps/bcpack/bcpack").string() + " --source " + (source / "demo/content").string() +
                         " --out " + (dir / "content").string(),
                     "");
  const std::string boot = player + " --headless --frames 3000 --log-level info --data " + (source / "demo").string() +
                           " --streaming " + (dir / "content/packaged").string() + " --content-url file://" +
                           (dir / "content").string() + "/ --persistent " + (dir / "persistent").string();
  const int runs = 7;
  std::vector<double> paced, unthrottled, frames;
  for (int i = 0; i < 2 * runs; ++i) {
    const bool fast = i % 2 == 1;  // interleaved, so load changes hit both alike
    fs::remove_all(dir / "persistent");
    Spawned r = Run(boot + (fast ? " --unthrottled" : ""), "demo: Main on");
    std::smatch m;
    if (r.msToMarker < 0 || !std::regex_search(r.output, m, std::regex("demo: Main on \\w+ in frame ([0-9]+)"))) {
      std::printf("the demo did not reach Main:\n%s\n%s\n", pack.output.c_str(), r.output.c_str());
      fs::remove_all(dir);
      return 1;
    }
    (fast ? unthrottled : paced).push_back(r.msToMarker);
    if (!fast) frames.push_back(std::stod(m[1]));
  }
  const double pacedMs = Median(paced), fastMs = Median(unthrottled), frame = Median(frames);
  std::printf("spawn to Main: %.1f ms at 60 fps (Main in frame %.0f), %.1f ms unthrottled (medians of %d)\n", pacedMs,
              frame, fastMs, runs);
  bench_support::PrintFigure("boot_spawn_to_main_60fps_vs_unthrottled", fastMs > 0 ? pacedMs / fastMs : 0, "<=2");
  // The least a boot that runs Main in that frame can take at 60 fps: the
  // unthrottled boot plus the frames it must wait for.
  const double floorMs = fastMs + frame * 1000.0 / 60.0;
  bench_support::PrintFigure("boot_spawn_to_main_60fps_vs_frame_waits", floorMs > 0 ? pacedMs / floorMs : 0, "<=1.1");
  bench_support::PrintInfo("boot_main_frame", frame, "frame in which Main runs at 60 fps");

  // Spawn to first frame: the player with no content and one frame against the bare program.
  std::vector<double> ours, bare;
  const std::string first = player + " --headless --frames 1 --log-level error --exec " + (dir / "empty.lua").string() +
                            " --persistent " + (dir / "persistent").string();
  if (FILE* f = std::fopen((dir / "empty.lua").c_str(), "w")) std::fclose(f);
  const std::string bareCmd = (build / "bench/boot/bare_sdl_frame").string();
  for (int i = 0; i < runs; ++i) {
    Spawned a = Run(first, "");
    Spawned b = Run(bareCmd, "");
    if (a.status != 0 || b.status != 0) {
      std::printf("a first-frame run failed:\n%s\n%s\n", a.output.c_str(), b.output.c_str());
      fs::remove_all(dir);
      return 1;
    }
    ours.push_back(a.msToExit);
    bare.push_back(b.msToExit);
  }
  fs::remove_all(dir);
  const double oursMs = Median(ours), bareMs = Median(bare);
  std::printf("spawn to first frame and exit: %.1f ms, bare SDL program %.1f ms (medians of %d)\n", oursMs, bareMs, runs);
  bench_support::PrintFigure("start_to_first_frame_vs_bare_sdl", bareMs > 0 ? oursMs / bareMs : 0, "<=2");
  return 0;
}
