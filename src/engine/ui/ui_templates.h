#pragma once
#include "engine/templates/template_codec.h"

namespace engine {
class TemplateRegistry;
}
namespace engine::ui {
// Makes every UI component loadable from node templates, with its fields.
void RegisterUiTemplateTypes(TemplateRegistry& registry);
// How a font field is read from templates: a font by name through the UI
// resources; a name that does not load becomes an empty font (logged).
CodecPtr FontNameCodec();
}  // namespace engine::ui
