/*
 * Keeps the program's button, field, element and check pictures as lists of equally sized images,
 * addressed by index. Reinicia fills the lists from built-in strips; Carga_Botones can replace the
 * buttons with a strip from disk, and single files can then be appended, each remembered with its
 * index. An index is a position in its list, so emptying a list invalidates those given out
 * before, and the caches must be cleared with it. Carga_Botones has to run before Anyade_Boton.
 * Transparent colours in the files become alpha 0 in the images.
 */
#include "Unit_form_recursos.h"

#include <QFile>

#include "Bmp_ig.h"
#include "Dib_ig.h"
#include "Dibmask_ig.h"
#include "Nom_fitx.h"
#include "Plat_datafile.h"
#include "Plat_folders.h"

namespace {

// Reads the same with red and blue swapped, so it fits both Qt's pixel order and the DIB order,
// which has red in the low byte.
constexpr uint32_t kMagenta = 0xFF00FF;

// The built-in images: strips compiled into the program.
QImage Tira_Interna(const char* nombre) {
  QImage tira(QString(":/recursos/") + nombre);
  if (tira.isNull()) return tira;
  // The loop below treats each row as 32-bit QRgb values, so the format has to be fixed first.
  tira = tira.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < tira.height(); ++y) {
    auto* fila = reinterpret_cast<QRgb*>(tira.scanLine(y));
    for (int x = 0; x < tira.width(); ++x)
      if ((fila[x] & 0xFFFFFF) == 0xFF00FF) fila[x] = 0;
  }
  return tira;
}

void Carga_Internas(TListaImagenes& lista, const char* nombre, int num) {
  lista.Vacia();
  const QImage tira = Tira_Interna(nombre);
  // Exactly num cells are cut. Where the strip is shorter, Qt fills the copy with transparent
  // pixels, so the list still gets num entries. A strip that cannot be loaded leaves the list
  // empty.
  if (!tira.isNull()) lista.Anyade_Tira(tira.copy(0, 0, num * lista.Ancho(), lista.Alto()));
}

std::string Carpeta_Internos() { return plat::Program_Folder() + "/symbols/internal"; }

std::string Nombre_Parte(const char* fichero) {
  TStringNomFitx n(fichero);
  return n.Nombre().Texto();
}

bool Existe(const std::string& f) { return !f.empty() && QFile::exists(QString::fromStdString(f)); }

}  // namespace

// Turns a DIB into an ARGB image; an empty DIB gives a null one. A non-empty mask decides
// transparency alone and overrides the transparent colour: any non-zero mask pixel is transparent.
QImage Imagen_De_Dib(const TDibIG& dib, const TDibIG* mascara, const uint32_t* transparente) {
  if (dib.Vacio()) return QImage();
  const int ancho = dib.Ancho(), alto = dib.Alto();
  // A positive signed height means that the bottom row comes first in memory: with 20 rows, image
  // row 0 is read from memory row 19.
  const bool abajo_arriba = dib.Alto_Con_Signo() > 0;
  QImage r(ancho, alto, QImage::Format_ARGB32);
  for (int y = 0; y < alto; ++y) {
    // Pixels are read by memory row.
    const int fila = abajo_arriba ? alto - 1 - y : y;
    auto* destino = reinterpret_cast<QRgb*>(r.scanLine(y));
    for (int x = 0; x < ancho; ++x) {
      const uint32_t v = dib.Get_Pixel(x, fila).valor & 0xFFFFFF;
      bool transparente_aqui = transparente && v == (*transparente & 0xFFFFFF);
      if (mascara && !mascara->Vacio()) transparente_aqui = (mascara->Get_Pixel(x, fila).valor & 0xFFFFFF) != 0;
      destino[x] = transparente_aqui ? 0 : qRgb(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF);
    }
  }
  return r;
}

// ---------------------------------------------------------------------------------------

int TListaImagenes::Anyade_Tira(const QImage& tira) {
  int n = 0;
  if (tira.height() < alto_) return 0;
  // Only whole cells are taken: a strip 50 wide with cells of 20 gives two images, and the last 10
  // columns are dropped.
  for (int x = 0; x + ancho_ <= tira.width(); x += ancho_, ++n)
    imagenes_.push_back(QPixmap::fromImage(tira.copy(x, 0, ancho_, alto_)));
  return n;
}

int TListaImagenes::Anyade(const QImage& imagen) {
  // The picture must have exactly the size of a cell; nothing is scaled here.
  if (imagen.width() != ancho_ || imagen.height() != alto_) return -1;
  imagenes_.push_back(QPixmap::fromImage(imagen));
  return Num() - 1;
}

TListaImagenes::TListaImagenes(int ancho, int alto) : ancho_(ancho), alto_(alto) {}
TListaImagenes::~TListaImagenes() = default;

