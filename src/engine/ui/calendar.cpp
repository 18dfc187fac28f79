/*
 * Builds a clickable calendar out of UI nodes and runs a date field that opens one as a popup.
 * Rebuild discards the old grid and makes new cells from the shown date, the view type and the
 * selected day. Clicks on arrows, header and cells change that state and rebuild, rather than
 * updating cells in place. The date field creates its calendar under the root canvas, receives the
 * clicked day through onDayClick, stores it and closes the popup.
 */
#include "engine/ui/calendar.h"

#include <chrono>
#include <cstdio>

#include "engine/log.h"
#include "engine/node.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace engine::ui {

std::string CalendarDate::ToString() const {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", year, month, day);
  return buf;
}

bool CalendarDate::Parse(const std::string& text, CalendarDate& out) {
  int y = 0, m = 0, d = 0;
  char tail = 0;
  // The trailing %c catches a leftover character: "2026-1-05x" has ten characters but converts
  // four items, so it is refused. The length check refuses short forms such as "2026-1-5". `out`
  // is written only after the range checks, so a failed parse leaves it unchanged.
  if (text.size() != 10 || std::sscanf(text.c_str(), "%4d-%2d-%2d%c", &y, &m, &d, &tail) != 3) return false;
  if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1 || d > DaysInMonth(y, m)) return false;
  out = {y, m, d};
  return true;
}

int CalendarDate::DaysInMonth(int year, int month) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // A month outside 1 to 12 gets a fixed answer instead of an index outside the table.
  if (month < 1 || month > 12) return 30;
  // Century years are leap only when divisible by 400: February has 29 days in 2000 but 28 in
  // 1900.
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : days[month - 1];
}

int CalendarDate::Weekday(int year, int month, int day) {
  // Month and day are cast to unsigned, so callers must pass a real date. The result runs from 0
  // to 6 in the order of the weekday tables below.
  const std::chrono::year_month_day ymd{std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month)},
                                        std::chrono::day{static_cast<unsigned>(day)}};
  return static_cast<int>(std::chrono::weekday{std::chrono::sys_days{ymd}}.c_encoding());
}

namespace {
const char* const kWeekdaysZh[] = {"日", "一", "二", "三", "四", "五", "六"};
const char* const kWeekdaysEn[] = {"Su", "Mo", "Tu", "We", "Th", "Fr", "Sa"};
const char* const kMonthsEn[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

CalendarDate Today() {
  // system_clock counts in UTC, so this is the UTC date, which can differ from the local one
  // around midnight.
  const auto now = std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now());
  const std::chrono::year_month_day ymd{now};
  return {static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month())),
          static_cast<int>(static_cast<unsigned>(ymd.day()))};
}
}  // namespace

void Calendar::Awake() {
  today = Today();
  // A default CalendarDate, 2000-01-01, counts as "not set" here and is replaced by today; other
  // values assigned beforehand are kept.
  if (shown == CalendarDate{}) shown = today;
  if (selected == CalendarDate{}) selected = today;
}

void Calendar::Start() {
  // Skips the build if Rebuild has already run, as it has for a calendar opened by DatePicker.
  if (!built_) Rebuild();
}

Node* Calendar::Cell(Node* parent, const std::string& name, const std::string& label, float x, float y, float w,
                     float h, ColorF color, std::function<void()> onClick) {
  Node* n = Node::Create(name, parent);
  RectTransform* rt = EnsureRectTransform(n);
  // Anchors and pivot sit at the parent's top left, so callers give x to the right and y
  // downwards; y is negated because UI positions grow upwards.
  rt->anchorMin = rt->anchorMax = rt->pivot = {0, 1};
  rt->sizeDelta = {w, h};
  rt->SetAnchoredPosition({x, -y});
  Image* bg = n->AddComponent<Image>();
  bg->color = color;
  if (onClick) {
    auto* b = n->AddComponent<Button>();
    b->onClick.Add(std::move(onClick));
  } else {
    // A cell without a handler gets no button and lets pointer events pass through it.
    bg->raycastTarget = false;
  }
  Node* tn = Node::Create("Label", n);
  EnsureRectTransform(tn)->Stretch();
  Text* t = tn->AddComponent<Text>();
  t->text = label;
  t->font = font;
  t->fontSize = fontSize;
  t->color = textColor;
  t->alignment = TextAnchor::MiddleCenter;
  // The label covers the whole cell, so it must not take the click meant for the button
  // underneath.
  t->raycastTarget = false;
  return n;
}

