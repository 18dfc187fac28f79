#pragma once
// TalkingDataMgr: the analytics entry point of the scripts. No analytics
// back end is attached, so every reporting call is accepted and dropped.
#include <map>
#include <string>

class TalkingDataMgr {
 public:
  using ParamMap = std::map<std::string, std::string>;

  // The shared parameter map, emptied, for the scripts to fill before OnEvent.
  static ParamMap& GetEventParamMap();

  static void Init(const std::string& appId, const std::string& channelId) {}
  static void OnEnterGame() {}
  static void OnExitGame() {}
  static void OnLogin(const std::string& account) {}
  static void OnEvent(const std::string& eventId, const ParamMap& params) {}
  static void OnStartMission(const std::string& missionId) {}
  static void OnFailMission(const std::string& missionId, const std::string& reason) {}
  static void OnFinishMission(const std::string& missionId) {}
};