// dibs_ runs parallel to imagenes_, so both are emptied; a leftover entry would paint the old
// picture under a new index.
void TListaImagenes::Vacia() {
  imagenes_.clear();
  dibs_.clear();
}

bool TListaImagenes::Pinta_Imagen(IDC& dc, int i, int x, int y) {
  if (i < 0 || i >= Num()) return false;
  // Resized before the reference below is taken, since resizing could move the elements. Each
  // entry is built on its first painting and then kept; a failed build stores nothing and is tried
  // again next time.
  if (dibs_.size() < imagenes_.size()) dibs_.resize(imagenes_.size());
  auto& dib = dibs_[size_t(i)];
  if (!dib) {
    // Transparent pixels: black in the picture, set in the mask (rows stored
    // bottom-up).
    const QImage im = imagenes_[size_t(i)].toImage().convertToFormat(QImage::Format_ARGB32);
    auto d = std::make_unique<TDibIGyMask>();
    TDibIG clave;
    if (!d->Imagen().Crea(im.width(), im.height(), 24) || !clave.Crea(im.width(), im.height(), 24)) return false;
    for (int v = 0; v < im.height(); ++v)
      for (int u = 0; u < im.width(); ++u) {
        const QRgb c = im.pixel(u, v);
        const bool transparente = qAlpha(c) < 128;
        const TColorIG color = TColorIG::TColorIG_RGB(uint8_t(qRed(c)), uint8_t(qGreen(c)), uint8_t(qBlue(c)));
        d->Imagen().Pon_Pixel(u, im.height() - 1 - v, transparente ? TColorIG::Negro() : color);
        // The mask is made from this second picture by looking for magenta. An opaque pixel that
        // really is magenta is stored here as 0xFE00FE so that it does not become a hole; the
        // painted picture keeps its true colour.
        clave.Pon_Pixel(u, im.height() - 1 - v, transparente ? TColorIG(kMagenta) : (color.valor == kMagenta ? TColorIG(0xFE00FE) : color));
      }
    d->Mascara().Crea_Mascara(clave, TColorIG(kMagenta));
    dib = std::move(d);
  }
  return dib->Pinta_En(dc, TPointIG(x, y));
}

QPixmap TListaImagenes::Pixmap(int i) const { return i >= 0 && i < Num() ? imagenes_[size_t(i)] : QPixmap(); }

QIcon TListaImagenes::Icono(int i) const {
  const QPixmap p = Pixmap(i);
  return p.isNull() ? QIcon() : QIcon(p);
}

// ---------------------------------------------------------------------------------------

TForm_Recursos& TForm_Recursos::Global() {
  static TForm_Recursos* recursos = new TForm_Recursos();  // lives to the end of the process
  return *recursos;
}

TForm_Recursos::TForm_Recursos() { Reinicia(); }

void TForm_Recursos::Reinicia() {
  // Lets Carga_Botones try the disk file again. The caches go too, because the lists they index
  // are rebuilt below.
  botones_cargados_ = false;
  cache_botones_.clear();
  cache_elementos_.clear();
  DavavIdedUZA2020disabled.Vacia();
  Carga_Internas(DavavIdedUZA2020, "buttons20.bmp", Num_Botones_Internos);
  Carga_Internas(ImageListCampos16, "campos16.bmp", Num_Campos_Internos);
  Carga_Internas(ImageListElementos, "elementos16.bmp", Num_Elementos_Internos);
  Carga_Internas(CheckBoxImageList, "checks16.bmp", Num_Checks_Internos);
}

void TForm_Recursos::Carga_Botones() {
  if (botones_cargados_) return;
  // The file is tried once, whatever happens.
  botones_cargados_ = true;
  const std::string fichero = plat::Find_Data_File(Carpeta_Internos(), "buttons20.bmp");
  if (fichero.empty()) return;
  TDibIG tira;
  DString error;
  // The strip must be 20 high and at least one button wide; otherwise the built-in buttons stay.
  if (!Lee_BMP(tira, fichero.c_str(), error) || tira.Alto() != 20 || tira.Ancho() < 20) return;
  const QImage imagen = Imagen_De_Dib(tira, nullptr, &kMagenta);
  DavavIdedUZA2020.Vacia();
  DavavIdedUZA2020.Anyade_Tira(imagen);
}

