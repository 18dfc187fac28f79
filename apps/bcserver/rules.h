#pragma once
// The rules file: fake answers for actions the server does not implement,
// and accounts to start with. See docs/protocol.md for the format.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bcserver/response_writer.h"

namespace bcserver {

struct BodyField {
  std::string type;  // byte sbyte short ushort int uint long ulong float double datetime string bytes record
  std::string text;  // string
  double number = 0;  // numeric types
  int64_t integer = 0;
  std::vector<uint8_t> bytes;
  std::vector<BodyField> fields;  // record
};

struct ActionRule {
  int32_t status = 0;
  std::string description;
  std::vector<BodyField> body;
  bool close = false;  // drop the connection after answering
};

struct Rules {
  std::map<int32_t, ActionRule> actions;
  std::vector<std::pair<std::string, std::string>> accounts;  // passport id, password

  // Nullopt with the reason in `error` for text that is not a valid rules file.
  static std::optional<Rules> Parse(const std::string& json, std::string* error);
  static std::optional<Rules> Load(const std::string& path, std::string* error);
};

void WriteBody(ResponseWriter& out, const std::vector<BodyField>& fields);

}  // namespace bcserver
