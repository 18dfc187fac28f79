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
#include <lua.hpp>

#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>

#include "lua/call.h"
#include "lua/function_ref.h"
#include "lua/registry.h"
#include "lua/stack.h"
#include "lua/state.h"
#include "util/log_utils.h"

namespace lua {
namespace detail {

// Pushes the table at the dotted path below the globals, creating missing tables.
void PushTablePath(lua_State* L, const std::string& path);
// A static library's table (with variable support); made once per path.
ClassInfo* TableInfo(lua_State* L, const std::string& path);
// A class's tables and metatables; made once per C++ type.
ClassInfo* NewClass(lua_State* L, const std::string& path, const void* tag, std::type_index type, int number);
void SetBase(lua_State* L, ClassInfo* cls, ClassInfo* base);
// Pops a function and stores it in the table of `info` under `name`.
void SetFunction(lua_State* L, ClassInfo* info, const std::string& name);
// Pops a getter (and below it a setter, when hasSetter) into the tables.
void SetProperty(lua_State* L, ClassInfo* info, const std::string& name, bool hasSetter, bool isStatic);
// Pushes a function returning its one argument after checking it is a function.
void PushDelegateConstructor(lua_State* L, const std::string& qualifiedName);
void NewEnum(lua_State* L, const std::string& path);
void SetEnumValue(lua_State* L, const std::string& path, const std::string& name, lua_Number value);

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
  Self& StaticFunction(const std::string& name, F fn) {
    using Tr = Callable<F>;
    PushFunction(L_, Qualified(name), std::move(fn));
    detail::SetFunction(L_, info_, name);
    RecordFunction<typename Tr::Ret, typename Tr::Args>(name, MemberKind::StaticFunction);
    return self();
  }
  // A lua_CFunction taking its arguments as they come; it checks them itself.
  Self& RawFunction(const std::string& name, lua_CFunction fn, std::string signature) {
    lua_pushcfunction(L_, fn);
    detail::SetFunction(L_, info_, name);
    Record(name, MemberKind::StaticFunction, [signature] { return signature; }, -1, -1);
    return self();
  }
  // A variable of the table backed by a C++ variable; const makes it read-only.
  template <class V>
  Self& StaticVariable(const std::string& name, V* ptr) {
    using U = std::remove_const_t<V>;
    if constexpr (std::is_const_v<V>) {
      return StaticProperty(name, [ptr]() -> U { return *ptr; });
    } else {
      return StaticProperty(name, [ptr]() -> U { return *ptr; }, [ptr](U v) { *ptr = std::move(v); });
    }
  }
  template <class V>
  Self& Constant(const std::string& name, V value) {
    return StaticProperty(name, [value]() -> V { return value; });
  }
  template <class G>
  Self& StaticProperty(const std::string& name, G getter) {
    PushFunction(L_, Qualified(name), std::move(getter));
    detail::SetProperty(L_, info_, name, false, true);
    RecordVariable<typename Callable<G>::Ret>(name, MemberKind::StaticReadOnly);
    return self();
  }
  template <class G, class S>
  Self& StaticProperty(const std::string& name, G getter, S setter) {
    PushFunction(L_, Qualified(name), std::move(setter));
    PushFunction(L_, Qualified(name), std::move(getter));
    detail::SetProperty(L_, info_, name, true, true);
    RecordVariable<typename Callable<G>::Ret>(name, MemberKind::StaticVariable);
    return self();
  }
  // `Table.name(fn)` returns fn checked as that delegate type (every Lua
  // function converts to a delegate; the name documents what is expected).
  Self& DelegateType(const std::string& name) {
    detail::PushDelegateConstructor(L_, Qualified(name));
    detail::SetFunction(L_, info_, name);
    Record(name, MemberKind::DelegateType, [] { return std::string("(function) -> function"); }, 1, 1);
    registry_->SetLastParams({"fn"});
    return self();
  }

  // Names the parameters of the member registered just before, for the
  // documentation: .StaticFunction("SaveString", &Save).Params({"key", "value", "file"}).
  Self& Params(std::vector<std::string> names) {
    registry_->SetLastParams(std::move(names));
    return self();
  }

  const std::string& path() const { return path_; }
  lua_State* L() const { return L_; }

 protected:
  TableBuilder(State& state, std::string path) : L_(state.L()), registry_(&state.registry()), path_(std::move(path)) {}

  Self& self() { return static_cast<Self&>(*this); }
  std::string Qualified(const std::string& name) const { return path_ + "." + name; }
  void Record(const std::string& member, MemberKind kind, std::function<std::string()> sig, int min, int max,
              std::string base = {}) {
    registry_->Add(Entry{path_, member, kind, std::move(sig), min, max, std::move(base), {}});
  }
  template <class R, class Args>
  void RecordFunction(const std::string& name, MemberKind kind) {
    lua_State* L = L_;
    using Sig = detail::Signature<R, Args>;
    Record(name, kind, [L] { return Sig::Text(L); }, Sig::kMin, Sig::kMax);
  }
  template <class V>
  void RecordVariable(const std::string& name, MemberKind kind) {
    lua_State* L = L_;
    Record(name, kind, [L] { return detail::TypeText<V>(L); }, 0, 0);
  }

