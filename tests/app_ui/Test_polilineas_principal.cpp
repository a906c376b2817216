// Vector-map editing on the real main window: the edit switch's choice of
// map, new polygons, lines and points with undo, drawing order, the helix,
// point coordinates with kilometre values, the layers (new, deleted with
// undo, active), and the tracks' colour-by-field menus and switch.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QImage>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <tuple>
#include <string>
#include <vector>

#include "Campos.h"
#include "Capas_polilineas.h"
#include "Charts.h"
#include "Cjto_polilineas.h"
#include "Config_gps.h"
#include "Datums.h"
#include "Idioma_gps.h"
#include "Mapa_vectorial.h"
#include "Polilineas.h"
#include "Principal_prueba.h"
#include "Proyeccion.h"
#include "Registra.h"
#include "Dem.h"
#include "Relieve.h"
#include "Test_util.h"
#include "Vector_comandas.h"
#include "Unit_form_menus_principal.h"
#include "Unit_form_modal_frame.h"
#include "Unit_form_pregunta_radios.h"
#include "Unit_form_principal.h"
#include "Unit_frame_2d.h"

namespace {

// The radio question's answer: the option index chosen, or -1 to cancel;
// the options it offered are recorded.
struct Respuesta_Radios {
  int respuesta = 0;
  // Counts radio forms found open when the timer fired. It stays 0 when no question came, which is
  // how a test proves that nothing was asked.
  int vistas = 0;
  // Arma appends to this list without clearing it, so a struct used for several questions has to
  // be reset between them.
  std::vector<std::string> opciones;
  std::string texto;
  // Call this before the command that asks: the command then waits inside the modal form, and the
  // zero timer fires in that form's own event loop and presses the button. One call answers one
  // question, and the object must outlive the timer because the lambda holds this.
  void Arma() {
    QTimer::singleShot(0, [this] {
      auto* f = dynamic_cast<TForm_Pregunta_Radios*>(QApplication::activeModalWidget());
      // With no radio form on top the shot is spent and nothing is recorded.
      if (!f) return;
      ++vistas;
      for (QRadioButton* b : f->Botones) opciones.push_back(b->text().toStdString());
      texto = f->RadioGroup->title().toStdString();
      if (respuesta < 0) {
        f->BotCancel->click();
      } else {
        f->Pon_ItemIndex(respuesta);
        f->BotOk->click();
      }
    });
  }
};

// The modal properties window: OK or Cancel, its caption recorded.
struct Respuesta_Modal {
  bool acepta = true;
  std::string titulo;
  // Same scheme as Respuesta_Radios: arm first, then run the command, and the timer closes the
  // form from within its event loop. titulo stays empty if no TFormModalFrame was open, so
  // comparing the caption also proves that the form appeared.
  void Arma() {
    QTimer::singleShot(0, [this] {
      auto* f = dynamic_cast<TFormModalFrame*>(QApplication::activeModalWidget());
      if (!f) return;
      titulo = f->windowTitle().toStdString();
      (acepta ? f->BotOk : f->BotCancelar)->click();
    });
  }
};

// Fixture for vector-map editing. Abre_Mapa writes a small map into the temporary folder and opens
// it through the window, Edita turns the edit mode on for it, and the tests then run commands by
// number and look at the edited set, the undo steps and the recorded boxes.
class PolilineasPrincipal : public prueba::Principal {
 protected:
  test::Temp_Dir dir;
  // The two colouring settings as SetUp read them. The colouring tests change both, and TearDown
  // puts them back so that later tests start from the same values.
  int colorear = -1, colorear_old = 6;

  void SetUp() override {
    // Charts open vector files as editable vector maps, as after start-up.
    Instala_Mapas_Vectoriales_Editables();
    prueba::Principal::SetUp();
    colorear = config->Colorear.Valor();
    colorear_old = config->ColorearOld.Valor();
  }
  // The settings go back before the base fixture is taken down, the reverse of the order in SetUp.
  void TearDown() override {
    config->Colorear.Set_Valor(colorear);
    config->ColorearOld.Set_Valor(colorear_old);
    prueba::Principal::TearDown();
  }
  TDatos_DorodEDEwin& V() { return *w->Visor(); }

