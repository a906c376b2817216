/*
 * Collects a local start date and time and a speed, and has the track compute its point times from
 * them. Asigna_Tiempos fills the texts and defaults, then runs the dialog; BotOkClick lets it
 * close only with a usable speed. The fields are read and converted after that, so cancelling
 * leaves the track untouched.
 */
#include "Unit_form_tiempos_tracks.h"

#include <QDateEdit>
#include <QDateTime>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>

#include <algorithm>

#include "Plat_dialogs.h"
#include "Temps.h"
#include "Unidades.h"
#include "Unit_form_fuente.h"
#include "Unit_form_textos.h"
#include "Vol_gps.h"

using ui_textos::Q;

namespace {

// The quantity of speeds in the unit tables.
constexpr int Tipo_Velocidad = 3;

}  // namespace

TForm_Tiempos_Tracks::TForm_Tiempos_Tracks(QWidget* padre) : QDialog(padre) {
  auto* g = new QGridLayout(this);
  g->setContentsMargins(8, 8, 8, 8);
  LabelFecha = new QLabel(this);
  DateTimePickerFecha = new QDateEdit(this);
  DateTimePickerFecha->setCalendarPopup(true);
  DateTimePickerFecha->setDisplayFormat("dd/MM/yyyy");
  LabelHora = new QLabel(this);
  DateTimePickerHora = new QTimeEdit(this);
  DateTimePickerHora->setDisplayFormat("HH:mm:ss");
  LabelVelocidad = new QLabel(this);
  EditVelocidad = new QLineEdit(this);
  LabelUnitsVel = new QLabel(this);
  BotOk = new QPushButton(this);
  BotCancel = new QPushButton(this);
  BotOk->setDefault(true);
  g->addWidget(LabelFecha, 0, 0);
  g->addWidget(DateTimePickerFecha, 0, 1, 1, 2);
  g->addWidget(LabelHora, 1, 0);
  g->addWidget(DateTimePickerHora, 1, 1, 1, 2);
  g->addWidget(LabelVelocidad, 2, 0);
  g->addWidget(EditVelocidad, 2, 1);
  g->addWidget(LabelUnitsVel, 2, 2);
  g->addWidget(BotOk, 3, 1);
  g->addWidget(BotCancel, 3, 2);
  connect(BotOk, &QPushButton::clicked, this, [this] { BotOkClick(); });
  connect(BotCancel, &QPushButton::clicked, this, &QDialog::reject);
  Aplica_Fuente_Form(this, nullptr, 0);
}

// "12,5" is read as 12.5, but "1.234,5" becomes "1.234.5" and is refused, so thousands separators
// do not work. On failure v is 0.
bool TForm_Tiempos_Tracks::Lee_Velocidad(double& v) const {
  QString t = EditVelocidad->text().trimmed();
  t.replace(',', '.');
  bool ok = false;
  v = t.toDouble(&ok);
  return ok;
}

void TForm_Tiempos_Tracks::BotOkClick() {
  double v = 0;
  // Written as a negated >= so that a NaN is refused too. The dialog just stays open, and the
  // limit applies before any unit conversion.
  if (!Lee_Velocidad(v) || !(v >= Velocidad_Minima)) return;
  accept();
}

bool TForm_Tiempos_Tracks::Asigna_Tiempos(TVolGPS& track) {
  setWindowTitle(Q(Idioma_DorodEDE.Texto(1)));
  const QDateTime ahora = QDateTime::currentDateTime();
  DateTimePickerFecha->setDate(ahora.date());
  DateTimePickerHora->setTime(ahora.time());
  LabelFecha->setText(Q(Idioma_OLC.Texto(15)));
  LabelHora->setText(Q(Idioma_Vuelos.Texto(12)));
  LabelVelocidad->setText(Q(Idioma_DorodEDE.Texto(5)));
  BotOk->setText(ui_textos::Estandar(Idioma_Windows.Aceptar, "OK"));
  BotCancel->setText(ui_textos::Estandar(Idioma_Windows.Cancelar, "Cancel"));
  // The speed starts blank, unlike the date and time, so OK does nothing until one is typed.
  EditVelocidad->clear();
  LabelUnitsVel->setText(Q(Unidades.Nombre_Unidad_Usuario(Tipo_Velocidad)));
  // The client area ends 8 pixels right of and below Cancel.
  adjustSize();
  // Cancel's position must be up to date before the size is taken from it.
  layout()->activate();
  const QRect c = BotCancel->geometry();
  resize(std::max(width(), c.x() + c.width() + 8), c.y() + c.height() + 8);
  if (exec() != QDialog::Accepted) return false;
  double v = 0;
  if (!Lee_Velocidad(v)) return false;
  // The track is given the converted speed, not the number in the user's unit.
  const double velocidad = Unidades.De_Unidad_Usuario(v, Tipo_Velocidad);
  const QDate d = DateTimePickerFecha->date();
  const QTime h = DateTimePickerHora->time();
  const TTemps local = TTemps::TTemps_Fecha(d.year(), d.month(), d.day(), h.hour(), h.minute(), h.second());
  TTempsUTC inicio;
  // The fields hold local time while the track takes its start in UTC, so the offset in
  // Desfase_Horario is applied here.
  local.A_UTC(inicio, Desfase_Horario);
  track.Asigna_Tiempos_Velocidad(inicio, velocidad);
  return true;
}
