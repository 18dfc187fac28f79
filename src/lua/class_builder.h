#pragma once
// Registering C++ classes, static libraries and enums into a Lua state.
//
//   lua::ClassBuilder<NetWriter>(state, "NetWriter")
//       .Constructor<>()                             // NetWriter.New()
//       .Function("WriteInt32", &NetWriter::WriteInt32)   // w:WriteInt32(k, v)
//       .Function("Version", &NetWriter::Version)         // static: NetWriter.Version()
//       .Property("MsgId", &NetWriter::MsgId)             // read-only
//       .Variable("IsSocket", &NetWriter::isSocket);      // writable field
//
// A path with dots registers into nested tables ("vesk.Assets",
// "HudTitleAttribute.Effect"). Every registration is recorded in the state's
// Registry for the documentation.
//
// The whole surface is registered at every start, so a registration does as
// little as it can: its name is copied once into the state's store (the
// function's error messages and the record point at it), callables with
// nothing to destroy live in that store too, and the texts of the
// documentation are made only when it is read.
#include <lua.hpp>

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>

#include "lua/call.h"
#include "lua/function_ref.h"
#include "lua/registry.h"
#include "lua/stack.h"
#include "lua/state.h"
#include "util/log_utils.h"

namespace lua {

// How scripts see a field's value: the field itself, unless its type wraps
// the value (a wrapper specialises this; see watched_property.h).
template <class M>
struct FieldValue {
  using Type = M;
  static const M& Read(const M& field) { return field; }
};

namespace detail {

// Pushes the table at the dotted path below the globals, creating missing tables.
void PushTablePath(lua_State* L, std::string_view path);
// A static library's table (with variable support); made once per path.
ClassInfo* TableInfo(lua_State* L, const std::string& path);
// A class's tables and metatables; made once per C++ type.
ClassInfo* NewClass(lua_State* L, const std::string& path, const void* tag, std::type_index type, int number);
void SetBase(lua_State* L, ClassInfo* cls, ClassInfo* base);
// Pops a function and stores it in the table of `info` under `name`.
void SetFunction(lua_State* L, ClassInfo* info, const char* name);
// Pops a getter (and below it a setter, when hasSetter) into the tables.
void SetProperty(lua_State* L, ClassInfo* info, const char* name, bool hasSetter, bool isStatic);
// Pushes a function returning its one argument after checking it is a
// function; its errors name it "table.name".
void PushDelegateConstructor(lua_State* L, const char* table, const char* name);
void NewEnum(lua_State* L, const std::string& path);
void SetEnumValue(lua_State* L, const std::string& path, std::string_view name, lua_Number value);

template <class T>
std::string TypeText(lua_State* L) {
  if constexpr (std::is_void_v<T>) {
    return "";
  } else if constexpr (requires { Stack<std::remove_cvref_t<T>>::Name(L); }) {
    return Stack<std::remove_cvref_t<T>>::Name(L);
  } else {
    return "...";  // several results
  }
}

template <class R, class Args>
struct Signature;
template <class R, class... A>
struct Signature<R, ArgList<A...>> {
  static std::string Text(lua_State* L) {
    std::string s = "(";
    bool first = true;
    ((s += (first ? "" : ", ") + TypeText<A>(L), first = false), ...);
    s += ")";
    if constexpr (!std::is_void_v<R>) s += " -> " + TypeText<R>(L);
    return s;
  }
  static constexpr int kMin = RequiredCount<A...>();
  static constexpr int kMax = static_cast<int>(sizeof...(A));
};

}  // namespace detail

// Functions and variables of a table; the base of every builder.
template <class Self>
class TableBuilder {
 public:
  // A static function: `Table.name(...)`.
  template <class F>
  Self& StaticFunction(std::string_view name, F fn) {
    using Tr = Callable<F>;
    const char* member = Keep(name);
    PushRegisteredFunction(L_, table_, member, std::move(fn));
    detail::SetFunction(L_, info_, member);
    RecordFunction<typename Tr::Ret, typename Tr::Args>(member, MemberKind::StaticFunction);
    return self();
  }
  // A lua_CFunction taking its arguments as they come; it checks them itself.
  Self& RawFunction(std::string_view name, lua_CFunction fn, std::string_view signature) {
    const char* member = Keep(name);
    lua_pushcfunction(L_, fn);
    detail::SetFunction(L_, info_, member);
    Record(member, MemberKind::StaticFunction, -1, -1, nullptr, Keep(signature));
    return self();
  }
  // A variable of the table backed by a C++ variable; const makes it read-only.
  template <class V>
  Self& StaticVariable(std::string_view name, V* ptr) {
    using U = std::remove_const_t<V>;
    if constexpr (std::is_const_v<V>) {
      return StaticProperty(name, [ptr]() -> U { return *ptr; });
    } else {
      return StaticProperty(name, [ptr]() -> U { return *ptr; }, [ptr](U v) { *ptr = std::move(v); });
    }
  }
  template <class V>
  Self& Constant(std::string_view name, V value) {
    return StaticProperty(name, [value]() -> V { return value; });
  }
  template <class G>
  Self& StaticProperty(std::string_view name, G getter) {
    const char* member = Keep(name);
    PushStaticGetter(member, std::move(getter));
    detail::SetProperty(L_, info_, member, false, true);
    RecordVariable<typename Callable<G>::Ret>(member, MemberKind::StaticReadOnly);
    return self();
  }
  template <class G, class S>
  Self& StaticProperty(std::string_view name, G getter, S setter) {
    const char* member = Keep(name);
    PushRegisteredFunction(L_, table_, member, std::move(setter));
    PushStaticGetter(member, std::move(getter));
    detail::SetProperty(L_, info_, member, true, true);
    RecordVariable<typename Callable<G>::Ret>(member, MemberKind::StaticVariable);
    return self();
  }
  // `Table.name(fn)` returns fn checked as that delegate type (every Lua
  // function converts to a delegate; the name documents what is expected).
  Self& DelegateType(std::string_view name) {
    const char* member = Keep(name);
    detail::PushDelegateConstructor(L_, table_, member);
    detail::SetFunction(L_, info_, member);
    Record(member, MemberKind::DelegateType, 1, 1, nullptr, "(function) -> function");
    registry_->SetLastParams({"fn"});
    return self();
  }

