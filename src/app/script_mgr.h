#pragma once
// The script engine as the boot sees it.
#include <string>
#include <vector>

class IScriptMgr {
 public:
  virtual ~IScriptMgr() = default;
  virtual void DoFile(const std::string& fileName) = 0;
  // Calls the global function when it exists; results are dropped.
  virtual void CallFunction(const std::string& funcName, const std::vector<std::string>& args) = 0;
  virtual void StartScriptEngine() = 0;
  virtual void StopScriptEngine() = 0;
  virtual void Reload() = 0;
  virtual void Destroy() = 0;
  virtual void AttachProfiler() = 0;
  virtual void DetachProfiler() = 0;
};
