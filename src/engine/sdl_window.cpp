// The desktop window over SDL2. SDL stays inside this file.
#include <SDL.h>

#include "engine/display.h"
#include "engine/log.h"
#include "engine/player.h"
#include "engine/render/frame_renderer.h"

namespace engine {
namespace {

// Owns the SDL window, its renderer and the frame renderer, and turns SDL events into input and
// state calls on the player.
class SdlWindow final : public Display {
 public:
  SdlWindow(SDL_Window* window, SDL_Renderer* renderer)
      : window_(window), renderer_(renderer), frame_(std::make_unique<FrameRenderer>(RenderDevice::ForRenderer(renderer))) {}
  ~SdlWindow() override {
    frame_.reset();  // its textures belong to the renderer
    // Undone in the reverse order of OpenWindow; the last call balances its SDL_InitSubSystem and
    // leaves other SDL subsystems running.
    SDL_DestroyRenderer(renderer_);
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  static constexpr float kShakeJolt = 2.5f;  // g, well past any shake threshold scripts use

  void PollEvents(Player& player) override {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      switch (e.type) {
        case SDL_QUIT: player.application().Quit(); break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
          // The phone's Back key is reported as 27, the code of Escape, so scripts can handle both
          // alike.
          int code = e.key.keysym.sym == SDLK_AC_BACK ? 27 : static_cast<int>(e.key.keysym.sym);
          // Auto-repeat is dropped, so a held key gives one press and one release.
          if (!e.key.repeat) player.input().InjectKey(code, e.type == SDL_KEYDOWN);
          // F9 shakes the "phone": a sideways jolt while held, rest when let go.
          if (e.key.keysym.sym == SDLK_F9 && !e.key.repeat)
            player.input().SetAcceleration(e.type == SDL_KEYDOWN ? Vec3{kShakeJolt, 0, -1} : Vec3{0, 0, -1});
          break;
        }
        case SDL_TEXTINPUT: player.input().InjectText(e.text.text); break;
        case SDL_MOUSEWHEEL:
          player.input().InjectWheel({static_cast<float>(e.wheel.x), static_cast<float>(e.wheel.y)});
          break;
        case SDL_MOUSEMOTION:
          // SDL counts y down from the top, the player up from the bottom: in a window 600 high, y
          // 10 becomes 590.
          player.input().InjectPointer({static_cast<float>(e.motion.x), static_cast<float>(height() - e.motion.y)});
          break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
          // SDL numbers buttons from 1, the player from 0: left 1, middle 2 and right 3 become 0,
          // 1 and 2.
          player.input().InjectButton(e.button.button - 1, e.type == SDL_MOUSEBUTTONDOWN);
          break;
        case SDL_WINDOWEVENT:
          if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) player.SendFocus(true);
          if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) player.SendFocus(false);
          if (e.window.event == SDL_WINDOWEVENT_MINIMIZED) player.SendPause(true);
          // SDL also sends this when a maximized window returns to normal size, so an unpause can
          // come without a pause before it.
          if (e.window.event == SDL_WINDOWEVENT_RESTORED) player.SendPause(false);
          break;
        default: break;
      }
    }
  }

  void Present(Player& player) override {
    frame_->Render(player);
    SDL_RenderPresent(renderer_);
  }
  FrameRenderer* renderer() override { return frame_.get(); }

  int width() const override {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return w;
  }
  int height() const override {
    int w = 0, h = 0;
    // Asked anew each time, so a resize is followed; the units are those of mouse events, which
    // the flip in PollEvents needs.
    SDL_GetWindowSize(window_, &w, &h);
    return h;
  }

 private:
  SDL_Window* window_;
  SDL_Renderer* renderer_;
  std::unique_ptr<FrameRenderer> frame_;
};

}  // namespace

std::unique_ptr<Display> OpenWindow(const std::string& title, int width, int height) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    platform_log::Write(LogLevel::Error, std::string("cannot open a window: ") + SDL_GetError());
    return nullptr;
  }
  SDL_Window* window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                        SDL_WINDOW_RESIZABLE);
  // A missing window leaves the renderer null as well, so one check covers both failures.
  SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, 0) : nullptr;
  if (!renderer) {
    // Logged before the cleanup, whose SDL calls could replace the error text.
    platform_log::Write(LogLevel::Error, std::string("cannot open a window: ") + SDL_GetError());
    if (window) SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  return std::make_unique<SdlWindow>(window, renderer);
}

}  // namespace engine
