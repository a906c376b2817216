/*
 * Checks WAV parsing, tone generation and playback without any sound files: small helpers assemble
 * the bytes of a WAV in memory, and the parser's result is compared field by field. Accepted
 * files, refused files and a generated tone need no sound hardware; the last test alone reaches
 * for a sound server.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "Plat_audio.h"

namespace {

// Least significant byte first, as RIFF stores numbers: U32(16) gives the bytes 16, 0, 0, 0.
std::string U32(uint32_t v) {
  std::string s;
  for (int i = 0; i < 4; ++i) s += char((v >> (8 * i)) & 0xFF);
  return s;
}
std::string U16(uint16_t v) { return {char(v & 0xFF), char(v >> 8)}; }

// Byte rate and frame size are derived, so they agree with the other fields: 2 channels of 16 bits
// at 22050 Hz give 88200 bytes per second and 4 per frame.
std::string Fmt(uint16_t formato, uint16_t canales, uint32_t tasa, uint16_t bits) {
  return "fmt " + U32(16) + U16(formato) + U16(canales) + U32(tasa) + U32(tasa * canales * bits / 8) +
         U16(uint16_t(canales * bits / 8)) + U16(bits);
}

bool Lee(const std::string& b, plat::Wav_Data& w, std::string& error) {
  return plat::Parse_Wav(reinterpret_cast<const uint8_t*>(b.data()), b.size(), w, error);
}

TEST(Audio, WaveFilesAsOtherProgramsWriteThem) {
  // A LIST chunk of odd length (padded) before the data, as editors write it.
  const std::string cuerpo = Fmt(1, 2, 22050, 16) + "LIST" + U32(5) + "INFOx" + std::string(1, '\0') + "data" +
                             U32(8) + std::string("\1\0\2\0\3\0\4\0", 8);
  plat::Wav_Data w;
  std::string error;
  // The RIFF length counts the WAVE tag and the chunks, not its own 8 bytes of header.
  ASSERT_TRUE(Lee("RIFF" + U32(uint32_t(4 + cuerpo.size())) + "WAVE" + cuerpo, w, error)) << error;
  EXPECT_EQ(w.Channels, 2);
  EXPECT_EQ(w.Rate, 22050u);
  EXPECT_EQ(w.Bits, 16);
  EXPECT_EQ(w.Samples, (std::vector<uint8_t>{1, 0, 2, 0, 3, 0, 4, 0}));

  // Streamed: the data length says more than there is; a half frame is dropped.
  const std::string corto = "RIFF" + U32(0xFFFFFFFF) + "WAVE" + Fmt(1, 1, 8000, 16) + "data" + U32(0xFFFFFFFF) +
                            std::string(8001 * 2 + 1, '\0');
  // The same w is parsed into again, so samples left from the first file would show in the size.
  ASSERT_TRUE(Lee(corto, w, error)) << error;
  EXPECT_EQ(w.Samples.size(), 8001u * 2);
  // 8001 frames at 8000 Hz last 1000.125 ms; the fraction is cut.
  EXPECT_EQ(w.Duration_Ms(), 1000);
}

TEST(Audio, WhatIsNotAPcmWaveIsRefused) {
  struct Caso {
    const char* nombre;
    std::string bytes;
  } casos[] = {
      {"not RIFF", "RIFX" + U32(4) + "WAVE"},
      {"compressed", "RIFF" + U32(40) + "WAVE" + Fmt(2, 1, 8000, 16) + "data" + U32(0)},
      {"24-bit", "RIFF" + U32(40) + "WAVE" + Fmt(1, 1, 8000, 24) + "data" + U32(0)},
      {"no format", "RIFF" + U32(12) + "WAVEdata" + U32(0)},
      {"no data", "RIFF" + U32(28) + "WAVE" + Fmt(1, 1, 8000, 8)},
      {"chunk past the end", "RIFF" + U32(28) + "WAVE" + "junk" + U32(1000) + "xx"},
      {"truncated header", std::string("RIFF\0\0", 6)},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    plat::Wav_Data w;
    std::string error;
    // Both strings are new for each case, so the error text can only come from this call.
    EXPECT_FALSE(Lee(c.bytes, w, error));
    EXPECT_FALSE(error.empty());
  }
}

TEST(Audio, TonesHaveTheirLengthAndFrequency) {
  const plat::Wav_Data w = plat::Make_Tone(800, 100, 8000);
  EXPECT_EQ(w.Duration_Ms(), 100);
  ASSERT_EQ(w.Samples.size(), 1600u);
  // 80 periods in 100 ms: count rising zero crossings.
  int subidas = 0;
  int16_t previo = 0;
  for (size_t i = 0; i < 800; ++i) {
    // Joins low and high byte; the cast brings back the sign.
    const int16_t s = int16_t(w.Samples[2 * i] | w.Samples[2 * i + 1] << 8);
    // Starting from 0, a first sample at or above zero is not counted as a rise, hence the
    // tolerance of one.
    if (previo < 0 && s >= 0) ++subidas;
    previo = s;
  }
  EXPECT_NEAR(subidas, 80, 1);
}

TEST(Audio, PulseAudioPlaysWhenAServerAnswers) {
  if (!plat::Pulse_Available()) GTEST_SKIP() << "no PulseAudio server answers here";
  EXPECT_TRUE(plat::Pulse_Audio().Play_Tone(440, 50));
}

}  // namespace
