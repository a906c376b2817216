/*
 * Asks for a date and a time of day, starting from the caller's value. Pregunta copies that value
 * into Temps, FormActivate shows it, and BotOkClick puts the edited fields back into Temps once
 * the time has been read. The caller's variable changes only after the dialog is accepted.
 */
#include "Unit_form_preguntar_hora.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "Fichero_idioma.h"
#include "Unit_form_textos.h"
#include "Idioma_gps.h"
#include "Unit_form_fuente.h"

using ui_textos::Q;

TForm_Preguntar_Hora::TForm_Preguntar_Hora(QWidget* padre) : QDialog(padre) {
  auto* g = new QGridLayout(this);
  LabelDia = new QLabel(this);
  LabelHora = new QLabel(this);
  LabelDia->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  LabelHora->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  DateTimePicker = new QDateEdit(this);
  DateTimePicker->setCalendarPopup(true);
  DateTimePicker->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
  EditHora = new QLineEdit(this);
  g->addWidget(LabelDia, 0, 0);
  g->addWidget(DateTimePicker, 0, 1);
  g->addWidget(LabelHora, 1, 0);
  g->addWidget(EditHora, 1, 1);
  auto* h = new QHBoxLayout;
  h->addStretch(1);
  BotOk = new QPushButton(QStringLiteral("OK"), this);
  // Enter in the time edit presses this button, so it goes through the same check as a click.
  BotOk->setDefault(true);
  BotCancel = new QPushButton(this);
  h->addWidget(BotOk);
  h->addWidget(BotCancel);
  g->addLayout(h, 2, 0, 1, 2);
  connect(BotOk, &QPushButton::clicked, this, [this] { BotOkClick(); });
  connect(BotCancel, &QPushButton::clicked, this, &QDialog::reject);
  Aplica_Fuente_Form(this, nullptr, 0);
}

void TForm_Preguntar_Hora::FormActivate() {
  setWindowTitle(Q(Titulo.Texto()));
  // QDateEdit ignores an invalid date, so a value with month 0, say, leaves the date already in
  // the picker.
  DateTimePicker->setDate(QDate(Temps.Anyo, Temps.Mes, Temps.Dia));
  DString hora;
  Temps.Texto_Hora(hora, true, true, true, false);
  EditHora->setText(Q(hora.Texto()));
  LabelDia->setText(Q(Idioma_DorodEDE.Texto(199)));
  LabelHora->setText(Q(Idioma_Vuelos.Texto(26)));
  BotOk->setText(ui_textos::Estandar(Idioma_Windows.Aceptar, "&Aceptar"));
  BotCancel->setText(ui_textos::Estandar(Idioma_Windows.Cancelar, "&Cancelar"));
}

void TForm_Preguntar_Hora::BotOkClick() {
  // Works on a copy: a time that cannot be read leaves Temps as it was and the dialog open for
  // another try.
  TTempsLocal t = Temps;
  const QDate d = DateTimePicker->date();
  t.Dia = d.day();
  t.Mes = d.month();
  t.Anyo = d.year();
  // A negative field is no time of day either.
  if (!t.Lee_Hora(EditHora->text().toUtf8().constData()) || t.Hora < 0 || t.Minuto < 0 || t.Segundo < 0) return;
  Temps = t;
  accept();
}

bool TForm_Preguntar_Hora::Pregunta(TTempsLocal& t, const char* titulo) {
  // Temps and Titulo must be set before FormActivate, which fills the window from them.
  Temps = t;
  Titulo = titulo ? titulo : "";
  FormActivate();
  if (exec() != QDialog::Accepted) return false;
  // Only these six fields are handed back; anything else that t holds stays as the caller had it.
  t.Dia = Temps.Dia;
  t.Mes = Temps.Mes;
  t.Anyo = Temps.Anyo;
  t.Hora = Temps.Hora;
  t.Minuto = Temps.Minuto;
  t.Segundo = Temps.Segundo;
  return true;
}
