#pragma once
// The outcome of a service call that can fail for a reason the caller must
// hear about (an unreadable save file, a bad file name). The script binding
// turns a failed result into a Lua error carrying `error`; C++ callers check
// ok(). Nothing here throws.
#include <string>
#include <utility>

template <class T>
class ServiceResult {
 public:
  ServiceResult(T value) : value_(std::move(value)) {}
  static ServiceResult Fail(std::string error) {
    ServiceResult r{T{}};
    r.error_ = error.empty() ? std::string("unknown error") : std::move(error);
    return r;
  }

  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }
  // The value; the type's empty value when the call failed.
  const T& value() const { return value_; }

 private:
  T value_;
  std::string error_;
};

class ServiceStatus {
 public:
  ServiceStatus() = default;
  static ServiceStatus Fail(std::string error) {
    ServiceStatus s;
    s.error_ = error.empty() ? std::string("unknown error") : std::move(error);
    return s;
  }
  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }

 private:
  std::string error_;
};
