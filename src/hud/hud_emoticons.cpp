#include "hud/hud_emoticons.h"

#include <algorithm>
#include <span>

#include "assets/asset.h"
#include "assets/asset_request.h"
#include "assets/assets.h"
#include "atlas/ui_sprite_gif.h"
#include "atlas/ui_sprite_gif_config.h"
#include "util/log_utils.h"

namespace hud_emoticons {

bool LoadTable(const std::string& path) {
  std::shared_ptr<vesk::AssetRequest> request = vesk::Assets::LoadAsset(path, vesk::kTextAssetType);
  if (!request || !request->error.empty() || !dynamic_cast<const vesk::TextAsset*>(request->asset.get())) {
    LogUtils::LogWarning("emoticon table {0} did not load ({1}); chat bubbles show no emoticons", path,
                       request && !request->error.empty() ? request->error : "no such asset");
    vesk::Assets::UnloadAsset(request);
    return false;
  }
  const std::string& bytes = request->bytes();
  UISpriteGifConfig config = UISpriteGifConfig::FromBytes(bytes.data(), static_cast<int32_t>(bytes.size()));
  // A sound table writes back to exactly its own bytes; anything else was cut
  // short or damaged (the reader stops at the end or reads a bad count as 0),
  // and half an animation would draw garbage.
  CSerialize check(SerializeType::write);
  config.Serialize(check);
  const std::span<const uint8_t> again = check.GetBuffer().first(static_cast<size_t>(check.GetBufferSize()));
  const bool whole = std::equal(again.begin(), again.end(), reinterpret_cast<const uint8_t*>(bytes.data()),
                                reinterpret_cast<const uint8_t*>(bytes.data()) + bytes.size());
  if (whole) UISpriteGifManager::Instance().SetSpriteCfgConfig(&config);
  else
    LogUtils::LogError("emoticon table {0} is damaged or truncated ({1} bytes, {2} animations read); not used", path,
                       bytes.size(), config.gifList.size());
  // The records are copied out; the bytes are not needed any more.
  vesk::Assets::UnloadAsset(request);
  return whole;
}

}  // namespace hud_emoticons