  // An MPV map of one layer (id 5, active) holding a polygon and two lines,
  // written and opened through the window.
  TMapa* Abre_Mapa(const std::string& nombre, std::initializer_list<int> capas_extra = {}) {
    {
      // The map built here ends with this block, so the tests work on what the program read from
      // the file and not on these objects.
      TMapaVectorial m(nullptr);
      TCapaPolilineas* c = m.Polilineas.Capas.Anyade_Capa(5, true, 0, nullptr, nullptr, 1.0);
      for (int id : capas_extra) m.Polilineas.Capas.Anyade_Capa(id, true, 0, nullptr, nullptr, 1.0);
      // Layer 5 is activated after the extra layers are added, so it is the active one in the file
      // whatever the caller asked for.
      m.Polilineas.Capas.Activa_Capa(c);
      auto linea = [&](int tipo, int capa, std::initializer_list<std::pair<double, double>> puntos) {
        // The polyline is handed to the set further down and is not deleted here.
        auto* p = new TPolilineaCoords(nullptr);
        for (auto& q : puntos) p->Anyade_Punto(TPuntoCoord(q.first, q.second, 100));
        p->Num_Capa = capa;
        p->Tipo_Polilinea = int8_t(tipo);
        p->Calcula_Limites();
        m.Polilineas.Anyade_Polilinea(p);
      };
      // The tests rely on these indices: 0 is the closed area, four points with the first repeated
      // at the end; 1 is the line of five points; 2 is the line of two points.
      linea(POLIL_AREA, 5, {{2.0, 41.0}, {2.01, 41.0}, {2.01, 41.01}, {2.0, 41.0}});
      linea(POLIL_PK, 5, {{2.0, 41.02}, {2.005, 41.02}, {2.01, 41.02}, {2.015, 41.02}, {2.02, 41.02}});
      linea(POLIL_PK, capas_extra.size() ? *capas_extra.begin() : 5, {{2.0, 41.03}, {2.02, 41.03}});
      m.Datum = Indice_Datum_Configurado();
      m.Recalcula_Extremos(nullptr);
      DString error;
      EXPECT_TRUE(m.Gravate_Como(dir.File(nombre).c_str(), error, nullptr)) << error.Texto();
    }
    std::string f = dir.File(nombre);
    w->Abre_Fichero(f, true, 0, nullptr);
    Bombea();
    TCjtoCharts& charts = V().Charts;
    // Searched from the last map back, and compared by file name without folder or extension.
    // Tests that open several maps therefore need a different name for each.
    for (int i = charts.Num_Mapas() - 1; i >= 0; --i)
      if (charts.Mapas.Existe(i) &&
          std::filesystem::path(charts.Mapas.Elem(i).Fichero.Texto()).stem() == std::filesystem::path(f).stem())
        return &charts.Mapas.Elem(i);
    ADD_FAILURE() << charts.Num_Mapas() << " maps, none from " << f << "; boxes: " << cajas->Vistas.size()
                  << (cajas->Vistas.empty() ? "" : " " + cajas->Vistas.back().texto);
    // The failure is already recorded with the boxes shown so far; callers assert on the null
    // before they use the map.
    return nullptr;
  }
  // Null when the map holds no vector map; the callers dereference the result directly, so pass a
  // map opened as a vector one.
  TMapaVectorial* Vectorial(TMapa* m) { return dynamic_cast<TMapaVectorial*>(m->Mapa_Vectorial); }
  // Vector-map editing on the one map loaded.
  TCjtoPolilineasCoords& Edita(TMapa* m) {
    // 318 is a switch, so Edita must be called with the mode off, and with a single map loaded,
    // since with two the command would stop to ask which.
    w->Ejecutar_Comanda(318);
    EXPECT_EQ(V().Modo_Edicion, 19);
    EXPECT_EQ(V().Cjto_Editado, &Vectorial(m)->Polilineas);
    return Vectorial(m)->Polilineas;
  }
};

// Walks one window through no map, one editable map, one that cannot be edited, and two maps. The
// parts build on each other: map a stays loaded and not editable for the last one.
TEST_F(PolilineasPrincipal, TheEditSwitchAsksWhichMapUnlessThereIsExactlyOne) {
  // No map: the box, no mode.
  w->Ejecutar_Comanda(318);
  ASSERT_EQ(cajas->Vistas.size(), 1u);
  EXPECT_EQ(cajas->Vistas[0].texto, Idioma_DorodEDE.Texto(66));
  EXPECT_NE(V().Modo_Edicion, 19);

  // One editable map: no question; again: off.
  Respuesta_Radios radios;
  cajas->Vistas.clear();
  TMapa* a = Abre_Mapa("a.mpv");
  ASSERT_NE(a, nullptr);
  ASSERT_TRUE(a->Vectorial_Editable());
  // Armed although no question is expected: if one came, it would be answered and counted instead
  // of leaving the test stuck in a modal form.
  radios.Arma();
  Edita(a);
  // Lets the armed timer run now, so that it cannot fire later inside another form.
  Bombea();
  EXPECT_EQ(radios.vistas, 0);
  w->Ejecutar_Comanda(318);
  EXPECT_NE(V().Modo_Edicion, 19);
  EXPECT_EQ(V().Cjto_Editado, nullptr);
  EXPECT_TRUE(cajas->Vistas.empty());

  // One map that cannot be edited: the box without a question.
  a->Fichero_Imagen.Asigna("a.jpg");
  // The image file name just given to the map is what makes it count as not editable.
  ASSERT_FALSE(a->Vectorial_Editable());
  radios.Arma();
  w->Ejecutar_Comanda(318);
  Bombea();
  EXPECT_EQ(radios.vistas, 0);
  ASSERT_EQ(cajas->Vistas.size(), 1u);
  EXPECT_EQ(cajas->Vistas[0].texto, Idioma_Relieves.Texto(38));
  EXPECT_NE(V().Modo_Edicion, 19);

  // Two maps, one editable: asked each time; the answer decides.
  TMapa* b = Abre_Mapa("b.mpv");
  ASSERT_NE(b, nullptr);
  // Cancelling (-1) shows no box, option 0 picks a.mpv and gets the box, option 1 picks b.mpv and
  // edits it. The row that turns the mode on has to be last: after it, 318 would switch editing
  // off instead of asking.
  struct Caso {
    int respuesta;
    bool caja;      // Relieves 38 shown
    TMapa* editado;
  } casos[] = {{-1, false, nullptr}, {0, true, nullptr}, {1, false, b}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.respuesta);
    cajas->Vistas.clear();
    // A fresh struct empties the option list, which would otherwise grow from one round to the
    // next and fail the comparison.
    radios = Respuesta_Radios{};
    radios.respuesta = c.respuesta;
    radios.Arma();
    w->Ejecutar_Comanda(318);
    EXPECT_EQ(radios.vistas, 1);
    EXPECT_EQ(radios.opciones, (std::vector<std::string>{"a.mpv", "b.mpv"}));
    EXPECT_EQ(radios.texto, Idioma_Mapas.Texto(197));
    EXPECT_EQ(cajas->Vistas.size(), c.caja ? 1u : 0u);
    if (c.caja) EXPECT_EQ(cajas->Vistas[0].texto, Idioma_Relieves.Texto(38));
    EXPECT_EQ(V().Modo_Edicion == 19, c.editado != nullptr);
    if (c.editado) EXPECT_EQ(V().Cjto_Editado, &Vectorial(c.editado)->Polilineas);
  }
}

