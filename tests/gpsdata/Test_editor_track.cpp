// The track editor: the line built from a track, moves, deletions and
// insertions written back into the points (times spread by distance), the
// split, and the end of an edit. Run under the address sanitizer: vertices
// name points that come and go.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Datums_util.h"
#include "Campos_util.h"
#include "Deshacer.h"
#include "Editor_track.h"
#include "Test_util.h"
#include "Vol_gps.h"

namespace {

class EditorTrack : public campos_test::Entorno {
 protected:
  void SetUp() override {
    Entorno::SetUp();
    test::Carga_Datums();
  }
};

TTempsUTC Hora(double seg) {
  TTempsUTC t = TTempsUTC::TTempsUTC_Fecha(2021, 6, 1, 10, 0, 0);
  t.Suma(TDifTemps(seg));
  return t;
}

// n points 10 s and about 111 m apart going north.
void Llena(TVolGPS& v, int n) {
  for (int i = 0; i < n; ++i) {
    auto* p = new TPuntVol(nullptr);
    p->Coord = TPuntoCoord(2.0, 41.0 + i * 0.001, 100.f + i);
    p->Hora = Hora(i * 10.0);
    v.Inserta_Punto(p, -1, false);
  }
  v.Recalculo_Pendiente = true;
  v.Recalculate(true);
}

double Segundos(const TPuntVol& p) { return p.Hora.Diferencia(Hora(0)).Segundos(); }

// Degrees of longitude at 41 N that make the distance in metres.
double Grados_Este(double metros) {
  const double d = TPuntoCoord(2.0, 41.0).Distancia(TPuntoCoord(2.001, 41.0), 1);
  return 0.001 * metros / d;
}

TEST_F(EditorTrack, LineOfTheTrackTagsEveryPoint) {
  TVolGPS t(nullptr);
  Llena(t, 4);
  t.Color = TColorIG(0x3366CC);
  TEditTrack e;
  TCjtoPolilineasCoords* s = e.Edita_Track(&t);
  ASSERT_EQ(s, &e.Conjunto);
  EXPECT_EQ(e.Track, &t);
  EXPECT_FALSE(t.Puntos.Es_Contiguo());
  ASSERT_EQ(s->Num_Polilineas(), 1);
  TPolilineaCoords& l = s->Polilinea(0);
  EXPECT_EQ(l.Padre(), s);
  EXPECT_EQ(l.Tipo_Polilinea, POLIL_PK);
  ASSERT_NE(l.Atributos, nullptr);
  EXPECT_EQ(l.Atributos->Color_Linea, 0x3366CCu);
  EXPECT_EQ(l.Atributos->Ancho_Pixels, 0);
  ASSERT_EQ(l.Num_Puntos(), 4);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(l.Punto(i).Valor_Punto, float(i + 1));
    EXPECT_DOUBLE_EQ(l.Punto(i).Latitud, t.Punto(i).Coord.Latitud);
  }
  // Editing again starts from a single clean line.
  s->Anyade_Polilinea(new TPolilineaCoords(s));
  TVolGPS otro(nullptr);
  Llena(otro, 2);
  e.Edita_Track(&otro);
  EXPECT_EQ(s->Num_Polilineas(), 1);
  EXPECT_EQ(s->Polilinea(0).Num_Puntos(), 2);
  EXPECT_EQ(t.Num_Puntos(), 4);
  EXPECT_EQ(e.Aplica_Cambios(), 1);
  e.Termina_Edicion();
  EXPECT_EQ(e.Aplica_Cambios(), 0);
}

