/*
 * Maps caret positions from characters of the typed markup to the rich label that displays it, and
 * falls back to the base field where no markup is shown.
 */
#include "ui/richtext/rich_input_field.h"

#include "ui/richtext/rich_text.h"

namespace richtext {

// Null when the text component is missing or is not a RichText.
RichText* RichInputField::richText() const { return dynamic_cast<RichText*>(textComponent.Get()); }

void RichInputField::LateUpdate() {
  InputField::LateUpdate();
  if (RichText* label = richText()) label->raycastTarget = false;
}

// An index past the last character leaves the byte at the end of the markup.
float RichInputField::XOf(int index) const {
  RichText* label = richText();
  if (!label || !ShowsMarkup() || contentType == ContentType::Password || contentType == ContentType::Pin)
    return InputField::XOf(index);
  // The byte where character `index` starts in the markup.
  const std::string markup = text();
  size_t byte = 0;
  for (int seen = 0; byte < markup.size(); ++byte) {
    // UTF-8 continuation bytes start no character. In "aéb", index 2 resolves to byte 3, because
    // "é" takes two bytes.
    if ((static_cast<unsigned char>(markup[byte]) & 0xC0) == 0x80) continue;
    if (seen++ == index) break;
  }
  return label->CaretX(byte);
}

}  // namespace richtext
