/*
 * Wires the two buttons to stored actions and shows or hides the box by switching its node active.
 * Start connects the clicks, Show replaces the text and both actions, and a press goes through
 * Answer.
 */
#include "ui/common_message_box.h"

#include "engine/node.h"
#include "engine/templates/node_template.h"
#include "engine/ui/text.h"
#include "ui/lumo_listeners.h"

void CommonMessageBox::Start() {
  if (engine::Node* confirm = ConfirmBtn.Get())
    LumoClickListener::Get(confirm)->onClick.Add(VoidDelegate::Bind<&CommonMessageBox::OnConfirm>(this));
  if (engine::Node* cancel = CancelBtn.Get())
    LumoClickListener::Get(cancel)->onClick.Add(VoidDelegate::Bind<&CommonMessageBox::OnCancel>(this));
}

void CommonMessageBox::Show(const std::string& text, Action onConfirm, Action onCancel) {
  if (engine::ui::Text* label = TipText.Get()) label->text = text;
  _onConfrim = std::move(onConfirm);
  _onCancel = std::move(onCancel);
  node()->SetActive(true);
}

void CommonMessageBox::OnConfirm(engine::Node*) { Answer(_onConfrim); }
void CommonMessageBox::OnCancel(engine::Node*) { Answer(_onCancel); }

void CommonMessageBox::Answer(Action& stored) {
  // A copy, because the action may call Show, which overwrites the stored slot while it runs. An
  // empty action just closes the box.
  Action action = stored;
  Hide();
  if (action) action();
}

void CommonMessageBox::Hide() { node()->SetActive(false); }

// False also when a parent is inactive, even if the box itself was left active.
bool CommonMessageBox::isShowing() const { return node()->activeInHierarchy(); }

void RegisterMessageBoxTemplateType() {
  engine::TemplateRegistry::Register<CommonMessageBox>("CommonMessageBox",
                                                       engine::Field("ConfirmBtn", &CommonMessageBox::ConfirmBtn),
                                                       engine::Field("CancelBtn", &CommonMessageBox::CancelBtn),
                                                       engine::Field("TipText", &CommonMessageBox::TipText));
}
