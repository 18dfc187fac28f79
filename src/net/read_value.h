#pragma once
// NetReader::ReadValue for the JSON response form: the Data member converted
// to a record type by writing it out as JSON and reading it back as that type.
// Include only where a conversion is needed; it brings in nlohmann-json.
#include <nlohmann/json.hpp>

#include "net/net_reader.h"

template <class T>
T ReadValue(const NetReader& reader) {
  if (!reader.Data()) return T{};
  return nlohmann::json::parse(*reader.Data()).get<T>();
}
