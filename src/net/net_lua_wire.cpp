// The request writer, the response reader and the packages as scripts see them:
// bytes are Lua strings, absent values nil, and a package's UserData any Lua value.
#include <stdexcept>
#include <memory>
#include <optional>
#include <string>

#include "lua/class_builder.h"
#include "net/game_action.h"
#include "net/head_formater.h"
#include "net/net_lua_parts.h"
#include "net/net_package.h"
#include "net/net_reader.h"
#include "net/net_writer.h"
#include "util/date_time.h"

namespace {

// What a package's UserData holds when a script set it: the script's own value.
struct ScriptValue {
  // Shared because std::any needs a copyable value: copies of a ScriptValue then point to one Ref
  // instead of each taking their own. Null stands for nil.
  std::shared_ptr<lua::Ref> ref;
};

}  // namespace

namespace lua {

// Tells the class builder how a ScriptValue crosses between C++ and Lua. The specialization must
// stand before the first ClassBuilder call that uses the type, or the compiler would instantiate
// the general template.
template <>
struct Stack<ScriptValue> {
  using Holder = ScriptValue;
  static constexpr bool kOptional = true;
  static void Push(lua_State* L, const ScriptValue& v) {
    // A Ref puts the script's own value back on the stack, so a table comes back as the same
    // table; without one the script reads nil.
    if (v.ref) v.ref->Push(L);
    else lua_pushnil(L);
  }
  static bool Get(lua_State* L, int idx, Holder& h) {
    // For nil or a missing argument the holder keeps its null ref, which the UserData setter takes
    // as a request to clear.
    if (!lua_isnoneornil(L, idx)) h.ref = std::make_shared<Ref>(L, idx);
    // Every Lua value is acceptable, so there is no type mismatch to report.
    return true;
  }
  static Holder& Pass(Holder& h) { return h; }
  static std::string Name(lua_State*) { return "any"; }
};

}  // namespace lua

