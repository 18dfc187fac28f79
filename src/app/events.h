#pragma once
// The event ids of the boot-time event bus.
#include <cstdint>

namespace Events {
inline constexpr uint32_t ExtractStart = 1742316950u;
inline constexpr uint32_t ExtractProgress = 1740077981u;
inline constexpr uint32_t ExtractFinish = 1547876u;
inline constexpr uint32_t UpdateStart = 490310769u;
inline constexpr uint32_t UpdateProgress = 909696697u;
inline constexpr uint32_t DownloadProgress = 1366431485u;
inline constexpr uint32_t UpdateSuccess = 2529777702u;
inline constexpr uint32_t StartApp = 3275807452u;
inline constexpr uint32_t UpdateFail = 2612161610u;
inline constexpr uint32_t StartUpdateProcess = 3194897556u;
inline constexpr uint32_t ApplicationQuit = 775941540u;
inline constexpr uint32_t DoScript = 1703923838u;
inline constexpr uint32_t NetNotConnect = 2584111754u;
inline constexpr uint32_t NotInWifi = 2079884935u;
inline constexpr uint32_t UpdateWithoutWifi = 2429833225u;
inline constexpr uint32_t RetryUpdate = 546929755u;
inline constexpr uint32_t DownLoadFail = 2317352905u;
inline constexpr uint32_t RetryNotInWifi = 2163866574u;
inline constexpr uint32_t RetryWithoutWifi = 393271969u;
inline constexpr uint32_t RetryDownload = 2589524813u;
inline constexpr uint32_t DickFull = 3099689053u;
inline constexpr uint32_t ResourceMgrInited = 384699030u;
inline constexpr uint32_t GameInited = 764708121u;
inline constexpr uint32_t AssetManifestError = 3702262460u;
inline constexpr uint32_t ResumeUpdate = 3518600165u;
inline constexpr uint32_t NeedUpdateApp = 2253971488u;
}  // namespace Events
