/*
 * Shows the waypoint settings in one widget and ties each control to a variable of config. Carga
 * copies the variables into the controls with cargando_ raised, so that the signals this causes
 * are not taken for choices of the user. After that the font, colour, symbol set and check box
 * handlers each store their own variable, while the radio buttons wait for Aplica. Without a
 * config the page neither loads nor stores anything.
 */
#include "Unit_frame_opciones_waypoints.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Config_gps.h"
#include "Conjuntos_simbolos.h"
#include "Fichero_idioma.h"
#include "Idioma_gps.h"
#include "Nom_fitx.h"
#include "Unit_form_fuente.h"
#include "Unit_form_textos.h"
#include "Unit_frame_boton_color.h"
#include "Version_programa.h"

using ui_textos::Q;

namespace {

// The font is converted to Qt's form to open the dialog on it and converted back only on OK, so a
// cancelled dialog leaves fuente as it came.
bool Dialogo_Fuente(QWidget* padre, LOGFONT& fuente) {
  bool ok = false;
  const QFont elegida = QFontDialog::getFont(&ok, Fuente_Qt(fuente), padre);
  if (ok) Fuente_Windows(elegida, fuente);
  return ok;
}

}  // namespace

std::function<bool(QWidget*, LOGFONT&)> TFrame_Opciones_Waypoints::Pide_Fuente = Dialogo_Fuente;

void TFrame_Opciones_Waypoints::Registra() {
  Registra_Pagina_Opciones("TFrame_Opciones_Waypoints",
                           [](QWidget* owner, const TArgsPagina&) { return new TFrame_Opciones_Waypoints(owner); });
}

TFrame_Opciones_Waypoints::TFrame_Opciones_Waypoints(QWidget* owner) : QWidget(owner) {
  setObjectName("Frame_Opciones_Waypoints");
  // A child widget paints no background of its own unless this is set; without it the white of the
  // palette would not show.
  setAutoFillBackground(true);
  QPalette p = palette();
  p.setColor(QPalette::Window, Qt::white);
  setPalette(p);
  auto* capa = new QVBoxLayout(this);
  auto* fila = new QHBoxLayout;
  BotFuentes = new QPushButton(this);
  BotFuentes->setObjectName("BotFuentes");
  fila->addWidget(BotFuentes);
  BotonColor = new TFrame_Boton_Color(this);
  BotonColor->setObjectName("BotonColor");
  // The button alone, without label nor transparency box.
  BotonColor->setFixedSize(44, 30);
  fila->addWidget(BotonColor);
  fila->addStretch(1);
  capa->addLayout(fila);
  auto* fila_conjunto = new QHBoxLayout;
  LabelConjuntoBalizas = new QLabel(this);
  ComboBoxConjuntoBalizas = new QComboBox(this);
  ComboBoxConjuntoBalizas->setObjectName("ComboBoxConjuntoBalizas");
  fila_conjunto->addWidget(LabelConjuntoBalizas);
  fila_conjunto->addWidget(ComboBoxConjuntoBalizas, 1);
  capa->addLayout(fila_conjunto);
  RadioGroupSendingNames = new QGroupBox(this);
  auto* radios = new QVBoxLayout(RadioGroupSendingNames);
  // r is a reference to the array slot, so the loop fills RadioModo itself. The shared parent is
  // what makes the three buttons exclude one another.
  for (QRadioButton*& r : RadioModo) {
    r = new QRadioButton(RadioGroupSendingNames);
    radios->addWidget(r);
  }
  capa->addWidget(RadioGroupSendingNames);
  CheckBoxMultipleWaypointFiles = new QCheckBox(this);
  CheckBoxMultipleWaypointFiles->setObjectName("CheckBoxMultipleWaypointFiles");
  capa->addWidget(CheckBoxMultipleWaypointFiles);
  capa->addStretch(1);
  resize(426, 245);

  connect(BotFuentes, &QPushButton::clicked, this, [this] { BotFuentesClick(); });
  // Any change by the user (mouse, keys, typing a letter); not the page's own load.
  connect(ComboBoxConjuntoBalizas, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] {
    if (!cargando_) ComboBoxConjuntoBalizasChange();
  });
  // clicked comes only from the user; the setChecked of Carga does not raise it, so no test of
  // cargando_ is needed here.
  connect(CheckBoxMultipleWaypointFiles, &QCheckBox::clicked, this, [this] { CheckBoxMultipleWaypointFilesClick(); });
  BotonColor->OnCambio = [this](TFrame_Boton_Color*) { Color_Cambiado(); };
}

void TFrame_Opciones_Waypoints::Titulo(DString& titulo) {
  titulo.Asigna_Texto(Idioma_Menu.Texto(17));
  titulo.Quita_Ampersand();
}