TEST_F(EditorTrack, SmallMovesUpdateThePointButCountAsNoChange) {
  struct Caso {
    double metros;
    bool cambio;
  };
  for (const Caso& c : {Caso{3, false}, Caso{5, true}}) {
    TVolGPS t(nullptr);
    Llena(t, 3);
    t.IGC_Original = "signed file";
    t.Firmado = true;
    TEditTrack e;
    TPolilineaCoords& l = e.Edita_Track(&t)->Polilinea(0);
    TPuntVol* medio = &t.Punto(1);
    l.Punto(1).Longitud += Grados_Este(c.metros);
    l.Marca_Modificado();
    ASSERT_EQ(t.Num_Puntos(), 3);
    EXPECT_EQ(&t.Punto(1), medio);
    EXPECT_DOUBLE_EQ(medio->Coord.Longitud, 2.0 + Grados_Este(c.metros));
    EXPECT_EQ(t.IGC_Original.Es_Vacia(), c.cambio) << c.metros;
    EXPECT_EQ(t.Firmado, !c.cambio) << c.metros;
    EXPECT_TRUE(t.Esta_Modificado());
  }
}

TEST_F(EditorTrack, DeletedVertexDeletesItsPoint) {
  TVolGPS t(nullptr);
  Llena(t, 3);
  TPuntVol* primero = &t.Punto(0);
  TPuntVol* ultimo = &t.Punto(2);
  TEditTrack e;
  TPolilineaCoords& l = e.Edita_Track(&t)->Polilinea(0);
  l.Puntos.Borra_Elem(1);
  l.Marca_Modificado();
  ASSERT_EQ(t.Num_Puntos(), 2);
  EXPECT_EQ(&t.Punto(0), primero);
  EXPECT_EQ(&t.Punto(1), ultimo);
  EXPECT_NEAR(t.Distancia_Punto(1), 222, 1);  // recalculated
}

TEST_F(EditorTrack, InsertedVerticesBecomePointsTimedByDistance) {
  TVolGPS t(nullptr);
  Llena(t, 10);
  TEditTrack e;
  TCjtoPolilineasCoords* s = e.Edita_Track(&t);
  // Two vertices between points 5 and 6, a third and two thirds along.
  s->Selecciona_Vertice(0, 5, nullptr);
  ASSERT_TRUE(s->Inserta_Punto(TPuntoCoord(2.0, 41.0 + 0.005 + 0.001 / 3, 0), -1, -1, nullptr, false));
  ASSERT_TRUE(s->Inserta_Punto(TPuntoCoord(2.0, 41.0 + 0.005 + 0.002 / 3, 0), -1, -1, nullptr, false));
  ASSERT_EQ(t.Num_Puntos(), 12);
  EXPECT_DOUBLE_EQ(t.Punto(6).Coord.Latitud, 41.0 + 0.005 + 0.001 / 3);
  EXPECT_DOUBLE_EQ(t.Punto(7).Coord.Latitud, 41.0 + 0.005 + 0.002 / 3);
  EXPECT_NEAR(Segundos(t.Punto(5)), 50, 1e-6);
  EXPECT_NEAR(Segundos(t.Punto(6)), 50 + 10.0 / 3, 0.01);
  EXPECT_NEAR(Segundos(t.Punto(7)), 50 + 20.0 / 3, 0.01);
  EXPECT_NEAR(Segundos(t.Punto(8)), 60, 1e-6);
  // The new vertices now name their points: writing back again adds nothing.
  e.Aplica_Cambios();
  s->Polilinea(0).Marca_Modificado();
  EXPECT_EQ(t.Num_Puntos(), 12);
}

