/*
 * Connects the element clipboard interface to Qt's clipboard. Writing is a transaction: Abre
 * starts it, Vacia and Pon collect data in nuevos_, and Cierra hands everything over in one step.
 * Reading goes straight to the system clipboard and needs no Abre.
 */
#include "Unit_frame_portapapeles.h"

#include <QByteArray>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QString>
#include <QStringList>

namespace {

// The clipboard needs a QGuiApplication, so no application or a console-only one gives null.
QClipboard* Sistema() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr; }

}  // namespace

TPortapapelesQt::TPortapapelesQt() = default;
TPortapapelesQt::~TPortapapelesQt() = default;

bool TPortapapelesQt::Abre() {
  // A second Abre before Cierra is refused, so the data being collected is not dropped.
  if (abierto_ || !Sistema()) return false;
  abierto_ = true;
  nuevos_.reset();
  return true;
}

void TPortapapelesQt::Cierra() {
  if (!abierto_) return;
  abierto_ = false;
  // The clipboard takes the data over.
  if (nuevos_) Sistema()->setMimeData(nuevos_.release());
}

// The empty object also matters without a later Pon: Cierra then clears the clipboard, whereas a
// null nuevos_ leaves it unchanged.
void TPortapapelesQt::Vacia() {
  if (abierto_) nuevos_ = std::make_unique<QMimeData>();
}

bool TPortapapelesQt::Pon(const std::string& formato, const std::string& datos) {
  if (!abierto_) return false;
  if (!nuevos_) nuevos_ = std::make_unique<QMimeData>();
  const QString tipo = QString::fromStdString(formato);
  // Text goes through setText so that other programs can paste it; other formats are stored byte
  // for byte.
  if (tipo == QLatin1String(portapapeles::kFormato_Texto))
    nuevos_->setText(QString::fromUtf8(datos.data(), qsizetype(datos.size())));
  else
    nuevos_->setData(tipo, QByteArray(datos.data(), qsizetype(datos.size())));
  return true;
}

std::vector<std::string> TPortapapelesQt::Formatos() {
  std::vector<std::string> r;
  QClipboard* c = Sistema();
  const QMimeData* m = c ? c->mimeData() : nullptr;
  if (!m) return r;
  for (const QString& f : m->formats()) r.push_back(f.toStdString());
  return r;
}

bool TPortapapelesQt::Lee(const std::string& formato, std::string& datos) {
  QClipboard* c = Sistema();
  const QMimeData* m = c ? c->mimeData() : nullptr;
  const QString tipo = QString::fromStdString(formato);
  if (!m || !m->hasFormat(tipo)) return false;
  const QByteArray b = tipo == QLatin1String(portapapeles::kFormato_Texto) ? m->text().toUtf8() : m->data(tipo);
  datos.assign(b.constData(), size_t(b.size()));
  return true;
}
