/*
 * Holds the window utilities that need Qt: opacity and colour-key holes for a window, a folder
 * dialog that can be kept below a root, a table widget run as a text grid, and a file's icon saved
 * as a bitmap. These parts do not depend on each other. The grid keeps its own column and row
 * counters beside the widget's, so columns and rows should be added and removed through its
 * methods, with the columns before the rows.
 */
#include "Unit_frame_ventanas.h"

#include <QApplication>
#include <QBitmap>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QImage>
#include <QSaveFile>
#include <QStyle>
#include <QTableWidget>
#include <QTimer>

#include <algorithm>
#include <vector>

#include "Ventanas.h"

// ---------------------------------------------------------------------------------------
// Layered windows

namespace {

bool Atributos_Capa(void* ventana, uint32_t color_clave, uint8_t alfa, uint32_t flags) {
  auto* w = static_cast<QWidget*>(ventana);
  if (!w) return false;
  // The two flags are independent, and a call with neither succeeds without changing the window.
  if (flags & TWinExFunc::LWA_ALPHA) w->setWindowOpacity(alfa / 255.0);
  if (flags & TWinExFunc::LWA_COLORKEY) {
    // The key colour is 0x00BBGGRR; its pixels become holes in the window.
    const QRgb clave = qRgb(color_clave & 0xFF, (color_clave >> 8) & 0xFF, (color_clave >> 16) & 0xFF);
    // The mask comes from the window's picture at the moment of the call. Converting to RGB32
    // gives each pixel an alpha of 0xFF, as qRgb does for the key, so only the colour decides the
    // match.
    QImage imagen = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
    w->setMask(QBitmap::fromImage(imagen.createMaskFromColor(clave, Qt::MaskOutColor)));
  }
  return true;
}

}  // namespace

void Instala_Ventanas_Qt() { TWinExFunc::Ofrece_Funciones(Atributos_Capa, nullptr); }

// ---------------------------------------------------------------------------------------
// Folder chooser

bool Selecciona_Directorio(QWidget* propietario, const char* titulo, DString& carpeta,
                           const char* raiz, TFuncSeleccionDirectorio func, void* dato) {
  QFileDialog dlg(propietario, QString::fromUtf8(titulo ? titulo : ""));
  dlg.setFileMode(QFileDialog::Directory);
  dlg.setOptions(QFileDialog::ShowDirsOnly | QFileDialog::ReadOnly |
                 QFileDialog::DontUseNativeDialog);
  // Stays empty when raiz is null, empty or not an existing folder; dentro then accepts every
  // path.
  QString base;
  if (raiz && *raiz && QFileInfo(QString::fromUtf8(raiz)).isDir())
    base = QFileInfo(QString::fromUtf8(raiz)).absoluteFilePath();
  auto dentro = [&base](const QString& ruta) {
    if (base.isEmpty()) return true;
    const QString r = QFileInfo(ruta).absoluteFilePath();
    // The slash makes the comparison stop at a folder name: with base /datos, /datos/a is inside
    // and /datos2 is not. A base such as / already ends in one.
    return r == base || r.startsWith(base.endsWith('/') ? base : base + '/');
  };
  QString inicio = QString::fromUtf8(carpeta.Texto());
  // A start folder outside the root is replaced by the root itself.
  if (inicio.isEmpty() || !dentro(inicio)) inicio = base;
  if (!inicio.isEmpty()) dlg.setDirectory(inicio);
  if (!base.isEmpty()) {
    dlg.setSidebarUrls({QUrl::fromLocalFile(base)});
    // Entering a folder outside the root sends the dialog back to the root, which is itself
    // inside, so the handler does not repeat.
    QObject::connect(&dlg, &QFileDialog::directoryEntered, &dlg, [&dlg, base, dentro](const QString& d) {
      if (!dentro(d)) dlg.setDirectory(base);
    });
  }
  // The first notice waits in a zero timer until exec runs the event loop, and has dlg as its
  // context so that it cannot fire after the dialog is gone.
  if (func) {
    auto avisa = [func, dato](const QString& ruta) {
      // This buffer lives only for the call, so func must copy the path if it wants to keep it.
      const QByteArray utf8 = ruta.toUtf8();
      func(dato, utf8.constData());
    };
    QObject::connect(&dlg, &QFileDialog::currentChanged, &dlg, avisa);
    // The folder it opens on counts as the first selection.
    if (!inicio.isEmpty()) QTimer::singleShot(0, &dlg, [avisa, inicio] { avisa(inicio); });
  }
  if (dlg.exec() != QDialog::Accepted) return false;
  const QStringList elegidas = dlg.selectedFiles();
  // The accepted path is checked too, because directoryEntered reports only the folders entered.
  // carpeta is written after this last test, so every false return leaves it unchanged.
  if (elegidas.isEmpty() || !dentro(elegidas.first())) return false;
  carpeta.Asigna_Texto(elegidas.first().toUtf8().constData());
  return true;
}

// ---------------------------------------------------------------------------------------
// Text grid

int TRejillaTexto::Anade_Columna(const char* titulo, int ancho) {
  // The counter advances even without a widget, so indices stay consecutive.
  const int indice = columnas_++;
  if (!Rejilla) return indice;
  // The column must exist before its title and width can be set.
  Rejilla->setColumnCount(columnas_);
  Rejilla->setHorizontalHeaderItem(indice, new QTableWidgetItem(QString::fromUtf8(titulo ? titulo : "")));
  Rejilla->setColumnWidth(indice, ancho);
  return indice;
}

// The rows keep their count; Vacia is what resets them.
void TRejillaTexto::Borra_Columnas() {
  columnas_ = 0;
  if (Rejilla) Rejilla->setColumnCount(0);
}

