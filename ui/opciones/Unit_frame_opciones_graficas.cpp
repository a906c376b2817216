/*
 * Edits how the graphs look and which fields they plot, with the graph itself serving as the
 * preview. A click runs a handler that writes one config value and then calls Redibuja, which
 * repaints the graph frame given to the constructor. Carga fills the controls from config without
 * setting off those handlers. Aplica writes six of the values once more; the rest, such as the
 * picture and the field lists, are stored by their handlers alone. Carga has to come before
 * Aplica, since an unfilled combo reports index -1 and that would be stored.
 */
#include "Unit_frame_opciones_graficas.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFont>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "Campos.h"
#include "Config_gps.h"
#include "Fichero_idioma.h"
#include "Idioma_gps.h"
#include "Opciones_util.h"
#include "Unit_form_seleccion_campos.h"
#include "Unit_form_textos.h"
#include "Unit_frame_boton_color.h"

using ui_textos::Q;

// The string is both input and output: the dialog opens at the path it holds, and it is replaced
// when a file is picked. Cancelling gives an empty result, which returns false and leaves the path
// as it was.
std::function<bool(QWidget*, QString&)> TFrame_Opciones_Graficas::Elige_Imagen = [](QWidget* padre, QString& f) {
  const QString elegido = QFileDialog::getOpenFileName(padre, QString(), f, "Bitmaps (*.bmp)");
  if (elegido.isEmpty()) return false;
  f = elegido;
  return true;
};

// Passes on the graph frame from the page arguments, which is what connects the page to the graph
// it repaints.
void TFrame_Opciones_Graficas::Registra() {
  Registra_Pagina_Opciones("TFrame_Opciones_Graficas", [](QWidget* owner, const TArgsPagina& a) {
    return new TFrame_Opciones_Graficas(owner, a.Graficas);
  });
}

