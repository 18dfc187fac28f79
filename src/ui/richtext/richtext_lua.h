#pragma once
// Script bindings of the rich-text package: RichText and RichInputField.
namespace lua {
class State;
}

void RegisterRichTextClasses(lua::State& state);
// Makes them loadable from node templates (and addable by name from scripts).
void RegisterRichTextTemplateTypes();
