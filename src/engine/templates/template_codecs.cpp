// The codecs of template field values.
#include <cmath>
#include <cstring>
#include <limits>

#include "engine/log.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/rect.h"
#include "engine/templates/animation_curve.h"
#include "engine/templates/template_json.h"

namespace engine {

// Gives the JSON as one line for log messages, at most 40 bytes: longer text keeps its first 37
// and gets three dots. The replace handler substitutes invalid UTF-8, where the default one would
// throw in the middle of reporting an error.
std::string Describe(const Json& j) {
  std::string text = j.dump(-1, ' ', false, Json::error_handler_t::replace);
  if (text.size() > 40) text = text.substr(0, 37) + "...";
  return text;
}

namespace {

// All elements are checked before the first is written, so [1, "x", 3] leaves out untouched, as
// the codec interface promises. out must point at n floats in a row; the vector, quaternion,
// colour and rectangle codecs pass the address of their first member and so depend on the member
// order.
bool ReadFloats(const Json& j, float* out, size_t n) {
  if (!j.is_array() || j.size() != n) return false;
  for (size_t i = 0; i < n; ++i)
    if (!j[i].is_number()) return false;
  for (size_t i = 0; i < n; ++i) out[i] = j[i].get<float>();
  return true;
}

Json WriteFloats(const float* v, size_t n) {
  Json a = Json::array();
  for (size_t i = 0; i < n; ++i) a.push_back(v[i]);
  return a;
}

// "#rrggbb" or "#rrggbbaa".
bool ParseHex(const Json& j, uint8_t rgba[4]) {
  if (!j.is_string()) return false;
  const std::string& s = j.get_ref<const std::string&>();
  if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return false;
  // Six digits leave alpha at 255; eight digits overwrite it in the last round.
  rgba[3] = 255;
  // Each round turns two digits into one byte: in "#ff8000", i = 1, 3 and 5 give 255, 128 and 0. A
  // bad digit can return after earlier bytes were stored, so callers pass a scratch array and not
  // the real colour.
  for (size_t i = 1; i < s.size(); i += 2) {
    unsigned v = 0;
    for (size_t k = i; k < i + 2; ++k) {
      char c = s[k];
      int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
      if (d < 0) return false;
      v = v * 16 + static_cast<unsigned>(d);
    }
    rgba[(i - 1) / 2] = static_cast<uint8_t>(v);
  }
  return true;
}

// Adapts two plain functions to the codec interface for values that need no context. T must be the
// exact type behind the void pointer, since the casts are unchecked. The read function must leave
// its target alone when it returns false, because nothing here restores it.
template <class T, class R, class W>
class SimpleCodec final : public ValueCodec {
 public:
  SimpleCodec(std::string expected, R read, W write) : expected_(std::move(expected)), read_(read), write_(write) {}
  std::string expected() const override { return expected_; }
  bool Read(const TemplateValue& in, void* out, TemplateReadContext&) const override {
    return read_(in.in(), *static_cast<T*>(out));
  }
  void Write(const void* in, TemplateValue& out, TemplateWriteContext&) const override {
    out.out() = write_(*static_cast<const T*>(in));
  }

