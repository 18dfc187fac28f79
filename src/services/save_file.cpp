/*
 * Turns keyed values into a tagged, versioned JSON document and back, and moves that document
 * between disk and memory. Parse either accepts a whole document or fails with a reason. SaveFile
 * builds on both directions: Load takes over new values only after a full parse, and Write sends
 * out whatever is in memory at that moment.
 */
#include "services/save_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/prefs.h"

namespace savedata {
namespace {
constexpr const char* kFormat = "bramblecrest-save";
constexpr int kVersion = 1;
}  // namespace

std::string Serialize(const Values& values) {
  nlohmann::json entries = nlohmann::json::object();
  for (const auto& [key, value] : values) {
    if (const auto* text = std::get_if<std::string>(&value)) entries[key] = *text;
    else entries[key] = std::get<double>(value);
  }
  nlohmann::json doc = {{"format", kFormat}, {"version", kVersion}, {"values", std::move(entries)}};
  // A text that is not valid UTF-8 is stored with replacement characters
  // rather than failing the whole save.
  return doc.dump(1, ' ', false, nlohmann::json::error_handler_t::replace);
}

ServiceResult<Values> Parse(const std::string& bytes) {
  // The false argument turns off exceptions, so broken JSON, an empty file included, comes back as
  // a discarded document.
  nlohmann::json doc = nlohmann::json::parse(bytes, nullptr, false);
  if (doc.is_discarded()) return ServiceResult<Values>::Fail("not a save file (broken JSON)");
  if (!doc.is_object() || doc.value("format", "") != kFormat)
    return ServiceResult<Values>::Fail("not a save file (no format tag)");
  // On this non-const document, operator[] inserts null for a missing key, so a file without a
  // version fails the integer test; "values" below relies on the same behaviour.
  if (!doc["version"].is_number_integer() || doc["version"].get<int>() > kVersion)
    return ServiceResult<Values>::Fail("save file of an unknown version");
  const nlohmann::json& entries = doc["values"];
  if (!entries.is_object()) return ServiceResult<Values>::Fail("save file without values");
  Values values;
  // Integers come back as double, so 17 is read as 17.0. One value of another kind, null included,
  // refuses the whole file instead of being dropped.
  for (const auto& [key, v] : entries.items()) {
    if (v.is_string()) values[key] = v.get<std::string>();
    else if (v.is_number()) values[key] = v.get<double>();
    else return ServiceResult<Values>::Fail("save file value \"" + key + "\" is neither text nor number");
  }
  return values;
}

ServiceResult<Values> ReadSaveFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return ServiceResult<Values>::Fail("cannot open save file " + path + ": " + std::strerror(errno));
  std::stringstream buf;
  buf << in.rdbuf();
  if (in.bad()) return ServiceResult<Values>::Fail("cannot read save file " + path);
  ServiceResult<Values> parsed = Parse(buf.str());
  if (!parsed.ok()) return ServiceResult<Values>::Fail(path + ": " + parsed.error());
  return parsed;
}

ServiceStatus SaveFile::Load() {
  std::error_code ec;
  // exists also answers false when the lookup itself fails; ec separates that from a file that is
  // really missing, which must not be mistaken for an empty save.
  if (!std::filesystem::exists(path_, ec)) {
    if (ec) return ServiceStatus::Fail("cannot look at save file " + path_ + ": " + ec.message());
    values_.clear();
    return {};
  }
  ServiceResult<Values> read = ReadSaveFile(path_);
  if (!read.ok()) return ServiceStatus::Fail(read.error());
  // Reached only after a successful parse, so a failed load leaves the earlier values in place.
  values_ = read.value();
  return {};
}

ServiceStatus SaveFile::Write() const {
  if (!engine::WriteFileAtomically(path_, Serialize(values_)))
    return ServiceStatus::Fail("cannot write save file " + path_);
  return {};
}

}  // namespace savedata
