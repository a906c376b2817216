/*
 * Lets the user pick and order fields from a catalogue, then writes the choice back to the
 * caller's list or to a configuration key. Selecciona stores pointers to the caller's lists, and
 * showing the dialog hands them to the frame, which fills two icon lists. Buttons, the Delete key
 * and drags change only those icon lists; the caller's list is rewritten when OK runs Aplica. Each
 * row carries its field id as its value, and that id, not the text, is what gets compared and
 * stored. The same dialog object serves Edita_Clave and Selecciona_Campos.
 */
#include "Unit_form_seleccion_campos.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <vector>

#include "Campos.h"
#include "Config_gps.h"
#include "Idioma_gps.h"
#include "Unit_form_fuente.h"

namespace {

// Marks drags begun in one of the chooser's lists; the data under it is just the object name of
// that list.
const char* const kMime = "application/x-senderix-lista-campos";

TImageListIconos* imagenes_campos = nullptr;

QString Q(const char* t) { return QString::fromUtf8(t ? t : ""); }

// The text without its first '&'.
QString Sin_Ampersand(const char* t) {
  QString s = Q(t);
  const int i = s.indexOf('&');
  if (i >= 0) s.remove(i, 1);
  return s;
}

// One ready-made operation on a gps.ini key: an empty reading falls back to
// `por_defecto` (a negative id leaves it empty).
bool Edita_Clave(TstringConfig& clave, TCampos& disponibles, int por_defecto) {
  // The dialog edits this local copy, so Cancel leaves the key as it was. An empty key with
  // `por_defecto` 3 opens with field 3 already chosen.
  TCampos elegidos;
  elegidos.Lee_Texto(clave.Copia().Texto());
  if (elegidos.Num_Elems() == 0 && por_defecto >= 0) elegidos.Anyade_Campo(por_defecto);
  if (!Crea_Form_Seleccion_Campos()->Selecciona(elegidos, disponibles, true)) return false;
  DString texto;
  elegidos.Escribe_Texto(texto);
  clave.Set_Valor(texto.Texto());
  return true;
}

}  // namespace

void Pon_Imagenes_Campos(TImageListIconos* imagenes) { imagenes_campos = imagenes; }
TImageListIconos* Imagenes_Campos() { return imagenes_campos; }

// ---------------------------------------------------------------------------
// The lists

TListBoxCampos::TListBoxCampos(QWidget* padre, const char* nombre) : QListWidget(padre) {
  // The name is more than a label: startDrag sends it as the drag's data and the frame compares it
  // to find the list of origin.
  setObjectName(nombre);
  setDragEnabled(true);
  setAcceptDrops(true);
  viewport()->setAcceptDrops(true);
  setDragDropMode(QAbstractItemView::DragDrop);
  setUniformItemSizes(true);
}

// Replaces Qt's own drag, which after a move would delete the dragged rows itself and leave the
// placeholder rows out of step with the items behind them. Only the list's name travels; the
// fields to move are read from the selection when the drop arrives.
void TListBoxCampos::startDrag(Qt::DropActions) {
  if (selectedItems().isEmpty()) return;
  auto* m = new QMimeData;
  m->setData(kMime, objectName().toUtf8());
  auto* d = new QDrag(this);
  d->setMimeData(m);
  d->exec(Qt::MoveAction);
}

void TListBoxCampos::dragEnterEvent(QDragEnterEvent* e) {
  if (e->mimeData()->hasFormat(kMime))
    e->acceptProposedAction();
  else
    e->ignore();
}

void TListBoxCampos::dragMoveEvent(QDragMoveEvent* e) {
  if (e->mimeData()->hasFormat(kMime))
    e->acceptProposedAction();
  else
    e->ignore();
}

// The base class is not called, because it would insert rows of its own. The handler gets the
// origin's name and a point in viewport coordinates, which is what indexAt expects.
void TListBoxCampos::dropEvent(QDropEvent* e) {
  if (!e->mimeData()->hasFormat(kMime)) {
    e->ignore();
    return;
  }
  e->acceptProposedAction();
  if (OnSoltar) OnSoltar(QString::fromUtf8(e->mimeData()->data(kMime)), e->position().toPoint());
}