 private:
  std::string expected_;
  R read_;
  W write_;
};

template <class T, class R, class W>
CodecPtr Make(std::string expected, R read, W write) {
  return std::make_shared<SimpleCodec<T, R, W>>(std::move(expected), read, write);
}

// Handles integers of up to eight bytes through one int64_t: Read brings the JSON to that form,
// Store checks the range and copies the low bytes, and Load widens them again. EnumCodec reuses
// all three.
class IntegerCodec final : public ValueCodec {
 public:
  IntegerCodec(size_t size, bool isSigned) : size_(size), signed_(isSigned) {}
  std::string expected() const override { return "a whole number that fits " + std::to_string(size_ * 8) + " bits"; }
  bool Read(const TemplateValue& in, void* out, TemplateReadContext&) const override {
    const Json& j = in.in();
    int64_t v = 0;
    if (j.is_number_integer()) {
      // An unsigned JSON number above 9223372036854775807 does not fit the int64_t used in
      // between, so it is refused, for unsigned 64-bit fields too.
      if (j.is_number_unsigned() && j.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
        return false;
      v = j.get<int64_t>();
    } else if (j.is_number_float()) {
      double d = j.get<double>();
      // Whole values written as floats pass, so 3.0 reads as 3 while 3.5 is refused. The bound
      // lies a little below 2^63, about 9.22e18, which keeps the cast in range.
      if (d != std::floor(d) || std::fabs(d) > 9.0e18) return false;
      v = static_cast<int64_t>(d);
    } else {
      return false;
    }
    return Store(v, out);
  }
  void Write(const void* in, TemplateValue& out, TemplateWriteContext&) const override { out.out() = Load(in); }

  bool Store(int64_t v, void* out) const {
    const int bits = static_cast<int>(size_ * 8);
    // One byte allows -128 to 127 when signed and 0 to 255 when not. Eight bytes must skip this
    // branch, since shifting by 64 is undefined; a signed field then takes any int64_t, and an
    // unsigned one only has to refuse negatives.
    if (bits < 64) {
      const int64_t lo = signed_ ? -(int64_t{1} << (bits - 1)) : 0;
      const int64_t hi = signed_ ? (int64_t{1} << (bits - 1)) - 1 : (int64_t{1} << bits) - 1;
      if (v < lo || v > hi) return false;
    } else if (!signed_ && v < 0) {
      return false;
    }
    // Little-endian hosts: the low bytes of the value are the narrower integer.
    std::memcpy(out, &v, size_);
    return true;
  }
  int64_t Load(const void* in) const {
    int64_t v = 0;
    std::memcpy(&v, in, size_);
    // Restores the sign lost by copying into a zeroed int64_t: a one-byte -1 arrives as 255, its
    // bit 7 is set, and filling the bits from 8 upwards makes it -1 again.
    if (signed_ && size_ < 8 && (v >> (size_ * 8 - 1)) & 1) v |= ~int64_t{0} << (size_ * 8);
    return v;
  }

 private:
  size_t size_;
  bool signed_;
};

// Reads a value by name or number and writes the name when there is one. With an empty name list,
// as CodecFor passes for plain enum fields, only numbers work.
class EnumCodec final : public ValueCodec {
 public:
  EnumCodec(size_t size, std::vector<std::pair<std::string, int64_t>> names) : ints_(size, true), names_(std::move(names)) {}
  std::string expected() const override {
    if (names_.empty()) return "a number";
    std::string s = "one of";
    for (const auto& [name, value] : names_) s += " \"" + name + "\"";
    return s + " or its number";
  }
  bool Read(const TemplateValue& in, void* out, TemplateReadContext& ctx) const override {
    const Json& j = in.in();
    if (j.is_string()) {
      // Names must match exactly, including case. An unmatched text is not tried as a number, so
      // "2" in quotes is refused unless it is itself a name.
      for (const auto& [name, value] : names_)
        if (name == j.get_ref<const std::string&>()) return ints_.Store(value, out);
      return false;
    }
    return ints_.Read(in, out, ctx);
  }
  void Write(const void* in, TemplateValue& out, TemplateWriteContext&) const override {
    const int64_t v = ints_.Load(in);
    // If two names share a value, the first in the list is written. A value without a name goes
    // out as its number.
    for (const auto& [name, value] : names_)
      if (value == v) {
        out.out() = name;
        return;
      }
    out.out() = v;
  }

