// The map commands in the real main window over a calibrated picture (left
// half red, right half green, 4 km by 3 km in UTM zone 31): save as by the
// target's extension with the ratio question and the old name back on
// failure, the calibration offset, the view picture, the map-frame folder,
// the map-edit mode switch, going to a coordinate at the finest map's scale
// and the map pop-up's own items.
#include <gtest/gtest.h>

#include <QAction>
#include <QImage>
#include <QMenu>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "Alternativas_ruta.h"
#include "Charts.h"
#include "Datums.h"
#include "Config_gps.h"
#include "Idioma_gps.h"
#include "Mapa_vectorial.h"
#include "Mapa_vectorial_fast.h"
#include "Polilineas.h"
#include "Plat_messages.h"
#include "Principal_prueba.h"
#include "Test_util.h"
#include "Unit_form_mpvf.h"
#include "Unit_frame_2d.h"
#include "Visor_senderix.h"

namespace {

namespace fs = std::filesystem;

constexpr QRgb kRojo = qRgb(255, 0, 0), kVerde = qRgb(0, 192, 0);

// An OziExplorer map over a 400 x 300 picture, ancho metres wide (10 m a
// pixel by default), its north-west corner at UTM 31 x_oeste, 4601500.
std::string Escribe_Mapa(const test::Temp_Dir& dir, const std::string& nombre, int x_oeste, int ancho = 4000) {
  QImage im(400, 300, QImage::Format_RGB32);
  for (int y = 0; y < 300; ++y)
    for (int x = 0; x < 400; ++x) im.setPixel(x, y, x < 200 ? kRojo : kVerde);
  if (!im.save(QString::fromStdString(dir.File(nombre + ".png")), "PNG")) return {};
  const std::string este = std::to_string(x_oeste + ancho), oeste = std::to_string(x_oeste);
  const std::string sur = std::to_string(4601500 - ancho * 3 / 4);
  std::string m = "OziExplorer Map Data File Version 2.2\r\n" + nombre + "\r\n" + nombre + ".png\r\n1 ,Map Code,\r\n";
  m += "WGS 84,WGS 84,   0.0000,   0.0000,WGS 84\r\nReserved 1\r\nReserved 2\r\nMagnetic Variation,,,E\r\n";
  m += "Map Projection,(UTM) Universal Transverse Mercator,PolyCal,No,AutoCalOnly,No,BSBUseWPX,No\r\n";
  m += "Point01,xy,    0,    0,in, deg,    ,        ,,    ,        ,, grid,  31,     " + oeste + ",    4601500,N\r\n";
  m += "Point02,xy,  400,    0,in, deg,    ,        ,,    ,        ,, grid,  31,     " + este + ",    4601500,N\r\n";
  m += "Point03,xy,    0,  300,in, deg,    ,        ,,    ,        ,, grid,  31,     " + oeste + ",    " + sur + ",N\r\n";
  m += "Projection Setup,,,,,,,,,,\r\nMM0,Yes\r\nIWH,Map Image Width/Height,400,300\r\n";
  const std::string fichero = dir.File(nombre + ".map");
  test::Write_File(fichero, m);
  return fichero;
}

class MapasPrincipal : public prueba::Principal {
 protected:
  void SetUp() override {
    prueba::Principal::SetUp();
    mapa_fichero = Escribe_Mapa(dir, "a", 428000);
    ASSERT_FALSE(mapa_fichero.empty());
    compresion = config->ECW_Compresion.Valor();
    marcos = config->Dir_Mapas_Marcos.Valor();
    oceano = config->Ocean_Color.Valor();
  }
  void TearDown() override {
    config->ECW_Compresion.Set_Valor(compresion);
    config->Dir_Mapas_Marcos.Set_Valor(marcos.c_str());
    config->Ocean_Color.Set_Valor(oceano);
    TConfigRecent& recientes = config->Recent_Maps;
    for (int i = 0; i < recientes.Num_Elems(); ++i)
      if (recientes.Existe(i)) recientes.Elem(i).Vacia();
    prueba::Principal::TearDown();
  }
  TMapa* Abre(const std::string& fichero) {
    std::string nombre = fichero;
    w->Abre_Fichero(nombre, true, 0, nullptr);
    Pinta();
    TCjtoCharts& charts = w->Visor()->Charts;
    for (int i = charts.Num_Mapas() - 1; i >= 0; --i)
      if (charts.Mapas.Existe(i) && fs::path(charts.Mapas.Elem(i).Fichero.Texto()).stem() == fs::path(fichero).stem())
        return &charts.Mapas.Elem(i);
    return nullptr;
  }
  void Pinta() {
    Bombea();
    if (w->Frame_2D()->Repintado_Pendiente()) w->Frame_2D()->Repinta_Ahora();
  }
  // The screen point of a picture pixel of the map.
  TPointIG Punto_De(TMapa& m, const vector2D& pixel) {
    vector2D d;
    EXPECT_TRUE(m.Pixel_a_Dispositivo(w->Visor()->Contexto, pixel, d));
    return TPointIG(int(std::lround(d.x)), int(std::lround(d.y)));
  }

