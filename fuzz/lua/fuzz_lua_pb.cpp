// Fuzzes the "pb" module's decoder with arbitrary bytes against a message
// type using every field shape, and re-encodes whatever decodes.
#include <google/protobuf/descriptor.pb.h>

#include <cstdint>
#include <string>

#include "lua/native_libs.h"
#include "lua/state.h"

namespace {

namespace gp = google::protobuf;

std::string DescriptorSet() {
  gp::FileDescriptorSet set;
  gp::FileDescriptorProto* file = set.add_file();
  file->set_name("fuzz.proto");
  file->set_package("fuzz");
  file->set_syntax("proto3");
  gp::EnumDescriptorProto* e = file->add_enum_type();
  e->set_name("Kind");
  for (int i = 0; i < 3; ++i) {
    gp::EnumValueDescriptorProto* v = e->add_value();
    v->set_name("K" + std::to_string(i));
    v->set_number(i);
  }
  gp::DescriptorProto* m = file->add_message_type();
  m->set_name("Msg");
  gp::DescriptorProto* entry = m->add_nested_type();
  entry->set_name("TagsEntry");
  entry->mutable_options()->set_map_entry(true);
  using F = gp::FieldDescriptorProto;
  auto field = [](gp::DescriptorProto* d, const char* name, int number, F::Type type, F::Label label,
                  const char* typeName = nullptr) {
    F* f = d->add_field();
    f->set_name(name);
    f->set_number(number);
    f->set_type(type);
    f->set_label(label);
    if (typeName) f->set_type_name(typeName);
  };
  field(entry, "key", 1, F::TYPE_STRING, F::LABEL_OPTIONAL);
  field(entry, "value", 2, F::TYPE_SINT64, F::LABEL_OPTIONAL);
  field(m, "i", 1, F::TYPE_INT32, F::LABEL_OPTIONAL);
  field(m, "u", 2, F::TYPE_UINT64, F::LABEL_OPTIONAL);
  field(m, "d", 3, F::TYPE_DOUBLE, F::LABEL_OPTIONAL);
  field(m, "s", 4, F::TYPE_STRING, F::LABEL_OPTIONAL);
  field(m, "b", 5, F::TYPE_BYTES, F::LABEL_REPEATED);
  field(m, "k", 6, F::TYPE_ENUM, F::LABEL_REPEATED, ".fuzz.Kind");
  field(m, "child", 7, F::TYPE_MESSAGE, F::LABEL_OPTIONAL, ".fuzz.Msg");
  field(m, "children", 8, F::TYPE_MESSAGE, F::LABEL_REPEATED, ".fuzz.Msg");
  field(m, "tags", 9, F::TYPE_MESSAGE, F::LABEL_REPEATED, ".fuzz.Msg.TagsEntry");
  field(m, "flag", 10, F::TYPE_BOOL, F::LABEL_OPTIONAL);
  return set.SerializeAsString();
}

// Closed at exit, before the leak check: LeakSanitizer does not see pointers
// kept in LuaJIT's own heap, so a state left open would read as leaked.
lua::State& Script() {
  static lua::State state;
  return state;
}

void SetUp() {
  lua::State& s = Script();
  lua::OpenNativeLibs(s.L());
  std::string set = DescriptorSet();
  lua_pushlstring(s.L(), set.data(), set.size());
  lua_setglobal(s.L(), "descriptors");
  s.DoString(R"(
    assert(pb.load(descriptors))
    function RoundTrip(bytes)
      local t = pb.decode("fuzz.Msg", bytes)
      if t then
        local again = assert(pb.decode("fuzz.Msg", pb.encode("fuzz.Msg", t)))
        assert(again.i == t.i and again.s == t.s and #again.children == #t.children)
      end
    end
    -- Touch every nested type once: the factory caches a prototype per type.
    RoundTrip(pb.encode("fuzz.Msg", { child = { i = 1 }, children = { {} }, tags = { a = 1 }, k = { "K1" } }))
  )");
}

}  // namespace

// Set up before the first input, so that one-time allocations are not taken for leaks.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  SetUp();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  lua::State& s = Script();
  lua::Result r = s.CallGlobal("RoundTrip", std::string(reinterpret_cast<const char*>(data), size));
  if (!r.ok) __builtin_trap();  // a decoded message must re-encode to itself
  return 0;
}
