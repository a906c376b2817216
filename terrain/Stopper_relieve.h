#pragma once
// The stop of a relief regeneration. Triangulating a landscape, intersecting
// its lines and tracing its contours run on the main thread and can take
// long; their loops call Comprueba at regular points, which lets the
// application handle its pending events (so that the regeneration window's
// Abort button can be pressed and the windows repaint) and ends the work with
// a C-string exception once Abort set the flag.
#include <atomic>
#include <chrono>
#include <cstdint>

class TStopperRelieve {
 public:
  // The text of the exception a check throws once stopped.
  static constexpr const char* Texto_Abortado = "Regeneracion abortada tras pulsar ESC";

  // Clears the flag before a regeneration starts.
  void Reinicia() { parar_.store(0); }
  // Abort: every later check throws until the next Reinicia.
  void Para() { parar_.store(1); }
  bool Parado() const { return parar_.load() != 0; }
  // Handles pending events, then throws Texto_Abortado when stopped.
  void Comprueba();
  // As Comprueba for checks made very often: events are handled at most
  // every 50 ms (the flag only changes while they are), the flag every time.
  void Comprueba_Espaciado();

 private:
  std::atomic<uint8_t> parar_{0};
  std::chrono::steady_clock::time_point ultimo_{};
};

// The process-wide stop.
extern TStopperRelieve Stopper_Relieve;