TFrame_Opciones_Graficas::TFrame_Opciones_Graficas(QWidget* owner, TFrame_Graficas_2005* graficas)
    : QWidget(owner) {
  setObjectName("Frame_Opciones_Graficas");
  resize(476, 339);
  // The frame is captured as a plain pointer, so it must outlive the page. The repaint hook is
  // tested at each call and may therefore be set after the page is built. Without a frame Redibuja
  // stays empty, which is why the handlers test it before calling.
  if (graficas) Redibuja = [graficas] {
    if (Repinta_Frame_Graficas) Repinta_Frame_Graficas(graficas);
  };
  auto* capa = new QVBoxLayout(this);
  QWidget* p1 = opciones_util::Panel_Blanco(this);
  auto* g1 = new QGridLayout(p1);
  LabelOpcionesImagen = opciones_util::Etiqueta_Negrita(p1);
  Frame_Boton_Color_Grafica = new TFrame_Boton_Color(p1);
  Frame_Boton_Color_Grafica->setObjectName("Frame_Boton_Color_Grafica");
  CheckBoxGradient = new QCheckBox(p1);
  CheckBoxGradient->setObjectName("CheckBoxGradient");
  Frame_Boton_Color_Grafica2 = new TFrame_Boton_Color(p1);
  Frame_Boton_Color_Grafica2->setObjectName("Frame_Boton_Color_Grafica2");
  LabelIgnorarDia = new QLabel(p1);
  ComboBox_IgnoraDia = new QComboBox(p1);
  ComboBox_IgnoraDia->setObjectName("ComboBox_IgnoraDia");
  CheckBoxAltSuelo = new QCheckBox(p1);
  CheckBoxAltSuelo->setObjectName("CheckBoxAltSuelo");
  // This caption and that of CheckBoxImage are set here once; Carga takes the other button and box
  // captions from the language tables.
  ButtonImage = new QPushButton("Image", p1);
  ButtonImage->setObjectName("ButtonImage");
  CheckBoxImage = new QCheckBox("Backgorund image", p1);
  CheckBoxImage->setObjectName("CheckBoxImage");
  g1->addWidget(LabelOpcionesImagen, 0, 0, 1, 3);
  g1->addWidget(Frame_Boton_Color_Grafica, 1, 0);
  g1->addWidget(CheckBoxGradient, 1, 1);
  g1->addWidget(Frame_Boton_Color_Grafica2, 1, 2);
  g1->addWidget(LabelIgnorarDia, 2, 0, Qt::AlignRight);
  g1->addWidget(ComboBox_IgnoraDia, 2, 1, 1, 2);
  g1->addWidget(CheckBoxAltSuelo, 3, 0, 1, 3);
  g1->addWidget(ButtonImage, 4, 0);
  g1->addWidget(CheckBoxImage, 4, 1, 1, 2);
  capa->addWidget(p1);
  QWidget* p2 = opciones_util::Panel_Blanco(this);
  auto* g2 = new QGridLayout(p2);
  LabelOpcionesDatos = opciones_util::Etiqueta_Negrita(p2);
  LabelCampoX = new QLabel(p2);
  ComboBoxCampX = new QComboBox(p2);
  ComboBoxCampX->setObjectName("ComboBoxCampX");
  LabelCampoY = new QLabel(p2);
  ButtonCamposY = new QPushButton(p2);
  ButtonCamposY->setObjectName("ButtonCamposY");
  CheckBoxCamposExtra = new QCheckBox(p2);
  CheckBoxCamposExtra->setObjectName("CheckBoxCamposExtra");
  ButtonCamposExtra = new QPushButton(p2);
  ButtonCamposExtra->setObjectName("ButtonCamposExtra");
  CheckBoxLeyenda = new QCheckBox(p2);
  CheckBoxLeyenda->setObjectName("CheckBoxLeyenda");
  g2->addWidget(LabelOpcionesDatos, 0, 0, 1, 2);
  g2->addWidget(LabelCampoX, 1, 0, Qt::AlignRight);
  g2->addWidget(ComboBoxCampX, 1, 1);
  g2->addWidget(LabelCampoY, 2, 0, Qt::AlignRight);
  g2->addWidget(ButtonCamposY, 2, 1);
  g2->addWidget(CheckBoxCamposExtra, 3, 0);
  g2->addWidget(ButtonCamposExtra, 3, 1);
  g2->addWidget(CheckBoxLeyenda, 4, 0, 1, 2);
  capa->addWidget(p2);
  capa->addStretch(1);
  // The clicked and activated signals answer to the user and not to setChecked or setCurrentIndex.
  // Carga can therefore set the controls without writing config or redrawing; toggled or
  // currentIndexChanged would do both during the filling.
  connect(CheckBoxGradient, &QCheckBox::clicked, this, [this] { CheckBoxGradientClick(); });
  connect(ComboBox_IgnoraDia, &QComboBox::activated, this, [this] { ComboBox_IgnoraDiaChange(); });
  connect(CheckBoxAltSuelo, &QCheckBox::clicked, this, [this] { CheckBoxAltSueloClick(); });
  connect(ButtonImage, &QPushButton::clicked, this, [this] { ButtonImageClick(); });
  connect(CheckBoxImage, &QCheckBox::clicked, this, [this] { CheckBoxImageClick(); });
  connect(ComboBoxCampX, &QComboBox::activated, this, [this] { ComboBoxCampXChange(); });
  connect(CheckBoxCamposExtra, &QCheckBox::clicked, this, [this] { CheckBoxCamposExtraClick(); });
  connect(CheckBoxLeyenda, &QCheckBox::clicked, this, [this] { CheckBoxLeyendaClick(); });
  connect(ButtonCamposY, &QPushButton::clicked, this, [this] { ButtonCamposYClick(); });
  connect(ButtonCamposExtra, &QPushButton::clicked, this, [this] { ButtonCamposExtraClick(); });
}

void TFrame_Opciones_Graficas::Titulo(DString& titulo) { titulo.Asigna_Texto(Idioma_Vuelos.Texto(41)); }

