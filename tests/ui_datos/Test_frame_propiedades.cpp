// The property grid over a real viewer with the shipped language file: the
// rows an element's own fields give (indents, group markers, heights), the
// write-back with its undo step and unit conversion, the sibling navigator,
// copy and paste, the web page, colour cells, and an element deleted under
// the frame.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QToolButton>

#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "Campos.h"
#include "Config_gps.h"
#include "Datums_util.h"
#include "Deshacer.h"
#include "Error_campo.h"
#include "Grid_util.h"
#include "Idioma_gps.h"
#include "Lectores_imagen.h"
#include "Pagina_tabla_util.h"
#include "Plat_folders.h"
#include "Propiedades_elemento.h"
#include "Unidades.h"
#include "Unit_form_pregunta_texto.h"
#include "Unit_frame_propiedades.h"
#include "Valor_campo.h"
#include "Vol_gps.h"

namespace {

// A waypoint answering a field list of the test's choosing; it refuses
// values with its error text when it has one.
class Baliza_Campos : public TBaliza {
 public:
  // One field of the list: hijos holds the ids of the sub-fields and is read only when grupo is
  // true.
  struct Campo {
    int id;
    bool grupo;
    std::vector<int> hijos;
  };
  explicit Baliza_Campos(TElementoGPS* padre) : TBaliza(padre) {}
  // Rebuilds the list from campos on every call, in the same order. Only a group gets a Subcampos
  // list, and it must exist before the first Anyade_Subcampo; a plain field leaves the pointer
  // alone, which is how the web page test tells the two apart.
  void Retorna_Lista_Campos(TCampos& c) override {
    for (const Campo& g : campos) {
      TDatosCampo* d = c.Anyade_Campo(g.id);
      if (!g.grupo) continue;
      d->Subcampos = new TCampos;
      for (int h : g.hijos) d->Anyade_Subcampo(h);
    }
  }
  // Reports success for an id without a stored value too, with an empty text, so a test can list
  // fields without filling them all.
  bool Retorna_Val_Campo_Global(int id, TValCampo& v, bool, bool) override {
    auto it = valores.find(id);
    v.Texto = it == valores.end() ? "" : it->second.c_str();
    return true;
  }
  bool Es_Campo_Editable(int) override { return editable; }
  // The error is looked at before valores is touched, so a refused write leaves the old text in
  // place. An accepted write keeps the text alone and ignores the number the value may carry.
  bool Asigna_Val_Campo(int id, const TValCampo& v) override {
    if (!error.empty()) {
      Pon_Error_Campo(error.c_str());
      return false;
    }
    valores[id] = v.Texto.Texto();
    return true;
  }
  std::vector<Campo> campos;
  std::map<int, std::string> valores;
  std::string error;
  // Only the answer of Es_Campo_Editable: Asigna_Val_Campo does not look at it, so the write-back
  // tests work with it left false.
  bool editable = false;
};

// A parent of many children that cannot tell a child's index itself.
class Padre_Grande : public TElementoGPS {
 public:
  explicit Padre_Grande(int n) : TElementoGPS(TIPO_ELEM_BALIZAS, nullptr), n_(n) {}
  // Claims n_ children while Lista_Hijos hands over a single one, so the size of a huge parent can
  // be tried without creating its children.
  int Num_Hijos() override { return n_; }
  void Lista_Hijos(VectorP<TElementoGPS>& l) override { l.Inserta(hijo); }
  // Must be set before the children are listed, otherwise a null pointer goes into the list.
  TElementoGPS* hijo = nullptr;

