/*
 * Gives events of different kinds one interface, passed around as shared EventPtr handles.
 * EventData stores the type number and time stamp, and the classes below it add an error text,
 * progress counts or a script chunk. A receiver reads GetEventType to learn which class it may
 * cast to.
 */
#pragma once
// Payloads of the event bus.
#include <cstdint>
#include <memory>
#include <string>

class IEventData {
 public:
  virtual ~IEventData() = default;
  virtual std::shared_ptr<IEventData> DeepCopy() const = 0;
  virtual uint32_t GetEventType() const = 0;
  virtual double GetTimeStamp() const = 0;
  virtual std::string GetEventName() const = 0;
};

using EventPtr = std::shared_ptr<IEventData>;

class EventData : public IEventData {
 public:
  EventData(uint32_t eventType, double timeStamp) : _timeStamp(timeStamp), _eventType(eventType) {}
  // This default yields null; a payload that can be copied overrides it, so callers must expect
  // null from the others.
  std::shared_ptr<IEventData> DeepCopy() const override { return nullptr; }
  uint32_t GetEventType() const override { return _eventType; }
  double GetTimeStamp() const override { return _timeStamp; }
  std::string GetEventName() const override { return "NullEvent"; }

 protected:
  double _timeStamp;  // seconds since the Unix epoch, 0 when not given
  uint32_t _eventType;
};

class SimpleEventData : public EventData {
 public:
  SimpleEventData(uint32_t eventType, double timeStamp) : EventData(eventType, timeStamp) {}
  // The copy keeps the type but not the time: its stamp is 0, meaning not given.
  std::shared_ptr<IEventData> DeepCopy() const override {
    return std::make_shared<SimpleEventData>(_eventType, 0.0);
  }
  // Type 7 gives "SimpleEvent_Type:7".
  std::string GetEventName() const override { return "SimpleEvent_Type:" + std::to_string(_eventType); }
};

class ErrorEvent : public EventData {
 public:
  ErrorEvent(std::string msg, uint32_t eventType) : EventData(eventType, 0.0), Msg(std::move(msg)) {}
  std::string Msg;
};

class ProgressEvent : public EventData {
 public:
  ProgressEvent(int32_t curCnt, int32_t totalCnt, uint32_t eventType);
  int32_t CurCnt;
  int32_t TotalCnt;
};

class DoScriptEvent : public EventData {
 public:
  explicit DoScriptEvent(std::string chunk);
  std::string ScriptChunk;
};

// Seconds since the Unix epoch, now.
double UnixTimeNow();
