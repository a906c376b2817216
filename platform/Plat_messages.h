#pragma once
// Posted window messages between threads.
//
// Receivers register under small integer handles. Any thread may post a message
// (number, two integer parameters and an owned payload) to a handle; the main
// thread delivers pending messages when the queue is pumped. The application
// binds the pump to the Qt event loop (platform/qt); tests and the command line
// pump by hand. A payload is owned by the queue until delivered; it is freed when
// its receiver is gone.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

namespace plat {

using Handle = int32_t;  // 0 is "no window"

struct Payload {
  virtual ~Payload() = default;
};

// A payload that carries one value.
template <class T>
struct Value_Payload : Payload {
  explicit Value_Payload(T v) : value(std::move(v)) {}
  T value;
};

struct Message {
  uint32_t number = 0;
  uint64_t wparam = 0;
  int64_t lparam = 0;
  std::unique_ptr<Payload> payload;

  template <class T>
  T* Payload_As() const { return dynamic_cast<T*>(payload.get()); }
};

class Receiver {
 public:
  virtual ~Receiver() = default;
  virtual void Receive(Message& m) = 0;
};

// Registers a receiver and returns its handle (never 0). The receiver must be
// unregistered before it is destroyed; pending messages for it are then dropped.
Handle Register_Receiver(Receiver* r);
void Unregister_Receiver(Handle h);
bool Receiver_Exists(Handle h);

// Posts from any thread. False (and the payload freed) when no such receiver.
bool Post_Message(Handle h, uint32_t number, uint64_t wparam = 0, int64_t lparam = 0,
                  std::unique_ptr<Payload> payload = nullptr);

// Whether a message `number` for `h` is queued and not yet delivered.
bool Message_Pending(Handle h, uint32_t number);

// Delivers every message queued so far, in posting order, on the calling thread
// (the main thread). Messages posted while pumping wait for the next pump.
// Returns how many were delivered (synchronous calls included).
int Pump_Messages();

// Whether anything is queued.
bool Messages_Waiting();

// The main thread: the one that pumps. Set_Main_Thread records the calling
// thread; until it is called the first thread that asks is taken.
void Set_Main_Thread();
bool Is_Main_Thread();

// Runs `call` on the main thread and waits for it. From the main thread it runs
// at once. When the main thread has not started it within `timeout`, the call is
// withdrawn (it will never run) and false is returned; a call already running is
// waited for to its end.
bool Call_On_Main_Thread(const std::function<void()>& call,
                         std::chrono::milliseconds timeout = std::chrono::milliseconds::max());

// Called (from the posting thread) whenever the queue goes from empty to not
// empty, so that an event loop can schedule a pump. nullptr removes it.
void Set_Wake_Hook(std::function<void()> hook);

// Lets the main thread wait up to `max_wait` without freezing the interface:
// in the application the event loop runs meanwhile (it also delivers posted
// messages); elsewhere posted messages are delivered and the thread sleeps
// until something is posted or the time is up. On another thread it only sleeps.
void Process_Events(std::chrono::milliseconds max_wait);
// Installed by the application's event loop binding; nullptr removes it.
void Set_Event_Loop_Hook(std::function<void(std::chrono::milliseconds)> hook);

// Drops every pending message and withdraws pending calls (used at exit and by tests).
void Clear_Messages();

}  // namespace plat