 private:
  int n_;
};

// Captions of the first n rows. A grid with fewer rows gives a shorter vector, so the comparison
// fails by size instead of reading past the end.
std::vector<std::string> Nombres(const TFrame_Propiedades& f, size_t n) {
  std::vector<std::string> r;
  for (size_t i = 0; i < n && i < f.Filas().size(); ++i) r.push_back(f.Filas()[i].Nombre.Texto());
  return r;
}
// Heights of the first n rows, cut short in the same way. A height of 0 is a row that exists but
// is folded away inside a closed group.
std::vector<int> Altos(const TFrame_Propiedades& f, size_t n) {
  std::vector<int> r;
  for (size_t i = 0; i < n && i < f.Filas().size(); ++i) r.push_back(f.Filas()[i].Alto);
  return r;
}
// Index of the first row with that field id, or -1. Callers check the result before the cast to
// size_t, which would turn -1 into a huge index.
int Fila_De(const TFrame_Propiedades& f, int id) {
  for (size_t i = 0; i < f.Filas().size(); ++i)
    if (f.Filas()[i].Id == id) return int(i);
  return -1;
}

// Fixture that catches the files the frame asks to open: the opener hook appends each path to
// abiertos and reports success, so a test can compare the paths and no browser starts.
class Propiedades : public datos_test::Entorno {
 protected:
  void SetUp() override {
    datos_test::Entorno::SetUp();
    // The hook is set through a static function and the lambda holds this, so it must not outlive
    // the fixture; TearDown removes it.
    TFrame_Propiedades::Pon_Abridor([this](const std::string& s) {
      abiertos.push_back(s);
      return true;
    });
  }
  void TearDown() override {
    TFrame_Propiedades::Pon_Abridor(nullptr);
    // Reset for every test, though only the navigator test installs a question handler; an early
    // ASSERT exit there still ends up here.
    Pon_Pregunta_Texto(nullptr);
    datos_test::Entorno::TearDown();
  }
  std::vector<std::string> abiertos;
};

TEST(Alturas, FieldHeightsFollowTheTable) {
  const struct {
    int id, alto;
  } casos[] = {{113, 80},  {837, 200}, {2202, 200}, {2203, 200}, {1109, 30}, {1110, 30}, {2305, 40}, {2306, 40},
               {2403, 130}, {903, 40},  {703, 32},   {149, 32},   {701, 18},  {707, 18},  {100, 18}};
  for (const auto& c : casos) EXPECT_EQ(Alto_Defecto_Campo(c.id), c.alto) << c.id;
  EXPECT_EQ(Tipo_Magnitud_Campo(703), MAGNITUD_IMAGEN);
}

TEST_F(Propiedades, RowsOfAWaypointATrackAndAnElementWithoutFields) {
  TBaliza* b = Baliza("Cim");
  auto* t = new TVolGPS(nullptr);
  visor.Vuelos.Anyade_Track(t, -1);
  auto* vacio = new Baliza_Campos(lista);
  Baliza("", 0, vacio);
  auto* plano = new Baliza_Campos(lista);
  plano->campos = {{701, false, {}}, {707, false, {}}};
  Baliza("Plano", 0, plano);
  auto* agrupado = new Baliza_Campos(lista);
  // The group has an id made at run time by Registra_Campo, and the second argument, "Group", is
  // the caption the expected rows show.
  agrupado->campos = {{701, false, {}}, {Registra_Campo("Test:Group", "Group", 0), true, {718, 719}}, {707, false, {}}};
  Baliza("Agrupado", 0, agrupado);

  struct Caso {
    const char* nombre;
    TElementoGPS* elem;
    std::vector<std::string> filas;
    std::vector<int> altos;
  };
  // The captions carry the layout. Without groups there is no indent ("Name"); with at least one
  // group, plain fields get four spaces and sub-fields eight, and the group itself starts with
  // "[+] " when open or "[*] " when closed. The sub-rows of a closed group stay in Filas with
  // height 0, so row indices do not move when a group folds.
  const Caso casos[] = {
      {"waypoint", b,
       {"    Name", "    Description", "    Link", "[*] View", "        Show name", "        Show description",
        "        Show altitude", "        Show symbol", "        View URL", "    Font", "    Icon"},
       {18, 18, 18, 18, 0, 0, 0, 0, 0, 18, 32}},
      {"track", t,
       {"[+] Track data", "        File name", "        Name (pilot)", "        Passenger", "        Take-off site",
        "        Comment", "        Category", "[*] Time", "        Date"},
       {18, 18, 18, 18, 18, 80, 18, 18, 0}},
      {"no groups", plano, {"Name", "Altitude"}, {18, 18}},
      {"one group", agrupado, {"    Name", "[*] Group", "        Show name", "        Show description", "    Altitude"},
       {18, 18, 0, 0, 18}},
  };
  // Each case gets a fresh frame. The comparison covers as many rows as the case lists, so a
  // waypoint or track may have more rows after them.
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    TFrame_Propiedades f;
    f.Muestra_Elemento(c.elem, &visor);
    EXPECT_EQ(Nombres(f, c.filas.size()), c.filas);
    EXPECT_EQ(Altos(f, c.altos.size()), c.altos);
    EXPECT_FALSE(f.StringGridProps->isHidden());
  }
  // No fields: the table is hidden and keeps one row.
  TFrame_Propiedades f;
  f.Muestra_Elemento(vacio, &visor);
  EXPECT_TRUE(f.Filas().empty());
  EXPECT_TRUE(f.StringGridProps->isHidden());
  EXPECT_EQ(f.StringGridProps->model()->rowCount(), 1);
  // The name panel falls back to the file name.
  EXPECT_EQ(f.LabelNom->text().toStdString(), "");
  // Only the last part of the path is expected in the label. The field is changed directly on the
  // element, so the frame learns of it through Refresca.
  vacio->Fichero.Asigna("/data/sin nombre.wpt");
  f.Refresca();
  EXPECT_EQ(f.LabelNom->text().toStdString(), "sin nombre.wpt");
}

