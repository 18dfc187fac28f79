#pragma once
// Whether an update folder holds exactly a release folder's content, checked
// file by file from the bytes on disk: "ver" is the release's list, "res"
// lists exactly the release's content files with their lengths and hashes and
// its bytes have those CRC-32s, and nothing else is in the folder.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "assets/file_hash.h"
#include "assets/packed_file.h"
#include "assets/support/temp_dir.h"
#include "assets/versions.h"

namespace testsupport {

// One line per difference; empty when the folder holds the release.
inline std::vector<std::string> DifferencesFromRelease(const std::string& dlc, const std::string& release) {
  namespace fs = std::filesystem;
  std::vector<std::string> out;
  int32_t version = 0;
  std::vector<vesk::VFile> listed;
  std::string error;
  if (!vesk::Versions::ReadVersions(release + "/ver", &version, &listed, &error)) return {"release list: " + error};
  if (!fs::exists(dlc + "/ver") || ReadFile(dlc + "/ver") != ReadFile(release + "/ver")) out.push_back("ver is not the release's list");
  vesk::PackedFile res;
  if (!res.Load(dlc + "/res", &error)) {
    out.push_back("res: " + error);
  } else {
    std::map<std::string, const vesk::VFile*> packed;
    for (const vesk::VFile& f : res.files()) packed[f.name] = &f;
    for (size_t i = 1; i < listed.size(); ++i) {
      const vesk::VFile& want = listed[i];
      auto it = packed.find(want.name);
      if (it == packed.end()) {
        out.push_back(want.name + " is not in res");
        continue;
      }
      const vesk::VFile& got = *it->second;
      auto crc = vesk::FileCrc32(dlc + "/res", got.offset, got.len);
      if (got.len != want.len || !vesk::HashEquals(got.hash, want.hash) || !crc || !vesk::HashEquals(vesk::HashText(*crc), want.hash))
        out.push_back(want.name + " in res is not the release's bytes");
      packed.erase(it);
    }
    for (const auto& [name, f] : packed) out.push_back(name + " in res is not listed");
  }
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(dlc, ec); !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    const std::string rel = it->path().lexically_relative(dlc).string();
    if (rel != "ver" && rel != "res") out.push_back("left in the update folder: " + rel);
  }
  return out;
}

}  // namespace testsupport
