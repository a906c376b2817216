// The simulated Garmin receiver against a real Garmin host: GPSBabel asks for
// the product and sends its commands (date, time and position where it wants
// them), then downloads an empty waypoint list; and GPSBabel and our protocol
// download the same waypoints and track from the simulated receiver. Skipped
// where gpsbabel is not installed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include <cmath>
#include <filesystem>
#include <regex>

#include "Baliza.h"
#include "Balizas.h"
#include "Config_gps.h"
#include "Enum_serial.h"
#include "Garmin_datos.h"
#include "Garmin_enlace.h"
#include "Kit_dispositivo.h"
#include "Plat_folders.h"
#include "Puerto_com.h"
#include "Punt_vol.h"
#include "Receptor_garmin.h"
#include "Test_util.h"
#include "Vol_gps.h"

namespace {

// Builds a frame ready for the wire. Doubling the DLE bytes comes last, on the finished frame,
// because a 0x10 inside the data could otherwise look like the start of the DLE ETX pair that
// Fin_Trama takes as the end.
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
  // Bytes collect in entrada_ until a frame is whole, so a frame split over several reads is
  // answered once, and two frames in one read give both answers in a single string. What is left
  // over waits for the next call.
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
  // Length of the first whole frame, or npos while more bytes are needed. The search starts at 1
  // to pass over the opening DLE. In 10 0A 01 10 10 03 the pair at 3 and 4 is skipped as data, so
  // the 03 after it does not end the frame; only an unpaired 10 followed by 03 does.
  size_t Fin_Trama() const {
    for (size_t i = 1; i + 1 < entrada_.size(); ++i) {
      if (uint8_t(entrada_[i]) != 0x10) continue;
      if (entrada_[i + 1] == 0x03) return i + 2;
      ++i;  // a doubled DLE
    }
    return std::string::npos;
  }
  std::string Contesta(const TPaqueteRx& p) {
    // An acknowledgement gets no reply; acknowledging it in turn could start an endless exchange.
    if (p.Id == PID_ACK) return {};
    std::string r = Trama(TPaqueteAck(p.Id));
    if (p.Id == PID_PRODUCT_RQST) {
      // The length 4 is passed because these bytes contain zeros, at which a plain C string would
      // end.
      const std::string producto = std::string("\x29\x00\xc8\x00", 4) + "GPS SIMULADO Software Version 2.00" + '\0';
      std::string lista;
      // Three bytes an entry, the number low byte first: D108 becomes 'D', 0x6C, 0x00.
      for (auto [tag, n] : std::vector<std::pair<char, int>>{{'P', 0}, {'L', 1}, {'A', 10}, {'A', 100}, {'D', 108}})
        lista += std::string(1, tag) + char(n & 0xFF) + char(n >> 8);
      return r + Trama(PID_PRODUCT_DATA, producto) + Trama(PID_PROTOCOL_ARRAY, lista);
    }
    if (p.Id != PID_COMMAND || p.Datos.Len() < 2) return r;
    const int orden = p.Datos[0] | (p.Datos[1] << 8);
    ordenes.push_back(orden);
    switch (orden) {
      case 5:  // date and time: 2007-12-25 14:30:05
        // Month, day, year low byte first (D7 07 is 0x07D7, 2007), a two-byte hour, minute and
        // second. The zero in the hour is why the length 8 is given.
        return r + Trama(PID_DATE_TIME, std::string("\x0c\x19\xd7\x07\x0e\x00\x1e\x05", 8));
      case 2:
        return r + Trama(PID_POSITION, std::string(16, '\0'));
      case 7:
        // A record count of zero followed at once by the end of transfer for command 7: that is
        // the empty list.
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
  // timeout ends a stalled exchange after 30 seconds with a nonzero status, so the test fails
  // instead of hanging.
  const std::string orden = "timeout 30 gpsbabel -w -i garmin -f " + pty.Ruta_Esclavo() + " -o gpx -F " + salida +
                            " > " + dir.File("log.txt") + " 2>&1";
  const int rc = std::system(orden.c_str());
  dispositivo.Termina();
  EXPECT_EQ(rc, 0) << test::Read_File(dir.File("log.txt"));
  EXPECT_NE(test::Read_File(salida).find("<gpx"), std::string::npos);
  // An empty GPX file alone would prove little; command 7 must have reached the receiver.
  EXPECT_NE(std::find(receptor.ordenes.begin(), receptor.ordenes.end(), 7), receptor.ordenes.end());
}

// ---------------------------------------------------------------- the same data for both hosts

bool Hay_GPSBabel() { return std::system("command -v gpsbabel >/dev/null 2>&1") == 0; }

struct Punto_GPX {
  double lat = 0, lon = 0;
  // Tells an element without an ele tag from one at elevation 0.
  bool con_ele = false;
  double ele = 0;
  std::string nombre, comentario, hora;
};

// The <wpt> or <trkpt> elements of a GPX file, as GPSBabel writes them.
std::vector<Punto_GPX> Lee_GPX(const std::string& texto, const char* etiqueta) {
  std::vector<Punto_GPX> r;
  // The lazy [\s\S]*? lets the body span lines and stops at the nearest closing tag. The tag must
  // hold lat and then lon and nothing after them, or the element is not found.
  const std::regex elemento(std::string("<") + etiqueta + " lat=\"([-0-9.]+)\" lon=\"([-0-9.]+)\">([\\s\\S]*?)</" +
                            etiqueta + ">");
  // Leaves valor untouched and returns false when the tag is missing, so the texts of such a point
  // stay empty.
  auto campo = [](const std::string& cuerpo, const char* nombre, std::string& valor) {
    const std::regex re(std::string("<") + nombre + ">([^<]*)</" + nombre + ">");
    std::smatch m;
    if (!std::regex_search(cuerpo, m, re)) return false;
    valor = m[1];
    return true;
  };
  for (std::sregex_iterator i(texto.begin(), texto.end(), elemento), fin; i != fin; ++i) {
    Punto_GPX p;
    p.lat = std::stod((*i)[1]);
    p.lon = std::stod((*i)[2]);
    const std::string cuerpo = (*i)[3];
    std::string ele;
    if (campo(cuerpo, "ele", ele)) {
      p.con_ele = true;
      p.ele = std::stod(ele);
    }
    campo(cuerpo, "name", p.nombre);
    campo(cuerpo, "cmt", p.comentario);
    campo(cuerpo, "time", p.hora);
    r.push_back(p);
  }
  return r;
}

std::string Iso(const TTemps& t) {
  char b[32];
  std::snprintf(b, sizeof b, "%04d-%02d-%02dT%02d:%02d:%02dZ", t.Anyo, t.Mes, t.Dia, t.Hora, t.Minuto,
                int(t.Segundo));
  return b;
}

// Serves one set of records to both hosts in turn over the same pseudo-terminal, so the two
// results can be compared item by item. The global config and program folder are replaced for the
// test and put back in TearDown.
class MismosDatos : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!Hay_GPSBabel()) GTEST_SKIP() << "gpsbabel is not installed";
    // Shared by the tests of the process: the file is copied once, since copy_file fails when the
    // destination already exists.
    static test::Temp_Dir programa;
    static TConfig cfg(programa.File("gps.ini").c_str());
    static bool copiado = false;
    if (!copiado) {
      std::filesystem::copy_file(std::filesystem::path(SENDERIX_SOURCE_DIR) / "data" / "protocol.dat",
                                 programa.File("protocol.dat"));
      copiado = true;
    }
    antes_ = config;
    config = &cfg;
    cfg.Comm_Fast_Garmin.Set_Valor(false);
    carpeta_ = plat::Program_Folder();
    plat::Set_Program_Folder(programa.Path());
    const uint32_t t0 = 568036786;  // 2007-12-31 12:00:00 UTC less the Garmin epoch
    // FUENTE covers the awkward cases: southern and western coordinates, no description, and the
    // altitude 1.0e25 that stands for none.
    rx_.Balizas = {
        {35, kit::Registro_D108("CASA", "la vieja", 41.512345678, 2.254321987, 350.5f, 8255)},
        {35, kit::Registro_D108("FUENTE", "", -33.25, -70.125, 1.0e25f, 18)},
        {35, kit::Registro_D108("CIMA", "cumbre", 42.6369, 0.6577, 3404.f, 18)},
    };
    rx_.Tracks = {{99, kit::Registro_D310("Subida", 6)}};
    for (int i = 0; i < 12; ++i)
      rx_.Tracks.push_back({34, kit::Registro_D301(41.5 + i * 0.000123, 2.25 - i * 0.000321, t0 + uint32_t(i) * 7,
                                                   100.f + float(i) * 1.5f, i == 0)});
    d_ = std::make_unique<kit::TDispositivoSimulado>(pty_);
    d_->Responde([this](const std::string& t) { return rx_.Recibe_Serie(t); }, 1000000, 60000);
    d_->Arranca();
  }
  void TearDown() override {
    // The device goes first, as its lambda uses rx_. After a skip in SetUp antes_ is null and
    // carpeta_ empty, so the globals are left alone.
    d_.reset();
    if (antes_ || !carpeta_.empty()) {
      config = antes_;
      plat::Set_Program_Folder(carpeta_);
    }
  }
  std::string GPSBabel(const char* opcion) {
    const std::string salida = dir_.File(std::string("babel") + opcion + ".gpx");
    const std::string orden = std::string("timeout 60 gpsbabel ") + opcion + " -i garmin -f " + pty_.Ruta_Esclavo() +
                              " -o gpx -F " + salida + " > " + dir_.File("log.txt") + " 2>&1";
    const int rc = std::system(orden.c_str());
    EXPECT_EQ(rc, 0) << test::Read_File(dir_.File("log.txt"));
    return test::Read_File(salida);
  }
  // Our side, on the same pseudo-terminal once GPSBabel has let it go.
  void Abre(TPuertoCom& p) {
    // The COM number 7 ties p.Abre to the pseudo-terminal. A failed ASSERT here leaves only Abre,
    // not the test that called it.
    pty_.Entra_Como_COM(7);
    ASSERT_TRUE(p.Abre(7, 9600, true));
    DString version, unidad, id2, extra;
    g_.Pregunta_Version(nullptr, version, &p, nullptr, nullptr, false, unidad, id2, extra, 0);
  }
  kit::TPty pty_;
  kit::TReceptorGarmin rx_;
  std::unique_ptr<kit::TDispositivoSimulado> d_;
  test::Temp_Dir dir_;
  TProtocoloGarmin g_;
  TConfig* antes_ = nullptr;
  std::string carpeta_;
};

