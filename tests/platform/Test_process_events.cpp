/*
 * Checks that Process_Events delivers posted messages while it waits, and that an installed loop
 * hook takes over on the main thread alone.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "Plat_messages.h"

namespace {

using namespace std::chrono_literals;

struct Cuenta : plat::Receiver {
  std::atomic<int> n{0};
  void Receive(plat::Message&) override { ++n; }
};

TEST(ProcessEvents, DeliversWhatIsPostedWhileWaiting) {
  Cuenta c;
  plat::Handle h = plat::Register_Receiver(&c);
  plat::Post_Message(h, 1);
  auto t0 = std::chrono::steady_clock::now();
  std::thread t([h] {
    std::this_thread::sleep_for(30ms);
    plat::Post_Message(h, 2);
  });
  // Without an event loop it wakes as soon as something is posted.
  while (c.n < 2 && std::chrono::steady_clock::now() - t0 < 5s) plat::Process_Events(2s);
  t.join();
  EXPECT_EQ(c.n.load(), 2);
  // The second post comes after about 30 ms. Ending well below the 2 s wait shows that the post
  // woke it, not the timeout.
  EXPECT_LT(std::chrono::steady_clock::now() - t0, 1500ms);
  plat::Unregister_Receiver(h);
}

TEST(ProcessEvents, UsesTheInstalledLoopOnTheMainThreadOnly) {
  std::atomic<int> vueltas{0};
  plat::Set_Event_Loop_Hook([&](std::chrono::milliseconds ms) {
    EXPECT_EQ(ms, 5ms);
    ++vueltas;
  });
  plat::Process_Events(5ms);
  // The hook must not run for this call, so the count stays at the 1 left by the main thread.
  std::thread t([] { plat::Process_Events(5ms); });
  t.join();
  plat::Set_Event_Loop_Hook(nullptr);
  EXPECT_EQ(vueltas.load(), 1);
}

}  // namespace
