/*
 * Turns the program's arguments into a CommandLine: player options, folders, deployment settings
 * and the files to run or write. ParseCommandLine walks the arguments once, offering each to
 * ParseDevOption first and then to its own chain of names. Options that stand for a setting are
 * appended to one list of key and value pairs, in the order given. Folders are only collected
 * during the walk and resolved after it, because the default of one depends on another.
 */
#include "command_line.h"

#include <charconv>
#include <cstdlib>
#include <filesystem>

namespace {

// Tries XDG_DATA_HOME, then HOME, then the current folder. A variable that is set but empty counts
// as unset; otherwise the path would start at the file system root.
std::string DefaultPersistentFolder() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/bramblecrest";
  if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/bramblecrest";
  return std::filesystem::current_path().string() + "/.bramblecrest";
}

// Accepts a text only if all of it is a number. "12x" leaves the end pointer short of the end,
// "+5" does not start a number, and a value too big for long long sets an error code.
bool ParseInt(const std::string& text, long long& out) {
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && p == text.data() + text.size();
}

// A base address ending in "/"; a plain folder becomes its file:// address.
std::string ContentUrl(std::string v) {
  if (v.find("://") == std::string::npos) v = "file://" + std::filesystem::absolute(v).string();
  if (v.empty() || v.back() != '/') v += '/';
  return v;
}

}  // namespace

// This text is written by hand apart from the parser, so a new or changed option has to be entered
// in both places.
const char* UsageText() {
  return "usage: bramblecrest [options]\n"
         "\n"
         "Runs the game: boots the content and the scripts, in a window or headless.\n"
         "\n"
         "  --help                 show this text and exit\n"
         "  --headless             run without a window\n"
         "  --unthrottled          run frames as fast as possible (default: 60 per second)\n"
         "  --frames N             quit cleanly after N frames\n"
         "  --platform P           platform profile: desktop, android, ios or editor (default desktop)\n"
         "  --data DIR             package data folder (default: the current folder)\n"
         "  --streaming DIR        packaged assets folder (default: <data>/StreamingAssets)\n"
         "  --persistent DIR       writable folder kept between runs\n"
         "                         (default: $XDG_DATA_HOME/bramblecrest or ~/.local/share/bramblecrest)\n"
         "  --content-url URL      content server base address (the setting baseURL): http://host/path/,\n"
         "                         file:///folder/ or a plain folder; the release folders sit below it\n"
         "  --log-level L          info, warning or error: the runtime's lines (default info)\n"
         "  --set KEY=VALUE        override a deployment setting (see docs/operations.md)\n"
         "  --prompt-answer A      answer the start screen's prompts: confirm, cancel or wait (default)\n"
         "  --width W, --height H  window size (default 1280x720)\n"
         "  --server HOST:PORT     the game server the scripts connect to (BC_GAME_SERVER)\n"
         "  --exec FILE.lua        run one Lua file with the whole script surface and no boot,\n"
         "                         then run frames until the script quits (or --frames pass);\n"
         "                         a global Main it defines is called. FILE may be - (standard\n"
         "                         input) or a content source folder (its LuaBytes/Main.lua)\n"
         "  --screenshot FILE.png  write the frame shown at the last frame of the run (see --frames)\n"
         "                         to FILE.png, in a window or headless\n"
         "  --debug-port N         serve the script debugger (Debug Adapter Protocol) on\n"
         "                         127.0.0.1:N; 0 picks a free port (see docs/debugger.md)\n"
         "  --write-script-docs F  write the script surface as Markdown to F and exit\n"
         "  --debug-panel          open the in-game debug panel at start (see docs/debugging.md)\n"
         "\n"
         "Exit status: 0 after a clean quit, 1 when the --exec file raised a Lua error\n"
         "or the screenshot could not be written, 2 for bad arguments.\n";
}

