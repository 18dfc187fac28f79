/*
 * Makes the diagnostics components known to two systems: the template registry, which maps field
 * names to members, and Lua, which gets classes, properties and functions. The two lists are
 * independent, so a member added to one does not appear in the other. The registry's fields are
 * also what the Nodes tab of the debug panel prints for a component.
 */
#include "diagnostics/diagnostics_lua.h"

#include "diagnostics/debug_float_window.h"
#include "diagnostics/debug_panel.h"
#include "diagnostics/fps_display.h"
#include "diagnostics/gizmo_components.h"
#include "diagnostics/log_view.h"
#include "engine/templates/node_template.h"
#include "lua/class_builder.h"

void RegisterDiagnosticsTypes() {
  using engine::Field;
  using engine::TemplateRegistry;
  // Only the listed members take part in templates; the drag strip and the counter keep their
  // initial values. The strings are the keys templates use, so renaming one cuts off data written
  // under the old name.
  TemplateRegistry::Register<DebugFloatWindow>("DebugFloatWindow", Field("iconRect", &DebugFloatWindow::iconRect),
                                               Field("windowRect", &DebugFloatWindow::windowRect),
                                               Field("windowScale", &DebugFloatWindow::windowScale),
                                               Field("skin", &DebugFloatWindow::skin));
  TemplateRegistry::Register<FpsDisplay>("FpsDisplay", Field("FpsMeasuringDelta", &FpsDisplay::FpsMeasuringDelta));
  // Registered without fields, so the Nodes tab shows \"(no fields)\" for it.
  TemplateRegistry::Register<LogView>("LogView");
  TemplateRegistry::Register<RectGizoms>("RectGizoms", Field("DrawColor", &RectGizoms::DrawColor),
                                         Field("Width", &RectGizoms::Width), Field("Height", &RectGizoms::Height));
  TemplateRegistry::Register<SphereGizmos>("SphereGizmos", Field("DrawColor", &SphereGizmos::DrawColor),
                                           Field("Radius", &SphereGizmos::Radius));
}

void RegisterDiagnosticsClasses(lua::State& state) {
  // The measured rate can be read but not assigned, since it comes from Update. The interval
  // passed to New goes straight to the constructor.
  lua::ClassBuilder<FpsCounter>(state, "FpsCounter")
      .New([](float interval) { return std::make_shared<FpsCounter>(interval); })
      .Function("Update", &FpsCounter::Update)
      .Function("Reset", &FpsCounter::Reset)
      .ReadOnly("CurrentFps", &FpsCounter::CurrentFps);
  // Draw reads windowScale and skin afresh each time, so a change from a script shows at the next
  // draw. CurrentFps is a getter that reaches into the window's own counter.
  lua::ClassBuilder<DebugFloatWindow>(state, "DebugFloatWindow")
      .BaseClass<engine::Behaviour>()
      .Variable("windowScale", &DebugFloatWindow::windowScale)
      .Variable("skin", &DebugFloatWindow::skin)
      .Property("CurrentFps", [](DebugFloatWindow& w) { return w.fpsCounter.CurrentFps; })
      .StaticFunction("FpsLabel", &DebugFloatWindow::FpsLabel);
  lua::ClassBuilder<FpsDisplay>(state, "FpsDisplay")
      .BaseClass<engine::Behaviour>()
      .Variable("FpsMeasuringDelta", &FpsDisplay::FpsMeasuringDelta)
      .ReadOnly("frameRate", &FpsDisplay::frameRate);
  lua::EnumBuilder<LogType>(state, "LogType")
      .Value("Error", LogType::Error)
      .Value("Assert", LogType::Assert)
      .Value("Warning", LogType::Warning)
      .Value("Log", LogType::Log)
      .Value("Exception", LogType::Exception);
  // lineCount and GetLine go together: indices start at 0, so three lines are 0 to 2. An index is
  // a position in the current queue and shifts down as old lines are dropped.
  lua::ClassBuilder<LogView>(state, "LogView")
      .BaseClass<engine::Behaviour>()
      .Function("ApplicationOnLogMessageReceived", &LogView::ApplicationOnLogMessageReceived)
      .Property("lineCount", [](LogView& v) { return static_cast<int>(v.Chat.lines().size()); })
      .Method("GetLine", [](LogView& v, int i) -> std::optional<std::string> {
        // A negative or too large index gives no value instead of reading outside the deque.
        if (i < 0 || static_cast<size_t>(i) >= v.Chat.lines().size()) return std::nullopt;
        return v.Chat.lines()[static_cast<size_t>(i)].message;
      });
  lua::ClassBuilder<RectGizoms>(state, "RectGizoms")
      .BaseClass<engine::Behaviour>()
      .Variable("DrawColor", &RectGizoms::DrawColor)
      .Variable("Width", &RectGizoms::Width)
      .Variable("Height", &RectGizoms::Height);
  lua::ClassBuilder<SphereGizmos>(state, "SphereGizmos")
      .BaseClass<engine::Behaviour>()
      .Variable("DrawColor", &SphereGizmos::DrawColor)
      .Variable("Radius", &SphereGizmos::Radius);
  // Open takes no rectangle from Lua and uses the shared default. Both Open and Instance create
  // the panel if there is none yet, and return null without a player.
  lua::ClassBuilder<DebugPanel>(state, "DebugPanel")
      .BaseClass<engine::Behaviour>()
      .StaticFunction("Open", [] { return DebugPanel::Open(DebugFloatWindow::s_WindowRect); })
      .StaticFunction("Instance", &DebugPanel::Instance)
      .Function("Close", &DebugPanel::Close)
      .Property("isOpen", &DebugPanel::isOpen)
      .Property("logView", &DebugPanel::logView)
      .Method("Evaluate", [](DebugPanel& p, const std::string& line) {
        diagnostics::ConsoleResult r = p.Evaluate(line);
        // Success flag and text go back as a tuple, so ConsoleResult itself needs no Lua class.
        return std::make_tuple(r.ok, r.text);
      });
}
