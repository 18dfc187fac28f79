#pragma once
// Node templates: node trees stored as JSON (see docs/formats.md, "Node
// templates") with the components registered here, so bundles can carry UI
// templates and settings objects and Instantiate builds them.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/node.h"
#include "engine/templates/template_codec.h"

namespace engine {

class TemplateRegistry {
 public:
  struct ComponentType {
    std::string name;
    std::type_index type;
    Component* (*add)(Node& node);
    void* (*self)(Component* c);  // the component as its own type, for field addresses
    std::vector<TemplateField> fields;
  };

  // The registry templates are read with; Camera and MeshRenderer are registered in it.
  static TemplateRegistry& Default();

  // Makes components of type T loadable under `typeName` with these fields;
  // registering a name again replaces it.
  template <class T, class... F>
  static void Register(const std::string& typeName, F... fields) {
    Default().Add(ComponentType{typeName, std::type_index(typeid(T)),
                                [](Node& n) -> Component* { return n.template AddComponent<T>(); },
                                [](Component* c) -> void* { return static_cast<T*>(c); },
                                {std::move(fields)...}});
  }
  // Makes records of type S (plain structs held in fields) loadable.
  template <class S, class... F>
  static void RegisterRecord(F... fields) {
    Default().records_[std::type_index(typeid(S))] = {std::move(fields)...};
  }

  void Add(ComponentType type);
  template <class S>
  void AddRecord(std::vector<TemplateField> fields) {
    records_[std::type_index(typeid(S))] = std::move(fields);
  }
  const ComponentType* Find(const std::string& name) const;
  const ComponentType* FindByType(std::type_index type) const;
  const std::vector<TemplateField>* FindRecord(std::type_index type) const;

 private:
  TemplateRegistry();
  std::vector<ComponentType> types_;
  std::map<std::type_index, std::vector<TemplateField>> records_;
};

// A parsed template. Parsing checks only the JSON itself; what it describes is
// checked when it is instantiated.
class NodeTemplate {
 public:
  // Null and a log line when the bytes are not a JSON template.
  static std::shared_ptr<NodeTemplate> Parse(const std::vector<uint8_t>& bytes, const std::string& name);
  static std::shared_ptr<NodeTemplate> Parse(const std::string& text, const std::string& name);
  ~NodeTemplate();
  const std::string& name() const { return name_; }

  struct Json;
  const Json& json() const { return *json_; }

 private:
  NodeTemplate(std::string name, std::unique_ptr<Json> json);
  std::string name_;
  std::unique_ptr<Json> json_;
};

// Builds the template's tree under `parent` (a new root when null) and returns
// its root. Components get their fields and references before their first
// notices. Unknown component types and fields that do not read are logged,
// naming the node and field, and left out; the rest is built. Null when the
// template has no root node or no scene exists.
Node* Instantiate(const NodeTemplate& nodeTemplate, Node* parent = nullptr);

// The template JSON of a node tree (registered components only).
std::string SaveTemplate(const Node& root);

}  // namespace engine
