#pragma once
// The file side shared by the binary and the text archive.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "serialization/serialize_type.h"

namespace serialization_detail {

// The whole file, or nothing when it cannot be read.
std::optional<std::vector<uint8_t>> ReadWholeFile(const std::string& path);

// Writes the archive's pending bytes to its file. The first flush in write
// mode marks the file created and recreates it, even with nothing to write;
// every other flush appends and does nothing for zero bytes. Returns true
// when the bytes reached the file, so the caller may discard them; failures
// are swallowed (a failed creation is not retried, since `created` is set
// first).
bool FlushArchiveToFile(const std::string& path, SerializeType mode, bool& created,
                        const uint8_t* data, int32_t count);

}  // namespace serialization_detail
