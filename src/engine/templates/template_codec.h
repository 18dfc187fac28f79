#pragma once
// How template fields are read and written. A codec converts one kind of
// value between its JSON form and the C++ object behind a void pointer; the
// loader keeps JSON itself inside its .cpp files.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/math.h"
#include "engine/object.h"
#include "engine/watched.h"

namespace engine {

class Node;
class Component;
class Mesh;
class Material;
class AnimationCurve;
struct Rect;

class TemplateValue;         // one JSON value (the loader's)
class TemplateReadContext;   // the instantiation under way
class TemplateWriteContext;  // the save under way

class ValueCodec {
 public:
  virtual ~ValueCodec() = default;
  // What the JSON should be, for log lines: "a number", "a list of 3 numbers".
  virtual std::string expected() const = 0;
  // False when the JSON has the wrong shape; `out` then keeps its value.
  virtual bool Read(const TemplateValue& in, void* out, TemplateReadContext& ctx) const = 0;
  virtual void Write(const void* in, TemplateValue& out, TemplateWriteContext& ctx) const = 0;
};
using CodecPtr = std::shared_ptr<const ValueCodec>;

struct TemplateField {
  std::string name;
  CodecPtr codec;
  void* (*address)(void* object, const void* member);  // member pointer applied
  std::shared_ptr<const void> member;                   // the member pointer itself
};

namespace codecs {
CodecPtr Float();
CodecPtr Double();
CodecPtr Bool();
CodecPtr Integer(size_t size, bool isSigned);
CodecPtr String();
CodecPtr Vector2();
CodecPtr Vector3();
CodecPtr Quaternion();  // [x, y, z, w], or [x, y, z] Euler degrees
CodecPtr Color32();     // [r, g, b, a] 0-255, or "#rrggbb" / "#rrggbbaa"
CodecPtr ColorFloat();  // [r, g, b, a] 0-1, or the same hex forms
CodecPtr Rectangle();   // [x, y, width, height] or {"x":…, "y":…, "width":…, "height":…}
CodecPtr Curve();
CodecPtr MeshAsset();      // a built-in mesh by name: "Cube", "Quad"
CodecPtr MaterialAsset();  // {"shader": …, "color": …, "floats": {…}, "keywords": […]}
CodecPtr Enum(size_t size, std::vector<std::pair<std::string, int64_t>> names);

struct ListOps {
  size_t (*size)(const void* list);
  void (*resize)(void* list, size_t n);
  void* (*at)(void* list, size_t i);
};
CodecPtr List(CodecPtr element, ListOps ops);
// A nested record whose fields are registered with RegisterRecord.
CodecPtr Record(std::type_index type);

// References to nodes and components of the same template.
struct RefOps {
  bool (*assign)(void* handle, Object* target);  // false when the target has the wrong type
  Object* (*get)(const void* handle);
  bool component;  // a component reference (resolved on the referenced node)
};
CodecPtr Reference(RefOps ops);
}  // namespace codecs

template <class T>
struct IsVector : std::false_type {};
template <class E>
struct IsVector<std::vector<E>> : std::true_type {};
template <class T>
struct IsHandle : std::false_type {};
template <class T>
struct IsHandle<Handle<T>> : std::true_type {};

template <class T>
CodecPtr CodecFor();

namespace detail {
template <class H>
struct HandleTarget;
template <class T>
struct HandleTarget<Handle<T>> {
  using type = T;
};
template <class L>
codecs::ListOps ListOpsFor() {
  return {[](const void* l) { return static_cast<const L*>(l)->size(); },
          [](void* l, size_t n) { static_cast<L*>(l)->resize(n); },
          [](void* l, size_t i) -> void* { return &(*static_cast<L*>(l))[i]; }};
}
template <class H>
codecs::RefOps RefOpsFor() {
  using T = typename HandleTarget<H>::type;
  return {[](void* h, Object* o) {
            T* t = dynamic_cast<T*>(o);
            if (!t && o) return false;
            *static_cast<H*>(h) = H(t);
            return true;
          },
          [](const void* h) -> Object* { return static_cast<const H*>(h)->Get(); }, !std::is_same_v<T, Node>};
}
}  // namespace detail

template <class T>
CodecPtr CodecFor() {
  if constexpr (std::is_same_v<T, float>) return codecs::Float();
  else if constexpr (std::is_same_v<T, double>) return codecs::Double();
  else if constexpr (std::is_same_v<T, bool>) return codecs::Bool();
  else if constexpr (std::is_integral_v<T>) return codecs::Integer(sizeof(T), std::is_signed_v<T>);
  else if constexpr (std::is_enum_v<T>) return codecs::Enum(sizeof(T), {});
  else if constexpr (std::is_same_v<T, std::string>) return codecs::String();
  else if constexpr (std::is_same_v<T, Vec2>) return codecs::Vector2();
  else if constexpr (std::is_same_v<T, Vec3>) return codecs::Vector3();
  else if constexpr (std::is_same_v<T, Quat>) return codecs::Quaternion();
  else if constexpr (std::is_same_v<T, Rgba32>) return codecs::Color32();
  else if constexpr (std::is_same_v<T, ColorF>) return codecs::ColorFloat();
  else if constexpr (std::is_same_v<T, Rect>) return codecs::Rectangle();
  else if constexpr (std::is_same_v<T, AnimationCurve>) return codecs::Curve();
  else if constexpr (std::is_same_v<T, std::shared_ptr<Mesh>>) return codecs::MeshAsset();
  else if constexpr (std::is_same_v<T, std::shared_ptr<Material>>) return codecs::MaterialAsset();
  else if constexpr (IsHandle<T>::value) return codecs::Reference(detail::RefOpsFor<T>());
  else if constexpr (IsVector<T>::value) return codecs::List(CodecFor<typename T::value_type>(), detail::ListOpsFor<T>());
  else return codecs::Record(std::type_index(typeid(T)));
}

namespace detail {
// A watched field is read and written as its value (whoever writes through
// the address tells the node).
template <class M>
struct FieldValue {
  using type = M;
  static void* Address(M& field) { return &field; }
};
template <class T>
struct FieldValue<Watched<T>> {
  using type = T;
  static void* Address(Watched<T>& field) { return field.storage(); }
};
}  // namespace detail

// A field read with the codec its type implies.
template <class C, class M>
TemplateField Field(std::string name, M C::*member) {
  using MemberPtr = M C::*;
  using Value = detail::FieldValue<M>;
  auto stored = std::make_shared<MemberPtr>(member);
  return {std::move(name), CodecFor<typename Value::type>(),
          [](void* object, const void* m) -> void* {
            return Value::Address(static_cast<C*>(object)->*(*static_cast<const MemberPtr*>(m)));
          },
          stored};
}
// An enumeration field that also accepts its values by name.
template <class C, class M>
TemplateField EnumField(std::string name, M C::*member, std::vector<std::pair<std::string, int64_t>> names) {
  using V = typename detail::FieldValue<M>::type;
  static_assert(std::is_enum_v<V> || std::is_integral_v<V>);
  TemplateField f = Field(std::move(name), member);
  f.codec = codecs::Enum(sizeof(V), std::move(names));
  return f;
}

}  // namespace engine
