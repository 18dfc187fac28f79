/*
 * Recognises the script author's options one argument at a time and records them in DevOptions,
 * leaving arguments it doesn't know to the caller. It also holds their help text.
 */
#include "dev_options.h"

#include <filesystem>

int ParseDevOption(int argc, char** argv, int& i, DevOptions& out, std::string& error) {
  const std::string arg = argv[i];
  if (arg == "--source") {
    if (i + 1 >= argc) {
      error = "--source needs a content source folder";
      return -1;
    }
    // Made absolute so the folder stays valid if the working directory changes. With "--source" at
    // index 1, the increment leaves i at 2, on the value, so it isn't taken for an option.
    std::filesystem::path dir = std::filesystem::absolute(argv[++i]);
    std::error_code ec;
    // The error_code overload reports a missing or unreadable path as false instead of throwing,
    // so it ends in the message below.
    if (!std::filesystem::is_directory(dir / "LuaBytes", ec)) {
      error = "--source " + dir.string() + ": no LuaBytes folder with the scripts in it";
      return -1;
    }
    out.source = dir.lexically_normal().string();
    // An update is ruled out along with the live scripts, so ComposeBoot sees noUpdate even when
    // --no-update was not given.
    out.noUpdate = true;
    return 1;
  }
  if (arg == "--no-update") {
    out.noUpdate = true;
    return 1;
  }
  if (arg == "--game-log-level") {
    // The bounds test comes first, so argv is not read past its end; i moves on only after the
    // level has parsed.
    if (i + 1 >= argc || !engine::ParseLogLevel(argv[i + 1], &out.gameLogLevel)) {
      error = "--game-log-level needs info, warning or error";
      return -1;
    }
    ++i;
    return 1;
  }
  // The stage also sets noUpdate, though main never starts an update when hudStage is set.
  if (arg == "--hud-stage") {
    out.hudStage = true;
    out.noUpdate = true;
    return 1;
  }
  if (arg == "--repl") {
    out.repl = true;
    return 1;
  }
  // Not an error: zero leaves i and error untouched, so the caller can try the argument against
  // its own options.
  return 0;
}

const char* DevUsageText() {
  return "\n"
         "For script authors (docs/script-authors.md):\n"
         "  --source DIR           run the scripts of the content source folder DIR (DIR/LuaBytes) as\n"
         "                         loose files, reloading a changed file into the running game; the\n"
         "                         other assets come from the packaged content. Implies --no-update\n"
         "  --no-update            do not ask the content server: run the packaged content as it is\n"
         "                         (copied into the persistent folder when newer), as a device\n"
         "                         without network would\n"
         "  --game-log-level L     info, warning or error: the lowest level of the game's own lines\n"
         "                         (LogUtils from the scripts, print); default info. --log-level\n"
         "                         sets the runtime's lines only, so --log-level warning quiets the\n"
         "                         runtime and keeps the game's lines\n"
         "  --repl                 a Lua console on the terminal (line editing, history), with the\n"
         "                         frame loop running; works with --exec and with a boot\n"
         "  --hud-stage            the HUD test stage instead of the game: cubes with titles and four\n"
         "                         buttons, over the packaged content of --streaming (docs/hud-stage.md)\n";
}
