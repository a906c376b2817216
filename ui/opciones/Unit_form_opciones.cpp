/*
 * Builds a dialog from pages made by registered makers, loads them once per run and writes them
 * back on OK. An entry point calls Nueva_Ejecucion, creates its pages, picks tree or tab strip
 * with Muestra_Arbol and normally ends in Muestra_Modal. Each page lives as a tab, an entry of
 * paginas_ and a tree node carrying its sheet, and the methods rely on the three staying in step.
 * Showing the dialog leads to FormActivate, where the pages fill their controls.
 */
#include "Unit_form_opciones.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <utility>

#include "Config_gps.h"
#include "Fichero_idioma.h"
#include "Idioma_gps.h"
#include "Unit_form_fuente.h"
#include "Unit_form_textos.h"
#include "Ventanas.h"

using ui_textos::Q;

std::function<void(TForm_Opciones&)> TForm_Opciones::Al_Mostrar;

namespace {

// A function-local static is built on first use, so pages may register from static initializers in
// other source files, whatever the order of initialization.
std::map<std::string, TFabricaPagina>& Registro() {
  static std::map<std::string, TFabricaPagina> r;
  return r;
}

// The pointer leads into the map. Registering other classes leaves it valid; erasing this class or
// clearing the registry does not.
const TFabricaPagina* Fabrica(const char* clase) {
  auto it = Registro().find(clase ? clase : "");
  return it == Registro().end() || !it->second ? nullptr : &it->second;
}

// The tree node's page: the sheet it shows.
QWidget* Hoja_Nodo(const QTreeWidgetItem* nodo) {
  // The root carries no sheet: its empty variant gives null, which callers take as no page.
  return nodo ? static_cast<QWidget*>(nodo->data(0, Qt::UserRole).value<void*>()) : nullptr;
}

}  // namespace

void Registra_Pagina_Opciones(const char* clase, TFabricaPagina fabrica) {
  if (!clase) return;
  if (fabrica)
    Registro()[clase] = std::move(fabrica);
  else
    Registro().erase(clase);
}

bool Pagina_Opciones_Registrada(const char* clase) { return Fabrica(clase) != nullptr; }

void Olvida_Paginas_Opciones() { Registro().clear(); }

// Padre is a position in the finished list, so inserting or moving an entry shifts the numbers
// behind it. A parent must come before its children, because Crea_Paginas looks it up among the
// sheets already made.
const std::vector<TPaginaCompleta>& Paginas_Completas() {
  // The 3D pages come under "3D" (index 6) at their place in the list.
  static const std::vector<TPaginaCompleta> paginas = [] {
    std::vector<TPaginaCompleta> p = {
        {"TFrame_Opciones_Mapa", -1},        {"TFrame_Opciones_Carpetas_Mapas", 0},
        {"TFrame_Opciones_Generales", -1},   {"TFrame_Opciones_Vis_Nocturna", 2},
        {"TFrame_Opciones_Vista_2D", -1},    {"TFrame_Opciones_Cuadricula", 4},
        {"TFrame_Opciones_Vista_3D", -1},
    };
    // The entries above take 0 to 6 and the twelve 3D pages 7 to 18, so Coords is 19, Comm 20,
    // Carpetas 21, Animacion 22 and MovingMap 23, the parent used below. If Paginas_3D changes
    // length, that 23 has to change with it.
    for (const char* c : Paginas_3D()) p.push_back({c, 6});
    const TPaginaCompleta resto[] = {
        {"TFrame_Opciones_Coords", -1},
        {"TFrame_Opciones_Comm", -1},
        {"TFrame_Opciones_Carpetas", -1},
        {"TFrame_Opciones_Animacion", -1},
        {"TFrame_Opciones_MovingMap", -1},
        {"TFrame_Opciones_MovingMap_Track", 23},
        {"TFrame_Opciones_MovingMap_TrackIcon", 23},
        {"TFrame_Opciones_MovingMap_TrackLog", 23},
        {"TFrame_Opciones_Navegacion", 23},
        {"TFrame_Opciones_Navegacion_OnRoad", 23},
        {"TFrame_Opciones_Internacional", -1},
        {"TFrame_Opciones_Defecto", -1},
        {"TFrame_Opciones_Tracks", -1},
        {"TFrame_Opciones_Teclas", -1},
        {"TFrame_Opciones_Waypoints", -1},
        {"TFrame_Opciones_Relieves", -1},
        {"TFrame_Opciones_Graficas", -1},
        {"TFrame_Opciones_Fotos", -1},
        {"TFrame_Opciones_Video", -1},
    };
    p.insert(p.end(), std::begin(resto), std::end(resto));
    return p;
  }();
  return paginas;
}