// Each row creates one polyline at the end of the set and undoes it, so the next row starts from
// the same count.
TEST_F(PolilineasPrincipal, NewPolylinesGoToTheActiveLayerAndUndo) {
  TMapa* m = Abre_Mapa("n.mpv", {7});
  ASSERT_NE(m, nullptr);
  TCjtoPolilineasCoords& cjto = Edita(m);
  // The file comes with layer 5 active. Changing to 7 shows that the new polyline takes the active
  // layer and not the first one.
  cjto.Capas.Activa_Capa(cjto.Capas.Busca_Capa(7));
  // puntos is the count just after the command: 0 from the plain command, 1 when it starts at the
  // cursor. A point started at the cursor is already complete, so its submodo is 0, while areas
  // and lines go on taking points.
  struct Caso {
    int id;
    bool en_cursor;
    int tipo, puntos;
    uint32_t submodo;  // 1: adding points with the mouse
  } casos[] = {
      {1605, false, POLIL_AREA, 0, 1}, {1807, false, POLIL_AREA, 0, 1}, {1606, false, POLIL_PK, 0, 1},
      {1637, false, POLIL_PUNTO, 0, 1}, {1605, true, POLIL_AREA, 1, 1}, {1606, true, POLIL_PK, 1, 1},
      {1637, true, POLIL_PUNTO, 1, 0},
  };
  // The place, in pixels, where the commands run at the cursor put their first point. The expected
  // coordinate is worked out below from the same pixel.
  V().Posicion_Menu = TPointIG{400, 300};
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::to_string(c.id) + (c.en_cursor ? " at the cursor" : ""));
    // Cleared for each row, so that a 1 left by the row before cannot pass for a result of this
    // one.
    V().Submodo_Polilinea = 0;
    const int antes = cjto.Num_Polilineas();
    const int pasos = V().Undo_Lineas.Num_Pasos();
    w->Ejecutar_Comanda(c.id, nullptr, c.en_cursor);
    ASSERT_EQ(cjto.Num_Polilineas(), antes + 1);
    const TPolilineaCoords& p = cjto.Polilinea(antes);
    EXPECT_EQ(p.Tipo_Polilinea, c.tipo);
    EXPECT_EQ(p.Num_Capa, 7);
    EXPECT_EQ(p.Capa, cjto.Capas.Busca_Capa(7));
    EXPECT_EQ(p.Num_Puntos(), c.puntos);
    EXPECT_EQ(cjto.Pol_Editada, antes);
    EXPECT_EQ(cjto.Vertice_Desde, -1);
    EXPECT_EQ(V().Submodo_Polilinea, c.submodo);
    EXPECT_EQ(V().Undo_Lineas.Num_Pasos(), pasos + 1);
    if (c.puntos) {
      TPuntoCoord esperado;
      ASSERT_TRUE(V().Dc->Pixel_a_Coord(V().Posicion_Menu, esperado));
      EXPECT_NEAR(p.Punto(0).Longitud, esperado.Longitud, 1e-9);
      EXPECT_NEAR(p.Punto(0).Latitud, esperado.Latitud, 1e-9);
    }
    // Undo takes the new polyline away.
    w->Ejecutar_Comanda(1901);
    EXPECT_EQ(cjto.Num_Polilineas(), antes);
  }
  // Without an edited set nothing happens.
  w->Ejecutar_Comanda(318);
  ASSERT_EQ(V().Cjto_Editado, nullptr);
  const int n = cjto.Num_Polilineas();
  // The edit switch was turned off just above, so the command finds no set to add to and the count
  // has to stay.
  w->Ejecutar_Comanda(1605);
  EXPECT_EQ(cjto.Num_Polilineas(), n);
}

TEST_F(PolilineasPrincipal, DrawingOrderAndTheHelix) {
  TMapa* m = Abre_Mapa("o.mpv");
  ASSERT_NE(m, nullptr);
  TCjtoPolilineasCoords& cjto = Edita(m);
  // Kept as pointers, because the checks are about which object sits at an index after the move.
  TPolilineaCoords* primera = &cjto.Polilinea(0);
  TPolilineaCoords* ultima = &cjto.Polilinea(2);
  // The first sent back, the last forward: same order, marked modified.
  for (auto [id, p, indice] : {std::tuple{1619, primera, 0}, std::tuple{1620, ultima, 2}}) {
    // The flags of the sub-elements, the map and the set are all cleared, and the assert confirms
    // it. Otherwise a mark left by the previous round would make the check after the command pass
    // by itself.
    Vectorial(m)->Desmarca_Modificado_Subelementos();
    Vectorial(m)->Desmarca_Modificado();
    cjto.Desmarca_Modificado();
    ASSERT_FALSE(Vectorial(m)->Esta_Modificado());
    cjto.Pol_Editada = indice;
    w->Ejecutar_Comanda(id);
    EXPECT_EQ(&cjto.Polilinea(0), primera);
    EXPECT_EQ(&cjto.Polilinea(2), ultima);
    EXPECT_TRUE(Vectorial(m)->Esta_Modificado()) << id;
  }
  cjto.Pol_Editada = 2;
  w->Ejecutar_Comanda(1619);
  EXPECT_EQ(&cjto.Polilinea(0), ultima);
  EXPECT_EQ(cjto.Pol_Editada, 0);
  w->Ejecutar_Comanda(1620);
  EXPECT_EQ(&cjto.Polilinea(2), ultima);

  // The helix: 10 turns of 8 points after the first selected point.
  cjto.Proyeccion.Asigna_TM(3.0);
  // The expected helix is computed in the set's own projection, so that its radius and steps can
  // be checked in plane units rather than degrees.
  const TProyeccionVirtual* proy = cjto.Proyeccion.Proyeccion();
  ASSERT_NE(proy, nullptr);
  // The helix needs desde below hasta, so 1-1 and 2-1 leave the 5 points. From 1 to 2 the 80
  // points go in between, 5 + 80 = 85. From 0 to 4 they also replace the three points in between,
  // 5 - 3 + 80 = 82.
  struct Caso {
    int desde, hasta, puntos;
  } casos[] = {{1, 1, 5}, {2, 1, 5}, {1, 2, 85}, {0, 4, 82}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::to_string(c.desde) + "-" + std::to_string(c.hasta));
    TCjtoPolilineasCoords& lineas = cjto;
    lineas.Pol_Editada = 1;
    TPolilineaCoords& p = lineas.Polilinea(1);
    // The line is rebuilt for each row with altitudes 100, 110, 120, 130 and 140, so that every
    // case starts from the same five points.
    p.Puntos.Vacia();
    for (int i = 0; i < 5; ++i) p.Anyade_Punto(TPuntoCoord(2.0 + 0.005 * i, 41.02, float(100 + 10 * i)));
    p.Marca_Modificado();
    lineas.Vertice_Desde = c.desde;
    lineas.Vertice_Hasta = c.hasta;
    auto proyecta = [&](const TPuntoCoord& g, vector3D& v) {
      TPuntoCoordProy cp;
      cp.Asigna_Grados(g);
      return proy->Coord_a_Proyeccion(cp, v, -1);
    };
    // Both ends are projected before the command runs, because the inserted points push the second
    // end to another index. The altitudes are set by hand on top of the projected position.
    vector3D a, b;
    ASSERT_TRUE(proyecta(p.Punto(c.desde), a));
    ASSERT_TRUE(proyecta(p.Punto(c.hasta), b));
    a.z = p.Punto(c.desde).Altitud;
    b.z = p.Punto(c.hasta).Altitud;
    w->Ejecutar_Comanda(1621);
    ASSERT_EQ(p.Num_Puntos(), c.puntos);
    if (c.puntos == 5) continue;
    // The samples cover the first point, both sides of the change from the first turn to the
    // second (7 and 8), one near the middle and the last.
    for (int k : {0, 1, 7, 8, 43, 79}) {
      // Point k lies 10 units from the straight line's point at k/80, turned 45 degrees for each
      // k. For k = 43 the angle is 3 * 45 = 135 degrees, and in the row 1-2 the altitude is 110 +
      // 10 * 43 / 80 = 115.375.
      const double ang = 2 * M_PI * (k % 8) / 8;
      vector3D q;
      // The inserted points begin right after desde, hence the + 1.
      ASSERT_TRUE(proyecta(p.Punto(c.desde + 1 + k), q));
      EXPECT_NEAR(q.x, a.x + (b.x - a.x) * k / 80 + 10 * std::cos(ang), 1e-3) << k;
      EXPECT_NEAR(q.y, a.y + (b.y - a.y) * k / 80 + 10 * std::sin(ang), 1e-3) << k;
      EXPECT_NEAR(p.Punto(c.desde + 1 + k).Altitud, a.z + (b.z - a.z) * k / 80, 1e-3) << k;
    }
    // Undo gives the line back.
    w->Ejecutar_Comanda(1901);
    EXPECT_EQ(p.Num_Puntos(), 5);
  }
}

