/*
 * Edits the map's fixed and variable range rings in two small modal dialogs that work directly on
 * the global config. Edita_Anillos creates the wanted dialog, calls its FormActivate to fill it
 * from the settings, and runs it. Each OK handler converts the texts back, stores them, switches
 * its kind of ring on and accepts; with a required entry blank it does nothing and the dialog
 * stays open. Both dialogs share the conversion helpers and the button row.
 */
#include "Unit_form_anillos.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "Campos.h"
#include "Config_gps.h"
#include "Idioma_gps.h"
#include "Unit_form_numero.h"
#include "Unidades.h"
#include "Unit_form_fuente.h"

// Shared by both dialogs; while it is null they run through exec().
int (*Ejecuta_Dialogo_Anillos)(QDialog& dialogo) = nullptr;

namespace {

QString Q_Anillo(const char* t) { return QString::fromUtf8(t ? t : ""); }

// The ring unit is the user's unit of short distances ([Units] Unidad_Anillo).
constexpr int kMagnitudAnillo = MAGNITUD_DISTANCIA_CORTA;

// Leading digits with an optional sign; 0 without a number.
int Entero(const QString& texto) {
  // The string has to outlive the pointers into it that are used below.
  const std::string s = texto.trimmed().toStdString();
  const char* p = s.c_str();
  const char* fin = p + s.size();
  // from_chars accepts a minus sign but not a plus, so a plus is stepped over here.
  if (p < fin && *p == '+') ++p;
  long long x = 0;
  const auto r = std::from_chars(p, fin, x);
  // A number too long for long long leaves x at 0, so the sign decides: -1 or 1000, both outside
  // the 0 to 10 that the ring count is clamped to. Twenty-five nines therefore end as 10 rings,
  // not 0.
  if (r.ec == std::errc::result_out_of_range) return *p == '-' ? -1 : 1000;
  // Limited before the cast so that the value fits an int. Text after the digits is ignored: "7x"
  // gives 7.
  return r.ec == std::errc() ? int(std::max(-1000000LL, std::min(x, 1000000LL))) : 0;
}

// One decimal is shown, and OK stores the value read from that text, so a radius is kept to a
// tenth of the user's unit.
QString Radio_En_Unidad(double metros) {
  return QString::number(Unidades.A_Unidad_Usuario(metros, kMagnitudAnillo), 'f', 1);
}

double Radio_En_Metros(const QString& texto) {
  return Unidades.De_Unidad_Usuario(Numero_Formulario(texto), kMagnitudAnillo);
}

// The common frame: OK and Cancel at the bottom right, the font and caption.
void Botones(QDialog* d, QGridLayout* g, int fila, QPushButton*& ok, QPushButton*& cancel) {
  auto* h = new QHBoxLayout;
  h->addStretch();
  // OK is returned unconnected because each dialog has its own handler; Cancel is the same for
  // both and is connected here.
  ok = new QPushButton(Q_Anillo(Idioma_Windows.Aceptar->Texto.Texto()), d);
  ok->setDefault(true);
  cancel = new QPushButton(Q_Anillo(Idioma_Windows.Cancelar->Texto.Texto()), d);
  h->addWidget(ok);
  h->addWidget(cancel);
  // Spans the three columns used by the rows of label, edit and unit.
  g->addLayout(h, fila, 0, 1, 3);
  g->setContentsMargins(8, 8, 8, 8);
  QObject::connect(cancel, &QPushButton::clicked, d, &QDialog::reject);
  d->setWindowTitle(Q_Anillo(Idioma_DorodEDE.Texto(1)));
  Aplica_Fuente_Form(d, nullptr, 0);
}

}  // namespace

TForm_Anillo_Fijo::TForm_Anillo_Fijo(QWidget* padre) : QDialog(padre) {
  setObjectName("Form_Anillo_Fijo");
  auto* g = new QGridLayout(this);
  LabelRadio = new QLabel(Q_Anillo(Idioma_MovingMap.Texto(63)), this);
  EditRadio = new QLineEdit(this);
  LabelUnidad = new QLabel(this);
  CheckBoxParalelas = new QCheckBox(Q_Anillo(Idioma_MovingMap.Texto(64)), this);
  g->addWidget(LabelRadio, 0, 0);
  g->addWidget(EditRadio, 0, 1);
  g->addWidget(LabelUnidad, 0, 2);
  g->addWidget(CheckBoxParalelas, 1, 0, 1, 3);
  // Sets BotOk and BotCancel, so it has to come before the connect that uses BotOk.
  Botones(this, g, 2, BotOk, BotCancel);
  connect(BotOk, &QPushButton::clicked, this, [this] { BotOkClick(); });
}