TEST_F(EditorTrack, VerticesOutsideTheTrackedOnesGetNoInterpolatedTime) {
  TVolGPS t(nullptr);
  Llena(t, 4);
  TEditTrack e;
  TCjtoPolilineasCoords* s = e.Edita_Track(&t);
  s->Selecciona_Vertice(0, -1, nullptr);
  ASSERT_TRUE(s->Inserta_Punto(TPuntoCoord(2.0, 40.999, 0), -1, -1, nullptr, false));
  ASSERT_TRUE(s->Inserta_Punto(TPuntoCoord(2.0, 40.998, 0), -1, -1, nullptr, false));
  s->Selecciona_Vertice(0, s->Polilinea(0).Num_Puntos() - 1, nullptr);
  ASSERT_TRUE(s->Inserta_Punto(TPuntoCoord(2.0, 41.005, 0), -1, -1, nullptr, false));
  ASSERT_EQ(t.Num_Puntos(), 7);
  // In line order: the two new ones in front (inserted before each other), then the track, then the last.
  EXPECT_DOUBLE_EQ(t.Punto(0).Coord.Latitud, 40.998);
  EXPECT_DOUBLE_EQ(t.Punto(1).Coord.Latitud, 40.999);
  EXPECT_DOUBLE_EQ(t.Punto(6).Coord.Latitud, 41.005);
  EXPECT_NEAR(Segundos(t.Punto(0)), 0, 1e-6);
  EXPECT_NEAR(Segundos(t.Punto(1)), 0, 1e-6);
  EXPECT_NEAR(Segundos(t.Punto(2)), 0, 1e-6);
  EXPECT_NEAR(Segundos(t.Punto(6)), 30, 1e-6);
}

TEST_F(EditorTrack, SplitAtTheSelectedVertex) {
  TVolGPS t(nullptr);
  Llena(t, 15);
  TVolGPS nuevo(nullptr);
  TEditTrack e;
  TCjtoPolilineasCoords* s = e.Edita_Track(&t);
  s->Selecciona_Vertice(0, 10, nullptr);
  ASSERT_EQ(e.Parte_Track(&nuevo), s);
  ASSERT_EQ(t.Num_Puntos(), 10);
  ASSERT_EQ(nuevo.Num_Puntos(), 5);
  EXPECT_NEAR(Segundos(t.Punto(9)), 90, 1e-6);
  EXPECT_NEAR(Segundos(nuevo.Punto(0)), 100, 1e-6);
  EXPECT_DOUBLE_EQ(nuevo.Punto(4).Coord.Latitud, 41.014);
  // Editing goes on over the shortened track.
  EXPECT_EQ(e.Track, &t);
  EXPECT_EQ(s->Polilinea(0).Num_Puntos(), 10);
}

TEST_F(EditorTrack, EndsWhenItsTrackIsRemovedAndSurvivesPointsDeletedElsewhere) {
  TVolGPS t(nullptr);
  Llena(t, 5);
  TEditTrack e;
  TPolilineaCoords& l = e.Edita_Track(&t)->Polilinea(0);
  // A point deleted behind the editor's back is never written to.
  t.Borra_Punto(2, true);
  l.Punto(0).Longitud += Grados_Este(10);
  l.Marca_Modificado();
  EXPECT_EQ(t.Num_Puntos(), 5);  // its vertex became a new point again
  EXPECT_DOUBLE_EQ(t.Punto(0).Coord.Longitud, 2.0 + Grados_Este(10));

  TVolGPS otro(nullptr);
  EXPECT_FALSE(e.Termina_Si_Es(&otro));
  EXPECT_EQ(e.Track, &t);
  EXPECT_TRUE(e.Termina_Si_Es(&t));
  EXPECT_EQ(e.Track, nullptr);
  l.Punto(1).Longitud += 1;
  l.Marca_Modificado();  // no track: nothing written
  EXPECT_NE(t.Punto(1).Coord.Longitud, l.Punto(1).Longitud);
}

