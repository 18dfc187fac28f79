#pragma once
// RichInputField: an input field whose text is shown through a RichText, so
// that typed markup shows what it stands for (an emoticon code as the
// emoticon) while the field's text stays the markup as typed. The caret and
// the selection move over the markup's characters; a caret inside a tag
// stands after what the tag shows. With a plain Text as its text component it
// behaves as an InputField.
#include "engine/ui/input_field.h"

namespace richtext {

class RichText;

class RichInputField : public engine::ui::InputField {
 public:
  const char* TypeName() const override { return "RichInputField"; }
  RichText* richText() const;
  // Presses on the shown text place the caret: links in typed text are
  // shown, not followed, so the label takes no pointer input.
  void LateUpdate() override;

 protected:
  float XOf(int index) const override;
  bool ShowsMarkup() const override { return richText() != nullptr; }
};

}  // namespace richtext
