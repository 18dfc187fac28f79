/*
 * Drives SocketConnect over real loopback connections, against bcserver for whole exchanges and
 * against RawPeer where the exact bytes or their timing matter. Replies, losses and reconnects
 * arrive asynchronously, so tests poll PendingCount and the NewConnection and NewDisconnection
 * flags with WaitFor, then take packages with DequeuePush. The socket and the test share one
 * NetWriter, so heartbeats and requests draw their ids from the same counter. A LogCapture holds
 * only lines written while it lives, so it has to exist before the event whose line is checked.
 */
#include "net/socket_connect.h"

#include <gtest/gtest.h>


#include "bcserver/request_text.h"
#include "bcserver/response_writer.h"
#include "net/head_formater.h"
#include "net/net_package.h"
#include "net/net_reader.h"
#include "net/net_writer.h"
#include "net/zlib_gzip.h"
#include "net_test_support.h"
#include "rules_file.h"

namespace {

using nettest::BcServer;
using nettest::LogCapture;
using nettest::RawPeer;
using nettest::WaitFor;

using nettest::RulesFile;

// Replies by action id. The body order is the order in which a test must read the values: for 2001
// the int, then the string. 2002 is answered and then loses its connection, and 2005 fails with a
// status and no body.
const char* kRules = R"({"actions": {
  "2001": {"status": 0, "description": "fine", "body": [{"type": "int", "value": 77}, {"type": "string", "value": "hello"}]},
  "2002": {"status": 0, "body": [], "close": true},
  "2005": {"status": 5, "description": "not allowed"}
}})";

// Holds the writer and head formatter that each socket made here shares with the test. Sockets are
// only constructed by Make, so a test can prepare its log capture or settings before calling
// Connect.
class SocketTest : public ::testing::Test {
 protected:
  std::shared_ptr<NetWriter> writer = MakeWriter();
  std::shared_ptr<IHeadFormater> formater = std::make_shared<DefaultHeadFormater>();

  static std::shared_ptr<NetWriter> MakeWriter() {
    auto w = std::make_shared<NetWriter>();
    w->IsSocket = true;
    return w;
  }
  // Builds one framed request and resets the writer, so the next request starts with a new id and
  // no old parameters. Parameters written before the call go out with it, ahead of actionId.
  Bytes Request(int32_t actionId) {
    writer->WriteInt32("actionId", actionId);
    Bytes bytes = writer->PostData();
    writer->ResetData();
    return bytes;
  }
  std::unique_ptr<SocketConnect> Make(int port, SocketSettings settings = {}) {
    return std::make_unique<SocketConnect>("127.0.0.1", port, formater, writer, settings);
  }
  // Short intervals let a test see several ticks, or a reconnect, without a long wait.
  static SocketSettings FastHeartbeat(int ms = 50) {
    SocketSettings s;
    s.heartbeatIntervalMs = ms;
    return s;
  }
};

TEST_F(SocketTest, ConnectSendReceiveThroughBcserver) {
  RulesFile rules(kRules);
  BcServer server({"--rules", rules.path()});
  auto socket = Make(server.port());
  std::string error;
  ASSERT_TRUE(socket->Connect(&error)) << error;
  EXPECT_TRUE(socket->IsConnected());
  EXPECT_TRUE(socket->NewConnection());
  EXPECT_TRUE(socket->HasHeartbeat());

  // The id stamped in the current text is one below MsgId(). It has to be read before Request,
  // which resets the writer and moves the counter on.
  int32_t msgId = writer->MsgId() - 1;
  socket->Send(Request(2001), 2001);
  socket->Send(Request(2005), 2005);
  // Waiting for both replies first means the queue order can be checked against the order of the
  // sends.
  ASSERT_TRUE(WaitFor([&] { return socket->PendingCount() == 2; }));
  auto first = socket->DequeuePush();
  EXPECT_EQ(first->ActionId, 2001);
  EXPECT_EQ(first->MsgId, msgId);
  EXPECT_EQ(first->ErrorCode, 0);
  EXPECT_EQ(first->ErrorMsg, "fine");
  EXPECT_EQ(first->Reader->GetInt(), 77);
  EXPECT_EQ(first->Reader->ReadString(), "hello");
  auto second = socket->DequeuePush();
  EXPECT_EQ(second->ActionId, 2005);
  EXPECT_EQ(second->ErrorCode, 5);
  EXPECT_EQ(second->ErrorMsg, "not allowed");
  // An empty queue gives a null package, so polling code can test the result directly.
  EXPECT_FALSE(socket->DequeuePush());
  EXPECT_NE(server.Log().find("bcserver: socket action=2001"), std::string::npos);
}

