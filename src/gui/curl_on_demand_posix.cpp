// libcurl for the window, loaded when it is first used rather than at start. With its libraries (OpenSSL,
// GnuTLS, Kerberos, LDAP, libssh2, RTMP) it was a third of what the window took to come up beyond a bare
// window of its layout, and the window first needs it on the workers that read the ticker and the board,
// after the window is up. The program is linked with these definitions instead of the library's (and
// --as-needed then leaves libcurl out of its list); each forwards to the library's own function, which is
// looked up once. Where libcurl cannot be loaded, every call fails as libcurl's would without memory, and
// the program says that the network could not be reached.
#define CURL_DISABLE_TYPECHECK  // the checking macros would take the names defined here
#include <curl/curl.h>

#include <cstdarg>

#include "gui/on_demand_library.h"

namespace {

void* Curl() {
  static void* const handle = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
  return handle;
}

// An option's value is one argument of the type its number's range says (an easy handle's options and a
// multi handle's are numbered alike).
template <typename R, typename Handle, typename Option>
R ForwardOption(R (*real)(Handle, Option, ...), Handle handle, Option option, va_list ap) {
  if (option < CURLOPTTYPE_OBJECTPOINT) return real(handle, option, va_arg(ap, long));
  if (option >= CURLOPTTYPE_OFF_T && option < CURLOPTTYPE_BLOB)
    return real(handle, option, va_arg(ap, curl_off_t));
  return real(handle, option, va_arg(ap, void*));  // objects, functions and blobs: a pointer
}

using sarvoke::on_demand::Nothing;

}  // namespace

#define SARVOKE_CURL(ret, name, params, args, fallback) \
  SARVOKE_FORWARD(Curl(), ret, name, params, args, fallback)

extern "C" {

SARVOKE_CURL(CURLcode, curl_global_init, (long flags), (flags), CURLE_FAILED_INIT)
SARVOKE_CURL(CURL*, curl_easy_init, (), (), nullptr)
SARVOKE_CURL(void, curl_easy_cleanup, (CURL * curl), (curl), Nothing<void>())
SARVOKE_CURL(CURLcode, curl_easy_perform, (CURL * curl), (curl), CURLE_FAILED_INIT)
SARVOKE_CURL(const char*, curl_easy_strerror, (CURLcode code), (code), "libcurl could not be loaded")
SARVOKE_CURL(curl_slist*, curl_slist_append, (curl_slist * list, const char* text), (list, text), nullptr)
SARVOKE_CURL(void, curl_slist_free_all, (curl_slist * list), (list), Nothing<void>())
SARVOKE_CURL(void, curl_free, (void* p), (p), Nothing<void>())
SARVOKE_CURL(CURLSH*, curl_share_init, (), (), nullptr)
SARVOKE_CURL(CURLM*, curl_multi_init, (), (), nullptr)
SARVOKE_CURL(CURLMcode, curl_multi_cleanup, (CURLM * multi), (multi), CURLM_BAD_HANDLE)
SARVOKE_CURL(CURLMcode, curl_multi_add_handle, (CURLM * multi, CURL* curl), (multi, curl), CURLM_BAD_HANDLE)
SARVOKE_CURL(CURLMcode, curl_multi_remove_handle, (CURLM * multi, CURL* curl), (multi, curl),
             CURLM_BAD_HANDLE)
SARVOKE_CURL(CURLMcode, curl_multi_perform, (CURLM * multi, int* running), (multi, running), CURLM_BAD_HANDLE)
SARVOKE_CURL(CURLMcode, curl_multi_poll,
             (CURLM * multi, curl_waitfd extra[], unsigned int count, int timeoutMs, int* ready),
             (multi, extra, count, timeoutMs, ready), CURLM_BAD_HANDLE)
SARVOKE_CURL(CURLMsg*, curl_multi_info_read, (CURLM * multi, int* left), (multi, left), nullptr)
SARVOKE_CURL(CURLU*, curl_url, (), (), nullptr)
SARVOKE_CURL(void, curl_url_cleanup, (CURLU * url), (url), Nothing<void>())
SARVOKE_CURL(CURLUcode, curl_url_get, (CURLU * url, CURLUPart part, char** out, unsigned int flags),
             (url, part, out, flags), CURLUE_OUT_OF_MEMORY)
SARVOKE_CURL(CURLUcode, curl_url_set, (CURLU * url, CURLUPart part, const char* text, unsigned int flags),
             (url, part, text, flags), CURLUE_OUT_OF_MEMORY)

CURLcode curl_easy_setopt(CURL* curl, CURLoption option, ...) {
  SARVOKE_REAL(Curl(), curl_easy_setopt);
  if (!real) return CURLE_FAILED_INIT;
  va_list ap;
  va_start(ap, option);
  const CURLcode r = ForwardOption(real, curl, option, ap);
  va_end(ap);
  return r;
}

CURLMcode curl_multi_setopt(CURLM* multi, CURLMoption option, ...) {
  SARVOKE_REAL(Curl(), curl_multi_setopt);
  if (!real) return CURLM_BAD_HANDLE;
  va_list ap;
  va_start(ap, option);
  const CURLMcode r = ForwardOption(real, multi, option, ap);
  va_end(ap);
  return r;
}

// Every item's value is written through a pointer.
CURLcode curl_easy_getinfo(CURL* curl, CURLINFO info, ...) {
  SARVOKE_REAL(Curl(), curl_easy_getinfo);
  if (!real) return CURLE_FAILED_INIT;
  va_list ap;
  va_start(ap, info);
  const CURLcode r = real(curl, info, va_arg(ap, void*));
  va_end(ap);
  return r;
}

CURLSHcode curl_share_setopt(CURLSH* share, CURLSHoption option, ...) {
  SARVOKE_REAL(Curl(), curl_share_setopt);
  if (!real) return CURLSHE_NOMEM;
  va_list ap;
  va_start(ap, option);
  CURLSHcode r;
  if (option == CURLSHOPT_SHARE || option == CURLSHOPT_UNSHARE)
    r = real(share, option, va_arg(ap, int));  // a curl_lock_data
  else
    r = real(share, option, va_arg(ap, void*));  // the lock functions, the user's data
  va_end(ap);
  return r;
}

}  // extern "C"
