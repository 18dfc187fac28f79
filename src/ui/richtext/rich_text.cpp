/*
 * Turns a label's markup into glyphs, pictures and clickable links. Drawing, link lookups and
 * caret lookups first call EnsureLayout, which compares a snapshot of the inputs with the last one
 * and runs Layout only when they differ. Layout parses the text, places it, and derives the link
 * rectangles and emoticon states from the placed result. Drawing then emits the glyphs into the
 * label's own mesh and hands sprites, underlines and emoticons to child layers, in that order.
 * Between draws, Update advances the emoticons and refills just their layers, starting at the
 * index the last full fill recorded.
 */
#include "ui/richtext/rich_text.h"

#include <algorithm>
#include <cmath>

#include "atlas/c_atlas_mng.h"
#include "atlas/ui_sprite_gif.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/player.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "engine/ui/ui_resources.h"

namespace richtext {
namespace {

using engine::Rect;
using engine::Vec2;
using engine::ui::RectTransform;

constexpr const char* kLayerNodeName = "RichTextLayer";
constexpr float kLinkTouchSlop = 2;  // pixels around a link that still hit it

// Cuts UTF-8 text to at most `max` bytes without splitting a character.
size_t CutAt(const std::string& text, size_t max) {
  if (text.size() <= max) return text.size();
  // Steps back while the byte at the cut is a UTF-8 continuation byte (10xxxxxx), so the cut lands
  // before a whole character. For "aé" (61 C3 A9) and a max of 2, byte 2 is A9, so n drops to 1;
  // byte 1 is the lead byte C3, and only "a" is kept.
  size_t n = max;
  while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  return n;
}

// Leaves `size` untouched on failure, so callers must use it only after a true result.
bool SpriteSize(CAtlasMng* mng, int32_t id, Vec2& size) {
  if (!mng || !mng->GetSpriteByID(id)) return false;
  size = {static_cast<float>(mng->GetSpriteWidth(id)), static_cast<float>(mng->GetSpriteHeight(id))};
  return true;
}

// Without a current player the step is 0, so emoticons are updated with no elapsed time.
float FrameDelta() {
  engine::Player* p = engine::Player::Current();
  return p ? p->time().deltaTime : 0.0f;
}

}  // namespace

// Takes the snapshot that decides whether a layout or a built mesh is still good. An input that
// affects either one has to be added here and to Key, or a change to it goes unnoticed.
RichText::Key RichText::CurrentKey(bool withRect) const {
  Key k;
  k.font = font.get();
  // The laid-out glyphs carry texture coordinates, which go stale when the font rebuilds its
  // atlas, so the rebuild count is part of the key even though the font pointer stays the same.
  k.fontRebuilds = font ? font->atlasRebuildCount() : -1;
  k.size = fontSize;
  k.maxBytes = maxMarkupBytes;
  k.style = fontStyle;
  k.lineSpacing = lineSpacing;
  // With withRect false, width and height keep their default of -1. Such keys compare equal
  // whatever the rectangle is, so they must only be compared with keys taken the same way, as
  // built_ is.
  if (RectTransform* rt = withRect ? rectTransform() : nullptr) {
    const Rect r = rt->rect();
    k.width = r.width;
    k.height = r.height;
  }
  k.alignment = alignment;
  k.h = horizontalOverflow;
  k.v = verticalOverflow;
  k.rich = supportRichText;
  k.underline = underlineLinks;
  k.color = color->ToRgba32();
  k.link = linkColor.ToRgba32();
  // The table sizes are included because a tag naming an unknown sprite or emoticon was laid out
  // as text; once the tables grow, the changed key makes the markup be parsed again.
  if (CAtlasMng* mng = CAtlasMng::s_pAltasMng) k.sprites = mng->GetAllSpriteNumb();
  const UISpriteGifManager& gifs = UISpriteGifManager::Instance();
  k.emoticons = static_cast<int32_t>(gifs.m_SpriteGif.size());
  k.maxEmoticon = gifs.GetMaxGifID();
  return k;
}

bool RichText::ContentChanged() { return Text::ContentChanged() || !(CurrentKey(false) == built_); }

void RichText::ContentBuilt() {
  Text::ContentBuilt();
  built_ = CurrentKey(false);
}

MarkupLookup AtlasLookup() {
  MarkupLookup lookup;
  lookup.spriteById = [](int32_t id, Vec2& size) { return SpriteSize(CAtlasMng::instance(), id, size); };
  lookup.spriteByName = [](const std::string& name, int32_t& id, Vec2& size) {
    CAtlasMng* mng = CAtlasMng::instance();
    // Id 0 stands for "no such name" here, both when the manager is absent and when it returns 0
    // for the name.
    id = mng ? mng->SpriteNameToID(name) : 0;
    return id != 0 && SpriteSize(mng, id, size);
  };
  lookup.emoticon = [](int32_t id, Vec2& size) {
    UISpriteGif* gif = UISpriteGifManager::Instance().GetSpriteGif(id);
    // An animation without frames has nothing to draw, so it counts as unknown and its tag stays
    // visible as text.
    if (!gif || gif->m_FrameInfo.empty()) return false;
    size = {static_cast<float>(gif->m_nWidth), static_cast<float>(gif->m_nHeight)};
    // An animation without a size of its own is as large as its first frame.
    Vec2 first;
    // Each axis falls back separately: a width of 0 and height of 24 with a first frame of 32 by
    // 30 gives 32 by 24. The first frame is looked up only when an axis needs it.
    if ((size.x <= 0 || size.y <= 0) && SpriteSize(CAtlasMng::instance(), gif->m_FrameInfo[0].m_nSpriteID(), first)) {
      if (size.x <= 0) size.x = first.x;
      if (size.y <= 0) size.y = first.y;
    }
    return true;
  };
  return lookup;
}

void RichText::EnsureLayout() {
  // The default font must be filled in before the key is taken, since the key holds the font
  // pointer; otherwise the stored key would describe a label without a font.
  if (!font) font = engine::ui::UiResources::Default().DefaultFont();
  const Key key = CurrentKey();
  if (laidOutOnce_ && key == laidOut_ && markupText_ == text) return;
  Layout(key);
}

void RichText::Layout(const Key& key) {
  // preferredSize compares this counter with the one it last measured for, so raising it here is
  // what discards the cached size.
  ++layouts_;
  // The key is stored before the early return below, so a label that cannot be laid out yet is not
  // parsed again on each query, only once its key or text changes.
  laidOut_ = key;
  laidOutOnce_ = true;
  if (markupText_ != text) markupText_ = text;
  // The limit is clamped to 0 before the cast, because a negative int would become a huge size_t
  // and lift the limit altogether.
  const size_t length = CutAt(text, static_cast<size_t>(std::max(maxMarkupBytes, 0)));
  if (length < text->size() && !warnedLength_) {
    warnedLength_ = true;
    engine::platform_log::Write(engine::LogLevel::Warning,
                                "RichText '" + node()->name() + "': markup of " + std::to_string(text->size()) +
                                    " bytes cut to " + std::to_string(length) + " (maxMarkupBytes)");
  }
  const std::string_view source(text->data(), length);
  if (supportRichText) {
    ParseMarkup(source, AtlasLookup(), linkColor.ToRgba32(), markup_);
  } else {
    // A fresh result drops the objects and links of an earlier rich parse, which would otherwise
    // be laid out over plain text.
    markup_ = MarkupResult{};
    markup_.display.assign(source);
    // Plain text maps each byte to itself, so CaretX works the same way with and without markup.
    for (size_t i = 0; i < source.size(); ++i) markup_.sourceOfDisplay.push_back(static_cast<uint32_t>(i));
  }
  WarnUnresolved();

  links_.clear();
  emoticons_.clear();
  RectTransform* rt = rectTransform();
  if (!rt || !font || !font->valid()) {
    layout_ = {};
    TakeAtlases();
    return;
  }
  engine::ui::TextLayoutInput in = Input(rt->rect());
  in.text = markup_.display;
  in.caretStops = true;
  // Boxes are added in the order of the objects, so a placed box's index also finds its
  // MarkupObject, here and in FillLayers.
  for (const MarkupObject& o : markup_.objects) in.inlineBoxes.push_back({o.width, o.height});
  engine::ui::LayoutText(in, layout_);

  // Links: one rectangle per line they cover, from their characters' pens.
  for (const MarkupLink& l : markup_.links) {
    Link link{l.text, l.payload, {}, {}};
    int line = -1;
    // A link covers the stops whose byte lies in the half-open range from displayBegin to
    // displayEnd. The first stop on a line opens a rectangle and later ones stretch it: stops at x
    // 10 (advance 8) and x 18 (advance 6) give a width of 8, then 18 + 6 - 10 = 14. This relies on
    // stops coming line by line, from left to right.
    for (const engine::ui::TextCaretStop& s : layout_.stops) {
      if (s.byteIndex < l.displayBegin || s.byteIndex >= l.displayEnd) continue;
      const engine::ui::TextLineBox& box = layout_.lines[static_cast<size_t>(s.line)];
      if (s.line != line) {
        link.rects.push_back({s.x, box.bottom, s.advance, box.top - box.bottom});
        link.baselines.push_back(box.baseline);
        line = s.line;
      } else {
        Rect& r = link.rects.back();
        r.width = s.x + s.advance - r.x;
      }
    }
    links_.push_back(std::move(link));
  }
  // Emoticons start at their first frame.
  for (const engine::ui::TextBoxPlace& b : layout_.boxes) {
    const MarkupObject& o = markup_.objects[static_cast<size_t>(b.box)];
    if (o.kind != MarkupObject::Kind::Emoticon) continue;
    Emoticon& e = emoticons_.emplace_back();
    e.id = o.id;
    e.state.InitGif(o.id);
    e.x0 = b.x0;
    e.y0 = b.y0;
    e.x1 = b.x1;
    e.y1 = b.y1;
  }
  TakeAtlases();
}

void RichText::WarnUnresolved() {
  for (const std::string& tag : markup_.unresolved) {
    // The size test comes first, so the set never grows past kMaxWarnedNames, and a name already
    // in it is not logged again however often the label is laid out.
    if (warned_.size() >= kMaxWarnedNames || !warned_.insert(tag).second) continue;
    engine::platform_log::Write(engine::LogLevel::Warning, "RichText '" + node()->name() + "': \"" + tag +
                                                               "\" names no known sprite, emoticon or tag; shown as text");
  }
}

void RichText::TakeAtlases() {
  std::vector<int32_t> wanted;
  CAtlasMng* mng = CAtlasMng::s_pAltasMng;
  auto want = [&](int32_t sprite) {
    const int32_t atlas = mng ? mng->GetAtlasIDBySpriteID(sprite) : 0;
    // Without a manager the atlas is 0 and nothing is wanted, which is why the query loop below
    // can use `mng` without a null check.
    if (atlas > 0 && std::find(wanted.begin(), wanted.end(), atlas) == wanted.end()) wanted.push_back(atlas);
  };
  for (const MarkupObject& o : markup_.objects) {
    if (o.kind == MarkupObject::Kind::Sprite) want(o.id);
    if (o.kind != MarkupObject::Kind::Emoticon) continue;
    // All frames are considered, not just the current one, because an animation's frames may lie
    // in different atlases.
    if (UISpriteGif* gif = UISpriteGifManager::Instance().GetSpriteGif(o.id))
      for (UISpriteGifFrame& f : gif->m_FrameInfo) want(f.m_nSpriteID());
  }
  for (int32_t id : wanted)
    if (std::find(heldAtlases_.begin(), heldAtlases_.end(), id) == heldAtlases_.end()) mng->QueryAtlasByID(id);
  ReleaseAtlases();
  heldAtlases_ = std::move(wanted);
}

// The list is emptied even when the manager is already gone, so calling this again does nothing.
void RichText::ReleaseAtlases() {
  CAtlasMng* mng = CAtlasMng::s_pAltasMng;
  for (int32_t id : heldAtlases_)
    if (mng) mng->ReleaseAtlasByID(id);
  heldAtlases_.clear();
}

// Returns the layer for a slot, creating layers up to that index and fitting it over the label
// each time. The result is null when the layer in that slot no longer exists, so callers have to
// check it.
RichTextLayer* RichText::LayerAt(size_t index) {
  // Adoption happens only while no layers are known. Without it, a copied label would create new
  // layers beside the copied ones, and the old pictures would stay on screen.
  if (layers_.empty()) {
    // A copy of a label (a list item) brings its layers' nodes along: adopt them.
    for (size_t i = 0; i < node()->childCount(); ++i) {
      engine::Node* child = node()->GetChild(i);
      if (child->name() != kLayerNodeName) continue;
      RichTextLayer* layer = child->GetComponent<RichTextLayer>();
      layers_.emplace_back(layer ? layer : child->AddComponent<RichTextLayer>());
    }
  }
  while (layers_.size() <= index) {
    engine::Node* child = engine::Node::Create(kLayerNodeName, node());
    child->SetHidden(true);
    engine::ui::EnsureRectTransform(child);
    layers_.emplace_back(child->AddComponent<RichTextLayer>());
  }
  RichTextLayer* layer = layers_[index].Get();
  if (!layer) return nullptr;
  // The label itself decides about pointer hits through its links, so a picture must not catch the
  // pointer in its place.
  layer->raycastTarget = false;
  // The layer covers the label with the same pivot, so both share one space.
  RectTransform* own = rectTransform();
  RectTransform* rt = engine::ui::EnsureRectTransform(layer->node());
  rt->anchorMin = {0, 0};
  rt->anchorMax = {1, 1};
  rt->sizeDelta = {0, 0};
  rt->pivot = own ? own->pivot : Vec2{0.5f, 0.5f};
  rt->SetAnchoredPosition({0, 0});
  return layer;
}

std::vector<RichTextLayer*> RichText::Layers() const {
  std::vector<RichTextLayer*> out;
  for (const engine::Handle<RichTextLayer>& h : layers_)
    if (RichTextLayer* l = h.Get()) out.push_back(l);
  return out;
}

void RichText::FillLayers() {
  CAtlasMng* mng = CAtlasMng::s_pAltasMng;
  // Sprites are tinted white with the label's alpha: they fade with the text but do not take on
  // its colour.
  const uint8_t alpha = color->ToRgba32().a;
  size_t used = 0;
  // Static sprites, one layer per atlas in the order they first appear.
  std::vector<int32_t> atlases;
  for (const engine::ui::TextBoxPlace& b : layout_.boxes) {
    const MarkupObject& o = markup_.objects[static_cast<size_t>(b.box)];
    const int32_t atlas = o.kind == MarkupObject::Kind::Sprite && mng ? mng->GetAtlasIDBySpriteID(o.id) : 0;
    if (atlas > 0 && std::find(atlases.begin(), atlases.end(), atlas) == atlases.end()) atlases.push_back(atlas);
  }
  // A layer draws from a single texture, so the boxes are gone through once per atlas and those on
  // that atlas are gathered into one set of quads.
  for (int32_t atlas : atlases) {
    scratch_.clear();
    for (const engine::ui::TextBoxPlace& b : layout_.boxes) {
      const MarkupObject& o = markup_.objects[static_cast<size_t>(b.box)];
      if (o.kind == MarkupObject::Kind::Sprite && mng->GetAtlasIDBySpriteID(o.id) == atlas)
        scratch_.push_back({o.id, b.x0, b.y0, b.x1, b.y1, {255, 255, 255, alpha}});
    }
    if (RichTextLayer* layer = LayerAt(used++)) layer->SetQuads(atlas, false, scratch_);
  }
  // Underlines under every line of every link, in the link's colour.
  scratch_.clear();
  if (underlineLinks && supportRichText) {
    // The thickness follows the font size but is at least one unit: size 14 gives 1, 20 gives 1
    // (1.43 rounded) and 28 gives 2.
    const float thickness = std::max(1.0f, std::round(static_cast<float>(fontSize) / 14.0f));
    engine::Rgba32 c = linkColor.ToRgba32();
    // The two alphas are multiplied on a 0 to 255 scale: a link alpha of 200 under a label alpha
    // of 128 gives 25600 / 255 = 100. The product is computed as an int, so it does not overflow
    // the byte.
    c.a = static_cast<uint8_t>(c.a * alpha / 255);
    for (const Link& l : links_)
      for (size_t i = 0; i < l.rects.size(); ++i) {
        const Rect& r = l.rects[i];
        // The line sits one thickness below the rounded baseline: with a baseline of 10.3 and a
        // thickness of 2 it runs from 6 to 8.
        const float y1 = std::round(l.baselines[i]) - thickness;
        scratch_.push_back({0, r.x, y1 - thickness, r.x + r.width, y1, c});
      }
  }
  if (!scratch_.empty())
    if (RichTextLayer* layer = LayerAt(used++)) layer->SetQuads(0, false, scratch_);
  // Update has to refill from this same slot, or it would overwrite the sprite and underline
  // layers that come before it.
  emoticonLayersFrom_ = used;
  FillEmoticonLayers(used);
}

RichTextLayer::Quad RichText::EmoticonQuad(Emoticon& e) const {
  RichTextLayer::Quad q{e.state.GetSpriteID(), e.x0, e.y0, e.x1, e.y1, {255, 255, 255, color->ToRgba32().a}};
  const UISpriteGif* gif = e.state.m_FrameInfo;
  if (gif && e.state.m_nCurFrame < static_cast<int32_t>(gif->m_FrameInfo.size())) {
    // A frame may be drawn at a size and offset of its own.
    const UISpriteGifFrame& f = gif->m_FrameInfo[static_cast<size_t>(e.state.m_nCurFrame)];
    // The offset moves the start first, and the end then depends on whether the frame has its own
    // size. For a box from 10 to 34 and an offset of 3, a frame width of 20 gives 13 to 33, while
    // a width of 0 keeps the box's width and gives 13 to 37.
    q.x0 += static_cast<float>(f.m_nOffsetX);
    q.y0 += static_cast<float>(f.m_nOffsetY);
    q.x1 = f.m_nScaleWidth > 0 ? q.x0 + static_cast<float>(f.m_nScaleWidth) : q.x1 + static_cast<float>(f.m_nOffsetX);
    q.y1 = f.m_nScaleHeight > 0 ? q.y0 + static_cast<float>(f.m_nScaleHeight) : q.y1 + static_cast<float>(f.m_nOffsetY);
  }
  return q;
}

// Groups by the atlas of each emoticon's current frame, so the number of layers in use can change
// from one step to the next.
void RichText::FillEmoticonLayers(size_t first) {
  CAtlasMng* mng = CAtlasMng::s_pAltasMng;
  std::vector<int32_t>& atlases = atlasScratch_;
  atlases.clear();
  for (Emoticon& e : emoticons_) {
    const int32_t atlas = mng ? mng->GetAtlasIDBySpriteID(e.state.GetSpriteID()) : 0;
    if (atlas > 0 && std::find(atlases.begin(), atlases.end(), atlas) == atlases.end()) atlases.push_back(atlas);
  }
  size_t used = first;
  for (int32_t atlas : atlases) {
    scratch_.clear();
    for (Emoticon& e : emoticons_)
      if (mng->GetAtlasIDBySpriteID(e.state.GetSpriteID()) == atlas) scratch_.push_back(EmoticonQuad(e));
    if (RichTextLayer* layer = LayerAt(used++)) layer->SetQuads(atlas, true, scratch_);
  }
  // Layers left over from a longer text draw nothing.
  scratch_.clear();
  // Also needed between frames: when the emoticons come to share fewer atlases, the layers no
  // longer used would keep showing old frames.
  for (size_t i = used; i < layers_.size(); ++i)
    if (RichTextLayer* layer = layers_[i].Get()) layer->SetQuads(0, false, scratch_);
}

void RichText::OnPopulateMesh(engine::ui::VertexHelper& vh) {
  EnsureLayout();
  if (!font || !font->valid()) return Text::OnPopulateMesh(vh);  // logs the missing font once
  for (const engine::ui::TextGlyph& g : layout_.glyphs) {
    // The corners run around the quad, and the texture coordinates are stored in the same order,
    // so the two must be changed together.
    const engine::ui::UIVertex q[4] = {{{g.x0, g.y0, 0}, g.color, g.uv[0]},
                                       {{g.x0, g.y1, 0}, g.color, g.uv[1]},
                                       {{g.x1, g.y1, 0}, g.color, g.uv[2]},
                                       {{g.x1, g.y0, 0}, g.color, g.uv[3]}};
    vh.AddQuad(q);
  }
  FillLayers();
}

Vec2 RichText::preferredSize() {
  if (!supportRichText) return Text::preferredSize();
  EnsureLayout();
  RectTransform* rt = rectTransform();
  if (!font || !font->valid() || !rt) return {0, 0};
  // The rectangle's size is part of the layout key, so a resize causes a new layout and with it a
  // new measurement.
  if (preferredFor_ == layouts_) return preferred_;
  // Width: one unwrapped line per paragraph; height: wrapped at the current width.
  engine::ui::TextLayoutInput in = Input({0, 0, rt->rect().width, 1e6f});
  in.text = markup_.display;
  for (const MarkupObject& o : markup_.objects) in.inlineBoxes.push_back({o.width, o.height});
  in.verticalOverflow = engine::ui::VerticalWrapMode::Overflow;
  in.horizontalOverflow = engine::ui::HorizontalWrapMode::Overflow;
  engine::ui::LayoutText(in, measure_);
  const float w = std::ceil(measure_.width);
  // The second pass restores the label's own wrap mode. A paragraph 300 wide in a wrapping label
  // 200 wide thus reports a width of 300, but the height of its wrapped lines.
  in.horizontalOverflow = horizontalOverflow;
  engine::ui::LayoutText(in, measure_);
  preferred_ = {w, std::ceil(measure_.height)};
  preferredFor_ = layouts_;
  return preferred_;
}

int RichText::linkCount() {
  EnsureLayout();
  return static_cast<int>(links_.size());
}

const RichText::Link* RichText::GetLink(int index) {
  EnsureLayout();
  return index >= 0 && index < static_cast<int>(links_.size()) ? &links_[static_cast<size_t>(index)] : nullptr;
}

// The slop widens a rectangle on all sides, so one from x 10 to 24 is hit from 8 to 26 inclusive.
// Where widened rectangles overlap, the earlier link wins.
int RichText::LinkAt(Vec2 local) {
  EnsureLayout();
  for (size_t i = 0; i < links_.size(); ++i)
    for (const Rect& r : links_[i].rects)
      if (local.x >= r.x - kLinkTouchSlop && local.x <= r.xMax() + kLinkTouchSlop && local.y >= r.y - kLinkTouchSlop &&
          local.y <= r.yMax() + kLinkTouchSlop)
        return static_cast<int>(i);
  return -1;
}

bool RichText::IsRaycastLocationValid(Vec2 local) const {
  if (!Text::IsRaycastLocationValid(local)) return false;
  // The cast is needed because a hit test may have to lay out first, which changes the cached
  // state of this const object. The base test runs before it, so points it rejects cost no layout.
  return const_cast<RichText*>(this)->LinkAt(local) >= 0;
}

// Returns true for any existing link, even when nobody listens. The script's slot runs before the
// C++ listeners.
bool RichText::ClickLink(int index) {
  const Link* link = GetLink(index);
  if (!link) return false;
  // Copies: a listener may change the text, and with it the links.
  const std::string payload = link->payload, shown = link->text;
  if (onLinkClick) onLinkClick(payload, shown);
  linkClicked.Invoke(payload, shown);
  return true;
}

void RichText::OnPointerClick(engine::ui::PointerEventData& e) {
  if (e.button != engine::ui::PointerButton::Left) return;
  Vec2 local;
  if (!engine::ui::ScreenPointToLocalPointInRectangle(rectTransform(), e.position, local)) return;
  // A click beside the links gives index -1, which GetLink answers with null, so nothing is
  // reported.
  ClickLink(LinkAt(local));
}

float RichText::CaretX(size_t sourceByte) {
  EnsureLayout();
  // Takes the first stop that comes from the wanted markup byte or a later one, so a caret within
  // markup that shows nothing stands at the next shown character. In plain "abc", byte 1 gives the
  // left edge of "b".
  for (const engine::ui::TextCaretStop& s : layout_.stops)
    if (markup_.SourceOf(s.byteIndex, text->size()) >= sourceByte) return s.x;
  if (!layout_.stops.empty()) return layout_.stops.back().x + layout_.stops.back().advance;
  // With no stops at all the caret goes where aligned text would start: for a rectangle at x -100
  // with width 200, a fraction of 0.5 puts it at 0.
  RectTransform* rt = rectTransform();
  const Rect r = rt ? rt->rect() : Rect{};
  return r.x + r.width * engine::ui::AnchorFractionX(alignment);
}

void RichText::Update() {
  if (emoticons_.empty()) return;
  const float delta = FrameDelta();
  bool changed = false;
  UISpriteGifManager& gifs = UISpriteGifManager::Instance();
  for (Emoticon& e : emoticons_) {
    // Looked up each frame: the table may have been replaced since.
    e.state.m_FrameInfo = gifs.GetSpriteGif(e.id);
    // A replaced table may have fewer frames than before: an emoticon on frame 5 of an animation
    // that now has 3 starts again at 0 rather than indexing past the end.
    if (e.state.m_FrameInfo && e.state.m_nCurFrame >= static_cast<int32_t>(e.state.m_FrameInfo->m_FrameInfo.size()))
      e.state.m_nCurFrame = 0;
    // `|=` calls Update for each emoticon; a short-circuiting `||` would stop advancing the rest
    // after the first change.
    changed |= e.state.Update(delta);
  }
  if (changed) FillEmoticonLayers(emoticonLayersFrom_);
}

void RichText::OnDestroy() {
  ReleaseAtlases();
  // Clearing both the slot and the listeners lets go of whatever they had bound, even if this
  // object's memory lives on for a while.
  onLinkClick = nullptr;
  linkClicked.Clear();
}

}  // namespace richtext
