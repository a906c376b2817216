/*
 * Lets the user choose normal, night or automatic night vision and set the brightness of the night
 * map. Carga sets the controls from config without triggering the handlers. After that each user
 * change is written to config straight away, and Avisa_Ventana, if set, is called so its owner can
 * react.
 */
#include "Unit_frame_opciones_vis_nocturna.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include "Config_gps.h"
#include "Idioma_gps.h"
#include "Unit_form_textos.h"

using ui_textos::Q;

// One callback shared by all instances of the page. It may be empty, and calling an empty
// std::function throws, so the handlers test it first.
std::function<void()> TFrame_Opciones_Vis_Nocturna::Avisa_Ventana;

void TFrame_Opciones_Vis_Nocturna::Registra() {
  Registra_Pagina_Opciones("TFrame_Opciones_Vis_Nocturna",
                           [](QWidget* owner, const TArgsPagina&) { return new TFrame_Opciones_Vis_Nocturna(owner); });
}

TFrame_Opciones_Vis_Nocturna::TFrame_Opciones_Vis_Nocturna(QWidget* owner) : QWidget(owner) {
  setObjectName("Frame_Opciones_Vis_Nocturna");
  setAutoFillBackground(true);
  QPalette p = palette();
  p.setColor(QPalette::Window, Qt::white);
  setPalette(p);
  auto* capa = new QVBoxLayout(this);
  RadioGroupModoNocturno = new QGroupBox(this);
  RadioGroupModoNocturno->setObjectName("RadioGroupModoNocturno");
  auto* capa_grupo = new QVBoxLayout(RadioGroupModoNocturno);
  Grupo = new QButtonGroup(this);
  for (int i = 0; i < 3; ++i) {
    Modos[i] = new QRadioButton(RadioGroupModoNocturno);
    Modos[i]->setObjectName(QString("ModoNocturno%1").arg(i));
    // The button id equals the mode number that Carga computes and RadioGroupModoNocturnoClick
    // switches on.
    Grupo->addButton(Modos[i], i);
    capa_grupo->addWidget(Modos[i]);
  }
  TrackBarBrillo = new QSlider(Qt::Horizontal, this);
  TrackBarBrillo->setObjectName("TrackBarBrillo");
  // The slider holds the brightness plus 128, so 0 to 255 stands for -128 to 127.
  TrackBarBrillo->setRange(0, 255);
  TrackBarBrillo->setSingleStep(8);
  TrackBarBrillo->setPageStep(64);
  capa->addWidget(RadioGroupModoNocturno);
  capa->addWidget(TrackBarBrillo);
  capa->addStretch(1);
  resize(328, 180);
  connect(Grupo, &QButtonGroup::idClicked, this, [this](int) { RadioGroupModoNocturnoClick(); });
  connect(TrackBarBrillo, &QSlider::valueChanged, this, [this](int) { TrackBarBrilloChange(); });
}

void TFrame_Opciones_Vis_Nocturna::Titulo(DString& titulo) { titulo.Asigna_Texto(Idioma_Menu.Texto(148)); }

void TFrame_Opciones_Vis_Nocturna::Carga() {
  if (!config) return;
  RadioGroupModoNocturno->setTitle(Q(Idioma_Menu.Texto(148)));
  const char* textos[3] = {"Allways Normal Vision", "Allways Night Vision", "Automatic Night Vision"};
  for (int i = 0; i < 3; ++i) Modos[i]->setText(textos[i]);
  // Two booleans encode three modes, and automatic wins: with both set the index is 2.
  const int indice = config->Vision_Nocturna_Auto.Valor() ? 2 : config->Vision_Nocturna.Valor() ? 1 : 0;
  // Loading writes nothing.
  const QSignalBlocker sin_aviso(TrackBarBrillo);
  // Checking a button from code does not emit idClicked, so only the slider needs its signals
  // blocked.
  Modos[indice]->setChecked(true);
  // A stored -28 puts the slider at 100. QSlider clamps values out of range, and the blocked
  // signals keep a clamped value from being written back.
  TrackBarBrillo->setValue(int(config->Brightness_Night_Map.Valor() + 128));
}

// Both booleans are written in each case, so a flag from the previous mode never lingers.
void TFrame_Opciones_Vis_Nocturna::RadioGroupModoNocturnoClick() {
  if (!config) return;
  switch (Grupo->checkedId()) {
    case 0:
      config->Vision_Nocturna.Set_Valor(false);
      config->Vision_Nocturna_Auto.Set_Valor(false);
      break;
    case 1:
      config->Vision_Nocturna.Set_Valor(true);
      config->Vision_Nocturna_Auto.Set_Valor(false);
      break;
    case 2:
      config->Vision_Nocturna.Set_Valor(false);
      config->Vision_Nocturna_Auto.Set_Valor(true);
      break;
    default: break;
  }
  if (Avisa_Ventana) Avisa_Ventana();
}

void TFrame_Opciones_Vis_Nocturna::TrackBarBrilloChange() {
  if (!config) return;
  const double valor = TrackBarBrillo->value() - 128;
  // An unchanged brightness is neither stored nor announced.
  if (valor == config->Brightness_Night_Map.Valor()) return;
  config->Brightness_Night_Map.Set_Valor(valor);
  if (Avisa_Ventana) Avisa_Ventana();
}
