/*
 * Converts a manifest to JSON text and back. The ordered JSON type keeps members in insertion
 * order, so the order of statements in ToJson is the order in the stored text. FromJson gives
 * either a fully read manifest or null with a reason.
 */
#include "assets/manifest.h"

#include <nlohmann/json.hpp>

namespace vesk {

using Json = nlohmann::ordered_json;

std::string Manifest::ToJson() const {
  Json j;
  j["activeVariants"] = activeVariants;
  j["dirs"] = dirs;
  // Starts as an array so that an empty list is written as [] and not null.
  j["assets"] = Json::array();
  for (const AssetRef& a : assets) j["assets"].push_back({{"name", a.name}, {"bundle", a.bundle}, {"dir", a.dir}});
  j["bundles"] = Json::array();
  for (const BundleRef& b : bundles)
    j["bundles"].push_back({{"name", b.name}, {"id", b.id}, {"deps", b.deps}, {"len", b.len}, {"hash", b.hash}});
  j["luaBundles"] = Json::array();
  for (const LuaBundleRef& l : luaBundles) j["luaBundles"].push_back({{"bundleId", l.bundleId}, {"dirId", l.dirId}});
  return j.dump(1);
}

std::shared_ptr<Manifest> Manifest::FromJson(const std::string& text, std::string* error) {
  // Exceptions are off for parsing, so malformed text comes back as a discarded value.
  Json j = Json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    *error = "not a JSON object";
    return nullptr;
  }
  auto m = std::make_shared<Manifest>();
  try {
    // Absent arrays stay empty, as in a new manifest.
    auto arr = [&](const char* key) { return j.contains(key) ? j.at(key) : Json::array(); };
    m->activeVariants = arr("activeVariants").get<std::vector<std::string>>();
    m->dirs = arr("dirs").get<std::vector<std::string>>();
    for (const Json& a : arr("assets")) m->assets.push_back({a.at("name").get<std::string>(), a.at("bundle").get<int32_t>(), a.at("dir").get<int32_t>()});
    // Name and id are required, as `at` throws without them. A bundle lacking deps, len or hash
    // gets an empty list, 0 or an empty string, but a present member of the wrong type still
    // throws.
    for (const Json& b : arr("bundles"))
      m->bundles.push_back({b.at("name").get<std::string>(), b.at("id").get<int32_t>(), b.value("deps", std::vector<int32_t>{}),
                            b.value("len", int64_t{0}), b.value("hash", std::string{})});
    for (const Json& l : arr("luaBundles")) m->luaBundles.push_back({l.at("bundleId").get<int32_t>(), l.at("dirId").get<int32_t>()});
  } catch (const Json::exception& e) {
    *error = e.what();
    // The partly filled manifest is dropped here, so callers never see it.
    return nullptr;
  }
  return m;
}

}  // namespace vesk
