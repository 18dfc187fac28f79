#pragma once
// ListView: the list-view package's base list. A vertical list of data items
// of their own heights on a scroll view; only the items that overlap the view
// have copies of the item template, and copies that scroll out are kept in a
// pool and reused for the items that scroll in. Each copy carries an item
// component (`ListViewItem`, or a subclass a list asks for) and is filled by
// `FillItem` whenever it takes an index: a subclass overrides it, a script
// sets `onFillItem`. Pointers over an item call the colouring hooks
// (highlight, select, default), which a subclass may leave empty.
//
// Positions are in the content's space, y downward from the content's top:
// an item's top is the sum of the heights and spacings above it; the content
// is anchored at its top edge and as wide as the view.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/delegate.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/ui/event_handlers.h"

namespace engine {
class Node;
class NodeTemplate;
}  // namespace engine
namespace engine::ui {
class ScrollRect;
class Text;
}  // namespace engine::ui

class ListView;

// The label of a list copy: the Text on a child named "Label", else on the
// node itself, else the first one below it. Any Text subclass is found, so a
// richer label works in every list unchanged.
engine::ui::Text* FindItemLabel(engine::Node& copy);

// One data item: what a list knows of it is its height; subclasses add the rest.
class ListViewData {
 public:
  ListViewData() = default;
  explicit ListViewData(float height) : Height(height) {}
  virtual ~ListViewData() = default;
  float Height = 0;  // pixels
};

// The item component on the template's root node (a list adds the plain one
// to copies of a template that has none). It reports pointers to its list.
class ListViewItem : public engine::Behaviour,
                     public engine::ui::IPointerEnterHandler,
                     public engine::ui::IPointerExitHandler,
                     public engine::ui::IPointerClickHandler {
 public:
  const char* TypeName() const override { return "ListViewItem"; }
  // The data index this copy shows; -1 while it is in the pool.
  int Index() const { return index_; }
  bool Highlighted() const { return highlighted_; }
  // The copy's label (FindItemLabel).
  engine::ui::Text* FindLabel() const;

  void OnPointerEnter(engine::ui::PointerEventData& e) override;
  void OnPointerExit(engine::ui::PointerEventData& e) override;
  void OnPointerClick(engine::ui::PointerEventData& e) override;

 private:
  friend class ListView;
  int index_ = -1;
  bool highlighted_ = false;
  engine::Handle<ListView> owner_;
};

class ListView : public engine::Behaviour {
 public:
  const char* TypeName() const override { return "ListView"; }
  using FillDelegate = engine::Delegate<void(int, ListViewItem*)>;
  using SelectDelegate = engine::Delegate<void(int)>;

  // The item template: an inactive node, copied as wide as the view.
  engine::Handle<engine::Node> item;
  float spacing = 0;  // between items, pixels
  // Bounds: items held (Add past it is refused and logged) and copies made
  // (a view of many tiny items would otherwise make thousands).
  int maxItems = 100000;
  int maxCopies = 256;
  // Called with (index, item) when a copy takes an index, unless a subclass fills.
  FillDelegate onFillItem;
  // Called with the index a pointer selected.
  SelectDelegate onSelect;

  // Appends an item; returns its index, or -1 when it is refused (no data,
  // a height that is not a positive number, the list full).
  int Add(std::shared_ptr<ListViewData> data);
  // Inserts before `index` (0..Count); the items in view stay where they are
  // on screen. Returns the index, or -1 when refused.
  int Insert(int index, std::shared_ptr<ListViewData> data);
  // Removes the item at `index`; false when there is none.
  bool Remove(int index);
  void Clear();
  // Lays the items out again and fills every shown copy again, after the
  // data changed in place (texts, heights).
  void Refresh();
  // Scrolls so that the item's top is at the top of the view (as far as the
  // content allows); stops any fling.
  void ScrollToIndex(int index);
  void ScrollToEnd();

  int Count() const { return static_cast<int>(data_.size()); }
  std::shared_ptr<ListViewData> DataAt(int index) const;
  float ItemTop(int index) const;
  float ContentHeight() const { return total_; }
  // The copy showing `index`, or null when that item is out of view.
  ListViewItem* ShownItem(int index) const;
  int SelectedIndex() const { return selected_; }
  void Select(int index);
  // Copies on screen and copies made so far.
  int shownCopies() const { return static_cast<int>(shown_.size()); }
  int madeCopies() const { return made_; }
  // The scroll position: how far the content is scrolled down, pixels.
  float ScrollPosition() const;
  float ViewHeight() const;

  void LateUpdate() override;
  void OnDestroy() override;

  // Pointer notices from the items.
  void ItemEntered(ListViewItem& item);
  void ItemExited(ListViewItem& item);

 protected:
  // Fills a copy for the data at `index`; by default calls `onFillItem`.
  virtual void FillItem(ListViewItem& item, ListViewData& data, int index);
  // Colouring hooks: a pointer over the item, the selected item, any other.
  virtual void HighlightColoring(ListViewItem& item);
  virtual void SelectColoring(ListViewItem& item);
  virtual void DefaultColoring(ListViewItem& item);
  // The item component for a new copy that has none of the list's kind.
  virtual ListViewItem* AddItemComponent(engine::Node& copy);
  // The label MeasureText measures on a copy (FindItemLabel by default).
  virtual engine::ui::Text* MeasuredLabel(engine::Node& copy);
  // A copy of the template that is never shown (for measuring), made once.
  engine::Node* SpareCopy();
  // The preferred height of the template's label showing `text` at the width
  // of the view; 0 without a template or label.
  float MeasureText(const std::string& text);
  engine::ui::ScrollRect* View() const;
  // Lays out the copies for the current scroll position.
  void Layout();
  // False (logged once) while the list has no item template.
  bool HasTemplate();

 private:
  bool Acceptable(const ListViewData* data, const char* operation) const;
  float HeightAt(int index) const;
  void Retop(int from);
  void SizeContent();
  void SetScroll(float position);
  void Release(std::map<int, engine::Handle<ListViewItem>>::iterator it);
  void ReleaseAll();
  ListViewItem* Take();
  void Show(ListViewItem& copy, int index);
  void Recolor(ListViewItem& copy);
  // Copies of an old template go when `item` is changed.
  void DropCopiesIfTemplateChanged();
  engine::Node* NewCopy();
  void OnScrolled(engine::Vec2 normalized);

  std::vector<std::shared_ptr<ListViewData>> data_;
  std::vector<float> tops_;
  float total_ = 0;
  std::map<int, engine::Handle<ListViewItem>> shown_;
  std::vector<engine::Handle<ListViewItem>> pool_;
  std::shared_ptr<engine::NodeTemplate> copyOf_;
  engine::ObjectRef copyOfRef_;
  engine::Handle<engine::Node> spare_;
  float laidOutAt_ = -1e30f;
  int selected_ = -1;
  int made_ = 0;
  bool hooked_ = false;
  bool warnedNoTemplate_ = false;
  bool warnedCopies_ = false;
};
