/*
 * Builds the layers dialog in code and runs its menu commands. Prepara has to run before the
 * commands are of use: it stores the map and the viewer's callbacks, sets the columns and captions
 * and fills the rows. The double click and the default menu item share MenuEditCapaClick, which
 * chooses its action by the column under the mouse. A command that acts on a layer ends by
 * refilling the grid with that layer kept selected.
 */
#include "Unit_form_edit_capas.h"

#include <QAction>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "Campos.h"
#include "Capas_polilineas.h"
#include "Idioma_gps.h"
#include "Mapa_vectorial_base.h"
#include "Unit_form_fuente.h"
#include "Unit_frame_lista_elementos.h"

namespace {
// Named because MenuEditCapaClick compares the clicked column's id with it; the comparison goes
// through the frame's field list, so the columns can be reordered freely.
constexpr int Campo_Visible = 1105;
constexpr int Campos_Capa[] = {1101, 1102, 1103, 1104, Campo_Visible, 1106};
}  // namespace

// Empty until installed, so it is tested before each call.
std::function<bool(TElementoGPS*)> TForm_Edit_Capas::Muestra_Propiedades_Modal;

TForm_Edit_Capas::TForm_Edit_Capas(QWidget* padre) : QDialog(padre) {
  setObjectName("Form_Edit_Capas");
  setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  resize(462, 273);
  auto* caja = new QVBoxLayout(this);
  caja->setContentsMargins(0, 0, 0, 0);
  Frame_Lista_Capas = new TFrame_Lista_Elementos(this);
  Frame_Lista_Capas->setObjectName("Frame_Lista_Capas");
  caja->addWidget(Frame_Lista_Capas, 1);
  auto* panel = new QWidget(this);
  auto* fila = new QHBoxLayout(panel);
  fila->addStretch(1);
  BotCerrar = new QPushButton(panel);
  BotCerrar->setObjectName("BotCerrar");
  fila->addWidget(BotCerrar);
  caja->addWidget(panel);
  connect(BotCerrar, &QPushButton::clicked, this, &QDialog::accept);

  PopupMenuCapas = new QMenu(this);
  MenuEditCapa = PopupMenuCapas->addAction(QString());
  MenuEditAllLinesProps = PopupMenuCapas->addAction(QString());
  MenuSetZoomLevelNow = PopupMenuCapas->addAction(QString());
  PopupMenuCapas->setDefaultAction(MenuEditCapa);
  MenuEditAllLinesProps->setVisible(false);
  connect(MenuEditCapa, &QAction::triggered, this, [this] { MenuEditCapaClick(); });
  connect(MenuEditAllLinesProps, &QAction::triggered, this, [this] { MenuEditAllLinesPropsClick(); });
  connect(MenuSetZoomLevelNow, &QAction::triggered, this, [this] { MenuSetZoomLevelNowClick(); });
  Frame_Lista_Capas->OnDblClick = [this] { MenuEditCapaClick(); };
  QTableView* grid = Frame_Lista_Capas->StringGrid;
  grid->setContextMenuPolicy(Qt::CustomContextMenu);
  // For a scrolling view Qt gives the point in viewport coordinates, hence the mapping from the
  // viewport and not from the grid.
  connect(grid, &QWidget::customContextMenuRequested, this,
          [this, grid](const QPoint& p) { PopupMenuCapas->popup(grid->viewport()->mapToGlobal(p)); });
  FormCreate();
}

void TForm_Edit_Capas::FormCreate() { Aplica_Fuente_Form(this, nullptr, 0); }

TForm_Edit_Capas::~TForm_Edit_Capas() = default;

