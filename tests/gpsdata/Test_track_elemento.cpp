// The track point's drawing, field list, extra values and position records;
// the track as a point list of the element interface, its header defaults,
// hooks of the higher layers, the power model and the interpolated state.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "Datums_util.h"
#include "Campos.h"
#include "Campos_util.h"
#include "Datos_extra_campos.h"
#include "Datums.h"
#include "Idc_senderix.h"
#include "Vector_comandas.h"
#include "Punt_grados.h"
#include "Vol_gps.h"

namespace {

// A view of 200 x 200 pixels where one degree is 100 km and 1 m one pixel
// (world x = longitude * 100000, y = latitude * 100000).
class ProyGrados : public TProyeccionVirtual {
 public:
  // The drawing tests need a projection whose results can be worked out by hand. It is assigned to
  // contexts and tracks through a pointer made with new, so Clona returns a copy of the full
  // derived type.
  ProyGrados() : TProyeccionVirtual(99) {}
  // Both conversions are the same scaling in opposite directions and report success for any input.
  // Longitude 1.001 gives x = 100100, which is 100 units east of longitude 1.
  bool Grados_a_Proyeccion(const TPuntoGrados& g, vector3D& xyz, int) const override {
    xyz = {g.x * 100000, g.y * 100000, g.Altitud};
    return true;
  }
  bool Proyeccion_a_Grados(const vector3D& xyz, TPuntoGrados& g, int) const override {
    g = TPuntoGrados(xyz.x / 100000, xyz.y / 100000, xyz.z);
    return true;
  }
  TProyeccionVirtual* Clona() const override { return new ProyGrados(*this); }
  const char* Nombre_Corto() const override { return "PRUEBA"; }
  const char* Nombre() const override { return "Prueba"; }
  void Parametros(TParamsProy&, uint8_t) override {}
  // With both scale factors at 1 a metre keeps its length in either direction and at any latitude.
  void Factores_Escala(const TPuntoCoord&, double& fx, double& fy) const override { fx = fy = 1.0; }
};

// An off-screen drawing context that the tests paint on and then read back pixel by pixel.
class Lienzo : public IDC_Senderix {
 public:
  // The image comes first because the canvas draws on its device context, and the canvas must be
  // set before the pen, the brush and the background rectangle can be used.
  Lienzo() {
    imagen.Crea(200, 200);
    canvas = std::make_unique<TCanvasIG>(imagen.Get_HDC());
    Set_Canvas(canvas.get());
    Set_Pluma(TColorIG::Ninguno(), 1);
    Set_Brocha(TColorIG::TColorIG_RGB(0, 128, 0));
    // The rectangle starts outside the image and reaches past its far edges, so the whole 200 x
    // 200 area gets the background colour that Cuenta(Fondo) relies on.
    Pinta_Rectangulo(TRectIG(-1, -1, 202, 202));
    Pon_Rect(TRectIG(0, 0, 200, 200));
    W.m[4] = -1;
    TProyeccion p;
    p.Asigna_Proyeccion(new ProyGrados);
    Set_Proyeccion(p);
    Escala_Zoom = 1.0;
    Calcula_Transformacion();
    // Centring on (1, 1) puts that coordinate at pixel (100, 100), the middle of the image. The
    // pixel offsets in the tests are counted from there.
    Zoom_Escala_Centro(TPuntoCoord(1.0, 1.0), 1.0);
  }
  // A pixel takes four bytes, with blue first, then green and red, and rows are Bytes_Fila()
  // apart. Pixel (3, 2) starts 2 rows and 12 bytes after bits. There is no range check: x and y
  // must lie between 0 and 199.
  TColorIG Pixel(int x, int y) const {
    const TDatosDib d = imagen.Datos_Dib();
    const uint8_t* p = d.bits + y * d.Bytes_Fila() + x * 4;
    return TColorIG::TColorIG_RGB(p[2], p[1], p[0]);
  }
  // The comparison is exact, so a pixel of a blended colour would not be counted.
  int Cuenta(TColorIG c) const {
    int n = 0;
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 200; ++x) n += Pixel(x, y) == c;
    return n;
  }
  TImagenIG imagen;
  // Declared after the image, so it is destroyed before the image whose device context it draws
  // on.
  std::unique_ptr<TCanvasIG> canvas;
};

// Must stay equal to the brush colour in the constructor of Lienzo, or the checks for untouched
// pixels fail.
const TColorIG Fondo = TColorIG::TColorIG_RGB(0, 128, 0);

// The language is loaded because tests compare visible texts such as "Track point", and the datums
// because one test converts a position between two of them.
class TrackElemento : public campos_test::Entorno {
 protected:
  void SetUp() override {
    Entorno::SetUp();
    Carga_Idioma();
    test::Carga_Datums();
  }
};