// ---------------------------------------------------------------------------
// The frame

TFrame_Seleccion_Campos::TFrame_Seleccion_Campos(QWidget* padre) : QWidget(padre) {
  setObjectName("Frame_Seleccion_Campos");
  // The two panels have no layout around them; resizeEvent places them by hand.
  Panel1 = new QWidget(this);
  Panel1->setObjectName("Panel1");
  Panel2 = new QWidget(this);
  Panel2->setObjectName("Panel2");

  auto* izq = new QVBoxLayout(Panel1);
  izq->setContentsMargins(2, 2, 2, 2);
  LabelDisponibles = new QLabel(Panel1);
  LabelDisponibles->setObjectName("LabelDisponibles");
  izq->addWidget(LabelDisponibles);
  auto* fila_izq = new QHBoxLayout;
  ListBoxCamposDisp = new TListBoxCampos(Panel1, "ListBoxCamposDisp");
  ListBoxCamposDisp->setSelectionMode(QAbstractItemView::ExtendedSelection);
  fila_izq->addWidget(ListBoxCamposDisp, 1);
  auto* botones_izq = new QVBoxLayout;
  BotSeleccionar = new QPushButton(">", Panel1);
  BotSeleccionar->setObjectName("BotSeleccionar");
  BotonDeseleccionar = new QPushButton("<", Panel1);
  BotonDeseleccionar->setObjectName("BotonDeseleccionar");
  for (QPushButton* b : {BotSeleccionar, BotonDeseleccionar}) {
    b->setFixedWidth(28);
    botones_izq->addWidget(b);
  }
  botones_izq->addStretch(1);
  fila_izq->addLayout(botones_izq);
  izq->addLayout(fila_izq, 1);

  auto* der = new QVBoxLayout(Panel2);
  der->setContentsMargins(2, 2, 2, 2);
  LabelSeleccionados = new QLabel(Panel2);
  LabelSeleccionados->setObjectName("LabelSeleccionados");
  der->addWidget(LabelSeleccionados);
  auto* fila_der = new QHBoxLayout;
  ListBoxCampos = new TListBoxCampos(Panel2, "ListBoxCampos");
  ListBoxCampos->setSelectionMode(QAbstractItemView::SingleSelection);
  fila_der->addWidget(ListBoxCampos, 1);
  auto* botones_der = new QVBoxLayout;
  BotArriba = new QPushButton(Panel2);
  BotArriba->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
  BotArriba->setObjectName("BotArriba");
  BotAbajo2 = new QPushButton(Panel2);
  BotAbajo2->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
  BotAbajo2->setObjectName("BotAbajo2");
  for (QPushButton* b : {BotArriba, BotAbajo2}) {
    b->setFixedWidth(28);
    botones_der->addWidget(b);
  }
  botones_der->addStretch(1);
  fila_der->addLayout(botones_der);
  der->addLayout(fila_der, 1);

  connect(BotSeleccionar, &QPushButton::clicked, this, [this] { BotSeleccionarClick(); });
  connect(BotonDeseleccionar, &QPushButton::clicked, this, [this] { BotonDeseleccionarClick(); });
  connect(BotArriba, &QPushButton::clicked, this, [this] { BotArribaClick(); });
  connect(BotAbajo2, &QPushButton::clicked, this, [this] { BotAbajo2Click(); });
  // Builds the drop handler of one list: `destino` is fixed here and the origin is found by its
  // object name at drop time. An unknown name gives null and the drop does nothing.
  auto suelta = [this](TListBoxCampos* destino) {
    return [this, destino](const QString& origen, const QPoint& p) {
      QListWidget* de = origen == ListBoxCamposDisp->objectName() ? static_cast<QListWidget*>(ListBoxCamposDisp)
                        : origen == ListBoxCampos->objectName()   ? static_cast<QListWidget*>(ListBoxCampos)
                                                                  : nullptr;
      if (de) ListBoxCamposDispEndDrag(de, destino, p);
    };
  };
  ListBoxCampos->OnSoltar = suelta(ListBoxCampos);
  ListBoxCamposDisp->OnSoltar = suelta(ListBoxCamposDisp);
  ListBoxCampos->installEventFilter(this);
  resize(460, 320);
}

