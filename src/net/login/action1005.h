#pragma once
// Role creation: the caller gives "roleName", "Sex" and "HeadID" (texts); the
// rest comes from the device's settings. The answer has no fields.
#include "net/game_action.h"

class Action1005 : public BaseAction {
 public:
  Action1005();
  // A caller parameter that is present but not text throws std::invalid_argument.
  void SendParameter(NetWriter& writer, const std::shared_ptr<ActionParam>& param) override;
  void DecodePackage(NetReader& reader) override;
  std::shared_ptr<ActionResult> GetResponseData() override { return result_; }

 private:
  std::shared_ptr<ActionResult> result_;
};
