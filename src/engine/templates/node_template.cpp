/*
 * Turns JSON text into live node trees and back. Parse checks the text and keeps the document;
 * Instantiate walks it, creates nodes and components, and has codecs write field values straight
 * into them, with the default registry supplying the component types. References are only queued
 * during that walk and get resolved once the whole tree exists, after which the root receives its
 * active state. Saving takes two passes, ids first and JSON second, so that a reference can name
 * something later in the tree.
 */
#include "engine/templates/node_template.h"

#include <algorithm>

#include "engine/log.h"
#include "engine/node.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/renderer_fields.h"
#include "engine/templates/template_json.h"
#include "engine/ui/ui_templates.h"

namespace engine {

// ---- registry ----

TemplateRegistry::TemplateRegistry() {
  const std::vector<TemplateField> cameraFields = {
      Field("orthographic", &Camera::orthographic),     Field("fieldOfView", &Camera::fieldOfView),
      Field("orthographicSize", &Camera::orthographicSize), Field("nearClipPlane", &Camera::nearClipPlane),
      Field("farClipPlane", &Camera::farClipPlane),     Field("depth", &Camera::depth),
      Field("clearColor", &Camera::clearColor),         Field("backgroundColor", &Camera::backgroundColor),
      Field("cullingMask", &Camera::cullingMask)};
  // The second function casts to Camera before the pointer becomes void, because the field
  // accessors cast that void pointer straight back to the class. Passing the Component pointer
  // itself could give a wrong address.
  types_.push_back({"Camera", std::type_index(typeid(Camera)), [](Node& n) -> Component* { return n.AddComponent<Camera>(); },
                    [](Component* c) -> void* { return static_cast<Camera*>(c); }, cameraFields});
  types_.push_back({"MeshRenderer", std::type_index(typeid(MeshRenderer)),
                    [](Node& n) -> Component* { return n.AddComponent<MeshRenderer>(); },
                    [](Component* c) -> void* { return static_cast<MeshRenderer*>(c); },
                    [] {
                      auto fields = RendererFields<MeshRenderer>();
                      fields.push_back(Field("mesh", &MeshRenderer::mesh));
                      return fields;
                    }()});
  // The registry is passed as an argument because this constructor runs while the static in
  // Default is being initialised; calling Default from here would re-enter that initialisation,
  // which is undefined.
  ui::RegisterUiTemplateTypes(*this);
}

TemplateRegistry& TemplateRegistry::Default() {
  static TemplateRegistry registry;
  return registry;
}

// A name already present keeps its position and gets the new definition. Otherwise the entry is
// appended, which may move the whole vector, so pointers from Find or FindByType must not be kept
// across a call.
void TemplateRegistry::Add(ComponentType type) {
  for (ComponentType& t : types_)
    if (t.name == type.name) {
      t = std::move(type);
      return;
    }
  types_.push_back(std::move(type));
}

const TemplateRegistry::ComponentType* TemplateRegistry::Find(const std::string& name) const {
  for (const ComponentType& t : types_)
    if (t.name == name) return &t;
  return nullptr;
}

// Matches the exact type only: a component whose class derives from a registered one is not found,
// and SaveNode then leaves it out.
const TemplateRegistry::ComponentType* TemplateRegistry::FindByType(std::type_index type) const {
  for (const ComponentType& t : types_)
    if (t.type == type) return &t;
  return nullptr;
}

const std::vector<TemplateField>* TemplateRegistry::FindRecord(std::type_index type) const {
  auto it = records_.find(type);
  return it == records_.end() ? nullptr : &it->second;
}

// ---- parsing ----

NodeTemplate::NodeTemplate(std::string name, std::unique_ptr<Json> json) : name_(std::move(name)), json_(std::move(json)) {}
// Defined here, where Json is a complete type, since the unique_ptr member needs that to delete
// it.
NodeTemplate::~NodeTemplate() = default;

std::shared_ptr<NodeTemplate> NodeTemplate::Parse(const std::vector<uint8_t>& bytes, const std::string& name) {
  return Parse(std::string(bytes.begin(), bytes.end()), name);
}

namespace {

// Nodes use two levels each, one for the object and one for the list that holds it. The root node
// sits at level 2 and its children at 4, so 256 allows at most 128 generations, which also bounds
// the recursion of BuildNode.
constexpr int kMaxNesting = 256;

// The deepest bracket nesting outside strings; JSON libraries recurse on
// nesting when printing, so templates deeper than a sane tree are refused.
int NestingDepth(const std::string& text) {
  // The text {"a":[1]} reaches depth 2, while brackets inside a string count for nothing. A stray
  // closing bracket can take the depth below zero, but the parser refuses such text afterwards.
  int depth = 0, deepest = 0;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      // Steps over the escaped character, so that an escaped quote does not end the string.
      if (c == '\\') ++i;
      else if (c == '"') inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      deepest = std::max(deepest, ++depth);
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return deepest;
}

}  // namespace

std::shared_ptr<NodeTemplate> NodeTemplate::Parse(const std::string& text, const std::string& name) {
  if (NestingDepth(text) > kMaxNesting) {
    platform_log::Write(LogLevel::Error, "template \"" + name + "\" nests deeper than " + std::to_string(kMaxNesting) +
                                             " levels; refused");
    return nullptr;
  }
  auto json = std::make_unique<Json>();
  // The last argument turns exceptions off: malformed text gives a discarded value, which the next
  // test catches.
  json->root = nlohmann::json::parse(text, nullptr, false);
  if (json->root.is_discarded()) {
    platform_log::Write(LogLevel::Error, "template \"" + name + "\" is not valid JSON (" + std::to_string(text.size()) + " bytes)");
    return nullptr;
  }
  // Instantiate and BuildNode rely on this test: they look up keys in the root node without asking
  // again whether it is an object.
  if (!json->root.is_object() || !json->root.contains("root") || !json->root["root"].is_object()) {
    platform_log::Write(LogLevel::Error, "template \"" + name + "\" has no \"root\" node object");
    return nullptr;
  }
  return std::shared_ptr<NodeTemplate>(new NodeTemplate(name, std::move(json)));
}

// ---- reading ----

std::string TemplateReadContext::FieldText() const {
  std::string field;
  // Names are joined with dots and list indexes attached directly: "items", "[0]" and "color"
  // become "items[0].color".
  for (const auto& p : fieldPath) field += (field.empty() || p[0] == '[' ? "" : ".") + p;
  return field;
}

void TemplateReadContext::Error(const std::string& what) const {
  std::string field = FieldText();
  platform_log::Write(LogLevel::Error, "template \"" + templateName_ + "\": " + where +
                                           (field.empty() ? "" : " field \"" + field + "\"") + " " + what);
}

void TemplateReadContext::Warning(const std::string& what) const {
  std::string field = FieldText();
  platform_log::Write(LogLevel::Warning, "template \"" + templateName_ + "\": " + where +
                                             (field.empty() ? "" : " field \"" + field + "\"") + " " + what);
}

void TemplateReadContext::FieldMismatch(const std::string& expected, const Json& got) const {
  Error("expects " + expected + ", got " + Describe(got) + "; it keeps its default");
}

// Writes known keys straight into the object's storage and sends no notice; ReadComponents does
// that after the call. Fields without a key in the JSON stay untouched. RecordCodec calls this
// again for nested structs, with object pointing at the struct.
void ReadTemplateFields(const std::vector<TemplateField>& fields, const Json& in, void* object, TemplateReadContext& ctx) {
  for (const auto& [key, value] : in.items()) {
    const TemplateField* field = nullptr;
    for (const TemplateField& f : fields)
      if (f.name == key) field = &f;
    // Pushed before the codec runs, because nested codecs extend this path and log messages are
    // built from it. The push must be matched by the pop below, or later messages name the wrong
    // field.
    ctx.fieldPath.push_back(key);
    if (!field) ctx.Warning("is not a field of this type; ignored");
    else if (!field->codec->Read(TemplateValue(&value), field->address(object, field->member.get()), ctx))
      ctx.FieldMismatch(field->codec->expected(), value);
    ctx.fieldPath.pop_back();
  }
}

namespace {

std::string ChildPath(const std::string& parent, const std::string& name) {
  return parent.empty() ? name : parent + "/" + name;
}

// Reads a node's own settings; a value of the wrong type is logged and skipped.
void ReadNodeSettings(const Json& j, Node& node, TemplateReadContext& ctx) {
  auto read = [&](const char* key, const CodecPtr& codec, void* out) {
    if (!j.contains(key)) return;
    ctx.fieldPath.push_back(key);
    if (!codec->Read(TemplateValue(&j[key]), out, ctx)) ctx.FieldMismatch(codec->expected(), j[key]);
    ctx.fieldPath.pop_back();
  };
  // The locals start with the node's present values, so the setters below write back unchanged
  // whatever was absent or of the wrong type.
  int layer = node.layer();
  std::string tag = node.tag();
  bool hidden = node.hidden();
  Vec3 position = node.localPosition(), scale = node.localScale();
  Quat rotation = node.localRotation();
  read("layer", codecs::Integer(sizeof(int), true), &layer);
  read("tag", codecs::String(), &tag);
  read("hidden", codecs::Bool(), &hidden);
  read("position", codecs::Vector3(), &position);
  read("rotation", codecs::Quaternion(), &rotation);
  read("scale", codecs::Vector3(), &scale);
  node.SetLayer(layer);
  node.SetTag(tag);
  node.SetHidden(hidden);
  node.SetLocalPosition(position);
  node.SetLocalRotation(rotation);
  node.SetLocalScale(scale);
}

void ReadComponents(const Json& list, Node& node, const std::string& path, TemplateReadContext& ctx) {
  const std::string nodeWhere = "node \"" + path + "\"";
  if (!list.is_array()) {
    ctx.where = nodeWhere;
    ctx.Error("has \"components\" that is not a list; no components built");
    return;
  }
  for (size_t i = 0; i < list.size(); ++i) {
    const Json& c = list[i];
    // Set again for each entry, since the previous round may have left it naming that component.
    ctx.where = nodeWhere;
    if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) {
      ctx.Error("component " + std::to_string(i) + " has no \"type\" text; skipped");
      continue;
    }
    const std::string type = c["type"].get<std::string>();
    const TemplateRegistry::ComponentType* t = TemplateRegistry::Default().Find(type);
    if (!t) {
      ctx.Error("has an unknown component type \"" + type + "\"; skipped");
      continue;
    }
    Component* comp = t->add(node);
    ctx.where = nodeWhere + " component \"" + type + "\"";
    if (c.contains("id") && c["id"].is_string()) ctx.componentIds[c["id"].get<std::string>()] = comp;
    if (c.contains("enabled")) {
      // For a component that is not a Behaviour, a valid flag is passed over silently.
      if (!c["enabled"].is_boolean()) ctx.Error("has \"enabled\" that is not true or false; it stays enabled");
      else if (auto* b = dynamic_cast<Behaviour*>(comp)) b->SetEnabled(c["enabled"].get<bool>());
    }
    if (c.contains("fields")) {
      if (c["fields"].is_object()) {
        ReadTemplateFields(t->fields, c["fields"], t->self(comp), ctx);
        node.NotifyChanged();  // the fields were written through their storage
      } else ctx.Error("has \"fields\" that is not an object; fields keep their defaults");
    }
  }
}

// Creates the node first, then its components, then its children by calling itself. ctx.where is
// shared by the whole walk, so it is set again before messages that can follow components or
// children. Null means the node could not be created: Instantiate reports that for the root, while
// for a child its subtree is skipped.
Node* BuildNode(const Json& j, Node* parent, const std::string& parentPath, bool isRoot, TemplateReadContext& ctx) {
  std::string name = "Node";
  if (j.contains("name") && j["name"].is_string()) name = j["name"].get<std::string>();
  // Paths are relative to the root, whose own path is empty: "Title" below the root's child
  // "Panel" gets "Panel/Title". Messages about the root use its name instead.
  const std::string path = isRoot ? "" : ChildPath(parentPath, name);
  ctx.where = "node \"" + (isRoot ? name : path) + "\"";
  if (j.contains("name") && !j["name"].is_string()) ctx.Error("has a \"name\" that is not a text; named \"Node\"");
  Node* node = Node::Create(name, parent);
  if (!node) return nullptr;
  // The root stays inactive while building so components hear Awake only
  // after their fields and references are set.
  if (isRoot) node->SetActive(false);
  if (j.contains("id") && j["id"].is_string()) ctx.nodeIds[j["id"].get<std::string>()] = node;
  ReadNodeSettings(j, *node, ctx);
  // The root's flag is left to Instantiate, because activating the root here would come before the
  // references are set.
  if (j.contains("active") && !isRoot) {
    if (j["active"].is_boolean()) node->SetActive(j["active"].get<bool>());
    else ctx.Error("has \"active\" that is not true or false; it stays active");
  }
  if (j.contains("components")) ReadComponents(j["components"], *node, isRoot ? name : path, ctx);
  if (j.contains("children")) {
    const Json& children = j["children"];
    if (!children.is_array()) {
      ctx.where = "node \"" + (isRoot ? name : path) + "\"";
      ctx.Error("has \"children\" that is not a list; no children built");
    } else {
      for (const Json& child : children) {
        if (!child.is_object()) {
          ctx.where = "node \"" + (isRoot ? name : path) + "\"";
          ctx.Error("has a child that is not a node object; skipped");
          continue;
        }
        BuildNode(child, node, path, false, ctx);
      }
    }
  }
  return node;
}

// Finds the object a queued reference means. found separates a target that does not exist from one
// that exists but may have the wrong type, so that Instantiate can log the fitting message.
Object* ResolveReference(const TemplateReadContext::PendingRef& r, TemplateReadContext& ctx, bool& found) {
  found = false;
  const std::string ref = r.ref["ref"].get<std::string>();
  Node* node = nullptr;
  if (!ref.empty() && ref[0] == '#') {
    const std::string id = ref.substr(1);
    // Component ids are searched before node ids, so a component wins if both use the same id. It
    // is returned whatever the field wants; the assign in Instantiate refuses a wrong type.
    if (auto c = ctx.componentIds.find(id); c != ctx.componentIds.end()) {
      found = true;
      return c->second;
    }
    if (auto n = ctx.nodeIds.find(id); n != ctx.nodeIds.end()) node = n->second;
  } else {
    // An empty path means the root itself.
    node = ref.empty() ? ctx.root : ctx.root->FindChild(ref);
  }
  if (!node) return nullptr;
  found = true;
  if (!r.ops.component) return node;
  // A component reference names the component by type or index, or takes the first that fits.
  const Json* which = r.ref.contains("component") ? &r.ref["component"] : nullptr;
  // With "component": 1 only the second component passes, and with a type name the first one
  // registered under it. Without a choice assign serves as the test, and a successful test already
  // fills the handle.
  for (size_t i = 0; i < node->componentCount(); ++i) {
    Component* c = node->GetComponentAt(i);
    if (which && which->is_number_integer() && which->get<int64_t>() != static_cast<int64_t>(i)) continue;
    if (which && which->is_string()) {
      const auto* t = TemplateRegistry::Default().FindByType(std::type_index(typeid(*c)));
      if (!t || t->name != which->get<std::string>()) continue;
    }
    // Without a choice, the first component of the field's type (a UI node's
    // first component is its RectTransform, rarely what a field wants).
    if (!which && !r.ops.assign(r.handle, c)) continue;
    return c;
  }
  // A node without a component of that type: the caller reports the mismatch.
  if (!which && node->componentCount() > 0) return node->GetComponentAt(0);
  // Reached when an explicit choice matched nothing or the node has no components; the reference
  // is then logged as not in the template.
  found = false;
  return nullptr;
}

// ---- writing ----

void AssignIds(const Node& node, TemplateWriteContext& ctx) {
  // Nodes and components share one counter, the size of the map: a root with two components gets
  // n1, c2 and c3, and its first child n4. The right side is evaluated before the new entry is
  // inserted, so the size does not yet include it.
  ctx.ids[&node] = "n" + std::to_string(ctx.ids.size() + 1);
  for (size_t i = 0; i < node.componentCount(); ++i) ctx.ids[node.GetComponentAt(i)] = "c" + std::to_string(ctx.ids.size() + 1);
  for (size_t i = 0; i < node.childCount(); ++i) AssignIds(*node.GetChild(i), ctx);
}

// Needs the ids from AssignIds for the same tree. Empty component and child lists are left out,
// which loads the same as an empty list.
Json SaveNode(const Node& node, TemplateWriteContext& ctx) {
  Json j{{"name", node.name()}, {"id", ctx.ids[&node]}, {"active", node.activeSelf()}, {"layer", node.layer()},
         {"tag", node.tag()}};
  if (node.hidden()) j["hidden"] = true;
  Vec3 p = node.localPosition(), s = node.localScale();
  Quat q = node.localRotation();
  j["position"] = {p.x, p.y, p.z};
  j["rotation"] = {q.x, q.y, q.z, q.w};
  j["scale"] = {s.x, s.y, s.z};
  Json comps = Json::array();
  for (size_t i = 0; i < node.componentCount(); ++i) {
    Component* c = node.GetComponentAt(i);
    const auto* t = TemplateRegistry::Default().FindByType(std::type_index(typeid(*c)));
    if (!t) continue;
    Json cj{{"type", t->name}, {"id", ctx.ids[c]}};
    if (auto* b = dynamic_cast<Behaviour*>(c)) cj["enabled"] = b->enabled();
    Json fields = Json::object();
    WriteTemplateFields(t->fields, t->self(c), fields, ctx);
    cj["fields"] = std::move(fields);
    comps.push_back(std::move(cj));
  }
  if (!comps.empty()) j["components"] = std::move(comps);
  Json children = Json::array();
  for (size_t i = 0; i < node.childCount(); ++i) children.push_back(SaveNode(*node.GetChild(i), ctx));
  if (!children.empty()) j["children"] = std::move(children);
  return j;
}

}  // namespace

