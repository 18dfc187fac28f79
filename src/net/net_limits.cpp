/*
 * Reads the network bounds from AppSettings, each time a function is called, and falls back to
 * built-in defaults. SocketSettingsFromDeployment uses the default members of SocketSettings as
 * those fallbacks.
 */
#include "net/net_limits.h"

#include "app/app_settings.h"
#include "net/zlib_gzip.h"

namespace net_limits {
namespace {

// A positive setting, else the default: a typo must not switch a bound off.
template <class T>
T Positive(const char* key, T def) {
  // A missing setting reads as 0 and so takes the same path as a zero or negative one.
  int value = AppSettings::GetInt(key, 0);
  return value > 0 ? T(value) : def;
}

}  // namespace

uint64_t HttpBodyLimit() { return Positive("MaxHttpBodyBytes", kDefaultMaxHttpBody); }

SocketSettings SocketSettingsFromDeployment() {
  SocketSettings s;
  s.maxFrameLength = Positive("SocketMaxFrameBytes", s.maxFrameLength);
  // Taken from the gzip code rather than read here, so sockets follow the limit it reports.
  s.maxInflatedLength = net_gzip::InflateLimit();
  s.maxQueuedPackages = Positive("SocketMaxQueuedPackages", s.maxQueuedPackages);
  s.maxQueuedBytes = Positive("SocketMaxQueuedBytes", s.maxQueuedBytes);
  s.partialFrameTimeOutMs = Positive("SocketPartialFrameTimeoutMs", s.partialFrameTimeOutMs);
  s.idleTimeOutMs = Positive("SocketIdleTimeoutMs", s.idleTimeOutMs);
  return s;
}

}  // namespace net_limits
