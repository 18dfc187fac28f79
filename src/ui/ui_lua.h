#pragma once
namespace lua {
class State;
}

// The UI widgets' script-visible classes: those of their own first, then,
// after the engine's classes (the widgets are components of its toolkit), the
// components.
void RegisterUiClasses(lua::State& state);
void RegisterUiWidgetClasses(lua::State& state);
// Makes the widgets component types that templates and AddComponent know.
void RegisterListenerTemplateTypes();