void TFrame_Opciones_Waypoints::Ayuda() { Muestra_Ayuda_Contexto(0, 710); }

void TFrame_Opciones_Waypoints::Carga() {
  if (!config) return;
  // Filling an empty combo box makes its first entry current and raises currentIndexChanged;
  // unguarded, that would store set 0 over the one in use before it is read below.
  cargando_ = true;
  BotFuentes->setText(Q(Idioma_Opciones.Texto(7)));
  LabelConjuntoBalizas->setText(Q(Idioma_Opciones.Texto(75)));
  // Emptied first so that a second load does not list the sets twice.
  ComboBoxConjuntoBalizas->clear();
  for (int i = 0; i < simbolos::Num_Conjuntos; ++i) ComboBoxConjuntoBalizas->addItem(Q(simbolos::Nombre_Conjunto(i)));
  const DString sets = config->IconosBalizas_Tot_2.Copia();
  const DString en_uso = config->IconosBalizas_Combo_2.Copia();
  ComboBoxConjuntoBalizas->setCurrentIndex(simbolos::Conjunto_En_Uso(sets.Texto(), en_uso.Texto()));
  RadioGroupSendingNames->setTitle(Q(Idioma_Balizas.Texto(32)));
  RadioModo[0]->setText(Q(Idioma_Balizas.Texto(29)));
  RadioModo[1]->setText(Q(Idioma_Balizas.Texto(30)));
  RadioModo[2]->setText(Q(Idioma_Balizas.Texto(31)));
  Pon_Modo_Envio(config->Mode_Sending_Names.Valor());
  CheckBoxMultipleWaypointFiles->setText(Q(Idioma_Balizas.Texto(41)));
  CheckBoxMultipleWaypointFiles->setChecked(config->Multiples_WaypointFiles.Valor());
  BotonColor->Inicializa(uint32_t(config->Color_Balizas.Valor()), false, nullptr, false);
  cargando_ = false;
}

void TFrame_Opciones_Waypoints::Aplica() {
  if (config) config->Mode_Sending_Names.Set_Valor(Modo_Envio());
}

// Gives 0 to 2 by the button's place in RadioModo; Aplica stores the result as it is, -1 included.
int TFrame_Opciones_Waypoints::Modo_Envio() const {
  for (int i = 0; i < 3; ++i)
    if (RadioModo[i]->isChecked()) return i;
  return -1;
}

void TFrame_Opciones_Waypoints::Pon_Modo_Envio(int modo) {
  // With no item checked (a stored value out of range) every button is cleared.
  for (QRadioButton* r : RadioModo) r->setAutoExclusive(false);
  // An exclusive button that is checked refuses to be unchecked by code, hence the switch off and
  // on around this loop. Mode 1 leaves only the second button checked; mode 7 matches none and
  // clears all three.
  for (int i = 0; i < 3; ++i) RadioModo[i]->setChecked(i == modo);
  for (QRadioButton* r : RadioModo) r->setAutoExclusive(true);
}

void TFrame_Opciones_Waypoints::BotFuentesClick() {
  if (!config) return;
  LOGFONT fuente;
  config->Fuente_Balizas.Get_Fuente(fuente);
  // The dialog works on a local copy; an empty Pide_Fuente counts as a cancel, and the stored font
  // stays.
  if (!Pide_Fuente || !Pide_Fuente(this, fuente)) return;
  config->Fuente_Balizas.Set_Fuente(fuente);
}

void TFrame_Opciones_Waypoints::Color_Cambiado() {
  if (config && !cargando_) config->Color_Balizas.Set_Valor(int(BotonColor->Color()));
}

void TFrame_Opciones_Waypoints::ComboBoxConjuntoBalizasChange() {
  const int i = ComboBoxConjuntoBalizas->currentIndex();
  if (!config || i < 0 || i >= simbolos::Num_Conjuntos) return;
  DString sets = config->IconosBalizas_Tot_2.Copia();
  // With no symbols folder stored, the one under the program's directory is stored first, so that
  // the path built below and the saved folder agree.
  if (sets.Es_Vacia()) {
    sets.Asigna_Texto((Directorio_Programa().Texto() + std::string("/symbols/")).c_str());
    config->IconosBalizas_Tot_2.Set_Valor(sets.Texto());
  }
  config->IconosBalizas_Combo_2.Set_Valor(simbolos::Ruta_Conjunto(sets.Texto(), i).Texto());
}

void TFrame_Opciones_Waypoints::CheckBoxMultipleWaypointFilesClick() {
  if (config) config->Multiples_WaypointFiles.Set_Valor(CheckBoxMultipleWaypointFiles->isChecked());
}
