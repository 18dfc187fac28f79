#include "ui/lists_lua.h"

#include <memory>
#include <optional>

#include "engine/node.h"
#include "engine/render/material.h"
#include "engine/render/texture.h"
#include "engine/templates/node_template.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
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

namespace {

using engine::Node;
using RenderFn = std::function<void(int, Node*)>;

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
  std::shared_ptr<lua::Life> life = lua::Data(s.L())->life;
  lua::ClassBuilder<ScrollList>(s, "ScrollList")
      .BaseClass<engine::Behaviour>()
      .DelegateType("OnItemRender")
      .Function("Init", &ScrollList::Init)
      .Function("ReBuild", &ScrollList::ReBuild)
      .Function("SetItem", &ScrollList::SetItem)
      .Params({"template"})
      .Method("SetChildCount", [](ScrollList& l, int count, std::optional<bool> render) {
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
      .Property("onItemRender",
                [](ScrollList& l) -> std::optional<ScrollList::OnItemRender> {
                  if (!l.onItemRender) return std::nullopt;
                  return l.onItemRender;
                },
                [life](ScrollList& l, std::optional<RenderFn> fn) {
                  l.onItemRender = fn && *fn ? QuietLuaCallback(life, std::move(*fn), "ScrollList " + l.node()->name() + " onItemRender")
                                              : nullptr;
                })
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
  lua::ClassBuilder<AttrStarImage>(s, "AttrStarImage")
      .BaseClass<engine::ui::Graphic>()
      .Function("SetMax", &AttrStarImage::SetMax)
      .Params({"count"})
      .Function("SetValue", &AttrStarImage::SetValue)
      .Params({"index", "value"})
      .Function("UpdateDisplay", &AttrStarImage::UpdateDisplay)
      .Function("Hide", &AttrStarImage::Hide)
      .Variable("Attributes", &AttrStarImage::Attributes)
      .Property("Material", [](AttrStarImage& a) { return a.material; },
                [](AttrStarImage& a, std::shared_ptr<engine::Material> m) { a.material = std::move(m); })
      .Variable("NodeImage", &AttrStarImage::NodeImage)
      .Variable("MaxValue", &AttrStarImage::MaxValue)
      .Variable("StartDirection", &AttrStarImage::StartDirection);
  lua::ClassBuilder<TextGradientColor>(s, "TextGradientColor")
      .BaseClass<engine::Behaviour>()
      .Variable("topColor", &TextGradientColor::topColor)
      .Variable("bottomColor", &TextGradientColor::bottomColor);
  lua::ClassBuilder<PolygonImage>(s, "PolygonImage")
      .BaseClass<engine::ui::Graphic>()
      .Function("SetEdgeWeights", &PolygonImage::SetEdgeWeights)
      .Params({"texts"})
      .Property("texture", &PolygonImage::GetTexture, &PolygonImage::SetTexture)
      .Property("mainTexture", &PolygonImage::mainTexture)
      .Property("Weights", [](PolygonImage& p) { return p.edgeWeights.m_Weights; },
                [](PolygonImage& p, std::optional<std::vector<float>> w) {
                  p.edgeWeights.SetWeights(std::move(w));
                  p.SetVerticesDirty();
                })
      .Property("EdgeCount", [](PolygonImage& p) { return p.edgeWeights.EdgeCount(); });
}

void RegisterPaging(lua::State& s) {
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

// Not on the game's binding surface, but the demo's ranking is built from Lua.
void RegisterTable(lua::State& s) {
  lua::ClassBuilder<ScrollRectTable>(s, "ScrollRectTable")
      .BaseClass<engine::Behaviour>()
      .Function("SetData", &ScrollRectTable::SetData)
      .Params({"count"})
      .Function("SetIndex", &ScrollRectTable::SetIndex)
      .Params({"position"})
      .Function("Stop", &ScrollRectTable::Stop)
      .Params({"force"})
      .Function("OnScreenChanged", &ScrollRectTable::OnScreenChanged)
      .Variable("m_Item", &ScrollRectTable::m_Item)
      .Variable("m_Unit", &ScrollRectTable::m_Unit)
      .Variable("m_Elastic", &ScrollRectTable::m_Elastic)
      .Variable("m_Spacing", &ScrollRectTable::m_Spacing)
      .Variable("m_Fixed", &ScrollRectTable::m_Fixed)
      .Variable("maxRenderNumber", &ScrollRectTable::maxRenderNumber)
      .Variable("onRender", &ScrollRectTable::onRender)
      .Variable("onRelease", &ScrollRectTable::onRelease)
      .Property("startIndex", [](ScrollRectTable& t) { return t.startIndex; })
      .Property("endIndex", [](ScrollRectTable& t) { return t.endIndex; });
}

}  // namespace

void RegisterListClasses(lua::State& s) {
  RegisterScrollList(s);
  RegisterCharts(s);
  RegisterPaging(s);
  RegisterTable(s);
}

void RegisterListTemplateTypes() {
  using engine::Field;
  using engine::TemplateRegistry;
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
  TemplateRegistry::Register<ScrollPage>("ScrollPage", Field("Smooting", &ScrollPage::Smooting),
                                         Field("IsVertical", &ScrollPage::IsVertical));
  TemplateRegistry::Register<ScrollRectNavigation>("ScrollRectNavigation");
  TemplateRegistry::Register<ScrollRectTable>("ScrollRectTable", Field("m_Unit", &ScrollRectTable::m_Unit),
                                              Field("m_Elastic", &ScrollRectTable::m_Elastic),
                                              Field("m_Fixed", &ScrollRectTable::m_Fixed),
                                              Field("maxRenderNumber", &ScrollRectTable::maxRenderNumber));
  TemplateRegistry::Register<PolygonImage>("PolygonImage", Field("color", &PolygonImage::color));
}
