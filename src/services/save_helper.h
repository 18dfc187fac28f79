#pragma once
// SaveHelper: the scripts' keyed save store, organised by save file, and the
// copying of save files to and from the cloud object store.
//
// Save-file names are relative to the save folder (persistent folder +
// "/SaveData"); a name may hold sub-folders but no "." or ".." parts. Each
// file is cached in memory on first use and written only by SaveAllData.
// Calls that can fail return a result whose error the script binding raises
// as a Lua error: an unreadable or corrupt save file is reported, and stays on
// disk untouched until the scripts delete it.
//
// Cloud batches: downloads land in "<file>_temp" beside each save file and
// replace the save files only once every file of the batch has arrived and
// reads as a save file. The finish callback runs on the main thread, once per
// batch. Starting a batch replaces the previous batch of its kind: that
// batch's later notices are ignored.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/delegate.h"
#include "services/cos_manager.h"
#include "services/service_result.h"

class SaveHelper {
 public:
  using FinishCallback = engine::Delegate<void(bool)>;

  // Points the store at the current player's persistent folder and drops
  // every cached copy.
  static ServiceStatus Init();

  static ServiceStatus SaveString(const std::string& key, const std::string& value, const std::string& file);
  // Only finite numbers can be saved.
  static ServiceStatus SaveNumber(const std::string& key, double value, const std::string& file);
  // A missing key, or one holding the other kind of value, gives the default.
  static ServiceResult<std::string> GetString(const std::string& key, const std::string& file, const std::string& def);
  static ServiceResult<double> GetNumber(const std::string& key, const std::string& file, double def);
  static ServiceResult<bool> HaveData(const std::string& key, const std::string& file);
  static ServiceStatus DeleteData(const std::string& key, const std::string& file);
  static ServiceResult<std::vector<std::string>> GetKeys(const std::string& file);
  static ServiceStatus SaveAllData(const std::string& file);
  static ServiceStatus RecoverFromFile(const std::string& file);
  static ServiceStatus DeleteFile(const std::string& file);
  static ServiceResult<bool> FileExists(const std::string& file);
  static std::string GetTempName(const std::string& file) { return file + "_temp"; }

  static void StartDownloadFile(const std::vector<std::string>& localFiles, const std::vector<std::string>& remotePaths,
                                int64_t startTime, int64_t expiredTime, const std::string& secretId,
                                const std::string& secretKey, const std::string& sessionToken,
                                const std::string& endPoint, const std::string& bucket, FinishCallback callback);
  static void StartUploadFile(const std::vector<std::string>& localFiles, const std::vector<std::string>& remotePaths,
                              int64_t startTime, int64_t expiredTime, const std::string& secretId,
                              const std::string& secretKey, const std::string& sessionToken,
                              const std::string& endPoint, const std::string& bucket, FinishCallback callback);

  // Which cloud store the batches use; DesktopCosManager unless replaced
  // (an empty factory restores it).
  static void UseCosManagerFactory(CosManagerFactory factory);
  // The save file's path on disk ("" for a name that is not allowed).
  static std::string OnDiskPath(const std::string& file);
};