const std::vector<const char*>& Paginas_3D() {
  static const std::vector<const char*> paginas = {
      "TFrame_Opciones3D_Montanyas",   "TFrame_Opciones3D_Mundial",      "TFrame_Opciones3D_Fondo",
      "TFrame_Opciones3D_Superposiciones", "TFrame_Opciones3D_Luces",  "TFrame_Opciones3D_Track",
      "TFrame_Opciones3D_Simulador",   "TFrame_Opciones3D_GiroContinuo", "TFrame_Opciones3D_Joystick",
      "TFrame_Opciones3D_FullScreen",  "TFrame_Opciones3D_VarioSound",   "TFrame_Opciones3D_Movimientos",
  };
  return paginas;
}

// ---------------------------------------------------------------------------------------

std::function<void(TFrame_Graficas_2005*)> Repinta_Frame_Graficas;

TForm_Opciones::TForm_Opciones(QWidget* owner) : QDialog(owner) {
  setObjectName("Form_Opciones");
  setWindowFlag(Qt::WindowContextHelpButtonHint, true);
  auto* capa = new QVBoxLayout(this);
  capa->setContentsMargins(0, 0, 0, 0);
  capa->setSpacing(0);
  SplitterOpciones = new QSplitter(Qt::Horizontal, this);
  SplitterOpciones->setObjectName("SplitterOpciones");
  SplitterOpciones->setHandleWidth(6);
  SplitterOpciones->setChildrenCollapsible(false);
  TreeViewOpciones = new QTreeWidget(SplitterOpciones);
  TreeViewOpciones->setObjectName("TreeViewOpciones");
  TreeViewOpciones->setHeaderHidden(true);
  TreeViewOpciones->setIndentation(19);
  TreeViewOpciones->setEditTriggers(QAbstractItemView::NoEditTriggers);
  TreeViewOpciones->setMouseTracking(true);
  // The tree is made as wide as its titles (Ajusta_Arbol); a title the user
  // narrows it under still scrolls rather than being cut.
  TreeViewOpciones->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  TreeViewOpciones->header()->setStretchLastSection(false);
  PanelClient = new QWidget(SplitterOpciones);
  PanelClient->setObjectName("PanelClient");
  auto* capa_cliente = new QVBoxLayout(PanelClient);
  capa_cliente->setContentsMargins(0, 0, 0, 0);
  PageControlOpciones = new QTabWidget(PanelClient);
  PageControlOpciones->setObjectName("PageControlOpciones");
  capa_cliente->addWidget(PageControlOpciones);
  SplitterOpciones->addWidget(TreeViewOpciones);
  SplitterOpciones->addWidget(PanelClient);
  // Extra width goes to the pages; the tree keeps its own when the dialog is resized.
  SplitterOpciones->setStretchFactor(0, 0);
  SplitterOpciones->setStretchFactor(1, 1);
  // 153 for the tree, 6 for the handle and 480 for the pages make 639, kAncho_Diseno.
  SplitterOpciones->setSizes({153, kAncho_Paginas});
  capa->addWidget(SplitterOpciones, 1);

  PanelInferior = new QWidget(this);
  PanelInferior->setObjectName("PanelInferior");
  PanelInferior->setFixedHeight(33);
  auto* fila = new QHBoxLayout(PanelInferior);
  fila->setContentsMargins(4, 4, 4, 4);
  BotHelp = new QPushButton(PanelInferior);
  BotHelp->setObjectName("BotHelp");
  BotHelp->setMinimumSize(93, 25);
  BotHelp->setFixedHeight(25);
  // With autoDefault off here and on Cancel, giving either the focus does not make it the default
  // button, so Enter still means OK.
  BotHelp->setAutoDefault(false);
  BotonOk = new QPushButton(PanelInferior);
  BotonOk->setObjectName("BotonOk");
  BotonOk->setFixedSize(97, 25);
  BotonOk->setDefault(true);
  BotonCancel = new QPushButton(PanelInferior);
  BotonCancel->setObjectName("BotonCancel");
  BotonCancel->setFixedSize(97, 25);
  BotonCancel->setAutoDefault(false);
  fila->addWidget(BotHelp);
  fila->addStretch(1);
  fila->addWidget(BotonOk);
  fila->addWidget(BotonCancel);
  capa->addWidget(PanelInferior);
  // Sizeable: a larger font or longer titles than the design's get room.
  setSizeGripEnabled(true);
  setMinimumSize(kAncho_Minimo, kAlto_Minimo);
  resize(kAncho_Diseno, kAlto_Diseno);

  connect(TreeViewOpciones, &QTreeWidget::currentItemChanged, this, [this] { TreeViewOpcionesChange(); });
  connect(BotonOk, &QPushButton::clicked, this, [this] { BotonOkClick(); });
  connect(BotonCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(BotHelp, &QPushButton::clicked, this, [this] { BotHelpClick(); });
  Aplica_Fuente_Form(this, nullptr, 0);
}

TForm_Opciones::~TForm_Opciones() = default;

// ---- pages

void TForm_Opciones::Vacia_Paginas() {
  // A sheet frees the page frame on it.
  for (int i = PageControlOpciones->count() - 1; i >= 0; --i) {
    QWidget* hoja = PageControlOpciones->widget(i);
    // removeTab only detaches the sheet, hence the explicit delete. Going from last to first keeps
    // the remaining indices valid.
    PageControlOpciones->removeTab(i);
    delete hoja;
  }
  paginas_.clear();
  if (raiz_) {
    // The root node is reused by later runs; only the page nodes under it go.
    qDeleteAll(raiz_->takeChildren());
  } else {
    raiz_ = new QTreeWidgetItem(TreeViewOpciones, QStringList(Q(Idioma_DorodEDE.Texto(1))));
  }
}

// The frame ends up owned by the sheet, through the scroll area, so deleting the sheet frees it
// all. The title is asked for here, before Carga has run, so a page's Titulo must not depend on
// loaded controls.
QWidget* TForm_Opciones::Anyade_Pagina(QWidget* frame, const char* clase, QWidget* padre, bool activa) {
  auto* hoja = new QWidget(this);
  hoja->setObjectName(QString("Hoja_") + clase);
  // A cross cast, since the frame arrives as a plain QWidget. Null marks a page without the
  // protocol, and the later calls test for it.
  auto* protocolo = dynamic_cast<TPaginaOpciones*>(frame);
  DString titulo;
  if (protocolo) protocolo->Titulo(titulo);
  titulo.Capitaliza();
  PageControlOpciones->addTab(hoja, Q(titulo.Texto()));
  auto* capa = new QVBoxLayout(hoja);
  capa->setContentsMargins(0, 0, 0, 0);
  // A page taller or wider than the dialog scrolls inside it: the dialog
  // keeps its size whatever pages it holds.
  auto* desplaza = new QScrollArea(hoja);
  desplaza->setFrameShape(QFrame::NoFrame);
  desplaza->setWidgetResizable(true);
  desplaza->setWidget(frame);
  capa->addWidget(desplaza);
  frame->show();
  // The position in paginas_ equals the tab index, as both are appended here and emptied together.
  // Clase_Activa and BotHelpClick index one with the other.
  paginas_.push_back({frame, protocolo, clase ? clase : "", hoja});
  if (activa) PageControlOpciones->setCurrentWidget(hoja);
  // A tab turns the ampersand into a shortcut mark, but a tree node would show it literally.
  titulo.Quita_Ampersand();
  QTreeWidgetItem* nodo_padre = padre ? Busca_Nodo_Pagina(padre) : nullptr;
  // Pages added outside an entry point still hang from a root the tree owns.
  if (!raiz_) raiz_ = new QTreeWidgetItem(TreeViewOpciones, QStringList(Q(Idioma_DorodEDE.Texto(1))));
  if (!nodo_padre) nodo_padre = raiz_;
  auto* nodo = new QTreeWidgetItem(nodo_padre, QStringList(Q(titulo.Texto())));
  nodo->setData(0, Qt::UserRole, QVariant::fromValue<void*>(hoja));
  return hoja;
}

// Null means either no maker or a maker that returned null; no tab or node is added then.
QWidget* TForm_Opciones::Crea_Pagina(const char* clase, QWidget* padre, bool activa, const TArgsPagina& args) {
  const TFabricaPagina* fabrica = Fabrica(clase);
  if (!fabrica) return nullptr;
  QWidget* frame = (*fabrica)(this, args);
  if (!frame) return nullptr;
  return Anyade_Pagina(frame, clase, padre, activa);
}

void TForm_Opciones::Crea_Paginas(const TArgsPagina& args) {
  std::vector<QWidget*> hojas;
  const std::vector<TPaginaCompleta>& lista = Paginas_Completas();
  TArgsPagina a = args;
  // Inside the full dialog the 3D pages have no regeneration record nor simulator.
  a.Regeneracion = nullptr;
  a.Simulador = nullptr;
  a.Indice = 1;
  a.Variante_3D = false;
  a.Cambio = [this] { ChangeFormOpt(); };
  bool primera = true;
  for (const TPaginaCompleta& p : lista) {
    // A parent that was not made left a null here, which sends its children to the root. Without
    // TFrame_Opciones_Mapa, for example, TFrame_Opciones_Carpetas_Mapas hangs from the root.
    QWidget* padre = p.Padre >= 0 ? hojas[size_t(p.Padre)] : nullptr;
    QWidget* hoja = Crea_Pagina(p.Clase, padre, primera, a);
    if (hoja) primera = false;
    // Null sheets are stored too; skipping them would put the Padre indices out of step with
    // hojas.
    hojas.push_back(hoja);
  }
}

// Under a parent no page is made active. Without one the animation page goes first, and primera
// stays true only if it could not be made, so that the first 3D page that exists becomes active
// instead.
void TForm_Opciones::Crea_Paginas_3D(QWidget* padre, const TArgsPagina& args) {
  bool primera = false;
  if (!padre) {
    TArgsPagina a = args;
    a.Variante_3D = true;
    primera = Crea_Pagina("TFrame_Opciones_Animacion", nullptr, true, a) == nullptr;
  }
  for (const char* clase : Paginas_3D())
    if (Crea_Pagina(clase, padre, primera, args)) primera = false;
}

void TForm_Opciones::Crea_Pagina_Comm() { Crea_Pagina("TFrame_Opciones_Comm", nullptr, true, TArgsPagina()); }

void TForm_Opciones::Muestra_Arbol(bool on) {
  TreeViewOpciones->setVisible(on);
  // Handle 1 lies between tree and pages; Qt keeps handle 0 hidden.
  if (SplitterOpciones->count() > 1) SplitterOpciones->handle(1)->setVisible(on);
  // The tree replaces the tab strip; a single page shows its tab.
  PageControlOpciones->tabBar()->setVisible(!on);
  PageControlOpciones->setDocumentMode(on);
  if (on && raiz_) raiz_->setExpanded(true);
  if (on) Ajusta_Arbol();
}

// Walks the whole tree with an explicit stack, keeping the widest sum of indentation and text.
// With an indentation of 19 and a decorated root, the root's text is counted from 19 pixels, a
// page's from 38 and a subpage's from 57.
int TForm_Opciones::Ancho_Arbol() const {
  const QFontMetrics fm(TreeViewOpciones->font());
  // The item's margins: the focus frame's on both sides.
  const int margen = 2 * (TreeViewOpciones->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr,
                                                                   TreeViewOpciones) + 1);
  int ancho = 0;
  std::vector<std::pair<QTreeWidgetItem*, int>> pila;
  for (int i = 0; i < TreeViewOpciones->topLevelItemCount(); ++i)
    pila.push_back({TreeViewOpciones->topLevelItem(i), 1});
  while (!pila.empty()) {
    auto [nodo, nivel] = pila.back();
    pila.pop_back();
    // Closed branches count too: opening one must not need a scroll bar.
    const int sangria = TreeViewOpciones->indentation() * (TreeViewOpciones->rootIsDecorated() ? nivel : nivel - 1);
    ancho = std::max(ancho, sangria + fm.horizontalAdvance(nodo->text(0)) + margen);
    for (int i = 0; i < nodo->childCount(); ++i) pila.push_back({nodo->child(i), nivel + 1});
  }
  // The frame, and a vertical scroll bar when the open tree is longer than the dialog.
  const int barra = TreeViewOpciones->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, TreeViewOpciones);
  return ancho + 2 * TreeViewOpciones->frameWidth() + barra + 4;
}

