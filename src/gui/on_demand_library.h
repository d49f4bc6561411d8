// A shared library that the window loads when it first calls into it, not at start
// (curl_on_demand_posix.cpp, gmime_on_demand_posix.cpp): the program defines the library's functions
// itself, and each definition forwards to the library's own, looked up once.
//
//   void* Curl() { static void* const h = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL); return h; }
//   SARVOKE_FORWARD(Curl(), CURLcode, curl_global_init, (long flags), (flags), CURLE_FAILED_INIT)
#pragma once

#include <dlfcn.h>

#include <type_traits>

namespace sarvoke::on_demand {

// The function `name` of `library` (null when the library or the name is missing).
template <typename F>
F Lookup(void* library, const char* name) {
  return library ? reinterpret_cast<F>(dlsym(library, name)) : nullptr;
}

// What a call answers without the library, where nothing better says the failure: nothing, a null
// object, a zero.
template <typename R>
R Nothing() {
  if constexpr (!std::is_void_v<R>) return R{};
}

}  // namespace sarvoke::on_demand

// `real`: the library's own function of this name, looked up once.
#define SARVOKE_REAL(library, name) \
  static const auto real = sarvoke::on_demand::Lookup<decltype(&::name)>(library, #name)

// A definition `ret name params` that calls the library's `name` with `args`, or answers `fallback`.
#define SARVOKE_FORWARD(library, ret, name, params, args, fallback) \
  ret name params {                                                 \
    SARVOKE_REAL(library, name);                                    \
    if (!real) return fallback;                                     \
    return real args;                                               \
  }
