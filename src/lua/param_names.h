#pragma once
// Parameter names of the script surface's functions, for the documentation.
// A registration may give its names itself (TableBuilder::Params); these are
// the names of the registrations made before that existed, by "Table.member".
#include <map>
#include <string>
#include <vector>

namespace lua {

const std::map<std::string, std::vector<std::string>>& KnownParamNames();
// "(string, number) -> R" with names → "(key: string, value: number) -> R".
// Names apply to the first parenthesised group, in order; a signature with a
// different count of arguments is returned unchanged.
std::string NameParameters(const std::string& signature, const std::vector<std::string>& names);

}  // namespace lua
