/*
 * Bakes triangles into a navigation mesh and answers queries on it. BuildNavMesh gathers geometry
 * below the node and BuildFrom runs it through Recast's stages into Detour data, which replaces
 * the old data only once every step that can fail has passed. Active picks the surface with the
 * highest bake serial, and that is where agents join. Update drives the crowd for the agents in
 * the slot table, and the queries share one pattern: narrow the filter by area mask, snap to the
 * nearest polygon, then search.
 */
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/log.h"
#include "engine/navigation/nav_mesh_data.h"
#include "engine/navigation/navigation.h"
#include "engine/node.h"
#include "engine/player.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/matrix.h"
#include "engine/render/scene_query.h"

namespace engine {
namespace {

long long g_bakeSerial = 0;  // orders bakes, so queries go to the latest

// Frees a Recast object at the end of its scope, so each early return in BuildFrom cleans up. It
// must not be copied, or both copies would free the same object.
template <class T, void (*Free)(T*)>
struct Owned {
  T* p;
  ~Owned() { Free(p); }
  T* operator->() { return p; }
  T& operator*() { return *p; }
};

void GatherGeometry(Node* n, int layerMask, std::vector<Vec3>& verts, std::vector<int32_t>& tris) {
  // An inactive node leaves out its whole subtree, not just its own meshes.
  if (!n->activeSelf()) return;
  std::vector<MeshRenderer*> renderers;
  n->GetComponents(renderers);
  for (MeshRenderer* r : renderers) {
    const Mesh* m = r->drawnMesh();
    // The & 31 keeps the shift within an int's 32 bits; layer 3 tests bit 8 of the mask.
    if (!m || !r->enabled() || !(layerMask & (1 << (n->layer() & 31)))) continue;
    const Matrix4x4 model = Matrix4x4::TRS(n->position(), n->rotation(), n->lossyScale());
    // Indices count within their own mesh, so they are moved up by the vertices already gathered.
    const int32_t base = static_cast<int32_t>(verts.size());
    for (const Vec3& v : m->vertices) verts.push_back(model.MultiplyPoint3x4(v));
    for (int32_t i : m->triangles)
      if (i >= 0 && static_cast<size_t>(i) < m->vertices.size()) tris.push_back(base + i);
    // Cuts to whole triangles, so the next mesh starts on a multiple of three: 7 indices become 6.
    tris.resize(tris.size() - tris.size() % 3);
  }
  for (size_t i = 0; i < n->childCount(); ++i) GatherGeometry(n->GetChild(i), layerMask, verts, tris);
}

}  // namespace

NavMeshSurfaceData::~NavMeshSurfaceData() {
  // The crowd and the query refer to the navigation mesh, so it is freed last. Each of these calls
  // accepts null, which a half-built object relies on.
  dtFreeCrowd(crowd);
  dtFreeNavMeshQuery(query);
  dtFreeNavMesh(nav);
}

float NavMeshPath::Length() const {
  float total = 0;
  for (size_t i = 1; i < corners.size(); ++i) total += (corners[i] - corners[i - 1]).Length();
  return total;
}

// Defined here, where NavMeshSurfaceData is a complete type, as the unique_ptr needs in order to
// delete it.
NavMeshSurface::NavMeshSurface() = default;
NavMeshSurface::~NavMeshSurface() { RemoveData(); }

bool NavMeshSurface::built() const { return data_ != nullptr; }

NavMeshSurface* NavMeshSurface::Active() {
  std::vector<NavMeshSurface*> all;
  CollectActive(all);
  NavMeshSurface* best = nullptr;
  for (NavMeshSurface* s : all)
    if (s->enabled() && !s->destroyPending() && s->data_ && (!best || s->builtSerial_ > best->builtSerial_)) best = s;
  return best;
}

void NavMeshSurface::RemoveData() {
  if (!data_) return;
  // Agents are detached before the crowd goes, because they reach it through surface_ whenever
  // slot_ is not negative. Their slots need no removal, as the whole crowd is freed.
  for (NavMeshAgent* a : data_->agents)
    if (a) {
      a->slot_ = -1;
      a->surface_ = nullptr;
    }
  data_.reset();
}

bool NavMeshSurface::BuildNavMesh(std::string* error) {
  std::vector<Vec3> verts;
  std::vector<int32_t> tris;
  GatherGeometry(node(), layerMask, verts, tris);
  return BuildFrom(verts, tris, error);
}

bool NavMeshSurface::BuildFrom(const std::vector<Vec3>& verts, const std::vector<int32_t>& tris, std::string* error) {
  auto fail = [&](const std::string& why) {
    const std::string text = "navigation: cannot bake '" + node()->name() + "': " + why;
    platform_log::Write(LogLevel::Error, text);
    if (error) *error = text;
    return false;
  };
  const NavMeshBuildSettings& s = settings;
  const int nt = static_cast<int>(tris.size() / 3);
  if (nt == 0) return fail("no geometry below it");
  if (nt > s.maxTriangles) return fail(std::to_string(nt) + " triangles is more than the limit of " +
                                       std::to_string(s.maxTriangles));
  // Written as a negation so that NaN is refused along with zero and negative sizes.
  if (!(s.cellSize > 0) || !(s.cellHeight > 0)) return fail("cell sizes must be positive");
  // Vertices are handed to Recast as a plain run of floats, which holds only while Vec3 has no
  // padding.
  static_assert(sizeof(Vec3) == 3 * sizeof(float));
  const float* v = &verts[0].x;
  const int nv = static_cast<int>(verts.size());

  rcConfig cfg{};
  cfg.cs = s.cellSize;
  cfg.ch = s.cellHeight;
  cfg.walkableSlopeAngle = s.agentSlope;
  // Recast counts in cells. Height and radius round up and climb rounds down, so rounding never
  // favours the agent: the defaults give 20 cells of height, 4 of climb and 5 of radius.
  cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / cfg.ch));
  cfg.walkableClimb = static_cast<int>(std::floor(s.agentClimb / cfg.ch));
  cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs));
  // From here on some limits are world lengths turned into cells (12 units are 120 cells of 0.1)
  // and the region areas are counts of cells: 64 and 400.
  cfg.maxEdgeLen = static_cast<int>(12 / cfg.cs);
  cfg.maxSimplificationError = 1.3f;
  cfg.minRegionArea = 8 * 8;
  cfg.mergeRegionArea = 20 * 20;
  // Six is the most vertices Detour accepts in a polygon.
  cfg.maxVertsPerPoly = 6;
  cfg.detailSampleDist = 6 * cfg.cs;
  cfg.detailSampleMaxError = cfg.ch;
  rcCalcBounds(v, nv, cfg.bmin, cfg.bmax);
  rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
  // Checked before the height field is allocated; with cells of 0.1, 4096 of them span 409.6
  // units.
  if (cfg.width > s.maxGridCells || cfg.height > s.maxGridCells)
    return fail("a grid of " + std::to_string(cfg.width) + " x " + std::to_string(cfg.height) +
                " cells is more than the limit of " + std::to_string(s.maxGridCells));

  rcContext ctx(false);
  Owned<rcHeightfield, rcFreeHeightField> hf{rcAllocHeightfield()};
  if (!rcCreateHeightfield(&ctx, *hf, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
    return fail("out of memory for the height field");
  // Zero is Recast's unwalkable area; the next call marks only the triangles that are flat enough
  // for the slope.
  std::vector<unsigned char> areas(static_cast<size_t>(nt), 0);
  rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, v, nv, tris.data(), nt, areas.data());
  if (!rcRasterizeTriangles(&ctx, v, nv, tris.data(), areas.data(), nt, *hf, cfg.walkableClimb))
    return fail("the triangles do not rasterise");
  // These filters change which spans are walkable, so they must run before the compact field is
  // built from them. The first lets agents step onto low obstacles, the second drops spans beside
  // a steep fall, the third those without headroom.
  rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *hf);
  rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf);
  rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *hf);
  Owned<rcCompactHeightfield, rcFreeCompactHeightfield> chf{rcAllocCompactHeightfield()};
  // Order matters: eroding by the radius keeps an agent's centre off the walls, and the regions
  // are grown from the distance field, which must be built after the erosion.
  if (!rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf, *chf) ||
      !rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf) || !rcBuildDistanceField(&ctx, *chf) ||
      !rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea))
    return fail("no walkable regions");
  Owned<rcContourSet, rcFreeContourSet> cset{rcAllocContourSet()};
  Owned<rcPolyMesh, rcFreePolyMesh> pmesh{rcAllocPolyMesh()};
  Owned<rcPolyMeshDetail, rcFreePolyMeshDetail> dmesh{rcAllocPolyMeshDetail()};
  if (!rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset) ||
      !rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh) ||
      !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh))
    return fail("the walkable outline does not close");
  if (pmesh->npolys == 0) return fail("nothing is walkable (too steep, too low or too narrow for the agent)");
  // Detour filters test flags, not areas. Flag 1 is what the surface's filter asks for and what
  // bit 0 of an area mask selects; a polygon with flag 0 is never found.
  for (int i = 0; i < pmesh->npolys; ++i) pmesh->flags[i] = pmesh->areas[i] == RC_WALKABLE_AREA ? 1 : 0;

  dtNavMeshCreateParams params{};
  params.verts = pmesh->verts;
  params.vertCount = pmesh->nverts;
  params.polys = pmesh->polys;
  params.polyAreas = pmesh->areas;
  params.polyFlags = pmesh->flags;
  params.polyCount = pmesh->npolys;
  params.nvp = pmesh->nvp;
  params.detailMeshes = dmesh->meshes;
  params.detailVerts = dmesh->verts;
  params.detailVertsCount = dmesh->nverts;
  params.detailTris = dmesh->tris;
  params.detailTriCount = dmesh->ntris;
  // Detour takes these in world units, unlike the cell counts in cfg.
  params.walkableHeight = s.agentHeight;
  params.walkableRadius = s.agentRadius;
  params.walkableClimb = s.agentClimb;
  rcVcopy(params.bmin, pmesh->bmin);
  rcVcopy(params.bmax, pmesh->bmax);
  params.cs = cfg.cs;
  params.ch = cfg.ch;
  params.buildBvTree = true;
  unsigned char* navData = nullptr;
  int navDataSize = 0;
  if (!dtCreateNavMeshData(&params, &navData, &navDataSize)) return fail("Detour refused the mesh");

  auto data = std::make_unique<NavMeshSurfaceData>();
  data->nav = dtAllocNavMesh();
  // DT_TILE_FREE_DATA hands navData to the mesh, which frees it later. When init fails the buffer
  // is still ours, hence the dtFree.
  if (dtStatusFailed(data->nav->init(navData, navDataSize, DT_TILE_FREE_DATA))) {
    dtFree(navData);
    return fail("Detour cannot load the mesh");
  }
  data->query = dtAllocNavMeshQuery();
  data->crowd = dtAllocCrowd();
  const int maxAgents = std::max(1, s.maxAgents);
  // 4096 is the number of nodes a search may use. The crowd sizes its neighbour grid and search
  // box by the largest agent radius; at least 2 leaves room for agents wider than the one baked
  // for.
  if (dtStatusFailed(data->query->init(data->nav, 4096)) ||
      !data->crowd->init(maxAgents, std::max(s.agentRadius, 2.0f), data->nav))
    return fail("out of memory for queries");
  // The four avoidance qualities, from coarse to fine sampling.
  for (int q = 0; q < 4; ++q) {
    dtObstacleAvoidanceParams p = *data->crowd->getObstacleAvoidanceParams(0);
    p.velBias = 0.5f;
    // For q from 0 to 3 this gives 5, 5, 7, 7 divisions, 2, 3, 3, 4 rings and depths 1 to 4.
    p.adaptiveDivs = static_cast<unsigned char>(5 + 2 * (q / 2));
    p.adaptiveRings = static_cast<unsigned char>(2 + (q + 1) / 2);
    p.adaptiveDepth = static_cast<unsigned char>(1 + q);
    data->crowd->setObstacleAvoidanceParams(q, &p);
  }
  // One entry for each crowd slot, so a slot number from addAgent indexes it directly.
  data->agents.assign(static_cast<size_t>(maxAgents), nullptr);
  data->filter.setIncludeFlags(1);
  // Nothing below can fail the bake, so only now is the old mesh given up. Its agents are detached
  // first; data_ and the serial must then be set before any Join, which looks the surface up
  // through Active.
  RemoveData();
  data_ = std::move(data);
  builtSerial_ = ++g_bakeSerial;
  // Agents that waited for a mesh step onto this one.
  std::vector<NavMeshAgent*> waiting;
  CollectActive(waiting);
  for (NavMeshAgent* a : waiting)
    if (a->isActiveAndEnabled() && !a->destroyPending()) {
      // Join returns at once for an agent that has a slot, so Leave comes first; this also moves
      // agents over from an older surface.
      a->Leave();
      a->Join();
    }
  platform_log::Write(LogLevel::Info, "navigation: baked '" + node()->name() + "': " + std::to_string(pmesh->npolys) +
                                          " polygons from " + std::to_string(nt) + " triangles");
  return true;
}

