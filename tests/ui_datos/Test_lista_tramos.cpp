// The track segment table on a real track with three segments, the middle
// one a thermal: the default columns written back, the row of the current
// point, zoom and interval, and the thermals turned into waypoints in each
// answer to the question about a list that already holds waypoints.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Balizas.h"
#include "Config_gps.h"
#include "Grid_util.h"
#include "Idioma_gps.h"
#include "Plat_dialogs.h"
#include "Rect_coord.h"
#include "Tramos_track.h"
#include "Unit_frame_lista_elementos.h"
#include "Unit_frame_lista_tramos.h"
#include "Vol_gps.h"

namespace fs = std::filesystem;

namespace {

class ListaTramos : public datos_test::Entorno {
 protected:
  void SetUp() override {
    datos_test::Entorno::SetUp();
    config->Campos_Lista_Tramos.Set_Valor("");
    const std::string f = dir.File("ridge.trk");
    fs::copy_file(test::Fixture("trk_ridge.trk"), f);
    track = visor.Anyadir_Vuelo_GPS(f.c_str(), nullptr);
    ASSERT_NE(track, nullptr);
    delete track->Tramos;
    track->Tramos = new TListaTtramosVol;
    Tramo(TTramoTrack::kOtro, 0, 3);
    Tramo(TTramoTrack::kTermica, 4, 7);
    Tramo(TTramoTrack::kOtro, 8, 11);
  }
  TTramoTrack* Tramo(int tipo, int desde, int hasta) {
    auto* t = new TTramoTrack(track, tipo);
    t->Indice_Inicio = desde;
    t->Indice_Fin = hasta;
    t->Coord_Inicio = track->Punto(desde).Coord;
    t->Coord_Fin = track->Punto(hasta).Coord;
    track->Tramos->Inserta(t);
    return t;
  }
  TTramoTrack& Segmento(int i) { return track->Tramos->Elem(track->Tramos->Primer_Indice() + i); }
  std::vector<int> Columnas(TFrame_Lista_Tramos& f) {
    std::vector<int> ids;
    for (int i = 0; i < f.Frame_Lista_PropTramos->Campos.Num_Elems(); ++i)
      ids.push_back(f.Frame_Lista_PropTramos->Campos.Elem_Const(i).Id);
    return ids;
  }
  // The active list holding two waypoints, saved under a name.
  void Lista_Con_Balizas() {
    Baliza("Alpha", 0);
    Baliza("Bravo", 100);
    lista->Fichero = TStringNomFitx("/data/club.wpt");
    lista->Pon_Flag(FLAG_ELEM_NUEVO, false);
    lista->Desmarca_Modificado();
  }
  std::vector<std::string> Nombres() {
    std::vector<std::string> n;
    for (int i = 0; i < lista->Num_Balizas(); ++i) n.push_back(lista->Balizas.Elem(i).Nombre_Baliza.Texto());
    return n;
  }
  test::Temp_Dir dir;
  TVolGPS* track = nullptr;
};

TEST_F(ListaTramos, AnEmptyFieldListGivesTheDefaultColumnsAndWritesThem) {
  const std::vector<int> defecto{211, 210, 200, 201, 209, 108, 112, 127, 123, 212, 204, 205, 206, 207, 215, 216};
  for (bool falta : {false, true}) {
    if (falta) config->Campos_Lista_Tramos.Set_Valor(",,");
    TFrame_Lista_Tramos f;
    f.Muestra(track, 5, &visor, true);
    EXPECT_EQ(Columnas(f), defecto);
    EXPECT_STREQ(config->Campos_Lista_Tramos.Copia().Texto(),
                 "211,210,200,201,209,108,112,127,123,212,204,205,206,207,215,216,");
  }
  // A chosen list stays as it is.
  config->Campos_Lista_Tramos.Set_Valor("108,200,");
  TFrame_Lista_Tramos f;
  f.Muestra(track, 5, &visor, false);
  EXPECT_EQ(Columnas(f), (std::vector<int>{108, 200}));
  EXPECT_STREQ(config->Campos_Lista_Tramos.Copia().Texto(), "108,200,");
  EXPECT_TRUE(f.PanelNom->isHidden());
  EXPECT_FALSE(f.PanelBotones->isHidden());
}

TEST_F(ListaTramos, TheCurrentPointChoosesTheRowAndOutsideEverySegmentTheFirst) {
  TFrame_Lista_Tramos f;
  f.Muestra(track, 5, &visor, true);
  EXPECT_EQ(f.Tramo_Actual(), &Segmento(1));
  f.Muestra(track, 99, &visor, true);
  EXPECT_EQ(f.Tramo_Actual(), &Segmento(0));
  f.Muestra(track, 11, &visor, true);
  EXPECT_EQ(f.Tramo_Actual(), &Segmento(2));
  // A closed track leaves no current segment.
  visor.Vuelos.Vuelos.Borra_Elem(visor.Vuelos.Primer_Indice());
  EXPECT_EQ(f.Tramo_Actual(), nullptr);
  track = nullptr;
}

TEST_F(ListaTramos, ZoomSelectsTheSegmentsIntervalUnlessAnEndIsUnknown) {
  TFrame_Lista_Tramos f;
  f.Muestra(track, 5, &visor, true);
  f.BotZoomToItClick();
  EXPECT_DOUBLE_EQ(visor.Intervalo.Inicio, track->Punto(4).Hora.Segundos());
  EXPECT_DOUBLE_EQ(visor.Intervalo.Fin, track->Punto(7).Hora.Segundos());
  EXPECT_FALSE(visor.Intervalo.Por_Distancia);
  TRectCoord antes;
  ASSERT_TRUE(visor.Get_Zona_Visible(antes));

  // A segment whose first point is unknown: the zoom, but not the interval.
  Segmento(2).Indice_Inicio = -1;
  visor.Intervalo = TIntervaloTracks{};
  visor.Intervalo.Inicio = 5;
  visor.Intervalo.Fin = 6;
  f.Muestra(track, 11, &visor, true);
  ASSERT_EQ(f.Tramo_Actual(), &Segmento(2));
  f.BotZoomToItClick();
  EXPECT_DOUBLE_EQ(visor.Intervalo.Inicio, 5);
  EXPECT_DOUBLE_EQ(visor.Intervalo.Fin, 6);
  TRectCoord despues;
  ASSERT_TRUE(visor.Get_Zona_Visible(despues));
  // The view moved from the thermal to the last segment.
  EXPECT_TRUE(antes.Esquina1.Coord.Latitud != despues.Esquina1.Coord.Latitud ||
              antes.Esquina1.Coord.Longitud != despues.Esquina1.Coord.Longitud);
}

TEST_F(ListaTramos, ThermalsFillAnEmptyListUnderTheirOwnName) {
  ASSERT_EQ(lista->Num_Balizas(), 0);
  ASSERT_TRUE(TFrame_Lista_Tramos::Termicas_a_Balizas(&visor, track));
  EXPECT_EQ(std::string(lista->Fichero.Texto()), "ThermalWaypoints.WPT");
  EXPECT_TRUE(lista->Tiene_Flag(FLAG_ELEM_NUEVO));
  ASSERT_EQ(lista->Num_Balizas(), 1);
  EXPECT_EQ(lista->Balizas.Elem(0).Coord.Latitud, Segmento(1).Coord_Inicio.Latitud);
  ASSERT_EQ(guion.guion->Cajas.size(), 1u);
  EXPECT_EQ(guion.guion->Cajas[0].Texto, Idioma_Vuelos.Texto(193));
}

TEST_F(ListaTramos, ThermalsAskBeforeTouchingAListWithWaypoints) {
  Lista_Con_Balizas();
  const std::vector<std::string> originales = Nombres();
  // Cancel: nothing changes; the question names the list.
  guion.guion->Respuestas_Caja = {plat::IDCANCEL};
  EXPECT_FALSE(TFrame_Lista_Tramos::Termicas_a_Balizas(&visor, track));
  EXPECT_EQ(Nombres(), originales);
  ASSERT_EQ(guion.guion->Cajas.size(), 1u);
  EXPECT_NE(guion.guion->Cajas[0].Texto.find("club.wpt"), std::string::npos) << guion.guion->Cajas[0].Texto;
  EXPECT_EQ(guion.guion->Cajas[0].Texto.find("%s"), std::string::npos);
  EXPECT_EQ(guion.guion->Cajas[0].Flags, unsigned(plat::MB_YESNOCANCEL | plat::MB_ICONQUESTION));

  // Yes: the waypoints stay, the thermal joins, the name stays.
  guion.guion->Respuestas_Caja = {plat::IDYES, plat::IDOK};
  EXPECT_TRUE(TFrame_Lista_Tramos::Termicas_a_Balizas(&visor, track));
  const std::vector<std::string> con_termica = Nombres();
  ASSERT_EQ(con_termica.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(con_termica.begin(), con_termica.begin() + 2), originales);
  EXPECT_EQ(std::string(lista->Fichero.Texto()), "/data/club.wpt");

  // No on a modified list: refused and said so.
  guion.guion->Cajas.clear();
  guion.guion->Respuestas_Caja = {plat::IDNO, plat::IDOK};
  lista->Marca_Modificado();
  EXPECT_FALSE(TFrame_Lista_Tramos::Termicas_a_Balizas(&visor, track));
  EXPECT_EQ(Nombres().size(), 3u);
  ASSERT_EQ(guion.guion->Cajas.size(), 2u);
  EXPECT_EQ(guion.guion->Cajas[1].Texto, Idioma_Balizas.Texto(34));

  // No on an unmodified list: its waypoints replaced, renamed as a new list.
  lista->Desmarca_Modificado();
  guion.guion->Respuestas_Caja = {plat::IDNO, plat::IDOK};
  EXPECT_TRUE(TFrame_Lista_Tramos::Termicas_a_Balizas(&visor, track));
  ASSERT_EQ(lista->Num_Balizas(), 1);
  EXPECT_EQ(Nombres()[0].substr(0, 2), "th");
  EXPECT_EQ(std::string(lista->Fichero.Texto()), "ThermalWaypoints.WPT");
  EXPECT_TRUE(lista->Tiene_Flag(FLAG_ELEM_NUEVO));
}

}  // namespace
