#pragma once
// The HUD test stage as the player runs it (--hud-stage): reads the packaged
// content's manifest, then builds a camera, a ground, a light and the
// PlayerMng whose buttons drive the HUD.
#include <memory>
#include <string>

#include "engine/component.h"

namespace vesk {
class ManifestRequest;
}
class PlayerMng;

class HudStage final : public engine::Behaviour {
 public:
  const char* TypeName() const override { return "HudStage"; }

  // The packaged content folder (its "res" file); empty: the player's
  // streaming assets folder.
  std::string contentFolder;

  // The stage's scene under a new root; its PlayerMng starts the HUD.
  static PlayerMng* Build();

 protected:
  void Start() override;
  void Update() override;

 private:
  std::shared_ptr<vesk::ManifestRequest> manifest_;
  bool built_ = false;
};
