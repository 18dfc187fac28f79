/*
 * Joins the script host to the rest of the program. InstallScriptHost fills the Lua host's two
 * ports and sets the factory for the host itself; nothing is registered or loaded until those are
 * called. RegisterScriptSurface then runs the registration of each subsystem in a fixed order, and
 * ManifestLuaBundles loads the bundles the manifest lists for Lua and wraps them for the file
 * loader.
 */
#include "shell/script_surface.h"

#include "app/app_lua.h"
#include "app/lua_mgr.h"
#include "assets/assets.h"
#include "assets/assets_lua.h"
#include "assets/bundle_request.h"
#include "assets/manifest.h"
#include "atlas/atlas_lua.h"
#include "diagnostics/diagnostics_lua.h"
#include "hud/hud_lua.h"
#include "hud/hud_text_lua.h"
#include "lua/engine_lua.h"
#include "lua/physics_lua.h"
#include "lua/platform_lua.h"
#include "lua/state.h"
#include "net/net_lua.h"
#include "scene/effects_lua.h"
#include "scene/scene_helpers_lua.h"
#include "scene/scene_lua.h"
#include "services/services_lua.h"
#include "shell/platform_assets.h"
#include "ui/richtext/richtext_lua.h"
#include "ui/list_view_lua.h"
#include "ui/ui_lua.h"

namespace {

// A loaded bundle as the file loader reads it.
class BundleScripts final : public lua::ScriptBundle {
 public:
  explicit BundleScripts(std::shared_ptr<vesk::BundleRequest> request) : request_(std::move(request)) {}
  std::optional<std::string> ReadText(const std::string& assetName) override {
    std::shared_ptr<vesk::AssetBundle> bundle = request_->assetBundle();
    if (!bundle) return std::nullopt;
    // The cast gives null for a missing asset and for one of another type, so both read as a
    // script that is not there.
    auto text = std::dynamic_pointer_cast<vesk::TextAsset>(bundle->LoadAsset(assetName, "TextAsset"));
    if (!text) return std::nullopt;
    return text->bytes();
  }

 private:
  std::shared_ptr<vesk::BundleRequest> request_;  // keeps the bundle loaded
};

// No value means that there is no manifest; an empty list means a manifest without a usable Lua
// bundle.
std::optional<std::vector<LuaBundleEntry>> ManifestLuaBundles() {
  std::shared_ptr<vesk::Manifest> manifest = vesk::Assets::GetManifest();
  if (!manifest) return std::nullopt;
  std::vector<LuaBundleEntry> out;
  for (const vesk::LuaBundleRef& ref : manifest->luaBundles) {
    // Both ids index the manifest's own arrays. With three dirs, ids 0 to 2 pass, while -1 and 3
    // cause the entry to be skipped.
    if (ref.dirId < 0 || ref.dirId >= static_cast<int32_t>(manifest->dirs.size()) || ref.bundleId < 0 ||
        ref.bundleId >= static_cast<int32_t>(manifest->bundles.size()))
      continue;
    auto request = vesk::Assets::LoadBundle(manifest->bundles[ref.bundleId].name);
    // One bundle that does not load is left out and the rest are still returned.
    if (!request || !request->assetBundle()) continue;
    out.push_back({manifest->dirs[ref.dirId], std::make_shared<BundleScripts>(request)});
  }
  return out;
}

}  // namespace

// A new subsystem needs its call here, after the classes it builds on.
void RegisterScriptSurface(lua::State& state) {
  RegisterUtilityClasses(state);
  RegisterAppClasses(state);
  RegisterUiClasses(state);
  RegisterNetClasses(state);
  RegisterServicesClasses(state);
  lua::RegisterEngineClasses(state);
  RegisterRichTextClasses(state);  // after the engine's UI and tween classes it builds on
  lua::RegisterPlatformClasses(state);
  RegisterSceneHelperClasses(state);
  RegisterUiWidgetClasses(state);
  lua::RegisterPhysicsClasses(state);
  lua::RegisterAnimationClasses(state);
  RegisterDiagnosticsClasses(state);
  RegisterSceneRelayClasses(state);
  RegisterSceneEffectClasses(state);
  RegisterAtlasClasses(state);
  RegisterHudClasses(state);
  RegisterHudTextClasses(state);
  RegisterAssetsClasses(state);
  RegisterPlatformAssetClasses(state);
  RegisterListViewClasses(state);  // the list-view package comes after SDK and vesk
}

void InstallScriptHost(BootServices& services) {
  // Both ports are set before the factory, so a LuaMgr made by it finds them filled.
  LuaMgr::Ports().registerSurface = &RegisterScriptSurface;
  LuaMgr::Ports().luaBundles = &ManifestLuaBundles;
  services.createScriptMgr = [] { return std::make_unique<LuaMgr>(); };
}
