/*
 * Lets the user arrange the commands of each button bar, menu and key set, with the available
 * commands on the left and the chosen set on the right. Edits change the set behind cjto_
 * directly, then Marca_Cambio flags them and Llena_Cjto redraws the list from the set. Guarda
 * writes a flagged set, and Cambia_Cjto calls it before moving to another one. A submenu is edited
 * by the same page inside a modal dialog, where Modo_Submenu points cjto_ at the item's own
 * vector. Rellena has to run before the page shows anything.
 */
#include "Unit_frame_opciones_teclas.h"

#include <QComboBox>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <string>

#include "Cjtos_comandas.h"
#include "Config_gps.h"
#include "Dialogo_fichero.h"
#include "Fichero_idioma.h"
#include "Fichero_qor.h"
#include "Idioma_gps.h"
#include "Plat_dialogs.h"
#include "Unit_form_recursos.h"
#include "Unit_form_seleccionar_tecla.h"
#include "Vector_comandas.h"

namespace {

// Private drag format: the data is the source list's object name, a bar and the row.
constexpr const char* kMime = "application/x-senderix-comanda";

// A null text becomes an empty string, so callers can pass a language text or a file name
// unchecked.
QString Q(const char* t) { return QString::fromUtf8(t ? t : ""); }
QString Opciones(int n) { return Q(Idioma_Opciones.Texto(n)); }
QString Titulo_Cajas() { return Q(Idioma_DorodEDE.Texto(1)); }

// Commands that a set may hold any number of times.
bool Repetible(int id) { return id == kComanda_Separador || id == 215 || id == 554 || id == 556; }

// One line of the set selector. The type is stored as the combo item's data.
struct Entrada {
  int linea;           // Opciones line, or -1 for the fixed text
  const char* texto;
  int tipo;
};
// The order here is the order on screen and differs from the type numbers: row 0 holds type 1 and
// row 1 holds type 0. Code that needs the type must read the item data and not use the row.
constexpr Entrada kEntradas[] = {
    {82, nullptr, 1},  {81, nullptr, 0},  {118, nullptr, 16}, {83, nullptr, 2},  {84, nullptr, 3},
    {85, nullptr, 4},  {86, nullptr, 5},  {87, nullptr, 6},   {-1, "VetraPocket Menu", 7},
    {-1, "VetraPocket Butons 1", 8},  {-1, "VetraPocket Butons 2", 9},  {-1, "VetraPocket Butons 3", 10},
    {-1, "VetraPocket Icon Menu", 11}, {-1, "VetraPocket Keys", 12},     {-1, "Map Popup Menu", 13},
    {-1, "Track Popup Menu", 14},     {-1, "Wpt Popup Menu", 15},       {-1, "Edit Buttons", 17},
};

// The item asks back through the callback for the text of a command id; references inside the
// result are then expanded in place.
QString Texto_Item(const TItemComanda& item) {
  DString t = item.Texto([](int id, DString& s) { Texto_Comanda(id, s); });
  Idioma_Def_GPS.Expande_Referencia(t);
  return Q(t.Texto());
}

}  // namespace

// A replaceable question box. The text is both the proposed value and the answer, and it stays
// untouched when the user cancels, so callers can return at once on false.
std::function<bool(const QString&, const QString&, QString&)> TFrame_Opciones_Teclas::Pregunta_Texto =
    [](const QString& pregunta, const QString& titulo, QString& texto) {
      bool ok = false;
      const QString r = QInputDialog::getText(nullptr, titulo, pregunta, QLineEdit::Normal, texto, &ok);
      if (ok) texto = r;
      return ok;
    };
// Optional hook, empty unless someone sets it; Edita_Submenu calls it once the dialog's event loop
// is running.
std::function<void(TForm_Edit_Submenu&)> TForm_Edit_Submenu::Al_Mostrar;

// ---------------------------------------------------------------------------------------
// Lists with icons

TListBoxArrastre::TListBoxArrastre(QWidget* padre, const char* nombre) : QListWidget(padre) {
  // The name is more than a label: it travels in the drag data, and the drop handlers compare it
  // to learn which list the row came from.
  setObjectName(nombre);
  setDragEnabled(true);
  setAcceptDrops(true);
  viewport()->setAcceptDrops(true);
  setDropIndicatorShown(true);
  setDragDropMode(QAbstractItemView::DragDrop);
  setUniformItemSizes(true);
  setStyleSheet("QListWidget { background: white; color: black; font-family: Tahoma; } QListWidget::item { height: 22px; }");
}

QMimeData* TListBoxArrastre::Datos_Arrastre(int fila) const {
  auto* m = new QMimeData;
  // Row 3 of the set list gives "ListBoxBotones|3". The name must not contain a bar, because
  // dropEvent accepts exactly two parts.
  m->setData(kMime, (objectName() + "|" + QString::number(fila)).toUtf8());
  return m;
}

