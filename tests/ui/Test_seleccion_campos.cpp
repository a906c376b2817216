// The field chooser offscreen: the catalogue and the chosen fields, adding
// (">" and drops), removing ("<", Delete, drag back), reordering, the
// require-one rule, and the ready-made operations on a fresh gps.ini.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "Campos.h"
#include "Config_util.h"
#include "Entorno_datos.h"
#include "Unit_form_seleccion_campos.h"

namespace {

// Reads the ids in row order from each item's Valor, so comparing two results checks both which
// fields are there and in what order.
std::vector<int> Ids(const TListBoxIconos& l) {
  std::vector<int> r;
  // Item() cannot be called through the const reference, hence the cast; the list is only read
  // here.
  for (int i = 0; i < l.Num_Items(); ++i) r.push_back(const_cast<TListBoxIconos&>(l).Item(i)->Valor);
  return r;
}

std::vector<int> Ids(const TCampos& c) {
  std::vector<int> r;
  for (int i = 0; i < c.Num_Elems(); ++i) r.push_back(c.Elem_Const(i).Id);
  return r;
}

// Clears first, so rows left selected by an earlier step do not join the new ones. The order of
// `filas` has no effect on what ends up selected, and each row has to exist, since item() gives
// null outside the list.
void Selecciona_Filas(QListWidget* l, std::initializer_list<int> filas) {
  l->clearSelection();
  for (int f : filas) l->item(f)->setSelected(true);
}

// A drop of the selection of `origen` on `destino` at its row `en` (-1 below the last).
void Suelta(TListBoxCampos* origen, TListBoxCampos* destino, int en) {
  // The data names only the source list, by its object name; no rows travel in it. The receiver
  // has to take them from the source's selection, so select the rows before calling this.
  QMimeData datos;
  datos.setData("application/x-senderix-lista-campos", origen->objectName().toUtf8());
  // Two pixels above the bottom edge, which lies below the last item only while the rows leave
  // part of the viewport free, as the few rows of these tests do.
  QPoint p(5, destino->viewport()->height() - 2);
  if (en >= 0) p = destino->visualItemRect(destino->item(en)).center();
  // The events go straight to the viewport and are handled before sendEvent returns, so the caller
  // can check the lists at once. The enter event comes first, as in a real drag.
  QDragEnterEvent entra(p, Qt::MoveAction, &datos, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(destino->viewport(), &entra);
  QDropEvent e(QPointF(p), Qt::MoveAction, &datos, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(destino->viewport(), &e);
}

// A shown frame over a catalogue of six fields, three of them chosen. The two TCampos are declared
// before the frame, which receives their addresses, so they are destroyed after it.
class Frame : public ::testing::Test {
 protected:
  void SetUp() override {
    test::Carga_Idioma();
    // Tests pick catalogue fields by row, and the rows follow this order: 0 is field 2, 1 is 24, 2
    // is 3, 3 is 6, 4 is 10 and 5 is 0. Changing it shifts the rows used below.
    for (int id : {2, 24, 3, 6, 10, 0}) disponibles.Anyade_Campo(id);
    for (int id : {3, 0, 6}) elegidos.Anyade_Campo(id);
    f.resize(500, 400);
    f.show();
    // The last argument turns on the require-one rule; RequireOneRefusesAnEmptyChoice passes false
    // to turn it off.
    f.Inicializa(&elegidos, &disponibles, true);
    // Lets the layout settle, because the simulated clicks and drops take their points from the
    // real positions of the rows.
    QApplication::processEvents();
  }
  TCampos disponibles, elegidos;
  TFrame_Seleccion_Campos f;
};

// A catalogue row joins the short and the full name with " | ", while a chosen row shows the full
// name alone. The catalogue allows several rows to be selected, the chosen list one.
TEST_F(Frame, FillsCatalogueWithShortAndFullCaptions) {
  EXPECT_EQ(Ids(f.IconosDisponibles), (std::vector<int>{2, 24, 3, 6, 10, 0}));
  EXPECT_EQ(Ids(f.IconosElegidos), (std::vector<int>{3, 0, 6}));
  for (int i = 0; i < disponibles.Num_Elems(); ++i) {
    const int id = disponibles.Elem(i).Id;
    DString corto, nombre;
    Nombre_Corto_Campo(id, corto);
    Nombre_Campo(id, nombre);
    EXPECT_EQ(std::string(f.IconosDisponibles.Texto(i).Texto()), std::string(corto.Texto()) + " | " + nombre.Texto());
    EXPECT_EQ(f.IconosDisponibles.Item(i)->Indice_Imagen, Icono_Campo(id));
  }
  DString nombre;
  Nombre_Campo(3, nombre);
  EXPECT_STREQ(f.IconosElegidos.Texto(0).Texto(), nombre.Texto());
  EXPECT_EQ(f.ListBoxCamposDisp->selectionMode(), QAbstractItemView::ExtendedSelection);
  EXPECT_EQ(f.ListBoxCampos->selectionMode(), QAbstractItemView::SingleSelection);
  // Half and half, the right side taking the odd pixel.
  f.resize(501, 300);
  // The panels get their new widths when the events run: 501 pixels split into 250 and 251.
  QApplication::processEvents();
  EXPECT_EQ(f.Panel1->width(), 250);
  EXPECT_EQ(f.Panel2->x(), 250);
  EXPECT_EQ(f.Panel2->width(), 251);
}

TEST_F(Frame, AddsOnlyFieldsNotChosenYet) {
  Selecciona_Filas(f.ListBoxCamposDisp, {2, 4});  // 3 is chosen already, 10 is not
  QTest::mouseClick(f.BotSeleccionar, Qt::LeftButton);
  EXPECT_EQ(Ids(f.IconosElegidos), (std::vector<int>{3, 0, 6, 10}));
  // Rows 2 and 4 are still selected, so this second press offers 3 and 10 again, and both are now
  // chosen.
  QTest::mouseClick(f.BotSeleccionar, Qt::LeftButton);
  EXPECT_EQ(Ids(f.IconosElegidos), (std::vector<int>{3, 0, 6, 10}));
  EXPECT_EQ(f.ListBoxCampos->count(), 4);
  // The buttons change only the frame's own list; Aplica() carries the result over to `elegidos`.
  ASSERT_TRUE(f.Aplica());
  EXPECT_EQ(Ids(elegidos), (std::vector<int>{3, 0, 6, 10}));
}

TEST_F(Frame, DropInsertsInCatalogueOrderAtTheItemUnderThePoint) {
  // Selected out of order on purpose: the fields must go in as 2, 24, 10, by their catalogue rows
  // and not by the order of selection.
  Selecciona_Filas(f.ListBoxCamposDisp, {4, 0, 1});  // 2, 24 and 10
  // Row 2 of 3, 0, 6 is field 6, so the three new fields go in just before it and it moves to row
  // 5.
  Suelta(f.ListBoxCamposDisp, f.ListBoxCampos, 2);  // between chosen items 1 and 2
  EXPECT_EQ(Ids(f.IconosElegidos), (std::vector<int>{3, 0, 2, 24, 10, 6}));
  // Below the last item: at the end.
  Selecciona_Filas(f.ListBoxCamposDisp, {3, 5});  // both chosen: nothing
  // Rows 3 and 5 are fields 6 and 0. The count stays at 6 since neither is added twice.
  Suelta(f.ListBoxCamposDisp, f.ListBoxCampos, -1);
  EXPECT_EQ(f.IconosElegidos.Num_Items(), 6);
  // Dragged back: the selected chosen item goes.
  f.ListBoxCampos->setCurrentRow(1);
  // Row 1 is field 0 by now. The row it is dropped on does not matter, because the catalogue keeps
  // its own order and gains nothing.
  Suelta(f.ListBoxCampos, f.ListBoxCamposDisp, 0);
  EXPECT_EQ(Ids(f.IconosElegidos), (std::vector<int>{3, 2, 24, 10, 6}));
  // A drop inside the same list changes nothing.
  f.ListBoxCampos->setCurrentRow(0);
  Suelta(f.ListBoxCampos, f.ListBoxCampos, 3);
  EXPECT_EQ(Ids(f.IconosElegidos), (std::vector<int>{3, 2, 24, 10, 6}));
  EXPECT_EQ(Ids(f.IconosDisponibles), (std::vector<int>{2, 24, 3, 6, 10, 0}));
}

// Goes through a real mouse click, so the row becomes selected the way a user would do it. The
// list has to be laid out for the point to fall on the row.
void Pulsa_Fila(QListWidget* l, int fila) {
  QTest::mouseClick(l->viewport(), Qt::LeftButton, Qt::NoModifier, l->visualItemRect(l->item(fila)).center());
}

// Both removals aim at row 1: first it holds field 0, and once that is gone the list is 3, 6 and
// row 1 holds field 6.
TEST_F(Frame, RemovesWithButtonAndDeleteKey) {
  Pulsa_Fila(f.ListBoxCampos, 1);
  QTest::mouseClick(f.BotonDeseleccionar, Qt::LeftButton);
  EXPECT_EQ(Ids(f.IconosElegidos), (std::vector<int>{3, 6}));
  Pulsa_Fila(f.ListBoxCampos, 1);
  ASSERT_EQ(f.ListBoxCampos->selectedItems().size(), 1);
  // Only the release of the key is sent, so the removal has to hang on that event and not on the
  // press.
  QTest::keyRelease(f.ListBoxCampos, Qt::Key_Delete);
  EXPECT_EQ(Ids(f.IconosElegidos), (std::vector<int>{3}));
  EXPECT_EQ(f.ListBoxCampos->count(), 1);
}

// The cases share one frame, and each starts from the order the previous one left. The third turns
// 3, 0, 6 into 0, 3, 6, the fourth moves field 0 down again to give 3, 0, 6, and the fifth moves
// it to the end. Reordering the cases breaks the expected lists.
TEST_F(Frame, MovesTheCurrentItemWithinTheEnds) {
  struct Caso {
    int fila;
    // A pointer to member, since the table names the button before it is applied to the fixture's
    // own frame.
    QPushButton* TFrame_Seleccion_Campos::*boton;
    std::vector<int> esperado;
    int actual;
  };
  const Caso casos[] = {
      {0, &TFrame_Seleccion_Campos::BotArriba, {3, 0, 6}, 0},
      {2, &TFrame_Seleccion_Campos::BotAbajo2, {3, 0, 6}, 2},
      {1, &TFrame_Seleccion_Campos::BotArriba, {0, 3, 6}, 0},
      {0, &TFrame_Seleccion_Campos::BotAbajo2, {3, 0, 6}, 1},
      {1, &TFrame_Seleccion_Campos::BotAbajo2, {3, 6, 0}, 2},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.fila);
    f.ListBoxCampos->setCurrentRow(c.fila);
    QTest::mouseClick(f.*c.boton, Qt::LeftButton);
    EXPECT_EQ(Ids(f.IconosElegidos), c.esperado);
    // The current row follows the moved item, so repeated presses carry the same field along; at
    // either end it stays where it was.
    EXPECT_EQ(f.ListBoxCampos->currentRow(), c.actual);
  }
}

TEST_F(Frame, RequireOneRefusesAnEmptyChoice) {
  Selecciona_Filas(f.ListBoxCampos, {0});
  f.Quita_Seleccionados();
  Selecciona_Filas(f.ListBoxCampos, {0});
  f.Quita_Seleccionados();
  Selecciona_Filas(f.ListBoxCampos, {0});
  f.Quita_Seleccionados();
  EXPECT_EQ(f.IconosElegidos.Num_Items(), 0);
  // The refusal must also leave the caller's list as it was: `elegidos` still holds 3, 0, 6
  // although the frame shows nothing.
  EXPECT_FALSE(f.Aplica());
  EXPECT_EQ(Ids(elegidos), (std::vector<int>{3, 0, 6}));
  // Fills the frame again from the untouched `elegidos`, which is why three more removals are
  // needed before the empty choice can be applied.
  f.Inicializa(&elegidos, &disponibles, false);
  for (int i = 0; i < 3; ++i) {
    Selecciona_Filas(f.ListBoxCampos, {0});
    f.Quita_Seleccionados();
  }
  EXPECT_TRUE(f.Aplica());
  EXPECT_EQ(elegidos.Num_Elems(), 0);
}

// The ready-made operations over a fresh gps.ini.
class Operaciones : public ::testing::Test {
 protected:
  // The operations work on the global `config`, so each test points it at a configuration of its
  // own, kept in a temporary folder.
  void SetUp() override {
    test::Carga_Idioma();
    cfg_ = test::Config_Nueva(dir_.File("gps.ini"));
    config = cfg_.get();
  }
  // The global goes back to its earlier value before the configuration is destroyed, so it does
  // not point at a freed object in between.
  void TearDown() override {
    config = anterior_;
    cfg_.reset();
  }
  // Runs `operacion` with `accion` done on the shown dialog.
  static bool Ejecuta(const std::function<bool()>& operacion, const std::function<void(TForm_Seleccion_Campos&)>& accion) {
    // The dialog is created before the timer is set because the action dereferences the global
    // form. The timer fires once `operacion` runs the dialog's event loop, so `accion` has to end
    // by closing the dialog for `operacion` to return.
    Crea_Form_Seleccion_Campos();
    QTimer::singleShot(0, [accion] { accion(*Form_Seleccion_Campos); });
    return operacion();
  }
  // Adds the first catalogue field not chosen yet with ">" and presses OK; its id.
  static int Anyade_Y_Acepta(TForm_Seleccion_Campos& d) {
    TFrame_Seleccion_Campos& f = *d.Frame_Seleccion_Campos1;
    const std::vector<int> ya = Ids(f.IconosElegidos);
    for (int i = 0; i < f.IconosDisponibles.Num_Items(); ++i) {
      const int id = f.IconosDisponibles.Item(i)->Valor;
      // ">" adds nothing for a field already chosen, so such a row would leave the list unchanged
      // and the caller waiting for an id that was not added.
      if (std::find(ya.begin(), ya.end(), id) != ya.end()) continue;
      Selecciona_Filas(f.ListBoxCamposDisp, {i});
      QTest::mouseClick(f.BotSeleccionar, Qt::LeftButton);
      QTest::mouseClick(d.BotOk, Qt::LeftButton);
      return id;
    }
    return -1;
  }

  test::Temp_Dir dir_;
  std::unique_ptr<TConfig> cfg_;
  // Initialised when the fixture is constructed, before SetUp() replaces the global, so it holds
  // the value to restore.
  TConfig* anterior_ = config;
};

// One ready-made operation with what it should read and write. The key is a pointer to member
// because every test has a new TConfig; it is applied to the current `config` inside the test.
struct CasoOperacion {
  const char* nombre;
  std::function<bool()> operacion;
  TstringConfig TConfig::*clave;
  const char* por_defecto;
  std::function<void(TCampos&)> catalogo;
  std::vector<int> tras_vacio;  // chosen after reading an empty text
};

// The two fleet rows share a catalogue but store under different keys, chosen by the history flag.
// Only the two status bar rows expect field 3 when the text yields no fields. A new operation
// needs a row here to be covered by both tests that walk the table.
std::vector<CasoOperacion> Casos_Operaciones() {
  return {
      {"BarraStatus", &TForm_Seleccion_Campos::Selecciona_Barra_Status, &TConfig::BarraStatus, "0,1,2,6,23,3,",
       Lista_Campos_Barra_Estado, {3}},
      {"MovingMap", &TForm_Seleccion_Campos::Selecciona_Status_MovingMap, &TConfig::Campos_Status_MovingMap2,
       "21,41,62,22,19,", Lista_Campos_Moving_Map, {3}},
      {"Flota", [] { return TForm_Seleccion_Campos::Selecciona_Lista_Moviles(false); },
       &TConfig::Campos_Lista_MultiMovingMap, "605,906,903,904,607,21,62,41", Lista_Campos_Flota, {}},
      {"FlotaHistorico", [] { return TForm_Seleccion_Campos::Selecciona_Lista_Moviles(true); },
       &TConfig::Campos_Lista_MultiMovingMapHist__, "605,903,904,905", Lista_Campos_Flota, {}},
      {"HintTrack", &TForm_Seleccion_Campos::Selecciona_Hint_Track, &TConfig::Campos_Hint_Track, "34,35,6,15,",
       [](TCampos& c) { Lista_Campos_Hint_Track(c); }, {}},
      {"Status3D", &TForm_Seleccion_Campos::Selecciona_Status_3D, &TConfig::Campos__Status_3D,
       "1705,1703,1704,10,3,6,",
       [](TCampos& c) {
         // The default of this key leaves out 1701 and 1702, so the first field not yet chosen is
         // 1701 and the stored list should end 10, 3, 6, 1701.
         for (int id : {1705, 1701, 1702, 1703, 1704, 10, 3, 6}) c.Anyade_Campo(id);
       },
       {}},
  };
}

TEST_F(Operaciones, EachEditsItsKeyOnOkAndNothingOnCancel) {
  for (const CasoOperacion& c : Casos_Operaciones()) {
    SCOPED_TRACE(c.nombre);
    TstringConfig& clave = config->*c.clave;
    // The file is new, so the key must start at its default text.
    EXPECT_STREQ(clave.Valor(), c.por_defecto);
    TCampos esperado_catalogo, leidos;
    c.catalogo(esperado_catalogo);
    // The expected choice comes from parsing the default, which makes the test independent of a
    // trailing comma: some defaults have one and some do not.
    leidos.Lee_Texto(c.por_defecto);
    // Stays at -1 unless the action ran and added a field, which the check after the dialog relies
    // on.
    int anyadido = -1;
    ASSERT_TRUE(Ejecuta(c.operacion, [&](TForm_Seleccion_Campos& d) {
      EXPECT_EQ(Ids(d.Frame_Seleccion_Campos1->IconosDisponibles), Ids(esperado_catalogo));
      EXPECT_EQ(Ids(d.Frame_Seleccion_Campos1->IconosElegidos), Ids(leidos));
      anyadido = Anyade_Y_Acepta(d);
    }));
    ASSERT_GE(anyadido, 0);
    TCampos tras;
    tras.Lee_Texto(clave.Valor());
    std::vector<int> esperado = Ids(leidos);
    // A new field goes to the end, after the ones read from the key.
    esperado.push_back(anyadido);
    EXPECT_EQ(Ids(tras), esperado);
    // Stored in the file, in the text form.
    DString texto;
    // Writing the parsed list again must give the stored text exactly, so the key holds the form
    // that Escribe_Texto() produces.
    tras.Escribe_Texto(texto);
    EXPECT_STREQ(clave.Valor(), texto.Texto());

    // Copied into a string, so the later check compares contents and not pointers. The edit made
    // before Cancel removes the first field, which would show if it leaked into the key.
    const std::string antes = clave.Valor();
    EXPECT_FALSE(Ejecuta(c.operacion, [&](TForm_Seleccion_Campos& d) {
      Selecciona_Filas(d.Frame_Seleccion_Campos1->ListBoxCampos, {0});
      d.Frame_Seleccion_Campos1->Quita_Seleccionados();
      QTest::mouseClick(d.BotCancel, Qt::LeftButton);
    }));
    EXPECT_EQ(clave.Valor(), antes);
  }
}

TEST_F(Operaciones, EmptyTextGivesField3OnlyForStatusBars) {
  for (const CasoOperacion& c : Casos_Operaciones()) {
    SCOPED_TRACE(c.nombre);
    TstringConfig& clave = config->*c.clave;
    // A text that is not blank but gives no usable field, so the chooser opens with nothing read
    // from it.
    clave.Set_Valor("-5,");
    // Starts with an id no case expects; an action that did not run would otherwise pass where the
    // expected list is empty.
    std::vector<int> vistos{-1};
    EXPECT_FALSE(Ejecuta(c.operacion, [&](TForm_Seleccion_Campos& d) {
      vistos = Ids(d.Frame_Seleccion_Campos1->IconosElegidos);
      QTest::mouseClick(d.BotCancel, Qt::LeftButton);
    }));
    EXPECT_EQ(vistos, c.tras_vacio);
    // Field 3 is only offered in the dialog: after Cancel the key keeps its text and the
    // substitute is not stored.
    EXPECT_STREQ(clave.Valor(), "-5,");
  }
}

TEST_F(Operaciones, RequireOneKeepsTheDialogOpenUntilCancel) {
  const std::string antes = config->Campos__Status_3D.Valor();
  bool abierto = false;
  EXPECT_FALSE(Ejecuta(TForm_Seleccion_Campos::Selecciona_Status_3D, [&](TForm_Seleccion_Campos& d) {
    TFrame_Seleccion_Campos& f = *d.Frame_Seleccion_Campos1;
    while (f.IconosElegidos.Num_Items() > 0) {
      Selecciona_Filas(f.ListBoxCampos, {0});
      f.Quita_Seleccionados();
    }
    QTest::mouseClick(d.BotOk, Qt::LeftButton);
    // Taken between OK and Cancel, the only moment that shows whether OK was refused; after Cancel
    // the dialog is closed in either case.
    abierto = d.isVisible() && d.result() != QDialog::Accepted;
    QTest::mouseClick(d.BotCancel, Qt::LeftButton);
  }));
  EXPECT_TRUE(abierto);
  EXPECT_EQ(config->Campos__Status_3D.Valor(), antes);
}

TEST_F(Operaciones, HistoryFlagPicksTheKey) {
  for (bool historico : {true, false}) {
    SCOPED_TRACE(historico);
    // Read again on each pass, because the first pass has already changed the history key for
    // good.
    const std::string hist = config->Campos_Lista_MultiMovingMapHist__.Valor();
    const std::string plano = config->Campos_Lista_MultiMovingMap.Valor();
    ASSERT_TRUE(Ejecuta([historico] { return TForm_Seleccion_Campos::Selecciona_Lista_Moviles(historico); },
                        [](TForm_Seleccion_Campos& d) { Anyade_Y_Acepta(d); }));
    // Exactly one key may change: with the flag set the history one differs and the plain one does
    // not, and the reverse without it.
    EXPECT_EQ(config->Campos_Lista_MultiMovingMapHist__.Valor() != hist, historico);
    EXPECT_EQ(config->Campos_Lista_MultiMovingMap.Valor() != plano, !historico);
  }
}

// The caller's list is edited in place. Field 3 stays and must keep its width of 80, while the
// newly added 2 and 24 get -1, so accepting may not rebuild the kept fields from their ids alone.
TEST_F(Operaciones, GeneralChooserKeepsWidthsOfFieldsThatStay) {
  TCampos ofrecidos, elegidos;
  for (int id : {2, 24, 3, 6}) ofrecidos.Anyade_Campo(id);
  elegidos.Anyade_Campo(3)->Ancho = 80;
  ASSERT_TRUE(Ejecuta([&] { return Selecciona_Campos(ofrecidos, elegidos); },
                      [](TForm_Seleccion_Campos& d) {
                        Selecciona_Filas(d.Frame_Seleccion_Campos1->ListBoxCamposDisp, {0, 1});
                        QTest::mouseClick(d.Frame_Seleccion_Campos1->BotSeleccionar, Qt::LeftButton);
                        QTest::mouseClick(d.BotOk, Qt::LeftButton);
                      }));
  EXPECT_EQ(Ids(elegidos), (std::vector<int>{3, 2, 24}));
  EXPECT_EQ(elegidos.Elem(0).Ancho, 80);
  EXPECT_EQ(elegidos.Elem(1).Ancho, -1);
  // Without require-one an empty choice is accepted.
  ASSERT_TRUE(Ejecuta([&] { return Selecciona_Campos(ofrecidos, elegidos); },
                      [](TForm_Seleccion_Campos& d) {
                        TFrame_Seleccion_Campos& f = *d.Frame_Seleccion_Campos1;
                        while (f.IconosElegidos.Num_Items() > 0) {
                          Selecciona_Filas(f.ListBoxCampos, {0});
                          f.Quita_Seleccionados();
                        }
                        QTest::mouseClick(d.BotOk, Qt::LeftButton);
                      }));
  EXPECT_EQ(elegidos.Num_Elems(), 0);
}

}  // namespace

namespace {

// What each curve a graph offers is, as the chooser must name it: the point
// values of a track (altitudes, times, speeds, wind, vario and the rest).
const std::map<int, std::string>& Curvas() {
  // A single static map returned by reference, so the iterators from separate calls to find() and
  // end() belong to the same container and can be compared.
  static const std::map<int, std::string> c = {
      {6, "Altitude"}, {12, "Ground altitude"}, {43, "GPS altitude"}, {44, "Barometric altitude"},
      {36, "Height above ground"}, {35, "Time"}, {2, "Time (UTC)"}, {3, "Ground speed"}, {4, "Air speed"},
      {9, "Wind direction"}, {8, "Wind speed"}, {10, "Vario"}, {11, "Temperature"}, {31, "L/D"}, {60, "Slope"},
      {16, "Heading"}, {32, "Airspeed from the polar"}, {33, "Polar airspeed minus measured airspeed"},
      {29, "Next turnpoint"}, {30, "Distance to goal"}, {56, "Heart rate"}, {94, "RPM"}};
  return c;
}

}  // namespace

TEST(ElegirCurvas, TheGraphChooserOffersEachCurveUnderItsOwnCaption) {
  test::Carga_Idioma();
  TCampos disponibles, elegidos;
  Lista_Campos_Graficas(disponibles);
  // Keeps the loop below from passing on an empty or nearly empty catalogue.
  ASSERT_GT(disponibles.Num_Elems(), 10);
  TFrame_Seleccion_Campos f;
  f.resize(500, 400);
  f.Inicializa(&elegidos, &disponibles, false);
  ASSERT_EQ(f.IconosDisponibles.Num_Items(), disponibles.Num_Elems());
  for (int i = 0; i < f.IconosDisponibles.Num_Items(); ++i) {
    const int id = f.IconosDisponibles.Item(i)->Valor;
    // Registered fields have no entry in Curvas(), so they are left out of the comparison.
    if (id >= kPrimer_Campo_Registrado) continue;
    const std::string texto = f.IconosDisponibles.Texto(i).Texto();
    const size_t barra = texto.find(" | ");
    ASSERT_NE(barra, std::string::npos) << texto;
    const auto it = Curvas().find(id);
    // A curve added to the graphs without an entry in Curvas() stops here, before the iterator is
    // dereferenced.
    ASSERT_NE(it, Curvas().end()) << "field " << id << ": " << texto;
    // Skips the three characters of " | " and compares the full name only: for field 6 that part
    // must be "Altitude".
    EXPECT_EQ(texto.substr(barra + 3), it->second) << "field " << id;
    // Searches the whole row, so it also covers the short name before the bar, which the
    // comparison above does not look at.
    for (const char* clave : {"CAMPO", "Command_", "Menu", "_???_", "Error"})
      EXPECT_EQ(texto.find(clave), std::string::npos) << texto;
  }
}
