// The services' script tables called from Lua: argument checks on every
// function, and the save store's results and errors as scripts see them.
#include "services/services_lua.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "lua/state.h"
#include "services/ad_helper.h"
#include "services/fake_ad_sdk.h"
#include "services/save_helper.h"
#include "services/service_fixture.h"

namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Gives each test one Lua state with the service tables registered, over the fixture's player.
// Globals set by one Run are still there in the next, which the tests use to carry results between
// chunks.
class ServicesLuaTest : public ServiceFixture {
 protected:
  void SetUp() override {
    ServiceFixture::SetUp();
    state_ = std::make_unique<lua::State>();
    RegisterServicesClasses(*state_);
  }
  void TearDown() override {
    // Teardown mirrors SetUp: the state and whatever its scripts hold go first, while the player
    // still exists.
    state_.reset();
    ServiceFixture::TearDown();
  }
  void Run(const std::string& code) {
    lua::Result r = state_->DoString(code, "=test");
    // A failed ASSERT returns from Run only; the calling test records the failure and carries on.
    ASSERT_TRUE(r.ok) << r.error;
  }
  std::string Fail(const std::string& code) {
    lua::Result r = state_->DoString(code, "=test");
    // EXPECT rather than ASSERT, because a fatal assertion can't be used in a function that
    // returns a value.
    EXPECT_FALSE(r.ok) << code;
    return r.error;
  }

  std::unique_ptr<lua::State> state_;
};

TEST_F(ServicesLuaTest, EveryFunctionRejectsWrongArgumentsNamingItself) {
  int checked = 0;
  // Walks the registry rather than a fixed list, so a newly registered function is checked without
  // touching this test.
  for (const lua::Entry* e : state_->registry().Functions()) {
    std::string path = e->Path();
    // A coroutine converts to no argument type.
    std::string bad = "coroutine.create(print)";
    // Raw functions (maxArgs -1) take no arguments here.
    std::string tooMany;
    // Builds one argument more than allowed: maxArgs 2 gives three coroutines, and maxArgs -1
    // counts as 0 and gives one.
    for (int i = 0; i <= std::max(e->maxArgs, 0); ++i) tooMany += (i ? ", " : "") + bad;
    std::vector<std::string> calls = {path + "(" + tooMany + ")"};
    // Cutting at the last ", " leaves exactly maxArgs arguments, so this call has an accepted
    // count and must fail on the types.
    if (e->maxArgs > 0) calls.push_back(path + "(" + tooMany.substr(0, tooMany.rfind(", ")) + ")");
    // With a required argument, the empty call must fail as well.
    if (e->minArgs > 0) calls.push_back(path + "()");
    for (const std::string& call : calls) {
      EXPECT_NE(Fail(call).find(path + ":"), std::string::npos) << call;
      ++checked;
    }
  }
  // Keeps the test from passing on an empty or nearly empty registry, where the loop would check
  // next to nothing.
  EXPECT_GT(checked, 40);
}

TEST_F(ServicesLuaTest, SavedValuesRoundTripThroughTheFileAndRecoverDropsUnsavedOnes) {
  Run(R"(
    SaveHelper.Init()
    assert(SaveHelper.GetString("name", "hero/main", "nobody") == "nobody")
    SaveHelper.SaveString("name", "Ayla", "hero/main")
    SaveHelper.SaveNumber("gold", 0.1, "hero/main")
    assert(SaveHelper.GetString("name", "hero/main", "") == "Ayla")
    SaveHelper.SaveAllData("hero/main")
    SaveHelper.SaveNumber("gold", 99, "hero/main")
    SaveHelper.SaveString("name", "changed", "hero/main")
    SaveHelper.RecoverFromFile("hero/main")
    assert(SaveHelper.GetNumber("gold", "hero/main", 0) == 0.1)
    assert(SaveHelper.GetString("name", "hero/main", "") == "Ayla")
  )");
  // A fresh store reads what the script saved from disk.
  ASSERT_TRUE(SaveHelper::Init().ok());
  EXPECT_EQ(SaveHelper::GetString("name", "hero/main", "").value(), "Ayla");
  EXPECT_EQ(SaveHelper::GetNumber("gold", "hero/main", 0).value(), 0.1);
}

