/*
 * Exercises the message queue, the dialog routing and the dynamic library wrapper through their
 * public functions. Messages posted to a receiver's handle wait until the main thread pumps them,
 * and the recorder keeps what arrives for the test to compare; a call sent from a worker thread
 * waits for the same pump. The queue, the wake hook, the dialog handler and the session-ending
 * flag are shared by the whole process, so the fixture empties the queue around its tests, and
 * tests that change the rest put it back before they end.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "Plat_dialogs.h"
#include "Plat_dynlib.h"
#include "Plat_messages.h"
#include "Plat_session_end.h"

using namespace std::chrono_literals;

namespace {

struct Recorder : plat::Receiver {
  std::vector<uint32_t> numbers;
  std::vector<std::string> texts;
  void Receive(plat::Message& m) override {
    numbers.push_back(m.number);
    // The cast gives null when the message carries no string payload, so texts can be shorter than
    // numbers: two messages, one with text, leave two numbers and one text.
    if (auto* p = m.Payload_As<plat::Value_Payload<std::string>>()) texts.push_back(p->value);
  }
};

struct Tracked : plat::Payload {
  explicit Tracked(std::atomic<int>* c) : count(c) {}
  // Counts through a pointer the test owns, so the counter must outlive every payload still
  // queued.
  ~Tracked() override { ++*count; }
  std::atomic<int>* count;
};

class Messages : public ::testing::Test {
 protected:
  // Cleared before as well as after: a message left by another test would change the exact counts
  // expected from Pump_Messages.
  void SetUp() override { plat::Clear_Messages(); }
  void TearDown() override { plat::Clear_Messages(); }
};

}  // namespace

TEST_F(Messages, DeliveredInOrderWithOwnedPayload) {
  Recorder r;
  plat::Handle h = plat::Register_Receiver(&r);
  ASSERT_NE(h, 0);
  std::string text = "heap text";
  EXPECT_TRUE(plat::Post_Message(h, 0x4542, 7, 0));
  EXPECT_TRUE(plat::Post_Message(h, 0x4720, 0, 0,
                                 std::make_unique<plat::Value_Payload<std::string>>(text)));
  // The payload holds its own copy of the text, so this change must not show in what is delivered.
  text = "sender rewrote its buffer";
  EXPECT_EQ(plat::Pump_Messages(), 2);
  EXPECT_EQ(r.numbers, (std::vector<uint32_t>{0x4542, 0x4720}));
  EXPECT_EQ(r.texts, (std::vector<std::string>{"heap text"}));
  plat::Unregister_Receiver(h);
}

TEST_F(Messages, PendingIsPerReceiverAndNumber) {
  Recorder a, b;
  plat::Handle ha = plat::Register_Receiver(&a), hb = plat::Register_Receiver(&b);
  EXPECT_FALSE(plat::Message_Pending(ha, 0x4535));
  plat::Post_Message(ha, 0x4535);
  EXPECT_TRUE(plat::Message_Pending(ha, 0x4535));
  EXPECT_FALSE(plat::Message_Pending(hb, 0x4535));
  EXPECT_FALSE(plat::Message_Pending(ha, 0x4536));
  plat::Pump_Messages();
  EXPECT_FALSE(plat::Message_Pending(ha, 0x4535));
  plat::Unregister_Receiver(ha);
  plat::Unregister_Receiver(hb);
}

TEST_F(Messages, PayloadFreedWhenReceiverGoneOrUnknown) {
  std::atomic<int> freed{0};
  Recorder r;
  plat::Handle h = plat::Register_Receiver(&r);
  plat::Post_Message(h, 1, 0, 0, std::make_unique<Tracked>(&freed));
  // Unregistering drops what is still queued for the handle and frees its payload at once; the
  // pump below then finds nothing to deliver.
  plat::Unregister_Receiver(h);
  EXPECT_EQ(freed, 1);
  EXPECT_EQ(plat::Pump_Messages(), 0);
  EXPECT_TRUE(r.numbers.empty());
  // Ownership passes with the call even when the post is refused, so the payload is destroyed all
  // the same and the count goes from 1 to 2.
  EXPECT_FALSE(plat::Post_Message(h, 1, 0, 0, std::make_unique<Tracked>(&freed)));
  EXPECT_EQ(freed, 2);
  EXPECT_FALSE(plat::Post_Message(9999999, 1));
}

TEST_F(Messages, PostedFromManyThreads) {
  Recorder r;
  plat::Handle h = plat::Register_Receiver(&r);
  std::atomic<int> wakes{0};
  // Posts come from four threads at once, hence the atomic counter.
  plat::Set_Wake_Hook([&] { ++wakes; });
  std::vector<std::thread> ts;
  for (int t = 0; t < 4; ++t)
    ts.emplace_back([h, t] {
      for (int i = 0; i < 250; ++i) plat::Post_Message(h, 100 + t, i);
    });
  for (auto& t : ts) t.join();
  // Wakes may be merged: 4 threads of 250 posts make 1000 messages, but a single wake is enough to
  // pass.
  EXPECT_GE(wakes, 1);
  EXPECT_EQ(plat::Pump_Messages(), 1000);
  EXPECT_EQ(r.numbers.size(), 1000u);
  // The hook refers to a local counter and must be gone before that leaves scope.
  plat::Set_Wake_Hook(nullptr);
  plat::Unregister_Receiver(h);
}

TEST_F(Messages, SyncCallRunsOnMainThread) {
  ASSERT_TRUE(plat::Is_Main_Thread());
  std::thread::id ran_on;
  bool result = false;
  std::thread worker([&] {
    result = plat::Call_On_Main_Thread([&] { ran_on = std::this_thread::get_id(); }, 5s);
  });
  auto until = std::chrono::steady_clock::now() + 5s;
  // The worker is blocked until this thread pumps, so joining it first would only use up its 5 s.
  // The loop ends at the first pump that handles something, or at the deadline.
  while (plat::Pump_Messages() == 0 && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(1ms);
  // Joined before result and ran_on are read: neither is atomic, and the join orders the accesses.
  worker.join();
  EXPECT_TRUE(result);
  EXPECT_EQ(ran_on, std::this_thread::get_id());
}

TEST_F(Messages, SyncCallTimesOutAndIsWithdrawn) {
  std::atomic<bool> ran{false};
  // Starts as true, so that the false expected below can only come from the call.
  bool result = true;
  std::thread worker([&] { result = plat::Call_On_Main_Thread([&] { ran = true; }, 30ms); });
  worker.join();  // nobody pumped
  EXPECT_FALSE(result);
  plat::Pump_Messages();  // the withdrawn call must not run now
  EXPECT_FALSE(ran);
}

TEST_F(Messages, SyncCallFromMainThreadRunsAtOnce) {
  int n = 0;
  // No one else could pump while this thread waits, so a queued call would time out; it has to run
  // directly, and just once.
  EXPECT_TRUE(plat::Call_On_Main_Thread([&] { ++n; }, 1ms));
  EXPECT_EQ(n, 1);
}

namespace {
// Answers from a script, first entry first, and falls back on the default answer once the script
// is used up.
struct Scripted : plat::Dialog_Handler {
  std::vector<std::string> asked;
  std::vector<int> answers;
  std::vector<std::string> events;
  int Message_Box(const std::string& text, const std::string& caption, unsigned flags) override {
    asked.push_back(caption + ": " + text);
    if (answers.empty()) return plat::Default_Answer(flags);
    int a = answers.front();
    answers.erase(answers.begin());
    return a;
  }
  void Busy_Cursor(bool on) override { events.push_back(on ? "busy" : "idle"); }
  void Wait_Show(const std::string& t, bool c) override { events.push_back("show " + t + (c ? " +cancel" : "")); }
  void Wait_Update(int p, const std::string& t) override { events.push_back(std::to_string(p) + " " + t); }
  void Wait_Hide() override { events.push_back("hide"); }
  bool Wait_Cancelled() override { return true; }
};
}  // namespace

TEST(Dialogs, RoutedToInstalledHandler) {
  auto s = std::make_shared<Scripted>();
  s->answers = {plat::IDNO};
  auto old = plat::Set_Dialog_Handler(s);
  EXPECT_EQ(plat::Message_Box("Overwrite?", "Senderix", plat::MB_YESNO), plat::IDNO);
  // The script held one answer, so this box gets the default. The caption is left out, yet the
  // handler receives "Senderix".
  EXPECT_EQ(plat::Message_Box("Done"), plat::IDOK);
  {
    plat::Busy_Cursor_Guard g1;
    // Nested guards raise the depth to 2, but the handler hears only the outermost change: one
    // "busy" and one "idle".
    plat::Busy_Cursor_Guard g2;
    EXPECT_EQ(plat::Busy_Cursor_Depth(), 2);
  }
  plat::Wait_Show("Loading", true);
  plat::Wait_Update(40, "map");
  EXPECT_TRUE(plat::Wait_Cancelled());
  plat::Wait_Hide();
  plat::Set_Dialog_Handler(old);
  EXPECT_EQ(s->asked, (std::vector<std::string>{"Senderix: Overwrite?", "Senderix: Done"}));
  EXPECT_EQ(s->events, (std::vector<std::string>{"busy", "idle", "show Loading +cancel", "40 map", "hide"}));
}

TEST(Dialogs, DefaultAnswers) {
  struct Case { unsigned flags; int answer; };
  // The default-button flag picks by position, so the third of Yes, No, Cancel gives IDCANCEL;
  // without it the first button counts. Icon bits do not alter the result.
  const Case cases[] = {
      {plat::MB_OK, plat::IDOK},
      {plat::MB_YESNO, plat::IDYES},
      {plat::MB_YESNO | plat::MB_DEFBUTTON2, plat::IDNO},
      {plat::MB_YESNOCANCEL | plat::MB_DEFBUTTON3, plat::IDCANCEL},
      {plat::MB_OKCANCEL | plat::MB_ICONQUESTION | plat::MB_DEFBUTTON2, plat::IDCANCEL},
      {plat::MB_RETRYCANCEL, plat::IDRETRY},
  };
  for (const auto& c : cases) EXPECT_EQ(plat::Default_Answer(c.flags), c.answer) << c.flags;
}

// At the session's end nobody is left to answer: no box reaches the handler
// and each answers its refusal, whatever its default button.
TEST(Dialogs, AtTheSessionEndBoxesAnswerTheirRefusalUnshown) {
  auto s = std::make_shared<Scripted>();
  // Scripted to say Yes, so a box that reached the handler would show in its answer as well as in
  // the list of questions. The answers stay unused until the flag is cleared, and the last box
  // takes one.
  s->answers = {plat::IDYES, plat::IDYES, plat::IDYES};
  auto old = plat::Set_Dialog_Handler(s);
  plat::Set_Session_Ending();
  struct Case { unsigned flags; int answer; };
  const Case cases[] = {
      {plat::MB_YESNOCANCEL, plat::IDCANCEL},
      {plat::MB_YESNO, plat::IDNO},
      {plat::MB_OKCANCEL, plat::IDCANCEL},
      {plat::MB_ABORTRETRYIGNORE, plat::IDABORT},
      {plat::MB_RETRYCANCEL, plat::IDCANCEL},
      {plat::MB_OK, plat::IDOK},
  };
  for (const auto& c : cases) EXPECT_EQ(plat::Message_Box("Save changes?", "Senderix", c.flags), c.answer) << c.flags;
  EXPECT_TRUE(s->asked.empty());
  plat::Set_Session_Ending(false);
  EXPECT_EQ(plat::Message_Box("Save changes?", "Senderix", plat::MB_YESNOCANCEL), plat::IDYES);
  plat::Set_Dialog_Handler(old);
}

TEST(DynamicLibrary, LoadLookUpUnload) {
  plat::Dynamic_Library lib;
  ASSERT_TRUE(lib.Load(TEST_DYNLIB_PATH)) << lib.Error();
  auto add = lib.Function<int (*)(int, int)>("Test_Add");
  ASSERT_NE(add, nullptr);
  EXPECT_EQ(add(2, 3), 5);
  // A failed lookup returns null and leaves its reason in Error, while the library stays loaded.
  EXPECT_EQ(lib.Symbol("No_Such_Symbol"), nullptr);
  EXPECT_FALSE(lib.Error().empty());
  // The add pointer leads into the library and must not be called from here on.
  lib.Unload();
  EXPECT_FALSE(lib.Loaded());
  EXPECT_EQ(lib.Symbol("Test_Add"), nullptr);
}

TEST(DynamicLibrary, MissingFileFailsWithReason) {
  plat::Dynamic_Library lib;
  EXPECT_FALSE(lib.Load("/nonexistent/VetraPlugIn_none.so"));
  EXPECT_FALSE(lib.Error().empty());
}
