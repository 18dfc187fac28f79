#pragma once
// A record of every registration, in order: the source of the script API
// documentation and of tests that walk the whole surface.
//
// Registering the surface happens at every start, and reading the records
// only when the documentation is written or a test walks them, so a
// registration keeps a small fixed-size record whose names point into the
// state's store; the entries, with their texts, are made when first read.
#include <lua.hpp>

#include <functional>
#include <memory_resource>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace lua {

enum class MemberKind {
  Class,           // a class table (instances are handles)
  StaticLibrary,   // a table of functions and variables
  Enum,            // named read-only numbers plus IntToEnum
  Function,        // instance function, called with ':'
  StaticFunction,  // called with '.'
  Constructor,     // New
  Variable,        // writable instance variable
  ReadOnly,        // read-only instance variable
  StaticVariable,  // writable variable of the table
  StaticReadOnly,  // read-only variable or constant of the table
  EnumValue,
  DelegateType,    // Name(fn) returns fn as that delegate type
};

const char* MemberKindName(MemberKind kind);

struct Entry {
  std::string table;   // "vesk.Assets"
  std::string member;  // "LoadAsset"; empty for the table entry itself
  MemberKind kind = MemberKind::StaticFunction;
  std::function<std::string()> signature;  // text computed when asked (names of later classes)
  int minArgs = 0;     // functions: argument counts without self; -1 when unchecked
  int maxArgs = 0;
  std::string base;    // classes: the base class's name
  std::vector<std::string> params;  // functions: parameter names for the documentation (may be empty)

  std::string Path() const { return member.empty() ? table : table + "." + member; }
  bool IsFunction() const {
    return kind == MemberKind::Function || kind == MemberKind::StaticFunction ||
           kind == MemberKind::Constructor || kind == MemberKind::DelegateType;
  }
  bool IsTable() const {
    return kind == MemberKind::Class || kind == MemberKind::StaticLibrary || kind == MemberKind::Enum;
  }
};

// The signature text of a callable or variable, made from its C++ types
// (the names of classes registered later included).
using SignatureText = std::string (*)(lua_State* L);

class Registry {
 public:
  // One registration. Every text is kept in the store (Keep) or static.
  struct Record {
    const char* table = "";
    const char* member = "";  // empty for the table itself
    MemberKind kind = MemberKind::StaticFunction;
    int minArgs = 0;
    int maxArgs = 0;
    SignatureText typed = nullptr;  // the signature from the types, or
    const char* fixed = nullptr;    // one given as text
    long long enumValue = 0;        // enum values: shown as "= value"
    const char* base = nullptr;     // classes: the base class's name
    const char* const* params = nullptr;
    int paramCount = 0;
  };

  // `store` keeps the records' texts; it must outlive the registry. `L` is
  // the state whose class names the typed signatures show.
  Registry(std::pmr::memory_resource* store, lua_State* L) : store_(store), L_(L) {}

  // A copy of `text` (zero-terminated) that lives as long as the store.
  const char* Keep(std::string_view text);
  void Add(const Record& r) {
    records_.push_back(r);
    stale_ = true;
  }
  // Names the parameters of the entry added last.
  void SetLastParams(const std::vector<std::string>& names);
  const std::vector<Entry>& entries() const;
  // Every registered function, for tests that call each one.
  std::vector<const Entry*> Functions() const;
  // One section per table, one line per member; functions show their
  // parameters' names (their own, else those of KnownParamNames).
  void WriteMarkdown(std::ostream& out) const;

 private:
  std::pmr::memory_resource* store_;
  lua_State* L_;
  std::vector<Record> records_;
  // The entries as last made from the records; remade after a registration.
  mutable std::vector<Entry> entries_;
  mutable bool stale_ = false;
};

}  // namespace lua