TEST_F(ServicesLuaTest, CorruptSaveFileRaisesItsErrorAndStaysOnDisk) {
  ASSERT_TRUE(SaveHelper::Init().ok());
  std::string path = SaveHelper::OnDiskPath("broken");
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path) << "{\"format\": not json";
  // Takes the text from the C++ call, so the Lua error can be compared without spelling the
  // message out here.
  std::string expected = SaveHelper::GetString("k", "broken", "").error();
  ASSERT_FALSE(expected.empty());

  // brokenError is a global on purpose, since a local would be gone when the chunk ends. Saving to
  // "fine" shows that one broken file doesn't block the others.
  Run(R"(
    local ok, err = pcall(SaveHelper.GetString, "k", "broken", "default")
    assert(not ok)
    brokenError = err
    SaveHelper.SaveString("k", "v", "fine")
    assert(not pcall(SaveHelper.SaveAllData, "broken"))
    assert(not pcall(SaveHelper.SaveString, "k", "v", "broken"))
  )");
  lua_getglobal(state_->L(), "brokenError");
  // Copied into a std::string before the pop, because Lua may collect the text once it is off the
  // stack.
  std::string error = lua_tostring(state_->L(), -1);
  lua_pop(state_->L(), 1);
  // The script sees the store's own message with the function's name in front.
  EXPECT_NE(error.find("SaveHelper.GetString: " + expected), std::string::npos) << error;
  EXPECT_EQ(ReadAll(path), "{\"format\": not json");
  // Deleting it on purpose is the way out.
  Run(R"(
    SaveHelper.DeleteFile("broken")
    assert(not SaveHelper.FileExists("broken"))
    assert(SaveHelper.GetString("k", "broken", "default") == "default")
  )");
}

TEST_F(ServicesLuaTest, RefusedNamesAndNonFiniteNumbersAreLuaErrors) {
  ASSERT_TRUE(SaveHelper::Init().ok());
  // In Lua 0/0 is NaN, so the last call tests the number check and the others the name check.
  for (const char* code : {"SaveHelper.SaveString('k', 'v', '../up')", "SaveHelper.GetKeys('/abs')",
                           "SaveHelper.FileExists('a/./b')", "SaveHelper.SaveNumber('k', 0/0, 'file')"}) {
    std::string error = Fail(code);
    EXPECT_NE(error.find("SaveHelper."), std::string::npos) << code << "\n" << error;
  }
}

TEST_F(ServicesLuaTest, AdResultsReachTheScriptOnceAndADeviceAnswerPassesThrough) {
  // The test keeps its own pointer to the fake, to reach the load listeners that the helper hands
  // over.
  auto sdk = std::make_shared<FakeAdSdk>();
  AdHelper::UseSdk(sdk);
  Run(R"(
    results = {}
    AdHelper.InitSDK("app", "name", false, function() inited = true end)
    assert(inited)
    AdHelper.LoadAndPlayRewardAd("slot", "user", function(ok, text) results[#results + 1] = tostring(ok) .. ":" .. text end)
  )");
  ASSERT_EQ(sdk->loads.size(), 1u);
  // Answers as the SDK would; the script's callback should store "false:no fill".
  sdk->loads.back()->OnError(40000, "no fill");
  AdHelper::OnRewardVerify(true, 0, "success");  // late: nobody is waiting any more
  // The joined results are the assert message, so a failure shows what actually arrived.
  Run(R"(assert(#results == 1 and results[1] == "false:no fill", table.concat(results, ";")))");
  // The helper's SDK is set through a static call and would outlast this test, so the fake is
  // taken out again.
  AdHelper::UseSdk(nullptr);

  // GetEventParamMap hands out one shared table and empties it on each call, so a script must fill
  // and send it before asking again: the level, zone and hero set here are gone after the second
  // call.
  Run(R"(
    local map = TalkingDataMgr.GetEventParamMap()
    assert(type(map) == "table" and next(map) == nil)
    map.level, map.zone, map.hero = "3", "north", "Ayla"
    TalkingDataMgr.OnEvent("level_up", map)
    local again = TalkingDataMgr.GetEventParamMap()
    assert(rawequal(again, map) and next(map) == nil, "the same map, emptied")
    assert(type(DeviceIdUtils.GetDeviceId()) == "string")
    assert(type(DeviceVersionUtils.GetAndoridVersionString()) == "string")
    ClipBoardUtils.CopyTextToClipboard("copied")
    SDK.AntiAddictionHelper.ExitGame()
  )");
}

}  // namespace
