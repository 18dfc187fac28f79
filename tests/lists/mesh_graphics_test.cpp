// The star chart, the radar polygon and the glyph gradient: their vertices,
// their hit test, and how they look.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "engine/ui/event_system.h"
#include "ui/attr_star_image.h"
#include "ui/polygon_image.h"
#include "ui/text_gradient_color.h"
#include "ui_fixture.h"

using namespace engine;
using namespace engine::ui;

namespace {

// Each test puts one graphic on a 320 x 180 screen, sets its data, steps the player so that the
// mesh is rebuilt, and then reads the result. The result is checked as vertices and indices in the
// graphic's own coordinates, as pointer hits through the event system, or as a frame against a
// golden image. Positions given to the helpers count from the screen centre, while hit points are
// screen pixels with y growing upwards. Cases within a test mostly reuse one graphic, so what an
// earlier case left behind can matter to the next.
class MeshGraphicsTest : public uitest::UiTest {
 protected:
  MeshGraphicsTest() : UiTest(320, 180) {}
  template <class G>
  G* Add(const std::string& name, float x, float y, float w, float h) {
    return Rect(name, x, y, w, h)->AddComponent<G>();
  }
  // Whether a screen point hits the graphic through the event system's raycast.
  bool Hits(Graphic* g, Vec2 screen) {
    // The whole hit list is searched, not just its first entry, so a graphic lying in front would
    // not turn a hit into a miss.
    std::vector<RaycastResult> hits;
    events->RaycastAll(screen, hits);
    for (const auto& h : hits)
      if (h.graphic.Get() == g) return true;
    return false;
  }
};

TEST_F(MeshGraphicsTest, PolygonShapeByWeightCount) {
  PolygonImage* poly = Add<PolygonImage>("Radar", 0, 0, 100, 100);
  // Below three weights there is no polygon and the graphic is a plain quad: 4 vertices, 2
  // triangles. From three on, each edge has a triangle with three vertices of its own, shared with
  // no neighbour, so n weights give 3n vertices and n triangles: five weights make 15 and 5.
  const struct {
    std::vector<float> weights;
    int vertices;
    int triangles;
  } cases[] = {{{}, 4, 2}, {{1, 1}, 4, 2}, {{1, 1, 1}, 9, 3}, {{1, 0.5f, 1, 0.5f, 1}, 15, 5}};
  for (const auto& c : cases) {
    // The weights are written straight into the field with no call to mark the mesh as changed, so
    // the step alone has to bring the new shape out.
    poly->edgeWeights.m_Weights = c.weights;
    player->Step(1);
    EXPECT_EQ(poly->mesh().currentVertCount(), c.vertices) << c.weights.size() << " weights";
    EXPECT_EQ(poly->mesh().currentIndexCount(), 3 * c.triangles) << c.weights.size() << " weights";
  }
  // Three weights of 1: the first spoke points straight up at the radius.
  poly->edgeWeights.m_Weights = {1, 1, 1};
  player->Step(1);
  const Vec3 tip = poly->mesh().verts[2].position;  // spoke 0 of triangle 0
  EXPECT_NEAR(tip.x, 0, 1e-4);
  EXPECT_NEAR(tip.y, 50, 1e-4);
}

TEST_F(MeshGraphicsTest, PolygonHitsOnlyInsideThePolygon) {
  PolygonImage* poly = Add<PolygonImage>("Radar", 0, 0, 100, 100);
  poly->edgeWeights.m_Weights = {1, 1, 1};
  player->Step(1);
  // The screen centre is (160, 90); the rectangle spans 110..210 x 40..140.
  const struct {
    Vec2 screen;
    bool hit;
    const char* what;
  } cases[] = {{{160, 90}, true, "the centre"},
               {{160, 138}, true, "just under the top tip"},
               {{115, 135}, false, "the rectangle's top-left corner, outside the triangle"},
               {{205, 135}, false, "the top-right corner"},
               {{160, 45}, false, "bottom middle, below the triangle's base at y = 65"},
               {{250, 90}, false, "outside the rectangle"}};
  for (const auto& c : cases) EXPECT_EQ(Hits(poly, c.screen), c.hit) << c.what;
  poly->raycastTarget = false;
  EXPECT_FALSE(Hits(poly, {160, 90})) << "not a pointer target";
}

TEST_F(MeshGraphicsTest, EdgeWeightsFromTexts) {
  PolygonImage* poly = Add<PolygonImage>("Radar", 0, 0, 100, 100);
  poly->edgeWeights.m_Weights = {1, 1, 1};
  // The cases build on each other, because a text that is no number leaves the weight it would
  // replace. The third case therefore keeps 0.5 and 0.75 from the second and changes just the
  // middle one. An empty list changes nothing, and texts beyond the edge count are dropped, as
  // "0.1" is here; the count itself stays 3.
  const struct {
    std::vector<std::string> texts;
    std::vector<float> weights;
  } cases[] = {{{}, {1, 1, 1}},
               {{"0.5", "0.25", "0.75", "0.1"}, {0.5f, 0.25f, 0.75f}},
               {{"x", "1", ""}, {0.5f, 1, 0.75f}}};
  for (const auto& c : cases) {
    poly->SetEdgeWeights(c.texts);
    EXPECT_EQ(poly->edgeWeights.m_Weights, c.weights);
  }
  poly->edgeWeights.SetWeights(std::nullopt);
  EXPECT_EQ(poly->edgeWeights.EdgeCount(), 3) << "none is ignored";
}

TEST_F(MeshGraphicsTest, StarChartAtTheMaximumIsARegularPentagon) {
  AttrStarImage* star = Add<AttrStarImage>("Star", 0, 0, 100, 100);
  star->SetMax(5);
  for (int i = 0; i < 5; ++i) star->SetValue(i, 100);
  star->SetValue(5, 1);   // out of range: ignored
  star->SetValue(-1, 1);
  EXPECT_EQ(star->Attributes, (std::vector<int>{100, 100, 100, 100, 100}));
  star->UpdateDisplay();
  player->Step(1);
  ASSERT_EQ(star->mesh().currentVertCount(), 6);
  // The triangles fan out from vertex 0, the hub, with the tips as vertices 1 to 5. The last
  // triangle returns to vertex 1 to close the shape.
  EXPECT_EQ(star->mesh().indices, (std::vector<int>{0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 5, 0, 5, 1}));
  for (int k = 0; k < 5; ++k) {
    // Five spokes stand 72 degrees apart. Sine gives x and cosine gives y, so spoke 0 points up
    // and spoke 1 ends at about (95.1, 30.9). A value of 100 reaches the full side of the
    // rectangle, not half of it, so the chart extends beyond its 100 x 100 rectangle.
    const float a = static_cast<float>(k) * 72 * std::numbers::pi_v<float> / 180;
    // Vertex 0 is the hub, hence k + 1 for the tip of spoke k.
    const Vec3 p = star->mesh().verts[static_cast<size_t>(k + 1)].position;
    EXPECT_NEAR(p.x, 100 * std::sin(a), 1e-3) << "spoke " << k << " turns clockwise from up";
    EXPECT_NEAR(p.y, 100 * std::cos(a), 1e-3) << "spoke " << k;
  }
  star->Hide();
  player->Step(1);
  EXPECT_EQ(star->mesh().currentVertCount(), 0);
}

TEST_F(MeshGraphicsTest, StarChartMarkersFollowTheTips) {
  Image* marker = AddImage("Marker", 0, 0, 8, 8, {1, 0.8f, 0.2f, 1});
  AttrStarImage* star = Add<AttrStarImage>("Star", 0, 0, 60, 60);
  // The marker has to be the chart's child and its NodeImage before Awake runs below.
  marker->node()->SetParent(star->node(), false);
  star->NodeImage = marker;
  star->Awake();  // the marker template is taken when the chart is created
  star->SetMax(4);
  // The given marker serves as marker 0 and three more are made from it, so four values mean four
  // children and not five.
  ASSERT_EQ(star->node()->childCount(), 4u);
  EXPECT_EQ(star->node()->GetChild(3)->name(), "Node3");
  star->SetValue(1, 50);
  star->UpdateDisplay();
  // With four values, spoke 1 is at 90 degrees, pointing right. Half of the 60 pixel side gives
  // (30, 0).
  const Vec2 tip = EnsureRectTransform(star->node()->GetChild(1))->anchoredPosition();
  EXPECT_NEAR(tip.x, 30, 1e-4);
  EXPECT_NEAR(tip.y, 0, 1e-4);
  star->SetMax(2);
  star->UpdateDisplay();
  // A lower count switches off the images of the surplus markers but leaves their nodes in place,
  // so child 3 can still be fetched.
  EXPECT_FALSE(star->node()->GetChild(3)->GetComponent<Image>()->enabled()) << "markers past the count hide";
  EXPECT_TRUE(star->node()->GetChild(1)->GetComponent<Image>()->enabled());

  // A marker given after the chart was made, as a script gives it, is marker 0 all the same.
  AttrStarImage* late = Add<AttrStarImage>("Late", 0, 0, 60, 60);
  Image* dot = AddImage("Dot", 0, 0, 8, 8, {1, 1, 1, 1}, late->node());
  // Awake is not called again here, so SetMax has to pick the marker up by itself.
  late->NodeImage = dot;
  late->SetMax(3);
  ASSERT_EQ(late->node()->childCount(), 3u);
  EXPECT_EQ(late->node()->GetChild(0), dot->node());
  EXPECT_EQ(late->node()->GetChild(2)->name(), "Node2");
  for (int i = 0; i < 3; ++i) late->SetValue(i, 100);
  late->UpdateDisplay();
  EXPECT_NEAR(EnsureRectTransform(dot->node())->anchoredPosition().y, 60, 1e-4) << "on spoke 0's tip";
}

TEST_F(MeshGraphicsTest, EveryGlyphGetsTheSameGradient) {
  Text* text = AddText("Title", "ABC", 0, 0, 200, 40, 24);
  auto* gradient = text->node()->AddComponent<TextGradientColor>();
  gradient->topColor = {255, 220, 80, 255};
  gradient->bottomColor = {200, 40, 20, 255};
  player->Step(1);
  const auto& verts = text->mesh().verts;
  ASSERT_EQ(verts.size(), 18u) << "three glyph quads as triangle streams";
  for (size_t g = 0; g < 3; ++g) {
    float top = -1e9f;
    // The top edge is found for each glyph on its own. The exact comparison below works because
    // the maximum is a copy of one of these very values.
    for (size_t k = 0; k < 6; ++k) top = std::max(top, verts[g * 6 + k].position.y);
    for (size_t k = 0; k < 6; ++k) {
      const UIVertex& v = verts[g * 6 + k];
      EXPECT_EQ(v.color, v.position.y == top ? gradient->topColor : gradient->bottomColor) << g << " " << k;
      // The same corner of glyph 0 is compared, so the gradient must start afresh at each glyph
      // and not run across the whole word.
      EXPECT_EQ(v.color, verts[k].color) << "glyph " << g << " matches glyph 0";
    }
  }
}

TEST_F(MeshGraphicsTest, TheGradientKeepsTheTextsAlpha) {
  // The shown alpha is the product of the text's alpha and the gradient's: 0.5 x 255 = 127.5 shows
  // as 128, and 0.5 x 100 as 50. At a text alpha of 0 the six vertices are still there, fully
  // transparent.
  struct Case {
    float textAlpha;
    uint8_t topAlpha, shownTop;
  } cases[] = {{1, 255, 255}, {0.5f, 255, 128}, {0, 255, 0}, {1, 100, 100}, {0.5f, 100, 50}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.textAlpha);
    Text* text = AddText("Fading", "A", 0, 0, 200, 40, 24);
    text->SetAlpha(c.textAlpha);
    auto* gradient = text->node()->AddComponent<TextGradientColor>();
    gradient->topColor = {255, 220, 80, c.topAlpha};
    gradient->bottomColor = {200, 40, 20, 255};
    player->Step(1);
    const auto& verts = text->mesh().verts;
    ASSERT_EQ(verts.size(), 6u);
    float top = -1e9f;
    for (const UIVertex& v : verts) top = std::max(top, v.position.y);
    for (const UIVertex& v : verts) {
      // Only the top edge varies between the cases; the bottom colour keeps an alpha of 255
      // throughout.
      if (v.position.y != top) continue;
      EXPECT_EQ(v.color.r, 255);
      EXPECT_EQ(v.color.g, 220);
      EXPECT_EQ(v.color.a, c.shownTop);
    }
    text->node()->Destroy();
  }
}

