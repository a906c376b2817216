/*
 * Lets the user pick a folder from a tree that is filled from disk as its nodes are opened.
 * Selecciona copies the roots, finds the one holding the starting folder, builds the tree and runs
 * the dialog; the first show event then selects the starting folder. Moving in the tree updates
 * actual_, which is copied to the caller only on OK. Two flags silence signals raised by the code
 * itself: rellenando_ while the combo box is filled, and activo_ until the starting folder has
 * been selected.
 */
#include "Unit_form_select_directory.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QList>
#include <QPushButton>
#include <QStyle>
#include <QShowEvent>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <sys/stat.h>

#include <cctype>
#include <set>
#include <string>
#include <vector>

#include "Fichero_idioma.h"
#include "Idioma_gps.h"
#include "Nom_fitx.h"
#include "Unit_form_fuente.h"
#include "Unit_form_textos.h"
#include "Ventanas.h"

using ui_textos::Q;

namespace {

constexpr int Rol_Ruta = Qt::UserRole;
// "device:inode" of the folder a node shows, so that a link back to one of
// its own ancestors is not entered again.
constexpr int Rol_Nodo = Qt::UserRole + 1;

// A lone separator is kept, so "/" stays "/" while "/maps//" becomes "/maps".
std::string Sin_Separador_Final(std::string s) {
  while (s.size() > 1 && (s.back() == '/' || s.back() == '\\')) s.pop_back();
  return s;
}

// Compares byte by byte, with both kinds of separator counted as equal.
bool Igual_Sin_Caso(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x == '\\') x = '/';
    if (y == '\\') y = '/';
    // The casts are needed because tolower is undefined for negative char values, which bytes
    // above 127 can be.
    if (std::tolower(static_cast<unsigned char>(x)) != std::tolower(static_cast<unsigned char>(y))) return false;
  }
  return true;
}

// stat follows links, so a link gets the identity of the folder it points to; that is what lets
// Expande_Nodo notice loops. Empty when stat fails.
std::string Id_Nodo(const std::string& ruta) {
  struct stat st {};
  if (::stat(ruta.c_str(), &st) != 0) return {};
  return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
}

// Empty pieces are dropped, so "/alps//north/" gives "alps" and "north".
std::vector<std::string> Parte(const std::string& texto) {
  std::vector<std::string> partes;
  std::string p;
  for (char c : texto) {
    if (c == '/' || c == '\\') {
      if (!p.empty()) partes.push_back(p);
      p.clear();
    } else {
      p += c;
    }
  }
  if (!p.empty()) partes.push_back(p);
  return partes;
}

}  // namespace