// Replaces Qt's own drag, which would delete the dragged rows from the list after a move. Here the
// lists change only when they are refilled from the command set.
void TListBoxArrastre::startDrag(Qt::DropActions) {
  const int fila = currentRow();
  if (fila < 0) return;
  auto* d = new QDrag(this);
  d->setMimeData(Datos_Arrastre(fila));
  d->exec(Qt::MoveAction);
}

void TListBoxArrastre::dragEnterEvent(QDragEnterEvent* e) {
  // Drags without the private format, such as text from another program, are refused.
  if (e->mimeData()->hasFormat(kMime))
    e->acceptProposedAction();
  else
    e->ignore();
}

void TListBoxArrastre::dragMoveEvent(QDragMoveEvent* e) {
  if (e->mimeData()->hasFormat(kMime))
    e->acceptProposedAction();
  else
    e->ignore();
}

// The base class is not called, so Qt inserts no row itself; the change is left to OnSoltar. Data
// without the format is empty and splits into one part, which is ignored.
void TListBoxArrastre::dropEvent(QDropEvent* e) {
  const QStringList p = QString::fromUtf8(e->mimeData()->data(kMime)).split('|');
  if (p.size() != 2) {
    e->ignore();
    return;
  }
  e->acceptProposedAction();
  const QModelIndex i = indexAt(e->position().toPoint());
  // A drop below the last line has no valid index and is reported as row -1, which Anyade_Comanda
  // takes as the end of the set.
  if (OnSoltar) OnSoltar(p[0], p[1].toInt(), i.isValid() ? i.row() : -1);
}

// ---------------------------------------------------------------------------------------
// The page

