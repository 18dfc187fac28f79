/*
 * Works out a UI node's rectangle from its parent's and keeps the node's local position in step
 * with its anchored position. Sizes come by recursion: rect() asks the parent's RectTransform for
 * its own rect and hands that to RectIn. The position is held twice, in the node and in anchored_,
 * and SyncIn decides which one wins by comparing the node with lastLocal_. Code here that moves
 * the node must therefore update lastLocal_ as well, or the move is taken for one made from
 * outside.
 */
#include "engine/ui/rect_transform.h"

#include <typeinfo>

#include "engine/node.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/layout.h"

namespace engine::ui {

RectTransform::~RectTransform() {
  // Cleared only while the node still points here, so a watcher installed by another object stays
  // in place.
  if (Node* n = node(); n && n->watcher() == this) n->SetWatcher(nullptr);
}

void RectTransform::NodeChanged() {
  changed_ = true;
  // Ancestors up to the first that already holds a change (its own
  // ancestors do too); a node the pass never watched ends the chain.
  holdsChange_ = true;
  for (Node* p = node() ? node()->parent() : nullptr; p; p = p->parent()) {
    auto* rt = dynamic_cast<RectTransform*>(p->watcher());
    if (!rt || rt->holdsChange_) break;
    rt->holdsChange_ = true;
  }
}

RectTransform* RectTransform::parentRect() const {
  Node* p = node() ? node()->parent() : nullptr;
  return p ? RectOf(p) : nullptr;
}

// With no RectTransform on the direct parent the anchors contribute nothing, and the size is just
// sizeDelta.
Rect RectTransform::ParentRectOrZero() const {
  RectTransform* p = parentRect();
  return p ? p->rect() : Rect{};
}

Vec2 RectTransform::size() const {
  const Rect r = rect();
  return {r.width, r.height};
}

Rect RectTransform::rect() const { return RectIn(ParentRectOrZero()); }

// Parent 800 wide, anchors 0 to 1, sizeDelta.x -20, pivot 0.5: the width is 800 * 1 - 20 = 780 and
// x runs from -390 to 390.
Rect RectTransform::RectIn(const Rect& pr) const {
  const Vec2 amin = anchorMin, amax = anchorMax, piv = pivot, delta = sizeDelta;
  const Vec2 s{pr.width * (amax.x - amin.x) + delta.x, pr.height * (amax.y - amin.y) + delta.y};
  return {-piv.x * s.x, -piv.y * s.y, s.x, s.y};
}

const NodeParts& RectTransform::parts() {
  Node* n = node();
  const size_t count = n->componentCount();
  const Component* last = count ? n->GetComponentAt(count - 1) : nullptr;
  // The cached count starts at the largest size_t, so the first call cannot match and does the
  // scan.
  if (count == parts_.count && last == parts_.last) return parts_;
  parts_ = NodeParts{};
  parts_.count = count;
  parts_.last = last;
  for (size_t i = 0; i < count; ++i) {
    Component* c = n->GetComponentAt(i);
    // The null tests let the first component of each kind win.
    if (!parts_.graphic) parts_.graphic = dynamic_cast<Graphic*>(c);
    if (!parts_.group) parts_.group = dynamic_cast<CanvasGroup*>(c);
    if (!parts_.mask) parts_.mask = dynamic_cast<Mask*>(c);
    if (!parts_.rectMask) parts_.rectMask = dynamic_cast<RectMask2D*>(c);
    if (!parts_.layout) parts_.layout = dynamic_cast<LayoutGroup*>(c);
    if (!parts_.element) parts_.element = dynamic_cast<LayoutElement*>(c);
    if (!parts_.fitter) parts_.fitter = dynamic_cast<ContentSizeFitter*>(c);
    if (!parts_.canvas) parts_.canvas = dynamic_cast<Canvas*>(c);
    if (dynamic_cast<BaseMeshEffect*>(c)) parts_.effects = true;
  }
  return parts_;
}

// Between split anchors the point lies at the pivot's fraction of the span. Parent x -400 and
// width 800, anchors 0.5 to 1, pivot 0.5: ax is 0.75 and the point is at x 200.
Vec2 RectTransform::AnchorReference(const Rect& parent) const {
  const Vec2 amin = anchorMin, amax = anchorMax, piv = pivot;
  const float ax = amin.x + (amax.x - amin.x) * piv.x;
  const float ay = amin.y + (amax.y - amin.y) * piv.y;
  return {parent.x + parent.width * ax, parent.y + parent.height * ay};
}

void RectTransform::Sync() {
  if (node()) SyncIn(ParentRectOrZero());
}

// Three cases, in this order: a pending anchored position is taken over and placed; a node moved
// since the last agreement rewrites anchored_; otherwise the node is placed again, which follows
// changes of anchors, pivot or parent. lastLocal_ starts as NaN, so without a pending value the
// first run adopts the node's own position.
void RectTransform::SyncIn(const Rect& parent) {
  const Vec3 lp = node()->localPosition();
  const Vec2 ref = AnchorReference(parent);
  if (!std::isnan(pendingAnchoredPosition->x)) {
    anchored_ = pendingAnchoredPosition;
    pendingAnchoredPosition = {NAN, NAN};
  } else if (!(lp == lastLocal_)) {
    // Moved by code that knows nothing of anchors: the position wins.
    anchored_ = {lp.x - ref.x, lp.y - ref.y};
    lastLocal_ = lp;
    return;
  }
  const Vec3 want{ref.x + anchored_.x, ref.y + anchored_.y, lp.z};
  // Writing only on a difference keeps a settled node from being marked changed on every pass.
  if (!(want == lp)) node()->SetLocalPosition(want);
  lastLocal_ = want;
}

// Although const, this may move the node or take over a move made directly on it.
Vec2 RectTransform::anchoredPosition() const {
  const_cast<RectTransform*>(this)->Sync();
  return anchored_;
}

void RectTransform::SetAnchoredPosition(Vec2 p) {
  // NaN never equals itself: only a pending position is cleared (and told).
  if (!std::isnan(pendingAnchoredPosition->x)) pendingAnchoredPosition = {NAN, NAN};
  anchored_ = p;
  const Vec2 ref = AnchorReference(ParentRectOrZero());
  const Vec3 lp = node()->localPosition();
  // Recorded so that the next SyncIn sees the node where it expects it and keeps anchored_.
  lastLocal_ = {ref.x + p.x, ref.y + p.y, lp.z};
  node()->SetLocalPosition(lastLocal_);
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float s) {
  const Rect pr = ParentRectOrZero();
  Vec2 delta = sizeDelta;
  // Parent 800 wide, anchors 0.25 to 0.75, wanted width 500: the anchors give 400, so delta.x
  // becomes 100.
  if (axis == Axis::Horizontal) delta.x = s - pr.width * (anchorMax->x - anchorMin->x);
  else delta.y = s - pr.height * (anchorMax->y - anchorMin->y);
  sizeDelta = delta;
}

void RectTransform::SetInsetAndSizeFromParentEdge(Edge edge, float inset, float s) {
  const bool horizontal = edge == Edge::Left || edge == Edge::Right;
  const bool far = edge == Edge::Right || edge == Edge::Top;
  const float a = far ? 1.0f : 0.0f;
  // Read before the anchors change, so a direct move of the node is still measured from the old
  // reference point. The other axis keeps this value.
  const Vec2 keep = anchoredPosition();
  Vec2 amin = anchorMin, amax = anchorMax, delta = sizeDelta;
  (horizontal ? amin.x : amin.y) = a;
  (horizontal ? amax.x : amax.y) = a;
  (horizontal ? delta.x : delta.y) = s;
  anchorMin = amin;
  anchorMax = amax;
  sizeDelta = delta;
  Vec2 ap = keep;
  const float piv = horizontal ? pivot->x : pivot->y;
  // The offset runs from the edge to the pivot. Right edge, inset 10, size 100, pivot 0.5: -10 -
  // 50 = -60.
  const float offset = far ? -inset - s * (1 - piv) : inset + s * piv;
  (horizontal ? ap.x : ap.y) = offset;
  SetAnchoredPosition(ap);
}

void RectTransform::SetPivotKeepingRect(Vec2 p) {
  // Size and anchored position are read before the pivot is written, because anchoredPosition()
  // syncs against the current pivot.
  const Vec2 s = size();
  const Vec2 ap = anchoredPosition();
  const Vec2 old = pivot;
  pivot = p;
  SetAnchoredPosition({ap.x + (p.x - old.x) * s.x, ap.y + (p.y - old.y) * s.y});
}

void RectTransform::Stretch() {
  anchorMin = {0, 0};
  anchorMax = {1, 1};
  sizeDelta = {0, 0};
  SetAnchoredPosition({0, 0});
}

void RectTransform::GetLocalCorners(Vec3 out[4]) const {
  const Rect r = rect();
  out[0] = {r.xMin(), r.yMin(), 0};
  out[1] = {r.xMin(), r.yMax(), 0};
  out[2] = {r.xMax(), r.yMax(), 0};
  out[3] = {r.xMax(), r.yMin(), 0};
}

Matrix4x4 RectTransform::localToWorld() const {
  // Anchored positions first settle top-down (a template's may still be pending).
  Node* chain[64];
  int depth = 0;
  for (Node* n = node(); n && depth < 64; n = n->parent()) chain[depth++] = n;
  // Walks from the outermost collected ancestor down to this node, so this const method can move
  // nodes.
  for (int i = depth; i-- > 0;)
    if (auto* rt = chain[i]->GetComponent<RectTransform>()) rt->Sync();
  Matrix4x4 m = Matrix4x4::Identity();
  // Each parent multiplies from the left, so a point passes through this node's transform first
  // and the root's last.
  for (const Node* n = node(); n; n = n->parent())
    m = Matrix4x4::TRS(n->localPosition(), n->localRotation(), n->localScale()) * m;
  return m;
}

void RectTransform::GetWorldCorners(Vec3 out[4]) const {
  GetLocalCorners(out);
  const Matrix4x4 m = localToWorld();
  for (int i = 0; i < 4; ++i) out[i] = m.MultiplyPoint3x4(out[i]);
}

// Needs a node. The final true sets valid, so a snapshot never equals a default Seen.
RectTransform::Seen RectTransform::Current() const {
  const Node* n = node();
  return {anchorMin, anchorMax, pivot, sizeDelta, n->localPosition(), n->localScale(), n->localRotation(), true};
}

RectTransform* RectOf(const Node* node) {
  // The type is final: comparing the exact type replaces a dynamic cast.
  for (size_t i = 0, n = node->componentCount(); i < n; ++i) {
    Component* c = node->GetComponentAt(i);
    // A component waiting to be destroyed is passed over, so a replacement added after it is
    // found.
    if (typeid(*c) == typeid(RectTransform) && !c->destroyPending()) return static_cast<RectTransform*>(c);
  }
  return nullptr;
}

RectTransform* EnsureRectTransform(Node* node) {
  if (!node) return nullptr;
  if (auto* rt = node->GetComponent<RectTransform>()) return rt;
  return node->AddComponent<RectTransform>();
}

}  // namespace engine::ui