// Seconds count from one fixed moment and may have a fraction: 20.5 falls halfway between points
// 20 and 21 of a track with one point a second.
TTempsUTC Hora_Track(double seg) {
  TTempsUTC t = TTempsUTC::TTempsUTC_Fecha(2021, 6, 1, 10, 0, 0);
  t.Suma(TDifTemps(seg));
  return t;
}

// Appends a point and returns it, so that a caller can set further fields such as Vario or
// Datos_Tramo. Nothing is recalculated here: a test calls Recalculate once its points are ready.
TPuntVol& Punto(TVolGPS& v, double lon, double lat, float alt, double seg) {
  TPuntVol& p = v.Puntos.Nuevo_Elem();
  p.Coord = TPuntoCoord(lon, lat, alt);
  p.Hora = Hora_Track(seg);
  return p;
}

// The second argument of Pinta is the state of the point: 0 draws nothing, 1 is selected and 2 is
// under the pointer. The position of the centre is asserted first, since the other checks are
// offsets from it.
TEST_F(TrackElemento, PointSelectionMarks) {
  TPuntVol p(nullptr);
  p.Coord = TPuntoCoord(1.0, 1.0);
  Lienzo dc;
  TPointIG c;
  ASSERT_TRUE(dc.Coord_a_Pixel(p.Coord, c));
  ASSERT_EQ(c.x, 100);
  ASSERT_EQ(c.y, 100);

  p.Pinta(dc, 0, -1);
  EXPECT_EQ(dc.Cuenta(Fondo), 200 * 200);

  p.Pinta(dc, 2, -1);  // the point under the pointer: a red dot of radius 5
  // Offsets 3 and 7 lie two pixels inside and two outside the radius, which leaves room for how
  // the edge is rounded.
  EXPECT_EQ(dc.Pixel(100, 100), TColorIG::Rojo());
  EXPECT_EQ(dc.Pixel(103, 100), TColorIG::Rojo());
  EXPECT_EQ(dc.Pixel(107, 100), Fondo);

  // A fresh canvas, because the red dot drawn before would still cover the centre.
  Lienzo sel;
  p.Pinta(sel, 1, -1);  // selected: black rings at 10 and 14, white at 12 and 16
  EXPECT_EQ(sel.Pixel(100, 100), Fondo);
  EXPECT_EQ(sel.Pixel(110, 100), TColorIG::Negro());
  EXPECT_EQ(sel.Pixel(112, 100), TColorIG::Blanco());
  // The other two rings are checked along the other directions: 100 - 86 = 14 is black and 100 -
  // 84 = 16 is white. Offset 19 lies beyond the last ring.
  EXPECT_EQ(sel.Pixel(100, 86), TColorIG::Negro());
  EXPECT_EQ(sel.Pixel(84, 100), TColorIG::Blanco());
  EXPECT_EQ(sel.Pixel(119, 100), Fondo);

  Lienzo impresora;  // the rings grow with the context's size unit
  // A factor of 2 doubles the radii: the black ring moves from 10 to 20 and the outer white one
  // from 16 to 32, so offset 10 is left empty.
  impresora.factor = 2;
  p.Pinta(impresora, 1, -1);
  EXPECT_EQ(impresora.Pixel(110, 100), Fondo);
  EXPECT_EQ(impresora.Pixel(120, 100), TColorIG::Negro());
  EXPECT_EQ(impresora.Pixel(132, 100), TColorIG::Blanco());
}

TEST_F(TrackElemento, TrackMarksAreSevenPixelSquares) {
  Lienzo dc;
  const TPointIG puntos[] = {{20, 20}, {60, 20}, {100, 20}};
  // With no points the mask and the colours may be null, and the result is 0.
  EXPECT_EQ(TVolGPS::Pinta_Marcas(dc, puntos, 0, nullptr, nullptr), 0);
  const uint8_t mascara[] = {1, 0, 1};
  const TColorIG colores[] = {TColorIG::Rojo(), TColorIG::Rojo(), TColorIG::Azul()};
  // The result is the number of points given, not of squares drawn: it is 3 although the mask
  // hides the second one.
  EXPECT_EQ(TVolGPS::Pinta_Marcas(dc, puntos, 3, mascara, colores), 3);
  // A square reaches 3 pixels to each side of its centre, 17 to 23 around 20, which makes 7 x 7 =
  // 49. Colours go by point index: if they went by drawn square, the last one would take the
  // second red and no blue would appear.
  EXPECT_EQ(dc.Cuenta(TColorIG::Rojo()), 49);
  EXPECT_EQ(dc.Cuenta(TColorIG::Azul()), 49);
  EXPECT_EQ(dc.Pixel(17, 17), TColorIG::Rojo());
  EXPECT_EQ(dc.Pixel(23, 23), TColorIG::Rojo());
  EXPECT_EQ(dc.Pixel(24, 20), Fondo);
  EXPECT_EQ(dc.Pixel(60, 20), Fondo);  // masked out
  Lienzo negro;
  // A null mask draws all the points, and null colours mean black.
  EXPECT_EQ(TVolGPS::Pinta_Marcas(negro, puntos, 3, nullptr, nullptr), 3);
  EXPECT_EQ(negro.Cuenta(TColorIG::Negro()), 3 * 49);
}

