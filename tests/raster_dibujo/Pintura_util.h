#pragma once
// Shared by the map drawing tests: calibrated maps over UTM zone 31 made
// from pictures painted in memory (each 10 x 10 block of its own colour, so
// that a picture drawn one pixel off is seen), a large picture that a fake
// viewer serves (counting its zone reads), an event sink that records what
// maps report, and a check that a drawn view shows, pixel by pixel, the
// picture pixel that the calibration puts there.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

#include "../gpsdata_dibujo/Mapa_prueba.h"
#include "Charts.h"
#include "Dib_formato.h"
#include "Entorno_datos.h"
#include "Plat_messages.h"
#include "Proy_utm.h"
#include "Thread_girar_charts_2.h"

namespace pintura_test {

using mapa_test::En_Metros;
using mapa_test::Mapa;

// The colour of block (bx, by) of a test picture: no two blocks alike.
inline TColorIG Color_Bloque(int bx, int by) {
  return TColorIG::TColorIG_RGB(uint8_t(40 + (bx * 37) % 200), uint8_t(30 + (by * 53) % 210),
                                uint8_t((bx * 11 + by * 7) % 256));
}

// A picture of w x h pixels of 24 bits, rows top-down unless asked.
template <class Dib = TDibIGformat>
std::unique_ptr<Dib> Imagen_Bloques(int w, int h, bool abajo_arriba = false) {
  auto d = std::make_unique<Dib>();
  EXPECT_TRUE(d->Crea(w, abajo_arriba ? h : -h, 24));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) d->Pon_Pixel(x, abajo_arriba ? h - 1 - y : y, Color_Bloque(x / 10, y / 10));
  return d;
}

// A picture of one colour.
inline std::unique_ptr<TDibIGformat> Imagen_Lisa(int w, int h, TColorIG c, int bits = 24) {
  auto d = std::make_unique<TDibIGformat>();
  EXPECT_TRUE(d->Crea(w, -h, bits));
  d->Rellena_Color(c);
  return d;
}

// Calibrates the map so that its pixel (0, 0) lies `este`, `norte` metres
// from the view centre (En_Metros) and each pixel covers `mpp` metres,
// north up, in UTM zone 31 of the configured datum.
inline void Calibra(TMapa& m, int w, int h, double este, double norte, double mpp) {
  m.Proyeccion_Mapa.Asigna_Proyeccion(new TProyeccionUTM(31, true));
  m.Datum = config->Datum.Valor();
  m.Ancho = w;
  m.Alto = h;
  while (m.Puntos.Num() < 3) m.Puntos.Nuevo();
  const vector2D px[3] = {{0, 0}, {double(w), 0}, {0, double(h)}};
  for (int i = 0; i < 3; ++i) {
    m.Puntos.Punto(i).Pixel = px[i];
    m.Puntos.Punto(i).Activo = true;
    m.Puntos.Punto(i).Coordenada.Asigna_Grados(En_Metros(este + px[i].x * mpp, norte - px[i].y * mpp));
  }
  DString error;
  ASSERT_TRUE(m.Calcula_Puntos_Proyectados(error)) << error.Texto();
  ASSERT_TRUE(m.Crea_Matriz_Transformacion());
}

// A calibrated map owning the picture.
inline std::unique_ptr<TMapa> Mapa_Con(std::unique_ptr<TDibIG> imagen, double este, double norte, double mpp,
                                       TElementoGPS* padre = nullptr) {
  auto m = std::make_unique<TMapa>(padre);
  const int w = imagen->Ancho(), h = imagen->Alto();
  Calibra(*m, w, h, este, norte, mpp);
  m->Imagen = imagen.release();
  m->Imagen_Girada = m->Imagen;
  m->Fichero.Asigna("mapa.imp");
  m->Fichero_Imagen.Asigna("mapa.png");
  return m;
}

// Records the events maps report (delivered on the test's thread by
// pumping the posted messages).
class Sumidero : public TEventosMapa {
 public:
  void Evento_Mapa(TMapa*, int codigo, const void*) override { codigos.push_back(codigo); }
  int Cuenta(int codigo) const {
    int n = 0;
    for (int c : codigos) n += c == codigo;
    return n;
  }
  std::vector<int> codigos;
};

// Pumps the posted messages until the map's thread is idle and its last
// report has arrived.
inline void Espera_Hilo(TMapa& m) {
  for (int i = 0; i < 3000; ++i) {
    plat::Pump_Messages();
    if (!m.Hilo || (!m.Hilo->Trabajo_Pendiente() && !plat::Messages_Waiting())) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  plat::Pump_Messages();
}

// Rotates the view about its centre, keeping the scale.
inline void Gira(Mapa& vista, double rotacion, double mpp) {
  vista.Rotacion_Usuario = rotacion;
  vista.Calcula_Transformacion();
  vista.Zoom_Escala_Centro(En_Metros(0, 0), 1.0 / mpp);
  vista.Limpia();
}

// Device pixels whose colour is not that of the picture pixel the map puts
// under their centre; pixels within a pixel of a block edge or of the map's
// outline, and those the map does not cover, are not counted.
inline int Pixeles_Erroneos(Mapa& vista, TMapa& m, const TDibIG& imagen, int* comprobados = nullptr) {
  int malos = 0, n = 0;
  const TDatosDib d = vista.imagen.Datos_Dib();
  for (int y = 0; y < d.Alto(); y += 3)
    for (int x = 0; x < d.ancho; x += 3) {
      vector2D p;
      if (!m.Dispositivo_a_Pixel(vista, vector2D(x + 0.5, y + 0.5), p)) continue;
      if (p.x < 1 || p.y < 1 || p.x > imagen.Ancho() - 1 || p.y > imagen.Alto() - 1) continue;
      // Far enough from a block edge, measured in device pixels.
      const double escala = std::max(1.0, vista.Escala() * m.Metros_Pixel());
      const double fx = std::fmod(p.x, 10.0), fy = std::fmod(p.y, 10.0);
      const double margen = 1.5 / escala + 0.5;
      if (fx < margen || fx > 10 - margen || fy < margen || fy > 10 - margen) continue;
      ++n;
      if (vista.Pixel(x, y) != Color_Bloque(int(p.x) / 10, int(p.y) / 10)) ++malos;
    }
  if (comprobados) *comprobados = n;
  return malos;
}

// The drawing tests' settings, language file and message queue.
class Entorno_Pintura : public mapa_test::Entorno {
 protected:
  void SetUp() override {
    test::Carga_Idioma();
    plat::Set_Main_Thread();
    plat::Clear_Messages();
    Pon_Profundidad_Color_Pantalla(32);
    Pon("Windows", "Vision_Nocturna", "0");
    Pon("Mapa", "Paint_Info_Debug", "0");
    Pon("Mapa", "Maximum_MegaRAM_for_Maps", "0");
    Pon("Mapa", "Num_Max_Mapas", "2");
    Pon("Colores", "Color_Fondo_Mapa", "16777215");
  }
  void TearDown() override { plat::Clear_Messages(); }
};

}  // namespace pintura_test