// Writes every field, even one still at its default. object is not const because the address
// function takes a plain pointer; the codecs receive the result as const.
void WriteTemplateFields(const std::vector<TemplateField>& fields, void* object, Json& out, TemplateWriteContext& ctx) {
  for (const TemplateField& f : fields) {
    Json v;
    TemplateValue tv(&v);
    f.codec->Write(f.address(object, f.member.get()), tv, ctx);
    out[f.name] = std::move(v);
  }
}

Node* Instantiate(const NodeTemplate& nodeTemplate, Node* parent) {
  TemplateReadContext ctx(nodeTemplate.name());
  const Json& rootJson = nodeTemplate.json().root["root"];
  Node* root = BuildNode(rootJson, parent, "", true, ctx);
  if (!root) {
    platform_log::Write(LogLevel::Error, "template \"" + nodeTemplate.name() + "\": no scene to build it in");
    return nullptr;
  }
  ctx.root = root;
  // Each entry holds the raw address of a handle inside a component, so nothing may move or resize
  // that storage between reading the fields and this loop.
  for (const auto& r : ctx.refs) {
    bool found = false;
    Object* target = ResolveReference(r, ctx, found);
    ctx.where = r.where;
    // The stored text is already joined, such as "targets[0]", and goes in as a single part that
    // FieldText returns unchanged.
    ctx.fieldPath = {r.field};
    if (!found) ctx.Error("refers to " + Describe(r.ref) + ", which is not in the template; left empty");
    else if (!r.ops.assign(r.handle, target)) ctx.Error("refers to " + Describe(r.ref) + ", which has another type; left empty");
  }
  bool active = true;
  if (rootJson.contains("active")) {
    if (rootJson["active"].is_boolean()) active = rootJson["active"].get<bool>();
    else {
      ctx.where = "node \"" + root->name() + "\"";
      // The loop above leaves the path of the last reference behind, which would otherwise show up
      // in this message.
      ctx.fieldPath.clear();
      ctx.Error("has \"active\" that is not true or false; it stays active");
    }
  }
  root->SetActive(active);
  return root;
}

std::string SaveTemplate(const Node& root) {
  TemplateWriteContext ctx;
  ctx.root = &root;
  AssignIds(root, ctx);
  Json out{{"format", "bramblecrest-node-template"}, {"version", 1}, {"root", SaveNode(root, ctx)}};
  // dump throws on text that is not valid UTF-8, so names, tags and text fields in the tree must
  // be UTF-8.
  return out.dump(2);
}

}  // namespace engine
