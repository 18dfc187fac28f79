/*
 * Draws shaded meshes and ready-made screen triangles through an SDL renderer, either one it
 * creates over a memory surface or one lent by the caller. A mesh goes through its shader's vertex
 * program, then ProjectTriangles, then DrawGeometry, which is also the direct way in for screen
 * geometry. Textures reach SDL lazily: the first draw uploads a copy that is cached on the
 * Texture2D itself, and later draws refresh it when its version differs. Since those cached copies
 * can outlive the device, a life token shared through weak pointers tells them whether their
 * renderer may still be used.
 */
#include "engine/render/render_device.h"

#include <SDL.h>
#include <sys/mman.h>

#include <cstring>

#include "engine/log.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/texture.h"

namespace engine {

// DrawGeometry casts ScreenVertex arrays straight to SDL_Vertex, so a change to either layout has
// to stop the build here.
static_assert(sizeof(ScreenVertex) == sizeof(SDL_Vertex) && offsetof(ScreenVertex, color) == offsetof(SDL_Vertex, color) &&
                  offsetof(ScreenVertex, u) == offsetof(SDL_Vertex, tex_coord),
              "ScreenVertex must have the layout of SDL_Vertex");

// The device copy of a texture. It may outlive its renderer (SDL destroys a
// renderer's textures with it), so it checks the renderer's life token first.
struct GpuTexture {
  SDL_Renderer* renderer = nullptr;
  // Expires when the device that made the texture goes away.
  std::weak_ptr<void> life;
  SDL_Texture* texture = nullptr;
  uint64_t version = 0;
  int width = 0, height = 0;
  FilterMode filter = FilterMode::Bilinear;
};

namespace {
void FreeGpuTexture(GpuTexture* g) {
  if (g->texture && !g->life.expired()) SDL_DestroyTexture(g->texture);
  delete g;
}

// Records the mode along with setting it, so Upload can tell a later change of filterMode without
// asking SDL.
void ApplyFilter(GpuTexture& g, FilterMode mode) {
  g.filter = mode;
  SDL_SetTextureScaleMode(g.texture, mode == FilterMode::Point ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
}
}  // namespace

// The pixels of a software target: zeroed pages from the kernel, in huge
// pages where the system offers them, so a frame of 1280 x 720 faults in a
// few pages instead of about 900 (SDL's own surfaces are zeroed page by page).
struct TargetPixels {
  static constexpr size_t kHugePage = size_t{2} << 20;
  void* memory = nullptr;
  size_t size = 0;

  bool Allocate(size_t bytes) {
    // Rounds up to whole 2 MiB pages: 1280 x 720 x 4 is 3,686,400 bytes, which becomes 4,194,304,
    // or two pages. The destructor unmaps this rounded size.
    size = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    memory = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) {
      // MAP_FAILED is not null, so it is replaced here to keep the destructor from unmapping it.
      memory = nullptr;
      return false;
    }
    madvise(memory, size, MADV_HUGEPAGE);  // advice only: without huge pages it stays ordinary memory
    return true;
  }
  ~TargetPixels() {
    if (memory) munmap(memory, size);
  }
};

struct RenderDevice::Impl {
  SDL_Renderer* renderer = nullptr;
  SDL_Surface* surface = nullptr;  // software target, owned
  TargetPixels pixels;             // the surface's, when the device made it
  bool ownsRenderer = false;
  std::shared_ptr<void> life = std::make_shared<int>(0);

  // The order matters. The token goes first, so texture copies freed from now on leave SDL alone.
  // The renderer goes before the surface it draws into, and the mapped pixels go last, because
  // members are destroyed after this body has run.
  ~Impl() {
    life.reset();
    if (ownsRenderer && renderer) SDL_DestroyRenderer(renderer);
    if (surface) SDL_FreeSurface(surface);
  }

  // Returns the SDL copy of a texture, creating or refreshing it as needed, or null for an empty
  // texture or a failed creation. Callers then draw untextured.
  SDL_Texture* Upload(const Texture2D& t) {
    if (t.width() <= 0 || t.height() <= 0) return nullptr;
    // The cache lives in the texture, which draws receive as const. There is one slot per texture,
    // so drawing it through two renderers in turn rebuilds the copy at each switch.
    auto& slot = const_cast<Texture2D&>(t).gpu;
    GpuTexture* g = slot.get();
    // An SDL texture belongs to one renderer and has a fixed size, so a change of either needs a
    // new one. The token is checked as well because a new renderer could be given the address of a
    // destroyed one.
    if (!g || g->renderer != renderer || g->life.expired() || g->width != t.width() || g->height != t.height()) {
      slot = {new GpuTexture, &FreeGpuTexture};
      g = slot.get();
      g->renderer = renderer;
      g->life = life;
      g->width = t.width();
      g->height = t.height();
      g->texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, t.width(), t.height());
      if (!g->texture) {
        platform_log::Write(LogLevel::Error, std::string("cannot create a texture: ") + SDL_GetError());
        return nullptr;
      }
      SDL_SetTextureBlendMode(g->texture, SDL_BLENDMODE_BLEND);
      ApplyFilter(*g, t.filterMode);
    }
    // A filter change alone needs no new upload of the pixels.
    if (g->filter != t.filterMode) ApplyFilter(*g, t.filterMode);
    if (g->version != t.version()) {
      // Rows go up bottom first, so texture coordinate v maps to SDL's directly.
      SDL_UpdateTexture(g->texture, nullptr, t.GetPixels().data(), t.width() * 4);
      g->version = t.version();
    }
    return g->texture;
  }
};

