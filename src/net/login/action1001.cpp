/*
 * Writes the login request from GameSetting, ignoring the passed parameters, and decodes the
 * answer into a result keyed by name.
 */
#include "net/login/action1001.h"

#include "app/game_setting.h"
#include "net/crypto/des_algorithm_new.h"
#include "net/login/action_type.h"
#include "net/login/result_text.h"
#include "net/net_reader.h"
#include "net/net_writer.h"
#include "util/log_utils.h"

Action1001::Action1001() : BaseAction(static_cast<int32_t>(ActionType::Login)) {}

void Action1001::SendParameter(NetWriter& writer, const std::shared_ptr<ActionParam>&) {
  const GameSetting& setting = GameSetting::Instance();
  writer.WriteString("Pid", setting.Pid);
  std::optional<std::string> pwd;
  // Without a password, pwd stays empty and the Pwd field is still handed to the writer.
  if (setting.Password) pwd = DESAlgorithmNew().EncodePwd(*setting.Password, GameSetting::ClientPasswordKey());
  writer.WriteString("Pwd", pwd);
  writer.WriteString("DeviceID", setting.DeviceID);
}

// The reads must keep this order, as each takes the next field of the answer. result_ is replaced
// only after the last read, so an exception midway leaves the previous result in place.
void Action1001::DecodePackage(NetReader& reader) {
  auto result = std::make_shared<ActionResult>();
  result->Set("SessionID", ResultText(reader.ReadString()));
  std::optional<std::string> userId = reader.ReadString();
  result->Set("UserID", ResultText(userId));
  result->Set("AnyRole", reader.GetByte() != 0);
  result->Set("ChatRoomt", reader.GetInt());
  result_ = std::move(result);
  LogUtils::Log("GetUserId:{0}", userId.value_or(""));
}
