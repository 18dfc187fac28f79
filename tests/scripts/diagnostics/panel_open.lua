-- Run with --debug-panel: the panel is open before the game's first script runs.
local panel = DebugPanel.Instance()
if panel and panel.isOpen then
  print("SCRIPT OK")
else
  print("SCRIPT FAILED: the debug panel is not open")
end
Application.Quit()
