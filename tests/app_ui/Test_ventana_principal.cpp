// The real main window started with a file on its command line, as the
// program starts: the start-up steps run, the file opens by its kind, the view
// gets an empty reference map fitted to the track and the map frame paints
// the track over an empty background.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "Config_gps.h"
#include "Plat_folders.h"
#include "Plat_messages.h"
#include "Programa_prueba.h"
#include "Test_util.h"
#include "Unit_form_principal.h"
#include "Unit_frame_2d.h"

namespace {

// The line is drawn smoothed: its pixels lie near the track's colour.
bool Parecido(QRgb a, QRgb b) {
  return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b)) < 60;
}

class VentanaPrincipal : public ::testing::Test {
 protected:
  // One program folder with the shipped data for the whole run: the
  // start-up steps fill the process's lists once.
  static void SetUpTestSuite() { prueba::Prepara_Programa(); }

  // Runs the event loop and the posted messages until the frame has
  // painted the loaded data, or ten seconds.
  static bool Espera_Pintado(TAForm_DorodEDE& w, int tracks) {
    const auto fin = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < fin) {
      QCoreApplication::processEvents();
      plat::Pump_Messages();
      if (w.Visor()->Vuelos.Num_Tracks() == tracks && !w.Frame_2D()->Repintado_Pendiente()) {
        QCoreApplication::processEvents();
        plat::Pump_Messages();
        return true;
      }
    }
    return false;
  }
};

TEST_F(VentanaPrincipal, ATrackFileOnTheCommandLineIsDrawnFittedToTheView) {
  struct Caso {
    const char* fichero;
    int puntos;
    // The device log's second segment is drawn in a colour of its own.
    bool un_color;
  } casos[] = {
      {"gpx_device_log.gpx", 4, false},
      {"igc_flight.igc", 12, true},
      {"trk_ridge.trk", 12, true},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.fichero);
    const std::string fichero = std::string(SENDERIX_FIXTURES) + "/" + c.fichero;
    TAForm_DorodEDE w;
    w.resize(800, 600);
    w.show();
    w.Abre_Ficheros_Inicio({fichero});
    ASSERT_TRUE(Espera_Pintado(w, 1));
    TDatos_DorodEDEwin& v = *w.Visor();
    TVolGPS& t = v.Vuelos.Track(v.Vuelos.Primer_Indice());
    EXPECT_EQ(t.Num_Puntos(), c.puntos);
    EXPECT_STREQ(t.Fichero.Texto(), fichero.c_str());
    // The empty reference map, in Mercator, holds the view.
    ASSERT_EQ(v.Charts.Num_Mapas(), 1);
    EXPECT_TRUE(v.Charts.Primer_Mapa()->Virtual);
    EXPECT_EQ(v.Contexto.Get_Proyeccion()->Tipo(), 2);

    const QImage imagen = w.Frame_2D()->PaintBoxGPS->grab().toImage().convertToFormat(QImage::Format_RGB32);
    if (const char* dir = std::getenv("SENDERIX_GRAB_DIR"))
      imagen.save(QString::fromStdString(std::string(dir) + "/" + c.fichero + ".png"));
    const QRgb color = qRgb(t.Color.valor & 0xFF, (t.Color.valor >> 8) & 0xFF, (t.Color.valor >> 16) & 0xFF);
    // The track's colour within two pixels of a point.
    auto color_cerca = [&](const TPuntoCoord& coord, QRgb color) {
      TPointIG p;
      if (!v.Contexto.Coord_a_Pixel(coord, p)) return false;
      for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
          const int x = p.x + dx, y = p.y + dy;
          if (imagen.rect().contains(x, y) && Parecido(imagen.pixel(x, y), color)) return true;
        }
      return false;
    };
    // Anything but the background within two pixels of a point.
    auto dibujado_cerca = [&](const TPuntoCoord& coord, QRgb fondo) {
      TPointIG p;
      if (!v.Contexto.Coord_a_Pixel(coord, p)) return false;
      for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
          const int x = p.x + dx, y = p.y + dy;
          if (imagen.rect().contains(x, y) && !Parecido(imagen.pixel(x, y), fondo)) return true;
        }
      return false;
    };
    const QRgb fondo = imagen.pixel(3, 3);
    EXPECT_TRUE(color_cerca(t.Punto(0).Coord, color));
    const TPuntoCoord& ultimo = t.Punto(t.Num_Puntos() - 1).Coord;
    if (c.un_color)
      EXPECT_TRUE(color_cerca(ultimo, color));
    else
      EXPECT_TRUE(dibujado_cerca(ultimo, fondo));
    // Fitted: both ends inside the frame, away from its edges.
    for (int i : {0, t.Num_Puntos() - 1}) {
      TPointIG p;
      ASSERT_TRUE(v.Contexto.Coord_a_Pixel(t.Punto(i).Coord, p));
      EXPECT_GT(p.x, 10);
      EXPECT_GT(p.y, 10);
      EXPECT_LT(p.x, imagen.width() - 10);
      EXPECT_LT(p.y, imagen.height() - 10);
    }
    // Background in the corners the track does not cross (the scale bar
    // holds the bottom left one).
    EXPECT_FALSE(Parecido(fondo, color));
    EXPECT_EQ(imagen.pixel(imagen.width() - 4, imagen.height() - 4), fondo);
    EXPECT_EQ(imagen.pixel(imagen.width() / 2, 3), fondo);
  }
}

