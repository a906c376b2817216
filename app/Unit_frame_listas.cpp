/*
 * Shows the children of one document element as lines of text and makes the chosen one active in
 * the viewer. The set and each line are remembered as an address plus an id, and either is used
 * only after a new walk from the viewer has met that same pair. Muestra stores the pair and calls
 * Refresca, which rebuilds the lines; a row change goes through Elemento to the viewer.
 */
#include "Unit_frame_listas.h"

#include <QListWidget>
#include <QVBoxLayout>

#include "Elemento_gps.h"
#include "Visor_senderix.h"

namespace {

// The element still held somewhere below the document root with that id.
TElementoGPS* Busca(TElementoGPS* raiz, TElementoGPS* e, uint64_t id, int profundidad = 0) {
  // The root is depth 0, so elements down to three levels below it are examined.
  if (!raiz || profundidad > 3) return nullptr;
  // The address is compared first and the id is read through raiz, which the walk has just
  // reached, so a stale e is never dereferenced.
  if (raiz == e && raiz->Id_Elemento() == id) return raiz;
  VectorP<TElementoGPS> hijos(10, 10, false);
  raiz->Lista_Hijos(hijos);
  for (int i = 0; i < hijos.Num_Elems(); ++i)
    if (TElementoGPS* r = hijos.Existe(i) ? Busca(&hijos.Elem(i), e, id, profundidad + 1) : nullptr) return r;
  return nullptr;
}

}  // namespace

TFrame_Listas::TFrame_Listas(QWidget* parent, TVisor_Senderix* visor) : QWidget(parent), visor_(visor) {
  setObjectName("Frame_Listas");
  setProperty("clase_frame", "TFrame_Listas");
  auto* capa = new QVBoxLayout(this);
  capa->setContentsMargins(0, 0, 0, 0);
  Lista = new QListWidget(this);
  Lista->setObjectName("ListaElementos");
  capa->addWidget(Lista);
  connect(Lista, &QListWidget::currentRowChanged, this, [this](int fila) {
    if (TElementoGPS* e = Elemento(fila)) {
      visor_->Pon_Activo(e);
      visor_->Repinta(nullptr);
    }
  });
}

// The list's signals end before the viewer may have gone.
TFrame_Listas::~TFrame_Listas() { Lista->disconnect(this); }

TElementoGPS* TFrame_Listas::Cjto() const {
  if (!cjto_ || !visor_) return nullptr;
  // The set is named by id: a list closed meanwhile is not touched.
  return Busca(visor_, cjto_, id_cjto_);
}

void TFrame_Listas::Muestra(TElementoGPS* cjto) {
  cjto_ = cjto;
  id_cjto_ = cjto ? cjto->Id_Elemento() : 0;
  tipo_ = cjto ? cjto->Tipo : -1;
  Refresca();
}

void TFrame_Listas::Refresca() {
  // clear and setCurrentRow would otherwise emit currentRowChanged, and a mere refresh would
  // activate an element and repaint the viewer.
  const QSignalBlocker bloqueo(Lista);
  const int fila = Lista->currentRow();
  Lista->clear();
  TElementoGPS* cjto = Cjto();
  if (!cjto) {
    cjto_ = nullptr;
    return;
  }
  VectorP<TElementoGPS> hijos(10, 10, false);
  cjto->Lista_Hijos(hijos);
  for (int i = 0; i < hijos.Num_Elems(); ++i) {
    // Empty positions get no line, so a row can differ from the child's index; that is why the
    // line carries its own address and id.
    if (!hijos.Existe(i)) continue;
    TElementoGPS& e = hijos.Elem(i);
    DString nombre;
    e.Nombre(nombre);
    auto* linea = new QListWidgetItem(QString::fromUtf8(nombre.Texto()), Lista);
    linea->setData(Qt::UserRole, QVariant::fromValue<qulonglong>(e.Id_Elemento()));
    linea->setData(Qt::UserRole + 1, QVariant::fromValue<quintptr>(reinterpret_cast<quintptr>(&e)));
  }
  if (fila >= 0 && fila < Lista->count()) Lista->setCurrentRow(fila);
}

TElementoGPS* TFrame_Listas::Elemento(int fila) const {
  QListWidgetItem* linea = Lista->item(fila);
  TElementoGPS* cjto = Cjto();
  if (!linea || !cjto) return nullptr;
  auto* e = reinterpret_cast<TElementoGPS*>(linea->data(Qt::UserRole + 1).value<quintptr>());
  const uint64_t id = linea->data(Qt::UserRole).value<qulonglong>();
  VectorP<TElementoGPS> hijos(10, 10, false);
  cjto->Lista_Hijos(hijos);
  // e is dereferenced only once a present child has the same address. The id then tells a new
  // element at a reused address from the old one.
  for (int i = 0; i < hijos.Num_Elems(); ++i)
    if (hijos.Existe(i) && &hijos.Elem(i) == e && e->Id_Elemento() == id) return e;
  return nullptr;
}
