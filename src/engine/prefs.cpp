/*
 * Keeps settings as a map of typed values, loaded once from a JSON file and written back as a
 * whole. Setters and deletions change only memory and mark the map dirty; Save skips the disk
 * while it is unmarked and otherwise goes through WriteFileAtomically. The mark is cleared only
 * when the write succeeds, so a failed save is tried again at the next call.
 */
#include "engine/prefs.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/log.h"

namespace engine {

bool WriteFileAtomically(const std::string& path, const std::string& bytes) {
  namespace fs = std::filesystem;
  fs::path target(path);
  std::error_code ec;
  if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
  // The process id keeps two processes from sharing a temporary file, and staying in the target's
  // folder lets rename replace the target in one step.
  std::string temp = path + ".tmp" + std::to_string(::getpid());
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    platform_log::Write(LogLevel::Error, "cannot write " + temp + ": " + std::strerror(errno));
    return false;
  }
  size_t done = 0;
  while (done < bytes.size()) {
    // A write may take only part of the data: if 4096 of 10000 bytes go out, the next pass starts
    // at offset 4096. An interrupted call is repeated, and a zero result counts as failure so the
    // loop cannot spin.
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      platform_log::Write(LogLevel::Error, "cannot write " + temp + ": " + std::strerror(errno));
      ::close(fd);
      ::unlink(temp.c_str());
      return false;
    }
    done += static_cast<size_t>(n);
  }
  // The data must reach the disk before the rename, or a crash could leave the final name on an
  // incomplete file.
  bool ok = ::fsync(fd) == 0;
  // close stands first in the expression so that it runs even when fsync failed.
  ok = (::close(fd) == 0) && ok;
  if (!ok || ::rename(temp.c_str(), path.c_str()) != 0) {
    platform_log::Write(LogLevel::Error, "cannot replace " + path + ": " + std::strerror(errno));
    ::unlink(temp.c_str());
    return false;
  }
  std::string dir = target.has_parent_path() ? target.parent_path().string() : ".";
  int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // Makes the rename itself durable. A failure here does not change the result, as the new file is
  // already in place.
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

Prefs::Prefs(std::string path) : path_(std::move(path)) { Load(); }

void Prefs::Load() {
  std::ifstream in(path_, std::ios::binary);
  if (!in) return;
  std::stringstream buf;
  buf << in.rdbuf();
  // With exceptions turned off, bad JSON comes back as a discarded value; an empty file ends up
  // there too.
  nlohmann::json doc = nlohmann::json::parse(buf.str(), nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    platform_log::Write(LogLevel::Error, "stored settings unreadable, starting empty: " + path_);
    std::error_code ec;
    std::filesystem::copy_file(path_, path_ + ".corrupt", std::filesystem::copy_options::overwrite_existing, ec);
    return;
  }
  for (auto& [key, v] : doc.items()) {
    if (v.is_number_integer()) values_[key] = v.get<int>();
    else if (v.is_number_float()) values_[key] = v.get<float>();
    else if (v.is_string()) values_[key] = v.get<std::string>();
  }
}

int Prefs::GetInt(const std::string& key, int def) const {
  auto it = values_.find(key);
  if (it == values_.end()) return def;
  if (auto* v = std::get_if<int>(&it->second)) return *v;
  return def;
}

// The stored type must match: after SetInt stores 3 under a key, GetFloat returns its default for
// that key, not 3.0.
float Prefs::GetFloat(const std::string& key, float def) const {
  auto it = values_.find(key);
  if (it == values_.end()) return def;
  if (auto* v = std::get_if<float>(&it->second)) return *v;
  return def;
}

std::string Prefs::GetString(const std::string& key, const std::string& def) const {
  auto it = values_.find(key);
  if (it == values_.end()) return def;
  if (auto* v = std::get_if<std::string>(&it->second)) return *v;
  return def;
}

void Prefs::SetInt(const std::string& key, int value) {
  values_[key] = value;
  dirty_ = true;
}

void Prefs::SetFloat(const std::string& key, float value) {
  values_[key] = value;
  dirty_ = true;
}

void Prefs::SetString(const std::string& key, const std::string& value) {
  values_[key] = value;
  dirty_ = true;
}

void Prefs::DeleteKey(const std::string& key) {
  if (values_.erase(key)) dirty_ = true;
}

void Prefs::DeleteAll() {
  if (!values_.empty()) dirty_ = true;
  values_.clear();
}

bool Prefs::Save() {
  if (!dirty_) return true;
  nlohmann::json doc = nlohmann::json::object();
  for (const auto& [key, v] : values_) std::visit([&doc, &k = key](const auto& x) { doc[k] = x; }, v);
  if (!WriteFileAtomically(path_, doc.dump(1))) return false;
  dirty_ = false;
  return true;
}

}  // namespace engine