// Not a Qt event handler: Edita_Anillos calls it before running the dialog. Without a config the
// edits stay empty, and OK then does nothing.
void TForm_Anillo_Fijo::FormActivate() {
  if (!config) return;
  EditRadio->setText(Radio_En_Unidad(config->Radio_Anillo_Fijo.Valor()));
  LabelUnidad->setText(Q_Anillo(Unidades.Nombre_Unidad_Usuario(kMagnitudAnillo)));
  CheckBoxParalelas->setChecked(config->Usar_Paralelas_Proa.Valor());
}

void TForm_Anillo_Fijo::BotOkClick() {
  // Tested before anything is stored, so a blank radius leaves every setting unchanged.
  if (!config || EditRadio->text().trimmed().isEmpty()) return;
  config->Radio_Anillo_Fijo.Set_Valor(Radio_En_Metros(EditRadio->text()));
  config->Usar_Paralelas_Proa.Set_Valor(CheckBoxParalelas->isChecked());
  // OK turns the fixed ring on even if it was off; this dialog has no way to turn it off.
  config->Usar_Anillo_Fijo.Set_Valor(true);
  accept();
}

TForm_Anillo_Variable::TForm_Anillo_Variable(QWidget* padre) : QDialog(padre) {
  setObjectName("Form_Anillo_Variable");
  auto* g = new QGridLayout(this);
  LabelRadio = new QLabel(Q_Anillo(Idioma_MovingMap.Texto(44)), this);
  EditRadio = new QLineEdit(this);
  LabelUnidad = new QLabel(this);
  LabelNumeroAnillos = new QLabel(Q_Anillo(Idioma_MovingMap.Texto(45)), this);
  EditNumeroAnillos = new QLineEdit(this);
  g->addWidget(LabelRadio, 0, 0);
  g->addWidget(EditRadio, 0, 1);
  g->addWidget(LabelUnidad, 0, 2);
  g->addWidget(LabelNumeroAnillos, 1, 0);
  g->addWidget(EditNumeroAnillos, 1, 1);
  // Row 2 is the first free one below the radius and the count; BotOk exists only after this call.
  Botones(this, g, 2, BotOk, BotCancel);
  connect(BotOk, &QPushButton::clicked, this, [this] { BotOkClick(); });
}

void TForm_Anillo_Variable::FormActivate() {
  if (!config) return;
  EditRadio->setText(Radio_En_Unidad(config->Radio_Anillo_Variable.Valor()));
  LabelUnidad->setText(Q_Anillo(Unidades.Nombre_Unidad_Usuario(kMagnitudAnillo)));
  EditNumeroAnillos->setText(QString::number(config->Numero_Anillos_Variable.Valor()));
}

void TForm_Anillo_Variable::BotOkClick() {
  // Both entries are checked before the first store, so the radius is never saved without the
  // count.
  if (!config || EditRadio->text().trimmed().isEmpty() || EditNumeroAnillos->text().trimmed().isEmpty()) return;
  config->Radio_Anillo_Variable.Set_Valor(Radio_En_Metros(EditRadio->text()));
  // More than ten rings would bury the map; fewer than none are none.
  config->Numero_Anillos_Variable.Set_Valor(std::clamp(Entero(EditNumeroAnillos->text()), 0, 10));
  // Switched on whatever the count, even when it was clamped to 0.
  config->Usar_Anillo_Variable.Set_Valor(true);
  accept();
}

bool Edita_Anillos(bool fijo, QWidget* padre) {
  // Takes the base QDialog, so the same runner and the same hook serve both classes.
  auto ejecuta = [](QDialog& d) { return Ejecuta_Dialogo_Anillos ? Ejecuta_Dialogo_Anillos(d) : d.exec(); };
  if (fijo) {
    TForm_Anillo_Fijo f(padre);
    // Fills the edits first; otherwise the dialog would open blank instead of with the current
    // settings.
    f.FormActivate();
    return ejecuta(f) == QDialog::Accepted;
  }
  TForm_Anillo_Variable f(padre);
  f.FormActivate();
  return ejecuta(f) == QDialog::Accepted;
}
