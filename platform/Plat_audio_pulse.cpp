// The PulseAudio binding of the sound output: one playback stream per sound,
// written in short pieces so that an abort takes effect within one piece.
#include <pulse/error.h>
#include <pulse/simple.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "Plat_audio.h"

namespace plat {
namespace {

// Plays one sound per call on the calling thread. The state shared between threads is aborted_,
// guarded by mutex_: Abort sets it from any thread, and Pause, or Play once its stream is closed,
// clears it.
class Pulse_Output : public Audio_Output {
 public:
  bool Play_Wav(const std::string& path) override {
    Wav_Data w;
    std::string error;
    if (!Read_Wav(path, w, error)) return false;
    return Play(w);
  }
  bool Play_Tone(double frequency, int ms) override { return Play(Make_Tone(frequency, ms)); }
  bool Default_Beep() override { return Play(Make_Tone(880, 150)); }
  void Pause(int ms) override {
    std::unique_lock<std::mutex> g(mutex_);
    // The predicate is tested before sleeping, so an abort that came earlier ends this pause at
    // once, while a spurious wake-up does not.
    cond_.wait_for(g, std::chrono::milliseconds(ms), [&] { return aborted_; });
    aborted_ = false;
  }
  void Abort() override {
    std::lock_guard<std::mutex> g(mutex_);
    aborted_ = true;
    cond_.notify_all();
  }

 private:
  bool Aborted() {
    std::lock_guard<std::mutex> g(mutex_);
    return aborted_;
  }

  bool Play(const Wav_Data& w) {
    pa_sample_spec spec{};
    // Eight-bit wave samples are unsigned; any other depth is taken as signed 16-bit
    // little-endian, so Bits must be 8 or 16.
    spec.format = w.Bits == 8 ? PA_SAMPLE_U8 : PA_SAMPLE_S16LE;
    spec.rate = w.Rate;
    spec.channels = uint8_t(w.Channels);
    int error = 0;
    pa_simple* s = pa_simple_new(nullptr, "Senderix", PA_STREAM_PLAYBACK, nullptr, "sound", &spec, nullptr,
                                 nullptr, &error);
    if (!s) return false;
    const size_t trozo = size_t(w.Rate) * w.Channels * (w.Bits / 8) / 20;  // 50 ms
    bool ok = true;
    bool abortado = false;
    for (size_t pos = 0; ok && pos < w.Samples.size(); pos += trozo) {
      // Checked before each write, the first included, so that with an abort already pending
      // nothing is written.
      if ((abortado = Aborted())) break;
      const size_t n = std::min(trozo, w.Samples.size() - pos);
      ok = pa_simple_write(s, w.Samples.data() + pos, n, &error) >= 0;
    }
    // Flush drops what is still queued; drain waits until it has been played, so that returning
    // marks the end of the sound.
    if (abortado)
      pa_simple_flush(s, &error);
    else if (ok)
      ok = pa_simple_drain(s, &error) >= 0;
    pa_simple_free(s);
    std::lock_guard<std::mutex> g(mutex_);
    aborted_ = false;
    return ok;
  }

  std::mutex mutex_;
  std::condition_variable cond_;
  bool aborted_ = false;
};

}  // namespace

Audio_Output& Pulse_Audio() {
  static Pulse_Output* salida = new Pulse_Output;  // sounds may still play while the process ends
  return *salida;
}

bool Pulse_Available() {
  pa_sample_spec spec{PA_SAMPLE_S16LE, 22050, 1};
  int error = 0;
  // A server counts as available when it accepts a playback stream, which is closed again without
  // writing to it.
  pa_simple* s = pa_simple_new(nullptr, "Senderix", PA_STREAM_PLAYBACK, nullptr, "probe", &spec, nullptr,
                               nullptr, &error);
  if (!s) return false;
  pa_simple_free(s);
  return true;
}

}  // namespace plat