TFrame_Opciones_Teclas::TFrame_Opciones_Teclas(QWidget* owner, uint8_t* cambiado, int tipo_inicial)
    : QWidget(owner), cambiado_(cambiado), tipo_inicial_(tipo_inicial), tipo_(tipo_inicial) {
  // The constructor only builds the controls and connects them. The lists and most texts stay
  // empty until Rellena or Modo_Submenu is called.
  setObjectName("Frame_Opciones_Teclas");
  auto* principal = new QVBoxLayout(this);
  principal->setContentsMargins(0, 0, 0, 0);
  auto* arriba = new QHBoxLayout;
  principal->addLayout(arriba, 1);

  izquierda_ = new QWidget(this);
  izquierda_->setObjectName("PanelIzquierda");
  auto* ci = new QVBoxLayout(izquierda_);
  LabelTodos = new QLabel(izquierda_);
  LabelTodos->setObjectName("LabelTodos");
  ListBoxDisponibles = new TListBoxArrastre(izquierda_, "ListBoxDisponibles");
  IconosDisponibles.Asigna_Controles(ListBoxDisponibles, &TForm_Recursos::Global().DavavIdedUZA2020);
  auto* bi = new QHBoxLayout;
  BotDeseleccionar = new QPushButton("<", izquierda_);
  BotDeseleccionar->setObjectName("BotDeseleccionar");
  BotSeleccionar = new QPushButton(">", izquierda_);
  BotSeleccionar->setObjectName("BotSeleccionar");
  bi->addStretch();
  bi->addWidget(BotDeseleccionar);
  bi->addWidget(BotSeleccionar);
  ci->addWidget(LabelTodos);
  ci->addWidget(ListBoxDisponibles, 1);
  ci->addLayout(bi);

  derecha_ = new QWidget(this);
  derecha_->setObjectName("PanelDerecha");
  auto* cd = new QVBoxLayout(derecha_);
  ComboBoxBotones = new QComboBox(derecha_);
  ComboBoxBotones->setObjectName("ComboBoxBotones");
  ComboBoxBotones->setMaxVisibleItems(20);
  ListBoxBotones = new TListBoxArrastre(derecha_, "ListBoxBotones");
  IconosBotones.Asigna_Controles(ListBoxBotones, &TForm_Recursos::Global().DavavIdedUZA2020);
  // Without this policy the list would not emit customContextMenuRequested, and the popup menu
  // would never open.
  ListBoxBotones->setContextMenuPolicy(Qt::CustomContextMenu);
  auto* bd = new QHBoxLayout;
  BotSubir = new QPushButton("^", derecha_);
  BotSubir->setObjectName("BotSubir");
  BotBajar = new QPushButton("v", derecha_);
  BotBajar->setObjectName("BotBajar");
  bd->addWidget(BotSubir);
  bd->addWidget(BotBajar);
  bd->addStretch();
  cd->addWidget(ComboBoxBotones);
  cd->addWidget(ListBoxBotones, 1);
  cd->addLayout(bd);
  arriba->addWidget(izquierda_);
  arriba->addWidget(derecha_);

  auto* abajo = new QWidget(this);
  abajo->setObjectName("PanelInferior");
  abajo->setFixedHeight(109);
  auto* ca = new QVBoxLayout(abajo);
  LabelDescripcion = new QLabel(abajo);
  LabelDescripcion->setObjectName("LabelDescripcion");
  LabelDescripcion->setWordWrap(true);
  auto* fila = new QHBoxLayout;
  // The object name is also the first caption; BotLoadDefault gets its translated text later, in
  // Rellena.
  auto boton = [abajo, fila](const char* nombre) {
    auto* b = new QPushButton(nombre, abajo);
    b->setObjectName(nombre);
    fila->addWidget(b);
    return b;
  };
  BotLoadDefault = boton("BotLoadDefault");
  BotSetThisAsDefault = boton("BotSetThisAsDefault");
  ButtonExportar = boton("ButtonExportar");
  ButtonExportar->setText("ButtonExportarWEB");
  ButtonExportar16 = boton("ButtonExportar16");
  BotTestIconMenu = boton("BotTestIconMenu");
  // The developer exports need the developer's machine: not offered here.
  ButtonExportar->hide();
  ButtonExportar16->hide();
  fila->addStretch();
  ca->addWidget(LabelDescripcion);
  ca->addLayout(fila);
  principal->addWidget(abajo);
  for (QWidget* p : {izquierda_, derecha_, abajo}) p->setStyleSheet("background: white; color: black;");

  PopupMenuConfig = new QMenu(this);
  PopupMenuConfig->setObjectName("PopupMenuConfig");
  auto entrada = [this](const char* nombre) {
    QAction* a = PopupMenuConfig->addAction(nombre);
    a->setObjectName(nombre);
    return a;
  };
  MenuCrearSubmenu = entrada("MenuCrearSubmenu");
  MenuEditarSubmenu = entrada("MenuEditarSubmenu");
  MenuCambiarNombre = entrada("MenuCambiarNombre");
  MenuExportar_SXN = entrada("MenuExportar_SXN");
  MenuDefault = entrada("MenuDefault");
  MenuDefault->setCheckable(true);
  MenuSetNovedadVersion = entrada("MenuSetNovedadVersion");
  MenuParams = entrada("MenuParams");
  MenuIcono = entrada("MenuIcono");
  MenuExportXML = entrada("MenuExportXML");
  MenuImportXML = entrada("MenuImportXML");
  MenuCambiarId = entrada("MenuCambiarId");

  connect(MenuCrearSubmenu, &QAction::triggered, this, [this] { Crea_Submenu(); });
  connect(MenuEditarSubmenu, &QAction::triggered, this, [this] { Edita_Submenu(); });
  connect(MenuCambiarNombre, &QAction::triggered, this, [this] { Cambia_Nombre(); });
  connect(MenuExportar_SXN, &QAction::triggered, this, [this] {
    if (cjto_ && Fila() >= 0) cjto_->Exporta_Novedad(Fila());
  });
  connect(MenuDefault, &QAction::triggered, this, [this] { Conmuta_Defecto(); });
  connect(MenuSetNovedadVersion, &QAction::triggered, this, [this] { Pon_Novedad(); });
  connect(MenuParams, &QAction::triggered, this, [this] { Pon_Parametro(); });
  connect(MenuIcono, &QAction::triggered, this, [this] { Pon_Icono(); });
  connect(MenuExportXML, &QAction::triggered, this, [this] { Exporta_XML(); });
  connect(MenuImportXML, &QAction::triggered, this, [this] { Importa_XML(); });
  connect(MenuCambiarId, &QAction::triggered, this, [this] { Cambia_Id(); });
  // Ticks and captions are brought up to date just before the menu opens, since the chosen line
  // may have changed since the last time.
  connect(PopupMenuConfig, &QMenu::aboutToShow, this, [this] { PopupMenuConfigPopup(); });
  connect(ListBoxBotones, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { PopupMenuConfig->popup(ListBoxBotones->viewport()->mapToGlobal(p)); });

  // Row -1 asks for the command to be added at the end.
  connect(BotSeleccionar, &QPushButton::clicked, this, [this] { Anyade_Comanda(ListBoxDisponibles->currentRow(), -1); });
  connect(BotDeseleccionar, &QPushButton::clicked, this, [this] { Quita_Seleccionado(); });
  connect(BotSubir, &QPushButton::clicked, this, [this] { Sube(); });
  connect(BotBajar, &QPushButton::clicked, this, [this] { Baja(); });
  connect(BotLoadDefault, &QPushButton::clicked, this, [this] { Carga_Defectos(); });
  connect(BotSetThisAsDefault, &QPushButton::clicked, this, [this] {
    if (cjto_) cjto_->Graba_Defecto();
  });
  // In key sets a double click asks for a new key; in types 5, 7 and 11 it opens the submenu
  // editor. Other sets do nothing.
  connect(ListBoxBotones, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem*) {
    if (Es_Cjto_Teclas(tipo_))
      Cambia_Tecla_Seleccionado();
    else if (tipo_ == 5 || tipo_ == 7 || tipo_ == 11)
      Edita_Submenu();
  });
  // activated is emitted only for a choice by the user, so the setCurrentIndex calls in Rellena
  // and Cambia_Cjto do not come back here.
  connect(ComboBoxBotones, QOverload<int>::of(&QComboBox::activated), this, [this](int i) { Cambia_Cjto(i); });
  // Only rows from the available list are taken; a drag within the set list changes nothing, and
  // BotSubir and BotBajar do the reordering.
  ListBoxBotones->OnSoltar = [this](const QString& origen, int fila_origen, int fila) {
    if (origen == ListBoxDisponibles->objectName()) Anyade_Comanda(fila_origen, fila);
  };
  ListBoxDisponibles->OnSoltar = [this](const QString& origen, int fila_origen, int) {
    // Dropping a set item on the available list removes it from the set. The row is checked
    // against the set before its id is read.
    if (origen != ListBoxBotones->objectName() || !cjto_ || !cjto_->Existe(fila_origen)) return;
    Quita_Id(cjto_->Elem(fila_origen).Id);
  };
  // Needed for eventFilter to see the Delete key while the list has the focus.
  ListBoxBotones->installEventFilter(this);
}

