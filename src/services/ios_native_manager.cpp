/*
 * Keeps the tracking prompt's answers in the player's stored settings and matches text messages
 * about finished transfers to waiting callbacks. Starting a transfer files its callback under the
 * remote path; a later finish message is parsed, and the callback for its path is taken out and
 * called once. Uploads and downloads have separate tables, so the same path can wait in both.
 */
#include "services/ios_native_manager.h"

#include <cstdlib>

#include "util/log_utils.h"

namespace {

// Null when no player is running; the callers then skip reading or writing the setting.
engine::Prefs* StoredSettings() {
  engine::Player* player = engine::Player::Current();
  return player ? &player->prefs() : nullptr;
}

// Calls and forgets the callback registered for the message's path.
void Dispatch(std::map<std::string, IOSNativeManager::TransferCallback>& callbacks, const std::string& message) {
  std::optional<IOSNativeManager::TransferAnswer> answer = IOSNativeManager::ParseTransferAnswer(message);
  if (!answer) return;
  auto it = callbacks.find(answer->path);
  if (it == callbacks.end()) return;
  // Taken out of the table before the call, so a callback that starts the same path again
  // registers a new entry that is not erased here.
  IOSNativeManager::TransferCallback callback = std::move(it->second);
  callbacks.erase(it);
  if (callback) callback(answer->success, answer->path);
}

}  // namespace

// "0,saves/a.json,more" gives success and the path "saves/a.json": the path ends at the second
// comma or at the end of the text.
std::optional<IOSNativeManager::TransferAnswer> IOSNativeManager::ParseTransferAnswer(const std::string& message) {
  size_t comma = message.find(',');
  if (comma == std::string::npos) return std::nullopt;
  std::string codeText = message.substr(0, comma);
  std::string rest = message.substr(comma + 1);
  char* end = nullptr;
  long code = std::strtol(codeText.c_str(), &end, 10);
  // The whole code text must be a number. "0x" fails on the leftover character, and an empty code
  // needs its own test because strtol turns it into 0, which would pass for success.
  return TransferAnswer{!codeText.empty() && *end == '\0' && code == 0, rest.substr(0, rest.find(','))};
}

void IOSNativeManager::AutoTracking() {
  engine::Prefs* prefs = StoredSettings();
  if (prefs && prefs->HasKey(KEY_ATT_FORBID) && prefs->GetInt(KEY_ATT_FORBID) == 1) {
    LogUtils::Log("[iOSATTManager] alrady forbid.");
    return;
  }
  LogUtils::Log("[iOSATTManager] dont'need");
}

void IOSNativeManager::SetForbidAutoModeState(bool forbid) {
  if (engine::Prefs* prefs = StoredSettings()) prefs->SetInt(KEY_ATT_FORBID, forbid ? 1 : 0);
}

// Acceptance and refusal store the same "1": the key records that an answer came, not which one.
void IOSNativeManager::OnATTAccepted(const std::string&) {
  if (engine::Prefs* prefs = StoredSettings()) prefs->SetString(KEY_ATT_REQUEST_ALREADY, "1");
  LogUtils::Log("[iOSATTManager] OnATTAccepted");
}

void IOSNativeManager::OnATTRefused(const std::string&) {
  if (engine::Prefs* prefs = StoredSettings()) prefs->SetString(KEY_ATT_REQUEST_ALREADY, "1");
  LogUtils::Log("[iOSATTManager] OnATTRefused");
}

void IOSNativeManager::InitCosService(int64_t startTime, int64_t expiredTime, const std::string& secretId,
                                      const std::string& secretKey, const std::string& sessionToken,
                                      const std::string&) {
  PassData = {secretId, secretKey, sessionToken, startTime, expiredTime};
}

void IOSNativeManager::StartUploadFile(const std::string&, const std::string& remotePath, const std::string&,
                                       TransferCallback callback) {
  // A second start for the same path replaces the callback still waiting there.
  _uploadCallbacks[remotePath] = std::move(callback);
}

void IOSNativeManager::StartDownloadFile(const std::string&, const std::string& remotePath, const std::string&,
                                         TransferCallback callback) {
  _downloadCallbacks[remotePath] = std::move(callback);
}

void IOSNativeManager::OnUploadFinish(const std::string& message) {
  LogUtils::Log("OnUploadFinish：{0}", message);
  Dispatch(_uploadCallbacks, message);
}

void IOSNativeManager::OnDownloadFinish(const std::string& message) {
  LogUtils::Log("OnDownloadFinish:{0}", message);
  Dispatch(_downloadCallbacks, message);
}