TEST_F(TrackElemento, PointFieldListByEdition) {
  // Returns the ids in list order, so the comparisons fix the order of the fields as well as their
  // presence.
  auto lista = [](TPuntVol& p) {
    TCampos c;
    p.Retorna_Lista_Campos(c);
    std::vector<int> ids;
    for (int i = 0; i < c.Num_Elems(); ++i) ids.push_back(c.Elem_Const(i).Id);
    return ids;
  };
  TPuntVol p(nullptr);
  EXPECT_EQ(lista(p), (std::vector<int>{24, 34, 35, 1, 2, 3, 4, 5, 6, 43, 44, 12, 36, 8, 9, 32, 33, 10, 11, 13, 14,
                                        15, 16, 38, 56, 94, 97, 717}));
  // In this edition the list loses 8, 9, 32 and 33 and gains 60 between 94 and 97. The rest keeps
  // its order.
  Usa("[Registro]\nTipoPrograma=1\n");
  EXPECT_EQ(lista(p), (std::vector<int>{24, 34, 35, 1, 2, 3, 4, 5, 6, 43, 44, 12, 36, 10, 11, 13, 14, 15, 16, 38,
                                        56, 94, 60, 97, 717}));
}

TEST_F(TrackElemento, PointContextMenu) {
  TPuntVol p(nullptr);
  TVectorComandas menu;
  EXPECT_TRUE(p.Crea_Menu_Contextual(menu, 0));
  ASSERT_EQ(menu.Num_Elems(), 2);
  EXPECT_EQ(menu.Elem(0).Id, 151);
  EXPECT_EQ(menu.Elem(1).Id, 123);
  // -1 means that no command is the default one.
  EXPECT_EQ(menu.Comanda_Defecto(), -1);
}

TEST_F(TrackElemento, PointTextsAndFormattedValues) {
  TPuntVol p(nullptr);
  TValCampo v;
  DString nombre;
  p.Nombre(nombre);
  EXPECT_STREQ(nombre.Texto(), "Track point");
  // Field 5 answers Continua as a translated word. A new point starts as continuous, hence the
  // first "Yes".
  ASSERT_TRUE(p.Retorna_Val_Campo_Global(5, v, false, false));
  EXPECT_STREQ(v.Texto.Texto(), "Yes");
  p.Continua = 0;
  ASSERT_TRUE(p.Retorna_Val_Campo_Global(5, v, false, false));
  EXPECT_STREQ(v.Texto.Texto(), "No");
  // A number field goes through the formatter: user unit and name.
  p.Alt_GPS = 1234.4f;
  // The last argument asks for the unit in the text.
  ASSERT_TRUE(p.Retorna_Val_Campo_Global(43, v, false, true));
  EXPECT_STREQ(v.Texto.Texto(), "1234.4 m");
  // The value keeps the full precision of the stored float. It is compared with the widened float
  // because 1234.4 has no exact binary form and the two types round it differently.
  EXPECT_DOUBLE_EQ(v.Valor(), double(1234.4f));
}

TEST_F(TrackElemento, ExtraFieldValuesLiveWithThePoint) {
  TPuntVol p(nullptr);
  const TValCampo entrada = TValCampo::TValCampo_Valor_Texto(7.5, "7.5", nullptr);
  ASSERT_TRUE(p.Asigna_Val_Campo(40, entrada));  // no member holds field 40
  ASSERT_NE(p.Datos_Extra(), nullptr);
  TValCampo v;
  ASSERT_TRUE(p.Retorna_Val_Campo_Global(40, v, true, false));
  EXPECT_DOUBLE_EQ(v.Valor(), 7.5);

  TPuntVol copia(nullptr, p);
  // The copy gets a container of its own with the same values. If both points shared one, a change
  // or a deletion in either would reach the other.
  ASSERT_NE(copia.Datos_Extra(), nullptr);
  EXPECT_NE(copia.Datos_Extra(), p.Datos_Extra());
  TValCampo w;
  ASSERT_TRUE(copia.Retorna_Val_Campo_Global(40, w, true, false));
  EXPECT_DOUBLE_EQ(w.Valor(), 7.5);
  // Copying from a point without extra values drops those of the target, so no old value survives
  // the copy.
  copia.Copia(TPuntVol(nullptr));
  EXPECT_EQ(copia.Datos_Extra(), nullptr);
  // A field nobody answers: no parent, no extra value.
  EXPECT_FALSE(copia.Retorna_Val_Campo_Global(40, w, true, false));
}