TEST_F(SocketTest, GzipRepliesAreInflatedBeforeParsing) {
  RulesFile rules(kRules);
  BcServer server({"--rules", rules.path(), "--gzip"});
  auto socket = Make(server.port());
  ASSERT_TRUE(socket->Connect());
  socket->Send(Request(2001), 2001);
  ASSERT_TRUE(WaitFor([&] { return socket->PendingCount() == 1; }));
  auto p = socket->DequeuePush();
  EXPECT_EQ(p->ActionId, 2001);
  EXPECT_EQ(p->Reader->GetInt(), 77);
}

TEST_F(SocketTest, HeartbeatsAreAnsweredAsActionOne) {
  BcServer server;
  auto socket = Make(server.port(), FastHeartbeat());
  ASSERT_TRUE(socket->Connect());
  ASSERT_TRUE(WaitFor([&] { return socket->PendingCount() >= 2; }));
  auto a = socket->DequeuePush();
  auto b = socket->DequeuePush();
  EXPECT_EQ(a->ActionId, 1);
  EXPECT_EQ(a->ErrorCode, 0);
  EXPECT_EQ(a->MsgId, b->MsgId);  // the same bytes each tick until rebuilt
  writer->SetSessionID(std::string("new-session"));
  socket->ReBuildHearbeat();
  // The heartbeat went out with the id then stamped, and building it moved the writer on by one.
  // As a frame with id 1 leaves MsgId() at 3, the frame's id is MsgId() - 2.
  int32_t rebuiltId = writer->MsgId() - 2;
  // Replies to the old heartbeat may still be queued or on their way. Each poll takes one package
  // and drops it unless it carries the rebuilt id.
  ASSERT_TRUE(WaitFor([&] {
    auto p = socket->DequeuePush();
    return p && p->MsgId == rebuiltId;
  }));
}

TEST_F(SocketTest, ServerCloseRaisesDisconnectionAndHeartbeatReconnects) {
  RulesFile rules(kRules);
  BcServer server({"--rules", rules.path()});
  LogCapture log;
  auto socket = Make(server.port(), FastHeartbeat(100));
  ASSERT_TRUE(socket->Connect());
  // Connect raised this flag, so it is cleared here. Otherwise the later wait would pass at once
  // without any reconnect.
  socket->SetNewConnection(false);
  socket->Send(Request(2002), 2002);  // answered, then the server drops the connection
  ASSERT_TRUE(WaitFor([&] { return socket->NewDisconnection(); }));
  // A loss noticed while receiving is reported with this general text; the exact cause goes only
  // to the log.
  EXPECT_EQ(socket->DiconnectMsg(), "Error");
  EXPECT_TRUE(log.Contains("receive wrong packet:bytesRead < 1 disconnect"));
  ASSERT_TRUE(WaitFor([&] { return socket->NewConnection(); }));
  EXPECT_TRUE(socket->IsConnected());
  // The reply queued before the loss survives the reconnect and is still first, ahead of any
  // heartbeat replies.
  EXPECT_EQ(socket->DequeuePush()->ActionId, 2002);
}

