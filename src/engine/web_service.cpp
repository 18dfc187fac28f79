/*
 * Drives curl transfers through libcurl's multi interface on one background thread. Submit hands a
 * transfer over through a locked queue and wakes the worker, which adds it to the multi handle,
 * keeps it alive while curl uses it and reports its result through Finished. Stopping the service
 * ends whatever is still queued or running with an abort code.
 */
#include "engine/web_service.h"

#include <curl/curl.h>

#include <atomic>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace engine::web_detail {
namespace {

class WebService {
 public:
  WebService() {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    multi_ = curl_multi_init();
    // Without a multi handle (libcurl could not be loaded) every transfer
    // fails at once; a worker would only spin on a poll that cannot wait.
    if (multi_) worker_ = std::thread([this] { Run(); });
  }
  ~WebService() {
    // The flag must be set before the wakeup so that the worker sees it on leaving the poll, and
    // the join must come before the cleanup because Run still uses the multi handle.
    stop_.store(true);
    if (!multi_) return;
    curl_multi_wakeup(multi_);
    worker_.join();
    curl_multi_cleanup(multi_);
    curl_global_cleanup();
  }

  void Submit(std::shared_ptr<Transfer> t) {
    if (!multi_) {
      t->Finished(CURLE_FAILED_INIT);
      return;
    }
    {
      std::lock_guard<std::mutex> guard(lock_);
      incoming_.push_back(std::move(t));
    }
    curl_multi_wakeup(multi_);
  }

 private:
  void Run() {
    std::map<CURL*, std::shared_ptr<Transfer>> active;  // worker thread only
    while (!stop_.load()) {
      std::vector<std::shared_ptr<Transfer>> fresh;
      {
        std::lock_guard<std::mutex> guard(lock_);
        // Swapping empties the queue under one short lock, so Finished in this loop runs unlocked
        // and may submit again.
        fresh.swap(incoming_);
      }
      for (auto& t : fresh) {
        CURL* easy = static_cast<CURL*>(t->easyHandle());
        if (curl_multi_add_handle(multi_, easy) != CURLM_OK) {
          t->Finished(CURLE_FAILED_INIT);
          continue;
        }
        active[easy] = std::move(t);
      }
      int running = 0;
      curl_multi_perform(multi_, &running);
      int left = 0;
      while (CURLMsg* msg = curl_multi_info_read(multi_, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        // The message is read before the handle is removed, since removal invalidates it.
        CURL* easy = msg->easy_handle;
        CURLcode result = msg->data.result;
        curl_multi_remove_handle(multi_, easy);
        auto it = active.find(easy);
        if (it == active.end()) continue;
        std::shared_ptr<Transfer> t = std::move(it->second);
        active.erase(it);
        t->Finished(result);
      }
      // A wakeup sent before this wait begins still ends it, so a fresh transfer need not wait the
      // full second.
      curl_multi_poll(multi_, nullptr, 0, 1000, nullptr);
    }
    for (auto& [easy, t] : active) {
      curl_multi_remove_handle(multi_, easy);
      t->Finished(CURLE_ABORTED_BY_CALLBACK);
    }
    std::lock_guard<std::mutex> guard(lock_);
    for (auto& t : incoming_) t->Finished(CURLE_ABORTED_BY_CALLBACK);
    incoming_.clear();
  }

  CURLM* multi_ = nullptr;
  std::atomic<bool> stop_{false};
  std::mutex lock_;                                  // guards incoming_
  std::vector<std::shared_ptr<Transfer>> incoming_;  // submitted, not yet added
  std::thread worker_;
};

WebService& Service() {
  static WebService service;
  return service;
}

}  // namespace

void EnsureStarted() { Service(); }
void Submit(std::shared_ptr<Transfer> transfer) { Service().Submit(std::move(transfer)); }

}  // namespace engine::web_detail
