// The moving objects of the 3D view over a flat relief at 500 m, with the
// shipped 3D symbols: the five objects and the compass are read from their
// folder; 25 playing tracks put 25 sprites with their pilots' labels into
// the depth list and only the 20 nearest are drawn, the farthest first; the
// followed sprite is left out within 10 units in perspective; a track
// point's icon never goes below 10 m over the ground.
#include <algorithm>
#include <filesystem>
#include <memory>

#include "Animacion_visor_3d.h"
#include "Cache_3di.h"
#include "Camara_frame_3d.h"
#include "Dem.h"
#include "Frame_3d_comandas.h"
#include "Objetos_frame_3d.h"
#include "Proy_utm.h"
#include "Punt_vol.h"
#include "Relieve.h"
#include "Terreno_util.h"
#include "Vol_gps.h"

namespace {

using terreno_test::En_Metros;

constexpr double Suelo = 500.0;

// Every track plays from its first point plus `avance` seconds.
struct Animador_Sprites : TAnimacion3D {
  double avance = 5;
  int Estado() override { return 1; }
  bool Inicia() override { return true; }
  void Pausa() override {}
  void Para() override {}
  bool Anima_Desde(const TTemps&, int) override { return true; }
  void Avance_Rapido() override {}
  void Retroceso_Rapido() override {}
  bool Tiempo_Track(TVolGPS& t, TTemps& tiempo) override {
    if (t.Num_Puntos() == 0) return false;
    tiempo = t.Punto(0).Hora;
    tiempo.Suma(TDifTemps(avance));
    return true;
  }
  bool Prueba_Reinicio() override { return false; }
};

class Objetos3D : public terreno_test::Terreno {
 protected:
  void SetUp() override {
    terreno_test::Terreno::SetUp();
    if (IsSkipped()) return;
    config->IconosWaypoints_3D_2.Set_Valor(
        (std::filesystem::path(SENDERIX_SOURCE_DIR) / "data" / "symbols" / "3D").string().c_str());
    config->Escala_Objetos3D.Set_Valor(2.0);
    config->Draw_Pilot_Name.Set_Valor(true);
    config->Minimum_Altitide_MovingMap.Set_Valor(5.0);
    config->Proporcion_Z.Set_Valor(1.0);
    Relieve_Plano();
    modelo = std::make_unique<TModeloVisor3D>(&utm);
    modelo->Asigna_Visor(&visor);
    modelo->Regenera(vista, TRectCoord(En_Metros(-3000, -3000), En_Metros(3000, 3000)), true);
    camara.Altura_Terreno = [this](const TPuntoCoord& c, double d) { return modelo->Altura(c, d); };
    nucleo.Visor = &visor;
    nucleo.Animacion = &animador;
    objetos.Visor = &visor;
  }
  void TearDown() override {
    Lista_Objetos_Z().Vacia();
    for (TObjeto3D* o : {&objetos.Icono_Volando, &objetos.Icono_Waypoint, &objetos.Icono_Volando2,
                         &objetos.Icono_Simulador, &objetos.Caja, &Brujula_3D()})
      o->Borra_Elementos();
    Cache_3DI().Vacia();
    modelo.reset();
    terreno_test::Terreno::TearDown();
  }
  void Relieve_Plano() {
    auto* r = new TRelieve(&visor.Relieves);
    r->dem = new Tdem(r, r);
    TProyeccion p;
    p.Asigna_Proyeccion(new TProyeccionUTM(31, true));
    ASSERT_TRUE(r->dem->Crea_Vacia(p, 430000 - 6000, 4600000 - 6000, 430000 + 6000, 4600000 + 6000, 30, 30));
    for (int f = 0; f < r->dem->Num_Filas; ++f)
      for (int c = 0; c < r->dem->Num_Columnas; ++c) r->dem->Asigna_Altura(c, f, int(Suelo));
    r->dem->Calcula_Max_Min();
    visor.Relieves.Anyade_Relieve(r, -1);
  }
  // A track northwards at x, 1000 m high, one point a second.
  TVolGPS* Track(double x, const char* piloto) {
    auto* t = new TVolGPS(nullptr);
    for (int i = 0; i < 20; ++i) {
      auto* p = new TPuntVol();
      p->Coord = En_Metros(x, 10.0 * i);
      p->Coord.Altitud = 1000.f;
      p->Alt_GPS = p->Alt_Baro = 1000.f;
      p->Hora = TTempsUTC::TTempsUTC_Fecha(2024, 5, 1, 12, 0, 0);
      p->Hora.Suma(TDifTemps(double(i)));
      t->Inserta_Punto(p, -1, false);
    }
    t->Nombre_Piloto = piloto;
    visor.Vuelos.Anyade_Track(t, -1);
    return t;
  }
  // Looking down on the tracks from 3 km south, 2.5 km up.
  void Camara_Sobre_Tracks() {
    vista.Objetivo = En_Metros(0, -3000);
    vista.Objetivo.Altitud = float(Suelo + 2500);
    vista.Vista_Inicial();
    vista.Modo_Perspectiva();
    vista.Distancia = 0;
    vista.Inclinacion = 0.6;
    vista.Rumbo = 3.141592653589793;
    vista.Plano_Cercano = 0.1;
    ASSERT_TRUE(vista.Actualiza());
    vista.Borra_Pantalla();
  }