void TForm_Edit_Capas::Prepara(TMapaVectorialBase* mapa, const TVisorCapas& visor) {
  mapa_ = mapa;
  visor_ = visor;
  // Prepara can run again on the same dialog; without this the columns would be added twice.
  Frame_Lista_Capas->Campos.Vacia();
  for (int id : Campos_Capa) Frame_Lista_Capas->Campos.Anyade_Campo(id);
  Frame_Lista_Capas->Unidades_Cabecera = true;
  Frame_Lista_Capas->Pon_Cabecera();
  Rellena_Lista_Capas(nullptr);
  setWindowTitle(QString::fromUtf8(Idioma_Mapas.Texto(119)));
  BotCerrar->setText(QString::fromUtf8(Idioma_Windows.Cerrar->Texto.Texto()).remove('&'));
  MenuEditCapa->setText(QString::fromUtf8(Idioma_Mapas.Texto(146)));
  MenuEditAllLinesProps->setText("Edit All Lines Properties");
  MenuSetZoomLevelNow->setText(QString::fromUtf8("Visualizar a partir de este nivel de zoom"));
}

int TForm_Edit_Capas::Muestra_Capas(TMapaVectorialBase* mapa, const TVisorCapas& visor) {
  Prepara(mapa, visor);
  return exec();
}

void TForm_Edit_Capas::Rellena_Lista_Capas(TElementoGPS* mantener) {
  // Emptied before the map is looked at, so a null map or one without layers leaves an empty list.
  Frame_Lista_Capas->Elementos.Vacia();
  TCapasPolilineas* capas = mapa_ ? mapa_->Capas_Mapa() : nullptr;
  if (capas)
    for (int i = 0; i < capas->Num_Capas(); ++i) Frame_Lista_Capas->Elementos.Inserta(&capas->Capa(i));
  Frame_Lista_Capas->Rellena(mantener);
}

void TForm_Edit_Capas::MenuEditCapaClick() {
  TElementoGPS* e = Frame_Lista_Capas->Elemento_Actual();
  // The type test guards the static_cast; with no current element, or one of another type, the
  // command does nothing.
  auto* capa = e && e->Tipo == TIPO_ELEM_CAPA ? static_cast<TCapaPolilineas*>(e) : nullptr;
  if (!capa) return;
  const int columna = Frame_Lista_Capas->Columna_Raton();
  const bool visible_col = columna >= 0 && columna < Frame_Lista_Capas->Campos.Num_Elems() &&
                           Frame_Lista_Capas->Campos.Elem(columna).Id == Campo_Visible;
  if (visible_col) {
    // Switching visibility repaints at once and does not mark the map modified. The properties
    // branch marks it whatever the call returns, and leaves the repaint to the closing of the
    // dialog.
    capa->Pon_Flag(FLAG_ELEM_VISIBLE, !capa->Tiene_Flag(FLAG_ELEM_VISIBLE));
    if (visor_.Repinta) visor_.Repinta();
  } else {
    if (Muestra_Propiedades_Modal) Muestra_Propiedades_Modal(capa);
    if (mapa_) mapa_->Marca_Modificado();
  }
  Rellena_Lista_Capas(capa);
}

void TForm_Edit_Capas::MenuSetZoomLevelNowClick() {
  TElementoGPS* e = Frame_Lista_Capas->Elemento_Actual();
  auto* capa = e && e->Tipo == TIPO_ELEM_CAPA ? static_cast<TCapaPolilineas*>(e) : nullptr;
  if (!capa) return;
  const double x = visor_.Pixels_Metro ? visor_.Pixels_Metro() : 0;
  // Written as a negation so that NaN is refused too. A missing callback gives 0 and stops here,
  // before the division.
  if (!(x > 0.0000001)) return;
  // The limit is kept in metres per pixel, the inverse of the view's scale: 0.5 pixels per metre
  // gives 2.
  capa->Zoom_Superior = 1 / x;
  if (visor_.Repinta) visor_.Repinta();
  if (mapa_) mapa_->Marca_Modificado();
  Rellena_Lista_Capas(capa);
}

// The final repaint shows property changes made while the dialog was open. Both callbacks are
// optional.
void Muestra_Capas(TMapaVectorialBase* mapa, const TVisorCapas& visor, QWidget* padre) {
  TForm_Edit_Capas dialogo(padre);
  dialogo.Muestra_Capas(mapa, visor);
  if (visor.Repinta) visor.Repinta();
}
