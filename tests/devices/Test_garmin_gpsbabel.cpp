// The simulated Garmin receiver against a real Garmin host: GPSBabel asks for
// the product and sends its commands (date, time and position where it wants
// them), then downloads an empty waypoint list. Skipped where gpsbabel is not installed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "Garmin_enlace.h"
#include "Kit_dispositivo.h"
#include "Test_util.h"

namespace {

std::string Trama(const TPaqueteDatosGarmin& p) {
  std::string t = p.Trama_Serie();
  TProtocoloGarmin::Dobla_DLE(t);
  return t;
}

std::string Trama(uint16_t id, const std::string& datos) {
  return Trama(TPaqueteDatosGarmin(id, int(datos.size()), datos.data()));
}

// Frames as they arrive, answered as a receiver would.
class Receptor {
 public:
  std::string operator()(const std::string& trozo) {
    entrada_ += trozo;
    std::string salida;
    for (;;) {
      const size_t fin = Fin_Trama();
      if (fin == std::string::npos) return salida;
      std::string t = entrada_.substr(0, fin);
      entrada_.erase(0, fin);
      TProtocoloGarmin::Quita_DLE_Dobles(t);
      TPaqueteRx p;
      p.Lee_Trama_Serie(reinterpret_cast<const uint8_t*>(t.data()), int(t.size()));
      salida += Contesta(p);
    }
  }
  std::vector<int> ordenes;

 private:
  size_t Fin_Trama() const {
    for (size_t i = 1; i + 1 < entrada_.size(); ++i) {
      if (uint8_t(entrada_[i]) != 0x10) continue;
      if (entrada_[i + 1] == 0x03) return i + 2;
      ++i;  // a doubled DLE
    }
    return std::string::npos;
  }
  std::string Contesta(const TPaqueteRx& p) {
    if (p.Id == PID_ACK) return {};
    std::string r = Trama(TPaqueteAck(p.Id));
    if (p.Id == PID_PRODUCT_RQST) {
      const std::string producto = std::string("\x29\x00\xc8\x00", 4) + "GPS SIMULADO Software Version 2.00" + '\0';
      std::string lista;
      for (auto [tag, n] : std::vector<std::pair<char, int>>{{'P', 0}, {'L', 1}, {'A', 10}, {'A', 100}, {'D', 108}})
        lista += std::string(1, tag) + char(n & 0xFF) + char(n >> 8);
      return r + Trama(PID_PRODUCT_DATA, producto) + Trama(PID_PROTOCOL_ARRAY, lista);
    }
    if (p.Id != PID_COMMAND || p.Datos.Len() < 2) return r;
    const int orden = p.Datos[0] | (p.Datos[1] << 8);
    ordenes.push_back(orden);
    switch (orden) {
      case 5:  // date and time: 2007-12-25 14:30:05
        return r + Trama(PID_DATE_TIME, std::string("\x0c\x19\xd7\x07\x0e\x00\x1e\x05", 8));
      case 2:
        return r + Trama(PID_POSITION, std::string(16, '\0'));
      case 7:
        return r + Trama(PID_RECORDS, std::string(2, '\0')) + Trama(TPaqueteXferCmplt(7));
      default:
        return r;
    }
  }
  std::string entrada_;
};

TEST(GarminGPSBabel, AnEmptyWaypointListEndsItsDownloadWithoutError) {
  if (std::system("command -v gpsbabel >/dev/null 2>&1") != 0) GTEST_SKIP() << "gpsbabel is not installed";
  kit::TPty pty;
  kit::TDispositivoSimulado dispositivo(pty);
  Receptor receptor;
  dispositivo.Responde([&receptor](const std::string& t) { return receptor(t); }, 1000, 3000);
  dispositivo.Arranca();
  test::Temp_Dir dir;
  const std::string salida = dir.File("wpt.gpx");
  const std::string orden = "timeout 30 gpsbabel -w -i garmin -f " + pty.Ruta_Esclavo() + " -o gpx -F " + salida +
                            " > " + dir.File("log.txt") + " 2>&1";
  const int rc = std::system(orden.c_str());
  dispositivo.Termina();
  EXPECT_EQ(rc, 0) << test::Read_File(dir.File("log.txt"));
  EXPECT_NE(test::Read_File(salida).find("<gpx"), std::string::npos);
  EXPECT_NE(std::find(receptor.ordenes.begin(), receptor.ordenes.end(), 7), receptor.ordenes.end());
}

}  // namespace
