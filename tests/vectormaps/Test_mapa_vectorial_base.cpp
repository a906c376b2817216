// The vector-map base: a map that supplies only what every map must answers
// every optional question with "nothing here", and its layer set travels as
// the "<Layers>" block of the map definition.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "Cjto_polilineas.h"
#include "Fichero_qor_datos.h"
#include "Mapa_vectorial_base.h"
#include "Proyeccion.h"

namespace {

// Overrides only the operations without a base answer.
class TMapaPrueba : public TMapaVectorialBase {
 public:
  explicit TMapaPrueba(TElementoGPS* padre = nullptr) : TMapaVectorialBase(padre, TIPO_ELEM_MAPA_VECTORIAL) {}
  // Keeps the name and flag it was given and reports success, so a test can check that a call on
  // the base arrived here with its arguments intact.
  bool Abre_Vectorial(const char* nombre, DString&, TMonitorProc*, TPolilineaCoords*, int flag) override {
    abierto = nombre;
    this->flag = flag;
    return true;
  }
  void Pinta_Mapa(IDC_Senderix&) override { ++pintado; }
  TCapasPolilineas* Capas_Mapa() override { return &cjto.Capas; }
  const TProyeccion& Proyeccion_Datos() override { return proyeccion; }
  int32_t Memoria(bool) override { return 1234; }
  bool Sin_Datos() override { return cjto.Num_Polilineas() == 0; }

