/*
 * Runs the type registrations of the subsystems in one place, so that templates and typed assets
 * can be resolved when they are first loaded. It covers login actions, asset loaders and component
 * types; the script classes are registered separately by RegisterScriptSurface.
 */
#include "shell/startup.h"

#include "atlas/atlas_asset_types.h"
#include "atlas/ui_font.h"
#include "diagnostics/diagnostics_lua.h"
#include "engine/animation/animation_types.h"
#include "engine/physics/physics_types.h"
#include "hud/hud_text_lua.h"
#include "net/login/login_actions.h"
#include "net/login/param_set.h"
#include "scene/effects_lua.h"
#include "scene/scene_helpers_lua.h"
#include "scene/scene_lua.h"
#include "shell/platform_assets.h"
#include "ui/richtext/richtext_lua.h"
#include "ui/list_view_lua.h"
#include "ui/ui_lua.h"

void RegisterShellTypes() {
  RegisterLoginActions();
  ParamSet::RegisterTemplateType();
  atlas_assets::RegisterLoaders();
  UIFont::RegisterTemplateType();
  // Also registers the platform's components and the source of bundled scenes.
  RegisterPlatformAssetLoaders();
  RegisterSceneHelperTemplateTypes();
  RegisterSceneEffectTemplateTypes();
  RegisterListenerTemplateTypes();
  RegisterRichTextTemplateTypes();
  RegisterListViewTemplateTypes();
  RegisterHudTextTemplateType();
  engine::RegisterPhysicsTemplateTypes();
  engine::RegisterAnimationTemplateTypes();
  RegisterDiagnosticsTypes();
  RegisterSceneTypes();
}
