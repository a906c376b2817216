#pragma once
// Shared by the map drawing tests: a viewer context over UTM zone 31 that
// draws into an off-screen picture, a configuration of its own in a fresh
// folder, and positions given in metres from a point of that zone.
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>

#include "Config_gps.h"
#include "Datums.h"
#include "Dibujo_gps.h"
#include "Idc_senderix.h"
#include "Objetos_idc.h"
#include "Plat_folders.h"
#include "Plat_ini.h"
#include "Proy_utm.h"
#include "Punt_utm.h"
#include "Test_util.h"

// Rectangles compared and printed by the checks.
inline bool operator==(const TRectIG& a, const TRectIG& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
inline void PrintTo(const TRectIG& r, std::ostream* os) {
  *os << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}

namespace mapa_test {

// The shipped datum list, loaded once.
inline void Carga_Datums() {
  if (Lista_Datums.Num_Datums() > 0) return;
  test::Temp_Dir carpeta;
  test::Write_File(carpeta.File("datumsb.dat"),
                   test::Read_File(std::string(SENDERIX_SOURCE_DIR) + "/data/datumsb.dat"));
  const std::string anterior = plat::Program_Folder();
  plat::Set_Program_Folder(carpeta.Path());
  DString error;
  Lista_Datums.Lee_Ficheros(error);
  plat::Set_Program_Folder(anterior);
}

// The position `este` and `norte` metres from (430000, 4600000) of zone 31T.
inline TPuntoCoord En_Metros(double este, double norte) {
  TPuntoUTM u(430000 + este, 4600000 + norte, TZonaUTM(31, 'T'), 0);
  TPuntoCoord c;
  c.Asigna_UTM(u);
  return c;
}

// A viewer context of the given size in pixels, centred on En_Metros(0, 0)
// at the given metres per pixel, drawing into a white picture.
class Mapa : public IDC_Senderix {
 public:
  Mapa(int ancho, int alto, double metros_por_pixel) {
    imagen.Crea(ancho, alto);
    canvas = std::make_unique<TCanvasIG>(imagen.Get_HDC());
    Set_Canvas(canvas.get());
    Pon_Rect(TRectIG(0, 0, ancho, alto));
    W.m[4] = -1;
    TProyeccion p;
    p.Asigna_Proyeccion(new TProyeccionUTM(31, true));
    Set_Proyeccion(p);
    Calcula_Transformacion();
    Zoom_Escala_Centro(En_Metros(0, 0), 1.0 / metros_por_pixel);
    Limpia();
  }
  void Limpia(TColorIG fondo = TColorIG::Blanco()) {
    Set_Pluma(TColorIG::Ninguno(), 1);
    Set_Brocha(fondo);
    Pinta_Rectangulo(TRectIG(-1, -1, imagen.Ancho() + 2, imagen.Alto() + 2));
    Set_Pluma(TColorIG::Negro(), 1);
  }
  TPointIG Pixel_De(const TPuntoCoord& c) const {
    TPointIG p;
    EXPECT_TRUE(Coord_a_Pixel(c, p));
    return p;
  }
  // Where a waypoint's mark and the legs through it are drawn: the nearest
  // pixel, as for the vertices of lines.
  TPointIG Pixel_Marca(const TPuntoCoord& c) const {
    TPointIG p;
    EXPECT_TRUE(dibujo_gps::Pixel_Dibujo(*this, c, p));
    return p;
  }
  TColorIG Pixel(int x, int y) const {
    const TDatosDib d = imagen.Datos_Dib();
    if (x < 0 || y < 0 || x >= d.ancho || y >= d.Alto()) return TColorIG::Ninguno();
    const uint8_t* p = d.bits + y * d.Bytes_Fila() + x * 4;
    return TColorIG::TColorIG_RGB(p[2], p[1], p[0]);
  }
  TColorIG Pixel(const TPointIG& p) const { return Pixel(p.x, p.y); }
  // Pixels of the colour inside the rectangle (clipped to the picture).
  int Cuenta(TColorIG c, const TRectIG& r) const {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) n += Pixel(x, y) == c;
    return n;
  }
  int Cuenta(TColorIG c) const { return Cuenta(c, TRectIG(0, 0, imagen.Ancho(), imagen.Alto())); }
  // Pixels that are not white.
  int Pintados(const TRectIG& r) const {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) {
        const TColorIG c = Pixel(x, y);
        n += c != TColorIG::Blanco() && !c.Es_Ninguno();
      }
    return n;
  }
  int Pintados() const { return Pintados(TRectIG(0, 0, imagen.Ancho(), imagen.Alto())); }
  // The smallest rectangle holding every pixel that is not white.
  TRectIG Caja_Pintada() const {
    TRectIG r(0, 0, 0, 0);
    bool hay = false;
    for (int y = 0; y < imagen.Alto(); ++y)
      for (int x = 0; x < imagen.Ancho(); ++x)
        if (Pixel(x, y) != TColorIG::Blanco()) {
          if (!hay) r = TRectIG(x, y, x + 1, y + 1);
          r.left = std::min(r.left, x);
          r.top = std::min(r.top, y);
          r.right = std::max(r.right, x + 1);
          r.bottom = std::max(r.bottom, y + 1);
          hay = true;
        }
    return r;
  }
  // The smallest rectangle holding every pixel of the colour (right and
  // bottom exclusive); empty when there is none.
  TRectIG Caja(TColorIG c) const {
    TRectIG r(0, 0, 0, 0);
    bool hay = false;
    for (int y = 0; y < imagen.Alto(); ++y)
      for (int x = 0; x < imagen.Ancho(); ++x)
        if (Pixel(x, y) == c) {
          if (!hay) r = TRectIG(x, y, x + 1, y + 1);
          r.left = std::min(r.left, x);
          r.top = std::min(r.top, y);
          r.right = std::max(r.right, x + 1);
          r.bottom = std::max(r.bottom, y + 1);
          hay = true;
        }
    return r;
  }
  // Pixels of the colour whose distance from the centre lies within [r0, r1].
  int Cuenta_Anillo(TColorIG c, const TPointIG& centro, double r0, double r1) const {
    int n = 0;
    for (int y = 0; y < imagen.Alto(); ++y)
      for (int x = 0; x < imagen.Ancho(); ++x) {
        const double d = std::hypot(x - centro.x, y - centro.y);
        n += d >= r0 && d <= r1 && Pixel(x, y) == c;
      }
    return n;
  }
  // The same pixels as the other picture.
  bool Igual_Que(const Mapa& otro) const {
    for (int y = 0; y < imagen.Alto(); ++y)
      for (int x = 0; x < imagen.Ancho(); ++x)
        if (Pixel(x, y) != otro.Pixel(x, y)) return false;
    return true;
  }
  // Saves a PNG for a person to look at when SENDERIX_IDC_PNG names a folder.
  void Guarda_Si_Pedido(const char* nombre) const {
    const char* dir = std::getenv("SENDERIX_IDC_PNG");
    if (!dir) return;
    const TDatosDib d = imagen.Datos_Dib();
    QImage(d.bits, d.ancho, d.Alto(), d.Bytes_Fila(), QImage::Format_RGB32)
        .save(QString::fromUtf8(dir) + "/" + nombre);
  }

  TImagenIG imagen;
  std::unique_ptr<TCanvasIG> canvas;
};

// A configuration of its own in a fresh folder, installed as the program's.
// It is made once per suite (its first run writes every key, which takes a
// while); each test starts from the settings the suite's SetUp gives.
class Entorno : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    Carga_Datums();
    carpeta_ = new test::Temp_Dir;
    anterior_ = config;
    cfg_ = new TConfig(carpeta_->File("gps.ini").c_str());
    config = cfg_;
  }
  static void TearDownTestSuite() {
    config = anterior_;
    delete cfg_;
    plat::Ini_Forget(carpeta_->File("gps.ini"));
    delete carpeta_;
  }
  void Pon(const char* seccion, const char* clave, const std::string& valor) {
    ASSERT_TRUE(config->Asigna_Texto_Variable(seccion, clave, valor.c_str())) << seccion << " " << clave;
  }

  test::Temp_Dir dir;

 private:
  static inline test::Temp_Dir* carpeta_ = nullptr;
  static inline TConfig* anterior_ = nullptr;
  static inline TConfig* cfg_ = nullptr;
};

}  // namespace mapa_test
