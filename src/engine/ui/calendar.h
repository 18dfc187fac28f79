#pragma once
// Calendar: a month of day cells under a header with the month and arrows
// (CalendarType Day), or the twelve months of a year (Month), or twelve
// years (Year). A click on a cell reports it; on a month or a year it also
// opens that month or year. The header switches to the wider view.
// DatePicker: a field showing a date that opens a calendar under it and
// takes the day clicked.
#include <memory>
#include <string>

#include "engine/delegate.h"
#include "engine/ui/selectable.h"

namespace engine {
class Font;
}

namespace engine::ui {

class Text;

struct CalendarDate {
  int year = 2000, month = 1, day = 1;
  bool operator==(const CalendarDate&) const = default;
  // "yyyy-MM-dd"; parsing accepts that form and gives false for anything else.
  std::string ToString() const;
  static bool Parse(const std::string& text, CalendarDate& out);
  static int DaysInMonth(int year, int month);
  // 0 = Sunday.
  static int Weekday(int year, int month, int day);
};

class Calendar : public Behaviour {
 public:
  const char* TypeName() const override { return "Calendar"; }
  enum class Type { Day = 0, Month = 1, Year = 2 };
  enum class Display { Chinese = 0, English = 1 };

  Type CalendarType = Type::Day;
  Display DisplayType = Display::Chinese;
  // year, month, day of the clicked cell (day 0 for month cells, month 0 for years).
  Delegate<void(int, int, int)> onDayClick, onMonthClick, onYearClick;
  std::shared_ptr<Font> font;  // none: the default UI font
  int fontSize = 16;
  ColorF cellColor{0.22f, 0.24f, 0.32f, 1}, todayColor{0.85f, 0.55f, 0.2f, 1}, selectedColor{0.3f, 0.55f, 0.9f, 1};
  ColorF textColor{1, 1, 1, 1};

  CalendarDate shown;     // the month (or year) on display
  CalendarDate selected;  // the highlighted day
  CalendarDate today{2026, 1, 1};

  // Builds the cells for the current view (also when the view changes).
  void Rebuild();
  void ShowMonth(int year, int month);
  void Previous();
  void Next();
  void Awake() override;
  void Start() override;
  void OnDestroy() override {
    onDayClick = nullptr;
    onMonthClick = nullptr;
    onYearClick = nullptr;
  }

 private:
  void CellClicked(int index);
  void HeaderClicked();
  Node* Cell(Node* parent, const std::string& name, const std::string& label, float x, float y, float w, float h,
             ColorF color, std::function<void()> onClick);
  Handle<Node> grid_;
  bool built_ = false;
};

class DatePicker : public Selectable, public IPointerClickHandler {
 public:
  const char* TypeName() const override { return "DatePicker"; }
  Handle<Text> label;
  std::string format = "{y}-{m}-{d}";
  HandlerChain<std::string> onDateChanged;

  // "yyyy-MM-dd"; setting a text that is no date is ignored (and logged).
  std::string DateTime() const { return date_.ToString(); }
  void SetDateTime(const std::string& text);
  CalendarDate date() const { return date_; }
  void SetDate(CalendarDate d, bool notify = true);
  bool isOpen() const { return static_cast<bool>(popup_); }
  Calendar* calendar() const;
  void Open();
  void Close();

  void OnPointerClick(PointerEventData& e) override;
  void Awake() override;
  void OnDisable() override;
  void OnDestroy() override {
    Close();
    onDateChanged.Clear();
  }

 private:
  void Refresh();
  CalendarDate date_{2026, 1, 1};
  Handle<Node> popup_;
};

}  // namespace engine::ui