// Runs each time the dialog is shown, so icons, field names and labels are read afresh, and once
// more with null lists after it closes, which empties both sides and drops the pointers.
// Asigna_Controles comes first because emptying and adding rows act on the bound widget.
void TFrame_Seleccion_Campos::Inicializa(TCampos* elegidos, TCampos* disponibles, bool requiere_uno) {
  IconosDisponibles.Asigna_Controles(ListBoxCamposDisp, Imagenes_Campos());
  IconosElegidos.Asigna_Controles(ListBoxCampos, Imagenes_Campos());
  elegidos_ = elegidos;
  disponibles_ = disponibles;
  requiere_uno_ = requiere_uno;
  IconosDisponibles.Vacia();
  for (int i = 0; disponibles && i < disponibles->Num_Elems(); ++i) {
    const int id = disponibles->Elem(i).Id;
    DString corto, nombre;
    Nombre_Corto_Campo(id, corto);
    Nombre_Campo(id, nombre);
    corto.Anade_Texto(" | ").Anade(nombre);
    // The id goes in as the row's value, where Anyade_Seleccionados and Aplica read it back; the
    // text is for display.
    IconosDisponibles.Anyade(-1, corto.Texto(), Icono_Campo(id), id);
  }
  IconosElegidos.Vacia();
  for (int i = 0; elegidos && i < elegidos->Num_Elems(); ++i) {
    const int id = elegidos->Elem(i).Id;
    DString nombre;
    Nombre_Campo(id, nombre);
    IconosElegidos.Anyade(-1, nombre.Texto(), Icono_Campo(id), id);
  }
  LabelSeleccionados->setText(Q(Idioma_Vuelos.Texto(44)));
  LabelDisponibles->setText(Q(Idioma_Vuelos.Texto(45)));
}

// Row order becomes field order. The target is rebuilt from ids alone, so column widths have to be
// restored by the caller, as Selecciona_Campos does. A refusal is decided before the target is
// emptied.
bool TFrame_Seleccion_Campos::Aplica() {
  if (!elegidos_) return false;
  if (IconosElegidos.Num_Items() == 0) {
    if (requiere_uno_) return false;
    elegidos_->Vacia();
    return true;
  }
  elegidos_->Vacia();
  for (int i = 0; i < IconosElegidos.Num_Items(); ++i) {
    const int id = IconosElegidos.Item(i)->Valor;
    if (id >= 0) elegidos_->Anyade_Campo(id);
  }
  return true;
}

// The left-hand list is not changed, so a chosen field is still offered. With the rows of fields
// 10, 3 and 6 selected and `posicion` 2, they land at 2, 3 and 4; if 3 is already chosen, 10 goes
// to 2 and 6 to 3.
void TFrame_Seleccion_Campos::Anyade_Seleccionados(int posicion) {
  for (int i = 0; i < ListBoxCamposDisp->count() && i < IconosDisponibles.Num_Items(); ++i) {
    if (!ListBoxCamposDisp->item(i)->isSelected()) continue;
    const TItemListBoxIconos& d = *IconosDisponibles.Item(i);
    bool ya = false;
    for (int j = 0; j < IconosElegidos.Num_Items() && !ya; ++j) ya = IconosElegidos.Item(j)->Valor == d.Valor;
    if (ya) continue;
    IconosElegidos.Anyade(posicion, d.Texto.Texto(), d.Indice_Imagen, d.Valor);
    if (posicion != -1) ++posicion;
  }
}

void TFrame_Seleccion_Campos::Quita_Seleccionados() {
  // The selection is read first: removing a row moves the list's selection.
  std::vector<int> filas;
  for (int i = 0; i < std::min(ListBoxCampos->count(), IconosElegidos.Num_Items()); ++i)
    if (ListBoxCampos->item(i)->isSelected()) filas.push_back(i);
  // Goes from the last row up, so the rows still to delete keep their numbers: with 1 and 3
  // selected, deleting 1 first would turn 3 into 2.
  for (auto i = filas.rbegin(); i != filas.rend(); ++i) IconosElegidos.Borra(*i);
}