TForm_SelectDirectory::TForm_SelectDirectory(QWidget* padre) : QDialog(padre) {
  setObjectName("Form_SelectDirectory");
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
  resize(360, 420);
  auto* v = new QVBoxLayout(this);
  v->setContentsMargins(8, 8, 8, 4);
  LabelMsg = new QLabel(this);
  LabelMsg->setWordWrap(true);
  v->addWidget(LabelMsg);
  ComboBoxCarpetas = new QComboBox(this);
  ComboBoxCarpetas->setEditable(false);
  v->addWidget(ComboBoxCarpetas);
  TreeViewCarpetas = new QTreeWidget(this);
  TreeViewCarpetas->setHeaderHidden(true);
  TreeViewCarpetas->setIndentation(19);
  TreeViewCarpetas->setMouseTracking(true);
  TreeViewCarpetas->setSelectionMode(QAbstractItemView::SingleSelection);
  v->addWidget(TreeViewCarpetas, 1);
  PanelBottom = new QWidget(this);
  auto* h = new QHBoxLayout(PanelBottom);
  h->setContentsMargins(0, 0, 0, 0);
  h->addStretch(1);
  BotOk = new QPushButton(PanelBottom);
  BotCancel = new QPushButton(PanelBottom);
  BotOk->setDefault(true);
  h->addWidget(BotOk);
  h->addWidget(BotCancel);
  v->addWidget(PanelBottom);
  connect(BotOk, &QPushButton::clicked, this, &QDialog::accept);
  connect(BotCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(ComboBoxCarpetas, &QComboBox::currentIndexChanged, this, [this](int) { ComboBoxCarpetasChange(); });
  connect(TreeViewCarpetas, &QTreeWidget::currentItemChanged, this,
          [this](QTreeWidgetItem* nodo, QTreeWidgetItem*) { TreeViewCarpetasChange(nodo); });
  connect(TreeViewCarpetas, &QTreeWidget::itemExpanded, this,
          [this](QTreeWidgetItem* nodo) { TreeViewCarpetasExpanding(nodo); });
  Aplica_Fuente_Form(this, nullptr, 0);
}

TForm_SelectDirectory::~TForm_SelectDirectory() = default;

// Both paths lose their final separators first, so "/maps/" holds "/Maps/alps": the first five
// characters match and the next one is a separator. A null or empty root holds nothing.
bool TForm_SelectDirectory::Es_Subcarpeta(const char* raiz, const char* carpeta) {
  const std::string r = Sin_Separador_Final(raiz ? raiz : "");
  const std::string c = Sin_Separador_Final(carpeta ? carpeta : "");
  if (r.empty() || c.size() <= r.size()) return false;
  if (!Igual_Sin_Caso(c.substr(0, r.size()), r)) return false;
  // "/maps2" is no folder of "/maps"; the root "/" ends in a separator itself.
  const char siguiente = c[r.size()];
  const char ultima = r.back();
  return siguiente == '/' || siguiente == '\\' || ultima == '/' || ultima == '\\';
}

std::string TForm_SelectDirectory::Ruta_Nodo(const QTreeWidgetItem* nodo) {
  if (!nodo) return {};
  const QVariant v = nodo->data(0, Rol_Ruta);
  return v.isValid() ? v.toString().toStdString() : std::string();
}

bool TForm_SelectDirectory::Selecciona(const char* caption, const char* mensaje, TStringNomFitx& carpeta,
                                       const Vector<DString>& raices, TCallback callback, void* usuario) {
  // Makes the next show event select the starting folder again and keeps the callback quiet until
  // then.
  activo_ = 0;
  raices_.Vacia();
  // The caller's list is only read.
  auto& lista = const_cast<Vector<DString>&>(raices);
  for (int i = 0; i < lista.Num_Elems(); ++i)
    if (lista.Existe(i)) raices_.Inserta(lista.Elem(i));
  callback_ = std::move(callback);
  usuario_ = usuario;
  actual_ = carpeta;
  indice_raiz_ = 0;
  // The first root that equals or contains the folder wins, even if a later one is a closer match;
  // when none does, the first root is used.
  for (int i = 0; i < raices_.Num_Elems(); ++i)
    if (Es_Subcarpeta(raices_.Elem(i).Texto(), carpeta.Texto()) ||
        Igual_Sin_Caso(Sin_Separador_Final(raices_.Elem(i).Texto()), Sin_Separador_Final(carpeta.Texto()))) {
      indice_raiz_ = i;
      break;
    }
  raiz_ = TStringNomFitx(raices_.Num_Elems() > 0 ? raices_.Elem(indice_raiz_).Texto() : "");
  setWindowTitle(Q(caption));
  LabelMsg->setText(Q(mensaje));
  // Adding the first item to an empty combo box makes it current and emits the change signal.
  // Without the flag, a start at root 2 would be switched to root 0 here and its folder read for
  // nothing.
  rellenando_ = true;
  ComboBoxCarpetas->clear();
  // Combo rows follow the order of raices_, so a row number serves directly as an index into it.
  for (int i = 0; i < raices_.Num_Elems(); ++i) ComboBoxCarpetas->addItem(Q(raices_.Elem(i).Texto()));
  ComboBoxCarpetas->setCurrentIndex(raices_.Num_Elems() > 0 ? indice_raiz_ : -1);
  rellenando_ = false;
  Rellena_Arbol();
  BotOk->setText(ui_textos::Estandar(Idioma_Windows.Aceptar, "OK"));
  BotCancel->setText(ui_textos::Estandar(Idioma_Windows.Cancelar, "Cancel"));
  if (exec() != QDialog::Accepted) return false;
  // If the user never moved in the tree, this is still the starting folder, even when it was not
  // found there.
  carpeta = actual_;
  return true;
}

void TForm_SelectDirectory::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // A dialog can receive several show events; only the first one after Selecciona sets the
  // selection, so a later one does not undo the user's moves.
  if (!activo_) FormActivate();
}

