// World-to-device transforms, their stack and the direct y-up context.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Idc_vector.h"
#include "Vectorq.h"

namespace {

// Checks conversions between world coordinates, device coordinates and whole pixels, first through
// a matrix kept with its inverse, then through IDCdir, which flips y within its own height. The
// small subclass supplies just a fixed scale, so the conversions under test are those of the base
// class. Tests assign a matrix, convert points forward and back, and push or pop compositions; a
// pop brings back forward and inverse together. The final test draws through IDCdir into a bitmap
// and reads the pixels back.
class Transformacion : public TInterfaceGraficoCVAR {
 public:
  double Escala() const override { return 2.5; }
};

// Values fill the matrix row by row, so the last three are the coefficients of the weight W. Pass
// nine values, one for each element.
TMatriz3 Matriz(std::initializer_list<double> v) {
  TMatriz3 m;
  int i = 0;
  for (double x : v) m.m[i++] = x;
  return m;
}

void Espera_Matriz(const TMatriz3& a, const TMatriz3& b) {
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(a.m[i], b.m[i], 1e-12) << "element " << i;
}

TEST(Transformacion, IdentityMapsWorldToDeviceAndRoundsPixels) {
  Transformacion t;
  TPointIG p;
  vector2D d;
  // 2.4 + 0.5 = 2.9 becomes 2, and -0.6 + 0.5 = -0.1 truncates to 0, not to -1.
  EXPECT_TRUE(t.Vector2D_a_Pixel({2.4, -0.6}, p));
  EXPECT_EQ(p, TPointIG(2, 0));
  EXPECT_TRUE(t.Vector2D_a_Dispositivo({2.4, -0.6}, d));
  EXPECT_DOUBLE_EQ(d.x, 2.4);
  EXPECT_DOUBLE_EQ(d.y, -0.6);
  const float f[2] = {3.6f, 7.2f};
  EXPECT_TRUE(t.PuntoF_a_Pixel(f, p));
  EXPECT_EQ(p, TPointIG(4, 7));
  vector3D w;
  EXPECT_TRUE(t.Pixel_a_Vector3D({5, 6}, w));
  EXPECT_EQ(w.z, 0.0);
  EXPECT_EQ(w.x, 5.0);
}

TEST(Transformacion, PixelRoundingAddsHalfAndTruncatesTowardZeroSaturating) {
  struct Caso {
    double v;
    int32_t pixel;
  } casos[] = {{-0.7, 0}, {-1.6, -1}, {0.49, 0}, {0.5, 1}, {2.5, 3}, {-2.5, -2},
               {1e12, INT32_MAX}, {-1e12, INT32_MIN}, {std::numeric_limits<double>::infinity(), INT32_MAX}};
  for (const Caso& c : casos) EXPECT_EQ(TInterfaceGraficoCVAR::Redondea_Pixel(c.v), c.pixel) << c.v;
  // NaN gives a value far outside any drawing, never undefined behaviour.
  EXPECT_EQ(TInterfaceGraficoCVAR::Redondea_Pixel(std::nan("")), INT32_MIN);
}

TEST(Transformacion, AffineRoundTripThroughTheInverse) {
  Transformacion t;
  // Rotation, scale and translation.
  TMatriz3 m = TMatriz3::Producto(TMatriz3::Traslacion({120, 80}),
                                  TMatriz3::Producto(TMatriz3::Escala(3.0), TMatriz3::Rotacion(0.4)));
  ASSERT_TRUE(t.Asigna_Matriz(m));
  for (double x = -50; x <= 50; x += 12.5) {
    vector2D d, w;
    t.Vector2D_a_Dispositivo({x, 2 * x + 1}, d);
    t.Dispositivo_a_Vector2D(d, w);
    EXPECT_NEAR(w.x, x, 1e-9);
    EXPECT_NEAR(w.y, 2 * x + 1, 1e-9);
  }
}

TEST(Transformacion, ProjectiveWeightDecidesVisibility) {
  Transformacion t;
  // W = 1 - 0.01 y: positive above y = 100, zero at 100, negative below.
  ASSERT_TRUE(t.Asigna_Matriz(Matriz({1, 0, 0, 0, 1, 0, 0, -0.01, 1})));
  t.Pon_Proyectiva(true);
  TPointIG p;
  vector2D d;
  // At y = 50 the weight is 1 - 0.5 = 0.5, so dividing (10, 50) by it gives (20, 100).
  EXPECT_TRUE(t.Vector2D_a_Pixel({10, 50}, p));
  EXPECT_EQ(p, TPointIG(20, 100));
  EXPECT_TRUE(t.Vector2D_a_Dispositivo({10, 50}, d));
  EXPECT_DOUBLE_EQ(d.x, 20.0);
  EXPECT_FALSE(t.Vector2D_a_Pixel({10, 150}, p));
  EXPECT_FALSE(t.Vector2D_a_Dispositivo({10, 150}, d));
  EXPECT_FALSE(t.Vector2D_a_Pixel({10, 100}, p));
  // In front of the eye but beyond 10000 pixels of y.
  EXPECT_FALSE(t.Vector2D_a_Pixel({0, 99.99}, p));
  // The unchecked conversions answer true all the same.
  EXPECT_TRUE(t.Punto_a_Pixel({10, 150}, p));
  // Pixel to world and back.
  vector3D w;
  // The inverse takes (20, 100, 1) to (20, 100, 2), and dividing by 2 gives (10, 50, 1). So z is 1
  // here, where the identity test gets 0.
  t.Pixel_a_Vector3D({20, 100}, w);
  EXPECT_NEAR(w.x, 10, 1e-9);
  EXPECT_NEAR(w.y, 50, 1e-9);
  EXPECT_NEAR(w.z, 1.0, 1e-9);
}

TEST(Transformacion, StackRestoresAndComposesOnEitherSide) {
  Transformacion t;
  const TMatriz3 base = TMatriz3::Escala(2.0);
  ASSERT_TRUE(t.Asigna_Matriz(base));
  const TMatriz3 inversa = t.Matriz_Inversa();
  const TMatriz3 m = TMatriz3::Traslacion({10, 0});

  ASSERT_TRUE(t.Apila_Y_Compone(m, false));  // forward * m: translate, then scale
  vector2D d;
  // (1 + 10) * 2 = 22.
  t.Vector2D_a_Dispositivo({1, 1}, d);
  EXPECT_DOUBLE_EQ(d.x, 22.0);
  // This composes with the already composed matrix, not with base, so x is 22 + 10 = 32.
  ASSERT_TRUE(t.Apila_Y_Compone(m, true));  // m * forward: scale, then translate
  t.Vector2D_a_Dispositivo({1, 1}, d);
  EXPECT_DOUBLE_EQ(d.x, 32.0);
  EXPECT_EQ(t.Num_Apiladas(), 2);

  EXPECT_TRUE(t.Desapila());
  EXPECT_TRUE(t.Desapila());
  Espera_Matriz(t.Matriz(), base);
  Espera_Matriz(t.Matriz_Inversa(), inversa);

  // An exception of another type would pass this handler and fail the test as well.
  try {
    t.Desapila();
    FAIL() << "popping an empty stack must throw";
  } catch (const TXErrorVectoresDG& e) {
    EXPECT_EQ(e.Codigo, 7);
  }
}

TEST(Transformacion, SingularCompositionIsReportedAndKept) {
  Transformacion t;
  const TMatriz3 cero = Matriz({0, 0, 0, 0, 0, 0, 0, 0, 1});
  // A false result still leaves an entry on the stack, so the caller must balance it with
  // Desapila.
  EXPECT_FALSE(t.Apila_Y_Compone(cero, false));
  Espera_Matriz(t.Matriz(), cero);
  EXPECT_TRUE(t.Desapila());
  Espera_Matriz(t.Matriz(), TMatriz3());
}

TEST(Transformacion, SavedViewsCopyBothMatricesWithoutTheStack) {
  Transformacion t;
  t.Asigna_Matriz(TMatriz3::Rotacion(1.0));
  TVistaIDC v;
  t.Get_Vista(v);
  t.Apila_Y_Compone(TMatriz3::Escala(4), true);
  // Restoring the view replaces the matrices but pops nothing, so the earlier push still counts.
  t.Set_Vista(v);
  Espera_Matriz(t.Matriz(), TMatriz3::Rotacion(1.0));
  EXPECT_EQ(t.Num_Apiladas(), 1);
  EXPECT_EQ(t.Escala_Fila(0), 2.5);
  EXPECT_EQ(t.Escala_Fila(999), 2.5);
}

TEST(IDCdir, YUpFrameTruncates) {
  IDCdir dc;
  dc.Alto = 100;
  TPointIG p;
  vector2D d;
  // 100 - 20.2 = 79.8 truncates to 79; the rounding of the matrix transform would give 80.
  EXPECT_TRUE(dc.Vector2D_a_Pixel({10.7, 20.2}, p));
  EXPECT_EQ(p, TPointIG(10, 79));
  EXPECT_TRUE(dc.Vector2D_a_Dispositivo({10.7, 20.2}, d));
  EXPECT_EQ(d.x, 10.0);
  EXPECT_EQ(d.y, 79.0);
  // 100 - 79 = 21: the fraction dropped on the way out does not come back.
  EXPECT_TRUE(dc.Pixel_a_Vector2D({10, 79}, d));
  EXPECT_EQ(d.x, 10.0);
  EXPECT_EQ(d.y, 21.0);
  // The same answers through the transform interface.
  TInterfaceGraficoCVAR& t = dc;
  EXPECT_TRUE(t.Vector2D_a_Pixel({10.7, 20.2}, p));
  EXPECT_EQ(p, TPointIG(10, 79));
  EXPECT_EQ(t.Escala(), 1.0);
  int w = 0, h = 0;
  IDCdir otro(64.9, 32.2);
  otro.Tamanyo(w, h);
  EXPECT_EQ(w, 64);
  EXPECT_EQ(h, 32);
}

TEST(IDCdir, DrawsWorldFiguresInItsFrame) {
  IDCdir dc(40, 30);
  TBitmapIG bmp;
  ASSERT_TRUE(bmp.Crea(40, 30));
  TCanvasIG canvas(bmp.Get_HDC());
  dc.Set_Canvas(&canvas);
  dc.Set_Pluma(TColorIG::Blanco(), 1);
  // A horizontal line at world y = 5 is pixel row 25.
  dc.Mueve_a_Mundo(2, 5);
  dc.Linea_a_Mundo(30, 5);
  auto pixel = [&](int x, int y) {
    // Each pixel is four bytes, blue first, and row 0 is the top one.
    TDatosDib d = bmp.Datos_Dib();
    const uint8_t* q = d.bits + y * d.Bytes_Fila() + x * 4;
    return TColorIG::TColorIG_RGB(q[2], q[1], q[0]);
  };
  EXPECT_EQ(pixel(10, 25), TColorIG::Blanco());
  EXPECT_EQ(pixel(10, 5), TColorIG::Negro());
  // A filled square in the upper half of the world is in the upper rows.
  dc.Set_Pluma(TColorIG::Rojo(), 1);
  dc.Set_Brocha(TColorIG::Rojo());
  const vector2D cuadro[4] = {{5, 20}, {15, 20}, {15, 28}, {5, 28}};
  // World y from 20 to 28 becomes rows 10 up to 2, so row 6 is inside and row 15 outside.
  dc.Pinta_Poligono_Mundo(cuadro, 4);
  EXPECT_EQ(pixel(10, 6), TColorIG::Rojo());
  EXPECT_EQ(pixel(10, 15), TColorIG::Negro());
  dc.Pinta_Poligono_Mundo(cuadro, 0);  // nothing, no fault
  const vector2D linea[3] = {{1, 1}, {1, 10}, {8, 10}};
  dc.Set_Pluma(TColorIG::Verde(), 1);
  dc.Pinta_Polilinea_Mundo(linea, 3);
  EXPECT_EQ(pixel(1, 25), TColorIG::Verde());
  // The context was declared before the canvas and outlives it, so the pointer is cleared while
  // the canvas still exists.
  dc.Set_Canvas(nullptr);
}

}  // namespace