// A database key is a row only when the waypoint has one: no empty
// internal name among the captions.
TEST_F(Propiedades, TheDatabaseKeyIsARowOnlyWhenItHoldsOne) {
  TBaliza* b = Baliza("Cim");
  for (const char* clave : {"", "K-17"}) {
    SCOPED_TRACE(clave);
    b->Id_Base_Datos = clave;
    TFrame_Propiedades f;
    f.Muestra_Elemento(b, &visor);
    // Registered by the waypoint's field list.
    const int id = Id_Campo_Registrado("Wpt:databaseid");
    ASSERT_GT(id, 0);
    const int fila = Fila_De(f, id);
    // The row exists exactly when the key is not empty: *clave is the terminating zero for "" and
    // 'K' for "K-17".
    EXPECT_EQ(fila >= 0, *clave != 0);
    if (fila >= 0) EXPECT_EQ(std::string(f.Filas()[size_t(fila)].Valor.Texto()), clave);
    // Counts captions that contain the internal name: none without a key, and a single one with
    // it, so the name cannot turn up on a second row.
    int con_nombre = 0;
    for (const TFilaPropiedad& r : f.Filas())
      if (std::string(r.Nombre.Texto()).find("databaseid") != std::string::npos) ++con_nombre;
    EXPECT_EQ(con_nombre, *clave ? 1 : 0);
  }
}

// The grid's width: 300 for short captions, else wide enough for every
// caption and one-line value, measured in the table's font; the name column
// holds the widest caption.
TEST_F(Propiedades, PreferredWidthHoldsTheCaptionsAndValues) {
  auto* corto = new Baliza_Campos(lista);
  // One field with a one-character value needs far less than the minimum, so the width stays at
  // 300.
  corto->campos = {{707, false, {}}};
  corto->valores[707] = "5";
  Baliza("Corto", 0, corto);
  TBaliza* b = Baliza("Cim");
  // A position gives row 705 a long text, which pushes the preferred width past the minimum.
  b->Coord = TPuntoCoord(2.5, 41.25, 100);
  TFrame_Propiedades f;
  f.Muestra_Elemento(corto, &visor);
  EXPECT_EQ(f.Ancho_Preferido(), 300);
  f.Muestra_Elemento(b, &visor);
  const QFontMetrics fm(f.StringGridProps->font());
  // The widest caption is taken over all rows, those in closed groups included, while valores is
  // the width of the position text alone. The checks below ask for 4 pixels beyond the measured
  // text.
  int nombres = 0, valores = 0;
  for (const TFilaPropiedad& r : f.Filas()) {
    nombres = std::max(nombres, fm.horizontalAdvance(QString::fromUtf8(r.Nombre.Texto())));
    if (r.Id == 705) valores = fm.horizontalAdvance(QString::fromUtf8(r.Valor.Texto()));
  }
  ASSERT_GT(valores, 0) << "the position has a text";
  EXPECT_GE(f.StringGridProps->columnWidth(0), nombres + 4);
  EXPECT_GE(f.Ancho_Nombres(), nombres + 4);
  EXPECT_GE(f.Ancho_Valores(), valores + 4);
  EXPECT_GE(f.Ancho_Preferido(), f.Ancho_Nombres() + f.Ancho_Valores());
  EXPECT_GT(f.Ancho_Preferido(), 300);
}

// The open or closed state is kept in Campos_Expandibles, outside the frame, which is why it
// carries over to another track. Pulsa_Nombre takes the row and the x of the press: 9 falls on the
// box and toggles the group, 30 does not.
TEST_F(Propiedades, ATrackDataGroupClosedStaysClosedForTheNextTrack) {
  auto* t1 = new TVolGPS(nullptr);
  auto* t2 = new TVolGPS(nullptr);
  visor.Vuelos.Anyade_Track(t1, -1);
  visor.Vuelos.Anyade_Track(t2, -1);
  TFrame_Propiedades f;
  f.Muestra_Elemento(t1, &visor);
  ASSERT_EQ(Nombres(f, 1), std::vector<std::string>{"[+] Track data"});
  f.Pulsa_Nombre(0, 30);  // right of the box: nothing opens or closes
  EXPECT_EQ(f.Filas()[1].Alto, 18);
  f.Pulsa_Nombre(0, 9);
  EXPECT_EQ(Nombres(f, 1), std::vector<std::string>{"[*] Track data"});
  EXPECT_EQ(Altos(f, 3), (std::vector<int>{18, 0, 0}));
  f.Cambia_Elemento(t2);
  EXPECT_EQ(Nombres(f, 1), std::vector<std::string>{"[*] Track data"});
  EXPECT_EQ(Altos(f, 3), (std::vector<int>{18, 0, 0}));
  // Opening it again opens it for every grid; a hidden row pressed shows itself.
  f.Pulsa_Nombre(0, 9);
  EXPECT_EQ(Altos(f, 3), (std::vector<int>{18, 18, 18}));
  // Field 109 is the Date row, the first one under the Time group, so the group's own row is the
  // one just before it. The check for a result above 0 keeps tiempo - 1 a valid index.
  const int tiempo = Fila_De(f, 109);
  ASSERT_GT(tiempo, 0);
  EXPECT_EQ(f.Filas()[size_t(tiempo)].Alto, 0);
  f.Pulsa_Nombre(tiempo, 40);
  EXPECT_EQ(f.Filas()[size_t(tiempo)].Alto, 18);
  EXPECT_EQ(f.Filas()[size_t(tiempo - 1)].Nombre, "[+] Time");
  // The press left Time open in the shared set. It is taken out so that later tests find the group
  // closed, as the track case of the rows test expects; Track data was already opened again above.
  Campos_Expandibles().Quita(Id_Campo_Registrado("Trk:Time"));
}

