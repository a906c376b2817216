/*
 * Shows the document as a tree and lets the user select, show or hide, reorder and drag its
 * elements. The model keeps a tree of nodes that mirror the elements without owning them; because
 * an element may disappear behind a node's back, the frame reaches elements from indexes through
 * Elemento, which has Vigente check the path from the root first. The event filter turns mouse,
 * key, drag and paint events into calls such as Pulsa, Mueve_Raton, Arrastre_Sobre and Soltar,
 * which share the drag state. After a data change the nodes are refreshed in place where possible
 * or rebuilt, and Datos_Cambiados repaints the map.
 */
#include "Unit_frame_arbol_datos.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <vector>

#include "Datos_senderix.h"
#include "Deshacer.h"
#include "Elemento_gps.h"
#include "Error_campo.h"
#include "Idioma_gps.h"
#include "Mapas_dll.h"
#include "Plat_dialogs.h"
#include "Temporales.h"
#include "Unit_frame_2d.h"
#include "Vector_comandas.h"
#include "Visor_senderix.h"
#include "Zoom_scrolls.h"

namespace {

constexpr int kRol_Imagen = Qt::UserRole + 1;
constexpr int kRol_Id = Qt::UserRole + 2;

// An element's children as it lists them, at most Max_Hijos + 1 (more means
// too many to show).
void Hijos_De(TElementoGPS* e, std::vector<TElementoGPS*>& hijos) {
  hijos.clear();
  VectorP<TElementoGPS> lista(TFrame_Arbol_Datos::Max_Hijos, 100, false);
  e->Lista_Hijos(lista);
  // The loop starts at the vector's own first index and skips missing slots, so the result is
  // dense and its positions can be used as row numbers.
  for (int i = lista.Primer_Indice(); i < lista.Primer_Indice() + lista.Num_Elems(); ++i)
    if (lista.Existe(i)) hijos.push_back(&lista.Elem(i));
}

// Compares addresses without reading the child, and gives -1 when it is not listed. Suelta_En
// notes the position before a move so that Devuelve can restore it.
int Posicion_En(TElementoGPS* padre, TElementoGPS* hijo) {
  std::vector<TElementoGPS*> hijos;
  Hijos_De(padre, hijos);
  for (size_t i = 0; i < hijos.size(); ++i)
    if (hijos[i] == hijo) return int(i);
  return -1;
}

}  // namespace

// One node: its element (not owned) named by address and id, what it shows,
// and its child nodes. A node whose element has children not listed yet is
// `pendiente` (the view shows an expander and asks for them on opening).
struct TNodoArbol {
  TElementoGPS* Elem = nullptr;
  // Kept beside the address because a new element may be allocated where an old one was; the same
  // address with another id is another element.
  uint64_t Id = 0;
  TNodoArbol* Padre = nullptr;
  // The nodes are held by pointer, so their addresses stay the same when the vector is reordered
  // or moved. Model indexes carry those addresses.
  std::vector<std::unique_ptr<TNodoArbol>> Hijos;
  bool Pendiente = false;
  QString Texto;
  int Imagen = -1;
  int Casilla = 0;  // 0 none, 1 shown, 2 hidden

  // The row is searched for on demand, so nothing has to be renumbered when siblings move. It is 0
  // for a node without a parent.
  int Fila() const {
    if (!Padre) return 0;
    for (size_t i = 0; i < Padre->Hijos.size(); ++i)
      if (Padre->Hijos[i].get() == this) return int(i);
    return 0;
  }
};

// Presents the node tree to Qt. An index carries its node's address as internal pointer, so an
// index kept after its node is removed must not be used. The visible root hangs from invisible_,
// which stands for Qt's invalid index and has no element.
class TModeloArbolDatos : public QAbstractItemModel {
 public:
  explicit TModeloArbolDatos(TFrame_Arbol_Datos* frame) : QAbstractItemModel(frame), frame_(frame) {}

  // An invalid index gives invisible_ rather than null, so index() and rowCount() handle the top
  // level without a special case.
  TNodoArbol* Nodo(const QModelIndex& i) const {
    return i.isValid() ? static_cast<TNodoArbol*>(i.internalPointer()) : const_cast<TNodoArbol*>(&invisible_);
  }
  QModelIndex Indice(TNodoArbol* n) const {
    if (!n || n == &invisible_) return {};
    return createIndex(n->Fila(), 0, n);
  }
  TNodoArbol* Raiz() const { return invisible_.Hijos.empty() ? nullptr : invisible_.Hijos[0].get(); }

  QModelIndex index(int fila, int col, const QModelIndex& padre) const override {
    TNodoArbol* p = Nodo(padre);
    if (col != 0 || fila < 0 || fila >= int(p->Hijos.size())) return {};
    return createIndex(fila, 0, p->Hijos[fila].get());
  }
  QModelIndex parent(const QModelIndex& i) const override {
    if (!i.isValid()) return {};
    return Indice(Nodo(i)->Padre);
  }
  int rowCount(const QModelIndex& padre) const override { return int(Nodo(padre)->Hijos.size()); }
  int columnCount(const QModelIndex&) const override { return 1; }
  bool hasChildren(const QModelIndex& padre) const override {
    const TNodoArbol* n = Nodo(padre);
    // A pending node has no rows yet but must report children, or the view would draw no expander
    // and the user could not open it.
    return !n->Hijos.empty() || n->Pendiente;
  }
  bool canFetchMore(const QModelIndex& padre) const override { return padre.isValid() && Nodo(padre)->Pendiente; }
  // Opening a node not listed yet: its element keeps the open state.
  void fetchMore(const QModelIndex& padre) override {
    TNodoArbol* n = Nodo(padre);
    if (!padre.isValid() || !n->Pendiente || !n->Elem) return;
    plat::Busy_Cursor_Guard espera;
    // The flag lives in the element and so outlasts the node: after a rebuild, Crea reads it and
    // lists the children at once.
    n->Elem->Pon_Flag(FLAG_ELEM_EXPANDIDO, true);
    Rellena(n, true);
  }
  Qt::ItemFlags flags(const QModelIndex& i) const override {
    if (!i.isValid()) return Qt::ItemIsDropEnabled;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (Nodo(i)->Casilla) f |= Qt::ItemIsUserCheckable;
    return f;
  }
  QVariant data(const QModelIndex& i, int rol) const override {
    if (!i.isValid()) return {};
    const TNodoArbol* n = Nodo(i);
    switch (rol) {
      case Qt::DisplayRole: return n->Texto;
      case Qt::DecorationRole:
        if (n->Imagen >= 0 && frame_->OnIcono) return frame_->OnIcono(n->Imagen);
        return {};
      case Qt::CheckStateRole:
        // An empty value means no check box at all, which is different from an unchecked one.
        if (!n->Casilla) return {};
        return n->Casilla == 1 ? Qt::Checked : Qt::Unchecked;
      case kRol_Imagen: return n->Imagen;
      case kRol_Id: return QVariant::fromValue<qulonglong>(n->Id);
      default: return {};
    }
  }
  // The view's own check-box toggle: the frame applies the rules.
  bool setData(const QModelIndex& i, const QVariant&, int rol) override {
    if (rol != Qt::CheckStateRole || !i.isValid() || !Nodo(i)->Casilla) return false;
    // The value offered by the view is ignored, since Click_Casilla flips the state itself.
    // setData receives no key modifiers, so the Ctrl state comes from ctrl_click_, which the event
    // filter records on press and release.
    frame_->Click_Casilla(i, frame_->ctrl_click_);
    return true;
  }
  Qt::DropActions supportedDropActions() const override { return Qt::CopyAction | Qt::MoveAction; }

