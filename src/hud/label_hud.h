#pragma once
// The floating components whose entries are labels they generate themselves
// (HUDText, WorldPosHud): one pool of label nodes, numbers that merge into a
// recent entry of the same sign, and texts.
#include <optional>
#include <string>
#include <variant>

#include "engine/object.h"
#include "hud/floating_hud.h"

struct LabelEntry : FloatingEntry {
  engine::Handle<engine::ui::Text> label;
  engine::Handle<engine::ui::RectTransform> labelRectTrans;
  engine::Handle<engine::Node> labelTrans;
};

class LabelHud : public FloatingLabelHud<LabelEntry> {
 public:
  using Entry = LabelEntry;
  size_t pooled() const { return mUnused.size(); }

 protected:
  // A number (0 is ignored; a recent one of the same sign takes it in) or a text.
  using Shown = std::variant<float, std::string>;
  // Adds an entry placed locally, or anchored when `where` is given.
  void AddShown(const Shown& obj, engine::ColorF colour, float stay, const std::optional<floating::Anchoring>& where);
  // Fills the pool with disabled labels.
  void Prefill();

  void Animate(Entry& e, float alpha, float scale) override;
  void Reveal(Entry& e) override;
  void Recycle(std::unique_ptr<Entry> e) override;
  bool Hide(Entry& e) override;
  float StackHeight(const Entry& e) const override;

 private:
  std::unique_ptr<Entry> NewEntry();
  std::unique_ptr<Entry> Take();
  std::vector<std::unique_ptr<Entry>> mUnused;
};
