#pragma once
// Script bindings of the list-view package: the base list with its data and
// item classes, the chat view and the text list.
namespace lua {
class State;
}

void RegisterListViewClasses(lua::State& state);
// Makes them loadable from node templates (and addable by name from scripts).
void RegisterListViewTemplateTypes();
