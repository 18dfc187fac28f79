/*
 * Carries a request through the steps the actions share: the action number goes into the writer
 * before the parameters, and a std::exception from decoding or from a callback ends as a log line.
 */
#include "net/game_action.h"

#include "net/net_reader.h"
#include "net/net_writer.h"
#include "util/log_utils.h"

void GameAction::SetActionHead(NetWriter& writer) { writer.WriteInt32("actionId", ActionId()); }

Bytes GameAction::Send(const std::shared_ptr<ActionParam>& param, NetWriter& writer) {
  SetActionHead(writer);
  SendParameter(writer, param);
  return writer.PostData();
}

bool GameAction::TryDecodePackage(NetReader& reader) {
  try {
    DecodePackage(reader);
    return true;
  } catch (const std::exception& e) {
    LogUtils::LogError("Action {0} decode package error:{1}", ActionId(), e.what());
    return false;
  }
}

// A std::exception thrown by a handler stops here and does not unwind into the client.
void GameAction::OnCallback(const std::shared_ptr<ActionResult>& result) {
  try {
    Callback.Invoke(result);
  } catch (const std::exception& e) {
    LogUtils::LogError("Action {0} callback process error:{1}", ActionId(), e.what());
  }
}