TEST_F(MeshGraphicsTest, ChartsAsAPlayerSeesThem) {
  AddImage("Backdrop", 0, 0, 320, 180, {0.1f, 0.11f, 0.16f, 1});
  AttrStarImage* star = Add<AttrStarImage>("Star", -80, -12, 60, 60);
  star->color = {0.95f, 0.75f, 0.25f, 0.9f};
  star->SetMax(6);
  // Six values put the spokes 60 degrees apart. The longest, 90 percent of 60, is 54 pixels, which
  // keeps the star clear of the radar on the right.
  const int values[] = {90, 60, 75, 40, 85, 55};
  for (int i = 0; i < 6; ++i) star->SetValue(i, values[i]);
  star->UpdateDisplay();
  PolygonImage* poly = Add<PolygonImage>("Radar", 80, -12, 130, 130);
  poly->color = {0.35f, 0.7f, 0.95f, 0.85f};
  poly->edgeWeights.m_Weights = {1, 0.6f, 0.85f, 0.4f, 0.95f};
  Text* title = AddText("Title", "Hero 勇者", 0, 62, 300, 50, 28);
  title->alignment = TextAnchor::MiddleCenter;
  auto* gradient = title->node()->AddComponent<TextGradientColor>();
  gradient->topColor = {255, 230, 120, 255};
  gradient->bottomColor = {210, 70, 30, 255};
  auto shot = RenderFrame();
  EXPECT_TRUE(rendertest::MatchesGolden(*shot, "lists_star_chart_and_polygon"));
}

}  // namespace