void NavMeshSurface::Start() {
  // A mesh that was baked on request before Start is kept.
  if (buildOnStart && !data_) BuildNavMesh();
}

void NavMeshSurface::OnDestroy() { RemoveData(); }

void NavMeshSurface::Update() {
  if (!data_) return;
  Player* p = Player::Current();
  // Without a player the crowd steps at a fixed 1/60 s.
  const float dt = p ? p->time().deltaTime : 1.0f / 60;
  // Three passes: all agents send their settings, the crowd moves everyone together, then each
  // agent reads its result. At dt 0 the crowd stands still but the last pass still runs.
  for (NavMeshAgent* a : data_->agents)
    if (a) a->PushParameters();
  if (dt > 0) data_->crowd->update(dt, nullptr);
  for (NavMeshAgent* a : data_->agents)
    if (a) a->AfterCrowdStep(dt);
}

namespace {

// The surface's filter narrowed to the polygons whose area is in the mask.
dtQueryFilter MaskedFilter(const dtQueryFilter& base, int areaMask) {
  dtQueryFilter filter = base;
  // Only bits in both remain: base 1 with mask -1 gives 1, with mask 2 gives 0, and a filter that
  // includes no flag passes no polygon.
  filter.setIncludeFlags(static_cast<unsigned short>(base.getIncludeFlags() & static_cast<unsigned>(areaMask)));
  return filter;
}

}  // namespace

