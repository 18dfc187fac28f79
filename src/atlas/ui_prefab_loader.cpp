/*
 * Both public loads go through one helper, which loads a template, builds a parentless node from
 * it and ties the asset request to that node. Only the font result is cached, so each settings
 * load builds a new node.
 */
#include "atlas/ui_prefab_loader.h"

#include "app/game_obj_creater.h"
#include "assets/assets.h"
#include "assets/ref_counter.h"
#include "atlas/atlas_asset_types.h"
#include "engine/node.h"

namespace {

// A new instance of the template at `path` owning its request, or null (the
// request is then given back at once).
engine::Node* InstantiateTemplate(const std::string& path) {
  atlas_assets::RegisterLoaders();
  UIFont::RegisterTemplateType();
  auto request = vesk::Assets::LoadAsset(path, atlas_assets::kPrefabType);
  auto nodeTemplate = atlas_assets::PrefabOf(request.get());
  engine::Node* instance = GameObjCreater::CreateGameObjWithParent(nodeTemplate.get(), nullptr);
  if (!instance) {
    vesk::Assets::UnloadAsset(request);
    return nullptr;
  }
  instance->AddComponent<vesk::RefCounter>()->SetAsset(request);
  return instance;
}

}  // namespace

UIFont* UIPrefabLoader::LoadFont() {
  // The map holds handles, so an entry can outlive its font; such an entry is erased and a new
  // instance is built under the same path.
  if (auto it = s_FontList.find(FontPrefabPath); it != s_FontList.end()) {
    if (UIFont* cached = it->second.Get()) return cached;
    s_FontList.erase(it);
  }
  engine::Node* instance = InstantiateTemplate(FontPrefabPath);
  UIFont* font = instance ? instance->GetComponent<UIFont>() : nullptr;
  if (font) s_FontList[FontPrefabPath] = font;
  return font;
}

engine::Node* UIPrefabLoader::LoadSetting() { return InstantiateTemplate(SettingPrefabPath); }
