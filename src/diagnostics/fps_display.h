#pragma once
// A plain frame-rate label: frames over at least FpsMeasuringDelta seconds of
// frame time, shown in large orange text near the top of the screen.
#include "engine/component.h"

class FpsDisplay final : public engine::Behaviour {
 public:
  const char* TypeName() const override { return "FpsDisplay"; }
  float FpsMeasuringDelta = 1.0f;
  float timePassed = 0;
  int frameCount = 0;
  float frameRate = 0;

  void Start() override;
  void Update() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  void Draw();
};
