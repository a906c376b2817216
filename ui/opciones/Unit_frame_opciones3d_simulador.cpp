/*
 * Edits two kinds of state that follow different paths. The simulator type and the least height
 * live in config: Carga shows them and Aplica writes them back. The wind lives in the running
 * simulator, and its two sliders change it directly through their handlers, which then refresh the
 * labels. The simulator holds metres per second and radians while the page shows km/h and degrees,
 * so each crossing between them converts. The simulator pointer is borrowed: the page does not
 * delete it, and it may be null.
 */
#include "Unit_frame_opciones3d_simulador.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>
#include <numbers>

#include "Config_gps.h"
#include "Fichero_idioma.h"
#include "Idioma_gps.h"
#include "Simulador.h"
#include "Unidades.h"
#include "Unit_form_textos.h"
#include "Version_programa.h"

using ui_textos::Q;

namespace {
constexpr int kAltitud = 2;  // the unit kind of altitudes
}

// The factory takes the simulator from the page arguments, and the page keeps that pointer for its
// whole life.
void TFrame_Opciones3D_Simulador::Registra() {
  Registra_Pagina_Opciones("TFrame_Opciones3D_Simulador", [](QWidget* owner, const TArgsPagina& a) {
    return new TFrame_Opciones3D_Simulador(owner, a.Simulador);
  });
}

TFrame_Opciones3D_Simulador::TFrame_Opciones3D_Simulador(QWidget* owner, TSimulador* simulador)
    : TPagina3D(owner, "Frame_Opciones3D_Simulador", 402, 308), simulador_(simulador) {
  auto* capa = new QVBoxLayout(this);
  RadioGroupTipo = new QGroupBox(this);
  RadioGroupTipo->setObjectName("RadioGroupTipo");
  auto* radios = new QVBoxLayout(RadioGroupTipo);
  GrupoTipo = new QButtonGroup(this);
  for (int i = 0; i < 2; ++i) {
    RadioTipo[i] = new QRadioButton(RadioGroupTipo);
    RadioTipo[i]->setObjectName(QString("RadioTipo%1").arg(i));
    // The radio buttons and the wind panel start hidden and are shown by Carga, so without a
    // simulator they stay out of sight.
    RadioTipo[i]->hide();
    // Button ids are 0 and 1, while the stored mode counts from 1; Carga subtracts one and Aplica
    // adds it again.
    GrupoTipo->addButton(RadioTipo[i], i);
    radios->addWidget(RadioTipo[i]);
  }
  capa->addWidget(RadioGroupTipo);
  auto* fila = new QGridLayout;
  LabelDistanciaAlSuelo = new QLabel(this);
  LabelDistanciaAlSuelo->setObjectName("LabelDistanciaAlSuelo");
  EditDistanciaSuelo = new QLineEdit(this);
  EditDistanciaSuelo->setObjectName("EditDistanciaSuelo");
  EditDistanciaSuelo->setFixedWidth(80);
  LabelUnitsSuelo = new QLabel(this);
  LabelUnitsSuelo->setObjectName("LabelUnitsSuelo");
  fila->addWidget(LabelDistanciaAlSuelo, 0, 0);
  fila->addWidget(EditDistanciaSuelo, 0, 1);
  fila->addWidget(LabelUnitsSuelo, 0, 2);
  fila->setColumnStretch(3, 1);
  capa->addLayout(fila);
  PanelViento = new QWidget(this);
  PanelViento->setObjectName("PanelViento");
  auto* viento = new QVBoxLayout(PanelViento);
  LabelVelViento = new QLabel(PanelViento);
  LabelVelViento->setObjectName("LabelVelViento");
  TrackBarVelViento = new QSlider(Qt::Horizontal, PanelViento);
  TrackBarVelViento->setObjectName("TrackBarVelViento");
  // The wind bars work in whole units: km/h here, degrees for the direction.
  TrackBarVelViento->setRange(0, 100);
  TrackBarVelViento->setTickInterval(10);
  TrackBarVelViento->setTickPosition(QSlider::TicksBelow);
  LabelDirViento = new QLabel(PanelViento);
  LabelDirViento->setObjectName("LabelDirViento");
  TrackBarDirViento = new QSlider(Qt::Horizontal, PanelViento);
  TrackBarDirViento->setObjectName("TrackBarDirViento");
  TrackBarDirViento->setRange(0, 360);
  TrackBarDirViento->setSingleStep(3);
  TrackBarDirViento->setTickInterval(15);
  TrackBarDirViento->setTickPosition(QSlider::TicksBelow);
  viento->addWidget(LabelVelViento);
  viento->addWidget(TrackBarVelViento);
  viento->addWidget(LabelDirViento);
  viento->addWidget(TrackBarDirViento);
  PanelViento->hide();
  capa->addWidget(PanelViento);
  capa->addStretch(1);
  connect(TrackBarVelViento, &QSlider::valueChanged, this, [this] { TrackBarVelVientoChange(); });
  connect(TrackBarDirViento, &QSlider::valueChanged, this, [this] { TrackBarDirVientoChange(); });
}

