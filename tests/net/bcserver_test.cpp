/*
 * Tests the bcserver program at three levels: its protocol logic in-process, its parsing and
 * package writing on their own, and the built executable as a child process. In the in-process
 * tests, the client's NetWriter signs and encodes a request, ServerCore answers it and the
 * client's NetReader decodes the reply, so both ends must agree on the format. Replies are read in
 * the order they were written, and each read moves the reader on. The writer is shared within a
 * test and carries the session from one call to the next.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>

#include "app/game_setting.h"
#include "bcserver/rules.h"
#include "bcserver/server_core.h"
#include "net/crypto/des_algorithm_new.h"
#include "net/head_formater.h"
#include "net/net_reader.h"
#include "net/net_writer.h"
#include "net/zlib_gzip.h"
#include "net_test_support.h"

namespace {

using namespace bcserver;

// The login's Pwd field as the client sends it.
std::string Enciphered(const std::string& password) {
  // Uses the client's own cipher and key, so the server has to undo exactly what the client does.
  return DESAlgorithmNew().EncodePwd(password, GameSetting::DefaultClientPasswordKey);
}

// Drives the server's protocol logic in-process with the client's own writer and reader.
class ServerCoreTest : public ::testing::Test {
 protected:
  // Options is static, so this initializer can call it while the fixture is still being built.
  ServerCore core{Options()};
  NetWriter writer;

  static ServerOptions Options() {
    ServerOptions o;
    // Must equal the default key of Call, or every request would be refused for its signature.
    o.key = "k3y";
    std::string error;
    auto rules = Rules::Parse(R"({"accounts": [{"pid": "ann", "pwd": "pw1"}],
      "actions": {"3001": {"status": 0, "body": [
        {"type": "byte", "value": 255}, {"type": "short", "value": -2}, {"type": "double", "value": 0.5},
        {"type": "record", "fields": [{"type": "int", "value": 8}, {"type": "string", "value": "in"}]},
        {"type": "bytes", "value": [1, 2]}, {"type": "datetime", "value": 60}]}}})",
                              &error);
    // EXPECT is used because the ASSERT macros return without a value, which a function returning
    // ServerOptions does not allow.
    EXPECT_TRUE(rules) << error;
    o.rules = *rules;
    return o;
  }

  // Sends one request and returns a reader placed at the start of the reply's body. Refusals come
  // back in the same way, so callers check Success or StatusCode themselves.
  std::shared_ptr<NetReader> Call(int32_t actionId, const std::vector<std::pair<std::string, std::string>>& params = {},
                                  const std::string& key = "k3y") {
    // The key is set anew on every call, so one call with a wrong key doesn't affect the next.
    writer.SetMd5Key(key);
    writer.WriteInt32("actionId", actionId);
    for (const auto& [k, v] : params) writer.WriteString(k, v);
    Bytes wire = writer.PostData();
    // Clears the written parameters so they don't leak into the next request. The session and user
    // id set by a test have to survive this, since later calls depend on them.
    writer.ResetData();
    Reply reply = core.Handle(std::string(wire.begin(), wire.end()));
    auto reader = std::make_shared<NetReader>(std::make_shared<DefaultHeadFormater>());
    EXPECT_TRUE(reader->PushNetStream(reply.package, NetworkType::Http, ResponseContentType::Stream));
    // The reply names the action it answers, even if the request was refused.
    EXPECT_EQ(reader->ActionId(), actionId);
    return reader;
  }
};

TEST_F(ServerCoreTest, RegisterLoginCreateRoleEnterWorld) {
  auto reg = Call(1002);
  ASSERT_TRUE(reg->Success());
  // The body holds the new pid first and the generated password second.
  std::string pid = reg->ReadString().value_or("");
  std::string pwd = reg->ReadString().value_or("");
  EXPECT_FALSE(pid.empty());
  EXPECT_EQ(pwd.size(), 8u);

  // The password came back in plain text from the registration, but a login expects it enciphered.
  auto login = Call(1001, {{"Pid", pid}, {"Pwd", Enciphered(pwd)}, {"DeviceID", "dev"}});
  ASSERT_TRUE(login->Success()) << login->Description();
  std::string session = login->ReadString().value_or("");
  std::string userId = login->ReadString().value_or("");
  EXPECT_EQ(login->GetByte(), 0);  // no role yet
  EXPECT_EQ(login->GetInt(), 0);
  EXPECT_FALSE(session.empty());
  // From here on every request carries the session and user id. The role calls below are refused
  // without a login.
  writer.SetSessionID(session);
  writer.SetUserID(std::stoull(userId));

  // Entering the world needs a role, and a role needs a UserName. The failed creation must leave
  // nothing half made, since the complete one right after it succeeds.
  EXPECT_EQ(Call(1008)->StatusCode(), kStatusNoRole);
  EXPECT_EQ(Call(1005, {{"Sex", "1"}})->StatusCode(), kStatusBadParameter);
  auto created = Call(1005, {{"UserName", "Bramble Knight"}, {"Sex", "1"}, {"HeadID", "h7"}});
  ASSERT_TRUE(created->Success()) << created->Description();
  // Creating a role answers with a status only; the role's data comes from 1008.
  EXPECT_TRUE(created->Buffer().empty());

  auto world = Call(1008);
  ASSERT_TRUE(world->Success());
  EXPECT_GT(world->GetInt(), 0);
  // The name and head given to 1005 come back unchanged, the space in the name included.
  EXPECT_EQ(world->ReadString(), "Bramble Knight");
  EXPECT_EQ(world->ReadString(), "h7");
  EXPECT_EQ(world->GetByte(), 1);
  EXPECT_EQ(world->GetInt(), 1);
  EXPECT_EQ(world->GetInt(), 0);
  EXPECT_EQ(world->GetInt(), 100);
  EXPECT_EQ(world->GetInt(), 100);
}

TEST_F(ServerCoreTest, RefusalsCarryTheirStatus) {
  EXPECT_EQ(Call(1001, {{"Pid", "nobody"}, {"Pwd", Enciphered("x")}})->StatusCode(), kStatusNoAccount);
  EXPECT_EQ(Call(1001, {{"Pid", "ann"}, {"Pwd", Enciphered("wrong")}})->StatusCode(), kStatusWrongPassword);
  EXPECT_TRUE(Call(1001, {{"Pid", "ann"}, {"Pwd", Enciphered("pw1")}})->Success());
  // The account and password are the ones accepted just before, so the signing key is the only
  // reason left for the refusal.
  auto bad = Call(1001, {{"Pid", "ann"}, {"Pwd", Enciphered("pw1")}}, "other key");
  EXPECT_EQ(bad->StatusCode(), kStatusBadSign);
  EXPECT_EQ(bad->Description(), "sign error");
  auto unknown = Call(4242);
  EXPECT_EQ(unknown->StatusCode(), kStatusUnknownAction);
  EXPECT_EQ(unknown->Description(), "no rule for action 4242");
  // The login above succeeded, but its session was never handed to the writer, so this request
  // still counts as not logged in.
  EXPECT_EQ(Call(1005, {{"UserName", "x"}})->StatusCode(), kStatusNotLoggedIn);
  EXPECT_TRUE(Call(1)->Success());  // heartbeat
  // This text is no request the writer could produce, so it goes to the core directly and the
  // status is taken from the Reply.
  Reply garbage = core.Handle("?d=no+signature+here");
  EXPECT_EQ(garbage.status, kStatusBadRequest);
}

TEST_F(ServerCoreTest, RuleBodiesCarryEveryFieldType) {
  auto r = Call(3001);
  ASSERT_TRUE(r->Success());
  // The byte is read as unsigned: 255, not -1.
  EXPECT_EQ(r->GetByte(), 255);
  EXPECT_EQ(r->GetShort(), -2);
  EXPECT_EQ(r->GetDouble(), 0.5);
  ASSERT_TRUE(r->RecordBegin());
  EXPECT_EQ(r->GetInt(), 8);
  // Only the int of the record was read. RecordEnd jumps to the record's end, so the bytes field
  // after it is read from the right place.
  r->RecordEnd();  // the string is skipped
  EXPECT_EQ(r->ReadBytes(), (Bytes{1, 2}));
  // A datetime travels as a 64-bit integer, so the rule's 60 can be read back as a number.
  EXPECT_EQ(r->ReadInt64(), 60);
  // The position at the end of the buffer shows that no field was written longer or shorter than
  // it was read.
  EXPECT_EQ(r->Position(), int32_t(r->Buffer().size()));
}

TEST_F(ServerCoreTest, EchoesTheRequestMsgIdAndGzipsOnRequest) {
  // Taken before the call, as the writer can move on to the next id while sending. MsgId() stands
  // one above the id that the pending request carries.
  int32_t msgId = writer.MsgId() - 1;
  EXPECT_EQ(Call(1)->RmId(), msgId);
  ServerOptions o;
  o.gzip = true;
  ServerCore zipped(o);
  NetWriter w;
  w.WriteInt32("actionId", 1);
  Bytes wire = w.PostData();
  Reply reply = zipped.Handle(std::string(wire.begin(), wire.end()));
  // Checked before unpacking, so a reply that was left uncompressed is reported as such.
  ASSERT_TRUE(net_gzip::HasGzipMagic(reply.package.data(), reply.package.size()));
  NetReader reader(std::make_shared<DefaultHeadFormater>());
  EXPECT_TRUE(reader.PushNetStream(NetReader::Decompression(reply.package), NetworkType::Http,
                                   ResponseContentType::Stream));
  EXPECT_EQ(reader.ActionId(), 1);
}

TEST(Rules, RejectsMalformedFiles) {
  // In turn: an unknown field type, an action key that is no number, an array where an object is
  // expected, and text that is no JSON. Each must give no rules and a reason.
  for (const char* bad : {R"({"actions": {"1": {"body": [{"type": "quux"}]}}})", R"({"actions": {"x": {}}})",
                          R"({"actions": []})", "not json"}) {
    std::string error;
    EXPECT_FALSE(Rules::Parse(bad, &error)) << bad;
    EXPECT_FALSE(error.empty());
  }
}

TEST(BcServerExecutable, HelpAndCleanShutdown) {
  FILE* help = popen((std::string(BCSERVER_PATH) + " --help").c_str(), "r");
  ASSERT_TRUE(help);
  // Zeroed and filled to one byte less than its size. Only the first 4095 bytes of the help text
  // are looked at.
  char buf[4096] = {};
  size_t n = fread(buf, 1, sizeof buf - 1, help);
  // pclose waits for the program and returns its wait status, which is 0 only for a normal exit
  // with code 0.
  EXPECT_EQ(pclose(help), 0);
  std::string text(buf, n);
  for (const char* option : {"--port", "--key", "--rules", "--gzip"})
    EXPECT_NE(text.find(option), std::string::npos) << option;

  nettest::BcServer server;
  EXPECT_GT(server.port(), 0);
  int status = server.Stop();
  // Stop returns a raw wait status. The first check rules out death by a signal; only then does
  // the exit code mean anything.
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace

namespace {

// The answers of docs/protocol.md's worked example, byte for byte.
TEST(ResponseWriter, DocumentedPackages) {
  Bytes heartbeat = bcserver::ResponseWriter().Package(0, 1, "", 1, "2024-01-02 03:04:05");
  // The leading length counts itself: 24 bytes up to the time text plus its 19 characters make 43,
  // which is 0x2b. Numbers are little-endian, and text is preceded by its length in bytes, here
  // 0x13 for 19.
  Bytes expected = {0x2b, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0x13, 0, 0, 0};
  for (char c : std::string("2024-01-02 03:04:05")) expected.push_back(uint8_t(c));
  EXPECT_EQ(heartbeat, expected);

  bcserver::ResponseWriter w;
  w.Write<int32_t>(77).WriteString("hi");
  // The body follows the head directly: four bytes for 77, four for the text's length and two for
  // its characters, so 24 + 10 = 34, or 0x22.
  EXPECT_EQ(w.Package(0, 2, "", 2001, ""),
            (Bytes{0x22, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0xd1, 7, 0, 0, 0, 0, 0, 0, 0x4d, 0, 0, 0, 2, 0, 0,
                   0, 'h', 'i'}));
}

}  // namespace
