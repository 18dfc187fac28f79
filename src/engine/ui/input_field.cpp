/*
 * Edits a string of code points and mirrors it into a Text component, with a caret and a selection
 * drawn as two Image nodes. Pointer, selection and key events arrive through the handler overrides
 * and end up in a few editing methods. Each edit of the text goes through Changed, which refreshes
 * the display, places the caret and then notifies listeners. The caret and anchor are indexes into
 * the code points, from 0 to the length; they are equal when nothing is selected. Focus decides
 * whether input is taken and whether the caret shows.
 */
#include "engine/ui/input_field.h"

#include <algorithm>
#include <cmath>

#include "engine/node.h"
#include "engine/player.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/utf8.h"

namespace engine::ui {

std::string InputField::text() const { return ToUtf8(text_); }

// The result is at least 1, whatever the fields hold. A characterLimit of zero or less means
// maxLength alone; a limit of 10 with the default maxLength gives 10.
int InputField::Limit() const {
  const int hard = std::max(maxLength, 1);
  return characterLimit > 0 ? std::min(characterLimit, hard) : hard;
}

void InputField::Awake() {
  Selectable::Awake();
  if (!initialText.empty()) Replace(initialText, false);
  // Replace already refreshes the display; this call covers a field with no initial text, whose
  // placeholder still has to be set.
  UpdateDisplay();
}

// Judges one character, given the accepted text in front of it and the index it would take.
bool InputField::Accepts(char32_t c, const std::u32string& before, size_t at) const {
  // Newline is settled by the line type alone, and must come before the control character test,
  // which would refuse it. Tabs and carriage returns are refused for every content type.
  if (c == '\n') return lineType == LineType::MultiLineNewline;
  if (c < 0x20 || c == 0x7F) return false;
  auto digit = [](char32_t x) { return x >= '0' && x <= '9'; };
  auto latin = [](char32_t x) { return (x >= 'a' && x <= 'z') || (x >= 'A' && x <= 'Z'); };
  switch (contentType) {
    case ContentType::Standard:
    case ContentType::Password: return true;
    case ContentType::Pin: return digit(c);
    case ContentType::IntegerNumber: return digit(c) || (c == '-' && at == 0 && before.find(U'-') == std::u32string::npos);
    case ContentType::DecimalNumber:
      return digit(c) || (c == '-' && at == 0 && before.find(U'-') == std::u32string::npos) ||
             (c == '.' && before.find(U'.') == std::u32string::npos);
    case ContentType::Alphanumeric: return digit(c) || latin(c);
    case ContentType::Name: return !digit(c);
    case ContentType::EmailAddress:
      return digit(c) || latin(c) || c == '@' || c == '.' || c == '_' || c == '-' || c == '+';
  }
  return true;
}

// Sets the whole text, filtering it character by character, and leaves the caret at the end. It
// does not look at readOnly, which only stops Append, Backspace and Delete.
void InputField::Replace(const std::string& utf8, bool notify) {
  text_.clear();
  caret_ = anchor_ = 0;
  // A UTF-8 character takes at most four bytes, hence the factor: a limit of 10 passes 40.
  const std::u32string in = FromUtf8Valid(utf8, static_cast<size_t>(Limit()) * 4);
  for (char32_t c : in) {
    if (static_cast<int>(text_.size()) >= Limit()) break;
    if (Accepts(c, text_, text_.size())) text_ += c;
  }
  caret_ = anchor_ = static_cast<int>(text_.size());
  Changed(notify);
}

void InputField::Append(const std::string& utf8) {
  if (readOnly || utf8.empty()) return;
  // The selection goes first, so its space counts as free: a full field of 10 with 3 selected has
  // room for 3. It is removed even when no new character is accepted.
  const int lo = std::min(caret_, anchor_), hi = std::max(caret_, anchor_);
  text_.erase(static_cast<size_t>(lo), static_cast<size_t>(hi - lo));
  caret_ = anchor_ = lo;
  // Never decode more than could fit: a huge paste costs only what is kept.
  const size_t room = static_cast<size_t>(std::max(Limit() - static_cast<int>(text_.size()), 0));
  const std::u32string in = FromUtf8Valid(utf8, room * 4 + 16);
  std::u32string add;
  for (char32_t c : in) {
    if (add.size() >= room) break;
    if (c == '\r') continue;
    // Characters accepted earlier in this same call count as preceding text, so pasting "1.2.3"
    // into an empty decimal field keeps "1.23".
    if (Accepts(c, text_.substr(0, static_cast<size_t>(caret_)) + add, static_cast<size_t>(caret_) + add.size())) add += c;
  }
  text_.insert(static_cast<size_t>(caret_), add);
  caret_ = anchor_ = caret_ + static_cast<int>(add.size());
  // hi and lo still hold the old selection, so listeners also hear of a paste that only deleted
  // something.
  Changed(!add.empty() || hi > lo);
}

void InputField::ProcessKey(int key, bool shift) {
  const int n = static_cast<int>(text_.size());
  const int lo = std::min(caret_, anchor_), hi = std::max(caret_, anchor_);
  auto move = [&](int to) {
    // Without shift the anchor follows and the selection closes; with shift it stays and the
    // selection grows or shrinks. Resetting blink_ restarts the blink in its visible half.
    caret_ = std::clamp(to, 0, n);
    if (!shift) anchor_ = caret_;
    blink_ = 0;
    PlaceCaret();  // the caret or the selection moves on the screen too
  };
  switch (key) {
    case KeyCode::Backspace:
      if (readOnly) return;
      if (hi > lo) {
        text_.erase(static_cast<size_t>(lo), static_cast<size_t>(hi - lo));
        caret_ = anchor_ = lo;
      } else if (caret_ > 0) {
        text_.erase(static_cast<size_t>(caret_ - 1), 1);
        caret_ = anchor_ = caret_ - 1;
      } else {
        return;
      }
      Changed(true);
      return;
    case KeyCode::Delete:
      if (readOnly) return;
      if (hi > lo) {
        text_.erase(static_cast<size_t>(lo), static_cast<size_t>(hi - lo));
        caret_ = anchor_ = lo;
      } else if (caret_ < n) {
        text_.erase(static_cast<size_t>(caret_), 1);
      } else {
        return;
      }
      Changed(true);
      return;
    // With a selection and no shift, an arrow jumps to that end instead of stepping. With the
    // anchor at 2 and the caret at 5, Left goes to 2 and Right to 5.
    case KeyCode::LeftArrow: move(!shift && hi > lo ? lo : caret_ - 1); return;
    case KeyCode::RightArrow: move(!shift && hi > lo ? hi : caret_ + 1); return;
    case KeyCode::Home: move(0); return;
    case KeyCode::End: move(n); return;
    case KeyCode::Return:
      if (lineType == LineType::MultiLineNewline) {
        Append("\n");
        return;
      }
      // Listeners get onSubmit first, then onEndEdit from the deactivation.
      onSubmit.Invoke(text());
      DeactivateInputField();
      return;
    default: return;
  }
}

void InputField::Changed(bool notify) {
  // The display is refreshed before listeners run, so a handler finds the text component up to
  // date.
  UpdateDisplay();
  if (notify) onValueChanged.Invoke(text());
}

void InputField::SetCaretPosition(int p) {
  caret_ = anchor_ = std::clamp(p, 0, static_cast<int>(text_.size()));
  PlaceCaret();
}

void InputField::SelectAll() {
  anchor_ = 0;
  caret_ = static_cast<int>(text_.size());
  PlaceCaret();
}

void InputField::ActivateInputField() {
  if (focused_ || !IsInteractable()) return;
  // Set before Select(), so that a call coming back through OnSelect returns at the first line.
  focused_ = true;
  blink_ = 0;
  if (EventSystem* es = EventSystem::current(); es && es->currentSelectedGameObject() != node()) Select();
  PlaceCaret();
}

void InputField::DeactivateInputField() {
  if (!focused_) return;
  // Cleared before the event is raised, so a handler that deactivates the field again does not
  // raise onEndEdit twice.
  focused_ = false;
  anchor_ = caret_;
  PlaceCaret();
  onEndEdit.Invoke(text());
}

void InputField::OnSelect(BaseEventData& e) {
  Selectable::OnSelect(e);
  ActivateInputField();
}

void InputField::OnDeselect(BaseEventData& e) {
  DeactivateInputField();
  Selectable::OnDeselect(e);
}

// Disabling a field during editing ends the edit, so onEndEdit is still raised.
void InputField::OnDisable() {
  DeactivateInputField();
  Selectable::OnDisable();
}

void InputField::OnDestroy() {
  onValueChanged.Clear();
  onEndEdit.Clear();
  onSubmit.Clear();
}

void InputField::OnPointerDown(PointerEventData& e) {
  Selectable::OnPointerDown(e);
  if (e.button != PointerButton::Left || !IsInteractable()) return;
  ActivateInputField();
  // A press puts both ends at the same index. Dragging then moves only the caret, leaving the
  // anchor where the press landed.
  caret_ = anchor_ = IndexAt(e.position);
  PlaceCaret();
}

void InputField::OnPointerClick(PointerEventData& e) {
  if (e.button == PointerButton::Left && e.clickCount == 2) SelectAll();
}

// Nothing to prepare here, as OnPointerDown has already set the anchor.
void InputField::OnBeginDrag(PointerEventData&) {}

void InputField::OnDrag(PointerEventData& e) {
  if (!focused_ || e.button != PointerButton::Left) return;
  caret_ = IndexAt(e.position);
  PlaceCaret();
}

void InputField::OnUpdateSelected(BaseEventData&) {
  if (!focused_) return;
  Player* p = Player::Current();
  if (!p) return;
  const Input& in = p->input();
  // Typed text goes in before the keys, so characters arriving in the same frame as Return are
  // part of what is submitted. Return is also last in the list, after the other editing keys.
  if (!in.inputString().empty()) Append(in.inputString());
  // Selecting with shift needs modifier state, which Input does not keep yet.
  for (int key : {KeyCode::Backspace, KeyCode::Delete, KeyCode::LeftArrow, KeyCode::RightArrow, KeyCode::Home,
                  KeyCode::End, KeyCode::Return})
    if (in.GetKeyDown(key)) ProcessKey(key, false);
}

void InputField::OnSubmit(BaseEventData&) {
  // Return reaches the field through ProcessKey while it edits.
  if (!focused_) ActivateInputField();
}

void InputField::UpdateDisplay() {
  Text* t = textComponent.Get();
  if (t) {
    if (contentType == ContentType::Password || contentType == ContentType::Pin) {
      // One mask character stands for each code point, so caret indexes mean the same in the shown
      // text: three characters show as "***".
      const std::string shown = ToUtf8(std::u32string(text_.size(), asteriskChar));
      if (t->text != shown) t->text = shown;
    } else {
      std::string shown = ToUtf8(text_);
      if (t->text != shown) t->text = std::move(shown);
    }
    t->supportRichText = ShowsMarkup() && contentType != ContentType::Password && contentType != ContentType::Pin;
  }
  if (Graphic* ph = placeholder.Get()) ph->SetEnabled(text_.empty());
  // Comes after the text is written, since XOf requests the glyphs of the component's current
  // text.
  PlaceCaret();
}

// Measures the whole text to find where alignment starts it, then adds the advances before index.
// With a rectangle from -100, 200 wide, and a centred text of 80, character 0 sits at -100 + 60 =
// -40. Characters the font does not report count as zero width.
float InputField::XOf(int index) const {
  Text* t = textComponent.Get();
  RectTransform* rt = t ? t->rectTransform() : nullptr;
  if (!rt || !t->font || !t->font->valid()) return 0;
  const bool masked = contentType == ContentType::Password || contentType == ContentType::Pin;
  t->font->RequestCharactersInTexture(masked ? ToUtf8(std::u32string(1, asteriskChar)) : t->text, t->fontSize, t->fontStyle);
  // Advances, not glyph boxes: spaces have no glyph but take room.
  CharacterInfo info;
  float before = 0, full = 0;
  for (size_t i = 0; i < text_.size(); ++i) {
    const char32_t c = masked ? asteriskChar : text_[i];
    const float a = t->font->GetCharacterInfo(c, info, t->fontSize, t->fontStyle) ? static_cast<float>(info.advance) : 0;
    if (static_cast<int>(i) < index) before += a;
    full += a;
  }
  const Rect r = rt->rect();
  return r.x + (r.width - full) * AnchorFractionX(t->alignment) + before;
}

int InputField::IndexAt(Vec2 screen) const {
  Text* t = textComponent.Get();
  if (!t) return static_cast<int>(text_.size());
  Vec2 local;
  // A point that cannot be mapped to the rectangle leaves the caret where it is.
  if (!ScreenPointToLocalPointInRectangle(t->rectTransform(), screen, local)) return caret_;
  // Long texts: a press puts the caret at the end (measuring is per character).
  if (text_.size() > 256) return static_cast<int>(text_.size());
  int best = 0;
  float bestD = 1e30f;
  for (int i = 0; i <= static_cast<int>(text_.size()); ++i) {
    // Tries every gap, including the one after the last character. With advances of 10 from x = 0,
    // a press at 14 is 14, 4 and 6 away from the first three gaps, so index 1 wins.
    const float d = std::fabs(XOf(i) - local.x);
    // On a tie the later position wins: after characters that take no room
    // (combining marks, or the markup a rich field shows as a picture).
    if (d <= bestD) {
      bestD = d;
      best = i;
    }
  }
  return best;
}

// Creates the caret and selection nodes on first focus, shows at most one of them and positions
// it. Call it after any change to the caret, anchor, focus or text.
void InputField::PlaceCaret() {
  Text* t = textComponent.Get();
  if (!t || !t->node()->parent()) return;
  Image* caret = caretImage_.Get();
  Image* sel = selectionImage_.Get();
  if (!caret && focused_) {
    // Caret and selection are siblings of the text, beneath and above it.
    Node* s = Node::Create("Selection", t->node()->parent());
    s->SetSiblingIndex(t->node()->GetSiblingIndex());
    s->SetHidden(true);
    sel = s->AddComponent<Image>();
    sel->raycastTarget = false;
    EnsureRectTransform(s);
    selectionImage_ = sel;
    Node* c = Node::Create("Caret", t->node()->parent());
    c->SetHidden(true);
    caret = c->AddComponent<Image>();
    caret->raycastTarget = false;
    EnsureRectTransform(c);
    caretImage_ = caret;
  }
  if (!caret || !sel) return;
  const bool show = focused_;
  caret->node()->SetActive(show && caret_ == anchor_);
  sel->node()->SetActive(show && caret_ != anchor_);
  if (!show) return;
  RectTransform* trt = t->rectTransform();
  const Vec3 tp = t->node()->localPosition();
  const Rect r = trt->rect();
  const float lineH = t->font ? static_cast<float>(t->font->lineHeight(t->fontSize)) : static_cast<float>(t->fontSize);
  // The centre of the first line, in the parent's space.
  const float vy = tp.y + r.yMax() - (r.height - lineH) * AnchorFractionY(t->alignment) - lineH * 0.5f;
  auto put = [&](Image* img, float x0, float x1) {
    RectTransform* rt = img->rectTransform();
    rt->anchorMin = rt->anchorMax = {0.5f, 0.5f};
    // The pivot sits on the left edge at mid height, so the position below is the start of the bar
    // and the centre of the line.
    rt->pivot = {0, 0.5f};
    rt->sizeDelta = {std::max(x1 - x0, 1.0f), lineH};
    RectTransform* parent = rt->parentRect();
    const Rect pr = parent ? parent->rect() : Rect{};
    // Anchored to the parent's centre: subtract it from the local position.
    rt->SetAnchoredPosition({tp.x + x0 - (pr.x + pr.width * 0.5f), vy - (pr.y + pr.height * 0.5f)});
  };
  if (caret_ == anchor_) {
    caret->color = caretColor;
    const float x = XOf(caret_);
    put(caret, x, x + static_cast<float>(std::max(caretWidth, 1)));
  } else {
    sel->color = selectionColor;
    put(sel, XOf(std::min(caret_, anchor_)), XOf(std::max(caret_, anchor_)));
  }
}

void InputField::LateUpdate() {
  Selectable::LateUpdate();
  Image* caret = caretImage_.Get();
  if (!focused_ || !caret || caretBlinkRate <= 0) return;
  Player* p = Player::Current();
  blink_ += p ? p->time().unscaledDeltaTime : 0;
  // The default rate of 0.85 gives a period of about 1.18 seconds, with the caret visible for the
  // first half. Only the alpha changes, because PlaceCaret controls whether the node is active.
  const float period = 1.0f / caretBlinkRate;
  const bool visible = std::fmod(blink_, period) < period * 0.5f;
  caret->SetTintAlpha(visible ? 1.0f : 0.0f);
}

}  // namespace engine::ui
