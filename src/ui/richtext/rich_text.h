#pragma once
// RichText: a Text whose markup also shows sprites from the atlases, animated
// emoticons and links (rich_markup.h has the markup). It is a Text, so lists,
// chat views and layout that look for a Text take it as one.
//
// Glyphs are the label's own mesh; sprites, emoticons and underlines are drawn
// by RichTextLayer children, one per texture, so that an emoticon's frame
// change (on the game clock) rebuilds only its layer and nothing else. The
// label takes pointer input only over its links: a click on a link reports
// its payload to the script's `onLinkClick` and to C++ listeners; a click
// elsewhere passes to what lies beneath.
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "engine/delegate.h"
#include "engine/object.h"
#include "engine/ui/event_handlers.h"
#include "engine/ui/text.h"
#include "hud/hud_talk.h"
#include "ui/richtext/rich_markup.h"
#include "ui/richtext/rich_text_layer.h"

namespace richtext {

// Sprites by id and name from the atlas manager, emoticons from the sprite
// animation table.
MarkupLookup AtlasLookup();

class RichText : public engine::ui::Text,
                 public engine::ui::IPointerDownHandler,
                 public engine::ui::IPointerClickHandler {
 public:
  const char* TypeName() const override { return "RichText"; }

  // Markup beyond this many bytes is cut (with a warning): what outside text
  // (a chat message) can make a label lay out and hold.
  static constexpr int kDefaultMaxMarkupBytes = 4096;
  // Distinct unknown names a label warns about; later ones are only shown.
  static constexpr size_t kMaxWarnedNames = 32;

  using LinkDelegate = engine::Delegate<void(std::string payload, std::string text)>;

  engine::ColorF linkColor{0.35f, 0.78f, 1, 1};
  bool underlineLinks = true;
  int maxMarkupBytes = kDefaultMaxMarkupBytes;
  // The script's slot for link clicks (payload, shown text); unset drops them.
  LinkDelegate onLinkClick;
  // C++ listeners of link clicks, called after the script's slot.
  engine::HandlerChain<const std::string&, const std::string&> linkClicked;

  struct Link {
    std::string text, payload;
    std::vector<engine::Rect> rects;  // where it is drawn, one per line, in the rectangle's space
    std::vector<float> baselines;     // the baseline of each rectangle's line
  };

  // Parses and lays out now when anything it depends on changed (the canvas
  // does this when it draws; queries do it first).
  void EnsureLayout();
  int linkCount();
  // The link drawn at a point of the rectangle's space; -1 for none.
  int LinkAt(engine::Vec2 local);
  const Link* GetLink(int index);
  // Reports link `index` as clicked; false when there is none.
  bool ClickLink(int index);
  // Where a caret before markup byte `sourceByte` stands, in the rectangle's space.
  float CaretX(size_t sourceByte);

  // What the last layout holds (tests and the input field read them).
  const MarkupResult& markup() const { return markup_; }
  const engine::ui::TextLayoutResult& richLayout() const { return layout_; }
  // The layers that draw the pictures, in drawing order.
  std::vector<RichTextLayer*> Layers() const;
  size_t emoticonCount() const { return emoticons_.size(); }

  void OnPopulateMesh(engine::ui::VertexHelper& vh) override;
  engine::Vec2 preferredSize() override;
  bool IsRaycastLocationValid(engine::Vec2 local) const override;
  // Takes the press over a link, so that the click is its own and not that
  // of a button around it.
  void OnPointerDown(engine::ui::PointerEventData&) override {}
  void OnPointerClick(engine::ui::PointerEventData& e) override;
  void Update() override;
  void OnDestroy() override;
  // Its markup bound and link underlining are plain fields.
  bool PollsOutsideState() const override { return true; }

 protected:
  bool ContentChanged() override;
  void ContentBuilt() override;

 private:
  // Everything a layout depends on beyond the Text's own fields.
  struct Key {
    engine::Font* font = nullptr;
    int fontRebuilds = -1, size = 0, maxBytes = 0;
    engine::FontStyle style = engine::FontStyle::Normal;
    float lineSpacing = 0, width = -1, height = -1;
    engine::ui::TextAnchor alignment = engine::ui::TextAnchor::UpperLeft;
    engine::ui::HorizontalWrapMode h = engine::ui::HorizontalWrapMode::Wrap;
    engine::ui::VerticalWrapMode v = engine::ui::VerticalWrapMode::Truncate;
    bool rich = true, underline = true;
    engine::Rgba32 color, link;
    int32_t sprites = -1, emoticons = -1, maxEmoticon = 0;  // the tables' state
    bool operator==(const Key&) const = default;
  };
  struct Emoticon {
    HUDGif state;
    int32_t id = 0;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  };
  // `withRect`: include the rectangle's size (the canvas compares it itself).
  Key CurrentKey(bool withRect = true) const;
  void Layout(const Key& key);
  void WarnUnresolved();
  void TakeAtlases();
  void ReleaseAtlases();
  RichTextLayer* LayerAt(size_t index);
  // Puts the sprites, underlines and emoticons on their layers.
  void FillLayers();
  // Puts the emoticons' current frames on the emoticon layers only.
  void FillEmoticonLayers(size_t first);
  RichTextLayer::Quad EmoticonQuad(Emoticon& e) const;

  MarkupResult markup_;
  engine::ui::TextLayoutResult layout_;
  std::vector<Link> links_;
  std::vector<Emoticon> emoticons_;
  std::vector<engine::Handle<RichTextLayer>> layers_;
  size_t emoticonLayersFrom_ = 0;     // layers_ from here hold emoticons
  std::vector<int32_t> heldAtlases_;  // uses taken from the atlas manager
  Key laidOut_, built_;
  std::string markupText_;  // the text of the last layout
  bool laidOutOnce_ = false;
  std::set<std::string> warned_;
  bool warnedLength_ = false;
  std::vector<RichTextLayer::Quad> scratch_;
  std::vector<int32_t> atlasScratch_;  // kept, so an emoticon's step allocates nothing
  // Layouts made so far, and the preferred size measured for the last one
  // (layout groups ask every frame).
  int layouts_ = 0, preferredFor_ = -1;
  engine::Vec2 preferred_;
  engine::ui::TextLayoutResult measure_;
};

}  // namespace richtext