TEST_F(Propiedades, AnAltitudeInFeetIsStoredInMetresWithOneUndoStep) {
  const int ed50 = test::Indice("European 1950");
  ASSERT_GE(ed50, 0);
  // With a datum other than the default in force, the altitude must still go in and come back
  // unchanged but for its unit.
  config->Datum.Set_Valor(ed50);
  // 4 is the setting for feet, which the next check confirms through the unit name.
  config->Unidad_Alturas.Set_Valor(4);
  ASSERT_STREQ(Unidades.Nombre_Unidad_Usuario(MAGNITUD_ALTITUD), "ft");
  TBaliza* b = Baliza("Cim");
  TFrame_Propiedades f;
  f.Muestra_Elemento(b, &visor);
  const int fila = Fila_De(f, 707);
  ASSERT_GE(fila, 0);
  // The waypoint is at 100 m: 100 / 0.3048 = 328.08, shown without decimals.
  EXPECT_EQ(f.Filas()[size_t(fila)].Valor, "328 ft");

  TValCampo v;
  v.Texto = "1000";
  // The value carries both the text and the number typed, still in the user's unit. The frame
  // converts it on the way in: 1000 ft x 0.3048 = 304.8 m.
  v.Pon_Valor(1000);
  EXPECT_TRUE(f.Asigna_Valor(707, v));
  EXPECT_FLOAT_EQ(b->Coord.Altitud, 304.8f);
  EXPECT_EQ(visor.Undo_Elementos.Num_Pasos(), 1);
  // The same text again is no change and records nothing.
  v.Texto = "1000";
  EXPECT_TRUE(f.Asigna_Valor(707, v));
  EXPECT_EQ(visor.Undo_Elementos.Num_Pasos(), 1);
  EXPECT_TRUE(visor.Undo_Elementos.Deshace());
  EXPECT_FLOAT_EQ(b->Coord.Altitud, 100.f);
  EXPECT_TRUE(guion.guion->Cajas.empty());
  // Puts both settings back to 0, so feet and the other datum do not reach code that runs later.
  config->Unidad_Alturas.Set_Valor(0);
  config->Datum.Set_Valor(0);
}

TEST_F(Propiedades, AnElementThatRefusesShowsItsErrorInABox) {
  auto* e = new Baliza_Campos(lista);
  e->campos = {{701, false, {}}};
  e->valores[701] = "antes";
  e->error = "Names are limited to 6 letters";
  Baliza("x", 0, e);
  TFrame_Propiedades f;
  f.Muestra_Elemento(e, &visor);
  TValCampo v;
  v.Texto = "mucho mas largo";
  EXPECT_FALSE(f.Asigna_Valor(701, v));
  ASSERT_EQ(guion.guion->Cajas.size(), 1u);
  EXPECT_EQ(guion.guion->Cajas[0].Texto, "Names are limited to 6 letters");
  EXPECT_EQ(guion.guion->Cajas[0].Caption, Idioma_DorodEDE.Texto(1));
  // Masked because the box may have other flags set besides the icon.
  EXPECT_EQ(guion.guion->Cajas[0].Flags & plat::MB_ICONERROR, unsigned(plat::MB_ICONERROR));
  EXPECT_EQ(e->valores[701], "antes");
  // An element without a text refuses silently.
  e->error.clear();
  // With its error text cleared the element takes the value, so the write succeeds and the count
  // of boxes stays at one.
  EXPECT_TRUE(f.Asigna_Valor(701, v));
  EXPECT_EQ(guion.guion->Cajas.size(), 1u);
}