// 1626: the selected line takes in the lines that go on from its ends, one
// after another and turned as needed, up to a line of another kind; one
// undo step gives every line back. An area joins nothing.
TEST_F(PolilineasPrincipal, JoiningLinesTakesInTheLinesThatGoOnFromTheEnds) {
  TMapa* m = Abre_Mapa("u.mpv");
  ASSERT_NE(m, nullptr);
  TCjtoPolilineasCoords& cjto = Edita(m);
  auto anade = [&](int tipo, std::initializer_list<double> longitudes) {
    auto* p = new TPolilineaCoords(&cjto);
    for (double x : longitudes) p->Anyade_Punto(TPuntoCoord(x, 41.02, 100));
    p->Num_Capa = 5;
    p->Tipo_Polilinea = int8_t(tipo);
    p->Calcula_Limites();
    cjto.Anyade_Polilinea(p);
  };
  anade(POLIL_PK, {2.03, 2.02});    // meets the end of line 1, the other way round
  anade(POLIL_PK, {1.99, 2.0});     // ends at its start
  anade(POLIL_PK, {2.03, 2.04});    // goes on from the far end of the first
  anade(POLIL_AREA, {2.04, 2.05, 2.045, 2.04});  // an area there stops the chain
  // Three lines from the file and four more: 3, 4 and 5 are the ones to be joined, 6 is the area.
  ASSERT_EQ(cjto.Num_Polilineas(), 7);
  TPolilineaCoords* linea = &cjto.Polilinea(1);
  TPolilineaCoords* area = &cjto.Polilinea(6);
  const int pasos = V().Undo_Lineas.Num_Pasos();

  cjto.Pol_Editada = 1;
  w->Ejecutar_Comanda(1626);
  ASSERT_EQ(cjto.Num_Polilineas(), 4);
  ASSERT_EQ(cjto.Editada(), linea);
  std::vector<double> x;
  // Rounded to thousandths of a degree so that the list can be compared exactly.
  for (int i = 0; i < linea->Num_Puntos(); ++i) x.push_back(std::round(linea->Punto(i).Longitud * 1000) / 1000);
  // Each joined line adds one point, as the shared end is kept once: 1.99 at the front, 2.03 from
  // the line that is turned round, 2.04 from the next. That makes 5 + 3 = 8 points.
  EXPECT_EQ(x, (std::vector<double>{1.99, 2.0, 2.005, 2.01, 2.015, 2.02, 2.03, 2.04}));
  EXPECT_EQ(area->Num_Puntos(), 4);
  EXPECT_TRUE(cjto.Esta_Modificado());
  // The join records four steps, yet the single undo below brings the count back to pasos, so the
  // four are undone as one group.
  EXPECT_EQ(V().Undo_Lineas.Num_Pasos(), pasos + 4);

  // Undone as one step: the line as it was and the three lines back.
  w->Ejecutar_Comanda(1901);
  EXPECT_EQ(cjto.Num_Polilineas(), 7);
  EXPECT_EQ(linea->Num_Puntos(), 5);
  EXPECT_EQ(V().Undo_Lineas.Num_Pasos(), pasos);

  // An area, or a line with nothing at its ends, joins nothing.
  for (TPolilineaCoords* p : {area, &cjto.Polilinea(2)}) {
    // Looked up by pointer, so the check holds whatever order the undo left the lines in.
    cjto.Pol_Editada = cjto.Polilineas.Busca(p);
    ASSERT_GE(cjto.Pol_Editada, 0);
    const int puntos = p->Num_Puntos();
    w->Ejecutar_Comanda(1626);
    EXPECT_EQ(cjto.Num_Polilineas(), 7);
    EXPECT_EQ(p->Num_Puntos(), puntos);
    EXPECT_EQ(V().Undo_Lineas.Num_Pasos(), pasos);
  }
}

TEST_F(PolilineasPrincipal, APointsCoordinatesWithItsKilometreValue) {
  TMapa* m = Abre_Mapa("k.mpv");
  ASSERT_NE(m, nullptr);
  TCjtoPolilineasCoords& cjto = Edita(m);
  TPolilineaCoords& p = cjto.Polilinea(1);
  // AUX_PK says that the points carry kilometre values in Valor_Punto; without it the command asks
  // for coordinates alone.
  p.Tipo_Dato_Aux = AUX_PK;
  p.Punto(0).Valor_Punto = 12.34f;
  cjto.Pol_Editada = 1;
  cjto.Vertice_Desde = -1;  // point 0
  std::string titulo, etiqueta, pk;
  // The hook answers in place of the coordinate form: it notes what the command offers and writes
  // new values back through c and extra. It has to cope with null for both e and extra, which come
  // so when the line has no kilometre values.
  w->OnPreguntaCoordenadaExtra = [&](TPuntoCoord& c, const std::string& t, const char* e, DString* extra) {
    titulo = t;
    etiqueta = e ? e : "";
    pk = extra ? extra->Texto() : "";
    c.Longitud = 2.5;
    c.Latitud = 41.5;
    // Written with a decimal comma, to show that the command reads it as 7.25.
    if (extra) *extra = "7,25";
    return true;
  };
  w->Ejecutar_Comanda(1611);
  // The title gives the polyline and vertex numbers as they are stored, so it shows -1 although
  // point 0 is the one edited.
  EXPECT_EQ(titulo, std::string(Idioma_Relieves.Texto(43)) + " (1,-1)");
  EXPECT_EQ(etiqueta, "Pk");
  // The value 12.34 is offered with one decimal.
  EXPECT_EQ(pk, "12.3");
  EXPECT_DOUBLE_EQ(p.Punto(0).Longitud, 2.5);
  EXPECT_DOUBLE_EQ(p.Punto(0).Latitud, 41.5);
  EXPECT_FLOAT_EQ(p.Punto(0).Valor_Punto, 7.25f);
  // Without kilometre values there is no extra field.
  p.Tipo_Dato_Aux = 0;
  cjto.Vertice_Desde = 2;
  w->Ejecutar_Comanda(1611);
  EXPECT_EQ(titulo, std::string(Idioma_Relieves.Texto(43)) + " (1,2)");
  EXPECT_EQ(etiqueta, "");
  EXPECT_DOUBLE_EQ(p.Punto(2).Longitud, 2.5);
}