  void Cambiado(TNodoArbol* n) {
    const QModelIndex i = Indice(n);
    emit dataChanged(i, i);
  }

  // The node's look from its element.
  void Pon_Aspecto(TNodoArbol* n, TElementoGPS* e) {
    n->Texto = QString::fromStdString(TFrame_Arbol_Datos::Caption(e));
    int indice = -1;
    DString fichero;
    e->Icono(indice, fichero);
    if (!fichero.Es_Vacia()) {
      // An icon that comes as a file is turned into an index by the frame's hook. The hook must
      // finish with the file before returning, because it is handed over for deletion right after,
      // whether or not a hook is set.
      if (frame_->OnIconoFichero) indice = frame_->OnIconoFichero(fichero.Texto());
      Gestor_Temporales.Borra_Temporal(fichero.Texto());
    }
    // A negative index keeps the previous image, so a refresh that yields no icon does not blank
    // the node.
    if (indice >= 0) n->Imagen = indice;
    n->Casilla = e->Tiene_Casilla_Visible() ? (e->Es_Visible() ? 1 : 2) : 0;
  }

  // Builds the node and, through Rellena, the part of its subtree that was open. No model signals
  // are sent, because the new node is not attached yet; the caller announces the finished rows.
  std::unique_ptr<TNodoArbol> Crea(TElementoGPS* e, TNodoArbol* padre) {
    auto n = std::make_unique<TNodoArbol>();
    n->Elem = e;
    n->Id = e->Id_Elemento();
    n->Padre = padre;
    Pon_Aspecto(n.get(), e);
    if (e->Num_Hijos() != 0) {
      // Set before Rellena, which clears it. A closed element stays pending and its children are
      // not listed until the node is opened.
      n->Pendiente = true;
      if (e->Tiene_Flag(FLAG_ELEM_EXPANDIDO)) Rellena(n.get(), false);
    }
    return n;
  }

  // Lists the node's children again; avisa: the node is in the view already.
  void Rellena(TNodoArbol* n, bool avisa) {
    if (avisa && !n->Hijos.empty()) {
      // Qt must be told before the rows go: it drops the selection and the open state that refer
      // to the old child nodes.
      beginRemoveRows(Indice(n), 0, int(n->Hijos.size()) - 1);
      n->Hijos.clear();
      endRemoveRows();
    }
    n->Hijos.clear();
    const bool pendiente = n->Pendiente;
    // Cleared even if nothing gets listed below; otherwise an element with no listable children,
    // or too many, would keep its expander and be asked again and again.
    n->Pendiente = false;
    if (pendiente && avisa) {
      // The expander goes with the placeholder even when no child is listed.
      const QModelIndex i = Indice(n);
      emit dataChanged(i, i);
    }
    if (!n->Elem) return;
    std::vector<TElementoGPS*> hijos;
    Hijos_De(n->Elem, hijos);
    // Above the limit no child is shown, rather than a cut list that would look complete.
    if (int(hijos.size()) > TFrame_Arbol_Datos::Max_Hijos || hijos.empty()) return;
    std::vector<std::unique_ptr<TNodoArbol>> nuevos;
    nuevos.reserve(hijos.size());
    // The new nodes are built aside, so the view sees the rows appear complete, between the begin
    // and end calls.
    for (TElementoGPS* h : hijos) nuevos.push_back(Crea(h, n));
    if (avisa) beginInsertRows(Indice(n), 0, int(nuevos.size()) - 1);
    n->Hijos = std::move(nuevos);
    if (avisa) endInsertRows();
  }

  void Reconstruye(TVisor_Senderix* visor) {
    // A reset makes earlier indexes invalid and loses the view's selection and open nodes; the
    // frame's own Reconstruye opens them again.
    beginResetModel();
    // The old nodes are dropped without reading their elements, which may be gone by now.
    invisible_.Hijos.clear();
    if (visor) {
      auto raiz = std::make_unique<TNodoArbol>();
      TElementoGPS* e = visor;
      raiz->Elem = e;
      raiz->Id = e->Id_Elemento();
      raiz->Padre = &invisible_;
      // The root shows a fixed text and image instead of its element's caption. Actualiza_Nodo
      // leaves the root's look alone for the same reason.
      raiz->Texto = QString::fromUtf8(Idioma_DorodEDE.Texto(1));
      raiz->Imagen = 0;
      invisible_.Hijos.push_back(std::move(raiz));
      // The root must already be attached, since Raiz() finds it through invisible_. No row
      // signals are wanted inside a reset.
      Rellena(Raiz(), false);
    }
    endResetModel();
  }

