/*
 * Init keeps the configuration and both handlers in public fields, so a test can inspect the
 * former and invoke the latter itself. The other methods append one line each to calls, in the
 * order they were made.
 */
#pragma once
// A scripted play-time SDK: records the calls; the test sends its notices.
#include <string>
#include <vector>

#include "services/anti_addiction_sdk.h"

class FakeAntiAddictionSdk final : public SDK::IAntiAddictionSdk {
 public:
  void Init(const SDK::AntiAddictionConfig& c, SDK::AntiAddictionResultHandler r,
            SDK::AntiAddictionErrorHandler e) override {
    config = c;
    onResult = std::move(r);
    onError = std::move(e);
  }
  void StartIDCheck(const std::string& userId, bool isPlatformUser) override {
    // StartIDCheck("u1", true) is recorded as "StartIDCheck u1 platform"; with false the line ends
    // in " own".
    calls.push_back("StartIDCheck " + userId + (isPlatformUser ? " platform" : " own"));
  }
  void EnterGame() override { calls.push_back("EnterGame"); }
  void ExitGame() override { calls.push_back("ExitGame"); }

  SDK::AntiAddictionConfig config;
  SDK::AntiAddictionResultHandler onResult;
  SDK::AntiAddictionErrorHandler onError;
  std::vector<std::string> calls;
};
