/*
 * Downloads a list of files on one worker thread, running several transfers at once through a
 * libcurl multi handle. Each job fills a temporary file, is checked by length and optionally hash,
 * and is then renamed to its final path. Failed jobs return to Pending with a growing delay, and
 * partial files are continued where possible. The owner's thread only sets flags and reads
 * progress under `lock`; the transfers belong to the worker until it is joined. A storage refusal
 * pauses everything until Resume.
 */
#include "assets/download_worker.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>
#include <thread>

#include "assets/curl_init.h"
#include "assets/file_hash.h"
#include "assets/storage_errors.h"
#include "util/log_utils.h"

namespace vesk {

namespace {

using Clock = std::chrono::steady_clock;

// A missing file counts as 0 bytes, so a job without a temporary file starts from the beginning.
int64_t FileSize(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 ? static_cast<int64_t>(st.st_size) : 0;
}

}  // namespace

struct DownloadWorker::Impl {
  // Pending waits for its first start or a retry, Active has a Transfer, and Done has been renamed
  // to its final path. A job whose temporary file is already complete goes from Pending to Done
  // without a transfer.
  enum class Phase { Pending, Active, Done };
  struct Job {
    DownloadJob spec;
    Phase phase = Phase::Pending;
    int failures = 0;
    // The default is the clock's epoch, so a new job is due at once.
    Clock::time_point notBefore{};
    int64_t initial = 0;  // bytes held when the worker started
    int64_t have = 0;     // bytes in the temporary file now
  };
  // One running request and its open file. libcurl holds pointers to this object and to its error
  // buffer, so it lives behind a unique_ptr and must not move.
  struct Transfer {
    Impl* owner = nullptr;
    size_t job = 0;
    CURL* easy = nullptr;
    int fd = -1;
    int64_t start = 0;
    int64_t written = 0;  // bytes in the temporary file: start + what arrived
    bool overran = false; // the server sent more than the listed length
    uint32_t crc = 0;  // of every byte in the temporary file, kept as they arrive
    bool checkedStatus = false;
    int writeErrno = 0;
    char error[CURL_ERROR_SIZE] = {};
  };

  DownloadOptions options;
  CURLM* multi = nullptr;
  std::vector<std::unique_ptr<Transfer>> active;  // worker thread only

  std::mutex lock;  // guards everything below
  std::condition_variable wake;
  std::vector<Job> jobs;
  bool paused = false;
  bool quit = false;
  bool diskFullPending = false;
  std::string diskFullPath;
  std::thread thread;

