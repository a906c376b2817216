/*
 * Wraps dlopen, dlsym and dlclose so that an object owns at most one library handle, closed on
 * Unload, destruction, a new Load or move assignment.
 */
#include "Plat_dynlib.h"

#include <dlfcn.h>

#include <utility>

namespace plat {

Dynamic_Library::~Dynamic_Library() { Unload(); }

Dynamic_Library::Dynamic_Library(Dynamic_Library&& o) noexcept
    : handle_(std::exchange(o.handle_, nullptr)), error_(std::move(o.error_)) {}

Dynamic_Library& Dynamic_Library::operator=(Dynamic_Library&& o) noexcept {
  if (this != &o) {
    // The library held so far is closed first, or its handle would be lost.
    Unload();
    handle_ = std::exchange(o.handle_, nullptr);
    error_ = std::move(o.error_);
  }
  return *this;
}

bool Dynamic_Library::Load(const std::string& path) {
  Unload();
  error_.clear();
  handle_ = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle_) {
    const char* e = ::dlerror();
    error_ = e ? e : "cannot load " + path;
    return false;
  }
  return true;
}

void* Dynamic_Library::Symbol(const std::string& name) {
  if (!handle_) {
    error_ = "library not loaded";
    return nullptr;
  }
  ::dlerror();
  // The call above clears older errors, so a message read below belongs to this lookup.
  void* p = ::dlsym(handle_, name.c_str());
  if (!p) {
    const char* e = ::dlerror();
    error_ = e ? e : "symbol not found: " + name;
  }
  return p;
}

void Dynamic_Library::Unload() {
  if (handle_) ::dlclose(handle_);
  handle_ = nullptr;
}

}  // namespace plat
