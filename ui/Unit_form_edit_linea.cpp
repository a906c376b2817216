/*
 * Shows a modal dialog that sets a polyline's type and, for a level line, its altitude. Edita
 * borrows the caller's line, FormActivate copies its state into the controls, and exec then runs
 * until the dialog closes. Toggling a type shows or hides the altitude row. Changes reach the line
 * only through the close button's BotCerrarClick, so dismissing the dialog in another way leaves
 * the line as it was.
 */
#include "Unit_form_edit_linea.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <cmath>
#include <cstdlib>

#include "Fichero_idioma.h"
#include "Unit_form_textos.h"
#include "Idioma_gps.h"
#include "Attr_lineas.h"
#include "Polilineas.h"
#include "Unidades.h"
#include "Unit_form_fuente.h"

using ui_textos::Q;

TForm_Edit_Linea::TForm_Edit_Linea(QWidget* padre) : QDialog(padre) {
  auto* g = new QGridLayout(this);
  RadioBotNivel = new QRadioButton(this);
  RadioBotArista = new QRadioButton(this);
  RadioBotRio = new QRadioButton(this);
  auto* grupo = new QButtonGroup(this);
  grupo->addButton(RadioBotNivel);
  grupo->addButton(RadioBotArista);
  grupo->addButton(RadioBotRio);
  g->addWidget(RadioBotNivel, 0, 0, 1, 3);
  g->addWidget(RadioBotArista, 1, 0, 1, 3);
  g->addWidget(RadioBotRio, 2, 0, 1, 3);
  LabelAltura = new QLabel(this);
  EditAltura = new QLineEdit(this);
  LabelMetros = new QLabel(this);
  g->addWidget(LabelAltura, 3, 0);
  g->addWidget(EditAltura, 3, 1);
  g->addWidget(LabelMetros, 3, 2);
  BotCerrar2 = new QPushButton(QStringLiteral("&Close"), this);
  BotCerrar2->setDefault(true);
  g->addWidget(BotCerrar2, 4, 2);
  for (QRadioButton* r : {RadioBotNivel, RadioBotArista, RadioBotRio})
    connect(r, &QRadioButton::toggled, this, [this] { Actualiza_Altura(); });
  connect(BotCerrar2, &QPushButton::clicked, this, [this] { BotCerrarClick(); });
  Aplica_Fuente_Form(this, nullptr, 0);
}

void TForm_Edit_Linea::Actualiza_Altura() {
  const bool ver = RadioBotNivel->isChecked();
  LabelAltura->setVisible(ver);
  EditAltura->setVisible(ver);
  LabelMetros->setVisible(ver);
}

void TForm_Edit_Linea::FormActivate() {
  const double altura = Unidades.A_Unidad_Usuario(linea_->Altitud_Nivel(), 2);
  // The altitude is shown rounded to whole user units, so 12.7 appears as 13.
  EditAltura->setText(QString::number(std::lround(altura)));
  LabelMetros->setText(Q(Unidades.Nombre_Unidad_Usuario(2)));
  RadioBotNivel->setChecked(linea_->Tipo_Polilinea == POLIL_NIVEL);
  RadioBotArista->setChecked(linea_->Tipo_Polilinea == POLIL_ARISTA);
  RadioBotRio->setChecked(linea_->Tipo_Polilinea == POLIL_RIO);
  // Called directly because setChecked emits toggled only on a change: with a line of none of the
  // three types, a new dialog would otherwise keep the altitude row visible.
  Actualiza_Altura();
  setWindowTitle(Q(Idioma_Relieves.Texto(33)) + QString::number(numero_));
  BotCerrar2->setText(Idioma_Windows.Cerrar ? Q(Idioma_Windows.Cerrar->Texto.Texto()) : QStringLiteral("&Close"));
  RadioBotNivel->setText(Q(Idioma_Relieves.Texto(44)));
  RadioBotArista->setText(Q(Idioma_Relieves.Texto(45)));
  RadioBotRio->setText(Q(Idioma_Relieves.Texto(46)));
  LabelAltura->setText(Q(Idioma_DorodEDE.Texto(20)));
  adjustSize();
  Ajusta_Form_A_Control(this, BotCerrar2, 8, 8);
}

void TForm_Edit_Linea::BotCerrarClick() {
  // Stays -1 when no button is checked, and is then stored as the type.
  int tipo = -1;
  if (RadioBotRio->isChecked())
    tipo = POLIL_RIO;
  else if (RadioBotArista->isChecked())
    tipo = POLIL_ARISTA;
  else if (RadioBotNivel->isChecked())
    tipo = POLIL_NIVEL;
  linea_->Tipo_Polilinea = int8_t(tipo);
  if (linea_->Tipo_Polilinea == POLIL_NIVEL) {
    // Read with a decimal point only ("12,7" is 12): stored levels are whole
    // units. A text without a number keeps the line's altitude.
    const QByteArray t = EditAltura->text().trimmed().toUtf8();
    char* fin = nullptr;
    const double v = std::strtod(t.constData(), &fin);
    // strtod leaves fin at the start when it reads no number; isfinite turns away "inf" and "nan",
    // which strtod accepts.
    if (fin != t.constData() && std::isfinite(v)) {
      const float metros = float(Unidades.De_Unidad_Usuario(v, 2));
      // Hands back the current Altitud_Superior, or 0 without Atributos, alongside the new level.
      linea_->Asigna_Altitudes(metros, linea_->Atributos ? linea_->Atributos->Altitud_Superior : 0.f);
    }
  }
  accept();
}

bool TForm_Edit_Linea::Edita(TPolilineaCoords& linea, int numero) {
  linea_ = &linea;
  numero_ = numero;
  FormActivate();
  exec();
  linea_ = nullptr;
  // True however the dialog was closed, so the result doesn't tell whether the line changed.
  return true;
}
