/*
 * Holds two options pages, one for language and units and one for route navigation. They meet in
 * the ring unit: the first page changes it at once through the units table, and the second shows
 * its arrival radius in that unit and converts it back on apply. The language combo just raises a
 * flag for the caller when used, and the switch itself waits for Aplica. On the navigation page
 * the route method is stored on its click, while radius and sound file wait for Aplica. Both
 * constructors make the widgets, and Carga gives them texts and values.
 */
#include "Unit_frame_opciones_internacional.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <string>

#include "Config_gps.h"
#include "Dialogo_fichero.h"
#include "Fichero_idioma.h"
#include "Idioma_gps.h"
#include "Nom_fitx.h"
#include "Opciones_util.h"
#include "Unidades.h"
#include "Unit_form_textos.h"
#include "Unit_frame_controles.h"
#include "Version_programa.h"

using ui_textos::Q;

// ---------------------------------------------------------------------------------------
// International

void TFrame_Opciones_Internacional::Registra() {
  // The byte from the page arguments is handed on as a pointer, so the page can report back to
  // whoever opened it.
  Registra_Pagina_Opciones("TFrame_Opciones_Internacional", [](QWidget* owner, const TArgsPagina& a) {
    return new TFrame_Opciones_Internacional(owner, a.Cambio_Barras);
  });
}

// The byte behind cambio_barras belongs to the caller and has to outlive the page. It may be null,
// in which case nothing is reported.
TFrame_Opciones_Internacional::TFrame_Opciones_Internacional(QWidget* owner, uint8_t* cambio_barras)
    : QWidget(owner), cambio_barras_(cambio_barras) {
  setObjectName("Frame_Opciones_Internacional");
  opciones_util::Fondo_Blanco(this);
  resize(374, 295);
  auto* capa = new QGridLayout(this);
  // Eleven rows within the dialog's page area.
  capa->setContentsMargins(8, 6, 8, 6);
  capa->setVerticalSpacing(2);
  LabelIdioma = new QLabel(this);
  ComboBoxIdiomas = new QComboBox(this);
  ComboBoxIdiomas->setObjectName("ComboBoxIdiomas");
  ComboBoxIdiomas->setMaxVisibleItems(20);
  capa->addWidget(LabelIdioma, 0, 0, Qt::AlignRight);
  capa->addWidget(ComboBoxIdiomas, 0, 1);
  // In the order of the form; the kind of the units table for each.
  const struct {
    const char* nombre;
    // Address of the named member for this row. The loop writes the new combo through it, so for
    // example ComboBoxDistancia and Combos[0] are the same widget.
    QComboBox** campo;
    int tipo;
  } filas[Num_Unidades] = {
      {"ComboBoxDistancia", &ComboBoxDistancia, 1},   {"ComboBoxVelocidad", &ComboBoxVelocidad, 3},
      {"ComboBoxAlturas", &ComboBoxAlturas, 2},       {"ComboBoxAnillo", &ComboBoxAnillo, 8},
      {"ComboBoxVario", &ComboBoxVario, 4},           {"ComboBoxTemperatura", &ComboBoxTemperatura, 5},
      {"ComboBoxAcel", &ComboBoxAcel, 7},             {"ComboBoxAreas", &ComboBoxAreas, 17},
      {"ComboBoxEnergia", &ComboBoxEnergia, 23},      {"ComboBoxEscalas", &ComboBoxEscalas, 13},
  };
  // Table row i goes into grid row i + 1, because row 0 holds the language. The energy units, at i
  // = 8, therefore stand in grid row 9.
  for (int i = 0; i < Num_Unidades; ++i) {
    Labels[i] = new QLabel(this);
    Combos[i] = new QComboBox(this);
    Combos[i]->setObjectName(filas[i].nombre);
    *filas[i].campo = Combos[i];
    // Copied to a member because the table is local to the constructor, while Carga and
    // Unidad_Cambiada need the kind later.
    Tipos[i] = filas[i].tipo;
    capa->addWidget(Labels[i], i + 1, 0, Qt::AlignRight);
    capa->addWidget(Combos[i], i + 1, 1);
    // The row is captured by value; a reference would point to a loop variable that is gone when
    // the signal arrives.
    connect(Combos[i], &QComboBox::activated, this, [this, i](int) { Unidad_Cambiada(i); });
  }
  // Follows the position of ComboBoxEnergia in the table above. If rows are moved, this 8 must
  // move too, or Carga hides the wrong label.
  LabelEnergia = Labels[8];
  capa->setColumnStretch(2, 1);
  capa->setRowStretch(Num_Unidades + 1, 1);
  connect(ComboBoxIdiomas, &QComboBox::activated, this, [this](int) { ComboBoxIdiomasChange(); });
}

void TFrame_Opciones_Internacional::Titulo(DString& titulo) { titulo.Asigna_Texto(Idioma_Opciones.Texto(14)); }

void TFrame_Opciones_Internacional::Ayuda() { Muestra_Ayuda_Contexto(0, 217); }

