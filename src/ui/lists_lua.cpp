/*
 * Binds the scrolling lists, the paging components and the custom-drawn graphics to Lua, and
 * registers the same components for node templates. RegisterListClasses runs four helpers on one
 * Lua state; RegisterListTemplateTypes stands apart and fills the engine's registry without a
 * state. Where a C++ signature does not suit scripts, a lambda adapts it: it fills in an omitted
 * argument, drops a null event or unpacks a vertex. Table entries make a round trip: SetData wraps
 * each Lua value in a shared lua::Ref inside a std::any, and the Stack specialisation turns it
 * back into that value when an entry is handed to a script.
 */
#include "ui/lists_lua.h"

#include <any>
#include <memory>
#include <optional>
#include <tuple>
#include <vector>

#include "engine/node.h"
#include "engine/render/material.h"
#include "engine/render/texture.h"
#include "engine/templates/node_template.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "engine/ui/vertex_helper.h"
#include "lua/class_builder.h"
#include "lua/function_ref.h"
#include "lua/state_data.h"
#include "ui/attr_star_image.h"
#include "ui/polygon_image.h"
#include "ui/quiet_lua_callback.h"
#include "ui/scroll_list.h"
#include "ui/scroll_page.h"
#include "ui/scroll_rect_table.h"
#include "ui/scroll_rect_navigation.h"
#include "ui/text_gradient_color.h"
#include "lua/watched_property.h"

namespace lua {
// A table's entry goes back to the scripts as the Lua value it was made from
// (nil for an entry of a bare count).
template <>
struct Stack<std::any> {
  using Holder = std::any;
  static constexpr bool kOptional = true;
  // The pointer form of any_cast gives null instead of throwing when the entry is empty or holds
  // another type, and the second test covers an empty shared_ptr. The type must be exactly the one
  // SetData stores: a bare Ref in the entry would come out as nil. Either way one value is pushed.
  static void Push(lua_State* L, const std::any& entry) {
    if (const auto* ref = std::any_cast<std::shared_ptr<Ref>>(&entry); ref && *ref) return (*ref)->Push(L);
    lua_pushnil(L);
  }
  // Entries travel only towards the scripts. Reading one from the stack fails for every value,
  // which is why SetData takes a lua::Ref and builds the entries itself.
  static bool Get(lua_State*, int, Holder&) { return false; }
  static Holder& Pass(Holder& h) { return h; }
  static std::string Name(lua_State*) { return "any"; }
};
}  // namespace lua

