#pragma once
// Entering the world with the account's role; a successful answer names the
// role and makes it GameSetting's RoleName.
#include "net/game_action.h"

class Action1008 : public BaseAction {
 public:
  Action1008();
  void SendParameter(NetWriter& writer, const std::shared_ptr<ActionParam>& param) override;
  // A refused answer is logged and decodes nothing: the previous result stays.
  void DecodePackage(NetReader& reader) override;
  std::shared_ptr<ActionResult> GetResponseData() override { return result_; }

 private:
  std::shared_ptr<ActionResult> result_;
};