TEST_F(Propiedades, ARefusedEditLeavesNothingToUndo) {
  auto* e = new Baliza_Campos(lista);
  e->campos = {{701, false, {}}};
  e->valores[701] = "antes";
  Baliza("x", 0, e);
  TFrame_Propiedades f;
  f.Muestra_Elemento(e, &visor);
  // One attempted edit: error decides whether the element takes it, and pasos is the total of undo
  // steps expected afterwards, not the increase.
  struct Paso {
    const char* texto;
    const char* error;
    bool tomado;
    int pasos;
  };
  // Refusals come before, between and after the accepted edits, so a step recorded by mistake
  // would show at once: the total goes 0, 1, 1, 2, 2.
  for (const Paso& p : {Paso{"largo de mas", "Too long", false, 0}, Paso{"medio", "", true, 1},
                        Paso{"otro largo", "Too long", false, 1}, Paso{"mas", "", true, 2},
                        Paso{"y otro largo", "Too long", false, 2}}) {
    SCOPED_TRACE(p.texto);
    e->error = p.error;
    TValCampo v;
    v.Texto = p.texto;
    EXPECT_EQ(f.Asigna_Valor(701, v), p.tomado);
    EXPECT_EQ(visor.Undo_Elementos.Num_Pasos(), p.pasos);
  }
  // Each undo restores a value the element really had, newest first.
  e->error.clear();
  EXPECT_EQ(e->valores[701], "mas");
  EXPECT_TRUE(visor.Undo_Elementos.Deshace());
  EXPECT_EQ(e->valores[701], "medio");
  EXPECT_TRUE(visor.Undo_Elementos.Deshace());
  EXPECT_EQ(e->valores[701], "antes");
  // Two edits were accepted, so the third undo finds nothing, which shows that the three refusals
  // left no step behind.
  EXPECT_FALSE(visor.Undo_Elementos.Deshace());
}

// The answer the next question gets; null plays the user who cancels.
const char* g_pregunta = nullptr;
std::string g_mensaje;
// Replaces the text dialog: keeps the prompt in g_mensaje for the test to read, then either
// cancels without touching texto or fills it from g_pregunta.
bool Responde(const char* mensaje, const char*, DString& texto) {
  g_mensaje = mensaje;
  if (!g_pregunta) return false;
  texto = g_pregunta;
  return true;
}

TEST_F(Propiedades, TheNavigatorStepsThroughTheSiblingsAndTakesATypedNumber) {
  std::vector<TBaliza*> b;
  for (int i = 0; i < 10; ++i) b.push_back(Baliza(DString().Formatea("W%d", i).Texto(), i * 100));
  TFrame_Propiedades f;
  f.Muestra_Elemento(b[2], &visor);
  EXPECT_FALSE(f.PanelNav->isHidden());
  // The label counts from 1, so b[2] is shown as 3/10, while the prompt for a typed number counts
  // from 0.
  EXPECT_EQ(f.LabelNav->text().toStdString(), "3/10");
  EXPECT_TRUE(f.BotIzq->isEnabled());
  EXPECT_TRUE(f.BotDer->isEnabled());
  f.BotIzqClick();
  f.BotIzqClick();
  EXPECT_EQ(f.Elemento(), b[0]);
  EXPECT_EQ(f.LabelNav->text().toStdString(), "1/10");
  EXPECT_FALSE(f.BotIzq->isEnabled());
  // The handler is called directly, which bypasses the disabled button, so it must stop at the
  // first sibling by itself. BotDerClick is tried the same way at the last one.
  f.BotIzqClick();
  EXPECT_EQ(f.Elemento(), b[0]);
  EXPECT_EQ(f.LabelNom->text().toStdString(), "W0");

  Pon_Pregunta_Texto(Responde);
  g_pregunta = "9";
  f.PanelNavClick();
  EXPECT_EQ(g_mensaje, "Itroduce element #, (from 0 to 9)");
  EXPECT_EQ(f.Elemento(), b[9]);
  EXPECT_EQ(f.LabelNav->text().toStdString(), "10/10");
  EXPECT_FALSE(f.BotDer->isEnabled());
  f.BotDerClick();
  EXPECT_EQ(f.Elemento(), b[9]);
  // One past the last index, a negative one and a text that is no number: each leaves the current
  // element where it is.
  for (const char* fuera : {"10", "-1", "x"}) {
    g_pregunta = fuera;
    f.PanelNavClick();
    EXPECT_EQ(f.Elemento(), b[9]) << fuera;
  }
  // The variable outlives the test and TearDown removes only the handler, so the answer is cleared
  // here.
  g_pregunta = nullptr;

  // A parent of 10000 children that cannot give the index hides the navigator.
  TBaliza suelta(nullptr);
  int indice = 0, cuenta = 0;
  for (int n : {9999, 10000}) {
    Padre_Grande padre(n);
    padre.hijo = &suelta;
    suelta.Asigna_Padre(&padre);
    // Only a parent of more than one listed child tells the place: one here.
    EXPECT_FALSE(Posicion_Hermano(suelta, indice, cuenta)) << n;
    // The parent dies at the end of this turn, so the waypoint is detached first and keeps no
    // pointer to it.
    suelta.Asigna_Padre(nullptr);
  }
}

