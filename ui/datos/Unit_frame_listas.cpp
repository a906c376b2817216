/*
 * Lists the children of one set of the document (waypoints, charts, tracks, routes or reliefs) in
 * a table, with a column of command buttons and a context menu that depend on the set's type.
 * Muestra stores the set and its type, then builds columns, rows, buttons and title from them. The
 * set is kept as address and id and is looked up again below the viewer through Cjto, since it may
 * be closed at any time. Selection changes go to the viewer by Sincroniza_Seleccion, and buttons
 * and menu entries meet in Ejecuta, which offers a command to the viewer's multiple selection,
 * then handles it here or passes it to OnComanda.
 */
#include "Unit_frame_listas.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QTableView>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <memory>

#include "Baliza.h"
#include "Balizas.h"
#include "Campos.h"
#include "Config_gps.h"
#include "Conversiones.h"
#include "Elemento_gps.h"
#include "Elemento_io.h"
#include "Idioma_gps.h"
#include "Plat_dialogs.h"
#include "Unit_form_seleccion_campos.h"
#include "Unit_frame_lista_elementos.h"
#include "Unit_frame_lista_mapas.h"
#include "Vector_comandas.h"
#include "Version_programa.h"
#include "Visor_senderix.h"
#include "Vol_gps.h"

namespace {

// The element still held below the document root with that id (by address
// first: a set closed meanwhile is never read).
TElementoGPS* Busca_Cjto(TElementoGPS* raiz, TElementoGPS* e, uint64_t id, int profundidad = 0) {
  // Depth 0 is the root, so the search reaches three levels below it and then stops.
  if (!raiz || profundidad > 3) return nullptr;
  // The address matches a live element here, so reading its id is possible. A different id means
  // another element now sits at the old address, and the result is null.
  if (raiz == e) return raiz->Id_Elemento() == id ? raiz : nullptr;
  VectorP<TElementoGPS> hijos(10, 10, false);
  raiz->Lista_Hijos(hijos);
  for (int i = hijos.Primer_Indice(); i < hijos.Primer_Indice() + hijos.Num_Elems(); ++i)
    if (TElementoGPS* r = hijos.Existe(i) ? Busca_Cjto(&hijos.Elem(i), e, id, profundidad + 1) : nullptr) return r;
  return nullptr;
}

// Turns a menu caption into plain text: a single ampersand, the shortcut mark, is dropped and a
// double one becomes one. "&Open" gives "Open" and "R&&D" gives "R&D". Null gives an empty string.
std::string Sin_Ampersand(const char* t) {
  std::string s = t ? t : "";
  std::string r;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '&' && i + 1 < s.size() && s[i + 1] == '&') {
      r += '&';
      ++i;
    } else if (s[i] != '&') {
      r += s[i];
    }
  }
  return r;
}

}  // namespace

