// The route editor over a real viewer with the shipped language file: the
// waypoint table (rows, totals, moves), the editor's buttons (waypoints
// picked, new, removed with an undo step, width, colour, layout), the
// waypoint chooser, the waypoint editor and its entry points under a datum
// other than WGS 84, and the road alternatives window.
#include <QFont>
#include <QFontMetrics>
#include <QHeaderView>
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "Alternativas_ruta.h"
#include "Attr_lineas.h"
#include "Campos.h"
#include "Config_gps.h"
#include "Datums.h"
#include "Grid_util.h"
#include "Idioma_gps.h"
#include "Polilineas.h"
#include "Ruta.h"
#include "Unit_form_alternativas_ruta.h"
#include "Unit_form_edit_baliza.h"
#include "Unit_form_pregunta_texto.h"
#include "Unit_form_seleccion_baliza.h"
#include "Unit_frame_boton_color.h"
#include "Unit_frame_coordenadas.h"
#include "Unit_frame_edit_ruta.h"
#include "Unit_frame_tabla_rutas.h"

namespace {

// The names are copied into std::string in list order, so a whole order is compared in one
// expectation, and a result taken earlier stays as it was when the list changes. A TRuta can be
// passed too, as most of the tests do.
std::vector<std::string> Nombres(const TBalizas& l) {
  std::vector<std::string> r;
  for (int i = 0; i < l.Num_Balizas(); ++i) r.push_back(l.Baliza(i).Nombre_Baliza.Texto());
  return r;
}

// Runs f once the dialog shows (the modal loop has started); a dialog that
// f left open is rejected, so that a failing step cannot hang the test.
void Al_Mostrar(QDialog& d, std::function<void()> f) {
  // The function has to outlive this call, which returns before the dialog opens, so it lives on
  // the heap and holds a pointer to itself for the next try. The dialog is held by reference and
  // must still exist when the timer fires.
  auto intento = std::make_shared<std::function<void()>>();
  *intento = [&d, f, intento]() {
    // A timer can fire before the dialog is on screen, for instance in an event loop that ran
    // earlier. Then f is not run and the try is repeated.
    if (d.isVisible()) {
      f();
      if (d.isVisible()) {
        ADD_FAILURE() << "the dialog stayed open";
        d.reject();
      }
      *intento = nullptr;  // breaks the cycle
      // Emptying the function destroys the closure that is running, so d, f and intento must not
      // be used from here on.
      return;
    }
    // Tries again after 5 ms. The pointer is captured by value so that the function is still
    // there, and the test inside skips a function already emptied.
    QTimer::singleShot(5, [intento] {
      if (*intento) (*intento)();
    });
  };
  // A zero timer runs only once an event loop turns. Call this before the modal call: that one
  // blocks, so anything written after it comes too late to press a button.
  QTimer::singleShot(0, [intento] {
    if (*intento) (*intento)();
  });
}

// Selects the chooser's items by row and presses OK.
void Elige(std::vector<int> filas) {
  // The chooser is one shared form, so it can be prepared here before the editor opens it. The
  // rows are copied into the closure because this function has returned by the time they are used,
  // and the items are looked up only then, when the list is filled.
  TForm_Seleccion_Baliza& f = Form_Seleccion_Baliza();
  Al_Mostrar(f, [&f, filas] {
    for (int r : filas) f.ListBoxBalizas->item(r)->setSelected(true);
    f.BotOk->click();
  });
}

// Each test starts with A to D in the active list, 1000 m apart, and a route of its own in the
// viewer with R1 to R3. D alone has a long name, which shows whether descriptions are copied and
// listed.
class Rutas : public datos_test::Entorno {
 protected:
  void SetUp() override {
    datos_test::Entorno::SetUp();
    Baliza("A", 0);
    Baliza("B", 1000);
    Baliza("C", 2000);
    Baliza("D", 3000)->Descripcion = "Dee";
    ruta = new TRuta(&visor.Rutas);
    visor.Rutas.Anyade_Ruta(ruta, -1);
    for (const char* n : {"R1", "R2", "R3"}) {
      auto* b = new TBaliza(nullptr);
      b->Nombre_Baliza = n;
      // The count before the insertion gives the place: R1 at 0 m, R2 at 500 m and R3 at 1000 m
      // east, all 500 m north. Index -1 appends, so the order is that of the names.
      b->Coord = mapa_test::En_Metros(500.0 * ruta->Num_Balizas(), 500);
      ruta->Inserta_Baliza(b, -1, false);
    }
    // Clears the flag after the setup, so that a test finding the route modified knows its own
    // action did it.
    ruta->Desmarca_Modificado();
  }
  TRuta* ruta = nullptr;
};

// ---------------------------------------------------------------- the table

TEST_F(Rutas, TheTableListsTheWaypointsWithAnEmptyRowAndTheTotals) {
  TFrame_Tabla_Rutas t;
  TRuta vacia(&visor.Rutas);
  t.Muestra(&vacia);
  EXPECT_EQ(t.Num_Filas(), 2) << "the header and one empty row";
  EXPECT_EQ(t.Indice_Actual(), -1);
  // With no current waypoint both moves must do nothing. The modified flag below would show a move
  // that touched the route.
  t.BotSubirClick();
  t.BotBajarClick();
  EXPECT_FALSE(vacia.Esta_Modificado());

  t.Muestra(ruta);
  ASSERT_EQ(t.Num_Filas(), 3 + 2);
  // The field of each column, in column order. The flight edition has a sixth column, so the
  // number of columns is taken from this list and not written as a constant.
  const std::vector<int> ids = Es_Edicion_Vuelo() ? std::vector<int>{1304, 1305, 1301, 1302, 1303, 1307}
                                                   : std::vector<int>{1304, 1305, 1301, 1302, 1303};
  ASSERT_EQ(t.Num_Columnas(), int(ids.size()));
  EXPECT_EQ(t.Texto_Celda(0, 0).toStdString(), "#");
  // Each column keeps its width unless its title, as drawn in bold, needs more.
  const int anchos[] = {30, 150, 80, 80, 50};
  QFont negrita = t.StringGridRuta->horizontalHeader()->font();
  negrita.setBold(true);
  for (int c = 0; c < 5; ++c) {
    const int titulo = QFontMetrics(negrita).horizontalAdvance(t.Texto_Celda(c, 0));
    const int w = t.StringGridRuta->columnWidth(c);
    EXPECT_GE(w, anchos[c]) << c;
    EXPECT_GT(w, titulo) << c;
    // The exact width is required only when the title leaves 16 pixels free. In a column of 80, a
    // title of 60 gives 76 and the width must be 80; a title of 70 gives 86, and only the two
    // limits above apply.
    if (titulo + 16 <= anchos[c]) EXPECT_EQ(w, anchos[c]) << c;
  }
  // Starts at 1 because the title of column 0 is "#" and not the short name of its field.
  for (int c = 1; c < t.Num_Columnas(); ++c) {
    DString corto;
    Nombre_Corto_Campo(ids[c], corto);
    const std::string h = t.Texto_Celda(c, 0).toStdString();
    // rfind with position 0 can match only at the start, so this reads as "the title begins with
    // the short name".
    EXPECT_EQ(h.rfind(corto.Texto(), 0), 0u) << h;
    const char* unidad = Nombre_Unidad_Campo(ids[c]);
    if (Tipo_Magnitud_Campo(ids[c]) != 0 && unidad && *unidad)
      EXPECT_EQ(h, std::string(corto.Texto()) + " [" + unidad + "]");
  }
  for (int i = 0; i < 3; ++i) {
    // Row 0 of Texto_Celda is the header, so waypoint i stands on row i + 1 and its number is
    // shown from 1.
    EXPECT_EQ(t.Texto_Celda(0, i + 1).toStdString(), std::to_string(i + 1));
    EXPECT_EQ(t.Texto_Celda(1, i + 1).toStdString(), "R" + std::to_string(i + 1));
  }
  EXPECT_TRUE(t.Texto_Celda(2, 1).isEmpty()) << "no leg before the first waypoint";
  EXPECT_FALSE(t.Texto_Celda(2, 2).isEmpty());
  // Row 4 is the empty row after the three waypoints: present in the table but blank in every
  // column.
  for (int c = 0; c < t.Num_Columnas(); ++c) EXPECT_TRUE(t.Texto_Celda(c, 4).isEmpty());
  const std::string total = t.LabelDistTotal->text().toStdString();
  ASSERT_GE(total.size(), 2u);
  EXPECT_EQ(total.substr(total.size() - 2), "  ");
  DString caption;
  Nombre_Campo(1201, caption);
  EXPECT_EQ(total.rfind(std::string(caption.Texto()) + ": ", 0), 0u) << total;
}

// The totals line of a route: its length and the area its waypoints enclose,
// each after its caption. Three waypoints 1000 m north and east of each
// other in one UTM zone, clockwise: 1000 + 1414.2 m of grid, and half a
// square kilometre of grid shrunk twice by the zone's scale, 0.9996.
TEST_F(Rutas, TheTotalsLineGivesTheRoutesLengthAndTheAreaItEncloses) {
  // The route is built here and not added to the viewer, and its corners are exact, so the
  // expected figures can be worked out by hand.
  TRuta r(&visor.Rutas);
  for (const auto& [este, norte] : {std::pair{0.0, 0.0}, std::pair{0.0, 1000.0}, std::pair{1000.0, 0.0}}) {
    auto* b = new TBaliza(nullptr);
    b->Coord = mapa_test::En_Metros(este, norte);
    r.Inserta_Baliza(b, -1, false);
  }
  TFrame_Tabla_Rutas t;
  t.Muestra(&r);
  const std::string total = t.LabelDistTotal->text().toStdString();
  // The number after "caption: " and its unit.
  auto valor = [&](int campo, std::string& unidad) {
    DString caption;
    Nombre_Campo(campo, caption);
    const std::string clave = std::string(caption.Texto()) + ": ";
    const size_t i = total.find(clave);
    if (i == std::string::npos) return -1.0;
    // stod reports in fin how many characters it used. After a key of 8 characters and the number
    // "2.41", fin is 4 and the unit starts at 8 + 4 + 1 = 13, past the space, and runs to the next
    // space. A missing caption has already returned -1, which fails the comparisons below.
    size_t fin = 0;
    const double v = std::stod(total.substr(i + clave.size()), &fin);
    const size_t u = i + clave.size() + fin + 1;
    unidad = total.substr(u, total.find(' ', u) - u);
    return v;
  };
  std::string unidad;
  double longitud = valor(1202, unidad);
  // The length may be shown in kilometres or metres, so it is brought to metres before comparing;
  // another unit fails the test.
  if (unidad == "Km" || unidad == "km") longitud *= 1000.0;
  else EXPECT_EQ(unidad, "m") << total;
  // The ground distance is the grid's divided by the local scale (under 0.1 %).
  EXPECT_NEAR(longitud, 1000.0 + 1000.0 * std::sqrt(2.0), 3.0) << total;
  // 500000 x 0.99920016 = 499600.08 square metres, a value that the 0.1 tolerance tells apart from
  // the plain 500000 and from a single scaling, 499800.
  EXPECT_NEAR(valor(1203, unidad), 500000.0 * 0.9996 * 0.9996, 0.1) << total;
  EXPECT_EQ(unidad, "m\xC2\xB2") << total;
}

// Each case gives the current row, the direction, the order expected and the current index
// afterwards. Moving R2 up from index 1 gives R2, R1, R3 with index 0: the selection follows the
// waypoint and does not stay on the row.
TEST_F(Rutas, TheArrowsMoveTheCurrentWaypoint) {
  struct Caso {
    int actual;
    bool subir;
    std::vector<std::string> orden;
    int despues;
  };
  const std::vector<std::string> igual{"R1", "R2", "R3"};
  const Caso casos[] = {
      {0, true, igual, 0},                     // up on the first
      {2, false, igual, 2},                    // down on the last
      {3, true, igual, -1},                    // the empty row
      {3, false, igual, -1},
      {1, true, {"R2", "R1", "R3"}, 0},
      {1, false, {"R1", "R3", "R2"}, 2},
  };
  for (const Caso& c : casos) {
    TRuta r(&visor.Rutas);
    // Every case works on its own copy, since a move changes the order for the next one. The flag
    // is cleared after the copy so that it reflects the button alone.
    r.Copia(*ruta);
    r.Desmarca_Modificado();
    TFrame_Tabla_Rutas t;
    t.Muestra(&r);
    // Takes a waypoint index, not a table row with the header counted. Index 3 is the empty row,
    // for which Indice_Actual gives -1.
    t.Pon_Fila(c.actual);
    if (c.subir)
      t.BotSubir->click();
    else
      t.BotBajar->click();
    EXPECT_EQ(Nombres(r), c.orden) << c.actual << c.subir;
    EXPECT_EQ(t.Indice_Actual(), c.despues) << c.actual << c.subir;
    // The route is marked exactly when the order changed, so a refused move must leave it
    // unmarked.
    EXPECT_EQ(r.Esta_Modificado(), c.orden != igual);
  }
}

// ---------------------------------------------------------------- the editor

TEST_F(Rutas, ActivationBindsTheViewerAndSetsTheCaptions) {
  TFrame_Edit_Ruta f;
  f.Activa(ruta, &visor, 1);
  EXPECT_EQ(visor.Ruta_Editada, ruta);
  EXPECT_EQ(f.Ruta(), ruta);
  EXPECT_EQ(f.Frame_Tabla_Rutas1->Indice_Actual(), 1);
  EXPECT_EQ(f.BotonBalizaLista->text().toStdString(), Idioma_Rutas.Texto(6));
  EXPECT_EQ(f.BotonBalizaNueva->text().toStdString(), Idioma_Competicion.Texto(20));
  EXPECT_EQ(f.BotonSacarBaliza->text().toStdString(), Idioma_Rutas.Texto(11));
  EXPECT_EQ(f.BotonModificar->text().toStdString(), Idioma_Rutas.Texto(12));
  EXPECT_EQ(f.BotGuardar->text().toStdString(), Idioma_DorodEDE.Texto(9));
  EXPECT_EQ(f.BotEspesor->text().toStdString(), Idioma_DorodEDE.Texto(108));
  // isVisibleTo asks whether the box would show if the frame did. The frame is never shown here,
  // so isVisible would be false whatever the box's own state.
  EXPECT_FALSE(f.Frame_Boton_Color1->CheckBoxTranspa->isVisibleTo(&f));
}

TEST_F(Rutas, PickedWaypointsAreCopiedInTheirOrderAtTheCurrentPlaceOrAtTheEnd) {
  TFrame_Edit_Ruta f;
  f.Activa(ruta, &visor, -1);
  // No current row: appended at the end.
  Elige({0, 2, 3});
  // The click runs the chooser and returns once the prepared step has pressed OK, so the route can
  // be checked on the next line.
  f.BotonBalizaLista->click();
  EXPECT_EQ(Nombres(*ruta), (std::vector<std::string>{"R1", "R2", "R3", "A", "C", "D"}));
  EXPECT_EQ(Nombres(*lista), (std::vector<std::string>{"A", "B", "C", "D"})) << "the originals stay";
  // Different addresses show that the route holds copies, so editing one of its waypoints leaves
  // the list's own alone.
  EXPECT_NE(&ruta->Elem(3), &lista->Elem(0));
  EXPECT_EQ(ruta->Baliza(5).Descripcion, "Dee");
  EXPECT_TRUE(ruta->Esta_Modificado());

  // A current row: inserted there, in order, the row after the last one current.
  f.Frame_Tabla_Rutas1->Pon_Fila(1);
  Elige({3, 1, 0});
  f.BotonBalizaLista->click();
  // The rows were selected as 3, 1, 0 but arrive as A, B, D: the list's order counts, not that of
  // the selection. Three waypoints inserted at 1 move R2 to 1 + 3 = 4, the row that is current
  // next.
  EXPECT_EQ(Nombres(*ruta), (std::vector<std::string>{"R1", "A", "B", "D", "R2", "R3", "A", "C", "D"}));
  EXPECT_EQ(f.Frame_Tabla_Rutas1->Indice_Actual(), 4);
  EXPECT_EQ(f.Frame_Tabla_Rutas1->Num_Filas(), 9 + 2);

  // Cancel adds nothing; an empty active list says so.
  Al_Mostrar(Form_Seleccion_Baliza(), [] { Form_Seleccion_Baliza().BotCancel->click(); });
  f.BotonBalizaLista->click();
  EXPECT_EQ(ruta->Num_Balizas(), 9);
  lista->Vacia();
  // No step is prepared for a dialog here: with an empty list the editor must show its message
  // without opening the chooser, which would otherwise wait for a user.
  f.BotonBalizaLista->click();
  ASSERT_EQ(guion.guion->Cajas.size(), 1u);
  EXPECT_EQ(guion.guion->Cajas[0].Texto, Idioma_Balizas.Texto(9));
  EXPECT_EQ(ruta->Num_Balizas(), 9);
}

TEST_F(Rutas, NewWaypointsGoWhereThePropertiesWindowConfirms) {
  TFrame_Edit_Ruta f;
  f.Activa(ruta, &visor, -1);
  std::string caption;
  bool confirma = false;
  // Takes the place of the properties window. It names the waypoint, and its result says whether
  // the user confirmed; confirma is captured by reference, so the test can change the answer
  // between clicks.
  f.OnPropiedadesModal = [&](TElementoGPS* e, const char* c) {
    caption = c;
    static_cast<TBaliza*>(e)->Nombre_Baliza = "N";
    return confirma;
  };
  f.BotonBalizaNueva->click();
  EXPECT_EQ(caption, Idioma_Balizas.Texto(4));
  EXPECT_EQ(ruta->Num_Balizas(), 3) << "cancelled: the new waypoint is discarded";
  confirma = true;
  f.BotonBalizaNueva->click();
  EXPECT_EQ(Nombres(*ruta), (std::vector<std::string>{"R1", "R2", "R3", "N"}));
  f.Frame_Tabla_Rutas1->Pon_Fila(0);
  f.BotonBalizaNueva->click();
  // The new waypoint goes in before the current row and becomes current itself. Picked waypoints
  // differ: there the row after the last one inserted is current.
  EXPECT_EQ(Nombres(*ruta), (std::vector<std::string>{"N", "R1", "R2", "R3", "N"}));
  EXPECT_EQ(f.Frame_Tabla_Rutas1->Indice_Actual(), 0);

  // Modify: the current waypoint itself, with its caption.
  f.OnPropiedadesModal = [&](TElementoGPS* e, const char* c) {
    caption = c;
    static_cast<TBaliza*>(e)->Nombre_Baliza = "M";
    return true;
  };
  f.Frame_Tabla_Rutas1->Pon_Fila(2);
  f.BotonModificar->click();
  EXPECT_EQ(caption, Idioma_Balizas.Texto(7));
  // Index 2 was R2. It is renamed in place, so the count stays at five, and the table shows it on
  // row 3 because of the header.
  EXPECT_EQ(Nombres(*ruta), (std::vector<std::string>{"N", "R1", "M", "R3", "N"}));
  EXPECT_EQ(f.Frame_Tabla_Rutas1->Texto_Celda(1, 3).toStdString(), "M");
}

TEST_F(Rutas, RemovingWaypointsSelectsTheOneBeforeAndUndoesInOneStep) {
  TFrame_Edit_Ruta f;
  // The route must be the viewer's edited polyline as well as the editor's route, since the test
  // follows the viewer's Punto_Activo as waypoints are removed.
  visor.Set_Polilinea_Editada(ruta);
  f.Activa(ruta, &visor, -1);
  visor.Alternativas = std::make_unique<TAlternativasRuta>();
  visor.Alternativas->Anyade(new TAlternativaRuta);
  visor.Alternativas->Anyade(new TAlternativaRuta);
  // The steps are counted from here, so those the setup may have left do not matter.
  const int pasos = visor.Undo_Elementos.Num_Pasos();

  // Another than the first: the one before becomes current.
  f.Frame_Tabla_Rutas1->Pon_Fila(2);
  EXPECT_TRUE(f.Ejecuta_Comando(1701));
  EXPECT_EQ(Nombres(*ruta), (std::vector<std::string>{"R1", "R2"}));
  EXPECT_EQ(visor.Punto_Activo, 1);
  EXPECT_EQ(f.Frame_Tabla_Rutas1->Indice_Actual(), 1);
  // Removing a waypoint other than the first leaves the alternatives alone; removing the first,
  // below, empties them.
  EXPECT_EQ(visor.Alternativas->Num_Alternativas(), 2);
  EXPECT_EQ(visor.Undo_Elementos.Num_Pasos(), pasos + 1);

  // The first: no current point, the alternatives gone, the row stays.
  f.Frame_Tabla_Rutas1->Pon_Fila(0);
  // Tecla tells whether it used the key. 9 is refused and leaves the route as it is, while 8
  // removes the current waypoint.
  EXPECT_FALSE(f.Tecla(9));
  EXPECT_TRUE(f.Tecla(8));
  EXPECT_EQ(Nombres(*ruta), (std::vector<std::string>{"R2"}));
  EXPECT_EQ(visor.Punto_Activo, -1);
  EXPECT_EQ(visor.Alternativas->Num_Alternativas(), 0);
  // Row 0 stays current and now stands for R2, which moved up into the place of R1.
  EXPECT_EQ(f.Frame_Tabla_Rutas1->Indice_Actual(), 0);
  EXPECT_FALSE(f.Ejecuta_Comando(1702));

  // Undo brings the waypoints back into the same route, one step each.
  ASSERT_TRUE(visor.Undo_Elementos.Deshace());
  // The last removal is undone first: R1 returns to the front, then R3 to the end. The checks go
  // through the same ruta pointer, so the route object itself must survive the undo.
  EXPECT_EQ(Nombres(*ruta), (std::vector<std::string>{"R1", "R2"}));
  ASSERT_TRUE(visor.Undo_Elementos.Deshace());
  EXPECT_EQ(Nombres(*ruta), (std::vector<std::string>{"R1", "R2", "R3"}));
  f.Refresca(2);
  EXPECT_EQ(f.Frame_Tabla_Rutas1->Num_Filas(), 3 + 2);
}

TEST_F(Rutas, WaypointsAndTheRouteDeletedUnderTheEditor) {
  TFrame_Edit_Ruta f;
  visor.Set_Polilinea_Editada(ruta);
  f.Activa(ruta, &visor, 2);
  // The document deletes a waypoint the table shows; the editor refreshes.
  ASSERT_TRUE(visor.Borra_Elemento(&ruta->Elem(2)));
  f.Refresca(1);
  EXPECT_EQ(f.Frame_Tabla_Rutas1->Num_Filas(), 2 + 2);
  EXPECT_EQ(f.Frame_Tabla_Rutas1->Indice_Actual(), 1);
  // The button acts on the current row after the refresh, index 1, so R2 goes and R1 is left.
  f.BotonSacarBaliza->click();
  EXPECT_EQ(Nombres(*ruta), (std::vector<std::string>{"R1"}));
  // The whole route goes: every button then finds no route.
  ASSERT_TRUE(visor.Borra_Elemento(ruta));
  EXPECT_EQ(visor.Ruta_Editada, nullptr);
  EXPECT_EQ(f.Ruta(), nullptr);
  // The handler accepts whatever it is given, so a refusal there cannot be what keeps the buttons
  // from acting; they must notice that the route is gone.
  f.OnPropiedadesModal = [](TElementoGPS*, const char*) { return true; };
  f.BotonSacarBaliza->click();
  f.BotonBalizaNueva->click();
  f.BotonModificar->click();
  f.BotEspesor->click();
  f.Frame_Boton_Color1BotColorClick();
  f.Refresca(0);
  EXPECT_TRUE(guion.guion->Cajas.empty());
}

// The answer for Responde_Ancho. A plain function cannot capture the test's variables, so the text
// reaches it through this global.
std::string g_respuesta_ancho;
bool Responde_Ancho(const char*, const char*, DString& texto) {
  texto = g_respuesta_ancho.c_str();
  return true;
}

TEST_F(Rutas, TheWidthIsKeptBetweenOneAndTenWithoutMarkingTheRoute) {
  TFrame_Edit_Ruta f;
  f.Activa(ruta, &visor, -1);
  Pon_Pregunta_Texto(Responde_Ancho);
  // Values below 1 become 1 and those above 10 become 10. "x" comes right after 7, so its result
  // of 1 shows that text without a number gives the minimum and does not keep the previous width.
  const std::pair<const char*, int> casos[] = {{"0", 1}, {"-3", 1}, {"25", 10}, {"7", 7}, {"x", 1}, {"10", 10}};
  for (const auto& [texto, ancho] : casos) {
    g_respuesta_ancho = texto;
    f.BotEspesor->click();
    EXPECT_EQ(ruta->Ancho, ancho) << texto;
  }
  // The replacement is not tied to this editor, so it is taken out before another test can be
  // answered by it.
  Pon_Pregunta_Texto(nullptr);
  EXPECT_FALSE(ruta->Esta_Modificado());
}

TEST_F(Rutas, TheColourGoesToTheRouteAndItsLegs) {
  TFrame_Edit_Ruta f;
  // Gives the first waypoint a leg of its own, whose line colour can then be compared with the
  // route's.
  ruta->Tramo_Recto(0, 1);
  f.Activa(ruta, &visor, -1);
  f.Frame_Boton_Color1->Inicializa(0x123456, false, "x", false);
  // Called directly, as the button was given its colour from code. Unlike the width, the colour
  // marks the route as modified.
  f.Cambio_Color();
  EXPECT_EQ(ruta->Color.valor, 0x123456u);
  ASSERT_NE(ruta->Elem(0).Tramo, nullptr);
  ASSERT_NE(ruta->Elem(0).Tramo->Atributos, nullptr);
  EXPECT_EQ(ruta->Elem(0).Tramo->Atributos->Color_Linea, 0x123456u);
  EXPECT_TRUE(ruta->Esta_Modificado());
}

TEST_F(Rutas, ATallFrameTurnsItsButtonPanelToTheTopOnce) {
  TFrame_Edit_Ruta f;
  f.Activa(ruta, &visor, -1);
  f.resize(800, 300);
  // Qt holds back the resize event of a hidden widget until it is shown, so the frame is shown and
  // the events processed before the layout is read.
  f.show();
  QApplication::processEvents();
  EXPECT_FALSE(f.Vertical());
  // Showing the frame may already have counted a layout change, so the later checks compare with
  // this number.
  const int antes = f.Cambios_Disposicion();
  f.resize(300, 800);
  QApplication::processEvents();
  EXPECT_TRUE(f.Vertical());
  EXPECT_EQ(f.Cambios_Disposicion(), antes + 1);
  EXPECT_EQ(f.PanelDerecho->height(), TFrame_Edit_Ruta::Alto_Panel_Derecho);
  EXPECT_LT(f.PanelDerecho->y(), f.PanelIzquierda->y());
  f.resize(310, 900);
  QApplication::processEvents();
  EXPECT_EQ(f.Cambios_Disposicion(), antes + 1) << "further tall sizes change nothing";
  f.resize(900, 300);
  QApplication::processEvents();
  EXPECT_FALSE(f.Vertical());
  EXPECT_EQ(f.PanelDerecho->width(), TFrame_Edit_Ruta::Ancho_Panel_Derecho);
  EXPECT_GT(f.PanelDerecho->x(), f.PanelIzquierda->x());
}

TEST_F(Rutas, SelectingARowMovesTheViewersCurrentPointOfTheEditedRoute) {
  TFrame_Edit_Ruta f;
  f.Activa(ruta, &visor, -1);
  visor.Set_Polilinea_Editada(ruta);
  // Starts on another waypoint than the one selected next, so that the change to 2 can be seen.
  visor.Punto_Activo = 0;
  // The model has no header row, so its row 2 is waypoint 2, whereas Texto_Celda would call it row
  // 3.
  f.Frame_Tabla_Rutas1->StringGridRuta->setCurrentIndex(f.Frame_Tabla_Rutas1->Modelo->index(2, 0));
  EXPECT_EQ(visor.Punto_Activo, 2);
  // The empty row is no waypoint.
  f.Frame_Tabla_Rutas1->StringGridRuta->setCurrentIndex(f.Frame_Tabla_Rutas1->Modelo->index(3, 0));
  EXPECT_EQ(visor.Punto_Activo, 2);
}

// ---------------------------------------------------------------- the chooser

TEST_F(Rutas, TheChooserPicksOneWithOkOrADoubleClick) {
  TForm_Seleccion_Baliza& f = Form_Seleccion_Baliza();
  bool abierta_tras_ok = false;
  std::vector<std::string> items;
  Al_Mostrar(f, [&] {
    for (int i = 0; i < f.ListBoxBalizas->count(); ++i) items.push_back(f.ListBoxBalizas->item(i)->text().toStdString());
    // When one waypoint is asked for, OK needs a selection. Choosing several accepts none, as the
    // Elige call with no rows shows further down.
    f.BotOk->click();  // nothing selected: stays open
    abierta_tras_ok = f.isVisible();
    QListWidgetItem* it = f.ListBoxBalizas->item(2);
    f.ListBoxBalizas->setCurrentItem(it);
    // The list's double-click signal, as the view emits it.
    emit f.ListBoxBalizas->itemDoubleClicked(it);
  });
  int indice = -1;
  EXPECT_TRUE(f.Selecciona(indice, lista, false));
  EXPECT_TRUE(abierta_tras_ok);
  EXPECT_EQ(indice, 2);
  // An item is the name, a tab and the long name. The tab is there even without a long name.
  EXPECT_EQ(items, (std::vector<std::string>{"A\t", "B\t", "C\t", "D\tDee"}));
  EXPECT_EQ(f.windowTitle().toStdString(), Idioma_Balizas.Texto(8));

  // Several with nothing selected: OK, and nothing added.
  TBalizas destino(nullptr);
  Elige({});
  EXPECT_TRUE(f.Selecciona_Varias(&destino, lista, false));
  EXPECT_EQ(destino.Num_Balizas(), 0);
  Al_Mostrar(f, [&f] { f.BotCancel->click(); });
  EXPECT_FALSE(f.Selecciona(indice, lista, false));
}

TEST_F(Rutas, TheChooserOpensAWaypointFileIntoItsList) {
  // A waypoint file of the program's own format, written by a list.
  TBalizas escrita(nullptr);
  for (const char* n : {"F1", "F2"}) {
    auto* b = new TBaliza(nullptr);
    b->Nombre_Baliza = n;
    b->Coord = mapa_test::En_Metros(100, 100);
    escrita.Inserta_Baliza(b, -1, false);
  }
  test::Temp_Dir carpeta;
  DString error;
  ASSERT_TRUE(escrita.Gravate_Como(carpeta.File("lista.wpt").c_str(), error, nullptr)) << error.Texto();
  TBalizas fuente(nullptr);
  TForm_Seleccion_Baliza& f = Form_Seleccion_Baliza();
  // The answers are used in the order given: the first opening gets the file just written, the
  // second a name that does not exist in the folder.
  guion.guion->Confirma(carpeta.File("lista.wpt"), -1);
  guion.guion->Confirma(carpeta.File("missing.wpt"), -1);
  int filas = -1;
  bool abrir_visible = false;
  Al_Mostrar(f, [&] {
    abrir_visible = f.BotAbrir->isVisible();
    f.BotAbrir->click();
    filas = f.ListBoxBalizas->count();
    f.BotAbrir->click();  // a file that cannot be read: said, list kept
    // Selecting the second row after the failed opening works only if the list of the first file
    // is still there, and F2 in the result confirms it.
    f.ListBoxBalizas->item(1)->setSelected(true);
    f.BotOk->click();
  });
  TBalizas destino(nullptr);
  // The last argument makes the open button visible. The source list is empty, yet the chooser
  // must still open, since the waypoints are to come from a file.
  EXPECT_TRUE(f.Selecciona_Varias(&destino, &fuente, true));
  EXPECT_TRUE(abrir_visible);
  EXPECT_EQ(filas, 2);
  EXPECT_EQ(Nombres(destino), (std::vector<std::string>{"F2"}));
  ASSERT_EQ(guion.guion->Peticiones.size(), 2u);
  EXPECT_EQ(guion.guion->Peticiones[0].title, Idioma_Balizas.Texto(10));
  ASSERT_EQ(guion.guion->Cajas.size(), 1u);
  EXPECT_EQ(guion.guion->Cajas[0].Caption, Idioma_DorodEDE.Texto(1));
}

// ---------------------------------------------------------------- the waypoint editor

// The configured datum set to European 1950 for the test's lifetime.
class Datum_ED50 {
 public:
  // Remembers the current datum before changing it. The search starts at 1 and stops at the first
  // match; with no match, indice stays -1 and the configuration is not touched, which the test
  // checks before going on.
  Datum_ED50() : antes_(Indice_Datum_Configurado()) {
    for (int i = 1; i < Lista_Datums.Num_Datums() && indice < 0; ++i)
      if (Lista_Datums.Nombre_Datum(i).Busca_Texto("European 1950") >= 0) indice = i;
    if (indice > 0) Pon_Indice_Datum_Configurado(indice);
  }
  // Restoring in the destructor also covers a test that an ASSERT ends early.
  ~Datum_ED50() { Pon_Indice_Datum_Configurado(antes_); }
  int indice = -1;