TEST_F(SocketTest, CloseStopsHeartbeatsAndReconnects) {
  RulesFile rules(kRules);
  BcServer server({"--rules", rules.path()});
  auto socket = Make(server.port(), FastHeartbeat(20));
  ASSERT_TRUE(socket->Connect());
  socket->Send(Request(2002), 2002);
  ASSERT_TRUE(WaitFor([&] { return socket->NewDisconnection(); }));
  socket->Close();  // while disconnected, with the timer still running
  // Cleared after Close, because a 20 ms tick may have reconnected just before it. From here a
  // raised flag can only mean that the timer outlived Close.
  socket->SetNewConnection(false);
  EXPECT_FALSE(socket->HasHeartbeat());
  // Nothing can be polled for an event that must not happen, so this waits a fixed time: 300 ms is
  // 15 periods of 20 ms.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // many heartbeat periods
  EXPECT_FALSE(socket->NewConnection());
  EXPECT_FALSE(socket->IsConnected());
  // An explicit connect starts over, with a new timer.
  ASSERT_TRUE(socket->Connect());
  EXPECT_TRUE(socket->HasHeartbeat());
}

TEST_F(SocketTest, DisconnectKeepsTheTimerSoTheNextTickReconnects) {
  BcServer server;
  auto socket = Make(server.port(), FastHeartbeat(50));
  ASSERT_TRUE(socket->Connect());
  socket->SetNewConnection(false);
  // Unlike Close, this drops only the connection. The given reason is kept as the message, and the
  // running timer brings the connection back.
  socket->Disconnect("bye");
  EXPECT_TRUE(socket->NewDisconnection());
  EXPECT_EQ(socket->DiconnectMsg(), "bye");
  ASSERT_TRUE(WaitFor([&] { return socket->NewConnection(); }));
}

