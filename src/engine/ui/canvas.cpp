/*
 * Turns trees of UI nodes into triangle batches for the screen and finds which graphic lies under
 * a point. DrawAll first calls ForceUpdateCanvases, which runs Update on the live canvases,
 * parents before children, and then draws them in sorting order. Update places a root canvas,
 * walks its nodes into the parallel arrays placed_ and items_, and rebuilds targets_ and batches_
 * when the walk reports a change. Raycasts read what that last pass stored, so an update has to
 * come before a hit test. Records kept on each RectTransform let the walk step over a subtree
 * whose inputs are the same as last time.
 */
#include "engine/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/fonts/font.h"
#include "engine/node.h"
#include "engine/player.h"
#include "engine/render/camera.h"
#include "engine/render/frame_renderer.h"
#include "engine/render/render_device.h"
#include "engine/render/scene_query.h"
#include "engine/render/texture.h"
#include "engine/ui/graphic.h"
#include "engine/ui/layout.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/sorting_layers.h"

namespace engine::ui {
namespace {

Matrix4x4 LocalTRS(const Node* n) { return Matrix4x4::TRS(n->localPosition(), n->localRotation(), n->localScale()); }

// Tints are clamped to 0..1, so a channel can only get darker and the added 0.5 rounds without
// overflow: 255 at tint 1 gives 255.5, stored as 255. Alpha and tint.a are multiplied before the
// clamp, so 2 and 0.5 make 1.
Rgba32 Scale(Rgba32 c, float alpha, ColorF tint) {
  auto ch = [](uint8_t v, float t) { return static_cast<uint8_t>(v * std::clamp(t, 0.0f, 1.0f) + 0.5f); };
  return {ch(c.r, tint.r), ch(c.g, tint.g), ch(c.b, tint.b), ch(c.a, tint.a * alpha)};
}

// Scratch of the draw pass, reused across frames.
std::vector<Canvas*>& CanvasScratch() {
  thread_local std::vector<Canvas*> list;
  return list;
}

// The enabled canvases on active nodes: they enter and leave with their
// enable notices, so a frame finds them without walking the scene.
std::vector<Canvas*>& LiveCanvases() {
  static std::vector<Canvas*> list;
  return list;
}

// Counts ancestors, so a node without a parent has depth 0. The sorts below call it for each
// comparison, and each call climbs the whole parent chain.
int Depth(const Node* n) {
  int d = 0;
  for (const Node* p = n->parent(); p; p = p->parent()) ++d;
  return d;
}

}  // namespace

struct Canvas::WalkState {
  bool visitAll = false;      // no subtree may be stepped over
  // The next free slot in placed_ and items_; after the walk it equals the number of graphics
  // found.
  size_t placedIndex = 0;
  bool changed = false;       // something to draw moved or changed
  bool itemsChanged = false;  // the list of graphics, their clips or targets changed
};

// The search keeps a canvas from entering twice, which would update and draw it twice in a frame.
void Canvas::OnEnable() {
  auto& live = LiveCanvases();
  if (std::find(live.begin(), live.end(), this) == live.end()) live.push_back(this);
}

void Canvas::OnDisable() { std::erase(LiveCanvases(), this); }

// Only enabled canvases above count. Disabling the parent canvas therefore turns a nested one into
// a root, and its next Update places it on the screen.
bool Canvas::isRootCanvas() const {
  for (Node* p = node()->parent(); p; p = p->parent())
    if (Canvas* c = p->GetComponent<Canvas>(); c && c->enabled()) return false;
  return true;
}

// Overwrites the result at each enabled canvas on the way up, so the outermost one wins; with none
// above, the canvas itself is returned.
Canvas* Canvas::rootCanvas() const {
  Canvas* root = const_cast<Canvas*>(this);
  for (Node* p = node()->parent(); p; p = p->parent())
    if (Canvas* c = p->GetComponent<Canvas>(); c && c->enabled()) root = c;
  return root;
}

// Asks the nearest enabled canvas above, which may ask its own parent in turn, until a root or an
// overriding canvas answers with its own layer.
int Canvas::sortingLayerID() const {
  if (!isRootCanvas() && !overrideSorting) {
    for (Node* p = node()->parent(); p; p = p->parent())
      if (Canvas* c = p->GetComponent<Canvas>(); c && c->enabled()) return c->sortingLayerID();
  }
  return SortingLayerValue(sortingLayerName);
}

// Climbs by the same rule as sortingLayerID. The two must stay alike, or layer and order could
// come from different canvases.
int Canvas::renderOrder() const {
  if (!isRootCanvas() && !overrideSorting) {
    for (Node* p = node()->parent(); p; p = p->parent())
      if (Canvas* c = p->GetComponent<Canvas>(); c && c->enabled()) return c->renderOrder();
  }
  return sortingOrder;
}

// Mode and camera come from the root canvas, the screen size from this one. Without an active
// camera the view matrix is the identity, so world units are screen pixels.
Projection Canvas::CurrentProjection() const {
  const Canvas* root = rootCanvas();
  Camera* cam = root->worldCamera.Get();
  if (root->renderMode == RenderMode::ScreenSpaceCamera && cam && cam->isActiveAndEnabled())
    return cam->ProjectionFor(static_cast<float>(screenW_), static_cast<float>(screenH_));
  Projection p = Projection::PixelSpace(static_cast<float>(screenW_), static_cast<float>(screenH_));
  p.worldToView = Matrix4x4::Identity();
  return p;
}

Vec2 Canvas::WorldToScreen(Vec3 world) const {
  const Vec3 s = projection_.ViewToScreen(projection_.WorldToView(world));
  return {s.x, s.y};
}

Vec3 Canvas::ScreenToWorld(Vec2 screen) const {
  const Canvas* root = rootCanvas();
  Camera* cam = root->worldCamera.Get();
  if (root->renderMode == RenderMode::ScreenSpaceCamera && cam && cam->isActiveAndEnabled()) {
    // The plane distance serves as the depth of the point in view space; the camera's rotation and
    // position then carry it into the world.
    const Vec3 view = projection_.ScreenToView({screen.x, screen.y, root->planeDistance});
    const Node* cn = cam->node();
    return cn->position() + cn->rotation().Rotate(view);
  }
  return {screen.x, screen.y, 0};
}

// Sets the root's anchors, size, position, rotation and scale on each update, so values written to
// them elsewhere do not last. The size is divided by the scale that the node then applies:
// 1920x1080 at scale 1.5 gives a 1280x720 rectangle that still fills the screen.
void Canvas::PlaceRoot(int w, int h) {
  RectTransform* rt = EnsureRectTransform(node());
  // An enabled scaler overwrites scaleFactor; without one the canvas keeps the value it was given.
  if (auto* scaler = node()->GetComponent<CanvasScaler>(); scaler && scaler->enabled())
    scaleFactor = scaler->ScaleFor(static_cast<float>(w), static_cast<float>(h));
  const float s = scaleFactor > 0 ? scaleFactor : 1;
  rt->anchorMin = rt->anchorMax = rt->pivot = {0.5f, 0.5f};
  rt->sizeDelta = {static_cast<float>(w) / s, static_cast<float>(h) / s};
  Camera* cam = worldCamera.Get();
  if (renderMode == RenderMode::ScreenSpaceCamera && cam && cam->isActiveAndEnabled()) {
    const Node* cn = cam->node();
    // Height of the camera's view at the plane: a 90 degree field of view at distance 100 sees 2 *
    // 100 * tan(45 degrees) = 200 world units.
    float worldHeight = cam->orthographic
                            ? 2 * cam->orthographicSize
                            : 2 * planeDistance * std::tan(cam->fieldOfView * 0.5f * 3.14159265358979f / 180.0f);
    // World size of one canvas unit. With a view 200 high, 1000 screen pixels and scale 1 it is
    // 0.2, so the 1000 unit rectangle fills the view.
    const float unit = worldHeight / static_cast<float>(h) * s;
    node()->SetPosition(cn->position() + cn->forward() * planeDistance);
    node()->SetRotation(cn->rotation());
    node()->SetLocalScale({unit, unit, unit});
  } else {
    // The pivot is the centre, so half the screen size puts the bottom-left corner at the world
    // origin, where pixel coordinates start.
    node()->SetLocalPosition({static_cast<float>(w) * 0.5f, static_cast<float>(h) * 0.5f, 0});
    node()->SetLocalRotation(Quat::Identity());
    node()->SetLocalScale({s, s, 1});
  }
}

void Canvas::Update(int w, int h) {
  const bool sizeChanged = w != screenW_ || h != screenH_;
  screenW_ = w;
  screenH_ = h;
  if (isRootCanvas()) PlaceRoot(w, h);
  // Reads the screen size stored above, and Walk maps every corner and vertex through it, so it
  // belongs between the two.
  projection_ = CurrentProjection();
  WalkState st;
  st.changed = sizeChanged;
  Node* parent = node()->parent();
  Matrix4x4 parentWorld = Matrix4x4::Identity();
  Rect parentRect;
  if (parent) {
    if (auto* prt = parent->GetComponent<RectTransform>()) {
      parentWorld = prt->localToWorld();
      parentRect = prt->rect();
    } else {
      // Climbs from the nearest parent outwards and multiplies each on the left, which leaves the
      // outermost transform applied last.
      for (const Node* p = parent; p; p = p->parent()) parentWorld = LocalTRS(p) * parentWorld;
    }
  }
  // The screen, the camera or what the canvas hangs under moved it whole;
  // otherwise only subtrees told of a change are walked.
  const bool placedElsewhere = sizeChanged || renderMode == RenderMode::ScreenSpaceCamera ||
                               renderMode != walkedMode_ || !(parentWorld == walkedParentWorld_) ||
                               !(parentRect == walkedParentRect_);
  walkedMode_ = renderMode;
  walkedParentWorld_ = parentWorld;
  walkedParentRect_ = parentRect;
  st.visitAll = placedElsewhere || OutsideStateChanged();
  if (st.visitAll) {
    // A full visit notes these again for the graphics it reaches, which drops the ones that are
    // gone. A partial walk must keep the lists, because the subtrees it steps over note nothing.
    polled_.clear();
    fonts_.clear();
  }
  Walk(node(), parentWorld, parentRect, placedElsewhere, WalkFrame{1, true, true, ScreenRect{}}, st);
  // Walk grows the arrays as needed, so a difference means fewer graphics than before: with 5
  // slots and 3 placed, the last two are cut off.
  if (placed_.size() != st.placedIndex) {
    ++itemsVersion_;
    placed_.resize(st.placedIndex);
    items_.resize(st.placedIndex);
    st.changed = st.itemsChanged = true;
  }
  if (st.itemsChanged) {
    // Each target is cut to its clip, so a point outside a mask is rejected without any matrix
    // work.
    targets_.clear();
    for (size_t i = 0; i < items_.size(); ++i)
      if (items_[i].raycastable)
        targets_.push_back({items_[i].screenBounds.Intersect(items_[i].clip), static_cast<int>(i)});
  }
  if (st.changed || st.itemsChanged) RebuildBatches();
}

// Visits depth first, a parent before its children and siblings in order, so slot order is drawing
// order and later items lie on top.
void Canvas::Walk(Node* n, const Matrix4x4& parentWorld, const Rect& parentRect, bool parentMoved, WalkFrame frame,
                  WalkState& st) {
  if (!n->activeSelf()) return;
  RectTransform* rt = RectOf(n);
  if (!rt) return;  // a node without a rectangle ends the UI below it
  const NodeParts& parts = rt->parts();
  if (n != node() && parts.canvas && parts.canvas->enabled()) return;  // a nested canvas draws itself

  if (n->watcher() != rt) n->SetWatcher(rt);
  RectTransform::Walked& walked = rt->walked;
  // Everything handed down equals the last visit and no change is held, so the graphics still sit
  // in their old slots. The index only moves past them: 4 graphics starting at slot 10 continue at
  // 14.
  if (!st.visitAll && !parentMoved && !rt->holdsChange() && walked.canvas == this &&
      walked.itemsVersion == itemsVersion_ && walked.first == st.placedIndex && walked.alpha == frame.alpha &&
      walked.interactable == frame.interactable && walked.blocks == frame.blocks && walked.clip == frame.clip &&
      walked.parentRect == parentRect) {
    st.placedIndex += walked.count;
    return;
  }
  // Has to be read before TakeMarks takes the marks away.
  const bool told = rt->changed();  // e.g. a new parent with the same local transform
  rt->TakeMarks();
  const size_t first = st.placedIndex;
  // Groups and masks alter the frame below; the record at the end needs the values as they came
  // in, since the next pass compares those.
  const WalkFrame entry = frame;

  // Layout runs before the rectangle is read, so sizes it sets count in this same pass.
  RunLayoutControllers(n);
  rt->SyncIn(parentRect);
  const RectTransform::Seen now = rt->Current();
  // Also handed to the children as parentMoved, so a new world matrix here recomputes those of the
  // whole subtree.
  const bool moved = parentMoved || told || !(now == rt->seen);
  if (moved) {
    rt->world = parentWorld * LocalTRS(n);
    rt->seen = now;
  }
  rt->cachedRect = rt->RectIn(parentRect);
  const Matrix4x4& world = rt->world;

  if (CanvasGroup* group = parts.group; group && group->enabled()) {
    // Drops the alpha and flags gathered from above but keeps the clip: masks still apply to a
    // group that ignores its parents.
    if (group->ignoreParentGroups) frame = WalkFrame{1, true, true, frame.clip};
    // Alphas multiply down the tree, so 0.5 inside 0.5 gives 0.25, while one false flag switches
    // off everything below it.
    frame.alpha *= std::clamp(group->alpha.value(), 0.0f, 1.0f);
    frame.interactable = frame.interactable && group->interactable;
    frame.blocks = frame.blocks && group->blocksRaycasts;
  }

  Graphic* g = parts.graphic;
  Mask* mask = parts.mask;
  const bool masks = (mask && mask->enabled()) || (parts.rectMask && parts.rectMask->enabled());
  // The upright box around the four projected corners. It starts inside out so that the first
  // corner sets all sides; for a rotated rectangle it is larger than the shape.
  auto screenBounds = [&] {
    Vec3 corners[4];
    rt->GetLocalCorners(corners);
    ScreenRect b{1e30f, 1e30f, -1e30f, -1e30f};
    for (Vec3 c : corners) {
      const Vec2 s = WorldToScreen(world.MultiplyPoint3x4(c));
      b.xMin = std::min(b.xMin, s.x);
      b.yMin = std::min(b.yMin, s.y);
      b.xMax = std::max(b.xMax, s.x);
      b.yMax = std::max(b.yMax, s.y);
    }
    return b;
  };
  ScreenRect bounds;
  bool haveBounds = false;
  if (g && g->isActiveAndEnabled() && !g->destroyPending()) {
    const bool rebuilt = g->RebuildIfNeeded(rt->cachedRect, parts.effects);
    NoteOutsideState(*g);
    // The slot is added before the reference is taken. placed_ can grow again only in the child
    // walks, after the last use of p.
    if (st.placedIndex >= placed_.size()) placed_.emplace_back();
    Placed& p = placed_[st.placedIndex++];
    // A hidden mask graphic keeps its slot and bounds for clipping and raycasts but gets no
    // indices, so RebuildBatches passes over it.
    const bool hidden = mask && mask->enabled() && !mask->showMaskGraphic;
    bool placedNow = false;
    if (!(p.graphic == g->ref())) ++itemsVersion_;  // the item changes hands: records before it are stale
    // The stored screen vertices depend on mesh, matrix, alpha and tint, and are made again when
    // one of them differs.
    if (rebuilt || moved || !(p.graphic == g->ref()) || p.alpha != frame.alpha || !(p.tint == g->tint)) {
      p.graphic = g->ref();
      p.world = world;
      p.alpha = frame.alpha;
      p.tint = g->tint;
      p.indices = g->mesh().indices;
      if (hidden) p.indices.clear();
      p.worldToLocal = AffineInverse(world);
      p.bounds = screenBounds();
      ToScreen(*g, world, frame.alpha, p.verts);
      st.changed = true;
      placedNow = true;
    }
    bounds = p.bounds;
    haveBounds = true;
    // The item of the last pass stays when nothing of it changed.
    const size_t index = st.placedIndex - 1;
    if (index >= items_.size()) items_.emplace_back();
    CanvasItem& item = items_[index];
    const bool raycastable = g->raycastTarget && frame.blocks;
    // A changed clip or flag alone refreshes the item and leaves the screen vertices as they are.
    if (placedNow || item.graphic != g || !(item.clip == frame.clip) || item.raycastable != raycastable ||
        item.interactable != frame.interactable) {
      item.graphic = g;
      item.clip = frame.clip;
      item.raycastable = raycastable;
      item.interactable = frame.interactable;
      item.worldToLocal = p.worldToLocal;
      item.screenBounds = p.bounds;
      item.axisAligned = world.m[0][1] == 0 && world.m[1][0] == 0 && projection_.mode == Projection::Mode::Pixels;
      st.itemsChanged = true;
    }
  }
  // Comes after the item took its clip, so a mask limits its children and not its own graphic.
  // Nested masks narrow each other.
  if (masks) frame.clip = frame.clip.Intersect(haveBounds ? bounds : screenBounds());

  const Rect self = rt->cachedRect;
  for (size_t i = 0; i < n->childCount(); ++i) Walk(n->GetChild(i), world, self, moved, frame, st);
  // Written after the children, so the count covers the whole subtree. If a later sibling raises
  // the version in this pass, the record no longer matches and the subtree is visited once more
  // next time.
  walked = {this, itemsVersion_, first, st.placedIndex - first, entry.alpha, entry.interactable,
            entry.blocks, entry.clip, parentRect};
}

// Returns true only for a rebuilt font atlas, since the list does not say which graphics use the
// font and all must be visited. A polled graphic instead marks its own node, so the walk can go to
// it alone.
bool Canvas::OutsideStateChanged() {
  bool changed = false;
  for (const FontSeen& f : fonts_) changed = changed || f.font->atlasRebuildCount() != f.rebuilds;
  for (const Handle<Graphic>& h : polled_) {
    Graphic* g = h.Get();
    if (g && g->OutsideStateChanged()) g->node()->NotifyChanged();
  }
  return changed;
}

// The first count noted for a font stays. If a later graphic in the same walk rebuilds the atlas,
// the counts differ at the next update and force a full visit.
void Canvas::NoteOutsideState(Graphic& g) {
  if (g.PollsOutsideState() && std::find(polled_.begin(), polled_.end(), Handle<Graphic>(&g)) == polled_.end())
    polled_.emplace_back(&g);
  if (std::shared_ptr<Font> font = g.atlasFont()) {
    auto same = [&](const FontSeen& f) { return f.font == font; };
    if (std::find_if(fonts_.begin(), fonts_.end(), same) == fonts_.end())
      fonts_.push_back({font, font->atlasRebuildCount()});
  }
}

// Goes backwards because later items are drawn on top. The world point is worked out at the first
// rectangle hit, so a miss costs only rectangle tests. The result indexes items_, not targets_.
int Canvas::RaycastTop(Vec2 screen) const {
  Vec3 world{};
  bool worldKnown = false;
  for (size_t i = targets_.size(); i-- > 0;) {
    if (!targets_[i].rect.Contains(screen)) continue;
    const CanvasItem& item = items_[static_cast<size_t>(targets_[i].item)];
    if (!worldKnown) {
      world = ScreenToWorld(screen);
      worldKnown = true;
    }
    const Vec3 local = item.worldToLocal.MultiplyPoint3x4(world);
    if (item.graphic->IsRaycastLocationValid({local.x, local.y})) return targets_[i].item;
  }
  return -1;
}

void Canvas::RaycastAll(Vec2 screen, std::vector<int>& out) const {
  out.clear();
  Vec3 world = ScreenToWorld(screen);
  for (size_t i = targets_.size(); i-- > 0;) {
    if (!targets_[i].rect.Contains(screen)) continue;
    const CanvasItem& item = items_[static_cast<size_t>(targets_[i].item)];
    const Vec3 local = item.worldToLocal.MultiplyPoint3x4(world);
    if (item.graphic->IsRaycastLocationValid({local.x, local.y})) out.push_back(targets_[i].item);
  }
}

void Canvas::ToScreen(const Graphic& g, const Matrix4x4& world, float alpha, std::vector<ScreenVertex>& out) const {
  const VertexHelper& vh = g.mesh();
  out.resize(vh.verts.size());
  const float h = static_cast<float>(screenH_);
  for (size_t i = 0; i < vh.verts.size(); ++i) {
    const UIVertex& v = vh.verts[i];
    const Vec2 s = WorldToScreen(world.MultiplyPoint3x4(v.position));
    // Flips y from a bottom-left to a top-left origin: on a screen 1080 high, 1000 becomes 80.
    out[i] = {s.x, h - s.y, Scale(v.color, alpha, g.tint), v.uv.x, v.uv.y};
  }
}

// Relies on placed_ and items_ holding the same graphic in the same slot.
void Canvas::RebuildBatches() {
  ++batchRebuilds_;
  batches_.clear();
  vertices_.clear();
  indices_.clear();
  for (size_t i = 0; i < items_.size(); ++i) {
    const Placed& p = placed_[i];
    const CanvasItem& item = items_[i];
    if (p.indices.empty()) continue;
    if (!item.clip.unbounded() && !item.clip.Overlaps(item.screenBounds) && item.graphic->rectTransform()) continue;
    std::shared_ptr<Texture2D> tex = item.graphic->texture();
    // Only neighbours in drawing order are joined. Textures A, A, B, A give three batches, because
    // moving the last A forward would draw it beneath B.
    if (batches_.empty() || batches_.back().texture != tex.get() || !(batches_.back().clip == item.clip))
      batches_.push_back({tex.get(), tex, item.clip, indices_.size(), 0});
    // Mesh indices start at 0 for each graphic, so they are shifted past the vertices already
    // stored: after a quad of 4, index 0 becomes 4.
    const int base = static_cast<int>(vertices_.size());
    vertices_.insert(vertices_.end(), p.verts.begin(), p.verts.end());
    for (int idx : p.indices) indices_.push_back(base + idx);
    batches_.back().count = indices_.size() - batches_.back().first;
  }
}

void Canvas::Draw(RenderDevice& dev) const {
  const float h = static_cast<float>(screenH_);
  for (const Batch& b : batches_) {
    if (b.count == 0) continue;
    if (b.clip.unbounded()) {
      dev.ResetClipRect();
    } else {
      // Rounds outwards so partly covered edge pixels are kept: 10.4 to 20.2 becomes 10 to 21, a
      // width of 11. The flip of y makes yMax the top edge.
      const int x0 = static_cast<int>(std::floor(b.clip.xMin)), x1 = static_cast<int>(std::ceil(b.clip.xMax));
      const int top = static_cast<int>(std::floor(h - b.clip.yMax)), bottom = static_cast<int>(std::ceil(h - b.clip.yMin));
      if (x1 <= x0 || bottom <= top) continue;
      dev.SetClipRect(x0, top, x1 - x0, bottom - top);
    }
    dev.DrawGeometry(b.texture, vertices_.data(), static_cast<int>(vertices_.size()), indices_.data() + b.first,
                     static_cast<int>(b.count));
  }
  // Leaves no clip behind for whatever is drawn next.
  dev.ResetClipRect();
}

void Canvas::ForceUpdateCanvases() {
  Player* player = Player::Current();
  if (!player) return;
  std::vector<Canvas*>& canvases = CanvasScratch();
  // Works on a copy, since an enable or disable notice during an update would change the live list
  // under the loop.
  canvases.assign(LiveCanvases().begin(), LiveCanvases().end());
  // Parents first (by depth, an insertion sort that never allocates), so
  // nested canvases see their parent's layout.
  for (size_t i = 1; i < canvases.size(); ++i)
    for (size_t j = i; j > 0 && Depth(canvases[j]->node()) < Depth(canvases[j - 1]->node()); --j)
      std::swap(canvases[j], canvases[j - 1]);
  const int w = player->screenWidth(), h = player->screenHeight();
  for (Canvas* c : canvases)
    if (!c->destroyPending() && c->node()->activeInHierarchy()) c->Update(w, h);
}

void Canvas::DrawAll(RenderDevice& device) {
  ForceUpdateCanvases();
  // The same scratch list the update just used; SortedCanvases refills it in drawing order.
  std::vector<Canvas*>& canvases = CanvasScratch();
  SortedCanvases(canvases);
  for (const Canvas* c : canvases) c->Draw(device);
}

// Sorts twice: by depth, then by layer and order. The second sort keeps ties in place, so a nested
// canvas that inherits its parent's keys still draws after it.
void Canvas::SortedCanvases(std::vector<Canvas*>& canvases) {
  canvases.assign(LiveCanvases().begin(), LiveCanvases().end());
  std::erase_if(canvases, [](Canvas* c) { return c->destroyPending() || !c->node()->activeInHierarchy(); });
  // Scene order between canvases of one sorting position: parents first.
  for (size_t i = 1; i < canvases.size(); ++i)
    for (size_t j = i; j > 0 && Depth(canvases[j]->node()) < Depth(canvases[j - 1]->node()); --j)
      std::swap(canvases[j], canvases[j - 1]);
  // Insertion sort: stable, and unlike std::stable_sort it never allocates.
  auto before = [](const Canvas* a, const Canvas* b) {
    const int la = a->sortingLayerID(), lb = b->sortingLayerID();
    return la != lb ? la < lb : a->renderOrder() < b->renderOrder();
  };
  for (size_t i = 1; i < canvases.size(); ++i)
    for (size_t j = i; j > 0 && before(canvases[j], canvases[j - 1]); --j) std::swap(canvases[j], canvases[j - 1]);
}

// Sizes or factors of zero or less count as 1, which avoids a division by zero. For 1920x720
// against 1280x720 the ratios are 1.5 and 1: Expand takes 1, so the whole reference area fits, and
// Shrink takes 1.5.
float CanvasScaler::ScaleFor(float w, float h) const {
  if (uiScaleMode == ScaleMode::ConstantPixelSize) return scaleFactor > 0 ? scaleFactor : 1;
  const float rw = referenceResolution.x > 0 ? referenceResolution.x : 1;
  const float rh = referenceResolution.y > 0 ? referenceResolution.y : 1;
  switch (screenMatchMode) {
    case ScreenMatchMode::Expand: return std::min(w / rw, h / rh);
    case ScreenMatchMode::Shrink: return std::max(w / rw, h / rh);
    case ScreenMatchMode::MatchWidthOrHeight: break;
  }
  // Blend in log space so that doubling one axis and halving the other cancel.
  const float m = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
  // Ratios of 2 and 0.5 have logs 1 and -1; halfway between is 0, a scale of 1, where a plain
  // average would give 1.25.
  const float logW = std::log2(w / rw), logH = std::log2(h / rh);
  return std::pow(2.0f, logW + (logH - logW) * m);
}

}  // namespace engine::ui
