/*
 * Edits one field's alarm in a modal dialog. Edita loads the alarm into the widgets, runs the
 * dialog and, only when it is accepted, reads the widgets back and has the alarm written. Carga
 * records the field's magnitude and whether the sound part is in use, and both Habilita and Toma
 * depend on that, so Carga has to run before them. Limits are converted to the user's unit on
 * loading and back to the base unit on taking.
 */
#include "Unit_form_alarmas_campos.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>
#include <string>

#include "Alarma_campo.h"
#include "Campos.h"
#include "Dialogo_fichero.h"
#include "Elemento_io.h"
#include "Idioma_gps.h"
#include "Nom_fitx.h"
#include "Unit_form_numero.h"
#include "Plat_dialogs.h"
#include "Unidades.h"
#include "Unit_form_fuente.h"

// Null in normal use, when Edita falls back to exec(). A replacement that returns Accepted without
// going through BotOkClick skips Valida.
int (*TForm_Alarmas_Campos::Ejecuta)(QDialog& dialogo) = nullptr;
bool (*TForm_Alarmas_Campos::Elige_Sonido)(QString& nombre) = nullptr;

namespace {

// A null text becomes an empty string; the rest is read as UTF-8.
QString Q_Alarma(const char* t) { return QString::fromUtf8(t ? t : ""); }

// For display only: the label shows the name part while Nombre_Sonido keeps the whole path, which
// is what Toma stores.
QString Solo_Nombre(const QString& fichero) {
  return Q_Alarma(TStringNomFitx(fichero.toUtf8().constData()).Nombre().Texto());
}

}  // namespace

// Builds the widgets and connections only. Captions that depend on the field, the units and the
// values come later from Carga.
TForm_Alarmas_Campos::TForm_Alarmas_Campos(QWidget* padre) : QDialog(padre) {
  setObjectName("Form_Alarmas_Campos");
  auto* v = new QVBoxLayout(this);
  LabelCampo = new QLabel(this);
  v->addWidget(LabelCampo);
  PanelLimites = new QWidget(this);
  auto* rejilla = new QGridLayout(PanelLimites);
  rejilla->setContentsMargins(0, 0, 0, 0);
  CheckBoxMaximo = new QCheckBox(Q_Alarma(Idioma_DorodEDE.Texto(87)), PanelLimites);
  EditMaximo = new QLineEdit(PanelLimites);
  LabelUnitMaximo = new QLabel(PanelLimites);
  CheckBoxMinimo = new QCheckBox(Q_Alarma(Idioma_DorodEDE.Texto(88)), PanelLimites);
  EditMinimo = new QLineEdit(PanelLimites);
  LabelUnitMinimo = new QLabel(PanelLimites);
  rejilla->addWidget(CheckBoxMaximo, 0, 0);
  rejilla->addWidget(EditMaximo, 0, 1);
  rejilla->addWidget(LabelUnitMaximo, 0, 2);
  rejilla->addWidget(CheckBoxMinimo, 1, 0);
  rejilla->addWidget(EditMinimo, 1, 1);
  rejilla->addWidget(LabelUnitMinimo, 1, 2);
  v->addWidget(PanelLimites);
  PanelSonidos = new QWidget(this);
  auto* sonidos = new QHBoxLayout(PanelSonidos);
  sonidos->setContentsMargins(0, 0, 0, 0);
  CheckBoxSonidos = new QCheckBox(Q_Alarma(Idioma_MovingMap.Texto(39)), PanelSonidos);
  BotSelectSonido = new QPushButton(Q_Alarma(Idioma_Opciones.Texto(98)), PanelSonidos);
  LabelNomSonido = new QLabel(PanelSonidos);
  sonidos->addWidget(CheckBoxSonidos);
  sonidos->addWidget(BotSelectSonido);
  sonidos->addWidget(LabelNomSonido, 1);
  v->addWidget(PanelSonidos);
  auto* botones = new QHBoxLayout;
  botones->addStretch();
  BotOk = new QPushButton(Q_Alarma(Idioma_Windows.Aceptar->Texto.Texto()), this);
  BotOk->setDefault(true);
  BotCancel = new QPushButton(Q_Alarma(Idioma_Windows.Cancelar->Texto.Texto()), this);
  botones->addWidget(BotOk);
  botones->addWidget(BotCancel);
  v->addLayout(botones);
  setWindowTitle(Q_Alarma(Idioma_DorodEDE.Texto(1)));
  Aplica_Fuente_Form(this, nullptr, 0);

  connect(BotOk, &QPushButton::clicked, this, [this] { BotOkClick(); });
  connect(BotCancel, &QPushButton::clicked, this, &QDialog::reject);
  // clicked is emitted for the user's clicks but not for setChecked(), so loading an alarm does
  // not run Habilita once per box; Carga calls it itself at the end.
  for (QCheckBox* c : {CheckBoxMaximo, CheckBoxMinimo, CheckBoxSonidos})
    connect(c, &QCheckBox::clicked, this, [this] { Habilita(); });
  connect(BotSelectSonido, &QPushButton::clicked, this, [this] { BotSelectSonidoClick(); });
}