TEST_F(Propiedades, AWaypointDeletedUnderTheFrameIsNeverReadAgain) {
  TBaliza* b = Baliza("Efimero");
  // A second waypoint keeps the list from becoming empty, so the navigator would still have
  // somewhere to go if the frame held on to its place.
  Baliza("Otro", 100);
  TFrame_Propiedades f;
  f.resize(300, 400);
  f.Muestra_Elemento(b, &visor);
  f.show();
  ASSERT_EQ(f.Elemento(), b);
  lista->Borra_Elem(0);  // deleted: any later access is a use after free
  // grab forces a paint, and painting is where a stale element would be read. Elemento() must be
  // null after that without any call to Refresca.
  f.grab();
  EXPECT_EQ(f.Elemento(), nullptr);
  f.Refresca();
  EXPECT_TRUE(f.Filas().empty());
  f.grab();
  // The remaining entry points are called with no element: navigation, question, paste and copy
  // have to do nothing, and a write has to return false.
  f.BotDerClick();
  f.PanelNavClick();
  f.MenuPasteClick();
  f.MenuCopyClick();
  TValCampo v;
  v.Texto = "x";
  EXPECT_FALSE(f.Asigna_Valor(701, v));
  EXPECT_EQ(f.Valida_Modal(), 0);
}

TEST_F(Propiedades, CopyAndPasteOfNamesPositionsAndNumbers) {
  TBaliza* b = Baliza("Cim");
  TFrame_Propiedades f;
  f.Muestra_Elemento(b, &visor);
  // Copy and paste act on the current row, so each part of this test first selects the row of its
  // field.
  f.Pon_Fila_Actual(Fila_De(f, 701));
  f.MenuCopyClick();
  EXPECT_EQ(memoria.datos[portapapeles::kFormato_Texto], "Cim");
  f.Prepara_Menu();
  EXPECT_TRUE(f.MenuPaste->isVisible());
  EXPECT_TRUE(f.MenuPaste->isEnabled());

  memoria.Pon(portapapeles::kFormato_Texto, "Pica d'Estats");
  f.MenuPasteClick();
  EXPECT_EQ(b->Nombre_Baliza, "Pica d'Estats");
  EXPECT_EQ(f.LabelNom->text().toStdString(), "Pica d'Estats");
  EXPECT_EQ(visor.Undo_Elementos.Num_Pasos(), 1);

  // A position in degrees; the altitude stays.
  f.Pon_Fila_Actual(Fila_De(f, 705));
  // The two escaped bytes are the UTF-8 form of the degree-like sign º. 42º 30' is 42.5 and 1º 15'
  // is 1.25. The space after \xBA also ends the escape, since hexadecimal digits right behind it
  // would be taken as part of it.
  memoria.Pon(portapapeles::kFormato_Texto, "N 42\xC2\xBA 30' E 1\xC2\xBA 15'");
  f.MenuPasteClick();
  EXPECT_NEAR(b->Coord.Latitud, 42.5, 1e-9);
  EXPECT_NEAR(b->Coord.Longitud, 1.25, 1e-9);
  EXPECT_FLOAT_EQ(b->Coord.Altitud, 100.f);
  // A text that is no position, and a latitude of 95 degrees, beyond the limit of 90. Both leave
  // the earlier position in place.
  for (const char* malo : {"not a place", "N 95\xC2\xBA E 1\xC2\xBA"}) {
    memoria.Pon(portapapeles::kFormato_Texto, malo);
    f.MenuPasteClick();
    EXPECT_NEAR(b->Coord.Latitud, 42.5, 1e-9) << malo;
  }
  // What the grid copies pastes back to the same place.
  f.MenuCopyClick();
  TBaliza* otra = Baliza("Otra", 500);
  f.Muestra_Elemento(otra, &visor);
  f.Pon_Fila_Actual(Fila_De(f, 705));
  f.MenuPasteClick();
  // The tolerance is wider than for the typed position because the value has been through the
  // grid's text, which holds fewer digits than a double.
  EXPECT_NEAR(otra->Coord.Latitud, 42.5, 1e-5);
  EXPECT_NEAR(otra->Coord.Longitud, 1.25, 1e-5);
  f.Muestra_Elemento(b, &visor);

  // A number with its unit name reads; a text without a number is refused.
  f.Pon_Fila_Actual(Fila_De(f, 707));
  memoria.Pon(portapapeles::kFormato_Texto, "250 m");
  f.MenuPasteClick();
  EXPECT_FLOAT_EQ(b->Coord.Altitud, 250.f);
  memoria.Pon(portapapeles::kFormato_Texto, "high");
  f.MenuPasteClick();
  EXPECT_FLOAT_EQ(b->Coord.Altitud, 250.f);
  // The only box so far belongs to "high", so the two bad positions above were refused without
  // one.
  ASSERT_EQ(guion.guion->Cajas.size(), 1u);
  EXPECT_EQ(guion.guion->Cajas[0].Caption, Idioma_DorodEDE.Texto(1));
  // Over 10000 characters, the rest is not read.
  f.Pon_Fila_Actual(Fila_De(f, 702));
  memoria.Pon(portapapeles::kFormato_Texto, std::string(12000, 'd'));
  f.MenuPasteClick();
  EXPECT_EQ(b->Descripcion.Longitud(), 10000);
}