QString TFrame_Opciones_Teclas::Titulo() { return Opciones(77); }

void TFrame_Opciones_Teclas::Registra() {
  // Makes the page available by name. The factory passes on the caller's change flag and takes the
  // index argument as the type of the set shown first.
  Registra_Pagina_Opciones("TFrame_Opciones_Teclas", [](QWidget* owner, const TArgsPagina& a) {
    return new TFrame_Opciones_Teclas(owner, a.Cambio_Barras, a.Indice);
  });
}

void TFrame_Opciones_Teclas::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  // The left panel is held at half the page and the layout gives the rest to the right one: a page
  // 800 wide gives 400 on the left.
  izquierda_->setFixedWidth(width() / 2);
}

bool TFrame_Opciones_Teclas::eventFilter(QObject* objeto, QEvent* e) {
  if (objeto == ListBoxBotones && e->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(e)->key() == Qt::Key_Delete) {
    // Returning true consumes the key, so the list itself does not handle it as well.
    Quita_Seleccionado();
    return true;
  }
  return QWidget::eventFilter(objeto, e);
}

// Two separate marks: Modificado makes Guarda write this set, while the shared byte tells whoever
// opened the page that something changed. Call it after every edit; the byte may be absent.
void TFrame_Opciones_Teclas::Marca_Cambio() {
  if (cjto_) cjto_->Modificado = true;
  if (cambiado_) *cambiado_ = 1;
}

int TFrame_Opciones_Teclas::Fila() const { return ListBoxBotones->currentRow(); }

// The list row serves as the index in the set. Llena_Cjto leaves out empty positions, so the two
// agree only while the set has none. Null means no set or no chosen line.
TItemComanda* TFrame_Opciones_Teclas::Item_Seleccionado() {
  const int f = Fila();
  return cjto_ && f >= 0 && cjto_->Existe(f) ? &cjto_->Elem(f) : nullptr;
}

// Gives -1 for a row outside the list, including the -1 of a list without a current row.
int TFrame_Opciones_Teclas::Comanda_Disponible(int fila) const {
  return fila >= 0 && fila < disponibles_.Num() ? disponibles_.Comanda(fila) : -1;
}

void TFrame_Opciones_Teclas::Rellena() {
  LabelTodos->setText(Opciones(78));
  LabelDescripcion->setText(Opciones(79));
  BotLoadDefault->setText(Q(Idioma_DorodEDE.Texto(53)));
  // In submenu mode cjto_ and tipo_ are already set by Modo_Submenu, and this block would replace
  // them with a top-level set.
  if (!submenu_) {
    const QSignalBlocker b(ComboBoxBotones);
    ComboBoxBotones->clear();
    int elegido = 0;
    for (const Entrada& e : kEntradas) {
      ComboBoxBotones->addItem(e.linea >= 0 ? Opciones(e.linea) : QString(e.texto), e.tipo);
      // If no entry has the initial type, the first one stays chosen. That is why tipo_ is read
      // back from the combo afterwards and not copied from tipo_inicial_.
      if (e.tipo == tipo_inicial_) elegido = ComboBoxBotones->count() - 1;
    }
    ComboBoxBotones->setCurrentIndex(elegido);
    tipo_ = ComboBoxBotones->itemData(elegido).toInt();
    cjto_ = Cjto_Comandas(tipo_);
  }
  Llena_Disponibles();
  Llena_Cjto(-1);
  PopupMenuConfigPopup();
  Comprueba_Teclas();
  setEnabled(true);
}