 private:
  int antes_;
};

TEST_F(Rutas, TheWaypointEditorEditsInPlaceOnlyOnOk) {
  Datum_ED50 ed50;
  ASSERT_GT(ed50.indice, 0);
  TBaliza* b = &lista->Elem(1);
  b->Coord = mapa_test::En_Metros(1000, 0);
  b->Simbolo = "Flag";
  const TPuntoCoord nueva = mapa_test::En_Metros(2500, 1500);
  TForm_Edit_Baliza& e = Form_Edit_Baliza();

  // Cancel after changing everything: the waypoint is as it was.
  const TPuntoCoord antes = b->Coord;
  Al_Mostrar(e, [&] {
    e.EditNomCurt->setText("Changed");
    e.ComboBoxIcono->setEditText("Bell");
    e.Frame_Coordenadas1->Inicializa(TPuntoCoordProy(nueva), -1, false, -1, 0, nullptr, 0, 0);
    // The entry was filled from code, so the change is reported by hand, as it would be after
    // typing.
    e.Frame_Coordenadas1->OnCambio();
    e.BotonCancel->click();
  });
  EXPECT_FALSE(Edita_Baliza(e, b, false, &visor, false, &visor, lista));
  EXPECT_EQ(b->Nombre_Baliza, "B");
  EXPECT_EQ(b->Simbolo, "Flag");
  // Exact equality is meant: after Cancel the position must not have gone through the other datum
  // and back, which could alter its last digits.
  EXPECT_EQ(b->Coord.Longitud, antes.Longitud);
  EXPECT_EQ(b->Coord.Latitud, antes.Latitud);

  // OK: name, long name, symbol, position, radius in the same waypoint.
  std::string mostrado;
  Al_Mostrar(e, [&] {
    mostrado = e.EditNomCurt->text().toStdString();
    e.EditNomCurt->setText("Bravo");
    e.EditNomLlarg->setText("Second point");
    e.ComboBoxIcono->setEditText("Bell");
    e.EditRadio->setText("150");
    e.Frame_Coordenadas1->Inicializa(TPuntoCoordProy(nueva), -1, false, -1, 0, nullptr, 0, 0);
    e.Frame_Coordenadas1->OnCambio();
    e.BotonOk->click();
  });
  EXPECT_TRUE(Edita_Baliza(e, b, false, &visor, false, &visor, lista));
  EXPECT_EQ(mostrado, "B");
  // The waypoint is changed in place. Pointers held elsewhere stay good, and the list keeps its
  // order.
  EXPECT_EQ(&lista->Elem(1), b);
  EXPECT_EQ(b->Nombre_Baliza, "Bravo");
  EXPECT_EQ(b->Descripcion, "Second point");
  EXPECT_EQ(b->Simbolo, "Bell");
  EXPECT_FLOAT_EQ(b->Radio, 150.f);
  // The position went through the entry under European 1950 and back, so a small difference from
  // rounding is allowed.
  EXPECT_NEAR(b->Coord.Longitud, nueva.Longitud, 2e-5);
  EXPECT_NEAR(b->Coord.Latitud, nueva.Latitud, 2e-5);
  EXPECT_TRUE(lista->Esta_Modificado());
}

TEST_F(Rutas, ANewWaypointGetsAFreeNameAndTheListIsSorted) {
  TForm_Edit_Baliza& e = Form_Edit_Baliza();
  const TPuntoCoord p = mapa_test::En_Metros(700, 700);
  Al_Mostrar(e, [&e] { e.BotonCancel->click(); });
  EXPECT_FALSE(Nueva_Baliza(e, lista, p, 2, &visor, &visor));
  EXPECT_EQ(lista->Num_Balizas(), 4) << "Cancel destroys the new waypoint";

  // Puts the list out of order on purpose. A, B, C, D and a new name in "pt" would be sorted
  // without any sorting, while "zeta" in front has to move to the end.
  lista->Elem(0).Nombre_Baliza = "zeta";
  config->Default_Wpt_Name.Set_Valor("pt");
  std::string nombre;
  Al_Mostrar(e, [&] {
    nombre = e.EditNomCurt->text().toStdString();
    e.BotonOk->click();
  });
  EXPECT_TRUE(Nueva_Baliza(e, lista, p, 2, &visor, &visor));
  ASSERT_EQ(lista->Num_Balizas(), 5);
  // Two letters from the configured default name and three digits make five characters.
  ASSERT_EQ(nombre.size(), 5u) << nombre;
  EXPECT_EQ(nombre.substr(0, 2), "pt");
  for (size_t i = 2; i < nombre.size(); ++i) EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(nombre[i])));
  std::vector<std::string> n = Nombres(*lista);
  EXPECT_TRUE(std::is_sorted(n.begin(), n.end())) << n[0];
  // Sorting has moved the new waypoint from the end, so it is looked up by name before checking
  // that the viewer points at it.
  const int i = lista->Busca_Nombre(nombre.c_str());
  ASSERT_GE(i, 0);
  EXPECT_EQ(visor.Senyalado(), &lista->Elem(i));
  EXPECT_NEAR(lista->Elem(i).Coord.Longitud, p.Longitud, 1e-9);

  // Mode 0 keeps the name it has (none).
  Al_Mostrar(e, [&e] { e.BotonOk->click(); });
  EXPECT_TRUE(Nueva_Baliza(e, lista, p, 0, &visor, &visor));
  // An empty name sorts before every other, so the new waypoint is now at index 0.
  EXPECT_EQ(lista->Baliza(0).Nombre_Baliza, "");
}