void TFrame_Opciones_Internacional::Carga() {
  if (!config) return;
  ComboBoxIdiomas->clear();
  // An item's position is the language number, so a language without a name still gets an empty
  // item; leaving it out would shift the ones after it.
  for (int i = 0; i < Idioma_Def_GPS.Num_Idiomas(); ++i) {
    std::string nombre = Idioma_Def_GPS.Nombre_Idioma(i) ? Idioma_Def_GPS.Nombre_Idioma(i) : "";
    // Keeps what stands before the bar, or the whole name if there is none, since find then gives
    // npos. The first ampersand is removed next: "&English|x" becomes "&English" and then
    // "English".
    nombre = nombre.substr(0, nombre.find('|'));
    if (const size_t amp = nombre.find('&'); amp != std::string::npos) nombre.erase(amp, 1);
    ComboBoxIdiomas->addItem(QString::fromStdString(nombre));
  }
  ComboBoxIdiomas->setCurrentIndex(config->num_idioma.Valor());
  LabelIdioma->setText(Q(Idioma_Opciones.Texto(3)));
  // In the order of the constructor's table, by position alone: a row added or moved there needs
  // the same change here.
  const char* captions[Num_Unidades] = {
      Idioma_Opciones.Texto(9),  Idioma_Opciones.Texto(46), Idioma_Opciones.Texto(45),  Idioma_Opciones.Texto(62),
      Idioma_Opciones.Texto(47), Idioma_Opciones.Texto(48), Idioma_Opciones.Texto(95),  Idioma_Opciones.Texto(102),
      Idioma_Opciones.Texto(127), Idioma_DorodEDE.Texto(221)};
  for (int i = 0; i < Num_Unidades; ++i) {
    Labels[i]->setText(Q(captions[i]));
    TComboQt combo(Combos[i]);
    Unidades.Llena_Combo(combo, Tipos[i]);
  }
  // The energy row belongs to the outdoor edition.
  const bool energia = config->TipoPrograma.Valor() == 1;
  // Hides the label and the combo together. The row is still filled above, so its combo is ready
  // whatever the edition.
  LabelEnergia->setVisible(energia);
  ComboBoxEnergia->setVisible(energia);
}

void TFrame_Opciones_Internacional::Aplica() {
  if (!config) return;
  const int idioma = ComboBoxIdiomas->currentIndex();
  // The index is -1 when no language is listed. Choosing the current language again also stops
  // here, so the texts are not switched needlessly. The units need no step here, as
  // Unidad_Cambiada has already passed them on.
  if (idioma < 0 || idioma == config->num_idioma.Valor()) return;
  config->num_idioma.Set_Valor(idioma);
  Idioma_Def_GPS.Cambia_Idioma(idioma);
}

void TFrame_Opciones_Internacional::ComboBoxIdiomasChange() {
  // Raised whenever the user picks an item, even the one already selected, and not lowered again
  // by this page.
  if (cambio_barras_) *cambio_barras_ = 1;
}

void TFrame_Opciones_Internacional::Unidad_Cambiada(int fila) {
  // Rows run from 0 to 9; anything else would read past Combos and Tipos.
  if (fila < 0 || fila >= Num_Unidades) return;
  Unidades.Lee_Combo(TComboQt(Combos[fila]), Tipos[fila], true);
}

// ---------------------------------------------------------------------------------------
// Navigation

namespace {

// The same kind of unit as the ComboBoxAnillo row of the international page, so both pages speak
// of one setting.
constexpr int Tipo_Anillo = 8;

// The path goes in as the starting point and is replaced on success; a cancelled dialog returns
// false and leaves it alone.
bool Dialogo_Sonido(QWidget*, const char* titulo, DString& fichero) {
  TStringNomFitx nombre(fichero.Texto());
  if (!Dialogo_Fichero(47, nombre, DIALOGO_ABRIR, titulo)) return false;
  fichero = nombre.Texto();
  return true;
}

}  // namespace

std::function<bool(QWidget*, const char*, DString&)> TFrame_Opciones_Navegacion::Pide_Sonido = Dialogo_Sonido;

void TFrame_Opciones_Navegacion::Registra() {
  Registra_Pagina_Opciones("TFrame_Opciones_Navegacion",
                           [](QWidget* owner, const TArgsPagina&) { return new TFrame_Opciones_Navegacion(owner); });
}

