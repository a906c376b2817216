// Editing a track's points: inserts, live fixes, deletions, segment cuts,
// copies and joins, shifts, dates and summaries.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "Datums_util.h"
#include "Campos_util.h"
#include "Color_ig.h"
#include "Reductor_puntos_tracks.h"
#include "Vol_gps.h"

namespace {

// Edits the points of small tracks and checks the resulting order, times, segment marks, header
// data and ownership. Nuevo makes a loose point on the heap, Inserta_Punto hands it to the track,
// and Llena repeats this for a whole line before it asks for the recalculation. Expected values
// follow from that line: point i lies at 41 + i * 0.001 degrees, i * 10 seconds after ten o'clock.
// The last test runs a table of edits on a second thread while the first holds the reader lock, to
// show that they wait for it.
class VolEdicion : public campos_test::Entorno {
 protected:
  void SetUp() override {
    Entorno::SetUp();
    test::Carga_Datums();
  }
};

TTempsUTC Hora_Edicion(double seg, int hora = 10) {
  TTempsUTC t = TTempsUTC::TTempsUTC_Fecha(2021, 6, 1, hora, 0, 0);
  t.Suma(TDifTemps(seg));
  return t;
}

// The point has no parent until a track takes it, and until then the caller must free it. The
// altitude goes into Coord only; Alt_GPS is left as the constructor sets it.
TPuntVol* Nuevo(double lat, float alt, const TTempsUTC& t) {
  auto* p = new TPuntVol(nullptr);
  p->Coord = TPuntoCoord(2.0, lat, alt);
  p->Hora = t;
  return p;
}

// n points 10 s and about 111 m apart going north.
void Llena(TVolGPS& v, int n) {
  // Index -1 appends. The derived values are computed once after the loop, with the pending flag
  // raised by hand.
  for (int i = 0; i < n; ++i) v.Inserta_Punto(Nuevo(41.0 + i * 0.001, 100.f + i, Hora_Edicion(i * 10.0)), -1, false);
  v.Recalculo_Pendiente = true;
  v.Recalculate(false);
}

// A 0 marks the first point of a new segment and a 1 a point joined to the one before. The first
// point of a track keeps its 1, as the joined tracks below show.
std::vector<int> Continuas(TVolGPS& v) {
  std::vector<int> r;
  for (int i = 0; i < v.Num_Puntos(); ++i) r.push_back(v.Punto(i).Continua);
  return r;
}

TEST_F(VolEdicion, InsertedPointsBelongToTheTrack) {
  TVolGPS v(nullptr);
  Llena(v, 3);
  EXPECT_EQ(v.Punto(1).Padre(), &v);
  EXPECT_EQ(v.Indice_Subelemento(&v.Punto(2)), 2);
  // A point coordinate midway between points 4 and 5 takes the middle time.
  TVolGPS w(nullptr);
  Llena(w, 8);
  // Halfway between 41.004 (40 s) and 41.005 (50 s), hence 45 s. The altitude of -1 stands for
  // none given, and Llena set no Alt_GPS on the neighbours to interpolate from.
  TPuntoCoord c(2.0, 41.0045, -1);
  const int k = w.Inserta_Punto_Coord(5, c, true);
  ASSERT_EQ(k, 5);
  EXPECT_NEAR(w.Punto(5).Hora.Diferencia(Hora_Edicion(0)).Segundos(), 45.0, 0.01);
  // No altitude given: the interpolated ones.
  EXPECT_NEAR(w.Punto(5).Alt_GPS, -9000, 1e-3);
  EXPECT_TRUE(w.Esta_Modificado());
}

TEST_F(VolEdicion, LiveFixesRefuseDuplicates) {
  TVolGPS v(nullptr);
  for (int i = 0; i < 4; ++i) ASSERT_EQ(v.Anyade_Punto_Tiempo_Real(Nuevo(41.0 + i * 0.001, 100, Hora_Edicion(i * 10.0)), 0), i);
  // Three steps of about 111.2 m. The distance is kept up to date by each live fix, as no
  // Recalculate is called here.
  EXPECT_NEAR(v.Distancia_2D, 333.6, 1);
  EXPECT_NEAR(v.Punto(3).Distancia, v.Distancia_2D, 1e-3);
  // 0.5 ms and about 1 m from point 2: a duplicate.
  TTempsUTC casi = Hora_Edicion(20);
  casi.Segundo -= 0.0005f;
  // A refused point stays with the caller, so a unique_ptr holds it; the accepted one further down
  // is a plain pointer because the track takes it over.
  std::unique_ptr<TPuntVol> dup(Nuevo(41.002 + 1 / 111000.0, 100, casi));
  EXPECT_EQ(v.Anyade_Punto_Tiempo_Real(dup.get(), 0), -1);
  EXPECT_EQ(v.Num_Puntos(), 4);
  // 3 m away: taken, before point 2.
  TPuntVol* otro = Nuevo(41.002 + 3 / 111000.0, 100, casi);
  // Its time is 0.5 ms before that of point 2, so it takes index 2 and pushes the old point back.
  EXPECT_EQ(v.Anyade_Punto_Tiempo_Real(otro, 0), 2);
  EXPECT_EQ(&v.Punto(2), otro);
  EXPECT_EQ(v.Num_Puntos(), 5);
  // A gap above the limit starts a segment.
  v.Anyade_Punto_Tiempo_Real(Nuevo(41.005, 100, Hora_Edicion(200)), 60);
  // The last fix comes 170 s after the one at 30 s, over the limit of 60.
  EXPECT_EQ(v.Ultimo_Punto().Continua, 0);
}

TEST_F(VolEdicion, MergingIntoTheLastPoint) {
  TVolGPS v(nullptr);
  Llena(v, 2);
  // A local point is enough: its values are copied into the track's last point, and only when the
  // times agree. One second later nothing is merged.
  TPuntVol p(nullptr);
  p.Hora = Hora_Edicion(10);
  p.Velocidad = 7;
  p.Satelites = 9;
  p.Alt_GPS = 300;
  EXPECT_TRUE(v.Fusiona_Ultimo_Punto(p));
  EXPECT_FLOAT_EQ(v.Punto(1).Velocidad, 7);
  EXPECT_EQ(v.Punto(1).Satelites, 9);
  EXPECT_FLOAT_EQ(v.Punto(1).Alt_GPS, 300);
  p.Hora = Hora_Edicion(11);
  EXPECT_FALSE(v.Fusiona_Ultimo_Punto(p));
}

TEST_F(VolEdicion, DeletingPoints) {
  TVolGPS v(nullptr);
  Llena(v, 10);
  v.Firma_Propia = true;
  v.Borra_Punto(0, true);
  EXPECT_EQ(v.Num_Puntos(), 9);
  EXPECT_STREQ(v.Registro_G.Texto(), "G___");  // an own signature is renewed
  // After the first deletion the track starts at 10 s; two more points go, so it starts at 30 s
  // and distances count from there.
  v.Borra_Primeros(2);
  EXPECT_EQ(v.Num_Puntos(), 7);
  EXPECT_EQ(v.Punto(0).Hora, Hora_Edicion(30));
  EXPECT_FLOAT_EQ(v.Punto(0).Distancia, 0);
  v.Borra_Desde(5);
  EXPECT_EQ(v.Num_Puntos(), 5);
  TIntervaloTrack iv;
  // The points left are at 30, 40, 50, 60 and 70 s. Both ends of the interval are included, so
  // only 30 and 70 stay.
  iv.Desde = Hora_Edicion(40);
  iv.Hasta = Hora_Edicion(60);
  v.Borra_Intervalo(iv);
  ASSERT_EQ(v.Num_Puntos(), 2);
  EXPECT_EQ(v.Punto(1).Hora, Hora_Edicion(70));
}

TEST_F(VolEdicion, SegmentCut) {
  TVolGPS v(nullptr);
  Llena(v, 6);
  // A cut at index 1 is refused: it returns 0 and adds no point.
  EXPECT_EQ(v.Inserta_Corte_Segmento(1), 0);
  EXPECT_EQ(v.Num_Puntos(), 6);
  v.Punto(3).Continua = 0;
  v.Inserta_Corte_Segmento(3);  // already a segment start
  EXPECT_EQ(v.Num_Puntos(), 6);
  v.Punto(3).Continua = 1;
  // The cut doubles point 3: the copy at index 4 has the same time and starts the new segment, so
  // the line has no gap.
  v.Inserta_Corte_Segmento(3);
  ASSERT_EQ(v.Num_Puntos(), 7);
  EXPECT_EQ(v.Punto(4).Hora, v.Punto(3).Hora);
  EXPECT_EQ(v.Punto(4).Continua, 0);
  ASSERT_NE(v.Punto(4).Datos_Tramo, nullptr);
  ASSERT_NE(v.Punto(0).Datos_Tramo, nullptr);  // the track's style went to point 0
  EXPECT_NE(v.Punto(4).Datos_Tramo->Color, v.Punto(0).Datos_Tramo->Color);
}

TEST_F(VolEdicion, SegmentCutEndsWithAPaletteOfOneColour) {
  // The palette is global to the program, so its state is saved here and put back before the first
  // ASSERT, which would leave the test early and spoil later ones.
  const int num = Num_Colores_Paleta, indice = Indice_Color_Paleta;
  const TColorIG primero = Paleta_Colores[0];
  Num_Colores_Paleta = 1;
  Paleta_Colores[0] = TColorIG(0x0000FF);
  TVolGPS v(nullptr);
  Llena(v, 6);
  // The track wears the only colour of the palette, so a search for a different one can never
  // succeed and has to give up.
  v.Color = TColorIG(0x0000FF);
  v.Inserta_Corte_Segmento(3);  // the only colour is taken: still ends
  Num_Colores_Paleta = num;
  Indice_Color_Paleta = indice;
  Paleta_Colores[0] = primero;
  ASSERT_EQ(v.Num_Puntos(), 7);
  EXPECT_NE(v.Punto(4).Datos_Tramo, nullptr);
}

TEST_F(VolEdicion, CopyTakesTheListedHeader) {
  TVolGPS src(nullptr);
  Llena(src, 6);
  src.Nombre_Piloto = "Ana";
  src.Titulo = "Morning";
  src.Grosor = 5;
  src.Registro_G = "GXYZ";
  src.Firmado = true;
  src.Polar = "polar.pol";
  src.Campos_Punto.Anyade_Campo(14, -1);
  TVolGPS c(nullptr);
  // A range whose end lies before its start copies no points.
  c.Copia(src, 5, 2);
  EXPECT_EQ(c.Num_Puntos(), 0);
  // The end is far past the last index and is limited to it, so six points arrive.
  c.Copia(src, 0, 0xFFFFFF);
  EXPECT_EQ(c.Num_Puntos(), 6);
  EXPECT_STREQ(c.Nombre_Piloto.Texto(), "Ana");
  EXPECT_STREQ(c.Polar.Texto(), "polar.pol");
  EXPECT_EQ(c.Campos_Punto.Busca_Campo(14), 0);
  // The title and the line width are not among the copied data; 2 is the width the new track
  // already had.
  EXPECT_TRUE(c.Titulo.Es_Vacia());
  EXPECT_EQ(c.Grosor, 2);
  EXPECT_FALSE(c.Firmado);  // a copy carries no signature
  EXPECT_TRUE(c.Registro_G.Es_Vacia());
  EXPECT_NE(&c.Punto(0), &src.Punto(0));
  EXPECT_EQ(c.Punto(0).Padre(), &c);
  // Copying into a track that has points replaces them: two remain, not eight.
  c.Copia(src, 2, 3);
  EXPECT_EQ(c.Num_Puntos(), 2);
  EXPECT_EQ(c.Punto(0).Hora, Hora_Edicion(20));
}

TEST_F(VolEdicion, JoiningTracksStartsASegment) {
  TVolGPS a(nullptr), b(nullptr);
  Llena(a, 3);
  Llena(b, 2);
  TVolGPS despues(nullptr);
  despues.Copia(a, 0, 0xFFFFFF);
  // The fourth argument chooses the side: true puts the other track after this one, false before
  // it. The 0 then falls on whichever part comes second.
  despues.Inserta_Track(b, 0, 1, true, false);
  EXPECT_EQ(despues.Num_Puntos(), 5);
  EXPECT_EQ(Continuas(despues), (std::vector<int>{1, 1, 1, 0, 1}));
  TVolGPS antes(nullptr);
  antes.Copia(a, 0, 0xFFFFFF);
  antes.Inserta_Track(b, 0, 1, false, false);
  EXPECT_EQ(Continuas(antes), (std::vector<int>{1, 1, 0, 1, 1}));
  EXPECT_EQ(antes.Punto(0).Hora, Hora_Edicion(0));
  // Joining neither shifts nor sorts the times: both parts still start at ten o'clock.
  EXPECT_EQ(antes.Punto(2).Hora, Hora_Edicion(0));
}

TEST_F(VolEdicion, ReversedTrackKeepsItsStartAndSteps) {
  TVolGPS v(nullptr);
  v.Inserta_Punto(Nuevo(41.0, 100, Hora_Edicion(0)), -1, false);
  v.Inserta_Punto(Nuevo(41.001, 100, Hora_Edicion(10)), -1, false);
  v.Inserta_Punto(Nuevo(41.002, 100, Hora_Edicion(40)), -1, false);
  // The steps of 10 and 30 s are reversed along with the points, giving 0, 30 and 40 s from the
  // old start.
  v.Invierte();
  EXPECT_DOUBLE_EQ(v.Punto(0).Coord.Latitud, 41.002);
  EXPECT_EQ(v.Punto(0).Hora, Hora_Edicion(0));
  EXPECT_EQ(v.Punto(1).Hora, Hora_Edicion(30));
  EXPECT_EQ(v.Punto(2).Hora, Hora_Edicion(40));
}

TEST_F(VolEdicion, DatesAcrossMidnight) {
  TVolGPS v(nullptr);
  const int minutos[] = {50, 55, 0, 10, 20};
  for (int i = 0; i < 5; ++i) {
    // The points share one date, so the clock seems to jump back from 23:55 to 00:00. Pon_Fecha
    // takes that jump as midnight and moves on a day, here into the next year.
    TTempsUTC t = TTempsUTC::TTempsUTC_Fecha(2000, 1, 1, i < 2 ? 23 : 0, minutos[i], 0);
    v.Inserta_Punto(Nuevo(41.0 + i * 0.001, 100, t), -1, false);
  }
  v.Pon_Fecha(TTempsUTC::TTempsUTC_Fecha(2021, 12, 31));
  EXPECT_EQ(v.Punto(0).Hora, TTempsUTC::TTempsUTC_Fecha(2021, 12, 31, 23, 50, 0));
  EXPECT_EQ(v.Punto(1).Hora, TTempsUTC::TTempsUTC_Fecha(2021, 12, 31, 23, 55, 0));
  EXPECT_EQ(v.Punto(2).Hora, TTempsUTC::TTempsUTC_Fecha(2022, 1, 1, 0, 0, 0));
  EXPECT_EQ(v.Punto(4).Hora, TTempsUTC::TTempsUTC_Fecha(2022, 1, 1, 0, 20, 0));
  EXPECT_FALSE(v.Marca_Hora);
}

TEST_F(VolEdicion, ShiftSummaryAndNames) {
  TVolGPS v(nullptr);
  Llena(v, 3);
  const double lat = v.Punto(1).Coord.Latitud;
  // The second argument is the shift to the north in metres, about 0.009 degrees for 1000. The
  // minute turns 10 s into 70 s.
  v.Desplaza(0, 1000, 10, 20, TDifTemps(60));
  EXPECT_NEAR(v.Punto(1).Coord.Latitud - lat, 1000 / 111000.0, 1e-4);
  EXPECT_EQ(v.Punto(1).Hora, Hora_Edicion(70));
  EXPECT_FALSE(v.Marca_Hora);

  TVolGPS r(nullptr);
  r.Crea_Resumen(Hora_Edicion(0), TDifTemps(1800));
  EXPECT_EQ(r.Num_Puntos(), 2);
  EXPECT_TRUE(r.Solo_Resumen);
  EXPECT_FLOAT_EQ(r.Alt_Min, 0);
  EXPECT_DOUBLE_EQ(r.Duracion().Segundos(), 1800);

  // A .plt name is saved under .TRK, while .igc is kept.
  r.Fichero = TStringNomFitx("/data/ruta.plt");
  EXPECT_STREQ(r.Nombre_Fichero_Grabar().Texto(), "/data/ruta.TRK");
  r.Fichero = TStringNomFitx("/data/ruta.igc");
  EXPECT_STREQ(r.Nombre_Fichero_Grabar().Texto(), "/data/ruta.igc");

  r.Pon_Datos_Registrador("FLYTEC", "1.2", "0042", "", "FLY");
  EXPECT_STREQ(r.Id_Registrador.Texto(), "FLYTEC  1.2");
  EXPECT_STREQ(r.Id_Registrador_2.Texto(), "0042");
  EXPECT_STREQ(r.Codigo_Aparato.Texto(), "FLY");
  r.Vacia();
  EXPECT_EQ(r.Num_Puntos(), 0);
}

TEST_F(VolEdicion, DataFromAnotherTrack) {
  TVolGPS v(nullptr), src(nullptr);
  Llena(v, 3);
  // These points match those of v in place and time and differ in altitude and pulse, so the
  // values checked below can only come from src.
  for (int i = 0; i < 3; ++i) {
    TPuntVol* p = Nuevo(41.0 + i * 0.001, 500, Hora_Edicion(i * 10.0));
    p->Alt_GPS = 500.f + i;
    p->Pon_Pulso(int16_t(120 + i));
    src.Inserta_Punto(p, -1, false);
  }
  src.Recalculo_Pendiente = true;
  src.Recalculate(false);
  EXPECT_TRUE(v.Copia_Datos_de_Track(src, true));
  EXPECT_FLOAT_EQ(v.Punto(1).Alt_GPS, 501);
  EXPECT_EQ(v.Punto(2).Pulso(), 122);
  EXPECT_GE(v.Campos_Punto.Busca_Campo(56), 0);
}

// Edits change the points under the track's writer lock: while another
// thread holds the reader lock (drawing, the proximity table) none of them
// may touch a point. Each runs on a second thread; the points are compared
// while the reader still holds the track, and again once it let go.
TEST_F(VolEdicion, PointEditsWaitForTheReaders) {
  struct Caso {
    const char* nombre;
    std::function<void(TVolGPS&)> edita;
  };
  // An entry must change something that the view below prints, or the last comparison of the loop
  // fails.
  const Caso casos[] = {
      {"section deletion", [](TVolGPS& v) { v.Borra_Tramo(0); }},
      {"point reduction",
       [](TVolGPS& v) {
         TOrigenPuntos o(&v);
         TReductorPuntosTrack(&o).Reduce(5);
       }},
      {"repeated points",
       [](TVolGPS& v) {
         TOrigenPuntos o(&v);
         o.Borra_Punto(3);
       }},
      {"point deletion", [](TVolGPS& v) { v.Borra_Punto(2, true); }},
      {"first points", [](TVolGPS& v) { v.Borra_Primeros(3); }},
      {"points from", [](TVolGPS& v) { v.Borra_Desde(8); }},
      {"interval",
       [](TVolGPS& v) {
         TIntervaloTrack iv;
         iv.Desde = Hora_Edicion(0);
         iv.Hasta = Hora_Edicion(50);
         v.Borra_Intervalo(iv);
       }},
      {"inserted point", [](TVolGPS& v) { v.Inserta_Punto_Coord(3, TPuntoCoord(2.0, 41.0025, -1), true); }},
      {"shift", [](TVolGPS& v) { v.Desplaza(100, 100, 5, 5, TDifTemps(7)); }},
      {"reversal", [](TVolGPS& v) { v.Invierte(); }},
      {"datum", [](TVolGPS& v) { v.Cambia_Datum(test::Indice("European 1950"), 0); }},
      {"date", [](TVolGPS& v) { v.Pon_Fecha(TTempsUTC::TTempsUTC_Fecha(2022, 3, 4)); }},
  };
  // What a reader sees of the points.
  auto vista = [](TVolGPS& v) {
    // Coordinates are printed with six decimals and the time as day, minute and second; an edit
    // that moved only the hour would go unnoticed.
    std::string s = std::to_string(v.Num_Puntos());
    for (int i = 0; i < v.Num_Puntos(); ++i) {
      const TPuntVol& p = v.Punto(i);
      s += " " + std::to_string(p.Coord.Longitud) + "," + std::to_string(p.Coord.Latitud) + "," +
           std::to_string(p.Altitud()) + "," + std::to_string(p.Hora.Dia) + ":" + std::to_string(p.Hora.Minuto) + ":" +
           std::to_string(p.Hora.Segundo);
    }
    return s;
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    TVolGPS v(nullptr);
    Llena(v, 12);
    const std::string antes = vista(v);
    // Written by the editor and read by this thread while both run, hence atomic.
    std::atomic<bool> hecho{false};
    std::thread editor;
    {
      // Holds the reader lock until the end of this block. The join must come after it: the editor
      // waits for the lock, so joining inside would never return.
      TThreadBlockElem lector(&v, false);
      editor = std::thread([&] {
        c.edita(v);
        hecho = true;
      });
      // Gives the editor time to start and reach the lock. On a slow machine a late start can hide
      // a missing wait, but it cannot make a correct edit fail.
      std::this_thread::sleep_for(std::chrono::milliseconds(150));
      EXPECT_FALSE(hecho.load());
      EXPECT_EQ(vista(v), antes);
    }
    editor.join();
    EXPECT_NE(vista(v), antes);
    // Both lock counters are back at zero, so neither the edit nor the reader kept the track
    // locked.
    EXPECT_EQ(v.nblw, 0);
    EXPECT_EQ(v.nblr, 0);
  }
}

}  // namespace