void TForm_SelectDirectory::FormActivate() {
  Selecciona_Carpeta(actual_.Texto());
  // Set after the selection, so that TreeViewCarpetasChange ignores it: the callback is not called
  // for the starting folder.
  activo_ = 1;
}

void TForm_SelectDirectory::Rellena_Arbol() {
  TreeViewCarpetas->clear();
  if (raiz_.Es_Vacio()) return;
  auto* nodo = new QTreeWidgetItem(TreeViewCarpetas);
  nodo->setText(0, Q(raiz_.Texto()));
  nodo->setIcon(0, style()->standardIcon(QStyle::SP_DirIcon));
  nodo->setData(0, Rol_Ruta, Q(raiz_.Texto()));
  nodo->setData(0, Rol_Nodo, QString::fromStdString(Id_Nodo(raiz_.Texto())));
  // Read before it is opened: itemExpanded then finds real children instead of the placeholder and
  // does not list the root a second time.
  Expande_Nodo(nodo);
  nodo->setExpanded(true);
}

// Replaces the children of a node with the folders found on disk, one level deep. Each new child
// gets a placeholder without looking inside it, so an empty folder also appears openable until it
// is tried.
void TForm_SelectDirectory::Expande_Nodo(QTreeWidgetItem* nodo) {
  const std::string ruta = Ruta_Nodo(nodo);
  if (ruta.empty()) return;
  TRelojTierra reloj;
  ++lecturas_;
  for (QTreeWidgetItem* h : nodo->takeChildren()) delete h;
  // The folders this node already stands inside: a link back to one of them is a loop.
  std::set<std::string> antecesores;
  // Starts at the node itself, so a link to its own folder counts too. With "/maps" as the root, a
  // link "/maps/alps/back" to "/maps" has the root's identity and is left out below.
  for (const QTreeWidgetItem* a = nodo; a; a = a->parent()) antecesores.insert(a->data(0, Rol_Nodo).toString().toStdString());
  std::string patron = ruta;
  if (patron.empty() || (patron.back() != '/' && patron.back() != '\\')) patron += '/';
  patron += "*.*";
  TIteradorFitx it(patron.c_str());
  std::vector<std::pair<std::string, std::string>> hijos;
  while (it.Siguiente()) {
    if (!it.Es_Directorio) continue;
    const std::string completo = it.Nombre.Texto();
    const std::string nombre = it.Nombre.Nombre().Texto();
    if (nombre.empty() || nombre == "." || nombre == "..") continue;
    const std::string id = Id_Nodo(completo);
    // A folder whose identity could not be read is still listed, since there is nothing to
    // compare.
    if (!id.empty() && antecesores.count(id)) continue;
    hijos.emplace_back(completo, id);
  }
  // Made apart and handed to the tree at once: one by one, each insertion
  // updates the shown tree, which is slow for folders of thousands.
  const QIcon icono = style()->standardIcon(QStyle::SP_DirIcon);
  QList<QTreeWidgetItem*> nuevos;
  nuevos.reserve(qsizetype(hijos.size()));
  for (const auto& [completo, id] : hijos) {
    // Has no parent yet; addChildren below hands its ownership to the node.
    auto* hijo = new QTreeWidgetItem();
    hijo->setText(0, Q(TStringNomFitx(completo.c_str()).Nombre().Texto()));
    hijo->setIcon(0, icono);
    hijo->setData(0, Rol_Ruta, Q(completo.c_str()));
    hijo->setData(0, Rol_Nodo, QString::fromStdString(id));
    // A child without a path, so that the node shows it can be opened.
    new QTreeWidgetItem(hijo, QStringList(QStringLiteral("provisional")));
    nuevos.append(hijo);
  }
  nodo->addChildren(nuevos);
}