  // Brings the subtree up to date where it can; false when its children
  // were added or removed (a full rebuild follows). Only the child nodes'
  // addresses are compared before any element is read, so a node whose
  // element went is never dereferenced.
  bool Actualiza_Nodo(TNodoArbol* n) {
    TElementoGPS* e = n->Elem;
    if (!e) return true;
    if (n != Raiz()) {
      const QString texto = n->Texto;
      const int imagen = n->Imagen, casilla = n->Casilla;
      Pon_Aspecto(n, e);
      // The view is told only of real differences, so refreshing an unchanged tree causes no
      // repainting of its rows.
      if (texto != n->Texto || imagen != n->Imagen || casilla != n->Casilla) Cambiado(n);
    }
    std::vector<TElementoGPS*> hijos;
    if (e->Num_Hijos() != 0) Hijos_De(e, hijos);
    // Treated as empty to agree with Rellena, which shows nothing above the limit; otherwise such
    // a node would ask for a rebuild at each refresh.
    if (int(hijos.size()) > TFrame_Arbol_Datos::Max_Hijos) hijos.clear();
    // With no child nodes, the node is up to date if there is nothing to show or it was not opened
    // yet. Children in a node already listed as empty call for a rebuild.
    if (n->Hijos.empty()) return hijos.empty() || n->Pendiente;
    // Marks the listed children already paired with a node, so that one child cannot be matched
    // twice and those left over are recognised as new.
    std::vector<bool> tachado(hijos.size(), false);
    std::vector<int> posicion;
    posicion.reserve(n->Hijos.size());
    for (auto& h : n->Hijos) {
      int k = -1;
      for (size_t j = 0; j < hijos.size(); ++j)
        if (!tachado[j] && hijos[j] == h->Elem) {
          k = int(j);
          break;
        }
      // The id is read through the address just listed by the parent, not through the node, so the
      // element is known to be there. A different id means the address was reused.
      if (k < 0 || hijos[k]->Id_Elemento() != h->Id) return false;
      tachado[k] = true;
      posicion.push_back(k);
      if (!Actualiza_Nodo(h.get())) return false;
    }
    // A child left unmarked has no node yet, so it was added since the last listing.
    for (bool t : tachado)
      if (!t) return false;
    // Same children, maybe in another order: the nodes follow the data.
    bool en_orden = true;
    // posicion[j] is the new row of the node now at j. For nodes A, B, C and data order C, A, B it
    // holds 1, 2, 0, so A goes to row 1, B to row 2 and C to row 0.
    for (size_t j = 0; j < posicion.size(); ++j) en_orden = en_orden && posicion[j] == int(j);
    if (!en_orden) {
      emit layoutAboutToBeChanged({Indice(n)});
      // Taken before the nodes move, so these indexes hold the old rows. Their internal pointers
      // still lead to the right nodes afterwards, which is how the new indexes are found.
      const QModelIndexList antes = Indices_Hijos(n);
      std::vector<std::unique_ptr<TNodoArbol>> ordenados(n->Hijos.size());
      for (size_t j = 0; j < posicion.size(); ++j) ordenados[posicion[j]] = std::move(n->Hijos[j]);
      n->Hijos = std::move(ordenados);
      QModelIndexList despues;
      for (const QModelIndex& a : antes) despues << Indice(Nodo(a));
      // Moves the view's persistent indexes along with the nodes, so selection and open state
      // survive the reordering. Qt expects this between the two layout signals.
      changePersistentIndexList(antes, despues);
      emit layoutChanged({Indice(n)});
    }
    return true;
  }

  QModelIndexList Indices_Hijos(TNodoArbol* n) const {
    QModelIndexList l;
    for (size_t j = 0; j < n->Hijos.size(); ++j) l << createIndex(int(j), 0, n->Hijos[j].get());
    return l;
  }

  // Depth-first search of the listed nodes.
  TNodoArbol* Busca(TNodoArbol* n, const TElementoGPS* e) const {
    if (!n) return nullptr;
    // Compares addresses without reading elements, so a hit does not prove that the element still
    // exists; Vigente answers that. Children of a pending node have no nodes and are not found.
    if (n->Elem == e && n != &invisible_) return n;
    for (auto& h : n->Hijos)
      if (TNodoArbol* r = Busca(h.get(), e)) return r;
    return nullptr;
  }
  TNodoArbol* Busca(const TElementoGPS* e) const { return Busca(Raiz(), e); }

  // The node's element when every link from the root down to it still
  // holds (each parent still lists the child, under the same id).
  TElementoGPS* Vigente(TNodoArbol* n) const {
    if (!n || !n->Elem) return nullptr;
    std::vector<TNodoArbol*> camino;
    // The path is stored from the node up to the root. For root, folder and track it holds track,
    // folder, root.
    for (TNodoArbol* p = n; p && p != &invisible_; p = p->Padre) camino.push_back(p);
    if (camino.back() != Raiz()) return nullptr;
    std::vector<TElementoGPS*> hijos;
    // Walks from the root down, so a parent has been confirmed before it is asked for its
    // children. In that example k = 2 looks for the folder in the root, then k = 1 for the track
    // in the folder.
    for (size_t k = camino.size() - 1; k > 0; --k) {
      TNodoArbol* padre = camino[k];
      TNodoArbol* hijo = camino[k - 1];
      Hijos_De(padre->Elem, hijos);
      bool hallado = false;
      for (TElementoGPS* h : hijos) hallado = hallado || h == hijo->Elem;
      // The order of the test matters: the id may be read only once the address has been found in
      // the parent's list.
      if (!hallado || hijo->Elem->Id_Elemento() != hijo->Id) return nullptr;
    }
    return n->Elem;
  }

 private:
  TFrame_Arbol_Datos* frame_;
  TNodoArbol invisible_;
};

// ---------------------------------------------------------------------------------------

bool TFrame_Arbol_Datos::Sin_Marca_Modificado(int tipo) { return tipo == 12 || (tipo >= 24 && tipo <= 29); }

namespace {

// The document's folders read in the chosen language: their own names are
// internal words ("Relleus", "Balizas"). Empty for any other element.
std::string Caption_Carpeta(TElementoGPS* e) {
  const char* t = nullptr;
  switch (e->Tipo) {
    case TIPO_ELEM_CJTO_CHARTS: t = Idioma_Menu.Texto(163); break;
    case TIPO_ELEM_VEC_VUELOS: t = Idioma_Menu.Texto(164); break;
    case TIPO_ELEM_VEC_BALIZAS: t = Idioma_Menu.Texto(165); break;
    case TIPO_ELEM_VEC_RUTAS: t = Idioma_Menu.Texto(166); break;
    case TIPO_ELEM_RELIEVES: t = Idioma_Menu.Texto(61); break;
    case TIPO_ELEM_FLOTA: t = Idioma_MovingMap.Texto(12); break;
    case TIPO_ELEM_CJTO_FOTOS: t = Idioma_Fotos.Texto(27); break;
    case TIPO_ELEM_GPS_CONECTADOS: t = Idioma_Comunicaciones.Texto(87); break;
    default:
      // The plug-in map list is recognised by its class, after the switch on Tipo has found no
      // match.
      if (dynamic_cast<TListaMapasPlugIn*>(e)) t = Idioma_Mapas.Texto(218);
      break;
  }
  std::string s = t ? t : "";
  // The texts are shared with menus, so a single mnemonic mark is removed: "&Maps" becomes "Maps".
  // A text containing "&&" is left unchanged.
  if (const size_t p = s.find('&'); p != std::string::npos && s.find("&&") == std::string::npos) s.erase(p, 1);
  return s;
}

}  // namespace

std::string TFrame_Arbol_Datos::Caption(TElementoGPS* e) {
  if (!e) return {};
  // A folder returns here, so it does not get the modified mark. An empty translation falls
  // through to the element's own name and then to its file name.
  if (std::string c = Caption_Carpeta(e); !c.empty()) return c;
  DString t;
  e->Nombre(t);
  if (t.Es_Vacia()) t = e->Fichero.Nombre();
  std::string s = t.Texto();
  if (!Sin_Marca_Modificado(e->Tipo) && e->Esta_Modificado()) s += " *";
  return s;
}

