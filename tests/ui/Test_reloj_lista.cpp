// The analogue dial drawn into a picture, and the element table's sorting
// and column moves.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QImage>
#include <QTableView>

#include <cmath>

#include "Elemento_gps.h"
#include "Idc_vector.h"
#include "Objetos_idc.h"
#include "Reloj_display_analogico.h"
#include "Unit_frame_lista_elementos.h"
#include "Valor_campo.h"

namespace {

QImage Dibuja(const TRelojAnalogico& r, double valor) {
  TImagenIG imagen;
  EXPECT_TRUE(imagen.Crea(200, 200));
  IDCdir dc(200, 200);
  TCanvasIG lienzo(imagen.Get_HDC());
  dc.Set_Canvas(&lienzo);
  dc.Set_Brocha(TColorIG::Blanco());
  dc.Set_Pluma(TColorIG::Blanco(), 1);
  dc.Pinta_Rectangulo(TRectIG(0, 0, 201, 201));
  r.Dibuja(dc, TRectIG(0, 0, 200, 200), valor);
  dc.Set_Canvas(nullptr);
  const TDatosDib d = imagen.Datos_Dib();
  return QImage(d.bits, d.ancho, d.Alto(), d.Bytes_Fila(), QImage::Format_RGB32).copy();
}

TEST(RelojAnalogico, BrujulaYAgujaColoreadaPorSigno) {
  TRelojAnalogico r;
  r.Minimo = 0, r.Maximo = 360, r.Paso_Etiquetas = 90, r.Paso_Marcas = 30;
  r.Angulo_1 = -3 * M_PI / 2, r.Angulo_2 = M_PI / 2, r.Factor = 1;
  EXPECT_NEAR(std::sin(r.Angulo(0)), 1.0, 1e-12);
  EXPECT_NEAR(std::cos(r.Angulo(90)), 1.0, 1e-12);
  EXPECT_NEAR(std::sin(r.Angulo(360)), 1.0, 1e-12);
  const TPointIG p = TRelojAnalogico::Punto(TPointIG{100, 100}, r.Angulo(90), 50);
  EXPECT_EQ(p.x, 150);
  EXPECT_EQ(p.y, 100);

  r.Aguja_Coloreada = 1;
  r.Minimo = -5, r.Maximo = 5, r.Paso_Etiquetas = 1, r.Paso_Marcas = 0.5;
  r.Angulo_1 = M_PI, r.Angulo_2 = 0, r.Factor = -1;  // -5 left, +5 right
  struct Caso {
    double valor;
    QRgb color;
  };
  for (const Caso& c : {Caso{-0.1, qRgb(255, 0, 0)}, Caso{0.0, qRgb(0, 0, 255)}}) {
    SCOPED_TRACE(c.valor);
    const QImage img = Dibuja(r, c.valor);
    // The needle points up (0 is half way): its shaft at 3/4 of R above the centre.
    int n = 0;
    for (int x = 96; x <= 104; ++x) n += img.pixel(x, 100 - 60) == c.color;
    EXPECT_GT(n, 0);
  }
}

// A scale that cannot be drawn leaves the picture untouched (no endless
// loop, no division by zero); the compass's needle points up at 0 and
// right at 90.
TEST(RelojAnalogico, EscalasImposiblesNoDibujanYBrujulaApunta) {
  auto blancos = [](const QImage& img) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) n += img.pixel(x, y) == qRgb(255, 255, 255);
    return n;
  };
  struct Caso {
    const char* nombre;
    double minimo, maximo, etiquetas, marcas;
  };
  for (const Caso& c : {Caso{"label step 0", 0, 360, 0, 30}, Caso{"tick step 0", 0, 360, 90, 0},
                        Caso{"range of no width", 5, 5, 1, 1}, Caso{"negative step", 0, 10, -1, 1},
                        Caso{"a step too fine", 0, 1e9, 1, 1}}) {
    SCOPED_TRACE(c.nombre);
    TRelojAnalogico r;
    r.Minimo = c.minimo, r.Maximo = c.maximo, r.Paso_Etiquetas = c.etiquetas, r.Paso_Marcas = c.marcas;
    r.Angulo_1 = -3 * M_PI / 2, r.Angulo_2 = M_PI / 2;
    EXPECT_FALSE(r.Escala_Valida());
    EXPECT_EQ(blancos(Dibuja(r, 1)), 200 * 200);
  }
  TRelojAnalogico r;
  EXPECT_EQ(r.Fuente_Etiquetas, "Arial");
  EXPECT_EQ(r.Alto_Fuente_Etiquetas, 10);
  EXPECT_EQ(r.Decimales_Etiquetas, 1);
  EXPECT_EQ(r.Aguja_Coloreada, 0);
  r.Minimo = 0, r.Maximo = 360, r.Paso_Etiquetas = 90, r.Paso_Marcas = 30;
  r.Angulo_1 = -3 * M_PI / 2, r.Angulo_2 = M_PI / 2, r.Factor = 1;
  ASSERT_TRUE(r.Escala_Valida());
  // The angle table: 0 and 360 at the top, 90 at the right, 180 below, 270 at the left.
  const struct {
    double v, cos, sin;
  } tabla[] = {{0, 0, 1}, {90, 1, 0}, {180, 0, -1}, {270, -1, 0}, {360, 0, 1}};
  for (const auto& t : tabla) {
    EXPECT_NEAR(std::cos(r.Angulo(t.v)), t.cos, 1e-12) << t.v;
    EXPECT_NEAR(std::sin(r.Angulo(t.v)), t.sin, 1e-12) << t.v;
  }
  // A black needle of pen 3 from R/4 to R: at 0 above the centre, at 90 to its right.
  auto negros = [](const QImage& img, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) n += img.pixel(x, y) == qRgb(0, 0, 0);
    return n;
  };
  const QImage arriba = Dibuja(r, 0), derecha = Dibuja(r, 90);
  EXPECT_GT(negros(arriba, 98, 45, 102, 65), 10) << "the shaft above the centre";
  EXPECT_EQ(negros(arriba, 135, 98, 155, 102), 0) << "nothing on the right";
  EXPECT_GT(negros(derecha, 135, 98, 155, 102), 10) << "the shaft right of the centre";
}

