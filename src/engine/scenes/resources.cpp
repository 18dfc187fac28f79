/*
 * Finds a resource file by its path without extension and decodes it into the one matching member
 * of a Resource. Load first checks the path, then goes through the game's folder and the built-in
 * one, trying the extensions of kKinds that suit the asked type. The first regular file found is
 * handed to Read, whose result is final: when it does not decode, no other extension or folder is
 * tried.
 */
#include "engine/scenes/resources.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/audio/audio_clip.h"
#include "engine/player.h"
#include "engine/render/texture.h"
#include "engine/templates/node_template.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

struct Kind {
  const char* extension;
  const char* type;
};
// Order decides between files of the same path: with Icon.prefab and Icon.png both there, type ""
// finds the prefab and "Texture2D" the picture.
constexpr Kind kKinds[] = {{".prefab", "GameObject"}, {".scene", "GameObject"}, {".json", "GameObject"},
                           {".png", "Texture2D"},     {".wav", "AudioClip"},    {".ogg", "AudioClip"},
                           {".txt", "TextAsset"},     {".bytes", "TextAsset"}};

// A relative path of plain names: no root, no "..", no backslashes.
bool Confined(const std::string& path) {
  if (path.empty() || path.find('\\') != std::string::npos || path.find('\0') != std::string::npos) return false;
  const fs::path p(path);
  if (p.is_absolute() || p.has_root_name()) return false;
  // Compares whole parts, so "a/../b" is refused but "a..b" passes.
  for (const auto& part : p)
    if (part == ".." || part == ".") return false;
  return true;
}

bool Accepts(const std::string& asked, const char* kindType) {
  if (asked.empty() || asked == kindType) return true;
  if (asked == "Prefab" && std::string(kindType) == "GameObject") return true;
  return asked == "TextAsset";  // any file reads as text
}

// Reads the file found for `path` as its kind.
std::optional<Resource> Read(const fs::path& file, const std::string& path, const Kind& k, const std::string& type,
                             std::string& error) {
  std::error_code ec;
  // When the size cannot be read, file_size returns the largest value of its type, so the file is
  // refused here too. With the default limit, exactly 67108864 bytes still pass.
  if (fs::file_size(file, ec) > Resources::maxBytes) {
    error = "resource '" + path + "': larger than the limit of " + std::to_string(Resources::maxBytes) + " bytes";
    return std::nullopt;
  }
  std::ifstream in(file, std::ios::binary);
  std::string bytes{std::istreambuf_iterator<char>(in), {}};
  Resource r;
  r.path = path + k.extension;
  // The asked type wins over the extension: a .json asked for as "TextAsset" comes back as its
  // bytes, unparsed.
  const std::string kind = type == "TextAsset" ? "TextAsset" : k.type;
  if (kind == "Texture2D") {
    r.texture = Texture2D::FromPNG(std::vector<uint8_t>(bytes.begin(), bytes.end()), r.path);
    if (r.texture) r.texture->name = fs::path(path).filename().string();
  } else if (kind == "AudioClip") {
    r.audio = AudioClip::FromBytes(fs::path(path).filename().string(), std::vector<uint8_t>(bytes.begin(), bytes.end()),
                                   &error);
  } else if (kind == "GameObject") {
    r.nodeTemplate = NodeTemplate::Parse(bytes, fs::path(path).filename().string());
  } else {
    r.text = std::make_shared<TextResource>(TextResource{fs::path(path).filename().string(), std::move(bytes)});
  }
  if (!r.texture && !r.audio && !r.nodeTemplate && !r.text) {
    // Keeps a text already in error, which AudioClip::FromBytes is given to fill.
    if (error.empty()) error = "resource '" + r.path + "': does not read as " + kind;
    return std::nullopt;
  }
  return r;
}

}  // namespace

std::string Resources::Folder() {
  Player* p = Player::Current();
  return p ? p->application().dataPath() + "/Resources" : std::string();
}

std::optional<Resource> Resources::Load(const std::string& path, const std::string& type, std::string& error) {
  if (!Confined(path)) {
    error = "resource '" + path + "': not a path inside the resources folder";
    return std::nullopt;
  }
  for (const std::string& folder : {Folder(), builtinFolder}) {
    if (folder.empty()) continue;
    for (const Kind& k : kKinds) {
      if (!Accepts(type, k.type)) continue;
      // The extension is appended, not replaced, so "a.b" finds "a.b.png".
      const fs::path file = fs::path(folder) / (path + k.extension);
      std::error_code ec;
      if (!fs::is_regular_file(file, ec)) continue;
      return Read(file, path, k, type, error);
    }
  }
  error = "resource '" + path + "': not found in " + Folder() + (builtinFolder.empty() ? "" : " or " + builtinFolder) +
          (type.empty() ? "" : " as " + type);
  return std::nullopt;
}

}  // namespace engine
