/*
 * Removes a folder tree depth first: each level lists its entries, deletes them, then removes the
 * emptied folder. The first failure ends the work and passes up through the levels as false,
 * leaving in place whatever was not yet deleted.
 */
#include "util/file_utils.h"

#include <chrono>
#include <filesystem>
#include <system_error>
#include <thread>
#include <vector>

#include "util/log_utils.h"

namespace fs = std::filesystem;

namespace {

bool Failed(const std::error_code& ec, const fs::path& path, std::string* error) {
  if (!ec) return false;
  if (error) *error = ec.message() + ": " + path.string();
  return true;
}

bool DeleteTree(const fs::path& folder, std::string* error) {
  std::error_code ec;
  std::vector<fs::directory_entry> entries;
  // The listing is complete before anything is deleted, since changing a folder under an open
  // directory_iterator leaves its further results unspecified.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) entries.push_back(*it);
  if (Failed(ec, folder, error)) return false;
  for (const fs::directory_entry& entry : entries) {
    // symlink_status: a link to a folder is removed as a link, not entered.
    bool isFolder = fs::is_directory(entry.symlink_status(ec));
    if (Failed(ec, entry.path(), error)) return false;
    if (isFolder) {
      if (!DeleteTree(entry.path(), error)) return false;
    } else {
      // A file that is already gone is no failure: fs::remove then returns false and leaves ec
      // clear.
      fs::remove(entry.path(), ec);
      if (Failed(ec, entry.path(), error)) return false;
    }
  }

  std::this_thread::sleep_for(std::chrono::milliseconds(10));
  fs::remove(folder, ec);
  if (!ec) return true;
  LogUtils::LogWarning("{0}", ec.message() + ": " + folder.string());
  ec.clear();
  fs::remove(folder, ec);
  return !Failed(ec, folder, error);
}

}  // namespace

bool FileUtils::DeleteFilesRecursively(const std::string& folder, std::string* error) {
  return DeleteTree(fs::path(folder), error);
}
