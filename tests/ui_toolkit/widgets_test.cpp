// InputField, Dropdown, Calendar and DatePicker driven by injected input.
#include <gtest/gtest.h>

#include "engine/ui/calendar.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/input_field.h"
#include "ui_fixture.h"

using namespace engine;
using namespace engine::ui;

namespace {

// Adds a ready-made input field and keyboard helpers to the canvas fixture. Text and keys go into
// the player's input, not to a widget, so what a test sees depends on focus just as with real
// typing.
class Widgets : public uitest::UiTest {
 protected:
  // Centred on the default 320x180 canvas, the box covers x 40..280 and y 72..108, which is why
  // the tests click (160, 90) to focus it. The text node is a child of the box and must be
  // assigned to the field by hand.
  InputField* MakeField() {
    Image* box = AddImage("Field", 0, 0, 240, 36);
    Text* t = AddText("Text", "", 0, 0, 220, 30, 16, box->node());
    auto* f = box->node()->AddComponent<InputField>();
    f->textComponent = t;
    return f;
  }
  void Type(const std::string& text) {
    player->input().InjectText(text);
    player->Step(1);
  }
  // The key goes down in one frame and up in the next, so a second call with the same code counts
  // as a new press.
  void Key(int code) {
    player->input().InjectKey(code, true);
    player->Step(1);
    player->input().InjectKey(code, false);
    player->Step(1);
  }
};

TEST_F(Widgets, InputFieldTakesTypedTextOnlyWhileFocused) {
  InputField* f = MakeField();
  std::vector<std::string> ended;
  f->onEndEdit.Add([&](std::string s) { ended.push_back(s); });
  Type("ignored");
  EXPECT_EQ(f->text(), "");
  Click(160, 90);
  EXPECT_TRUE(f->isFocused());
  Type("ab");
  Type("中文");
  EXPECT_EQ(f->text(), "ab中文");
  EXPECT_EQ(f->textComponent->text, "ab中文");
  // The caret moves from the end to between 中 and 文, so Backspace removes 中, all three bytes of
  // it, and leaves 文 alone.
  Key(KeyCode::LeftArrow);
  Key(KeyCode::Backspace);
  EXPECT_EQ(f->text(), "ab文");  // the character before the caret went
  Key(KeyCode::End);
  Type("!");
  EXPECT_EQ(f->text(), "ab文!");
  Click(10, 10);  // elsewhere: editing ends
  EXPECT_FALSE(f->isFocused());
  // One entry only: the ignored text, the single keystrokes and the caret moves raise no end-edit
  // event; losing focus does, with the final text.
  EXPECT_EQ(ended, std::vector<std::string>{"ab文!"});
}

TEST_F(Widgets, InputFieldChecksContentTypeLimitAndBadBytes) {
  InputField* f = MakeField();
  // A limit of 0 means no character limit. In "-12-3a4" the second minus and the letter are
  // dropped and the rest closes up to "-1234". With a limit of 3, the four characters of "你好世界"
  // (12 bytes) are cut to three (9 bytes). A broken UTF-8 sequence loses only its own bytes: the
  // "(" and "c" that follow the incomplete ones are kept.
  struct Case {
    const char* name;
    InputField::ContentType type;
    int limit;
    std::string pasted, kept;
  } cases[] = {
      {"integers take one leading minus", InputField::ContentType::IntegerNumber, 0, "-12-3a4", "-1234"},
      {"decimals take one point", InputField::ContentType::DecimalNumber, 0, "3.1.4", "3.14"},
      {"pins take digits", InputField::ContentType::Pin, 0, "12ab34", "1234"},
      {"e-mail addresses", InputField::ContentType::EmailAddress, 0, "me@x.cn 你", "me@x.cn"},
      {"the limit counts characters, not bytes", InputField::ContentType::Standard, 3, "你好世界", "你好世"},
      {"invalid UTF-8 is dropped", InputField::ContentType::Standard, 0, std::string("a\xff\xc3(b\xe4\xb8") + "c",
       "a(bc"},
      {"overlong and surrogate forms are dropped", InputField::ContentType::Standard, 0,
       std::string("\xc0\xaf") + "x" + std::string("\xed\xa0\x80") + "y", "xy"},
  };
  for (const Case& c : cases) {
    f->contentType = c.type;
    f->characterLimit = c.limit;
    // One field serves all cases, so it is emptied first; otherwise Append would add to the text
    // kept from the previous case. The field is never clicked, so Append works without focus.
    f->SetTextWithoutNotify("");
    f->Append(c.pasted);
    EXPECT_EQ(f->text(), c.kept) << c.name;
  }
}

TEST_F(Widgets, AHugePasteIsCutAtTheBoundAndTheFieldStaysUsable) {
  InputField* f = MakeField();
  // Turns the character limit off, which leaves maxLength as the only bound under test.
  f->characterLimit = 0;
  Click(160, 90);
  std::string paste;
  // Plain ASCII letters, one byte each, so the byte count compared with maxLength is also the
  // character count.
  for (int i = 0; i < 100000; ++i) paste += static_cast<char>('a' + i % 26);
  paste += "\xff\xfe";
  f->Append(paste);
  EXPECT_EQ(static_cast<int>(f->text().size()), f->maxLength);
  player->Step(2);  // lays the long text out and draws it
  Key(KeyCode::Backspace);
  EXPECT_EQ(static_cast<int>(f->text().size()), f->maxLength - 1);
  // Backspace made room for exactly one character. The paste holds only lower-case letters before
  // its bad bytes, so a final 'Z' can only come from this typing.
  Type("Z");
  EXPECT_EQ(f->text().back(), 'Z');
}

TEST_F(Widgets, DropdownOpensAListAndTakesTheChosenOption) {
  Image* box = AddImage("Dropdown", 0, 40, 160, 30);
  Text* caption = AddText("Caption", "", 0, 0, 150, 30, 16, box->node());
  auto* d = box->node()->AddComponent<Dropdown>();
  d->captionText = caption;
  d->itemHeight = 30;
  d->AddOptions({"低", "中", "高"});
  // Not a valid option index, so a later 1 proves that the callback ran.
  int heard = -1;
  d->onValueChanged.Add([&](int v) { heard = v; });
  // The caption is checked after a frame has passed; it then shows option 0 although nothing was
  // chosen yet.
  player->Step(1);
  EXPECT_EQ(caption->text, "低");
  Click(160, 130);  // the caption (y 115..145)
  ASSERT_TRUE(d->IsExpanded());
  // The list hangs under the caption: the second item spans y 83..55.
  Click(160, 69);
  EXPECT_FALSE(d->IsExpanded());
  // Values are zero-based positions in the option list, so the second item, "中", is 1.
  EXPECT_EQ(d->value(), 1);
  EXPECT_EQ(heard, 1);
  EXPECT_EQ(caption->text, "中");
  Click(160, 130);
  ASSERT_TRUE(d->IsExpanded());
  Click(300, 170);  // outside: the blocker closes the list, nothing chosen
  EXPECT_FALSE(d->IsExpanded());
  EXPECT_EQ(d->value(), 1);
}

TEST_F(Widgets, DatePickerOpensACalendarAndTakesTheClickedDay) {
  // Centred 70 above the middle, the box spans y 145..175, so the click at (160, 160) below lands
  // on it.
  Image* box = AddImage("Date", 0, 70, 160, 30);
  Text* label = AddText("Label", "", 0, 0, 150, 30, 16, box->node());
  auto* picker = box->node()->AddComponent<DatePicker>();
  picker->label = label;
  picker->SetDateTime("2026-02-10");
  EXPECT_EQ(label->text, "2026-02-10");
  picker->SetDateTime("2026-02-30");  // no such day: ignored
  EXPECT_EQ(picker->DateTime(), "2026-02-10");
  std::string changed;
  // Added after both SetDateTime calls, so the recorded date can only come from the click on the
  // calendar.
  picker->onDateChanged.Add([&](std::string d) { changed = d; });
  player->Step(1);
  Click(160, 160);
  ASSERT_TRUE(picker->isOpen());
  Calendar* cal = picker->calendar();
  ASSERT_NE(cal, nullptr);
  // Gives the opened calendar a further frame before the corners of its cell are read.
  player->Step(1);
  // Press the cell of the 14th through its node's place on the screen.
  Node* cell = cal->node()->FindChild("Cells/Day 14");
  ASSERT_NE(cell, nullptr);
  Vec3 c[4];
  cell->GetComponent<RectTransform>()->GetWorldCorners(c);
  // Corners 0 and 2 are diagonally opposite, so their midpoint is the centre of the cell wherever
  // the calendar was placed.
  Click((c[0].x + c[2].x) / 2, (c[0].y + c[2].y) / 2);
  EXPECT_EQ(picker->DateTime(), "2026-02-14");
  EXPECT_EQ(changed, "2026-02-14");
  // The date changes during the click itself, while closing is checked one frame later.
  player->Step(1);
  EXPECT_FALSE(picker->isOpen());
}

TEST_F(Widgets, CalendarCellsReportTheirDates) {
  Node* n = Rect("Calendar", 0, 0, 280, 170);
  auto* cal = n->AddComponent<Calendar>();
  cal->ShowMonth(2026, 12);
  std::vector<std::string> heard;
  // The numbers are joined without padding, so February is recorded as "2026-2".
  cal->onMonthClick = [&](int y, int m, int) { heard.push_back("month " + std::to_string(y) + "-" + std::to_string(m)); };
  cal->onDayClick = [&](int y, int m, int d) { heard.push_back("day " + std::to_string(y) + "-" + std::to_string(m) + "-" + std::to_string(d)); };
  player->Step(1);
  EXPECT_EQ(CalendarDate::Weekday(2026, 12, 1), 2);  // a Tuesday
  // December has 31 days, so the last cell is 31 and no cell exists beyond it.
  EXPECT_NE(n->FindChild("Cells/Day 31"), nullptr);
  EXPECT_EQ(n->FindChild("Cells/Day 32"), nullptr);
  // Looks the cell up afresh on each call, because the children of "Cells" differ between the day
  // and month views. A failed ASSERT here leaves only the lambda, and the test goes on with the
  // next step.
  auto press = [&](const std::string& path) {
    Node* cell = n->FindChild(path);
    ASSERT_NE(cell, nullptr) << path;
    Vec3 c[4];
    cell->GetComponent<RectTransform>()->GetWorldCorners(c);
    Click((c[0].x + c[2].x) / 2, (c[0].y + c[2].y) / 2);
  };
  press("Cells/Day 25");
  press("Cells/Title");  // to the months of the year
  EXPECT_EQ(cal->CalendarType, Calendar::Type::Month);
  press("Cells/Month 2");
  EXPECT_EQ(cal->CalendarType, Calendar::Type::Day);
  EXPECT_EQ(cal->shown.month, 2);
  // The click on the title changes the view but reports nothing, so only the day and the month are
  // heard. Picking month 2 keeps the year 2026.
  EXPECT_EQ(heard, (std::vector<std::string>{"day 2026-12-25", "month 2026-2"}));
}

}  // namespace