TEST_F(TrackElemento, NewAttachmentsReplaceTheOldOnes) {
  // Under the leak checker: the replaced container must not be lost.
  TPuntVol p(nullptr);
  // Setting an icon creates the attachment container that the assignment below has to replace.
  p.Pon_Icono("/x/icono.bmp", "cima");
  ASSERT_NE(p.Adjuntos, nullptr);
  auto* nuevo = new TContenedor(&p);
  nuevo->Anyade_Fichero("/x/foto.jpg", "foto", ADJUNTO_IMAGEN);
  TValCampo v;
  v.Data = nuevo;
  // The point takes over the container passed in Data, so the test does not delete it.
  EXPECT_TRUE(p.Asigna_Val_Campo(717, v));
  EXPECT_EQ(p.Adjuntos, nuevo);
  // Assigning the container it already holds must not free it first, or the point would keep a
  // dangling pointer. Counting its elements reads it again to prove that it is alive.
  EXPECT_TRUE(p.Asigna_Val_Campo(717, v));  // the same container again stays
  EXPECT_EQ(p.Adjuntos->Num_Elems(), 1);
}

TEST_F(TrackElemento, PositionRecordIntoTheConfiguredDatum) {
  TRegistroPosicion r;
  r.Longitud = 2.0;
  r.Latitud = 41.0;
  // The two altitudes differ so that the check on Coord.Altitud shows which one was taken.
  r.Alt_GPS = 812;
  r.Alt_Baro = 800;
  r.Segundos = TTempsUTC::TTempsUTC_Fecha(2022, 3, 4, 5, 6, 7).Segundos();
  TPuntVol p(nullptr);
  ASSERT_TRUE(p.Asigna_Registro(r));
  EXPECT_DOUBLE_EQ(p.Coord.Longitud, 2.0);
  EXPECT_DOUBLE_EQ(p.Coord.Latitud, 41.0);
  EXPECT_FLOAT_EQ(p.Coord.Altitud, 800);  // the pressure altitude comes first
  EXPECT_EQ(p.Hora, TTempsUTC::TTempsUTC_Fecha(2022, 3, 4, 5, 6, 7));

  const int ed50 = test::Indice("European 1950");
  ASSERT_GE(ed50, 0);
  const int antes = Indice_Datum_Configurado();
  Pon_Indice_Datum_Configurado(ed50);
  TPuntVol q(nullptr);
  const bool ok = q.Asigna_Registro(r);
  // Restored before the assertion, because a failing ASSERT leaves the test at once and the other
  // tests would then run with the European datum.
  Pon_Indice_Datum_Configurado(antes);
  ASSERT_TRUE(ok);
  // The same place is some 100 m away in the European datum's degrees.
  TPuntoCoord wgs(2.0, 41.0);
  // Both positions are measured as if they shared one datum, so the distance is the shift in
  // degrees turned into metres.
  EXPECT_GT(q.Coord.Distancia(wgs, 1), 50);
  EXPECT_LT(q.Coord.Distancia(wgs, 1), 200);
}

TEST_F(TrackElemento, TrackAnswersAsAPointList) {
  TVolGPS v(nullptr);
  Punto(v, 2.0, 41.0, 100, 0);
  Punto(v, 2.0, 41.001, 100, 10).Datos_Tramo = new TDatosTramoTrack;
  v.Punto(1).Datos_Tramo->Nombre = "climb";
  Punto(v, 2.0, 41.002, 100, 20);
  v.Recalculate(false);
  // The questions go through the base class, as code that handles tracks and routes alike would
  // ask them.
  TTrackRutaBase& b = v;
  EXPECT_EQ(b.Num_Puntos(), 3);
  EXPECT_TRUE(b.Existe_Punto(2));
  EXPECT_FALSE(b.Existe_Punto(3));
  // Second 15 lies between point 1 at 10 s and point 2 at 20 s, and the later one is returned.
  EXPECT_EQ(b.Indice_Punto_Tiempo(Hora_Track(15), false), 2);
  EXPECT_EQ(b.Hora_UTC_Punto(1), Hora_Track(10));
  // 0.002 degrees of latitude at about 111.2 km per degree.
  EXPECT_NEAR(b.Distancia_Punto(2), 222.4, 1);
  EXPECT_DOUBLE_EQ(b.Distancia_Total(), v.Distancia_2D);
  // The points lie at 0, 111.2 and 222.4 m. 150 m is closer to point 1, yet the answer is 2: the
  // search goes to the next point, not to the nearest.
  EXPECT_EQ(b.Indice_Punto_Distancia(150), 2);
  EXPECT_TRUE(b.Tiene_Tiempos());
  EXPECT_TRUE(b.Tiene_Nombres_Puntos());
  EXPECT_STREQ(b.Nombre_Punto(1), "climb");
  // A point without section data gives null, not an empty text.
  EXPECT_EQ(b.Nombre_Punto(0), nullptr);
}