// Row -1 (none current) and row 0 stop here. Intercambia swaps the items but not the selection, so
// the current row is moved along with the field; otherwise a second click would undo the first.
void TFrame_Seleccion_Campos::BotArribaClick() {
  const int i = ListBoxCampos->currentRow();
  if (i <= 0 || i >= IconosElegidos.Num_Items()) return;
  IconosElegidos.Intercambia(i, i - 1);
  ListBoxCampos->setCurrentRow(i - 1);
  ListBoxCampos->scrollToItem(ListBoxCampos->item(i - 1));
}

void TFrame_Seleccion_Campos::BotAbajo2Click() {
  const int i = ListBoxCampos->currentRow();
  if (i < 0 || i >= IconosElegidos.Num_Items() - 1) return;
  IconosElegidos.Intercambia(i, i + 1);
  ListBoxCampos->setCurrentRow(i + 1);
  ListBoxCampos->scrollToItem(ListBoxCampos->item(i + 1));
}

// A drop from left to right inserts before the row under the pointer, or at the end when there is
// no row there; right to left removes the selected fields. A drop on the list it started from
// changes nothing, so dragging does not reorder.
void TFrame_Seleccion_Campos::ListBoxCamposDispEndDrag(QListWidget* origen, QListWidget* destino, const QPoint& p) {
  if (origen == ListBoxCamposDisp && destino == ListBoxCampos) {
    const QModelIndex i = ListBoxCampos->indexAt(p);
    Anyade_Seleccionados(i.isValid() ? i.row() : ListBoxCampos->count());
  } else if (origen == ListBoxCampos && destino == ListBoxCamposDisp) {
    Quita_Seleccionados();
  }
}

void TFrame_Seleccion_Campos::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  // The right panel takes the odd pixel: a width of 461 gives 230 and 231.
  const int mitad = width() / 2;
  Panel1->setGeometry(0, 0, mitad, height());
  Panel2->setGeometry(mitad, 0, width() - mitad, height());
}

bool TFrame_Seleccion_Campos::eventFilter(QObject* objeto, QEvent* e) {
  if (objeto == ListBoxCampos && e->type() == QEvent::KeyRelease &&
      static_cast<QKeyEvent*>(e)->key() == Qt::Key_Delete) {
    Quita_Seleccionados();
    return true;
  }
  return QWidget::eventFilter(objeto, e);
}

// ---------------------------------------------------------------------------
// The dialog

TForm_Seleccion_Campos* Form_Seleccion_Campos = nullptr;

TForm_Seleccion_Campos* Crea_Form_Seleccion_Campos() {
  if (!Form_Seleccion_Campos) Form_Seleccion_Campos = new TForm_Seleccion_Campos;
  return Form_Seleccion_Campos;
}

TForm_Seleccion_Campos::TForm_Seleccion_Campos(QWidget* padre) : QDialog(padre) {
  setObjectName("Form_Seleccion_Campos");
  auto* capa = new QVBoxLayout(this);
  Frame_Seleccion_Campos1 = new TFrame_Seleccion_Campos(this);
  Frame_Seleccion_Campos1->setObjectName("Frame_Seleccion_Campos1");
  capa->addWidget(Frame_Seleccion_Campos1, 1);
  auto* fila = new QHBoxLayout;
  fila->addStretch(1);
  BotOk = new QPushButton("Ok", this);
  BotOk->setObjectName("BotOk");
  BotOk->setDefault(true);
  BotCancel = new QPushButton(this);
  BotCancel->setObjectName("BotCancel");
  fila->addWidget(BotOk);
  fila->addWidget(BotCancel);
  capa->addLayout(fila);
  // OK goes through BotOkClick instead of straight to accept, because Aplica may refuse an empty
  // list and the dialog must then stay open.
  connect(BotOk, &QPushButton::clicked, this, [this] { BotOkClick(); });
  connect(BotCancel, &QPushButton::clicked, this, &QDialog::reject);
  // FormCreate
  Aplica_Fuente_Form(this, nullptr, 0);
  resize(520, 420);
}