  test::Temp_Dir dir;
  std::string mapa_fichero, marcos;
  float compresion = 0;
  int oceano = 0;
};

// ---- save as (363)

TEST_F(MapasPrincipal, SaveAsByTheTargetsExtension) {
  TMapa* m = Abre(mapa_fichero);
  ASSERT_NE(m, nullptr);
  std::string vectorial;
  w->OnMapaVectorialRapido = [&](TMapa&, const std::string& f) { vectorial = f; };
  struct Caso {
    const char* destino;  // empty: the save dialog cancelled
    std::vector<std::string> ratio;  // the ratio question's answer, none: cancelled
    bool pregunta;  // the ratio is asked
    bool escrito;   // a file at the target afterwards
    bool error;     // a box says why nothing was written
    bool vectorial; // handed to the fast vector map builder
  };
  const Caso casos[] = {
      {"", {}, false, false, false, false},
      {"a.rmap", {}, false, true, false, false},
      {"b.jp2", {"12"}, true, true, false, false},
      {"c.jp2", {}, true, false, false, false},
      {"d.ecw", {"20"}, true, false, true, false},
      {"sin/carpeta/e.rmap", {}, false, false, true, false},
      {"f.mpvf", {}, false, false, false, true},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.destino);
    const std::string destino = *c.destino ? dir.File(c.destino) : std::string();
    const std::string antes(m->Fichero.Texto());
    cajas->Vistas.clear();
    cajas->Preguntas.clear();
    cajas->Textos.clear();
    vectorial.clear();
    config->ECW_Compresion.Set_Valor(30.0f);
    if (!destino.empty()) cajas->Ficheros.push_back({destino});
    for (const std::string& r : c.ratio) cajas->Textos.push_back(r);
    w->Ejecutar_Comanda(363);
    Pinta();
    EXPECT_EQ(cajas->Preguntas.size(), c.pregunta ? 1u : 0u);
    if (!destino.empty()) EXPECT_EQ(fs::exists(destino), c.escrito);
    EXPECT_EQ(!cajas->Vistas.empty(), c.error);
    EXPECT_EQ(vectorial, c.vectorial ? destino : std::string());
    if (!c.ratio.empty()) EXPECT_FLOAT_EQ(config->ECW_Compresion.Valor(), std::stof(c.ratio[0]));
    if (!c.escrito) EXPECT_STREQ(m->Fichero.Texto(), antes.c_str());
    // Nothing half-written beside the target.
    if (!destino.empty() && fs::exists(fs::path(destino).parent_path()))
      for (const auto& e : fs::directory_iterator(fs::path(destino).parent_path()))
        EXPECT_EQ(e.path().string().find(fs::path(destino).filename().string() + "."), std::string::npos)
            << e.path();
    EXPECT_EQ(w->Visor()->Charts.Num_Mapas(), 1);
  }
  // The JPEG 2000 written is a picture of the map: red on the left, green on the right.
  QImage jp2;
  if (jp2.load(QString::fromStdString(dir.File("b.jp2")))) {
    EXPECT_EQ(jp2.size(), QSize(400, 300));
    EXPECT_EQ(jp2.pixel(50, 150) & 0xFFFFFF, kRojo & 0xFFFFFF);
  }
  EXPECT_GT(fs::file_size(dir.File("b.jp2")), 0u);
}

