// libcurl for the window, loaded when it is first used rather than at start. With its libraries (OpenSSL,
// GnuTLS, Kerberos, LDAP, libssh2, RTMP) it was a third of what the window took to come up beyond a bare
// window of its layout, and the window first needs it on the workers that read the ticker and the board,
// after the window is up. The program is linked with these definitions instead of the library's (and
// --as-needed then leaves libcurl out of its list); each forwards to the library's own function, which is
// looked up once. Where libcurl cannot be loaded, every call fails as libcurl's would without memory, and
// the program says that the network could not be reached.
#define CURL_DISABLE_TYPECHECK  // the checking macros would take the names defined here
#include <curl/curl.h>
#include <dlfcn.h>

#include <cstdarg>

namespace {

void* Library() {
  static void* const handle = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
  return handle;
}

template <typename F>
F Lookup(const char* name) {
  void* library = Library();
  return library ? reinterpret_cast<F>(dlsym(library, name)) : nullptr;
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

}  // namespace

// The library's own function of this name, looked up once.
#define SARVOKE_CURL(name) static const auto real = Lookup<decltype(&::name)>(#name)

extern "C" {

CURLcode curl_global_init(long flags) {
  SARVOKE_CURL(curl_global_init);
  return real ? real(flags) : CURLE_FAILED_INIT;
}

CURL* curl_easy_init() {
  SARVOKE_CURL(curl_easy_init);
  return real ? real() : nullptr;
}

void curl_easy_cleanup(CURL* curl) {
  SARVOKE_CURL(curl_easy_cleanup);
  if (real) real(curl);
}

CURLcode curl_easy_perform(CURL* curl) {
  SARVOKE_CURL(curl_easy_perform);
  return real ? real(curl) : CURLE_FAILED_INIT;
}

const char* curl_easy_strerror(CURLcode code) {
  SARVOKE_CURL(curl_easy_strerror);
  return real ? real(code) : "libcurl could not be loaded";
}

CURLcode curl_easy_setopt(CURL* curl, CURLoption option, ...) {
  SARVOKE_CURL(curl_easy_setopt);
  if (!real) return CURLE_FAILED_INIT;
  va_list ap;
  va_start(ap, option);
  const CURLcode r = ForwardOption(real, curl, option, ap);
  va_end(ap);
  return r;
}

// Every item's value is written through a pointer.
CURLcode curl_easy_getinfo(CURL* curl, CURLINFO info, ...) {
  SARVOKE_CURL(curl_easy_getinfo);
  if (!real) return CURLE_FAILED_INIT;
  va_list ap;
  va_start(ap, info);
  const CURLcode r = real(curl, info, va_arg(ap, void*));
  va_end(ap);
  return r;
}

curl_slist* curl_slist_append(curl_slist* list, const char* text) {
  SARVOKE_CURL(curl_slist_append);
  return real ? real(list, text) : nullptr;
}

void curl_slist_free_all(curl_slist* list) {
  SARVOKE_CURL(curl_slist_free_all);
  if (real) real(list);
}

void curl_free(void* p) {
  SARVOKE_CURL(curl_free);
  if (real) real(p);
}

CURLSH* curl_share_init() {
  SARVOKE_CURL(curl_share_init);
  return real ? real() : nullptr;
}

CURLSHcode curl_share_setopt(CURLSH* share, CURLSHoption option, ...) {
  SARVOKE_CURL(curl_share_setopt);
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

CURLM* curl_multi_init() {
  SARVOKE_CURL(curl_multi_init);
  return real ? real() : nullptr;
}

CURLMcode curl_multi_cleanup(CURLM* multi) {
  SARVOKE_CURL(curl_multi_cleanup);
  return real ? real(multi) : CURLM_BAD_HANDLE;
}

CURLMcode curl_multi_add_handle(CURLM* multi, CURL* curl) {
  SARVOKE_CURL(curl_multi_add_handle);
  return real ? real(multi, curl) : CURLM_BAD_HANDLE;
}

CURLMcode curl_multi_remove_handle(CURLM* multi, CURL* curl) {
  SARVOKE_CURL(curl_multi_remove_handle);
  return real ? real(multi, curl) : CURLM_BAD_HANDLE;
}

CURLMcode curl_multi_perform(CURLM* multi, int* running) {
  SARVOKE_CURL(curl_multi_perform);
  return real ? real(multi, running) : CURLM_BAD_HANDLE;
}

CURLMcode curl_multi_poll(CURLM* multi, curl_waitfd extra[], unsigned int count, int timeoutMs, int* ready) {
  SARVOKE_CURL(curl_multi_poll);
  return real ? real(multi, extra, count, timeoutMs, ready) : CURLM_BAD_HANDLE;
}

CURLMsg* curl_multi_info_read(CURLM* multi, int* left) {
  SARVOKE_CURL(curl_multi_info_read);
  return real ? real(multi, left) : nullptr;
}

CURLMcode curl_multi_setopt(CURLM* multi, CURLMoption option, ...) {
  SARVOKE_CURL(curl_multi_setopt);
  if (!real) return CURLM_BAD_HANDLE;
  va_list ap;
  va_start(ap, option);
  const CURLMcode r = ForwardOption(real, multi, option, ap);
  va_end(ap);
  return r;
}

CURLU* curl_url() {
  SARVOKE_CURL(curl_url);
  return real ? real() : nullptr;
}

void curl_url_cleanup(CURLU* url) {
  SARVOKE_CURL(curl_url_cleanup);
  if (real) real(url);
}

CURLUcode curl_url_get(CURLU* url, CURLUPart part, char** out, unsigned int flags) {
  SARVOKE_CURL(curl_url_get);
  return real ? real(url, part, out, flags) : CURLUE_OUT_OF_MEMORY;
}

CURLUcode curl_url_set(CURLU* url, CURLUPart part, const char* text, unsigned int flags) {
  SARVOKE_CURL(curl_url_set);
  return real ? real(url, part, text, flags) : CURLUE_OUT_OF_MEMORY;
}

}  // extern "C"
