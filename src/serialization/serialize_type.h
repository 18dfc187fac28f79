#pragma once
#include <cstdint>

// Mode of an archive and of its stream. Read mode counts as loading.
enum class SerializeType : int32_t { read = 0, write = 1, append = 2 };

// Origins of CSerialzieStream::Seek, as in the platform's generic streams.
enum class SeekOrigin : int32_t { Begin = 0, Current = 1, End = 2 };
