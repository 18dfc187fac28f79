// The "pb" module: Protocol Buffers for scripts over libprotobuf's descriptor
// pool and dynamic messages.
//
//   pb.load(descriptorSetBytes)  -> true | false, err   (a serialized FileDescriptorSet)
//   pb.encode(typeName, table)   -> bytes               (raises on unknown types and bad values)
//   pb.decode(typeName, bytes)   -> table | nil, err    (raises on unknown types)
//   pb.type(name)                -> name, "message" | nil
//   pb.clear()                      forgets every loaded type
//
// Enums are written as names or numbers and read as names (numbers when not
// named); 64-bit integers are Lua numbers (exact up to 2^53) and may be
// written as decimal strings. Scalars without presence decode to their
// default; repeated and map fields to (possibly empty) tables.
#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/dynamic_message.h>
#include <google/protobuf/message.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "lua/native_libs.h"

namespace lua {
namespace {

namespace gp = google::protobuf;
using FD = gp::FieldDescriptor;

// The types loaded by one Lua state. The factory is built on the pool's raw pointer, so it is
// declared second: members are destroyed in reverse order, and the factory goes before the pool it
// refers to.
struct Pool {
  std::unique_ptr<gp::DescriptorPool> pool = std::make_unique<gp::DescriptorPool>();
  std::unique_ptr<gp::DynamicMessageFactory> factory = std::make_unique<gp::DynamicMessageFactory>(pool.get());
  // Replaces both objects, so descriptors and prototypes obtained earlier are dangling afterwards.
  // Callers look the type up again on each call instead of caching it.
  void Clear() {
    factory.reset();  // prototypes refer to the pool's descriptors
    pool = std::make_unique<gp::DescriptorPool>();
    factory = std::make_unique<gp::DynamicMessageFactory>(pool.get());
  }
};

// Only the address matters: it is a registry key that no other module can produce by accident. The
// value is never read.
char kPoolKey;
// Deepest nesting Fill accepts. The root message is depth 0, so 64 levels below it pass and the
// 65th fails.
constexpr int kMaxDepth = 64;

// Returns null before OpenPb has stored the pool, because the registry then yields nil and
// lua_touserdata gives null for that. The userdata stays owned by the registry, so the pointer
// outlives the pop.
Pool* GetPool(lua_State* L) {
  lua_pushlightuserdata(L, &kPoolKey);
  lua_rawget(L, LUA_REGISTRYINDEX);
  auto* p = static_cast<Pool*>(lua_touserdata(L, -1));
  lua_pop(L, 1);
  return p;
}

// Accepts the fully qualified form with a leading dot, which the pool's lookup does not take:
// ".pkg.Msg" becomes "pkg.Msg". The caller must have checked that the argument is a string, since
// lua_tolstring returns null for a table or nil.
std::string TypeName(lua_State* L, int idx) {
  size_t n = 0;
  const char* s = lua_tolstring(L, idx, &n);
  std::string name(s, n);
  if (!name.empty() && name[0] == '.') name.erase(0, 1);
  return name;
}

// Keeps what the pool reports while building a file, so LoadBody can return it to the script as
// text.
class Collector : public gp::DescriptorPool::ErrorCollector {
 public:
  void AddError(const std::string& filename, const std::string& element, const gp::Message*, ErrorLocation,
                const std::string& message) override {
    // The first error wins; later ones are often just consequences of it.
    if (text.empty()) text = filename + ": " + element + ": " + message;
  }
  std::string text;
};

// ---- encode ----

class Writer {
 public:
  // Copies a Lua table into a message by reflection. The methods return false on failure and leave
  // the reason in error instead of raising, so C++ objects up the call chain are destroyed
  // normally before a Lua error is thrown.
  explicit Writer(lua_State* L) : L_(L) {}
  std::string error;

  // Walks the descriptor's fields, not the table's keys: a key that matches no field is ignored,
  // and a nil field stays unset. idx must be an absolute stack index, because values are pushed
  // while it is in use.
  bool Fill(int idx, gp::Message* m, int depth) {
    // A table that contains itself would otherwise recurse until the stack is exhausted.
    if (depth > kMaxDepth) return Fail("message nesting is too deep (a cycle?)");
    const gp::Descriptor* d = m->GetDescriptor();
    for (int i = 0; i < d->field_count(); ++i) {
      const FD* f = d->field(i);
      lua_getfield(L_, idx, f->name().c_str());
      // lua_gettop turns the value just pushed into an absolute index, which stays right when
      // nested calls push more.
      bool ok = lua_isnil(L_, -1) || SetField(lua_gettop(L_), m, f, depth);
      lua_pop(L_, 1);
      if (!ok) return false;
    }
    return true;
  }