// Needs the pages already in the tree, as it measures their titles. A tree of 200 beside pages of
// 480 needs 200 + 6 + 480 = 686, so a dialog 639 wide grows to 686. It never shrinks the dialog.
void TForm_Opciones::Ajusta_Arbol() {
  const int arbol = Ancho_Arbol();
  const QList<int> antes = SplitterOpciones->sizes();
  const int paginas = std::max(kAncho_Paginas, antes.size() > 1 ? antes[1] : 0);
  const int necesario = arbol + SplitterOpciones->handleWidth() + paginas;
  if (width() < necesario) resize(necesario, height());
  SplitterOpciones->setSizes({arbol, std::max(paginas, width() - arbol - SplitterOpciones->handleWidth())});
}

namespace {

// [Windows] beside the main window's own settings; absent or 0: as designed.
constexpr const char* kSeccion_Tamanyo = "Windows";
constexpr const char* kClave_Ancho = "Options_Width";
constexpr const char* kClave_Alto = "Options_Height";

int Lee_Entero(const char* clave) {
  DString v;
  // 0 covers a missing configuration as well as a missing key; Restaura_Tamanyo takes it as
  // nothing saved.
  if (!config || !config->Lee_Valor(v, kSeccion_Tamanyo, clave)) return 0;
  return int(v.Entero());
}

}  // namespace

