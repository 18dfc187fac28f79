/*
 * Exposes the rich label and its input field to Lua and to node templates. RegisterRichTextClasses
 * binds the script classes on top of their engine bases, while RegisterRichTextTemplateTypes adds
 * template types that take over the base type's field list and append their own. All fields of
 * such a type are reached through a pointer to the base class, so the added members are converted
 * to base-member pointers first.
 */
#include "ui/richtext/richtext_lua.h"

#include <string>

#include "engine/node.h"
#include "engine/templates/node_template.h"
#include "lua/class_builder.h"
#include "ui/richtext/rich_input_field.h"
#include "ui/richtext/rich_text.h"

namespace {

using richtext::RichInputField;
using richtext::RichText;

// Copies one string member of a link; an index for which GetLink returns null yields an empty
// string.
std::string LinkField(RichText& t, int index, std::string RichText::Link::*field) {
  const RichText::Link* link = t.GetLink(index);
  return link ? link->*field : std::string();
}

// A component type whose fields are those registered for its base `B`
// (addressed through the base) plus `extra`.
template <class T, class B>
void RegisterDerived(const std::string& name, const std::string& base, std::vector<engine::TemplateField> extra) {
  engine::TemplateRegistry& registry = engine::TemplateRegistry::Default();
  std::vector<engine::TemplateField> fields;
  // The base's fields are copied at this moment, so the base type has to be registered earlier; if
  // it is not found, the new type carries only `extra`.
  if (const auto* b = registry.Find(base)) fields = b->fields;
  fields.insert(fields.end(), extra.begin(), extra.end());
  registry.Add({name, std::type_index(typeid(T)),
                [](engine::Node& n) -> engine::Component* { return n.AddComponent<T>(); },
                [](engine::Component* c) -> void* { return static_cast<B*>(static_cast<T*>(c)); }, std::move(fields)});
}

// A field of the derived type, addressed through its base.
template <class B, class T, class M>
engine::TemplateField ThroughBase(std::string name, M T::*member) {
  // Such a converted pointer is valid only on an object that really is a T, which holds because
  // the factory registered with these fields adds a T.
  return engine::Field<B, M>(std::move(name), static_cast<M B::*>(member));
}

}  // namespace

void RegisterRichTextClasses(lua::State& s) {
  lua::ClassBuilder<RichText>(s, "RichText")
      .BaseClass<engine::ui::Text>()
      .DelegateType("LinkDelegate")
      .Variable("onLinkClick", &RichText::onLinkClick)
      .Variable("linkColor", &RichText::linkColor)
      .Variable("underlineLinks", &RichText::underlineLinks)
      .Variable("maxMarkupBytes", &RichText::maxMarkupBytes)
      .Property("LinkCount", &RichText::linkCount)
      .Property("EmoticonCount", [](RichText& t) {
        // Layout is ensured first because the count is read from its result.
        t.EnsureLayout();
        return static_cast<int>(t.emoticonCount());
      })
      .Method("GetLinkText", [](RichText& t, int index) { return LinkField(t, index, &RichText::Link::text); })
      .Params({"index"})
      .Method("GetLinkPayload", [](RichText& t, int index) { return LinkField(t, index, &RichText::Link::payload); })
      .Params({"index"})
      .Function("ClickLink", &RichText::ClickLink)
      .Params({"index"});
  lua::ClassBuilder<RichInputField>(s, "RichInputField")
      .BaseClass<engine::ui::InputField>()
      .Property("richText", &RichInputField::richText);
}

void RegisterRichTextTemplateTypes() {
  RegisterDerived<RichText, engine::ui::Text>(
      "RichText", "Text",
      {ThroughBase<engine::ui::Text>("linkColor", &RichText::linkColor),
       ThroughBase<engine::ui::Text>("underlineLinks", &RichText::underlineLinks),
       ThroughBase<engine::ui::Text>("maxMarkupBytes", &RichText::maxMarkupBytes)});
  RegisterDerived<RichInputField, engine::ui::InputField>("RichInputField", "InputField", {});
}
