/*
 * Defines the constructors and the clock kept out of the header; progress events carry the current
 * time, script events carry 0.
 */
#include "app/event_data.h"

#include <chrono>

#include "app/events.h"

double UnixTimeNow() {
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

ProgressEvent::ProgressEvent(int32_t curCnt, int32_t totalCnt, uint32_t eventType)
    : EventData(eventType, UnixTimeNow()), CurCnt(curCnt), TotalCnt(totalCnt) {}

DoScriptEvent::DoScriptEvent(std::string chunk) : EventData(Events::DoScript, 0.0), ScriptChunk(std::move(chunk)) {}