TEST_F(MismosDatos, WaypointsDownloadedByGPSBabelAndByUsAgree) {
  const auto babel = Lee_GPX(GPSBabel("-w"), "wpt");
  TPuertoCom p;
  Abre(p);
  TBalizas nuestras(nullptr);
  g_.Recibe_Balizas(nullptr, nuestras, &p, nullptr);
  ASSERT_EQ(babel.size(), 3u);
  ASSERT_EQ(nuestras.Num_Balizas(), 3);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const TBaliza& b = nuestras.Baliza(i);
    EXPECT_EQ(babel[size_t(i)].nombre, b.Nombre_Baliza.Texto());
    // GPSBabel writes the name as the comment of a waypoint without one.
    EXPECT_EQ(babel[size_t(i)].comentario, b.Descripcion.Es_Vacia() ? b.Nombre_Baliza.Texto() : b.Descripcion.Texto());
    // GPX keeps nine decimals of a degree.
    EXPECT_NEAR(babel[size_t(i)].lat, b.Coord.Latitud, 1e-9);
    EXPECT_NEAR(babel[size_t(i)].lon, b.Coord.Longitud, 1e-9);
    // 1.0e25 is read as -9999, so for FUENTE both sides are false and its height is not compared.
    EXPECT_EQ(babel[size_t(i)].con_ele, b.Coord.Altitud > -9999.f);
    if (babel[size_t(i)].con_ele) EXPECT_NEAR(babel[size_t(i)].ele, b.Coord.Altitud, 1e-3);
  }
  EXPECT_EQ(rx_.Ordenes().back(), 7);
}

