#pragma once

namespace vesk {

// libcurl's global set-up, once per process, before the first transfer of any thread.
void EnsureCurlGlobalInit();

}  // namespace vesk
