#pragma once
// Sound output: wave files, tones of a frequency and the default beep, each
// played synchronously on the calling thread and abortable from any other.
// The program plays through PulseAudio; tests install a silent output that
// records what would play and keeps its own clock, so pauses cost nothing.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace plat {

// A RIFF wave file of PCM samples (8 or 16 bits, any rate and channel count).
struct Wav_Data {
  uint16_t Channels = 0;
  uint32_t Rate = 0;
  uint16_t Bits = 0;
  std::vector<uint8_t> Samples;  // as stored: interleaved, little-endian
  int64_t Duration_Ms() const;
};

// False, with a reason, for anything that is not such a file.
bool Read_Wav(const std::string& path, Wav_Data& out, std::string& error);
bool Parse_Wav(const uint8_t* bytes, size_t size, Wav_Data& out, std::string& error);
// 16-bit mono samples of a sine tone.
Wav_Data Make_Tone(double frequency, int milliseconds, uint32_t rate = 22050);

class Audio_Output {
 public:
  virtual ~Audio_Output() = default;
  // Each returns when the sound ended or was aborted; false when it could not play.
  virtual bool Play_Wav(const std::string& path) = 0;
  virtual bool Play_Tone(double frequency, int milliseconds) = 0;
  virtual bool Default_Beep() = 0;
  // Waits, ending early when aborted.
  virtual void Pause(int milliseconds) = 0;
  // Ends the sound or pause in progress (and the next one to start) at once.
  virtual void Abort() = 0;
};

// The process's output: PulseAudio unless a test installed another (not owned).
Audio_Output& Audio();
void Set_Audio(Audio_Output* output);

// Waits on a clock of its own instead of sounding: every call is recorded with
// the time it started on that clock. With real time on, wave files and tones
// also take their length in real time (abortable), as a device would.
class Silent_Audio : public Audio_Output {
 public:
  struct Event {
    std::string What;  // "wav <path>", "tone <Hz> <ms>", "beep", "pause <ms>", "missing <path>"
    int64_t At_Ms;
  };
  bool Play_Wav(const std::string& path) override;
  bool Play_Tone(double frequency, int milliseconds) override;
  bool Default_Beep() override;
  void Pause(int milliseconds) override;
  void Abort() override;

  std::vector<Event> Events() const;
  size_t Count(const std::string& prefix) const;
  void Set_Real_Time(bool on) { real_time_ = on; }

 private:
  void Record(const std::string& what, int64_t length_ms);
  mutable std::mutex mutex_;
  std::condition_variable abort_cond_;
  std::vector<Event> events_;
  int64_t clock_ms_ = 0;
  bool aborted_ = false;
  std::atomic<bool> real_time_{false};
};

// The PulseAudio output; false from Available when no server answers.
Audio_Output& Pulse_Audio();
bool Pulse_Available();

}  // namespace plat
