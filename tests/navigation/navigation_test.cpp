// Navigation meshes baked from scene geometry, agents in a crowd, and the
// gizmos that draw both.
#include <gtest/gtest.h>

#include "engine/navigation/nav_mesh_gizmos.h"
#include "engine/navigation/navigation.h"
#include "engine/node.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "render_fixture.h"
#include "support/alloc_counter.h"

using namespace engine;

namespace {

// A 20 x 20 ground with a wall across the middle (x = -0.5..0.5, z = -4..4).
class NavigationTest : public rendertest::RenderTest {
 protected:
  // Everything that is baked hangs below level, including the surface itself, so destroying that
  // one node removes the geometry and the mesh together.
  NavigationTest() : RenderTest(320, 180) {
    level = Node::Create("Level");
    Place("Ground", Mesh::CreatePlane(20, 20, 10), {0, 0, 0}, {1, 1, 1}, {0.45f, 0.6f, 0.4f, 1});
    // The cube is scaled to a height of 2 and centred at y = 1, so it stands on the ground instead
    // of sinking into it.
    Place("Wall", Mesh::CreateCube(), {0, 1, 0}, {1, 2, 8}, {0.75f, 0.7f, 0.65f, 1});
    surface = level->AddComponent<NavMeshSurface>();
    // Each test bakes for itself and can change the settings or check the result first.
    surface->buildOnStart = false;
  }
  void Place(const char* name, std::shared_ptr<Mesh> mesh, Vec3 pos, Vec3 scale, ColorF color) {
    Node* n = Node::Create(name, level);
    n->SetPosition(pos);
    n->SetLocalScale(scale);
    n->AddComponent<MeshFilter>()->mesh = std::move(mesh);
    auto* r = n->AddComponent<MeshRenderer>();
    r->material = std::make_shared<Material>("Unlit/Color");
    r->material->SetColor(color);
  }
  // Agents are created outside level, so they outlive it when a test destroys the level. With a
  // mesh already baked they can take their place on it, which is why the tests bake first.
  NavMeshAgent* Agent(const char* name, Vec3 at) {
    Node* n = Node::Create(name);
    n->SetPosition(at);
    auto* a = n->AddComponent<NavMeshAgent>();
    a->speed = 5;
    a->acceleration = 40;
    return a;
  }
  Node* level;
  NavMeshSurface* surface;
};

// Both agents walk along z = 6, past the end of the wall at z = 4, so they meet head-on with only
// each other in the way.
TEST_F(NavigationTest, AgentsWalkingTowardsEachOtherPassWithoutOverlapping) {
  ASSERT_TRUE(surface->BuildNavMesh());
  NavMeshAgent* a = Agent("A", {-6, 0, 6});
  NavMeshAgent* b = Agent("B", {6, 0, 6});
  ASSERT_TRUE(a->SetDestination({6, 0, 6}));
  ASSERT_TRUE(b->SetDestination({-6, 0, 6}));
  // Starts far above any real distance, so the first frame sets the true value.
  float closest = 1e9f;
  // The frame limit keeps an agent that never arrives from hanging the test. The check after the
  // loop tells arrival from running out of frames.
  for (int frame = 0; frame < 400 && (a->hasPath() || b->hasPath()); ++frame) {
    player->Step(1);
    closest = std::min(closest, (a->node()->position() - b->node()->position()).Length());
  }
  EXPECT_FALSE(a->hasPath() || b->hasPath()) << "both arrived";
  // Two radii of 0.5 touch at a distance of 1.0; the bound of 0.8 allows for a small squeeze while
  // they pass.
  EXPECT_GT(closest, 0.8f) << "the crowd kept them apart (radii 0.5 each)";
  EXPECT_NEAR(a->node()->position().x, 6, 0.3f);
  EXPECT_NEAR(b->node()->position().x, -6, 0.3f);
}

TEST_F(NavigationTest, RebakingAndRemovingTheMeshKeepAgentsSafe) {
  ASSERT_TRUE(surface->BuildNavMesh());
  NavMeshAgent* a = Agent("A", {-3, 0, 0});
  ASSERT_TRUE(a->isOnNavMesh());
  ASSERT_TRUE(a->SetDestination({3, 0, 0}));
  // A few frames put the agent in motion, so the second bake replaces the mesh under a walking
  // agent.
  player->Step(5);
  ASSERT_TRUE(surface->BuildNavMesh()) << "a second bake replaces the first";
  EXPECT_TRUE(a->isOnNavMesh()) << "the agent stepped onto the new mesh";
  player->Step(1);
  // The surface goes with its node, so neither level nor surface may be used from here on. The
  // agent's node is not below level, so a stays valid.
  player->world().DestroyImmediate(level);
  EXPECT_FALSE(a->isOnNavMesh()) << "the mesh went with its surface";
  player->Step(2);
  EXPECT_FALSE(a->SetDestination({3, 0, 0}));
}

TEST_F(NavigationTest, WalkingAgentsAllocateNothingPerFrame) {
  ASSERT_TRUE(surface->BuildNavMesh());
  NavMeshAgent* a = Agent("A", {-6, 0, 6});
  NavMeshAgent* b = Agent("B", {6, 0, -6});
  // The straight lines between these corners cross the wall at the origin, so both agents walk a
  // path with turns.
  ASSERT_TRUE(a->SetDestination({6, 0, -6}));
  ASSERT_TRUE(b->SetDestination({-6, 0, 6}));
  // Paths and buffers are set up in these first frames, before counting starts.
  player->Step(3);
  bench_support::g_allocations = 0;
  bench_support::g_counting = true;
  // Update is called directly instead of stepping the player, so allocations elsewhere in the
  // engine's frame are not counted.
  for (int frame = 0; frame < 60; ++frame) surface->Update();
  bench_support::g_counting = false;
  // Without this, a count of zero could just mean that the agents had stopped.
  EXPECT_TRUE(a->hasPath()) << "still walking";
  EXPECT_EQ(bench_support::g_allocations.load(), 0);
}

TEST_F(NavigationTest, BakeLimitsAreSettings) {
  surface->settings.maxGridCells = 50;  // 20 m at 0.1 m cells is 200
  std::string error;
  EXPECT_FALSE(surface->BuildNavMesh(&error));
  EXPECT_NE(error.find("more than the limit of 50"), std::string::npos) << error;
  // The grid limit is raised again first, so that the bake gets as far as the triangle limit. The
  // wall's cube alone has 12 triangles, more than the 10 allowed.
  surface->settings.maxGridCells = 4096;
  surface->settings.maxTriangles = 10;
  EXPECT_FALSE(surface->BuildNavMesh(&error));
  EXPECT_NE(error.find("triangles"), std::string::npos) << error;
  // A refused bake must leave no mesh behind.
  EXPECT_FALSE(surface->built());
}

TEST_F(NavigationTest, GizmosDrawTheMeshAndAPathAroundTheWall) {
  Node* cam = Node::Create("Main Camera");
  cam->SetTag("MainCamera");
  // From a height of 17, a downward pitch of 52 degrees meets the ground about 17 / tan(52) = 13.3
  // ahead, close to the middle of the level.
  cam->SetPosition({0, 17, -13});
  cam->SetRotation(Quat::Euler(52, 0, 0));
  cam->AddComponent<Camera>()->backgroundColor = {24, 30, 44, 255};
  ASSERT_TRUE(surface->BuildNavMesh());
  auto* gizmos = Node::Create("Gizmos")->AddComponent<NavMeshGizmos>();
  NavMeshPath path;
  // The straight line from (-5, -1) to (5, 2) would cross x = 0 at z = 0.5, inside the wall, so
  // the path has to bend around it.
  ASSERT_TRUE(surface->CalculatePath({-5, 0, -1}, {5, 0, 2}, path));
  // The gizmos get their own copy of the path, separate from the agent's path below.
  gizmos->paths.push_back(path);
  NavMeshAgent* walker = Agent("Walker", {-7, 0, 5});
  ASSERT_TRUE(walker->SetDestination({7, 0, -6}));
  auto frame = RenderFrame();
  ASSERT_TRUE(frame);
  EXPECT_TRUE(rendertest::MatchesGolden(*frame, "navigation_gizmos"));
}

}  // namespace
