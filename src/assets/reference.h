#pragma once
// Reference counting shared by every request: a count and the scene objects
// that require the request. An unused request is unloaded by the asset
// system's next per-frame update.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/node.h"

namespace vesk {

class Reference : public std::enable_shared_from_this<Reference> {
 public:
  virtual ~Reference() = default;
  int32_t refCount = 0;

  void Retain() { refCount += 1; }
  // At zero or below the request is handed to the unload list.
  void Release();
  bool IsUnused();
  void Require(engine::Node* node);
  void Dequire(engine::Node* node);

 private:
  std::vector<engine::Handle<engine::Node>> requires_;
};

}  // namespace vesk
