// The canvas pass skips every subtree nobody told of a change; a change it
// was not told of would leave a stale screen. Each case changes one thing the
// UI is drawn from and checks the next frame against the same screen redrawn
// with every node told (and that the change shows at all).
#include <gtest/gtest.h>

#include <functional>

#include "engine/tween/tween.h"
#include "engine/ui/layout.h"
#include "engine/ui/ui_resources.h"
#include "ui_fixture.h"

using namespace engine;
using namespace engine::ui;

namespace {

class ChangeTracking : public uitest::UiTest {
 protected:
  ChangeTracking() {
    panel = AddImage("Panel", 0, 0, 280, 150, {0.2f, 0.25f, 0.35f, 1});
    group = panel->node()->AddComponent<CanvasGroup>();
    label = AddText("Label", "标题 Title", 0, 50, 260, 30, 18, panel->node());
    icon = AddImage("Icon", -100, 0, 40, 40, {1, 0.6f, 0.2f, 1}, panel->node());
    over = AddImage("Over", -85, 10, 40, 40, {0.3f, 0.9f, 0.4f, 1}, panel->node());
    Node* row = Rect("Row", 40, -10, 160, 40, panel->node());
    layout = row->AddComponent<HorizontalLayoutGroup>();
    layout->childForceExpandWidth = false;
    for (int i = 0; i < 3; ++i) cells[i] = AddImage("Cell", 0, 0, 30, 30, {0.9f, 0.9f, 0.9f, 1}, row);
    view = AddImage("View", 60, -55, 100, 30, {0.1f, 0.1f, 0.1f, 1}, panel->node());
    inside = AddImage("Inside", 40, 0, 80, 20, {0.8f, 0.2f, 0.8f, 1}, view->node());
    RenderFrame();
    RenderFrame();
  }

  // The frame as a pass told of every node, rebuilding every graphic, draws it.
  std::vector<Rgba32> Redrawn() {
    std::function<void(Node*)> tell = [&](Node* n) {
      n->NotifyChanged();
      std::vector<Graphic*> graphics;
      n->GetComponents(graphics);
      for (Graphic* g : graphics) g->SetAllDirty();
      for (size_t i = 0; i < n->childCount(); ++i) tell(n->GetChild(i));
    };
    tell(canvasNode);
    return RenderFrame()->GetPixels();
  }

