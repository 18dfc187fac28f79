// libcurl's functions that the web layer and the downloader call, opened on
// the first call (see lazy_library.h). Without the library every call fails
// the way libcurl reports a failure of its own, and the load error is logged.
#define CURL_DISABLE_TYPECHECK  // the type-checking macros would rename the definitions below
#include <curl/curl.h>

#include <cstdarg>

#include "engine/lazy/lazy_library.h"

BC_LAZY_LIBRARY(engine::LazyLibrary, Curl, "libcurl.so.4")

#define BC_CURL_FORWARD(...) BC_LAZY_FORWARD(Curl, __VA_ARGS__)

BC_CURL_FORWARD(CURLcode, curl_global_init, (long flags), (flags), CURLE_FAILED_INIT)
BC_CURL_FORWARD(void, curl_global_cleanup, (void), (), void())
BC_CURL_FORWARD(CURL*, curl_easy_init, (void), (), nullptr)
BC_CURL_FORWARD(void, curl_easy_cleanup, (CURL * handle), (handle), void())
BC_CURL_FORWARD(const char*, curl_easy_strerror, (CURLcode code), (code), "libcurl is not available")
BC_CURL_FORWARD(char*, curl_easy_escape, (CURL * handle, const char* text, int length), (handle, text, length),
                nullptr)
BC_CURL_FORWARD(void, curl_free, (void* p), (p), void())
BC_CURL_FORWARD(curl_slist*, curl_slist_append, (curl_slist * list, const char* text), (list, text), nullptr)
BC_CURL_FORWARD(void, curl_slist_free_all, (curl_slist * list), (list), void())
BC_CURL_FORWARD(CURLM*, curl_multi_init, (void), (), nullptr)
BC_CURL_FORWARD(CURLMcode, curl_multi_cleanup, (CURLM * multi), (multi), CURLM_BAD_HANDLE)
BC_CURL_FORWARD(CURLMcode, curl_multi_wakeup, (CURLM * multi), (multi), CURLM_BAD_HANDLE)
BC_CURL_FORWARD(CURLMcode, curl_multi_add_handle, (CURLM * multi, CURL* easy), (multi, easy), CURLM_BAD_HANDLE)
BC_CURL_FORWARD(CURLMcode, curl_multi_remove_handle, (CURLM * multi, CURL* easy), (multi, easy), CURLM_BAD_HANDLE)
BC_CURL_FORWARD(CURLMcode, curl_multi_perform, (CURLM * multi, int* running), (multi, running), CURLM_BAD_HANDLE)
BC_CURL_FORWARD(CURLMsg*, curl_multi_info_read, (CURLM * multi, int* left), (multi, left), nullptr)
BC_CURL_FORWARD(CURLMcode, curl_multi_poll,
                (CURLM * multi, struct curl_waitfd extra[], unsigned int extraCount, int timeoutMs, int* ready),
                (multi, extra, extraCount, timeoutMs, ready), CURLM_BAD_HANDLE)

#undef BC_CURL_FORWARD

// The two variadic functions pass their last argument on with the type libcurl
// reads it as: the option's number says which (a long, a pointer, a function,
// a curl_off_t or a blob pointer).
extern "C" CURLcode curl_easy_setopt(CURL* handle, CURLoption option, ...) {
  static auto* const real = engine::LazySymbol<CURLcode(CURL*, CURLoption, ...)>(Curl(), "curl_easy_setopt");
  if (!real) return CURLE_FAILED_INIT;
  va_list arg;
  va_start(arg, option);
  CURLcode result;
  if (option < CURLOPTTYPE_OBJECTPOINT) result = real(handle, option, va_arg(arg, long));
  else if (option < CURLOPTTYPE_FUNCTIONPOINT) result = real(handle, option, va_arg(arg, void*));
  else if (option < CURLOPTTYPE_OFF_T) result = real(handle, option, va_arg(arg, void (*)()));
  else if (option < CURLOPTTYPE_BLOB) result = real(handle, option, va_arg(arg, curl_off_t));
  else result = real(handle, option, va_arg(arg, void*));
  va_end(arg);
  return result;
}

extern "C" CURLcode curl_easy_getinfo(CURL* handle, CURLINFO info, ...) {
  static auto* const real = engine::LazySymbol<CURLcode(CURL*, CURLINFO, ...)>(Curl(), "curl_easy_getinfo");
  if (!real) return CURLE_FAILED_INIT;
  va_list arg;
  va_start(arg, info);
  CURLcode result = real(handle, info, va_arg(arg, void*));  // every kind of info is written through a pointer
  va_end(arg);
  return result;
}
