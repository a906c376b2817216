/*
 * Asks with radio buttons how a track is to be sent and turns the choice into a number and a name.
 * The constructor lays out the controls without texts; Pregunta fills in the texts on each call,
 * preselects an option, runs the dialog and reads the buttons.
 */
#include "Unit_form_preguntar_enviar_track_garmin.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "Fichero_idioma.h"
#include "Idioma_gps.h"
#include "Unit_form_fuente.h"
#include "Vol_gps.h"

namespace {

QString Qg(const char* t) { return QString::fromUtf8(t ? t : ""); }

}  // namespace

TForm_Preguntar_Enviar_Track_Garmin::TForm_Preguntar_Enviar_Track_Garmin(QWidget* parent) : QDialog(parent) {
  setObjectName("Form_Preguntar_Enviar_Track_Garmin");
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
  auto* capa = new QVBoxLayout(this);
  RadioGroupOpciones = new QGroupBox(this);
  RadioGroupOpciones->setObjectName("RadioGroupOpciones");
  auto* opciones = new QVBoxLayout(RadioGroupOpciones);
  // The shared parent makes the buttons exclude one another, so checking one clears the others.
  for (auto*& o : Opcion) {
    o = new QRadioButton(RadioGroupOpciones);
    opciones->addWidget(o);
  }
  capa->addWidget(RadioGroupOpciones);
  auto* botones = new QHBoxLayout;
  BotOk = new QPushButton(this);
  BotOk->setObjectName("BotOk");
  BotOk->setDefault(true);
  BotCancel = new QPushButton(this);
  BotCancel->setObjectName("BotCancel");
  botones->addStretch(1);
  botones->addWidget(BotOk);
  botones->addWidget(BotCancel);
  capa->addLayout(botones);
  connect(BotOk, &QPushButton::clicked, this, &QDialog::accept);
  connect(BotCancel, &QPushButton::clicked, this, &QDialog::reject);
  resize(259, 122);
  Aplica_Fuente_Form(this, nullptr, 0);
}

int TForm_Preguntar_Enviar_Track_Garmin::Pregunta(const TVolGPS& track, DString& nombre, int opciones) {
  setWindowTitle(Qg(Idioma_DorodEDE.Texto(1)));
  RadioGroupOpciones->setTitle(Qg(Idioma_Vuelos.Texto(218)));
  Opcion[0]->setText(Qg(Idioma_Vuelos.Texto(219)));
  Opcion[1]->setText(Qg(Idioma_Vuelos.Texto(220)));
  Opcion[2]->setText(Qg(Idioma_Vuelos.Texto(292)));
  // With opciones 4 the course is shown and preselected; with 3 that bit is clear, so the course
  // is hidden and the saved track is preselected.
  const bool curso = (opciones & 4) != 0;
  Opcion[2]->setVisible(curso);
  (curso ? Opcion[2] : Opcion[1])->setChecked(true);
  BotOk->setText(Qg(Idioma_Windows.Aceptar->Texto.Texto()).remove('&'));
  BotCancel->setText(Qg(Idioma_Windows.Cancelar->Texto.Texto()).remove('&'));
  const int r = Muestra ? Muestra(*this) : exec();
  // On cancel `nombre` keeps what the caller had in it.
  if (r != QDialog::Accepted) return 0;
  nombre = track.Fichero.Nombre_Sin_Extension();
  if (Opcion[0]->isChecked()) {
    nombre = "ACTIVE LOG";
    return 1;
  }
  // With the first two unchecked the course is what remains.
  return Opcion[1]->isChecked() ? 2 : 3;
}
