// Feeds arbitrary bytes to the node template loader: parse, build the tree
// (with the registered Camera and MeshRenderer), save it again, tear it down.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/log.h"
#include "engine/node.h"
#include "engine/player.h"
#include "engine/templates/node_template.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::unique_ptr<engine::Player> player = [] {
    engine::platform_log::SetMinLevel(engine::LogLevel::Error);
    engine::PlayerOptions options;
    options.width = 64;
    options.height = 36;
    options.folders.persistent = "/tmp/bc-fuzz-templates";
    return std::make_unique<engine::Player>(options);
  }();
  auto t = engine::NodeTemplate::Parse(std::vector<uint8_t>(data, data + size), "fuzz");
  if (!t) return 0;
  engine::Node* root = engine::Instantiate(*t);
  if (root) {
    std::string saved = engine::SaveTemplate(*root);
    if (auto again = engine::NodeTemplate::Parse(saved, "fuzz-saved")) {
      if (engine::Node* second = engine::Instantiate(*again)) second->Destroy();
    }
    root->Destroy();
  }
  player->Step(1);
  return 0;
}
