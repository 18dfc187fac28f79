/*
 * Fills the template registry with the engine's component types, tying each C++ class to a text
 * name and, for some, to pairs of field name and member pointer. The particle types come first,
 * through their own registration function, and the rest follow in one flat list. The strings are
 * independent of the C++ identifiers: renaming a member only needs its pointer changed here, while
 * changing a string changes the name that templates use.
 */
#include "engine/platform_components.h"

#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/navigation/nav_mesh_gizmos.h"
#include "engine/navigation/navigation.h"
#include "engine/particles/particle_templates.h"
#include "engine/physics2d/physics2d.h"
#include "engine/render/light.h"
#include "engine/render/mesh_filter.h"
#include "engine/templates/node_template.h"

namespace engine {

void RegisterPlatformComponentTypes() {
  using R = TemplateRegistry;
  RegisterParticleTemplateTypes();
  // The light's type is given as pairs of name and number, so "Directional" corresponds to 1. The
  // pairs are written out by hand and have to change together with the numbering they mirror.
  R::Register<Light>("Light", Field("color", &Light::color), Field("intensity", &Light::intensity),
                     Field("range", &Light::range), Field("cullingMask", &Light::cullingMask),
                     EnumField("type", &Light::type, {{"Spot", 0}, {"Directional", 1}, {"Point", 2}}));
  R::Register<MeshFilter>("MeshFilter", Field("mesh", &MeshFilter::mesh));
  R::Register<AudioSource>("AudioSource", Field("volume", &AudioSource::volume), Field("pitch", &AudioSource::pitch),
                           Field("loop", &AudioSource::loop), Field("mute", &AudioSource::mute),
                           Field("playOnAwake", &AudioSource::playOnAwake),
                           Field("spatialBlend", &AudioSource::spatialBlend),
                           Field("minDistance", &AudioSource::minDistance),
                           Field("maxDistance", &AudioSource::maxDistance));
  R::Register<AudioListener>("AudioListener");
  // The 2D physics types are given a name only, so this registration describes no fields for them.
  R::Register<Rigidbody2D>("Rigidbody2D");
  R::Register<BoxCollider2D>("BoxCollider2D");
  R::Register<CircleCollider2D>("CircleCollider2D");
  R::Register<PolygonCollider2D>("PolygonCollider2D");
  R::Register<Physics2DEvents>("Physics2DEvents");
  R::Register<NavMeshSurface>("NavMeshSurface", Field("buildOnStart", &NavMeshSurface::buildOnStart),
                              Field("layerMask", &NavMeshSurface::layerMask));
  R::Register<NavMeshAgent>("NavMeshAgent", Field("speed", &NavMeshAgent::speed),
                            Field("acceleration", &NavMeshAgent::acceleration),
                            Field("angularSpeed", &NavMeshAgent::angularSpeed),
                            Field("stoppingDistance", &NavMeshAgent::stoppingDistance),
                            Field("radius", &NavMeshAgent::radius), Field("height", &NavMeshAgent::height));
  R::Register<NavMeshGizmos>("NavMeshGizmos");
}

}  // namespace engine