void Calendar::Rebuild() {
  built_ = true;
  if (Node* old = grid_.Get()) {
    old->SetActive(false);  // gone from this frame's picture already
    old->Destroy();
  }
  RectTransform* self = EnsureRectTransform(node());
  // The layout is computed from the size at this moment; a later resize needs another Rebuild.
  const Vec2 size = self->size();
  Node* grid = Node::Create("Cells", node());
  RectTransform* grt = EnsureRectTransform(grid);
  grt->Stretch();
  grid_ = grid;
  const float pad = 4, headerH = size.y / 8;
  const bool zh = DisplayType == Display::Chinese;
  // The cell callbacks capture a handle instead of `this`, so a click after the calendar is gone
  // does nothing.
  Handle<Calendar> self_(this);

  std::string title;
  char buf[64];
  if (CalendarType == Type::Day) {
    if (zh) std::snprintf(buf, sizeof buf, "%d年%d月", shown.year, shown.month);
    else std::snprintf(buf, sizeof buf, "%s %d", kMonthsEn[shown.month - 1], shown.year);
  } else if (CalendarType == Type::Month) {
    std::snprintf(buf, sizeof buf, zh ? "%d年" : "%d", shown.year);
  } else {
    // Years are shown in blocks of twelve that start at a multiple of 12: 2026 % 12 is 10, so the
    // block is 2016 to 2027. The cell labels and CellClicked use the same formula and must stay in
    // step with it.
    const int first = shown.year - (shown.year % 12);
    std::snprintf(buf, sizeof buf, "%d - %d", first, first + 11);
  }
  title = buf;
  const float arrowW = headerH * 1.2f;
  Cell(grid, "Previous", "<", pad, pad, arrowW, headerH - pad, cellColor, [self_] { if (auto* c = self_.Get()) c->Previous(); });
  Cell(grid, "Title", title, pad * 2 + arrowW, pad, size.x - 2 * arrowW - 4 * pad, headerH - pad, cellColor,
       [self_] { if (auto* c = self_.Get()) c->HeaderClicked(); });
  Cell(grid, "Next", ">", size.x - pad - arrowW, pad, arrowW, headerH - pad, cellColor, [self_] { if (auto* c = self_.Get()) c->Next(); });

  const float top = headerH + pad;
  if (CalendarType == Type::Day) {
    // Seven rows: one of weekday names and up to six weeks. At 280 by 260, headerH is 32.5 and top
    // 36.5, which makes a cell about 35.4 wide and 27.4 high.
    const float cw = (size.x - pad * 8) / 7, ch = (size.y - top - pad * 8) / 7;
    for (int d = 0; d < 7; ++d)
      Cell(grid, std::string("Weekday ") + kWeekdaysEn[d], zh ? kWeekdaysZh[d] : kWeekdaysEn[d], pad + d * (cw + pad), top,
           cw, ch, {0, 0, 0, 0}, nullptr);
    const int first = CalendarDate::Weekday(shown.year, shown.month, 1);
    const int days = CalendarDate::DaysInMonth(shown.year, shown.month);
    for (int day = 1; day <= days; ++day) {
      // Slots count from the Sunday of the first week. If the 1st is a Wednesday (3), day 5 gets
      // slot 7, so column 0 of the second week. The largest slot is 6 + 31 - 1 = 36, which still
      // falls in the sixth week.
      const int slot = first + day - 1;
      const int col = slot % 7, row = slot / 7;
      const CalendarDate date{shown.year, shown.month, day};
      // Selection wins over today when both are the same day.
      const ColorF color = date == selected ? selectedColor : date == today ? todayColor : cellColor;
      Cell(grid, "Day " + std::to_string(day), std::to_string(day), pad + col * (cw + pad), top + (row + 1) * (ch + pad),
           cw, ch, color, [self_, day] { if (auto* c = self_.Get()) c->CellClicked(day); });
    }
    return;
  }
  // Months or years: four rows of three.
  const float cw = (size.x - pad * 4) / 3, ch = (size.y - top - pad * 5) / 4;
  // Cells pass i + 1, so a month cell reports its month number directly, while a year cell reports
  // its place in the block.
  for (int i = 0; i < 12; ++i) {
    const int col = i % 3, row = i / 3;
    std::string label;
    if (CalendarType == Type::Month) label = zh ? std::to_string(i + 1) + "月" : kMonthsEn[i];
    else label = std::to_string(shown.year - (shown.year % 12) + i);
    Cell(grid, (CalendarType == Type::Month ? "Month " : "Year ") + std::to_string(i + 1), label, pad + col * (cw + pad),
         top + pad + row * (ch + pad), cw, ch, cellColor, [self_, i] { if (auto* c = self_.Get()) c->CellClicked(i + 1); });
  }
}

void Calendar::ShowMonth(int year, int month) {
  // Only the displayed month changes; `selected` keeps its day and is highlighted again when its
  // month is shown.
  shown = {std::clamp(year, 1, 9999), std::clamp(month, 1, 12), 1};
  CalendarType = Type::Day;
  Rebuild();
}

void Calendar::Previous() {
  if (CalendarType == Type::Day) {
    // Stepping back from January 2026 gives December 2025.
    if (--shown.month < 1) {
      shown.month = 12;
      --shown.year;
    }
  } else {
    // The year view moves by a whole block of twelve, the month view by one year.
    shown.year -= CalendarType == Type::Month ? 1 : 12;
  }
  shown.year = std::clamp(shown.year, 1, 9999);
  Rebuild();
}