TFrame_Listas::TFrame_Listas(QWidget* padre, TVisor_Senderix* visor) : QWidget(padre), visor_(visor) {
  setObjectName("Frame_Listas");
  setProperty("clase_frame", "TFrame_Listas");
  auto* caja = new QVBoxLayout(this);
  caja->setContentsMargins(0, 0, 0, 0);
  caja->setSpacing(0);
  Panel1 = new QLabel(this);
  Panel1->setObjectName("Panel1");
  Panel1->setFixedHeight(21);
  Panel1->setAlignment(Qt::AlignCenter);
  caja->addWidget(Panel1);
  Panel2 = new QWidget(this);
  Panel2->setObjectName("Panel2");
  Panel2->setAutoFillBackground(true);
  QPalette blanco = Panel2->palette();
  blanco.setColor(QPalette::Window, Qt::white);
  Panel2->setPalette(blanco);
  auto* fila = new QHBoxLayout(Panel2);
  fila->setContentsMargins(0, 0, 0, 0);
  fila->setSpacing(0);
  Frame_Lista_Mapas = new TFrame_Lista_Mapas(Panel2);
  Frame_Lista_Mapas->setObjectName("Frame_Lista_Mapas");
  Frame_Lista_ElemMapas = Frame_Lista_Mapas->Frame_Lista_ElemMapas;
  fila->addWidget(Frame_Lista_Mapas, 1);
  PanelBots = new QWidget(Panel2);
  PanelBots->setObjectName("PanelBots");
  PanelBots->setFixedWidth(Ancho_Botones);
  fila->addWidget(PanelBots);
  caja->addWidget(Panel2, 1);
  StatusBarListas = new QLabel(this);
  StatusBarListas->setObjectName("StatusBarListas");
  caja->addWidget(StatusBarListas);
  PopupMenuNew = new QMenu(this);
  PopupMenuNew->setObjectName("PopupMenuNew");

  QTableView* t = Tabla();
  // With the default policy the viewport receives the context menu event itself, and eventFilter
  // catches it there to open the menu.
  t->setContextMenuPolicy(Qt::DefaultContextMenu);
  t->viewport()->installEventFilter(this);
  installEventFilter(this);
  Frame_Lista_ElemMapas->OnClick = [this] { Sincroniza_Seleccion(); };
  // These connections belong to the selection model the table has now. Giving the table another
  // model would create a new selection model without them.
  connect(t->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
    if (OnRepintado) OnRepintado();
  });
  connect(t->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { Sincroniza_Seleccion(); });
  OnEligeCampos = [](const TCampos& ofrecidos, TCampos& elegidos) {
    return Selecciona_Campos(ofrecidos, elegidos);
  };
  OnAyuda = [](int tema) { Muestra_Ayuda_Contexto(0, tema); };
  OnPreguntaGuardar = [](TElementoGPS& e) { return TElementoIO::Global().Pregunta_Guardar_Si_Modificado(e, true); };
}

// The table's signals end before the viewer may have gone.
TFrame_Listas::~TFrame_Listas() {
  Tabla()->disconnect(this);
  if (Tabla()->selectionModel()) Tabla()->selectionModel()->disconnect(this);
  // The callback holds this, and the child table is destroyed only after this destructor has run,
  // so it must not be left able to call back.
  Frame_Lista_ElemMapas->OnClick = nullptr;
}

QTableView* TFrame_Listas::Tabla() const { return Frame_Lista_ElemMapas->StringGrid; }

// The stored address is only compared, not read, until the search finds it in the document.
// Callers must take null as a closed set, and ask again after a modal dialog.
TElementoGPS* TFrame_Listas::Cjto() const {
  if (!cjto_ || !visor_) return nullptr;
  return Busca_Cjto(visor_, cjto_, id_cjto_);
}

// Pon_Botones places these command ids from top to bottom in this order. Every list ends with
// 1509, which Ejecuta answers with the help topic from Tema_Ayuda.
std::vector<int> TFrame_Listas::Botones_Tipo(int tipo) {
  switch (tipo) {
    case TIPO_ELEM_BALIZAS: return {408, 404, 406, 407, 410, 412, 416, 417, 505, 1509};
    case TIPO_ELEM_CJTO_CHARTS: return {301, 353, 354, 355, 360, 1509};
    case TIPO_ELEM_VEC_VUELOS: return {701, 751, 750, 755, 786, 123, 1509};
    case TIPO_ELEM_VEC_RUTAS: return {803, 850, 801, 852, 1003, 1509};
    case TIPO_ELEM_RELIEVES: return {601, 660, 1509};
    default: return {1509};
  }
}

int TFrame_Listas::Tema_Ayuda(int tipo) {
  switch (tipo) {
    case TIPO_ELEM_BALIZAS: return 710;
    case TIPO_ELEM_CJTO_CHARTS: return 510;
    case TIPO_ELEM_VEC_VUELOS: return 310;
    case TIPO_ELEM_VEC_RUTAS: return 7;
    case TIPO_ELEM_RELIEVES: return 610;
    default: return 0;
  }
}