void TFrame_Opciones_Teclas::Comprueba_Teclas() {
  // The check is skipped only when a configuration exists and turns it off; with no configuration
  // it runs.
  if (!cjto_ || (config && !config->Verify_Keys_Config.Valor())) return;
  DString error;
  if (!cjto_->Comprueba_Teclas(error, Texto_Comanda))
    plat::Message_Box(error.Texto(), Idioma_DorodEDE.Texto(1), plat::MB_OK | plat::MB_ICONERROR);
}

// The vector is created on first use and stored in the item, and cjto_ then points to it, so the
// item must outlive the editing. submenu_ has to be set before Rellena, which otherwise would load
// a set from the combo.
void TFrame_Opciones_Teclas::Modo_Submenu(TItemComanda& item, int tipo) {
  if (!item.Submenu) item.Submenu = new TVectorComandas;
  submenu_ = true;
  cjto_ = item.Submenu;
  tipo_ = tipo;
  ComboBoxBotones->hide();
  Rellena();
}

// Adds exactly one line per command, in order, so that a row can be turned back into an id by
// Comanda_Disponible.
void TFrame_Opciones_Teclas::Llena_Disponibles() {
  disponibles_.Llena_Tipo(tipo_);
  IconosDisponibles.Vacia();
  for (int i = 0; i < disponibles_.Num(); ++i) {
    const int id = disponibles_.Comanda(i);
    DString t;
    Texto_Comanda(id, t);
    IconosDisponibles.Anyade(-1, t.Texto(), Icono_Comanda(id, true), id);
  }
}

// Redraws everything from the set. A selection of -1 leaves no line chosen by this call; a larger
// one is cut to the last line, so after deleting row 4 of five lines, row 3 is chosen.
void TFrame_Opciones_Teclas::Llena_Cjto(int seleccion) {
  IconosBotones.Vacia();
  if (!cjto_) return;
  for (int i = 0; i < cjto_->Num_Elems(); ++i) {
    if (!cjto_->Existe(i)) continue;
    const TItemComanda& item = cjto_->Elem_Const(i);
    QString texto = Texto_Item(item);
    // The prefixes build up from right to left: the key and a tab go before the text, then the
    // version before both, as in "(v3) key, tab, text".
    if (Es_Cjto_Teclas(tipo_)) texto = Texto_Tecla(item.Tecla) + "\t" + texto;
    if (item.Version_Novedad > 0) texto = "(v" + QString::number(item.Version_Novedad) + ") " + texto;
    IconosBotones.Anyade(-1, texto.toUtf8().constData(), Icono_Comanda(item.Id, true), item.Id);
  }
  if (seleccion >= 0 && ListBoxBotones->count() > 0) ListBoxBotones->setCurrentRow(std::min(seleccion, ListBoxBotones->count() - 1));
}

// Gathers the keys already taken, then lets the user choose. excepto is the index of the item
// being changed, whose own key must not count as taken; -1 leaves out none. Callers must have
// checked cjto_, and tecla carries the current key in and the new one out.
bool TFrame_Opciones_Teclas::Pide_Tecla(const QString& caption, int& tecla, int excepto) {
  TForm_Seleccionar_Tecla& f = TForm_Seleccionar_Tecla::Instancia();
  f.Usadas.clear();
  for (int i = 0; i < cjto_->Num_Elems(); ++i)
    if (cjto_->Existe(i) && i != excepto) f.Usadas.push_back(cjto_->Elem_Const(i).Tecla);
  return f.Selecciona_Tecla(caption, tecla, tipo_ == 12, tipo_ == 4);
}

// Every question is asked before the item is created, so a cancelled key or file choice leaves the
// set as it was. Returns true only when something was added.
bool TFrame_Opciones_Teclas::Anyade_Comanda(int fila_disponible, int fila) {
  const int id = Comanda_Disponible(fila_disponible);
  if (id < 0 || !cjto_) return false;
  // A command may appear once in a set, except for those named in Repetible.
  if (!Repetible(id) && cjto_->Indice_Comanda(id) >= 0) {
    plat::Message_Box(Idioma_Windows.Texto(48), Idioma_DorodEDE.Texto(1), plat::MB_OK | plat::MB_ICONERROR);
    return false;
  }
  int tecla = 0;
  if (Es_Cjto_Teclas(tipo_)) {
    DString t;
    Texto_Comanda(id, t);
    if (!Pide_Tecla(Q(t.Texto()), tecla, -1)) return false;
  }
  DString parametro;
  // This command needs a file chosen by the user; its name without the extension becomes the
  // item's parameter.
  if (id == 215) {
    TStringNomFitx nombre;
    if (!Dialogo_Fichero(3, nombre, DIALOGO_ABRIR, nullptr) || nombre.Es_Vacio()) return false;
    parametro = nombre.Nombre_Sin_Extension();
  }
  auto* item = new TItemComanda(id);
  item->Tecla = tecla;
  item->Parametro = parametro;
  const int n = cjto_->Num_Elems();
  // Anything outside the present items becomes -1, the end: with five items, row 2 stays 2 while
  // row 5 becomes -1.
  const int donde = fila < 0 || fila >= n ? -1 : fila;
  cjto_->Inserta(item, donde);
  Marca_Cambio();
  // Num_Elems is read again after the insertion, so for an item at the end this chooses the new
  // last line.
  Llena_Cjto(donde < 0 ? cjto_->Num_Elems() - 1 : donde);
  return true;
}

