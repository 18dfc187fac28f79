#pragma once
// Dropdown: a caption showing the chosen option; a click opens a list of the
// options over everything (its own canvas, sorted on top) with a blocker
// behind it, so a click elsewhere closes it.
#include <memory>
#include <string>
#include <vector>

#include "engine/ui/selectable.h"

namespace engine {
class Font;
}

namespace engine::ui {

class Text;
class Image;
struct Sprite;

class Dropdown : public Selectable, public IPointerClickHandler, public ISubmitHandler, public ICancelHandler {
 public:
  const char* TypeName() const override { return "Dropdown"; }
  struct OptionData {
    std::string text;
    std::shared_ptr<Sprite> image;
  };
  std::vector<OptionData> options;
  Handle<Text> captionText;
  Handle<Image> captionImage;
  float itemHeight = 32;
  int listSortingOrder = 30000;
  ColorF listColor{0.12f, 0.13f, 0.18f, 0.97f};
  ColorF itemColor{0.22f, 0.24f, 0.32f, 1};
  ColorF textColor{1, 1, 1, 1};
  HandlerChain<int> onValueChanged;

  int value() const { return value_; }
  void SetValue(int v) { Set(v, true); }
  void SetValueWithoutNotify(int v) { Set(v, false); }
  int initialValue = 0;
  void AddOptions(const std::vector<std::string>& texts);
  void ClearOptions();
  void RefreshShownValue();
  void Show();
  void Hide();
  bool IsExpanded() const { return static_cast<bool>(list_); }
  Node* list() const { return list_.Get(); }

  void OnPointerClick(PointerEventData& e) override;
  void OnSubmit(BaseEventData& e) override { Show(); }
  void OnCancel(BaseEventData& e) override { Hide(); }
  void Awake() override;
  void OnDisable() override;
  void OnDestroy() override {
    Hide();
    onValueChanged.Clear();
  }

 private:
  void Set(int v, bool notify);
  void Choose(int index);
  Handle<Node> list_, blocker_;
  int value_ = 0;
};

}  // namespace engine::ui
