/*
 * Sends no parameters of its own and decodes the role's state from the answer. DecodePackage
 * checks the status first, then reads the fields in wire order, and publishes the result and the
 * role name last.
 */
#include "net/login/action1008.h"

#include "app/game_setting.h"
#include "net/login/action_type.h"
#include "net/login/result_text.h"
#include "net/net_reader.h"
#include "util/log_utils.h"

Action1008::Action1008() : BaseAction(static_cast<int32_t>(ActionType::World)) {}

void Action1008::SendParameter(NetWriter&, const std::shared_ptr<ActionParam>&) {}

void Action1008::DecodePackage(NetReader& reader) {
  if (!reader.Success()) {
    LogUtils::LogError("Action {0} error {1}-{2}", ActionId(), reader.StatusCode(), reader.Description());
    return;
  }
  auto result = std::make_shared<ActionResult>();
  result->Set("RoleID", reader.GetInt());
  // Kept in a variable because it is needed twice: in the result and, after the last read, in
  // GameSetting.
  std::optional<std::string> roleName = reader.ReadString();
  result->Set("RoleName", ResultText(roleName));
  result->Set("HeadImg", ResultText(reader.ReadString()));
  // One byte on the wire; reading it as an int would shift every field after it.
  result->Set("Sex", reader.GetByte());
  result->Set("LvNum", reader.GetInt());
  result->Set("ExperienceNum", reader.GetInt());
  result->Set("LifeNum", reader.GetInt());
  result->Set("LifeMaxNum", reader.GetInt());
  result_ = std::move(result);
  GameSetting::Instance().RoleName = roleName;
}