  void Run();
  void StartDue(Clock::time_point now);
  void Begin(size_t index);
  void End(Transfer* t, CURLcode code);
  void DropAll();
  Clock::time_point NextRetry() const;
  // Length and hash of a finished temporary file; `crc` when already known.
  bool Check(const DownloadJob& spec, std::optional<uint32_t> crc) const;
  void Settle(size_t index, bool passed);
  void Fail(size_t index, bool keepPartial);
  static size_t OnWrite(char* data, size_t size, size_t n, void* user);
  void Wake() {
    // The worker sleeps either on the condition variable or in curl_multi_poll, so both are woken.
    wake.notify_all();
    if (multi) curl_multi_wakeup(multi);
  }
};

DownloadWorker::DownloadWorker(std::vector<DownloadJob> specs, DownloadOptions options) : impl_(std::make_unique<Impl>()) {
  EnsureCurlGlobalInit();
  impl_->options = options;
  impl_->multi = curl_multi_init();
  for (auto& spec : specs) {
    Impl::Job job;
    // Capped at the listed length so that Poll's total cannot go negative: a 120-byte leftover of
    // a 100-byte file counts as 100, leaving 0 to fetch.
    job.initial = job.have = std::min(FileSize(spec.tempPath), spec.len);
    job.spec = std::move(spec);
    impl_->jobs.push_back(std::move(job));
  }
  // Started last: the job list is complete by now and never grows or shrinks afterwards, which is
  // why the worker may read a job's spec without the lock.
  impl_->thread = std::thread([impl = impl_.get()] { impl->Run(); });
}

DownloadWorker::~DownloadWorker() {
  {
    std::lock_guard<std::mutex> g(impl_->lock);
    impl_->quit = true;
  }
  impl_->Wake();
  // Joined before DropAll, because `active` belongs to the worker thread while it runs. Partial
  // files stay on disk, so a later worker can continue them.
  impl_->thread.join();
  impl_->DropAll();
  curl_multi_cleanup(impl_->multi);
}

void DownloadWorker::Pause() {
  std::lock_guard<std::mutex> g(impl_->lock);
  // Only a flag: the worker drops its transfers on its next round, so some bytes may still arrive
  // after this returns.
  impl_->paused = true;
  impl_->Wake();
}

void DownloadWorker::Resume() {
  std::lock_guard<std::mutex> g(impl_->lock);
  impl_->paused = false;
  impl_->Wake();
}

DownloadProgress DownloadWorker::Poll() {
  std::lock_guard<std::mutex> g(impl_->lock);
  DownloadProgress p;
  p.finished = true;
  for (const auto& job : impl_->jobs) {
    // Counts only this worker's share: with 100 bytes listed, 40 held at the start and 70 now, the
    // total is 60 and 30 are received.
    p.total += job.spec.len - job.initial;
    // `have` falls below `initial` when a partial file is discarded, hence the floor of 0.
    p.received += std::max<int64_t>(0, job.have - job.initial);
    if (job.phase != Impl::Phase::Done) p.finished = false;
  }
  p.received = std::min(p.received, p.total);
  if (impl_->diskFullPending) {
    p.diskFull = true;
    p.diskFullPath = impl_->diskFullPath;
    // Each storage refusal is reported by one Poll only.
    impl_->diskFullPending = false;
  }
  return p;
}

// libcurl calls this on the worker thread from curl_multi_perform, with `lock` free. Returning
// anything but the chunk's size makes libcurl end the transfer with an error.
size_t DownloadWorker::Impl::OnWrite(char* data, size_t size, size_t n, void* user) {
  auto* t = static_cast<Transfer*>(user);
  Impl* self = t->owner;
  size_t total = size * n;
  if (!t->checkedStatus) {
    t->checkedStatus = true;
    long status = 0;
    curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &status);
    // A server that ignores the Range header sends the whole file again.
    if (t->start > 0 && status == 200) {
      // The file is open with O_APPEND, so after the truncation the next write lands at offset 0.
      // The counters and the CRC restart with it.
      if (::ftruncate(t->fd, 0) != 0) return 0;
      t->start = 0;
      t->written = 0;
      t->crc = 0;
      std::lock_guard<std::mutex> g(self->lock);
      self->jobs[t->job].have = 0;
    }
  }
  // Never more than the listed length: a body that does not end must not fill the disk.
  const int64_t room = self->jobs[t->job].spec.len - t->written;
  size_t wanted = total;
  // With 100 bytes listed, 90 written and a chunk of 25, only 10 are stored and the transfer is
  // marked as overrun.
  if (static_cast<int64_t>(total) > room) {
    t->overran = true;
    wanted = static_cast<size_t>(std::max<int64_t>(0, room));
  }
  size_t done = 0;
  while (done < wanted) {
    ssize_t w = ::write(t->fd, data + done, wanted - done);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      // A write that returns 0 sets no errno, so it is treated as a full disk.
      t->writeErrno = w < 0 ? errno : ENOSPC;
      break;
    }
    // Chained from the previous value, so the finished file need not be read again for its hash.
    t->crc = Crc32({data + done, static_cast<size_t>(w)}, t->crc);
    done += static_cast<size_t>(w);
  }
  t->written += static_cast<int64_t>(done);
  std::lock_guard<std::mutex> g(self->lock);
  self->jobs[t->job].have += static_cast<int64_t>(done);
  // Anything short of the whole chunk ends the transfer (a write error, or the overrun).
  return t->overran ? 0 : done;
}

