#pragma once
// NetWriter: builds one signed request text at a time (key=value pairs, MD5
// signature, URL escaping) or the raw head/body form.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "net/net_types.h"

class NetWriter {
 public:
  NetWriter();

  void ResetData();
  // A missing (nullopt) argument changes nothing.
  void SetSessionID(const std::optional<std::string>& sessionId);
  void SetStime(const std::optional<std::string>& serverTime);
  void SetUserID(uint64_t userId);
  void SetMd5Key(std::string key) { md5Key_ = std::move(key); }

  void WriteInt32(std::string_view key, int32_t value);
  void WriteFloat(std::string_view key, float value);
  // Takes an unsigned value despite its name (the wire has always done so).
  void WriteInt64(std::string_view key, uint64_t value);
  void WriteWord(std::string_view key, uint16_t value);
  // A missing text appends nothing, not even the key.
  void WriteString(std::string_view key, const std::optional<std::string>& text);
  void WriteBuf(std::string_view key, const Bytes& data, int32_t size) {}
  void WriteActionId(int32_t actionId) { WriteInt32("actionId", actionId); }

  // The id after `current`: ids run 1 ... 2147483646, then 1 again.
  static int32_t NextMsgId(int32_t current) { return current + 1 >= 2147483647 ? 1 : current + 1; }

  static std::string GetMd5String(std::string_view text);
  static std::string GetMd5String(const Bytes& data);
  static std::string url_encode(std::string_view text);

  void SetHeadBuffer(const std::optional<Bytes>& head) { head_ = head; }
  void SetBodyData(const std::optional<Bytes>& body) { body_ = body ? *body : Bytes{}; }
  Bytes GetDataBuffer() const;
  Bytes PostData();

  int32_t MsgId() const { return counter_; }
  uint64_t UserID() const { return userId_; }
  const std::string& SessionID() const { return sessionId_; }
  const std::string& St() const { return serverTime_; }
  ResponseContentType GetResponseContentType() const { return ResponseContentType::Stream; }
  static bool IsGet() { return false; }
  bool IsSocket = false;

  // The parameter text being built and the last post text (for tools and tests).
  const std::string& ParamText() const { return params_; }
  const std::string& PostText() const { return postText_; }

 private:
  std::optional<Bytes> head_;
  std::optional<Bytes> body_;
  int32_t counter_ = 1;
  std::string md5Key_;
  std::string postText_;
  std::string sessionId_;
  std::string serverTime_;
  std::string params_;
  uint64_t userId_ = 0;
};
