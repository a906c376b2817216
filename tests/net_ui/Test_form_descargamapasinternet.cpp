// The internet elevation download window against the loopback server, with
// the program's grid and dialog services and scripted dialogs: a modal SRTM
// run and a background DTED run whose end reaches the main window as
// message 5402 with the file, a cancel while the service is polled, a
// failed run, the choice of kind 4, kind 1 refused, progress texts and links.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Config_util.h"
#include "Datums_util.h"
#include "Dialogos_guion.h"
#include "Entorno_datos.h"
#include "Fichero_idioma.h"
#include "Idioma_gps.h"
#include "Plat_shell.h"
#include "Servicios_descarga_dem.h"
#include "Servidor_http.h"
#include "Test_util.h"
#include "Unit_form_descargamapasinternet.h"
#include "Zip_qor.h"

namespace {

namespace fs = std::filesystem;
using test::Peticion_HTTP;
using test::Respuesta_HTTP;
using test::Servidor_HTTP;

// Descarga_Modal blocks the test body, so whatever has to happen while the window is open is
// arranged beforehand with this timer, which fires inside the modal event loop. The owner deletes
// the timer if the condition is never met.
void Al_Cumplirse(QObject* duenyo, std::function<bool()> condicion, std::function<void()> accion) {
  auto* t = new QTimer(duenyo);
  t->setInterval(10);
  // Condition and action are copied because the timer outlives this call; anything they capture by
  // reference must still exist when it fires.
  QObject::connect(t, &QTimer::timeout, [t, condicion, accion] {
    if (!condicion()) return;
    // Stopped before the action runs, since an action that enters an event loop could otherwise be
    // started a second time. deleteLater is needed because the timer is still delivering its own
    // signal.
    t->stop();
    t->deleteLater();
    accion();
  });
  t->start();
}

// Runs the event loop until the condition holds (false after `ms`).
bool Espera(std::function<bool()> condicion, int ms = 20000) {
  // The limit is a count of rounds, 20000 / 10 = 2000 by default, so slow event handlers stretch
  // the real time.
  for (int i = 0; i < ms / 10; ++i) {
    if (condicion()) return true;
    plat::Process_Events(std::chrono::milliseconds(10));
  }
  // One last look, for a condition met during the final round.
  return condicion();
}

// Stands for the main window: records what it is sent.
class Receptor_Principal : public plat::Receiver {
 public:
  // Mensajes is declared before handle and so exists already when registration makes the object
  // reachable. The destructor unregisters it, so that no message is delivered to a dead object.
  Receptor_Principal() : handle(plat::Register_Receiver(this)) {}
  ~Receptor_Principal() override { plat::Unregister_Receiver(handle); }
  void Receive(plat::Message& m) override {
    auto* t = m.Payload_As<plat::Value_Payload<std::string>>();
    Mensajes.push_back({m.number, t ? t->value : std::string("<none>")});
  }
  std::vector<std::pair<uint32_t, std::string>> Mensajes;
  plat::Handle handle;
};

// A square of 0.2 degrees around the point: Area(2.3, 41.7) covers 2.2 to 2.4 east and 41.6 to
// 41.8 north, inside the tile N41E002.
TRectCoord Area(double lon, double lat) { return TRectCoord(TPuntoCoord(lon - 0.1, lat - 0.1), TPuntoCoord(lon + 0.1, lat + 0.1)); }

// Gives each test its own settings, an elevation folder and a loopback server in place of the
// download server. Dialogs are answered by the script in cajas, which also records the boxes
// shown.
class Ventana_Descarga : public ::testing::Test {
 protected:
  void SetUp() override {
    test::Carga_Datums();
    test::Carga_Idioma();
    anterior_ = config;
    cfg_ = test::Config_Nueva(dir.File("gps.ini"));
    config = cfg_.get();
    relieves = dir.File("relieves");
    fs::create_directories(relieves);
    config->Relieves.Set_Valor(relieves.c_str());
    config->Dir_Mapas.Anade(relieves.c_str());
    config->Download_Server.Set_Valor(s.Base().c_str());
    Instala_Servicios_Descarga_Dem();
  }
  void TearDown() override {
    // The installed services are taken out before the old config returns, so the next test starts
    // without them.
    Pon_Servicios_Descarga_Dem({});
    config = anterior_;
  }
  // Serves a flat tile of 1201 x 1201 samples, two bytes each with the high byte first: 0x01 0x2C
  // is 300. The sample at row 300, column 600 becomes 0x8000, the SRTM mark for missing data. With
  // 300 m all around it, a filled hole must read 300 as well.
  void Sirve_Tile() {
    const std::string hgt = dir.File("N41E002.hgt");
    std::string muestras;
    for (int i = 0; i < 1201 * 1201; ++i) muestras += std::string{char(0x01), char(0x2C)};  // 300 m
    muestras[2 * (300 * 1201 + 600)] = char(0x80);  // one hole
    muestras[2 * (300 * 1201 + 600) + 1] = 0;
    test::Write_File(hgt, muestras);
    ASSERT_TRUE(Crea_Zip_Un_Fichero(dir.File("t.zip").c_str(), "N41E002.hgt", hgt.c_str()));
    // The second line gives the base address of the tiles. The first holds VOID when there is
    // nothing to tell; another text there ends the run with that text in a box, as the failed-run
    // test shows.
    s.Ruta("/dir_hgt100.dat", "VOID\r\n" + s.Base() + "/srtm");
    s.Ruta("/srtm/Eurasia/N41E002.hgt.zip", test::Read_File(dir.File("t.zip")));
  }