void DownloadWorker::Impl::Begin(size_t index) {
  // Called with `lock` held.
  Job& job = jobs[index];
  // Measured again on every start, since an earlier attempt may have added to the file or removed
  // it.
  job.have = FileSize(job.spec.tempPath);
  if (job.spec.len == 0) {
    // Nothing to fetch: the file is made here, so that its check has a file to look at.
    int fd = ::open(job.spec.tempPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd >= 0) ::close(fd);
  }
  // A temporary file that is already long enough needs no request. Its CRC is unknown here, so
  // Check reads the file; one that is too long fails on length and is removed.
  if (job.have >= job.spec.len) {
    Settle(index, Check(job.spec, std::nullopt));
    return;
  }
  int fd = ::open(job.spec.tempPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) {
    LogUtils::LogError("download: cannot open {0}: {1}", job.spec.tempPath, std::strerror(errno));
    if (IsStorageRefusal(errno)) {
      diskFullPending = true;
      diskFullPath = job.spec.tempPath;
      // The job stays Pending and no failure is counted, so it is tried again without delay after
      // Resume.
      paused = true;
      return;
    }
    Fail(index, true);
    return;
  }
  auto t = std::make_unique<Transfer>();
  t->owner = this;
  t->job = index;
  t->fd = fd;
  t->start = t->written = job.have;
  // The running CRC has to cover the bytes already held, or a continued file would fail its check.
  if (t->start > 0) t->crc = FileCrc32(job.spec.tempPath).value_or(0);
  t->easy = curl_easy_init();
  CURL* e = t->easy;
  curl_easy_setopt(e, CURLOPT_URL, job.spec.url.c_str());
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Impl::OnWrite);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
  // Lets Run find the Transfer again from a finished handle.
  curl_easy_setopt(e, CURLOPT_PRIVATE, t.get());
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->error);
  // HTTP errors of 400 and above become transfer errors, so the body of an error page is not
  // appended to the file.
  curl_easy_setopt(e, CURLOPT_FAILONERROR, 1L);
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
  // Keeps libcurl from using signals, which is needed in a program with several threads.
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT, options.connectTimeoutSeconds);
  curl_easy_setopt(e, CURLOPT_BUFFERSIZE, 256L * 1024);
  // A transfer that stalls is cut and continued later.
  curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, options.stallTimeoutSeconds);
  // "500-" asks for everything from byte 500 on. libcurl copies the string, so the temporary may
  // go.
  if (t->start > 0) curl_easy_setopt(e, CURLOPT_RANGE, (std::to_string(t->start) + "-").c_str());
  job.phase = Phase::Active;
  curl_multi_add_handle(multi, e);
  active.push_back(std::move(t));
}

void DownloadWorker::Impl::Fail(size_t index, bool keepPartial) {
  // Called with `lock` held.
  Job& job = jobs[index];
  if (!keepPartial) {
    std::remove(job.spec.tempPath.c_str());
    job.have = 0;
  }
  job.failures += 1;
  // The delay doubles with each failure up to the maximum: with a minimum of 1 second and a
  // maximum of 30 it runs 1, 2, 4, 8, 16, 30.
  double delay = std::min(options.retryDelayMax, options.retryDelayMin * std::pow(2.0, job.failures - 1));
  job.notBefore = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(delay));
  job.phase = Phase::Pending;
}

bool DownloadWorker::Impl::Check(const DownloadJob& spec, std::optional<uint32_t> crc) const {
  // Runs without the lock: the job's description never changes.
  bool ok = FileSize(spec.tempPath) == spec.len;
  if (ok && options.verifyHash) {
    // Reached only when the length matches, so a file of the wrong size is not read for nothing.
    if (!crc) crc = FileCrc32(spec.tempPath);
    ok = crc && HashEquals(HashText(*crc), spec.hash);
  }
  if (!ok) {
    LogUtils::LogWarning("download: {0} failed its check, fetching it again", spec.url);
    std::remove(spec.tempPath.c_str());
    return false;
  }
  return true;
}

void DownloadWorker::Impl::Settle(size_t index, bool passed) {
  // Called with `lock` held.
  Job& job = jobs[index];
  if (!passed) {
    Fail(index, false);
    return;
  }
  // The final path is written by this rename alone, after the check, so a half-finished download
  // does not appear there.
  if (std::rename(job.spec.tempPath.c_str(), job.spec.savePath.c_str()) != 0) {
    LogUtils::LogError("download: cannot move {0} to {1}: {2}", job.spec.tempPath, job.spec.savePath, std::strerror(errno));
    // The checked file is kept: the next Begin finds it at full length and tries the rename again
    // without downloading.
    Fail(index, true);
    return;
  }
  job.have = job.spec.len;
  job.phase = Phase::Done;
  job.failures = 0;
}