bool NavMeshSurface::CalculatePath(Vec3 from, Vec3 to, NavMeshPath& path, int areaMask) const {
  // Cleared first, so each early return leaves no corners and PathInvalid.
  path.ClearCorners();
  if (!data_) return false;
  const dtQueryFilter filter = MaskedFilter(data_->filter, areaMask);
  const dtNavMeshQuery& q = *data_->query;
  const float extents[3] = {2, 4, 2};
  dtPolyRef startRef = 0, endRef = 0;
  float start[3], end[3];
  q.findNearestPoly(&from.x, extents, &filter, &startRef, start);
  q.findNearestPoly(&to.x, extents, &filter, &endRef, end);
  if (!startRef || !endRef) return false;
  constexpr int kMaxPolys = 256;
  dtPolyRef polys[kMaxPolys];
  int npolys = 0;
  q.findPath(startRef, endRef, start, end, &filter, polys, &npolys, kMaxPolys);
  if (npolys == 0) return false;
  // When the end cannot be reached, or the route needs more than 256 polygons, the list stops at
  // another polygon. The end is then moved to the closest point on that one, and the path is
  // partial.
  const bool complete = polys[npolys - 1] == endRef;
  if (!complete) q.closestPointOnPoly(polys[npolys - 1], end, end, nullptr);
  float straight[kMaxPolys * 3];
  int ncorners = 0;
  // Pulls the route tight through the polygons, leaving only the start, the turns and the end.
  q.findStraightPath(start, end, polys, npolys, straight, nullptr, nullptr, &ncorners, kMaxPolys);
  for (int i = 0; i < ncorners; ++i) path.corners.push_back({straight[3 * i], straight[3 * i + 1], straight[3 * i + 2]});
  path.status = complete ? NavMeshPathStatus::PathComplete : NavMeshPathStatus::PathPartial;
  return !path.corners.empty();
}

