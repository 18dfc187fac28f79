/*
 * Joins three optional texts from the caller with the device's settings in one request. The answer
 * is not read: decoding just stores an empty result, so a non-null GetResponseData means that a
 * package was decoded.
 */
#include "net/login/action1005.h"

#include "app/game_setting.h"
#include "net/login/action_type.h"
#include "net/net_writer.h"

Action1005::Action1005() : BaseAction(static_cast<int32_t>(ActionType::CreateRote)) {}

void Action1005::SendParameter(NetWriter& writer, const std::shared_ptr<ActionParam>& param) {
  // A null param gives nullopt for each name, just as WriteString takes it below.
  auto text = [&param](const char* name) { return param ? param->Get<std::string>(name) : std::nullopt; };
  // Read all three first, so a bad parameter leaves nothing half written.
  std::optional<std::string> roleName = text("roleName");
  std::optional<std::string> sex = text("Sex");
  std::optional<std::string> headId = text("HeadID");
  const GameSetting& setting = GameSetting::Instance();
  // The caller's "roleName" travels as "UserName"; the other two keep their names.
  writer.WriteString("UserName", roleName);
  writer.WriteString("Sex", sex);
  writer.WriteString("HeadID", headId);
  writer.WriteString("RetailID", setting.RetailID);
  writer.WriteString("Pid", setting.Pid);
  writer.WriteInt32("MobileType", setting.MobileType);
  writer.WriteInt32("ScreenX", setting.ScreenX);
  writer.WriteInt32("ScreenY", setting.ScreenY);
  writer.WriteString("ClientAppVersion", setting.ClientAppVersion);
  // The same setting that Action1002 sends as "GameID" goes out as "GameType" here.
  writer.WriteInt32("GameType", setting.GameID);
  writer.WriteInt32("ServerID", setting.ServerID);
}

void Action1005::DecodePackage(NetReader&) { result_ = std::make_shared<ActionResult>(); }