TEST_F(MapasPrincipal, SaveAsWithTwoMapsAndNoneSelectedDoesNothing) {
  ASSERT_NE(Abre(mapa_fichero), nullptr);
  ASSERT_NE(Abre(Escribe_Mapa(dir, "b", 432000)), nullptr);
  ASSERT_EQ(w->Visor()->Charts.Num_Mapas(), 2);
  w->Visor()->Pon_Activo(nullptr);
  EXPECT_EQ(w->Mapa_Comando(), nullptr);
  cajas->Ficheros.push_back({dir.File("x.rmap")});
  w->Ejecutar_Comanda(363);
  Pinta();
  EXPECT_TRUE(cajas->Dialogos.empty());
  EXPECT_FALSE(fs::exists(dir.File("x.rmap")));
}

// A zone map saved as a fast vector map: the levels form shows over the
// window for it; OK builds the file, closes the source and opens the new map.
// A form whose map is closed meanwhile hides and forgets it.
TEST_F(MapasPrincipal, SaveAsFastVectorMapGoesThroughTheLevelsForm) {
  Instala_Mapas_Vectoriales_Fast();
  auto zona = [&](const std::string& nombre) -> TMapa* {
    {
      TMapaVectorial m(nullptr);
      m.Polilineas.Capas.Anyade_Capa(1, true, 0, nullptr, nullptr, 1.0);
      for (int i = 0; i < 20; ++i) {
        auto* p = new TPolilineaCoords(nullptr);
        for (int k = 0; k < 10; ++k) p->Anyade_Punto(TPuntoCoord(2.0 + 0.001 * k, 41.0 + 0.002 * i, 100));
        p->Num_Capa = 1;
        p->Tipo_Polilinea = POLIL_PK;
        p->Calcula_Limites();
        m.Polilineas.Anyade_Polilinea(p);
      }
      m.Datum = Indice_Datum_Configurado();
      m.Recalcula_Extremos(nullptr);
      DString error;
      EXPECT_TRUE(m.Gravate_Como(dir.File(nombre).c_str(), error, nullptr)) << error.Texto();
    }
    return Abre(dir.File(nombre));
  };
  TMapa* m = zona("z.mpv");
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(w->Visor()->Charts.Num_Mapas(), 1);
  cajas->Ficheros.push_back({dir.File("z.mpvf")});
  w->Ejecutar_Comanda(363);
  Pinta();
  TForm_MPVF* f = w->Form_MPVF();
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(f->isVisible());
  EXPECT_EQ(f->Fuente, m);
  EXPECT_FALSE(f->Parametros.Capas.empty());
  EXPECT_FALSE(fs::exists(dir.File("z.mpvf"))) << "nothing is built before OK";
  ASSERT_TRUE(f->ButtonOkClick());
  Pinta();
  EXPECT_FALSE(f->isVisible());
  ASSERT_TRUE(fs::exists(dir.File("z.mpvf")));
  TCjtoCharts& charts = w->Visor()->Charts;
  ASSERT_EQ(charts.Num_Mapas(), 1);
  EXPECT_EQ(fs::path(charts.Mapa_Actual()->Fichero.Texto()).filename(), "z.mpvf");

  // The source closed while the form waits: the form goes, OK cannot build from it.
  TMapa* otra = zona("y.mpv");
  ASSERT_NE(otra, nullptr);
  w->Visor()->Pon_Activo(otra);
  cajas->Ficheros.push_back({dir.File("y.mpvf")});
  w->Ejecutar_Comanda(363);
  Pinta();
  ASSERT_EQ(w->Form_MPVF(), f) << "one form for the program";
  ASSERT_EQ(f->Fuente, otra);
  w->Visor()->Cierra_Mapa(otra);
  w->Datos_Cambian(nullptr);
  EXPECT_FALSE(f->isVisible());
  EXPECT_EQ(f->Fuente, nullptr);
}

// ---- calibration offset (365), the view picture (550), the folder (339)

