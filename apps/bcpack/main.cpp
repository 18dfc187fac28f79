// bcpack: builds the game content from a source folder.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "content_build.h"

namespace {

// Printed as it stands by --help. The defaults it mentions live in BuildOptions and the folder
// names in ReleaseFolder, so a change there has to be repeated here.
constexpr const char* kUsage = R"(usage: bcpack --source DIR --out DIR [options]

Builds bundles, the manifest bundle, the version list "ver" and the packed
file "res" from a content source folder. Lua sources live under LuaBytes/,
the entry script is LuaBytes/Main.lua; every Lua file must compile (a syntax
error stops the build with its file:line), and folders that differ only in
letter case are refused (they would become one bundle);
every folder that holds files becomes one bundle (Assets/<folder> named by
the bundle-name rule, e.g. UI/Main -> assets_ui_main.content). A ".deps" file
in a folder lists, one per line, the folders whose bundles it depends on.
HudAtlas/ holds one folder of PNG sprites per HUD atlas; they are packed into
atlas pages and the atlas catalogue under ArtAssets/HudAssets/Texture/Atlas
(see docs/formats.md, "Atlas catalogue and sprite animations").

Output:
  OUT/packaged/                  what ships inside the application
  OUT/gameversion.txt            when asked: the application-version record
  OUT/zr_android_release_new/    server release folders: ver, res, the
  OUT/zr_ios_release/            content files and, when asked,
  OUT/zr_windows_release/        gameversion.txt

Options:
  --version N            content version written into "ver". Default: 1 into a
                         fresh output folder; else the version of the build
                         already there, raised by one when the content changed
                         (a changed build that keeps or lowers the version of
                         the one it replaces is refused: devices would keep
                         running the old content)
  --packaged res|loose   packaged folder holds "res" (default) or loose files
  --platforms LIST       comma-separated: android,ios,windows (default all)
  --app-version NAME     write gameversion.txt with this required version
  --force-update         ... marking it as forced
  --download-url URL     ... with this address of the new application
  --help                 show this text
)";

// Gives back the exit code, so main can report and leave in one statement. Errors go to stderr,
// apart from the progress lines on stdout.
int Fail(const std::string& message) {
  std::fprintf(stderr, "bcpack: %s\n", message.c_str());
  return 1;
}

}  // namespace

// Options are read from left to right, and when one is repeated the later value wins. The build
// starts after the whole command line has been accepted. The exit code is 0 for a finished build
// or for --help, which returns as soon as it is met, and 1 otherwise.
int main(int argc, char** argv) {
  bcpack::BuildOptions options;
  bcpack::AppVersion app;
  bool wantApp = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    // Takes the next argument as the option's value and moves i past it, so the loop doesn't read
    // it as an option. It fails when the option is the last argument.
    auto value = [&](std::string* out) {
      if (i + 1 >= argc) return false;
      *out = argv[++i];
      return true;
    };
    std::string v;
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (arg == "--source") {
      if (!value(&options.source)) return Fail("--source needs a folder");
    } else if (arg == "--out") {
      if (!value(&options.out)) return Fail("--out needs a folder");
    } else if (arg == "--version") {
      char* end = nullptr;
      if (!value(&v)) return Fail("--version needs a number");
      long n = std::strtol(v.c_str(), &end, 10);
      // The empty text needs its own test, because strtol reads it as 0 and stops at its end just
      // as after a full number. A trailing letter, as in "3a", leaves *end set. The upper limit
      // keeps the cast to int32_t exact.
      if (v.empty() || *end || n < 0 || n > 0x7fffffff) return Fail("--version needs a number from 0 to 2147483647, not " + v);
      options.version = static_cast<int32_t>(n);
    } else if (arg == "--packaged") {
      if (!value(&v) || (v != "res" && v != "loose")) return Fail("--packaged takes res or loose");
      options.packagedAsRes = v == "res";
    } else if (arg == "--platforms") {
      if (!value(&v)) return Fail("--platforms needs a list");
      // The list replaces the default platforms instead of adding to them. If it is empty, no
      // release folder is written.
      options.platforms.clear();
      // Empty parts are skipped: "ios,,windows" gives "ios" from 0 to 3, nothing at 4, and
      // "windows" from 5 to 12. Start then becomes 13, past the size of 12, and the loop ends.
      // Whether the names are known is checked in Build.
      for (size_t start = 0; start <= v.size();) {
        size_t comma = v.find(',', start);
        if (comma == std::string::npos) comma = v.size();
        if (comma > start) options.platforms.push_back(v.substr(start, comma - start));
        start = comma + 1;
      }
    } else if (arg == "--app-version") {
      if (!value(&app.name)) return Fail("--app-version needs a version text");
      wantApp = true;
    } else if (arg == "--force-update") {
      app.forceUpdate = true;
    } else if (arg == "--download-url") {
      if (!value(&app.downloadUrl)) return Fail("--download-url needs an address");
    } else {
      return Fail("unknown option " + std::string(arg) + " (see --help)");
    }
  }
  if (options.source.empty() || options.out.empty()) return Fail("--source and --out are required (see --help)");
  // The record is requested by --app-version alone; the force flag and the address merely fill in
  // its other fields.
  if (wantApp) options.appVersion = app;

  bcpack::BuildSummary summary;
  std::string error;
  bool ok = bcpack::Build(options, [](const std::string& line) { std::printf("bcpack: %s\n", line.c_str()); }, &summary, &error);
  if (!ok) return Fail(error);
  // The cast matches %lld on platforms where int64_t is a different type from long long.
  std::printf("bcpack: built %zu bundles with %zu assets, content version %d, res %lld bytes, into %s\n", summary.bundles,
              summary.assets, summary.version, static_cast<long long>(summary.resBytes), options.out.c_str());
  return 0;
}
