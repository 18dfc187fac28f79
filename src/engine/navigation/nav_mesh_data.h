#pragma once
// A baked surface's Detour objects (kept out of navigation.h so Detour's
// headers stay in the navigation sources).
#include <DetourNavMeshQuery.h>

#include <vector>

class dtNavMesh;
class dtCrowd;

namespace engine {

class NavMeshAgent;

struct NavMeshSurfaceData {
  ~NavMeshSurfaceData();
  dtNavMesh* nav = nullptr;
  dtNavMeshQuery* query = nullptr;
  dtCrowd* crowd = nullptr;
  dtQueryFilter filter;
  std::vector<NavMeshAgent*> agents;  // by crowd slot
};

}  // namespace engine
