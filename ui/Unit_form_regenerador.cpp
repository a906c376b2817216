/*
 * Builds a fixed-size tool window around one button and turns a click on it into a stop request to
 * the shared Stopper_Relieve. The constructor creates the button before calling FormCreate, which
 * sets its final text and sizes the window from its geometry.
 */
#include "Unit_form_regenerador.h"

#include <QPushButton>

#include "Fichero_idioma.h"
#include "Idioma_gps.h"
#include "Stopper_relieve.h"
#include "Unit_form_fuente.h"
#include "Unit_form_textos.h"

TForm_Regenerador::TForm_Regenerador(QWidget* owner) : QDialog(owner) {
  setObjectName("Form_Regenerador");
  setWindowTitle(QString::fromUtf8(Idioma_Windows.Texto(65)));
  // Only the title is asked for, without a close button, which leaves the button as the visible
  // way to stop.
  setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint);
  BotCancelar = new QPushButton(QStringLiteral("Abort"), this);
  BotCancelar->setObjectName("BotCancelar");
  BotCancelar->setGeometry(8, 8, 75, 25);
  connect(BotCancelar, &QPushButton::clicked, this, [this] { BotCancelarClick(); });
  FormCreate();
}

void TForm_Regenerador::FormCreate() {
  Aplica_Fuente_Form(this, nullptr, 0);
  BotCancelar->setText(ui_textos::Estandar(Idioma_Windows.Cancelar, "Cancel"));
  // The client area ends 7 pixels past the button.
  const QRect b = BotCancelar->geometry();
  setFixedSize(b.x() + b.width() + 7, b.y() + b.height() + 7);
  setWindowTitle(ui_textos::Q(Idioma_Relieves.Texto(40)));
}

void TForm_Regenerador::BotCancelarClick() {
  Stopper_Relieve.Para();
  // Setting the result does not hide the window.
  setResult(QDialog::Rejected);  // mrAbort: the window is only ever shown, never run
}
