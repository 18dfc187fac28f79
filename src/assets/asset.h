#pragma once
// Loaded assets and the registry of loaders that turn a bundle entry's bytes
// into a typed asset.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vesk {

class Asset {
 public:
  explicit Asset(std::string name) : name_(std::move(name)) {}
  virtual ~Asset() = default;
  const std::string& name() const { return name_; }
  // The asset type name, e.g. "TextAsset", "Texture2D", "AssetBundle".
  virtual const char* type() const = 0;
  // Set when the bundle it came from was unloaded with its objects.
  bool unloaded() const { return unloaded_; }
  void MarkUnloaded() { unloaded_ = true; }

 private:
  std::string name_;
  bool unloaded_ = false;
};

// Text and raw bytes; every entry can be read as one.
class TextAsset : public Asset {
 public:
  TextAsset(std::string name, std::string bytes) : Asset(std::move(name)), bytes_(std::move(bytes)) {}
  const char* type() const override { return "TextAsset"; }
  const std::string& bytes() const { return bytes_; }
  const std::string& text() const { return bytes_; }

 private:
  std::string bytes_;
};

// A scene: a named node template.
class SceneAsset : public Asset {
 public:
  SceneAsset(std::string name, std::string bytes) : Asset(std::move(name)), bytes_(std::move(bytes)) {}
  const char* type() const override { return "Scene"; }
  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

inline constexpr const char* kTextAssetType = "TextAsset";
inline constexpr const char* kSceneType = "Scene";

// Loaders keyed by asset type ("Texture2D") or by file extension (".png").
// The type loader wins; then the extension loader; then the bytes become a
// TextAsset. The result must then be of the asked type (any type when the
// asked type is empty).
class AssetBundle;

class AssetLoaders {
 public:
  using Loader = std::function<std::shared_ptr<Asset>(const std::string& name, std::string bytes)>;
  static void Register(const std::string& key, Loader loader);
  static void Unregister(const std::string& key);
  static std::shared_ptr<Asset> Make(const std::string& name, std::string_view type, std::string bytes);
  // The asset type strings a request may name ("TextAsset", "Texture2D", ...).
  static std::vector<std::string> Types();
  // Why `bundle` gave no asset `name` of `type`, for the log.
  static std::string WhyNot(AssetBundle& bundle, std::string_view name, std::string_view type);
};

}  // namespace vesk
