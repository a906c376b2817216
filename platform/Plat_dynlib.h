#pragma once
// Shared objects loaded at run time (plug-ins and side libraries).
#include <string>

namespace plat {

class Dynamic_Library {
 public:
  Dynamic_Library() = default;
  ~Dynamic_Library();
  Dynamic_Library(const Dynamic_Library&) = delete;
  Dynamic_Library& operator=(const Dynamic_Library&) = delete;
  Dynamic_Library(Dynamic_Library&& o) noexcept;
  Dynamic_Library& operator=(Dynamic_Library&& o) noexcept;

  // Loads by path (a bare name is searched as dlopen does). On failure returns
  // false and keeps the loader's reason in Error().
  bool Load(const std::string& path);
  bool Loaded() const { return handle_ != nullptr; }
  // nullptr when missing (Error() says why).
  void* Symbol(const std::string& name);
  template <class F>
  F Function(const std::string& name) { return reinterpret_cast<F>(Symbol(name)); }
  void Unload();
  const std::string& Error() const { return error_; }

 private:
  void* handle_ = nullptr;
  std::string error_;
};

}  // namespace plat