TFrame_Arbol_Datos::TFrame_Arbol_Datos(QWidget* padre) : QWidget(padre) {
  setObjectName("Frame_Arbol_Datos");
  auto* caja = new QVBoxLayout(this);
  caja->setContentsMargins(0, 0, 0, 0);
  TreeViewDatos = new QTreeView(this);
  TreeViewDatos->setObjectName("TreeViewDatos");
  TreeViewDatos->setHeaderHidden(true);
  TreeViewDatos->setIndentation(19);
  TreeViewDatos->setEditTriggers(QAbstractItemView::NoEditTriggers);
  TreeViewDatos->setSelectionMode(QAbstractItemView::ExtendedSelection);
  TreeViewDatos->setMouseTracking(true);
  TreeViewDatos->setContextMenuPolicy(Qt::DefaultContextMenu);
  // The frame runs its own drags; the view only has to let drops reach it.
  TreeViewDatos->setDragDropMode(QAbstractItemView::NoDragDrop);
  TreeViewDatos->viewport()->setAcceptDrops(true);
  QFont f = TreeViewDatos->font();
  f.setPixelSize(11);
  TreeViewDatos->setFont(f);
  caja->addWidget(TreeViewDatos);
  modelo_ = new TModeloArbolDatos(this);
  TreeViewDatos->setModel(modelo_);
  // Both objects need the filter: mouse, drag and paint events arrive at the viewport, key events
  // at the view itself.
  TreeViewDatos->viewport()->installEventFilter(this);
  TreeViewDatos->installEventFilter(this);
  PopupMenuNew = new QMenu(this);
  PopupMenuNew->setObjectName("PopupMenuNew");
  connect(TreeViewDatos->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
    // Replacing nodes makes the view change its selection by itself; construyendo_ keeps that from
    // changing the active element.
    if (!construyendo_) Seleccion_Cambiada();
  });
  connect(TreeViewDatos, &QTreeView::collapsed, this, [this](const QModelIndex& i) {
    // Closing keeps the children listed; the element forgets it was open.
    if (TNodoArbol* n = modelo_->Nodo(i); i.isValid() && n->Elem && modelo_->Vigente(n))
      n->Elem->Pon_Flag(FLAG_ELEM_EXPANDIDO, false);
    Notifica_Repintado();
  });
  connect(TreeViewDatos, &QTreeView::expanded, this, [this](const QModelIndex& i) {
    // The view asks for children only when it lays out; a node opened before
    // (hidden, or by code) lists them at once.
    if (modelo_->canFetchMore(i)) modelo_->fetchMore(i);
    Notifica_Repintado();
  });
  // The default blocks until the drag ends, and Mueve_Raton relies on that. Being a member, it can
  // be replaced by another way of running the drag.
  Ejecuta_Arrastre = [](QDrag* d) { d->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction); };
}

// The child widgets are destroyed by the base class, after this class's own members are gone. A
// selection signal sent at that moment must no longer reach the handler.
TFrame_Arbol_Datos::~TFrame_Arbol_Datos() { TreeViewDatos->selectionModel()->disconnect(this); }

void TFrame_Arbol_Datos::Inicializa(TVisor_Senderix* visor) {
  visor_ = visor;
  // A drag still pending would point into the previous document.
  Limpia_Arrastre();
  Reconstruye();
}

void TFrame_Arbol_Datos::Reconstruye() {
  construyendo_ = true;
  modelo_->Reconstruye(visor_);
  // Nodes whose elements were open open again (their children are listed).
  std::function<void(TNodoArbol*)> abre = [&](TNodoArbol* n) {
    for (auto& h : n->Hijos) {
      if (!h->Hijos.empty() && h->Elem->Tiene_Flag(FLAG_ELEM_EXPANDIDO))
        TreeViewDatos->expand(modelo_->Indice(h.get()));
      abre(h.get());
    }
  };
  if (TNodoArbol* raiz = modelo_->Raiz()) {
    TreeViewDatos->expand(modelo_->Indice(raiz));
    abre(raiz);
  }
  construyendo_ = false;
  Notifica_Repintado();
}

void TFrame_Arbol_Datos::Actualiza(TElementoGPS* elem) {
  if (!visor_) return;
  plat::Busy_Cursor_Guard espera;
  TNodoArbol* n = elem ? modelo_->Busca(elem) : nullptr;
  // The given element is live (the caller just changed it); a node found
  // for it must still be where the data has it.
  if (n && !modelo_->Vigente(n)) n = nullptr;
  // Without an element, or when its node is unknown or stale, the whole tree is compared from the
  // root.
  if (!n) n = modelo_->Raiz();
  // Updating in place keeps selection, scroll position and open nodes. A false result means
  // children came or went, and the rebuild below follows.
  if (n && modelo_->Actualiza_Nodo(n)) {
    Notifica_Repintado();
    return;
  }
  Reconstruye();
  if (elem) Selecciona(elem);
  // The rebuild lost the selection. The active element is selected last and so wins over the given
  // one, provided the document still contains it.
  if (TElementoGPS* actual = visor_->Activo()) {
    if (visor_->Contiene_Elemento(actual)) Selecciona(actual);
  }
}

bool TFrame_Arbol_Datos::Selecciona(TElementoGPS* elem) {
  try {
    if (!elem || !visor_) return false;
    std::vector<TElementoGPS*> cadena;
    // The chain runs from the outermost ancestor to the element itself. Opening the ancestors in
    // that order lists pending children on the way, so the next node can be found.
    for (TElementoGPS* e = elem; e; e = e->Padre()) cadena.insert(cadena.begin(), e);
    for (TElementoGPS* e : cadena) {
      TNodoArbol* n = modelo_->Busca(e);
      // An ancestor that has no node is skipped. If the element itself has none, the function ends
      // with false.
      if (!n) continue;
      if (e == elem) {
        const QModelIndex i = modelo_->Indice(n);
        TreeViewDatos->selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect);
        TreeViewDatos->scrollTo(i);
        return true;
      }
      TreeViewDatos->expand(modelo_->Indice(n));
    }
  } catch (...) {
  }
  return false;
}

TElementoGPS* TFrame_Arbol_Datos::Elemento(const QModelIndex& i) const {
  if (!i.isValid()) return nullptr;
  return modelo_->Vigente(modelo_->Nodo(i));
}

QModelIndex TFrame_Arbol_Datos::Indice(TElementoGPS* elem) const { return modelo_->Indice(modelo_->Busca(elem)); }

TElementoGPS* TFrame_Arbol_Datos::Padre_De(const QModelIndex& i) const {
  if (!i.isValid()) return nullptr;
  // The parent shown in the tree comes first; the element's own Padre() is the fallback when the
  // row above gives no valid element, as for the root.
  if (TElementoGPS* p = Elemento(i.parent())) return p;
  TElementoGPS* e = Elemento(i);
  return e ? e->Padre() : nullptr;
}

bool TFrame_Arbol_Datos::Texto_Ayuda(std::string& texto, QWidget* control) {
  if (control == TreeViewDatos || control == TreeViewDatos->viewport()) {
    // Uses the last mouse position noted by Mueve_Raton. Away from any node, texto keeps what the
    // caller put in it.
    if (TElementoGPS* e = Elemento(TreeViewDatos->indexAt(ultimo_))) {
      DString t;
      e->Texto_Info(t, -30000);
      texto = t.Texto();
    }
  }
  return true;
}

