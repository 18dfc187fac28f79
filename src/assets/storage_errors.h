#pragma once
// Write errors that mean the device's storage refused the bytes (no space, a
// quota, the file-size limit, a read-only folder): the update stops and asks
// the player to free storage instead of trying again against the same wall.
#include <cerrno>

namespace vesk {

inline bool IsStorageRefusal(int errnum) {
  return errnum == ENOSPC || errnum == EDQUOT || errnum == EFBIG || errnum == EROFS;
}

}  // namespace vesk
