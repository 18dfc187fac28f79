// ParamSet: the login settings component scripts read.
#include "lua/class_builder.h"
#include "net/login/param_set.h"
#include "net/net_lua_parts.h"

namespace netlua {

void RegisterLoginClasses(lua::State& state) {
  lua::ClassBuilder<ParamSet>(state, "ParamSet")
      .Function("Add", &ParamSet::Add)
      .Function("ContainKey", &ParamSet::ContainKey)
      .Function("Get", &ParamSet::Get)
      .Variable("Keys", &ParamSet::Keys)
      .Variable("Values", &ParamSet::Values);
}

}  // namespace netlua
