// The physics module: found where the build puts it, and, when it is missing,
// not a library or not ours, one error line naming its path and the loader's
// reason, and a world that takes no colliders but steps and casts safely.
#include <dlfcn.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "engine/modules/engine_module.h"
#include "physics_fixture.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

using namespace engine;

namespace {

// Modules are taken from `dir` while alive.
struct ModuleDirectory {
  explicit ModuleDirectory(const std::string& dir) { engine_module::SetDirectory(dir); }
  ~ModuleDirectory() { engine_module::SetDirectory(""); }
};

std::string LibcPath() {
  Dl_info info{};
  dladdr(reinterpret_cast<void*>(&std::fopen), &info);
  return info.dli_fname ? info.dli_fname : "";
}

TEST(PhysicsModule, IsFoundWhereTheBuildPutsItAndMakesWorlds) {
  const std::string path = engine_module::PathOf(kPhysicsModuleFile);
  EXPECT_TRUE(std::filesystem::exists(path)) << path;
  testing_support::TestPlayer player;
  auto* box = Node::Create("Box")->AddComponent<BoxCollider>();
  EXPECT_TRUE(box->inWorld());
  EXPECT_EQ(player->physics().colliderCount(), 1u);
}

struct BrokenCase {
  const char* name;
  enum { Missing, Text, OtherLibrary } file;
  const char* reason;  // in the error line, after the path
};

TEST(PhysicsModule, AMissingOrBrokenModuleIsOneErrorLineAndAnEmptyWorld) {
  const BrokenCase cases[] = {
      {"missing", BrokenCase::Missing, "No such file"},
      {"not a library", BrokenCase::Text, "invalid ELF header"},
      {"a library without the factory", BrokenCase::OtherLibrary, "has no bc_physics_backend_create"},
  };
  for (const BrokenCase& c : cases) {
    SCOPED_TRACE(c.name);
    testing_support::TempDir dir;
    const std::string path = dir / kPhysicsModuleFile;
    if (c.file == BrokenCase::Text) std::ofstream(path) << std::string(256, 'x');
    if (c.file == BrokenCase::OtherLibrary) std::filesystem::create_symlink(LibcPath(), path);
    ModuleDirectory modules(dir.path());
    testing_support::LogCapture log;
    {
      testing_support::TestPlayer player;
      PhysicsWorld& world = player->physics();
      Node* node = Node::Create("Ball");
      node->AddComponent<Rigidbody>();
      auto* ball = node->AddComponent<SphereCollider>();
      EXPECT_FALSE(ball->inWorld());
      EXPECT_EQ(world.colliderCount(), 0u);
      EXPECT_EQ(node->GetComponent<Rigidbody>()->velocity(), Vec3{});

      world.SetGravity({0, -2, 0});
      EXPECT_EQ(world.gravity(), (Vec3{0, -2, 0}));
      player->Step(3);
      EXPECT_FALSE(world.Raycast({0, 5, 0}, {0, -1, 0}, 10).has_value());
      EXPECT_FALSE(world.SphereCast({0, 5, 0}, 0.5f, {0, -1, 0}, 10).has_value());
      EXPECT_TRUE(world.RaycastAll({0, 5, 0}, {0, -1, 0}, 10).empty());
      EXPECT_TRUE(world.OverlapSphere({0, 0, 0}, 2).empty());
    }
    EXPECT_EQ(log.Count(LogLevel::Error, "the module " + path), 1) << "one line for the world";
    EXPECT_EQ(log.Count(LogLevel::Error, c.reason), 1);
    EXPECT_EQ(log.Count(LogLevel::Error, "the physics module is not loaded"), 1) << "one for the collider";
  }
}

}  // namespace
