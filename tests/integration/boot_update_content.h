#pragma once
// Content for runs of the player: the asset tests' fixture built by bcpack
// into <out>/packaged (the packaged assets) and <out>/zr_*_release (a
// content server's release folders, served from <out>).
#include <filesystem>
#include <string>
#include <vector>

#include "assets/support/temp_dir.h"

namespace testing_support {

// Copies the fixture to <out>/src, writes `extra` files into it (relative
// name, bytes) and builds it; returns bcpack's output when it fails, else "".
inline std::string BuildBootContent(const std::string& out, const std::string& options,
                                    const std::vector<std::pair<std::string, std::string>>& extra = {}) {
  namespace fs = std::filesystem;
  fs::create_directories(out);
  fs::copy(testsupport::FixtureSource(), out + "/src", fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  for (const auto& [name, bytes] : extra) testsupport::WriteFile(out + "/src/" + name, bytes);
  std::string output;
  int status = testsupport::RunBcpack("--source " + out + "/src --out " + out + " " + options, &output);
  return status == 0 ? std::string() : output.empty() ? std::string("bcpack failed") : output;
}

// The player's options for content built by BuildBootContent, served from `url`
// (by default the folder itself, as file:// content).
inline std::vector<std::string> ContentArgs(const std::string& out, const std::string& url = "") {
  return {"--streaming", out + "/packaged", "--content-url", url.empty() ? out : url};
}

}  // namespace testing_support