// A deleted vertex brought back by an undo brings its own point back: its
// time, the segment break it starts and its instrument values, so the saved
// file is the one that was read.
TEST_F(EditorTrack, UndoOfADeletedVertexBringsThePointBackWhole) {
  test::Temp_Dir dir;
  const double segundos[] = {0, 7, 200, 213, 460};  // uneven
  TVolGPS original(nullptr);
  for (int i = 0; i < 5; ++i) {
    auto* p = new TPuntVol(nullptr);
    p->Coord = TPuntoCoord(2.0 + i * 0.0007, 41.0 + i * 0.001, 100.f + i * 3);
    p->Hora = Hora(segundos[i]);
    p->Alt_GPS = 100.f + i * 3;
    p->Alt_Baro = 95.f + i * 2;
    p->Pon_Pulso(120 + i);
    p->Continua = i == 2 ? 0 : 1;  // the second segment starts at point 2
    original.Inserta_Punto(p, -1, false);
  }
  original.Recalculo_Pendiente = true;
  original.Recalculate(true);
  original.Fichero.Asigna(dir.File("a.trk").c_str());
  DString error;
  ASSERT_TRUE(original.Guarda_TRK_Fichero(error, nullptr)) << error.Texto();
  const std::string antes = test::Read_File(dir.File("a.trk"));

  TVolGPS t(nullptr);
  ASSERT_TRUE(t.Abre(dir.File("a.trk").c_str(), error, nullptr)) << error.Texto();
  ASSERT_EQ(t.Num_Puntos(), 5);
  ASSERT_EQ(t.Punto(2).Continua, 0);
  TEditTrack e;
  TCjtoPolilineasCoords* s = e.Edita_Track(&t);
  TPolilineaCoords& l = s->Polilinea(0);
  TUndoEditLineas undo;
  // As the viewer deletes a vertex: the step first, then the change.
  undo.Anota_Paso(s, &l, false, false, false);
  l.Puntos.Borra_Elem(2);
  l.Marca_Modificado();
  ASSERT_EQ(t.Num_Puntos(), 4);
  EXPECT_TRUE(t.Esta_Modificado());

  undo.Deshace(s);
  ASSERT_EQ(t.Num_Puntos(), 5);
  for (int i = 0; i < 5; ++i) {
    EXPECT_NEAR(Segundos(t.Punto(i)), segundos[i], 1e-6) << i;
    EXPECT_EQ(t.Punto(i).Continua, i == 2 ? 0 : 1) << i;
    EXPECT_EQ(t.Punto(i).Pulso(), 120 + i) << i;
    EXPECT_FLOAT_EQ(t.Punto(i).Alt_Baro, 95.f + i * 2) << i;
  }
  t.Fichero.Asigna(dir.File("b.trk").c_str());
  ASSERT_TRUE(t.Guarda_TRK_Fichero(error, nullptr)) << error.Texto();
  EXPECT_EQ(test::Read_File(dir.File("b.trk")), antes);

  // Redo deletes it again, and a second undo still finds it.
  undo.Rehace(s);
  ASSERT_EQ(t.Num_Puntos(), 4);
  EXPECT_NEAR(Segundos(t.Punto(2)), 213, 1e-6);
  undo.Deshace(s);
  ASSERT_EQ(t.Num_Puntos(), 5);
  EXPECT_NEAR(Segundos(t.Punto(2)), 200, 1e-6);
  EXPECT_EQ(t.Punto(2).Continua, 0);
  e.Termina_Edicion();
}

// Kept points go when the edit ends; a later undo of the old line makes
// new points instead of reaching freed ones.
TEST_F(EditorTrack, KeptPointsEndWithTheEdit) {
  TVolGPS t(nullptr);
  Llena(t, 4);
  TEditTrack e;
  TCjtoPolilineasCoords* s = e.Edita_Track(&t);
  TPolilineaCoords& l = s->Polilinea(0);
  TUndoEditLineas undo;
  undo.Anota_Paso(s, &l, false, false, false);
  l.Puntos.Borra_Elem(1);
  l.Marca_Modificado();
  ASSERT_EQ(t.Num_Puntos(), 3);
  e.Edita_Track(&t);  // a new edit of the same track
  undo.Deshace(s);
  e.Aplica_Cambios();
  EXPECT_EQ(t.Num_Puntos(), 4);
  e.Termina_Edicion();
}

}  // namespace