 private:
  bool Fail(std::string text) {
    // Keeps the innermost message, the one that names the actual field, while false travels up
    // through the callers.
    if (error.empty()) error = std::move(text);
    return false;
  }
  bool Expected(const FD* f, const char* what, int idx) {
    return Fail("field '" + f->full_name() + "' expected " + what + ", got " + luaL_typename(L_, idx));
  }

  // Splits a field into its values: a singular one goes straight to SetValue, a map or list calls
  // it per element. The stack height is the same on return, on success and on failure.
  bool SetField(int idx, gp::Message* m, const FD* f, int depth) {
    if (!f->is_repeated()) return SetValue(idx, m, f, depth, false);
    if (!lua_istable(L_, idx)) return Expected(f, "table", idx);
    if (f->is_map()) {
      const FD* kf = f->message_type()->map_key();
      const FD* vf = f->message_type()->map_value();
      lua_pushnil(L_);
      while (lua_next(L_, idx)) {
        // By reflection a map is a repeated field of entry messages, each with a key and a value
        // field, so a pair becomes one added entry filled like a normal message.
        gp::Message* entry = m->GetReflection()->AddMessage(m, f);
        lua_pushvalue(L_, -2);  // a copy: converting the key must not disturb lua_next
        // The stack now holds key, value, key copy from bottom to top. The copy on top is
        // converted as the map key, and the slot below it is the value.
        bool ok = SetValue(lua_gettop(L_), entry, kf, depth, false) && SetValue(lua_gettop(L_) - 1, entry, vf, depth, false);
        // Drops the copy and the value but leaves the original key, which lua_next needs to find
        // the next pair.
        lua_pop(L_, 2);
        if (!ok) {
          // Leaving the loop early means lua_next won't consume the key, so it is popped here.
          lua_pop(L_, 1);
          return false;
        }
      }
      return true;
    }
    // Takes the elements 1 to n of the list part; other keys are ignored. A hole inside that range
    // reads as nil, which SetValue rejects, so {1, nil, 3} is never silently closed up.
    size_t n = lua_objlen(L_, idx);
    for (size_t i = 1; i <= n; ++i) {
      lua_rawgeti(L_, idx, static_cast<int>(i));
      bool ok = SetValue(lua_gettop(L_), m, f, depth, true);
      lua_pop(L_, 1);
      if (!ok) return false;
    }
    return true;
  }

  // Converts a Lua value to T without rounding or wrapping. Decimal strings are taken for 64-bit
  // types only, since a Lua number can't hold them all exactly: "9007199254740993" keeps its last
  // digit, while the same value as a number would become 9007199254740992.
  template <class T>
  bool Integer(int idx, const FD* f, T* out) {
    double v = 0;
    if (lua_type(L_, idx) == LUA_TNUMBER) {
      v = lua_tonumber(L_, idx);
    } else if (lua_type(L_, idx) == LUA_TSTRING && sizeof(T) == 8) {
      const char* s = lua_tostring(L_, idx);
      char* end = nullptr;
      // strtoll and strtoull set errno on overflow but don't reset it on success, so an old value
      // would look like a failure.
      errno = 0;
      if (std::is_signed_v<T>) *out = static_cast<T>(std::strtoll(s, &end, 10));
      else *out = static_cast<T>(std::strtoull(s, &end, 10));
      // end == s catches a string without digits, and *end catches trailing text: "12x" stops at
      // the x and is refused.
      if (end == s || *end != '\0' || errno) return Expected(f, "integer", idx);
      return true;
    } else {
      return Expected(f, "integer", idx);
    }
    // NaN and infinity are refused first, then fractions (floor(1.5) is 1), then values outside T:
    // for int32_t, 2147483648 fails; for uint32_t, -1 fails.
    if (!std::isfinite(v) || std::floor(v) != v || v < static_cast<double>(std::numeric_limits<T>::min()) ||
        v > static_cast<double>(std::numeric_limits<T>::max()))
      return Fail("field '" + f->full_name() + "' expected integer in range, got " + std::to_string(v));
    *out = static_cast<T>(v);
    return true;
  }