std::optional<Vec3> NavMeshSurface::SamplePosition(Vec3 near, float maxDistance, int areaMask) const {
  if (!data_ || !(maxDistance > 0)) return std::nullopt;
  const dtQueryFilter filter = MaskedFilter(data_->filter, areaMask);
  const float extents[3] = {maxDistance, maxDistance, maxDistance};
  dtPolyRef ref = 0;
  Vec3 out;
  data_->query->findNearestPoly(&near.x, extents, &filter, &ref, &out.x);
  // The search covers a box, whose corners lie farther off than maxDistance: for 2 they are about
  // 3.46 away. This check cuts it down to a sphere.
  if (!ref || (out - near).Length() > maxDistance) return std::nullopt;
  return out;
}

NavMeshHit NavMeshSurface::Raycast(Vec3 from, Vec3 to, int areaMask) const {
  NavMeshHit hit{from, 0, false};
  if (!data_) return hit;
  const dtQueryFilter filter = MaskedFilter(data_->filter, areaMask);
  const float extents[3] = {2, 4, 2};
  dtPolyRef startRef = 0;
  Vec3 start;
  data_->query->findNearestPoly(&from.x, extents, &filter, &startRef, &start.x);
  // A start off the mesh counts as blocked at once, whereas a surface without data reports no hit.
  if (!startRef) return {from, 0, true};
  float t = 0, normal[3];
  dtPolyRef path[64];
  int npath = 0;
  data_->query->raycast(startRef, &start.x, &to.x, &filter, &t, normal, path, &npath, 64);
  // Detour sets t to a huge value when the ray reaches its end. Otherwise t is the fraction
  // walked: from x = 0 to 10 with t = 0.4 the hit is at x = 4.
  if (t > 1) return {to, (to - start).Length(), false};
  const Vec3 at = start + (to - start) * t;
  return {at, (at - start).Length(), true};
}

