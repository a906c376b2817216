// The viewer's DEM tools: the brush over overlapping reliefs with one undo
// group per stroke (undone through the element history, and after a relief
// was closed), the brush altitude, hole filling of a relief and of a zone,
// export as a calibrated BMP map with its failures reported, and the
// commands whose subsystems are missing here (the PocketPC link, contour
// lines into a vector map).
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../common/Dialogos_guion.h"
#include "Dem.h"
#include "Dib_formato.h"
#include "Proy_utm.h"
#include "Relieve.h"
#include "Visor_senderix_dem.h"
#include "Visor_util.h"

namespace {

using mapa_test::En_Metros;

class Visor_Dem : public visor_test::Visor_Prueba {
 public:
  using Visor_Prueba::Visor_Prueba;
  int Mensaje(const char* texto, const char*, unsigned flags) override {
    mensajes.push_back(texto);
    iconos.push_back(flags);
    return 1;
  }
  bool Pregunta_Texto(const char* titulo, const char* texto, std::string& valor) override {
    preguntas.push_back(std::string(texto) + "|" + valor);
    if (respuestas.empty()) return false;
    valor = respuestas.front();
    respuestas.erase(respuestas.begin());
    return true;
  }
  void Restablece_Herramienta() override {
    ++restablecidas;
    Dc->Modo = TZoomScrolls::Modo_Normal;
  }
  void Pon_Cursor_Mapa(int cursor) override { cursores.push_back(cursor); }
  std::vector<std::string> mensajes, preguntas, respuestas;
  std::vector<unsigned> iconos;
  std::vector<int> cursores;
  int restablecidas = 0;
};

class Dem_Visor : public visor_test::Entorno {
 protected:
  mapa_test::Mapa dc{400, 300, 10.0};
  Visor_Dem visor{&dc};
  test::Guion_Instalado guion;