TEST_F(VentanaPrincipal, TheSameTrackFileTwiceLeavesOneTrack) {
  const std::string fichero = std::string(SENDERIX_FIXTURES) + "/trk_ridge.trk";
  TAForm_DorodEDE w;
  w.show();
  w.Abre_Ficheros_Inicio({fichero, fichero});
  ASSERT_TRUE(Espera_Pintado(w, 1));
  QCoreApplication::processEvents();
  EXPECT_EQ(w.Visor()->Vuelos.Num_Tracks(), 1);
}

TEST_F(VentanaPrincipal, TracksOfTheProgramAskTheShippedDefaultPolarAndEstimateWind) {
  TAForm_DorodEDE w;  // runs the start-up steps
  TVolGPS t(nullptr);
  for (int i = 0; i < 3; ++i) {
    auto* p = new TPuntVol(nullptr);
    p->Coord = TPuntoCoord(2.0, 41.0 + i * 0.001, 1000);
    p->Hora = TTempsUTC::TTempsUTC_Fecha(2026, 12, 10, 12, 0, i * 10);
    p->Velocidad = 10;
    p->Rumbo = 0;
    p->Vario = -1.1f;
    t.Inserta_Punto(p, -1, false);
  }
  ASSERT_NE(t.Polar_Track(), nullptr);
  EXPECT_GT(t.Vel_Aire_Polar(1), 8.0);
  EXPECT_TRUE(t.Calcula_Viento());
}

// A workspace on the command line reopens what it lists: its track is
// drawn over the reference map, and the saved view is the view.
TEST_F(VentanaPrincipal, AWorkspaceOnTheCommandLineShowsItsTrack) {
  test::Temp_Dir dir;
  const std::string track = std::string(SENDERIX_FIXTURES) + "/trk_ridge.trk";
  const std::string cjt = dir.File("ridge.cjt");
  test::Write_File(cjt, "VOID\r\n1\r\n" + track +
                            "\r\n0\r\n8\r\n499000\r\n4499000\r\n31T\r\n503000\r\n4502000\r\n31T\r\n0\r\n0\r\n"
                            "VOID\r\nVOID\r\n0\r\nVOID\r\n0\r\nVOID\r\n");
  TAForm_DorodEDE w;
  w.resize(800, 600);
  w.show();
  w.Abre_Ficheros_Inicio({cjt});
  ASSERT_TRUE(Espera_Pintado(w, 1));
  TDatos_DorodEDEwin& v = *w.Visor();
  TVolGPS& t = v.Vuelos.Track(v.Vuelos.Primer_Indice());
  EXPECT_STREQ(t.Fichero.Texto(), track.c_str());
  const QImage imagen = w.Frame_2D()->PaintBoxGPS->grab().toImage().convertToFormat(QImage::Format_RGB32);
  const QRgb color = qRgb(t.Color.valor & 0xFF, (t.Color.valor >> 8) & 0xFF, (t.Color.valor >> 16) & 0xFF);
  for (int i : {0, t.Num_Puntos() - 1}) {
    TPointIG p;
    ASSERT_TRUE(v.Contexto.Coord_a_Pixel(t.Punto(i).Coord, p));
    bool hay = false;
    for (int dy = -2; dy <= 2; ++dy)
      for (int dx = -2; dx <= 2; ++dx)
        if (imagen.rect().contains(p.x + dx, p.y + dy) && Parecido(imagen.pixel(p.x + dx, p.y + dy), color))
          hay = true;
    EXPECT_TRUE(hay) << i;
  }
  // The saved view, wider than the track, holds both of its corners.
  TRectCoord zona;
  ASSERT_TRUE(v.Get_Zona_Visible(zona));
  TPuntoCoord esquina;
  esquina.Asigna_UTM(TPuntoUTM(499500, 4499500, TZonaUTM(31, 'T'), 0));
  EXPECT_TRUE(zona.Contiene(esquina));
  esquina.Asigna_UTM(TPuntoUTM(502500, 4501500, TZonaUTM(31, 'T'), 0));
  EXPECT_TRUE(zona.Contiene(esquina));
}

}  // namespace
