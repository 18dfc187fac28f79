/*
 * Binds the list-view classes to Lua and makes their components loadable from node templates by
 * name. RegisterListViewClasses works on one Lua state and runs three helpers in turn, for the
 * data, the item components and the lists; within each helper a list-view base comes before the
 * classes that name it as their base. RegisterListViewTemplateTypes takes no state: it fills the
 * engine's template registry, and its helpers pass the base list's fields on to every list type.
 * Callbacks are bound for scripts only, not as template fields.
 */
#include "ui/list_view_lua.h"

#include <memory>
#include <optional>

#include "engine/node.h"
#include "engine/templates/node_template.h"
#include "engine/ui/text.h"
#include "lua/class_builder.h"
#include "lua/state_data.h"
#include "ui/chat_view.h"
#include "ui/list_view.h"
#include "ui/quiet_lua_callback.h"
#include "ui/text_list_view.h"

namespace {


void RegisterData(lua::State& s) {
  // Data is made as a shared_ptr because Add and Insert take one. A height left out becomes 0,
  // which Add refuses, so a script has to set Height before it adds such an item.
  lua::ClassBuilder<ListViewData>(s, "ListViewData")
      .New([](std::optional<float> height) { return std::make_shared<ListViewData>(height.value_or(0)); })
      .Params({"height"})
      .Variable("Height", &ListViewData::Height);
  lua::ClassBuilder<TextListViewData>(s, "TextListViewData")
      .BaseClass<ListViewData>()
      .New([](std::optional<std::string> text, std::optional<float> height) {
        return std::make_shared<TextListViewData>(text.value_or(""), height.value_or(0));
      })
      .Params({"text", "height"})
      .Variable("TextData", &TextListViewData::TextData);
}

void RegisterItems(lua::State& s) {
  // Index and Highlighted have getters only, since the list assigns them. A copy is reused for
  // other rows, so a script that keeps an item should read Index again before relying on it; -1
  // means it is in the pool.
  lua::ClassBuilder<ListViewItem>(s, "ListViewItem")
      .BaseClass<engine::Behaviour>()
      .Property("Index", &ListViewItem::Index)
      .Property("Highlighted", &ListViewItem::Highlighted)
      .Function("FindLabel", &ListViewItem::FindLabel);
  lua::ClassBuilder<TextListViewItem>(s, "TextListViewItem")
      .BaseClass<ListViewItem>()
      .Variable("Text", &TextListViewItem::Text);
}

void RegisterLists(lua::State& s) {
  std::shared_ptr<lua::Life> life = lua::Data(s.L())->life;
  // A getter and setter pair made with the state's life, bound below as the onFillItem property;
  // onSelect is bound as a plain variable instead.
  const auto fill = QuietVariable(life, &ListView::onFillItem, "onFillItem");
  // Indices reach scripts as C++ has them, from 0 and not from Lua's 1: the first Add to an empty
  // list returns 0, and Insert(0, data) puts an item at the top. A script that changes Height on
  // data already in the list must call Refresh afterwards.
  lua::ClassBuilder<ListView>(s, "ListView")
      .BaseClass<engine::Behaviour>()
      .Function("Add", &ListView::Add)
      .Params({"data"})
      .Function("Insert", &ListView::Insert)
      .Params({"index", "data"})
      .Function("Remove", &ListView::Remove)
      .Params({"index"})
      .Function("Clear", &ListView::Clear)
      .Function("Refresh", &ListView::Refresh)
      .Function("ScrollToIndex", &ListView::ScrollToIndex)
      .Params({"index"})
      .Function("ScrollToEnd", &ListView::ScrollToEnd)
      .Function("Select", &ListView::Select)
      .Params({"index"})
      .Function("DataAt", &ListView::DataAt)
      .Params({"index"})
      .Function("ItemTop", &ListView::ItemTop)
      .Params({"index"})
      .Function("ShownItem", &ListView::ShownItem)
      .Params({"index"})
      .Variable("item", &ListView::item)
      .Variable("spacing", &ListView::spacing)
      .Variable("maxItems", &ListView::maxItems)
      .Variable("maxCopies", &ListView::maxCopies)
      .Property("onFillItem", fill.first, fill.second)
      .Variable("onSelect", &ListView::onSelect)
      .Property("Count", &ListView::Count)
      .Property("ContentHeight", &ListView::ContentHeight)
      .Property("ScrollPosition", &ListView::ScrollPosition)
      .Property("SelectedIndex", &ListView::SelectedIndex)
      .Property("ShownCopies", &ListView::shownCopies)
      .Property("MadeCopies", &ListView::madeCopies);
  lua::ClassBuilder<ChatView>(s, "ChatView")
      .BaseClass<ListView>()
      .Function("AddMessage", &ChatView::AddMessage)
      .Params({"text"})
      .Function("ScrollToNewest", &ChatView::ScrollToNewest)
      .Variable("padding", &ChatView::padding)
      .Variable("maxMessages", &ChatView::maxMessages)
      .Property("MessageCount", &ChatView::MessageCount)
      .Property("AtNewest", &ChatView::AtNewest);
  lua::ClassBuilder<TextListView>(s, "TextListView")
      .BaseClass<ListView>()
      .Function("AddLine", &TextListView::AddLine)
      .Params({"text"})
      .Variable("padding", &TextListView::padding);
}

}  // namespace

// lua::Data must already be set up for this state, because RegisterLists reads its life through
// the pointer.
void RegisterListViewClasses(lua::State& s) {
  RegisterData(s);
  RegisterItems(s);
  RegisterLists(s);
}

namespace {

// A base-list field as a field of the list class T (the template reader
// addresses the members through a T).
template <class T, class M>
engine::TemplateField BaseField(std::string name, M ListView::*member) {
  // &ChatView::item has the type of a ListView member, since ListView declares it, so T would not
  // be deduced from it. The cast turns it into a member of T, which C++ allows for an unambiguous,
  // non-virtual base; for ListView itself it changes nothing.
  return engine::Field(std::move(name), static_cast<M T::*>(member));
}

// A base field added here reaches all three list types at once. Fields of the subclass follow as
// extra arguments.
template <class T, class... Extra>
void RegisterListType(const char* name, Extra... extra) {
  engine::TemplateRegistry::Register<T>(name, BaseField<T>("item", &ListView::item),
                                        BaseField<T>("spacing", &ListView::spacing),
                                        BaseField<T>("maxItems", &ListView::maxItems),
                                        BaseField<T>("maxCopies", &ListView::maxCopies), std::move(extra)...);
}

}  // namespace

void RegisterListViewTemplateTypes() {
  using engine::Field;
  // It has no fields to load, but is registered so that a template can name it.
  engine::TemplateRegistry::Register<ListViewItem>("ListViewItem");
  engine::TemplateRegistry::Register<TextListViewItem>("TextListViewItem", Field("Text", &TextListViewItem::Text));
  RegisterListType<ListView>("ListView");
  RegisterListType<ChatView>("ChatView", Field("padding", &ChatView::padding),
                             Field("maxMessages", &ChatView::maxMessages));
  RegisterListType<TextListView>("TextListView", Field("padding", &TextListView::padding));
}