void TForm_SelectDirectory::TreeViewCarpetasExpanding(QTreeWidgetItem* nodo) {
  // A single child without a path is the placeholder, so the folder has not been read yet. Once
  // read, closing and reopening a node shows the same list without going back to the disk.
  if (nodo && nodo->childCount() == 1 && Ruta_Nodo(nodo->child(0)).empty()) Expande_Nodo(nodo);
}

void TForm_SelectDirectory::TreeViewCarpetasChange(QTreeWidgetItem* nodo) {
  const std::string ruta = Ruta_Nodo(nodo);
  // The node is null when the tree has no current item, and the placeholder has no path; neither
  // is a folder to report.
  if (ruta.empty() || !activo_) return;
  actual_ = TStringNomFitx(ruta.c_str());
  if (callback_) callback_(usuario_, ruta.c_str());
}

void TForm_SelectDirectory::ComboBoxCarpetasChange() {
  if (rellenando_) return;
  const int i = ComboBoxCarpetas->currentIndex();
  // Choosing the same root again keeps the tree with the nodes already opened.
  if (i < 0 || i == indice_raiz_ || i >= raices_.Num_Elems()) return;
  indice_raiz_ = i;
  raiz_ = TStringNomFitx(raices_.Elem(i).Texto());
  Rellena_Arbol();
}

// Searches only the nodes already loaded and never reads the disk, so null may just mean that a
// parent has not been opened yet. Children are stacked in reverse, which makes the nodes come off
// in the order shown.
QTreeWidgetItem* TForm_SelectDirectory::Busca_Nodo(const char* carpeta) const {
  const std::string buscada = Sin_Separador_Final(carpeta ? carpeta : "");
  std::vector<QTreeWidgetItem*> pila;
  for (int i = TreeViewCarpetas->topLevelItemCount() - 1; i >= 0; --i) pila.push_back(TreeViewCarpetas->topLevelItem(i));
  while (!pila.empty()) {
    QTreeWidgetItem* n = pila.back();
    pila.pop_back();
    const std::string ruta = Ruta_Nodo(n);
    if (!ruta.empty() && Igual_Sin_Caso(Sin_Separador_Final(ruta), buscada)) return n;
    for (int i = n->childCount() - 1; i >= 0; --i) pila.push_back(n->child(i));
  }
  return nullptr;
}

// Selects a folder, opening the nodes that lead to it if it is not loaded yet. False when it lies
// outside the current root or a step of the path is missing; the selection is then left as it was.
bool TForm_SelectDirectory::Selecciona_Carpeta(const char* carpeta) {
  TRelojTierra reloj;
  auto elige = [this](QTreeWidgetItem* n) {
    TreeViewCarpetas->setCurrentItem(n);
    n->setSelected(true);
    n->setExpanded(true);
    TreeViewCarpetas->scrollToItem(n);
  };
  if (QTreeWidgetItem* n = Busca_Nodo(carpeta)) {
    elige(n);
    return true;
  }
  // Also turns away a null folder, which the std::string below could not take.
  if (!Es_Subcarpeta(raiz_.Texto(), carpeta)) return false;
  const std::string raiz = Sin_Separador_Final(raiz_.Texto());
  const std::vector<std::string> partes = Parte(std::string(carpeta).substr(raiz.size()));
  // A single part is a direct child of the root; those are already loaded, so the first search
  // would have found it.
  if (partes.size() > 1) {
    std::string ruta = raiz;
    for (const std::string& p : partes) {
      if (ruta.empty() || ruta.back() != '/') ruta += '/';
      ruta += p;
      QTreeWidgetItem* n = Busca_Nodo(ruta.c_str());
      if (!n) break;
      // Opening emits itemExpanded, which reads this level before the next search. For
      // "/maps/alps/north" under "/maps", opening "alps" loads "north", which the next turn finds.
      n->setExpanded(true);
    }
  }
  if (QTreeWidgetItem* n = Busca_Nodo(carpeta)) {
    elige(n);
    return true;
  }
  return false;
}