void Calendar::Next() {
  if (CalendarType == Type::Day) {
    if (++shown.month > 12) {
      shown.month = 1;
      ++shown.year;
    }
  } else {
    shown.year += CalendarType == Type::Month ? 1 : 12;
  }
  shown.year = std::clamp(shown.year, 1, 9999);
  Rebuild();
}

void Calendar::HeaderClicked() {
  // Day widens to Month and Month to Year; in the year view, the widest, a click only rebuilds.
  if (CalendarType == Type::Day) CalendarType = Type::Month;
  else if (CalendarType == Type::Month) CalendarType = Type::Year;
  Rebuild();
}

void Calendar::CellClicked(int index) {
  if (CalendarType == Type::Day) {
    selected = {shown.year, shown.month, index};
    if (onDayClick) onDayClick(shown.year, shown.month, index);
    Rebuild();
  } else if (CalendarType == Type::Month) {
    if (onMonthClick) onMonthClick(shown.year, index, 0);
    ShowMonth(shown.year, index);
  } else {
    // Turns the 1-based cell index back into a year: with 2026 shown, index 11 gives 2016 + 11 - 1
    // = 2026.
    const int year = shown.year - (shown.year % 12) + index - 1;
    if (onYearClick) onYearClick(year, 0, 0);
    shown.year = year;
    CalendarType = Type::Month;
    Rebuild();
  }
}

void DatePicker::Awake() {
  Selectable::Awake();
  Refresh();
}

void DatePicker::OnDisable() {
  // The popup hangs under the root canvas, not under this node, so disabling the field would not
  // hide it; it has to be closed here.
  Close();
  Selectable::OnDisable();
}

void DatePicker::SetDateTime(const std::string& text) {
  CalendarDate d;
  if (!CalendarDate::Parse(text, d)) {
    platform_log::Write(LogLevel::Warning, "DatePicker '" + node()->name() + "': '" + text + "' is no yyyy-MM-dd date");
    return;
  }
  SetDate(d);
}

void DatePicker::SetDate(CalendarDate d, bool notify) {
  // The label is refreshed in any case, but handlers run only for a different date. The new date
  // is stored first, so a handler that reads date() already sees it.
  const bool changed = !(d == date_);
  date_ = d;
  Refresh();
  if (changed && notify) onDateChanged.Invoke(date_.ToString());
}

void DatePicker::Refresh() {
  if (Text* t = label.Get()) t->text = date_.ToString();
}

Calendar* DatePicker::calendar() const {
  Node* p = popup_.Get();
  return p ? p->GetComponent<Calendar>() : nullptr;
}

void DatePicker::OnPointerClick(PointerEventData& e) {
  if (e.button != PointerButton::Left || !IsInteractable()) return;
  if (isOpen()) Close();
  else Open();
}

void DatePicker::Open() {
  if (isOpen()) return;
  Canvas* own = nullptr;
  // Finds the nearest canvas, starting at this node. Without one, or without a RectTransform to
  // place the popup by, nothing opens.
  for (Node* n = node(); n && !own; n = n->parent()) own = n->GetComponent<Canvas>();
  RectTransform* self = node()->GetComponent<RectTransform>();
  if (!own || !self) return;
  Vec3 corners[4];
  self->GetWorldCorners(corners);
  Node* popup = Node::Create("Calendar", own->rootCanvas()->node());
  RectTransform* rt = EnsureRectTransform(popup);
  // With the pivot at the top left, the popup extends right and down from corners[0].
  rt->pivot = {0, 1};
  rt->sizeDelta = {280, 260};
  popup->SetPosition(corners[0]);
  auto* canvas = popup->AddComponent<Canvas>();
  // Its own sorting order, set high, lifts the popup above canvases with lower orders.
  canvas->overrideSorting = true;
  canvas->sortingOrder = 30000;
  popup->AddComponent<Image>()->color = {0.1f, 0.11f, 0.15f, 0.97f};
  Calendar* cal = popup->AddComponent<Calendar>();
  cal->shown = {date_.year, date_.month, 1};
  cal->selected = date_;
  if (Text* t = label.Get()) cal->font = t->font;
  Handle<DatePicker> self_(this);
  cal->onDayClick = [self_](int y, int m, int d) {
    if (DatePicker* p = self_.Get()) {
      // Handlers of onDateChanged run inside SetDate, while the popup is still open.
      p->SetDate({y, m, d});
      p->Close();
    }
  };
  // Must follow the size, dates and font set above, since cells read them only while being built.
  cal->Rebuild();
  popup_ = popup;
}

void DatePicker::Close() {
  if (Node* p = popup_.Get()) p->Destroy();
  // Clearing the handle makes isOpen() false at once, so the field can be opened again without
  // waiting for the node to go.
  popup_ = nullptr;
}

}  // namespace engine::ui