TEST_F(MapasPrincipal, OffsetMovesTheCalibrationAndCancelKeepsIt) {
  TMapa* m = Abre(mapa_fichero);
  ASSERT_NE(m, nullptr);
  std::string titulo;
  bool acepta = false;
  w->OnPreguntaOffset = [&](vector2D& o, const std::string& t) {
    titulo = t;
    o = {100.0, -50.0};
    return acepta;
  };
  w->Ejecutar_Comanda(365);
  EXPECT_EQ(titulo, Idioma_Mapas.Texto(142));
  EXPECT_EQ(m->Offset_Calibracion.x, 0.0);
  EXPECT_EQ(m->Offset_Calibracion.y, 0.0);
  TPuntoCoord antes;
  ASSERT_TRUE(m->Pixel_a_Coordenada({100, 100}, antes));
  acepta = true;
  w->Ejecutar_Comanda(365);
  EXPECT_EQ(m->Offset_Calibracion.x, 100.0);
  EXPECT_EQ(m->Offset_Calibracion.y, -50.0);
  TPuntoCoord despues;
  ASSERT_TRUE(m->Pixel_a_Coordenada({100, 100}, despues));
  EXPECT_FALSE(std::abs(despues.Longitud - antes.Longitud) < 1e-9 && std::abs(despues.Latitud - antes.Latitud) < 1e-9);
}

TEST_F(MapasPrincipal, ViewPictureHoldsTheMapsColoursWhereTheyAreDrawn) {
  TMapa* m = Abre(mapa_fichero);
  ASSERT_NE(m, nullptr);
  const TPointIG rojo = Punto_De(*m, {100, 150}), verde = Punto_De(*m, {300, 150});
  const std::string png = dir.File("vista.png");
  w->Ejecutar_Comanda(550, png.c_str());
  QImage im;
  ASSERT_TRUE(im.load(QString::fromStdString(png)));
  const TRectIG r = w->Visor()->Contexto.Rect_Vista;
  EXPECT_EQ(im.width(), r.right - r.left);
  EXPECT_EQ(im.pixel(rojo.x, rojo.y) & 0xFFFFFF, kRojo & 0xFFFFFF);
  EXPECT_EQ(im.pixel(verde.x, verde.y) & 0xFFFFFF, kVerde & 0xFFFFFF);
  // A folder that does not exist: a box, no file.
  cajas->Vistas.clear();
  EXPECT_FALSE(w->Exporta_Vista(dir.File("no/vista.png").c_str()));
  EXPECT_EQ(cajas->Vistas.size(), 1u);
}

TEST_F(MapasPrincipal, FrameFolderFollowsEveryFolderChosen) {
  fs::create_directories(dir.File("marcos/uno"));
  std::vector<std::string> vistas;
  w->OnSeleccionaCarpeta = [&](std::string& carpeta, const std::vector<std::string>&,
                               const std::function<void(const char*)>& al_elegir) {
    al_elegir(dir.File("marcos").c_str());
    vistas.push_back(config->Dir_Mapas_Marcos.Valor());
    carpeta = dir.File("marcos/uno");
    return true;
  };
  w->Ejecutar_Comanda(339);
  ASSERT_EQ(vistas.size(), 1u);
  EXPECT_EQ(vistas[0], dir.File("marcos"));
  EXPECT_EQ(std::string(config->Dir_Mapas_Marcos.Valor()), dir.File("marcos/uno"));
}

// ---- map-edit mode (1647) and going to a coordinate (140)

TEST_F(MapasPrincipal, MapEditModeNeedsARealMapAndTogglesOff) {
  TDatos_DorodEDEwin& v = *w->Visor();
  EXPECT_EQ(v.Charts.Max_Pixels_Metro(), 1.0);
  w->Ejecutar_Comanda(1647);
  ASSERT_EQ(cajas->Vistas.size(), 1u);
  EXPECT_EQ(cajas->Vistas[0].texto, Idioma_Mapas.Texto(199));
  EXPECT_EQ(v.Submodo_Polilinea, 0u);
  ASSERT_NE(Abre(mapa_fichero), nullptr);
  cajas->Vistas.clear();
  const uint32_t pasos[] = {4, 0, 4};
  for (uint32_t esperado : pasos) {
    w->Ejecutar_Comanda(1647);
    EXPECT_EQ(v.Submodo_Polilinea, esperado);
  }
  EXPECT_TRUE(cajas->Vistas.empty());
  // Switched off, the roads offered at the line's end and their window go.
  if (!v.Alternativas) v.Alternativas = std::make_unique<TAlternativasRuta>();
  v.Alternativas->Anyade(new TAlternativaRuta);
  v.Muestra_Alternativas();
  ASSERT_NE(v.Form_Alternativas(), nullptr);
  w->Ejecutar_Comanda(1647);
  EXPECT_EQ(v.Submodo_Polilinea, 0u);
  EXPECT_EQ(v.Alternativas->Num_Alternativas(), 0);
  EXPECT_EQ(v.Form_Alternativas(), nullptr);
}