  void SetUp() override {
    visor_test::Entorno::SetUp();
    mapa_test::Carga_Datums();
  }
  // A relief over a 16-bit grid in UTM 31 whose upper-left corner lies `este`,
  // `norte` metres from the view's centre, every cell at `altura`.
  TRelieve* Relieve(double este, double norte, int columnas, int filas, double celda, int altura,
                    const std::function<int(int, int)>& alturas = nullptr) {
    auto* r = new TRelieve(nullptr);
    r->dem = new Tdem(r, r);
    TProyeccion p;
    p.Asigna_Proyeccion(new TProyeccionUTM(31, true));
    const double x0 = 430000 + este, y0 = 4600000 + norte;
    EXPECT_TRUE(r->dem->Crea_Vacia(p, x0, y0 - filas * celda, x0 + columnas * celda, y0, celda, celda));
    for (int f = 0; f < filas; ++f)
      for (int c = 0; c < columnas; ++c) r->dem->Asigna_Altura(c, f, alturas ? alturas(c, f) : altura);
    r->Fichero.Asigna(dir.File("relieve" + std::to_string(visor.Relieves.Num_Relieves()) + ".bil").c_str());
    visor.Relieves.Anyade_Relieve(r, -1);
    return r;
  }
  static int Celda(TRelieve* r, int c, int f) { return int(r->dem->Altura_Celda(c, f, 0)); }
  // The grid cell under the view's pixel.
  static void Celda_En(TRelieve* r, IDC_Senderix& dc, const TPointIG& p, int& c, int& f) {
    TPuntoCoord coord;
    ASSERT_TRUE(dc.Pixel_a_Coord(p, coord));
    vector3D xy(0, 0, 0);
    ASSERT_TRUE(r->dem->Proyeccion.Grados_a_Proyeccion(coord, xy, -1));
    double dc_, df;
    r->dem->XY_a_Celda(vector2D(xy.x, xy.y), dc_, df);
    c = int(dc_);
    f = int(df);
  }
  void Trazo(std::initializer_list<TPointIG> puntos) {
    bool primero = true;
    for (const TPointIG& p : puntos) {
      if (primero)
        visor.Raton_Pulsado(p);
      else
        visor.Raton_Movido(p, true, false);
      primero = false;
    }
    visor.Raton_Soltado(*(puntos.end() - 1));
  }
};

const TPointIG Centro{200, 150};

// The brush writes its altitude into both reliefs under the cursor; the stroke
// is one step of the element history and its undo restores both grids.
TEST_F(Dem_Visor, AStrokeOverTwoReliefsIsUndoneAsOneStep) {
  TRelieve* a = Relieve(-500, 500, 100, 100, 10, 100);  // 1 km around the centre, 10 m cells
  TRelieve* b = Relieve(-200, 200, 40, 40, 20, 300);    // 800 m from just north-west of the centre
  // A map makes the view's moves reach the brush.
  auto* m = new TMapa(nullptr);
  ASSERT_TRUE(m->Calibra_Rectangulo(TRectCoord(En_Metros(-1000, -1000), En_Metros(1000, 1000)), 100, 100,
                                    dc.Get_Proyeccion()));
  DString error;
  ASSERT_TRUE(visor.Charts.Anyade_Mapa(m, error));
  visor.Elevacion_Pincel = 1234.9;
  ASSERT_TRUE(visor.Ejecuta_Comando(138, 0, nullptr));
  EXPECT_EQ(dc.Modo, TVisor_Senderix::Modo_Pincel_Dem);
  EXPECT_TRUE(visor.preguntas.empty());
  EXPECT_EQ(visor.cursores, std::vector<int>{15});
  const int pasos = visor.Undo_Elementos.Num_Pasos();

  Trazo({Centro, TPointIG{205, 150}, TPointIG{210, 150}});
  EXPECT_EQ(Grupo_Pincel_Pendiente(), nullptr);
  ASSERT_EQ(visor.Undo_Elementos.Num_Pasos(), pasos + 1);
  int ca, fa, cb, fb;
  Celda_En(a, dc, Centro, ca, fa);
  Celda_En(b, dc, Centro, cb, fb);
  EXPECT_EQ(Celda(a, ca, fa), 1234);  // the fraction cut
  EXPECT_EQ(Celda(b, cb, fb), 1234);
  // 16 pixels of 10 m: the brush reaches 150 m but not 170 m east of the last point.
  EXPECT_EQ(Celda(a, ca + 10 + 14, fa), 1234);
  EXPECT_EQ(Celda(a, ca + 10 + 18, fa), 100);
  EXPECT_TRUE(a->Esta_Modificado());
  EXPECT_TRUE(b->Esta_Modificado());

  // Saved, then undone: the files hold the stroke, so both must be saved again.
  a->Desmarca_Modificado();
  b->Desmarca_Modificado();
  ASSERT_TRUE(visor.Undo_Elementos.Deshace());
  EXPECT_EQ(Celda(a, ca, fa), 100);
  EXPECT_EQ(Celda(b, cb, fb), 300);
  EXPECT_TRUE(a->Esta_Modificado());
  EXPECT_TRUE(b->Esta_Modificado());
  EXPECT_EQ(Celda(a, ca + 10 + 14, fa), 100);
  EXPECT_EQ(visor.Undo_Elementos.Num_Pasos(), pasos);

  // 138 again puts the tool back.
  ASSERT_TRUE(visor.Ejecuta_Comando(138, 0, nullptr));
  EXPECT_EQ(visor.restablecidas, 1);
  EXPECT_EQ(dc.Modo, TZoomScrolls::Modo_Normal);
}

// The brush's altitude: a chosen one with its fraction cut toward zero, none
// chosen asks once with -32000 prefilled, and a cancelled question leaves the
// brush off.
TEST_F(Dem_Visor, BrushAltitude) {
  struct Caso {
    double elegida;
    std::vector<std::string> respuestas;
    int escrita;  // 0: the brush stays off
    bool pregunta;
  };
  const Caso casos[] = {{1234.9, {}, 1234, false},
                        {-10.7, {}, -10, false},
                        {TVisor_Senderix::Elevacion_Pincel_Sin_Valor, {"875.5"}, 875, true},
                        {TVisor_Senderix::Elevacion_Pincel_Sin_Valor, {}, 0, true}};
  TRelieve* r = Relieve(-500, 500, 100, 100, 10, 100);
  int c, f;
  Celda_En(r, dc, Centro, c, f);
  for (const Caso& k : casos) {
    SCOPED_TRACE(k.elegida);
    dc.Modo = TZoomScrolls::Modo_Normal;
    r->dem->Asigna_Altura(c, f, 100);
    visor.Elevacion_Pincel = k.elegida;
    visor.respuestas = k.respuestas;
    visor.preguntas.clear();
    visor.Ejecuta_Comando(138, 0, nullptr);
    if (k.pregunta)
      EXPECT_EQ(visor.preguntas, std::vector<std::string>{"Altura pincel?|-32000"});
    else
      EXPECT_TRUE(visor.preguntas.empty());
    if (k.escrita == 0) {
      EXPECT_EQ(dc.Modo, TZoomScrolls::Modo_Normal);
      continue;
    }
    ASSERT_EQ(dc.Modo, TVisor_Senderix::Modo_Pincel_Dem);
    visor.Raton_Pulsado(Centro);
    visor.Raton_Soltado(Centro);
    EXPECT_EQ(Celda(r, c, f), k.escrita);
  }
  dc.Modo = TZoomScrolls::Modo_Normal;
}

// Undo after the relief was closed restores nothing (the record names it by
// id, and the closed relief is really deleted).
TEST_F(Dem_Visor, UndoAfterTheReliefWasClosedRestoresNothing) {
  TRelieve* a = Relieve(-500, 500, 100, 100, 10, 100);
  visor.Elevacion_Pincel = 500;
  visor.Ejecuta_Comando(138, 0, nullptr);
  visor.Raton_Pulsado(Centro);
  visor.Raton_Soltado(Centro);
  ASSERT_EQ(visor.Undo_Elementos.Num_Pasos(), 1);
  ASSERT_TRUE(visor.Borra_Elemento(a));
  EXPECT_EQ(visor.Relieves.Num_Relieves(), 0);
  // A new relief of the same size in its place.
  TRelieve* b = Relieve(-500, 500, 100, 100, 10, 100);
  EXPECT_FALSE(visor.Undo_Elementos.Deshace());
  EXPECT_EQ(Celda(b, 50, 50), 100);
  EXPECT_EQ(visor.Undo_Elementos.Num_Pasos(), 0);
}

// A stroke that touches no relief leaves an empty group, deleted on mouse up.
TEST_F(Dem_Visor, AStrokeOutsideEveryReliefLeavesNoStep) {
  Relieve(5000, 5000, 10, 10, 10, 100);  // far outside the view
  visor.Elevacion_Pincel = 500;
  visor.Ejecuta_Comando(138, 0, nullptr);
  visor.Raton_Pulsado(Centro);
  ASSERT_NE(Grupo_Pincel_Pendiente(), nullptr);
  EXPECT_FALSE(Grupo_Pincel_Pendiente()->Tiene_Registros());
  visor.Raton_Soltado(Centro);
  EXPECT_EQ(Grupo_Pincel_Pendiente(), nullptr);
  EXPECT_EQ(visor.Undo_Elementos.Num_Pasos(), 0);
}

// The zone painting records each touched cell's sample before its first
// change: painted twice, the record keeps the first old value.
TEST_F(Dem_Visor, ZonePaintingRecordsTheFirstOldValueOfEachCell) {
  TRelieve* a = Relieve(-500, 500, 100, 100, 10, 100);
  a->dem->Asigna_Altura(50, 50, 0x7fff);  // a sample equal to the marker
  TRasterUndoDem registro(a, &visor);
  EXPECT_EQ(registro.Ancho_Grid, 100);
  EXPECT_EQ(registro.Alto_Grid, 100);
  EXPECT_EQ(registro.Marcador, 0x7fff);
  const TRectCoord zona(En_Metros(-60, -60), En_Metros(60, 60));
  a->dem->Modifica_Elipse(zona, 700, &registro);
  a->dem->Modifica_Elipse(zona, 800, &registro);
  EXPECT_EQ(Celda(a, 49, 49), 800);
  EXPECT_EQ(registro.Valor_Guardado(49, 49), 100);
  EXPECT_EQ(registro.Valor_Guardado(0, 0), 0x7fff);  // outside the zone
  EXPECT_TRUE(registro.Deshace());
  EXPECT_EQ(Celda(a, 49, 49), 100);
  // The cell that held the marker's value was taken as untouched: its first
  // change was not recorded, so the second change's old value comes back.
  EXPECT_EQ(Celda(a, 50, 50), 700);
}

// Holes (cells below -9998) filled from their neighbours: command 658 on one
// relief, and the zone of the selection box only inside the zone.
TEST_F(Dem_Visor, HolesAreFilledInTheReliefAndOnlyInsideAZone) {
  TRelieve* a = Relieve(-500, 500, 100, 100, 10, 250);
  a->dem->Asigna_Altura(10, 10, -9999);
  a->dem->Asigna_Altura(90, 90, -9999);
  // The zone around the cell (90, 90): 400 m east, 400 m south of the centre.
  visor.Rellena_Agujeros_Zona(TRectCoord(En_Metros(350, -450), En_Metros(450, -350)));
  EXPECT_EQ(Celda(a, 90, 90), 250);
  EXPECT_EQ(Celda(a, 10, 10), -9999);
  EXPECT_TRUE(a->Esta_Modificado());
  ASSERT_TRUE(visor.Ejecuta_Comando_Elemento(658, a, 0, nullptr));
  EXPECT_EQ(Celda(a, 10, 10), 250);
  EXPECT_TRUE(visor.mensajes.empty());
}

// Export as BMP: without a grid the reliefs' error and nothing written; with
// one a definition and its BMP picture of one pixel a cell; a picture that
// cannot be written is reported.
TEST_F(Dem_Visor, ExportAsBmpWritesTheDefinitionAndThePictureAndReportsFailures) {
  auto* sin = new TRelieve(nullptr);
  visor.Relieves.Anyade_Relieve(sin, -1);
  EXPECT_TRUE(visor.Ejecuta_Comando_Elemento(657, sin, 0, nullptr));
  ASSERT_EQ(visor.mensajes.size(), 1u);
  EXPECT_EQ(visor.mensajes[0], std::string(Idioma_Relieves.Texto(83)));
  EXPECT_EQ(visor.iconos[0], 16u);
  EXPECT_TRUE(guion.guion->Peticiones.empty());

  TRelieve* a = Relieve(-500, 500, 60, 40, 10, 100, [](int, int f) { return f == 5 ? 900 : 100; });
  guion.guion->Confirma(dir.File("export.imp"), -1);
  ASSERT_TRUE(visor.Exporta_Dem_BMP(a));
  EXPECT_EQ(visor.mensajes.size(), 1u);
  EXPECT_TRUE(std::filesystem::exists(dir.File("export.imp")));
  TDibIGformat bmp;
  DString error;
  ASSERT_TRUE(bmp.Lee(dir.File("export.BMP").c_str(), error)) << error.Texto();
  EXPECT_EQ(bmp.Ancho(), 60);
  EXPECT_EQ(bmp.Alto(), 40);
  EXPECT_EQ(bmp.Bits_Por_Pixel(), 24);
  // The high row stands out (rows counted from the top of the picture).
  auto fila = [&](int f) { return bmp.Alto_Con_Signo() > 0 ? bmp.Alto() - 1 - f : f; };
  EXPECT_NE(bmp.Get_Pixel(10, fila(5)), bmp.Get_Pixel(10, fila(20)));
  EXPECT_EQ(bmp.Get_Pixel(10, fila(20)), bmp.Get_Pixel(10, fila(30)));
  TMapa leido(nullptr);
  ASSERT_TRUE(leido.Lee_IMP(dir.File("export.imp").c_str(), error)) << error.Texto();
  EXPECT_STREQ(TStringNomFitx(leido.Fichero_Imagen.Nombre()).Texto(), "export.BMP");

  // A folder that cannot take the files: the failure is shown.
  std::filesystem::create_directory(dir.File("cerrada"));
  ::chmod(dir.File("cerrada").c_str(), 0555);
  if (::geteuid() != 0) {
    guion.guion->Confirma(dir.File("cerrada/export.imp"), -1);
    EXPECT_FALSE(visor.Exporta_Dem_BMP(a));
    EXPECT_EQ(visor.mensajes.size(), 2u);
  }
  ::chmod(dir.File("cerrada").c_str(), 0755);
  // A picture name that is a folder cannot be written, whoever runs the test.
  std::filesystem::create_directory(dir.File("carpeta.BMP"));
  test::Write_File(dir.File("carpeta.BMP/dentro"), "x");
  guion.guion->Confirma(dir.File("carpeta.imp"), -1);
  EXPECT_FALSE(visor.Exporta_Dem_BMP(a));
  ASSERT_FALSE(visor.mensajes.empty());
  EXPECT_NE(visor.mensajes.back().find("carpeta.BMP"), std::string::npos) << visor.mensajes.back();
  EXPECT_EQ(visor.iconos.back(), 16u);
}

// The PocketPC link is not on this platform: command 656 shows the link's own
// text; contour lines ask for the vector map file first, and a cancelled
// dialog ends them without a message; neither writes a file.
TEST_F(Dem_Visor, CommandsOfMissingSubsystemsSayWhy) {
  TRelieve* a = Relieve(-500, 500, 10, 10, 10, 100);
  EXPECT_TRUE(visor.Ejecuta_Comando_Elemento(656, a, 0, nullptr));
  ASSERT_EQ(visor.mensajes.size(), 1u);
  EXPECT_EQ(visor.mensajes[0], "Error: Active-Sync not found.");
  EXPECT_EQ(visor.iconos[0], 16u);
  EXPECT_TRUE(guion.guion->Peticiones.empty());
  EXPECT_TRUE(visor.Ejecuta_Comando_Elemento(661, a, 0, nullptr));
  EXPECT_EQ(guion.guion->Peticiones.size(), 1u);
  ASSERT_EQ(visor.mensajes.size(), 1u);
}

}  // namespace