RenderDevice::RenderDevice(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defined here because deleting Impl needs its full type, which the header only declares.
RenderDevice::~RenderDevice() = default;

std::unique_ptr<RenderDevice> RenderDevice::CreateSoftware(int width, int height) {
  auto impl = std::make_unique<Impl>();
  const int pitch = width * 4;
  // When the size is not positive or the mapping fails, SDL allocates the surface itself instead.
  if (width > 0 && height > 0 && impl->pixels.Allocate(static_cast<size_t>(pitch) * static_cast<size_t>(height)))
    impl->surface = SDL_CreateRGBSurfaceWithFormatFrom(impl->pixels.memory, width, height, 32, pitch,
                                                       SDL_PIXELFORMAT_RGBA32);
  else
    impl->surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
  impl->renderer = impl->surface ? SDL_CreateSoftwareRenderer(impl->surface) : nullptr;
  // Returning here destroys impl, which frees the surface if one was made.
  if (!impl->renderer) {
    platform_log::Write(LogLevel::Error, std::string("cannot create the software renderer: ") + SDL_GetError());
    return nullptr;
  }
  impl->ownsRenderer = true;
  // Untextured triangles blend by the renderer's draw mode, while textured ones use the mode
  // Upload sets on the texture.
  SDL_SetRenderDrawBlendMode(impl->renderer, SDL_BLENDMODE_BLEND);
  return std::unique_ptr<RenderDevice>(new RenderDevice(std::move(impl)));
}

std::unique_ptr<RenderDevice> RenderDevice::ForRenderer(SDL_Renderer* renderer) {
  auto impl = std::make_unique<Impl>();
  // ownsRenderer stays false, so the destructor leaves this renderer to the caller.
  impl->renderer = renderer;
  SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
  return std::unique_ptr<RenderDevice>(new RenderDevice(std::move(impl)));
}

// Asked of SDL on each call, so the size follows a resized window.
int RenderDevice::width() const {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(impl_->renderer, &w, &h);
  return w;
}

int RenderDevice::height() const {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(impl_->renderer, &w, &h);
  return h;
}

void RenderDevice::Clear(Rgba32 c) {
  SDL_SetRenderDrawColor(impl_->renderer, c.r, c.g, c.b, c.a);
  SDL_RenderClear(impl_->renderer);
}

void RenderDevice::DrawMesh(const Mesh& mesh, const Matrix4x4& model, const Material& material,
                            const Projection& projection) {
  const Shader* shader = material.shader();
  if (!shader || mesh.triangles.empty()) return;
  // No lighting is passed, so lit shaders such as "Standard" draw black through this path.
  shader->program(ShaderInput{mesh, model, material, projection}, shaded_);
  // Back faces are kept and no depths are collected; triangles stay in mesh order.
  ProjectTriangles(shaded_, mesh.triangles.data(), mesh.triangles.size(), projection, false, screen_, indices_, nullptr);
  // A mesh clipped away entirely does not count as a draw call.
  if (indices_.empty()) return;
  // Held in a local so that the texture lives until the draw has been issued.
  std::shared_ptr<Texture2D> texture = shader->texture(material);
  DrawGeometry(texture.get(), screen_.data(), static_cast<int>(screen_.size()), indices_.data(),
               static_cast<int>(indices_.size()));
}

void RenderDevice::DrawGeometry(const Texture2D* texture, const ScreenVertex* vertices, int vertexCount,
                                const int* indices, int indexCount) {
  ++drawCalls_;
  SDL_Texture* t = texture ? impl_->Upload(*texture) : nullptr;
  SDL_RenderGeometry(impl_->renderer, t, reinterpret_cast<const SDL_Vertex*>(vertices), vertexCount, indices,
                     indexCount);
}

void RenderDevice::SetClipRect(int x, int y, int w, int h) {
  SDL_Rect r{x, y, w, h};
  SDL_RenderSetClipRect(impl_->renderer, &r);
}

void RenderDevice::Flush() { SDL_RenderFlush(impl_->renderer); }

void RenderDevice::ResetClipRect() { SDL_RenderSetClipRect(impl_->renderer, nullptr); }

std::shared_ptr<Texture2D> RenderDevice::ReadPixels() const {
  // On a failed read the caller still gets a texture of the frame's size, left as constructed,
  // rather than null.
  const int w = width(), h = height();
  auto shot = std::make_shared<Texture2D>(w, h);
  std::vector<Rgba32> topDown(static_cast<size_t>(w) * static_cast<size_t>(h));
  if (w > 0 && h > 0 &&
      SDL_RenderReadPixels(impl_->renderer, nullptr, SDL_PIXELFORMAT_RGBA32, topDown.data(), w * 4) != 0) {
    platform_log::Write(LogLevel::Error, std::string("cannot read the frame's pixels: ") + SDL_GetError());
    return shot;
  }
  std::vector<Rgba32> bottomUp(topDown.size());
  // SDL delivers the top row first, so rows are swapped end for end: with 720 rows, row 0 of the
  // result comes from row 719.
  for (int y = 0; y < h; ++y)
    std::memcpy(&bottomUp[static_cast<size_t>(y) * static_cast<size_t>(w)],
                &topDown[static_cast<size_t>(h - 1 - y) * static_cast<size_t>(w)], static_cast<size_t>(w) * 4);
  shot->SetPixels(std::move(bottomUp));
  return shot;
}

}  // namespace engine