// Returns false at the first argument it cannot use. The options are stored as they are read, so
// after a failure `out` may be partly filled and should not be used. Parsing goes on after --help,
// so a bad argument behind it still fails the call.
bool ParseCommandLine(int argc, char** argv, CommandLine& out, std::string& error) {
  std::string data, streaming, persistent;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    // Takes the argument after the option and moves the loop index past it, so the loop does not
    // read it as an option. It is not examined, which lets a value start with a dash, as "--exec
    // -" needs.
    auto value = [&](std::string& v) {
      if (i + 1 >= argc) {
        error = arg + " needs a value";
        return false;
      }
      v = argv[++i];
      return true;
    };
    // Reads a value and requires a whole number of at least `min`. There is no upper limit here;
    // an option that has one checks it afterwards.
    auto number = [&](long long& n, long long min) {
      std::string v;
      if (!value(v)) return false;
      if (!ParseInt(v, n) || n < min) {
        error = arg + " needs a whole number of at least " + std::to_string(min) + ", not '" + v + "'";
        return false;
      }
      return true;
    };
    long long n = 0;
    std::string v;
    // Zero means the argument is not a dev option and goes on to the names below. A negative
    // result ends the parse, and a positive one means it has been dealt with. Because this runs
    // first, a dev option would hide one of the same name below.
    if (int taken = ParseDevOption(argc, argv, i, out.dev, error); taken != 0) {
      if (taken < 0) return false;
    } else if (arg == "--help" || arg == "-h") {
      out.help = true;
    } else if (arg == "--headless") {
      out.player.headless = true;
    } else if (arg == "--window") {
      // Undoes an earlier --headless; of the two, the one given last counts.
      out.player.headless = false;
    } else if (arg == "--unthrottled") {
      out.player.unthrottled = true;
    } else if (arg == "--frames") {
      // The lower limit of 1 rules out a run of zero frames.
      if (!number(n, 1)) return false;
      out.player.maxFrames = n;
    } else if (arg == "--width" || arg == "--height") {
      if (!number(n, 16)) return false;
      (arg == "--width" ? out.player.width : out.player.height) = static_cast<int>(n);
    } else if (arg == "--platform") {
      if (!value(v)) return false;
      if (!engine::ParsePlatform(v, &out.player.platform)) {
        error = "unknown platform '" + v + "' (use desktop, android, ios or editor)";
        return false;
      }
    } else if (arg == "--data") {
      if (!value(data)) return false;
    } else if (arg == "--streaming") {
      if (!value(streaming)) return false;
    } else if (arg == "--persistent") {
      if (!value(persistent)) return false;
    } else if (arg == "--content-url") {
      if (!value(v)) return false;
      // The address is normalised before it is stored. The same key given through --set goes into
      // the list just as it was typed.
      out.settings.emplace_back("baseURL", ContentUrl(v));
    } else if (arg == "--log-level") {
      if (!value(v)) return false;
      if (!engine::ParseLogLevel(v, &out.logLevel)) {
        error = "unknown log level '" + v + "' (use info, warning or error)";
        return false;
      }
    } else if (arg == "--server") {
      if (!value(out.gameServer)) return false;
    } else if (arg == "--exec") {
      if (!value(out.execFile)) return false;
    } else if (arg == "--screenshot") {
      if (!value(out.screenshot)) return false;
    } else if (arg == "--debug-panel") {
      out.debugPanel = true;
    } else if (arg == "--debug-port") {
      // Zero has to pass, since it asks for a free port. The upper limit is tested while the
      // number is still a long long, before it is narrowed to int.
      if (!number(n, 0)) return false;
      if (n > 65535) {
        error = "--debug-port needs a port number up to 65535";
        return false;
      }
      out.debugPort = static_cast<int>(n);
    } else if (arg == "--write-script-docs") {
      if (!value(out.scriptDocs)) return false;
    } else if (arg == "--prompt-answer") {
      if (!value(v)) return false;
      // The answer is checked here so that a typing error stops the program at the start, not when
      // the first prompt appears.
      if (v != "confirm" && v != "cancel" && v != "wait") {
        error = "unknown prompt answer '" + v + "' (use confirm, cancel or wait)";
        return false;
      }
      out.settings.emplace_back("promptAnswer", v);
    } else if (arg == "--set") {
      if (!value(v)) return false;
      size_t eq = v.find('=');
      // An empty key is refused, but an empty value is allowed: "name=" sets an empty text. Only
      // the first '=' splits, so "a=b=c" gives the key "a" and the value "b=c".
      if (eq == std::string::npos || eq == 0) {
        error = "--set needs KEY=VALUE, not '" + v + "'";
        return false;
      }
      out.settings.emplace_back(v.substr(0, eq), v.substr(eq + 1));
    } else {
      error = "unknown argument '" + arg + "'";
      return false;
    }
  }
  namespace fs = std::filesystem;
  // Relative folders are made absolute now, so a later change of the current folder does not move
  // them. An option given with an empty text counts as not given.
  out.player.folders.data = data.empty() ? fs::current_path().string() : fs::absolute(data).string();
  // Needs the data folder from the step before. Run from /srv, "--data pkg" alone gives /srv/pkg
  // and /srv/pkg/StreamingAssets, and the order of the options on the command line makes no
  // difference.
  out.player.folders.streamingAssets =
      streaming.empty() ? out.player.folders.data + "/StreamingAssets" : fs::absolute(streaming).string();
  out.player.folders.persistent = persistent.empty() ? DefaultPersistentFolder() : fs::absolute(persistent).string();
  // No option controls this; it is set on each successful parse.
  out.player.handleSignals = true;
  return true;
}