  QObject temporizadores;
  test::Temp_Dir dir;
  std::unique_ptr<TConfig> cfg_;
  TConfig* anterior_ = nullptr;
  Servidor_HTTP s;
  std::string relieves;
  test::Guion_Instalado cajas;
};

TEST_F(Ventana_Descarga, ModalSrtmRunShowsTheDownloaderAndEndsOk) {
  Sirve_Tile();
  // Queued before the run, because the modal call leaves no later point in the test body to answer
  // from.
  cajas.guion->Confirma(relieves + "/N41E002.hgt", -1);
  TForm_DescargadorMapasInternet f;
  TStringNomFitx fichero;
  std::string titulo, descripcion;
  bool visible_boton = false;
  QSize tamanyo;
  // The values are copied out while the window is open and compared after the modal call returns.
  // The click comes last because it starts the run and disturbs what was read.
  Al_Cumplirse(&temporizadores, [&] { return f.isVisible(); }, [&] {
    titulo = f.windowTitle().toStdString();
    descripcion = f.LabelDescripcion->text().toStdString();
    visible_boton = f.BotonDescargar->isVisible() && f.BotonDescargar->isEnabled();
    tamanyo = f.size();
    f.BotonDescargar->click();
  });
  ASSERT_TRUE(f.Descarga_Modal(3, Area(2.3, 41.7), &fichero));
  EXPECT_EQ(titulo, "DEM SRTM 90m x 90m");
  EXPECT_EQ(descripcion, std::string("The Shuttle Radar Topography Mission (SRTM)\r\n") + Idioma_Mapas.Texto(130));
  EXPECT_TRUE(visible_boton);
  EXPECT_GE(tamanyo.width(), 396);
  EXPECT_GE(tamanyo.height(), 252);
  EXPECT_TRUE(f.Terminado);
  EXPECT_FALSE(f.BotonDescargar->isEnabled());
  EXPECT_EQ(std::string(fichero.Texto()), relieves + "/N41E002.hgt");
  const std::string bytes = test::Read_File(fichero.Texto());
  EXPECT_EQ(bytes.substr(2 * (300 * 1201 + 600), 2), std::string("\x01\x2C"));  // repaired
  EXPECT_FALSE(f.BotImportar->isVisible());
  EXPECT_FALSE(f.LabelInternet1->isVisible());
  // A good run shows no box; if one appears, its text becomes the failure message.
  for (const auto& c : cajas.guion->Cajas) ADD_FAILURE() << c.Texto;
}

TEST_F(Ventana_Descarga, BackgroundRunTellsTheMainWindowWithTheFile) {
  Sirve_Tile();
  cajas.guion->Confirma(relieves + "/N41E002.hgt", -1);
  Receptor_Principal principal;
  TForm_DescargadorMapasInternet f;
  TStringNomFitx fichero;
  // Returns with the window shown and no download started; the outcome comes later as a message to
  // the handle.
  ASSERT_TRUE(f.Descarga_En_Fondo(3, Area(2.3, 41.7), &fichero, principal.handle));
  EXPECT_TRUE(f.isVisible());
  EXPECT_TRUE(f.windowFlags() & Qt::WindowStaysOnTopHint);
  // Shown already: a second request changes nothing.
  EXPECT_FALSE(f.Descarga_En_Fondo(2, Area(2.3, 41.7), &fichero, principal.handle));
  // The title still names SRTM, so the refused request for kind 2 left the first one untouched.
  EXPECT_EQ(f.windowTitle().toStdString(), "DEM SRTM 90m x 90m");
  f.BotonDescargar->click();
  // The event loop has to be run here for the end of the run to reach the window and the message
  // to reach the receiver.
  ASSERT_TRUE(Espera([&] { return !principal.Mensajes.empty(); }));
  ASSERT_EQ(principal.Mensajes.size(), 1u);
  EXPECT_EQ(principal.Mensajes[0].first, 5402u);
  EXPECT_EQ(principal.Mensajes[0].second, relieves + "/N41E002.hgt");
  EXPECT_FALSE(f.isVisible());
  EXPECT_TRUE(f.Terminado);
}

TEST_F(Ventana_Descarga, ModalKindFourChoosesSrtmForItsZone) {
  Sirve_Tile();
  cajas.guion->Confirma(relieves + "/N41E002.hgt", -1);
  TForm_DescargadorMapasInternet f;
  TStringNomFitx fichero;
  std::string titulo;
  Al_Cumplirse(&temporizadores, [&] { return f.isVisible(); }, [&] {
    titulo = f.windowTitle().toStdString();
    f.BotonDescargar->click();
  });
  // Kind 4 leaves the choice to the area; at latitude 41.7 it gives the same title and file as
  // kind 3.
  ASSERT_TRUE(f.Descarga_Modal(4, Area(2.3, 41.7), &fichero));
  EXPECT_EQ(titulo, "DEM SRTM 90m x 90m");
  EXPECT_EQ(std::string(fichero.Texto()), relieves + "/N41E002.hgt");
}

TEST_F(Ventana_Descarga, WindowDestroyedDuringARunStopsItsWorker) {
  Sirve_Tile();
  // 2,000,000 bytes in pieces of 1000 with 10 ms between them take about 20 s, long enough for the
  // window to be destroyed in mid-download.
  Respuesta_HTTP lento;
  lento.cuerpo = std::string(2000000, 'z');
  lento.trozo = 1000;
  lento.pausa_ms = 10;
  s.Ruta("/srtm/Eurasia/N41E002.hgt.zip", lento);
  Receptor_Principal principal;
  TStringNomFitx fichero;
  {
    TForm_DescargadorMapasInternet f;
    ASSERT_TRUE(f.Descarga_En_Fondo(3, Area(2.3, 41.7), &fichero, principal.handle));
    f.BotonDescargar->click();
    // Waits for the first bytes, so the worker is really downloading when the closing brace
    // destroys the window. The receiver and fichero live outside the block and outlast it.
    ASSERT_TRUE(Espera([&] { return f.Descargador->Monitor.Posicion.load() > 0; }));
  }
  // Gone without a dialog, a box or a message to the main window.
  for (int i = 0; i < 20; ++i) plat::Process_Events(std::chrono::milliseconds(10));
  EXPECT_TRUE(cajas.guion->Peticiones.empty());
  EXPECT_TRUE(principal.Mensajes.empty());
  // The partly downloaded zip must not stay behind in the elevation folder.
  EXPECT_FALSE(fs::exists(relieves + "/N41E002.hgt.zip"));
}

TEST_F(Ventana_Descarga, CancelWhilePollingHidesTheWindowAndShowsTheEndLater) {
  s.Ruta("/dem_nima.dat", "1\n" + s.Base() + "\n0\nnote\n");
  // The waiting page refreshes to itself, so the service never reports a result and the run can
  // end only through the cancel.
  const std::string espera = "<meta http-equiv=\"refresh\" content=\"1; url=" + s.Base() + "/espera\">";
  s.Ruta("/muse-cgi-bin/rast_imp2.cgi", espera);
  s.Ruta("/espera", espera);
  Receptor_Principal principal;
  TForm_DescargadorMapasInternet f;
  TStringNomFitx fichero;
  ASSERT_TRUE(f.Descarga_En_Fondo(2, Area(2.3, 41.7), &fichero, principal.handle));
  EXPECT_EQ(f.windowTitle().toStdString(), "DEM NIMA DTED0 1Km x 1Km");
  f.BotonDescargar->click();
  const std::string sondeo = Idioma_Mapas.Texto(37);
  ASSERT_TRUE(Espera([&] { return f.lblStatus->text().toStdString().rfind(sondeo, 0) == 0; }));
  f.BotCancel->click();
  // The window hides at once, but the worker needs time to stop; the box about the end comes
  // afterwards, hence the wait below.
  EXPECT_FALSE(f.isVisible());
  ASSERT_TRUE(Espera([&] { return !cajas.guion->Cajas.empty(); }));
  EXPECT_EQ(cajas.guion->Cajas[0].Texto, Idioma_DorodEDE.Texto(81));
  EXPECT_EQ(cajas.guion->Cajas[0].Caption, Idioma_DorodEDE.Texto(1));
  // A cancelled run differs from a good one in two ways: the main window gets no message and
  // Terminado stays false.
  EXPECT_TRUE(principal.Mensajes.empty());
  EXPECT_FALSE(f.Terminado);
}

// A failed run leaves the window open with its box shown, the failure in the
// status line and the download button enabled: the user tries again from
// the same area without opening the window anew, and the second run ends
// the window as any good run does.
TEST_F(Ventana_Descarga, AFailedRunLeavesTheWindowOpenAndTheUserMayTryAgain) {
  // A first line other than VOID makes the run fail with that text.
  s.Ruta("/dir_hgt100.dat", std::string("No tiles today\r\nftp://x"));
  TForm_DescargadorMapasInternet f;
  TStringNomFitx fichero;
  bool abierta = false, boton = false;
  std::string estado;
  cajas.guion->Confirma(relieves + "/N41E002.hgt", -1);
  Al_Cumplirse(&temporizadores, [&] { return f.isVisible(); }, [&] { f.BotonDescargar->click(); });
  Al_Cumplirse(&temporizadores, [&] { return !cajas.guion->Cajas.empty(); }, [&] {
    // Past the timer's next tick: the status must still say what failed.
    QTimer::singleShot(400, &temporizadores, [&] {
      abierta = f.isVisible();
      boton = f.BotonDescargar->isEnabled();
      estado = f.lblStatus->text().toStdString();
      // Replaces the failing answer while the window is still open, so the second click finds a
      // tile.
      Sirve_Tile();
      // If the button were disabled, the cancel closes the window, so the test fails on its checks
      // instead of hanging in the modal loop.
      if (boton) f.BotonDescargar->click();
      else f.BotCancel->click();
    });
  });
  EXPECT_TRUE(f.Descarga_Modal(3, Area(2.3, 41.7), &fichero));
  // Exactly one box: the second run adds none.
  ASSERT_EQ(cajas.guion->Cajas.size(), 1u);
  EXPECT_EQ(cajas.guion->Cajas[0].Texto, "No tiles today");
  EXPECT_TRUE(abierta);
  EXPECT_TRUE(boton);
  EXPECT_EQ(estado, "No tiles today");
  EXPECT_EQ(std::string(fichero.Texto()), relieves + "/N41E002.hgt");
  EXPECT_TRUE(fs::exists(relieves + "/N41E002.hgt"));
}

TEST_F(Ventana_Descarga, KindChoiceKindOneAndAJustResetMonitor) {
  TForm_DescargadorMapasInternet f;
  // Kind 4 goes by the area: latitude 85 lies beyond the SRTM coverage and gets the NIMA
  // downloader, latitude 41 the SRTM one. Kinds 2 and 3 are fixed whatever the area.
  f.Zona = Area(10, 85);
  EXPECT_EQ(f.Elige_Descargador(4), &f.Descargador_Nima);
  f.Zona = Area(2, 41);
  EXPECT_EQ(f.Elige_Descargador(4), &f.Descargador_Hgt);
  EXPECT_EQ(f.Elige_Descargador(2), &f.Descargador_Nima);
  EXPECT_EQ(f.Elige_Descargador(3), &f.Descargador_Hgt);
  EXPECT_EQ(f.Elige_Descargador(1), nullptr);
  // Kind 1 has no downloader: nothing is shown or run.
  Receptor_Principal principal;
  TStringNomFitx fichero;
  EXPECT_FALSE(f.Descarga_En_Fondo(1, Area(2, 41), &fichero, principal.handle));
  EXPECT_FALSE(f.isVisible());
  EXPECT_FALSE(f.Descarga_Modal(1, Area(2, 41), &fichero));
  EXPECT_EQ(f.Descargador, nullptr);

  ASSERT_TRUE(f.Descarga_En_Fondo(4, Area(10, 85), &fichero, principal.handle));
  EXPECT_EQ(f.Descargador, &f.Descargador_Nima);
  f.lblStatus->setText("before");
  // The timer handler is called by hand and no run is started. With neither a text nor a total in
  // the monitor, it must leave the status line alone.
  f.TimerProcesoTimer();
  EXPECT_EQ(f.lblStatus->text().toStdString(), "before");
  f.Descargador->Monitor.Posicion = 500;
  f.Descargador->Monitor.Total = 2000;
  f.TimerProcesoTimer();
  EXPECT_EQ(f.lblStatus->text().toStdString(), Formatea_Idioma(Idioma_DorodEDE.Texto(73), 500, 2000).Texto());
  EXPECT_EQ(f.ProgressBar1->value(), 500);
  EXPECT_EQ(f.ProgressBar1->maximum(), 2000);
  // A text takes precedence over the counts, which still stand at 500 of 2000.
  f.Descargador->Monitor.Pon_Texto("Working");
  f.TimerProcesoTimer();
  EXPECT_EQ(f.lblStatus->text().toStdString(), "Working");
  f.BotCancel->click();
  EXPECT_FALSE(f.isVisible());
}

TEST_F(Ventana_Descarga, SrtmLinkIsShownAndOpens) {
  cfg_->Graba_Valor("Internet", "SRTM_Link", "ftp://srtm.example/srtm/version2");
  std::vector<std::string> abiertos;
  // Records the address instead of opening it. The handler refers to a local vector, so the
  // previous one is put back before the test ends.
  auto previo = plat::Set_Shell_Open_Handler([&](const std::string& f) {
    abiertos.push_back(f);
    return true;
  });
  Receptor_Principal principal;
  TForm_DescargadorMapasInternet f;
  TStringNomFitx fichero;
  ASSERT_TRUE(f.Descarga_En_Fondo(3, Area(2, 41), &fichero, principal.handle));
  EXPECT_TRUE(f.LabelInternet1->isVisible());
  EXPECT_FALSE(f.LabelInternet2->isVisible());
  f.LabelInternet1Click();
  EXPECT_EQ(abiertos, std::vector<std::string>{"ftp://srtm.example/srtm/version2"});
  f.BotCancel->click();
  plat::Set_Shell_Open_Handler(previo);
}

}  // namespace