TEST_F(PolilineasPrincipal, NewLayersTakeTheFirstFreeIdFrom20000) {
  // ids are the layers already there. The first gap is taken, not the number after the highest:
  // with 20000 and 20002 in use the new layer gets 20001. The -1 of the cancelled row is not
  // compared with anything.
  struct Caso {
    std::vector<int> ids;
    bool acepta;
    int esperado;
  } casos[] = {{{}, true, 20000}, {{20000, 20001}, true, 20002}, {{20000, 20002}, true, 20001}, {{20000}, false, -1}};
  int n = 0;
  for (const Caso& c : casos) {
    SCOPED_TRACE(n);
    // A new file name for each round, because the earlier maps stay open and Abre_Mapa finds its
    // map by name.
    TMapa* m = Abre_Mapa("l" + std::to_string(n++) + ".mpv");
    ASSERT_NE(m, nullptr);
    TCapasPolilineas& capas = Vectorial(m)->Polilineas.Capas;
    for (int id : c.ids) capas.Anyade_Capa(id, true, 0, nullptr, nullptr, 1.0);
    const int antes = capas.Num_Capas();
    // The command adds to the layer set given here, so this test does not need the edit mode.
    V().Set_Polilinea_Editada(&capas);
    Respuesta_Modal modal;
    modal.acepta = c.acepta;
    modal.Arma();
    w->Ejecutar_Comanda(366);
    EXPECT_EQ(modal.titulo, Idioma_Mapas.Texto(173));
    if (!c.acepta) {
      EXPECT_EQ(capas.Num_Capas(), antes);
      continue;
    }
    ASSERT_EQ(capas.Num_Capas(), antes + 1);
    // The new layer is appended, so its index is the old count.
    EXPECT_EQ(capas.Capa(antes).Id, c.esperado);
    EXPECT_STREQ(capas.Capa(antes).Nombre_Capa.Texto(), "New Layer");
  }
}

TEST_F(PolilineasPrincipal, DeletingALayerTakesItsPolylinesAndUndoBringsThemBack) {
  TMapa* m = Abre_Mapa("d.mpv", {7});
  ASSERT_NE(m, nullptr);
  TCjtoPolilineasCoords& cjto = Edita(m);
  TCapasPolilineas& capas = cjto.Capas;
  // Pointers again: after the deletion and after the undo the same objects must be in their old
  // places, not copies.
  TPolilineaCoords* quedan[] = {&cjto.Polilinea(0), &cjto.Polilinea(1)};
  TPolilineaCoords* va = &cjto.Polilinea(2);
  TCapaPolilineas* capa = capas.Busca_Capa(7);
  ASSERT_NE(capa, nullptr);

  // No: nothing changes.
  V().Set_Polilinea_Editada(capa);
  cajas->Respuestas = {plat::IDNO};
  w->Ejecutar_Comanda(369);
  ASSERT_EQ(cajas->Vistas.size(), 1u);
  EXPECT_EQ(cajas->Vistas[0].texto, Idioma_Mapas.Texto(176));
  // The low four bits of the message box flags hold the choice of buttons; the icon and other
  // options lie above them.
  EXPECT_EQ(cajas->Vistas[0].flags & 0x0F, unsigned(plat::MB_YESNO));
  EXPECT_EQ(capas.Num_Capas(), 2);
  EXPECT_EQ(cjto.Num_Polilineas(), 3);

  // Yes: the layer and its line go, the map is modified.
  Vectorial(m)->Desmarca_Modificado();
  V().Set_Polilinea_Editada(capa);
  cajas->Vistas.clear();
  cajas->Respuestas = {plat::IDYES};
  w->Ejecutar_Comanda(369);
  EXPECT_EQ(capas.Busca_Capa(7), nullptr);
  ASSERT_EQ(cjto.Num_Polilineas(), 2);
  EXPECT_EQ(&cjto.Polilinea(0), quedan[0]);
  EXPECT_EQ(&cjto.Polilinea(1), quedan[1]);
  EXPECT_TRUE(Vectorial(m)->Esta_Modificado());

  // Undo: both back where they were; redo takes them again.
  w->Ejecutar_Comanda(1901);
  // The undo gives back the same layer object, so the pointer taken at the start is still good for
  // it.
  EXPECT_EQ(capas.Busca_Capa(7), capa);
  ASSERT_EQ(cjto.Num_Polilineas(), 3);
  EXPECT_EQ(&cjto.Polilinea(2), va);
  w->Ejecutar_Comanda(1902);
  EXPECT_EQ(capas.Busca_Capa(7), nullptr);
  EXPECT_EQ(cjto.Num_Polilineas(), 2);
  // Undone once more, because the checks below need layer 7 and its line in place.
  w->Ejecutar_Comanda(1901);
  ASSERT_EQ(cjto.Num_Polilineas(), 3);

  // A layer no polyline uses goes without a question.
  TCapaPolilineas* vacia = capas.Anyade_Capa(9, true, 0, nullptr, nullptr, 1.0);
  V().Set_Polilinea_Editada(vacia);
  cajas->Vistas.clear();
  w->Ejecutar_Comanda(369);
  EXPECT_TRUE(cajas->Vistas.empty());
  EXPECT_EQ(capas.Busca_Capa(9), nullptr);

  // A shapefile's layers stay, without a question.
  Vectorial(m)->Fichero.Asigna(dir.File("d.shp").c_str());
  // Just the file name of the map changed to a .shp, and the same layer that could be deleted
  // before is now kept.
  V().Set_Polilinea_Editada(capas.Busca_Capa(7));
  w->Ejecutar_Comanda(369);
  EXPECT_TRUE(cajas->Vistas.empty());
  EXPECT_NE(capas.Busca_Capa(7), nullptr);
  EXPECT_EQ(cjto.Num_Polilineas(), 3);

  // The active layer: only one flagged, made visible.
  TCapaPolilineas* siete = capas.Busca_Capa(7);
  // Hidden first, so that the command has to make it visible for the last check to pass.
  siete->Pon_Flag(FLAG_ELEM_VISIBLE, false);
  V().Set_Polilinea_Editada(siete);
  w->Ejecutar_Comanda(372);
  EXPECT_EQ(capas.Id_Capa_Activa(), 7);
  // Layer 5 was active in the file and must lose its mark when 7 gets it.
  EXPECT_EQ(capas.Busca_Capa(5)->Activa, 0);
  EXPECT_TRUE(siete->Es_Visible());
}