// Waypoint and track columns come from config, where Elige_Columnas writes them; the other types
// have a fixed set. An empty waypoint list falls back to all the fields Lista_Campos_Waypoints
// gives, and tracks without config use the ids written here.
void TFrame_Listas::Campos_Tipo(int tipo, TCampos& campos) {
  campos.Vacia();
  switch (tipo) {
    case TIPO_ELEM_BALIZAS:
      if (config) campos.Lee_Texto(config->Campos_Lista_Waypoints.Copia().Texto());
      if (campos.Num_Elems() == 0) Lista_Campos_Waypoints(campos);
      break;
    case TIPO_ELEM_CJTO_CHARTS: Lista_Campos_Mapas(campos); break;
    case TIPO_ELEM_VEC_VUELOS:
      campos.Lee_Texto(config ? config->Campos_Lista_Tracks.Copia().Texto() : "149,133,101,102,108,109,110,");
      break;
    case TIPO_ELEM_VEC_RUTAS:
      for (int id : {1201, 1202, 119, 124}) campos.Anyade_Campo(id);
      break;
    case TIPO_ELEM_RELIEVES:
      for (int id : {1601, 1602}) campos.Anyade_Campo(id);
      break;
    default: break;
  }
}

// The id is taken while the set is known to exist, so that Cjto can later tell it from another
// element at the same address. The type must be set before the calls below, which choose columns,
// buttons and title by it.
void TFrame_Listas::Muestra(TElementoGPS* cjto) {
  cjto_ = cjto;
  id_cjto_ = cjto ? cjto->Id_Elemento() : 0;
  tipo_ = cjto ? cjto->Tipo : -1;
  QTableView* t = Tabla();
  if (tipo_ == TIPO_ELEM_BALIZAS) {
    t->verticalHeader()->setDefaultSectionSize(Alto_Fila_Waypoints);
  } else {
    t->verticalHeader()->setDefaultSectionSize(Alto_Fila);
    t->horizontalHeader()->setFixedHeight(Alto_Titulos);
  }
  Pon_Columnas();
  Rellena(nullptr);
  Pon_Botones();
  Pon_Titulo();
}

void TFrame_Listas::Pon_Titulo() {
  int texto = 0;
  switch (tipo_) {
    case TIPO_ELEM_BALIZAS: texto = 17; break;
    case TIPO_ELEM_CJTO_CHARTS: texto = 97; break;
    case TIPO_ELEM_VEC_VUELOS: texto = 7; break;
    case TIPO_ELEM_VEC_RUTAS: texto = 19; break;
    case TIPO_ELEM_RELIEVES: texto = 63; break;
    default: break;
  }
  std::string t = texto ? Sin_Ampersand(Idioma_Menu.Texto(texto)) : "";
  // For waypoints the file name follows the caption after a colon, provided the set is still in
  // the document.
  if (tipo_ == TIPO_ELEM_BALIZAS)
    if (TElementoGPS* c = Cjto()) t += std::string(": ") + c->Fichero.Texto();
  Panel1->setText(QString::fromStdString(t));
}

void TFrame_Listas::Pon_Columnas() {
  TFrame_Lista_Elementos& l = *Frame_Lista_ElemMapas;
  Campos_Tipo(tipo_, l.Campos);
  l.Configura(nullptr, nullptr);
  l.Pon_Cabecera();
}

// Rebuilds the rows from the set's present children and keeps the given element selected, or the
// current one when none is given. If the set has gone, the table and the status text are emptied.
void TFrame_Listas::Rellena(TElementoGPS* seleccion) {
  TFrame_Lista_Elementos& l = *Frame_Lista_ElemMapas;
  // The current element must be asked for before the rows are emptied. It may already be deleted,
  // so below it is compared only by address.
  if (!seleccion) seleccion = l.Elemento_Actual();
  // The refill would otherwise fire selection signals and make Sincroniza_Seleccion change the
  // viewer's selection halfway through.
  const QSignalBlocker bloqueo(Tabla()->selectionModel());
  l.Elementos.Vacia();
  TElementoGPS* cjto = Cjto();
  if (!cjto) {
    // Forgetting the address lets later calls of Cjto return at once, without a search.
    cjto_ = nullptr;
    l.Rellena();
    StatusBarListas->clear();
    return;
  }
  VectorP<TElementoGPS> hijos(100, 100, false);
  cjto->Lista_Hijos(hijos);
  bool sigue = false;
  for (int i = hijos.Primer_Indice(); i < hijos.Primer_Indice() + hijos.Num_Elems(); ++i)
    if (hijos.Existe(i)) {
      l.Elementos.Inserta(&hijos.Elem(i));
      sigue = sigue || &hijos.Elem(i) == seleccion;
    }
  l.Rellena();
  // The element is selected only if the loop met it among the children; after a deletion or a
  // change of set it is not looked for.
  if (sigue) l.Selecciona_Elemento(seleccion);
  StatusBarListas->setText(
      QString::fromUtf8((std::to_string(l.Elementos.Num_Elems()) + " " + Idioma_DorodEDE.Texto(188)).c_str()));
}