TEST_F(TrackElemento, HeaderDefaultsAndMassFromTheConfiguration) {
  // Has to come before the track is built, since the constructor reads the default mass. The
  // header texts wait for Valores_Defecto.
  Usa("[_Default]\nDefecto_Nombre_Despegue=Organya\nDefecto_Nombre_Piloto=Ana\nDefecto_Glider_Type=Delta\n"
      "Default_glider_id=EC-123\nDefault_competition_id=77\nDefault_competition_class=Sport\nMasa_Objeto=95.5\n");
  TVolGPS v(nullptr);
  EXPECT_DOUBLE_EQ(v.Masa, 95.5);
  v.Texto_J = "old";
  v.Valores_Defecto();
  EXPECT_STREQ(v.Despegue.Texto(), "Organya");
  EXPECT_STREQ(v.Nombre_Piloto.Texto(), "Ana");
  EXPECT_STREQ(v.Tipo_Ala.Texto(), "Delta");
  EXPECT_STREQ(v.Id_Ala.Texto(), "EC-123");
  EXPECT_STREQ(v.Id_Competicion.Texto(), "77");
  EXPECT_STREQ(v.Clase_Competicion.Texto(), "Sport");
  // A header text without a configured default is cleared, so nothing of the earlier header
  // remains.
  EXPECT_TRUE(v.Texto_J.Es_Vacia());
}

// Estado_Firma gives 0 without a signature, 2 for a signed track and 1 when Firma_Propia is set as
// well. Firma_Valida depends on the installed checker and is false without one.
TEST_F(TrackElemento, SignatureAndLogbookGoThroughTheirHooks) {
  TVolGPS v(nullptr);
  EXPECT_EQ(v.Estado_Firma(), 0);
  EXPECT_FALSE(v.Firma_Valida());
  v.Registro_G = "GABC";
  v.Firmado = true;
  EXPECT_EQ(v.Estado_Firma(), 2);
  EXPECT_FALSE(v.Firma_Valida());  // no checker installed
  DString visto;
  // The hook belongs to the whole program and captures a local by reference, so it must be removed
  // before this test ends.
  vol_gps::Pon_Verificador_Firma([&](const TVolGPS&, const DString& g) {
    visto = g;
    return g == "GABC";
  });
  EXPECT_TRUE(v.Firma_Valida());
  EXPECT_STREQ(visto.Texto(), "GABC");
  vol_gps::Pon_Verificador_Firma(nullptr);
  v.Firma_Propia = true;
  EXPECT_EQ(v.Estado_Firma(), 1);
  EXPECT_TRUE(v.Anula_Firma(2));
  EXPECT_EQ(v.Estado_Firma(), 0);

  int llamadas = 0;
  // The hook returns true just for the expected track, flags and title, so the result of
  // Actualiza_Libro_Vuelo also checks what was passed on.
  vol_gps::Pon_Actualizador_Libro([&](TVolGPS& t, int flags, const DString& titulo) {
    ++llamadas;
    return &t == &v && flags == 1 && titulo == "Morning";
  });
  v.Titulo = "Morning";
  v.Fichero = TStringNomFitx("/data/flights.trk");
  EXPECT_FALSE(v.Actualiza_Libro_Vuelo());  // not a logbook entry
  v.Fichero = TStringNomFitx("/data/book.fbk|12");
  EXPECT_TRUE(v.Actualiza_Libro_Vuelo());
  // A single call in all: the first file name was turned down before the hook was reached.
  EXPECT_EQ(llamadas, 1);
  vol_gps::Pon_Actualizador_Libro(nullptr);
  EXPECT_FALSE(v.Actualiza_Libro_Vuelo());
}

// A steady climb of 1 m/s at 5 m/s ground speed, one point a second.
void Subida(TVolGPS& v, int n) {
  // 5 / 111000 of a degree of latitude is about 5 m, and the altitude gains 1 m with each second.
  for (int i = 0; i < n; ++i) Punto(v, 2.0, 41.0 + i * 5 / 111000.0, float(100 + i), i);
}