// An SRTM tile of 1201 x 1201 samples rising from west to east (0 to 2500 m).
std::string Escribe_Hgt_Pendiente(const std::string& ruta) {
  // A tile of one degree with a sample every 3 arc seconds: 1200 steps and both edges.
  constexpr int n = 1201;
  std::vector<uint8_t> fila(2 * n);
  for (int c = 0; c < n; ++c) {
    // Whole-number division: column 600 gives 600 * 2500 / 1200 = 1250, and the last one, 1200,
    // gives 2500.
    const int16_t h = int16_t(c * 2500 / (n - 1));
    // HGT samples are stored high byte first; 1250 is written as 04 E2.
    fila[2 * c] = uint8_t(uint16_t(h) >> 8);
    fila[2 * c + 1] = uint8_t(h & 0xFF);
  }
  std::ofstream f(ruta, std::ios::binary);
  // The same row is repeated, so the height depends on the column alone and the north to south
  // order of the rows does not matter.
  for (int r = 0; r < n; ++r) f.write(reinterpret_cast<const char*>(fila.data()), std::streamsize(fila.size()));
  return ruta;
}

TEST_F(PolilineasPrincipal, TheEditedLineSetsTheGridItCrosses) {
  TMapa* m = Abre_Mapa("dem.mpv");
  ASSERT_NE(m, nullptr);
  // The file name places the tile with its south-west corner at 41 N, 2 E, so the lines of the
  // test map fall inside it.
  TRelieve* r = V().Carga_Relieve(Escribe_Hgt_Pendiente(dir.File("N41E002.hgt")).c_str(), false);
  ASSERT_NE(r, nullptr);
  ASSERT_TRUE(r->Tiene_Dem());
  TCjtoPolilineasCoords& cjto = Edita(m);
  // The second line runs east along 41.02 N at 100 m.
  cjto.Pol_Editada = 1;
  const TPolilineaCoords& linea = cjto.Polilinea(1);
  // Reads the grid at a coordinate: degrees to the grid's projection, then to a fractional column
  // and row, then the nearest sample. A failed step is reported, and v starts at -1, which the
  // tile does not contain.
  auto muestra = [&](const TPuntoCoord& c) {
    vector2D xy;
    EXPECT_TRUE(r->dem->Proyeccion.Grados_a_XY(c, xy, -1));
    double col = 0, fila = 0;
    r->dem->XY_a_Celda(xy, col, fila);
    int16_t v = -1;
    EXPECT_TRUE(r->dem->Lee_Muestra(int(std::lround(col)), int(std::lround(fila)), v));
    return v;
  };
  // medio lies between two vertices, so it shows that the stretch between points is set too. It is
  // 0.0125 degrees east of the edge, column 15, where the tile has 15 * 2500 / 1200 = 31 m and not
  // the line's 100. fuera lies north of the line and must keep its height.
  const TPuntoCoord medio(2.0125, 41.02), fuera(2.0125, 41.05);
  const int16_t antes_fuera = muestra(fuera);
  ASSERT_NE(muestra(medio), 100);
  w->Ejecutar_Comanda(1631);
  for (int i = 0; i < linea.Num_Puntos(); ++i) EXPECT_EQ(muestra(linea.Punto(i)), 100) << i;
  EXPECT_EQ(muestra(medio), 100);
  EXPECT_EQ(muestra(fuera), antes_fuera);
  EXPECT_TRUE(r->Esta_Modificado());
  EXPECT_TRUE(cajas->Vistas.empty());
}

// ---------------------------------------------------------------- colouring

std::string Lee_Ini(const char* clave) {
  // Reads the text stored under the key, so the tests check that a change was saved as well as set
  // in memory.
  DString valor;
  config->Lee_Valor(valor, "Campos", clave);
  return valor.Texto();
}

