#pragma once
// Where UI templates find the textures and fonts they name. The shell
// installs loaders over its asset bundles; by default names are files under
// the search folders. A name that cannot be loaded is logged once and
// remembered as missing until `Clear`.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class Texture2D;
class Font;
}

namespace engine::ui {

class UiResources {
 public:
  using TextureLoader = std::function<std::shared_ptr<Texture2D>(const std::string& name)>;
  using FontLoader = std::function<std::shared_ptr<engine::Font>(const std::string& name)>;

  // The resources UI templates are read with.
  static UiResources& Default();

  void SetTextureLoader(TextureLoader loader) { textureLoader_ = std::move(loader); }
  void SetFontLoader(FontLoader loader) { fontLoader_ = std::move(loader); }
  // Folders the default loaders look in, in order; names never leave them.
  void AddSearchFolder(std::string folder) { folders_.push_back(std::move(folder)); }
  // Makes a texture or font known under a name (scripts, tests).
  void AddTexture(const std::string& name, std::shared_ptr<Texture2D> texture) { textures_[name] = std::move(texture); }
  void AddFont(const std::string& name, std::shared_ptr<engine::Font> font) { fonts_[name] = std::move(font); }

  // Null, and one log line per name, when it cannot be loaded.
  std::shared_ptr<Texture2D> LoadTexture(const std::string& name);
  std::shared_ptr<engine::Font> LoadFont(const std::string& name);
  // The font of texts that name none: the setting `defaultFont` (a name
  // or a path); null when it does not load.
  std::shared_ptr<engine::Font> DefaultFont();
  std::string defaultFont = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
  // Largest texture or font file the default loaders read.
  size_t maxFileBytes = 64u << 20;

  // Forgets every loaded, added and missing name (loaders and folders stay).
  void Clear();

 private:
  UiResources() = default;
  std::string FindFile(const std::string& name) const;
  TextureLoader textureLoader_;
  FontLoader fontLoader_;
  std::vector<std::string> folders_;
  std::map<std::string, std::shared_ptr<Texture2D>> textures_;
  std::map<std::string, std::shared_ptr<engine::Font>> fonts_;
};

}  // namespace engine::ui