TEST_F(MismosDatos, ATrackDownloadedByGPSBabelAndByUsAgrees) {
  const auto babel = Lee_GPX(GPSBabel("-t"), "trkpt");
  TPuertoCom p;
  Abre(p);
  VectorP<TVolGPS> tracks(5, 5, true);
  // With one flight already in the list, the downloaded track lands after it as element 1.
  tracks.Inserta(new TVolGPS(nullptr));
  g_.Recibe_Tracks(nullptr, tracks, &p, nullptr, true, -1);
  ASSERT_EQ(tracks.Num_Elems(), 2);
  const TVolGPS& v = tracks.Elem(1);
  EXPECT_STREQ(v.Nombre_Curso.Texto(), "Subida");
  ASSERT_EQ(babel.size(), 12u);
  ASSERT_EQ(v.Num_Puntos(), 12);
  for (int i = 0; i < 12; ++i) {
    SCOPED_TRACE(i);
    const TPuntVol& q = const_cast<TVolGPS&>(v).Puntos.Elem(i);
    EXPECT_NEAR(babel[size_t(i)].lat, q.Coord.Latitud, 1e-9);
    EXPECT_NEAR(babel[size_t(i)].lon, q.Coord.Longitud, 1e-9);
    ASSERT_TRUE(babel[size_t(i)].con_ele);
    EXPECT_NEAR(babel[size_t(i)].ele, q.Coord.Altitud, 1e-3);
    EXPECT_EQ(babel[size_t(i)].hora, Iso(q.Hora));
  }
}

}  // namespace
