/*
 * Checks how TJoystick scales an axis, picks a device and reports its state, with FIFOs in a
 * temporary directory standing in for the joystick devices. The tests point Rutas at those paths
 * before Inicializa, then write js_event records into the pipe and compare what Lee returns.
 * Closing the write end plays the part of unplugging the device.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <linux/joystick.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "Joystick.h"
#include "Test_util.h"

namespace {

void Escribe(int fd, std::vector<js_event> ev) {
  const ssize_t n = ssize_t(ev.size() * sizeof(js_event));
  ASSERT_EQ(::write(fd, ev.data(), size_t(n)), n);
}

js_event Ev(uint8_t tipo, uint8_t numero, int16_t valor) {
  js_event e{};
  e.type = tipo;
  e.number = numero;
  e.value = valor;
  return e;
}

}  // namespace

TEST(Joystick3D, AxisScaleOfTheFormula) {
  EXPECT_EQ(TJoystick::Escala_Eje(65535), 1.0);
  EXPECT_EQ(TJoystick::Escala_Eje(32767), 0.0);
  // The scale is (raw - 32767) / 32768, so 65535 gives exactly 1 while 0 stops just short of -1.
  EXPECT_DOUBLE_EQ(TJoystick::Escala_Eje(0), -32767.0 / 32768.0);
  EXPECT_NEAR(TJoystick::Escala_Eje(0), -0.99997, 1e-5);
}

TEST(Joystick3D, NoDeviceReadsFalse) {
  test::Temp_Dir dir;
  TJoystick j;
  j.Rutas[0] = dir.File("js0");
  j.Rutas[1] = dir.File("js1");
  double x = 9, y = 9, z = 9;
  int b = 9, bp = 9;
  j.Inicializa();
  EXPECT_FALSE(j.Presente);
  EXPECT_FALSE(j.Lee(x, y, z, b, bp));
  EXPECT_EQ(b, 9);
}

// Device 0 exists but does not read (a FIFO nobody writes); device 1 works.
TEST(Joystick3D, OnlyTheSecondDeviceWorkingIsUsedAndGoingAwayReadsFalse) {
  test::Temp_Dir dir;
  TJoystick j;
  j.Rutas[0] = dir.File("js0");
  j.Rutas[1] = dir.File("js1");
  ASSERT_EQ(::mkfifo(j.Rutas[0].c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo(j.Rutas[1].c_str(), 0600), 0);
  // The writer opens first: the reader then sees a live pipe.
  const int r = ::open(j.Rutas[1].c_str(), O_RDONLY | O_NONBLOCK);
  // Opening a FIFO write-only with O_NONBLOCK fails with ENXIO while it has no reader, so r must
  // already be open.
  const int w = ::open(j.Rutas[1].c_str(), O_WRONLY | O_NONBLOCK);
  ASSERT_GE(w, 0);
  Escribe(w, {Ev(JS_EVENT_AXIS | JS_EVENT_INIT, 0, 0), Ev(JS_EVENT_AXIS | JS_EVENT_INIT, 1, 0),
              Ev(JS_EVENT_AXIS | JS_EVENT_INIT, 2, 0), Ev(JS_EVENT_BUTTON | JS_EVENT_INIT, 1, 0)});
  j.Inicializa();
  ::close(r);
  ASSERT_TRUE(j.Presente);
  EXPECT_EQ(j.Dispositivo, 1);
  EXPECT_EQ(j.Ejes, 3);
  // Only button number 1 was announced, yet the count is 2: the highest number plus one.
  EXPECT_EQ(j.Botones, 2);

  Escribe(w, {Ev(JS_EVENT_AXIS, 0, 32767), Ev(JS_EVENT_AXIS, 1, -32767), Ev(JS_EVENT_BUTTON, 1, 1)});
  double x = 0, y = 0, z = 1;
  int b = 0, bp = -1;
  ASSERT_TRUE(j.Lee(x, y, z, b, bp));
  EXPECT_DOUBLE_EQ(x, 32767.0 / 32768.0);
  EXPECT_DOUBLE_EQ(y, -32767.0 / 32768.0);
  EXPECT_EQ(z, 0.0);
  // Buttons form a bit mask: button 1 gives 2, and adding button 0 below gives 3.
  EXPECT_EQ(b, 2);
  EXPECT_EQ(bp, 0);  // the first read after construction
  Escribe(w, {Ev(JS_EVENT_BUTTON, 0, 1)});
  ASSERT_TRUE(j.Lee(x, y, z, b, bp));
  EXPECT_EQ(b, 3);
  EXPECT_EQ(bp, 2);

  ::close(w);
  EXPECT_FALSE(j.Lee(x, y, z, b, bp));
  EXPECT_FALSE(j.Presente);
  EXPECT_FALSE(j.Lee(x, y, z, b, bp));
}
