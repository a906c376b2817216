/*
 * Feeds hand-made Linux joystick records through a pipe or FIFO into plat::TDispositivoJoystick
 * and checks the state it keeps. Evento builds a record, Escribe sends all or part of a batch, and
 * Actualiza must then take in what is queued before axes and buttons are read back. The write end
 * stands for the hardware: closing it plays the part of unplugging.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <linux/joystick.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "Plat_joystick.h"
#include "Test_util.h"

namespace {

js_event Evento(uint8_t tipo, uint8_t numero, int16_t valor) {
  js_event e{};
  e.time = 1000;
  e.type = tipo;
  e.number = numero;
  e.value = valor;
  return e;
}

// Sends only bytes desde up to hasta of the batch, so a test can cut a record anywhere; the
// default hasta is lowered to the batch's size.
void Escribe(int fd, const std::vector<js_event>& ev, size_t desde = 0, size_t hasta = SIZE_MAX) {
  const auto* p = reinterpret_cast<const char*>(ev.data());
  const size_t total = ev.size() * sizeof(js_event);
  hasta = std::min(hasta, total);
  ASSERT_EQ(::write(fd, p + desde, hasta - desde), ssize_t(hasta - desde));
}

// TearDown closes just the write end, as each test hands the read end to a device through Adopta.
class Joystick : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(::pipe(tubo_), 0); }
  void TearDown() override {
    if (tubo_[1] >= 0) ::close(tubo_[1]);
  }
  int tubo_[2] = {-1, -1};
};

}  // namespace

TEST_F(Joystick, KeepsTheLatestAxisValuesAndButtonBits) {
  plat::TDispositivoJoystick j;
  j.Adopta(tubo_[0]);
  ASSERT_TRUE(j.Abierto());
  // Not a joystick: no counts until events name axes and buttons.
  EXPECT_EQ(j.Ejes(), 0);
  // The pipe is created blocking and is empty here, so an Actualiza that waited for data would
  // hang.
  EXPECT_TRUE(j.Actualiza());  // nothing queued: still there, nothing changes
  EXPECT_EQ(j.Bits_Botones(), 0u);

  Escribe(tubo_[1], {Evento(JS_EVENT_AXIS | JS_EVENT_INIT, 0, 0),
                     Evento(JS_EVENT_AXIS | JS_EVENT_INIT, 1, 0),
                     Evento(JS_EVENT_AXIS | JS_EVENT_INIT, 2, 0),
                     Evento(JS_EVENT_BUTTON | JS_EVENT_INIT, 3, 0),
                     Evento(JS_EVENT_AXIS, 0, 1000), Evento(JS_EVENT_AXIS, 0, 32767),
                     Evento(JS_EVENT_AXIS, 2, -32767), Evento(JS_EVENT_BUTTON, 0, 1),
                     Evento(JS_EVENT_BUTTON, 3, 1), Evento(JS_EVENT_BUTTON, 0, 0)});
  ASSERT_TRUE(j.Actualiza());
  // Counts follow the highest number named, plus one: axis 2 gives 3, button 3 gives 4.
  EXPECT_EQ(j.Ejes(), 3);
  EXPECT_EQ(j.Botones(), 4);
  EXPECT_EQ(j.Eje(0), 32767);
  EXPECT_EQ(j.Eje(1), 0);
  EXPECT_EQ(j.Eje(2), -32767);
  // Button 0 was pressed and released, so only button 3 is left: 1 << 3 = 0x8.
  EXPECT_EQ(j.Bits_Botones(), 0x8u);
  // Out-of-range values of a malformed record are clamped; unknown event types ignored.
  Escribe(tubo_[1], {Evento(JS_EVENT_AXIS, 1, -32768), Evento(0x40, 5, 1)});
  ASSERT_TRUE(j.Actualiza());
  EXPECT_EQ(j.Eje(1), -32767);
  EXPECT_EQ(j.Botones(), 4);
  EXPECT_EQ(j.Eje(-1), 0);
  EXPECT_EQ(j.Eje(99), 0);
}

TEST_F(Joystick, ARecordSplitBetweenReadsIsJoined) {
  plat::TDispositivoJoystick j;
  j.Adopta(tubo_[0]);
  const std::vector<js_event> ev = {Evento(JS_EVENT_AXIS, 1, 1234), Evento(JS_EVENT_BUTTON, 31, 1)};
  // A js_event takes 8 bytes, so 5 bytes stop in the middle of the value field.
  Escribe(tubo_[1], ev, 0, 5);
  ASSERT_TRUE(j.Actualiza());
  EXPECT_EQ(j.Eje(1), 0);
  // Bytes 5 to 10 finish the first record and begin the second, which must wait for its last 5.
  Escribe(tubo_[1], ev, 5, 11);
  ASSERT_TRUE(j.Actualiza());
  EXPECT_EQ(j.Eje(1), 1234);
  EXPECT_EQ(j.Bits_Botones(), 0u);
  Escribe(tubo_[1], ev, 11);
  ASSERT_TRUE(j.Actualiza());
  EXPECT_EQ(j.Bits_Botones(), 0x80000000u);
  EXPECT_EQ(j.Botones(), 32);
}

TEST_F(Joystick, ADeviceThatGoesAwayReadsFalse) {
  plat::TDispositivoJoystick j;
  j.Adopta(tubo_[0]);
  Escribe(tubo_[1], {Evento(JS_EVENT_AXIS, 0, 500)});
  ::close(tubo_[1]);
  // Keeps TearDown from closing the same descriptor number twice.
  tubo_[1] = -1;
  // The events queued before it went are still read, then it is gone for good.
  EXPECT_FALSE(j.Actualiza());
  EXPECT_EQ(j.Eje(0), 500);
  EXPECT_FALSE(j.Abierto());
  EXPECT_FALSE(j.Actualiza());
}

TEST(JoystickDevice, OpensAFifoByPathAndReportsAMissingDevice) {
  test::Temp_Dir dir;
  const std::string fifo = dir.File("js0");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  plat::TDispositivoJoystick j;
  EXPECT_EQ(j.Abre(dir.File("js1")), ENOENT);
  EXPECT_FALSE(j.Actualiza());
  ASSERT_EQ(j.Abre(fifo), 0);
  // A non-blocking open for writing fails when a FIFO has no reader, so this must come after Abre.
  const int w = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
  ASSERT_GE(w, 0);
  Escribe(w, {Evento(JS_EVENT_AXIS, 1, -20000), Evento(JS_EVENT_BUTTON, 2, 1)});
  ASSERT_TRUE(j.Actualiza());
  EXPECT_EQ(j.Eje(1), -20000);
  EXPECT_EQ(j.Bits_Botones(), 0x4u);
  ::close(w);
  EXPECT_FALSE(j.Actualiza());
}
