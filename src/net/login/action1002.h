#pragma once
// Registration of a new passport from the device's settings; answers the
// passport id and its generated password.
#include "net/game_action.h"

class Action1002 : public GameAction {
 public:
  Action1002();
  void SendParameter(NetWriter& writer, const std::shared_ptr<ActionParam>& param) override;
  void DecodePackage(NetReader& reader) override;
  std::shared_ptr<ActionResult> GetResponseData() override { return result_; }

 private:
  std::shared_ptr<ActionResult> result_;
};
