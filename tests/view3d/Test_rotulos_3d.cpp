// The overlay numbers: the logo keeps its picture's proportions with the
// longer side 0.3 (half size) and the graph's cursor column is the window
// width less the picture's plus the host's column, truncated; a negative
// column means no cursor.
#include <gtest/gtest.h>

#include "Rotulos_3d.h"

TEST(Rotulos3D, TheLogoKeepsItsProportionsWithTheLongerSideAtPointThree) {
  struct Caso {
    int ancho, alto;
    double medio_ancho, medio_alto;
  };
  const Caso casos[] = {
      {64, 128, 0.15, 0.3}, {128, 64, 0.3, 0.15}, {100, 100, 0.3, 0.3}, {300, 100, 0.3, 0.1}, {0, 0, 0.3, 0.3},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(testing::Message() << c.ancho << " x " << c.alto);
    double hx = 0, hy = 0;
    Tamanyo_Logo_3D(c.ancho, c.alto, hx, hy);
    EXPECT_DOUBLE_EQ(hx, c.medio_ancho);
    EXPECT_DOUBLE_EQ(hy, c.medio_alto);
  }
}

TEST(Rotulos3D, TheCursorColumnIsTruncatedAndANegativeAnswerDrawsNone) {
  struct Caso {
    double ventana;
    int grafica;
    double x;
    bool linea;
    int columna;
  };
  const Caso casos[] = {
      {800.9, 512, 100.7, true, 388}, {800, 512, 0, true, 288},  {382, 512, 300, true, 170},
      {382, 512, 100.5, true, -29},   {800, 512, -1, false, 0}, {800, 512, -0.001, false, 0},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.x);
    int columna = 0;
    EXPECT_EQ(Columna_Cursor_Grafica(c.ventana, c.grafica, c.x, columna), c.linea);
    if (c.linea) EXPECT_EQ(columna, c.columna);
  }
}
