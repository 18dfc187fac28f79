#pragma once
// The platform services as the scripts see them: SaveHelper, AdHelper,
// SDK.AntiAddictionHelper, TalkingDataMgr and the device utilities.
namespace lua {
class State;
}

void RegisterServicesClasses(lua::State& state);
