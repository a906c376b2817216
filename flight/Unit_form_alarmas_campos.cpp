#include "Unit_form_alarmas_campos.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "Alarma_campo.h"
#include "Campos.h"
#include "Idioma_gps.h"
#include "Unidades.h"

int (*TForm_Alarmas_Campos::Ejecuta)(QDialog& dialogo) = nullptr;

namespace {

QString Q_Alarma(const char* t) { return QString::fromUtf8(t ? t : ""); }

QDoubleSpinBox* Limite(QWidget* padre) {
  auto* e = new QDoubleSpinBox(padre);
  e->setRange(-1e9, 1e9);
  e->setDecimals(3);
  return e;
}

}  // namespace

TForm_Alarmas_Campos::TForm_Alarmas_Campos(QWidget* padre) : QDialog(padre) {
  setObjectName("Form_Alarmas_Campos");
  auto* rejilla = new QGridLayout(this);
  CheckSuperior = new QCheckBox(Q_Alarma(Idioma_DorodEDE.Texto(87)), this);
  EditSuperior = Limite(this);
  CheckInferior = new QCheckBox(Q_Alarma(Idioma_DorodEDE.Texto(88)), this);
  EditInferior = Limite(this);
  CheckSonido = new QCheckBox(Q_Alarma(Idioma_MovingMap.Texto(39)), this);
  EditSonido = new QLineEdit(this);
  BotSonido = new QPushButton("...", this);
  BotOk = new QPushButton(Q_Alarma(Idioma_Windows.Aceptar->Texto.Texto()), this);
  BotCancel = new QPushButton(Q_Alarma(Idioma_Windows.Cancelar->Texto.Texto()), this);
  rejilla->addWidget(CheckSuperior, 0, 0);
  rejilla->addWidget(EditSuperior, 0, 1, 1, 2);
  rejilla->addWidget(CheckInferior, 1, 0);
  rejilla->addWidget(EditInferior, 1, 1, 1, 2);
  rejilla->addWidget(CheckSonido, 2, 0);
  rejilla->addWidget(EditSonido, 2, 1);
  rejilla->addWidget(BotSonido, 2, 2);
  auto* botones = new QHBoxLayout;
  botones->addStretch();
  botones->addWidget(BotOk);
  botones->addWidget(BotCancel);
  rejilla->addLayout(botones, 3, 0, 1, 3);
  connect(BotOk, &QPushButton::clicked, this, &QDialog::accept);
  connect(BotCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(BotSonido, &QPushButton::clicked, this, [this] {
    const QString f = QFileDialog::getOpenFileName(this, Q_Alarma(Idioma_Opciones.Texto(98)), EditSonido->text(), "*.wav");
    if (!f.isEmpty()) EditSonido->setText(f);
  });
}

void TForm_Alarmas_Campos::Carga(const TAlarmaCampo& a, int id_campo) {
  tipo_ = Tipo_Magnitud_Campo(id_campo);
  DString nombre;
  Nombre_Campo(id_campo, nombre);
  const char* unidad = tipo_ ? Unidades.Nombre_Unidad_Usuario(tipo_) : "";
  if (unidad && *unidad) nombre.Anade_Texto(" [").Anade_Texto(unidad).Anade_Texto("]");
  setWindowTitle(Q_Alarma(Idioma_Vuelos.Texto(162)) + " - " + Q_Alarma(nombre.Texto()));
  // Limits are kept in the base unit and edited in the user's.
  CheckSuperior->setChecked(a.Superior_Activo);
  EditSuperior->setValue(tipo_ ? Unidades.A_Unidad_Usuario(a.Limite_Superior, tipo_) : a.Limite_Superior);
  CheckInferior->setChecked(a.Inferior_Activo);
  EditInferior->setValue(tipo_ ? Unidades.A_Unidad_Usuario(a.Limite_Inferior, tipo_) : a.Limite_Inferior);
  CheckSonido->setChecked(a.Sonido_Activo);
  EditSonido->setText(Q_Alarma(a.Fichero_Sonido.Cadena.Texto()));
}

void TForm_Alarmas_Campos::Toma(TAlarmaCampo& a) const {
  a.Superior_Activo = CheckSuperior->isChecked();
  a.Limite_Superior = tipo_ ? Unidades.De_Unidad_Usuario(EditSuperior->value(), tipo_) : EditSuperior->value();
  a.Inferior_Activo = CheckInferior->isChecked();
  a.Limite_Inferior = tipo_ ? Unidades.De_Unidad_Usuario(EditInferior->value(), tipo_) : EditInferior->value();
  a.Sonido_Activo = CheckSonido->isChecked();
  a.Fichero_Sonido.Asigna(EditSonido->text().toUtf8().constData());
}

bool TForm_Alarmas_Campos::Edita(TAlarmaCampo& alarma, int id_campo) {
  alarma.Id_Campo = id_campo;
  Carga(alarma, id_campo);
  const int r = Ejecuta ? Ejecuta(*this) : exec();
  if (r != QDialog::Accepted) return false;
  Toma(alarma);
  alarma.Graba();
  return true;
}