  Image *panel, *icon, *over, *view, *inside, *cells[3];
  Text* label;
  CanvasGroup* group;
  HorizontalLayoutGroup* layout;
};

TEST_F(ChangeTracking, EveryChangeIsDrawnByTheNextFrame) {
  struct Case {
    const char* what;
    std::function<void()> change;
  } cases[] = {
      {"a text", [this] { label->text = "新标题 New"; }},
      {"a text's size", [this] { label->fontSize = 12; }},
      {"a colour", [this] { icon->color = {0, 0, 1, 1}; }},
      {"a tint", [this] { icon->SetTintAlpha(0.2f); }},
      {"a sprite", [this] { icon->sprite = uitest::PanelSprite(); }},
      {"an image type", [this] {
         icon->type = Image::Type::Filled;
         icon->fillAmount = 0.3f;
       }},
      {"a font style", [this] { label->fontStyle = FontStyle::Bold; }},
      {"a size", [this] { icon->rectTransform()->sizeDelta = {60, 20}; }},
      {"anchors", [this] {
         RectTransform* rt = icon->rectTransform();
         rt->anchorMin = {0, 0};
         rt->anchorMax = {0, 0};
         rt->SetAnchoredPosition({30, 30});
       }},
      {"a pivot", [this] { icon->rectTransform()->pivot = {0, 0}; }},
      {"the parent's size", [this] {
         // The view's child is anchored in the middle: it moves with the view's width.
         view->rectTransform()->sizeDelta = {60, 30};
         inside->rectTransform()->anchorMin = {1, 0.5f};
         inside->rectTransform()->anchorMax = {1, 0.5f};
       }},
      {"a position", [this] { icon->node()->SetLocalPosition({0, -60, 0}); }},
      {"an anchored position", [this] { icon->rectTransform()->SetAnchoredPosition({20, 20}); }},
      {"a scale", [this] { panel->node()->SetLocalScale({0.5f, 0.5f, 1}); }},
      {"a rotation", [this] { icon->node()->SetLocalRotation(Quat::Euler(0, 0, 45)); }},
      {"a new node", [this] { AddImage("New", 100, 40, 30, 30, {1, 0, 0, 1}, panel->node()); }},
      {"a node reparented", [this] { icon->node()->SetParent(view->node(), false); }},
      {"sibling order", [this] {
         RectTransform* rt = icon->rectTransform();
         rt->anchorMin = rt->anchorMax = {0.5f, 0.5f};
         rt->SetAnchoredPosition({-95, 5});
         RenderFrame();
         icon->node()->SetSiblingIndex(over->node()->GetSiblingIndex());  // above it
       }},
      {"a group's alpha", [this] { group->alpha = 0.3f; }},
      {"a layout's spacing", [this] { layout->spacing = 12; }},
      {"a layout's padding", [this] { layout->padding = {20, 0, 5, 0}; }},
      {"a layout element", [this] {
         cells[0]->node()->AddComponent<LayoutElement>()->ignoreLayout = true;
       }},
      {"a mask added", [this] { view->node()->AddComponent<RectMask2D>(); }},
      {"a shadow's colour", [this] {
         auto* s = label->node()->AddComponent<Shadow>();
         RenderFrame();
         s->effectColor = {1, 0, 0, 1};
         s->effectDistance = {4, -4};
       }},
      {"the canvas scale", [this] {
         auto* scaler = canvasNode->AddComponent<CanvasScaler>();
         scaler->scaleFactor = 0.5f;
       }},
      {"a colour tween", [this] {
         tween::Color(over, {0, 1, 1, 1}, 0.1f);
         player->Step(10);
       }},
      {"a move tween", [this] {
         tween::LocalMove(over->node(), {100, -50, 0}, 0.1f);
         player->Step(10);
       }},
      {"a graphic disabled", [this] { over->SetEnabled(false); }},
      {"a graphic destroyed", [this] { cells[2]->Destroy(); }},
      {"a node destroyed", [this] {
         cells[1]->node()->Destroy();
         RenderFrame();  // drawn to the end of the frame it was destroyed in
       }},
      {"a node hidden", [this] { label->node()->SetActive(false); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<Rgba32> before = RenderFrame()->GetPixels();
    c.change();
    const std::vector<Rgba32> drawn = RenderFrame()->GetPixels();
    EXPECT_TRUE(drawn != before) << "the change shows";
    EXPECT_TRUE(drawn == Redrawn()) << "the next frame drew what a full redraw draws";
    // The next case starts from a screen the passes agree on again.
    RenderFrame();
  }
}

TEST_F(ChangeTracking, AHiddenPanelShownAgainIsDrawnWithWhatChangedMeanwhile) {
  // While hidden its items are gone; subtrees after it take their places.
  icon->node()->SetActive(false);
  RenderFrame();
  icon->color = {0, 0, 1, 1};
  over->color = {1, 1, 0, 1};
  RenderFrame();
  icon->node()->SetActive(true);
  const std::vector<Rgba32> drawn = RenderFrame()->GetPixels();
  EXPECT_TRUE(drawn == Redrawn());
  // And the hit test finds it where it is drawn (left of the image over it).
  const int hit = canvas->RaycastTop({45, 80});
  ASSERT_GE(hit, 0);
  EXPECT_EQ(canvas->items()[static_cast<size_t>(hit)].graphic, icon);
}

TEST_F(ChangeTracking, AnUnchangedFrameStepsOverEveryNode) {
  const int rebuilds = label->rebuildCount();
  const int batches = canvas->batchRebuildCount();
  player->Step(5);
  EXPECT_EQ(label->rebuildCount(), rebuilds);
  EXPECT_EQ(canvas->batchRebuildCount(), batches);
  // A write of the value a field already has tells nobody.
  label->text = "标题 Title";
  icon->color = icon->color.value();
  icon->node()->SetLocalPosition(icon->node()->localPosition());
  player->Step(1);
  EXPECT_EQ(canvas->batchRebuildCount(), batches);
}

}  // namespace