namespace {

using engine::Node;

void RegisterScrollList(lua::State& s) {
  lua::EnumBuilder<ScrollList::Arrangement>(s, "ScrollList.Arrangement")
      .Value("Horizontal", ScrollList::Arrangement::Horizontal)
      .Value("Vertical", ScrollList::Arrangement::Vertical);
  lua::EnumBuilder<ScrollList::HorizontalAlign>(s, "ScrollList.HorizontalAlign")
      .Value("Left", ScrollList::HorizontalAlign::Left)
      .Value("Middle", ScrollList::HorizontalAlign::Middle)
      .Value("Right", ScrollList::HorizontalAlign::Right);
  lua::EnumBuilder<ScrollList::VerticalAlign>(s, "ScrollList.VerticalAlign")
      .Value("Top", ScrollList::VerticalAlign::Top)
      .Value("Middle", ScrollList::VerticalAlign::Middle)
      .Value("Bottom", ScrollList::VerticalAlign::Bottom);
  // Needed by QuietVariable for the onItemRender pair below.
  std::shared_ptr<lua::Life> life = lua::Data(s.L())->life;
  const auto render = QuietVariable(life, &ScrollList::onItemRender, "onItemRender");
  // The strings are the names scripts use, so renaming a C++ member need not change them, while
  // changing a string breaks the scripts that use it. MaxPerLine, Child, ChildCount and ViewPort
  // are properties with setters, so assigning one runs the same ScrollList method as the matching
  // call.
  lua::ClassBuilder<ScrollList>(s, "ScrollList")
      .BaseClass<engine::Behaviour>()
      .DelegateType("OnItemRender")
      .Function("Init", &ScrollList::Init)
      .Function("ReBuild", &ScrollList::ReBuild)
      .Function("SetItem", &ScrollList::SetItem)
      .Params({"template"})
      .Method("SetChildCount", [](ScrollList& l, int count, std::optional<bool> render) {
        // A missing render counts as false, so SetChildCount(20) and ChildCount = 20 make the same
        // call; only the method can pass true. This render is the lambda's own flag and has
        // nothing to do with the getter and setter pair of that name outside.
        l.SetChildCount(count, render.value_or(false));
      })
      .Params({"count", "render"})
      .Function("AddChild", &ScrollList::AddChild)
      .Params({"index"})
      .Function("RemoveChild", &ScrollList::RemoveChild)
      .Params({"index"})
      .Function("SetViewPort", &ScrollList::SetViewPort)
      .Params({"size"})
      .Function("SetMaxPerLine", &ScrollList::SetMaxPerLine)
      .Params({"count"})
      .Function("BackTop", &ScrollList::BackTop)
      .Function("BackBottom", &ScrollList::BackBottom)
      .Function("RefreshViewItem", &ScrollList::RefreshViewItem)
      .Function("SetArrangement", &ScrollList::SetArrangement)
      .Params({"arrangement"})
      .Function("SetHorizontal", &ScrollList::SetHorizontal)
      .Params({"align"})
      .Function("SetVerticle", &ScrollList::SetVerticle)
      .Params({"align"})
      .Property("onItemRender", render.first, render.second)
      .Variable("OnItemCreate", &ScrollList::OnItemCreate)
      .Variable("arrangement", &ScrollList::arrangement)
      .Variable("rowSpace", &ScrollList::rowSpace)
      .Variable("columuSpace", &ScrollList::columuSpace)
      .Variable("horizontalAlign", &ScrollList::horizontalAlign)
      .Variable("verticalAlign", &ScrollList::verticalAlign)
      .Variable("marginTop", &ScrollList::marginTop)
      .Variable("marginBottom", &ScrollList::marginBottom)
      .Variable("marginLeft", &ScrollList::marginLeft)
      .Variable("marginRight", &ScrollList::marginRight)
      .Property("MaxPerLine", &ScrollList::MaxPerLine, &ScrollList::SetMaxPerLine)
      .Property("Child", &ScrollList::Child, &ScrollList::SetItem)
      .Property("ChildCount", &ScrollList::ChildCount, [](ScrollList& l, int n) { l.SetChildCount(n, false); })
      .Property("ViewPort", &ScrollList::ViewPort, &ScrollList::SetViewPort)
      .Property("HScrollingNeeded", &ScrollList::HScrollingNeeded)
      .Property("VScrollingNeeded", &ScrollList::VScrollingNeeded);
}

void RegisterCharts(lua::State& s) {
  // Material goes through two lambdas because the member is a wrapper and not a bare pointer:
  // reading unwraps it with value(), and writing uses the wrapper's own assignment.
  lua::ClassBuilder<AttrStarImage>(s, "AttrStarImage")
      .BaseClass<engine::ui::Graphic>()
      .Function("SetMax", &AttrStarImage::SetMax)
      .Params({"count"})
      .Function("SetValue", &AttrStarImage::SetValue)
      .Params({"index", "value"})
      .Function("UpdateDisplay", &AttrStarImage::UpdateDisplay)
      .Function("Hide", &AttrStarImage::Hide)
      .Variable("Attributes", &AttrStarImage::Attributes)
      .Property("Material", [](AttrStarImage& a) { return a.material.value(); },
                [](AttrStarImage& a, std::shared_ptr<engine::Material> m) { a.material = std::move(m); })
      .Variable("NodeImage", &AttrStarImage::NodeImage)
      .Variable("MaxValue", &AttrStarImage::MaxValue)
      .Variable("StartDirection", &AttrStarImage::StartDirection);
  // The vertices a mesh effect works on, so scripts can run one themselves.
  using engine::ui::VertexHelper;
  // A script can create a helper, put vertices and triangles in it, pass it to TextGradientColor's
  // ModifyMesh and read the outcome with PopulateUIVertex. Both counts are read only and change
  // through the helper's methods.
  lua::ClassBuilder<VertexHelper>(s, "VertexHelper")
      .Constructor<>()
      .Function("Clear", &VertexHelper::Clear)
      .Property("currentVertCount", &VertexHelper::currentVertCount)
      .Property("currentIndexCount", &VertexHelper::currentIndexCount)
      .Method("AddVert", [](VertexHelper& vh, engine::Vec3 position, engine::Rgba32 color, engine::Vec2 uv) {
        vh.AddVert(position, color, uv);
      })
      .Params({"position", "color", "uv"})
      .Function("AddTriangle", &VertexHelper::AddTriangle)
      .Params({"a", "b", "c"})
      // Vertex i (from 0) as its position, colour and uv; a blank white one past the end.
      .Method("PopulateUIVertex",
              [](VertexHelper& vh, int i) {
                // The range is tested before the cast to size_t, as a negative index would
                // otherwise turn into a huge one. With 4 vertices, 3 reads the last one, while 4
                // and -1 both give the default vertex.
                const engine::ui::UIVertex v =
                    i >= 0 && i < vh.currentVertCount() ? vh.verts[static_cast<size_t>(i)] : engine::ui::UIVertex{};
                // The tuple holds copies, so a script that alters the returned parts leaves the
                // mesh as it was.
                return std::tuple{v.position, v.color, v.uv};
              })
      .Params({"index"});
  // ModifyMesh works in place on the helper the script holds and returns nothing, so the script
  // reads the changed vertices from that same object. A null helper is skipped, because the C++
  // method takes a reference.
  lua::ClassBuilder<TextGradientColor>(s, "TextGradientColor")
      .BaseClass<engine::Behaviour>()
      .Method("ModifyMesh", [](TextGradientColor& g, std::shared_ptr<VertexHelper> vh) {
        if (vh) g.ModifyMesh(*vh);
      })
      .Params({"vh"})
      .Variable("topColor", &TextGradientColor::topColor)
      .Variable("bottomColor", &TextGradientColor::bottomColor);
  // Weights has a setter lambda because the values live in the edgeWeights member and a change
  // also concerns the graphic's mesh. EdgeCount is asked of the same member and cannot be
  // assigned.
  lua::ClassBuilder<PolygonImage>(s, "PolygonImage")
      .BaseClass<engine::ui::Graphic>()
      .Function("SetEdgeWeights", &PolygonImage::SetEdgeWeights)
      .Params({"texts"})
      .Property("texture", &PolygonImage::GetTexture, &PolygonImage::SetTexture)
      .Property("mainTexture", &PolygonImage::mainTexture)
      .Property("Weights", [](PolygonImage& p) { return p.edgeWeights.m_Weights; },
                [](PolygonImage& p, std::optional<std::vector<float>> w) {
                  // The optional keeps "no weights" apart from an empty table: the first arrives
                  // as an empty optional, the second as a vector without elements. SetWeights
                  // receives either as it is.
                  p.edgeWeights.SetWeights(std::move(w));
                  // SetWeights is called on the member object and not on the graphic, so the
                  // graphic is told here that its vertices have to be built again.
                  p.SetVerticesDirty();
                })
      .Property("EdgeCount", [](PolygonImage& p) { return p.edgeWeights.EdgeCount(); });
}

void RegisterPaging(lua::State& s) {
  // The three drag methods let a script pass on pointer events it received itself. The C++
  // handlers take references, so a null event is dropped before it is dereferenced. TotalItemCnt
  // and PerPageItemCount are written through their setters, whereas TotalIndex and CurIndex can
  // only be read; a script changes page with MoveToIndex or the two Btn methods.
  lua::ClassBuilder<ScrollPage>(s, "ScrollPage")
      .BaseClass<engine::Behaviour>()
      .Function("Init", &ScrollPage::Init)
      .Method("OnBeginDrag", [](ScrollPage& p, engine::ui::PointerEventData* e) { if (e) p.OnBeginDrag(*e); })
      .Params({"eventData"})
      .Method("OnDrag", [](ScrollPage& p, engine::ui::PointerEventData* e) { if (e) p.OnDrag(*e); })
      .Params({"eventData"})
      .Method("OnEndDrag", [](ScrollPage& p, engine::ui::PointerEventData* e) { if (e) p.OnEndDrag(*e); })
      .Params({"eventData"})
      .Function("BtnLeftGo", &ScrollPage::BtnLeftGo)
      .Function("BtnRightGo", &ScrollPage::BtnRightGo)
      .Function("MoveToIndex", &ScrollPage::MoveToIndex)
      .Params({"page"})
      .Function("ResetPage", &ScrollPage::ResetPage)
      .Variable("Smooting", &ScrollPage::Smooting)
      .Variable("IsVertical", &ScrollPage::IsVertical)
      .Variable("OnCenterChange", &ScrollPage::OnCenterChange)
      .Variable("OnPageChange", &ScrollPage::OnPageChange)
      .Variable("OnBeginDragEvent", &ScrollPage::OnBeginDragEvent)
      .Variable("OnEndDragEvent", &ScrollPage::OnEndDragEvent)
      .Property("TotalItemCnt", &ScrollPage::TotalItemCnt, &ScrollPage::SetTotalItemCnt)
      .Property("PerPageItemCount", &ScrollPage::PerPageItemCount, &ScrollPage::SetPerPageItemCount)
      .Property("TotalIndex", &ScrollPage::TotalIndex)
      .Property("CurIndex", &ScrollPage::CurIndex);
  lua::ClassBuilder<ScrollRectNavigation>(s, "ScrollRectNavigation")
      .BaseClass<engine::Behaviour>()
      .Function("FocusOnItem", &ScrollRectNavigation::FocusOnItem)
      .Params({"item"})
      .Function("ScrollToItem", &ScrollRectNavigation::ScrollToItem)
      .Params({"item", "seconds"});
}

// Not on the game's binding surface, but the demo's ranking is built from
// Lua: SetData takes a count or a table of entries, and the callbacks get
// (index, copy, entry).
void RegisterTable(lua::State& s) {
  // The SetData lambda below keeps a copy of this pointer, so the Life record stays valid for as
  // long as the binding does, even if its L has become null.
  std::shared_ptr<lua::Life> life = lua::Data(s.L())->life;
  const auto render = QuietVariable(life, &ScrollRectTable::onRender, "onRender");
  const auto release = QuietVariable(life, &ScrollRectTable::onRelease, "onRelease");
  // onRender and onRelease use the pairs made above, while the four drag callbacks are plain
  // variables. The position fields from baseIndex to scrollbarValue, and dragging, have getters
  // only, so scripts can watch them but not set them; moving is writable. NearIndex is wrapped in
  // a lambda that returns nothing to the script.
  lua::ClassBuilder<ScrollRectTable>(s, "ScrollRectTable")
      .BaseClass<engine::Behaviour>()
      .Method("SetData",
              [life](ScrollRectTable& t, lua::Ref data) {
                // Read at each call rather than captured at registration, so the lambda sees the
                // current value.
                lua_State* L = life->L;
                // Without a state the argument cannot be read, so the call ends here and the table
                // keeps the data it had.
                if (!L) return;
                // The value goes on the stack so that its type can be tested. Each path below must
                // take it off again before calling the table's SetData.
                data.Push(L);
                if (lua_type(L, -1) == LUA_TTABLE) {
                  std::vector<std::any> entries;
                  // Only the array part counts, and its length is taken once, before the loop.
                  // Lua's 1 becomes entry 0: {"a", "b", "c"} gives entries 0 to 2 in that order,
                  // and an empty table gives an empty vector. A table with nil holes has no
                  // well-defined length in Lua, so scripts should pass one without gaps.
                  for (int i = 1, n = static_cast<int>(lua_objlen(L, -1)); i <= n; ++i) {
                    // Index -1 is the table here only because every pass leaves the stack as it
                    // found it. The raw read runs no metamethods.
                    lua_rawgeti(L, -1, i);
                    // std::any needs a copyable value, and with a shared_ptr all copies of an
                    // entry share one Ref to the Lua value. The Ref keeps a table or other object
                    // reachable after the script's own table is gone. Stack<std::any>::Push looks
                    // for exactly this type.
                    entries.emplace_back(std::make_shared<lua::Ref>(L, -1));
                    // Removes the element, which puts the table back on top for the next read.
                    lua_pop(L, 1);
                  }
                  // The table is popped before the list gets the entries, so the stack is balanced
                  // whatever SetData goes on to do.
                  lua_pop(L, 1);
                  t.SetData(std::move(entries));
                  return;
                }
                // The fraction is cut off, so 7.9 gives 7. Anything that is neither a table nor a
                // number counts as 0, including nil and a numeric string such as "12", because the
                // test is on the actual type and does not convert.
                const int count = lua_type(L, -1) == LUA_TNUMBER ? static_cast<int>(lua_tonumber(L, -1)) : 0;
                lua_pop(L, 1);
                // This overload takes a bare count, so there are no Lua values to hand back and
                // the callbacks get nil as their entry.
                t.SetData(count);
              })
      .Params({"countOrEntries"})
      .Function("SetIndex", &ScrollRectTable::SetIndex)
      .Params({"position"})
      .Method("NearIndex", [](ScrollRectTable& t, float position) { t.NearIndex(position); })
      .Params({"position"})
      .Function("Clamp", &ScrollRectTable::Clamp)
      .Function("Stop", &ScrollRectTable::Stop)
      .Params({"force"})
      .Function("OnScreenChanged", &ScrollRectTable::OnScreenChanged)
      .Variable("m_Item", &ScrollRectTable::m_Item)
      .Variable("m_Unit", &ScrollRectTable::m_Unit)
      .Variable("m_Elastic", &ScrollRectTable::m_Elastic)
      .Variable("m_Spacing", &ScrollRectTable::m_Spacing)
      .Variable("m_Axis", &ScrollRectTable::m_Axis)
      .Variable("m_Corner", &ScrollRectTable::m_Corner)
      .Variable("m_Center", &ScrollRectTable::m_Center)
      .Variable("m_Anchor", &ScrollRectTable::m_Anchor)
      .Variable("m_Align", &ScrollRectTable::m_Align)
      .Variable("m_Fixed", &ScrollRectTable::m_Fixed)
      .Variable("scrollbar", &ScrollRectTable::scrollbar)
      .Variable("maxRenderNumber", &ScrollRectTable::maxRenderNumber)
      .Property("onRender", render.first, render.second)
      .Property("onRelease", release.first, release.second)
      .Variable("onDragFront", &ScrollRectTable::onDragFront)
      .Variable("onDragBack", &ScrollRectTable::onDragBack)
      .Variable("onEndDragFront", &ScrollRectTable::onEndDragFront)
      .Variable("onEndDragBack", &ScrollRectTable::onEndDragBack)
      .Property("baseIndex", [](ScrollRectTable& t) { return t.baseIndex; })
      .Property("startIndex", [](ScrollRectTable& t) { return t.startIndex; })
      .Property("endIndex", [](ScrollRectTable& t) { return t.endIndex; })
      .Property("index", [](ScrollRectTable& t) { return t.index; })
      .Property("scrollbarValue", [](ScrollRectTable& t) { return t.scrollbarValue; })
      .Property("dragging", [](ScrollRectTable& t) { return t.dragging; })
      .Variable("moving", &ScrollRectTable::moving);
  // RegisterListTemplateTypes repeats the value names of both enums for the m_Axis and m_Corner
  // fields, so a new value has to be added in both places.
  lua::EnumBuilder<ScrollRectTable::Axis>(s, "ScrollRectTable.Axis")
      .Value("Horizontal", ScrollRectTable::Axis::Horizontal)
      .Value("Vertical", ScrollRectTable::Axis::Vertical);
  lua::EnumBuilder<ScrollRectTable::Corner>(s, "ScrollRectTable.Corner")
      .Value("LeftTop", ScrollRectTable::Corner::LeftTop)
      .Value("LeftBottom", ScrollRectTable::Corner::LeftBottom)
      .Value("RightTop", ScrollRectTable::Corner::RightTop)
      .Value("RightBottom", ScrollRectTable::Corner::RightBottom);
}

}  // namespace