  lua_State* L_;
  Registry* registry_;
  std::string path_;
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
  using Base::Qualified;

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
    this->Record("", MemberKind::Class, nullptr, 0, 0);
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
    this->registry_->Add(Entry{this->path_, "", MemberKind::Class, nullptr, 0, 0, base->name, {}});
    return *this;
  }

  // A member function pointer is an instance function (`obj:name()`);
  // anything else is static (`Class.name()`).
  template <class F>
  ClassBuilder& Function(const std::string& name, F fn) {
    if constexpr (std::is_member_function_pointer_v<F>) {
      using Tr = Callable<F>;
      PushMethod<T>(L_, Qualified(name), fn);
      detail::SetFunction(L_, info_, name);
      this->template RecordFunction<typename Tr::Ret, typename Tr::Args>(name, MemberKind::Function);
      return *this;
    } else {
      return this->StaticFunction(name, std::move(fn));
    }
  }
  // An instance function written outside the class: fn(T& self, args...).
  template <class F>
  ClassBuilder& Method(const std::string& name, F fn) {
    // A member function has no self among its arguments: nothing to drop.
    if constexpr (std::is_member_function_pointer_v<F>) {
      return Function(name, fn);
    } else {
      using Tr = Callable<F>;
      using Args = typename DropFirst<typename Tr::Args>::Type;
      PushMethod<T>(L_, Qualified(name), std::move(fn));
      detail::SetFunction(L_, info_, name);
      this->template RecordFunction<typename Tr::Ret, Args>(name, MemberKind::Function);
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
    PushFunction(L_, Qualified("New"), std::move(factory));
    detail::SetFunction(L_, info_, "New");
    this->template RecordFunction<typename Tr::Ret, typename Tr::Args>("New", MemberKind::Constructor);
    return *this;
  }

  // A field; writable unless const.
  template <class M>
  ClassBuilder& Variable(const std::string& name, M T::*field) {
    using U = std::remove_const_t<M>;
    if constexpr (std::is_const_v<M>) {
      return ReadOnly(name, field);
    } else {
      PushMethod<T>(L_, Qualified(name), [field](T& self, U v) { self.*field = std::move(v); });
      PushMethod<T>(L_, Qualified(name), [field](T& self) -> U { return self.*field; });
      detail::SetProperty(L_, info_, name, true, false);
      this->template RecordVariable<U>(name, MemberKind::Variable);
      return *this;
    }
  }
  template <class M>
  ClassBuilder& ReadOnly(const std::string& name, M T::*field) {
    using U = std::remove_const_t<M>;
    PushMethod<T>(L_, Qualified(name), [field](T& self) -> U { return self.*field; });
    detail::SetProperty(L_, info_, name, false, false);
    this->template RecordVariable<U>(name, MemberKind::ReadOnly);
    return *this;
  }
  // A read-only property: a const member function or fn(T&) returning the value.
  template <class G>
  ClassBuilder& Property(const std::string& name, G getter) {
    PushAccessor(name, std::move(getter));
    detail::SetProperty(L_, info_, name, false, false);
    this->template RecordVariable<typename Callable<G>::Ret>(name, MemberKind::ReadOnly);
    return *this;
  }
  // A writable property: getter and setter (member functions or fn(T&, ...)).
  template <class G, class S>
  ClassBuilder& Property(const std::string& name, G getter, S setter) {
    PushAccessor(name, std::move(setter));
    PushAccessor(name, std::move(getter));
    detail::SetProperty(L_, info_, name, true, false);
    this->template RecordVariable<typename Callable<G>::Ret>(name, MemberKind::Variable);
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

 private:
  template <class F>
  void PushAccessor(const std::string& name, F fn) {
    PushMethod<T>(L_, Qualified(name), std::move(fn));
  }
};


// An enum: read-only named numbers plus IntToEnum.
template <class E>
class EnumBuilder {
 public:
  EnumBuilder(State& state, std::string path) : state_(state), path_(std::move(path)) {
    detail::NewEnum(state.L(), path_);
    state.registry().Add(Entry{path_, "", MemberKind::Enum, nullptr, 0, 0, {}, {}});
    state.registry().Add(Entry{path_, "IntToEnum", MemberKind::StaticFunction,
                               [] { return std::string("(number) -> number"); }, 1, 1, {}, {"value"}});
  }
  EnumBuilder& Value(const std::string& name, E value) {
    auto n = static_cast<lua_Number>(static_cast<int64_t>(value));
    detail::SetEnumValue(state_.L(), path_, name, n);
    std::string text = std::to_string(static_cast<int64_t>(value));
    state_.registry().Add(Entry{path_, name, MemberKind::EnumValue, [text] { return "= " + text; }, 0, 0, {}, {}});
    return *this;
  }

 private:
  State& state_;
  std::string path_;
};

}  // namespace lua
