/*
 * Places a new waypoint at a given distance and bearing from an origin. Muestra copies the origin
 * and opens a window that does not block the viewer. Each edit runs Calcula, which updates
 * proyectado_, and asks the viewer to repaint; Pinta draws the arrow from origen_ to proyectado_.
 * OK inserts a waypoint there, provided Lista still finds the target list in the viewer.
 */
#include "Unit_form_proyectar_waypoint.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cmath>
#include <cstdlib>

#include "Baliza.h"
#include "Balizas.h"
#include "Fichero_idioma.h"
#include "Idc_senderix.h"
#include "Idioma_gps.h"
#include "Unidades.h"
#include "Unit_form_fuente.h"
#include "Unit_form_textos.h"
#include "Visor_senderix.h"

using ui_textos::Q;

namespace {
// The user's unit of distance for the projection.
constexpr int Tipo_Unidad_Distancia = 8;
}  // namespace

TForm_Proyectar_Waypoint::TForm_Proyectar_Waypoint(QWidget* owner) : QWidget(owner, Qt::Tool) {
  setObjectName("Form_Proyectar_Waypoint");
  auto* g = new QGridLayout(this);
  LabelDistancia = new QLabel(this);
  EditDistancia = new QLineEdit(this);
  EditDistancia->setObjectName("EditDistancia");
  LabelUnitDist = new QLabel(this);
  LabelRumbo = new QLabel(this);
  EditRumbo = new QLineEdit(this);
  EditRumbo->setObjectName("EditRumbo");
  Label2 = new QLabel(QString::fromUtf8("º"), this);
  Label3 = new QLabel(this);
  g->addWidget(LabelDistancia, 0, 0);
  g->addWidget(EditDistancia, 0, 1);
  g->addWidget(LabelUnitDist, 0, 2);
  g->addWidget(LabelRumbo, 1, 0);
  g->addWidget(EditRumbo, 1, 1);
  g->addWidget(Label2, 1, 2);
  g->addWidget(Label3, 2, 0, 1, 3);
  auto* h = new QHBoxLayout;
  h->addStretch(1);
  BotOk = new QPushButton(this);
  BotOk->setObjectName("BotOk");
  BotOk->setDefault(true);
  BotCancel = new QPushButton(this);
  BotCancel->setObjectName("BotCancel");
  h->addWidget(BotOk);
  h->addWidget(BotCancel);
  g->addLayout(h, 3, 0, 1, 3);
  connect(EditDistancia, &QLineEdit::textChanged, this, [this] { EditDistanciaChange(); });
  connect(EditRumbo, &QLineEdit::textChanged, this, [this] { EditDistanciaChange(); });
  connect(BotOk, &QPushButton::clicked, this, [this] { BotOkClick(); });
  connect(BotCancel, &QPushButton::clicked, this, [this] { BotCancelClick(); });
  Aplica_Fuente_Form(this, nullptr, 0);
}

// Accepts a comma or a point as decimal mark: "2,5" is 2.5. Parsing stops at the first character
// that does not fit, so "12abc" is 12. Empty text, a lone "-" and values that are not finite give
// 0, which keeps half-typed entries usable.
double TForm_Proyectar_Waypoint::Numero(const QString& texto) {
  QByteArray t = texto.trimmed().toUtf8();
  t.replace(',', '.');
  if (t.isEmpty()) return 0;
  const double v = std::strtod(t.constData(), nullptr);
  return std::isfinite(v) ? v : 0;
}

void TForm_Proyectar_Waypoint::Muestra(TBaliza* origen, TBalizas* lista, TVisor_Senderix* visor) {
  lista_ = lista;
  // Kept beside the pointer so that Lista can later tell whether it still means the same list.
  id_lista_ = lista ? lista->Id_Elemento() : 0;
  visor_ = visor;
  origen_ = origen ? origen->Coord : TPuntoCoord();
  proyectado_ = origen_;
  {
    // Clearing the entries would otherwise run EditDistanciaChange and repaint the viewer before
    // the window is set up.
    const QSignalBlocker b1(EditDistancia), b2(EditRumbo);
    EditDistancia->clear();
    EditRumbo->clear();
  }
  Label3->clear();
  BotOk->setText(ui_textos::Estandar(Idioma_Windows.Aceptar, "&OK"));
  BotCancel->setText(ui_textos::Estandar(Idioma_Windows.Cancelar, "&Cancel"));
  setWindowTitle(Q(Idioma_Balizas.Texto(46)));
  LabelDistancia->setText(Q(Idioma_DorodEDE.Texto(7)));
  LabelRumbo->setText(Q(Idioma_DorodEDE.Texto(103)));
  LabelUnitDist->setText(Q(Unidades.Nombre_Unidad_Usuario(Tipo_Unidad_Distancia)));
  setWindowFlag(Qt::WindowStaysOnTopHint, true);
  show();
  raise();
}

// The result is true in every case, since an unreadable entry counts as 0.
bool TForm_Proyectar_Waypoint::Calcula() {
  const double distancia = Unidades.De_Unidad_Usuario(Numero(EditDistancia->text()), Tipo_Unidad_Distancia);
  const double rumbo = Rumbo_Radianes(Numero(EditRumbo->text()));
  // No distance leaves the position on the origin (a move of 0 m through
  // the projection would round it).
  if (distancia == 0)
    proyectado_ = origen_;
  else
    origen_.Desplaza(proyectado_, rumbo, distancia);
  return true;
}

void TForm_Proyectar_Waypoint::EditDistanciaChange() {
  Calcula();
  if (visor_) visor_->Repinta(nullptr);
}

// The list may be removed while the window is open. The viewer is asked about the pointer before
// anything is read through it; the id then rules out a different list created at the same address.
TBalizas* TForm_Proyectar_Waypoint::Lista() const {
  if (!visor_ || !lista_ || !visor_->Contiene_Elemento(lista_)) return nullptr;
  return lista_->Id_Elemento() == id_lista_ ? lista_ : nullptr;
}

void TForm_Proyectar_Waypoint::BotOkClick() {
  Calcula();
  // When the list has gone, nothing is added and the window just closes. A list returned here also
  // proves that visor_ is not null.
  if (TBalizas* lista = Lista()) {
    auto* b = new TBaliza(lista);
    b->Coord = proyectado_;
    lista->Asigna_Nombre_Libre(*b, nullptr);
    lista->Inserta_Baliza(b, -1, true);
    visor_->Zoom_Todo(false, lista);
  }
  hide();
}

void TForm_Proyectar_Waypoint::BotCancelClick() {
  // Hidden before the repaint: Pinta tests isVisible, so the arrow disappears from the new
  // picture.
  hide();
  if (visor_) visor_->Repinta(nullptr);
}

void TForm_Proyectar_Waypoint::Pinta() {
  if (!isVisible() || !visor_ || !visor_->Dc) return;
  IDC_Senderix& dc = *visor_->Dc;
  TPointIG a, b;
  // No arrow is drawn unless both ends can be converted to pixels.
  if (!dc.Coord_a_Pixel(origen_, a) || !dc.Coord_a_Pixel(proyectado_, b)) return;
  dc.Set_Brocha(TColorIG::Negro());
  dc.Set_Pluma(TColorIG::Negro(), 2);
  dc.Pinta_Flecha(a, b, 10, true, false, 20, 0.25);
}
