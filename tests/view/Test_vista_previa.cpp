// The open dialog's preview painter and its worker thread: the state table of
// requests (the same name, a new name while busy, an unknown extension, a stop
// while a file opens) with a slow stand-in element whose open waits on a
// latch, real files drawn into the picture, and a stress run of random
// selections for the sanitizers.
#include <gtest/gtest.h>

#include <QImage>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "Avisos.h"
#include "Charts.h"
#include "Color_ig.h"
#include "Datos_senderix.h"
#include "Elemento_gps.h"
#include "Filethumbpaintvetra.h"
#include "Idc_vector.h"
#include "Proyecciones.h"
#include "Monitor_proc.h"
#include "Rmap_prueba.h"
#include "Test_util.h"
#include "Visor_util.h"

namespace {

// A latch that the test opens; waiters also leave when their monitor is cancelled.
struct Cerrojo {
  std::mutex m;
  std::condition_variable c;
  bool abierto = false;
  void Abre() {
    {
      std::lock_guard<std::mutex> l(m);
      abierto = true;
    }
    c.notify_all();
  }
};

// A kind whose open waits on the latch (and, when it listens, on the cancel flag).
class TElementoLento : public TElementoGPS {
 public:
  TElementoLento(Cerrojo& cerrojo, bool escucha, std::atomic<int>& dentro, std::atomic<int>& vivos)
      : TElementoGPS(0, nullptr), cerrojo_(cerrojo), escucha_(escucha), dentro_(dentro), vivos_(vivos) {
    ++vivos_;
  }
  ~TElementoLento() override { --vivos_; }
  bool Abre(const char*, DString&, TMonitorProc* monitor) override {
    ++dentro_;
    std::unique_lock<std::mutex> l(cerrojo_.m);
    while (!cerrojo_.abierto) {
      if (escucha_ && monitor && monitor->Cancelado()) return false;
      cerrojo_.c.wait_for(l, std::chrono::milliseconds(5));
    }
    return false;
  }

