// The relief commands on the real main window: the edit switch and its new
// landscape, new contour, ridge and river lines, the point and line edits of
// a landscape, a regeneration stopped from its window, and the export of the
// visible zone of a grid.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPushButton>
#include <QTimer>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Config_gps.h"
#include "Dem.h"
#include "Estado_comandas.h"
#include "Idioma_gps.h"
#include "Plat_messages.h"
#include "Polilineas.h"
#include "Principal_prueba.h"
#include "Relieve.h"
#include "Stopper_relieve.h"
#include "Test_util.h"
#include "Tin.h"
#include "Unit_form_pregunta_texto.h"
#include "Unit_form_principal.h"
#include "Unit_form_regenerador.h"
#include "Unit_frame_2d.h"

namespace {

// An SRTM tile of 1201 x 1201 samples rising from west to east.
std::string Escribe_Hgt_Relieve(const std::string& ruta) {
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

// The text question's answers, in order; false (cancel) once they run out.
std::vector<std::string> respuestas_texto;
std::vector<std::string> preguntas_texto;
// Whether the map pointer was shown, and where, while each question was open.
std::function<void()> al_preguntar;
bool Responde_Texto(const char* mensaje, const char*, DString& texto) {
  preguntas_texto.push_back(mensaje ? mensaje : "");
  if (al_preguntar) al_preguntar();
  if (respuestas_texto.empty()) return false;
  texto.Asigna_Texto(respuestas_texto.front().c_str());
  respuestas_texto.erase(respuestas_texto.begin());
  return true;
}

class RelievesPrincipal : public prueba::Principal {
 protected:
  void SetUp() override {
    prueba::Principal::SetUp();
    respuestas_texto.clear();
    preguntas_texto.clear();
    al_preguntar = nullptr;
    Pon_Pregunta_Texto(Responde_Texto);
  }
  void TearDown() override {
    Pon_Pregunta_Texto(nullptr);
    prueba::Principal::TearDown();
  }
  TDatos_DorodEDEwin& V() { return *w->Visor(); }
  // A track gives the document its reference map; the switch makes the landscape.
  TRelieve& Paisaje() {
    const std::string t = dir.File("t.trk");
    std::filesystem::copy_file(test::Fixture("trk_ridge.trk"), t, std::filesystem::copy_options::overwrite_existing);
    EXPECT_TRUE(w->Abre_Fichero(t.c_str(), true));
    Bombea();
    w->Ejecutar_Comanda(606);
    EXPECT_EQ(V().Relieves.Num_Relieves(), 1);
    return V().Relieves.Relieve(0);
  }
  // A contour line of three points at 100 m, selected, the point index given.
  TPolilineaCoords& Linea(TRelieve& r, int punto) {
    auto* p = new TPolilineaCoords(&r.tin->Lineas);
    p->Tipo_Polilinea = POLIL_NIVEL;
    for (int i = 0; i < 3; ++i) p->Anyade_Punto(TPuntoCoord(2.0 + 0.01 * i, 41.0, 100.f + float(i)));
    const int indice = r.tin->Lineas.Anyade_Polilinea(p);
    r.tin->Lineas.Pol_Editada = indice;
    r.tin->Lineas.Vertice_Desde = punto;
    return *p;
  }

  test::Temp_Dir dir;
};

TEST_F(RelievesPrincipal, TheEditSwitchExplainsOrMakesANewLandscape) {
  // No map: the box, no mode.
  w->Ejecutar_Comanda(606);
  ASSERT_EQ(cajas->Vistas.size(), 1u);
  EXPECT_EQ(cajas->Vistas[0].texto, Idioma_DorodEDE.Texto(66));
  EXPECT_EQ(V().Modo_Edicion, 0);
  EXPECT_EQ(V().Relieves.Num_Relieves(), 0);

  TRelieve& r = Paisaje();
  EXPECT_STREQ(r.Fichero.Texto(), "New Landscape.3dr");
  EXPECT_TRUE(r.Es_Nuevo());
  EXPECT_EQ(V().Modo_Edicion, 14);
  EXPECT_EQ(V().Cjto_Editado, &r.tin->Lineas);
  // Again: editing ends, the landscape stays.
  w->Ejecutar_Comanda(606);
  EXPECT_EQ(V().Modo_Edicion, 0);
  EXPECT_EQ(V().Relieves.Num_Relieves(), 1);
  w->Ejecutar_Comanda(606);
  EXPECT_EQ(V().Modo_Edicion, 14);

  // A grid is not a landscape; two reliefs are too many.
  cajas->Vistas.clear();
  ASSERT_NE(V().Carga_Relieve(Escribe_Hgt_Relieve(dir.File("N41E002.hgt")).c_str(), false), nullptr);
  w->Ejecutar_Comanda(606);
  ASSERT_EQ(cajas->Vistas.size(), 1u);
  EXPECT_EQ(cajas->Vistas[0].texto, Idioma_Relieves.Texto(37));
  EXPECT_EQ(V().Modo_Edicion, 0);
}

TEST_F(RelievesPrincipal, NewLinesTakeTheirKindAndAltitude) {
  TRelieve& r = Paisaje();
  V().Posicion_Menu = TPointIG{200, 150};
  struct Caso {
    int id;
    std::vector<std::string> respuestas;
    int tipo;
    float altitud;
  };
  const Caso casos[] = {
      {1602, {""}, POLIL_NIVEL, 0.f},
      {1602, {"350"}, POLIL_NIVEL, 350.f},
      {1603, {}, 1, -1.f},
      {1604, {}, 2, -1.f},
  };
  std::vector<TPuntoCoord> marcas;
  al_preguntar = [&] {
    if (V().Apuntador.Visible) marcas.push_back(V().Apuntador.Coord);
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.id);
    respuestas_texto = c.respuestas;
    const int antes = r.tin->Lineas.Num_Polilineas();
    w->Ejecutar_Comanda(c.id, nullptr, true);
    ASSERT_EQ(r.tin->Lineas.Num_Polilineas(), antes + 1);
    TPolilineaCoords& p = r.tin->Lineas.Polilinea(antes);
    EXPECT_EQ(r.tin->Lineas.Pol_Editada, antes);
    EXPECT_EQ(p.Tipo_Polilinea, c.tipo);
    ASSERT_EQ(p.Num_Puntos(), 1);
    EXPECT_EQ(p.Punto(0).Altitud, c.altitud);
  }
  // The contour's first point was marked while its altitude was asked, and
  // only then.
  ASSERT_EQ(marcas.size(), 2u);
  for (const TPuntoCoord& m : marcas) {
    TPointIG px;
    ASSERT_TRUE(V().Dc->Coord_a_Pixel(m, px));
    EXPECT_NEAR(px.x, 200, 1);
    EXPECT_NEAR(px.y, 150, 1);
  }
  EXPECT_FALSE(V().Apuntador.Visible);
  // The altitude prompt names the unit; a cancelled prompt makes nothing.
  ASSERT_EQ(preguntas_texto.size(), 2u);
  EXPECT_EQ(preguntas_texto[0], std::string(Idioma_Relieves.Texto(36)) + "\r\n[m]");
  const int antes = r.tin->Lineas.Num_Polilineas();
  w->Ejecutar_Comanda(1602, nullptr, true);
  EXPECT_EQ(r.tin->Lineas.Num_Polilineas(), antes);
  // Not from the map's menu: the line starts without a point.
  w->Ejecutar_Comanda(1603);
  ASSERT_EQ(r.tin->Lineas.Num_Polilineas(), antes + 1);
  EXPECT_EQ(r.tin->Lineas.Polilinea(antes).Num_Puntos(), 0);
}

TEST_F(RelievesPrincipal, APointEditMayMoveTheWholeContourLine) {
  TRelieve& r = Paisaje();
  float nueva = 123.7f;
  std::vector<std::string> titulos;
  w->OnPreguntaCoordenada = [&](TPuntoCoord& c, const std::string& titulo) {
    titulos.push_back(titulo);
    c.Altitud = nueva;
    return true;
  };
  struct Caso {
    int respuesta;
    std::vector<float> alturas;
  };
  const Caso casos[] = {
      {plat::IDCANCEL, {100.f, 101.f, 102.f}},
      {plat::IDNO, {123.7f, 101.f, 102.f}},
      {plat::IDYES, {123.f, 123.f, 123.f}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.respuesta);
    TPolilineaCoords& p = Linea(r, -1);  // -1 edits point 0
    cajas->Vistas.clear();
    cajas->Respuestas = {c.respuesta};
    w->Ejecutar_Comanda(1611);
    ASSERT_EQ(cajas->Vistas.size(), 1u);
    EXPECT_EQ(cajas->Vistas[0].texto, Idioma_Relieves.Texto(41));
    EXPECT_EQ(cajas->Vistas[0].flags & 0x0F, unsigned(plat::MB_YESNOCANCEL));
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(p.Punto(i).Altitud, c.alturas[size_t(i)]) << i;
  }
  EXPECT_EQ(titulos[0], std::string(Idioma_Relieves.Texto(43)) + " (0,-1)");
  EXPECT_TRUE(r.Esta_Modificado());

  // Nothing selected, or a point below -1: no dialog.
  titulos.clear();
  Linea(r, -2);
  w->Ejecutar_Comanda(1611);
  r.tin->Lineas.Pol_Editada = -1;
  r.tin->Lineas.Vertice_Desde = 1;
  w->Ejecutar_Comanda(1611);
  EXPECT_TRUE(titulos.empty());

  // The line editor in relief editing.
  int editada = -2;
  w->OnEditaLinea = [&](TPolilineaCoords& l, int numero) {
    editada = numero;
    l.Tipo_Polilinea = 1;
    return true;
  };
  TPolilineaCoords& l = Linea(r, 0);
  w->Ejecutar_Comanda(1610);
  EXPECT_EQ(editada, r.tin->Lineas.Pol_Editada);
  EXPECT_EQ(l.Tipo_Polilinea, 1);
}

TEST_F(RelievesPrincipal, ARegenerationStopsFromItsWindow) {
  TRelieve& r = Paisaje();
  Linea(r, 0);
  Linea(r, 0);
  // Not in relief editing: no question about a partial regeneration.
  w->Ejecutar_Comanda(606);
  ASSERT_EQ(V().Modo_Edicion, 0);
  QTimer::singleShot(0, w.get(), [this] { w->Form_Regenerador()->BotCancelar->click(); });
  w->Ejecutar_Comanda(607);
  EXPECT_FALSE(w->Form_Regenerador()->isVisible());
  ASSERT_EQ(cajas->Vistas.size(), 1u);
  EXPECT_EQ(cajas->Vistas[0].titulo, "Error en la regeneración:");
  EXPECT_EQ(cajas->Vistas[0].texto, TStopperRelieve::Texto_Abortado);
  EXPECT_EQ(cajas->Vistas[0].flags & 0xF0, unsigned(plat::MB_ICONERROR));

  // In relief editing with a line selected: Cancel stops before anything
  // runs. The question speaks the chosen language.
  w->Ejecutar_Comanda(606);
  for (const auto& [idioma, pregunta] :
       {std::pair{0, "Do a partial regeneration, using only the selected line?"},
        std::pair{1, "¿Efectuar una regeneración parcial, usando solo la línea seleccionada?"}}) {
    prueba::En_Idioma en(idioma);
    r.tin->Lineas.Pol_Editada = 0;
    cajas->Vistas.clear();
    cajas->Respuestas = {plat::IDCANCEL};
    w->Ejecutar_Comanda(607);
    ASSERT_EQ(cajas->Vistas.size(), 1u);
    EXPECT_EQ(cajas->Vistas[0].texto, pregunta);
    EXPECT_EQ(r.tin->Lineas.Pol_Editada, 0);
  }
}

// Opening the 3D view over a landscape whose triangles are older than its
// lines asks first: Cancel opens nothing, Yes regenerates instead of opening.
TEST_F(RelievesPrincipal, TheThreeDViewOffersToRegenerateAnOutdatedLandscape) {
  TRelieve& r = Paisaje();
  w->Ejecutar_Comanda(606);
  ASSERT_EQ(V().Modo_Edicion, 0);
  r.tin->Triangulos.Inserta(new TTriangulo());
  r.tin->Con_Normales = 1;
  r.tin->Lineas_Modificadas = 1;
  ASSERT_TRUE(r.TIN_Desactualizado());
  cajas->Vistas.clear();
  cajas->Respuestas = {plat::IDCANCEL};
  w->Conmuta_Vista_3D();
  ASSERT_EQ(cajas->Vistas.size(), 1u);
  EXPECT_EQ(cajas->Vistas[0].texto, Idioma_Relieves.Texto(62));
  EXPECT_EQ(cajas->Vistas[0].titulo, Idioma_DorodEDE.Texto(1));
  EXPECT_EQ(cajas->Vistas[0].flags & 0x0F, unsigned(plat::MB_YESNOCANCEL));
  EXPECT_EQ(w->Frame_3D(), nullptr);
  EXPECT_TRUE(r.TIN_Desactualizado());

  cajas->Vistas.clear();
  cajas->Respuestas = {plat::IDYES};
  w->Conmuta_Vista_3D();
  ASSERT_EQ(cajas->Vistas.size(), 1u);
  EXPECT_EQ(w->Frame_3D(), nullptr);
  // The lines (none) were triangulated again.
  EXPECT_EQ(r.tin->Triangulos.Num_Elems(), 0);
  EXPECT_FALSE(r.TIN_Desactualizado());
}

TEST_F(RelievesPrincipal, TheVisibleZoneExportsAsAThinnedGrid) {
  const std::string hgt = Escribe_Hgt_Relieve(dir.File("N41E002.hgt"));
  ASSERT_TRUE(w->Abre_Fichero(hgt.c_str(), true));
  Bombea();
  ASSERT_EQ(V().Relieves.Num_Relieves(), 1);
  TRelieve& r = V().Relieves.Relieve(0);
  ASSERT_NE(r.dem, nullptr);
  TRectCoord zona;
  ASSERT_TRUE(V().Get_Zona_Visible(zona));
  int c0, c1, f0, f1;
  ASSERT_TRUE(r.dem->Rango_Celdas(zona, true, c0, c1, f0, f1));
  const int64_t columnas = c1 - c0 + 1, filas = f1 - f0 + 1;
  ASSERT_GT(columnas * filas, 20000);

  struct Caso {
    std::string respuesta;
    int64_t filas, columnas;
  };
  const int n = int(std::sqrt(double(columnas * filas) / 20000.0) + 1.0);
  const Caso casos[] = {
      {"-1", filas, columnas},
      {"0", filas, columnas},
      {"20000", (filas - 1) / n + 1, (columnas - 1) / n + 1},
  };
  // The question in each language of the file.
  const char* const preguntas[] = {"Maximum number of points? (-1 = unlimited)", "Número máximo de puntos? (-1 =ilimitado)"};
  int k = 0;
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.respuesta);
    const int idioma = k % 2;
    prueba::En_Idioma en(idioma);
    respuestas_texto = {c.respuesta};
    const std::string salida = dir.File("zona" + std::to_string(k++) + ".hdr");
    cajas->Ficheros.push_back({salida});
    w->Ejecutar_Comanda(611);
    ASSERT_EQ(preguntas_texto.back(), preguntas[idioma]);
    Tdem leido(nullptr, nullptr);
    DString error;
    ASSERT_TRUE(leido.Lee2(salida.c_str(), error, true, nullptr)) << error.Texto();
    EXPECT_EQ(leido.Num_Filas, c.filas);
    EXPECT_EQ(leido.Num_Columnas, c.columnas);
  }
  EXPECT_TRUE(cajas->Vistas.empty());
  // A cancelled question writes nothing.
  const size_t dialogos = cajas->Dialogos.size();
  w->Ejecutar_Comanda(611);
  EXPECT_EQ(cajas->Dialogos.size(), dialogos);
}

