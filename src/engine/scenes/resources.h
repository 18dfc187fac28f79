#pragma once
// The player's built-in resources: files under <data>/Resources/ shipped
// with the game's package, then the player program's own built-in ones, read
// by path without extension: "UI/StartView" finds "UI/StartView.prefab".
// Paths stay inside that folder; reads are bounded by maxBytes.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class AudioClip;
class NodeTemplate;
class Texture2D;

// Text or bytes of a resource without a richer type.
struct TextResource {
  std::string name;
  std::string bytes;
};

struct Resource {
  std::string path;  // the file found, relative to the resources folder
  std::shared_ptr<Texture2D> texture;        // .png
  std::shared_ptr<AudioClip> audio;          // .wav, .ogg
  std::shared_ptr<NodeTemplate> nodeTemplate; // .prefab, .scene, .json
  std::shared_ptr<TextResource> text;        // .txt, .bytes, and anything asked for as "TextAsset"
};

class Resources {
 public:
  static inline size_t maxBytes = 64u << 20;  // largest resource file read

  // The player program's own resources (the start-screen templates), searched
  // after Folder(): a game that ships a resource of the same path replaces it.
  static inline std::string builtinFolder;

  // The resources folder of the current player.
  static std::string Folder();
  // Loads `path` as `type` ("" any, "Texture2D", "AudioClip", "GameObject"/"Prefab",
  // "TextAsset"). Nullopt, with `error`, when it is missing, unreadable, outside
  // the folder or not of that type.
  static std::optional<Resource> Load(const std::string& path, const std::string& type, std::string& error);
};

}  // namespace engine