TEST_F(Propiedades, TheWebPageIsTheTablePageWithEscapedTexts) {
  TBaliza* b = Baliza("A<B & \"C\"");
  // Unescaped, this text would close its cell and start another row, which would spoil both the
  // row count and the cells checked below.
  b->Descripcion = "x</td></tr><tr><td>y";
  test::Temp_Dir dir;
  const std::string fichero = dir.File("props.html");
  // Prepares the answer of the save dialog: the path that the export will receive.
  guion.guion->Confirma(fichero, -1);
  TFrame_Propiedades f;
  f.Muestra_Elemento(b, &visor);
  f.MenuExportWEBClick();
  ASSERT_EQ(abiertos, std::vector<std::string>{fichero});
  // The table page "Properties": two columns of weight 50 with empty
  // headings, one row per field (sub-fields indented), texts escaped.
  const test::Pagina_Tabla p = test::Lee_Pagina_Tabla(test::Read_File(fichero));
  ASSERT_EQ(p.fallo, "");
  EXPECT_EQ(p.titulo, "Properties");
  EXPECT_EQ(p.anchos, (std::vector<int>{50, 50}));
  ASSERT_FALSE(p.filas.empty());
  EXPECT_EQ(p.filas[0], (std::vector<std::string>{"", ""}));
  TCampos campos;
  b->Retorna_Lista_Campos(campos);
  // The expected number of rows comes from the element's own field list: one per field plus one
  // per sub-field, and the heading makes the extra 1 in the comparison.
  size_t n = 0;
  for (int i = 0; i < campos.Num_Elems(); ++i)
    n += 1 + size_t(campos.Elem(i).Subcampos ? campos.Elem(i).Subcampos->Num_Elems() : 0);
  EXPECT_EQ(p.filas.size(), n + 1);
  // First row whose caption matches exactly, or an empty vector, which then fails the comparison
  // in the caller.
  auto fila = [&](const std::string& nombre) {
    for (const auto& f : p.filas)
      if (!f.empty() && f[0] == nombre) return f;
    return std::vector<std::string>{};
  };
  EXPECT_EQ(fila("Name"), (std::vector<std::string>{"Name", "A&lt;B &amp; &quot;C&quot;"}));
  EXPECT_EQ(fila("&nbsp;&nbsp;&nbsp;&nbsp;Show name").size(), 2u);
  for (const auto& f : p.filas)
    if (f.size() == 2 && f[1].find("&lt;/td&gt;") != std::string::npos)
      EXPECT_EQ(test::Desescapa_Html(f[1]), "x</td></tr><tr><td>y");
  // Looks for a value cell with a raw '<' that is not a picture. rfind with position 0 can match
  // only at the start, so it works as a starts-with test.
  EXPECT_EQ(p.filas.end(), std::find_if(p.filas.begin(), p.filas.end(), [](const auto& f) {
              return f.size() == 2 && f[1].find('<') != std::string::npos &&
                     f[1].rfind("<img border=\"0\" src=\"", 0) != 0;
            })) << "no markup but pictures";
  EXPECT_EQ(Etiqueta_Imagen("/s/a&b.bmp"), "<img border=\"0\" src=\"/s/a&amp;b.bmp\" width=\"32\" height=\"32\">");
}

