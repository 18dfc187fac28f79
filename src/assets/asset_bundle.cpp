/*
 * Opens zip archives, loose or embedded in the packed file, and reads named entries out of them
 * into typed assets. Opening lists the entry names once; LoadAsset then picks an entry, checks its
 * declared size, reads it and passes the bytes to AssetLoaders. Unload closes the archive, after
 * which loads return null. BundleLoadOperation runs the opening on its own thread and hands the
 * result over through a future.
 */
#include "assets/asset_bundle.h"

#include <zip.h>

#include <filesystem>
#include <cstring>
#include <future>

#include "assets/file_hash.h"
#include "assets/packed_file.h"
#include "app/app_settings.h"
#include "util/log_utils.h"

namespace vesk {

struct AssetBundle::Impl {
  zip_t* archive = nullptr;
  ~Impl() {
    if (archive) zip_discard(archive);
  }
};

AssetBundle::AssetBundle(std::string name, std::unique_ptr<Impl> impl) : Asset(std::move(name)), impl_(std::move(impl)) {
  zip_int64_t n = zip_get_num_entries(impl_->archive, 0);
  for (zip_int64_t i = 0; i < n; ++i) {
    const char* entry = zip_get_name(impl_->archive, static_cast<zip_uint64_t>(i), 0);
    // Names ending in a slash are folder entries, with no data to load.
    if (entry && *entry && entry[std::strlen(entry) - 1] != '/') names_.emplace_back(entry);
  }
}

AssetBundle::~AssetBundle() = default;

std::shared_ptr<AssetBundle> AssetBundle::LoadFromFile(const std::string& path, const std::string& packedPath) {
  zip_uint64_t start = 0;
  // The whole file by default: libzip reads a length of -1 as up to the end.
  zip_int64_t length = -1;
  std::string source = path;
  std::error_code ec;
  // In the update folder the packed file is the content: a loose file there
  // is one still on its way in (the updater packs or removes it). Elsewhere
  // the file at the path is the bundle, and the packed file the fallback.
  const bool inUpdateFolder = !packedPath.empty() && FolderPart(path) == FolderPart(packedPath);
  const bool loose = std::filesystem::is_regular_file(path, ec);
  if (!loose || inUpdateFolder) {
    PackedFile packed;
    std::string error;
    // A missing or unreadable packed file just leaves the entry null: a loose file is then still
    // used, and without one the load fails.
    const VFile* entry = !packedPath.empty() && packed.Load(packedPath, &error) ? packed.Find(path) : nullptr;
    if (entry) {
      source = packedPath;
      start = static_cast<zip_uint64_t>(entry->offset);
      length = entry->len;
    } else if (!loose) {
      return nullptr;
    }
  }
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* src = zip_source_file_create(source.c_str(), start, length, &error);
  zip_t* archive = src ? zip_open_from_source(src, ZIP_RDONLY, &error) : nullptr;
  zip_error_fini(&error);
  if (!archive) {
    // A successful open takes over the source; after a failed one it still belongs to this
    // function.
    if (src) zip_source_free(src);
    return nullptr;
  }
  auto impl = std::make_unique<Impl>();
  impl->archive = archive;
  return std::shared_ptr<AssetBundle>(new AssetBundle(std::string(std::filesystem::path(path).filename()), std::move(impl)));
}

std::shared_ptr<Asset> AssetBundle::mainAsset() {
  return names_.empty() ? nullptr : LoadAsset(names_.front(), "");
}

std::shared_ptr<Asset> AssetBundle::LoadAsset(std::string_view name, std::string_view type) {
  if (!impl_ || name.empty()) return nullptr;
  const std::string* found = nullptr;
  // An exact name ends the search; otherwise the first entry with the same file name stays chosen.
  // With "a/x.png" and "b/x.png" listed, "b/x.png" finds the second and "c/x.png" the first.
  for (const std::string& n : names_) {
    if (n == name) {
      found = &n;
      break;
    }
    if (!found && FileNamePart(n) == FileNamePart(name)) found = &n;
  }
  if (!found) return nullptr;
  zip_stat_t st;
  zip_file_t* file = zip_stat(impl_->archive, found->c_str(), 0, &st) == 0 ? zip_fopen(impl_->archive, found->c_str(), 0) : nullptr;
  if (!file) return nullptr;
  // The sizes come from the bundle itself: a lying entry must not make us
  // allocate what it claims. Deflate expands at most about 1032:1.
  const uint64_t limit = static_cast<uint64_t>(AppSettings::GetInt("MaxAssetBytes", 0) > 0
                                                   ? AppSettings::GetInt("MaxAssetBytes", 0)
                                                   : kDefaultMaxAssetBytes);
  const bool stored = st.comp_method == ZIP_CM_STORE;
  // 100 deflated bytes may declare up to 100 * 1032 + 1024 = 104224 bytes; a stored entry must
  // declare exactly its compressed size.
  if (st.size > limit || (!stored && st.size > st.comp_size * 1032 + 1024) || (stored && st.size != st.comp_size)) {
    zip_fclose(file);
    LogUtils::LogError("bundle entry {0} declares {1} bytes ({2} compressed, limit {3}); not read", *found, st.size,
                       st.comp_size, limit);
    return nullptr;
  }
  std::string bytes(static_cast<size_t>(st.size), '\0');
  zip_int64_t got = bytes.empty() ? 0 : zip_fread(file, bytes.data(), bytes.size());
  zip_fclose(file);
  if (got != static_cast<zip_int64_t>(bytes.size())) return nullptr;
  auto asset = AssetLoaders::Make(std::string(FileNamePart(*found)), type, std::move(bytes));
  // Held weakly, so Unload can mark the assets without the bundle keeping them alive.
  if (asset) loaded_.push_back(asset);
  return asset;
}

void AssetBundle::Unload(bool unloadAllLoadedObjects) {
  impl_.reset();
  if (unloadAllLoadedObjects)
    for (auto& weak : loaded_)
      if (auto a = weak.lock()) a->MarkUnloaded();
  loaded_.clear();
}

// A future gives its result once, so the first assetBundle call stores it here for later ones.
struct BundleLoadOperation::State {
  std::future<std::shared_ptr<AssetBundle>> result;
  std::shared_ptr<AssetBundle> bundle;
  bool taken = false;
};

BundleLoadOperation::BundleLoadOperation(std::string path, std::string packedPath) : state_(std::make_shared<State>()) {
  // The destructor of a future from std::async waits for its task, so dropping the last State
  // blocks until the load ends.
  state_->result = std::async(std::launch::async, [path = std::move(path), packedPath = std::move(packedPath)] {
    return AssetBundle::LoadFromFile(path, packedPath);
  });
}

BundleLoadOperation::~BundleLoadOperation() = default;

bool BundleLoadOperation::isDone() const {
  // The flag is tested first: after get() the future has no shared state left and must not be
  // waited on.
  return state_->taken || state_->result.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

std::shared_ptr<AssetBundle> BundleLoadOperation::assetBundle() {
  if (!state_->taken) {
    state_->bundle = state_->result.get();
    state_->taken = true;
  }
  return state_->bundle;
}

}  // namespace vesk