void TFrame_Opciones_Teclas::Quita_Seleccionado() {
  const int f = Fila();
  if (!cjto_ || f < 0 || !cjto_->Existe(f)) return;
  cjto_->Borra(f);
  Marca_Cambio();
  // The same row is chosen again, which lets repeated deletions work down the list; at the end it
  // falls back to the last line.
  Llena_Cjto(f);
}

void TFrame_Opciones_Teclas::Quita_Id(int id) {
  if (!cjto_ || id <= 0) return;
  for (int i = 0; i < cjto_->Num_Elems(); ++i)
    if (cjto_->Existe(i) && cjto_->Elem_Const(i).Id == id) {
      cjto_->Borra(i);
      Marca_Cambio();
      Llena_Cjto(i);
      // Stops at once, because the set has just changed under the loop.
      return;
    }
}

void TFrame_Opciones_Teclas::Sube() {
  const int f = Fila();
  if (!cjto_ || f <= 0 || f >= cjto_->Num_Elems()) return;
  cjto_->Intercambia(f, f - 1);
  Marca_Cambio();
  // The selection follows the moved item, so pressing the button again carries it further up.
  Llena_Cjto(f - 1);
}

void TFrame_Opciones_Teclas::Baja() {
  const int f = Fila();
  if (!cjto_ || f < 0 || f + 1 >= cjto_->Num_Elems()) return;
  cjto_->Intercambia(f, f + 1);
  Marca_Cambio();
  Llena_Cjto(f + 1);
}

void TFrame_Opciones_Teclas::Cambia_Tecla_Seleccionado() {
  TItemComanda* item = Item_Seleccionado();
  if (!item || !Es_Cjto_Teclas(tipo_)) return;
  int tecla = item->Tecla;
  // Passing its own row keeps the item's present key out of the used ones, so the user can confirm
  // it unchanged.
  if (!Pide_Tecla(Texto_Item(*item), tecla, Fila())) return;
  item->Tecla = tecla;
  Marca_Cambio();
  Llena_Cjto(Fila());
}

// Returns true when there is nothing to write. Modificado is cleared only after a successful
// write, so a failed one is tried again at the next call.
bool TFrame_Opciones_Teclas::Guarda() {
  if (!cjto_ || !cjto_->Modificado) return true;
  // Pocket sets are written locally only: there is no device to copy them to.
  if (!cjto_->Graba()) {
    const std::string texto = std::string("Cannot write ") + cjto_->Fichero.Texto();
    plat::Message_Box(texto, Idioma_DorodEDE.Texto(1), plat::MB_OK | plat::MB_ICONERROR);
    return false;
  }
  cjto_->Modificado = false;
  return true;
}

void TFrame_Opciones_Teclas::Cambia_Cjto(int indice) {
  // Must come before tipo_ and cjto_ change, since Guarda writes whatever set cjto_ points to at
  // that moment.
  Guarda();
  if (indice < 0 || indice >= ComboBoxBotones->count()) return;
  tipo_ = ComboBoxBotones->itemData(indice).toInt();
  cjto_ = Cjto_Comandas(tipo_);
  // Pocket sets are loaded each time they are chosen. If that fails, the message is shown and the
  // page falls back to the Cjto_Teclas set.
  if (cjto_ && cjto_->Pocket) {
    DString error;
    if (!Carga_Cjto_Comandas(tipo_, error)) {
      plat::Message_Box(error.Texto(), Idioma_DorodEDE.Texto(1), plat::MB_OK | plat::MB_ICONERROR);
      ComboBoxBotones->setCurrentIndex(0);
      tipo_ = Cjto_Teclas;
      cjto_ = Cjto_Comandas(tipo_);
    }
  }
  // Brings the selector in line with tipo_, which after the fallback is no longer the type the
  // user picked.
  ComboBoxBotones->setCurrentIndex(ComboBoxBotones->findData(tipo_));
  Llena_Disponibles();
  Llena_Cjto(-1);
  PopupMenuConfigPopup();
  setEnabled(true);
}