TEST_F(Rutas, ThePointedWaypointIsEditedThroughTheViewer) {
  TForm_Edit_Baliza& e = Form_Edit_Baliza();
  EXPECT_FALSE(Edita_Baliza_Senyalada(e, &visor)) << "nothing pointed";
  visor.Pon_Senyalado(ruta);
  // No step is prepared for these two calls, so they must return without opening the editor.
  EXPECT_FALSE(Edita_Baliza_Senyalada(e, &visor)) << "not a waypoint";
  visor.Pon_Senyalado(&lista->Elem(3));
  Al_Mostrar(e, [&e] {
    e.EditNomCurt->setText("Delta");
    e.BotonOk->click();
  });
  EXPECT_TRUE(Edita_Baliza_Senyalada(e, &visor));
  EXPECT_EQ(lista->Baliza(3).Nombre_Baliza, "Delta");
}

// ---------------------------------------------------------------- the alternatives

TEST_F(Rutas, TheAlternativesWindowListsNamesAndReportsClicks) {
  TAlternativasRuta alternativas;
  for (const char* n : {"1 - 300 m N-II", "2 - 1.2 km C-25", "3 - 800 m track"}) {
    auto* a = new TAlternativaRuta;
    a->Nombre = n;
    alternativas.Anyade(a);
  }
  alternativas.Seleccionada = 1;
  TForm_Alternativas_Ruta f;
  std::vector<int> clics, dobles;
  f.OnClick = [&](int i) { clics.push_back(i); };
  f.OnDobleClick = [&](int i) { dobles.push_back(i); };
  f.Muestra(&alternativas, true);
  // This window is not modal and Muestra returns at once, so the events are processed here to let
  // it appear.
  QApplication::processEvents();
  EXPECT_TRUE(f.isVisible());
  EXPECT_EQ(f.windowTitle().toStdString(), "Alternatives");
  EXPECT_TRUE(f.windowFlags() & Qt::WindowStaysOnTopHint);
  // Qt's window types share bits, so the whole type is compared under the mask; testing the Tool
  // bits alone would also accept other types.
  EXPECT_EQ((f.windowFlags() & Qt::WindowType_Mask), Qt::Tool);
  ASSERT_EQ(f.ListBoxAlternativas->count(), 3);
  EXPECT_EQ(f.ListBoxAlternativas->item(1)->text().toStdString(), "2 - 1.2 km C-25");
  EXPECT_EQ(f.ListBoxAlternativas->currentRow(), 1);

  // Without refill only the current item follows the selection.
  alternativas.Seleccionada = 2;
  alternativas.Alternativa(0).Nombre = "renamed";
  f.Muestra(&alternativas, false);
  EXPECT_EQ(f.ListBoxAlternativas->currentRow(), 2);
  // The name changed in the data but not in the list, which shows that the items were not rebuilt.
  EXPECT_EQ(f.ListBoxAlternativas->item(0)->text().toStdString(), "1 - 300 m N-II");

  // A click below the last name, with no current item, calls nothing.
  f.ListBoxAlternativas->setCurrentRow(-1);
  // Makes the list taller than its three names, so that there is an empty area to click, 40 pixels
  // below the last one.
  f.resize(260, 300);
  QApplication::processEvents();
  const QRect ultima = f.ListBoxAlternativas->visualItemRect(f.ListBoxAlternativas->item(2));
  QTest::mouseClick(f.ListBoxAlternativas->viewport(), Qt::LeftButton, {}, QPoint(ultima.center().x(), ultima.bottom() + 40));
  EXPECT_TRUE(clics.empty());
  QTest::mouseClick(f.ListBoxAlternativas->viewport(), Qt::LeftButton, {},
                    f.ListBoxAlternativas->visualItemRect(f.ListBoxAlternativas->item(0)).center());
  // Exactly one entry also proves that moving the current row from code and the click in the empty
  // area reported nothing.
  EXPECT_EQ(clics, std::vector<int>{0});
  f.ListBoxAlternativas->setCurrentRow(1);
  emit f.ListBoxAlternativas->itemDoubleClicked(f.ListBoxAlternativas->item(1));
  EXPECT_EQ(dobles, std::vector<int>{1});
}

}  // namespace