  // Converts one Lua value to the field's C++ type and stores it. add appends to a repeated field
  // and otherwise the singular field is set; reflection needs the matching call, so the flag must
  // agree with the field's kind.
  bool SetValue(int idx, gp::Message* m, const FD* f, int depth, bool add) {
    const gp::Reflection* r = m->GetReflection();
    switch (f->cpp_type()) {
      case FD::CPPTYPE_INT32: {
        int32_t v = 0;
        if (!Integer(idx, f, &v)) return false;
        add ? r->AddInt32(m, f, v) : r->SetInt32(m, f, v);
        return true;
      }
      case FD::CPPTYPE_INT64: {
        int64_t v = 0;
        if (!Integer(idx, f, &v)) return false;
        add ? r->AddInt64(m, f, v) : r->SetInt64(m, f, v);
        return true;
      }
      case FD::CPPTYPE_UINT32: {
        uint32_t v = 0;
        if (!Integer(idx, f, &v)) return false;
        add ? r->AddUInt32(m, f, v) : r->SetUInt32(m, f, v);
        return true;
      }
      case FD::CPPTYPE_UINT64: {
        uint64_t v = 0;
        if (!Integer(idx, f, &v)) return false;
        add ? r->AddUInt64(m, f, v) : r->SetUInt64(m, f, v);
        return true;
      }
      case FD::CPPTYPE_DOUBLE:
      case FD::CPPTYPE_FLOAT: {
        // The type is tested rather than left to lua_tonumber, which would also accept a numeric
        // string such as "1.5".
        if (lua_type(L_, idx) != LUA_TNUMBER) return Expected(f, "number", idx);
        double v = lua_tonumber(L_, idx);
        if (f->cpp_type() == FD::CPPTYPE_DOUBLE) add ? r->AddDouble(m, f, v) : r->SetDouble(m, f, v);
        else add ? r->AddFloat(m, f, static_cast<float>(v)) : r->SetFloat(m, f, static_cast<float>(v));
        return true;
      }
      case FD::CPPTYPE_BOOL: {
        // lua_toboolean counts anything but nil and false as true, so without this test even 0
        // would be stored as true.
        if (lua_type(L_, idx) != LUA_TBOOLEAN) return Expected(f, "boolean", idx);
        bool v = lua_toboolean(L_, idx) != 0;
        add ? r->AddBool(m, f, v) : r->SetBool(m, f, v);
        return true;
      }
      case FD::CPPTYPE_STRING: {
        // Numbers are refused here; lua_tolstring would convert one to a string in place on the
        // stack.
        if (lua_type(L_, idx) != LUA_TSTRING) return Expected(f, "string", idx);
        size_t n = 0;
        const char* s = lua_tolstring(L_, idx, &n);
        // Covers string and bytes fields alike. The explicit length keeps zero bytes inside the
        // data.
        add ? r->AddString(m, f, std::string(s, n)) : r->SetString(m, f, std::string(s, n));
        return true;
      }
      case FD::CPPTYPE_ENUM: {
        const gp::EnumDescriptor* e = f->enum_type();
        int number = 0;
        // A string is looked up as a value name only; "1" is not read as the number 1.
        if (lua_type(L_, idx) == LUA_TSTRING) {
          const gp::EnumValueDescriptor* v = e->FindValueByName(lua_tostring(L_, idx));
          if (!v) return Fail("field '" + f->full_name() + "': '" + lua_tostring(L_, idx) + "' is not a value of " + e->full_name());
          number = v->number();
        } else if (!Integer(idx, f, &number)) {
          // Integer has already recorded the error. The next branch runs only for a valid number:
          // proto2 enums are closed, so an undeclared number is refused there, while proto3 enums
          // keep it.
          return false;
        } else if (e->file()->syntax() == gp::FileDescriptor::SYNTAX_PROTO2 && !e->FindValueByNumber(number)) {
          return Fail("field '" + f->full_name() + "': " + std::to_string(number) + " is not a value of " + e->full_name());
        }
        add ? r->AddEnumValue(m, f, number) : r->SetEnumValue(m, f, number);
        return true;
      }
      case FD::CPPTYPE_MESSAGE: {
        if (!lua_istable(L_, idx)) return Expected(f, "table", idx);
        // The sub-message exists before its table is read, so an empty table still encodes as a
        // present but empty message. If Fill fails the half-filled result does no harm, because
        // EncodeBody drops the whole message.
        gp::Message* sub = add ? r->AddMessage(m, f) : r->MutableMessage(m, f);
        return Fill(idx, sub, depth + 1);
      }
    }
    return Fail("field '" + f->full_name() + "' has an unsupported type");
  }