  // Names the parameters of the member registered just before, for the
  // documentation: .StaticFunction("SaveString", &Save).Params({"key", "value", "file"}).
  Self& Params(std::vector<std::string> names) {
    registry_->SetLastParams(names);
    return self();
  }

  const std::string& path() const { return path_; }
  lua_State* L() const { return L_; }

 protected:
  TableBuilder(State& state, std::string path)
      : L_(state.L()), registry_(&state.registry()), path_(std::move(path)), table_(registry_->Keep(path_)) {}

  Self& self() { return static_cast<Self&>(*this); }
  // Scripts read static numbers (Time.frameCount) in their hottest loops: a
  // getter of a number is called through the FFI where it can be, so the JIT
  // compiles the read into the script's trace; its errors stay the same.
  template <class G>
  void PushStaticGetter(const char* member, G getter) {
    using Tr = Callable<G>;
    if constexpr (kNumberResult<std::remove_cvref_t<typename Tr::Ret>> && Tr::Args::kCount == 0 &&
                  std::is_trivially_destructible_v<G>) {
      void* mem = Data(L_)->store.allocate(sizeof(NumberGetterOf<G>), alignof(NumberGetterOf<G>));
      auto* g = new (mem) NumberGetterOf<G>(getter);
      g->table = table_;
      g->member = member;
      if (PushNumberGetter(L_, g)) return;
    }
    PushRegisteredFunction(L_, table_, member, std::move(getter));
  }
  // A copy of a name that lives as long as the state.
  const char* Keep(std::string_view name) const { return registry_->Keep(name); }
  void Record(const char* member, MemberKind kind, int min, int max, SignatureText typed,
              const char* fixed = nullptr, const char* base = nullptr) {
    registry_->Add({.table = table_, .member = member, .kind = kind, .minArgs = min, .maxArgs = max,
                    .typed = typed, .fixed = fixed, .base = base});
  }
  template <class R, class Args>
  void RecordFunction(const char* member, MemberKind kind) {
    using Sig = detail::Signature<R, Args>;
    Record(member, kind, Sig::kMin, Sig::kMax, &Sig::Text);
  }
  template <class V>
  void RecordVariable(const char* member, MemberKind kind) {
    Record(member, kind, 0, 0, &detail::TypeText<V>);
  }

