#pragma once
// The version store: the version list "ver" (content version and the list of
// content files), the package and server tables read from such lists, and the
// packed file "res" of the update folder.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "assets/packed_file.h"
#include "assets/vfile.h"

namespace vesk {

class Versions {
 public:
  static constexpr const char* Filename = "ver";
  static constexpr const char* Dataname = "res";

  // Hash checking of IsNew; on by default.
  static bool verifyHash;

  // The version field of a version list; -1 when missing or unreadable.
  static int32_t LoadVersion(const std::string& path);
  // Reads the whole list; makes the sub-folders its entries name beside the
  // list file. update false fills the package table, true the server table.
  // A missing or damaged list logs an error and gives an empty list.
  static std::vector<VFile> LoadVersions(const std::string& path, bool update = false);
  // Whether the file at `path` must be fetched to have `len` bytes of `hash`.
  static bool IsNew(const std::string& path, int64_t len, const std::string& hash);
  // Loads the packed file's entry table; false when missing or damaged.
  static bool LoadDisk(const std::string& path);
  // Rewrites the packed file with `newFiles` (loose files beside it, deleted
  // once packed) and the entries still listed by the server. The old packed
  // file stays in place until the new one is complete. False on failure.
  static bool UpdateDisk(const std::string& path, std::vector<VFile> newFiles);

  // Writes a version list (the content build and tests).
  static bool SaveVersions(const std::string& path, int32_t version, const std::vector<VFile>& files, std::string* error);
  // Reads a version list; false with `error` for a missing or damaged one.
  static bool ReadVersions(const std::string& path, int32_t* version, std::vector<VFile>* files, std::string* error);

  static const PackedFile& disk() { return disk_; }
  // Tables keyed by the entries' file names without folders.
  static const std::map<std::string, VFile>& packageTable() { return package_; }
  static const std::map<std::string, VFile>& serverTable() { return server_; }
  static void Reset();

 private:
  static std::map<std::string, VFile> package_;
  static std::map<std::string, VFile> server_;
  static PackedFile disk_;
};

}  // namespace vesk
