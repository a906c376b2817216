// Routing networks drawn on a map view, converted to another datum, and read
// by several threads while the map draws.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include "Datums_util.h"
#include "Fichero_qor.h"
#include "Idc_senderix.h"
#include "Proyeccion.h"
#include "Punt_grados.h"
#include "Red_mapa.h"
#include "Red_prueba.h"
#include "Test_util.h"
#include "Thread_qor.h"
#include "Vista_cien_km.h"

namespace {

using red_prueba::Enlace;
using red_prueba::Nodo;

using vista_prueba::ProyCienKm;
using vista_prueba::VistaMapa;

// Two cells: (2.5, 42.5) -> (3, 42) and (3.5, 41.5) -> (3.9, 41.2), pixels
// (100, 100) -> (200, 200) and (300, 300) -> (380, 360).
red_prueba::Red Red_Dibujo() {
  Nodo a{2.5f, 42.5f, true, {Enlace{1, -1, 50000, 3, 0}}};
  Nodo b{3.0f, 42.0f, true, {}};
  Nodo c{3.5f, 41.5f, false, {Enlace{3, 7, 40000.0f, 3, 0}}};
  Nodo d{3.9f, 41.2f, true, {Enlace{2, -1, 40000, 3, 0}}};
  return red_prueba::Explicita({a, b, c, d}, {2, 2});
}

struct Fichero_Dibujo {
  test::Temp_Dir carpeta;
  TFicheroQOR f;
  explicit Fichero_Dibujo(const std::string& bytes) {
    const std::string ruta = carpeta.File("red.bin");
    EXPECT_TRUE(red_prueba::Escribe_Fichero(ruta, bytes));
    EXPECT_TRUE(f.Abre(ruta.c_str(), MODO_LEER | MODO_BINARIO));
  }
};

TEST(RedMapaPintura, Entera_Pinta_Nodos_Y_Enlaces_Bajo_Demanda_Las_Cajas) {
  const red_prueba::Red r = Red_Dibujo();
  const TColorIG rojo = TColorIG::Rojo(), blanco = TColorIG::Blanco();
  {
    Fichero_Dibujo fich(red_prueba::Seccion(r, '5', 0));
    TRedMapa red;
    DString error;
    ASSERT_TRUE(red.Lee(fich.f, false, 0, nullptr, error));
    VistaMapa v;
    red.Pinta(v);
    EXPECT_EQ(v.Pixel(150, 150), rojo);  // link a -> b
    EXPECT_EQ(v.Pixel(340, 330), rojo);  // link c -> d
    EXPECT_EQ(v.Pixel(150, 100), blanco);
    // The circle of radius 3 around b, and nothing at 6 pixels.
    int rojos = 0;
    for (int dx = -4; dx <= 4; ++dx)
      for (int dy = -4; dy <= 4; ++dy) rojos += v.Pixel(200 + dx, 200 + dy) == rojo && (dx < -1 || dy < -1);
    EXPECT_GE(rojos, 6);
    EXPECT_EQ(v.Pixel(206, 200), blanco);
    EXPECT_EQ(v.Pixel(200, 206), blanco);
  }
  {
    Fichero_Dibujo fich(red_prueba::Seccion(r, '6', 0));
    TRedMapa red;
    DString error;
    ASSERT_TRUE(red.Lee(fich.f, true, 0, nullptr, error));
    VistaMapa v;
    red.Pinta(v);
    EXPECT_EQ(v.Pixel(150, 100), rojo);  // box of cell 0
    EXPECT_EQ(v.Pixel(150, 200), rojo);
    EXPECT_EQ(v.Pixel(100, 150), rojo);
    EXPECT_EQ(v.Pixel(200, 150), rojo);
    EXPECT_EQ(v.Pixel(150, 150), blanco);  // no links
    EXPECT_EQ(v.Pixel(340, 300), rojo);    // box of cell 1
    EXPECT_EQ(red.Celdas_Cargadas(), 0);
  }
}

TEST(RedMapaPintura, El_Cambio_De_Datum_Convierte_Lo_Que_Hay_En_Memoria) {
  test::Carga_Datums();
  const int ed50 = test::Indice("European 1950");
  ASSERT_GE(ed50, 0);
  const red_prueba::Red r = red_prueba::Rejilla(15, 12, 3);
  for (bool demanda : {false, true}) {
    SCOPED_TRACE(demanda);
    Fichero_Dibujo fich(red_prueba::Seccion(r, '5', 0));
    TRedMapa red;
    DString error;
    ASSERT_TRUE(red.Lee(fich.f, demanda, ed50, nullptr, error));
    EXPECT_EQ(red.Datum_Fichero(), ed50);
    if (demanda) ASSERT_NE(red.Nodo(0), nullptr);  // cell 0 in memory only
    red.Cambia_Datum(ed50, 0);
    EXPECT_EQ(red.Datum_Memoria(), 0);
    EXPECT_EQ(red.Datum_Fichero(), ed50);
    for (int32_t i : {0, 7, 59}) {
      TPuntoCoord esperado(r.nodo(i).x, r.nodo(i).y);
      esperado.Cambia_Datum(ed50, 0);
      float x, y;
      ASSERT_TRUE(red.Coordenadas_Nodo(i, x, y));
      EXPECT_EQ(x, float(esperado.Longitud)) << i;
      EXPECT_EQ(y, float(esperado.Latitud)) << i;
      EXPECT_GT(std::fabs(x - r.nodo(i).x), 1e-4) << i;  // ED50 lies about 100 m off here
    }
    if (demanda) {
      // A cell first read after the change is converted as it is read.
      TPuntoCoord esperado(r.nodo(179).x, r.nodo(179).y);
      esperado.Cambia_Datum(ed50, 0);
      float x, y;
      ASSERT_TRUE(red.Coordenadas_Nodo(179, x, y));
      EXPECT_EQ(x, float(esperado.Longitud));
      EXPECT_EQ(y, float(esperado.Latitud));
    }
  }
}

// Two threads read nodes of many cells (the cache turning over) while a third
// draws the network and the map's own reads use the same file under its lock:
// every answer is the node's own.
TEST(RedMapaPintura, Dos_Hilos_Leen_Celdas_Mientras_Otro_Pinta) {
  const red_prueba::Red r = red_prueba::Rejilla(20, 40, 40);
  Fichero_Dibujo fich(red_prueba::Seccion(r, '6', 0));
  TCriticalSectionQOR cerrojo_fichero;
  TRedMapa red;
  DString error;
  ASSERT_TRUE(red.Lee(fich.f, true, 0, &cerrojo_fichero, error));
  std::vector<float> ex(size_t(r.num_nodos) * 2);
  for (int32_t i = 0; i < r.num_nodos; ++i)
    red_prueba::Posicion_Esperada(r, '6', i, ex[2 * size_t(i)], ex[2 * size_t(i) + 1]);
  std::atomic<int> errores{0};
  std::atomic<bool> fin{false};
  auto lector = [&](int semilla) {
    uint32_t s = uint32_t(semilla);
    for (int k = 0; k < 6000; ++k) {
      s = s * 1664525u + 1013904223u;
      const int32_t n = int32_t((s >> 8) % uint32_t(r.num_nodos));
      float x, y;
      if (!red.Coordenadas_Nodo(n, x, y) || x != ex[2 * size_t(n)] || y != ex[2 * size_t(n) + 1]) ++errores;
      std::lock_guard<std::recursive_mutex> l(red.Cerrojo());
      const TNodoRed* nodo = red.Nodo(n);
      if (!nodo || nodo->Num_Enlaces() != int(r.nodo(n).enlaces.size())) ++errores;
    }
  };
  auto pintor = [&] {
    VistaMapa v;
    char b[16];
    while (!fin) {
      red.Pinta(v);
      TCriticalSectionQOREntra l(&cerrojo_fichero);
      fich.f.Lee_En(0, b, 16);
      if (b[0] != '6') ++errores;
    }
  };
  std::thread a(lector, 1), b(lector, 2), c(pintor);
  a.join();
  b.join();
  fin = true;
  c.join();
  EXPECT_EQ(errores.load(), 0);
  EXPECT_LE(red.Celdas_Cargadas(), 30);
}

}  // namespace
