/*
 * Turns names into textures and fonts and keeps each result, found or not, in a map that answers
 * later requests for the name. On a first request an installed loader is asked before the file
 * lookup, which goes through the search folders, checks the file's size and decodes its bytes. A
 * failed load is stored as null, which keeps the warning from repeating until the maps are
 * cleared.
 */
#include "engine/ui/ui_resources.h"

#include <filesystem>
#include <fstream>

#include "engine/fonts/font.h"
#include "engine/log.h"
#include "engine/render/texture.h"

namespace engine::ui {
namespace fs = std::filesystem;

UiResources& UiResources::Default() {
  static UiResources resources;
  return resources;
}

std::string UiResources::FindFile(const std::string& name) const {
  const fs::path rel = fs::path(name).lexically_normal();
  if (rel.is_absolute()) return fs::exists(rel) ? rel.string() : std::string();
  // A name climbing out of its folder is refused.
  if (rel.empty() || *rel.begin() == "..") return {};
  // Earlier folders win; the error_code form passes over a folder that cannot be read instead of
  // throwing.
  for (const std::string& folder : folders_) {
    const fs::path p = fs::path(folder) / rel;
    std::error_code ec;
    if (fs::is_regular_file(p, ec)) return p.string();
  }
  return {};
}

namespace {
// The size is checked before the buffer is allocated. A file of exactly the limit passes; a short
// read returns false.
bool ReadBounded(const std::string& path, size_t limit, std::vector<uint8_t>& out) {
  std::error_code ec;
  const auto size = fs::file_size(path, ec);
  if (ec || size > limit) return false;
  std::ifstream in(path, std::ios::binary);
  out.resize(static_cast<size_t>(size));
  return static_cast<bool>(in.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(size)));
}
}  // namespace

std::shared_ptr<Texture2D> UiResources::LoadTexture(const std::string& name) {
  if (auto it = textures_.find(name); it != textures_.end()) return it->second;
  std::shared_ptr<Texture2D> t;
  if (textureLoader_) t = textureLoader_(name);
  if (!t) {
    std::vector<uint8_t> bytes;
    const std::string path = FindFile(name);
    if (!path.empty() && ReadBounded(path, maxFileBytes, bytes)) t = Texture2D::FromPNG(bytes, name);
  }
  if (!t) platform_log::Write(LogLevel::Warning, "UI: no texture '" + name + "'");
  textures_[name] = t;
  return t;
}

std::shared_ptr<engine::Font> UiResources::LoadFont(const std::string& name) {
  if (auto it = fonts_.find(name); it != fonts_.end()) return it->second;
  std::shared_ptr<engine::Font> f;
  if (fontLoader_) f = fontLoader_(name);
  if (!f) {
    std::vector<uint8_t> bytes;
    const std::string path = FindFile(name);
    if (!path.empty() && ReadBounded(path, maxFileBytes, bytes)) f = engine::Font::FromBytes(std::move(bytes), name);
    if (f && !f->valid()) f = nullptr;
  }
  if (!f) platform_log::Write(LogLevel::Warning, "UI: no font '" + name + "'");
  fonts_[name] = f;
  return f;
}

// The setting is read on each call, so a changed name counts from the next one.
std::shared_ptr<engine::Font> UiResources::DefaultFont() { return LoadFont(defaultFont); }

// Textures and fonts still held elsewhere live on through their shared pointers.
void UiResources::Clear() {
  textures_.clear();
  fonts_.clear();
}

}  // namespace engine::ui
