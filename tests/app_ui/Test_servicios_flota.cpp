// The viewer's services in the running program: the start-up installs them
// in the viewer's fleet, a live thread's new mobile records into a track of
// the document, and the ground under a mobile comes from the document's
// reliefs, asked from the live thread and answered on the main thread.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <thread>
#include <vector>

#include "Control_flota.h"
#include "Esquema_logbook.h"
#include "Libro_de_vuelo.h"
#include "Plat_dialogs.h"
#include "Plat_messages.h"
#include "Polilineas.h"
#include "Programa_prueba.h"
#include "Servicios_flota_visor.h"
#include "Test_util.h"
#include "Unit_form_principal.h"
#include "Visor_senderix.h"

namespace {

// An SRTM tile of 1201 x 1201 samples rising from 0 m on its west edge
// (2 degrees east) to 2500 m on its east edge, the same along each column.
std::string Escribe_Hgt(const std::string& ruta) {
  constexpr int n = 1201;
  std::vector<uint8_t> fila(2 * n);
  for (int c = 0; c < n; ++c) {
    const int16_t h = int16_t(c * 2500 / (n - 1));
    fila[2 * c] = uint8_t(uint16_t(h) >> 8);
    fila[2 * c + 1] = uint8_t(h & 0xFF);
  }
  std::ofstream f(ruta, std::ios::binary);
  for (int r = 0; r < n; ++r) f.write(reinterpret_cast<const char*>(fila.data()), std::streamsize(fila.size()));
  return ruta;
}

TDatosGPSActual Fix(const char* id) {
  TDatosGPSActual d;
  d.Coord = TPuntoCoord(2.1, 41.5, 900.f);
  d.Alt_GPS = 900.f;
  d.Hora.Pon_Ahora();
  d.Hora.Resta(TDifTemps(2));
  d.Fix = true;
  d.Id_Movil = id;
  d.Textos[TEXTO_SENTENCIA] = "GPGGA,";
  return d;
}

// Reading the relief shows no window here: the test is about the answers.
class Sin_Ventanas : public plat::Dialog_Handler {
 public:
  int Message_Box(const std::string&, const std::string&, unsigned) override { return 1; }
  void Busy_Cursor(bool) override {}
  void Wait_Show(const std::string&, bool) override {}
  void Wait_Update(int, const std::string&) override {}
  void Wait_Hide() override {}
  bool Wait_Cancelled() override { return false; }
  void Wait_Open(const std::string&, const std::string&, bool, bool) override {}
};

class ServiciosFlota : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { prueba::Prepara_Programa(); }
  void SetUp() override { cajas_ = prueba::Cajas::Instala(); }
  void TearDown() override { cajas_->Quita(); }
  // Runs a worker while the main thread goes on with its event loop.
  template <class F>
  static bool En_Hilo(F trabajo) {
    std::atomic<bool> hecho{false};
    std::thread t([&] {
      trabajo();
      hecho = true;
    });
    const auto fin = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!hecho && std::chrono::steady_clock::now() < fin) {
      QCoreApplication::processEvents();
      plat::Pump_Messages();
    }
    t.join();
    return hecho;
  }
  std::shared_ptr<prueba::Cajas> cajas_;
};

TEST_F(ServiciosFlota, ALiveMobileRecordsIntoADocumentTrackAndReadsTheGroundOfItsReliefs) {
  test::Temp_Dir carpeta;
  {
    TAForm_DorodEDE w;
    TVisor_Senderix* visor = w.Visor();
    ASSERT_NE(visor, nullptr);
    TControlFlota& flota = visor->Flota;
    {
      auto previo = plat::Set_Dialog_Handler(std::make_shared<Sin_Ventanas>());
      const bool cargado = visor->Carga_Relieve(Escribe_Hgt(carpeta.File("N41E002.hgt")).c_str(), false);
      plat::Set_Dialog_Handler(previo);
      ASSERT_TRUE(cargado);
    }

    // The live thread's new mobile: its track is the document's.
    ASSERT_TRUE(En_Hilo([&] { flota.Anyade_Dato_Movil(1, Fix("Z9")); }));
    TDatosMovilMovingMap* m = flota.Busca_Movil_Nombre("Z9");
    ASSERT_NE(m, nullptr);
    ASSERT_NE(m->Track, nullptr);
    EXPECT_EQ(visor->Busca_Track(m), m->Track);
    EXPECT_GE(visor->Vuelos.Busca_Fichero(m->Track->Fichero.Texto()), 0);
    ASSERT_NE(m->Datos, nullptr);

    // The ground, asked from another thread.
    double altura = 0;
    TPolilineaCoords perfil(nullptr);
    const TPuntoCoord a(2.0, 41.5, 0.f);
    TPuntoCoord b;
    a.Desplaza(b, a.Calcula_Rumbo(TPuntoCoord(3.0, 41.5)), 12000.0);
    ASSERT_TRUE(En_Hilo([&] {
      altura = m->Datos->Altura_Terreno(TPuntoCoord(2.2, 41.5), -1);
      m->Datos->Perfil_Terreno(a, b, perfil, 240.0);
    }));
    EXPECT_NEAR(altura, 500.0, 3.0);
    ASSERT_EQ(perfil.Num_Puntos(), 51);
    EXPECT_NEAR(perfil.Punto(0).Altitud, 0.0, 3.0);
    EXPECT_NEAR(perfil.Punto(50).Altitud, visor->Get_Altura(b, -1), 0.5);
    EXPECT_GT(perfil.Punto(50).Altitud, 300.f);
    for (int i = 1; i < 51; ++i) EXPECT_GE(perfil.Punto(i).Altitud, perfil.Punto(i - 1).Altitud);
    // Outside every relief the default.
    EXPECT_EQ(m->Datos->Altura_Terreno(TPuntoCoord(-5.0, 41.5), -7), -7);

    // The mobile's flight of the day lives in the program's logbook, once.
    const std::string mdb = carpeta.File("FLEET.MDB");
    {
      std::string e;
      ASSERT_TRUE(esquema_logbook::Crea_Fichero(mdb.c_str(), esquema_logbook::Version_Actual, 0, e)) << e;
      DString error;
      ASSERT_TRUE(Libro_Vuelos().Abre(mdb.c_str(), error)) << error.Texto();
    }
    const TTempsLocal dia = TTempsLocal::Ahora();
    for (int vez = 0; vez < 2; ++vez) {
      TVolGPS t(nullptr);
      t.Es_Track_Movil = true;
      DString error;
      bool ok = false;
      ASSERT_TRUE(En_Hilo([&] { ok = m->Datos->Track_Libro_Flota(DString("Z9"), dia, t, error); }));
      EXPECT_TRUE(ok) << error.Texto();
      EXPECT_TRUE(t.Es_de_Libro_Vuelo()) << t.Fichero.Texto();
      EXPECT_EQ(Libro_Vuelos().Num_Vuelos(), 1);
    }
    EXPECT_GE(Libro_Vuelos().Busca_Vuelo_Movil("Z9", dia), 0);
    Libro_Vuelos().Cierra();
    flota.Vacia();
  }
  // Once the window is gone nothing reaches its viewer.
  EXPECT_EQ(Servicios_Flota_Programa().Altura_Terreno(TPuntoCoord(2.2, 41.5), -7), -7);
  EXPECT_EQ(Servicios_Flota_Programa().Track_Fichero(TStringNomFitx("x.trk")), nullptr);
}

}  // namespace
