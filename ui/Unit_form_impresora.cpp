/*
 * Keeps one printer object for the whole process and lets the user configure it. The print dialog
 * works directly on that shared object, so what is chosen there holds for later users of
 * Impresora_Actual.
 */
#include "Unit_form_impresora.h"

#include <QApplication>
#include <QCoreApplication>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include <memory>

#include "Fichero_idioma.h"
#include "Idioma_gps.h"
#include "Plat_dialogs.h"

namespace {

std::unique_ptr<QPrinter> g_impresora;

void Borra_Impresora() { g_impresora.reset(); }

}  // namespace

QPrinter& Impresora_Actual() {
  if (!g_impresora) {
    g_impresora = std::make_unique<QPrinter>(QPrinter::HighResolution);
    // The printer must be destroyed while the application is shutting down, not later among the
    // process statics, since QPrinter relies on a living application object.
    qAddPostRoutine(Borra_Impresora);
  }
  return *g_impresora;
}

const char* Error_Impresora(const QPrinter& impresora) {
  // Printing to a named PDF file needs no installed printer, so this case is settled before the
  // printer list is looked at.
  if (impresora.outputFormat() == QPrinter::PdfFormat && !impresora.outputFileName().isEmpty()) return "";
  if (QPrinterInfo::availablePrinters().isEmpty() || !impresora.isValid())
    return Idioma_Printer.Texto(12);
  return "";
}

bool Pregunta_Impresora(QWidget* ventana) {
  QPrinter& impresora = Impresora_Actual();
  if (QPrinterInfo::availablePrinters().isEmpty()) {
    plat::Message_Box(Error_Impresora(impresora), Idioma_DorodEDE.Texto(1), plat::MB_ICONERROR);
    return false;
  }
  auto* d = new QPrintDialog(&impresora, ventana ? ventana : QApplication::activeWindow());
  const bool ok = d->exec() == QDialog::Accepted;
  delete d;
  return ok;
}
