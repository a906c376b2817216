/*
 * Checks the thread that plays beeps, wave files and the voice messages of GPS events. Each test
 * hands requests to a TThreadPitidos, whose sounds end up in a silent audio output that notes what
 * was played and at which millisecond. As the playing happens in another thread, the tests poll
 * the output's counters with a time limit and only then compare the events. The output is a global
 * setting, so the fixture installs it before each test and removes it after the thread object is
 * gone.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "Pitidos.h"
#include "Plat_audio.h"
#include "Plat_folders.h"
#include "Test_util.h"

namespace {

using Reloj = std::chrono::steady_clock;

// A mono 8-bit wave file of the given length.
void Escribe_Wav(const std::string& fichero, int ms, uint32_t tasa = 8000) {
  // One byte per sample, so the length gives the size: 250 ms at 8000 samples a second are 2000
  // bytes. The product is taken in 32 bits, and 60000 ms at 8000 still fits.
  const uint32_t n = tasa * uint32_t(ms) / 1000;
  std::string b = "RIFF";
  // Wave files store numbers with the lowest byte first, whatever the machine's own order is.
  auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) b += char((v >> (8 * i)) & 0xFF); };
  auto u16 = [&](uint16_t v) { b += char(v & 0xFF); b += char(v >> 8); };
  // The size in the header leaves out its own first 8 bytes: 44 bytes of header and n of data give
  // 36 + n.
  u32(36 + n);
  b += "WAVEfmt ";
  u32(16);
  u16(1);
  u16(1);
  u32(tasa);
  u32(tasa);
  u16(1);
  u16(8);
  b += "data";
  u32(n);
  // In 8-bit wave files samples are unsigned and 0x80 is the middle, that is, silence.
  b += std::string(n, char(0x80));
  test::Write_File(fichero, b);
}

// The condition is tried before the clock is looked at, so one that already holds succeeds
// whatever the limit. False means that the time ran out.
bool Espera(const std::function<bool()>& condicion, int ms = 5000) {
  const auto fin = Reloj::now() + std::chrono::milliseconds(ms);
  while (!condicion()) {
    if (Reloj::now() > fin) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

class Pitidos : public ::testing::Test {
 protected:
  void SetUp() override { plat::Set_Audio(&salida_); }
  void TearDown() override { plat::Set_Audio(nullptr); }
  plat::Silent_Audio salida_;
  test::Temp_Dir carpeta_;
};

TEST_F(Pitidos, EventFilesFollowTheLanguage) {
  // Languages 1 and 8 take the "_es" files and the others tried here the "_uk" ones. A type
  // without a message, such as 6, gives an empty name.
  struct Caso {
    int tipo, idioma;
    const char* fin;
  } casos[] = {{2, 1, "/symbols/sounds/conngps_es.wav"}, {2, 8, "/symbols/sounds/conngps_es.wav"},
               {1, 3, "/symbols/sounds/posokgps_uk.wav"}, {5, 0, "/symbols/sounds/errorgps_uk.wav"},
               {3, 1, "/symbols/sounds/discgps_es.wav"},  {4, 2, "/symbols/sounds/noposgps_uk.wav"}};
  for (const Caso& c : casos) {
    const std::string f = TThreadPitidos::Fichero_Evento(c.tipo, c.idioma);
    EXPECT_EQ(f, plat::Program_Folder() + c.fin);
    // Every voice message ships in both languages.
    namespace fs = std::filesystem;
    EXPECT_TRUE(fs::exists(fs::path(SENDERIX_SOURCE_DIR) / "data" / fs::path(c.fin).relative_path()));
  }
  EXPECT_EQ(TThreadPitidos::Fichero_Evento(6, 1), "");
}

TEST_F(Pitidos, MissingEventFilePlaysNothing) {
  const std::string anterior = plat::Program_Folder();
  plat::Set_Program_Folder(carpeta_.Path());
  TThreadPitidos hilo;
  hilo.Sonido_Evento(2);
  // A request with no file to play must not even start the thread.
  EXPECT_FALSE(hilo.Arrancado());
  std::filesystem::create_directories(carpeta_.File("symbols/sounds"));
  Escribe_Wav(carpeta_.File("symbols/sounds/conngps_es.wav"), 100);
  hilo.Sonido_Evento(2);  // no configuration: language 1
  // The folder is put back while the thread may still be at work, so the file's path has to be
  // settled when the request is made.
  plat::Set_Program_Folder(anterior);
  ASSERT_TRUE(Espera([&] { return salida_.Count("wav ") == 1; }));
  EXPECT_EQ(salida_.Events()[0].What, "wav " + carpeta_.File("symbols/sounds/conngps_es.wav"));
}

TEST_F(Pitidos, BeepsEveryDurationPlusPauseUntilStoppedThenPlaysALaterFile) {
  TThreadPitidos hilo;
  // The frequency is cut to whole hertz, 800.7 to 800, and a beep starts every 100 + 300 = 400 ms
  // of the output's own clock.
  hilo.Pitido(800.7, 100, 300);
  ASSERT_TRUE(Espera([&] { return salida_.Count("tone") >= 4; }));
  hilo.Para_Pitidos();
  const std::string wav = carpeta_.File("after.wav");
  Escribe_Wav(wav, 250);
  // Stopped beeps leave the thread waiting for the next request.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  // Counted after the short wait, so a tone under way when the beeps were stopped is already
  // included.
  const size_t tonos = salida_.Count("tone");
  hilo.Reproduce(wav.c_str(), false);
  ASSERT_TRUE(Espera([&] { return salida_.Count("wav ") == 1; }));
  EXPECT_EQ(salida_.Count("tone"), tonos);

  const auto ev = salida_.Events();
  int64_t anterior = -1;
  for (const auto& e : ev) {
    if (e.What.rfind("tone", 0) != 0) continue;
    EXPECT_EQ(e.What, "tone 800 100");
    if (anterior >= 0) EXPECT_EQ(e.At_Ms - anterior, 400);
    anterior = e.At_Ms;
  }
  EXPECT_EQ(ev.back().What, "wav " + wav);
}

// Silence: nothing asked, or every request played; a file playing in real
// time or a beep that goes on is not silence.
TEST_F(Pitidos, SilenceOnlyOnceEveryRequestHasPlayed) {
  TThreadPitidos hilo;
  EXPECT_TRUE(hilo.Espera_Silencio(std::chrono::milliseconds(0)));
  salida_.Set_Real_Time(true);
  const std::string wav = carpeta_.File("larga.wav");
  Escribe_Wav(wav, 400);
  hilo.Reproduce(wav.c_str(), false);
  EXPECT_FALSE(hilo.Espera_Silencio(std::chrono::milliseconds(50)));
  ASSERT_TRUE(hilo.Espera_Silencio(std::chrono::seconds(20)));
  EXPECT_EQ(salida_.Count("wav " + wav), 1u);
  hilo.Pitido(600, 20, 20);
  EXPECT_FALSE(hilo.Espera_Silencio(std::chrono::milliseconds(200)));
  EXPECT_GE(salida_.Count("tone"), 1u);
  hilo.Para_Pitidos();
  EXPECT_TRUE(hilo.Espera_Silencio(std::chrono::seconds(20)));
}

TEST_F(Pitidos, NoBeepAtOrBelowAHundredthOfAHertz) {
  TThreadPitidos hilo;
  hilo.Pitido(0.005, 100, 100);
  const std::string wav = carpeta_.File("a.wav");
  Escribe_Wav(wav, 10);
  hilo.Reproduce(wav.c_str(), false);
  ASSERT_TRUE(Espera([&] { return salida_.Count("wav ") == 1; }));
  // Leaves time for a late tone to appear before the count is taken as final.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(salida_.Count("tone"), 0u);
}

TEST_F(Pitidos, RepeatedListPausesTwoSecondsAndStopsAfterThePass) {
  TThreadPitidos hilo;
  const std::string a = carpeta_.File("a.wav"), b = carpeta_.File("b.wav");
  Escribe_Wav(a, 500);
  Escribe_Wav(b, 250);
  Vector<TStringNomFitx> lista;
  lista.Inserta(TStringNomFitx(a));
  lista.Inserta(TStringNomFitx(b));
  hilo.Reproduce_Lista(lista, true);
  // Six files are three passes. With the pauses after the first two passes that makes at least 8
  // events, as asserted below.
  ASSERT_TRUE(Espera([&] { return salida_.Count("wav ") >= 6; }));
  hilo.Para_Pitidos();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  const auto ev = salida_.Events();
  ASSERT_GE(ev.size(), 8u);
  const std::string pasada[] = {"wav " + a, "wav " + b, "pause 2000"};
  const int64_t en[] = {0, 500, 750};
  for (size_t i = 0; i < ev.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(ev[i].What, pasada[i % 3]);
    // A pass lasts 500 + 250 + 2000 = 2750 ms. Event 4, for example, is the second file of the
    // second pass and starts at 2750 + 500 = 3250.
    EXPECT_EQ(ev[i].At_Ms, int64_t(i / 3) * 2750 + en[i % 3]);
  }
  // The pass in progress when repeat was cleared ended the list.
  const size_t n = ev.size();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(salida_.Events().size(), n);
}

TEST_F(Pitidos, DestroyingTheThreadEndsALongSoundAtOnce) {
  salida_.Set_Real_Time(true);
  const std::string largo = carpeta_.File("long.wav");
  Escribe_Wav(largo, 60000);
  const auto inicio = Reloj::now();
  {
    TThreadPitidos hilo;
    hilo.Reproduce(largo.c_str(), true);
    ASSERT_TRUE(Espera([&] { return salida_.Count("wav ") == 1; }));
  }
  // The thread was destroyed at the closing brace, in the middle of a repeated sound of 60
  // seconds, so waiting for its end would exceed this limit by far.
  EXPECT_LT(Reloj::now() - inicio, std::chrono::seconds(2));
}

}  // namespace
