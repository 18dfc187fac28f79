#pragma once
// The pieces of RegisterNetClasses, one per file; wire classes come first so
// the client can name them.
namespace lua {
class State;
}

namespace netlua {

void RegisterWireClasses(lua::State& state);    // NetPackage, SocketPackage, NetReader, NetWriter
void RegisterClientClasses(lua::State& state);  // KorvNetClient with its enums and delegates, SocketConnect
void RegisterHelperClasses(lua::State& state);  // HttpHelper, EncryptUtils, GzipUtils, NetUtils
void RegisterLoginClasses(lua::State& state);   // ParamSet

}  // namespace netlua
