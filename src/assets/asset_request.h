#pragma once
// Requests of the asset system. Each is reference counted, can be awaited by a
// routine (it runs until isDone) and reports failure through `error`, never by
// throwing.
#include <functional>
#include <memory>
#include <string>

#include "assets/asset.h"
#include "assets/reference.h"
#include "engine/routine.h"

namespace vesk {

enum class LoadState { Init = 0, LoadAssetBundle = 1, LoadAsset = 2, Loaded = 3, Unload = 4 };

class AssetRequest : public Reference, public engine::AsyncOperation {
 public:
  using Completed = std::function<void(AssetRequest*)>;

  std::string name;       // the asset path or bundle file path
  std::string assetType;  // the type wanted; empty for any
  LoadState loadState = LoadState::Init;
  Completed completed;    // run once, when the request completes
  std::string error;      // empty when fine
  std::shared_ptr<Asset> asset;

  bool isDone() const override { return loadState == LoadState::Loaded || loadState == LoadState::Unload; }
  float progress() const override { return isDone() ? 1.0f : 0.0f; }
  // The bytes of a text asset or of a web read.
  virtual const std::string& bytes() const;
  const std::string& text() const { return bytes(); }

  // Without a bundle: the asset system's load delegate gives the asset.
  virtual void Load();
  virtual void Unload();
  // Per frame while loading; false once finished.
  virtual bool Update() { return !isDone(); }
  // Finishes the load before returning.
  virtual void LoadImmediate() { Load(); }

 protected:
  // Runs `completed` once.
  void Complete();
};

}  // namespace vesk
