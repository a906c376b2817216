// The lists of loaded objects over a real viewer: each kind's columns,
// buttons and help topic, the count line, the menu of the selected rows with
// the join of two or more tracks, the column choice kept in [Campos], the
// join that keeps a track whose save question was cancelled, and the
// properties of several waypoints at once.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QLabel>
#include <QTableView>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "Campos.h"
#include "Config_gps.h"
#include "Grid_util.h"
#include "Idioma_gps.h"
#include "Unit_frame_lista_elementos.h"
#include "Unit_frame_listas.h"
#include "Balizas.h"
#include "Vector_comandas.h"
#include "Vol_gps.h"

namespace {

// Puts waypoints and tracks into the fixture's viewer and reads back what a list frame makes of
// them. The usual order is: add the objects, set the hooks, call Muestra, select rows, then run a
// command by its number.
class Listas : public datos_test::Entorno {
 protected:
  test::Temp_Dir dir;
  std::map<int, std::pair<bool, bool>> estados;  // id -> visible, enabled

  void SetUp() override {
    datos_test::Entorno::SetUp();
    config->Campos_Lista_Waypoints.Set_Valor("");
    // Seven track columns, in display order. The column checks and the count the chooser receives
    // depend on this exact list.
    config->Campos_Lista_Tracks.Set_Valor("149,133,101,102,108,109,110,");
  }
  // Makes a track of three points, 100 apart, starting at este: 1000 gives 1000, 1100 and 1200.
  // The path is only assigned and no file is written. The track is handed to the viewer's list,
  // and callers use the returned pointer for checks.
  TVolGPS* Track(const char* nombre, double este) {
    auto* t = new TVolGPS(nullptr);
    for (int i = 0; i < 3; ++i) {
      auto* p = new TPuntVol(t);
      p->Coord = mapa_test::En_Metros(este + 100 * i, 0);
      t->Inserta_Punto(p, -1, false);
    }
    t->Fichero = TStringNomFitx(dir.File(nombre).c_str());
    t->Recalculate(true);
    visor.Vuelos.Anyade_Track(t, -1);
    return t;
  }
  // Stands in for the command-state table: command 404 gets the caption "C404", and an id without
  // an entry in estados keeps the states it came in with. The table is looked up at call time, but
  // the hook has to be set before Muestra, which creates the buttons.
  void Enlaza(TFrame_Listas& f) {
    f.OnInfoComanda = [this](int id, std::string& caption, bool& visible, bool& activo) {
      caption = "C" + std::to_string(id);
      if (auto it = estados.find(id); it != estados.end()) {
        visible = it->second.first;
        activo = it->second.second;
      }
    };
  }
  // Column ids from left to right, so comparing the result also checks their order.
  static std::vector<int> Columnas(TFrame_Listas& f) {
    std::vector<int> ids;
    for (int i = 0; i < f.Frame_Lista_ElemMapas->Campos.Num_Elems(); ++i)
      ids.push_back(f.Frame_Lista_ElemMapas->Campos.Elem(i).Id);
    return ids;
  }
  static std::vector<int> Ids(TCampos& c) {
    std::vector<int> ids;
    for (int i = 0; i < c.Num_Elems(); ++i) ids.push_back(c.Elem(i).Id);
    return ids;
  }
  // The menu depends on the selected rows, so Selecciona_Filas comes first. The ids are returned
  // in menu order.
  static std::vector<int> Menu(TFrame_Listas& f) {
    TVectorComandas m;
    f.Comandas_Menu(m);
    std::vector<int> ids;
    for (int i = 0; i < m.Num_Elems(); ++i) ids.push_back(m.Elem_Const(i).Id);
    return ids;
  }
  // Clears the old selection first, because the Select flag adds rows to what is already selected.
  // That also allows rows with a gap, such as {0, 2}.
  static void Selecciona_Filas(TFrame_Listas& f, std::initializer_list<int> filas) {
    f.Tabla()->clearSelection();
    for (int r : filas)
      f.Tabla()->selectionModel()->select(f.Tabla()->model()->index(r, 0),
                                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
  }
};

TEST_F(Listas, EachKindHasItsColumnsButtonsRowsAndHelp) {
  Baliza("A");
  Baliza("B", 50);
  Track("t1.trk", 0);
  TCampos wpts, mapas;
  Lista_Campos_Waypoints(wpts);
  Lista_Campos_Mapas(mapas);
  // The buttons are listed from top to bottom and end with 1509, the help button, which the click
  // below relies on. The row counts follow from the two waypoints and one track made above; the
  // other kinds stay empty.
  const struct {
    TElementoGPS* cjto;
    std::vector<int> columnas;
    std::vector<int> botones;
    int alto;
    int tema;
    int filas;
  } casos[] = {
      {lista, Ids(wpts), {408, 404, 406, 407, 410, 412, 416, 417, 505, 1509}, 18, 710, 2},
      {&visor.Charts, Ids(mapas), {301, 353, 354, 355, 360, 1509}, 32, 510, 0},
      {&visor.Vuelos, {149, 133, 101, 102, 108, 109, 110}, {701, 751, 750, 755, 786, 123, 1509}, 32, 310, 1},
      {&visor.Rutas, {1201, 1202, 119, 124}, {803, 850, 801, 852, 1003, 1509}, 32, 7, 0},
      {&visor.Relieves, {1601, 1602}, {601, 660, 1509}, 32, 610, 0},
  };
  // The command-state table says 404 is hidden and 750 disabled.
  estados[404] = {false, true};
  estados[750] = {true, false};
  for (const auto& c : casos) {
    SCOPED_TRACE(int(c.cjto->Tipo));
    // A new frame for each kind, so that no buttons or columns are left over from the previous
    // one.
    TFrame_Listas f(nullptr, &visor);
    Enlaza(f);
    int tema = -1;
    f.OnAyuda = [&](int t) { tema = t; };
    f.Muestra(c.cjto);
    EXPECT_EQ(f.Tipo(), c.cjto->Tipo);
    EXPECT_EQ(Columnas(f), c.columnas);
    EXPECT_EQ(f.Tabla()->model()->columnCount(), int(c.columnas.size()));
    EXPECT_EQ(f.Tabla()->verticalHeader()->defaultSectionSize(), c.alto);
    EXPECT_EQ(f.Num_Filas(), c.filas);
    EXPECT_EQ(f.StatusBarListas->text().toStdString(),
              std::to_string(c.filas) + " " + Idioma_DorodEDE.Texto(188));
    const QList<TButtonGlobs*> botones = f.PanelBots->findChildren<TButtonGlobs*>();
    // Must stop the test on a mismatch, because the loop below indexes the expected ids by the
    // position of the button found.
    ASSERT_EQ(botones.size(), qsizetype(c.botones.size()));
    for (int k = 0; k < botones.size(); ++k) {
      TButtonGlobs* b = botones[k];
      EXPECT_EQ(b->Id, c.botones[k]);
      EXPECT_EQ(b->text().toStdString(), "C" + std::to_string(b->Id));
      // Buttons are 20 high in steps of 25, so the third one (k = 2) starts at y = 55. The hidden
      // 404 keeps its slot and those below it don't move up.
      EXPECT_EQ(b->geometry(), QRect(5, 5 + 25 * k, TFrame_Listas::Ancho_Botones - 10, 20));
      // 404 is expected to be disabled although its entry says enabled: a hidden command disables
      // its button too.
      EXPECT_EQ(b->isEnabled(), b->Id != 404 && b->Id != 750) << b->Id;
    }
    // The help button opens the kind's topic.
    botones.back()->click();
    EXPECT_EQ(tema, c.tema);
  }
}

TEST_F(Listas, WaypointColumnsComeFromTheirKeyOrTheDefaults) {
  Baliza("A");
  TCampos defecto;
  Lista_Campos_Waypoints(defecto);
  // Without this, two empty column lists would compare equal and the test would prove nothing.
  ASSERT_GT(defecto.Num_Elems(), 0);
  TFrame_Listas f(nullptr, &visor);
  f.Muestra(lista);
  EXPECT_EQ(Columnas(f), Ids(defecto));
  // The key is a list of ids, each followed by a comma, so this asks for one column. The frame is
  // shown again afterwards so that it picks up the new value.
  config->Campos_Lista_Waypoints.Set_Valor("1802,");
  f.Muestra(lista);
  EXPECT_EQ(Columnas(f), std::vector<int>{1802});
}

TEST_F(Listas, JoiningIsOfferedForTwoTracksAndTheColumnChoiceIsKept) {
  Track("t1.trk", 0);
  Track("t2.trk", 1000);
  TFrame_Listas f(nullptr, &visor);
  f.Muestra(&visor.Vuelos);
  Selecciona_Filas(f, {0});
  std::vector<int> una = Menu(f);
  // 729 is the join command; with one track selected it must be absent.
  EXPECT_EQ(std::count(una.begin(), una.end(), 729), 0);
  Selecciona_Filas(f, {0, 1});
  EXPECT_EQ(visor.Multiseleccion.Num_Elems(), 2);
  // With two rows selected the tracks are in the viewer's multiple selection and no single object
  // is active.
  EXPECT_EQ(visor.Activo(), nullptr);
  EXPECT_EQ(Menu(f), (std::vector<int>{750, 786, 123, 729, 10, 137}));

  // 137: the chooser gets the current columns and every track field.
  TCampos todos;
  Lista_Campos_Tracks(todos);
  // elegidos works both ways: it arrives with the seven current columns and leaves with the
  // choice. Returning true accepts it.
  f.OnEligeCampos = [&](const TCampos& ofrecidos, TCampos& elegidos) {
    EXPECT_EQ(ofrecidos.Num_Elems(), todos.Num_Elems());
    EXPECT_EQ(elegidos.Num_Elems(), 7);
    elegidos.Vacia();
    elegidos.Anyade_Campo(101);
    elegidos.Anyade_Campo(149);
    return true;
  };
  f.Ejecuta(137);
  // The ids are stored in the order chosen, not in numeric order or that of the full field list:
  // 101 comes before 149 here because it was added first.
  EXPECT_EQ(std::string(config->Campos_Lista_Tracks.Copia().Texto()), "101,149,");
  // The table takes the new columns from the command itself, with no further call to Muestra, and
  // keeps its two rows.
  EXPECT_EQ(Columnas(f), (std::vector<int>{101, 149}));
  EXPECT_EQ(f.Num_Filas(), 2);
}

TEST_F(Listas, JoiningKeepsATrackWhoseSaveQuestionWasCancelled) {
  TVolGPS* t1 = Track("t1.trk", 0);
  TVolGPS* t2 = Track("t2.trk", 1000);
  TVolGPS* t3 = Track("t3.trk", 2000);
  // Only t2 has unsaved changes, so it is the only track the join should ask about.
  t2->Marca_Modificado();
  TFrame_Listas f(nullptr, &visor);
  f.Muestra(&visor.Vuelos);
  std::vector<TElementoGPS*> preguntados;
  f.OnPreguntaGuardar = [&](TElementoGPS& e) {
    preguntados.push_back(&e);
    return false;  // Cancel
  };
  Selecciona_Filas(f, {0, 1, 2});
  f.Ejecuta(729);
  // The first selected track receives the points of the others: 3 + 3 + 3 = 9. The points of t2
  // are included even though t2 itself stays in the viewer.
  EXPECT_EQ(t1->Num_Puntos(), 9);
  // t2 was modified and its question cancelled: it stays; t3 goes.
  EXPECT_EQ(preguntados, std::vector<TElementoGPS*>{t2});
  EXPECT_TRUE(visor.Contiene_Elemento(t2));
  // t3 has left the viewer by now, so its pointer is only compared here and must not be followed.
  EXPECT_FALSE(visor.Contiene_Elemento(t3));
  EXPECT_EQ(f.Num_Filas(), 2);
  EXPECT_EQ(f.Frame_Lista_ElemMapas->Elemento_Actual(), t1);
}

TEST_F(Listas, PropertiesOfSeveralWaypointsGoToAllOfThem) {
  TBaliza* a = Baliza("A");
  TBaliza* b = Baliza("B", 50);
  TBaliza* c = Baliza("C", 100);
  TFrame_Listas f(nullptr, &visor);
  f.Muestra(lista);
  std::string titulo, nombre;
  // The hook receives one element that stands for the whole selection, with the names joined by a
  // comma. What it changes there is passed on to the selected waypoints when it returns true.
  f.OnPropiedadesModal = [&](TElementoGPS* e, const std::string& t) {
    titulo = t;
    auto* p = dynamic_cast<TBaliza*>(e);
    nombre = p->Nombre_Baliza.Texto();
    p->Simbolo = "Summit";
    return true;
  };
  Selecciona_Filas(f, {0, 2});
  f.Ejecuta(151);
  EXPECT_EQ(titulo, Idioma_Balizas.Texto(7));
  EXPECT_EQ(nombre, "A,C");
  EXPECT_EQ(std::string(a->Simbolo.Texto()), "Summit");
  EXPECT_EQ(std::string(c->Simbolo.Texto()), "Summit");
  // B lies between the two selected rows, so this catches a change applied to the whole range
  // instead of the selection.
  EXPECT_NE(std::string(b->Simbolo.Texto()), "Summit");
  // Names stay their own.
  EXPECT_EQ(std::string(a->Nombre_Baliza.Texto()), "A");
  // Cancel changes nothing.
  f.OnPropiedadesModal = [&](TElementoGPS* e, const std::string&) {
    // The symbol is changed before cancelling, so the check below shows that an edit already made
    // on the offered element does not reach A.
    dynamic_cast<TBaliza*>(e)->Simbolo = "Flag";
    return false;
  };
  Selecciona_Filas(f, {0, 1});
  f.Ejecuta(151);
  EXPECT_EQ(std::string(a->Simbolo.Texto()), "Summit");
}

// 416 appends the waypoints of a chosen file to the shown list (a file that
// cannot be read is said and leaves the list as it was); 417 writes exactly
// the selected waypoints to the file the save dialog gives.
TEST_F(Listas, WaypointsAreImportedIntoTheListAndTheSelectionIsSaved) {
  Baliza("A");
  Baliza("B", 50);
  Baliza("C", 100);
  // A separate list, outside the viewer, used just to produce a valid file to import.
  TBalizas escrita(nullptr);
  for (const char* n : {"F1", "F2"}) {
    auto* b = new TBaliza(nullptr);
    b->Nombre_Baliza = n;
    b->Coord = mapa_test::En_Metros(300, 100);
    escrita.Inserta_Baliza(b, -1, false);
  }
  DString error;
  ASSERT_TRUE(escrita.Gravate_Como(dir.File("otra.wpt").c_str(), error, nullptr)) << error.Texto();
  std::string malo = dir.File("mala.wpt");
  {
    // The inner block closes the stream, so the text is on disk before the import opens the file.
    std::ofstream f(malo);
    f << "not a waypoint file\n";
  }
  TFrame_Listas f(nullptr, &visor);
  f.Muestra(lista);
  auto nombres = [](const TBalizas& l) {
    std::vector<std::string> n;
    for (int i = 0; i < l.Num_Balizas(); ++i) n.push_back(l.Baliza(i).Nombre_Baliza.Texto());
    return n;
  };
  // cajas is the number of message boxes expected. The order matters: the unreadable file comes
  // first, while the list still holds A, B and C, and the good one then adds F1 and F2.
  struct Caso {
    std::string fichero;
    size_t cajas;
    std::vector<std::string> quedan;
  } casos[] = {{malo, 1, {"A", "B", "C"}}, {dir.File("otra.wpt"), 0, {"A", "B", "C", "F1", "F2"}}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.fichero);
    // Boxes pile up in the script, so they are cleared to count those of this case alone.
    guion.guion->Cajas.clear();
    guion.guion->Confirma(c.fichero, -1);
    f.Ejecuta(416);
    // An empty queue proves that the command did open the file dialog and used the scripted
    // answer.
    EXPECT_TRUE(guion.guion->Respuestas_Fichero.empty());
    EXPECT_EQ(guion.guion->Cajas.size(), c.cajas);
    EXPECT_EQ(nombres(*lista), c.quedan);
    EXPECT_EQ(f.Num_Filas(), int(c.quedan.size()));
  }
  // The list keeps its own file name.
  EXPECT_STRNE(lista->Fichero.Texto(), dir.File("otra.wpt").c_str());

  // After the import the rows are A, B, C, F1, F2, so 1 and 3 pick B and F1: one original waypoint
  // and one imported.
  Selecciona_Filas(f, {1, 3});
  const std::string destino = dir.File("seleccion.wpt");
  guion.guion->Confirma(destino, -1);
  f.Ejecuta(417);
  ASSERT_TRUE(guion.guion->Respuestas_Fichero.empty());
  TBalizas leida(nullptr);
  // Read back into a fresh list, so the names checked come from the file and not from memory.
  ASSERT_TRUE(leida.Abre(destino.c_str(), error, nullptr)) << error.Texto();
  EXPECT_EQ(nombres(leida), (std::vector<std::string>{"B", "F1"}));
  // Saving the selection must not take anything out of the shown list: 3 original and 2 imported
  // waypoints remain.
  EXPECT_EQ(nombres(*lista).size(), 5u);
}

}  // namespace
