#pragma once
// Writes a bundle: a zip whose entries are in the given order with a fixed
// timestamp, so that the same entries always give the same bytes.
#include <string>
#include <utility>
#include <vector>

namespace bcpack {

using ZipEntries = std::vector<std::pair<std::string, std::string>>;  // name, bytes
bool WriteZip(const std::string& path, const ZipEntries& entries, std::string* error);

}  // namespace bcpack
