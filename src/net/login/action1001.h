#pragma once
// Login: the passport id, the enciphered password and the device; answers the
// session, the user id, whether a role exists and the chat room.
#include "net/game_action.h"

class Action1001 : public BaseAction {
 public:
  Action1001();
  void SendParameter(NetWriter& writer, const std::shared_ptr<ActionParam>& param) override;
  void DecodePackage(NetReader& reader) override;
  std::shared_ptr<ActionResult> GetResponseData() override { return result_; }

 private:
  std::shared_ptr<ActionResult> result_;
};