TEST_F(Propiedades, SpecialCellsAreDrawnByTheirField) {
  ASSERT_EQ(Tipo_Magnitud_Campo(708), MAGNITUD_COLOR);
  struct Caso {
    int id;
    std::string texto;
    int x;  // from the cell's left edge; negative: from its right edge
    // Field 708 keeps red in the low byte and blue in the third: 255 is pure red, 16711680
    // (0xFF0000) pure blue, and 0x0FEFFFFF gives red FF, green FF, blue EF. For the fraction, 0.5
    // x 255 = 127.5, cut to 127.
    QRgb color;
  } casos[] = {
      // Colours, unless special texts or system colours (the background then).
      {708, "255", -4, qRgb(255, 0, 0)},
      {708, "16711680", -4, qRgb(0, 0, 255)},
      {708, "267386879", -4, qRgb(255, 255, 0xEF)},  // 0x0FEFFFFF: the last plain colour
      {708, "268435456", -4, qRgb(255, 255, 255)},   // above it: the background
      {708, Idioma_DorodEDE.Texto(54), -4, qRgb(255, 255, 255)},
      {708, Idioma_Mapas.Texto(164), -4, qRgb(255, 255, 255)},
      {708, Idioma_DorodEDE.Texto(163), -4, qRgb(255, 255, 255)},
      // A fraction: the grey of its value.
      {2306, "0.5", -4, qRgb(127, 127, 127)},
      {1109, "1", -4, qRgb(255, 255, 255)},
      // A fill style: a black sample square at the left, none for Mapas 164.
      {2305, "Solid", 12, qRgb(0, 0, 0)},
      {2305, Idioma_Mapas.Texto(164), 12, qRgb(255, 255, 255)},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::to_string(c.id) + " " + c.texto);
    auto* e = new Baliza_Campos(lista);
    e->campos = {{c.id, false, {}}};
    e->valores[c.id] = c.texto;
    Baliza("c", 0, e);
    TFrame_Propiedades f;
    f.resize(300, 200);
    f.Muestra_Elemento(e, &visor);
    f.show();
    // Column 1 is the value column. visualRect answers in viewport coordinates and the viewport is
    // what is grabbed, so the rectangle can index the image directly.
    const QRect r = f.StringGridProps->visualRect(f.StringGridProps->model()->index(0, 1));
    const QImage im = f.StringGridProps->viewport()->grab().toImage();
    EXPECT_EQ(im.pixel(c.x < 0 ? r.right() + c.x : r.left() + c.x, r.center().y()), c.color);
  }
}

TEST_F(Propiedades, TheEditMarkerShowsOnEditableRowsAndKeysOpenNothingOnYesNo) {
  // The shipped marker, from the program folder's symbols, read as the program reads it.
  Registra_Lectores_Imagen();
  // The marker file is in place and the image readers are registered before the frame is created,
  // so the frame can load it whenever it first needs it.
  const std::string carpeta = plat::Program_Folder() + "/symbols/internal";
  std::filesystem::create_directories(carpeta);
  test::Write_File(carpeta + "/modif.bmp",
                   test::Read_File(std::string(SENDERIX_SOURCE_DIR) + "/data/symbols/internal/modif.bmp"));
  auto* e = new Baliza_Campos(lista);
  e->campos = {{701, false, {}}, {718, false, {}}};
  e->editable = true;
  Baliza("m", 0, e);
  TFrame_Propiedades f;
  f.resize(300, 200);
  f.Muestra_Elemento(e, &visor);
  f.show();
  ASSERT_NE(f.Marca_Edicion(), nullptr);
  const QRect r = f.StringGridProps->visualRect(f.StringGridProps->model()->index(0, 1));
  // Counts pixels of the marker's blue in the last 17 columns of the first value cell; each
  // comparison adds 0 or 1. It grabs again on each call, so it sees the current state.
  auto marcados = [&] {
    const QImage im = f.StringGridProps->viewport()->grab().toImage();
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.right() - 16; x <= r.right(); ++x) n += im.pixel(x, y) == qRgb(0, 0, 160);
    return n;
  };
  EXPECT_GT(marcados(), 4);
  // Changed on the element without telling the frame: editability has to be asked again at each
  // paint for the marker to disappear.
  e->editable = false;
  f.StringGridProps->viewport()->update();
  EXPECT_EQ(marcados(), 0);
  ASSERT_EQ(Tipo_Magnitud_Campo(718), MAGNITUD_SI_NO);
  // Row 1 is the yes/no field 718. The key must be reported as not taken, and neither the text box
  // nor the drop-down may appear.
  f.Pon_Fila_Actual(1);
  EXPECT_FALSE(f.Tecla('5'));
  EXPECT_TRUE(f.EditProp->isHidden());
  EXPECT_TRUE(f.ComboBoxText->isHidden());
}

TEST_F(Propiedades, FrameHostQuestionsAndValidation) {
  TBaliza* b = Baliza("v");
  TFrame_Propiedades f;
  f.Muestra_Elemento(b, &visor);
  EXPECT_GE(f.Ancho_Preferido(), 300);
  EXPECT_EQ(f.Alto_Preferido(), 0);
  EXPECT_EQ(f.Valida_Modal(), 0);
  int cambios = 0;
  f.OnCambio = [&] { ++cambios; };
  f.Refresca();
  // At least one call: how many notifications a refresh sends is left open.
  EXPECT_GE(cambios, 1);
}

}  // namespace