 private:
  IntegerCodec ints_;
  std::vector<std::pair<std::string, int64_t>> names_;
};

class ListCodec final : public ValueCodec {
 public:
  ListCodec(CodecPtr element, codecs::ListOps ops) : element_(std::move(element)), ops_(ops) {}
  std::string expected() const override { return "a list of " + element_->expected(); }
  bool Read(const TemplateValue& in, void* out, TemplateReadContext& ctx) const override {
    const Json& j = in.in();
    if (!j.is_array()) return false;
    // The list gets its final size before any element is read. ReferenceCodec keeps element
    // addresses until the tree is complete, and growing the list in between could move the
    // elements and leave those addresses dangling.
    ops_.resize(out, j.size());
    for (size_t i = 0; i < j.size(); ++i) {
      ctx.fieldPath.push_back("[" + std::to_string(i) + "]");
      // A bad element is logged and keeps what resize left there, while the others are still read:
      // for a list of numbers, [1, "x", 3] gives three elements. Only a value that is no list
      // counts as a mismatch of the whole field.
      if (!element_->Read(TemplateValue(&j[i]), ops_.at(out, i), ctx)) ctx.FieldMismatch(element_->expected(), j[i]);
      ctx.fieldPath.pop_back();
    }
    return true;
  }
  void Write(const void* in, TemplateValue& out, TemplateWriteContext& ctx) const override {
    Json a = Json::array();
    void* list = const_cast<void*>(in);
    for (size_t i = 0; i < ops_.size(in); ++i) {
      Json e;
      TemplateValue v(&e);
      element_->Write(ops_.at(list, i), v, ctx);
      a.push_back(std::move(e));
    }
    out.out() = std::move(a);
  }

 private:
  CodecPtr element_;
  codecs::ListOps ops_;
};

// The fields are looked up at each use and not in the constructor. A record can thus be registered
// after the codec was made, and making a codec while the registry is still being constructed does
// not call Default.
class RecordCodec final : public ValueCodec {
 public:
  explicit RecordCodec(std::type_index type) : type_(type) {}
  std::string expected() const override { return "an object of fields"; }
  bool Read(const TemplateValue& in, void* out, TemplateReadContext& ctx) const override {
    const auto* fields = TemplateRegistry::Default().FindRecord(type_);
    if (!fields) {
      ctx.Error(std::string("has no registered record type ") + type_.name());
      return true;  // logged here, not as a mismatch
    }
    if (!in.in().is_object()) return false;
    ReadTemplateFields(*fields, in.in(), out, ctx);
    return true;
  }
  void Write(const void* in, TemplateValue& out, TemplateWriteContext& ctx) const override {
    const auto* fields = TemplateRegistry::Default().FindRecord(type_);
    out.out() = Json::object();
    if (fields) WriteTemplateFields(*fields, const_cast<void*>(in), out.out(), ctx);
  }

 private:
  std::type_index type_;
};

class ReferenceCodec final : public ValueCodec {
 public:
  explicit ReferenceCodec(codecs::RefOps ops) : ops_(ops) {}
  std::string expected() const override {
    return ops_.component ? "a component reference {\"ref\": path or \"#id\", \"component\": type or index}"
                          : "a node reference {\"ref\": path or \"#id\"}";
  }
  bool Read(const TemplateValue& in, void* out, TemplateReadContext& ctx) const override {
    const Json& j = in.in();
    if (j.is_null()) return ops_.assign(out, nullptr);
    if (!j.is_object() || !j.contains("ref") || !j["ref"].is_string()) return false;
    std::string field;
    for (const auto& p : ctx.fieldPath) field += (field.empty() || p[0] == '[' ? "" : ".") + p;
    // Returning true here means only that the shape is right. The handle's address is queued for
    // Instantiate along with the place and field, because ctx will have moved on by the time a
    // failure is logged. The storage behind out must stay where it is until then.
    ctx.refs.push_back({out, ops_, j, ctx.where, field});  // resolved once the whole tree exists
    return true;
  }
  void Write(const void* in, TemplateValue& out, TemplateWriteContext& ctx) const override {
    Object* target = ops_.get(in);
    // AssignIds has filled the map from the tree being saved, so this lookup also tells whether
    // the target belongs to it.
    auto it = target ? ctx.ids.find(target) : ctx.ids.end();
    if (it == ctx.ids.end()) {
      out.out() = nullptr;  // nothing, or something outside the saved tree
      return;
    }
    out.out() = Json{{"ref", "#" + it->second}};
  }