// Can run again on the same page: the combos are cleared before they are filled, so their items do
// not double up.
void TFrame_Opciones_Graficas::Carga() {
  if (!config) return;
  LabelOpcionesImagen->setText(Q(Idioma_Opciones.Texto(132)));
  CheckBoxGradient->setText(Q(Idioma_Relieves.Texto(9)));
  LabelIgnorarDia->setText(Q(Idioma_Vuelos.Texto(284)));
  CheckBoxAltSuelo->setText(Q(Idioma_Vuelos.Texto(288)));
  LabelOpcionesDatos->setText(Q(Idioma_Opciones.Texto(133)));
  LabelCampoX->setText(Q(Idioma_Vuelos.Texto(78)));
  LabelCampoY->setText(Q(Idioma_Vuelos.Texto(257)));
  ButtonCamposY->setText(Q(Idioma_Vuelos.Texto(289)));
  CheckBoxCamposExtra->setText(Q(Idioma_Vuelos.Texto(286)));
  ButtonCamposExtra->setText(Q(Idioma_Vuelos.Texto(285)));
  CheckBoxLeyenda->setText(Q(Idioma_Vuelos.Texto(287)));
  ComboBox_IgnoraDia->clear();
  ComboBox_IgnoraDia->addItems({Q(Idioma_Vuelos.Texto(282)), Q(Idioma_Vuelos.Texto(283))});
  // The stored number is the position in the list, so the order of the two texts above is part of
  // what config means.
  ComboBox_IgnoraDia->setCurrentIndex(config->IgnorarDia.Valor());
  ComboBoxCampX->clear();
  ComboBoxCampX->addItems({Q(Idioma_Vuelos.Texto(79)), Q(Idioma_Vuelos.Texto(80))});
  // Any value other than 0 selects the second item, so an unexpected number still gives a valid
  // choice.
  ComboBoxCampX->setCurrentIndex(config->ParamX_Graficas.Valor() != 0 ? 1 : 0);
  ButtonCamposExtra->setEnabled(config->CamposExtra.Valor());
  CheckBoxCamposExtra->setChecked(config->CamposExtra.Valor());
  CheckBoxLeyenda->setChecked(config->Leyenda.Valor());
  CheckBoxGradient->setChecked(config->Gradient.Valor());
  CheckBoxAltSuelo->setChecked(config->Draw_LandAltitude_Graph.Valor());
  CheckBoxAltSuelo->show();
  // Config keeps colours as int and the button works with uint32_t; the cast here and the one back
  // to int in Aplica carry the same 32 bits.
  Frame_Boton_Color_Grafica->Inicializa(uint32_t(config->Background.Valor()), false, Idioma_Balizas.Texto(17), false);
  // Attached after Inicializa, so on the first load setting the colour cannot reach
  // Color_Cambiado. On a later load the handler is already there, but an unchanged colour is
  // dropped by that method's comparison.
  Frame_Boton_Color_Grafica->OnCambio = [this](TFrame_Boton_Color*) { Color_Cambiado(false); };
  Frame_Boton_Color_Grafica2->Inicializa(uint32_t(config->Background2.Valor()), false, "", false);
  Frame_Boton_Color_Grafica2->OnCambio = [this](TFrame_Boton_Color*) { Color_Cambiado(true); };
  // Without a gradient the second colour has no use and its button is hidden. It keeps its colour,
  // and Aplica stores it even so.
  Frame_Boton_Color_Grafica2->setVisible(config->Gradient.Valor());
  ButtonImage->show();
  CheckBoxImage->show();
  CheckBoxImage->setChecked(config->ActivaBackImage.Valor());
}

// Does not redraw, as the handlers did that when each value changed. The ground altitude, the X
// field, the picture with its switch and the two field lists are absent here because their
// handlers have already stored them.
void TFrame_Opciones_Graficas::Aplica() {
  if (!config) return;
  config->Background.Set_Valor(int(Frame_Boton_Color_Grafica->Color()));
  config->Background2.Set_Valor(int(Frame_Boton_Color_Grafica2->Color()));
  config->IgnorarDia.Set_Valor(ComboBox_IgnoraDia->currentIndex());
  config->CamposExtra.Set_Valor(CheckBoxCamposExtra->isChecked());
  config->Leyenda.Set_Valor(CheckBoxLeyenda->isChecked());
  config->Gradient.Set_Valor(CheckBoxGradient->isChecked());
}

void TFrame_Opciones_Graficas::Color_Cambiado(bool segundo) {
  if (!config) return;
  // Must stay a reference: with a copy, Set_Valor would change a local object and config would
  // keep the old colour.
  auto& variable = segundo ? config->Background2 : config->Background;
  const int color = int((segundo ? Frame_Boton_Color_Grafica2 : Frame_Boton_Color_Grafica)->Color());
  // Picking the colour already stored ends here and spares a full redraw.
  if (color == variable.Valor()) return;
  variable.Set_Valor(color);
  if (Redibuja) Redibuja();
}