 private:
  Cerrojo& cerrojo_;
  bool escucha_;
  std::atomic<int>& dentro_;
  std::atomic<int>& vivos_;
};

// Polls a condition without a time figure of its own: the bound only stops a hung run.
template <class F>
bool Espera(F f, int segundos = 30) {
  const auto fin = std::chrono::steady_clock::now() + std::chrono::seconds(segundos);
  while (!f()) {
    if (std::chrono::steady_clock::now() > fin) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

class VistaPrevia : public visor_test::Entorno {
 protected:
  static constexpr int kLado = 230;
  const TRectIG rect{0, 0, kLado, kLado};

  // One paint of the dialog: the painter's answer, the picture in imagen.
  bool Pinta(TFileThumbPaintVetra& p, const std::string& fichero) {
    imagen = QImage(kLado, kLado, QImage::Format_RGB32);
    imagen.fill(Qt::red);
    HDCIG h = Crea_HDC_Externo(static_cast<QPaintDevice*>(&imagen));
    bool r = false;
    {
      TCanvasIG canvas(h);
      IDCdir dc(kLado, kLado);
      dc.Set_Canvas(&canvas);
      r = p.Pinta_Preview(rect, dc, TStringNomFitx(fichero.c_str()));
      dc.Set_Canvas(nullptr);
    }
    Libera_HDC(h);
    return r;
  }
  // Paints until the painter answers final.
  bool Pinta_Hasta_Final(TFileThumbPaintVetra& p, const std::string& fichero) {
    return Espera([&] { return Pinta(p, fichero); });
  }
  // Pixels that are neither the button face nor white nor black: the drawing.
  int Pixeles_Dibujo() const {
    const TColorIG cara = TColorIG::Color_Boton();
    const QRgb c = qRgb(cara.valor & 0xFF, (cara.valor >> 8) & 0xFF, (cara.valor >> 16) & 0xFF);
    int n = 0;
    for (int y = 20; y < imagen.height(); ++y)
      for (int x = 0; x < imagen.width(); ++x) {
        const QRgb v = imagen.pixel(x, y) | 0xFF000000u;
        if (v != c && v != 0xFFFFFFFFu && v != 0xFF000000u) ++n;
      }
    return n;
  }
  // Drawing pixels within `margen` of the picture's left, right and bottom
  // edges, below the name written at the top.
  int Pixeles_Dibujo_Borde(int margen) const {
    const TColorIG cara = TColorIG::Color_Boton();
    const QRgb c = qRgb(cara.valor & 0xFF, (cara.valor >> 8) & 0xFF, (cara.valor >> 16) & 0xFF);
    int n = 0;
    for (int y = 0; y < imagen.height(); ++y)
      for (int x = 0; x < imagen.width(); ++x) {
        if (y < 20 || (x >= margen && x < imagen.width() - margen && y < imagen.height() - margen)) continue;
        const QRgb v = imagen.pixel(x, y) | 0xFF000000u;
        if (v != c && v != 0xFFFFFFFFu && v != 0xFF000000u) ++n;
      }
    return n;
  }
  int Pixeles_No_Cara() const {
    const TColorIG cara = TColorIG::Color_Boton();
    const QRgb c = qRgb(cara.valor & 0xFF, (cara.valor >> 8) & 0xFF, (cara.valor >> 16) & 0xFF);
    int n = 0;
    for (int y = 0; y < imagen.height(); ++y)
      for (int x = 0; x < imagen.width(); ++x)
        if ((imagen.pixel(x, y) | 0xFF000000u) != c) ++n;
    return n;
  }
  std::string Copia(const char* nombre) {
    const std::string destino = dir.File(nombre);
    std::filesystem::copy_file(test::Fixture(nombre), destino, std::filesystem::copy_options::overwrite_existing);
    return destino;
  }
  // The slow kind stands in for tracks (".trk"); other kinds are the document's.
  void Lento(TFileThumbPaintVetra& p, bool escucha) {
    p.Fabrica = [this, escucha](int tipo) -> TElementoGPS* {
      if (tipo == TIPO_ELEM_VUELO) return new TElementoLento(cerrojo, escucha, dentro, vivos);
      return TDatos_Senderix::Crea_Elemento(tipo, nullptr);
    };
  }

  QImage imagen;
  Cerrojo cerrojo;
  std::atomic<int> dentro{0}, vivos{0};
};

TEST_F(VistaPrevia, ARealTrackIsDrawnFittedAndTheSameNameIsFinalAtOnce) {
  const std::string gpx = Copia("trk_ridge.trk");
  TFileThumbPaintVetra pintor(nullptr);
  EXPECT_EQ(pintor.Hilo(), nullptr);
  EXPECT_FALSE(Pinta(pintor, gpx)) << "the first paint only asks";
  ASSERT_NE(pintor.Hilo(), nullptr);
  ASSERT_TRUE(Pinta_Hasta_Final(pintor, gpx));
  EXPECT_GT(Pixeles_Dibujo(), 20) << "the track's line";
  const int dibujos = pintor.Hilo()->Dibujos.load();
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(Pinta(pintor, gpx));
  // Letter case aside, it is the same file.
  std::string mayusculas = gpx;
  mayusculas.replace(mayusculas.size() - 3, 3, "TRK");
  EXPECT_TRUE(Pinta(pintor, mayusculas));
  EXPECT_EQ(pintor.Hilo()->Dibujos.load(), dibujos);
}

// GPX, KML and KMZ files have no element kind of their own: the thread reads
// all they hold and draws it fitted, as the track dialog's usual files.
// A square track of 11 km alone (no labels reach past its points) lies inside
// the picture with a margin, also at 41.5 degrees where Mercator stretches it
// by 1.34.
TEST_F(VistaPrevia, GpxAndKmlDocumentsAreDrawnWithEverythingTheyHold) {
  test::Write_File(dir.File("cuadrado.gpx"),
                   "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\" creator=\"x\" "
                   "xmlns=\"http://www.topografix.com/GPX/1/1\"><trk><trkseg>\n"
                   "<trkpt lat=\"41.45\" lon=\"1.93\"/><trkpt lat=\"41.55\" lon=\"1.93\"/>\n"
                   "<trkpt lat=\"41.55\" lon=\"2.07\"/><trkpt lat=\"41.45\" lon=\"2.07\"/>\n"
                   "<trkpt lat=\"41.45\" lon=\"1.93\"/></trkseg></trk></gpx>\n");
  const struct {
    const char* fichero;
    bool solo_track;
  } casos[] = {{"cuadrado.gpx", true},
               {"gpx_device_log.gpx", false},
               {"gpx_desktop_editor.gpx", false},
               {"kml_earth.kml", false}};
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.fichero);
    const std::string f = caso.solo_track ? dir.File(caso.fichero) : Copia(caso.fichero);
    TFileThumbPaintVetra pintor(nullptr);
    EXPECT_FALSE(Pinta(pintor, f));
    ASSERT_TRUE(Pinta_Hasta_Final(pintor, f));
    EXPECT_GT(Pixeles_Dibujo(), 20) << "the document's lines and symbols";
    if (const char* carpeta = std::getenv("SENDERIX_GRAB_DIR"))
      imagen.save(QString(carpeta) + "/previa_" + caso.fichero + ".png");
    if (caso.solo_track) EXPECT_EQ(Pixeles_Dibujo_Borde(8), 0) << "the track overflows the picture";
    EXPECT_EQ(pintor.Hilo()->Nombre_Dibujado(), f);
    EXPECT_EQ(pintor.Hilo()->Dibujos.load(), 1);
  }
}

// An RMAP calibrated by the map text in its extra section (as the map
// editors that write RMAP files leave it) is drawn fitted, tiles and all.
TEST_F(VistaPrevia, AnRmapCalibratedByItsExtraTextIsDrawn) {
  constexpr int kAncho = 3000, kAlto = 2000;
  // The projections by name, as the program lists them at start-up.
  if (Lista_Proyecciones.Num_Elems() == 0) Lista_Proyecciones.Llena();
  const std::string rmap = dir.File("bandas.rmap");
  TMapa m(nullptr);
  m.Fichero.Asigna(rmap.c_str());
  m.Proyeccion_Mapa.Asigna_Tipo(1);
  const double puntos[2][4] = {{0, 0, 2, 42}, {kAncho, kAlto, 3, 41.5}};
  for (int i = 0; i < 2; ++i) {
    while (m.Puntos.Num() <= i) m.Puntos.Nuevo();
    m.Puntos.Punto(i).Pixel = vector2D(puntos[i][0], puntos[i][1]);
    m.Puntos.Punto(i).Coordenada.Asigna_Grados(TPuntoCoord(puntos[i][2], puntos[i][3]));
  }
  m.Ancho = kAncho;
  m.Alto = kAlto;
  DString texto, error;
  ASSERT_TRUE(m.IMP_A_Texto(texto, error)) << error.Texto();
  test_rmap::TOpciones o;
  o.ancho = kAncho;
  o.alto = kAlto;
  // Green bands: nothing of the button face, white or black.
  o.pixel = [](int X, int Y, uint8_t* p) {
    p[0] = 40;
    p[1] = uint8_t(100 + (X / 50 + Y / 50) % 100);
    p[2] = 40;
  };
  o.extra = texto.Texto();
  test::Write_File(rmap, test_rmap::Construye(o));
  TFileThumbPaintVetra pintor(nullptr);
  EXPECT_FALSE(Pinta(pintor, rmap));
  ASSERT_TRUE(Pinta_Hasta_Final(pintor, rmap));
  if (const char* carpeta = std::getenv("SENDERIX_GRAB_DIR")) imagen.save(QString(carpeta) + "/previa_rmap.png");
  // 3:2 fitted into a square: at least the full width and half the height,
  // in the map's own colours, not the grey of tiles still on their way.
  int verdes = 0;
  for (int y = 0; y < kLado; ++y)
    for (int x = 0; x < kLado; ++x) {
      const QRgb v = imagen.pixel(x, y);
      if (qGreen(v) > qRed(v) + 40 && qGreen(v) > qBlue(v) + 40) ++verdes;
    }
  EXPECT_GT(verdes, kLado * kLado / 2) << "the map's pixels";
}

// Asked away and back while the first open still runs: the interrupted
// picture is not taken as that file's final one, the file is opened again.
TEST_F(VistaPrevia, AwayAndBackWhileOpeningOpensTheFileAgain) {
  const std::string lento = dir.File("sordo.trk"), raro = dir.File("otro.xyz");
  test::Write_File(lento, "x");
  test::Write_File(raro, "x");
  TFileThumbPaintVetra pintor(nullptr);
  Lento(pintor, false);
  EXPECT_FALSE(Pinta(pintor, lento));
  ASSERT_TRUE(Espera([&] { return dentro.load() == 1; }));
  TThreadVistaPrevia& hilo = *pintor.Hilo();
  EXPECT_FALSE(Pinta(pintor, raro));
  EXPECT_FALSE(Pinta(pintor, lento));
  EXPECT_TRUE(hilo.Reiniciar.load());
  cerrojo.Abre();
  ASSERT_TRUE(Espera([&] { return !hilo.Ocupado.load(); }));
  EXPECT_EQ(dentro.load(), 2) << "opened once more after the interruption";
  EXPECT_EQ(hilo.Nombre_Dibujado(), lento);
  EXPECT_TRUE(Pinta(pintor, lento));
  EXPECT_EQ(vivos.load(), 0);
}

// The cancel reaches readers that poll the monitor's flag without asking the
// monitor: a big track file's read ends at the restart, not at its end.
TEST_F(VistaPrevia, ARestartCancelsAReaderThatPollsTheFlagDirectly) {
  std::atomic<bool> visto{false};
  struct TLector : TElementoGPS {
    std::atomic<int>& dentro;
    std::atomic<bool>& visto;
    TLector(std::atomic<int>& d, std::atomic<bool>& v) : TElementoGPS(0, nullptr), dentro(d), visto(v) {}
    bool Abre(const char*, DString&, TMonitorProc* monitor) override {
      ++dentro;
      const auto fin = std::chrono::steady_clock::now() + std::chrono::seconds(30);
      while (std::chrono::steady_clock::now() < fin) {
        if (monitor->Flag_Cancelado.load()) {
          visto = true;
          return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
      return false;
    }
  };
  const std::string grande = dir.File("grande.trk"), raro = dir.File("otro.xyz");
  test::Write_File(grande, "x");
  test::Write_File(raro, "x");
  TFileThumbPaintVetra pintor(nullptr);
  pintor.Fabrica = [&](int tipo) -> TElementoGPS* {
    if (tipo == TIPO_ELEM_VUELO) return new TLector(dentro, visto);
    return nullptr;
  };
  Pinta(pintor, grande);
  ASSERT_TRUE(Espera([&] { return dentro.load() == 1; }));
  Pinta(pintor, raro);
  ASSERT_TRUE(Espera([&] { return pintor.Hilo()->Nombre_Dibujado() == raro; }));
  EXPECT_TRUE(visto.load());
}

TEST_F(VistaPrevia, AnUnknownExtensionGivesTheBlankBackgroundFinalAtTheNextPaint) {
  const std::string raro = dir.File("nada.xyz");
  test::Write_File(raro, "x");
  TFileThumbPaintVetra pintor(nullptr);
  EXPECT_FALSE(Pinta(pintor, raro));
  ASSERT_TRUE(Espera([&] { return pintor.Hilo()->Nombre_Dibujado() == raro && !pintor.Hilo()->Ocupado.load(); }));
  EXPECT_TRUE(Pinta(pintor, raro));
  EXPECT_EQ(Pixeles_No_Cara(), 0);
  EXPECT_EQ(pintor.Hilo()->Dibujos.load(), 1);
}

TEST_F(VistaPrevia, ANewNameWhileBusyRestartsAndIsDrawnNext) {
  const std::string lento = dir.File("lento.trk"), raro = dir.File("otro.xyz");
  test::Write_File(lento, "x");
  test::Write_File(raro, "x");
  TFileThumbPaintVetra pintor(nullptr);
  Lento(pintor, true);
  EXPECT_FALSE(Pinta(pintor, lento));
  ASSERT_TRUE(Espera([&] { return dentro.load() == 1; }));
  TThreadVistaPrevia& hilo = *pintor.Hilo();
  EXPECT_TRUE(hilo.Ocupado.load());
  // The same name while busy: not final, no restart.
  EXPECT_FALSE(Pinta(pintor, lento));
  EXPECT_FALSE(hilo.Reiniciar.load());
  // A new one: restart set, the name replaced.
  EXPECT_FALSE(Pinta(pintor, raro));
  EXPECT_EQ(hilo.Nombre_Pedido(), raro);
  ASSERT_TRUE(Espera([&] { return !hilo.Ocupado.load(); }));
  EXPECT_EQ(hilo.Nombre_Dibujado(), raro);
  EXPECT_TRUE(Pinta(pintor, raro));
  EXPECT_EQ(vivos.load(), 0) << "the interrupted element was deleted";
}

TEST_F(VistaPrevia, AStopWhileOpeningEndsWhenTheOpenSeesTheCancel) {
  const std::string lento = dir.File("lento.trk");
  test::Write_File(lento, "x");
  auto pintor = std::make_unique<TFileThumbPaintVetra>(nullptr);
  Lento(*pintor, true);
  Pinta(*pintor, lento);
  ASSERT_TRUE(Espera([&] { return dentro.load() == 1; }));
  TThreadVistaPrevia& hilo = *pintor->Hilo();
  EXPECT_TRUE(hilo.Parate());
  EXPECT_TRUE(hilo.Parar.load());
  EXPECT_TRUE(hilo.Acabado.load());
  pintor.reset();
  EXPECT_EQ(vivos.load(), 0);
}

TEST_F(VistaPrevia, AThreadThatDoesNotStopIsReportedAndAbandonedAndEndsSafelyLater) {
  std::vector<std::pair<int, std::string>> avisos;
  std::mutex m;
  auto anterior = Pon_Receptor_Avisos([&](int codigo, const char* texto, int tipo) {
    std::lock_guard<std::mutex> l(m);
    avisos.emplace_back(codigo * 10 + tipo, texto);
  });
  avisos::Reinicia_Repeticiones();
  const std::string lento = dir.File("sordo.trk");
  test::Write_File(lento, "x");
  auto pintor = std::make_unique<TFileThumbPaintVetra>(nullptr);
  Lento(*pintor, false);
  Pinta(*pintor, lento);
  ASSERT_TRUE(Espera([&] { return dentro.load() == 1; }));
  TThreadVistaPrevia* hilo = pintor->Hilo();
  // 100 rounds of 50 ms, then the warning; the painter leaves the thread.
  pintor.reset();
  {
    std::lock_guard<std::mutex> l(m);
    ASSERT_EQ(avisos.size(), 1u);
    EXPECT_EQ(avisos[0].first, 80011);
    EXPECT_EQ(avisos[0].second, "TThreadVistaPrevia::Parate() 5s tout");
  }
  EXPECT_FALSE(hilo->Acabado.load());
  EXPECT_EQ(TThreadVistaPrevia::Hilos_Vivos(), 1);
  // The open ends: the thread leaves and frees itself, using nothing of the painter.
  cerrojo.Abre();
  EXPECT_TRUE(Espera([&] { return TThreadVistaPrevia::Hilos_Vivos() == 0; }));
  EXPECT_EQ(vivos.load(), 0);
  Pon_Receptor_Avisos(anterior);
}

TEST_F(VistaPrevia, AThousandRandomSelectionsWhileFilesOpenAndAreInterrupted) {
  const std::vector<std::string> ficheros = {Copia("gpx_device_log.gpx"), Copia("trk_ridge.trk"),
                                             dir.File("nada.xyz"), dir.File("lento.trk")};
  test::Write_File(ficheros[2], "x");
  test::Write_File(ficheros[3], "x");
  TFileThumbPaintVetra pintor(nullptr);
  pintor.Fabrica = [this](int tipo) -> TElementoGPS* {
    // Half the tracks are the slow kind that only a cancel ends.
    static std::atomic<int> n{0};
    if (tipo == TIPO_ELEM_VUELO && (n++ % 2) == 0) return new TElementoLento(cerrojo, true, dentro, vivos);
    return TDatos_Senderix::Crea_Elemento(tipo, nullptr);
  };
  std::mt19937 azar(178);
  for (int i = 0; i < 1000; ++i) {
    Pinta(pintor, ficheros[azar() % ficheros.size()]);
    if (azar() % 4 == 0) std::this_thread::sleep_for(std::chrono::microseconds(azar() % 3000));
  }
  // The last choice is drawn in the end.
  ASSERT_TRUE(Pinta_Hasta_Final(pintor, ficheros[0]));
  EXPECT_EQ(pintor.Hilo()->Nombre_Dibujado(), ficheros[0]);
}

}  // namespace
