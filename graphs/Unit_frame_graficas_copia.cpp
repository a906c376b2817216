// The graph menu's copies to the clipboard: the picture and the data.
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDateTime>
#include <QImage>
#include <QMimeData>
#ifdef SENDERIX_SVG
#include <QSvgGenerator>
#endif
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Idioma_gps.h"
#include "Plat_dialogs.h"
#include "Unit_frame_graficas.h"

namespace {

// A time axis counts days from 30 December 1899, local time; below one day
// it holds the time of day only.
std::string Texto_Fecha(double dias) {
  // The axis value is already local time, so the origin is built in UTC to keep the local zone's
  // daylight changes from shifting it. 1.5 gives 1899-12-31 12:00:00, and 0.5 just 12:00:00.
  const QDateTime origen(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC);
  // Rounded, not cut: the text drops the milliseconds, so a value a hair under a full second would
  // otherwise show the second before.
  const qint64 ms = qint64(std::llround(dias * 86400000.0));
  return origen.addMSecs(ms).toString(dias < 1.0 ? "hh:mm:ss" : "yyyy-MM-dd hh:mm:ss").toStdString();
}

std::string Texto_Numero(double v) {
  char t[40];
  std::snprintf(t, sizeof t, "%.10g", v);
  return t;
}

}  // namespace

// Owns datos from the call on, deleting it when there is no clipboard; callers must not touch it
// afterwards.
bool Pon_Portapapeles(QMimeData* datos) {
  QClipboard* portapapeles = QApplication::clipboard();
  if (!portapapeles) {
    delete datos;
    plat::Message_Box(Idioma_DorodEDE.Texto(253), Idioma_DorodEDE.Texto(1), plat::MB_OK);
    return false;
  }
  portapapeles->setMimeData(datos);
  return true;
}

bool Copia_Grafica(int ancho, int alto, const std::function<bool(QPaintDevice*)>& pinta) {
  const int w = std::max(1, ancho), h = std::max(1, alto);
  auto* datos = new QMimeData;
#ifdef SENDERIX_SVG
  // The vector drawing stands for the Windows metafile of the clipboard.
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  {
    // The generator lives in its own block so that it is finished before the buffer is read below.
    QSvgGenerator svg;
    svg.setOutputDevice(&buffer);
    svg.setSize(QSize(w, h));
    svg.setViewBox(QRect(0, 0, w, h));
    svg.setTitle("Senderix");
    pinta(&svg);
  }
  datos->setData("image/svg+xml", buffer.data());
#endif
  QImage imagen(w, h, QImage::Format_RGB32);
  // A new QImage holds undefined pixels, so the white goes in before painting.
  imagen.fill(Qt::white);
  if (!pinta(&imagen)) {
    // Not yet handed to the clipboard, so still ours to delete.
    delete datos;
    return false;
  }
  datos->setImageData(imagen);
  return Pon_Portapapeles(datos);
}

std::string TFrame_Graficas_2005::Texto_Datos() {
  std::string texto;
  TGrafico& g = Grafico();
  for (int k = 0; k < g.Num_Series(); ++k) {
    const TSerieGrafico* s = g.Serie(k);
    if (!s || !s->Visible || s->Num_Puntos() == 0) continue;
    texto += (s->Titulo.empty() ? s->Nombre : s->Titulo) + "\n";
    for (int i = 0; i < s->Num_Puntos(); ++i) {
      const double x = s->X[size_t(i)], y = s->Y[size_t(i)];
      // Points with a NaN or infinite value give no row, so a curve can have fewer rows than
      // points.
      if (!std::isfinite(x) || !std::isfinite(y)) continue;
      texto += (s->X_Fecha ? Texto_Fecha(x) : Texto_Numero(x)) + "\t" + Texto_Numero(y) + "\n";
    }
  }
  return texto;
}

bool TFrame_Graficas_2005::CopiarDatosQORClick() {
  const std::string texto = Texto_Datos();
  // With no visible curve holding points, the clipboard keeps its old contents.
  if (texto.empty()) return false;
  auto* datos = new QMimeData;
  datos->setText(QString::fromStdString(texto));
  return Pon_Portapapeles(datos);
}

bool TFrame_Graficas_2005::CopiarMetafileClick() {
  const int w = std::max(1, Chart2->width()), h = std::max(1, Chart2->height());
  const bool ok = Copia_Grafica(w, h, [this, w, h](QPaintDevice* d) { return Pinta_En_Dispositivo(d, w, h); });
  Chart2->update();
  return ok;
}
