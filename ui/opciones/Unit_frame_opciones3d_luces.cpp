/*
 * Shows the stored 3D lighting settings in radio buttons, sliders and a check box, and writes each
 * change back to config before calling Repinta(1). Horizontal() and Vertical() pick the pair of
 * angles in use, so sliders, labels and change handlers follow the same choice. Carga fills the
 * controls with Cargado false, and the slider handlers do nothing until it is true. Values set by
 * code must not reach those handlers, because the sliders hold whole steps and would write a
 * truncated value over the stored one.
 */
#include "Unit_frame_opciones3d_luces.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>

#include <cmath>

#include "Config_gps.h"
#include "Fichero_idioma.h"
#include "Idioma_gps.h"
#include "Unit_form_textos.h"

using ui_textos::Q;

namespace {

// The page step equals the tick spacing, so paging moves the slider by one mark: 30 degrees on the
// direction sliders, one step on the two light sliders.
QSlider* Barra(QWidget* padre, const char* nombre, Qt::Orientation o, int minimo, int maximo, int marcas) {
  auto* b = new QSlider(o, padre);
  b->setObjectName(nombre);
  b->setRange(minimo, maximo);
  b->setTickInterval(marcas);
  b->setTickPosition(QSlider::TicksBelow);
  b->setPageStep(marcas);
  return b;
}

// Returns a reference to the setting itself, so callers read and write through the same function.
// The pair is chosen anew at each call: once Usar_Sol_3D changes, the next call reaches the other
// angle. config must not be null by this point.
TfloatConfig& Horizontal() { return config->Usar_Sol_3D.Valor() ? config->Angulo_Horiz_Solar_3D : config->Angulo_Horiz_Luz_3D; }
TfloatConfig& Vertical() { return config->Usar_Sol_3D.Valor() ? config->Angulo_Vert_Solar_3D : config->Angulo_Vert_Luz_3D; }

}  // namespace

void TFrame_Opciones3D_Luces::Registra() {
  Registra_Pagina_Opciones("TFrame_Opciones3D_Luces", [](QWidget* owner, const TArgsPagina& a) {
    return new TFrame_Opciones3D_Luces(owner, Handle_Frame_3D(a.Frame_3D));
  });
}

TFrame_Opciones3D_Luces::TFrame_Opciones3D_Luces(QWidget* owner, plat::Handle frame_3d)
    : TPagina3D(owner, "Frame_Opciones3D_Luces", 331, 345) {
  Frame_3D = frame_3d;
  auto* capa = new QGridLayout(this);
  RadioButtonNoLuz = new QRadioButton(this);
  RadioButtonNoLuz->setObjectName("RadioButtonNoLuz");
  RadioButtonLuzSolar = new QRadioButton(this);
  RadioButtonLuzSolar->setObjectName("RadioButtonLuzSolar");
  TrackBarHorizontal = Barra(this, "TrackBarHorizontal", Qt::Horizontal, -90, 90, 30);
  LabelHorizontal = new QLabel(this);
  LabelHorizontal->setObjectName("LabelHorizontal");
  TrackBarVertical = Barra(this, "TrackBarVertical", Qt::Vertical, 0, 180, 30);
  // Position 0 at the top, as the angle 180 - position reads from top to bottom.
  TrackBarVertical->setInvertedAppearance(true);
  TrackBarVertical->setMinimumHeight(170);
  LabelVertical = new QLabel(this);
  LabelVertical->setObjectName("LabelVertical");
  LabelLuzAmbiente = new QLabel(this);
  LabelLuzAmbiente->setObjectName("LabelLuzAmbiente");
  TrackBarAmbient = Barra(this, "TrackBarAmbient", Qt::Horizontal, 0, 10, 1);
  LabelLuzTotal = new QLabel(this);
  LabelLuzTotal->setObjectName("LabelLuzTotal");
  TrackBarLuzMaxima = Barra(this, "TrackBarLuzMaxima", Qt::Horizontal, 0, 10, 1);
  CheckBoxShadeSuave = new QCheckBox(this);
  CheckBoxShadeSuave->setObjectName("CheckBoxShadeSuave");
  capa->addWidget(RadioButtonNoLuz, 0, 0);
  capa->addWidget(RadioButtonLuzSolar, 1, 0);
  capa->addWidget(TrackBarHorizontal, 2, 0);
  capa->addWidget(LabelHorizontal, 3, 0);
  capa->addWidget(LabelVertical, 4, 0);
  capa->addWidget(TrackBarVertical, 0, 1, 6, 1, Qt::AlignHCenter);
  capa->addWidget(LabelLuzAmbiente, 6, 0);
  capa->addWidget(TrackBarAmbient, 7, 0);
  capa->addWidget(LabelLuzTotal, 8, 0);
  capa->addWidget(TrackBarLuzMaxima, 9, 0);
  capa->addWidget(CheckBoxShadeSuave, 10, 0, 1, 2);
  capa->setRowStretch(11, 1);
  capa->setColumnStretch(0, 1);
  // clicked is not sent by setChecked, but valueChanged does follow setValue. That is why the
  // sliders need signal blockers and the Cargado test, and the buttons do not.
  connect(RadioButtonNoLuz, &QRadioButton::clicked, this, [this] { RadioButtonNoLuzClick(); });
  connect(RadioButtonLuzSolar, &QRadioButton::clicked, this, [this] { RadioButtonLuzSolarClick(); });
  connect(TrackBarHorizontal, &QSlider::valueChanged, this, [this] { TrackBarHorizontalChange(); });
  connect(TrackBarVertical, &QSlider::valueChanged, this, [this] { TrackBarVerticalChange(); });
  connect(TrackBarAmbient, &QSlider::valueChanged, this, [this] { TrackBarAmbientChange(); });
  connect(TrackBarLuzMaxima, &QSlider::valueChanged, this, [this] { TrackBarLuzMaximaChange(); });
  connect(CheckBoxShadeSuave, &QCheckBox::clicked, this, [this] { CheckBoxShadeSuaveClick(); });
}

