#pragma once
// Script bindings of the list, pager and chart widgets.
namespace lua {
class State;
}

void RegisterListClasses(lua::State& state);
// Makes them loadable from node templates (and addable by name from scripts).
void RegisterListTemplateTypes();
