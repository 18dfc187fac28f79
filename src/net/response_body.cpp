/*
 * Parses a JSON reply into a ResponseBody, picking members by name and leaving Data as JSON text
 * for a later conversion.
 */
#include "net/response_body.h"

#include <nlohmann/json.hpp>

#include <strings.h>

namespace {

// Scans the keys one by one because nlohmann's own lookup is case-sensitive; of names that differ
// only in case, the first in the object's order wins.
const nlohmann::json* Member(const nlohmann::json& obj, const char* name) {
  for (auto it = obj.begin(); it != obj.end(); ++it)
    if (strcasecmp(it.key().c_str(), name) == 0) return &it.value();
  return nullptr;
}

}  // namespace

std::optional<ResponseBody> ResponseBody::Deserialize(std::string_view json, std::string* error) {
  try {
    nlohmann::json doc = nlohmann::json::parse(json);
    if (!doc.is_object()) {
      if (error) *error = doc.is_null() ? "null response" : "response is not an object";
      return std::nullopt;
    }
    ResponseBody out;
    if (auto* v = Member(doc, "StateCode"); v && !v->is_null()) out.StateCode = v->get<int32_t>();
    if (auto* v = Member(doc, "StateDescription"); v && !v->is_null()) out.StateDescription = v->get<std::string>();
    if (auto* v = Member(doc, "Vesion"); v && !v->is_null()) out.Vesion = v->get<std::string>();
    if (auto* v = Member(doc, "Handler"); v && !v->is_null()) out.Handler = v->get<std::string>();
    if (auto* v = Member(doc, "Data")) out.Data = v->dump();
    return out;
  } catch (const std::exception& e) {
    // Malformed JSON and members of the wrong type both end here, as nlohmann throws for either.
    if (error) *error = e.what();
    return std::nullopt;
  }
}