void TFrame_Opciones3D_Luces::Titulo(DString& titulo) { titulo.Asigna_Texto(Idioma_Relieves.Texto(120)); }

void TFrame_Opciones3D_Luces::Pon_Barras_Direccion() {
  // Needed because RadioButtonLuzSolarClick calls this when Cargado is already true: unblocked, a
  // stored horizontal angle of 45.7 would be written back as 45.
  const QSignalBlocker a(TrackBarHorizontal), b(TrackBarVertical);
  TrackBarHorizontal->setValue(int(std::trunc(Horizontal().Valor())));
  // Position runs opposite to the angle: 45 degrees gives position 135, and TrackBarVerticalChange
  // turns 135 back into 45.
  TrackBarVertical->setValue(180 - int(std::trunc(Vertical().Valor())));
}

void TFrame_Opciones3D_Luces::Carga() {
  if (!config) return;
  Cargado = false;
  RadioButtonNoLuz->setText(Q(Idioma_Relieves.Texto(67)));
  RadioButtonLuzSolar->setText(Q(Idioma_Relieves.Texto(69)));
  if (config->luces_activadas.Valor())
    RadioButtonLuzSolar->setChecked(true);
  else
    RadioButtonNoLuz->setChecked(true);
  Pon_Barras_Direccion();
  Actualiza_Etiquetas();
  {
    const QSignalBlocker a(TrackBarAmbient), b(TrackBarLuzMaxima);
    // Ten steps cover 0.0 to 1.0 here, so 0.55 shows at step 5. The next slider covers 0.0 to 2.0,
    // so 1.5 becomes 7.5 and shows at step 7.
    TrackBarAmbient->setValue(int(std::trunc(config->Proporcion_Ambient_Luz3D.Valor() * 10.0)));
    TrackBarLuzMaxima->setValue(int(std::trunc(config->Proporcion_Luz_Maxima3D.Valor() * 5.0)));
  }
  LabelLuzAmbiente->setText(Q(Idioma_Relieves.Texto(70)));
  LabelLuzTotal->setText(Q(Idioma_Relieves.Texto(87)));
  CheckBoxShadeSuave->setText(Q(Idioma_Relieves.Texto(73)));
  CheckBoxShadeSuave->setChecked(config->Modo_Shade.Valor());
  Cargado = true;
}

void TFrame_Opciones3D_Luces::Actualiza_Etiquetas() {
  if (!config) return;
  // Prints the stored angle cut to whole degrees, not the slider position, so config must be
  // written before this is called.
  LabelHorizontal->setText(Q(Idioma_Relieves.Texto(74)) + QString::number(int(std::trunc(Horizontal().Valor()))));
  LabelVertical->setText(Q(Idioma_Relieves.Texto(75)) + QString::number(int(std::trunc(Vertical().Valor()))));
}

void TFrame_Opciones3D_Luces::RadioButtonNoLuzClick() {
  if (!config) return;
  // The angles and Usar_Sol_3D stay as they are, so the direction sliders keep editing the same
  // pair while lighting is off.
  config->luces_activadas.Set_Valor(false);
  Repinta(1);
}

void TFrame_Opciones3D_Luces::RadioButtonLuzSolarClick() {
  if (!config) return;
  // Must come before the sliders and labels are refreshed: both find their angles through this
  // flag and would otherwise show the previous pair.
  config->Usar_Sol_3D.Set_Valor(true);
  config->luces_activadas.Set_Valor(true);
  Pon_Barras_Direccion();
  Actualiza_Etiquetas();
  Repinta(1);
}

void TFrame_Opciones3D_Luces::TrackBarHorizontalChange() {
  if (!Cargado || !config) return;
  Horizontal().Set_Valor(TrackBarHorizontal->value());
  Actualiza_Etiquetas();
  Repinta(1);
}

void TFrame_Opciones3D_Luces::TrackBarVerticalChange() {
  if (!Cargado || !config) return;
  const double angulo = 180.0 - TrackBarVertical->value();
  // A slider position within 0.01 of the stored angle counts as no change, so nothing is written
  // or repainted.
  if (std::fabs(angulo - Vertical().Valor()) <= 0.01) return;
  Vertical().Set_Valor(angulo);
  Actualiza_Etiquetas();
  Repinta(1);
}

void TFrame_Opciones3D_Luces::TrackBarAmbientChange() {
  if (!Cargado || !config) return;
  // Reverses the scaling in Carga: step 3 stores 0.3.
  config->Proporcion_Ambient_Luz3D.Set_Valor(TrackBarAmbient->value() / 10.0);
  Repinta(1);
}

void TFrame_Opciones3D_Luces::TrackBarLuzMaximaChange() {
  if (!Cargado || !config) return;
  // Divides by 5, not 10: step 5 stores 1.0 and step 10 stores 2.0.
  config->Proporcion_Luz_Maxima3D.Set_Valor(TrackBarLuzMaxima->value() / 5.0);
  Repinta(1);
}

void TFrame_Opciones3D_Luces::CheckBoxShadeSuaveClick() {
  if (!config) return;
  config->Modo_Shade.Set_Valor(CheckBoxShadeSuave->isChecked());
  Repinta(1);
}
