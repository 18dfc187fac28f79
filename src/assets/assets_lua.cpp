#include "assets/assets_lua.h"

#include "assets/assets.h"
#include "assets/bundle_asset_request.h"
#include "assets/ref_counter.h"
#include "assets/scene_asset_request.h"
#include "engine/templates/node_template.h"
#include "lua/class_builder.h"

namespace vesk {
namespace {

// The completion callback as scripts write it: it gets the request itself,
// which crosses to Lua as a shared reference rather than a raw pointer.
using ScriptCompleted = std::function<void(std::shared_ptr<AssetRequest>)>;

struct CompletedFromScript {
  ScriptCompleted fn;
  void operator()(AssetRequest* request) const {
    // A request that no shared_ptr owns (made on the C++ stack) arrives as nil.
    fn(request ? std::static_pointer_cast<AssetRequest>(request->weak_from_this().lock()) : nullptr);
  }
};

ScriptCompleted GetCompleted(AssetRequest& request) {
  if (!request.completed) return {};
  // Reading back what a script assigned gives its very function.
  if (auto* fromScript = request.completed.target<CompletedFromScript>()) return fromScript->fn;
  return [c = request.completed](std::shared_ptr<AssetRequest> r) { c(r.get()); };
}

void SetCompleted(AssetRequest& request, ScriptCompleted fn) {
  request.completed = fn ? AssetRequest::Completed(CompletedFromScript{std::move(fn)}) : AssetRequest::Completed();
}

// Components reach the members of Behaviour when the engine classes are
// registered (they are in the player, first).
template <class T>
lua::ClassBuilder<T> Component(lua::State& state, const std::string& name) {
  lua::ClassBuilder<T> builder(state, name);
  if (lua::FindClass(state.L(), lua::TypeTag<engine::Behaviour>())) builder.template BaseClass<engine::Behaviour>();
  return builder;
}

void RegisterAssets(lua::State& state) {
  Component<Assets>(state, "vesk.Assets")
      .StaticFunction("GetAllAssetPaths", &Assets::GetAllAssetPaths)
      .StaticFunction("AddSearchPath", &Assets::AddSearchPath)
      // The manifest request is waited on like any other request.
      .StaticFunction("Initialize", []() -> std::shared_ptr<AssetRequest> { return Assets::Initialize(); })
      .StaticFunction("Clear", &Assets::Clear)
      .StaticFunction("LoadSceneAsync", &Assets::LoadSceneAsync)
      .StaticFunction("UnloadScene", &Assets::UnloadScene)
      .StaticFunction("LoadAssetAsync", &Assets::LoadAssetAsync)
      .StaticFunction("LoadAsset", &Assets::LoadAsset)
      .StaticFunction("UnloadAsset", &Assets::UnloadAsset)
      .StaticFunction("GetManifest", &Assets::GetManifest)
      .Constant("ManifestAsset", std::string(Assets::ManifestAsset))
      .Constant("Extension", std::string(Assets::Extension))
      .StaticVariable("runtimeMode", &Assets::runtimeMode)
      .StaticVariable("loadDelegate", &Assets::loadDelegate)
      .StaticVariable("basePath", &Assets::basePath)
      .StaticVariable("updatePath", &Assets::updatePath);
}

void RegisterRequests(lua::State& state) {
  // What GetManifest hands out: scripts only pass it around, so it has no members.
  lua::ClassBuilder<Manifest>(state, "vesk.Manifest");

  lua::ClassBuilder<Reference>(state, "vesk.Reference")
      .Constructor<>()
      .Function("IsUnused", &Reference::IsUnused)
      .Function("Retain", &Reference::Retain)
      .Function("Release", &Reference::Release)
      .Function("Require", &Reference::Require)
      .Function("Dequire", &Reference::Dequire)
      .Variable("refCount", &Reference::refCount);

  lua::ClassBuilder<AssetRequest>(state, "vesk.AssetRequest")
      .BaseClass<Reference>()
      .Constructor<>()
      // The enumerator a waiting script steps: it goes on while not done.
      .Method("MoveNext", [](AssetRequest& r) { return !r.isDone(); })
      .Method("Reset", [](AssetRequest&) {})
      .Variable("assetType", &AssetRequest::assetType)
      .Property("completed", &GetCompleted, &SetCompleted)
      .Variable("name", &AssetRequest::name)
      .ReadOnly("loadState", &AssetRequest::loadState)
      .Property("isDone", [](AssetRequest& r) { return r.isDone(); })
      .Property("progress", [](AssetRequest& r) { return r.progress(); })
      .ReadOnly("error", &AssetRequest::error)
      .Property("text", [](AssetRequest& r) { return r.text(); })
      .Property("bytes", [](AssetRequest& r) { return r.bytes(); })
      .ReadOnly("asset", &AssetRequest::asset);

  lua::ClassBuilder<BundleAssetRequest>(state, "vesk.BundleAssetRequest")
      .BaseClass<AssetRequest>()
      .Constructor<std::string>();

  lua::ClassBuilder<SceneAssetRequest>(state, "vesk.SceneAssetRequest")
      .BaseClass<AssetRequest>()
      .New([](std::string bundle, bool additive) {
        return std::make_shared<SceneAssetRequest>(std::move(bundle),
                                                   additive ? LoadSceneMode::Additive : LoadSceneMode::Single);
      })
      .Variable("assetBundleName", &SceneAssetRequest::assetBundleName)
      .Property("loadSceneMode", [](SceneAssetRequest& r) { return r.loadSceneMode(); })
      .Property("progress", [](SceneAssetRequest& r) { return r.progress(); });
}

}  // namespace
}  // namespace vesk

void RegisterAssetsClasses(lua::State& state) {
  vesk::RegisterRequests(state);
  vesk::RegisterAssets(state);
  vesk::Component<vesk::RefCounter>(state, "RefCounter").Function("SetAsset", &vesk::RefCounter::SetAsset);
  // Scripts attach it by name: node:AddComponent("RefCounter").
  engine::TemplateRegistry::Register<vesk::RefCounter>("RefCounter");
}