void TRejillaTexto::Vacia() {
  filas_ = 0;
  if (Rejilla) Rejilla->setRowCount(0);
}

int TRejillaTexto::Anade_Fila(const char* texto) {
  const int fila = filas_++;
  if (!Rejilla) return fila;
  Rejilla->setRowCount(filas_);
  std::vector<DString> campos;
  DString(texto ? texto : "").Trocea("\t", campos, -1, true);
  // Fields beyond the last column are dropped and missing ones leave their cells without an item:
  // with three columns, four fields lose the last one and two fields fill only the first two
  // cells.
  const int n = std::min<int>(static_cast<int>(campos.size()), Rejilla->columnCount());
  for (int i = 0; i < n; ++i)
    Rejilla->setItem(fila, i, new QTableWidgetItem(QString::fromUtf8(campos[i].Texto())));
  return fila;
}

int TRejillaTexto::Fila_Actual() const {
  if (!Rejilla) return -1;
  const int r = Rejilla->currentRow();
  // Qt gives -1 when no cell is current, and that falls out here as well.
  return r >= 0 && r < filas_ ? r : -1;
}

int TRejillaTexto::Selecciona_Fila(int indice) {
  // The upper limit is applied first so that an empty grid ends at 0: with no rows, 4 becomes -1
  // and then 0. With ten rows, 12 becomes 9 and -3 becomes 0.
  if (indice > filas_ - 1) indice = filas_ - 1;
  if (indice < 0) indice = 0;
  // Covers the empty grid, where row 0 does not exist: the index is returned and no selection is
  // made.
  if (!Rejilla || indice >= Rejilla->rowCount()) return indice;
  Rejilla->setCurrentCell(indice, 0);
  // Drops what setCurrentCell has selected, so that only the range set below remains.
  Rejilla->clearSelection();
  // The range covers at most the first six columns: four columns give 3 as the last, ten give 5.
  const int ultima = std::min(5, Rejilla->columnCount() - 1);
  if (ultima >= 0)
    Rejilla->setRangeSelected(QTableWidgetSelectionRange(indice, 0, indice, ultima), true);
  return indice;
}

int TRejillaTexto::Num_Filas() const { return Rejilla ? Rejilla->rowCount() : 0; }

// Counts the span from the topmost to the bottommost selected row, including rows between separate
// ranges: ranges 2 to 3 and 6 to 6 give 5.
int TRejillaTexto::Num_Seleccionadas() const {
  if (!Rejilla) return 0;
  const auto rangos = Rejilla->selectedRanges();
  if (rangos.isEmpty()) return 0;
  int arriba = rangos.first().topRow(), abajo = rangos.first().bottomRow();
  for (const auto& r : rangos) {
    arriba = std::min(arriba, r.topRow());
    abajo = std::max(abajo, r.bottomRow());
  }
  return abajo - arriba + 1;
}

int TRejillaTexto::Filas_Seleccionadas(int* filas, int capacidad) const {
  const int n = std::min(capacidad, Num_Seleccionadas());
  // Also covers a missing widget and an empty selection, both counted as 0 above, so first() below
  // has a range to return.
  if (n <= 0 || !filas) return 0;
  int arriba = Rejilla->selectedRanges().first().topRow();
  for (const auto& r : Rejilla->selectedRanges()) arriba = std::min(arriba, r.topRow());
  // Consecutive rows from the top of the span, matching the count: a span of 2 to 6 with a
  // capacity of 3 gives 2, 3 and 4.
  for (int i = 0; i < n; ++i) filas[i] = arriba + i;
  return n;
}

// ---------------------------------------------------------------------------------------
// File icons

bool Guarda_Icono_Fichero(const char* ruta, const char* fichero_bmp) {
  if (!ruta || !fichero_bmp || !*fichero_bmp) return false;
  // Icons, pixmaps and the style all need a running application object.
  if (!qApp) return false;
  const QFileInfo info(QString::fromUtf8(ruta));
  QFileIconProvider proveedor;
  QIcon icono = proveedor.icon(info);
  const int lado = QApplication::style()->pixelMetric(QStyle::PM_SmallIconSize);
  // A generic folder or file icon stands in when the provider has none that can be drawn.
  if (icono.isNull() || icono.pixmap(lado).isNull())
    icono = QApplication::style()->standardIcon(info.isDir() ? QStyle::SP_DirIcon
                                                             : QStyle::SP_FileIcon);
  const QImage imagen = icono.pixmap(lado, lado).toImage().convertToFormat(QImage::Format_ARGB32);
  if (imagen.isNull()) return false;
  // Takes the size of the picture obtained, since a pixmap can come out smaller than the side
  // asked for.
  QImage bmp(imagen.size(), QImage::Format_RGB888);
  for (int y = 0; y < imagen.height(); ++y)
    for (int x = 0; x < imagen.width(); ++x) {
      const QRgb p = imagen.pixel(x, y);
      // The 24-bit format has no alpha, so each pixel is either fully kept or replaced: alpha 127
      // turns magenta, alpha 128 keeps its colour unblended.
      bmp.setPixel(x, y, qAlpha(p) < 128 ? qRgb(255, 0, 255) : qRgb(qRed(p), qGreen(p), qBlue(p)));
    }
  // QSaveFile writes to a temporary file and replaces the target only in commit, so a failed save
  // leaves an earlier bitmap intact.
  QSaveFile f(QString::fromUtf8(fichero_bmp));
  if (!f.open(QIODevice::WriteOnly)) return false;
  if (!bmp.save(&f, "BMP")) {
    f.cancelWriting();
    return false;
  }
  return f.commit();
}
