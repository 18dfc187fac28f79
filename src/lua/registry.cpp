/*
 * Turns the compact records of registrations into full entries and writes them out as
 * documentation. Add and SetLastParams only store a record and mark the entries stale; the next
 * call of entries() rebuilds them all, and Functions and WriteMarkdown read through it. Texts
 * copied by Keep live in the store, while each entry owns its strings. Signatures remain functions
 * until someone asks for them, so they can name classes registered later.
 */
#include "lua/registry.h"

#include <cstring>
#include <map>

#include "lua/param_names.h"

namespace lua {

const char* MemberKindName(MemberKind kind) {
  switch (kind) {
    case MemberKind::Class: return "class";
    case MemberKind::StaticLibrary: return "static library";
    case MemberKind::Enum: return "enum";
    case MemberKind::Function: return "function";
    case MemberKind::StaticFunction: return "static function";
    case MemberKind::Constructor: return "constructor";
    case MemberKind::Variable: return "variable";
    case MemberKind::ReadOnly: return "read-only variable";
    case MemberKind::StaticVariable: return "static variable";
    case MemberKind::StaticReadOnly: return "static read-only variable";
    case MemberKind::EnumValue: return "enum value";
    case MemberKind::DelegateType: return "delegate type";
  }
  // Reached only by a value outside the enum.
  return "member";
}

const char* Registry::Keep(std::string_view text) {
  // One extra byte holds the terminator, since a string_view needn't end in one. Nothing is freed
  // here: the memory goes with the store.
  auto* copy = static_cast<char*>(store_->allocate(text.size() + 1, 1));
  std::memcpy(copy, text.data(), text.size());
  copy[text.size()] = '\0';
  return copy;
}

// Applies to the newest record, so it has to follow its Add directly; with no records it does
// nothing. Both the names and the array of pointers are put in the store, so the caller's vector
// may go away.
void Registry::SetLastParams(const std::vector<std::string>& names) {
  if (records_.empty()) return;
  auto* list = static_cast<const char**>(store_->allocate(sizeof(const char*) * names.size(), alignof(const char*)));
  for (size_t i = 0; i < names.size(); ++i) list[i] = Keep(names[i]);
  records_.back().params = list;
  records_.back().paramCount = static_cast<int>(names.size());
  stale_ = true;
}

namespace {

Entry MakeEntry(const Registry::Record& r, lua_State* L) {
  // A null base becomes an empty string because std::string can't be built from a null pointer.
  Entry e{r.table, r.member, r.kind, nullptr, r.minArgs, r.maxArgs, r.base ? r.base : "", {}};
  // The typed signature wins over the fixed text, and that over the enum value, where 3 gives "=
  // 3". A record with none of them keeps an empty function, which readers must test before
  // calling. The typed one captures the state, so it may be called only while that state is open.
  if (r.typed) {
    e.signature = [L, typed = r.typed] { return typed(L); };
  } else if (r.fixed) {
    e.signature = [text = std::string(r.fixed)] { return text; };
  } else if (r.kind == MemberKind::EnumValue) {
    e.signature = [text = "= " + std::to_string(r.enumValue)] { return text; };
  }
  e.params.assign(r.params, r.params + r.paramCount);
  return e;
}

}  // namespace

// The reference, and pointers to its elements such as those from Functions, hold only until the
// first read after another registration, which rebuilds the vector.
const std::vector<Entry>& Registry::entries() const {
  if (stale_) {
    entries_.clear();
    entries_.reserve(records_.size());
    for (const Record& r : records_) entries_.push_back(MakeEntry(r, L_));
    stale_ = false;
  }
  return entries_;
}

std::vector<const Entry*> Registry::Functions() const {
  std::vector<const Entry*> out;
  for (const Entry& e : entries())
    if (e.IsFunction()) out.push_back(&e);
  return out;
}

void Registry::WriteMarkdown(std::ostream& out) const {
  // Tables in registration order; members grouped under their table even
  // when registered later (a nested enum, members added in a second pass).
  std::vector<std::string> order;
  std::map<std::string, std::vector<const Entry*>> members;
  std::map<std::string, const Entry*> heads;
  for (const Entry& e : entries()) {
    // The test has to come before the last line of the loop, which creates the table's group even
    // if it has no members. Together they put each table in the order exactly once.
    if (!members.count(e.table)) order.push_back(e.table);
    if (e.member.empty()) heads[e.table] = &e;
    else members[e.table].push_back(&e);
    members[e.table];
  }
  for (const std::string& table : order) {
    out << "## " << table;
    if (auto it = heads.find(table); it != heads.end()) {
      out << " (" << MemberKindName(it->second->kind);
      if (!it->second->base.empty()) out << ", base " << it->second->base;
      out << ")";
    }
    out << "\n\n";
    for (const Entry* e : members[table]) {
      // Instance functions are shown with a colon, as scripts call them; the rest use a dot.
      const char* sep = e->kind == MemberKind::Function ? ":" : ".";
      out << "- `" << table << sep << e->member;
      std::string sig = e->signature ? e->signature() : std::string();
      if (e->IsFunction()) {
        const auto& known = KnownParamNames();
        auto it = known.find(e->Path());
        // Names given at registration come first, then those known for this path, and otherwise
        // the empty list is passed.
        sig = NameParameters(sig, !e->params.empty() ? e->params : it != known.end() ? it->second : e->params);
      }
      // A function's signature follows its name directly, while other members get a separator:
      // value 3 of member B in table A reads "A.B : = 3".
      if (!sig.empty()) out << (e->IsFunction() ? "" : " : ") << sig;
      out << "` — " << MemberKindName(e->kind) << "\n";
    }
    out << "\n";
  }
}

}  // namespace lua