  // The set takes this map as its parent. Capas_Mapa hands out this set's layers, so layers added
  // here are the ones Escribe_Capas writes and Lee_Capas fills.
  TCjtoPolilineasCoords cjto{this};
  TProyeccion proyeccion;
  std::string abierto;
  // Starts at -1 so that the flag of 1 passed by the load test can only come from Abre_Vectorial.
  int flag = -1;
  int pintado = 0;
};

// Answers the optional slots with something, to see them reached.
class TMapaConDatos : public TMapaPrueba {
 public:
  // Ignores the point and gives a fixed address. The metres are below 100 on purpose: 2 km and 40
  // m must come out as "2+040", which shows the zero padding.
  bool Coords_a_Geocode(const TPuntoCoord&, double, TGeoCode& g, int32_t, const TProyeccion*, double) override {
    g.Calle = "Main";
    g.Kilometro = 2;
    g.Metros = 40;
    return true;
  }
  TCjtoPolilineasCoords* Cjto_Polilineas() override { return &cjto; }
};

// Takes the written bytes out of the file as a string. The extracted buffer belongs to the caller
// and is released with free; its length comes from n, so embedded zero bytes would survive.
std::string Bytes(TFicheroQORdatos& f) {
  int32_t n = 0;
  char* d = f.Extrae_Datos(n);
  std::string s(d, size_t(n));
  std::free(d);
  return s;
}

TEST(MapaVectorialBase, OptionalSlotsAnswerNothing) {
  TMapaPrueba m;
  EXPECT_EQ(m.Tipo, TIPO_ELEM_MAPA_VECTORIAL);
  EXPECT_EQ(m.Datum, -1);
  EXPECT_TRUE(m.Texto_Cabecera.Es_Vacia());
  EXPECT_FALSE(m.Flag_Cabecera);
  EXPECT_EQ(m.Indice_GeoCodes, nullptr);
  EXPECT_EQ(m.Niveles_Mapa(), nullptr);
  EXPECT_FALSE(m.Es_Editable());
  EXPECT_FALSE(m.Tiene_Escala());
  EXPECT_FALSE(m.Contiene_Punto(TPuntoCoord(2, 41), nullptr));
  EXPECT_FALSE(m.Tiene_Red());
  EXPECT_FALSE(m.Visible_3D());
  EXPECT_TRUE(m.Admite_Cambio_Datum());
  EXPECT_EQ(m.Redes(), nullptr);
  EXPECT_EQ(m.Cjto_Polilineas(), nullptr);
  // Starts at 5 so that the -1 results prove the base resets all four outputs when it finds
  // nothing.
  int p = 5, a = 5, b = 5, d = 5;
  m.Busca_Polilinea(TPuntoCoord(2, 41), p, a, b, d, nullptr, 10, 1, 0);
  EXPECT_EQ(p, -1);
  EXPECT_EQ(a, -1);
  EXPECT_EQ(b, -1);
  EXPECT_EQ(d, -1);
  // Here the rule is the opposite: a false answer must leave the number and the text as they were.
  int32_t n = 77;
  DString t = "kept";
  EXPECT_FALSE(m.Numero_Reservado(n, t));
  EXPECT_EQ(n, 77);
  EXPECT_EQ(t, "kept");
  TGeoCode g;
  EXPECT_FALSE(m.Coords_a_Geocode(TPuntoCoord(2, 41), -1, g, 0, nullptr, 1));
  VectorP<TGeoCode> lista(10, 10, true);
  DString mensaje;
  EXPECT_FALSE(m.Geocode_a_Coords(g, lista, nullptr, 20, mensaje));
  EXPECT_EQ(lista.Num_Elems(), 0);
  EXPECT_FALSE(m.Geocodifica(TPuntoCoord(2, 41), t));
  EXPECT_FALSE(m.Importa_Fichero("a.mpv", m.proyeccion, 0, mensaje, nullptr, nullptr));
  // These calls give no result to compare; the test only needs them to return on a map without
  // data.
  m.Recalcula_Extremos(nullptr);
  m.Asigna_Proyeccion(m.proyeccion);
  m.Asigna_Escala(5000);

  // The chart's names reach the map's own operations.
  DString error;
  EXPECT_TRUE(m.Carga_Fichero("zone.mpv", error, nullptr, nullptr, 1));
  EXPECT_EQ(m.abierto, "zone.mpv");
  EXPECT_EQ(m.flag, 1);
  EXPECT_EQ(m.Memoria_Vectorial(), 1234);
  TProyeccion copia;
  EXPECT_TRUE(m.Proyeccion_Vectorial(copia));
}

TEST(MapaVectorialBase, GeocodingAndPolylineSetOfADerivedMap) {
  TMapaConDatos m;
  DString t;
  EXPECT_TRUE(m.Geocodifica(TPuntoCoord(2, 41), t));
  EXPECT_EQ(t, "Main  2+040");
  // Without the start-up hook a layer set under a map finds no polylines;
  // with it, the map's own.
  Pon_Polilineas_De_Mapa(nullptr);
  TCapasPolilineas capas(&m);
  EXPECT_EQ(Polilineas_De_Capas(&capas), nullptr);
  Instala_Mapas_Vectoriales();
  EXPECT_EQ(Polilineas_De_Capas(&capas), &m.cjto);
  // This map does own a set, but it keeps the base Cjto_Polilineas, so the lookup gives null even
  // with the hook installed.
  TMapaPrueba sin;
  TCapasPolilineas otras(&sin);
  EXPECT_EQ(Polilineas_De_Capas(&otras), nullptr);
  // The hook outlives the test, so it is cleared for those that run later.
  Pon_Polilineas_De_Mapa(nullptr);
}

TEST(MapaVectorialBase, LayersBlockOfTheMapDefinition) {
  TMapaPrueba m;
  m.cjto.Capas.Anyade_Capa(3000, true, 100, nullptr, nullptr, -1)->Nombre_Capa = "Roads";
  TFicheroQORdatos f(MODO_ESCRIBIR | MODO_TEXTO, 1000);
  ASSERT_TRUE(m.Escribe_Capas(f));
  std::string texto = Bytes(f);
  // Searching backwards from position 0 can match only at the start, so this is a prefix test that
  // leaves the layer's remaining fields unchecked.
  EXPECT_EQ(texto.rfind("<Layers>\r\nLayer0=3000,Roads,", 0), 0u) << texto;

  TMapaPrueba otro;
  TFicheroQORdatos r(MODO_LEER | MODO_TEXTO, texto.data(), int32_t(texto.size()));
  DString linea, error;
  // Consumes the "<Layers>" line, because Lee_Capas is called with the reader already past the
  // block's heading.
  r.Lee_Linea(linea);
  ASSERT_TRUE(otro.Lee_Capas(r, error));
  ASSERT_EQ(otro.cjto.Capas.Num_Capas(), 1);
  EXPECT_EQ(otro.cjto.Capas.Capa(0).Nombre_Capa, "Roads");
  EXPECT_DOUBLE_EQ(otro.cjto.Capas.Capa(0).Zoom_Superior, 100);
}

}  // namespace