 private:
  codecs::RefOps ops_;
};

// Accepts the list of keys either bare or under "keys". Frames are collected in a local vector and
// the curve is replaced at the end, so one bad key rejects the whole curve and leaves the old one
// in place.
bool ReadCurve(const Json& j, AnimationCurve& out) {
  const Json* keys = &j;
  if (j.is_object()) {
    if (!j.contains("keys")) return false;
    keys = &j["keys"];
  }
  if (!keys->is_array()) return false;
  std::vector<Keyframe> frames;
  for (const Json& k : *keys) {
    Keyframe f;
    if (k.is_array()) {
      // Time and value are required and the tangents default to 0: [0.5, 2] gives time 0.5, value
      // 2 and flat tangents, while [0.5] is refused. This form takes numbers only, so a step needs
      // the object form.
      float v[4] = {0, 0, 0, 0};
      if (k.size() < 2 || k.size() > 4) return false;
      for (size_t i = 0; i < k.size(); ++i) {
        if (!k[i].is_number()) return false;
        v[i] = k[i].get<float>();
      }
      f = {v[0], v[1], v[2], v[3]};
    } else if (k.is_object()) {
      float* slots[4] = {&f.time, &f.value, &f.inTangent, &f.outTangent};
      const char* names[4] = {"time", "value", "inTangent", "outTangent"};
      for (int i = 0; i < 4; ++i) {
        if (!k.contains(names[i])) continue;
        const Json& v = k[names[i]];
        // JSON has no infinity: a step tangent is written as the text "inf" or "-inf".
        if (v.is_string() && (v == "inf" || v == "-inf"))
          *slots[i] = v == "inf" ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
        else if (v.is_number()) *slots[i] = v.get<float>();
        else return false;
      }
    } else {
      return false;
    }
    frames.push_back(f);
  }
  out = AnimationCurve(std::move(frames));
  return true;
}

Json WriteCurve(const AnimationCurve& c) {
  auto num = [](float v) -> Json {
    // Matches the texts that ReadCurve accepts. The JSON library would print an infinite float as
    // null, which ReadCurve refuses.
    if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
    return v;
  };
  Json keys = Json::array();
  for (const Keyframe& k : c.keys())
    keys.push_back({{"time", num(k.time)}, {"value", num(k.value)}, {"inTangent", num(k.inTangent)}, {"outTangent", num(k.outTangent)}});
  return Json{{"keys", keys}};
}

// Builds a fresh material and hands it over at the end, so a failure on the way leaves the field's
// old one. A name of the wrong type is passed over, while a wrong color, floats, keywords or
// renderQueue entry rejects the whole material.
bool ReadMaterial(const Json& j, std::shared_ptr<Material>& out) {
  if (j.is_null()) {
    out = nullptr;
    return true;
  }
  if (!j.is_object() || !j.contains("shader") || !j["shader"].is_string()) return false;
  auto m = std::make_shared<Material>(j["shader"].get<std::string>());
  if (j.contains("name") && j["name"].is_string()) m->name = j["name"].get<std::string>();
  if (j.contains("color")) {
    float c[4];
    uint8_t hex[4];
    // Four numbers are tried first, then hex, whose bytes are scaled to 0-1: "#ff8000" becomes 1,
    // about 0.502 and 0, with alpha 1.
    if (ReadFloats(j["color"], c, 4)) m->SetColor({c[0], c[1], c[2], c[3]});
    else if (ParseHex(j["color"], hex)) m->SetColor({hex[0] / 255.0f, hex[1] / 255.0f, hex[2] / 255.0f, hex[3] / 255.0f});
    else return false;
  }
  if (j.contains("floats")) {
    if (!j["floats"].is_object()) return false;
    for (const auto& [k, v] : j["floats"].items()) {
      if (!v.is_number()) return false;
      m->SetFloat(k, v.get<float>());
    }
  }
  if (j.contains("keywords")) {
    if (!j["keywords"].is_array()) return false;
    for (const Json& k : j["keywords"]) {
      if (!k.is_string()) return false;
      m->EnableKeyword(k.get<std::string>());
    }
  }
  if (j.contains("renderQueue")) {
    if (!j["renderQueue"].is_number_integer()) return false;
    m->renderQueue = j["renderQueue"].get<int>();
  }
  out = std::move(m);
  return true;
}

Json WriteMaterial(const std::shared_ptr<Material>& m) {
  if (!m) return nullptr;
  ColorF c = m->color();
  // Floats and keywords are not enumerable on a material; the colour and shader carry the look.
  Json out{{"shader", m->shaderName()}, {"color", {c.r, c.g, c.b, c.a}}, {"renderQueue", m->renderQueue}};
  if (!m->name.empty()) out["name"] = m->name;
  return out;
}

}  // namespace

namespace codecs {

// The codecs without parameters are function-local statics, made on first use and shared by the
// fields of their type. This also works for fields registered before main runs, and sharing is
// possible because the codecs store nothing about the value.
CodecPtr Float() {
  static CodecPtr c = Make<float>(
      "a number", [](const Json& j, float& v) { return j.is_number() ? (v = j.get<float>(), true) : false; },
      [](const float& v) { return Json(v); });
  return c;
}
CodecPtr Double() {
  static CodecPtr c = Make<double>(
      "a number", [](const Json& j, double& v) { return j.is_number() ? (v = j.get<double>(), true) : false; },
      [](const double& v) { return Json(v); });
  return c;
}
CodecPtr Bool() {
  static CodecPtr c = Make<bool>(
      "true or false", [](const Json& j, bool& v) { return j.is_boolean() ? (v = j.get<bool>(), true) : false; },
      [](const bool& v) { return Json(v); });
  return c;
}
CodecPtr Integer(size_t size, bool isSigned) { return std::make_shared<IntegerCodec>(size, isSigned); }
CodecPtr String() {
  static CodecPtr c = Make<std::string>(
      "a text", [](const Json& j, std::string& v) { return j.is_string() ? (v = j.get<std::string>(), true) : false; },
      [](const std::string& v) { return Json(v); });
  return c;
}
CodecPtr Vector2() {
  static CodecPtr c = Make<Vec2>(
      "a list of 2 numbers", [](const Json& j, Vec2& v) { return ReadFloats(j, &v.x, 2); },
      [](const Vec2& v) { return WriteFloats(&v.x, 2); });
  return c;
}
CodecPtr Vector3() {
  static CodecPtr c = Make<Vec3>(
      "a list of 3 numbers", [](const Json& j, Vec3& v) { return ReadFloats(j, &v.x, 3); },
      [](const Vec3& v) { return WriteFloats(&v.x, 3); });
  return c;
}
CodecPtr Quaternion() {
  static CodecPtr c = Make<Quat>(
      "a list of 4 numbers (x, y, z, w) or 3 Euler angles",
      [](const Json& j, Quat& q) {
        float e[3];
        // The length decides: three numbers are taken as angles, four as the raw components, which
        // are not normalised here. Saving writes four, so angles do not come back as angles.
        if (ReadFloats(j, e, 3)) return (q = Quat::Euler(e[0], e[1], e[2]), true);
        return ReadFloats(j, &q.x, 4);
      },
      [](const Quat& q) { return WriteFloats(&q.x, 4); });
  return c;
}
CodecPtr Color32() {
  static CodecPtr c = Make<Rgba32>(
      "a list of 4 numbers 0-255 or \"#rrggbb(aa)\"",
      [](const Json& j, Rgba32& v) {
        uint8_t hex[4];
        if (ParseHex(j, hex)) return (v = {hex[0], hex[1], hex[2], hex[3]}, true);
        if (!j.is_array() || j.size() != 4) return false;
        // Only whole numbers in range pass, so the conversion to uint8_t below loses nothing: 256
        // is refused, and so is 1.0, because it is stored as a float.
        for (const Json& e : j)
          if (!e.is_number_integer() || e.get<int64_t>() < 0 || e.get<int64_t>() > 255) return false;
        v = {j[0].get<uint8_t>(), j[1].get<uint8_t>(), j[2].get<uint8_t>(), j[3].get<uint8_t>()};
        return true;
      },
      [](const Rgba32& v) { return Json::array({v.r, v.g, v.b, v.a}); });
  return c;
}
CodecPtr ColorFloat() {
  static CodecPtr c = Make<ColorF>(
      "a list of 4 numbers 0-1 or \"#rrggbb(aa)\"",
      [](const Json& j, ColorF& v) {
        uint8_t hex[4];
        if (ParseHex(j, hex)) return (v = {hex[0] / 255.0f, hex[1] / 255.0f, hex[2] / 255.0f, hex[3] / 255.0f}, true);
        // The range is not enforced: a component above 1 is stored as given.
        return ReadFloats(j, &v.r, 4);
      },
      [](const ColorF& v) { return WriteFloats(&v.r, 4); });
  return c;
}
CodecPtr Rectangle() {
  static CodecPtr c = Make<Rect>(
      "a list of 4 numbers (x, y, width, height) or {x, y, width, height}",
      [](const Json& j, Rect& r) {
        if (j.is_object()) {
          // Starts from a fresh Rect and not from r: absent members do not keep the field's old
          // values, and a bad member returns before r is touched.
          Rect t;
          float* slots[4] = {&t.x, &t.y, &t.width, &t.height};
          const char* names[4] = {"x", "y", "width", "height"};
          for (int i = 0; i < 4; ++i) {
            if (!j.contains(names[i])) continue;
            if (!j[names[i]].is_number()) return false;
            *slots[i] = j[names[i]].get<float>();
          }
          r = t;
          return true;
        }
        return ReadFloats(j, &r.x, 4);
      },
      [](const Rect& r) { return WriteFloats(&r.x, 4); });
  return c;
}
CodecPtr Curve() {
  static CodecPtr c = Make<AnimationCurve>("a curve {\"keys\": [{time, value, inTangent, outTangent}, ...]}", &ReadCurve,
                                           &WriteCurve);
  return c;
}
// Names are case-sensitive on reading. Only the two built-in names can be saved; a mesh with
// another name is written as null and so loads as no mesh.
CodecPtr MeshAsset() {
  static CodecPtr c = Make<std::shared_ptr<Mesh>>(
      "a built-in mesh name (\"Cube\", \"Quad\") or null",
      [](const Json& j, std::shared_ptr<Mesh>& m) {
        if (j.is_null()) return (m = nullptr, true);
        if (j == "Cube") return (m = Mesh::CreateCube(), true);
        if (j == "Quad") return (m = Mesh::CreateQuad(), true);
        return false;
      },
      [](const std::shared_ptr<Mesh>& m) { return m && (m->name == "Cube" || m->name == "Quad") ? Json(m->name) : Json(); });
  return c;
}
CodecPtr MaterialAsset() {
  static CodecPtr c = Make<std::shared_ptr<Material>>("a material {\"shader\": name, \"color\": [...]} or null",
                                                      &ReadMaterial, &WriteMaterial);
  return c;
}
CodecPtr Enum(size_t size, std::vector<std::pair<std::string, int64_t>> names) {
  return std::make_shared<EnumCodec>(size, std::move(names));
}
CodecPtr List(CodecPtr element, ListOps ops) { return std::make_shared<ListCodec>(std::move(element), ops); }
CodecPtr Record(std::type_index type) { return std::make_shared<RecordCodec>(type); }
CodecPtr Reference(RefOps ops) { return std::make_shared<ReferenceCodec>(ops); }

}  // namespace codecs
}  // namespace engine
