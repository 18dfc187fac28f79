// Our ImGui backend: ImGui's font atlas becomes a Texture2D and its draw
// lists become clipped SDL_RenderGeometry calls through the render device.
#include "engine/overlay/overlay.h"

#include <SDL_keycode.h>

#include <filesystem>
#include <imgui.h>

#include <vector>

#include "engine/input.h"
#include "engine/log.h"
#include "engine/render/render_device.h"
#include "engine/render/texture.h"

namespace engine {

namespace {
// The keys text fields need, by their platform key code; ImGui sees them at small indices.
struct EditKey {
  ImGuiKey imgui;
  int code;
};
// A key's position in this table is its index in KeysDown. The constructor and Render both use it,
// so entries can be added or reordered here alone. Codes such as SDLK_UP are far too large to
// index that array directly.
constexpr EditKey kEditKeys[] = {{ImGuiKey_Backspace, SDLK_BACKSPACE}, {ImGuiKey_Enter, SDLK_RETURN},
                                 {ImGuiKey_Escape, SDLK_ESCAPE},       {ImGuiKey_Delete, SDLK_DELETE},
                                 {ImGuiKey_LeftArrow, SDLK_LEFT},      {ImGuiKey_RightArrow, SDLK_RIGHT},
                                 {ImGuiKey_UpArrow, SDLK_UP},          {ImGuiKey_DownArrow, SDLK_DOWN},
                                 {ImGuiKey_Home, SDLK_HOME},           {ImGuiKey_End, SDLK_END},
                                 {ImGuiKey_Tab, SDLK_TAB}};
// The merged glyphs' size, matching ImGui's default font.
constexpr float kGlyphFontSize = 13.0f;
constexpr int kEditKeyCount = static_cast<int>(sizeof kEditKeys / sizeof kEditKeys[0]);
}  // namespace

// Holds the ImGui state behind the overlay. The context is private to it, so every use makes it
// current and then puts the caller's context back.
struct Overlay::Impl {
  ImGuiContext* context = nullptr;
  // The atlas stores only a raw pointer to this texture, so it must live as long as anything draws
  // with it.
  std::shared_ptr<Texture2D> fontTexture;
  // Scratch buffers for Draw, kept between frames to reuse their memory.
  std::vector<ScreenVertex> vertices;
  std::vector<int> indices;

  Impl() {
    ImGuiContext* previous = ImGui::GetCurrentContext();
    context = ImGui::CreateContext();
    ImGui::SetCurrentContext(context);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // no settings file in the working folder
    io.BackendRendererName = "bramblecrest-sdl-geometry";
    BuildFontTexture();
    for (int i = 0; i < kEditKeyCount; ++i) io.KeyMap[kEditKeys[i].imgui] = i;
    ImGui::SetCurrentContext(previous);
  }
  // Runs before the members are destroyed, so the texture and glyph ranges outlive the context.
  ~Impl() { ImGui::DestroyContext(context); }

  // Rasterises the font atlas into the texture the draw lists name.
  void BuildFontTexture() {
    // Works on the current context, so callers must have made this overlay's context current.
    ImGuiIO& io = ImGui::GetIO();
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    // Textures keep the bottom row first; ImGui's v grows downward, so v is flipped when drawing.
    std::vector<Rgba32> bottomUp(static_cast<size_t>(w) * static_cast<size_t>(h));
    const auto* src = reinterpret_cast<const Rgba32*>(pixels);
    // Row 0 of the copy is the last source row: with h = 4, y = 0 reads row 3.
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        bottomUp[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] =
            src[static_cast<size_t>(h - 1 - y) * static_cast<size_t>(w) + static_cast<size_t>(x)];
    fontTexture = Texture2D::FromPixels(w, h, std::move(bottomUp));
    fontTexture->name = "imgui-font";
    // Draw gets this pointer back from each command's GetTexID, so it must be set again after
    // every atlas rebuild.
    io.Fonts->SetTexID(static_cast<ImTextureID>(fontTexture.get()));
  }

  // Texts whose characters beyond the default font are merged in from the
  // CJK font; only those glyphs are rasterised, so the atlas stays small.
  std::string glyphText;
  // ImGui keeps a pointer to these ranges instead of copying them, so they must stay alive until
  // the atlas is built.
  ImVector<ImWchar> glyphRanges;