  lua_State* L_;
};

// ---- decode ----

void PushMessage(lua_State* L, const gp::Message& m);

// Pushes exactly one Lua value. An index of 0 or more picks an element of a repeated field; -1
// means a singular field, which is also how the key and value of a map entry are read.
void PushValue(lua_State* L, const gp::Message& m, const FD* f, int index) {
  const gp::Reflection* r = m.GetReflection();
  bool rep = index >= 0;
  switch (f->cpp_type()) {
    case FD::CPPTYPE_INT32: lua_pushnumber(L, rep ? r->GetRepeatedInt32(m, f, index) : r->GetInt32(m, f)); return;
    case FD::CPPTYPE_INT64:
      // Lua numbers are doubles here, so beyond 2^53 the value is rounded to the nearest one that
      // fits.
      lua_pushnumber(L, static_cast<lua_Number>(rep ? r->GetRepeatedInt64(m, f, index) : r->GetInt64(m, f)));
      return;
    case FD::CPPTYPE_UINT32: lua_pushnumber(L, rep ? r->GetRepeatedUInt32(m, f, index) : r->GetUInt32(m, f)); return;
    case FD::CPPTYPE_UINT64:
      lua_pushnumber(L, static_cast<lua_Number>(rep ? r->GetRepeatedUInt64(m, f, index) : r->GetUInt64(m, f)));
      return;
    case FD::CPPTYPE_DOUBLE: lua_pushnumber(L, rep ? r->GetRepeatedDouble(m, f, index) : r->GetDouble(m, f)); return;
    case FD::CPPTYPE_FLOAT: lua_pushnumber(L, rep ? r->GetRepeatedFloat(m, f, index) : r->GetFloat(m, f)); return;
    case FD::CPPTYPE_BOOL: lua_pushboolean(L, rep ? r->GetRepeatedBool(m, f, index) : r->GetBool(m, f)); return;
    case FD::CPPTYPE_STRING: {
      std::string s = rep ? r->GetRepeatedString(m, f, index) : r->GetString(m, f);
      lua_pushlstring(L, s.data(), s.size());
      return;
    }
    case FD::CPPTYPE_ENUM: {
      int number = rep ? r->GetRepeatedEnumValue(m, f, index) : r->GetEnumValue(m, f);
      // A number without a declared name is pushed as it is, so data from a newer schema still
      // decodes, and SetValue takes such a number back for proto3 enums.
      if (const gp::EnumValueDescriptor* v = f->enum_type()->FindValueByNumber(number)) lua_pushstring(L, v->name().c_str());
      else lua_pushnumber(L, number);
      return;
    }
    case FD::CPPTYPE_MESSAGE: PushMessage(L, rep ? r->GetRepeatedMessage(m, f, index) : r->GetMessage(m, f)); return;
  }
  lua_pushnil(L);
}

// Builds one table for the message and leaves it on top of the stack; nested messages recurse
// through PushValue.
void PushMessage(lua_State* L, const gp::Message& m) {
  const gp::Descriptor* d = m.GetDescriptor();
  const gp::Reflection* r = m.GetReflection();
  lua_newtable(L);
  for (int i = 0; i < d->field_count(); ++i) {
    const FD* f = d->field(i);
    // Must be tested before is_repeated, which is true for maps as well; otherwise a map would
    // decode to a list of entry tables.
    if (f->is_map()) {
      lua_newtable(L);
      for (int k = 0, n = r->FieldSize(m, f); k < n; ++k) {
        const gp::Message& entry = r->GetRepeatedMessage(m, f, k);
        PushValue(L, entry, f->message_type()->map_key(), -1);
        PushValue(L, entry, f->message_type()->map_value(), -1);
        // Key and value lie above the new table, which is therefore at -3; rawset pops both and
        // the table is on top again.
        lua_rawset(L, -3);
      }
    } else if (f->is_repeated()) {
      int n = r->FieldSize(m, f);
      lua_createtable(L, n, 0);
      for (int k = 0; k < n; ++k) {
        PushValue(L, m, f, k);
        // Protobuf counts elements from 0, Lua lists from 1.
        lua_rawseti(L, -2, k + 1);
      }
    } else if (f->has_presence() && !r->HasField(m, f)) {
      // Leaves the key out of the table, so a script reads nil and can tell an unset optional
      // field or sub-message from one set to its default. Nothing has been pushed at this point,
      // so setfield must be skipped too.
      continue;
    } else {
      PushValue(L, m, f, -1);
    }
    lua_setfield(L, -2, f->name().c_str());
  }
}

// ---- module functions ----
// Each body returns its result count, or -1 with a message pushed; the
// wrapper raises after the body's C++ locals are gone.

int ArgError(lua_State* L, const char* fn, int arg, const char* expected) {
  // Tells a missing argument from an explicit nil: pb.load() reports "no value", pb.load(nil)
  // reports "nil".
  const char* got = lua_type(L, arg) == LUA_TNONE ? "no value" : luaL_typename(L, arg);
  // Level 1 is the function that called into pb, so the message starts with the script's own
  // position. The concat then joins the two pushed strings into the single value that Raised
  // throws.
  luaL_where(L, 1);
  lua_pushfstring(L, "pb.%s: argument %d expected %s, got %s", fn, arg, expected, got);
  lua_concat(L, 2);
  return -1;
}

// lua_error may leave by longjmp, which skips destructors. That is why the bodies return -1 rather
// than raise, and why only this small function, which has no objects of its own, does it.
int Raised(lua_State* L, int n) { return n < 0 ? lua_error(L) : n; }

// A wrong argument type raises, while bad data gives false and a message. Files built before an
// error stay in the pool, so a failed load may still have added types.
int LoadBody(lua_State* L) {
  if (lua_type(L, 1) != LUA_TSTRING) return ArgError(L, "load", 1, "string");
  size_t n = 0;
  const char* bytes = lua_tolstring(L, 1, &n);
  gp::FileDescriptorSet set;
  std::string error;
  if (!set.ParseFromArray(bytes, static_cast<int>(n))) {
    error = "pb.load: the data is not a serialized FileDescriptorSet";
  } else {
    Pool* p = GetPool(L);
    // Build in dependency order, whatever order the set lists the files in.
    std::vector<const gp::FileDescriptorProto*> pending;
    // Files already in the pool are skipped by name, so loading a set twice succeeds, but changed
    // contents under the same name are not picked up until pb.clear. The pointers refer into set,
    // which outlives the list.
    for (const auto& f : set.file())
      if (!p->pool->FindFileByName(f.name())) pending.push_back(&f);
    // Repeats passes until nothing is pending. If a.proto needs b.proto and is listed first, the
    // first pass skips a and builds b, and the second builds a.
    while (!pending.empty() && error.empty()) {
      bool progress = false;
      for (auto it = pending.begin(); it != pending.end();) {
        bool ready = true;
        // Imports are searched in this pool only, so a common file such as
        // google/protobuf/any.proto must be in this set or have been loaded earlier.
        for (const std::string& dep : (*it)->dependency()) ready = ready && p->pool->FindFileByName(dep);
        if (!ready) {
          ++it;
          continue;
        }
        Collector collector;
        if (!p->pool->BuildFileCollectingErrors(**it, &collector)) {
          error = "pb.load: " + collector.text;
          break;
        }
        it = pending.erase(it);
        progress = true;
      }
      // A pass that built nothing means the rest wait for an absent file or for each other. The
      // front file then has at least one import not in the pool, so error is set below and the
      // outer loop ends.
      if (!progress && error.empty()) {
        const gp::FileDescriptorProto* f = pending.front();
        for (const std::string& dep : f->dependency())
          if (!p->pool->FindFileByName(dep)) error = "pb.load: '" + f->name() + "' needs '" + dep + "', which is not loaded";
      }
    }
  }
  if (error.empty()) {
    lua_pushboolean(L, 1);
    return 1;
  }
  lua_pushboolean(L, 0);
  lua_pushlstring(L, error.data(), error.size());
  return 2;
}

// On an unknown type returns null with the complete error text on the stack, so the caller only
// has to return -1.
const gp::Descriptor* FindType(lua_State* L, const char* fn) {
  std::string name = TypeName(L, 1);
  const gp::Descriptor* d = GetPool(L)->pool->FindMessageTypeByName(name);
  if (!d) {
    luaL_where(L, 1);
    lua_pushfstring(L, "pb.%s: unknown type '%s'", fn, name.c_str());
    lua_concat(L, 2);
  }
  return d;
}

int EncodeBody(lua_State* L) {
  if (lua_type(L, 1) != LUA_TSTRING) return ArgError(L, "encode", 1, "string");
  if (!lua_istable(L, 2)) return ArgError(L, "encode", 2, "table");
  const gp::Descriptor* d = FindType(L, "encode");
  if (!d) return -1;
  // The prototype belongs to the factory, while New() gives a message the caller owns; it is freed
  // on return, before the script can call pb.clear.
  std::unique_ptr<gp::Message> m(GetPool(L)->factory->GetPrototype(d)->New());
  Writer w(L);
  if (!w.Fill(2, m.get(), 0)) {
    luaL_where(L, 1);
    // Joined in C++ and pushed with its length, since the text may quote data from the script.
    std::string text = "pb.encode: " + w.error;
    lua_pushlstring(L, text.data(), text.size());
    lua_concat(L, 2);
    return -1;
  }
  std::string out;
  m->SerializeToString(&out);
  lua_pushlstring(L, out.data(), out.size());
  return 1;
}

// An unknown type is raised as a mistake in the script, but undecodable bytes return nil and a
// message, so a script can handle bad input without pcall.
int DecodeBody(lua_State* L) {
  if (lua_type(L, 1) != LUA_TSTRING) return ArgError(L, "decode", 1, "string");
  if (lua_type(L, 2) != LUA_TSTRING) return ArgError(L, "decode", 2, "string");
  const gp::Descriptor* d = FindType(L, "decode");
  if (!d) return -1;
  size_t n = 0;
  const char* bytes = lua_tolstring(L, 2, &n);
  std::unique_ptr<gp::Message> m(GetPool(L)->factory->GetPrototype(d)->New());
  // Also fails when a proto2 required field is absent from the data. The bytes pointer stays valid
  // because the string remains at stack index 2.
  if (!m->ParseFromArray(bytes, static_cast<int>(n))) {
    lua_pushnil(L);
    lua_pushfstring(L, "pb.decode: invalid data for '%s'", d->full_name().c_str());
    return 2;
  }
  PushMessage(L, *m);
  return 1;
}

int Load(lua_State* L) { return Raised(L, LoadBody(L)); }
int Encode(lua_State* L) { return Raised(L, EncodeBody(L)); }
int Decode(lua_State* L) { return Raised(L, DecodeBody(L)); }

int Type(lua_State* L) {
  // Raises directly, unlike the other functions, because no C++ object with a destructor exists
  // yet; the std::string is made on the next line.
  if (lua_type(L, 1) != LUA_TSTRING) return Raised(L, ArgError(L, "type", 1, "string"));
  std::string name = TypeName(L, 1);
  const gp::Descriptor* d = GetPool(L)->pool->FindMessageTypeByName(name);
  // An unknown name is an ordinary answer here, not an error, so scripts can use pb.type to test
  // whether a type is loaded.
  if (!d) {
    lua_pushnil(L);
    return 1;
  }
  lua_pushstring(L, d->full_name().c_str());
  lua_pushliteral(L, "message");
  return 2;
}

// After this, encode and decode raise "unknown type" until the needed files are loaded again.
int Clear(lua_State* L) {
  GetPool(L)->Clear();
  return 0;
}

// Runs only the destructor: the memory is part of the userdata and Lua frees it.
int PoolGc(lua_State* L) {
  static_cast<Pool*>(lua_touserdata(L, 1))->~Pool();
  return 0;
}

}  // namespace

int OpenPb(lua_State* L) {
  // Opening the module again in the same state keeps the existing pool and the types loaded into
  // it.
  if (!GetPool(L)) {
    lua_pushlightuserdata(L, &kPoolKey);
    // Constructs the Pool inside memory owned by Lua. The metatable's __gc is what destroys it,
    // and the registry entry keeps it from being collected while the state lives.
    new (lua_newuserdata(L, sizeof(Pool))) Pool();
    lua_newtable(L);
    lua_pushcfunction(L, &PoolGc);
    lua_setfield(L, -2, "__gc");
    lua_setmetatable(L, -2);
    // Consumes the key pushed first and the userdata above it, leaving the stack as it was.
    lua_rawset(L, LUA_REGISTRYINDEX);
  }
  const luaL_Reg functions[] = {{"load", &Load},   {"encode", &Encode}, {"decode", &Decode},
                                {"type", &Type},   {"clear", &Clear},   {nullptr, nullptr}};
  // Fills the global table pb and leaves it on the stack as the result of opening the module.
  luaL_register(L, "pb", functions);
  return 1;
}

}  // namespace lua
