/*
 * Reads PCM wave data, synthesises tones and picks the audio output that the program plays
 * through. Read_Wav loads a file and leaves the checks to Parse_Wav, which fills a Wav_Data.
 * Audio() returns the output set by Set_Audio, or the Pulse one when none is set. Silent_Audio
 * makes no sound: it records each request with the time on a clock of its own, which advances by
 * the length of the sounds, and its mutex lets Abort and the queries come from other threads.
 */
#include "Plat_audio.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <numbers>
#include <thread>

namespace plat {
namespace {

// Assembles the bytes lowest first, as wave files store them, whatever the host's byte order or
// the pointer's alignment.
uint32_t U32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

std::mutex salida_mutex;
Audio_Output* salida = nullptr;

}  // namespace

int64_t Wav_Data::Duration_Ms() const {
  // Bytes per second: 44100 Hz, 2 channels and 16 bits give 176400, so 88200 bytes last 500 ms. An
  // empty Wav_Data gives 0 and skips the division.
  const uint64_t por_segundo = uint64_t(Rate) * Channels * (Bits / 8);
  return por_segundo ? int64_t(Samples.size() * 1000 / por_segundo) : 0;
}

bool Parse_Wav(const uint8_t* b, size_t n, Wav_Data& out, std::string& error) {
  out = Wav_Data();
  if (n < 12 || std::memcmp(b, "RIFF", 4) != 0 || std::memcmp(b + 8, "WAVE", 4) != 0) {
    error = "not a RIFF wave file";
    return false;
  }
  bool con_formato = false;
  size_t pos = 12;
  while (pos + 8 <= n) {
    const uint32_t largo = U32(b + pos + 4);
    const uint8_t* cuerpo = b + pos + 8;
    // Cannot wrap below zero, because the loop condition guarantees the 8 header bytes.
    const size_t queda = n - pos - 8;
    if (std::memcmp(b + pos, "fmt ", 4) == 0) {
      if (largo < 16 || queda < 16) break;
      if (U16(cuerpo) != 1) {
        error = "the wave file is not PCM";
        return false;
      }
      out.Channels = U16(cuerpo + 2);
      out.Rate = U32(cuerpo + 4);
      out.Bits = U16(cuerpo + 14);
      if (out.Channels == 0 || out.Channels > 8 || out.Rate < 1000 || out.Rate > 192000 ||
          (out.Bits != 8 && out.Bits != 16)) {
        error = "unsupported wave format";
        return false;
      }
      con_formato = true;
    } else if (std::memcmp(b + pos, "data", 4) == 0) {
      if (!con_formato) break;
      // A length past the end (files cut short, or streamed with 0xFFFFFFFF) takes what is there.
      const size_t toma = largo < queda ? largo : queda;
      const size_t cuadro = size_t(out.Channels) * (out.Bits / 8);
      // Keeps whole frames only: with 4-byte frames, 10 available bytes give 8. The format check
      // above ensures that cuadro is not zero.
      out.Samples.assign(cuerpo, cuerpo + (toma - toma % cuadro));
      return true;
    }
    if (largo > queda) break;
    // Chunks are padded to an even length: one of 5 bytes advances 8 + 5 + 1 = 14.
    pos += 8 + largo + (largo & 1);
  }
  error = con_formato ? "the wave file holds no sound data" : "the wave file has no format chunk";
  return false;
}

bool Read_Wav(const std::string& path, Wav_Data& out, std::string& error) {
  std::ifstream f(path, std::ios::binary);
  if (!f) {
    error = "cannot open " + path;
    return false;
  }
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  return Parse_Wav(bytes.data(), bytes.size(), out, error);
}

Wav_Data Make_Tone(double frequency, int milliseconds, uint32_t rate) {
  Wav_Data w;
  w.Channels = 1;
  w.Rate = rate;
  w.Bits = 16;
  // Widened to 64 bits before multiplying; 100 ms at 22050 Hz give 2205 samples, or 4410 bytes.
  // Zero or negative time gives an empty tone.
  const size_t n = milliseconds > 0 ? size_t(int64_t(rate) * milliseconds / 1000) : 0;
  w.Samples.resize(n * 2);
  // A short ramp at both ends keeps the tone from clicking.
  const size_t rampa = std::min<size_t>(n / 2, rate / 200);
  for (size_t i = 0; i < n; ++i) {
    double a = 0.4 * std::sin(2 * std::numbers::pi * frequency * double(i) / rate);
    if (i < rampa) a *= double(i) / rampa;
    if (n - 1 - i < rampa) a *= double(n - 1 - i) / rampa;
    const int16_t s = int16_t(a * 32767);
    w.Samples[2 * i] = uint8_t(s & 0xFF);
    w.Samples[2 * i + 1] = uint8_t((s >> 8) & 0xFF);
  }
  return w;
}

Audio_Output& Audio() {
  std::lock_guard<std::mutex> g(salida_mutex);
  // The lock covers only the choice of output, not its later use.
  return salida ? *salida : Pulse_Audio();
}

void Set_Audio(Audio_Output* output) {
  std::lock_guard<std::mutex> g(salida_mutex);
  // The pointer is not owned: the output must live until it is replaced. Null brings the Pulse
  // output back.
  salida = output;
}

// ---------------------------------------------------------------- silent

void Silent_Audio::Record(const std::string& what, int64_t largo) {
  std::unique_lock<std::mutex> g(mutex_);
  // Stamped with the start time; the length is added to the clock afterwards.
  events_.push_back({what, clock_ms_});
  if (real_time_ && largo > 0) {
    // The wait releases the mutex, which lets Abort in to cut the sound short.
    abort_cond_.wait_for(g, std::chrono::milliseconds(largo), [&] { return aborted_; });
  } else {
    // Keeps a thread that sounds in a loop from spinning.
    g.unlock();
    std::this_thread::sleep_for(std::chrono::microseconds(200));
    g.lock();
  }
  clock_ms_ += largo;
  // The request is spent with this sound, so the next one is not cut by it.
  aborted_ = false;
}

bool Silent_Audio::Play_Wav(const std::string& path) {
  Wav_Data w;
  std::string error;
  if (!Read_Wav(path, w, error)) {
    // An unreadable file leaves a trace too, with no length.
    Record("missing " + path, 0);
    return false;
  }
  Record("wav " + path, w.Duration_Ms());
  return true;
}

bool Silent_Audio::Play_Tone(double frequency, int ms) {
  char t[64];
  std::snprintf(t, sizeof t, "tone %g %d", frequency, ms);
  Record(t, ms);
  return true;
}

bool Silent_Audio::Default_Beep() {
  Record("beep", 0);
  return true;
}

void Silent_Audio::Pause(int ms) {
  std::unique_lock<std::mutex> g(mutex_);
  events_.push_back({"pause " + std::to_string(ms), clock_ms_});
  // Only the recorded clock moves by the full pause; the real sleep is a fraction of a
  // millisecond.
  clock_ms_ += ms;
  g.unlock();
  std::this_thread::sleep_for(std::chrono::microseconds(200));
}

void Silent_Audio::Abort() {
  std::lock_guard<std::mutex> g(mutex_);
  aborted_ = true;
  abort_cond_.notify_all();
}

std::vector<Silent_Audio::Event> Silent_Audio::Events() const {
  std::lock_guard<std::mutex> g(mutex_);
  // Returns a copy, which stays valid while other threads go on recording.
  return events_;
}

size_t Silent_Audio::Count(const std::string& prefix) const {
  std::lock_guard<std::mutex> g(mutex_);
  size_t n = 0;
  for (const Event& e : events_)
    if (e.What.compare(0, prefix.size(), prefix) == 0) ++n;
  return n;
}

}  // namespace plat
