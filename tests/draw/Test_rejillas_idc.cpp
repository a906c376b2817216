// Map grids on a map view's coordinate context.
#include <gtest/gtest.h>

#include <memory>

#include "Idc_senderix.h"
#include "Proyeccion.h"
#include "Punt_grados.h"
#include "Rejillas.h"
#include "Vista_cien_km.h"

namespace {

using vista_prueba::ProyCienKm;
using vista_prueba::VistaMapa;

TEST(RejillasVista, Graticula_Sobre_El_Contexto_Del_Mapa) {
  TAjustesRejillas a;
  a.Pinta_Rejilla_Grados = true;
  a.Escala_Rejilla_Grados = 1;
  VistaMapa v;
  TContextoRejillasIDC ctx(v);
  ASSERT_NE(ctx.Proyeccion(), nullptr);
  Pinta_Rejillas(ctx, -1, a);
  // Whole degrees on rows and columns 0 and 200 (42 N, 3 E), nothing between.
  for (int i = 0; i < 400; ++i) {
    EXPECT_EQ(v.Pixel(i, 200), a.Color_Malla_Grados) << i;
    EXPECT_EQ(v.Pixel(200, i), a.Color_Malla_Grados) << i;
    if (i % 200 != 0) {
      EXPECT_EQ(v.Pixel(i, 100), TColorIG::Blanco()) << i;
    }
  }
  v.Quita_Proyeccion();
  EXPECT_EQ(ctx.Proyeccion(), nullptr);
}

}  // namespace
