/*
 * Eases a scroll view toward evenly spaced stops and reports the page to its listeners. The item
 * counts produce a table of normalized stop positions; dragging or a call to MoveToIndex picks one
 * as the target, and Update closes the gap frame by frame while no drag is in progress. Both
 * counts must be set before MoveToIndex can leave page 0.
 */
#include "ui/scroll_page.h"

#include <algorithm>
#include <cmath>

#include "engine/node.h"
#include "engine/player.h"
#include "engine/ui/scroll_rect.h"

void ScrollPage::Init() {
  _srect = node()->GetComponent<engine::ui::ScrollRect>();
  UpdateListPageValue();
}

void ScrollPage::OnDestroy() {
  OnCenterChange = nullptr;
  OnPageChange = nullptr;
  OnBeginDragEvent = nullptr;
  OnEndDragEvent = nullptr;
}

void ScrollPage::SetTotalItemCnt(int n) {
  _totalItemCnt = n;
  UpdateListPageValue();
}

void ScrollPage::SetPerPageItemCount(int n) {
  _perPageItemCnt = n;
  UpdateListPageValue();
}

void ScrollPage::UpdateListPageValue() {
  // Stop 0 is present even without counts, so lookups in the table have an entry to return.
  _listPageValue.assign(1, 0.0f);
  if (_perPageItemCnt == 0) return;
  // This is the index of the last page, not the number of pages: 12 items at 4 per page give 2,
  // with stops at 0, 0.5 and 1.
  _pageIndex = static_cast<float>(std::max(_totalItemCnt / _perPageItemCnt - 1, 0));
  if (_totalItemCnt == 0 || _pageIndex <= 0) return;
  for (int c = 1; c <= static_cast<int>(_pageIndex); ++c) _listPageValue.push_back(static_cast<float>(c) / _pageIndex);
}

float ScrollPage::Position() const {
  engine::ui::ScrollRect* sr = _srect.Get();
  if (!sr) return 0;
  return IsVertical ? sr->verticalNormalizedPosition() : sr->horizontalNormalizedPosition();
}

void ScrollPage::SetPosition(float v) {
  engine::ui::ScrollRect* sr = _srect.Get();
  if (!sr) return;
  IsVertical ? sr->SetVerticalNormalizedPosition(v) : sr->SetHorizontalNormalizedPosition(v);
}

void ScrollPage::Update() {
  if (_isDrag || !_srect) return;
  const engine::Player* p = engine::Player::Current();
  const float dt = p ? p->time().deltaTime : 0;
  const float now = Position();
  // The limit of 1 makes a long frame land on the stop instead of passing it. At a Smooting of 5,
  // a frame of 0.02 s covers a tenth of the gap.
  const float t = std::clamp(dt * Smooting, 0.0f, 1.0f);
  if (std::fabs(now - _targetPos) > 1e-5f) SetPosition(now + (_targetPos - now) * t);
}

void ScrollPage::CalculateIndex() {
  const float now = Position();
  size_t best = 0;
  for (size_t i = 1; i < _listPageValue.size(); ++i)
    if (std::fabs(_listPageValue[i] - now) < std::fabs(_listPageValue[best] - now)) best = i;
  _nowindex = static_cast<float>(best);
  _targetPos = _listPageValue[best];
}

void ScrollPage::OnBeginDrag(engine::ui::PointerEventData&) {
  _isDrag = true;
  if (OnBeginDragEvent) OnBeginDragEvent();
}

void ScrollPage::OnDrag(engine::ui::PointerEventData&) {
  if (!OnCenterChange) return;
  CalculateIndex();
  OnCenterChange(CurIndex());
}

void ScrollPage::OnEndDrag(engine::ui::PointerEventData&) {
  _isDrag = false;
  CalculateIndex();
  if (OnPageChange) OnPageChange(CurIndex());
  if (OnEndDragEvent) OnEndDragEvent();
}

void ScrollPage::MoveToIndex(int page) {
  _nowindex = std::clamp(static_cast<float>(page), 0.0f, _pageIndex);
  if (OnPageChange) OnPageChange(CurIndex());
  // A per-page count of 0 cuts the table to one stop but leaves _pageIndex as it was, so the
  // table's size is a limit of its own.
  const size_t stop = std::min(static_cast<size_t>(_nowindex), _listPageValue.size() - 1);
  _targetPos = _listPageValue[stop];
}

void ScrollPage::ResetPage() {
  _targetPos = 0;
  _nowindex = 0;
  if (OnPageChange) OnPageChange(0);
  // Jumps without easing; as the target is 0 too, Update has no gap left to close.
  SetPosition(0);
}
