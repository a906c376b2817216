#pragma once
// Shared by the tests of the older track graphs and the bar graphs: a
// configuration of their own (edition, X mode, palette) installed as the
// program's, the shipped language file, generated tracks and routes, an
// off-screen picture attached to a graph context, and the comparison with
// the golden pictures in tests/fixtures/graficas_old.
//
// The golden pictures are made by tools/regenera_graficas_old.sh (which runs
// these tests with SENDERIX_REGENERA_GRAFICAS=1); look at them before
// committing new ones.
#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Color_ig.h"
#include "Config_gps.h"
#include "Config_util.h"
#include "Datums_util.h"
#include "Entorno_datos.h"
#include "Idc_graficas.h"
#include "Punt_vol.h"
#include "Ruta.h"
#include "Temps.h"
#include "Test_util.h"
#include "Vol_gps.h"

namespace graficas_old_test {

// An off-screen picture of the given size attached to a graph context.
class Lienzo {
 public:
  Lienzo(IDCgraficas& dc, int ancho, int alto) : dc_(dc) {
    imagen_.Crea(ancho, alto);
    canvas_ = std::make_unique<TCanvasIG>(imagen_.Get_HDC());
    dc.Set_Canvas(canvas_.get());
    dc.Ancho = ancho;
    dc.Alto = alto;
    dc.Set_Pluma(TColorIG::Ninguno(), 1);
    dc.Set_Brocha(TColorIG::Blanco());
    dc.Pinta_Rectangulo(TRectIG(-1, -1, ancho + 2, alto + 2));
    dc.Set_Pluma(TColorIG::Negro(), 1);
  }
  ~Lienzo() { dc_.Set_Canvas(nullptr); }
  QImage Imagen() const {
    TDatosDib d = imagen_.Datos_Dib();
    return QImage(d.bits, d.ancho, d.alto < 0 ? -d.alto : d.alto, d.Bytes_Fila(), QImage::Format_RGB32).copy();
  }
  TColorIG Pixel(int x, int y) const {
    const QRgb c = Imagen().pixel(x, y);
    return TColorIG::TColorIG_RGB(qRed(c), qGreen(c), qBlue(c));
  }

 private:
  IDCgraficas& dc_;
  TImagenIG imagen_;
  std::unique_ptr<TCanvasIG> canvas_;
};

// Compares with the golden picture: same size, and at most `tolerancia`
// pixels differing by more than 48 in a component (font rendering may move a
// glyph's edge between machines). With SENDERIX_REGENERA_GRAFICAS=1 the
// picture is written as the new golden one instead.
inline void Compara_Dorada(const QImage& imagen, const std::string& nombre, int tolerancia = 40) {
  const std::string ruta = test::Fixture("graficas_old/" + nombre);
  if (const char* r = std::getenv("SENDERIX_REGENERA_GRAFICAS"); r && *r == '1') {
    ASSERT_TRUE(imagen.save(QString::fromStdString(ruta), "PNG")) << ruta;
    return;
  }
  QImage dorada(QString::fromStdString(ruta));
  ASSERT_FALSE(dorada.isNull()) << "missing " << ruta;
  dorada = dorada.convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(dorada.size(), imagen.size()) << nombre;
  int distintos = 0;
  for (int y = 0; y < imagen.height(); ++y)
    for (int x = 0; x < imagen.width(); ++x) {
      const QRgb a = imagen.pixel(x, y), b = dorada.pixel(x, y);
      if (std::abs(qRed(a) - qRed(b)) > 48 || std::abs(qGreen(a) - qGreen(b)) > 48 || std::abs(qBlue(a) - qBlue(b)) > 48)
        ++distintos;
    }
  EXPECT_LE(distintos, tolerancia) << nombre << ": " << distintos << " pixels differ";
  if (distintos > tolerancia) {
    const std::string fuera = ::testing::TempDir() + "/" + nombre;
    imagen.save(QString::fromStdString(fuera), "PNG");
    ADD_FAILURE() << "this run's picture: " << fuera;
  }
}

class Entorno : public ::testing::Test {
 protected:
  void SetUp() override {
    test::Carga_Idioma();
    test::Carga_Datums();
    cfg_ = test::Config_Nueva(dir.File("gps.ini"));
    cfg_->TipoPrograma.Set_Valor(0);
    config = cfg_.get();
    Lee_Paleta_Colores("0000FF,FF0000,008000");
    Indice_Color_Paleta = 0;
    Desfase_Horario = TDifTemps(0.0);
  }
  void TearDown() override {
    config = anterior_;
    cfg_.reset();
  }

  // A track of `puntos` points a minute apart from the start time, moving
  // 100 m east per point; altitude rising linearly from alt0 to alt1, the
  // ground about 200 m below, the speed from 0 to `vmax` m/s; `onda` metres
  // of waves over the altitude.
  std::unique_ptr<TVolGPS> Track(const TTempsUTC& inicio, int puntos, double alt0, double alt1, double vmax,
                                 double onda = 0.0, double segundos = 60.0) {
    auto t = std::make_unique<TVolGPS>(nullptr);
    for (int i = 0; i < puntos; ++i) {
      auto* p = new TPuntVol;
      const double f = puntos > 1 ? double(i) / (puntos - 1) : 0.0;
      p->Coord = TPuntoCoord(-3.0 + i * 100.0 / 85000.0, 40.0);
      p->Pon_Altitudes(float(alt0 + (alt1 - alt0) * f + onda * std::sin(i * 0.3)));
      p->Alt_Suelo = float(std::max(0.0, alt0 + (alt1 - alt0) * f * 0.8 - 200.0 + 60.0 * std::cos(i * 0.2)));
      p->Velocidad = float(vmax * f);
      p->Hora = inicio;
      p->Hora.Suma(TDifTemps(segundos * i));
      t->Anyade_Punto(p, false, false);
    }
    t->Recalculo_Pendiente = true;
    t->Recalculate(false);
    return t;
  }

  test::Temp_Dir dir;
  TConfig* anterior_ = config;
  std::unique_ptr<TConfig> cfg_;
};

}  // namespace graficas_old_test
