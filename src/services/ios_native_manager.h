#pragma once
// IOSNativeManager: the app-tracking (ATT) prompt state and the callbacks of
// iOS cloud transfers. The iOS side answers with text messages sent to this
// object; without an iOS side nothing is prompted and no transfer starts,
// but the state is kept and answers sent here are dispatched all the same.
#include <map>
#include <optional>
#include <string>

#include "app/manager.h"
#include "engine/delegate.h"
#include "services/cos_transfer_pass.h"

class IOSNativeManager final : public Manager<IOSNativeManager> {
 public:
  static constexpr const char* KEY_ATT_REQUEST_ALREADY = "ATTREQUESTALREADY";
  static constexpr const char* KEY_ATT_FORBID = "ATTFORBIDKeyVersion2";
  static constexpr const char* KEY_ATT_STATE_VALUE = "ATTSTATEVALUE";

  enum class NeedTrackingType { NULL_ = 0, NEED = 1, ALREADY = 2 };
  using TransferCallback = engine::Delegate<void(bool, std::string)>;

  const char* TypeName() const override { return "IOSNativeManager"; }

  void AutoTracking();
  NeedTrackingType GetNeedTrackingAuthorizationType() const { return NeedTrackingType::NULL_; }
  void SetForbidAutoModeState(bool forbid);
  void OnATTAccepted(const std::string& message);
  void OnATTRefused(const std::string& message);

  void InitCosService(int64_t startTime, int64_t expiredTime, const std::string& secretId,
                      const std::string& secretKey, const std::string& sessionToken, const std::string& endPoint);
  void StartUploadFile(const std::string& localFile, const std::string& remotePath, const std::string& bucket,
                       TransferCallback callback);
  void StartDownloadFile(const std::string& localFile, const std::string& remotePath, const std::string& bucket,
                         TransferCallback callback);
  // "<code>,<remote path>": code 0 is success.
  struct TransferAnswer {
    bool success = false;
    std::string path;
  };
  // Nothing when the message has no comma.
  static std::optional<TransferAnswer> ParseTransferAnswer(const std::string& message);
  void OnUploadFinish(const std::string& message);
  void OnDownloadFinish(const std::string& message);

  CosTransferPass PassData;

 private:
  std::map<std::string, TransferCallback> _uploadCallbacks;
  std::map<std::string, TransferCallback> _downloadCallbacks;
};