void TFrame_Opciones_Graficas::CheckBoxGradientClick() {
  if (!config) return;
  config->Gradient.Set_Valor(CheckBoxGradient->isChecked());
  // Keeps the second button in step with the box, by the same rule Carga applies at loading.
  Frame_Boton_Color_Grafica2->setVisible(CheckBoxGradient->isChecked());
  if (Redibuja) Redibuja();
}

void TFrame_Opciones_Graficas::ComboBox_IgnoraDiaChange() {
  if (!config) return;
  config->IgnorarDia.Set_Valor(ComboBox_IgnoraDia->currentIndex());
  if (Redibuja) Redibuja();
}

void TFrame_Opciones_Graficas::CheckBoxAltSueloClick() {
  if (!config) return;
  config->Draw_LandAltitude_Graph.Set_Valor(CheckBoxAltSuelo->isChecked());
  if (Redibuja) Redibuja();
}

void TFrame_Opciones_Graficas::ButtonImageClick() {
  if (!config) return;
  QString fichero = Q(config->BackImage.Copia().Texto());
  // A cancelled dialog, or an empty hook, keeps the stored path and skips the redraw. Choosing a
  // file does not tick CheckBoxImage; showing the picture is a separate setting.
  if (!Elige_Imagen || !Elige_Imagen(this, fichero)) return;
  config->BackImage.Set_Valor(fichero.toUtf8().constData());
  if (Redibuja) Redibuja();
}

void TFrame_Opciones_Graficas::CheckBoxImageClick() {
  if (!config) return;
  // The value ends up equal to the box: a ticked box goes through false to true, an unticked one
  // stops at false.
  config->ActivaBackImage.Set_Valor(false);
  if (CheckBoxImage->isChecked()) config->ActivaBackImage.Set_Valor(true);
  if (Redibuja) Redibuja();
}

void TFrame_Opciones_Graficas::ComboBoxCampXChange() {
  if (!config) return;
  // Stores strictly 0 or 1, the two cases that Carga tells apart.
  config->ParamX_Graficas.Set_Valor(ComboBoxCampX->currentIndex() == 0 ? 0 : 1);
  if (Redibuja) Redibuja();
}

void TFrame_Opciones_Graficas::CheckBoxCamposExtraClick() {
  if (!config) return;
  config->CamposExtra.Set_Valor(CheckBoxCamposExtra->isChecked());
  // The field button follows the box, so the extra fields can be edited just while they are
  // switched on. Their list stays in config when the box is cleared.
  ButtonCamposExtra->setEnabled(CheckBoxCamposExtra->isChecked());
  if (Redibuja) Redibuja();
}

void TFrame_Opciones_Graficas::CheckBoxLeyendaClick() {
  if (!config) return;
  config->Leyenda.Set_Valor(CheckBoxLeyenda->isChecked());
  if (Redibuja) Redibuja();
}

// Serves both field lists, taking the config entry by reference so that the result goes back into
// the entry it came from. The stored text is parsed into elegidos, the chooser edits that list in
// place, and the list is turned into text again. If the chooser is refused, neither config nor the
// graph changes.
void TFrame_Opciones_Graficas::Elige_Campos(TstringConfig& clave) {
  TCampos disponibles, elegidos;
  // The fields on offer are those of the status bar, for the Y axis and the legend alike.
  Lista_Campos_Barra_Estado(disponibles);
  elegidos.Lee_Texto(clave.Copia().Texto());
  if (!Crea_Form_Seleccion_Campos()->Selecciona(elegidos, disponibles, true)) return;
  DString texto;
  elegidos.Escribe_Texto(texto);
  clave.Set_Valor(texto.Texto());
  if (Redibuja) Redibuja();
}

void TFrame_Opciones_Graficas::ButtonCamposYClick() {
  // The null test must come first, because forming the reference to the entry already needs
  // config.
  if (config) Elige_Campos(config->Graficas);
}

void TFrame_Opciones_Graficas::ButtonCamposExtraClick() {
  if (config) Elige_Campos(config->GraficaLeyenda);
}