TEST_F(TrackElemento, EnergyOfThePowerModel) {
  TVolGPS v(nullptr);
  Subida(v, 30);
  v.Masa = 80;
  v.K_Aire = 0.2;
  v.Recalculate(false);
  double esperada = 0;
  // The energy of a pair is the power at its end point times its duration, here 1 s, so the sum
  // starts at point 1.
  for (int i = 1; i < 30; ++i) esperada += v.Potencia_Punto(i) * 1.0;
  // Climbing takes 80 x 9.8 = 784 W and the air about 0.2 x 125 = 25 W, so 700 W for each of the
  // 29 pairs is a safe lower bound.
  EXPECT_GT(esperada, 29 * 700.0);
  EXPECT_NEAR(v.Energia, esperada, 1e-6 * esperada);
  // All the pairs climb, so the climbing energy is the whole energy.
  EXPECT_NEAR(v.Energia_Ascenso, v.Energia, 1e-9);
  // Inner points: m g vz + k v^3.
  EXPECT_NEAR(v.Potencia_Punto(10), 80 * 9.8 * 1.0 + 0.2 * std::pow(v.Velocidad_Punto(10), 3), 1e-6);
  // A point that records no cadence (0) gives no power.
  v.Punto(10).Pon_RPM(0);
  EXPECT_DOUBLE_EQ(v.Potencia_Punto(10), 0.0);
  // The point was edited directly after a recalculation, so the flag is set by hand to ask for a
  // new one.
  v.Recalculo_Pendiente = true;
  v.Recalculate(false);
  // The total falls by just the share of the pair that ends at point 10.
  EXPECT_NEAR(v.Energia, esperada - (80 * 9.8 + 0.2 * std::pow(v.Velocidad_Punto(10), 3)), 1e-6 * esperada);

  TVolGPS sin_masa(nullptr);
  EXPECT_DOUBLE_EQ(sin_masa.Masa, 80.0);  // the configured default mass
  Subida(sin_masa, 30);
  sin_masa.Masa = 0;
  sin_masa.Recalculate(false);
  EXPECT_DOUBLE_EQ(sin_masa.Energia, 0.0);
}

// A pair climbs when its end point's vertical speed is above 0.01 m/s,
// strictly: 0.01 itself does not, the next float above it does. Climbing
// time and climbing energy count the same pairs.
TEST_F(TrackElemento, ClimbingTimeAndEnergyAboveOneCentimetrePerSecond) {
  TVolGPS v(nullptr);
  // Pair i ends at point i and takes varios[i - 1]. Only pairs 3 and 4 pass the threshold, which
  // gives 2 x 10 s = 20 s.
  const float varios[] = {0.0f, 0.01f, 0.0100001f, 0.02f, -1.0f};
  Punto(v, 2.0, 41.0, 100, 0);
  // The altitude rises 2 m in all five pairs. A rule based on altitudes would count 50 s, so the
  // result shows that the recorded vertical speed decides.
  for (int i = 1; i <= 5; ++i) Punto(v, 2.0, 41.0 + i * 50 / 111000.0, float(100 + 2 * i), i * 10.0).Vario = varios[i - 1];
  v.Masa = 80;
  v.K_Aire = 0.2;
  v.Recalculate(false);
  EXPECT_DOUBLE_EQ(v.Tiempo_Ascenso.Seg, 20.0);
  const double e3 = v.Potencia_Punto(3) * 10, e4 = v.Potencia_Punto(4) * 10;
  ASSERT_GT(e3, 0);
  EXPECT_NEAR(v.Energia_Ascenso, e3 + e4, 1e-9 * v.Energia);
  EXPECT_GT(v.Energia, v.Energia_Ascenso + 1);
}

// GPS and barometric altitudes are there when some point's is above 0 (0 is
// none); ground altitudes when some point's is 1 or more.
TEST_F(TrackElemento, AltitudeKindsPresentFromTheirThresholds) {
  struct Caso {
    float valor;
    bool gps_baro, suelo;
  };
  const Caso casos[] = {{-20.0f, false, false}, {0.0f, false, false}, {0.001f, true, false},
                        {0.999f, true, false},  {1.0f, true, true},   {250.0f, true, true}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.valor);
    TVolGPS v(nullptr);
    for (int i = 0; i < 3; ++i) {
      TPuntVol& p = Punto(v, 2.0, 41.0 + i * 0.001, 300, i);
      p.Alt_GPS = p.Alt_Baro = 0.0f;
      p.Alt_Suelo = -1.0f;
      // Only the middle point carries the value, which shows that one point is enough. The others
      // hold 0 and -1, below both thresholds.
      if (i == 1) p.Alt_GPS = p.Alt_Baro = p.Alt_Suelo = c.valor;
    }
    v.Recalculate(false);
    EXPECT_EQ(v.Hay_Alt_GPS, c.gps_baro);
    EXPECT_EQ(v.Hay_Alt_Baro, c.gps_baro);
    EXPECT_EQ(v.Hay_Alt_Suelo, c.suelo);
  }
}

