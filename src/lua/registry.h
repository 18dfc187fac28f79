#pragma once
// A record of every registration, in order: the source of the script API
// documentation and of tests that walk the whole surface.
#include <functional>
#include <ostream>
#include <string>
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

class Registry {
 public:
  void Add(Entry e) { entries_.push_back(std::move(e)); }
  // Names the parameters of the entry added last.
  void SetLastParams(std::vector<std::string> names) {
    if (!entries_.empty()) entries_.back().params = std::move(names);
  }
  const std::vector<Entry>& entries() const { return entries_; }
  // Every registered function, for tests that call each one.
  std::vector<const Entry*> Functions() const;
  // One section per table, one line per member; functions show their
  // parameters' names (their own, else those of KnownParamNames).
  void WriteMarkdown(std::ostream& out) const;

 private:
  std::vector<Entry> entries_;
};

}  // namespace lua
