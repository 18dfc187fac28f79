// The display of headless runs: frames are drawn by SDL's software renderer
// into memory, so screenshots work without a video driver.
#include "engine/display.h"
#include "engine/render/frame_renderer.h"

namespace engine {
namespace {

class HeadlessDisplay final : public Display {
 public:
  HeadlessDisplay(std::unique_ptr<RenderDevice> device, int width, int height)
      : frame_(std::move(device)), width_(width), height_(height) {}
  void PollEvents(Player&) override {}
  void Present(Player& player) override { frame_.Render(player); }
  int width() const override { return width_; }
  int height() const override { return height_; }
  FrameRenderer* renderer() override { return &frame_; }

 private:
  FrameRenderer frame_;
  int width_, height_;
};

}  // namespace

std::unique_ptr<Display> OpenHeadless(int width, int height) {
  auto device = RenderDevice::CreateSoftware(width, height);
  if (!device) return nullptr;
  return std::make_unique<HeadlessDisplay>(std::move(device), width, height);
}

}  // namespace engine