void TForm_Alarmas_Campos::Carga(const TAlarmaCampo& a, int id_campo, bool con_sonido) {
  // A magnitude of 0 means the field has no unit conversion: its limits are shown and taken as
  // they are, with an empty unit label.
  tipo_ = Tipo_Magnitud_Campo(id_campo);
  con_sonido_ = con_sonido;
  DString nombre;
  Nombre_Campo(id_campo, nombre);
  LabelCampo->setText(Q_Alarma(nombre.Texto()));
  const QString unidad = Q_Alarma(tipo_ ? Unidades.Nombre_Unidad_Usuario(tipo_) : "");
  // Limits are kept in the base unit and shown in the user's; a switched-off
  // limit keeps its value but shows none.
  auto muestra = [this](bool activo, double limite, QCheckBox* c, QLineEdit* e) {
    c->setChecked(activo);
    e->clear();
    // The text has one decimal and Toma reads it back, so after OK an active limit holds what was
    // shown: with no conversion, 12.34 appears as 12.3 and is taken as 12.3.
    if (activo) e->setText(QString::number(tipo_ ? Unidades.A_Unidad_Usuario(limite, tipo_) : limite, 'f', 1));
  };
  muestra(a.Superior_Activo, a.Limite_Superior, CheckBoxMaximo, EditMaximo);
  muestra(a.Inferior_Activo, a.Limite_Inferior, CheckBoxMinimo, EditMinimo);
  LabelUnitMaximo->setText(unidad);
  LabelUnitMinimo->setText(unidad);
  PanelSonidos->setVisible(con_sonido);
  // Without sound the hidden widgets are left unfilled, which is harmless because Habilita and
  // Toma skip them under the same flag.
  if (con_sonido) {
    CheckBoxSonidos->setChecked(a.Sonido_Activo);
    Nombre_Sonido = Q_Alarma(a.Fichero_Sonido.Texto());
    LabelNomSonido->setText(Solo_Nombre(Nombre_Sonido));
  }
  // Must follow the setChecked() calls above, since the enabled states are derived from the boxes.
  Habilita();
}

void TForm_Alarmas_Campos::Habilita() {
  auto pon = [this](QCheckBox* c, QLineEdit* e, QLabel* l) {
    const bool activo = c->isChecked();
    e->setEnabled(activo);
    l->setEnabled(activo);
    QPalette p = e->palette();
    // A disabled edit takes the dialog's button colour as its background, so it looks switched
    // off; the colour comes from the dialog's palette, not the edit's, so it can be restored when
    // the limit is switched on again.
    p.setColor(QPalette::Base, palette().color(activo ? QPalette::Base : QPalette::Button));
    e->setPalette(p);
  };
  pon(CheckBoxMaximo, EditMaximo, LabelUnitMaximo);
  pon(CheckBoxMinimo, EditMinimo, LabelUnitMinimo);
  if (con_sonido_) {
    LabelNomSonido->setVisible(CheckBoxSonidos->isChecked());
    BotSelectSonido->setEnabled(CheckBoxSonidos->isChecked());
  }
}

