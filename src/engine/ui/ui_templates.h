#pragma once
namespace engine {
class TemplateRegistry;
}
namespace engine::ui {
// Makes every UI component loadable from node templates, with its fields.
void RegisterUiTemplateTypes(TemplateRegistry& registry);
}  // namespace engine::ui