bool TForm_Seleccion_Campos::Selecciona(TCampos& elegidos, TCampos& disponibles, bool requiere_uno) {
  // Stored before exec, because showEvent reads them to fill the frame while exec is running.
  elegidos_ = &elegidos;
  disponibles_ = &disponibles;
  requiere_uno_ = requiere_uno;
  const bool ok = exec() == QDialog::Accepted;
  // The lists live on the caller's stack: nothing keeps them past the call.
  Frame_Seleccion_Campos1->Inicializa(nullptr, nullptr, false);
  elegidos_ = disponibles_ = nullptr;
  return ok;
}

void TForm_Seleccion_Campos::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // FormActivate
  Frame_Seleccion_Campos1->Inicializa(elegidos_, disponibles_, requiere_uno_);
  // A window title would show the '&' that marks a shortcut in menu and button texts, so it is
  // removed.
  setWindowTitle(Sin_Ampersand(Idioma_Vuelos.Texto(43)));
  BotOk->setText(Q(Idioma_Windows.Aceptar->Texto.Texto()));
  BotCancel->setText(Q(Idioma_Windows.Cancelar->Texto.Texto()));
}

void TForm_Seleccion_Campos::BotOkClick() {
  if (Frame_Seleccion_Campos1->Aplica()) accept();
}

// Like its siblings below, needs `config`, builds the catalogue on the stack and leaves reading,
// asking and storing to Edita_Clave. 3 is the field proposed when the key is empty.
bool TForm_Seleccion_Campos::Selecciona_Barra_Status() {
  if (!config) return false;
  TCampos disponibles;
  Lista_Campos_Barra_Estado(disponibles);
  return Edita_Clave(config->BarraStatus, disponibles, 3);
}

bool TForm_Seleccion_Campos::Selecciona_Status_MovingMap() {
  if (!config) return false;
  TCampos disponibles;
  Lista_Campos_Moving_Map(disponibles);
  return Edita_Clave(config->Campos_Status_MovingMap2, disponibles, 3);
}

bool TForm_Seleccion_Campos::Selecciona_Lista_Moviles(bool historico) {
  if (!config) return false;
  TCampos disponibles;
  Lista_Campos_Flota(disponibles);
  return Edita_Clave(historico ? config->Campos_Lista_MultiMovingMapHist__ : config->Campos_Lista_MultiMovingMap,
                     disponibles, -1);
}

bool TForm_Seleccion_Campos::Selecciona_Hint_Track() {
  if (!config) return false;
  TCampos disponibles;
  Lista_Campos_Hint_Track(disponibles);
  return Edita_Clave(config->Campos_Hint_Track, disponibles, -1);
}

bool TForm_Seleccion_Campos::Selecciona_Status_3D() {
  if (!config) return false;
  TCampos disponibles;
  for (int id : {1705, 1701, 1702, 1703, 1704, 10, 3, 6}) disponibles.Anyade_Campo(id);
  return Edita_Clave(config->Campos__Status_3D, disponibles, -1);
}

bool Selecciona_Campos(const TCampos& ofrecidos, TCampos& elegidos) {
  TCampos disponibles;
  disponibles.Copia(ofrecidos);
  TCampos nuevos;
  nuevos.Copia(elegidos);
  if (!Crea_Form_Seleccion_Campos()->Selecciona(nuevos, disponibles, false)) return false;
  // Widths of fields that stay chosen are kept.
  TCampos resultado;
  for (int i = 0; i < nuevos.Num_Elems(); ++i) {
    TDatosCampo* c = resultado.Anyade_Campo(nuevos.Elem(i).Id);
    // Suppose `elegidos` held field 3 at width 50 and field 10 at 80, and the user kept 3, removed
    // 10 and added 6: 3 gets 50 again and 6 keeps the width Anyade_Campo gave it.
    const int antes = elegidos.Busca_Campo(c->Id);
    if (antes >= 0) c->Ancho = elegidos.Elem(antes).Ancho;
  }
  elegidos.Copia(resultado);
  for (int i = 0; i < resultado.Num_Elems(); ++i) elegidos.Elem(i).Ancho = resultado.Elem(i).Ancho;
  return true;
}