namespace netlua {
namespace {

// Registers the base package first, then SocketPackage, which names it as its base class and adds
// just the message id and the loading flag.
void RegisterPackages(lua::State& state) {
  lua::ClassBuilder<NetPackage>(state, "NetPackage")
      .Variable("ActionId", &NetPackage::ActionId)
      .Variable("Action", &NetPackage::Action)
      .Variable("IsOverTime", &NetPackage::IsOverTime)
      .Variable("ErrorMsg", &NetPackage::ErrorMsg)
      .Variable("ErrorCode", &NetPackage::ErrorCode)
      .Property(
          "UserData",
          [](NetPackage& p) {
            // Values the runtime stored are not script values; they read as nil.
            const auto* v = std::any_cast<ScriptValue>(&p.UserData);
            // The pointer form of any_cast gives null for another stored type or an empty any,
            // where the reference form would throw.
            return v ? *v : ScriptValue{};
          },
          [](NetPackage& p, ScriptValue v) {
            // Assigning nil empties the any rather than storing a ScriptValue with no ref, so
            // has_value() in C++ agrees with what the script sees. Either branch replaces a value
            // the runtime had stored.
            if (v.ref) p.UserData = std::move(v);
            else p.UserData.reset();
          })
      .Variable("Reader", &NetPackage::Reader);

  // Scripts can construct this class without arguments, while NetPackage has no constructor
  // registered.
  lua::ClassBuilder<SocketPackage>(state, "SocketPackage")
      .BaseClass<NetPackage>()
      .Constructor<>()
      .Variable("MsgId", &SocketPackage::MsgId)
      .Variable("HasLoading", &SocketPackage::HasLoading);
}

// Scripts get an error for a negative string or byte-array length, where the
// runtime's own readers log and read nothing.
int32_t CheckedLength(int32_t length) {
  // Zero passes, so an empty string or array is still readable; -1 throws "negative length -1".
  if (length < 0) throw std::out_of_range("negative length " + std::to_string(length));
  return length;
}

// Number reads are bound directly, and reads that take a length are wrapped to go through
// CheckedLength. ReadString and ReadReverseString differ in the length prefix alone: the first
// takes it with GetInt, the second with ReverseInt. When a prefix turns out negative it has
// already been consumed, so a script that catches the error continues after it.
void RegisterReader(lua::State& state) {
  lua::ClassBuilder<NetReader>(state, "NetReader")
      .New([] { return std::make_shared<NetReader>(std::make_shared<DefaultHeadFormater>()); })
      .Function("SetBuffer", &NetReader::SetBuffer)
      .Method("PushNetStream",
              [](NetReader& r, const Bytes& data, NetworkType type, ResponseContentType contentType) {
                // Just the binary form is parsed ahead. This happens before the reader is touched,
                // so a truncated package raises the error and leaves the reader's earlier content
                // in place.
                if (contentType == ResponseContentType::Stream) {
                  std::optional<PackageHead> head;
                  std::optional<Bytes> body;
                  // Used for its verdict alone: head and body are dropped, and PushNetStream
                  // receives the original data. Verdicts other than Truncated are left for
                  // PushNetStream to report through its return value.
                  if (DefaultHeadFormater::ParseBinary(data, head, body) == DefaultHeadFormater::BinaryHead::Truncated)
                    throw std::out_of_range("a header field runs past the end of the package");
                }
                return r.PushNetStream(data, type, contentType);
              })
      .Function("Decompression", &NetReader::Decompression)
      .Function("RecordBegin", &NetReader::RecordBegin)
      .Function("RecordEnd", &NetReader::RecordEnd)
      .Method("GetRecordNumber",
              [](NetReader& r) {
                // A position equal to the size means nothing is left: in a body of 10 bytes,
                // position 10 throws and position 9 goes on to GetRecordNumber.
                if (r.Position() >= static_cast<int64_t>(r.Buffer().size()))
                  throw std::out_of_range("read past the end of the body");
                return r.GetRecordNumber();
              })
      .Function("GetByte", &NetReader::GetByte)
      .Function("GetSByte", &NetReader::GetSByte)
      .Function("GetShort", &NetReader::GetShort)
      .Function("GetUShort", &NetReader::GetUShort)
      .Function("GetInt", &NetReader::GetInt)
      .Function("GetUInt", &NetReader::GetUInt)
      .Function("GetFloat", &NetReader::GetFloat)
      .Function("GetDouble", &NetReader::GetDouble)
      .Function("GetULong", &NetReader::GetULong)
      .Function("GetLong", &NetReader::GetLong)
      .Function("ReadInt64", &NetReader::ReadInt64)
      .Function("ReverseInt", &NetReader::ReverseInt)
      .Method("ReadReverseString", [](NetReader& r) { return r.GetString(CheckedLength(r.ReverseInt())); })
      .Method("GetDateTime",
              [](NetReader& r) {
                // The fields are read before they are checked, so an impossible date still moves
                // the reader past them.
                NetDateTime t = r.GetDateTime();
                // Parts that form no date, such as month 13, give a default DateTime instead of an
                // error.
                return util::DateTime::FromParts(t.Year, t.Month, t.Day, t.Hour, t.Minute, t.Second)
                    .value_or(util::DateTime());
              })
      .Method("GetString", [](NetReader& r, int32_t length) { return r.GetString(CheckedLength(length)); })
      .Method("ReadString", [](NetReader& r) { return r.GetString(CheckedLength(r.GetInt())); })
      // ReadBytes() reads its own length first; ReadBytes(n) reads n bytes.
      .Method("ReadBytes",
              [](NetReader& r, std::optional<int32_t> length) {
                // The test is for presence, not for zero: ReadBytes(0) asks for no bytes and
                // leaves the stream's length prefix unread. GetInt runs only when the argument is
                // missing or nil.
                return r.ReadBytes(CheckedLength(length ? *length : r.GetInt()));
              })
      .Property("Success", &NetReader::Success)
      .Property("StatusCode", &NetReader::StatusCode)
      .Property("Description", &NetReader::Description)
      .Property("ActionId", &NetReader::ActionId)
      .Property("RmId", &NetReader::RmId)
      .Property("StrTime", &NetReader::StrTime)
      .Property("Buffer", [](NetReader& r) { return r.Buffer(); });
}

// Scripts fill a request through the Write functions and the setters. The properties have getters
// only; IsSocket is the one field a script can assign. IsGet belongs to the class rather than to a
// writer, so its getter ignores the object it is given.
void RegisterWriter(lua::State& state) {
  lua::ClassBuilder<NetWriter>(state, "NetWriter")
      .Constructor<>()
      .Function("SetMd5Key", &NetWriter::SetMd5Key)
      .Function("ResetData", &NetWriter::ResetData)
      .Function("SetSessionID", &NetWriter::SetSessionID)
      .Function("SetUserID", &NetWriter::SetUserID)
      .Function("SetStime", &NetWriter::SetStime)
      .Function("SetHeadBuffer", &NetWriter::SetHeadBuffer)
      .Function("SetBodyData", &NetWriter::SetBodyData)
      .Function("WriteInt32", &NetWriter::WriteInt32)
      .Function("WriteFloat", &NetWriter::WriteFloat)
      .Function("WriteString", &NetWriter::WriteString)
      .Function("WriteInt64", &NetWriter::WriteInt64)
      .Function("WriteWord", &NetWriter::WriteWord)
      .Function("WriteBuf", &NetWriter::WriteBuf)
      .Function("WriteActionId", &NetWriter::WriteActionId)
      .StaticFunction("GetMd5String", [](std::string_view text) { return NetWriter::GetMd5String(text); })
      .Function("PostData", &NetWriter::PostData)
      .Property("IsGet", [](NetWriter&) { return NetWriter::IsGet(); })
      .Property("ResponseContentType", &NetWriter::GetResponseContentType)
      .Property("MsgId", &NetWriter::MsgId)
      .Property("UserID", &NetWriter::UserID)
      .Property("St", [](NetWriter& w) { return w.St(); })
      .Variable("IsSocket", &NetWriter::IsSocket);
}

}  // namespace

// Each part uses its own builders, and the one ordering rule inside them is that NetPackage
// precedes SocketPackage.
void RegisterWireClasses(lua::State& state) {
  RegisterPackages(state);
  RegisterReader(state);
  RegisterWriter(state);
}

}  // namespace netlua