  lua_State* L_;
  Registry* registry_;
  std::string path_;
  const char* table_;  // path_, kept: functions and records name their table with it
  ClassInfo* info_ = nullptr;
};

// A static library: a global (or nested) table of functions and variables.
class StaticLibraryBuilder : public TableBuilder<StaticLibraryBuilder> {
 public:
  StaticLibraryBuilder(State& state, std::string path);
};

template <class T>
class ClassBuilder : public TableBuilder<ClassBuilder<T>> {
  using Base = TableBuilder<ClassBuilder<T>>;
  using Base::L_;
  using Base::info_;
  using Base::table_;
  using Base::Keep;

 public:
  ClassBuilder(State& state, std::string path) : Base(state, std::move(path)) {
    if (const ClassInfo* existing = FindClass(L_, TypeTag<T>())) {
      info_ = const_cast<ClassInfo*>(existing);
      return;
    }
    info_ = detail::NewClass(L_, this->path_, TypeTag<T>(), typeid(T), TypeNumber<T>());
    if constexpr (std::is_base_of_v<engine::Object, T>) {
      info_->engineObject = true;
      info_->fromObject = [](engine::Object* o) -> void* { return static_cast<T*>(o); };
    }
    if constexpr (std::is_base_of_v<engine::AsyncOperation, T>) {
      info_->asAsync = [](void* p) -> const engine::AsyncOperation* { return static_cast<T*>(p); };
    }
    this->Record("", MemberKind::Class, 0, 0, nullptr);
  }

  // Makes the members of B (registered before) reachable from T.
  template <class B>
  ClassBuilder& BaseClass() {
    static_assert(std::is_base_of_v<B, T>);
    auto* base = const_cast<ClassInfo*>(FindClass(L_, TypeTag<B>()));
    if (!base) {
      LogUtils::LogError("lua: the base class of {0} is not registered yet", this->path_);
      return *this;
    }
    info_->toBase = [](void* p) -> void* { return static_cast<B*>(static_cast<T*>(p)); };
    detail::SetBase(L_, info_, base);
    this->Record("", MemberKind::Class, 0, 0, nullptr, nullptr, base->name.c_str());
    return *this;
  }

  // A member function pointer is an instance function (`obj:name()`);
  // anything else is static (`Class.name()`).
  template <class F>
  ClassBuilder& Function(std::string_view name, F fn) {
    if constexpr (std::is_member_function_pointer_v<F>) {
      using Tr = Callable<F>;
      const char* member = Keep(name);
      PushRegisteredMethod<T>(L_, table_, member, fn);
      detail::SetFunction(L_, info_, member);
      this->template RecordFunction<typename Tr::Ret, typename Tr::Args>(member, MemberKind::Function);
      return *this;
    } else {
      return this->StaticFunction(name, std::move(fn));
    }
  }
  // An instance function written outside the class: fn(T& self, args...).
  template <class F>
  ClassBuilder& Method(std::string_view name, F fn) {
    // A member function has no self among its arguments: nothing to drop.
    if constexpr (std::is_member_function_pointer_v<F>) {
      return Function(name, fn);
    } else {
      using Tr = Callable<F>;
      using Args = typename DropFirst<typename Tr::Args>::Type;
      const char* member = Keep(name);
      PushRegisteredMethod<T>(L_, table_, member, std::move(fn));
      detail::SetFunction(L_, info_, member);
      this->template RecordFunction<typename Tr::Ret, Args>(member, MemberKind::Function);
      return *this;
    }
  }