TEST_F(RelievesPrincipal, RegenerationIsOfferedForOneReliefTheUserOpened) {
  auto activo = [this](int id) { return Calcula_Estado_Comanda(id, w->Visor()).Activo; };
  EXPECT_FALSE(activo(607));
  EXPECT_FALSE(activo(610));
  EXPECT_TRUE(activo(606));

  Paisaje();
  EXPECT_TRUE(activo(607));
  EXPECT_TRUE(activo(610));
  EXPECT_TRUE(activo(606));
  EXPECT_TRUE(Calcula_Estado_Comanda(606, w->Visor()).Marcado);

  // Two reliefs: none is chosen.
  const std::string hgt = Escribe_Hgt_Relieve(dir.File("N41E002.hgt"));
  ASSERT_NE(V().Carga_Relieve(hgt.c_str(), false), nullptr);
  EXPECT_FALSE(activo(607));
  EXPECT_FALSE(activo(610));
  EXPECT_FALSE(activo(606));

  // A grid alone is loaded and editable, but it is not a landscape to switch on.
  w->Ejecutar_Comanda(605);
  ASSERT_EQ(V().Relieves.Num_Relieves(), 0);
  ASSERT_NE(V().Carga_Relieve(hgt.c_str(), false), nullptr);
  EXPECT_TRUE(activo(607));
  cajas->Vistas.clear();
  w->Ejecutar_Comanda(606);
  ASSERT_EQ(cajas->Vistas.size(), 1u);
  EXPECT_EQ(cajas->Vistas[0].texto, Idioma_Relieves.Texto(38));
  EXPECT_EQ(V().Modo_Edicion, 0);
  w->Ejecutar_Comanda(605);

  // A relief seen through a map of the chart set is only shown.
  const bool como_mapas = config->Dems_as_Maps.Valor();
  config->Dems_as_Maps.Set_Valor(true);
  TRelieve visto(nullptr);
  if (!visto.tin) visto.tin = new Ttin();
  V().Relieves.Anyade_Dem_De_Mapa(&visto);
  V().Relieves.Rehace_Lista_Total();
  ASSERT_EQ(V().Relieves.Num_Relieves(), 1);
  EXPECT_FALSE(activo(607));
  EXPECT_FALSE(activo(610));
  V().Relieves.Vacia_Dems_De_Mapas();
  V().Relieves.Rehace_Lista_Total();
  config->Dems_as_Maps.Set_Valor(como_mapas);
}

}  // namespace