namespace {

// An SRTM tile N41E002 rising from 0 m on the west edge to 2500 m on the east.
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

// The stroke shows in the relief map while it is painted, and goes with its undo.
TEST_F(Dem_Visor, TheStrokeShowsInTheReliefMapAndGoesWithItsUndo) {
  config->Dems_as_Maps.Set_Valor(true);
  TElementoGPS* e = visor.Abre_Fichero_Tipo(Escribe_Hgt(dir.File("N41E002.hgt")).c_str(), true, 0, nullptr);
  ASSERT_NE(e, nullptr);
  dc.Zoom_Escala_Centro(TPuntoCoord(2.5, 41.5), 1.0 / 400.0);
  TPointIG p;
  ASSERT_TRUE(dc.Coord_a_Pixel(TPuntoCoord(2.75, 41.5), p));
  auto pinta = [&] {
    dc.Limpia();
    visor.Pinta_En_Contexto(nullptr, dc, 0, false, false);
    return dc.Pixel(p);
  };
  const TColorIG antes = pinta();
  visor.Elevacion_Pincel = 0;
  visor.Ejecuta_Comando(138, 0, nullptr);
  visor.Raton_Pulsado(p);
  const TColorIG durante = pinta();
  visor.Raton_Soltado(p);
  // 0 m is drawn as sea: blue where the ground was brown.
  EXPECT_NE(durante, antes);
  EXPECT_GT(durante.GetB(), durante.GetR());
  EXPECT_GT(durante.GetB(), durante.GetG());
  ASSERT_TRUE(visor.Undo_Elementos.Deshace());
  EXPECT_EQ(pinta(), antes);
}

}  // namespace

