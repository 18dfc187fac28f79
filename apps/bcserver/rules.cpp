#include "bcserver/rules.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <stdexcept>

namespace bcserver {
namespace {

using nlohmann::json;

const std::set<std::string> kIntegerTypes = {"byte", "sbyte", "short", "ushort", "int",
                                             "uint", "long", "ulong", "datetime"};

BodyField ParseField(const json& j) {
  BodyField f;
  f.type = j.at("type").get<std::string>();
  if (f.type == "record") {
    if (j.contains("fields"))
      for (const json& sub : j.at("fields")) f.fields.push_back(ParseField(sub));
  } else if (f.type == "string") {
    f.text = j.value("value", std::string());
  } else if (f.type == "bytes") {
    if (j.contains("value"))
      for (const json& b : j.at("value")) f.bytes.push_back(b.get<uint8_t>());
  } else if (kIntegerTypes.count(f.type)) {
    f.integer = j.value("value", int64_t(0));
  } else if (f.type == "float" || f.type == "double") {
    f.number = j.value("value", 0.0);
  } else {
    throw std::invalid_argument("unknown field type \"" + f.type + "\"");
  }
  return f;
}

}  // namespace

std::optional<Rules> Rules::Parse(const std::string& text, std::string* error) {
  try {
    json doc = json::parse(text);
    Rules rules;
    const json actions = doc.contains("actions") ? doc.at("actions") : json::object();
    if (!actions.is_object()) throw std::invalid_argument("\"actions\" is not an object");
    for (auto it = actions.begin(); it != actions.end(); ++it) {
      const std::string& key = it.key();
      const json& value = it.value();
      ActionRule rule;
      rule.status = value.value("status", 0);
      rule.description = value.value("description", std::string());
      rule.close = value.value("close", false);
        if (value.contains("body"))
        for (const json& f : value.at("body")) rule.body.push_back(ParseField(f));
      rules.actions[std::stoi(key)] = std::move(rule);
    }
    if (doc.contains("accounts"))
      for (const json& a : doc.at("accounts")) rules.accounts.emplace_back(a.at("pid").get<std::string>(), a.at("pwd").get<std::string>());
    return rules;
  } catch (const std::exception& e) {
    if (error) *error = e.what();
    return std::nullopt;
  }
}

std::optional<Rules> Rules::Load(const std::string& path, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error) *error = "cannot read " + path;
    return std::nullopt;
  }
  std::stringstream text;
  text << in.rdbuf();
  return Parse(text.str(), error);
}

void WriteBody(ResponseWriter& out, const std::vector<BodyField>& fields) {
  for (const BodyField& f : fields) {
    const std::string& t = f.type;
    if (t == "byte") out.Write(static_cast<uint8_t>(f.integer));
    else if (t == "sbyte") out.Write(static_cast<int8_t>(f.integer));
    else if (t == "short") out.Write(static_cast<int16_t>(f.integer));
    else if (t == "ushort") out.Write(static_cast<uint16_t>(f.integer));
    else if (t == "int") out.Write(static_cast<int32_t>(f.integer));
    else if (t == "uint") out.Write(static_cast<uint32_t>(f.integer));
    else if (t == "long" || t == "datetime") out.Write(static_cast<int64_t>(f.integer));
    else if (t == "ulong") out.Write(static_cast<uint64_t>(f.integer));
    else if (t == "float") out.Write(static_cast<float>(f.number));
    else if (t == "double") out.Write(f.number);
    else if (t == "string") out.WriteString(f.text);
    else if (t == "bytes") out.Write(static_cast<int32_t>(f.bytes.size())).WriteRaw(f.bytes);
    else if (t == "record") {
      out.BeginRecord();
      WriteBody(out, f.fields);
      out.EndRecord();
    }
  }
}

}  // namespace bcserver