// The state's lua::Data must be in place before this call, since the scroll list and the table
// both read its life through the pointer.
void RegisterListClasses(lua::State& s) {
  RegisterScrollList(s);
  RegisterCharts(s);
  RegisterPaging(s);
  RegisterTable(s);
}

void RegisterListTemplateTypes() {
  using engine::Field;
  using engine::TemplateRegistry;
  // Templates write the maxPerLine field itself, where a script's MaxPerLine goes through
  // SetMaxPerLine. The arrangement and the two alignments are not template fields and are set from
  // code or scripts.
  TemplateRegistry::Register<ScrollList>(
      "ScrollList", Field("rowSpace", &ScrollList::rowSpace), Field("columuSpace", &ScrollList::columuSpace),
      Field("marginTop", &ScrollList::marginTop), Field("marginBottom", &ScrollList::marginBottom),
      Field("marginLeft", &ScrollList::marginLeft), Field("marginRight", &ScrollList::marginRight),
      Field("maxPerLine", &ScrollList::maxPerLine), Field("maxCopies", &ScrollList::maxCopies));
  TemplateRegistry::Register<AttrStarImage>("AttrStarImage", Field("MaxValue", &AttrStarImage::MaxValue),
                                            Field("StartDirection", &AttrStarImage::StartDirection),
                                            Field("color", &AttrStarImage::color));
  TemplateRegistry::Register<TextGradientColor>("TextGradientColor", Field("topColor", &TextGradientColor::topColor),
                                                Field("bottomColor", &TextGradientColor::bottomColor));
  // The item counts are left to scripts and code, which set them through ScrollPage's setters.
  TemplateRegistry::Register<ScrollPage>("ScrollPage", Field("Smooting", &ScrollPage::Smooting),
                                         Field("IsVertical", &ScrollPage::IsVertical));
  // Registered without fields, so a template can add the component but has nothing to configure on
  // it.
  TemplateRegistry::Register<ScrollRectNavigation>("ScrollRectNavigation");
  // The numbers given for m_Axis and m_Corner have to equal the values of the C++ enumerators, as
  // a template's name is turned into its number: "RightTop" becomes 2. Reordering either enum
  // without changing these lists would make existing templates load a different axis or corner.
  TemplateRegistry::Register<ScrollRectTable>(
      "ScrollRectTable", Field("m_Item", &ScrollRectTable::m_Item), Field("m_Unit", &ScrollRectTable::m_Unit),
      Field("m_Elastic", &ScrollRectTable::m_Elastic), Field("m_Spacing", &ScrollRectTable::m_Spacing),
      engine::EnumField("m_Axis", &ScrollRectTable::m_Axis, {{"Horizontal", 0}, {"Vertical", 1}}),
      engine::EnumField("m_Corner", &ScrollRectTable::m_Corner,
                        {{"LeftTop", 0}, {"LeftBottom", 1}, {"RightTop", 2}, {"RightBottom", 3}}),
      Field("m_Center", &ScrollRectTable::m_Center), Field("m_Anchor", &ScrollRectTable::m_Anchor),
      Field("m_Align", &ScrollRectTable::m_Align), Field("m_Fixed", &ScrollRectTable::m_Fixed),
      Field("scrollbar", &ScrollRectTable::scrollbar), Field("maxRenderNumber", &ScrollRectTable::maxRenderNumber));
  // Only the colour comes from a template; texture and weights are set later through the script
  // properties or the C++ methods behind them.
  TemplateRegistry::Register<PolygonImage>("PolygonImage", Field("color", &PolygonImage::color));
}
