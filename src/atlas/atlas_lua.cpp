/*
 * Registers with the script state the texture, sprite and asset types and the helper functions
 * that work on them. Properties are registered with a getter and no setter. Scripts reach a
 * texture through a TextureAsset or a Sprite, and can pass it to CreateSpriteFromTexture to get a
 * new sprite.
 */
#include "atlas/atlas_lua.h"

#include "assets/asset.h"
#include "atlas/altas_utils.h"
#include "app/game_obj_creater.h"
#include "atlas/atlas_asset_types.h"
#include "lua/class_builder.h"

void RegisterAtlasClasses(lua::State& s) {
  lua::ClassBuilder<engine::Texture2D>(s, "Texture2D")
      .Property("width", [](engine::Texture2D& t) { return t.width(); })
      .Property("height", [](engine::Texture2D& t) { return t.height(); });
  lua::ClassBuilder<TextureSprite>(s, "Sprite")
      .Property("texture", [](TextureSprite& sp) { return sp.texture; })
      .Property("pivot", [](TextureSprite& sp) { return sp.pivot; })
      .Property("width", [](TextureSprite& sp) { return sp.rect.width; })
      .Property("height", [](TextureSprite& sp) { return sp.rect.height; });
  // What a request's `asset` holds, by type.
  lua::ClassBuilder<vesk::TextAsset>(s, "TextAsset")
      .Property("name", [](vesk::TextAsset& a) { return a.name(); })
      .Property("text", [](vesk::TextAsset& a) { return a.text(); })
      .Property("bytes", [](vesk::TextAsset& a) {
        // Copies the bytes into a vector of its own on each read, so a script should keep the
        // result instead of reading it in a loop.
        return std::vector<uint8_t>(a.bytes().begin(), a.bytes().end());
      });
  // The texture is handed out as a shared pointer, so it can outlive the asset it came from.
  lua::ClassBuilder<atlas_assets::TextureAsset>(s, "TextureAsset")
      .Property("name", [](atlas_assets::TextureAsset& a) { return a.name(); })
      .Property("texture", [](atlas_assets::TextureAsset& a) { return a.texture; });
  lua::ClassBuilder<atlas_assets::PrefabAsset>(s, "PrefabAsset")
      .Property("name", [](atlas_assets::PrefabAsset& a) { return a.name(); });
  // Node templates are loaded as prefab assets, so the creation from an asset
  // joins the helper's table here.
  lua::StaticLibraryBuilder(s, "GameObjCreater")
      .StaticFunction("CreateGameObjWithParent",
                      [](std::shared_ptr<atlas_assets::PrefabAsset> asset, engine::Node* parent) {
                        // A null asset is passed on as a null template, so the helper itself
                        // decides what happens then.
                        return GameObjCreater::CreateGameObjWithParent(
                            asset ? asset->nodeTemplate.get() : nullptr, parent);
                      });
  lua::StaticLibraryBuilder(s, "AltasUtils")
      .StaticFunction("CreateSpriteFromTexture", [](std::shared_ptr<engine::Texture2D> texture) {
        return AltasUtils::CreateSpriteFromTexture(std::move(texture));
      });
}