// Both values must be positive or neither is used. A saved 300 by 200 opens at 420 by 260; 1600 by
// 900 on a screen with 1280 by 1000 available opens at 1280 by 900.
void TForm_Opciones::Restaura_Tamanyo() {
  const int guardado_ancho = Lee_Entero(kClave_Ancho), guardado_alto = Lee_Entero(kClave_Alto);
  if (guardado_ancho <= 0 || guardado_alto <= 0) return;
  int ancho = std::max(kAncho_Minimo, guardado_ancho);
  int alto = std::max(kAlto_Minimo, guardado_alto);
  // A size kept on a larger screen still fits this one.
  if (const QScreen* s = screen()) {
    const QRect r = s->availableGeometry();
    // The inner maximum keeps the screen limit from falling below the dialog's minimum.
    ancho = std::min(ancho, std::max(kAncho_Minimo, r.width()));
    alto = std::min(alto, std::max(kAlto_Minimo, r.height()));
  }
  resize(ancho, alto);
  // isHidden tells whether the tree was hidden explicitly. isVisible would be false for any child
  // here, since the dialog itself is not shown yet.
  if (TreeViewOpciones->isHidden()) return;
  const int arbol = std::max(SplitterOpciones->sizes().value(0), Ancho_Arbol());
  SplitterOpciones->setSizes({arbol, std::max(1, ancho - arbol - SplitterOpciones->handleWidth())});
}

