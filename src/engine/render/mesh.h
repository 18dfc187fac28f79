#pragma once
// Meshes: vertex streams (positions, two texture-coordinate channels,
// colours) and a triangle index list. HUD meshes are rebuilt every few frames
// and marked dynamic; scene meshes are built once.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/math.h"

namespace engine {

// Axis-aligned box given by centre and extents.
struct Bounds {
  Vec3 center;
  Vec3 extents;
  Vec3 min() const { return center - extents; }
  Vec3 max() const { return center + extents; }
};

class Mesh {
 public:
  std::string name;
  bool dynamic = false;
  bool dontSave = false;

  std::vector<Vec3> vertices;
  std::vector<Vec2> uv;
  std::vector<Vec2> uv2;
  std::vector<Rgba32> colors;
  std::vector<Vec3> normals;       // unit length, for lit shaders
  std::vector<int32_t> triangles;  // three indices per triangle

  void MarkDynamic() { dynamic = true; }
  size_t vertexCount() const { return vertices.size(); }
  // Empties every stream; the storage is kept for the next fill.
  void Clear();
  // The box around the vertices (zero box for an empty mesh).
  Bounds bounds() const;
  // Normals from the triangles: each vertex gets the mean of the faces it is in.
  void RecalculateNormals();

  // A unit cube centred on the origin, four vertices per face so faces can be
  // coloured apart (face order: +x, -x, +y, -y, +z, -z).
  static std::shared_ptr<Mesh> CreateCube(float size = 1.0f);
  // A quad in the XY plane centred on the origin, facing -z (towards a
  // camera that looks along +z).
  static std::shared_ptr<Mesh> CreateQuad(float width = 1.0f, float height = 1.0f);
  // A flat ground in the XZ plane centred on the origin, facing up (+y), cut
  // into segments x segments squares so per-vertex light can vary across it.
  static std::shared_ptr<Mesh> CreatePlane(float width = 10.0f, float depth = 10.0f, int segments = 10);
};

}  // namespace engine