TEST_F(PolilineasPrincipal, TheColouringSwitchRemembersTheField) {
  // Starting point of the steps below: no field colours, and 6 is the one remembered.
  config->Colorear.Set_Valor(-1);
  config->ColorearOld.Set_Valor(6);
  QMenu* leyenda = w->PopupMenuLeyendaColores;
  ASSERT_NE(leyenda, nullptr);
  // The legend menu holds the ranges entry, a separator and the none entry at 0 to 2, and the
  // fields from 3 on.
  const QList<QAction*> items = leyenda->actions();
  ASSERT_GE(items.size(), 6);
  // The fields follow "&Ninguno": speed is the catalogue's second.
  auto campo = [&](int id) {
    // Found by the field's name in the current language and not by position, so the order of the
    // catalogue does not matter.
    for (int i = 3; i < int(items.size()); ++i)
      if (items[i]->text() == [&] {
            DString n;
            Nombre_Campo(id, n);
            return QString::fromUtf8(n.Texto());
          }())
        return items[i];
    // Null when no entry has that name. The check loop counts on this for -1, where no field may
    // be marked.
    return static_cast<QAction*>(nullptr);
  };
  ASSERT_NE(campo(3), nullptr);
  // Each row gives both settings after its action, and each action starts from the row before, so
  // the rows cannot be reordered. 711 switches: with colouring off it brings back the remembered
  // field; with it on it remembers the current one and sets -1, as in the last row, where 10 moves
  // to ColorearOld.
  struct Paso {
    std::function<void()> accion;
    int colorear, old;
  } pasos[] = {
      {[&] { w->Ejecutar_Comanda(711); }, 6, 6},   // a fresh configuration gives altitude
      {[&] { campo(3)->trigger(); }, 3, 6},
      {[&] { w->Ejecutar_Comanda(772); }, -1, 3},
      {[&] { w->Ejecutar_Comanda(711); }, 3, 3},
      {[&] { items[2]->trigger(); }, -1, 3},       // "&Ninguno"
      {[&] { items[2]->trigger(); }, -1, 3},       // again: the remembered field stays
      {[&] { w->MenuDegrVarioClick(); }, 10, 3},
      {[&] { w->Ejecutar_Comanda(711); }, -1, 10},
  };
  int n = 0;
  for (const Paso& p : pasos) {
    SCOPED_TRACE(n++);
    p.accion();
    EXPECT_EQ(config->Colorear.Valor(), p.colorear);
    EXPECT_EQ(config->ColorearOld.Valor(), p.old);
    EXPECT_EQ(Lee_Ini("Colorear"), std::to_string(p.colorear));
    EXPECT_EQ(Lee_Ini("ColorearOld"), std::to_string(p.old));
    // Only the none item when no field colours, else only that field's.
    w->Set_Check_Color_Degradado();
    EXPECT_EQ(items[2]->isChecked(), p.colorear < 0);
    const QList<QAction*> desplegable = w->Menu_Desplegable(711)->actions();
    EXPECT_EQ(desplegable[0]->isChecked(), p.colorear < 0);
    for (int i = 3; i < int(items.size()); ++i) {
      EXPECT_EQ(items[i]->isChecked(), campo(p.colorear) == items[i]) << i;
      // The drop-down has no ranges entry or separator, so legend item 3 is its item 1.
      EXPECT_EQ(desplegable[i - 2]->isChecked(), items[i]->isChecked()) << i;
    }
  }
}

// The main menu's colour entry (711) opens the fields: the third field menu,
// marked with the legend's and the drop-down's; a rebuilt main menu brings a
// new one, and a context menu's entry gets its own, marked as it is built.
TEST_F(PolilineasPrincipal, TheMainMenusColourEntryOpensTheFields) {
  config->Colorear.Set_Valor(-1);
  config->ColorearOld.Set_Valor(6);
  w->Activa_Menus();
  Bombea();
  TMenusPrincipal* m = w->Menus();
  ASSERT_NE(m, nullptr);
  // The Tracks menu of the main menu, as the main set builds it.
  TVectorComandas tracks;
  // A set with just this command, built into a local menu, keeps the test independent of what else
  // the main set holds.
  tracks.Anyade_Comanda(711);
  QMenu principal;
  m->Crear_Menu_Comandas(tracks, &principal, nullptr, false, false);
  ASSERT_TRUE(m->Item_Leyenda);
  QMenu* campos = m->Item_Leyenda->menu();
  ASSERT_NE(campos, nullptr);
  EXPECT_EQ(campos, w->Menu_Campos_Color_3.data());
  const QList<QAction*> items = campos->actions();
  const QList<QAction*> leyenda = w->PopupMenuLeyendaColores->actions();
  ASSERT_EQ(items.size(), leyenda.size() - 2);
  ASSERT_GE(items.size(), 4);
  EXPECT_EQ(items[0]->text().toStdString(), Idioma_Menu.Texto(66));
  EXPECT_TRUE(items[0]->isChecked());
  // Position of a field in this menu, by name. Entry 0 is the none item, so fields start at 1, and
  // -1 means not found.
  auto indice = [&](int id) {
    DString n;
    Nombre_Campo(id, n);
    for (int i = 1; i < int(items.size()); ++i)
      if (items[i]->text() == QString::fromUtf8(n.Texto())) return i;
    return -1;
  };
  for (int i = 1; i < int(items.size()); ++i) {
    EXPECT_EQ(items[i]->text(), leyenda[i + 2]->text()) << i;
    EXPECT_FALSE(items[i]->icon().isNull()) << i;
    EXPECT_FALSE(items[i]->isChecked()) << i;
  }
  const int velocidad = indice(3), vario = indice(10);
  ASSERT_GT(velocidad, 0);
  ASSERT_GT(vario, 0);
  // A choice made in one menu has to mark all three: this one and the drop-down at i, the legend's
  // at i + 2.
  items[velocidad]->trigger();
  EXPECT_EQ(config->Colorear.Valor(), 3);
  EXPECT_EQ(Lee_Ini("Colorear"), "3");
  for (int i = 0; i < int(items.size()); ++i) {
    EXPECT_EQ(items[i]->isChecked(), i == velocidad) << i;
    EXPECT_EQ(leyenda[i + 2]->isChecked(), i == velocidad) << i;
    EXPECT_EQ(w->Menu_Desplegable(711)->actions()[i]->isChecked(), i == velocidad) << i;
  }
  items[0]->trigger();
  EXPECT_EQ(config->Colorear.Valor(), -1);
  EXPECT_EQ(config->ColorearOld.Valor(), 3);
  EXPECT_TRUE(items[0]->isChecked());
  EXPECT_FALSE(items[velocidad]->isChecked());

  // The menu rebuilt: the old field menu goes with it.
  principal.clear();
  // Clearing a QMenu removes its actions but leaves the submenus alive as its children, so they
  // are deleted here. From this point items holds pointers to deleted actions: use just its size
  // and the positions found earlier.
  for (QMenu* viejo : principal.findChildren<QMenu*>()) delete viejo;
  EXPECT_EQ(w->Menu_Campos_Color_3.data(), nullptr);
  // Run while the third field menu is gone, so the marking has to manage with the two that remain.
  w->Set_Check_Color_Degradado();
  m->Crear_Menu_Comandas(tracks, &principal, nullptr, false, false);
  ASSERT_TRUE(m->Item_Leyenda);
  EXPECT_EQ(m->Item_Leyenda->menu(), w->Menu_Campos_Color_3.data());
  ASSERT_NE(w->Menu_Campos_Color_3.data(), nullptr);
  // The new menu lists the fields in the same order, so the position found in the old one still
  // serves.
  w->MenuDegrVarioClick();
  EXPECT_TRUE(w->Menu_Campos_Color_3->actions()[vario]->isChecked());

  // A track's context menu holds 711: its entry opens the fields too.
  QMenu contexto;
  TVectorComandas cjto;
  cjto.Anyade_Comanda(711);
  ASSERT_TRUE(w->Construye_Menu_Comandas(&contexto, cjto));
  ASSERT_TRUE(m->Item_Leyenda_Popup);
  QMenu* propio = m->Item_Leyenda_Popup->menu();
  ASSERT_NE(propio, nullptr);
  EXPECT_NE(propio, w->Menu_Campos_Color_3.data());
  ASSERT_EQ(propio->actions().size(), items.size());
  // The field in force is now 10, and the context menu's copy must show it without any further
  // call.
  for (int i = 0; i < int(items.size()); ++i) EXPECT_EQ(propio->actions()[i]->isChecked(), i == vario) << i;
  // A choice in the context menu's copy also has to reach the menu of the main window.
  propio->actions()[velocidad]->trigger();
  EXPECT_EQ(config->Colorear.Valor(), 3);
  EXPECT_TRUE(w->Menu_Campos_Color_3->actions()[velocidad]->isChecked());
}