TEST_F(TrackElemento, StoppedTimeUsesTheConfiguredSpeed) {
  TVolGPS v(nullptr);
  Subida(v, 11);  // 10 joined pairs of 1 s at about 5 m/s
  v.Recalculate(false);
  EXPECT_DOUBLE_EQ(v.Tiempo_Parado.Segundos(), 0.0);
  Usa("[Tracks]\nStopped_Points_Speed=6\n");
  v.Recalculo_Pendiente = true;
  v.Recalculate(false);
  // The setting is in metres per second. 6 km/h would be under 1.7 m/s, and pairs at 5 m/s would
  // still count as moving.
  EXPECT_DOUBLE_EQ(v.Tiempo_Parado.Segundos(), 10.0);
}

TEST_F(TrackElemento, WindAndSectionsOnlyOnAFullRecalculation) {
  int vientos = 0;
  vol_gps::Pon_Calculador_Viento([&](TVolGPS& t) {
    ++vientos;
    // The hook leaves a mark of 3 in the points, so each case can check the effect as well as the
    // number of calls.
    for (int i = 0; i < t.Num_Puntos(); ++i) t.Punto(i).Vel_Viento = 3;
    return true;
  });
  struct Caso {
    const char* que;
    bool completa;
    bool firmado;
    int campo;
    const char* ini;
    int llamadas;
  } casos[] = {
      {"full", true, false, -1, "", 1},
      {"statistics only", false, false, -1, "", 0},
      {"signed", true, true, -1, "", 0},
      {"recorded wind speed", true, false, 8, "", 0},
      {"recorded wind direction", true, false, 9, "", 0},
      {"outdoor edition", true, false, -1, "[Registro]\nTipoPrograma=1\n", 0},
  };
  for (const Caso& c : casos) {
    Usa(c.ini);
    vientos = 0;
    TVolGPS v(nullptr);
    Subida(v, 5);
    // The G record alone is enough to hold the calculation back: Firmado is not set here.
    if (c.firmado) v.Registro_G = "GX";
    // A track that lists field 8 or 9 brings its own wind, which a calculated one would overwrite.
    if (c.campo > 0) v.Campos_Punto.Anyade_Campo(c.campo, 3);
    v.Recalculate(c.completa);
    EXPECT_EQ(vientos, c.llamadas) << c.que;
    EXPECT_EQ(v.Punto(2).Vel_Viento, c.llamadas ? 3.f : 0.f) << c.que;
  }
  // The hook refers to a local counter and must not outlive the test.
  vol_gps::Pon_Calculador_Viento(nullptr);
}

TEST_F(TrackElemento, RecalculationForgetsTheProjectionAndRegistersCadence) {
  TVolGPS v(nullptr);
  Subida(v, 3);
  v.Proyeccion.Asigna_Proyeccion(new ProyGrados);
  // The list of recorded fields includes cadence, which is what leads the recalculation to
  // register the speed per cadence field.
  v.Campos_Punto.Anyade_Campo(94, 3);
  v.Recalculate(false);
  EXPECT_TRUE(v.Proyeccion.Esta_Vacia());
  const int id = Id_Campo_Registrado("TrkPnt:velcad");
  ASSERT_GE(id, kPrimer_Campo_Registrado);
  TCampoRegistrado c;
  ASSERT_TRUE(Campo_Registrado(id, c));
  EXPECT_STREQ(c.Caption.Texto(), "Speed per cadence");
  EXPECT_EQ(c.Tipo_Magnitud, 21);
}

TEST_F(TrackElemento, InterpolatedAttachments) {
  TVolGPS v(nullptr);
  for (int i = 0; i < 6; ++i) Punto(v, 2.0, 41.0 + i * 0.001, 100, i * 10);
  // Section data set at a point holds for the points after it, so times beyond 10 s find these
  // attachments.
  v.Punto(1).Datos_Tramo = new TDatosTramoTrack;
  v.Punto(1).Datos_Tramo->Adjuntos = new TContenedor(&v);
  v.Punto(1).Datos_Tramo->Adjuntos->Anyade_Fichero("/x/tramo.jpg", "section", ADJUNTO_IMAGEN);
  v.Punto(4).Adjuntos = new TContenedor(&v.Punto(4));
  v.Punto(4).Adjuntos->Anyade_Fichero("/x/foto.jpg", "photo", ADJUNTO_IMAGEN);
  v.Recalculate(false);

  TEstadoTrack e;
  e.Peticion = ESTADO_ADJUNTOS;
  ASSERT_TRUE(v.Interpola_Tiempo(Hora_Track(25), e));  // between 2 and 3: section of point 1
  EXPECT_EQ(e.Adjuntos, v.Punto(1).Datos_Tramo->Adjuntos);
  // Counted from point 1, where the section data begins: 25 - 10 = 15 s.
  EXPECT_DOUBLE_EQ(e.Tiempo_Desde_Adjuntos.Segundos(), 15.0);
  ASSERT_TRUE(v.Interpola_Tiempo(Hora_Track(45), e));  // between 4 and 5: point 4's own
  EXPECT_EQ(e.Adjuntos, v.Punto(4).Adjuntos);
  // Attachments of the point itself give 0, although the time asked for is 5 s after point 4.
  EXPECT_DOUBLE_EQ(e.Tiempo_Desde_Adjuntos.Segundos(), 0.0);
  // The same state object is used again, so this also shows that the earlier pointer is cleared.
  ASSERT_TRUE(v.Interpola_Tiempo(Hora_Track(5), e));  // before any section data
  EXPECT_EQ(e.Adjuntos, nullptr);
}

