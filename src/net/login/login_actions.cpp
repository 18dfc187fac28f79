/*
 * Ties each action number to the class that handles it. Action1002, Action1005 and Action1008 pass
 * the same ActionType to their base constructors, so number and class must stay paired.
 */
#include "net/login/login_actions.h"

#include "net/action_factory.h"
#include "net/login/action1001.h"
#include "net/login/action1002.h"
#include "net/login/action1005.h"
#include "net/login/action1008.h"
#include "net/login/action_type.h"

void RegisterLoginActions() {
  ActionFactory::Register<Action1001>(static_cast<int32_t>(ActionType::Login));
  ActionFactory::Register<Action1002>(static_cast<int32_t>(ActionType::Regist));
  ActionFactory::Register<Action1005>(static_cast<int32_t>(ActionType::CreateRote));
  ActionFactory::Register<Action1008>(static_cast<int32_t>(ActionType::World));
}
