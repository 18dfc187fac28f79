// A game server that cannot be reached reaches the scripts through the
// client's transport-failure callback, every time a request is dropped.
#include <gtest/gtest.h>

#include "script_game.h"

using namespace testing_support;

TEST(UnreachableServer, EverySocketRequestThatCannotConnectIsReportedToTheScripts) {
  TempDir dir;
  // Port 1 on loopback refuses at once.
  WriteFile(dir / "game.lua", R"(
local client = KorvNetClient.Create()
client:SetUrl("127.0.0.1:1")
client.NetErrorCallback = function(kind, action, message)
  LogUtils.Log("unreachable: {0} {1} {2}", kind == KorvNetClient.eNetError.eConnectFailed, action, message)
end
client.Writer:WriteActionId(2001)
client:SendCurAction(2001)
client.Writer:WriteActionId(2002)
client:SendCurAction(2002)
client:Send(1001, function() end, nil, false)
AppBehaviour.QuitApp()
)");
  ChildProcess p(Player(), {"--exec", dir / "game.lua", "--headless", "--unthrottled", "--frames", "30",
                            "--persistent", dir / "p"},
                 dir / "out.txt");
  EXPECT_EQ(p.Wait(), 0) << p.Output();
  std::string out = p.Output();
  EXPECT_NE(out.find("unreachable: true 2001 cannot connect to 127.0.0.1:1: "), std::string::npos) << out;
  EXPECT_NE(out.find("unreachable: true 2002 cannot connect to 127.0.0.1:1: "), std::string::npos) << out;
  EXPECT_NE(out.find("unreachable: true 1001 cannot connect to 127.0.0.1:1: "), std::string::npos) << out;
  EXPECT_NE(out.find("Connection refused"), std::string::npos) << out;
}
