#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "Campos.h"
#include "Campos_util.h"
#include "Datos_extra_campos.h"
#include "Valor_campo.h"

namespace {

class ValorCampo : public campos_test::Entorno {
 protected:
  void SetUp() override {
    Entorno::SetUp();
    Carga_Idioma();
  }
  // The text of a field with value v.
  static std::string Formatea(int id, double v, bool base = false, bool unidad = false, int* codigo = nullptr) {
    TValCampo r;
    r.Texto = "element text";
    r.Pon_Valor(v);
    Formatea_Valor_Campo(id, r, base, unidad);
    if (codigo) *codigo = r.Unidad;
    return r.Texto.Texto();
  }
};

TEST_F(ValorCampo, UnitsAsShipped) {
  const struct {
    int id;
    double valor;
    bool base, unidad;
    const char* texto;
  } casos[] = {
      {14, 12346, false, false, "12.35"},   // distance in km, 2 decimals below 100
      {14, 12346, false, true, "12.35 Km"},
      {14, 0.8, false, false, "0.001"},     // not above 1 km: the unit's 3 decimals
      {14, 1234567, false, false, "1235"},  // from 1000 on, none
      {14, 5500, false, false, "5.500"},
      {25, 250, false, false, "250"},       // short distance in m: ".0" dropped
      {25, 25.5, false, false, "25.50"},
      {300, 456, false, false, "400"},      // cut to whole hundreds
      {300, 99, false, false, "99"},
      {300, 1500, false, true, "1.5 Km"},   // above 1000 m shown in km
      {300, 2500, false, false, "2"},
      {152, 1.6, false, false, "2"},
      {9, 359.7 * M_PI / 180, false, false, "359"},
      {9, 7.2 * M_PI / 180, false, true, "007 º"},
      {805, 5, false, false, "5"},          // map scale below 10: 1 decimal
      {805, 0.5, false, true, "0.50 m/pixel"},
      {3, 10, false, false, "36"},          // km/h, 1 decimal, ".0" dropped
      {3, 10, true, false, "10"},           // kept in m/s, km/h's decimals
      {3, 10, true, true, "10 m/s"},        // labelled with the unit it is in
      {6, 1234.56, false, true, "1234.6 m"},
      {11, 293.15, false, false, "20"},     // kelvin to degrees C
      {59, 0.25, false, true, "25.00 %"},
      {83, 5400, false, false, "1.5"},      // duration in hours
      {828, 90, false, true, "1.5 min"},    // field 828 in minutes
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(std::to_string(c.id) + " " + std::to_string(c.valor));
    EXPECT_EQ(Formatea(c.id, c.valor, c.base, c.unidad), c.texto);
  }
  int codigo = -5;
  Formatea(14, 12346, false, false, &codigo);
  EXPECT_EQ(codigo, 11);
  Formatea(3, 10, true, false, &codigo);
  EXPECT_EQ(codigo, 0) << "the record's unit is not changed with base units";
}

TEST_F(ValorCampo, TextsTheFormatterLeavesAlone) {
  int codigo = -5;
  EXPECT_EQ(Formatea(0, 3.5, false, true, &codigo), "element text");  // coordinate
  EXPECT_EQ(codigo, 0);
  EXPECT_EQ(Formatea(35, 3.5), "element text");   // date and time
  EXPECT_EQ(Formatea(100, 3.5), "element text");  // kind 0
}

TEST_F(ValorCampo, YesAndNoCaptions) {
  EXPECT_EQ(Formatea(5, 1.0), "Yes");
  EXPECT_EQ(Formatea(5, 0.5), "No");
}

TEST_F(ValorCampo, UserUnitsFromTheConfiguration) {
  // Miles, feet, knots.
  Usa("[Units]\nUnidad_Distancia=2\nUnidad_Alturas=4\nUnidad_Velocidad=3\nUnidad_Escala_Mapa=1\n");
  EXPECT_EQ(Formatea(14, 24140.16, false, true), "15.00 Mi");
  EXPECT_EQ(Formatea(6, 1000, false, true), "3281 ft");
  EXPECT_EQ(Formatea(3, 10, true, true), "10 m/s");
  // 1:N at the configured screen resolution (0.48 mm per pixel).
  EXPECT_EQ(Formatea(805, 12), "1:25000");
  // Asked for the number alone, the value is converted the same and no text is written.
  for (const auto& [id, base] : {std::pair{14, false}, {6, false}, {3, true}, {805, false}}) {
    TValCampo con, sin;
    con.Pon_Valor(24140.16);
    sin.Pon_Valor(24140.16);
    sin.Sin_Texto = true;
    sin.Texto = "element text";
    Formatea_Valor_Campo(id, con, base, true);
    Formatea_Valor_Campo(id, sin, base, true);
    EXPECT_EQ(sin.Valor(), con.Valor()) << id;
    EXPECT_EQ(sin.Unidad, con.Unidad) << id;
    EXPECT_STREQ(sin.Texto.Texto(), "element text") << id;
  }
}

TEST_F(ValorCampo, CaptionsComeFromTheLanguageFile) {
  DString t;
  // Field 1 is the point's UTC date.
  Nombre_Campo(1, t);
  EXPECT_EQ(t, "Date (UTC)");
  Nombre_Campo(19, t);
  EXPECT_EQ(t, "Coord. GPS");
  Nombre_Corto_Campo(19, t);
  EXPECT_EQ(t, "Pgps");
  Nombre_Campo(10, t);
  EXPECT_EQ(t, "Vario");
  Usa("[Registro]\nTipoPrograma=1\n[Tracks]\nUse_Flight_for_Track=0\n");
  Nombre_Campo(10, t);
  EXPECT_EQ(t, "Vertical speed");
  // The track's end time, not named after a flight.
  Nombre_Campo(111, t);
  EXPECT_EQ(t, "End time");
  // A full and a short form: "Distance to next waypoint|Dist. wpt".
  Nombre_Campo(300, t);
  EXPECT_EQ(t, "Distance to waypoint");
  Nombre_Campo(300, t, true);
  EXPECT_EQ(t, "Dist. wpt");
  Nombre_Corto_Campo(300, t);
  EXPECT_EQ(t, "Dist. wpt");
}

// Answers a few fields as an element does.
struct Respuestas : TElementoGPS {
  Respuestas() : TElementoGPS(0, nullptr) {}
  bool Retorna_Val_Campo_Global(int id, TValCampo& v, bool base, bool unidad) override {
    if (id == 14) {
      v.Pon_Valor(12346);
    } else if (id == 100) {
      v.Texto = "Morning flight";
    } else {
      return false;
    }
    Formatea_Valor_Campo(id, v, base, unidad);
    return true;
  }
};

TEST_F(ValorCampo, FieldLineOfAnElement) {
  Respuestas e;
  TCampos campos;
  DString t("old");
  e.Texto_Campos(t, campos, false);
  EXPECT_TRUE(t.Es_Vacia());
  campos.Lee_Texto("100,14,9999");
  e.Texto_Campos(t, campos, false);
  DString c100, c14;
  Nombre_Campo(100, c100);
  Nombre_Campo(14, c14);
  EXPECT_EQ(std::string(t.Texto()),
            std::string(c100.Texto()) + ": Morning flight  " + c14.Texto() + ": 12.35 Km  Error:   ");
}

TEST_F(ValorCampo, ExtraFieldsOfAPoint) {
  TElementoGPS punto(33, nullptr);
  TDatosExtraCampos extra(&punto);
  EXPECT_EQ(extra.Tipo, 255);
  EXPECT_EQ(extra.Padre(), &punto);
  TValCampo v;
  v.Texto = "untouched";
  EXPECT_FALSE(extra.Retorna_Val_Campo_Global(10003, v, false, true));
  EXPECT_EQ(v.Texto, "untouched");

  const int acel = Registra_Campo("TrkPnt:accel_extra", "Acceleration", 7);
  const int texto = Registra_Campo("TrkPnt:note_extra", "Note", 0);
  extra.Asigna_Val_Campo_Texto(acel, "", 1.0);
  extra.Asigna_Val_Campo_Texto(acel, "x", 2.5);
  EXPECT_TRUE(extra.Asigna_Val_Campo(texto, TValCampo::TValCampo_Valor_Texto(0, "rest", nullptr)));
  ASSERT_EQ(extra.Valores.Num_Elems(), 2);
  EXPECT_EQ(extra.Busca_Campo(acel), 0);
  EXPECT_EQ(extra.Busca_Campo(texto), 1);
  EXPECT_EQ(extra.Busca_Campo(6), -1);
  EXPECT_EQ(extra.Valores.Elem(0).Valor, 2.5);
  EXPECT_EQ(extra.Valores.Elem(0).Texto, "x");

  ASSERT_TRUE(extra.Retorna_Val_Campo_Global(acel, v, false, true));
  EXPECT_EQ(v.Texto, "2.50 m/s²");
  ASSERT_TRUE(extra.Retorna_Val_Campo_Global(texto, v, false, true));
  EXPECT_EQ(v.Texto, "rest");
  TCampos lista;
  extra.Retorna_Lista_Campos(lista);
  ASSERT_EQ(lista.Num_Elems(), 2);
  EXPECT_EQ(lista.Elem(0).Id, acel);
  EXPECT_FALSE(extra.Es_Campo_Editable(acel));

  TDatosExtraCampos copia(&punto), vacia(&punto);
  copia.Asigna_Val_Campo_Texto(6, "old", 1);
  copia.Copia(extra);
  ASSERT_EQ(copia.Valores.Num_Elems(), 2);
  EXPECT_EQ(copia.Valores.Elem(1).Texto, "rest");
  EXPECT_NE(&copia.Valores.Elem(0), &extra.Valores.Elem(0));
  copia.Copia(vacia);
  EXPECT_EQ(copia.Valores.Num_Elems(), 0);
}

}  // namespace
