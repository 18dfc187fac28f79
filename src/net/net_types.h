#pragma once
// Small shared types of the game protocol.
#include <cstdint>
#include <vector>

using Bytes = std::vector<uint8_t>;

enum class NetworkType { Http = 0, Socket = 1 };
enum class ResponseContentType { Stream = 0, Json = 1 };