void TFrame_Opciones3D_Simulador::Titulo(DString& titulo) { titulo.Asigna_Texto(Idioma_3D.Texto(9)); }

void TFrame_Opciones3D_Simulador::Ayuda() { Muestra_Ayuda_Contexto(0, 1110); }

void TFrame_Opciones3D_Simulador::Carga() {
  if (!simulador_ || !config) return;
  RadioGroupTipo->setTitle(Q(Idioma_3D.Texto(10)));
  RadioTipo[0]->setText(Q(Idioma_Menu.Texto(83)));
  RadioTipo[1]->setText(Q(Idioma_3D.Texto(11)));
  // A stored 1 selects the first button and a stored 2 the second; a stored 0 gives -1, which
  // matches neither.
  const int tipo = config->ModoSimulador3D.Valor() - 1;
  for (int i = 0; i < 2; ++i) RadioTipo[i]->show();
  // An exclusive group refuses to uncheck its checked button, so exclusivity is lifted while the
  // states are set. This lets both end up unchecked when the stored mode matches neither.
  GrupoTipo->setExclusive(false);
  for (int i = 0; i < 2; ++i) RadioTipo[i]->setChecked(i == tipo);
  GrupoTipo->setExclusive(true);
  // The height is stored in metres and shown in the user's altitude unit; if that is feet, 30 m
  // appears as 98.4.
  const double altura = Unidades.A_Unidad_Usuario(config->Minimum_Altitide_MovingMap.Valor(), kAltitud);
  EditDistanciaSuelo->setText(QString::number(altura, 'f', 1));
  LabelUnitsSuelo->setText(Q(Unidades.Nombre_Unidad_Usuario(kAltitud)));
  LabelDistanciaAlSuelo->setText(Q(Idioma_3D.Texto(12)));
  PanelViento->show();
  {
    // Without the blockers, setValue would run the handlers and write the rounded position back to
    // the simulator: 5.2 m/s is 18.72 km/h, the bar goes to 18, and the wind would drop to 5.0 m/s
    // just by opening the page. Winds above 100 km/h would likewise be cut to the end of the bar.
    const QSignalBlocker a(TrackBarVelViento), b(TrackBarDirViento);
    TrackBarVelViento->setValue(int(std::trunc(simulador_->Vel_Viento * 3.6)));
    // Fractions are dropped: 1.6 rad is 91.67 degrees and puts the bar at 91.
    TrackBarDirViento->setValue(int(std::trunc(simulador_->Dir_Viento * 180.0 / std::numbers::pi)));
  }
  // With the signals blocked no handler has refreshed the labels, so it is done here.
  Actualiza_Etiquetas();
  Cargado = true;
}

void TFrame_Opciones3D_Simulador::Aplica() {
  if (!simulador_ || !config) return;
  bool ok = false;
  double metros = Unidades.De_Unidad_Usuario(Lee_Numero(EditDistanciaSuelo->text(), ok), kAltitud);
  // Unreadable text and heights under one metre become 1 m. The negated comparison also catches a
  // value that is not a number, which a plain "less than" would let through.
  if (!ok || !(metros >= 1.0)) metros = 1.0;
  config->Minimum_Altitide_MovingMap.Set_Valor(metros);
  // checkedId is -1 when neither button is checked, and the stored mode is then left as it was.
  if (GrupoTipo->checkedId() >= 0) config->ModoSimulador3D.Set_Valor(GrupoTipo->checkedId() + 1);
}

void TFrame_Opciones3D_Simulador::TrackBarVelVientoChange() {
  if (!simulador_) return;
  // Converts km/h to metres per second: position 36 sets 10 m/s.
  simulador_->Vel_Viento = TrackBarVelViento->value() * (1.0 / 3.6);
  Actualiza_Etiquetas();
}

void TFrame_Opciones3D_Simulador::TrackBarDirVientoChange() {
  if (!simulador_) return;
  // Converts degrees to radians: position 180 sets pi.
  simulador_->Dir_Viento = TrackBarDirViento->value() * std::numbers::pi / 180.0;
  Actualiza_Etiquetas();
}

void TFrame_Opciones3D_Simulador::Actualiza_Etiquetas() {
  if (!simulador_) return;
  LabelVelViento->setText("Wind Speed: " + QString::number(simulador_->Vel_Viento * 3.6, 'f', 1) + " Km/h");
  LabelDirViento->setText("Wind Dir: " + QString::number(simulador_->Dir_Viento * 180.0 / std::numbers::pi, 'f', 1) +
                          QString::fromUtf8(" º"));
}
