/*
 * One macro list is expanded twice, into a constant for each event and into the table kAll, so the
 * id C++ uses and the id scripts look up by name cannot differ.
 */
#pragma once
// The event ids of the boot-time event bus, and their names for the scripts'
// `Events` table.
#include <cstdint>

// Ids must be unique: the bus keys its listeners by id alone, so two names with one id would share
// listeners.
#define BC_EVENT_IDS(X) \
  X(ExtractStart, 1742316950u) \
  X(ExtractProgress, 1740077981u) \
  X(ExtractFinish, 1547876u) \
  X(UpdateStart, 490310769u) \
  X(UpdateProgress, 909696697u) \
  X(DownloadProgress, 1366431485u) \
  X(UpdateSuccess, 2529777702u) \
  X(StartApp, 3275807452u) \
  X(UpdateFail, 2612161610u) \
  X(StartUpdateProcess, 3194897556u) \
  X(ApplicationQuit, 775941540u) \
  X(DoScript, 1703923838u) \
  X(NetNotConnect, 2584111754u) \
  X(NotInWifi, 2079884935u) \
  X(UpdateWithoutWifi, 2429833225u) \
  X(RetryUpdate, 546929755u) \
  X(DownLoadFail, 2317352905u) \
  X(RetryNotInWifi, 2163866574u) \
  X(RetryWithoutWifi, 393271969u) \
  X(RetryDownload, 2589524813u) \
  X(DickFull, 3099689053u) \
  X(ResourceMgrInited, 384699030u) \
  X(GameInited, 764708121u) \
  X(AssetManifestError, 3702262460u) \
  X(ResumeUpdate, 3518600165u) \
  X(NeedUpdateApp, 2253971488u)

namespace Events {
// X(DoScript, 1703923838u) becomes inline constexpr uint32_t DoScript = 1703923838u;
#define BC_EVENT_CONSTANT(name, id) inline constexpr uint32_t name = id;
BC_EVENT_IDS(BC_EVENT_CONSTANT)
#undef BC_EVENT_CONSTANT

struct Named {
  // A string literal made by #name, so it is never freed.
  const char* name;
  uint32_t id;
};
#define BC_EVENT_NAMED(name, id) Named{#name, id},
inline constexpr Named kAll[] = {BC_EVENT_IDS(BC_EVENT_NAMED)};
#undef BC_EVENT_NAMED
}  // namespace Events