// Runs before the menu opens and also after a set is loaded or switched. The submenu, export and
// default entries are shown only for menu sets.
void TFrame_Opciones_Teclas::PopupMenuConfigPopup() {
  const bool menu = Es_Cjto_Menu(tipo_);
  for (QAction* a : {MenuCrearSubmenu, MenuEditarSubmenu, MenuExportar_SXN, MenuDefault}) a->setVisible(menu);
  MenuCrearSubmenu->setText(Opciones(91));
  MenuEditarSubmenu->setText(Opciones(92));
  MenuCambiarNombre->setText(menu ? Opciones(93) : QString("MenuCambiarNombre"));
  const TItemComanda* item = Item_Seleccionado();
  MenuDefault->setChecked(item && item->Defecto);
}

void TFrame_Opciones_Teclas::Crea_Submenu() {
  if (!cjto_ || !Es_Cjto_Menu(tipo_)) return;
  QString nombre;
  if (!Pregunta_Texto(Opciones(94), Titulo_Cajas(), nombre)) return;
  const int i = cjto_->Anyade_Submenu(nombre.toUtf8().constData(), new TVectorComandas);
  Marca_Cambio();
  // Choosing the new line is essential here: Edita_Submenu works on the selected item and takes no
  // argument.
  Llena_Cjto(i);
  Edita_Submenu();
}

void TFrame_Opciones_Teclas::Edita_Submenu() {
  TItemComanda* item = Item_Seleccionado();
  if (!item || !Es_Cjto_Menu(tipo_)) return;
  // This set is marked before the dialog opens, even if nothing is changed there. The inner page
  // marks only the submenu's vector as modified, so without this line Guarda would not write the
  // set that contains it.
  Marca_Cambio();
  TForm_Edit_Submenu editor(window(), cambiado_);
  editor.Edita_Submenu(*item, tipo_);
  Llena_Cjto(Fila());
}

void TFrame_Opciones_Teclas::Cambia_Nombre() {
  TItemComanda* item = Item_Seleccionado();
  if (!item) return;
  QString nombre = Q(item->Nombre.Texto());
  // On cancel the method ends before the item or the change marks are touched; the other
  // question-based edits below follow the same pattern.
  if (!Pregunta_Texto(Opciones(94), Titulo_Cajas(), nombre)) return;
  item->Nombre = nombre.toUtf8().constData();
  Marca_Cambio();
  Llena_Cjto(Fila());
}

void TFrame_Opciones_Teclas::Conmuta_Defecto() {
  TItemComanda* item = Item_Seleccionado();
  if (!item) return;
  item->Defecto = !item->Defecto;
  Marca_Cambio();
  Llena_Cjto(Fila());
}

void TFrame_Opciones_Teclas::Pon_Novedad() {
  TItemComanda* item = Item_Seleccionado();
  if (!item) return;
  QString v = QString::number(item->Version_Novedad);
  if (!Pregunta_Texto("Select version for the item", Titulo_Cajas(), v)) return;
  // Text that is not a number gives 0, and Llena_Cjto shows a version only above 0, so clearing
  // the field removes the prefix from the line.
  item->Version_Novedad = v.trimmed().toInt();
  Marca_Cambio();
  Llena_Cjto(Fila());
}

void TFrame_Opciones_Teclas::Pon_Parametro() {
  TItemComanda* item = Item_Seleccionado();
  if (!item) return;
  QString p = Q(item->Parametro.Texto());
  if (!Pregunta_Texto("Select Params for this command", Titulo_Cajas(), p)) return;
  item->Parametro = p.toUtf8().constData();
  Marca_Cambio();
  Llena_Cjto(Fila());
}

void TFrame_Opciones_Teclas::Pon_Icono() {
  TItemComanda* item = Item_Seleccionado();
  if (!item) return;
  TStringNomFitx nombre(item->Icono.Texto());
  // The dialog starts from the present icon name; cancelling or an empty name keeps the old icon.
  if (!Dialogo_Fichero(3, nombre, DIALOGO_ABRIR, Idioma_DorodEDE.Texto(250)) || nombre.Es_Vacio()) return;
  item->Icono = nombre.Texto();
  Marca_Cambio();
  Llena_Cjto(Fila());
}

void TFrame_Opciones_Teclas::Cambia_Id() {
  TItemComanda* item = Item_Seleccionado();
  if (!item) return;
  QString id = QString::number(item->Id);
  if (!Pregunta_Texto("Select ID for this command", Titulo_Cajas(), id)) return;
  item->Id = id.trimmed().toInt();
  Marca_Cambio();
  // Icon and text in the list are looked up by id, so the line has to be rebuilt.
  Llena_Cjto(Fila());
}

