#pragma once
// The version store: the version list "ver" (content version and the list of
// content files), the package and server tables read from such lists, and the
// packed file "res" of the update folder.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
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
  // Whether the file at `path` must be fetched to have `len` bytes of `hash`:
  // false only when the update folder holds it whole now, inside the loaded
  // packed file or as the loose file at `path` (length and, with hash checking
  // on, CRC-32 of the bytes themselves). No list is taken on trust.
  static bool IsNew(const std::string& path, int64_t len, const std::string& hash);
  // The update check: the entries of `list` after its first (the packed file
  // itself) that the update folder `folder` does not hold whole, judged by
  // IsNew against the packed file loaded by LoadDisk.
  static std::vector<VFile> FilesToFetch(const std::string& folder, const std::vector<VFile>& list);
  // Loads the packed file's entry table; false when missing or damaged.
  static bool LoadDisk(const std::string& path);
  // Rewrites the packed file with `newFiles` (loose files beside it) and every
  // other entry of the server table, each taken from a whole loose file of its
  // name or else from the whole entry of the current packed file; entries the
  // server no longer lists are dropped. The old packed file stays in place
  // until the new one is complete; loose files are deleted once packed. False
  // on failure, with the reason in `error` and, when the disk refused the
  // bytes, its errno in `errnum`.
  static bool UpdateDisk(const std::string& path, std::vector<VFile> newFiles, std::string* error = nullptr,
                         int* errnum = nullptr);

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
  // Whether the loaded packed file holds `name` whole with `len` and `hash`.
  static bool HeldPacked(std::string_view name, int64_t len, const std::string& hash);

  static std::map<std::string, VFile> package_;
  static std::map<std::string, VFile> server_;
  static PackedFile disk_;
};

}  // namespace vesk
