/*
 * Ties a node to a slot in the crowd of the active surface. Join takes the slot and Leave gives it
 * back; slot_, surface_ and the surface's agents table change together, so slot_ >= 0 means the
 * crowd can be asked about this agent. SetDestination and ResetPath hand targets to the crowd. The
 * surface calls PushParameters before it steps the crowd and AfterCrowdStep afterwards, which
 * carries the result back to the node.
 */
#include <DetourCrowd.h>

#include <algorithm>
#include <cmath>

#include "engine/log.h"
#include "engine/navigation/nav_mesh_data.h"
#include "engine/navigation/navigation.h"
#include "engine/node.h"

namespace engine {
namespace {

// Half sizes of the box searched for the nearest polygon: 2 units to each side, 4 up and down.
constexpr float kExtents[3] = {2, 4, 2};
constexpr float kDegrees = 180.0f / 3.14159265358979f;

}  // namespace

// The surface's agents table holds plain pointers, so the agent must clear its entry before it
// goes.
NavMeshAgent::~NavMeshAgent() { Leave(); }

void NavMeshAgent::OnEnable() { Join(); }
void NavMeshAgent::OnDisable() { Leave(); }

bool NavMeshAgent::Join() {
  if (slot_ >= 0) return true;
  NavMeshSurface* s = NavMeshSurface::Active();
  if (!s || !s->data_) return false;
  NavMeshSurfaceData& d = *s->data_;
  dtPolyRef ref = 0;
  Vec3 at;
  const Vec3 pos = node()->position();
  d.query->findNearestPoly(&pos.x, kExtents, &d.filter, &ref, &at.x);
  if (!ref) return false;
  dtCrowdAgentParams p{};
  p.radius = radius;
  p.height = height;
  p.maxAcceleration = acceleration;
  p.maxSpeed = speed;
  const int slot = d.crowd->addAgent(&at.x, &p);
  if (slot < 0) {
    platform_log::Write(LogLevel::Warning, "navigation: '" + node()->name() + "' cannot join: the surface already has " +
                                               std::to_string(d.agents.size()) + " agents");
    return false;
  }
  d.agents[static_cast<size_t>(slot)] = this;
  surface_ = s;
  slot_ = slot;
  sentSpeed_ = -1;  // send every parameter at the next step
  PushParameters();
  if (updatePosition) node()->SetPosition(at);
  return true;
}

void NavMeshAgent::Leave() {
  if (slot_ < 0 || !surface_ || !surface_->data_) {
    slot_ = -1;
    surface_ = nullptr;
    return;
  }
  surface_->data_->crowd->removeAgent(slot_);
  surface_->data_->agents[static_cast<size_t>(slot_)] = nullptr;
  slot_ = -1;
  surface_ = nullptr;
}

void NavMeshAgent::PushParameters() {
  if (slot_ < 0) return;
  const int avoidance = static_cast<int>(obstacleAvoidanceType);
  // Called before every crowd step, so it returns early unless a value differs from what was last
  // sent.
  if (sentSpeed_ == speed && sentAccel_ == acceleration && sentRadius_ == radius && sentHeight_ == height &&
      sentAvoidance_ == avoidance && sentStopped_ == isStopped)
    return;
  dtCrowdAgentParams p{};
  p.radius = std::max(radius, 0.01f);
  p.height = std::max(height, 0.01f);
  p.maxAcceleration = std::max(acceleration, 0.0f);
  // Stopping only takes the speed away; the target stays with the crowd, so clearing isStopped
  // lets the agent go on.
  p.maxSpeed = isStopped ? 0 : std::max(speed, 0.0f);
  p.collisionQueryRange = p.radius * 12;
  p.pathOptimizationRange = p.radius * 30;
  p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
  if (avoidance > 0) p.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
  // The enum counts its qualities from 1 and the crowd's sets count from 0, so High (4) picks set
  // 3. None gives -1, which is clamped to 0 and has no effect because the avoidance flag is off.
  p.obstacleAvoidanceType = static_cast<unsigned char>(std::clamp(avoidance - 1, 0, 3));
  p.separationWeight = 2;
  surface_->data_->crowd->updateAgentParameters(slot_, &p);
  sentSpeed_ = speed;
  sentAccel_ = acceleration;
  sentRadius_ = radius;
  sentHeight_ = height;
  sentAvoidance_ = avoidance;
  sentStopped_ = isStopped;
}

bool NavMeshAgent::SetDestination(Vec3 target) {
  if (!Join()) {
    platform_log::Write(LogLevel::Warning, "navigation: '" + node()->name() + "' is not on a navigation mesh");
    return false;
  }
  NavMeshSurfaceData& d = *surface_->data_;
  dtPolyRef ref = 0;
  Vec3 at;
  d.query->findNearestPoly(&target.x, kExtents, &d.filter, &ref, &at.x);
  // The crowd plans its own route; path_ is worked out here for the status, for drawing and for
  // remainingDistance until the crowd has corners. A partial path also counts as success and shows
  // in status_.
  if (!ref || !surface_->CalculatePath(node()->position(), at, path_)) {
    platform_log::Write(LogLevel::Warning, "navigation: '" + node()->name() + "' has no way to (" +
                                               std::to_string(target.x) + ", " + std::to_string(target.y) + ", " +
                                               std::to_string(target.z) + ")");
    status_ = NavMeshPathStatus::PathInvalid;
    return false;
  }
  d.crowd->requestMoveTarget(slot_, ref, &at.x);
  destination_ = at;
  status_ = path_.status;
  hasTarget_ = true;
  return true;
}

void NavMeshAgent::ResetPath() {
  if (slot_ >= 0) surface_->data_->crowd->resetMoveTarget(slot_);
  hasTarget_ = false;
  path_.ClearCorners();
}

bool NavMeshAgent::Warp(Vec3 position) {
  Leave();
  hasTarget_ = false;
  path_.ClearCorners();
  // Join reads the node's position, so this must come first. If no mesh is near, the node stays
  // here without a slot.
  node()->SetPosition(position);
  return Join();
}

float NavMeshAgent::remainingDistance() const {
  if (slot_ < 0 || !hasTarget_) return 0;
  const dtCrowdAgent* a = surface_->data_->crowd->getAgent(slot_);
  if (a->ncorners == 0) return path_.Length();  // the crowd has not planned its first steps yet
  Vec3 from{a->npos[0], a->npos[1], a->npos[2]};
  float total = 0;
  for (int i = 0; i < a->ncorners; ++i) {
    const Vec3 c{a->cornerVerts[3 * i], a->cornerVerts[3 * i + 1], a->cornerVerts[3 * i + 2]};
    total += (c - from).Length();
    from = c;
  }
  // Beyond the corners the crowd looks ahead to, the rest is taken as straight.
  if (!(a->cornerFlags[a->ncorners - 1] & DT_STRAIGHTPATH_END)) total += (destination_ - from).Length();
  return total;
}

Vec3 NavMeshAgent::velocity() const {
  if (slot_ < 0) return {};
  const float* v = surface_->data_->crowd->getAgent(slot_)->vel;
  return {v[0], v[1], v[2]};
}

Vec3 NavMeshAgent::nextPosition() const {
  if (slot_ < 0) return node()->position();
  const float* p = surface_->data_->crowd->getAgent(slot_)->npos;
  return {p[0], p[1], p[2]};
}

void NavMeshAgent::AfterCrowdStep(float dt) {
  const Vec3 at = nextPosition();
  if (updatePosition) node()->SetPosition(at);
  const Vec3 v = velocity();
  if (updateRotation && v.x * v.x + v.z * v.z > 1e-4f && dt > 0) {
    // Turn about y towards the walking direction, at most angularSpeed.
    const Quat q = node()->rotation();
    const float current = 2 * std::atan2(q.y, q.w) * kDegrees;
    const float wanted = std::atan2(v.x, v.z) * kDegrees;
    // Takes the short way round: from -170 to 170 the difference is 340, which becomes -20. At 120
    // degrees per second and a step of 1/60 s, the clamp below then allows -2.
    float delta = std::remainder(wanted - current, 360.0f);
    const float step = angularSpeed * dt;
    delta = std::clamp(delta, -step, step);
    node()->SetRotation(Quat::Euler(0, current + delta, 0));
  }
  // The floor of 0.05 lets an agent with a stoppingDistance of 0 count as arrived.
  if (hasTarget_ && remainingDistance() <= std::max(stoppingDistance, 0.05f)) {
    surface_->data_->crowd->resetMoveTarget(slot_);
    hasTarget_ = false;
  }
}

}  // namespace engine
