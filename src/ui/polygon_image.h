#pragma once
// PolygonImage: a filled radar polygon. Each spoke has its own length as a
// fraction of the radius (half the rectangle's smaller side); pointers hit
// only inside the polygon, not in the rest of the rectangle.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/render/rect.h"
#include "engine/ui/graphic.h"

struct PolygonImageEdge {
  std::vector<float> m_Weights;
  const std::vector<float>& Weights() const { return m_Weights; }
  void SetWeights(std::optional<std::vector<float>> w) {
    if (w) m_Weights = std::move(*w);
  }
  int EdgeCount() const { return static_cast<int>(m_Weights.size()); }
};

class PolygonImage : public engine::ui::Graphic {
 public:
  const char* TypeName() const override { return "PolygonImage"; }
  std::shared_ptr<engine::Texture2D> m_Texture;
  PolygonImageEdge edgeWeights;

  std::shared_ptr<engine::Texture2D> mainTexture() const override;
  std::shared_ptr<engine::Texture2D> GetTexture() const { return m_Texture; }
  void SetTexture(std::shared_ptr<engine::Texture2D> t);
  // Weight i := text i read as a number, for every current weight; the
  // number of weights stays. Texts that are not numbers leave their weight.
  void SetEdgeWeights(const std::vector<std::string>& texts);

  void OnPopulateMesh(engine::ui::VertexHelper& vh) override;
  bool IsRaycastLocationValid(engine::Vec2 local) const override;
  // The weights are a public list scripts change in place.
  bool PollsOutsideState() const override { return true; }

 protected:
  bool ContentChanged() override { return built_ != edgeWeights.m_Weights; }
  void ContentBuilt() override { built_ = edgeWeights.m_Weights; }

 private:
  // The spoke triangles' corners (centre, next spoke, this spoke) for a rectangle.
  std::vector<engine::Vec2> Triangles(const engine::Rect& r) const;
  std::vector<float> built_;
};

// The barycentric point-in-triangle test (edges included).
bool PointInTriangle(engine::Vec2 a, engine::Vec2 b, engine::Vec2 c, engine::Vec2 p);
