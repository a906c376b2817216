#pragma once
// The cancel flag that device operations watch.
#include <atomic>
#include <cstddef>

// The cancel flag that the user's Cancel sets; null where nobody cancels. A
// transfer thread's flag is an atomic that the interface thread writes; a
// plain flag serves callers that cancel from the same thread.
class TCancela {
 public:
  TCancela(std::nullptr_t = nullptr) {}
  TCancela(const volatile bool* flag) : plano_(flag) {}
  TCancela(const std::atomic<bool>* flag) : atomico_(flag) {}
  explicit operator bool() const { return plano_ || atomico_; }
  bool operator*() const { return atomico_ ? atomico_->load() : (plano_ && *plano_); }
  bool operator==(std::nullptr_t) const { return !plano_ && !atomico_; }

 private:
  const volatile bool* plano_ = nullptr;
  const std::atomic<bool>* atomico_ = nullptr;
};