void TFrame_Arbol_Datos::Aplica_Colores(bool noche) {
  QPalette p = TreeViewDatos->palette();
  if (noche) {
    p.setColor(QPalette::Base, Qt::black);
    p.setColor(QPalette::Text, Qt::white);
  } else {
    // Day colours are taken from the application's palette, so nothing has to be saved when
    // switching to night.
    p = QApplication::palette(TreeViewDatos);
  }
  TreeViewDatos->setPalette(p);
}

void TFrame_Arbol_Datos::Pon_Negrita(bool negrita) {
  QFont f = TreeViewDatos->font();
  f.setBold(negrita);
  TreeViewDatos->setFont(f);
}

void TFrame_Arbol_Datos::Notifica_Repintado() {
  if (OnRepintado) OnRepintado();
}

void TFrame_Arbol_Datos::Datos_Cambiados() {
  if (!visor_) return;
  visor_->Zoom_Todo(false, nullptr);
  // Set before Repinta so that this repaint finds it.
  visor_->Dc->Redibujado_Total = true;
  visor_->Repinta(&Repintado_Normal);
}

void TFrame_Arbol_Datos::Muestra_Error(const std::string& texto) {
  if (!texto.empty()) plat::Message_Box(texto, Idioma_DorodEDE.Texto(1), plat::MB_OK | plat::MB_ICONERROR);
}

namespace {

// An element's name for a message: its own, else its file's.
DString Nombre_Mensaje(TElementoGPS* e) {
  DString nombre;
  e->Nombre(nombre);
  if (nombre.Es_Vacia()) nombre = e->Fichero.Nombre();
  if (nombre.Es_Vacia()) nombre = Idioma_DorodEDE.Texto(1);
  return nombre;
}

}  // namespace

void TFrame_Arbol_Datos::Muestra_Rechazo(TElementoGPS* e, TElementoGPS* destino) {
  DString razon = Toma_Error_Anyade();
  // Most containers refuse without a word: the user still learns that the
  // drop did nothing, and where.
  if (razon.Es_Vacia())
    razon = Formatea_Idioma(Idioma_DorodEDE.Texto(244), Nombre_Mensaje(e), Nombre_Mensaje(destino));
  Muestra_Error(razon.Texto());
}

// ---------------------------------------------------------------------------------------
// Selection and check boxes

void TFrame_Arbol_Datos::Seleccion_Cambiada() {
  if (!visor_) return;
  const QModelIndexList sel = TreeViewDatos->selectionModel()->selectedIndexes();
  if (sel.size() < 2) {
    // Clearing the selection leaves a current node, and that one then counts as the chosen
    // element.
    const QModelIndex i = sel.isEmpty() ? TreeViewDatos->currentIndex() : sel.first();
    if (TElementoGPS* e = Elemento(i)) {
      visor_->Set_Polilinea_Editada(e);
      if (OnCambioSeleccion) OnCambioSeleccion();
    }
  } else {
    // With two or more rows, the viewer's multiple selection is refilled from scratch; rows whose
    // element is gone are left out.
    visor_->Multiseleccion.Vacia();
    for (const QModelIndex& i : sel)
      if (TElementoGPS* e = Elemento(i)) visor_->Multiseleccion.Inserta(e);
    if (OnCambioSeleccion) OnCambioSeleccion();
    visor_->Repinta(nullptr);
  }
  Notifica_Repintado();
}

void TFrame_Arbol_Datos::Click_Casilla(const QModelIndex& i, bool ctrl) {
  TNodoArbol* n = modelo_->Nodo(i);
  TElementoGPS* e = Elemento(i);
  if (!e || !n->Casilla) return;
  if (!ctrl) {
    e->Pon_Flag(FLAG_ELEM_VISIBLE, !e->Es_Visible());
    // The box is read back from the element rather than assumed, so it shows what the element
    // reports.
    n->Casilla = e->Es_Visible() ? 1 : 2;
    modelo_->Cambiado(n);
  } else if (TNodoArbol* p = n->Padre) {
    // Ctrl shows this node alone among its siblings, or brings them all back. With A, B and C
    // visible, Ctrl on B hides A and C; a second Ctrl on B finds no other visible sibling and
    // shows the three again.
    bool otro_visible = false;
    for (auto& h : p->Hijos)
      if (h.get() != n && h->Casilla && modelo_->Vigente(h.get()) && h->Elem->Es_Visible()) otro_visible = true;
    for (auto& h : p->Hijos) {
      // Siblings without a box or whose element is gone keep their state.
      if (!h->Casilla || !modelo_->Vigente(h.get())) continue;
      h->Elem->Pon_Flag(FLAG_ELEM_VISIBLE, !otro_visible || h.get() == n);
      h->Casilla = h->Elem->Es_Visible() ? 1 : 2;
      modelo_->Cambiado(h.get());
    }
  }
  Notifica_Repintado();
  Datos_Cambiados();
}

// ---------------------------------------------------------------------------------------
// Reordering

bool TFrame_Arbol_Datos::Mueve_Seleccion(int paso) {
  const QModelIndex i = TreeViewDatos->currentIndex();
  TElementoGPS* e = Elemento(i);
  TElementoGPS* padre = Padre_De(i);
  if (!e || !padre || !padre->Mueve_Hijo(e, paso)) return false;
  // The parent's node stays and only its children are replaced, so np remains usable while the
  // index i must not be used after Rellena.
  if (TNodoArbol* np = modelo_->Nodo(i.parent()); i.parent().isValid()) {
    construyendo_ = true;
    modelo_->Rellena(np, true);
    construyendo_ = false;
  }
  Datos_Cambiados();
  // The old row was removed with its selection, so the element is selected again at its new place.
  // That lets the user repeat the key.
  Selecciona(e);
  return true;
}

// ---------------------------------------------------------------------------------------
// Drag and drop

void TFrame_Arbol_Datos::Limpia_Arrastre() {
  arrastrado_ = nullptr;
  id_arrastrado_ = 0;
  armado_ = arrastrando_ = copia_ = false;
  // -1 means no reorder target, and the paint handler then draws no mark.
  reordenar_fila_ = -1;
}