// The XML file stands beside the set's own file, with ".xml" added after the full name. Without a
// set the name is empty.
QString TFrame_Opciones_Teclas::Fichero_XML() const { return cjto_ ? Q(cjto_->Fichero.Texto()) + ".xml" : QString(); }

bool TFrame_Opciones_Teclas::Exporta_XML() {
  if (!cjto_) return false;
  TFicheroQOR f;
  const std::string nombre = Fichero_XML().toStdString();
  if (!f.Abre(nombre.c_str(), MODO_ESCRIBIR | MODO_TEXTO | MODO_SEGURO)) return false;
  const bool ok = cjto_->Graba_XML(f, 0);
  // Cierra comes first in the condition so that the file is closed even when writing failed;
  // success needs both.
  return f.Cierra() && ok;
}

bool TFrame_Opciones_Teclas::Importa_XML() {
  if (!cjto_) return false;
  TFicheroQOR f;
  const std::string nombre = Fichero_XML().toStdString();
  if (!f.Abre(nombre.c_str(), MODO_LEER | MODO_TEXTO)) return false;
  DString error;
  const bool ok = cjto_->Lee_XML(f, error);
  // Closed before the result is tested, so a failed read does not leave the file open.
  f.Cierra();
  if (!ok) return false;
  // The imported items are kept at the next save like any other edit.
  Marca_Cambio();
  Llena_Disponibles();
  Llena_Cjto(Fila());
  PopupMenuConfigPopup();
  return true;
}

void TFrame_Opciones_Teclas::Carga_Defectos() {
  if (plat::Message_Box(Idioma_Opciones.Texto(80), Idioma_DorodEDE.Texto(1), plat::MB_YESNO | plat::MB_ICONQUESTION) !=
      plat::IDYES)
    return;
  // Reloads these eight sets whatever set is on screen; a type without a set is passed over. The
  // list is redrawn afterwards because the shown set may be one of them.
  for (int tipo : {Cjto_Botones, Cjto_Botones2D, Cjto_Teclas, Cjto_MovingMap, Cjto_Botones3D, Cjto_Teclas3D,
                   Cjto_Izquierda, Cjto_EditPol}) {
    DString error;
    if (TVectorComandas* c = Cjto_Comandas(tipo)) c->Carga_Defecto(error);
  }
  if (cambiado_) *cambiado_ = 1;
  Llena_Cjto(Fila());
}

// ---------------------------------------------------------------------------------------
// The submenu editor

TForm_Edit_Submenu::TForm_Edit_Submenu(QWidget* owner, uint8_t* cambiado)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
  setObjectName("Form_Edit_Submenu");
  resize(583, 400);
  auto* capa = new QVBoxLayout(this);
  capa->setContentsMargins(4, 4, 8, 8);
  auto* panel = new QWidget(this);
  panel->setObjectName("Panel1");
  auto* cp = new QVBoxLayout(panel);
  cp->setContentsMargins(0, 0, 0, 0);
  // Type 5 is only a starting value: the constructor fills nothing, and Modo_Submenu sets the real
  // type before the first fill.
  frame_ = new TFrame_Opciones_Teclas(panel, cambiado, 5);
  cp->addWidget(frame_);
  capa->addWidget(panel, 1);
  auto* fila = new QHBoxLayout;
  BotCerrar = new QPushButton(this);
  BotCerrar->setObjectName("BotCerrar");
  fila->addStretch();
  fila->addWidget(BotCerrar);
  capa->addLayout(fila);
  connect(BotCerrar, &QPushButton::clicked, this, &QDialog::accept);
  // Centres the dialog on its owner, using the size set by resize above. An owner of 1000 by 800
  // at the origin has its centre at (499, 399); less (291, 199), the dialog goes to (208, 200).
  if (owner) move(owner->geometry().center() - rect().center());
}

void TForm_Edit_Submenu::Edita_Submenu(TItemComanda& item, int tipo) {
  BotCerrar->setText(Q(Idioma_Windows.Cerrar->Texto.Texto()).remove('&'));
  QString titulo = Texto_Item(item);
  // Takes out the first "&", the menu shortcut mark, which a window title would show as a plain
  // character.
  if (const int i = titulo.indexOf('&'); i >= 0) titulo.remove(i, 1);
  setWindowTitle(titulo);
  // From here the page works on the item's own submenu. Edits take effect at once, so closing the
  // dialog in whatever way keeps them.
  frame_->Modo_Submenu(item, tipo);
  // Queued before exec because exec blocks: the zero timer fires inside the dialog's own event
  // loop. With this as context, the call is dropped if the dialog is destroyed first.
  if (Al_Mostrar) QTimer::singleShot(0, this, [this] { Al_Mostrar(*this); });
  exec();
}
