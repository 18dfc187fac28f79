#pragma once
// Canvas: the root of a tree of UI nodes, drawn after the cameras. A canvas
// lays out its tree, rebuilds the graphics that changed and batches their
// vertices by texture and clip rectangle; when nothing changed a frame only
// replays the batches it kept. Nested canvases draw apart, in sorting order.
#include <memory>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/render/projection.h"
#include "engine/render/rect.h"
#include "engine/render/shader.h"
#include "engine/ui/ui_geometry.h"
#include "engine/watched.h"

namespace engine {
class Camera;
class Font;
class RenderDevice;
class Texture2D;
}

namespace engine::ui {

class Graphic;
class RectTransform;

enum class RenderMode { ScreenSpaceOverlay = 0, ScreenSpaceCamera = 1 };

// A graphic as the last canvas pass placed it.
struct CanvasItem {
  Graphic* graphic = nullptr;
  ScreenRect clip;            // where it may draw (masks)
  bool raycastable = false;   // a target, under groups that block raycasts
  bool interactable = true;
  Matrix4x4 worldToLocal;     // for hit tests
  ScreenRect screenBounds;    // its rectangle on the screen
  bool axisAligned = true;    // screenBounds is the exact rectangle
};

class Canvas final : public Behaviour {
 public:
  const char* TypeName() const override { return "Canvas"; }

  RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
  Handle<Camera> worldCamera;
  float planeDistance = 100;
  std::string sortingLayerName = "Default";
  int sortingOrder = 0;
  bool overrideSorting = false;  // a nested canvas sorts by its own order
  float scaleFactor = 1;         // set by the canvas scaler
  float referencePixelsPerUnit = 100;

  bool isRootCanvas() const;
  Canvas* rootCanvas() const;
  // Order key among canvases: sorting layer, then order (nested canvases
  // without an override use their parent's and draw after it).
  int sortingLayerID() const;
  int renderOrder() const;

  // Screen pixels (bottom-left origin) to world space on the canvas plane.
  Vec3 ScreenToWorld(Vec2 screen) const;
  Vec2 WorldToScreen(Vec3 world) const;

  // Brings every canvas of the scene up to date: layout, meshes, batches.
  // Cheap when nothing changed; the event system calls it before raycasting.
  static void ForceUpdateCanvases();
  // Draws every canvas, in sorting order.
  static void DrawAll(RenderDevice& device);
  // The enabled canvases of the scene in drawing order (into `out`).
  static void SortedCanvases(std::vector<Canvas*>& out);

  // What the last pass placed, in drawing order (tests and the raycaster).
  const std::vector<CanvasItem>& items() const { return items_; }
  // The topmost raycast target under a screen point, or -1 (an index of items()).
  int RaycastTop(Vec2 screen) const;
  // Every raycast target under the point, topmost first, into `out`.
  void RaycastAll(Vec2 screen, std::vector<int>& out) const;
  size_t batchCount() const { return batches_.size(); }
  // Number of passes that rebuilt the batches (steady frames rebuild nothing).
  int batchRebuildCount() const { return batchRebuilds_; }

  void OnEnable() override;
  void OnDisable() override;

 private:
  struct Batch {
    const Texture2D* texture;
    std::shared_ptr<Texture2D> keep;
    ScreenRect clip;
    size_t first, count;
  };
  struct WalkState;
  // What canvas groups and masks above a node give it.
  struct WalkFrame {
    float alpha;
    bool interactable, blocks;
    ScreenRect clip;
  };
  void Update(int screenW, int screenH);
  // What the canvas draws from outside its nodes' watched fields: graphics
  // that poll and font atlases. True when any of it changed since the last pass.
  bool OutsideStateChanged();
  void NoteOutsideState(Graphic& g);
  void PlaceRoot(int screenW, int screenH);
  void Walk(Node* n, const Matrix4x4& parentWorld, const Rect& parentRect, bool parentMoved, WalkFrame frame,
            WalkState& st);
  Projection CurrentProjection() const;
  void RebuildBatches();
  void Draw(RenderDevice& device) const;
  void ToScreen(const Graphic& g, const Matrix4x4& world, float alpha, std::vector<ScreenVertex>& out) const;

  std::vector<CanvasItem> items_;
  std::vector<float> alphas_;
  std::vector<Batch> batches_;
  std::vector<ScreenVertex> vertices_;
  std::vector<int> indices_;
  // Per graphic screen vertices, kept between frames.
  struct Placed {
    ObjectRef graphic;
    Matrix4x4 world;
    float alpha = -1;
    ColorF tint;
    Matrix4x4 worldToLocal;
    ScreenRect bounds;
    std::vector<ScreenVertex> verts;
    std::vector<int> indices;
  };
  struct Target {
    ScreenRect rect;  // the graphic's bounds inside its clip
    int item;
  };
  std::vector<Target> targets_;
  std::vector<Placed> placed_;
  Projection projection_;
  int batchRebuilds_ = 0;
  int screenW_ = 0, screenH_ = 0;
  // What the last pass was placed under, to know when every node must be visited.
  // Changes whenever an item index changes hands (graphics appear, vanish or
  // shift): a subtree walked under another version may have lost its items.
  uint32_t itemsVersion_ = 0;
  RenderMode walkedMode_ = RenderMode::ScreenSpaceOverlay;
  Matrix4x4 walkedParentWorld_;
  Rect walkedParentRect_;
  std::vector<Handle<Graphic>> polled_;
  struct FontSeen {
    std::shared_ptr<Font> font;
    int rebuilds;
  };
  std::vector<FontSeen> fonts_;
};

// Scales a root canvas to the screen.
class CanvasScaler final : public Behaviour {
 public:
  const char* TypeName() const override { return "CanvasScaler"; }
  enum class ScaleMode { ConstantPixelSize = 0, ScaleWithScreenSize = 1 };
  enum class ScreenMatchMode { MatchWidthOrHeight = 0, Expand = 1, Shrink = 2 };
  ScaleMode uiScaleMode = ScaleMode::ConstantPixelSize;
  float scaleFactor = 1;
  Vec2 referenceResolution{1280, 720};
  ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
  float matchWidthOrHeight = 0;  // 0: match width, 1: match height
  float referencePixelsPerUnit = 100;

  // The scale for a screen of that size.
  float ScaleFor(float screenW, float screenH) const;
};

// Alpha, interactability and raycast blocking for a whole subtree.
class CanvasGroup final : public Behaviour {
 public:
  const char* TypeName() const override { return "CanvasGroup"; }
  Watched<float> alpha{this, 1};
  Watched<bool> interactable{this, true};
  Watched<bool> blocksRaycasts{this, true};
  Watched<bool> ignoreParentGroups{this, false};
};

// Clips the subtree to this node's rectangle (the rectangle's screen bounds;
// the software renderer has no stencil, so shapes clip by their bounds).
class RectMask2D final : public Behaviour {
 public:
  const char* TypeName() const override { return "RectMask2D"; }
};

// Clips the subtree to the graphic on this node; `showMaskGraphic` false
// hides the graphic itself.
class Mask final : public Behaviour {
 public:
  const char* TypeName() const override { return "Mask"; }
  Watched<bool> showMaskGraphic{this, true};
};

}  // namespace engine::ui
