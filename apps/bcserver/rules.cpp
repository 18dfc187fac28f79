/*
 * Reads a JSON rules file into typed action answers and starting accounts, and writes an answer's
 * fields to a response body. Load reads the file and hands its text to Parse, which checks each
 * level for unknown keys before it reads the values; ParseField does this for one body field and
 * calls itself for the fields of a record. A fault found on the way is thrown as an exception and
 * turned into an error text in Parse, so callers get either a complete Rules or nothing. WriteBody
 * runs later, on fields that have been checked already, and chooses the byte width from the type
 * name.
 */
#include "bcserver/rules.h"

#include <charconv>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

namespace bcserver {
namespace {

using nlohmann::json;

// A rules file is checked whole: every key known, every value of its type and
// range, with the place of a fault named as a path ("actions.2001.body[0].value").
struct RulesError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

[[noreturn]] void Fail(const std::string& where, const std::string& what) { throw RulesError(where + ": " + what); }

// Keeps messages short: text of more than 40 characters is cut to 37 plus "...", which makes 40
// again.
std::string Describe(const json& j) {
  std::string text = j.dump();
  return text.size() > 40 ? text.substr(0, 37) + "..." : text;
}

// The object test has to come first, because walking the keys below needs an object. Callers run
// this before they read values, so a misspelt optional key is reported instead of silently leaving
// the default in place.
void OnlyKeys(const json& j, const std::string& where, std::initializer_list<const char*> known) {
  if (!j.is_object()) Fail(where, "expected an object, not " + Describe(j));
  for (auto it = j.begin(); it != j.end(); ++it) {
    bool ok = false;
    std::string list;
    for (const char* k : known) {
      ok = ok || it.key() == k;
      list += std::string(list.empty() ? "" : ", ") + k;
    }
    if (!ok) Fail(where, "unknown key \"" + it.key() + "\" (known: " + list + ")");
  }
}

// Reads an optional value. Only a missing key gives the fallback: a key that is present with null,
// or with another kind of value, fails with its full path. A number written as 1.0 is not a whole
// number here and is refused too.
template <class T>
T Get(const json& j, const char* key, const std::string& where, T fallback) {
  if (!j.contains(key)) return fallback;
  const json& v = j.at(key);
  const std::string at = where + "." + key;
  if constexpr (std::is_same_v<T, bool>) {
    if (!v.is_boolean()) Fail(at, "expected true or false, not " + Describe(v));
  } else if constexpr (std::is_same_v<T, std::string>) {
    if (!v.is_string()) Fail(at, "expected a text, not " + Describe(v));
  } else {
    if (!v.is_number_integer() || v.get<int64_t>() < std::numeric_limits<T>::min() ||
        v.get<int64_t>() > std::numeric_limits<T>::max())
      Fail(at, "expected a whole number that fits " + std::string(sizeof(T) == 4 ? "32" : "64") + " bits, not " +
                   Describe(v));
  }
  return v.get<T>();
}

struct IntegerRange {
  const char* type;
  long double min, max;
};
// The limits share one floating type so that signed and unsigned ranges fit in the same table and
// go through the same comparison. "datetime" has the range of "long", and WriteBody writes both as
// eight bytes.
constexpr IntegerRange kIntegerTypes[] = {
    {"byte", 0, 255},
    {"sbyte", -128, 127},
    {"short", -32768, 32767},
    {"ushort", 0, 65535},
    {"int", -2147483648.0L, 2147483647.0L},
    {"uint", 0, 4294967295.0L},
    {"long", -9223372036854775808.0L, 9223372036854775807.0L},
    {"ulong", 0, 18446744073709551615.0L},
    {"datetime", -9223372036854775808.0L, 9223372036854775807.0L},
};

// Builds one field and checks its value against its type. A missing value is allowed and leaves
// zero, an empty text or no bytes, so {"type": "int"} is a valid field that writes four zero
// bytes. A record takes "fields" in place of "value", and may have none.
BodyField ParseField(const json& j, const std::string& where) {
  OnlyKeys(j, where, {"type", "value", "fields"});
  if (!j.contains("type") || !j.at("type").is_string()) Fail(where, "needs \"type\" (a text)");
  BodyField f;
  f.type = j.at("type").get<std::string>();
  const std::string at = where + ".value";
  const bool has = j.contains("value");
  const json value = has ? j.at("value") : json();
  if (j.contains("fields") && f.type != "record") Fail(where + ".fields", "only a record has fields");
  if (f.type == "record") {
    if (has) Fail(at, "a record has \"fields\", not a value");
    if (j.contains("fields")) {
      const json& fields = j.at("fields");
      if (!fields.is_array()) Fail(where + ".fields", "expected a list of fields");
      // The index goes into the path before the recursion, so a fault deep inside nested records
      // still names each level above it.
      for (size_t i = 0; i < fields.size(); ++i)
        f.fields.push_back(ParseField(fields[i], where + ".fields[" + std::to_string(i) + "]"));
    }
  } else if (f.type == "string") {
    if (has && !value.is_string()) Fail(at, "expected a text, not " + Describe(value));
    f.text = has ? value.get<std::string>() : std::string();
  } else if (f.type == "bytes") {
    if (has && !value.is_array()) Fail(at, "expected a list of byte values, not " + Describe(value));
    for (size_t i = 0; has && i < value.size(); ++i) {
      const json& b = value[i];
      // The parser stores whole numbers without a minus sign as unsigned, so this test turns away
      // -1 and 1.5 as well as texts; 256 then fails the upper limit.
      if (!b.is_number_unsigned() || b.get<uint64_t>() > 255)
        Fail(at + "[" + std::to_string(i) + "]", Describe(b) + " is not a byte (0..255)");
      f.bytes.push_back(b.get<uint8_t>());
    }
  } else if (f.type == "float" || f.type == "double") {
    if (has && !value.is_number()) Fail(at, "expected a number, not " + Describe(value));
    f.number = has ? value.get<double>() : 0.0;
  } else {
    const IntegerRange* range = nullptr;
    for (const IntegerRange& r : kIntegerTypes)
      if (f.type == r.type) range = &r;
    // The types handled above never get here, so a name missing from the table is unknown
    // altogether. A new integer type needs a row in the table, a branch in WriteBody and a place
    // in this message.
    if (!range)
      Fail(where + ".type", "unknown field type \"" + f.type +
                                "\" (byte, sbyte, short, ushort, int, uint, long, ulong, float, double, datetime, "
                                "string, bytes, record)");
    if (has) {
      if (!value.is_number_integer()) Fail(at, "expected a whole number, not " + Describe(value));
      // Numbers above the int64 range exist only in unsigned form, so the value is read in the
      // form the parser gave it before the limits are compared.
      long double n = value.is_number_unsigned() ? static_cast<long double>(value.get<uint64_t>())
                                                 : static_cast<long double>(value.get<int64_t>());
      if (n < range->min || n > range->max)
        Fail(at, Describe(value) + " does not fit a " + f.type + " (" + std::to_string(static_cast<long long>(range->min)) +
                     ".." + (f.type == "ulong" ? std::string("18446744073709551615")
                                               : std::to_string(static_cast<long long>(range->max))) +
                     ")");
      // A ulong above the int64 maximum is kept as the same 64 bits: 18446744073709551615 is
      // stored as -1, and the cast back to uint64_t in WriteBody restores it.
      f.integer = value.is_number_unsigned() ? static_cast<int64_t>(value.get<uint64_t>()) : value.get<int64_t>();
    }
  }
  return f;
}

// The whole key must be a number that fits 32 bits. "2001x" stops the conversion before the end of
// the key and is refused, and so are an empty key and one with a leading plus sign.
int32_t ActionNumber(const std::string& key) {
  int32_t n = 0;
  auto [p, ec] = std::from_chars(key.data(), key.data() + key.size(), n);
  if (key.empty() || ec != std::errc() || p != key.data() + key.size())
    Fail("actions", "key \"" + key + "\" is not an action number (a whole number such as \"2001\")");
  return n;
}

}  // namespace

// Syntax errors from the JSON library and faults found by the checks end in the same handler. The
// result is built in a local object, so a fault in the last account also discards the actions read
// before it.
std::optional<Rules> Rules::Parse(const std::string& text, std::string* error) {
  try {
    json doc = json::parse(text);
    if (!doc.is_object())
      Fail("the rules file", "expected a JSON object with \"actions\" and \"accounts\", not " + Describe(doc));
    OnlyKeys(doc, "the rules file", {"actions", "accounts"});
    Rules rules;
    // A file without "actions" is treated as one with an empty object, so accounts alone make a
    // valid file.
    const json actions = doc.contains("actions") ? doc.at("actions") : json::object();
    if (!actions.is_object()) Fail("actions", "expected an object of action numbers, not " + Describe(actions));
    for (auto it = actions.begin(); it != actions.end(); ++it) {
      const std::string where = "actions." + it.key();
      int32_t number = ActionNumber(it.key());
      const json& value = it.value();
      OnlyKeys(value, where, {"status", "description", "body", "close"});
      ActionRule rule;
      rule.status = Get<int32_t>(value, "status", where, 0);
      rule.description = Get<std::string>(value, "description", where, "");
      rule.close = Get<bool>(value, "close", where, false);
      if (value.contains("body")) {
        const json& body = value.at("body");
        if (!body.is_array()) Fail(where + ".body", "expected a list of fields, not " + Describe(body));
        for (size_t i = 0; i < body.size(); ++i)
          rule.body.push_back(ParseField(body[i], where + ".body[" + std::to_string(i) + "]"));
      }
      // Different spellings of one number, such as "02001" and "2001", meet in the same entry, and
      // the one visited later replaces the other.
      rules.actions[number] = std::move(rule);
    }
    if (doc.contains("accounts")) {
      const json& accounts = doc.at("accounts");
      if (!accounts.is_array()) Fail("accounts", "expected a list of {\"pid\", \"pwd\"}, not " + Describe(accounts));
      for (size_t i = 0; i < accounts.size(); ++i) {
        const std::string where = "accounts[" + std::to_string(i) + "]";
        OnlyKeys(accounts[i], where, {"pid", "pwd"});
        // Both keys are demanded here, so the empty fallbacks in the two reads below are never
        // used; those reads still check that the values are texts.
        if (!accounts[i].contains("pid") || !accounts[i].contains("pwd")) Fail(where, "needs \"pid\" and \"pwd\"");
        rules.accounts.emplace_back(Get<std::string>(accounts[i], "pid", where, ""),
                                    Get<std::string>(accounts[i], "pwd", where, ""));
      }
    }
    return rules;
  } catch (const std::exception& e) {
    if (error) *error = e.what();
    return std::nullopt;
  }
}

// Only a file that cannot be opened is reported here. An empty file is passed on and fails in
// Parse, since empty text is not valid JSON.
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

// Writes the fields in list order with nothing between them, so the reader must know the layout.
// The casts decide the size on the wire, because Write emits as many bytes as its argument type
// has: the same integer 5 takes one byte as "byte" and eight as "long".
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
      // The writer keeps a stack of open records, so the recursive call can open and close inner
      // ones before this one is closed. A record without fields is just its size, 4.
      out.BeginRecord();
      WriteBody(out, f.fields);
      out.EndRecord();
    }
  }
}

}  // namespace bcserver
