/*
 * Exposes the scene helpers to Lua as three static libraries and the PhoneShake component class.
 * The range and vector lambdas take nodes as pointers, and Need turns each into the reference the
 * C++ helper expects or throws an error that names the argument. The template registration is a
 * separate step, which makes PhoneShake known by name outside any one Lua state.
 */
#include "scene/scene_helpers_lua.h"

#include <stdexcept>

#include "engine/node.h"
#include "engine/templates/node_template.h"
#include "lua/class_builder.h"
#include "scene/camera_util.h"
#include "scene/phone_shake.h"
#include "scene/range_draw_helper.h"
#include "scene/vector_utils.h"

namespace {

engine::Node& Need(engine::Node* node, const char* what) {
  // For a missing target the text reads "the object is nil or destroyed".
  if (!node) throw std::invalid_argument(std::string(what) + " is nil or destroyed");
  return *node;
}

}  // namespace

void RegisterSceneHelperClasses(lua::State& s) {
  lua::StaticLibraryBuilder(s, "CameraUtil")
      .StaticFunction("CaptureScreenToFile", [](const std::string& path) { return CameraUtil::CaptureScreenToFile(path); })
      .StaticFunction("CaptureScreenToFileAsyns", [](const std::string& path, std::function<void()> done) {
        // The lambda owns done, so it can move the callback on instead of copying it.
        CameraUtil::CaptureScreenToFileAsyns(path, std::move(done));
      });
  // listening() is not bound, so a script learns that a shake ended the listener through OnShaked.
  lua::ClassBuilder<PhoneShake>(s, "PhoneShake")
      .BaseClass<engine::Behaviour>()
      .Function("StartListenShake", &PhoneShake::StartListenShake)
      .Function("StopListenShake", &PhoneShake::StopListenShake)
      .Variable("OnShaked", &PhoneShake::OnShaked)
      .Variable("OnShakeVec", &PhoneShake::OnShakeVec);
  lua::StaticLibraryBuilder(s, "RangeDrawHelper")
      .StaticFunction("DrawSectorSolid",
                      [](engine::Node* t, engine::Vec3 centre, float angle, float radius, engine::Node* object) {
                        // C++ does not fix the order in which these two arguments are evaluated,
                        // so with both nodes nil the error may name either.
                        RangeDrawHelper::DrawSectorSolid(Need(t, "the transform"), centre, angle, radius,
                                                         Need(object, "the object"));
                      })
      .StaticFunction("DrawCircleSolid", [](engine::Node* t, engine::Vec3 centre, float radius, engine::Node* object) {
        RangeDrawHelper::DrawCircleSolid(Need(t, "the transform"), centre, radius, Need(object, "the object"));
      })
      .StaticFunction("DrawRectangleSolid",
                      [](engine::Node* t, engine::Vec3 bottomMiddle, float length, float width, engine::Node* object) {
                        RangeDrawHelper::DrawRectangleSolid(Need(t, "the transform"), bottomMiddle, length, width,
                                                            Need(object, "the object"));
                      });
  lua::StaticLibraryBuilder(s, "VectorUtils")
      .StaticFunction("TransDistance", [](engine::Node* a, engine::Node* b) {
        return VectorUtils::TransDistance(Need(a, "the first transform"), Need(b, "the second transform"));
      })
      .StaticFunction("LookAtNoZ", [](engine::Node* from, engine::Vec3 look) {
        VectorUtils::LookAtNoZ(Need(from, "the transform"), look);
      });
}

void RegisterSceneHelperTemplateTypes() { engine::TemplateRegistry::Register<PhoneShake>("PhoneShake"); }