  void Draw(RenderDevice& device, ImDrawData* data) {
    for (int l = 0; l < data->CmdListsCount; ++l) {
      const ImDrawList* list = data->CmdLists[l];
      vertices.resize(static_cast<size_t>(list->VtxBuffer.Size));
      for (int i = 0; i < list->VtxBuffer.Size; ++i) {
        const ImDrawVert& v = list->VtxBuffer[i];
        // Red sits in the lowest byte and alpha in the highest: 0x80FF0000 is blue 255 with alpha
        // 128.
        Rgba32 c{static_cast<uint8_t>(v.col), static_cast<uint8_t>(v.col >> 8), static_cast<uint8_t>(v.col >> 16),
                 static_cast<uint8_t>(v.col >> 24)};
        vertices[static_cast<size_t>(i)] = {v.pos.x, v.pos.y, c, v.uv.x, 1.0f - v.uv.y};
      }
      for (const ImDrawCmd& cmd : list->CmdBuffer) {
        if (cmd.UserCallback) {
          // The reset value is a marker, not a callable function, so it must not be invoked.
          if (cmd.UserCallback != ImDrawCallback_ResetRenderState) cmd.UserCallback(list, &cmd);
          continue;
        }
        // ClipRect holds two corners, not a size, and fractions are cut off: 10.6 to 20.9 becomes
        // 10 to 20, a width of 10.
        const int x0 = static_cast<int>(cmd.ClipRect.x), y0 = static_cast<int>(cmd.ClipRect.y);
        const int x1 = static_cast<int>(cmd.ClipRect.z), y1 = static_cast<int>(cmd.ClipRect.w);
        if (x1 <= x0 || y1 <= y0) continue;
        device.SetClipRect(x0, y0, x1 - x0, y1 - y0);
        indices.resize(cmd.ElemCount);
        // Indices count from the command's VtxOffset, while the whole list's vertices are passed:
        // index 5 with offset 100 means vertex 105.
        for (unsigned i = 0; i < cmd.ElemCount; ++i)
          indices[i] = static_cast<int>(list->IdxBuffer[static_cast<int>(cmd.IdxOffset + i)] + cmd.VtxOffset);
        device.DrawGeometry(static_cast<const Texture2D*>(cmd.GetTexID()), vertices.data(),
                            static_cast<int>(vertices.size()), indices.data(), static_cast<int>(indices.size()));
      }
    }
    // Otherwise the last command's clip would stay set on the device.
    device.ResetClipRect();
  }
};

Overlay::Overlay() : impl_(std::make_unique<Impl>()) {}

// Rebuilds the whole atlas on each call. ImGui locks the atlas between NewFrame and Render, so
// this must not be called from a window callback.
bool Overlay::AddGlyphs(std::string_view utf8, const std::string& fontPath) {
  std::error_code ec;
  // The error_code form reports a bad path as false instead of throwing.
  if (!std::filesystem::is_regular_file(fontPath, ec)) {
    platform_log::Write(LogLevel::Warning, "overlay: no font at " + fontPath + "; its texts show without those glyphs");
    return false;
  }
  ImGuiContext* previous = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(impl_->context);
  // Text from earlier calls is kept, because clearing the atlas below drops its glyphs too.
  impl_->glyphText.append(utf8);
  ImFontGlyphRangesBuilder builder;
  builder.AddText(impl_->glyphText.c_str());
  // BuildRanges appends, so old ranges must go first.
  impl_->glyphRanges.clear();
  builder.BuildRanges(&impl_->glyphRanges);
  ImFontAtlas& fonts = *ImGui::GetIO().Fonts;
  fonts.Clear();
  // Merge mode adds glyphs to the font added before, so the default font must come first.
  fonts.AddFontDefault();
  ImFontConfig merge;
  merge.MergeMode = true;
  const bool loaded = fonts.AddFontFromFileTTF(fontPath.c_str(), kGlyphFontSize, &merge, impl_->glyphRanges.Data);
  // Runs even if the font failed to load, since the cleared atlas still needs a texture for the
  // default font.
  impl_->BuildFontTexture();
  ImGui::SetCurrentContext(previous);
  if (!loaded) platform_log::Write(LogLevel::Warning, "overlay: cannot read the font " + fontPath);
  return loaded;
}
Overlay::~Overlay() = default;

bool Overlay::wantsPointer() const {
  ImGuiContext* previous = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(impl_->context);
  // ImGui updates this flag in NewFrame, so between frames it reflects the last one drawn.
  bool wants = ImGui::GetIO().WantCaptureMouse;
  ImGui::SetCurrentContext(previous);
  return wants;
}

void Overlay::Render(RenderDevice& device, const Input& input, float deltaTime) {
  if (windows_.empty()) return;
  ImGuiContext* previous = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(impl_->context);
  ImGuiIO& io = ImGui::GetIO();
  const float w = static_cast<float>(device.width()), h = static_cast<float>(device.height());
  io.DisplaySize = ImVec2(w, h);
  // ImGui needs a positive step, so a frame with zero time, such as a paused one, counts as a
  // sixtieth of a second.
  io.DeltaTime = deltaTime > 0 ? deltaTime : 1.0f / 60.0f;
  // Input keeps the pointer from the bottom-left; ImGui wants it from the top-left.
  const Vec2 mouse = input.mousePosition();
  // With a height of 720, a pointer at 700 from the bottom is 20 from the top.
  io.MousePos = ImVec2(mouse.x, h - mouse.y);
  for (int b = 0; b < 3; ++b) io.MouseDown[b] = input.GetMouseButton(b);
  for (int i = 0; i < kEditKeyCount; ++i) io.KeysDown[i] = input.GetKey(kEditKeys[i].code);
  // All input must be in place before NewFrame, which reads it for this frame's windows.
  if (!input.inputString().empty()) io.AddInputCharactersUTF8(input.inputString().c_str());
  ImGui::NewFrame();
  windows_.Invoke();
  ImGui::Render();
  // Draw data stays valid only until the next NewFrame, so it is drawn at once.
  impl_->Draw(device, ImGui::GetDrawData());
  ImGui::SetCurrentContext(previous);
}

}  // namespace engine