TEST_F(TrackElemento, BankAngleOfACircle) {
  // Counter-clockwise on a circle of 100 m at 10 m/s: 1 m/s^2 to the left.
  TVolGPS v(nullptr);
  // The speed is r w = 10 m/s and the acceleration r w^2 = 1 m/s^2.
  const double r = 100, w = 0.1;
  const double m_lon = 111320 * std::cos(41 * std::numbers::pi / 180), m_lat = 110950;
  for (int i = 0; i < 40; ++i) {
    const double a = w * i;
    Punto(v, 2.0 + r * std::cos(a) / m_lon, 41.0 + r * std::sin(a) / m_lat, 500, i);
    // The projected positions are the exact circle in metres, free of the rounding of the
    // conversion to degrees.
    v.Posiciones_Punto(i).Pos_Proyectada = vector3D{r * std::cos(a), r * std::sin(a), 500};
  }
  v.Recalculate(false);
  double radio, lateral, longitudinal;
  vector3D acel;
  v.Aceleracion_Punto(20, radio, lateral, longitudinal, false, acel);
  // A turn to the left gives a negative lateral acceleration.
  EXPECT_NEAR(lateral, -1.0, 0.05);
  EXPECT_NEAR(longitudinal, 0.0, 0.05);
  EXPECT_NEAR(std::hypot(acel.x, acel.y), 1.0, 0.05);

  TEstadoTrack e;
  e.Peticion = ESTADO_INCLINACION;
  ASSERT_TRUE(v.Interpola_Tiempo(Hora_Track(20.5), e));
  // The angle is in radians, about -0.10, with the sign of the lateral acceleration.
  EXPECT_NEAR(e.Inclinacion, std::atan(-1.0 / 9.8), 0.01);
  // Without the request bit the angle comes back as 0, not as the value left by the call before.
  e.Peticion = 0;
  ASSERT_TRUE(v.Interpola_Tiempo(Hora_Track(20.5), e));
  EXPECT_DOUBLE_EQ(e.Inclinacion, 0.0);
}

}  // namespace

namespace {

// Recalculation works the great-circle distance out with cached latitude
// terms: it must give exactly the distance of the coordinate's method 1.
TEST_F(TrackElemento, RecalculatedDistancesMatchTheCoordinateMethodExactly) {
  TVolGPS v(nullptr);
  uint64_t x = 88172645463325252ull;
  // A xorshift generator with a fixed start gives the same track in each run. Its state must not
  // be 0, or it would stay there. The result lies in [0, 1).
  auto azar = [&x] {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    return double(x % 1000000) / 1000000.0;
  };
  double lon = -3.7, lat = 40.4;
  for (int i = 0; i < 500; ++i) {
    lon += (azar() - 0.5) * 0.01;
    lat += (azar() - 0.5) * 0.01;
    Punto(v, lon, lat, 600, i);
  }
  // Two pairs touch this point, the one that ends here and the one that starts here, and neither
  // adds any distance.
  Punto(v, 500.0, 40.0, 600, 500);  // an invalid position: a step of 0
  Punto(v, lon, lat, 600, 501);
  v.Recalculate(false);
  double suma = 0;
  for (int i = 1; i < v.Num_Puntos(); ++i) {
    const double d = v.Punto(i).Coord.Distancia(v.Punto(i - 1).Coord, 1);
    // Drops the pairs with the invalid position. The real steps are at most 0.005 degrees in each
    // direction, far below 100 km.
    if (d >= 0 && d < 100000) suma += d;
  }
  // Compared without tolerance on purpose. The sum here must also run in point order, since adding
  // doubles in another order can change the last bits.
  EXPECT_EQ(v.Distancia_2D, suma);
  EXPECT_GT(suma, 1000.0);
}

}  // namespace
