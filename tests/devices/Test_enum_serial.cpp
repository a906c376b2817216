// The COM map and the list of present ports, from sysfs and /dev trees that
// the tests lay out.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "Config_gps.h"
#include "Enum_serial.h"
#include "Test_util.h"

namespace fs = std::filesystem;

namespace {

// A machine's /sys/class/tty and /dev in a temporary folder.
class Maquina : public ::testing::Test {
 protected:
  void SetUp() override {
    puertos_com::Olvida_Memoria();
    sys_ = dir_.Path() + "/sys";
    dev_ = dir_.Path() + "/dev";
    fs::create_directories(sys_ + "/class/tty");
    fs::create_directories(dev_ + "/serial/by-id");
    fs::create_directories(sys_ + "/devices/platform");
    puertos_com::Pon_Raices(sys_.c_str(), dev_.c_str());
  }
  void TearDown() override {
    puertos_com::Pon_Raices(nullptr, nullptr);
    puertos_com::Olvida_Memoria();
  }
  // A USB adapter: its interface holds the tty, the device above it the strings.
  void Enchufa_USB(const std::string& tty, const std::string& id, const char* fabricante, const char* producto) {
    const std::string usb = sys_ + "/devices/usb1/1-1/" + tty;
    fs::create_directories(usb + "/1-1:1.0");
    if (fabricante) test::Write_File(usb + "/manufacturer", std::string(fabricante) + "\n");
    if (producto) test::Write_File(usb + "/product", std::string(producto) + "\n");
    fs::create_directories(sys_ + "/class/tty/" + tty);
    fs::create_directory_symlink(usb + "/1-1:1.0", sys_ + "/class/tty/" + tty + "/device");
    test::Write_File(dev_ + "/" + tty, "");
    if (!id.empty()) fs::create_symlink("../../" + tty, dev_ + "/serial/by-id/" + id);
  }
  void Desenchufa(const std::string& tty, const std::string& id) {
    fs::remove_all(sys_ + "/class/tty/" + tty);
    fs::remove(dev_ + "/" + tty);
    if (!id.empty()) fs::remove(dev_ + "/serial/by-id/" + id);
  }
  void Serie_Placa(const std::string& tty, const char* tipo) {
    fs::create_directories(sys_ + "/class/tty/" + tty + "/device");
    test::Write_File(sys_ + "/class/tty/" + tty + "/type", std::string(tipo) + "\n");
    test::Write_File(dev_ + "/" + tty, "");
  }
  std::string Lista(TListaPuertosCOMM& l) {
    std::string s;
    for (int i = 0; i < l.Num_Elems(); ++i)
      s += std::string(l.Elem(i).Nombre.Texto()) + "=" + l.Elem(i).Descripcion.Texto() + ";";
    return s;
  }
  test::Temp_Dir dir_;
  std::string sys_, dev_;
};

TEST_F(Maquina, PresentPortsInComOrderWithTheirDescriptions) {
  Serie_Placa("ttyS0", "4");   // a UART is there
  Serie_Placa("ttyS1", "0");   // no UART: not a port
  fs::create_directories(sys_ + "/class/tty/tty0");  // a console without a device
  Enchufa_USB("ttyUSB0", "usb-Prolific_USB-Serial-if00-port0", "Prolific Technology Inc.", "USB-Serial Controller");
  Enchufa_USB("ttyACM0", "", nullptr, "GPS Receiver");
  TListaPuertosCOMM l;
  ASSERT_TRUE(l.Enumera());
  ASSERT_EQ(l.Num_Elems(), 3);
  // Numbers in order of discovery are whatever the folder order gave; the
  // list is sorted by them and each port keeps its number from now on.
  const std::string primera = Lista(l);
  EXPECT_NE(primera.find("=Prolific Technology Inc. USB-Serial Controller;"), std::string::npos);
  EXPECT_NE(primera.find("=GPS Receiver;"), std::string::npos);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(l.Elem(i).Indice, i);
  // The adapter is known by its stable name, not by ttyUSB0.
  const int usb = puertos_com::Indice((dev_ + "/serial/by-id/usb-Prolific_USB-Serial-if00-port0").c_str());
  EXPECT_GE(usb, 0);
  EXPECT_LE(usb, 2);
  EXPECT_STREQ(puertos_com::Ruta(usb).Texto(), (dev_ + "/serial/by-id/usb-Prolific_USB-Serial-if00-port0").c_str());
}

TEST_F(Maquina, AnUnpluggedReceiverKeepsItsNumber) {
  Enchufa_USB("ttyUSB0", "usb-Garmin-if00", "Garmin", "GPS 18x");
  TListaPuertosCOMM l;
  ASSERT_TRUE(l.Enumera());
  ASSERT_EQ(l.Num_Elems(), 1);
  EXPECT_EQ(l.Elem(0).Indice, 0);
  Desenchufa("ttyUSB0", "usb-Garmin-if00");
  // Another adapter takes the same tty name but a new number.
  Enchufa_USB("ttyUSB0", "usb-FTDI-if00", "FTDI", "FT232R");
  ASSERT_TRUE(l.Enumera());
  ASSERT_EQ(l.Num_Elems(), 1);
  EXPECT_EQ(l.Elem(0).Indice, 1);
  EXPECT_STREQ(l.Elem(0).Nombre.Texto(), "COM2");
  Enchufa_USB("ttyUSB1", "usb-Garmin-if00", "Garmin", "GPS 18x");
  ASSERT_TRUE(l.Enumera());
  EXPECT_EQ(Lista(l), "COM1=Garmin GPS 18x;COM2=FTDI FT232R;");
}

TEST_F(Maquina, TheMapLivesInGpsIni) {
  TConfig cfg(dir_.File("gps.ini").c_str());
  TConfig* antes = config;
  config = &cfg;
  Enchufa_USB("ttyACM0", "", nullptr, nullptr);
  puertos_com::Asigna(0, "/dev/ttyS0");  // COM1 taken by hand
  TListaPuertosCOMM l;
  ASSERT_TRUE(l.Enumera());
  EXPECT_EQ(Lista(l), "COM2=;");
  DString v;
  ASSERT_TRUE(cfg.Lee_Valor(v, "Com", "Device_COM2"));
  EXPECT_EQ(std::string(v.Texto()), dev_ + "/ttyACM0");
  config = antes;
}

TEST_F(Maquina, AnUnreadableTtyClassGivesFalse) {
  puertos_com::Pon_Raices((dir_.Path() + "/none").c_str(), dev_.c_str());
  TListaPuertosCOMM l;
  l.Anyade(3, "old");
  EXPECT_FALSE(l.Enumera());
  EXPECT_EQ(l.Num_Elems(), 0);
}

TEST(ListaPuertos, ValidAndNextPort) {
  TListaPuertosCOMM l;
  EXPECT_EQ(l.Valida_Puerto(2), -1);
  EXPECT_EQ(l.Siguiente_Puerto(2), -1);
  l.Anyade(2, "");
  l.Anyade(4, "");
  EXPECT_STREQ(l.Elem(0).Nombre.Texto(), "COM3");
  struct Caso {
    int entrada, valida, siguiente;
  } casos[] = {{4, 4, 2}, {7, 2, 2}, {-1, 2, 2}, {2, 2, 4}, {6, 2, 2}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.entrada);
    EXPECT_EQ(l.Valida_Puerto(c.entrada), c.valida);
    EXPECT_EQ(l.Siguiente_Puerto(c.entrada), c.siguiente);
  }
}

}  // namespace