TFrame_Opciones_Navegacion::TFrame_Opciones_Navegacion(QWidget* owner) : QWidget(owner) {
  setObjectName("Frame_Opciones_Navegacion");
  opciones_util::Fondo_Blanco(this);
  resize(503, 209);
  auto* capa = new QVBoxLayout(this);
  RadioGroupRutas = new QGroupBox(this);
  RadioGroupRutas->setObjectName("RadioGroupRutas");
  auto* radios = new QVBoxLayout(RadioGroupRutas);
  Grupo = new QButtonGroup(this);
  for (int i = 0; i < 3; ++i) {
    Metodos[i] = new QRadioButton(RadioGroupRutas);
    Metodos[i]->setObjectName(QString("MetodoRutas%1").arg(i));
    // The button's id is the very number stored in config, 0 to 2, so the order of the buttons is
    // fixed by the meaning of the setting.
    Grupo->addButton(Metodos[i], i);
    radios->addWidget(Metodos[i]);
  }
  capa->addWidget(RadioGroupRutas);
  auto* rejilla = new QGridLayout;
  LabelRadioEntradaBaliza = new QLabel(this);
  EditRadioEntradaBaliza = new QLineEdit(this);
  EditRadioEntradaBaliza->setObjectName("EditRadioEntradaBaliza");
  EditRadioEntradaBaliza->setMaximumWidth(80);
  LabelM = new QLabel(this);
  LabelNomSonido = new QLabel(this);
  EditNomSonido = new QLineEdit(this);
  EditNomSonido->setObjectName("EditNomSonido");
  ButtonExplorar = new QPushButton("...", this);
  ButtonExplorar->setObjectName("ButtonExplorar");
  ButtonExplorar->setFixedWidth(25);
  rejilla->addWidget(LabelRadioEntradaBaliza, 0, 0, Qt::AlignRight);
  rejilla->addWidget(EditRadioEntradaBaliza, 0, 1);
  rejilla->addWidget(LabelM, 0, 2);
  rejilla->addWidget(LabelNomSonido, 1, 0, Qt::AlignRight);
  rejilla->addWidget(EditNomSonido, 1, 1, 1, 2);
  rejilla->addWidget(ButtonExplorar, 1, 3);
  rejilla->setColumnStretch(2, 1);
  capa->addLayout(rejilla);
  capa->addStretch(1);
  connect(Grupo, &QButtonGroup::idClicked, this, [this](int) { RadioGroupRutasClick(); });
  connect(ButtonExplorar, &QPushButton::clicked, this, [this] { ButtonExplorarClick(); });
}

void TFrame_Opciones_Navegacion::Titulo(DString& titulo) { titulo.Asigna_Texto(Idioma_MovingMap.Texto(43)); }

void TFrame_Opciones_Navegacion::Carga() {
  if (!config) return;
  RadioGroupRutas->setTitle(Q(Idioma_MovingMap.Texto(47)));
  for (int i = 0; i < 3; ++i) Metodos[i]->setText(Q(Idioma_MovingMap.Texto(48 + i)));
  const int metodo = config->Algoritmo_Rutas.Valor();
  // An exclusive group does not let its checked button be cleared. Switching that off for the loop
  // lets a stored value outside 0 to 2 leave the three unchecked, rather than keeping an earlier
  // mark.
  Grupo->setExclusive(false);
  for (int i = 0; i < 3; ++i) Metodos[i]->setChecked(i == metodo);
  Grupo->setExclusive(true);
  LabelRadioEntradaBaliza->setText(Q(Idioma_MovingMap.Texto(51)));
  LabelNomSonido->setText(Q(Idioma_MovingMap.Texto(40)));
  // Remembers the unit the number is shown in. If the user changes the ring unit on the other page
  // before applying, a shown 500 is still read by Aplica as 500 of this earlier unit.
  unidad_ = Unidades.Unidad_Usuario(Tipo_Anillo);
  const double radio = Unidades.A_Unidad_Usuario(config->Radio_Default_Balizas_Ruta.Valor(), Tipo_Anillo);
  EditRadioEntradaBaliza->setText(QString::number(radio, 'f', Unidades.Decimales_Usuario(Tipo_Anillo)));
  LabelM->setText(Q(Unidades.Nombre_Unidad_Usuario(Tipo_Anillo)));
  EditNomSonido->setText(Q(config->Nombre_Fitx_Alarma.Copia().Texto()));
}

// Does not touch the route method, which RadioGroupRutasClick has already written.
void TFrame_Opciones_Navegacion::Aplica() {
  if (!config) return;
  config->Nombre_Fitx_Alarma.Set_Valor(EditNomSonido->text().toUtf8().constData());
  const double valor = DString(EditRadioEntradaBaliza->text().toUtf8().constData()).Real(false);
  // A negative radius would turn the arrival test around.
  config->Radio_Default_Balizas_Ruta.Set_Valor(
      std::max(0.0, Unidades.De_Unidad_Usuario(valor, Tipo_Anillo, unidad_)));
}

void TFrame_Opciones_Navegacion::RadioGroupRutasClick() {
  // The id is -1 while no button is checked, and that must not reach config.
  if (config && Grupo->checkedId() >= 0) config->Algoritmo_Rutas.Set_Valor(Grupo->checkedId());
}

// Changes the text of the edit and no more; config gets the file name in Aplica, exactly as if it
// had been typed.
void TFrame_Opciones_Navegacion::ButtonExplorarClick() {
  DString fichero(EditNomSonido->text().toUtf8().constData());
  if (Pide_Sonido && Pide_Sonido(this, LabelNomSonido->text().toUtf8().constData(), fichero))
    EditNomSonido->setText(Q(fichero.Texto()));
}