TEST_F(PolilineasPrincipal, AShortFieldMenuIsLeftAsItIsAndLogged) {
  TRegistra registro("colores.log");
  // The global log is swapped for a temporary one. It has to be put back before registro goes out
  // of scope, or the program would be left with a pointer to a destroyed object.
  TRegistra* anterior = Registro_Global.exchange(&registro);
  QMenu corto;
  QAction* a = corto.addAction("a");
  a->setCheckable(true);
  a->setChecked(true);
  corto.addAction("b");
  // Called twice on purpose: each refusal must write its own line, and the count at the end
  // expects 2.
  EXPECT_FALSE(w->Set_Check_Color_Degradado2(&corto, 0));
  EXPECT_FALSE(w->Set_Check_Color_Degradado2(&corto, 0));
  // The mark is still there, so the menu was refused before any entry was touched.
  EXPECT_TRUE(a->isChecked());
  Registro_Global.exchange(anterior);
  std::ifstream f(registro.Nombre_Registro().Texto());
  std::stringstream s;
  s << f.rdbuf();
  const std::string texto = s.str();
  int veces = 0;
  for (size_t i = texto.find("Error in Set_Check_Color_Degradado2, Menu->Count error!"); i != std::string::npos;
       i = texto.find("Error in Set_Check_Color_Degradado2, Menu->Count error!", i + 1))
    ++veces;
  EXPECT_EQ(veces, 2);
}

TEST_F(PolilineasPrincipal, TheLegendMenuShowsTheFieldIcons) {
  config->Colorear.Set_Valor(-1);
  QMenu* leyenda = w->PopupMenuLeyendaColores;
  ASSERT_NE(leyenda, nullptr);
  const QList<QAction*> items = leyenda->actions();
  ASSERT_GE(items.size(), 4);
  EXPECT_EQ(items[0]->objectName(), "PopupDegradRangos");
  EXPECT_TRUE(items[1]->isSeparator());
  EXPECT_EQ(items[2]->text(), "&Ninguno");
  for (int i = 3; i < int(items.size()); ++i) EXPECT_FALSE(items[i]->icon().isNull()) << i;
  // The built menu of 711: none first, then the same fields.
  const QList<QAction*> desplegable = w->Menu_Desplegable(711)->actions();
  ASSERT_EQ(desplegable.size(), items.size() - 2);
  EXPECT_EQ(desplegable[0]->text().toStdString(), Idioma_Menu.Texto(66));
  // popup returns at once, unlike exec, so the test can go on to mark the entries and grab the
  // open menu.
  leyenda->popup(w->mapToGlobal(QPoint(100, 100)));
  Bombea();
  w->Set_Check_Color_Degradado();
  const QImage imagen = leyenda->grab().toImage();
  EXPECT_FALSE(imagen.isNull());
  // Kept in the temporary folder for looking at; whether it could be saved is not checked.
  imagen.save(QDir::temp().filePath("senderix_menu_leyenda.png"));
  leyenda->hide();
}

}  // namespace

namespace {

// Deleting the edited line, from the menu entry of a line (1607) and from
// the entry on the edited element (1609): Yes/No first, No keeps it, Yes
// takes exactly that line away and undo brings it back.
TEST_F(PolilineasPrincipal, TheEditedLineIsDeletedAfterTheQuestionAndUndoBringsItBack) {
  TMapa* m = Abre_Mapa("b.mpv");
  ASSERT_NE(m, nullptr);
  TCjtoPolilineasCoords& cjto = Edita(m);
  ASSERT_EQ(cjto.Num_Polilineas(), 3);
  // quedan is the count after the answer. Each Yes row is undone at the end, so every row begins
  // with three lines.
  struct Caso {
    int id;
    int respuesta;
    int quedan;
  } casos[] = {{1607, plat::IDNO, 3}, {1607, plat::IDYES, 2}, {1609, plat::IDNO, 3}, {1609, plat::IDYES, 2}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::to_string(c.id) + (c.respuesta == plat::IDYES ? " yes" : " no"));
    // The line of five points (undo may bring it back at another index).
    int indice = -1;
    for (int i = 0; i < cjto.Num_Polilineas(); ++i)
      if (cjto.Polilinea(i).Num_Puntos() == 5) indice = i;
    ASSERT_GE(indice, 0);
    // Set again for each row, since a deletion leaves Pol_Editada at -1.
    cjto.Pol_Editada = indice;
    cjto.Vertice_Desde = -1;
    TPolilineaCoords* linea = &cjto.Polilinea(indice);
    cajas->Vistas.clear();
    cajas->Respuestas = {c.respuesta};
    w->Ejecutar_Comanda(c.id);
    ASSERT_EQ(cajas->Vistas.size(), 1u);
    EXPECT_EQ(cajas->Vistas[0].texto, Idioma_Relieves.Texto(39));
    ASSERT_EQ(cjto.Num_Polilineas(), c.quedan);
    if (c.respuesta == plat::IDNO) {
      EXPECT_EQ(&cjto.Polilinea(indice), linea);
      continue;
    }
    for (int i = 0; i < cjto.Num_Polilineas(); ++i) EXPECT_NE(cjto.Polilinea(i).Num_Puntos(), 5) << i;
    EXPECT_EQ(cjto.Pol_Editada, -1);
    w->Ejecutar_Comanda(1901);
    ASSERT_EQ(cjto.Num_Polilineas(), 3);
    int de_cinco = 0;
    // Exactly one line of five points shows that the undo brought back the deleted line, and not a
    // second copy of another.
    for (int i = 0; i < cjto.Num_Polilineas(); ++i) de_cinco += cjto.Polilinea(i).Num_Puntos() == 5;
    EXPECT_EQ(de_cinco, 1);
  }
}

}  // namespace
