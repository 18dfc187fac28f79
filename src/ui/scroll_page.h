#pragma once
// ScrollPage: turns a scroll view into a pager. The scroll range is divided
// into equal page stops; the view eases toward the current stop every frame,
// snaps to the nearest stop when a drag ends, and reports the page.
#include <vector>

#include "engine/component.h"
#include "engine/delegate.h"
#include "engine/object.h"
#include "engine/ui/event_handlers.h"

namespace engine::ui {
class ScrollRect;
}

class ScrollPage : public engine::Behaviour,
                   public engine::ui::IBeginDragHandler,
                   public engine::ui::IDragHandler,
                   public engine::ui::IEndDragHandler {
 public:
  const char* TypeName() const override { return "ScrollPage"; }
  using PageAction = engine::Delegate<void(int)>;
  using Action = engine::Delegate<void()>;

  float Smooting = 5;
  bool IsVertical = false;
  engine::Handle<engine::ui::ScrollRect> _srect;
  float _pageIndex = 0;
  bool _isDrag = false;
  std::vector<float> _listPageValue{0};
  float _targetPos = 0;
  float _nowindex = 0;
  int _totalItemCnt = 0;
  int _perPageItemCnt = 0;
  PageAction OnCenterChange, OnPageChange;
  Action OnBeginDragEvent, OnEndDragEvent;

  void Awake() override { Init(); }
  void Update() override;
  void OnDestroy() override;

  void Init();
  int TotalItemCnt() const { return _totalItemCnt; }
  void SetTotalItemCnt(int n);
  int PerPageItemCount() const { return _perPageItemCnt; }
  void SetPerPageItemCount(int n);
  int TotalIndex() const { return static_cast<int>(_pageIndex); }
  int CurIndex() const { return static_cast<int>(_nowindex); }

  void OnBeginDrag(engine::ui::PointerEventData& e) override;
  void OnDrag(engine::ui::PointerEventData& e) override;
  void OnEndDrag(engine::ui::PointerEventData& e) override;
  void BtnLeftGo() { MoveToIndex(CurIndex() - 1); }
  void BtnRightGo() { MoveToIndex(CurIndex() + 1); }
  void MoveToIndex(int page);
  void ResetPage();

  void UpdateListPageValue();
  void CalculateIndex();

 private:
  float Position() const;
  void SetPosition(float v);
};
