// The moving objects of the 3D view over a flat relief at 500 m, with the
// shipped 3D symbols: the five objects and the compass are read from their
// folder; 25 playing tracks put 25 sprites with their pilots' labels into
// the depth list and only the 20 nearest are drawn, the farthest first; the
// followed sprite is left out within 10 units in perspective; a track
// point's icon never goes below 10 m over the ground.
#include <GL/gl.h>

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

// A label whose point is in sight shows whole, even where something beside
// it stands nearer the eye (the ground of a slope climbing along the text);
// one whose point is hidden does not show at all.
TEST_F(Objetos3D, ALabelShowsWholeWhenItsPointIsInSightAndNotAtAllWhenHidden) {
  struct Caso {
    const char* nombre;
    double borde_este;        // east edge of a roof 500 m above the ground, m; 0 none
    bool izquierda, derecha;  // white pixels left and right of x = 40
  };
  // Straight down from 1000 m over the ground, west on the right: the label
  // point 450 m east is near column 4 and "Ladera" runs six 8-pixel cells
  // westwards, under the roof from column 10 when its edge is 200 m east.
  const Caso casos[] = {{"nothing in the way", 0, true, true},
                        {"the roof beside the label", 200, true, true},
                        {"the label point under the roof", 600, false, false}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    TPuntoCoord objetivo = En_Metros(0, 0);
    objetivo.Altitud = float(Suelo);
    Camara_Vertical(objetivo, 1000);
    vista.Inclinacion = 1.5707963267948966;  // down from above
    ASSERT_TRUE(vista.Actualiza());
    vista.Borra_Pantalla();
    modelo->Pinta(vista);
    if (c.borde_este != 0) {
      vector3D q[4];
      const double xs[4] = {-900, c.borde_este, c.borde_este, -900}, ys[4] = {-900, -900, 900, 900};
      for (int k = 0; k < 4; ++k) {
        TPuntoCoord e = En_Metros(xs[k], ys[k]);
        e.Altitud = float(Suelo + 500);
        ASSERT_TRUE(vista.Coord_a_3D(e, q[k]));
      }
      vista.Asigna_Color(TColorIG::Verde());
      vista.Pinta_Poligono(q, 4, nullptr, 2);
    }
    TPuntoCoord p = En_Metros(450, 0), e = En_Metros(450, 0);
    p.Altitud = float(Suelo + 10);
    e.Altitud = float(Suelo + 110);
    vector3D q, punto;
    ASSERT_TRUE(vista.Coord_a_3D(p, q));
    ASSERT_TRUE(vista.Coord_a_3D(e, punto));
    Lista_Objetos_Z().Vacia();
    Anyade_ObjetoZ(Lista_Objetos_Z(), nullptr, q, 0, 1, 0, 0.5, &punto, "Ladera");
    objetos.Pinta_Objetos_Z();
    EXPECT_EQ(glIsEnabled(GL_DEPTH_TEST), GL_TRUE);
    TDibIG imagen;
    vista.Lee_Pixels(imagen);
    int blancos[2] = {0, 0};
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) {
        const TColorIG k = imagen.Get_Pixel(x, y);
        if (k.GetR() > 240 && k.GetG() > 240 && k.GetB() > 240) ++blancos[x >= 40];
      }
    EXPECT_EQ(blancos[0] > 0, c.izquierda) << blancos[0];
    EXPECT_EQ(blancos[1] > 0, c.derecha) << blancos[1];
  }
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
