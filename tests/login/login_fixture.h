#pragma once
// Shared pieces of the login tests: settings restored after each test, and the
// request text the writer stamps before any parameter.
#include <gtest/gtest.h>

#include <string>

#include "app/app_settings.h"
#include "app/game_setting.h"
#include "net/login/login_actions.h"
#include "net/net_writer.h"

namespace logintest {

// Registers the login actions and leaves GameSetting and the deployment
// settings as the test found them.
class LoginTest : public ::testing::Test {
 protected:
  LoginTest() : saved_(GameSetting::Instance()) { RegisterLoginActions(); }
  ~LoginTest() override {
    GameSetting::Instance() = saved_;
    AppSettings::Clear();
  }

 private:
  GameSetting saved_;
};

// "MsgId=<n>&Sid=<session>&Uid=<user>&St=<time>", unescaped, as of the writer's last reset.
inline std::string StampedPrefix(const NetWriter& w) {
  return "MsgId=" + std::to_string(w.MsgId() - 1) + "&Sid=" + w.SessionID() + "&Uid=" + std::to_string(w.UserID()) +
         "&St=" + w.St();
}

// The writer's escaping of an enciphered password, which holds only letters, digits and "%".
inline std::string EscapedPwd(const std::string& pwd) {
  std::string out;
  for (char c : pwd) out += c == '%' ? std::string("%25") : std::string(1, c);
  return out;
}

}  // namespace logintest