void TFrame_Arbol_Datos::Pulsa(const QPoint& p, bool izquierdo, bool ctrl, bool doble) {
  pulsado_ = p;
  // Any press forgets an earlier drag first, including presses that cannot start a new one.
  Limpia_Arrastre();
  if (doble) return;
  const QModelIndex i = TreeViewDatos->indexAt(p);
  TElementoGPS* e = Elemento(i);
  if (!e) return;
  TElementoGPS* padre = Padre_De(i);
  // Called with a null child and step 0, Mueve_Hijo moves nothing and just tells whether this
  // parent supports reordering.
  const bool reordena = padre && padre->Mueve_Hijo(nullptr, 0);
  // One of three things is enough to start a drag: bit 2 of Admite_Arrastre, a parent that can
  // reorder, or a file with a directory.
  if ((e->Admite_Arrastre() & 2) == 0 && !reordena && e->Fichero.Directorio().Es_Vacia()) return;
  if (!izquierdo) return;
  arrastrado_ = e;
  // The id is kept with the pointer so that Evalua_Destino can notice if another element has taken
  // the address during the drag.
  id_arrastrado_ = e->Id_Elemento();
  armado_ = true;
  copia_ = ctrl;
}

bool TFrame_Arbol_Datos::Mueve_Raton(const QPoint& p, bool izquierdo, bool ctrl) {
  // Noted on each move, drag or not, because the help text needs it.
  ultimo_ = p;
  if (!armado_ || arrastrando_ || !izquierdo) return false;
  // The distance is the sum of both axes: 3 pixels across and 2 down count as 5. Smaller movements
  // remain a click.
  if ((p - pulsado_).manhattanLength() < Umbral_Arrastre) return false;
  // Must be set before the drag runs, as Arrastre_Sobre and Soltar refuse to work without it.
  arrastrando_ = true;
  copia_ = ctrl;
  auto* d = new QDrag(TreeViewDatos);
  d->setMimeData(Datos_Arrastre());
  // The drag runs inside this call. A drop on this tree goes through Suelta_En, which clears the
  // state itself; what is still set afterwards belongs to a drag cancelled or dropped elsewhere.
  Ejecuta_Arrastre(d);
  // The drop (here or elsewhere) ended the drag.
  if (arrastrando_) Limpia_Arrastre();
  d->deleteLater();
  return true;
}

void TFrame_Arbol_Datos::Suelta_Boton() {
  // While a drag is running its state is still needed by the drop, so a button release must not
  // clear it.
  if (!arrastrando_) Limpia_Arrastre();
}

QMimeData* TFrame_Arbol_Datos::Datos_Arrastre() const {
  auto* m = new QMimeData;
  // The data carries the id as decimal text. The drop on this tree does not parse it; it checks
  // the format and uses the pointer kept by the frame.
  m->setData(Mime_Elemento_Senderix, QByteArray::number(qulonglong(id_arrastrado_)));
  return m;
}

// Returns 0 for a refusal, 1 for a move, 2 for a copy and 3 for a reorder among siblings. It also
// sets reordenar_fila_ for the paint handler and opens the target, so calling it has visible
// effects.
int TFrame_Arbol_Datos::Evalua_Destino(const QModelIndex& destino) {
  reordenar_fila_ = -1;
  if (!arrastrado_) return 0;
  TElementoGPS* t = Elemento(destino);
  const QModelIndex origen = Indice(arrastrado_);
  // The dragged element must still be where it was picked up.
  if (!t || !origen.isValid() || Elemento(origen) != arrastrado_ || arrastrado_->Id_Elemento() != id_arrastrado_)
    return 0;
  if (t == arrastrado_) return 0;
  TElementoGPS* padre_t = Elemento(destino.parent());
  if (!padre_t) padre_t = arrastrado_->Padre();
  int r = 0;
  // Reordering takes precedence over dropping into the sibling, and applies just when both rows
  // hang from the same parent and that parent can reorder.
  if (padre_t && padre_t->Mueve_Hijo(nullptr, 0) && destino.parent() == origen.parent()) {
    reordenar_fila_ = destino.row();
    r = 3;
  }
  // Opening the node under the pointer lets the user drag on into its children.
  TreeViewDatos->expand(destino);
  if (r == 0) {
    // Without Ctrl a move is tried first and then a copy, so a target that accepts copies alone
    // still gets one. With Ctrl only the copy is asked for.
    if (t->Acepta_Elemento(arrastrado_, copia_)) r = copia_ ? 2 : 1;
    else if (!copia_ && t->Acepta_Elemento(arrastrado_, true)) r = 2;
  }
  // Not back onto the root from right below it.
  if (r && t == static_cast<TElementoGPS*>(visor_)) {
    TElementoGPS* p = arrastrado_->Padre();
    TElementoGPS* a = p ? p->Padre() : nullptr;
    TElementoGPS* b = a ? a->Padre() : nullptr;
    // Covers the root as grandparent or great-grandparent, and as a parent that can reorder. For a
    // track in a folder below the root, p is the folder and a is the root, so the drop is refused.
    if (a == t || b == t || (p == t && p->Mueve_Hijo(nullptr, 0))) r = 0;
  }
  if (r != 3) reordenar_fila_ = -1;
  return r;
}

bool TFrame_Arbol_Datos::Reordena(const QModelIndex& destino) {
  const QModelIndex origen = Indice(arrastrado_);
  TElementoGPS* padre = Padre_De(origen);
  // The step is the difference in rows: from row 4 to row 1 it is -3, from row 1 to row 4 it is 3.
  const int paso = destino.row() - origen.row();
  TElementoGPS* e = arrastrado_;
  if (!padre || paso == 0 || !padre->Mueve_Hijo(e, paso)) return false;
  // The parent's child nodes are replaced: indexes into them go stale.
  TNodoArbol* np = modelo_->Nodo(origen.parent());
  construyendo_ = true;
  modelo_->Rellena(np, true);
  construyendo_ = false;
  Datos_Cambiados();
  // Removing the child rows may have left the parent closed.
  TreeViewDatos->expand(modelo_->Indice(np));
  Selecciona(e);
  return true;
}

