// Every whole-track field of a flight that circles up a thermal and glides
// away, in English with the default units, against the kept list.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "Campos_util.h"
#include "Punt_vol.h"
#include "Vol_gps.h"

namespace {

class CamposGlobales : public campos_test::Entorno {
 protected:
  void SetUp() override {
    Usa("[Registro]\nTipoPrograma=0\n");
    Carga_Idioma();
  }
};

TEST_F(CamposGlobales, EveryFieldOfACirclingFlightKeepsItsValueAndText) {
  TVolGPS vuelo(nullptr);
  vuelo.Despegue = "Ridge";
  vuelo.Nombre_Piloto = "Ana";
  TTempsUTC t0 = TTempsUTC::TTempsUTC_Fecha(2021, 6, 1, 10, 0, 0);
  // 240 s circling left at 20 s a turn, climbing 1.5 m/s, then 300 s of glide
  // to the north-east sinking 1.2 m/s.
  double lat = 46.0, lon = 7.0, alt = 1200;
  for (int i = 0; i < 540; ++i) {
    TPuntVol& p = vuelo.Puntos.Nuevo_Elem();
    if (i < 240) {
      const double a = 2 * std::numbers::pi * i / 20.0;
      p.Coord = TPuntoCoord(lon + 0.0006 * std::cos(a), lat + 0.0004 * std::sin(a), float(alt + 1.5 * i));
    } else {
      const int k = i - 240;
      p.Coord = TPuntoCoord(lon + 0.0006 + 0.0002 * k, lat + 0.00012 * k, float(alt + 360 - 1.2 * k));
    }
    p.Alt_GPS = p.Alt_Baro = p.Coord.Altitud;
    p.Hora = t0;
    p.Hora.Suma(TDifTemps(i));
  }
  vuelo.Recalculo_Pendiente = true;
  vuelo.Recalculate(true);

  std::string actual;
  for (int id = 90; id <= 230; ++id) {
    if (id == 169) continue;  // the colour: the next of a sequence every track shares
    TValCampo v;
    if (!vuelo.Retorna_Val_Campo_Global(id, v, false, true)) continue;
    char valor[64];
    std::snprintf(valor, sizeof valor, "%.6g", v.Valor());
    actual += std::to_string(id) + " | " + valor + " | " + v.Texto.Texto() + "\n";
  }
  EXPECT_EQ(actual, test::Read_File(test::Fixture("track_global_fields.txt")));
}

}  // namespace