TEST_F(SocketTest, FailedConnectsAreResultsAndLogLines) {
  int port;
  {
    // The block ends the listener before Connect is tried, so nothing accepts on that port.
    RawPeer closed;  // a port that was free a moment ago
    port = closed.port();
  }
  auto socket = Make(port);
  std::string error;
  EXPECT_FALSE(socket->Connect(&error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(socket->IsConnected());
  LogCapture log;
  // Sending without a connection is reported in the log and leaves the caller running.
  socket->Send(Request(5), 5);
  EXPECT_TRUE(log.Contains("Socket send actionId: 5 error"));
  socket->Send(std::nullopt, 6);  // ignored
  EXPECT_FALSE(log.Contains("actionId: 6"));
}

// Connects a socket to a peer that sends only what the test tells it to. No heartbeat is ever
// answered, so PendingCount counts just the frames the test sent.
class RawPeerTest : public SocketTest {
 protected:
  void SetUp() override {
    socket = Make(peer.port());
    ASSERT_TRUE(socket->Connect());
    // The system can complete a connect before the peer's own thread has accepted it. Without this
    // wait, an early Send could find no client.
    ASSERT_TRUE(peer.WaitForClient());
  }
  // An unframed reply for `actionId` whose body is the single int32 `value`. Callers add the
  // length prefix with Frame, or compress it first.
  static Bytes Package(int32_t actionId, int32_t value) {
    bcserver::ResponseWriter w;
    w.Write(value);
    return w.Package(0, 1, "", actionId, "");
  }
  // Declared before the socket, so it is destroyed after it and the socket never outlives its
  // peer.
  RawPeer peer;
  std::unique_ptr<SocketConnect> socket;
};

// A single send usually arrives as a single read, so the receiver has to go on parsing after the
// first frame instead of waiting for more data.
TEST_F(RawPeerTest, TwoFramesInOneReadAreTwoPackagesInOrder) {
  Bytes both = nettest::Frame(Package(10, 1));
  Bytes second = nettest::Frame(Package(11, 2));
  both.insert(both.end(), second.begin(), second.end());
  peer.Send(both);
  ASSERT_TRUE(WaitFor([&] { return socket->PendingCount() == 2; }));
  EXPECT_EQ(socket->DequeuePush()->ActionId, 10);
  EXPECT_EQ(socket->DequeuePush()->ActionId, 11);
}

TEST_F(RawPeerTest, FrameSplitOverThreeReadsIsQueuedOnceAfterTheLast) {
  Bytes frame = nettest::Frame(Package(12, 3));
  // The cuts fall at byte 2 and at twice this value, and the last piece takes the remainder. A
  // 31-byte frame would be sent as bytes 0-1, 2-19 and 20-30.
  size_t third = frame.size() / 3;
  peer.Send(Bytes(frame.begin(), frame.begin() + 2));  // inside the length prefix
  // The pauses make it likely that the pieces are read separately instead of being merged by TCP.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  peer.Send(Bytes(frame.begin() + 2, frame.begin() + 2 * third));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(socket->PendingCount(), 0u);
  peer.Send(Bytes(frame.begin() + 2 * third, frame.end()));
  ASSERT_TRUE(WaitFor([&] { return socket->PendingCount() == 1; }));
  auto p = socket->DequeuePush();
  EXPECT_EQ(p->ActionId, 12);
  EXPECT_EQ(p->Reader->GetInt(), 3);
}

TEST_F(RawPeerTest, GzipMagicSelectsDecompression) {
  Bytes package = Package(13, 4);
  Bytes gz = net_gzip::Gzip(package.data(), package.size());
  peer.Send(nettest::Frame(gz));
  // Starts like gzip but without the full magic: parsed as is, and fails.
  Bytes almost = {0x1F, 0x8B, 0x08, 0x01, 0, 0, 0, 0};
  peer.Send(nettest::Frame(almost));
  ASSERT_TRUE(WaitFor([&] { return socket->PendingCount() == 2; }));
  auto p = socket->DequeuePush();
  EXPECT_EQ(p->ActionId, 13);
  EXPECT_EQ(p->Reader->GetInt(), 4);
  EXPECT_EQ(socket->DequeuePush()->ErrorCode, 10000);
}

TEST_F(RawPeerTest, UnparsableHeaderIsStillQueuedWithCode10000) {
  LogCapture log;
  // Six bytes are too few for a header. The package is queued all the same, with zero ids and an
  // empty message, so the game learns of the bad reply from its error code.
  peer.Send(nettest::Frame({1, 2, 3, 4, 5, 6}));
  ASSERT_TRUE(WaitFor([&] { return socket->PendingCount() == 1; }));
  auto p = socket->DequeuePush();
  EXPECT_EQ(p->ErrorCode, 10000);
  EXPECT_EQ(p->ErrorMsg, "");
  EXPECT_EQ(p->ActionId, 0);
  EXPECT_TRUE(log.Contains("receive:actionId:0, msgId:0, error:10000, packLen:0"));
}

TEST_F(RawPeerTest, OversizedFrameLengthDisconnectsInsteadOfBuffering) {
  LogCapture log;
  // Read as little-endian, the prefix is 0x7F000000. Only three payload bytes follow, so the
  // disconnect has to come from the declared length and not from data received.
  Bytes head = {0x00, 0x00, 0x00, 0x7F, 1, 2, 3};  // declares about 2 GiB
  peer.Send(head);
  ASSERT_TRUE(WaitFor([&] { return socket->NewDisconnection(); }));
  EXPECT_EQ(socket->DiconnectMsg(), "Error");
  EXPECT_FALSE(socket->IsConnected());
  EXPECT_TRUE(log.Contains("receive bad frame, disconnect"));
}

TEST_F(RawPeerTest, MainThreadSendsAndHeartbeatsNeverInterleave) {
  socket.reset();
  socket = Make(peer.port(), FastHeartbeat(1));
  ASSERT_TRUE(socket->Connect());
  // The connection made in SetUp was the first, so a count of 2 means the peer has accepted the
  // new socket.
  ASSERT_TRUE(WaitFor([&] { return peer.connections() >= 2; }));
  for (int i = 0; i < 300; ++i) {
    // Frame sizes vary widely: the padding is 4995 characters at i = 135 and 32 at i = 136. Bytes
    // of a heartbeat landing inside a request would break the framing or the signature.
    writer->WriteString("pad", std::string(size_t(i * 37 % 5000), 'x'));
    socket->Send(Request(3000 + i), 3000 + i);
  }
  size_t payloads = 0;
  int mainSends = 0;
  // Each poll parses everything received so far from the start, so the reader and both counters
  // begin afresh. A frame still cut off at the end is simply not counted until a later poll.
  auto check = [&] {
    FrameReader frames;
    payloads = 0;
    mainSends = 0;
    Bytes got = peer.Received();
    bool ok = frames.Feed(got.data(), got.size(), [&](const uint8_t* p, size_t n) {
      std::string text(reinterpret_cast<const char*>(p), n);
      auto req = bcserver::RequestText::Parse(text);
      EXPECT_EQ(text.rfind("?d=", 0), 0u);
      // Inside the lambda this returns from the callback only. The frame stays uncounted and the
      // rest are still parsed.
      ASSERT_TRUE(req);
      EXPECT_TRUE(req->SignatureMatches(""));
      // Heartbeats are action 1; the requests use 3000 to 3299.
      if (req->GetInt("actionId") != 1) ++mainSends;
      ++payloads;
    });
    EXPECT_TRUE(ok);
    return mainSends == 300;
  };
  ASSERT_TRUE(WaitFor(check)) << mainSends << " of 300 requests in " << payloads << " frames";
  EXPECT_GT(payloads, 300u);  // heartbeats went out in between
}

}  // namespace

namespace {

// A full push queue stops the reads: what the peer sends beyond it waits in
// TCP, not in memory, and arrives once the game has taken half the queue.
TEST_F(SocketTest, FullPushQueueHoldsBackReadingUntilDrained) {
  RawPeer peer;
  SocketSettings settings;
  // A bound far below the 40 frames sent, so the hold-back has to set in.
  settings.maxQueuedPackages = 8;
  auto socket = Make(peer.port(), settings);
  ASSERT_TRUE(socket->Connect());
  ASSERT_TRUE(peer.WaitForClient());
  LogCapture log;
  bcserver::ResponseWriter body;
  body.Write<int32_t>(0);
  Bytes one = nettest::Frame(body.Package(0, 1, "", 20, ""));
  // One frame per send, so each read carries few: the queue stops near its bound.
  for (int i = 0; i < 40; ++i) peer.Send(one);
  ASSERT_TRUE(WaitFor([&] { return log.Contains("reading held back"); }));
  size_t queued = socket->PendingCount();
  // One read can carry several frames, so the queue may pass 8 a little. It must stay below 40, or
  // nothing was held back.
  EXPECT_GE(queued, 8u);
  EXPECT_LT(queued, 40u);
  size_t taken = 0;
  // The count carries over from poll to poll, since draining the queue lets reading resume and
  // more frames come in. Reaching 40 shows that none was lost.
  ASSERT_TRUE(WaitFor([&] {
    while (socket->DequeuePush()) ++taken;
    return taken == 40;
  })) << taken << " of 40 arrived";
}

// Partial frames and silence each drop the connection after their time-out,
// with the reason logged; the heartbeat timer then reconnects as after any loss.
TEST_F(SocketTest, PartialFrameAndSilenceTimeOut) {
  struct Case {
    const char* name;
    Bytes sent;
    const char* logged;
  };
  // The first case declares 16 bytes and sends 3, and the second stops after 2 of the 4 prefix
  // bytes. An empty `sent` means that the peer stays silent.
  const Case cases[] = {
      {"half frame", {0x10, 0x00, 0x00, 0x00, 1, 2, 3}, "is still incomplete"},
      {"length prefix only", {0x10, 0x00}, "is still incomplete"},
      {"silence", {}, "nothing arrived for"},
  };
  for (const Case& c : cases) {
    RawPeer peer;
    SocketSettings settings;
    // Shorter than the idle limit, so an unfinished frame is reported as incomplete before the
    // silence after it counts as idle.
    settings.partialFrameTimeOutMs = 150;
    settings.idleTimeOutMs = 300;
    auto socket = Make(peer.port(), settings);
    ASSERT_TRUE(socket->Connect());
    ASSERT_TRUE(peer.WaitForClient());
    // A new capture for each case keeps the lines of the previous one from satisfying the check.
    LogCapture log;
    if (!c.sent.empty()) peer.Send(c.sent);
    ASSERT_TRUE(WaitFor([&] { return socket->NewDisconnection(); }, 5)) << c.name;
    EXPECT_EQ(socket->DiconnectMsg(), "Error") << c.name;
    EXPECT_TRUE(log.Contains(c.logged)) << c.name;
  }
}

}  // namespace
