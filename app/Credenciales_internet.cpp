/*
 * Supplies the web client with a function that asks for user and password in a modal dialog. The
 * function hands the dialog to the main thread and brings the answer back through references. The
 * main window is kept only as the dialog's parent.
 */
#include "Credenciales_internet.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QWidget>

#include "Idioma_gps.h"
#include "Internet_qor.h"
#include "Plat_messages.h"

namespace {

// Turns null by itself when the window is destroyed; the dialog then opens without a parent.
QPointer<QWidget> ventana_principal;

bool Pregunta(const std::string& url, long estado, std::string& usuario, std::string& password) {
  QDialog d(ventana_principal.data());
  d.setObjectName("Credenciales_Internet");
  // 407 is HTTP's status for a proxy that wants a login; other values take the second title.
  d.setWindowTitle(QString::fromUtf8(estado == 407 ? Idioma_Windows.Texto(31) : Idioma_Windows.Texto(32)));
  auto* forma = new QFormLayout(&d);
  auto* sitio = new QLabel(QString::fromStdString(url), &d);
  sitio->setTextInteractionFlags(Qt::TextSelectableByMouse);
  forma->addRow(sitio);
  auto* u = new QLineEdit(QString::fromStdString(usuario), &d);
  u->setObjectName("Usuario");
  auto* p = new QLineEdit(&d);
  p->setObjectName("Password");
  p->setEchoMode(QLineEdit::Password);
  forma->addRow(QStringLiteral("User name"), u);
  forma->addRow(QStringLiteral("Password"), p);
  auto* botones = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &d);
  QObject::connect(botones, &QDialogButtonBox::accepted, &d, &QDialog::accept);
  QObject::connect(botones, &QDialogButtonBox::rejected, &d, &QDialog::reject);
  forma->addRow(botones);
  // An empty user name counts as a cancel, and both strings stay as they came.
  if (d.exec() != QDialog::Accepted || u->text().isEmpty()) return false;
  usuario = u->text().toStdString();
  password = p->text().toStdString();
  return true;
}

}  // namespace

void Instala_Credenciales_Internet(QWidget* principal) {
  ventana_principal = principal;
  if (!principal) {
    Pon_Pide_Credenciales(nullptr);
    return;
  }
  // Web requests run on workers too: the dialog always runs on the main thread.
  Pon_Pide_Credenciales([](const std::string& url, long estado, std::string& usuario, std::string& password) {
    bool ok = false;
    // When the dialog could not be run, the client gets the same answer as for a cancel.
    if (!plat::Call_On_Main_Thread([&] { ok = Pregunta(url, estado, usuario, password); })) return false;
    return ok;
  });
}
