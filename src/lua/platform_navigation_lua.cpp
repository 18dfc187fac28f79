// Navigation meshes, agents, paths and queries, for scripts.
#include <stdexcept>

#include "engine/navigation/nav_mesh_gizmos.h"
#include "engine/navigation/navigation.h"
#include "lua/class_builder.h"
#include "lua/platform_lua.h"

namespace lua {
namespace {

using namespace engine;

// Gives scripts navigation meshes, agents, paths and the NavMesh query library. A surface is set
// up and built by script, and the queries then go to whichever surface is active at the time of
// the call. Each query looks that surface up again and has its own answer for when there is none:
// false with a cleared path, nil, or a blocked hit. Agents take a destination and expose their
// progress as read-only properties. Paths are shared objects that a script creates, has filled by
// a query and can pass on to the gizmos for drawing.
NavMeshSurface* ActiveSurface() { return NavMeshSurface::Active(); }

}  // namespace

void RegisterNavigationClasses(State& s) {

  EnumBuilder<NavMeshPathStatus>(s, "NavMeshPathStatus")
      .Value("PathComplete", NavMeshPathStatus::PathComplete)
      .Value("PathPartial", NavMeshPathStatus::PathPartial)
      .Value("PathInvalid", NavMeshPathStatus::PathInvalid);
  EnumBuilder<ObstacleAvoidanceType>(s, "ObstacleAvoidanceType")
      .Value("NoObstacleAvoidance", ObstacleAvoidanceType::NoObstacleAvoidance)
      .Value("LowQualityObstacleAvoidance", ObstacleAvoidanceType::LowQualityObstacleAvoidance)
      .Value("MedQualityObstacleAvoidance", ObstacleAvoidanceType::MedQualityObstacleAvoidance)
      .Value("GoodQualityObstacleAvoidance", ObstacleAvoidanceType::GoodQualityObstacleAvoidance)
      .Value("HighQualityObstacleAvoidance", ObstacleAvoidanceType::HighQualityObstacleAvoidance);
  // Scripts create an empty path and reuse it across queries. Corners and status have no setter,
  // so a script changes them only through calls such as ClearCorners or NavMesh.CalculatePath.
  ClassBuilder<NavMeshPath>(s, "NavMeshPath")
      .Constructor<>()
      .Property("corners", [](NavMeshPath& p) { return p.corners; })
      .Property("status", [](NavMeshPath& p) { return p.status; })
      .Method("ClearCorners", [](NavMeshPath& p) { p.ClearCorners(); })
      .Method("GetLength", [](NavMeshPath& p) { return p.Length(); });
  ClassBuilder<NavMeshHit>(s, "NavMeshHit")
      .ReadOnly("position", &NavMeshHit::position)
      .ReadOnly("distance", &NavMeshHit::distance)
      .ReadOnly("hit", &NavMeshHit::hit);
  // The four agent sizes sit in the nested settings struct, so they need getter and setter lambdas
  // where the other fields use member pointers. Their setters only store the number; building the
  // mesh is a separate call to BuildNavMesh.
  ClassBuilder<NavMeshSurface>(s, "NavMeshSurface")
      .BaseClass<Behaviour>()
      .Variable("buildOnStart", &NavMeshSurface::buildOnStart)
      .Variable("layerMask", &NavMeshSurface::layerMask)
      .Property("agentRadius", [](NavMeshSurface& n) { return n.settings.agentRadius; },
                [](NavMeshSurface& n, float v) { n.settings.agentRadius = v; })
      .Property("agentHeight", [](NavMeshSurface& n) { return n.settings.agentHeight; },
                [](NavMeshSurface& n, float v) { n.settings.agentHeight = v; })
      .Property("agentSlope", [](NavMeshSurface& n) { return n.settings.agentSlope; },
                [](NavMeshSurface& n, float v) { n.settings.agentSlope = v; })
      .Property("agentClimb", [](NavMeshSurface& n) { return n.settings.agentClimb; },
                [](NavMeshSurface& n, float v) { n.settings.agentClimb = v; })
      .Property("built", [](NavMeshSurface& n) { return n.built(); })
      .Method("BuildNavMesh", [](NavMeshSurface& n) {
        // BuildNavMesh signals failure by returning false and explains it in this string. Throwing
        // turns that into a script error, so a script need not test a result.
        std::string error;
        if (!n.BuildNavMesh(&error)) throw std::runtime_error(error);
      })
      .Method("RemoveData", [](NavMeshSurface& n) { n.RemoveData(); });
  // Assigning destination and calling SetDestination reach the same engine method, but the
  // assignment drops what it returns. A script that needs the outcome has to use the method form.
  ClassBuilder<NavMeshAgent>(s, "NavMeshAgent")
      .BaseClass<Behaviour>()
      .Variable("speed", &NavMeshAgent::speed)
      .Variable("acceleration", &NavMeshAgent::acceleration)
      .Variable("angularSpeed", &NavMeshAgent::angularSpeed)
      .Variable("stoppingDistance", &NavMeshAgent::stoppingDistance)
      .Variable("radius", &NavMeshAgent::radius)
      .Variable("height", &NavMeshAgent::height)
      .Variable("updatePosition", &NavMeshAgent::updatePosition)
      .Variable("updateRotation", &NavMeshAgent::updateRotation)
      .Variable("isStopped", &NavMeshAgent::isStopped)
      .Property("obstacleAvoidanceType", [](NavMeshAgent& a) { return a.obstacleAvoidanceType; },
                [](NavMeshAgent& a, int v) {
                  // The five avoidance types take the numbers 0 to 4. A value such as 5 is refused
                  // before the cast, so the agent keeps its earlier type.
                  if (v < 0 || v > 4) throw std::runtime_error("no obstacle avoidance type " + std::to_string(v));
                  a.obstacleAvoidanceType = static_cast<ObstacleAvoidanceType>(v);
                })
      .Property("destination", [](NavMeshAgent& a) { return a.destination(); },
                [](NavMeshAgent& a, Vec3 v) { a.SetDestination(v); })
      .Method("SetDestination", [](NavMeshAgent& a, Vec3 v) { return a.SetDestination(v); })
      .Method("ResetPath", [](NavMeshAgent& a) { a.ResetPath(); })
      .Method("Warp", [](NavMeshAgent& a, Vec3 v) { return a.Warp(v); })
      .Property("isOnNavMesh", [](NavMeshAgent& a) { return a.isOnNavMesh(); })
      .Property("hasPath", [](NavMeshAgent& a) { return a.hasPath(); })
      .Property("pathPending", [](NavMeshAgent& a) { return a.pathPending(); })
      .Property("pathStatus", [](NavMeshAgent& a) { return a.pathStatus(); })
      .Property("remainingDistance", [](NavMeshAgent& a) { return a.remainingDistance(); })
      .Property("velocity", [](NavMeshAgent& a) { return a.velocity(); })
      .Property("nextPosition", [](NavMeshAgent& a) { return a.nextPosition(); })
      .Property("path", [](NavMeshAgent& a) { return a.path(); });
  ClassBuilder<NavMeshGizmos>(s, "NavMeshGizmos")
      .BaseClass<Behaviour>()
      .Variable("drawAgentPaths", &NavMeshGizmos::drawAgentPaths)
      .Variable("lineWidth", &NavMeshGizmos::lineWidth)
      .Method("DrawPath", [](NavMeshGizmos& g, std::shared_ptr<NavMeshPath> p) {
        // The pointer is dereferenced on the next line, so nil has to be refused first. Paths pile
        // up with each call: drawing the same one twice leaves two entries until ClearPaths
        // empties the list.
        if (!p) throw std::runtime_error("no path to draw");
        g.paths.push_back(*p);
      })
      .Method("ClearPaths", [](NavMeshGizmos& g) { g.paths.clear(); });
  // AllAreas is -1, an int with every bit set, so it selects every area when used as a mask.
  // SamplePosition and Raycast fall back to the same value when the mask is left out.
  StaticLibraryBuilder(s, "NavMesh")
      .Constant("AllAreas", -1)
      // NavMesh.CalculatePath(from, to, areaMask, path) -> bool; the path is filled in.
      .StaticFunction("CalculatePath", [](Vec3 from, Vec3 to, int areaMask, std::shared_ptr<NavMeshPath> path) {
        // The result is written into the caller's object, so a missing path is an error and not a
        // false return.
        if (!path) throw std::runtime_error("a NavMeshPath to fill is needed");
        NavMeshSurface* surface = ActiveSurface();
        if (!surface) {
          // Clearing matters because scripts reuse path objects: without it, corners from an
          // earlier query would remain and could be taken for this one's answer.
          path->ClearCorners();
          return false;
        }
        // The surface takes the path before the mask, the reverse of the script's argument order.
        return surface->CalculatePath(from, to, *path, areaMask);
      })
      // NavMesh.SamplePosition(point, maxDistance[, areaMask]) -> position or nil.
      .StaticFunction("SamplePosition", [](Vec3 near, float maxDistance, std::optional<int> areaMask) -> std::optional<Vec3> {
        NavMeshSurface* surface = ActiveSurface();
        // With no active surface the script gets nil, the same result type a surface can give when
        // it has no position to offer.
        return surface ? surface->SamplePosition(near, maxDistance, areaMask.value_or(-1)) : std::nullopt;
      })
      // NavMesh.Raycast(from, to[, areaMask]) -> NavMeshHit (hit is true when an edge stopped the ray).
      .StaticFunction("Raycast", [](Vec3 from, Vec3 to, std::optional<int> areaMask) {
        NavMeshSurface* surface = ActiveSurface();
        // Without a surface the ray counts as stopped where it starts. A call from (1, 0, 2) gives
        // that position, distance 0 and hit true, so a script that tests hit will not take the way
        // as clear.
        return surface ? surface->Raycast(from, to, areaMask.value_or(-1)) : NavMeshHit{from, 0, true};
      });
}

}  // namespace lua
