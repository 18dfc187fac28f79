#pragma once
// Samples the platform's reachability every `sampleTime` seconds from the
// start of the scene and tells its listener when it changes.
#include "engine/application.h"
#include "engine/component.h"

namespace vesk {

class INetworkMonitorListener {
 public:
  virtual ~INetworkMonitorListener() = default;
  virtual void OnReachablityChanged(engine::NetworkReachability reachability) = 0;
};

class NetworkMonitor : public engine::Behaviour {
 public:
  const char* TypeName() const override { return "vesk.NetworkMonitor"; }
  INetworkMonitorListener* listener = nullptr;  // lives on the same scene object
  float sampleTime = 0.5f;
  engine::NetworkReachability reachability() const { return reachability_; }

  void Start() override;

 private:
  engine::Routine Sample();
  engine::NetworkReachability reachability_ = engine::NetworkReachability::NotReachable;
};

}  // namespace vesk