  std::unique_ptr<TModeloVisor3D> modelo;
  TCamara_Frame_3D camara{vista};
  TNucleo_Frame_3D nucleo{vista, camara};
  Animador_Sprites animador;
  TObjetos_Frame_3D objetos{vista, camara, nucleo};
};

TEST_F(Objetos3D, TheShippedObjectsAreReadFromTheirFolder) {
  objetos.Carga_Objetos_3D();
  for (TObjeto3D* o : {&objetos.Icono_Volando, &objetos.Icono_Waypoint, &objetos.Icono_Volando2,
                       &objetos.Icono_Simulador, &objetos.Caja, &Brujula_3D()})
    EXPECT_FALSE(o->Vacio());
  // The flying icon named without its folder is found in the tree.
  config->Nom_Icono_Volando_3D.Set_Valor("parapente.3di");
  objetos.Carga_Objetos_3D();
  EXPECT_FALSE(objetos.Icono_Volando.Vacio());
  // An unreadable file leaves an empty object.
  config->Nom_Icono_Simulador_3D.Set_Valor("no_existe.3di");
  objetos.Carga_Objetos_3D();
  EXPECT_TRUE(objetos.Icono_Simulador.Vacio());
}

TEST_F(Objetos3D, OfTwentyFiveSpritesTheTwentyNearestAreDrawnFarthestFirstWithTheirLabels) {
  objetos.Carga_Objetos_3D();
  for (int i = 0; i < 25; ++i) {
    const std::string piloto = "P" + std::to_string(i);
    Track(-1200 + 100.0 * i, piloto.c_str());
  }
  Camara_Sobre_Tracks();
  nucleo.Jugando = true;
  objetos.Pinta_Sprites();
  EXPECT_TRUE(objetos.Sprite_Pintado);
  TListaObjetosZ& lista = Lista_Objetos_Z();
  ASSERT_EQ(lista.Num_Elems(), 25);
  std::vector<double> profundidades;
  for (int i = 0; i < 25; ++i) {
    profundidades.push_back(lista.Elem(i).Profundidad);
    EXPECT_EQ(lista.Elem(i).Tamanyo, 2.0);
    EXPECT_EQ(lista.Elem(i).Etiqueta.Texto()[0], 'P');
  }
  EXPECT_TRUE(std::is_sorted(profundidades.begin(), profundidades.end()));
  objetos.Pinta_Objetos_Z();
  ASSERT_EQ(objetos.Pintados.size(), 20u);
  for (int k = 0; k < 20; ++k) EXPECT_EQ(objetos.Pintados[size_t(k)], &lista.Elem(19 - k));
  // Without the names option no label is kept.
  lista.Vacia();
  config->Draw_Pilot_Name.Set_Valor(false);
  objetos.Pinta_Sprites();
  EXPECT_TRUE(lista.Elem(0).Etiqueta.Es_Vacia());
  // Not playing: no sprite.
  lista.Vacia();
  nucleo.Jugando = false;
  objetos.Pinta_Sprites();
  EXPECT_EQ(lista.Num_Elems(), 0);
}

TEST_F(Objetos3D, TheFollowedSpriteHidesWithinTenUnitsInPerspective) {
  struct Caso {
    bool animado, seguido, perspectiva;
    double distancia;
    bool visible;
  };
  const Caso casos[] = {{true, false, true, 0, true},    {false, false, true, 50, false},
                        {true, true, true, 10.0, false}, {false, true, true, 10.001, true},
                        {true, true, false, 0, true},    {false, true, false, 50, false}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(testing::Message() << c.animado << c.seguido << c.perspectiva << " " << c.distancia);
    EXPECT_EQ(TObjetos_Frame_3D::Sprite_Visible(c.animado, c.seguido, c.perspectiva, c.distancia), c.visible);
  }
}

TEST_F(Objetos3D, ATrackPointBelowTheGroundGetsItsIconTenMetresAboveIt) {
  TPuntVol p;
  p.Coord = En_Metros(100, 100);
  p.Pon_Altitudes(float(Suelo - 50));
  EXPECT_NEAR(objetos.Posicion_Icono_Track(p).Altitud, Suelo + 10, 0.01);
  p.Pon_Altitudes(float(Suelo + 300));
  EXPECT_NEAR(objetos.Posicion_Icono_Track(p).Altitud, Suelo + 300, 0.01);
}

TEST_F(Objetos3D, TheViewersAnimatorPlacesTheSpriteWhileItPlays) {
  objetos.Carga_Objetos_3D();
  TVolGPS* t = Track(0, "Ana");
  TAnimacion_Visor3D animacion(visor);
  nucleo.Animacion = &animacion;
  TTemps hora;
  EXPECT_EQ(animacion.Estado(), 3);
  EXPECT_FALSE(animacion.Tiempo_Track(*t, hora));
  ASSERT_TRUE(animacion.Inicia());
  EXPECT_EQ(animacion.Estado(), 1);
  ASSERT_TRUE(animacion.Tiempo_Track(*t, hora));
  EXPECT_EQ(hora, t->Punto(0).Hora);
  // The viewer's play step moves it on: 200 ms at its speed.
  visor.Paso_Animacion(200);
  ASSERT_TRUE(animacion.Tiempo_Track(*t, hora));
  EXPECT_NEAR(hora.Segundos() - t->Punto(0).Hora.Segundos(), 0.2 * visor.Animador.Factor_Velocidad(), 1e-3);
  Camara_Sobre_Tracks();
  nucleo.Jugando = true;
  objetos.Pinta_Sprites();
  ASSERT_EQ(Lista_Objetos_Z().Num_Elems(), 1);
  EXPECT_STREQ(Lista_Objetos_Z().Elem(0).Etiqueta.Texto(), "Ana");
  EXPECT_EQ(Lista_Objetos_Z().Elem(0).Objeto, &objetos.Icono_Volando2);
  animacion.Pausa();
  EXPECT_EQ(animacion.Estado(), 2);
  animacion.Para();
  EXPECT_EQ(animacion.Estado(), 3);
  EXPECT_FALSE(animacion.Tiempo_Track(*t, hora));
}

}  // namespace