  // `Class.New(args...)` constructing a T that Lua owns.
  template <class... A>
  ClassBuilder& Constructor() {
    return New([](A... a) { return std::make_shared<T>(std::move(a)...); });
  }
  // `Class.New` from a factory returning std::shared_ptr<T> (or an engine T*).
  template <class F>
  ClassBuilder& New(F factory) {
    using Tr = Callable<F>;
    PushRegisteredFunction(L_, table_, "New", std::move(factory));
    detail::SetFunction(L_, info_, "New");
    this->template RecordFunction<typename Tr::Ret, typename Tr::Args>("New", MemberKind::Constructor);
    return *this;
  }

  // A field; writable unless const.
  template <class M>
  ClassBuilder& Variable(std::string_view name, M T::*field) {
    using Field = FieldValue<std::remove_const_t<M>>;
    using U = typename Field::Type;
    if constexpr (std::is_const_v<M>) {
      return ReadOnly(name, field);
    } else {
      const char* member = Keep(name);
      PushRegisteredMethod<T>(L_, table_, member, [field](T& self, U v) { self.*field = std::move(v); });
      PushRegisteredMethod<T>(L_, table_, member, [field](T& self) -> U { return Field::Read(self.*field); });
      detail::SetProperty(L_, info_, member, true, false);
      this->template RecordVariable<U>(member, MemberKind::Variable);
      return *this;
    }
  }
  template <class M>
  ClassBuilder& ReadOnly(std::string_view name, M T::*field) {
    using Field = FieldValue<std::remove_const_t<M>>;
    using U = typename Field::Type;
    const char* member = Keep(name);
    PushRegisteredMethod<T>(L_, table_, member, [field](T& self) -> U { return Field::Read(self.*field); });
    detail::SetProperty(L_, info_, member, false, false);
    this->template RecordVariable<U>(member, MemberKind::ReadOnly);
    return *this;
  }
  // A read-only property: a const member function or fn(T&) returning the value.
  template <class G>
  ClassBuilder& Property(std::string_view name, G getter) {
    const char* member = Keep(name);
    PushRegisteredMethod<T>(L_, table_, member, std::move(getter));
    detail::SetProperty(L_, info_, member, false, false);
    this->template RecordVariable<typename Callable<G>::Ret>(member, MemberKind::ReadOnly);
    return *this;
  }
  // A writable property: getter and setter (member functions or fn(T&, ...)).
  template <class G, class S>
  ClassBuilder& Property(std::string_view name, G getter, S setter) {
    const char* member = Keep(name);
    PushRegisteredMethod<T>(L_, table_, member, std::move(setter));
    PushRegisteredMethod<T>(L_, table_, member, std::move(getter));
    detail::SetProperty(L_, info_, member, true, false);
    this->template RecordVariable<typename Callable<G>::Ret>(member, MemberKind::Variable);
    return *this;
  }

  // Plain classes only: false makes Lua hold weak references, so an object
  // the shell let go reads as destroyed instead of being kept alive.
  ClassBuilder& LuaOwns(bool owns) {
    info_->luaOwns = owns;
    return *this;
  }
  // The text of __tostring (default: "<Class>: <address>").
  template <class F>
  ClassBuilder& ToString(F fn) {
    info_->toString = [fn](void* p) -> std::string { return fn(*static_cast<T*>(p)); };
    return *this;
  }
};


// An enum: read-only named numbers plus IntToEnum.
template <class E>
class EnumBuilder {
 public:
  EnumBuilder(State& state, std::string path)
      : state_(state), path_(std::move(path)), table_(state.registry().Keep(path_)) {
    detail::NewEnum(state.L(), path_);
    state.registry().Add({.table = table_, .kind = MemberKind::Enum});
    state.registry().Add({.table = table_, .member = "IntToEnum", .minArgs = 1, .maxArgs = 1,
                          .fixed = "(number) -> number"});
    state.registry().SetLastParams({"value"});
  }
  EnumBuilder& Value(std::string_view name, E value) {
    auto n = static_cast<lua_Number>(static_cast<int64_t>(value));
    detail::SetEnumValue(state_.L(), path_, name, n);
    state_.registry().Add({.table = table_, .member = state_.registry().Keep(name), .kind = MemberKind::EnumValue,
                           .enumValue = static_cast<int64_t>(value)});
    return *this;
  }

 private:
  State& state_;
  std::string path_;
  const char* table_;
};

}  // namespace lua