bool TFrame_Arbol_Datos::Suelta_En(const QModelIndex& destino) {
  // Evaluated again at the drop, because the Ctrl key or the data may have changed since the last
  // move. The results are copied to locals before anything is modified.
  const int modo = Evalua_Destino(destino);
  TElementoGPS* e = arrastrado_;
  bool copia = copia_;
  const int fila_reorden = reordenar_fila_;
  bool hecho = false;
  if (modo == 3 && fila_reorden >= 0) {
    hecho = Reordena(destino);
  } else if (modo == 1 || modo == 2) {
    TElementoGPS* t = Elemento(destino);
    TElementoGPS* viejo = e->Padre();
    if (modo == 2) copia = true;
    if (t && viejo) {
      plat::Busy_Cursor_Guard espera;
      TElementoGPS* nuevo = nullptr;
      // A conversion has the first say and has three outcomes: it acted on the target and made
      // nothing new, it made a new element to be added, or it did not apply and the plain move or
      // copy follows.
      const bool convertido = visor_->Convierte_Elemento(e, t, t->Tipo_Hijos(), nuevo);
      if (convertido && !nuevo) {
        // The conversion acted on the target itself (photos placed on a track).
        hecho = true;
        Reconstruye();
      } else if (convertido) {
        // Takes and drops any reason left by an earlier attempt, so that a refusal reports its
        // own.
        Toma_Error_Anyade();
        if (t->Anyade_Elemento(nuevo, 0)) {
          hecho = true;
          Reconstruye();
          // Selecting the old parent first opens the branch the element came from; the new element
          // is selected last and stays so.
          Selecciona(viejo);
          Selecciona(nuevo);
        } else {
          // The target did not take the new element, so it still belongs to this function.
          delete nuevo;
          Muestra_Rechazo(e, t);
        }
      } else {
        // A move asks the target before the source lets the element go, and
        // gives it back when the target refuses after all.
        std::unique_ptr<TElementoGPS> propio;
        TElementoGPS* pieza = e;
        bool valido = true;
        int posicion = -1;
        if (copia) {
          // A copy is first tried by filling a new element of the same type. If that fails, the
          // element is asked for a copy of itself; if that gives nothing either, no change is
          // made.
          propio.reset(TDatos_Senderix::Crea_Elemento(e->Tipo, t));
          if (propio && !e->Copia_En(2, propio.get())) propio.reset();
          if (!propio) propio.reset(e->Elemento_Para_Copia(nullptr));
          pieza = propio.get();
          valido = pieza != nullptr;
        } else {
          // Must be read before the element is taken out, or there would be no place to return it
          // to.
          posicion = Posicion_En(viejo, e);
          valido = viejo->Quita_Elemento(e);
        }
        if (valido) {
          // Read before the add, because the target may merge the element and destroy it.
          const uint64_t id = pieza->Id_Elemento();
          pieza->Asigna_Padre(t);
          Toma_Error_Anyade();
          if (t->Anyade_Elemento(pieza, 0)) {
            // The target now answers for the piece. For a move propio is empty and this does
            // nothing.
            propio.release();
            hecho = true;
            if (!copia) viejo->Marca_Modificado();
            // The element may have been merged into the target (a list
            // into a list): only an element the target holds is recorded.
            if (t->Contiene_Elemento(pieza) && pieza->Id_Elemento() == id) {
              if (copia) visor_->Undo_Elementos.Anota_Edicion(pieza, UNDO_ANYADIDO);
              else visor_->Undo_Elementos.Anota_Movimiento(pieza, viejo);
            }
            Reconstruye();
            Selecciona(viejo);
            if (visor_->Contiene_Elemento(pieza)) Selecciona(pieza);
          } else {
            Muestra_Rechazo(e, t);
            // A refused move must go back to where it was. A refused copy needs no such step:
            // propio destroys it.
            if (!copia) {
              Devuelve(e, viejo, posicion);
              Reconstruye();
            }
          }
        }
      }
      if (hecho) Datos_Cambiados();
    }
  }
  // Runs whatever the outcome, so no drag state outlives the drop; the repaint then removes the
  // reorder mark.
  Limpia_Arrastre();
  TreeViewDatos->viewport()->update();
  return hecho;
}

void TFrame_Arbol_Datos::Devuelve(TElementoGPS* e, TElementoGPS* viejo, int posicion) {
  e->Asigna_Padre(viejo);
  if (viejo->Anyade_Elemento(e, 0)) {
    const int ahora = Posicion_En(viejo, e);
    // Adding may place the element anywhere, so it is moved by the difference: if it was at 2 and
    // came back at 5, the step is -3.
    if (posicion >= 0 && ahora >= 0 && ahora != posicion) viejo->Mueve_Hijo(e, posicion - ahora);
    return;
  }
  // A holder that lets its children go but takes none (a photo folder's
  // subfolders): the nearest container above it that takes the element gets
  // it, the document last, and the user is told where it went.
  DString nombre;
  e->Nombre(nombre);
  if (nombre.Es_Vacia()) nombre = e->Fichero.Nombre();
  std::vector<TElementoGPS*> sitios;
  // Candidates run from the nearest container to the farthest, so the element ends up as close as
  // possible to its old place.
  for (TElementoGPS* a = viejo->Padre(); a; a = a->Padre()) sitios.push_back(a);
  if (std::find(sitios.begin(), sitios.end(), static_cast<TElementoGPS*>(visor_)) == sitios.end())
    sitios.push_back(visor_);
  for (TElementoGPS* a : sitios) {
    // The parent is assigned before the add and again for each candidate, because a refusal leaves
    // the previous one set.
    e->Asigna_Padre(a);
    if (!a->Anyade_Elemento(e, 0)) continue;
    a->Marca_Modificado();
    DString donde;
    a->Nombre(donde);
    if (donde.Es_Vacia()) donde = a->Fichero.Nombre();
    if (donde.Es_Vacia()) donde = Idioma_DorodEDE.Texto(1);
    Muestra_Error(DString().Formatea(Idioma_DorodEDE.Texto(222), nombre.Texto(), donde.Texto()).Texto());
    return;
  }
  // Nothing takes it: it is kept alive here rather than lost.
  e->Asigna_Padre(nullptr);
  apartados_.emplace_back(e);
  Muestra_Error(DString().Formatea(Idioma_DorodEDE.Texto(223), nombre.Texto()).Texto());
}

// ---------------------------------------------------------------------------------------
// Context menu

bool TFrame_Arbol_Datos::Prepara_Menu() {
  if (!visor_) return false;
  // The current node becomes the active element first, because the commands below are built for
  // Activo().
  if (TElementoGPS* e = Elemento(TreeViewDatos->currentIndex())) visor_->Set_Polilinea_Editada(e);
  TVectorComandas comandas;
  visor_->Crea_Menu_Moviles(comandas, false, true, visor_->Activo());
  // Without commands the caller neither opens a menu nor runs anything on a double click.
  if (comandas.Num_Elems() == 0) return false;
  PopupMenuNew->clear();
  if (OnLlenaMenu) {
    OnLlenaMenu(PopupMenuNew, comandas);
  } else {
    for (int i = 0; i < comandas.Num_Elems(); ++i) {
      if (!comandas.Existe(i)) continue;
      // Copied out of the vector, which is local, since the action may be triggered long after
      // this function has returned.
      const int id = comandas.Elem_Const(i).Id;
      if (id == kComanda_Separador) {
        PopupMenuNew->addSeparator();
        continue;
      }
      QAction* a = PopupMenuNew->addAction(QString::number(id), this, [this, id] {
        if (OnComanda) OnComanda(id);
      });
      a->setData(id);
    }
  }
  return true;
}

