#pragma once
// A prompt box: a text with a confirm and a cancel button. Show stores what
// each button does; either press hides the box and runs its action.
#include <string>

#include "engine/component.h"
#include "engine/delegate.h"
#include "engine/object.h"

namespace engine {
class Node;
namespace ui {
class Text;
}
}  // namespace engine

class CommonMessageBox final : public engine::Behaviour {
 public:
  using Action = engine::Delegate<void()>;
  const char* TypeName() const override { return "CommonMessageBox"; }

  engine::Handle<engine::Node> ConfirmBtn, CancelBtn;
  engine::Handle<engine::ui::Text> TipText;

  void Show(const std::string& text, Action onConfirm, Action onCancel);
  void OnConfirm(engine::Node* clicked);
  void OnCancel(engine::Node* clicked);
  void Hide();
  bool isShowing() const;

  // Listens to the buttons once they are known: a template sets them before
  // any notice, a script right after adding the box.
  void Start() override;

 private:
  // Hides the box before the action runs, so an action that shows the box
  // again (a retry that fails at once) keeps its new prompt on screen.
  void Answer(Action& action);
  Action _onConfrim, _onCancel;
};

// Makes CommonMessageBox loadable from templates.
void RegisterMessageBoxTemplateType();
