#pragma once
// Inside the template loader: the JSON behind TemplateValue and the contexts
// of an instantiation or a save. Only the loader's .cpp files include this.
#include <nlohmann/json.hpp>

#include <map>
#include <string>
#include <vector>

#include "engine/templates/node_template.h"

namespace engine {

using Json = nlohmann::json;

class TemplateValue {
 public:
  explicit TemplateValue(const Json* j) : json_(const_cast<Json*>(j)) {}
  const Json& in() const { return *json_; }
  Json& out() { return *json_; }

 private:
  Json* json_;
};

struct NodeTemplate::Json {
  nlohmann::json root;
};

// A short printable form of a JSON value for log lines.
std::string Describe(const Json& j);

class TemplateReadContext {
 public:
  TemplateReadContext(std::string templateName) : templateName_(std::move(templateName)) {}

  // Where the reader is, for log lines: the node path and the component.
  std::string where;
  // The field path inside the component ("curve.keys[2]").
  std::vector<std::string> fieldPath;

  void Error(const std::string& what) const;
  void Warning(const std::string& what) const;
  void FieldMismatch(const std::string& expected, const Json& got) const;

  struct PendingRef {
    void* handle;
    codecs::RefOps ops;
    Json ref;
    std::string where;
    std::string field;
  };
  std::vector<PendingRef> refs;
  std::map<std::string, Node*> nodeIds;
  std::map<std::string, Component*> componentIds;
  Node* root = nullptr;

 private:
  std::string FieldText() const;
  std::string templateName_;
};

class TemplateWriteContext {
 public:
  const Node* root = nullptr;
  std::map<const Object*, std::string> ids;  // every node and component, by id
};

// Reads the members of a JSON object into the fields of `object`: unknown
// members and values of the wrong shape are logged and skipped.
void ReadTemplateFields(const std::vector<TemplateField>& fields, const Json& in, void* object, TemplateReadContext& ctx);
void WriteTemplateFields(const std::vector<TemplateField>& fields, void* object, Json& out, TemplateWriteContext& ctx);

}  // namespace engine