int TFrame_Arbol_Datos::Arrastre_Sobre(const QPoint& p, Qt::KeyboardModifiers mods, const QMimeData* datos) {
  // Only a drag started by this frame counts, as arrastrado_ would be null for any other.
  if (!arrastrando_ || !datos || !datos->hasFormat(Mime_Elemento_Senderix)) return 0;
  QWidget* vp = TreeViewDatos->viewport();
  // Ctrl is read on each movement, so the user can switch between moving and copying during the
  // drag.
  copia_ = mods & Qt::ControlModifier;
  const QModelIndex i = TreeViewDatos->indexAt(p);
  // Near the edges the tree scrolls one node.
  if (i.isValid() && i == TreeViewDatos->indexAt(QPoint(1, 1)))
    TreeViewDatos->verticalScrollBar()->setValue(TreeViewDatos->verticalScrollBar()->value() - 1);
  else if (p.y() > vp->height() - Margen_Scroll)
    TreeViewDatos->verticalScrollBar()->setValue(TreeViewDatos->verticalScrollBar()->value() + 1);
  const int modo = Evalua_Destino(i);
  vp->update();
  return modo;
}

bool TFrame_Arbol_Datos::Soltar(const QPoint& p, Qt::KeyboardModifiers mods) {
  if (!arrastrando_) return false;
  copia_ = mods & Qt::ControlModifier;
  return Suelta_En(TreeViewDatos->indexAt(p));
}

bool TFrame_Arbol_Datos::eventFilter(QObject* o, QEvent* ev) {
  QWidget* vp = TreeViewDatos->viewport();
  if (o == TreeViewDatos && ev->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(ev);
    // The press is swallowed so that the view does not move its current row; the element itself is
    // moved when the key is released.
    if ((k->modifiers() & Qt::AltModifier) && (k->key() == Qt::Key_Up || k->key() == Qt::Key_Down)) return true;
  } else if (o == TreeViewDatos && ev->type() == QEvent::KeyRelease) {
    auto* k = static_cast<QKeyEvent*>(ev);
    if ((k->modifiers() & Qt::AltModifier) && (k->key() == Qt::Key_Up || k->key() == Qt::Key_Down)) {
      // Auto-repeat sends releases as well. Skipping them gives one step per key stroke.
      if (!k->isAutoRepeat()) Mueve_Seleccion(k->key() == Qt::Key_Up ? -1 : 1);
      return true;
    }
  }
  if (o != vp) return QWidget::eventFilter(o, ev);
  switch (ev->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
      auto* m = static_cast<QMouseEvent*>(ev);
      ctrl_click_ = m->modifiers() & Qt::ControlModifier;
      const QPoint p = m->position().toPoint();
      // The right button selects the node under it.
      if (m->button() == Qt::RightButton) {
        const QModelIndex i = TreeViewDatos->indexAt(p);
        if (i.isValid()) TreeViewDatos->selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect);
      }
      Pulsa(p, m->button() == Qt::LeftButton, ctrl_click_, ev->type() == QEvent::MouseButtonDblClick);
      // A double click runs the first enabled command of the context menu. If there is no menu the
      // event goes on to the view, which handles it as usual.
      if (ev->type() == QEvent::MouseButtonDblClick && m->button() == Qt::LeftButton && Prepara_Menu()) {
        for (QAction* a : PopupMenuNew->actions())
          if (!a->isSeparator() && a->isEnabled()) {
            a->trigger();
            break;
          }
        return true;
      }
      break;
    }
    case QEvent::MouseButtonRelease: {
      auto* m = static_cast<QMouseEvent*>(ev);
      ctrl_click_ = m->modifiers() & Qt::ControlModifier;
      Suelta_Boton();
      break;
    }
    case QEvent::MouseMove: {
      auto* m = static_cast<QMouseEvent*>(ev);
      // True means a whole drag has just run inside the call, so the view must not treat this move
      // as part of a selection.
      if (Mueve_Raton(m->position().toPoint(), m->buttons() & Qt::LeftButton, m->modifiers() & Qt::ControlModifier))
        return true;
      break;
    }
    case QEvent::ContextMenu: {
      auto* c = static_cast<QContextMenuEvent*>(ev);
      if (Prepara_Menu()) {
        const QPoint p = c->pos();
        PopupMenuNew->popup(p.x() > 0 && p.y() > 0 ? vp->mapToGlobal(p) : p);
      }
      return true;
    }
    case QEvent::DragEnter:
    case QEvent::DragMove: {
      auto* d = static_cast<QDragMoveEvent*>(ev);
      const QPoint p = d->position().toPoint();
      const int modo = Arrastre_Sobre(p, d->modifiers(), d->mimeData());
      if (modo == 0 && ev->type() == QEvent::DragEnter && arrastrando_ && d->mimeData() &&
          d->mimeData()->hasFormat(Mime_Elemento_Senderix)) {
        // Entering over a node that refuses (the dragged one itself): the
        // tree still takes the drag, or no move over another node follows.
        d->setDropAction(Qt::IgnoreAction);
        d->accept();
      } else if (modo == 0) {
        // Refused over this node only: moves over the others still come.
        d->ignore(TreeViewDatos->visualRect(TreeViewDatos->indexAt(p)));
      } else {
        // A reorder, mode 3, is shown as a move.
        d->setDropAction(modo == 2 ? Qt::CopyAction : Qt::MoveAction);
        d->accept();
      }
      return true;
    }
    case QEvent::Drop: {
      auto* d = static_cast<QDropEvent*>(ev);
      Soltar(d->position().toPoint(), d->modifiers());
      // Soltar has already changed the data, so the drag is reported as having no action left for
      // its source to complete.
      d->setDropAction(Qt::IgnoreAction);
      d->accept();
      return true;
    }
    case QEvent::Paint: {
      // The reorder target: framed, with the insertion mark on the side the
      // dragged node will go.
      if (reordenar_fila_ < 0 || !arrastrado_) break;
      // The view has to paint its rows first so that the mark ends up on top. With the filter
      // still installed, the event sent here would come straight back to this case without end.
      vp->removeEventFilter(this);
      QApplication::sendEvent(vp, ev);
      vp->installEventFilter(this);
      const QModelIndex origen = Indice(arrastrado_);
      const QModelIndex t = modelo_->index(reordenar_fila_, 0, origen.parent());
      const QRect r = TreeViewDatos->visualRect(t);
      QPainter pt(vp);
      pt.setPen(TreeViewDatos->palette().color(QPalette::Text));
      pt.drawRect(r.adjusted(0, 0, -1, -1));
      // An element moved down lands after the target row and one moved up lands before it. From
      // row 1 to row 4 the line is at the bottom edge, from row 4 to row 1 at the top.
      const int y = origen.row() < t.row() ? r.bottom() - 1 : r.top() + 1;
      pt.drawLine(r.left(), y, r.right(), y);
      // A second line towards the inside of the row makes the mark two pixels thick.
      pt.drawLine(r.left(), y + (origen.row() < t.row() ? -1 : 1), r.right(), y + (origen.row() < t.row() ? -1 : 1));
      // Three lines, each shorter than the one below it, form a small wedge at the left end: they
      // reach 3, 2 and 1 pixels to the right for k = 0, 1 and 2.
      for (int k = 0; k < 3; ++k) pt.drawLine(r.left(), y - k, r.left() + 3 - k, y - k);
      return true;
    }
    default: break;
  }
  return QWidget::eventFilter(o, ev);
}
