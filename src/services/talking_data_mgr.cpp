/*
 * Hands out one lasting map by reference, cleared on each request so that no entry of an earlier
 * event carries over.
 */
#include "services/talking_data_mgr.h"

TalkingDataMgr::ParamMap& TalkingDataMgr::GetEventParamMap() {
  static ParamMap params;
  params.clear();
  return params;
}
