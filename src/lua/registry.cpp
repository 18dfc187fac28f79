#include "lua/registry.h"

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
  return "member";
}

std::vector<const Entry*> Registry::Functions() const {
  std::vector<const Entry*> out;
  for (const Entry& e : entries_)
    if (e.IsFunction()) out.push_back(&e);
  return out;
}

void Registry::WriteMarkdown(std::ostream& out) const {
  // Tables in registration order; members grouped under their table even
  // when registered later (a nested enum, members added in a second pass).
  std::vector<std::string> order;
  std::map<std::string, std::vector<const Entry*>> members;
  std::map<std::string, const Entry*> heads;
  for (const Entry& e : entries_) {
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
      const char* sep = e->kind == MemberKind::Function ? ":" : ".";
      out << "- `" << table << sep << e->member;
      std::string sig = e->signature ? e->signature() : std::string();
      if (e->IsFunction()) {
        const auto& known = KnownParamNames();
        auto it = known.find(e->Path());
        sig = NameParameters(sig, !e->params.empty() ? e->params : it != known.end() ? it->second : e->params);
      }
      if (!sig.empty()) out << (e->IsFunction() ? "" : " : ") << sig;
      out << "` — " << MemberKindName(e->kind) << "\n";
    }
    out << "\n";
  }
}

}  // namespace lua