void TForm_Opciones::Guarda_Tamanyo() {
  if (!config) return;
  config->Graba_Valor(kSeccion_Tamanyo, kClave_Ancho, std::to_string(width()).c_str());
  config->Graba_Valor(kSeccion_Tamanyo, kClave_Alto, std::to_string(height()).c_str());
}

// Depth-first search by sheet pointer; pushing the children in reverse visits them in display
// order.
QTreeWidgetItem* TForm_Opciones::Busca_Nodo_Pagina(QWidget* hoja) const {
  if (!hoja || !raiz_) return nullptr;
  std::vector<QTreeWidgetItem*> pila{raiz_};
  while (!pila.empty()) {
    QTreeWidgetItem* n = pila.back();
    pila.pop_back();
    if (Hoja_Nodo(n) == hoja) return n;
    for (int i = n->childCount() - 1; i >= 0; --i) pila.push_back(n->child(i));
  }
  return nullptr;
}

// The tab is switched directly, so a sheet without a node is shown too. Selecting the node then
// runs TreeViewOpcionesChange, which sets the same sheet again.
void TForm_Opciones::Selecciona_Pagina(const char* clase) {
  if (!clase) return;
  for (const TPagina& p : paginas_) {
    if (p.Clase != clase) continue;
    PageControlOpciones->setCurrentWidget(p.Hoja);
    if (QTreeWidgetItem* nodo = Busca_Nodo_Pagina(p.Hoja)) TreeViewOpciones->setCurrentItem(nodo);
    return;
  }
}