// Signals are blocked because this call brings the table to an element chosen elsewhere; the
// selection is not sent back to the viewer.
void TFrame_Listas::Selecciona(TElementoGPS* elem) {
  const QSignalBlocker bloqueo(Tabla()->selectionModel());
  Frame_Lista_ElemMapas->Selecciona_Elemento(elem);
}

int TFrame_Listas::Num_Filas() const { return Frame_Lista_ElemMapas->Elementos.Num_Elems(); }

// The row is an offset from the first index, and a row outside the list, such as -1 without a
// current cell, gives null. Each call lists the set's children again, so the cost grows with the
// size of the set.
TElementoGPS* TFrame_Listas::Elemento(int fila) const {
  TFrame_Lista_Elementos& l = *Frame_Lista_ElemMapas;
  TElementoGPS* cjto = Cjto();
  if (!cjto || fila < 0 || fila >= l.Elementos.Num_Elems()) return nullptr;
  TElementoGPS* e = &l.Elementos.Elem(l.Elementos.Primer_Indice() + fila);
  // Only an element the set still lists is handed out.
  VectorP<TElementoGPS> hijos(100, 100, false);
  cjto->Lista_Hijos(hijos);
  for (int i = hijos.Primer_Indice(); i < hijos.Primer_Indice() + hijos.Num_Elems(); ++i)
    if (hijos.Existe(i) && &hijos.Elem(i) == e) return e;
  return nullptr;
}

