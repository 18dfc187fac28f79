/*
 * Composes the registration request from GameSetting alone, ignoring the caller's parameters, and
 * turns the two texts of the answer into a result. GetResponseData returns null until
 * DecodePackage has run once.
 */
#include "net/login/action1002.h"

#include "app/game_setting.h"
#include "net/login/action_type.h"
#include "net/login/result_text.h"
#include "net/net_reader.h"
#include "net/net_writer.h"

Action1002::Action1002() : GameAction(static_cast<int32_t>(ActionType::Regist)) {}

void Action1002::SendParameter(NetWriter& writer, const std::shared_ptr<ActionParam>&) {
  const GameSetting& setting = GameSetting::Instance();
  writer.WriteInt32("MobileType", setting.MobileType);
  writer.WriteInt32("GameID", setting.GameID);
  writer.WriteString("RetailID", setting.RetailID);
  writer.WriteString("ClientAppVersion", setting.ClientAppVersion);
  writer.WriteInt32("ScreenX", setting.ScreenX);
  writer.WriteInt32("ScreenY", setting.ScreenY);
  writer.WriteString("DeviceID", setting.DeviceID);
  writer.WriteInt32("ServerID", setting.ServerID);
}

void Action1002::DecodePackage(NetReader& reader) {
  auto result = std::make_shared<ActionResult>();
  // Each read moves the reader on, so the passport id must be read before the password.
  result->Set("passportID", ResultText(reader.ReadString()));
  result->Set("password", ResultText(reader.ReadString()));
  // Stored only when both texts are in, so a throw while reading leaves the previous result.
  result_ = std::move(result);
}