void TForm_Opciones::Pide_Pagina(const char* clase) {
  const std::string c = clase ? clase : "";
  // The name is copied because the caller's pointer may be gone when the timer fires. With the
  // dialog as context, destroying it cancels the call.
  QTimer::singleShot(0, this, [this, c] { Selecciona_Pagina(c.c_str()); });
}

void TForm_Opciones::TreeViewOpcionesChange() {
  // Selecting the root leaves the current page in place.
  if (QWidget* hoja = Hoja_Nodo(TreeViewOpciones->currentItem())) PageControlOpciones->setCurrentWidget(hoja);
}

std::string TForm_Opciones::Clase_Activa() const {
  const int i = PageControlOpciones->currentIndex();
  // The lower bound catches the -1 that QTabWidget gives when it has no tabs.
  return i >= 0 && i < Num_Paginas() ? paginas_[size_t(i)].Clase : std::string();
}

// ---- showing

void TForm_Opciones::Nueva_Ejecucion() {
  Vacia_Paginas();
  // Makes the next FormActivate load the new pages. The flag starts out true, so a dialog shown
  // without an entry point loads nothing.
  cargado_ = false;
  completo_ = false;
}

void TForm_Opciones::FormActivate() {
  // The line is the menu's caption: a title shows neither its mark nor its dots.
  QString titulo = Q(Idioma_Opciones.Texto(0));
  // Only a single ampersand is removed: "&Options..." ends as "Options", while "A && B" keeps
  // both.
  if (titulo.count('&') == 1) titulo.remove('&');
  if (titulo.endsWith("...")) titulo.chop(3);
  setWindowTitle(titulo);
  BotonOk->setText(ui_textos::Estandar(Idioma_Windows.Aceptar, "&Aceptar"));
  BotonCancel->setText(ui_textos::Estandar(Idioma_Windows.Cancelar, "&Cancelar"));
  BotHelp->setText(Q(Idioma_Menu.Texto(41)));
  BotHelp->show();
  // Loading again on every activation would throw away what the user changed
  // and has not applied yet (coming back from the font or colour dialog):
  // the pages load once per entry point.
  if (cargado_) return;
  // Set before the loop, so that if a page's Carga causes another activation, the nested call
  // returns above instead of loading again.
  cargado_ = true;
  TRelojTierra reloj;
  for (const TPagina& p : paginas_)
    if (p.Protocolo) p.Protocolo->Carga();
}

// Showing and activating the window both lead to FormActivate; the first to arrive loads the
// pages, later ones only renew the texts.
void TForm_Opciones::showEvent(QShowEvent* e) {
  FormActivate();
  QDialog::showEvent(e);
}

bool TForm_Opciones::event(QEvent* e) {
  if (e->type() == QEvent::WindowActivate) FormActivate();
  return QDialog::event(e);
}

// Applies every page that has the protocol, even one never opened, in list order. Aplica returns
// nothing, so a page cannot keep the dialog open.
void TForm_Opciones::BotonOkClick() {
  for (size_t i = 0; i < paginas_.size(); ++i)
    if (paginas_[i].Protocolo) paginas_[i].Protocolo->Aplica();
  accept();
}

void TForm_Opciones::BotHelpClick() {
  const int i = PageControlOpciones->currentIndex();
  if (i >= 0 && i < Num_Paginas() && paginas_[size_t(i)].Protocolo) paginas_[size_t(i)].Protocolo->Ayuda();
}

bool TForm_Opciones::Muestra_Modal() {
  // A set whose pages are not in the program yet shows no empty dialog.
  if (paginas_.empty()) return false;
  if (Al_Mostrar) {
    // The zero timer fires once exec is running its event loop. The copy keeps the action intact
    // if Al_Mostrar is reassigned before then.
    auto accion = Al_Mostrar;
    QTimer::singleShot(0, this, [this, accion] { accion(*this); });
  }
  const bool ok = exec() == QDialog::Accepted;
  // The size is kept after Cancel as well as OK, but only for the full dialog; the smaller page
  // sets would otherwise overwrite it with theirs.
  if (completo_) Guarda_Tamanyo();
  return ok;
}

