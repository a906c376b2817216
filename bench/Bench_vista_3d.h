#pragma once
// What the 3D benchmarks share: a viewer that repaints nothing, UTM points
// around one place in zone 31, the 2D view of a 400 x 300 picture in that
// projection that the 3D model is built from, and a scene of one synthetic
// relief and map with a context of 1280 x 720, and their main.
#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "Bench_datums.h"
#include "Charts.h"
#include "Config_gps.h"
#include "Dem.h"
#include "Dib_formato.h"
#include "Enlace_egl.h"
#include "Idc_3d_coords.h"
#include "Idc_senderix.h"
#include "Objetos_idc.h"
#include "Proy_utm.h"
#include "Punt_utm.h"
#include "Relieve.h"
#include "Visor_senderix.h"

#include "Bench_visor.h"

namespace {

TPuntoCoord Punto(double este, double norte, float altitud = 0) {
  TPuntoCoord c;
  c.Asigna_UTM(TPuntoUTM(430000 + este, 4600000 + norte, TZonaUTM(31, 'T'), altitud));
  c.Altitud = altitud;
  return c;
}

class Vista2D : public IDC_Senderix {
 public:
  Vista2D() {
    imagen_.Crea(400, 300);
    canvas_ = std::make_unique<TCanvasIG>(imagen_.Get_HDC());
    Set_Canvas(canvas_.get());
    Pon_Rect(TRectIG(0, 0, 400, 300));
    W.m[4] = -1;
    TProyeccion p;
    p.Asigna_Proyeccion(new TProyeccionUTM(31, true));
    Set_Proyeccion(p);
    Calcula_Transformacion();
    Zoom_Escala_Centro(Punto(0, 0), 0.01);
  }

 private:
  TImagenIG imagen_;
  std::unique_ptr<TCanvasIG> canvas_;
};

// The main of a 3D benchmark: Qt without a screen (fonts and pictures), WGS 84
// loaded.
[[maybe_unused]] int Main_Bench_3D(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QGuiApplication app(argc, argv);
  Carga_WGS84();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

// A 1280 x 720 context on `vista`, looking from `distancia` metres in
// perspective at the ground 800 m high at the place; false without EGL.
bool Abre_Contexto_3D(TVentanaEGL& ventana, IDC_3D_Coords& vista, TProyeccion& utm, TColorIG fondo,
                      int limite_textura, double distancia) {
  if (!TEnlaceEGL::Disponible()) return false;
  ventana.ancho = 1280;
  ventana.alto = 720;
  vista.Pon_Enlace(std::make_unique<TEnlaceEGL>());
  int bits = 0;
  DString error;
  if (!vista.SetWindow(&ventana, bits, fondo, TRectIG(0, 0, 1280, 720), limite_textura, error)) return false;
  vista.Proyeccion_Vista = vista.Proyeccion_Modelo = &utm;
  vista.Ancho_Ventana = 1280;
  vista.Alto_Ventana = 720;
  vista.Objetivo = Punto(0, 0, 800);
  vista.Vista_Inicial();
  vista.Modo_Perspectiva();
  vista.Distancia = distancia;
  vista.Actualiza();
  return true;
}

double Relieve_Terreno(double x, double y) {
  return 800 + 300 * std::sin((x - 430000) / 7000.0) * std::cos((y - 4600000) / 9000.0);
}

// An n x n tile of `celda` m cells centred at 430000, 4600000 in the viewer,
// heights from Relieve_Terreno, and with `con_mapa` a 2048 x 2048 calibrated
// picture over the same square (a failure to add it goes to `error`).
inline void Carga_Terreno_Y_Mapa(Visor_Bench& visor, const TProyeccion& p_dem, TProyeccion& utm, int n, double celda,
                                 bool con_mapa, DString& error) {
  auto* r = new TRelieve(&visor.Relieves);
  r->dem = new Tdem(r, r);
  const double medio = n * celda / 2;
  r->dem->Crea_Vacia(p_dem, 430000 - medio, 4600000 - medio, 430000 + medio, 4600000 + medio, celda, celda);
  for (int f = 0; f < r->dem->Num_Filas; ++f)
    for (int c = 0; c < r->dem->Num_Columnas; ++c) {
      const vector2D xy = r->dem->Celda_a_XY(c, f);
      r->dem->Asigna_Altura(c, f, Relieve_Terreno(xy.x, xy.y));
    }
  r->dem->Calcula_Max_Min();
  visor.Relieves.Anyade_Relieve(r, -1);
  if (!con_mapa) return;
  auto* m = new TMapa(nullptr);
  m->Calibra_Rectangulo(TRectCoord(Punto(-medio, -medio), Punto(medio, medio)), 2048, 2048, &utm);
  auto* d = new TDibIGformat();
  d->Crea(2048, -2048, 24);
  for (int y = 0; y < 2048; ++y)
    for (int x = 0; x < 2048; ++x)
      d->Pon_Pixel(x, y, TColorIG::TColorIG_RGB(uint8_t(x / 8), uint8_t(y / 8), uint8_t((x ^ y) / 8)));
  m->Imagen = d;
  m->Imagen_Girada = d;
  m->Fichero.Asigna("bench.imp");
  m->Fichero_Imagen.Asigna("bench.png");
  visor.Charts.Anyade_Mapa(m, error);
}

// A viewer with one relief of n x n cells of `celda` metres and, optionally,
// one map of 2048 x 2048 pixels over the same ground; a context of
// 1280 x 720 whose textures are at most `limite_textura` pixels (ok false
// without EGL).
struct Escena_3D {
  Vista2D dc;
  Visor_Bench visor{&dc};
  TProyeccion utm;
  TVentanaEGL ventana;
  IDC_3D_Coords vista;
  bool ok = false;

  Escena_3D(int n, double celda, int limite_textura, bool con_mapa) {
    Carga_WGS84();
    if (!config) {
      config = new TConfig((std::filesystem::temp_directory_path() / "senderix-bench-3d.ini").c_str());
      config->Datum.Set_Valor(0);  // the only datum loaded
    }
    utm.Copia(dc.Get_Proyeccion());
    TProyeccion p;
    p.Asigna_Proyeccion(new TProyeccionUTM(31, true));
    DString error;
    Carga_Terreno_Y_Mapa(visor, p, utm, n, celda, con_mapa, error);
    ok = Abre_Contexto_3D(ventana, vista, utm, TColorIG::Negro(), limite_textura, 6000);
  }
};

}  // namespace