void NavMeshSurface::Triangles(std::vector<Vec3>& out) const {
  out.clear();
  if (!data_) return;
  const dtNavMesh& nav = *data_->nav;
  for (int t = 0; t < nav.getMaxTiles(); ++t) {
    const dtMeshTile* tile = nav.getTile(t);
    // A tile slot with no header is empty.
    if (!tile || !tile->header) continue;
    for (int i = 0; i < tile->header->polyCount; ++i) {
      const dtPoly& poly = tile->polys[i];
      const dtPolyDetail& pd = tile->detailMeshes[i];
      for (int j = 0; j < pd.triCount; ++j) {
        // Each detail triangle takes four bytes: three vertex indices and one of edge flags, which
        // is not read here.
        const unsigned char* tri = &tile->detailTris[(pd.triBase + static_cast<unsigned>(j)) * 4];
        for (int k = 0; k < 3; ++k) {
          // Indices below vertCount name the polygon's own corners, the rest its extra detail
          // vertices: with 4 corners, index 5 is detail vertex vertBase + 1.
          const float* p = tri[k] < poly.vertCount
                               ? &tile->verts[poly.verts[tri[k]] * 3]
                               : &tile->detailVerts[(pd.vertBase + tri[k] - poly.vertCount) * 3];
          out.push_back({p[0], p[1], p[2]});
        }
      }
    }
  }
}

}  // namespace engine
