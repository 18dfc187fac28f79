#pragma once
// The play-time-limit SDK for minors as SDK::AntiAddictionHelper drives it.
// It has its own screens; the shell hears only its notices: a result code
// with optional extra data, and error messages.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace SDK {

struct AntiAddictionConfig {
  std::string gameId;
  bool useTimeLimit = false;
  bool usePaymentLimit = false;
  bool showSwitchAccount = false;
};

// The extra data of a notice: its description, when it has one.
using AntiAddictionResultHandler = std::function<void(int32_t code, const std::optional<std::string>& description)>;
using AntiAddictionErrorHandler = std::function<void(const std::string& message)>;

class IAntiAddictionSdk {
 public:
  virtual ~IAntiAddictionSdk() = default;
  virtual void Init(const AntiAddictionConfig& config, AntiAddictionResultHandler onResult,
                    AntiAddictionErrorHandler onError) = 0;
  // `isPlatformUser`: the user signed in through the SDK's own platform.
  virtual void StartIDCheck(const std::string& userId, bool isPlatformUser) = 0;
  virtual void EnterGame() = 0;
  virtual void ExitGame() = 0;
};

}  // namespace SDK
