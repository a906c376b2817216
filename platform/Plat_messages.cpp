/*
 * Keeps one process-wide queue, behind a single mutex, of posted messages and of calls that other
 * threads want run on the main thread. Posting appends an item and wakes the event loop; the pump
 * takes the whole queue at once and works through it with the lock released, so receivers and
 * calls may post again. A synchronous call is shared between its waiting caller and the queue, and
 * its state decides which of them settles it. The event loop hook has a mutex of its own.
 */
#include "Plat_messages.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <unordered_set>

namespace plat {
namespace {

// Goes from Pending to Running to Done, or from Pending to Withdrawn, always under m. Leaving
// Pending is the decisive step: the pump runs only a Pending call and a timeout withdraws only a
// Pending one, so both cannot happen to the same call.
struct Sync_Call {
  enum State { Pending, Running, Done, Withdrawn };
  std::function<void()> call;
  std::mutex m;
  std::condition_variable cv;
  State state = Pending;
};

struct Item {
  Handle target = 0;
  Message msg;
  std::shared_ptr<Sync_Call> call;  // set for a synchronous call
};

struct Queue {
  std::mutex m;
  std::deque<Item> items;
  std::unordered_map<Handle, Receiver*> receivers;
  Handle next_handle = 1;
  std::function<void()> wake;
  std::thread::id main_id;
  bool main_known = false;
};

Queue& Q() {
  static Queue* q = new Queue;  // never destroyed: workers may post during exit
  return *q;
}

// Copies the hook and releases the caller's lock before running it, because a hook that used the
// queue would otherwise deadlock on the mutex.
void Wake_If(bool was_empty, std::unique_lock<std::mutex>& lock) {
  auto hook = Q().wake;
  lock.unlock();
  if (was_empty && hook) hook();
}

}  // namespace

Handle Register_Receiver(Receiver* r) {
  auto& q = Q();
  std::lock_guard<std::mutex> lock(q.m);
  Handle h = q.next_handle++;
  if (q.next_handle <= 0) q.next_handle = 1;
  q.receivers[h] = r;
  return h;
}

void Unregister_Receiver(Handle h) {
  auto& q = Q();
  std::deque<Item> dropped;
  {
    std::lock_guard<std::mutex> lock(q.m);
    q.receivers.erase(h);
    for (auto it = q.items.begin(); it != q.items.end();) {
      // Synchronous calls have target 0 and a caller waiting on them, so they stay queued.
      if (!it->call && it->target == h) {
        dropped.push_back(std::move(*it));
        it = q.items.erase(it);
      } else {
        ++it;
      }
    }
  }
  // Payloads are freed here, outside the lock: their destructors may post.
}

bool Receiver_Exists(Handle h) {
  auto& q = Q();
  std::lock_guard<std::mutex> lock(q.m);
  return q.receivers.count(h) != 0;
}

bool Post_Message(Handle h, uint32_t number, uint64_t wparam, int64_t lparam,
                  std::unique_ptr<Payload> payload) {
  auto& q = Q();
  std::unique_lock<std::mutex> lock(q.m);
  if (!q.receivers.count(h)) {
    lock.unlock();
    return false;  // payload freed on return
  }
  bool was_empty = q.items.empty();
  Item it;
  it.target = h;
  it.msg.number = number;
  it.msg.wparam = wparam;
  it.msg.lparam = lparam;
  it.msg.payload = std::move(payload);
  q.items.push_back(std::move(it));
  Wake_If(was_empty, lock);
  return true;
}

bool Message_Pending(Handle h, uint32_t number) {
  auto& q = Q();
  std::lock_guard<std::mutex> lock(q.m);
  // Items already taken by a running pump have left the queue and are not counted here.
  for (const auto& it : q.items)
    if (!it.call && it.target == h && it.msg.number == number) return true;
  return false;
}

bool Messages_Waiting() {
  auto& q = Q();
  std::lock_guard<std::mutex> lock(q.m);
  return !q.items.empty();
}

int Pump_Messages() {
  auto& q = Q();
  std::deque<Item> batch;
  {
    std::lock_guard<std::mutex> lock(q.m);
    // The swap leaves the queue empty: what is posted during delivery waits for the next pump, and
    // the first such post calls the wake hook again.
    batch.swap(q.items);
  }
  int delivered = 0;
  while (!batch.empty()) {
    Item it = std::move(batch.front());
    batch.pop_front();
    if (it.call) {
      auto& c = *it.call;
      {
        std::lock_guard<std::mutex> lock(c.m);
        // Withdrawn since it was queued: the caller has stopped waiting, and what its call refers
        // to may be gone.
        if (c.state != Sync_Call::Pending) continue;
        c.state = Sync_Call::Running;
      }
      try {
        c.call();
      } catch (...) {
        // The caller only learns that the call ran; an escaping exception must
        // not unwind through the event loop.
      }
      {
        std::lock_guard<std::mutex> lock(c.m);
        c.state = Sync_Call::Done;
      }
      c.cv.notify_all();
      ++delivered;
      continue;
    }
    Receiver* r = nullptr;
    {
      std::lock_guard<std::mutex> lock(q.m);
      // Looked up for each message, since an earlier one in the batch may have unregistered this
      // receiver; the message is then freed undelivered and not counted.
      auto f = q.receivers.find(it.target);
      if (f != q.receivers.end()) r = f->second;
    }
    if (r) {
      r->Receive(it.msg);
      ++delivered;
    }
  }
  return delivered;
}

void Set_Main_Thread() {
  auto& q = Q();
  std::lock_guard<std::mutex> lock(q.m);
  q.main_id = std::this_thread::get_id();
  q.main_known = true;
}

bool Is_Main_Thread() {
  auto& q = Q();
  std::lock_guard<std::mutex> lock(q.m);
  if (!q.main_known) {
    q.main_id = std::this_thread::get_id();
    q.main_known = true;
  }
  return q.main_id == std::this_thread::get_id();
}

bool Call_On_Main_Thread(const std::function<void()>& call, std::chrono::milliseconds timeout) {
  if (Is_Main_Thread()) {
    call();
    return true;
  }
  // Shared ownership, as the queued item can outlive a caller that timed out.
  auto sc = std::make_shared<Sync_Call>();
  sc->call = call;
  {
    auto& q = Q();
    std::unique_lock<std::mutex> lock(q.m);
    bool was_empty = q.items.empty();
    Item it;
    it.call = sc;
    q.items.push_back(std::move(it));
    Wake_If(was_empty, lock);
  }
  std::unique_lock<std::mutex> lock(sc->m);
  auto finished = [&] { return sc->state == Sync_Call::Done || sc->state == Sync_Call::Withdrawn; };
  if (timeout == std::chrono::milliseconds::max()) {
    sc->cv.wait(lock, finished);
  } else if (!sc->cv.wait_for(lock, timeout, finished)) {
    if (sc->state == Sync_Call::Pending) {
      // The item stays in the queue; the pump later skips it by its state.
      sc->state = Sync_Call::Withdrawn;
      return false;
    }
    sc->cv.wait(lock, finished);  // running: it still uses what the caller lent it
  }
  return sc->state == Sync_Call::Done;
}

void Set_Wake_Hook(std::function<void()> hook) {
  auto& q = Q();
  std::lock_guard<std::mutex> lock(q.m);
  // Not called for items already queued: it first runs at the next post into an empty queue.
  q.wake = std::move(hook);
}

namespace {
std::mutex g_loop_mutex;
std::function<void(std::chrono::milliseconds)> g_loop_hook;
}  // namespace

void Set_Event_Loop_Hook(std::function<void(std::chrono::milliseconds)> hook) {
  std::lock_guard<std::mutex> lock(g_loop_mutex);
  g_loop_hook = std::move(hook);
}

void Process_Events(std::chrono::milliseconds max_wait) {
  std::function<void(std::chrono::milliseconds)> hook;
  {
    std::lock_guard<std::mutex> lock(g_loop_mutex);
    hook = g_loop_hook;
  }
  if (max_wait < std::chrono::milliseconds(0)) max_wait = std::chrono::milliseconds(0);
  if (!Is_Main_Thread()) {  // nothing to keep alive on a worker
    std::this_thread::sleep_for(max_wait);
    return;
  }
  if (hook) {
    hook(max_wait);
    return;
  }
  Pump_Messages();
  auto until = std::chrono::steady_clock::now() + max_wait;
  while (!Messages_Waiting()) {
    auto left = until - std::chrono::steady_clock::now();
    if (left <= std::chrono::steady_clock::duration::zero()) break;
    // Nothing signals this loop when a message arrives, so it looks again at least every 5 ms or
    // so: 12 ms left are slept as about 5, 5 and 2.
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(
        left, std::chrono::milliseconds(5)));
  }
  Pump_Messages();
}

void Clear_Messages() {
  auto& q = Q();
  std::deque<Item> dropped;
  {
    std::lock_guard<std::mutex> lock(q.m);
    // Calls that a pump has already taken are not reached. For the others the waiting caller
    // wakes, finds Withdrawn and returns false.
    dropped.swap(q.items);
  }
  for (auto& it : dropped) {
    if (!it.call) continue;
    {
      std::lock_guard<std::mutex> lock(it.call->m);
      if (it.call->state == Sync_Call::Pending) it.call->state = Sync_Call::Withdrawn;
    }
    it.call->cv.notify_all();
  }
}

}  // namespace plat