// An element with a text field (605, the id) and a number field (21, speed).
class Fila : public TElementoGPS {
 public:
  Fila(const char* t, double v) : TElementoGPS(0, nullptr), texto_(t), valor_(v) {}
  bool Retorna_Val_Campo_Global(int id, TValCampo& v, bool, bool) override {
    if (id == 605) v.Texto = texto_;
    if (id == 21) {
      v.Pon_Valor(valor_);
      v.Texto.Formatea("%g", valor_);
    }
    return true;
  }

 private:
  DString texto_;
  double valor_;
};

TEST(ListaElementos, OrdenaPorCabeceraYMueveColumnas) {
  Fila a("b", 3), b("a", 1), c("b", 2);
  TFrame_Lista_Elementos l;
  l.Campos.Anyade_Campo(605);
  l.Campos.Anyade_Campo(21);
  for (Fila* f : {&a, &b, &c}) l.Elementos.Inserta(f);
  l.Configura(nullptr, nullptr);
  l.Pon_Cabecera();
  l.Rellena();
  l.Pulsa_Cabecera(1);  // by number, ascending
  EXPECT_EQ(&l.Elementos.Elem(0), &b);
  EXPECT_EQ(&l.Elementos.Elem(2), &a);
  EXPECT_EQ(l.Texto_Celda(1, 1), "1");
  l.Pulsa_Cabecera(1);  // again: descending
  EXPECT_EQ(&l.Elementos.Elem(0), &a);
  // By text, from (a, c, b): selection sort by swaps, the first extreme
  // found winning: b swaps with a, then c ("b") comes before a ("b").
  l.Pulsa_Cabecera(0);
  EXPECT_EQ(&l.Elementos.Elem(0), &b);
  EXPECT_EQ(&l.Elementos.Elem(1), &c);
  EXPECT_EQ(&l.Elementos.Elem(2), &a);
  l.Selecciona_Elemento(&c);
  EXPECT_EQ(l.Elemento_Actual(), &c);
  EXPECT_EQ(l.Num_Seleccionadas(), 1);
  int avisos = 0;
  l.OnColumnas = [&] { ++avisos; };
  l.StringGrid->horizontalHeader()->moveSection(1, 0);
  EXPECT_EQ(avisos, 1);
  EXPECT_EQ(l.Campos.Elem(0).Id, 21);
  EXPECT_EQ(l.Campos.Elem(1).Id, 605);
  // The frame never owns its elements.
  l.Elementos.Vacia();
}

}  // namespace
