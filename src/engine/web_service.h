#pragma once
// The process-wide web service behind WebRequest: one curl-multi worker
// thread, started on first use. Internal to the engine; no curl types here.
#include <memory>

namespace engine::web_detail {

class Transfer {
 public:
  virtual ~Transfer() = default;
  virtual void* easyHandle() = 0;
  // On the worker thread, once, with the transfer's curl result code.
  virtual void Finished(int curlCode) = 0;
};

void Submit(std::shared_ptr<Transfer> transfer);
// Makes sure the curl library is initialised before the first easy handle.
void EnsureStarted();

}  // namespace engine::web_detail
