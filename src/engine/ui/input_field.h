#pragma once
// InputField: a line (or block) of editable text. While it is selected it
// takes the text typed this frame (Input::inputString, which the platform's
// text input fills, input methods included) and the editing keys, keeps a
// caret and a selection, and checks every character against its content
// type and its character limit. Invalid UTF-8 is dropped, never stored.
#include <string>

#include "engine/ui/selectable.h"

namespace engine::ui {

class Text;
class Graphic;
class Image;

class InputField : public Selectable,
                   public IPointerClickHandler,
                   public IUpdateSelectedHandler,
                   public ISubmitHandler,
                   public IBeginDragHandler,
                   public IDragHandler {
 public:
  const char* TypeName() const override { return "InputField"; }
  enum class ContentType { Standard = 0, IntegerNumber, DecimalNumber, Alphanumeric, Name, EmailAddress, Password, Pin };
  enum class LineType { SingleLine = 0, MultiLineSubmit = 1, MultiLineNewline = 2 };

  Handle<Text> textComponent;
  Handle<Graphic> placeholder;  // shown while the text is empty
  int characterLimit = 0;       // 0: only `maxLength`
  // The most characters any field keeps, whatever its limit (pastes are cut there).
  int maxLength = 16384;
  ContentType contentType = ContentType::Standard;
  LineType lineType = LineType::SingleLine;
  bool readOnly = false;
  char32_t asteriskChar = U'*';
  ColorF caretColor{0.2f, 0.2f, 0.2f, 1};
  ColorF selectionColor{0.66f, 0.8f, 1, 0.75f};
  float caretBlinkRate = 0.85f;
  int caretWidth = 2;
  HandlerChain<std::string> onValueChanged, onEndEdit, onSubmit;

  std::string text() const;
  void SetText(const std::string& utf8) { Replace(utf8, true); }
  void SetTextWithoutNotify(const std::string& utf8) { Replace(utf8, false); }
  std::string initialText;  // what a template sets

  bool isFocused() const { return focused_; }
  int caretPosition() const { return caret_; }
  void SetCaretPosition(int p);
  int selectionAnchorPosition() const { return anchor_; }
  void SelectAll();
  void ActivateInputField();
  void DeactivateInputField();

  // Inserts text at the caret over the selection, as typing or a paste does.
  void Append(const std::string& utf8);
  // An editing key: Backspace, Delete, arrows, Home, End, Return.
  void ProcessKey(int keyCode, bool shift = false);

  void OnPointerClick(PointerEventData& e) override;
  void OnPointerDown(PointerEventData& e) override;
  void OnBeginDrag(PointerEventData& e) override;
  void OnDrag(PointerEventData& e) override;
  void OnUpdateSelected(BaseEventData& e) override;
  void OnSubmit(BaseEventData& e) override;
  void OnSelect(BaseEventData& e) override;
  void OnDeselect(BaseEventData& e) override;
  void Awake() override;
  void OnDisable() override;
  void LateUpdate() override;
  void OnDestroy() override;

 protected:
  // The caret's x before character `index`, in the text's rectangle space
  // (the default sums the font's advances over one line).
  virtual float XOf(int index) const;
  // Whether the shown text is read as markup (the default shows it as typed).
  virtual bool ShowsMarkup() const { return false; }

 private:
  bool Accepts(char32_t c, const std::u32string& before, size_t at) const;
  void Replace(const std::string& utf8, bool notify);
  void Changed(bool notify);
  void UpdateDisplay();
  void PlaceCaret();
  int Limit() const;
  int IndexAt(Vec2 screen) const;

  std::u32string text_;
  int caret_ = 0, anchor_ = 0;
  bool focused_ = false;
  float blink_ = 0;
  Handle<Image> caretImage_, selectionImage_;
};

}  // namespace engine::ui
