#pragma once
// Shared by the 3D object tests: reading a 3DI text from memory, writing
// files and pictures into a temporary folder.
#include <gtest/gtest.h>

#include <string>

#include "Dib_formato.h"
#include "Fichero_qor_datos.h"
#include "Objeto3d.h"
#include "Test_util.h"

namespace objeto3d_test {

// Reads the text as a 3DI file held in memory.
inline bool Lee_Texto(TObjeto3D& o, const std::string& texto, DString& error, TFicheroQOR* eco = nullptr) {
  std::string copia = texto;
  TFicheroQORdatos f(MODO_LEER | MODO_TEXTO, copia.data(), int32_t(copia.size()));
  return o.Lee_3DI(f, eco, error);
}

// A picture of one colour, saved by extension.
inline void Graba_Imagen(const std::string& fichero, int ancho, int alto, TColorIG color) {
  TDibIGformat d;
  ASSERT_TRUE(d.Crea(ancho, alto, 24));
  for (int y = 0; y < alto; ++y)
    for (int x = 0; x < ancho; ++x) d.Pon_Pixel(x, y, color);
  DString error;
  ASSERT_TRUE(d.Graba(fichero.c_str(), error)) << error.Texto();
}

inline void Expect_Punto(const vector3D& p, double x, double y, double z, double tol = 1e-9) {
  EXPECT_NEAR(p.x, x, tol);
  EXPECT_NEAR(p.y, y, tol);
  EXPECT_NEAR(p.z, z, tol);
}

}  // namespace objeto3d_test