std::vector<TElementoGPS*> TFrame_Listas::Seleccionados() const {
  std::vector<TElementoGPS*> r;
  QModelIndexList filas = Tabla()->selectionModel()->selectedRows();
  // Qt does not promise any order for the selected rows. Row order matters because Une_Tracks
  // keeps the first track and Propiedades_Waypoints copies its template from the first waypoint.
  std::sort(filas.begin(), filas.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
  for (const QModelIndex& i : filas)
    if (TElementoGPS* e = Elemento(i.row())) r.push_back(e);
  return r;
}

void TFrame_Listas::Pon_Botones() {
  const QList<QWidget*> viejos = PanelBots->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
  // Deleted at once, not later, so that no old button remains beside the new ones, which are
  // placed by hand without a layout.
  for (auto it = viejos.rbegin(); it != viejos.rend(); ++it) delete *it;
  int y = 5;
  for (int id : Botones_Tipo(tipo_)) {
    // The id serves as caption until OnInfoComanda, when set, gives a real one along with the two
    // flags.
    std::string caption = std::to_string(id);
    bool visible = true, activo = true;
    if (OnInfoComanda) OnInfoComanda(id, caption, visible, activo);
    auto* b = new TButtonGlobs(id, PanelBots);
    b->setObjectName(QString("Boton_%1").arg(id));
    b->setText(QString::fromStdString(Sin_Ampersand(caption.c_str())));
    // A command that is not visible still gets its button, but disabled, so the others keep their
    // places.
    b->setEnabled(visible && activo);
    b->setGeometry(5, y, Ancho_Botones - 10, 20);
    b->show();
    // Buttons are 20 high and 25 apart, which leaves a gap of 5: they start at 5, 30, 55 and so
    // on.
    y += 25;
    connect(b, &QPushButton::clicked, this, [this, id] {
      // The current row's element becomes the edited one before the command runs, so that the
      // command finds it in the viewer. Without a current row the viewer keeps the one it has.
      if (TElementoGPS* e = Elemento(Tabla()->currentIndex().row()); e && visor_) visor_->Set_Polilinea_Editada(e);
      Ejecuta(id);
    });
    connect(b, &QPushButton::pressed, this, [this] {
      if (OnRepintado) OnRepintado();
    });
  }
}

// One selected row becomes the edited element and leaves Multiseleccion empty; several fill
// Multiseleccion and leave no edited element. Ejecuta depends on this, as it offers commands to
// the viewer's selection only when Multiseleccion has elements. An empty selection changes nothing
// in the viewer.
void TFrame_Listas::Sincroniza_Seleccion() {
  if (!visor_) return;
  const std::vector<TElementoGPS*> sel = Seleccionados();
  if (sel.empty()) return;
  visor_->Multiseleccion.Vacia();
  if (sel.size() == 1) {
    visor_->Set_Polilinea_Editada(sel[0]);
  } else {
    for (TElementoGPS* e : sel) visor_->Multiseleccion.Inserta(e);
    visor_->Set_Polilinea_Editada(nullptr);
    visor_->Repinta(nullptr);
  }
}

void TFrame_Listas::Comandas_Menu(TVectorComandas& comandas) {
  while (comandas.Num_Elems() > 0) comandas.Borra(comandas.Num_Elems() - 1);
  if (!visor_) return;
  const size_t n = Seleccionados().size();
  std::vector<int> ids;
  // The viewer supplies its own menu when it is active or fewer than two rows are selected.
  // Several rows in an inactive viewer get a short list by type.
  if (visor_->Activo() || n < 2) {
    visor_->Crea_Menu_Moviles(comandas, false, true, visor_->Activo());
  } else {
    switch (tipo_) {
      case TIPO_ELEM_BALIZAS: ids = {151, 452, 454, 123}; break;
      case TIPO_ELEM_CJTO_CHARTS: ids = {353, 123}; break;
      case TIPO_ELEM_VEC_VUELOS: ids = {750, 786, 123}; break;
      case TIPO_ELEM_VEC_RUTAS: ids = {852, 123}; break;
      case TIPO_ELEM_RELIEVES: ids = {605, 658, 661, 123}; break;
      default: ids = {123}; break;
    }
  }
  // These entries follow either kind of menu. Three selected tracks in an inactive viewer give
  // 750, 786, 123, 729, a separator and 137.
  if (tipo_ == TIPO_ELEM_VEC_VUELOS && n > 1) ids.push_back(729);
  if (tipo_ == TIPO_ELEM_BALIZAS)
    for (int id : {416, 417, 505}) ids.push_back(id);
  if (tipo_ == TIPO_ELEM_VEC_VUELOS || tipo_ == TIPO_ELEM_BALIZAS) {
    ids.push_back(kComanda_Separador);
    ids.push_back(137);
  }
  for (int id : ids) comandas.Anyade_Comanda(id);
}

bool TFrame_Listas::Prepara_Menu(const QPoint& p) {
  // The viewer must know the selection first, because it may build the menu itself and Ejecuta
  // later reads Multiseleccion.
  Sincroniza_Seleccion();
  TVectorComandas comandas;
  Comandas_Menu(comandas);
  if (comandas.Num_Elems() == 0) return false;
  PopupMenuNew->clear();
  // OnLlenaMenu, when set, fills the menu in place of the loop below.
  if (OnLlenaMenu) {
    OnLlenaMenu(PopupMenuNew, comandas);
  } else {
    for (int i = 0; i < comandas.Num_Elems(); ++i) {
      if (!comandas.Existe(i)) continue;
      const int id = comandas.Elem_Const(i).Id;
      if (id == kComanda_Separador) {
        PopupMenuNew->addSeparator();
        continue;
      }
      std::string caption = std::to_string(id);
      bool visible = true, activo = true;
      if (OnInfoComanda) OnInfoComanda(id, caption, visible, activo);
      // The caption keeps its ampersand here, unlike on the buttons, so the menu shows the
      // shortcut letter.
      QAction* a = PopupMenuNew->addAction(QString::fromStdString(caption), this, [this, id] { Ejecuta(id); });
      a->setData(id);
      a->setVisible(visible);
      a->setEnabled(activo);
    }
  }
  QWidget* vp = Tabla()->viewport();
  // The call returns while the menu is still open; the chosen command runs later from its action.
  PopupMenuNew->popup(p.x() > 0 && p.y() > 0 ? vp->mapToGlobal(p) : p);
  return true;
}

void TFrame_Listas::Ejecuta(int id) {
  // With several elements selected the viewer is asked first, even for the ids handled below; they
  // are reached only when it declines the command.
  if (visor_ && visor_->Multiseleccion.Num_Elems() > 0 && visor_->Ejecuta_Comando_Seleccion(id)) return;
  switch (id) {
    case 137: Elige_Columnas(); return;
    case 151:
      if (tipo_ == TIPO_ELEM_BALIZAS && Seleccionados().size() > 1) {
        Propiedades_Waypoints();
        return;
      }
      // With one waypoint, or another type, command 151 leaves the switch and goes to OnComanda
      // like any id not handled here.
      break;
    case 416: Importa_Waypoints(); return;
    case 417: Guarda_Seleccion_Waypoints(); return;
    case 729: Une_Tracks(); return;
    case 1509:
      if (OnAyuda) OnAyuda(Tema_Ayuda(tipo_));
      return;
    default: break;
  }
  if (OnComanda) OnComanda(id);
}

void TFrame_Listas::Elige_Columnas() {
  if (!config || (tipo_ != TIPO_ELEM_VEC_VUELOS && tipo_ != TIPO_ELEM_BALIZAS) || !OnEligeCampos) return;
  TCampos ofrecidos, elegidos;
  // The present columns are loaded first, so the dialog starts from them and a cancel changes
  // nothing.
  Campos_Tipo(tipo_, elegidos);
  if (tipo_ == TIPO_ELEM_VEC_VUELOS) Lista_Campos_Tracks(ofrecidos);
  else Lista_Campos_Waypoints(ofrecidos);
  if (!OnEligeCampos(ofrecidos, elegidos)) return;
  DString texto;
  elegidos.Escribe_Texto(texto);
  (tipo_ == TIPO_ELEM_VEC_VUELOS ? config->Campos_Lista_Tracks : config->Campos_Lista_Waypoints).Set_Valor(texto.Texto());
  // Pon_Columnas reads the fields back from config, so the choice has to be stored before this
  // call.
  Pon_Columnas();
  Rellena(nullptr);
}

void TFrame_Listas::Importa_Waypoints() {
  auto* lista = dynamic_cast<TBalizas*>(Cjto());
  if (!lista) return;
  // Read apart: the list keeps its own file name and its waypoints when the
  // file cannot be read.
  TBalizas leida(nullptr);
  // A read that reports failure but has already given some waypoints still goes on and adds them.
  if (!TElementoIO::Global().Abre_Con_Dialogo(leida) && leida.Num_Balizas() == 0) return;
  // Only while the list is still shown (the dialogs ran modal).
  if (Cjto() != lista) return;
  lista->Anyade_Copias(leida);
  lista->Marca_Modificado();
  if (visor_) visor_->Datos_Cambiados(lista);
  // The rows come from the set's children, so they are rebuilt after the copies have been added.
  Rellena(nullptr);
}

void TFrame_Listas::Guarda_Seleccion_Waypoints() {
  if (!dynamic_cast<TBalizas*>(Cjto())) return;
  TBalizas seleccion(nullptr);
  // Copies go into a list of their own, which is then written to the file; the shown list and its
  // waypoints are not altered. With no waypoint selected no file name is asked for.
  for (TElementoGPS* e : Seleccionados()) {
    auto* b = dynamic_cast<TBaliza*>(e);
    if (!b) continue;
    auto* copia = new TBaliza(&seleccion);
    copia->Copia(*b);
    seleccion.Inserta_Baliza(copia, -1, false);
  }
  if (seleccion.Num_Balizas() == 0) return;
  TElementoIO& io = TElementoIO::Global();
  TStringNomFitx antiguo, destino;
  if (!io.Pide_Nombre_Guardar(seleccion, antiguo, destino)) return;
  // A failure is told in a box by the writer.
  io.Guarda_En_Fichero(destino.Texto(), seleccion);
}

void TFrame_Listas::Propiedades_Waypoints() {
  auto* lista = dynamic_cast<TBalizas*>(Cjto());
  if (!lista || !OnPropiedadesModal) return;
  std::vector<TBaliza*> sel;
  for (TElementoGPS* e : Seleccionados())
    if (auto* b = dynamic_cast<TBaliza*>(e)) sel.push_back(b);
  // Guarantees that sel[0] exists, and leaves a single waypoint to the ordinary properties
  // command.
  if (sel.size() < 2) return;
  // The template edits a copy in a list of its own: nothing of the real list
  // changes before OK.
  TBalizas temporal(nullptr);
  auto* plantilla = new TBaliza(&temporal);
  plantilla->Copia(*sel[0]);
  // The template shows all the names joined by commas: waypoints A, B and C give "A,B,C".
  for (size_t i = 1; i < sel.size(); ++i) {
    plantilla->Nombre_Baliza.Anade_Texto(",");
    plantilla->Nombre_Baliza.Anade_Texto(sel[i]->Nombre_Baliza.Texto());
  }
  temporal.Inserta_Baliza(plantilla, -1, false);
  if (!OnPropiedadesModal(plantilla, Idioma_Balizas.Texto(7))) return;
  for (TBaliza* b : sel) {
    // Only waypoints the list still holds (the dialog ran modal).
    if (lista->Balizas.Busca(b) < 0) continue;
    b->Copia_Atributos(*plantilla);
    b->Marca_Modificado();
  }
  Rellena(nullptr);
  if (visor_) visor_->Zoom_Todo(false, nullptr);
}

void TFrame_Listas::Une_Tracks() {
  if (tipo_ != TIPO_ELEM_VEC_VUELOS || !visor_) return;
  VectorP<TVolGPS> tracks(10, 10, false);
  for (TElementoGPS* e : Seleccionados())
    if (auto* t = dynamic_cast<TVolGPS*>(e)) tracks.Inserta(t);
  if (tracks.Num_Elems() < 2) return;
  TVolGPS* primero = &tracks.Elem(tracks.Primer_Indice());
  DString error;
  // The leading colons call the global function; without them the name would mean this method. On
  // failure the message is shown and no track is removed.
  if (!::Une_Tracks(tracks, error, false)) {
    plat::Message_Box(error.Texto(), Idioma_DorodEDE.Texto(1), plat::MB_OK | plat::MB_ICONERROR);
    return;
  }
  // The others, the last first: each goes only when its save question lets it.
  for (int i = tracks.Primer_Indice() + tracks.Num_Elems() - 1; i > tracks.Primer_Indice(); --i) {
    TVolGPS& t = tracks.Elem(i);
    // A refused question skips just this track, which stays in the viewer, and the loop goes on to
    // the others.
    if (t.Esta_Modificado() && OnPreguntaGuardar && !OnPreguntaGuardar(t)) continue;
    visor_->Borra_Elemento(&t);
  }
  // The rows are rebuilt after the removals, with the first selected track as the one to keep
  // selected.
  Rellena(primero);
  Selecciona(primero);
}

void TFrame_Listas::Aplica_Colores(bool noche) {
  Frame_Lista_ElemMapas->Aplica_Colores(noche);
  QPalette p = PanelBots->palette();
  p.setColor(QPalette::Window, noche ? Qt::black : Qt::white);
  // Qt paints a child widget's own window colour only when it fills its background, so the palette
  // alone would not show.
  PanelBots->setAutoFillBackground(true);
  PanelBots->setPalette(p);
}

void TFrame_Listas::Transparencia_Host(bool) {
  for (QWidget* w : {static_cast<QWidget*>(PanelBots), static_cast<QWidget*>(Panel1)}) {
    QPalette p = w->palette();
    p.setColor(QPalette::Window, Qt::white);
    w->setAutoFillBackground(true);
    w->setPalette(p);
  }
}

// Both events end here by returning true: the context menu does not reach the table's own
// handling, and the wheel does not go on to the parent.
bool TFrame_Listas::eventFilter(QObject* o, QEvent* e) {
  if (o == Tabla()->viewport() && e->type() == QEvent::ContextMenu) {
    Prepara_Menu(static_cast<QContextMenuEvent*>(e)->pos());
    return true;
  }
  if (o == this && e->type() == QEvent::Wheel) {
    // The wheel steps the current row within the data rows.
    auto* w = static_cast<QWheelEvent*>(e);
    QTableView* t = Tabla();
    // Turning up goes one row back, down one forward. Without a current row the index is -1, so
    // down selects row 0 and up gives -2, which the range test rejects.
    const int fila = t->currentIndex().row() + (w->angleDelta().y() > 0 ? -1 : 1);
    if (fila >= 0 && fila < t->model()->rowCount()) t->setCurrentIndex(t->model()->index(fila, 0));
    return true;
  }
  return QWidget::eventFilter(o, e);
}