// Works on a copy of the name, so cancelling the choice leaves both the stored path and the label
// as they were.
void TForm_Alarmas_Campos::BotSelectSonidoClick() {
  QString nombre = Nombre_Sonido;
  bool elegido = false;
  // A set hook replaces the file dialog entirely and hands the choice back through its reference
  // argument.
  if (Elige_Sonido) {
    elegido = Elige_Sonido(nombre);
  } else {
    TStringNomFitx f(nombre.toUtf8().constData());
    elegido = Dialogo_Fichero(39, f, DIALOGO_ABRIR, Idioma_Opciones.Texto(98));
    nombre = Q_Alarma(f.Texto());
  }
  if (!elegido) return;
  Nombre_Sonido = nombre;
  LabelNomSonido->setText(Solo_Nombre(Nombre_Sonido));
}

bool TForm_Alarmas_Campos::Valida() {
  // A switched-on limit with nothing typed would arm an alarm at 0.
  for (auto [c, e] : {std::pair{CheckBoxMaximo, EditMaximo}, std::pair{CheckBoxMinimo, EditMinimo}}) {
    // A limit passes when it is switched off, whatever its edit holds, or when its text is more
    // than blanks. The upper limit is tested first and the loop stops at the first failure, so the
    // user gets one message at a time with the focus on the edit to fill.
    if (!c->isChecked() || !e->text().trimmed().isEmpty()) continue;
    e->setFocus();
    // The caption may carry a '&' marking its shortcut key, which would otherwise show up in the
    // message.
    const std::string t = "\"" + c->text().remove('&').toStdString() + "\": no value";
    TElementoIO::Global().Mensaje(t.c_str(), windowTitle().toUtf8().constData(), plat::MB_OK | plat::MB_ICONWARNING);
    return false;
  }
  return true;
}

void TForm_Alarmas_Campos::BotOkClick() {
  // A refused limit leaves the dialog open with everything typed still in place.
  if (Valida()) accept();
}

// Copies the widgets into the alarm without checking them; Valida is expected to have passed.
void TForm_Alarmas_Campos::Toma(TAlarmaCampo& a) const {
  a.Superior_Activo = CheckBoxMaximo->isChecked();
  a.Inferior_Activo = CheckBoxMinimo->isChecked();
  // The reverse of the conversion in Carga, using the magnitude recorded there.
  auto base = [this](const QLineEdit* e) {
    const double v = Numero_Formulario(e->text());
    return tipo_ ? Unidades.De_Unidad_Usuario(v, tipo_) : v;
  };
  // A switched-off limit keeps its old value in the alarm: its edit is empty after loading, and
  // reading it would overwrite that value.
  if (a.Superior_Activo) a.Limite_Superior = base(EditMaximo);
  if (a.Inferior_Activo) a.Limite_Inferior = base(EditMinimo);
  // An alarm edited without the sound part keeps its sound settings untouched.
  if (con_sonido_) {
    a.Sonido_Activo = CheckBoxSonidos->isChecked();
    a.Fichero_Sonido.Asigna(Nombre_Sonido.toUtf8().constData());
  }
}

bool TForm_Alarmas_Campos::Edita(TAlarmaCampo& alarma, int id_campo, bool con_sonido) {
  // Set before the dialog runs, so the alarm carries this field's id even when the user cancels;
  // the limits, switches and sound change only after OK.
  alarma.Id_Campo = id_campo;
  Carga(alarma, id_campo, con_sonido);
  const int r = Ejecuta ? Ejecuta(*this) : exec();
  if (r != QDialog::Accepted) return false;
  // Toma comes before Graba, so that what is written is the edited alarm.
  Toma(alarma);
  alarma.Graba();
  return true;
}