void DownloadWorker::Impl::End(Transfer* t, CURLcode code) {
  curl_multi_remove_handle(multi, t->easy);
  long status = 0;
  curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &status);
  curl_easy_cleanup(t->easy);
  ::close(t->fd);
  const bool diskFull = IsStorageRefusal(t->writeErrno);
  // Done before taking the lock so that file access does not hold up Poll. Check removes a file
  // that fails.
  const bool passed = !diskFull && !t->overran && code == CURLE_OK && Check(jobs[t->job].spec, t->crc);
  std::lock_guard<std::mutex> g(lock);
  Job& job = jobs[t->job];
  if (diskFull) {
    LogUtils::LogError("download: cannot write {0}: {1}", job.spec.tempPath, std::strerror(t->writeErrno));
    // As in Begin, a storage refusal adds no failure and no delay.
    job.phase = Phase::Pending;
    diskFullPending = true;
    diskFullPath = job.spec.tempPath;
    paused = true;
  } else if (t->overran) {
    LogUtils::LogWarning("download: {0} sent more than its listed {1} bytes; fetching it again", job.spec.url, job.spec.len);
    Fail(t->job, false);
  } else if (code == CURLE_OK) {
    Settle(t->job, passed);
  } else {
    LogUtils::LogWarning("download: {0}: {1}", job.spec.url, t->error[0] ? t->error : curl_easy_strerror(code));
    // 416: what is held is no prefix of the file the server has now.
    Fail(t->job, status != 416);
  }
  // Destroys the Transfer, so this comes after the last use of `t` and its error text.
  std::erase_if(active, [t](const std::unique_ptr<Transfer>& a) { return a.get() == t; });
}

// Takes `lock` itself, so callers must not hold it. Dropped jobs become Pending with no failure
// counted, and their partial files remain.
void DownloadWorker::Impl::DropAll() {
  for (auto& t : active) {
    curl_multi_remove_handle(multi, t->easy);
    curl_easy_cleanup(t->easy);
    ::close(t->fd);
    std::lock_guard<std::mutex> g(lock);
    jobs[t->job].phase = Phase::Pending;
  }
  active.clear();
}

void DownloadWorker::Impl::StartDue(Clock::time_point now) {
  // Called with `lock` held.
  for (size_t i = 0; i < jobs.size() && static_cast<int>(active.size()) < options.maxTransfers && !paused; ++i) {
    Job& job = jobs[i];
    if (job.phase != Phase::Pending || job.notBefore > now) continue;
    // Two files of the same content share one temporary file: one at a time.
    bool busy = std::any_of(active.begin(), active.end(), [&](const auto& t) { return jobs[t->job].spec.tempPath == job.spec.tempPath; });
    // Begin may settle, fail or pause instead of adding a transfer, so the loop tests `active` and
    // `paused` again for each job.
    if (!busy) Begin(i);
  }
}

Clock::time_point DownloadWorker::Impl::NextRetry() const {
  // Called with `lock` held.
  Clock::time_point next = Clock::time_point::max();
  for (const Job& job : jobs)
    if (job.phase == Phase::Pending) next = std::min(next, job.notBefore);
  return next;
}

void DownloadWorker::Impl::Run() {
  for (;;) {
    {
      std::unique_lock<std::mutex> g(lock);
      if (quit) return;
      if (paused) {
        g.unlock();
        // Closes the connections while paused; after Resume, Begin continues from the bytes on
        // disk.
        DropAll();
        g.lock();
        wake.wait(g, [&] { return quit || !paused; });
        continue;
      }
      StartDue(Clock::now());
      if (active.empty()) {
        Clock::time_point nextRetry = NextRetry();
        // With no active transfer and nothing Pending, all jobs are Done, and the thread just
        // waits to be paused or ended.
        if (nextRetry == Clock::time_point::max())
          wake.wait(g, [&] { return quit || paused; });
        else
          wake.wait_until(g, nextRetry);
        continue;
      }
    }
    int running = 0;
    curl_multi_perform(multi, &running);
    int left = 0;
    bool ended = false;
    while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
      if (msg->msg != CURLMSG_DONE) continue;
      Transfer* t = nullptr;
      curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &t);
      // The result is copied as an argument before End removes the handle, after which `msg` is no
      // longer valid.
      End(t, msg->data.result);
      ended = true;
    }
    if (ended) continue;  // start the next files before waiting on the sockets
    int timeout = 100;
    Clock::time_point nextRetry;
    {
      std::lock_guard<std::mutex> g(lock);
      nextRetry = NextRetry();
    }
    if (nextRetry != Clock::time_point::max()) {
      auto until = std::chrono::duration_cast<std::chrono::milliseconds>(nextRetry - Clock::now()).count();
      timeout = static_cast<int>(std::clamp<long long>(until, 0, 100));
    }
    // Returns on socket activity, on the timeout, or early when Wake calls curl_multi_wakeup, so
    // Pause and the destructor need not wait out the timeout.
    curl_multi_poll(multi, nullptr, 0, timeout, nullptr);
  }
}

}  // namespace vesk