int TForm_Recursos::Anyade_Boton(const char* fichero, const char* base) {
  // A button added before Carga_Botones would lose its index when that function empties the list,
  // so it is refused.
  if (!botones_cargados_ || !fichero || !*fichero) return -1;
  const std::string nombre = Nombre_Parte(fichero);
  // The key is the name without its folder, so files of the same name in different folders share
  // the first one's button.
  for (const TElemsAux16& e : cache_botones_)
    if (e.Fichero == nombre) return e.Indice;
  // Tried in order: the path as given, the internal symbols folder, and the name relative to base.
  std::string ruta = fichero;
  if (!Existe(ruta)) {
    ruta = plat::Find_Data_File(Carpeta_Internos(), nombre);
    if (ruta.empty() && base && *base) {
      TStringNomFitx n(nombre.c_str());
      n.Hace_Absoluto(TStringNomFitx(base));
      ruta = n.Texto();
    }
  }
  if (!Existe(ruta)) return -1;
  TDibIGyMask leida;
  DString error;
  if (!leida.Lee(ruta.c_str(), error) || leida.Esta_Vacia()) return -1;
  QImage imagen;
  if (leida.Ancho() == 20 && leida.Alto() == 20) {
    imagen = Imagen_De_Dib(leida.Imagen(), &leida.Mascara());
  } else {
    TDibIG plana;
    if (!Lee_BMP(plana, ruta.c_str(), error)) return -1;
    TDibIG cuadro;
    if (!cuadro.Crea(20, 20, 24)) return -1;
    uint32_t transparente = leida.Color_Transparente().valor;
    if (plana.Ancho() <= 20 && plana.Alto() <= 20) {
      // Unscaled in the middle of a magenta square.
      transparente = kMagenta;
      for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) cuadro.Pon_Pixel(x, y, TColorIG(kMagenta));
      const QImage p = Imagen_De_Dib(plana);
      // Centres the picture, rounding down: 16 by 16 starts at 2, 2.
      const int x0 = (20 - plana.Ancho()) / 2, y0 = (20 - plana.Alto()) / 2;
      QImage r = Imagen_De_Dib(cuadro);
      for (int y = 0; y < p.height(); ++y)
        for (int x = 0; x < p.width(); ++x) r.setPixel(x0 + x, y0 + y, p.pixel(x, y));
      imagen = r;
    } else {
      // A picture over 20 in either direction is scaled to fill the square, without keeping its
      // proportions.
      if (!cuadro.Copia_Rect_Escalado(TRectIG{0, 0, 20, 20}, TRectIG{0, 0, plana.Ancho(), plana.Alto()}, plana))
        return -1;
      imagen = Imagen_De_Dib(cuadro);
    }
    // The transparent colour of the square.
    for (int y = 0; y < 20; ++y) {
      auto* fila = reinterpret_cast<QRgb*>(imagen.scanLine(y));
      for (int x = 0; x < 20; ++x) {
        const QRgb c = fila[x];
        // Repacks the pixel with red in the low byte to match transparente: pure red becomes
        // 0x0000FF.
        const uint32_t v = uint32_t(qRed(c)) | uint32_t(qGreen(c)) << 8 | uint32_t(qBlue(c)) << 16;
        if (qAlpha(c) && v == (transparente & 0xFFFFFF)) fila[x] = 0;
      }
    }
  }
  const int indice = DavavIdedUZA2020.Anyade(imagen);
  if (indice < 0) return -1;
  // Only successes are remembered, so a file that failed is tried again on the next call.
  cache_botones_.push_back({nombre, indice});
  return indice;
}

int TForm_Recursos::Anyade_Icono_Elemento(const char* fichero) {
  if (!fichero || !*fichero) return -1;
  // Here the key is the whole path as passed, not just the file name.
  for (const TElemsAux16& e : cache_elementos_)
    if (e.Fichero == fichero) return e.Indice;
  TDibIGyMask leida;
  DString error;
  if (!leida.Lee(fichero, error) || leida.Esta_Vacia()) return -1;
  QImage imagen;
  if (leida.Ancho() > 16 || leida.Alto() > 16) {
    TDibIG plana, cuadro;
    if (!Lee_BMP(plana, fichero, error) || !cuadro.Crea(16, 16, 24)) return -1;
    if (!cuadro.Copia_Rect_Escalado(TRectIG{0, 0, 16, 16}, TRectIG{0, 0, plana.Ancho(), plana.Alto()}, plana))
      return -1;
    const uint32_t t = leida.Color_Transparente().valor;
    imagen = Imagen_De_Dib(cuadro, nullptr, &t);
  } else {
    // Smaller icons are placed in the list's top-left corner.
    imagen = QImage(16, 16, QImage::Format_ARGB32);
    // A new QImage has undefined contents, and a smaller icon does not cover all of it.
    imagen.fill(0);
    const QImage p = Imagen_De_Dib(leida.Imagen(), &leida.Mascara());
    for (int y = 0; y < p.height(); ++y)
      for (int x = 0; x < p.width(); ++x) imagen.setPixel(x, y, p.pixel(x, y));
  }
  const int indice = ImageListElementos.Anyade(imagen);
  if (indice < 0) return -1;
  cache_elementos_.push_back({fichero, indice});
  return indice;
}
