/*
 * Builds seven rows, three for axes and four for buttons, each pairing a list of actions with a
 * live indicator. Carga reads the shared Config_Joystick, fills the lists and starts the timer.
 * From then on two paths run side by side: a choice in a list goes through ComboBoxChange into the
 * mapping and is saved, while each timer tick reads the device and decides which rows are visible.
 * The row number ties them together: rows 0 to 2 index the axes directly, rows 3 to 6 index the
 * buttons after subtracting 3.
 */
#include "Unit_frame_opciones3d_joystick.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>
#include <QTimer>

#include <cmath>
#include <vector>

#include "Fichero_idioma.h"
#include "Frame_3d_comandas.h"
#include "Idioma_gps.h"
#include "Joystick.h"
#include "Simulador.h"
#include "Unit_form_textos.h"

using ui_textos::Q;

void TFrame_Opciones3D_Joystick::Registra() {
  Registra_Pagina_Opciones("TFrame_Opciones3D_Joystick",
                           [](QWidget* owner, const TArgsPagina&) { return new TFrame_Opciones3D_Joystick(owner); });
}

TFrame_Opciones3D_Joystick::TFrame_Opciones3D_Joystick(QWidget* owner)
    : TPagina3D(owner, "Frame_Opciones3D_Joystick", 416, 260), Joystick(&Joystick_3D()) {
  auto* capa = new QGridLayout(this);
  for (int i = 0; i < 7; ++i) {
    Etiqueta[i] = new QLabel(this);
    Etiqueta[i]->setObjectName(QString("Label%1").arg(i + 1));
    Combo[i] = new QComboBox(this);
    Combo[i]->setObjectName(QString("ComboBox%1").arg(i + 1));
    Combo[i]->setMinimumWidth(190);
    capa->addWidget(Etiqueta[i], i, 0);
    capa->addWidget(Combo[i], i, 1);
    if (i < 3) {
      TrackBar[i] = new QSlider(Qt::Horizontal, this);
      TrackBar[i]->setObjectName(QString("TrackBar%1").arg(i + 1));
      TrackBar[i]->setRange(0, 100);
      TrackBar[i]->setTickInterval(10);
      TrackBar[i]->setTickPosition(QSlider::TicksBelow);
      // Disabled because it only displays the axis position; the timer moves it, not the user.
      TrackBar[i]->setEnabled(false);
      capa->addWidget(TrackBar[i], i, 2);
    } else {
      CheckBox[i - 3] = new QCheckBox(this);
      CheckBox[i - 3]->setObjectName(QString("CheckBox%1").arg(i - 2));
      CheckBox[i - 3]->setEnabled(false);
      capa->addWidget(CheckBox[i - 3], i, 2);
    }
    // Captures i by value, since the lambda outlives the loop. activated reports choices made by
    // the user and not setCurrentIndex, so filling the lists in Carga saves nothing.
    connect(Combo[i], &QComboBox::activated, this, [this, i] { ComboBoxChange(i); });
  }
  LabelJoystickDetected = new QLabel(this);
  LabelJoystickDetected->setObjectName("LabelJoystickDetected");
  LabelJoystickDetected->setStyleSheet("color: red; font-weight: bold;");
  capa->addWidget(LabelJoystickDetected, 7, 0, 1, 3);
  capa->setRowStretch(8, 1);
  capa->setColumnStretch(2, 1);
  TimerStatJoystick = new QTimer(this);
  TimerStatJoystick->setInterval(300);
  connect(TimerStatJoystick, &QTimer::timeout, this, [this] { TimerStatJoystickTimer(); });
}

void TFrame_Opciones3D_Joystick::Titulo(DString& titulo) { titulo.Asigna_Texto(Idioma_3D.Texto(38)); }

void TFrame_Opciones3D_Joystick::Carga() {
  Config_Joystick.Lee();
  for (int i = 0; i < 3; ++i) Etiqueta[i]->setText(Q(Idioma_3D.Texto(39)) + QString(" %1").arg(i + 1));
  for (int i = 0; i < 4; ++i) Etiqueta[i + 3]->setText(Q(Idioma_3D.Texto(40)) + QString(" %1").arg(i + 1));
  std::vector<DString> ejes, botones;
  TConfigJoystick::Nombres_Ejes(ejes);
  TConfigJoystick::Nombres_Botones(botones);
  for (int i = 0; i < 7; ++i) {
    const QSignalBlocker b(Combo[i]);
    Combo[i]->clear();
    for (const DString& n : i < 3 ? ejes : botones) Combo[i]->addItem(Q(n.Texto()));
    const int v = i < 3 ? Config_Joystick.Ejes[i] : Config_Joystick.Botones[i - 3];
    // A stored action outside the list leaves the box with no selection; the mapping keeps its
    // value until the user picks another.
    Combo[i]->setCurrentIndex(v >= 0 && v < Combo[i]->count() ? v : -1);
  }
  TimerStatJoystick->start();
  // The state at once rather than 300 ms later.
  TimerStatJoystickTimer();
  Cargado = true;
}

void TFrame_Opciones3D_Joystick::ComboBoxChange(int fila) {
  const int v = Combo[fila]->currentIndex();
  if (fila < 3)
    Config_Joystick.Ejes[fila] = v;
  else
    Config_Joystick.Botones[fila - 3] = v;
  Config_Joystick.Graba();
}

void TFrame_Opciones3D_Joystick::TimerStatJoystickTimer() {
  if (!Joystick) return;
  Joystick->Inicializa();
  double x = 0, y = 0, z = 0;
  int bits = 0, previos = 0;
  const bool leido = Joystick->Lee(x, y, z, bits, previos);
  const int num_botones = leido ? Joystick->Botones : 0;
  if (leido) {
    LabelJoystickDetected->setText(Q(Idioma_3D.Texto(13)));
    const double ejes[3] = {x, y, z};
    // Maps a reading from -1..1 to the slider's 0..100: -1 gives 0, 0 gives 50 and 0.5 gives 75.
    for (int i = 0; i < 3; ++i) TrackBar[i]->setValue(int(std::trunc((ejes[i] + 1.0) * 50.0)));
  } else {
    LabelJoystickDetected->setText(Q(Idioma_3D.Texto(37)));
  }
  for (int i = 0; i < 3; ++i) {
    Etiqueta[i]->setVisible(leido);
    Combo[i]->setVisible(leido);
    TrackBar[i]->setVisible(leido);
  }
  for (int k = 0; k < 4; ++k) {
    // Without a reading num_botones is 0 and the four button rows hide; with two buttons, k = 0
    // and 1 show. Bit k of bits belongs to button k, so bits = 2 ticks the second box.
    const bool visible = num_botones > k;
    Etiqueta[k + 3]->setVisible(visible);
    Combo[k + 3]->setVisible(visible);
    CheckBox[k]->setVisible(visible);
    CheckBox[k]->setChecked((bits >> k) & 1);
  }
}