TEST_F(MapasPrincipal, GoToCoordinateCentresAtTheFinestMapsScale) {
  TDatos_DorodEDEwin& v = *w->Visor();
  ASSERT_NE(Abre(mapa_fichero), nullptr);
  // 400 pixels over 4 km, and a map twice as fine over the next 2 km.
  EXPECT_NEAR(v.Charts.Max_Pixels_Metro(), 0.1, 1e-3);
  ASSERT_NE(Abre(Escribe_Mapa(dir, "b", 432000, 2000)), nullptr);
  EXPECT_NEAR(v.Charts.Max_Pixels_Metro(), 0.2, 2e-3);
  TPuntoCoord destino;
  ASSERT_TRUE(v.Charts.Mapas.Elem(0).Pixel_a_Coordenada({300, 100}, destino));
  struct Caso {
    bool acepta;
  };
  for (const Caso c : {Caso{false}, Caso{true}}) {
    SCOPED_TRACE(c.acepta);
    const double escala = v.Dc->Escala();
    TPointIG antes;
    ASSERT_TRUE(v.Dc->Coord_a_Pixel(destino, antes));
    w->OnPreguntaCoordenada = [&](TPuntoCoord& p, const std::string& t) {
      EXPECT_EQ(t.find('&'), std::string::npos);
      p = destino;
      return c.acepta;
    };
    w->Ejecutar_Comanda(140);
    TPointIG ahora;
    ASSERT_TRUE(v.Dc->Coord_a_Pixel(destino, ahora));
    if (!c.acepta) {
      EXPECT_EQ(v.Dc->Escala(), escala);
      EXPECT_EQ(ahora.x, antes.x);
      EXPECT_EQ(ahora.y, antes.y);
    } else {
      EXPECT_NEAR(v.Dc->Escala(), v.Charts.Max_Pixels_Metro(), 1e-3 * v.Charts.Max_Pixels_Metro());
      const TPointIG centro = v.Dc->Rect_Vista.Centro();
      EXPECT_LE(std::abs(ahora.x - centro.x), 1);
      EXPECT_LE(std::abs(ahora.y - centro.y), 1);
    }
  }
}

// ---- the map pop-up's own items

TEST_F(MapasPrincipal, PopupExcludesFromTheMovingMapAndTakesTheOceanColour) {
  TMapa* m = Abre(mapa_fichero);
  ASSERT_NE(m, nullptr);
  w->Visor()->Pon_Activo(m);
  for (bool esperado : {true, false}) {
    QMenu menu;
    w->Anyade_Popup_Mapas(&menu);
    QAction* excluir = menu.findChild<QAction*>("PopupMapasExluirMovingMap");
    ASSERT_NE(excluir, nullptr);
    EXPECT_EQ(excluir->isChecked(), !esperado);
    excluir->trigger();
    EXPECT_EQ(m->Excluido_Moving_Map, esperado);
  }
  // The colour under the pop-up point: the red half, then the green one.
  const struct {
    vector2D pixel;
    QRgb color;
  } puntos[] = {{{100, 150}, kRojo}, {{300, 150}, kVerde}};
  for (const auto& p : puntos) {
    QMenu menu;
    w->Anyade_Popup_Mapas(&menu);
    QAction* mar = menu.findChild<QAction*>("PopupMapasSetColorMar");
    ASSERT_NE(mar, nullptr);
    w->Visor()->Punto_Pulsado_Raton = Punto_De(*m, p.pixel);
    mar->trigger();
    // Stored as the program's colours are: red in the low byte.
    const uint32_t esperado = uint32_t(qRed(p.color)) | uint32_t(qGreen(p.color)) << 8 | uint32_t(qBlue(p.color)) << 16;
    EXPECT_EQ(uint32_t(config->Ocean_Color.Valor()), esperado);
  }
  // Nothing to act on: no items.
  w->Visor()->Pon_Activo(nullptr);
  ASSERT_NE(Abre(Escribe_Mapa(dir, "b", 432000)), nullptr);
  w->Visor()->Pon_Activo(nullptr);
  QMenu vacio;
  w->Anyade_Popup_Mapas(&vacio);
  EXPECT_EQ(vacio.findChild<QAction*>("PopupMapasSetColorMar"), nullptr);
}

}  // namespace
