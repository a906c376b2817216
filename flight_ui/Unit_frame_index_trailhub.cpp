/*
 * Shows an index of logbooks as a tree, one node per entry with its sublevels nested below. Lee
 * fills a new index and, when that works, swaps it for the old one and has Rellena_Arbol rebuild
 * the tree, with Anyade_Nodos descending through the sublevels. The nodes hold plain pointers into
 * indice_, which the frame owns, so the tree has to be emptied before an index is deleted. The
 * selection methods read the pointer back from the current node.
 */
#include "Unit_frame_index_trailhub.h"

#include <QHeaderView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
constexpr int kRolEntrada = Qt::UserRole + 1;
}

TFrame_Index_Trailhub::TFrame_Index_Trailhub(QWidget* owner) : QWidget(owner), indice_(new TIndexTrailhub) {
  setObjectName("Frame_Index_Trailhub");
  resize(261, 148);
  TreeViewTrailhub = new QTreeWidget(this);
  TreeViewTrailhub->setObjectName("TreeViewTrailhub");
  TreeViewTrailhub->setHeaderHidden(true);
  TreeViewTrailhub->setColumnCount(1);
  TreeViewTrailhub->setIndentation(19);
  TreeViewTrailhub->setEditTriggers(QAbstractItemView::NoEditTriggers);
  TreeViewTrailhub->setSelectionMode(QAbstractItemView::SingleSelection);
  // A right click selects as well (the tree has no menu of its own).
  TreeViewTrailhub->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(TreeViewTrailhub, &QTreeWidget::customContextMenuRequested, this, [this](const QPoint& p) {
    if (QTreeWidgetItem* n = TreeViewTrailhub->itemAt(p)) TreeViewTrailhub->setCurrentItem(n);
  });
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  l->addWidget(TreeViewTrailhub);
}

TFrame_Index_Trailhub::~TFrame_Index_Trailhub() {
  // The nodes point at the entries: they go first.
  TreeViewTrailhub->clear();
  delete indice_;
}

bool TFrame_Index_Trailhub::Lee(const char* fichero, bool muestra_ocultos) {
  // Read into a fresh index so that a failed read leaves the shown one whole.
  auto* nuevo = new TIndexTrailhub;
  if (!nuevo->Lee(fichero)) {
    delete nuevo;
    return false;
  }
  TreeViewTrailhub->clear();
  delete indice_;
  indice_ = nuevo;
  // Set before the tree is filled, since Anyade_Nodos reads it for each entry.
  Muestra_Ocultos = muestra_ocultos ? 1 : 0;
  Rellena_Arbol();
  return true;
}

void TFrame_Index_Trailhub::Rellena_Arbol() {
  TreeViewTrailhub->clear();
  auto* raiz = new QTreeWidgetItem(TreeViewTrailhub, QStringList(QStringLiteral("Senderix Trailhub Logbooks")));
  Anyade_Nodos(raiz, *indice_);
  raiz->setExpanded(true);
}

void TFrame_Index_Trailhub::Anyade_Nodos(QTreeWidgetItem* padre, const TIndexTrailhub& indice) {
  // Indexes need not start at 0: a first index of 3 with 4 elements gives fin = 7, so 3 to 6 are
  // visited, and gaps are skipped.
  const int32_t fin = indice.Primer_Indice() + indice.Num_Elems();
  for (int32_t i = indice.Primer_Indice(); i < fin; ++i) {
    if (!indice.Existe(i)) continue;
    const TElemIndexTrailhub* e = &indice.Elem_Const(i);
    // Skipping a hidden entry also leaves out its whole sublevel.
    if (e->Oculto && !Muestra_Ocultos) continue;
    DString titulo;
    e->Texto(titulo);
    auto* n = new QTreeWidgetItem(padre, QStringList(QString::fromUtf8(titulo.Texto())));
    n->setData(0, kRolEntrada, QVariant::fromValue<quintptr>(reinterpret_cast<quintptr>(e)));
    if (e->Subnivel) Anyade_Nodos(n, *e->Subnivel);
  }
}

const TElemIndexTrailhub* TFrame_Index_Trailhub::Elemento_Seleccionado() const {
  QTreeWidgetItem* n = TreeViewTrailhub->currentItem();
  if (!n) return nullptr;
  // The root has no data under this role, so the empty QVariant converts to 0 and the result is
  // nullptr, as with no current node.
  return reinterpret_cast<const TElemIndexTrailhub*>(n->data(0, kRolEntrada).value<quintptr>());
}

bool TFrame_Index_Trailhub::Libro_Seleccionado(DString& libro) const {
  const TElemIndexTrailhub* e = Elemento_Seleccionado();
  if (!e || e->Clave.Es_Vacia()) return false;
  libro = e->Clave;
  return true;
}

bool TFrame_Index_Trailhub::Mensaje(int idioma, DString& texto) const { return indice_->Nombre(idioma, texto); }