// ---- entry points

bool TForm_Opciones::Ejecuta_Completo(TDatos_DorodEDEwin* visor, TFrame_3D* frame_3d, TFrame_Graficas_2005* graficas,
                                      uint8_t* cambio_barras, const char* pagina) {
  // The order matters: the pages come before Muestra_Arbol, which fits the width to their titles,
  // and the saved size comes after it, because it replaces that width.
  Nueva_Ejecucion();
  TArgsPagina a;
  a.Visor = visor;
  a.Frame_3D = frame_3d;
  a.Graficas = graficas;
  a.Cambio_Barras = cambio_barras;
  Crea_Paginas(a);
  Muestra_Arbol(true);
  completo_ = true;
  Restaura_Tamanyo();
  if (pagina && *pagina) Selecciona_Pagina(pagina);
  // Creating pages switches only the tab, so the node of the page shown is selected here.
  if (QTreeWidgetItem* nodo = Busca_Nodo_Pagina(PageControlOpciones->currentWidget()))
    TreeViewOpciones->setCurrentItem(nodo);
  return Muestra_Modal();
}

bool TForm_Opciones::Ejecuta() {
  Nueva_Ejecucion();
  Crea_Pagina_Comm();
  Muestra_Arbol(false);
  return Muestra_Modal();
}

bool TForm_Opciones::Ejecuta_3D(TFrame_3D* frame_3d, TRegeneracion3D* regeneracion, TSimulador* simulador) {
  Nueva_Ejecucion();
  TArgsPagina a;
  a.Frame_3D = frame_3d;
  a.Regeneracion = regeneracion;
  a.Simulador = simulador;
  Crea_Paginas_3D(nullptr, a);
  Muestra_Arbol(true);
  if (QTreeWidgetItem* nodo = Busca_Nodo_Pagina(PageControlOpciones->currentWidget()))
    TreeViewOpciones->setCurrentItem(nodo);
  const int alto = height();
  const bool encima = windowFlags().testFlag(Qt::WindowStaysOnTopHint);
  // Changing a window flag hides a visible window, so this is done before showing. Flag and height
  // are put back afterwards, so that a later run on the same dialog does not inherit them; a width
  // changed by the user stays.
  setWindowFlag(Qt::WindowStaysOnTopHint, true);
  resize(width(), 450);
  const bool ok = Muestra_Modal();
  resize(width(), alto);
  setWindowFlag(Qt::WindowStaysOnTopHint, encima);
  return ok;
}

// When not modal it returns at once, so false says nothing about how the dialog closes. OK still
// applies the page through BotonOkClick, and Al_Mostrar is not called.
bool TForm_Opciones::Ejecuta_Teclas(int indice, uint8_t* cambio_barras, bool modal) {
  Nueva_Ejecucion();
  TArgsPagina a;
  a.Indice = indice;
  a.Cambio_Barras = cambio_barras;
  Crea_Pagina("TFrame_Opciones_Teclas", nullptr, true, a);
  Muestra_Arbol(false);
  if (modal) return Muestra_Modal();
  if (!paginas_.empty()) show();
  return false;
}

bool TForm_Opciones::Ejecuta_Simulador(TSimulador* simulador) {
  Nueva_Ejecucion();
  TArgsPagina a;
  a.Simulador = simulador;
  // Here the page receives the caller's simulator, which Crea_Paginas sets to null for the full
  // dialog.
  Crea_Pagina("TFrame_Opciones3D_Simulador", nullptr, true, a);
  Muestra_Arbol(false);
  return Muestra_Modal();
}

bool TForm_Opciones::Ejecuta_Relieves(TDatos_DorodEDEwin* visor) {
  Nueva_Ejecucion();
  TArgsPagina a;
  a.Visor = visor;
  Crea_Pagina("TFrame_Opciones_Relieves", nullptr, true, a);
  Muestra_Arbol(false);
  return Muestra_Modal();
}

bool TForm_Opciones::Ejecuta_Track_MovingMap() {
  Nueva_Ejecucion();
  // The default arguments give the page null pointers throughout and no change callback.
  Crea_Pagina("TFrame_Opciones_MovingMap_Track", nullptr, true, TArgsPagina());
  Muestra_Arbol(false);
  return Muestra_Modal();
}