namespace {

// "Move Landscape" asks X and Y (and no altitude over a grid) through the
// program's offset question and moves the grid by them; Cancel moves nothing.
TEST_F(Dem_Visor, MoveLandscapeAsksTheOffsetAndMovesTheGrid) {
  TRelieve* r = Relieve(0, 0, 10, 10, 100, 500);
  TRectCoord antes;
  ASSERT_TRUE(r->Anyade_Limites(antes));
  struct Pregunta {
    std::string titulo;
    bool altura, baro, tiempo, prefija;
  };
  std::vector<Pregunta> preguntas;
  bool acepta = false;
  visor_senderix::Pon_Pregunta_Desplazamiento([&](vector2D& xy, double& altura, double&, double&, const char* titulo,
                                                  bool ver_altura, bool ver_baro, bool ver_tiempo, bool prefija) {
    preguntas.push_back({titulo, ver_altura, ver_baro, ver_tiempo, prefija});
    xy = vector2D(1000, -2000);
    altura = 50;
    return acepta;
  });
  EXPECT_TRUE(visor.Ejecuta_Comando_Elemento(659, r, 0, nullptr));
  TRectCoord cancelado;
  ASSERT_TRUE(r->Anyade_Limites(cancelado));
  EXPECT_DOUBLE_EQ(cancelado.Esquina2.Coord.Longitud, antes.Esquina2.Coord.Longitud);
  acepta = true;
  EXPECT_TRUE(visor.Ejecuta_Comando_Elemento(659, r, 0, nullptr));
  visor_senderix::Pon_Pregunta_Desplazamiento(nullptr);
  ASSERT_EQ(preguntas.size(), 2u);
  EXPECT_EQ(preguntas[0].titulo, "Move Landscape");
  EXPECT_FALSE(preguntas[0].altura || preguntas[0].baro || preguntas[0].tiempo || preguntas[0].prefija);
  TRectCoord despues;
  ASSERT_TRUE(r->Anyade_Limites(despues));
  EXPECT_GT(despues.Esquina2.Coord.Longitud, antes.Esquina2.Coord.Longitud);  // 1 km east
  EXPECT_LT(despues.Esquina2.Coord.Latitud, antes.Esquina2.Coord.Latitud);    // 2 km south
  EXPECT_TRUE(r->Esta_Modificado());
  // Without the program's question nothing is asked and nothing moves.
  EXPECT_TRUE(visor.Ejecuta_Comando_Elemento(659, r, 0, nullptr));
  TRectCoord sin;
  ASSERT_TRUE(r->Anyade_Limites(sin));
  EXPECT_DOUBLE_EQ(sin.Esquina2.Coord.Longitud, despues.Esquina2.Coord.Longitud);
}

}  // namespace
