#pragma once
// The content build: a source folder in, bundles, the manifest bundle, the
// version list and the packed file out, laid out as the packaged folder and
// as the server's release folders.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace bcpack {

struct AppVersion {
  std::string name;
  bool forceUpdate = false;
  std::string downloadUrl;
};

struct BuildOptions {
  std::string source;            // holds LuaBytes/ and the asset folders
  std::string out;
  // Content version written into "ver". Left out: 1 for a fresh output
  // folder, else the previous build's version, raised when the content changed.
  std::optional<int32_t> version;
  bool packagedAsRes = true;     // packaged folder holds "res" instead of loose files
  std::vector<std::string> platforms{"android", "ios", "windows"};
  std::optional<AppVersion> appVersion;  // writes gameversion.txt into each release folder
};

struct BuildSummary {
  size_t bundles = 0;
  size_t assets = 0;
  int64_t resBytes = 0;
  int32_t version = 0;
};

// The release folder of a platform name ("android", "ios", "windows"); empty for others.
std::string ReleaseFolder(const std::string& platform);

// False with a message naming the file or folder at fault. Lines for the
// author (progress, warnings starting "warning: ") go to `progress`.
bool Build(const BuildOptions& options, const std::function<void(const std::string&)>& progress, BuildSummary* summary,
           std::string* error);

}  // namespace bcpack
