#pragma once
// The in-game debug panel the FPS window opens: the log console with a level
// filter and stack traces, the frame rate and frame-time graph, the live node
// tree with components and their fields, the draw calls of the last frame by
// kind, and a Lua console that evaluates a line in the running game's state.
// Looking changes nothing; only console lines act on the game.
#include <deque>
#include <string>

#include "diagnostics/fps_counter.h"
#include "diagnostics/lua_console.h"
#include "engine/component.h"
#include "engine/render/rect.h"

class LogView;

enum class PanelTab { Log = 0, Frames, Nodes, Render, Lua };

class DebugPanel final : public engine::Behaviour {
 public:
  const char* TypeName() const override { return "DebugPanel"; }

  // The panel of the running player, made (hidden, closed) on first use.
  static DebugPanel* Instance();
  // Shows the panel at `rect` (pixels from the top-left) the first time.
  static DebugPanel* Open(engine::Rect rect = {10, 10, 640, 480});

  bool isOpen() const { return open_; }
  // Brings a tab to the front at the next draw (the Lua tab also takes the keyboard).
  void ShowTab(PanelTab tab);
  void Close() { open_ = false; }
  LogView* logView() const;

  // Runs one console line in the game's Lua state and keeps it in the history.
  diagnostics::ConsoleResult Evaluate(const std::string& line);
  struct ConsoleEntry {
    std::string line;
    diagnostics::ConsoleResult result;
  };
  const std::deque<ConsoleEntry>& consoleHistory() const { return history_; }

  // Which levels the log console shows.
  bool showInfo = true, showWarnings = true, showErrors = true;
  diagnostics::ConsoleLimits consoleLimits;
  size_t maxHistory = 200;  // console entries kept
  static constexpr size_t kFrameSamples = 240;

  void Update() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  void Draw();
  void DrawTab(PanelTab tab);
  void DrawLog();
  void DrawFrames();
  void DrawNodes();
  void DrawRender();
  void DrawConsole();

  bool open_ = false;
  engine::Rect rect_;
  bool placed_ = false;
  FpsCounter fps_{0.5f};
  float frameTimes_[kFrameSamples] = {};  // milliseconds, a ring
  size_t frameNext_ = 0;
  std::deque<ConsoleEntry> history_;
  char input_[1024] = {};
  bool focusInput_ = false;
  int selectTab_ = -1;
};
