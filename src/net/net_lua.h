#pragma once
// The network classes the scripts see: client, socket, packages, reader,
// writer and the HTTP, cipher, compression and address helpers.
namespace lua {
class State;
}

void RegisterNetClasses(lua::State& state);
