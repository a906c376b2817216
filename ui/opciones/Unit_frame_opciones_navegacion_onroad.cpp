/*
 * Moves the road-routing choices between the configuration and the widgets: one radio pair for
 * what is minimised, and five boxes packed into a single bit mask. Carga unpacks the mask and
 * Parametros packs it again, both through the table Bits_Cajas, so the two directions share one
 * mapping. The constructor captions only the boxes; the radio texts come from Carga, which has to
 * run first. The configuration changes only in Aplica.
 */
#include "Unit_frame_opciones_navegacion_onroad.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

#include "Config_gps.h"
#include "Idioma_gps.h"
#include "Opciones_util.h"
#include "Unit_form_textos.h"

using ui_textos::Q;

namespace {

// Each box and the bit of [Rutas] Params_Shortest_Route it stands for.
struct TBitCaja {
  QCheckBox* TFrame_Opciones_Navegacion_OnRoad::*caja;
  int bit;
};
// The bit numbers are the stored format, so renumbering one changes what an existing value means.
// The order on screen is set apart from this, in the constructor.
constexpr TBitCaja Bits_Cajas[] = {
    {&TFrame_Opciones_Navegacion_OnRoad::CheckBoxPeajes, 0},
    {&TFrame_Opciones_Navegacion_OnRoad::CheckBoxAutopistas, 1},
    {&TFrame_Opciones_Navegacion_OnRoad::CheckBoxFerrys, 2},
    {&TFrame_Opciones_Navegacion_OnRoad::CheckBoxWalking, 3},
    {&TFrame_Opciones_Navegacion_OnRoad::CheckBoxUnpaved, 4},
};

}  // namespace

void TFrame_Opciones_Navegacion_OnRoad::Registra() {
  Registra_Pagina_Opciones("TFrame_Opciones_Navegacion_OnRoad", [](QWidget* owner, const TArgsPagina&) {
    return new TFrame_Opciones_Navegacion_OnRoad(owner);
  });
}

TFrame_Opciones_Navegacion_OnRoad::TFrame_Opciones_Navegacion_OnRoad(QWidget* owner) : QWidget(owner) {
  setObjectName("Frame_Opciones_Navegacion_OnRoad");
  opciones_util::Fondo_Blanco(this);
  resize(443, 277);
  auto* capa = new QVBoxLayout(this);
  RadioGroupAlgoritmType = new QGroupBox(this);
  RadioGroupAlgoritmType->setObjectName("RadioGroupAlgoritmType");
  auto* radios = new QVBoxLayout(RadioGroupAlgoritmType);
  GrupoAlgoritmo = new QButtonGroup(this);
  for (int i = 0; i < 2; ++i) {
    Algoritmos[i] = new QRadioButton(RadioGroupAlgoritmType);
    Algoritmos[i]->setObjectName(QString("RadioGroupAlgoritmType%1").arg(i));
    // The id given here is the value stored in Algorithm_Shortest_Route: 0 for distance, 1 for
    // time.
    GrupoAlgoritmo->addButton(Algoritmos[i], i);
    radios->addWidget(Algoritmos[i]);
  }
  capa->addWidget(RadioGroupAlgoritmType);
  // The form's order from the top; their captions are the form's.
  const struct {
    QCheckBox** caja;
    const char* nombre;
    int texto;
  } cajas[] = {
      {&CheckBoxPeajes, "CheckBoxPeajes", 37},       {&CheckBoxAutopistas, "CheckBoxAutopistas", 38},
      {&CheckBoxFerrys, "CheckBoxFerrys", 39},       {&CheckBoxUnpaved, "CheckBoxUnpaved", 40},
      {&CheckBoxWalking, "CheckBoxWalking", 41},
  };
  for (const auto& c : cajas) {
    *c.caja = new QCheckBox(Q(Idioma_Rutas.Texto(c.texto)), this);
    (*c.caja)->setObjectName(c.nombre);
    capa->addWidget(*c.caja);
  }
  capa->addStretch(1);
}

void TFrame_Opciones_Navegacion_OnRoad::Titulo(DString& titulo) { titulo.Asigna_Texto("OnRoad Navigation"); }

void TFrame_Opciones_Navegacion_OnRoad::Carga() {
  RadioGroupAlgoritmType->setTitle(QStringLiteral("Shortest Algorith by"));
  Algoritmos[0]->setText(QStringLiteral("Shortest Distance"));
  Algoritmos[1]->setText(QStringLiteral("Shortest Time"));
  if (!config) return;
  const int algoritmo = config->Algorithm_Shortest_Route.Valor();
  // A value that is neither item leaves both unchecked, as a radio group would.
  GrupoAlgoritmo->setExclusive(false);
  // An exclusive group refuses to uncheck its checked button, so exclusivity is off during the
  // loop.
  for (int i = 0; i < 2; ++i) Algoritmos[i]->setChecked(i == algoritmo);
  GrupoAlgoritmo->setExclusive(true);
  const int parametros = config->Params_Shortest_Route.Valor();
  // A stored 19 (binary 10011) checks bits 0, 1 and 4: CheckBoxPeajes, CheckBoxAutopistas and
  // CheckBoxUnpaved.
  for (const TBitCaja& b : Bits_Cajas) (this->*b.caja)->setChecked((parametros >> b.bit) & 1);
}

// Starts from 0 rather than from the stored value, so a bit without a box is dropped: 35 loaded
// and applied becomes 3.
int TFrame_Opciones_Navegacion_OnRoad::Parametros() const {
  int parametros = 0;
  for (const TBitCaja& b : Bits_Cajas)
    if ((this->*b.caja)->isChecked()) parametros |= 1 << b.bit;
  return parametros;
}

void TFrame_Opciones_Navegacion_OnRoad::Aplica() {
  if (!config) return;
  // checkedId gives -1 when neither radio is checked; the stored value is then kept, even one this
  // page can't show.
  const int algoritmo = GrupoAlgoritmo->checkedId();
  if (algoritmo >= 0) config->Algorithm_Shortest_Route.Set_Valor(algoritmo);
  config->Params_Shortest_Route.Set_Valor(Parametros());
}
