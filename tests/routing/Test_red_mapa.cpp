// Routing networks: node records, sections of every version read whole and on
// demand, the writer, the cell cache, the settled marks and damaged files.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <thread>
#include <tuple>
#include <vector>

#include "Alternativas_ruta.h"
#include "Datums_util.h"
#include "Fichero_qor.h"
#include "Mapa_prueba.h"
#include "Red_mapa.h"
#include "Red_prueba.h"
#include "Test_util.h"
#include "Polilineas.h"
#include "Posicion_red.h"
#include "Thread_qor.h"

namespace {

using red_prueba::Enlace;
using test::Read_File;
using test::Temp_Dir;
using red_prueba::Nodo;

// A network file under a temporary folder, opened for reading.
struct Fichero {
  Temp_Dir carpeta;
  std::string ruta;
  TFicheroQOR f;
  explicit Fichero(const std::string& bytes, const char* nombre = "red.bin") : ruta(carpeta.File(nombre)) {
    EXPECT_TRUE(red_prueba::Escribe_Fichero(ruta, bytes));
    EXPECT_TRUE(f.Abre(ruta.c_str(), MODO_LEER | MODO_BINARIO));
  }
};

// Every node of the network agrees with the helper's: position, links.
void Compara(TRedMapa& red, const red_prueba::Red& r, char version) {
  ASSERT_EQ(red.Num_Nodos(), r.num_nodos);
  for (int32_t i = 0; i < r.num_nodos; ++i) {
    SCOPED_TRACE(i);
    const Nodo n = r.nodo(i);
    float x, y, ex, ey;
    ASSERT_TRUE(red.Coordenadas_Nodo(i, x, y));
    red_prueba::Posicion_Esperada(r, version, i, ex, ey);
    EXPECT_EQ(x, ex);
    EXPECT_EQ(y, ey);
    const TNodoRed* nodo = red.Nodo(i);
    ASSERT_NE(nodo, nullptr);
    const size_t guardados = std::min<size_t>(n.enlaces.size(), 7);
    ASSERT_EQ(nodo->Num_Enlaces(), int(guardados));
    EXPECT_EQ(nodo->Compacto(), n.compacto);
    for (size_t k = 0; k < guardados; ++k) {
      const Enlace& e = n.enlaces[k];
      const int j = int(k);
      EXPECT_EQ(nodo->Objetivo(j, i), e.objetivo);
      EXPECT_EQ(nodo->Clase_Velocidad(j), e.clase);
      EXPECT_EQ(nodo->Tipo(j), e.tipo);
      EXPECT_EQ(nodo->Longitud(j), n.compacto ? std::round(e.longitud) : e.longitud);
      EXPECT_EQ(nodo->Id_Carretera(j), n.compacto ? -1 : e.id);
      EXPECT_EQ(nodo->Giros(j), n.compacto ? 0xFFFF : e.giros);
      EXPECT_EQ(nodo->Restriccion(j), n.compacto ? 0 : e.restriccion);
      EXPECT_EQ(nodo->Marca_Constructor(j), !n.compacto && e.marca);
    }
  }
}

bool Lee(TRedMapa& red, TFicheroQOR& f, bool demanda, TCriticalSectionQOR* cerrojo = nullptr) {
  DString error;
  const bool ok = red.Lee(f, demanda, 0, cerrojo, error);
  if (ok) EXPECT_TRUE(error.Es_Vacia()) << error.Texto();
  return ok;
}

TEST(NodoRed, Los_Enlaces_Compactos_Y_Completos_Se_Leen_Campo_A_Campo) {
  uint8_t b[4 + 16 * 2];
  const uint32_t cabecera = red::Cabecera(5, 16382, 2, false);
  std::memcpy(b, &cabecera, 4);
  red::Enlace_Completo(b + 4, 77, 1234, 12.5f, 31, 6, 0xB1E4, 9, true);
  red::Enlace_Completo(b + 20, -511, -1, 3.0f, 0, 2, 0, 0, false);
  const TNodoRed* n = reinterpret_cast<const TNodoRed*>(b);
  EXPECT_EQ(n->Qx(), 5);
  EXPECT_EQ(n->Qy(), 16382);
  EXPECT_EQ(n->Bytes(), 36);
  EXPECT_EQ(n->Objetivo(0, 10), 77);
  EXPECT_EQ(n->Objetivo(1, 10), -511);
  EXPECT_EQ(n->Id_Carretera(0), 1234);
  EXPECT_EQ(n->Longitud(0), 12.5f);
  EXPECT_EQ(n->Clase_Velocidad(0), 31);
  EXPECT_EQ(n->Tipo(0), 6);
  EXPECT_EQ(n->Giros(0), 0xB1E4);
  EXPECT_EQ(n->Restriccion(0), 9);
  EXPECT_TRUE(n->Marca_Constructor(0));
  EXPECT_EQ(n->Atributos(0), 0xDFu | (0xB1E4u << 8) | (0x19u << 24));
  // 0xB1E4 = 10 11 00 01 11 10 01 00: incoming 0 -> 0, 1 -> 1, 2 -> 2, 3 -> 3 ...
  for (int entrada = 0; entrada < 8; ++entrada) EXPECT_EQ(n->Codigo_Giro(entrada, 0), (0xB1E4 >> (2 * entrada)) & 3);
  EXPECT_EQ(n->Enlace_A(-511, 10), 1);
  EXPECT_EQ(n->Enlace_A(78, 10), -1);
  EXPECT_EQ(n->Enlaces_Con_Velocidad(), 1);

  struct Caso {
    int diferencia;
    int32_t objetivo;  // of node 1000
  } casos[] = {{1, 1001}, {-1, 999}, {509, 1509}, {-509, 491}, {-510, -510}, {-511, -511}, {-512, 488}, {0, 1000}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.diferencia);
    uint32_t r[2] = {red::Cabecera(1, 1, 1, true), red::Enlace_Compacto(c.diferencia, 15, 7, 32767)};
    const TNodoRed* m = reinterpret_cast<const TNodoRed*>(r);
    EXPECT_EQ(m->Objetivo(0, 1000), c.objetivo);
    EXPECT_EQ(m->Clase_Velocidad(0), 15);
    EXPECT_EQ(m->Tipo(0), 7);
    EXPECT_EQ(m->Longitud(0), 32767.0f);
    EXPECT_EQ(m->Id_Carretera(0), -1);
    EXPECT_EQ(m->Giros(0), 0xFFFF);
    EXPECT_EQ(m->Restriccion(0), 0);
    EXPECT_EQ(m->Atributos(0), 0x00FFFFFFu & (15u | (7u << 5) | 0xFFFF00u));
  }
}

TEST(RedMapa, Las_Secciones_De_Cada_Version_Se_Leen_Enteras_Y_Bajo_Demanda) {
  const red_prueba::Red r = red_prueba::Rejilla(23, 17, 5);
  for (char version : {'4', '5', '6'}) {
    for (bool demanda : {false, true}) {
      SCOPED_TRACE(std::string(1, version) + (demanda ? " on demand" : " whole"));
      Fichero fich(red_prueba::Seccion(r, version, 0));
      TRedMapa red;
      ASSERT_TRUE(Lee(red, fich.f, demanda));
      EXPECT_EQ(fich.f.Posicion64(), fich.f.Tamano64());
      EXPECT_EQ(red.Cargada_Entera(), !demanda);
      EXPECT_EQ(red.Num_Celdas(), 5);
      EXPECT_EQ(red.Version(), version);
      EXPECT_EQ(red.Factor_Velocidad(), version == '6' ? 2.7777777777777777 : 2.0);
      EXPECT_DOUBLE_EQ(red.Tolerancia2(), version == '4' ? 2.025e-11 : 1e-10);
      Compara(red, r, version);
    }
  }
}

TEST(RedMapa, Las_Constantes_De_La_Seccion) {
  red_prueba::Red r = red_prueba::Rejilla(4, 4, 2);
  r.tolerancia = 1e-6;
  Fichero fich(red_prueba::Seccion(r, '6', 0));
  TRedMapa red;
  ASSERT_TRUE(Lee(red, fich.f, false));
  EXPECT_EQ(red.Tolerancia(), 1e-6);
  EXPECT_EQ(red.Tolerancia2(), 9e-11);
  red.Vacia();
  EXPECT_EQ(red.Factor_Velocidad(), 2.0);
  EXPECT_FALSE(red.Tiene_Datos());
  EXPECT_EQ(red.Num_Celdas(), 0);

  // A version '4' section: the cell table right after the ignored byte.
  const std::string v4 = red_prueba::Seccion(r, '4', 0);
  int64_t posicion;
  std::memcpy(&posicion, v4.data() + 14 + 32, 8);
  EXPECT_EQ(posicion, 14 + 2 * 40);
}

TEST(RedMapa, Una_Version_Desconocida_No_Toca_La_Red) {
  const red_prueba::Red r = red_prueba::Rejilla(6, 6, 3);
  Fichero buena(red_prueba::Seccion(r, '6', 0));
  TRedMapa red;
  ASSERT_TRUE(Lee(red, buena.f, false));
  for (char v : {'3', '7', '\0', 'A'}) {
    std::string s = red_prueba::Seccion(r, '5', 0);
    s[0] = v;
    Fichero mala(s);
    DString error;
    EXPECT_FALSE(red.Lee(mala.f, false, 3, nullptr, error));
    EXPECT_FALSE(error.Es_Vacia());
    EXPECT_EQ(red.Num_Nodos(), 36);
    EXPECT_EQ(red.Version(), '6');
    EXPECT_EQ(red.Datum_Memoria(), 0);
    EXPECT_NE(red.Nodo(35), nullptr);
  }
}

TEST(RedMapa, Un_Registro_Antiguo_De_Nueve_Enlaces_Guarda_Siete) {
  Nodo a{2.0f, 41.0f, true, {}};
  for (int k = 0; k < 9; ++k) a.enlaces.push_back(Enlace{1, -1, float(10 + k), 1 + k, k % 8});
  Nodo b{2.001f, 41.002f, false, {Enlace{0, 55, 7.5f, 3, 2, 0x1234, 1, true}}};
  Nodo c{2.002f, 41.001f, true, {Enlace{-510, -1, 4, 2, 1}, Enlace{-511, -1, 5, 2, 1}}};
  const red_prueba::Red r = red_prueba::Explicita({a, b, c}, {3});
  for (char v : {'4', '5'}) {
    SCOPED_TRACE(v);
    Fichero fich(red_prueba::Seccion(r, v, 0));
    TRedMapa red;
    ASSERT_TRUE(Lee(red, fich.f, true));  // one cell: whole
    EXPECT_TRUE(red.Cargada_Entera());
    Compara(red, r, v);
    EXPECT_EQ(red.Tamano_Registros(), (4 + 7 * 4) + (4 + 16) + (4 + 2 * 4));
    EXPECT_EQ(red.Nodo(2)->Objetivo(0, 2), -510);
    EXPECT_EQ(red.Nodo(2)->Objetivo(1, 2), -511);
  }
}

TEST(RedMapa, Las_Coordenadas_Cuantizadas_Cubren_La_Caja) {
  TCeldaNodos c;
  c.Min_X = 2.0f;
  c.Max_X = 3.0f;
  c.Min_Y = 41.5f;
  c.Max_Y = 41.5f;  // no height: every node on the minimum
  c.Primero = 0;
  c.Ultimo = 2;
  uint32_t r[3] = {red::Cabecera(1, 1, 0, true), red::Cabecera(16382, 16382, 0, true),
                   red::Cabecera(8192, 3, 0, true)};
  const TNodoRed* tabla[3] = {reinterpret_cast<const TNodoRed*>(&r[0]), reinterpret_cast<const TNodoRed*>(&r[1]),
                              reinterpret_cast<const TNodoRed*>(&r[2])};
  float xy[6];
  c.Coordenadas(xy, tabla);
  EXPECT_EQ(xy[0], 2.0f);
  EXPECT_EQ(xy[1], 41.5f);
  EXPECT_EQ(xy[2], 3.0f);
  EXPECT_EQ(xy[3], 41.5f);
  EXPECT_EQ(xy[4], float(2.0 + 8191.0 / 16381.0));
  EXPECT_EQ(xy[5], 41.5f);
  EXPECT_EQ(TCeldaNodos::Cuantiza(2.0, 2.0, 3.0), 1);
  EXPECT_EQ(TCeldaNodos::Cuantiza(3.0, 2.0, 3.0), 16382);
  EXPECT_EQ(TCeldaNodos::Cuantiza(5.0, 2.0, 3.0), 16382);
  EXPECT_EQ(TCeldaNodos::Cuantiza(1.0, 2.0, 3.0), 1);
  EXPECT_EQ(TCeldaNodos::Cuantiza(41.5, 41.5, 41.5), 1);
}

TEST(RedMapa, El_Escritor_Devuelve_La_Misma_Red_Entera_Y_Bajo_Demanda) {
  const red_prueba::Red r = red_prueba::Rejilla(31, 29, 7);
  for (char version : {'4', '5', '6'}) {
    for (bool demanda_origen : {false, true}) {
      SCOPED_TRACE(std::string(1, version) + (demanda_origen ? " from on demand" : " from whole"));
      Fichero origen(red_prueba::Seccion(r, version, 0));
      TRedMapa red;
      ASSERT_TRUE(Lee(red, origen.f, demanda_origen));
      Temp_Dir carpeta;
      const std::string ruta = carpeta.File("copia.bin");
      {
        TFicheroQOR g(ruta.c_str(), MODO_ESCRIBIR | MODO_BINARIO);
        DString error;
        ASSERT_TRUE(red.Graba(g, 1, error)) << error.Texto();
        ASSERT_TRUE(g.Cierra());
      }
      // What the version-6 section of the same network written by the
      // helper holds, byte for byte, when the source was version 6; an old
      // source is quantised from its positions the same way.
      red_prueba::Red r6 = r;
      if (version == '4') r6.tolerancia = 4.5e-06;  // none stored: the default
      EXPECT_EQ(Read_File(ruta), red_prueba::Seccion(r6, '6', 0));
      for (bool demanda : {false, true}) {
        TFicheroQOR g(ruta.c_str(), MODO_LEER | MODO_BINARIO);
        TRedMapa copia;
        ASSERT_TRUE(Lee(copia, g, demanda));
        Compara(copia, r, '6');
      }
    }
  }
}

TEST(RedMapa, Las_Posiciones_De_Una_Seccion_Antigua_Sobreviven_Al_Escritor) {
  const red_prueba::Red r = red_prueba::Rejilla(40, 12, 3);
  Fichero origen(red_prueba::Seccion(r, '4', 0));
  TRedMapa red;
  ASSERT_TRUE(Lee(red, origen.f, false));
  Temp_Dir carpeta;
  const std::string ruta = carpeta.File("copia.bin");
  {
    TFicheroQOR g(ruta.c_str(), MODO_ESCRIBIR | MODO_BINARIO);
    DString error;
    ASSERT_TRUE(red.Graba(g, 1, error));
  }
  TFicheroQOR g(ruta.c_str(), MODO_LEER | MODO_BINARIO);
  TRedMapa copia;
  ASSERT_TRUE(Lee(copia, g, false));
  for (int32_t i = 0; i < r.num_nodos; ++i) {
    const Nodo n = r.nodo(i);
    float x, y;
    ASSERT_TRUE(copia.Coordenadas_Nodo(i, x, y));
    // Within half a step of the cell's grid (a few centimetres here).
    EXPECT_NEAR(x, n.x, 0.02 / 16381 + 1e-6) << i;
    EXPECT_NEAR(y, n.y, 0.006 / 16381 + 1e-6) << i;
  }
}

TEST(RedMapa, La_Cache_Guarda_Las_Treinta_Celdas_Mas_Recientes) {
  for (int num_celdas : {31, 40}) {
    SCOPED_TRACE(num_celdas);
    const red_prueba::Red r = red_prueba::Rejilla(10, num_celdas, num_celdas);  // one row per cell
    Fichero fich(red_prueba::Seccion(r, '6', 0));
    TRedMapa red;
    ASSERT_TRUE(Lee(red, fich.f, true));
    EXPECT_EQ(red.Celdas_Cargadas(), 0);
    for (int c = 0; c < 30; ++c) ASSERT_NE(red.Nodo(c * 10), nullptr);
    EXPECT_EQ(red.Celdas_Cargadas(), 30);
    // Cell 0 used again: cell 1 is now the least recent.
    ASSERT_NE(red.Nodo(5), nullptr);
    ASSERT_NE(red.Nodo(300), nullptr);
    EXPECT_EQ(red.Celdas_Cargadas(), 30);
    // Which cells still answer without a load: the cache's own count tells.
    auto cargada = [&](int celda) {
      const int antes = red.Celdas_Cargadas();
      TCeldaNodos k;
      red.Celda(celda, k);
      const int cargas = k.Cargas;
      red.Nodo(celda * 10);
      red.Celda(celda, k);
      return k.Cargas == cargas && red.Celdas_Cargadas() == antes;
    };
    EXPECT_TRUE(cargada(0));
    EXPECT_FALSE(cargada(1));  // reloads it, which sends cell 2 away
    EXPECT_FALSE(cargada(2));
    EXPECT_TRUE(cargada(30));
    for (int i = 31; i < num_celdas; ++i) EXPECT_FALSE(cargada(i)) << i;
    EXPECT_EQ(red.Celdas_Cargadas(), 30);
    red.Descarga_Celdas();
    EXPECT_EQ(red.Celdas_Cargadas(), 0);
    EXPECT_NE(red.Nodo(0), nullptr);
  }
}

TEST(RedMapa, La_Trigesimo_Primera_Carga_Descarga_La_Celda_Mas_Antigua) {
  const red_prueba::Red r = red_prueba::Rejilla(4, 31, 31);
  Fichero fich(red_prueba::Seccion(r, '6', 0));
  TRedMapa red;
  ASSERT_TRUE(Lee(red, fich.f, true));
  for (int c = 0; c < 31; ++c) ASSERT_NE(red.Nodo(c * 4), nullptr);
  // The 31st load sent away cell 0, the oldest.
  TCeldaNodos k;
  red.Celda(0, k);
  EXPECT_EQ(k.Cargas, 1);
  EXPECT_EQ(red.Celdas_Cargadas(), 30);
  red.Nodo(0);
  red.Celda(0, k);
  EXPECT_EQ(k.Cargas, 2);
}

// A map in a datum other than the user's converts its network on opening,
// before any cell of a network read on demand is in memory.
TEST(RedMapa, Tras_Un_Cambio_De_Datum_Cada_Celda_Llega_En_El_Nuevo) {
  const red_prueba::Red r = red_prueba::Rejilla(4, 40, 40);  // 40 cells; the cache holds 30
  test::Carga_Datums();
  const int ed50 = test::Indice("European 1950");
  ASSERT_GT(ed50, 0);
  Fichero fich(red_prueba::Seccion(r, '6', 0));
  TRedMapa red;
  ASSERT_TRUE(Lee(red, fich.f, true));
  ASSERT_NE(red.Nodo(0), nullptr);
  red.Cambia_Datum(0, ed50);
  // Pass 0: cell 0 was converted in memory, the others are read after the
  // change; pass 1: cells 0-9 were sent away meanwhile and are read again.
  for (int pasada = 0; pasada < 2; ++pasada) {
    for (int32_t i = 0; i < r.num_nodos; ++i) {
      SCOPED_TRACE(testing::Message() << "pass " << pasada << " node " << i);
      float fx, fy, x, y;
      red_prueba::Posicion_Esperada(r, '6', i, fx, fy);
      TPuntoCoord e(fx, fy, 0);
      e.Cambia_Datum(0, ed50);
      ASSERT_GT(std::fabs(e.Longitud - fx), 5e-4);
      ASSERT_TRUE(red.Coordenadas_Nodo(i, x, y));
      EXPECT_EQ(x, float(e.Longitud));
      EXPECT_EQ(y, float(e.Latitud));
    }
  }
  TCeldaNodos k;
  red.Celda(0, k);
  EXPECT_EQ(k.Cargas, 2);
}

// A map opened in another datum is written in that datum: the network's
// positions too, not the steps of the file it came from.
TEST(RedMapa, Una_Red_Convertida_A_Otro_Datum_Se_Graba_En_El) {
  const red_prueba::Red r = red_prueba::Rejilla(31, 29, 7);
  test::Carga_Datums();
  const int ed50 = test::Indice("European 1950");
  ASSERT_GT(ed50, 0);
  for (bool demanda_origen : {false, true}) {
    SCOPED_TRACE(demanda_origen ? "from on demand" : "from whole");
    Fichero origen(red_prueba::Seccion(r, '6', 0));
    TRedMapa red;
    ASSERT_TRUE(Lee(red, origen.f, demanda_origen));
    red.Cambia_Datum(0, ed50);
    Temp_Dir carpeta;
    const std::string ruta = carpeta.File("ed50.bin");
    {
      TFicheroQOR g(ruta.c_str(), MODO_ESCRIBIR | MODO_BINARIO);
      DString error;
      ASSERT_TRUE(red.Graba(g, 1, error)) << error.Texto();
      ASSERT_TRUE(g.Cierra());
    }
    for (bool demanda : {false, true}) {
      TFicheroQOR g(ruta.c_str(), MODO_LEER | MODO_BINARIO);
      TRedMapa copia;
      DString error;
      ASSERT_TRUE(copia.Lee(g, demanda, ed50, nullptr, error)) << error.Texto();
      ASSERT_EQ(copia.Num_Nodos(), r.num_nodos);
      for (int32_t i = 0; i < r.num_nodos; ++i) {
        SCOPED_TRACE(i);
        float fx, fy, x, y;
        red_prueba::Posicion_Esperada(r, '6', i, fx, fy);
        TPuntoCoord e(fx, fy, 0);
        e.Cambia_Datum(0, ed50);
        ASSERT_TRUE(copia.Coordenadas_Nodo(i, x, y));
        // Within a step of a box no larger than the grid (0.015 degrees).
        EXPECT_NEAR(x, e.Longitud, 1.5e-6);
        EXPECT_NEAR(y, e.Latitud, 1.5e-6);
        ASSERT_NE(copia.Nodo(i), nullptr);
        EXPECT_EQ(copia.Nodo(i)->Num_Enlaces(), int(std::min<size_t>(r.nodo(i).enlaces.size(), 7)));
      }
    }
  }
}

TEST(RedesMapa, El_Contenedor_De_Una_Y_Dos_Redes) {
  const red_prueba::Red det = red_prueba::Rejilla(12, 10, 4);
  const red_prueba::Red pri = red_prueba::Rejilla(5, 4, 2);
  struct Caso {
    bool dos;
    int32_t version;
    int32_t cola;
  } casos[] = {{false, 1, 0}, {true, 1, 0}, {true, 2, 17}, {false, 2, 0}, {true, 0, 0}};
  for (const Caso& c : casos) {
    for (bool demanda : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.dos << " v" << c.version << " demand " << demanda);
      std::string s = red_prueba::Contenedor(det, c.dos ? &pri : nullptr, '6', c.version, c.cola);
      s += "NEXT";
      Fichero fich(s);
      TRedesMapa redes;
      DString error;
      ASSERT_TRUE(redes.Lee(fich.f, demanda, 0, nullptr, error)) << error.Texto();
      EXPECT_EQ(fich.f.Posicion64(), int64_t(s.size()) - 4);
      // One network: loaded whole even when on demand is wanted.
      EXPECT_EQ(redes.Detallada()->Cargada_Entera(), !(demanda && c.dos));
      Compara(*redes.Detallada(), det, '6');
      if (c.dos) {
        EXPECT_EQ(redes.Principal()->Tolerancia2(), 1e-05);
        EXPECT_EQ(redes.Principal()->Cargada_Entera(), !demanda);
        Compara(*redes.Principal(), pri, '6');
      } else {
        EXPECT_FALSE(redes.Principal()->Tiene_Datos());
      }
      EXPECT_EQ(redes.Memoria(), redes.Detallada()->Memoria() + redes.Principal()->Memoria());
      // Written back and read again: the same networks.
      Temp_Dir carpeta;
      const std::string ruta = carpeta.File("redes.bin");
      {
        TFicheroQOR g(ruta.c_str(), MODO_ESCRIBIR | MODO_BINARIO);
        ASSERT_TRUE(redes.Graba(g, 1, error)) << error.Texto();
      }
      EXPECT_EQ(Read_File(ruta), red_prueba::Contenedor(det, c.dos ? &pri : nullptr, '6', 1));
    }
  }
  std::string malo = red_prueba::Contenedor(det, nullptr, '6', 3);
  Fichero fich(malo);
  TRedesMapa redes;
  DString error;
  EXPECT_FALSE(redes.Lee(fich.f, false, 0, nullptr, error));
  malo = red_prueba::Contenedor(det, nullptr, '6', 1);
  malo[0] = 0x13;
  Fichero fich2(malo);
  EXPECT_FALSE(redes.Lee(fich2.f, false, 0, nullptr, error));
}

TEST(RedMapa, Las_Marcas_De_La_Busqueda) {
  const red_prueba::Red r = red_prueba::Rejilla(10, 10, 4);
  for (uint8_t modo : {uint8_t(1), uint8_t(0)}) {
    SCOPED_TRACE(int(modo));
    Fichero fich(red_prueba::Seccion(r, '6', 0));
    TRedMapa red(modo);
    ASSERT_TRUE(Lee(red, fich.f, true));
    EXPECT_TRUE(red.Esta_Usado(-510, -1, 0));
    EXPECT_FALSE(red.Esta_Usado(-511, -1, 0));
    red.Marca_Usado(-511, -1, 0);
    red.Marca_Usado(-510, 3, 1);
    EXPECT_FALSE(red.Esta_Usado(-511, -1, 0));
    EXPECT_TRUE(red.Esta_Usado(-510, 3, 2));

    // Node 55 reached from 45 through link 2 of 45.
    EXPECT_FALSE(red.Esta_Usado(55, 45, 2));
    red.Marca_Usado(55, 45, 2);
    EXPECT_TRUE(red.Esta_Usado(55, 45, 2));
    // In link mode the node is reached again from its other links.
    EXPECT_EQ(red.Esta_Usado(55, 54, 0), modo == 0);
    EXPECT_EQ(red.Esta_Usado(55, -1, 0), modo == 0);
    red.Marca_Usado(77, -1, 0);
    EXPECT_TRUE(red.Esta_Usado(77, -1, 0));
    EXPECT_TRUE(red.Esta_Usado(77, 76, 3));
    red.Marca_Usado(88, 87, 9);  // no link 9: the node itself
    EXPECT_TRUE(red.Esta_Usado(88, -1, 0));
    EXPECT_FALSE(red.Esta_Usado(99, -1, 0));
    EXPECT_FALSE(red.Esta_Usado(1000, -1, 0));
    red.Borra_Usados();
    for (int n : {55, 77, 88}) EXPECT_FALSE(red.Esta_Usado(n, -1, 0));
    EXPECT_FALSE(red.Esta_Usado(55, 45, 2));
    EXPECT_EQ(TRedMapa::Fallos_Memoria_Usados(), 0);
  }
}

// Cells of uneven sizes over several hundred nodes, asked in a scattered
// order: each node's cell is the one whose range holds it.
TEST(RedMapa, La_Celda_De_Cada_Nodo_En_Celdas_Desiguales) {
  TRedMapa red;
  // A smaller network first, so answers left from its cells would be wrong.
  for (const auto& [columnas, filas, vacia] : {std::tuple{20, 21, false}, {40, 30, true}, {20, 21, false}}) {
    if (vacia) red.Vacia();
    const red_prueba::Red r = red_prueba::Rejilla(columnas, filas, 7);
    Fichero fich(red_prueba::Seccion(r, '6', 0));
    ASSERT_TRUE(Lee(red, fich.f, true));
    ASSERT_EQ(red.Num_Celdas(), 7);
    const int32_t nodos = columnas * filas;
    std::vector<int> esperada(size_t(nodos), -1);
    for (int i = 0; i < 7; ++i) {
      TCeldaNodos c;
      ASSERT_TRUE(red.Celda(i, c));
      for (int32_t n = c.Primero; n <= c.Ultimo; ++n) esperada[size_t(n)] = i;
    }
    for (int32_t k = 0; k < nodos; ++k) {
      const int32_t n = (k * 739) % nodos;
      ASSERT_GE(esperada[size_t(n)], 0);
      EXPECT_EQ(red.Celda_De_Nodo(n), esperada[size_t(n)]) << n;
    }
    EXPECT_EQ(red.Celda_De_Nodo(nodos), -1);
    EXPECT_EQ(red.Celda_De_Nodo(-1), -1);
  }
}

TEST(RedMapa, Las_Celdas_Por_Nodo_Y_Por_Punto) {
  const red_prueba::Red r = red_prueba::Rejilla(10, 9, 9);
  Fichero fich(red_prueba::Seccion(r, '6', 0));
  TRedMapa red;
  ASSERT_TRUE(Lee(red, fich.f, true));
  for (int32_t n = 0; n < 90; ++n) EXPECT_EQ(red.Celda_De_Nodo(n), n / 10) << n;
  for (int32_t n = 89; n >= 0; n -= 7) EXPECT_EQ(red.Celda_De_Nodo(n), n / 10) << n;
  EXPECT_EQ(red.Celda_De_Nodo(90), -1);
  EXPECT_EQ(red.Celda_De_Nodo(-3), -1);
  EXPECT_EQ(red.Nodo(90), nullptr);
  // Each cell is one row of zero height: no point lies inside it.
  EXPECT_EQ(red.Celda_En_Punto(2.001, 41.001), -1);
  TPuntoCoord p;
  ASSERT_TRUE(red.Punto_Nodo(23, p));
  EXPECT_FLOAT_EQ(float(p.Longitud), 2.0015f);
  EXPECT_FLOAT_EQ(float(p.Latitud), 41.001f);
  const red_prueba::Red r2 = red_prueba::Rejilla(10, 10, 2);
  Fichero fich2(red_prueba::Seccion(r2, '6', 0));
  ASSERT_TRUE(Lee(red, fich2.f, true));
  EXPECT_EQ(red.Celda_En_Punto(2.001, 41.001), 0);
  EXPECT_EQ(red.Celda_En_Punto(2.001, 41.0030), 1);
  EXPECT_EQ(red.Celda_En_Punto(1.9, 41.001), -1);
}

// Damaged sections: every read fails with a text or, for a damaged block, the
// cell fails its load; nothing reads outside what the file holds.
TEST(RedMapa, Las_Secciones_Danadas_Fallan_Sin_Leer_Fuera) {
  const red_prueba::Red r = red_prueba::Rejilla(20, 10, 4);
  const std::string buena = red_prueba::Seccion(r, '6', 0);
  for (size_t n = 0; n < buena.size(); n += (n < 200 ? 1 : 97)) {
    for (bool demanda : {false, true}) {
      Fichero fich(buena.substr(0, n));
      TRedMapa red;
      DString error;
      const bool ok = red.Lee(fich.f, demanda, 0, nullptr, error);
      EXPECT_FALSE(ok) << n;
      EXPECT_FALSE(error.Es_Vacia()) << n;
    }
  }
  auto con = [&](size_t pos, int32_t valor) {
    std::string s = buena;
    std::memcpy(s.data() + pos, &valor, 4);
    return s;
  };
  const size_t celda0 = 30, celda1 = 30 + 40;  // after the 30-byte header
  struct Caso {
    const char* que;
    std::string bytes;
  } casos[] = {
      {"node count", con(1, 0x7FFFFFFF)},
      {"negative node count", con(1, -5)},
      {"record size", con(5, 0x7FFFFFFF)},
      {"small record size", con(5, 10)},
      {"cell count", con(9, 0x7FFFFFFF)},
      {"no cells", con(9, 0)},
      {"first node", con(celda1 + 16, 3)},
      {"last node", con(celda1 + 20, 1000)},
      {"raw size", con(celda0 + 24, 0x7FFFFFF0)},
      {"packed size", con(celda0 + 28, 0x7FFFFFF0)},
      {"negative packed size", con(celda0 + 28, -1)},
      {"block position", con(celda0 + 32, 0x7FFFFFF0)},
  };
  for (const Caso& c : casos) {
    for (bool demanda : {false, true}) {
      SCOPED_TRACE(c.que);
      Fichero fich(c.bytes);
      TRedMapa red;
      DString error;
      EXPECT_FALSE(red.Lee(fich.f, demanda, 0, nullptr, error));
      EXPECT_FALSE(error.Es_Vacia());
      EXPECT_FALSE(red.Tiene_Datos());
    }
  }
  // A damaged block: the whole read fails; on demand only that cell fails, and
  // writing the network fails with a text.
  int32_t posicion0;
  std::memcpy(&posicion0, buena.data() + celda0 + 32, 4);
  std::string s = buena;
  s[size_t(posicion0) + 5] ^= 0x55;
  {
    Fichero fich(s);
    TRedMapa red;
    DString error;
    EXPECT_FALSE(red.Lee(fich.f, false, 0, nullptr, error));
  }
  Fichero fich(s);
  TRedMapa red;
  ASSERT_TRUE(Lee(red, fich.f, true));
  EXPECT_EQ(red.Nodo(0), nullptr);
  EXPECT_EQ(red.Nodo(0), nullptr);  // tried again, fails again
  EXPECT_NE(red.Nodo(199), nullptr);
  float x, y;
  EXPECT_FALSE(red.Coordenadas_Nodo(1, x, y));
  Temp_Dir carpeta;
  TFicheroQOR g(carpeta.File("x.bin").c_str(), MODO_ESCRIBIR | MODO_BINARIO);
  DString error;
  EXPECT_FALSE(red.Graba(g, 1, error));
  EXPECT_FALSE(error.Es_Vacia());
  EXPECT_TRUE(g.Error_Escritura());
}

// A cell whose node range claims more records than its block holds does not
// load (and is tried again on the next use); its neighbour still does.
TEST(RedMapa, Una_Celda_Con_Menos_Registros_Que_Nodos_No_Se_Carga) {
  Nodo a{2.0f, 41.0f, true, {Enlace{1, -1, 3, 1, 0}}};
  Nodo b{2.1f, 41.1f, true, {Enlace{0, -1, 3, 1, 0}}};
  red_prueba::Red r = red_prueba::Explicita({a, b, a, b}, {2, 2});
  std::string s = red_prueba::Seccion(r, '6', 0);
  const int32_t ultimo0 = 2, primero1 = 3;
  std::memcpy(s.data() + 30 + 20, &ultimo0, 4);
  std::memcpy(s.data() + 70 + 16, &primero1, 4);
  Fichero fich(s);
  TRedMapa red;
  ASSERT_TRUE(Lee(red, fich.f, true));
  EXPECT_EQ(red.Nodo(0), nullptr);
  EXPECT_EQ(red.Nodo(2), nullptr);
  EXPECT_EQ(red.Celdas_Cargadas(), 0);
  ASSERT_NE(red.Nodo(3), nullptr);
  EXPECT_EQ(red.Nodo(3)->Objetivo(0, 3), 2);
  EXPECT_EQ(red.Celdas_Cargadas(), 1);
}

TEST(RedMapa, El_Tramo_Entre_Dos_Nodos_Y_El_Punto_Mas_Cercano) {
  TRedMapa red;  // tolerance squared 2.025e-11: threshold 4.05e-11 (6.4e-6 degrees)
  TPolilineaCoords p(nullptr);
  for (int i = 0; i < 6; ++i) p.Anyade_Punto(TPuntoCoord(2.0 + i * 0.001, 41.0));
  int a, b;
  bool inv;
  ASSERT_TRUE(red.Tramo_Entre_Nodos(p, TPuntoCoord(2.001, 41.000001), TPuntoCoord(2.004, 41.0), a, b, inv));
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 4);
  EXPECT_FALSE(inv);
  ASSERT_TRUE(red.Tramo_Entre_Nodos(p, TPuntoCoord(2.005, 41.0), TPuntoCoord(2.0, 41.0), a, b, inv));
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 5);
  EXPECT_TRUE(inv);
  // Both on one vertex: no piece.
  EXPECT_FALSE(red.Tramo_Entre_Nodos(p, TPuntoCoord(2.002, 41.0), TPuntoCoord(2.002, 41.000001), a, b, inv));
  // A off the vertices, on segment 2-3, B on vertex 5: the piece starts at 3.
  ASSERT_TRUE(red.Tramo_Entre_Nodos(p, TPuntoCoord(2.0025, 41.000002), TPuntoCoord(2.005, 41.0), a, b, inv));
  EXPECT_EQ(a, 3);
  EXPECT_EQ(b, 5);
  // ... and with B on vertex 0 it ends at 2.
  ASSERT_TRUE(red.Tramo_Entre_Nodos(p, TPuntoCoord(2.0025, 41.000002), TPuntoCoord(2.0, 41.0), a, b, inv));
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 2);
  EXPECT_TRUE(inv);
  EXPECT_FALSE(red.Tramo_Entre_Nodos(p, TPuntoCoord(2.0025, 41.01), TPuntoCoord(2.0, 41.0), a, b, inv));

  double mejor = 1e-6;
  TPuntoCoord cerca;
  float pos = -1;
  ASSERT_TRUE(red.Proyecta_En_Tramo(p, 0, 5, TPuntoCoord(2.0031, 41.0001), mejor, cerca, pos));
  EXPECT_EQ(pos, 3.0f);
  EXPECT_NEAR(mejor, 0.0001 * 0.0001 + 0.0001 * 0.0001, 1e-15);
  // No vertex within the best distance: the foot on segment 3-4.
  mejor = 1e-7;
  ASSERT_TRUE(red.Proyecta_En_Tramo(p, 0, 5, TPuntoCoord(2.0035, 41.0002), mejor, cerca, pos));
  EXPECT_EQ(pos, 4.5f);
  EXPECT_NEAR(cerca.Longitud, 2.0035, 1e-12);
  EXPECT_NEAR(cerca.Latitud, 41.0, 1e-12);
  EXPECT_NEAR(mejor, 0.0002 * 0.0002, 1e-15);
  mejor = 1e-12;
  EXPECT_FALSE(red.Proyecta_En_Tramo(p, 0, 5, TPuntoCoord(2.0035, 41.0002), mejor, cerca, pos));
}

// A network as the builder leaves it (version-6 records held whole, their
// coordinates decoded, speeds at the version-6 factor) is written and read
// back unchanged.
TEST(RedMapa, Una_Red_Construida_Se_Graba_Y_Se_Relee) {
  std::vector<uint32_t> palabras = {
      red::Cabecera(1, 1, 1, true), red::Enlace_Compacto(1, 9, 2, 120),  // node 0
      red::Cabecera(16382, 16382, 1, true), red::Enlace_Compacto(-510, 3, 0, 5),  // node 1
      red::Cabecera(8192, 1, 0, false)};  // node 2, cell 1
  std::unique_ptr<uint8_t[]> registros(new uint8_t[palabras.size() * 4]);
  std::memcpy(registros.get(), palabras.data(), palabras.size() * 4);
  std::vector<TCeldaNodos> celdas(2);
  celdas[0].Min_X = 2.0f, celdas[0].Min_Y = 41.0f, celdas[0].Max_X = 2.5f, celdas[0].Max_Y = 41.5f;
  celdas[0].Primero = 0, celdas[0].Ultimo = 1, celdas[0].Tamano_Crudo = 16;
  celdas[1].Min_X = 3.0f, celdas[1].Min_Y = 42.0f, celdas[1].Max_X = 4.0f, celdas[1].Max_Y = 42.0f;
  celdas[1].Primero = 2, celdas[1].Ultimo = 2, celdas[1].Tamano_Crudo = 4;
  TRedMapa red;
  red.Asigna(std::move(registros), 20, 3, std::move(celdas), 2e-5, 4e-10, 0);
  ASSERT_TRUE(red.Tiene_Datos());
  EXPECT_EQ(red.Factor_Velocidad(), 2.7777777777777777);
  EXPECT_DOUBLE_EQ(red.Tolerancia2(), 4e-10);
  Temp_Dir carpeta;
  const std::string ruta = carpeta.File("construida.bin");
  {
    TFicheroQOR g(ruta.c_str(), MODO_ESCRIBIR | MODO_BINARIO);
    DString error;
    ASSERT_TRUE(red.Graba(g, 7, error)) << error.Texto();
  }
  for (bool demanda : {false, true}) {
    TFicheroQOR g(ruta.c_str(), MODO_LEER | MODO_BINARIO);
    TRedMapa copia;
    ASSERT_TRUE(Lee(copia, g, demanda));
    EXPECT_EQ(copia.Factor_Velocidad(), 2.7777777777777777);
    EXPECT_EQ(copia.Tolerancia(), 2e-5);
    EXPECT_DOUBLE_EQ(copia.Tolerancia2(), 4e-10);
    const float esperadas[3][2] = {{2.0f, 41.0f}, {2.5f, 41.5f}, {float(3.0 + 8191.0 / 16381.0), 42.0f}};
    for (int32_t i = 0; i < 3; ++i) {
      float x, y;
      ASSERT_TRUE(copia.Coordenadas_Nodo(i, x, y));
      EXPECT_EQ(x, esperadas[i][0]) << i;
      EXPECT_EQ(y, esperadas[i][1]) << i;
      const TNodoRed* a = red.Nodo(i);
      const TNodoRed* b = copia.Nodo(i);
      ASSERT_EQ(a->Bytes(), b->Bytes());
      EXPECT_EQ(std::memcmp(a, b, size_t(a->Bytes())), 0) << i;
    }
    EXPECT_EQ(copia.Nodo(0)->Objetivo(0, 0), 1);
    EXPECT_EQ(copia.Nodo(1)->Objetivo(0, 1), -510);
    EXPECT_DOUBLE_EQ(copia.Nodo(0)->Clase_Velocidad(0) * copia.Factor_Velocidad() * 3.6, 90.0);  // km/h
  }
}

TEST(RedMapa, Solo_Los_Enlaces_Rapidos_Y_Sin_Restriccion_Son_Alternativas) {
  // Node 0's links: a road at class 3, one at class 0, one with a restriction,
  // one at class 1.
  Nodo a{2.0f, 41.0f, false,
         {Enlace{1, 7, 839, 3, 0}, Enlace{2, 7, 839, 0, 0}, Enlace{3, 7, 839, 3, 0, 0xFFFF, 1},
          Enlace{4, 7, 2224, 1, 0}}};
  Nodo b{2.01f, 41.0f, true, {}};
  Nodo c{1.99f, 41.0f, true, {}};
  Nodo d{2.0f, 40.99f, true, {}};
  Nodo e{2.0f, 41.02f, true, {}};
  const red_prueba::Red r = red_prueba::Explicita({a, b, c, d, e}, {5});
  Fichero fich(red_prueba::Seccion(r, '6', 0));
  mapa_prueba::TRedRecta red;
  ASSERT_TRUE(Lee(red, fich.f, true));
  TAlternativasRuta l;
  red.Alternativas_Nodo(0, l);
  EXPECT_EQ(l.Carreteras_En_Punto, 4);
  ASSERT_EQ(l.Num_Alternativas(), 2);
  EXPECT_EQ(l.Alternativa(0).Nodo_Extremo, 1);
  EXPECT_EQ(l.Alternativa(0).Nombre, DString("1: (0.8)   (30.0Km/h)"));
  EXPECT_EQ(l.Alternativa(1).Nodo_Extremo, 4);
  EXPECT_EQ(l.Alternativa(1).Nombre, DString("4: (2.2)   (10.0Km/h)"));
  // A node without links: an empty list that counts no roads.
  red.Alternativas_Nodo(1, l);
  EXPECT_EQ(l.Num_Alternativas(), 0);
  EXPECT_EQ(l.Carreteras_En_Punto, 0);
}

}  // namespace

namespace {

// The nodes' positions as a version-6 section stores them, from the network's
// own description.
std::vector<std::pair<float, float>> Posiciones(const red_prueba::Red& r) {
  std::vector<std::pair<float, float>> v(size_t(r.num_nodos));
  for (int32_t i = 0; i < r.num_nodos; ++i) red_prueba::Posicion_Esperada(r, '6', i, v[size_t(i)].first, v[size_t(i)].second);
  return v;
}

// The node nearest to a point within the radius; -1 without one.
int32_t Nodo_Mas_Cercano(const std::vector<std::pair<float, float>>& nodos, double px, double py, double r2) {
  int32_t mejor = -1;
  double d_mejor = r2;
  for (size_t i = 0; i < nodos.size(); ++i) {
    const double dx = double(nodos[i].first) - px, dy = double(nodos[i].second) - py;
    if (dx * dx + dy * dy < d_mejor) {
      d_mejor = dx * dx + dy * dy;
      mejor = int32_t(i);
    }
  }
  return mejor;
}

// Points around every cell's edges and corners, inside and outside, and beside
// every tenth node: where a neighbouring cell holds the nearest junction.
std::vector<TPuntoCoord> Puntos_De_Bordes(const red_prueba::Red& r) {
  std::vector<TPuntoCoord> p;
  for (const red_prueba::Caja& k : r.cajas) {
    const double xs[] = {k.min_x, (double(k.min_x) + k.max_x) / 2, k.max_x};
    const double ys[] = {k.min_y, (double(k.min_y) + k.max_y) / 2, k.max_y};
    for (double x : xs)
      for (double y : ys)
        for (double d : {-0.000137, -0.0000211, 0.0000173, 0.000191})
          for (double e : {-0.000113, 0.0000239, 0.000163}) p.emplace_back(x + d, y + e);
  }
  for (int32_t i = 0; i < r.num_nodos; i += 10) {
    const red_prueba::Nodo n = r.nodo(i);
    p.emplace_back(n.x + 0.000131, n.y + 0.0000713);
  }
  return p;
}

}  // namespace

// A map's file with two networks is read cell by cell: a point is put on the
// same junction or road as when the network is held whole, though the cell
// whose box holds the point is not the one that holds its nearest junction.
TEST(RedesMapa, Una_Red_Leida_Por_Celdas_Ajusta_Los_Puntos_Como_Entera) {
  // Runs of nodes that cut the grid's rows: neighbouring boxes overlap.
  const red_prueba::Red det = red_prueba::Rejilla(40, 30, 13);
  const red_prueba::Red pri = red_prueba::Rejilla(16, 12, 5);
  const std::string s = red_prueba::Contenedor(det, &pri, '6', 1);
  Fichero f_entera(s), f_demanda(s, "otra.bin");
  TRedesMapa entera, demanda;
  DString error;
  ASSERT_TRUE(entera.Lee(f_entera.f, false, 0, nullptr, error)) << error.Texto();
  ASSERT_TRUE(demanda.Lee(f_demanda.f, true, 0, nullptr, error)) << error.Texto();
  ASSERT_FALSE(demanda.Detallada()->Cargada_Entera());
  ASSERT_FALSE(demanda.Principal()->Cargada_Entera());
  ASSERT_TRUE(entera.Detallada()->Cargada_Entera());
  for (const auto& [nombre, r, red_e, red_d] :
       {std::tuple{"detailed", &det, entera.Detallada(), demanda.Detallada()},
        std::tuple{"main", &pri, entera.Principal(), demanda.Principal()}}) {
    const auto nodos = Posiciones(*r);  // every node of the grid has links
    // Radii of about 16 m and 42 m: within half a link (21 m and 28 m) and beyond.
    for (const double radio : {0.0002, 0.0005}) {
      const double r2 = radio * radio;
      int distintos = 0, nodos_distintos = 0, puntos = 0;
      for (const TPuntoCoord& p : Puntos_De_Bordes(*r)) {
        ++puntos;
        // The nearest junction, against the network's own description.
        int32_t nodo = -1;
        TPosicionRed ref;
        const bool hay = red_d->Busca_Referencia(p, r2, true, nodo, ref);
        const int32_t esperado = Nodo_Mas_Cercano(nodos, p.Longitud, p.Latitud, r2);
        if (hay != (esperado >= 0) || nodo != esperado) {
          if (++nodos_distintos <= 5)
            ADD_FAILURE() << nombre << " r=" << radio << " point " << p.Longitud << "," << p.Latitud
                          << ": junction " << nodo << ", nearest " << esperado;
        }
        // A point on a road: the answer of the network held whole.
        int32_t ne = -1, nd = -1;
        TPosicionRed re, rd;
        const bool he = red_e->Busca_Referencia(p, r2, false, ne, re);
        const bool hd = red_d->Busca_Referencia(p, r2, false, nd, rd);
        if (he != hd || ne != nd || re.Nodo_A != rd.Nodo_A || re.Nodo_B != rd.Nodo_B || re.Posicion != rd.Posicion ||
            re.Punto.Longitud != rd.Punto.Longitud || re.Punto.Latitud != rd.Punto.Latitud) {
          if (++distintos <= 5)
            ADD_FAILURE() << nombre << " r=" << radio << " point " << p.Longitud << "," << p.Latitud << ": whole "
                          << he << " node " << ne << " link " << re.Nodo_A << "-" << re.Nodo_B << ", by cells " << hd
                          << " node " << nd << " link " << rd.Nodo_A << "-" << rd.Nodo_B;
        }
      }
      EXPECT_EQ(nodos_distintos, 0) << nombre << " r=" << radio << " of " << puntos;
      EXPECT_EQ(distintos, 0) << nombre << " r=" << radio << " of " << puntos;
    }
  }
}

namespace {

// A road grid like the benchmarks': `lado` x `lado` junctions about 300 m
// apart, rows and columns cut into polylines of 20 steps; `cada` keeps every
// that many rows and columns (the main roads).
void Rejilla_De_Carreteras(mapa_prueba::Mapa& m, int lado, int cada) {
  m.Capa(1, 1, 80);
  const double paso_lat = 0.0027, paso_lon = 0.0027 / std::cos(41.0 * M_PI / 180);
  for (int horizontal = 0; horizontal < 2; ++horizontal)
    for (int i = 0; i < lado; i += cada)
      for (int a = 0; a + 1 < lado; a += 20) {
        auto* p = new TPolilineaCoords(nullptr);
        for (int k = a; k <= std::min(a + 20, lado - 1); ++k)
          p->Anyade_Punto(horizontal ? TPuntoCoord(2.0 + k * paso_lon, 41.0 + i * paso_lat)
                                     : TPuntoCoord(2.0 + i * paso_lon, 41.0 + k * paso_lat));
        p->Num_Capa = 1;
        p->Tipo_Polilinea = 4;
        p->Calcula_Limites();
        m.cjto.Anyade_Polilinea(p);
      }
}

// Roads straight between junctions, projected as the maps project theirs.
class TRedTramos : public TRedMapa {
 public:
  using TRedMapa::TRedMapa;
  bool Proyecta_En_Enlace(int32_t*, const TPuntoCoord& a, const TPuntoCoord& b, const TPuntoCoord& punto,
                          double* mejor2, float* posicion, TPuntoCoord* cercano) override {
    TPolilineaCoords p(nullptr);
    p.Anyade_Punto(a);
    p.Anyade_Punto(b);
    return Proyecta_En_Tramo(p, 0, 1, punto, *mejor2, *cercano, *posicion);
  }
};

int Cargas_Celdas(TRedMapa& red) {
  int n = 0;
  TCeldaNodos c;
  for (int i = 0; i < red.Num_Celdas(); ++i)
    if (red.Celda(i, c)) n += c.Cargas;
  return n;
}

int Celdas_En_Radio(TRedMapa& red, const TPuntoCoord& p, double radio) {
  int n = 0;
  TCeldaNodos c;
  for (int i = 0; i < red.Num_Celdas(); ++i)
    if (red.Celda(i, c) && c.Min_X <= p.Longitud + radio && c.Max_X >= p.Longitud - radio &&
        c.Min_Y <= p.Latitud + radio && c.Max_Y >= p.Latitud - radio)
      ++n;
  return n;
}

}  // namespace

// The grid's networks as a map writes and reads them: the detailed one read
// cell by cell visits the cells nearest first, yet puts every point where the
// same network read whole puts it (which looks at every cell within the
// radius in node order: the lowest node, then link, among equal distances; a
// road both ways is two links at the same distance), and loads far fewer of
// the cells within the radius.
TEST(RedesMapa, Una_Red_Leida_Por_Celdas_Visita_Las_Celdas_Mas_Cercanas_Primero) {
  const int lado = 90;
  std::unique_ptr<TRedMapa> det = std::make_unique<mapa_prueba::TRedRecta>(1);
  std::unique_ptr<TRedMapa> pri = std::make_unique<mapa_prueba::TRedRecta>(0);
  {
    mapa_prueba::Mapa todas, principales;
    Rejilla_De_Carreteras(todas, lado, 1);
    Rejilla_De_Carreteras(principales, lado, 10);
    ASSERT_TRUE(todas.Crea(*det, 1.0, true));
    ASSERT_TRUE(principales.Crea(*pri, 1.0, true));
  }
  ASSERT_EQ(det->Num_Nodos(), lado * lado);
  ASSERT_GE(det->Num_Celdas(), 8);
  Temp_Dir carpeta;
  const std::string ruta = carpeta.File("redes.bin");
  DString error;
  {
    TRedesMapa redes;
    redes.Pon_Redes(std::move(det), std::move(pri));
    TFicheroQOR f;
    ASSERT_TRUE(f.Abre(ruta.c_str(), MODO_ESCRIBIR | MODO_BINARIO));
    ASSERT_TRUE(redes.Graba(f, 1, error)) << error.Texto();
    f.Cierra();
  }
  TFicheroQOR fe, fd;
  TRedesMapa entera, demanda;
  entera.Pon_Redes(std::make_unique<TRedTramos>(1), std::make_unique<TRedTramos>(0));
  demanda.Pon_Redes(std::make_unique<TRedTramos>(1), std::make_unique<TRedTramos>(0));
  ASSERT_TRUE(fe.Abre(ruta.c_str(), MODO_LEER | MODO_BINARIO));
  ASSERT_TRUE(fd.Abre(ruta.c_str(), MODO_LEER | MODO_BINARIO));
  ASSERT_TRUE(entera.Lee(fe, false, 0, nullptr, error)) << error.Texto();
  ASSERT_TRUE(demanda.Lee(fd, true, 0, nullptr, error)) << error.Texto();
  TRedMapa& red_e = *entera.Detallada();
  TRedMapa& red_d = *demanda.Detallada();
  ASSERT_TRUE(red_e.Cargada_Entera());
  ASSERT_FALSE(red_d.Cargada_Entera());
  const int celdas = red_d.Num_Celdas();
  std::vector<std::pair<float, float>> nodos(size_t(red_e.Num_Nodos()));
  for (int32_t i = 0; i < red_e.Num_Nodos(); ++i) ASSERT_TRUE(red_e.Coordenadas_Nodo(i, nodos[size_t(i)].first, nodos[size_t(i)].second));

  // Points over the grid and a little beyond it; some on a junction or
  // halfway between two (equal distances).
  std::mt19937 g(2024);
  std::uniform_real_distribution<double> ux(2.0 - 0.007, 2.0 + (lado + 2) * 0.0036), uy(41.0 - 0.006, 41.0 + (lado + 2) * 0.0027);
  std::vector<TPuntoCoord> puntos;
  for (int i = 0; i < 700; ++i) puntos.emplace_back(ux(g), uy(g));
  for (int32_t i = 0; i + 1 < red_e.Num_Nodos(); i += 97) {
    puntos.emplace_back(nodos[size_t(i)].first, nodos[size_t(i)].second);
    puntos.emplace_back((double(nodos[size_t(i)].first) + nodos[size_t(i + 1)].first) / 2,
                        (double(nodos[size_t(i)].second) + nodos[size_t(i + 1)].second) / 2 + 0.0004);
  }
  // Within a radius beyond every link's reach (9e-6 degrees a metre) the
  // network read whole looks at the same cells as one read by cells; below
  // it, at more (only the junction is compared there).
  float largo = 0;
  for (int32_t i = 0; i < red_e.Num_Nodos(); ++i)
    for (int k = 0; k < red_e.Nodo(i)->Num_Enlaces(); ++k) largo = std::max(largo, red_e.Nodo(i)->Longitud(k));
  const double alcance = largo * 9e-6;
  ASSERT_GT(alcance, 0.002);
  // The map's routing entry's radius (30 km, the whole grid), twice the
  // longest link, and a snap's.
  for (const double radio : {0.2686, 2 * alcance, 0.001}) {
    const double r2 = radio * radio;
    int nodos_distintos = 0, distintos = 0, en_enlace = 0;
    int64_t en_radio = 0, cargas_nodo = 0, cargas_enlace = 0;
    for (int pasada = 0; pasada < 2; ++pasada)
      for (const TPuntoCoord& p : puntos) {
        // The nearest junction, against the positions of the network read whole.
        red_d.Descarga_Celdas();
        int antes = Cargas_Celdas(red_d);
        int32_t nodo = -1;
        TPosicionRed ref;
        const bool hay = red_d.Busca_Referencia(p, r2, true, nodo, ref);
        if (pasada == 0) cargas_nodo += Cargas_Celdas(red_d) - antes;
        const int32_t esperado = Nodo_Mas_Cercano(nodos, p.Longitud, p.Latitud, r2);
        // Without a junction within the radius a road may still be found.
        if (nodo != esperado || (esperado >= 0 && !hay))
          if (++nodos_distintos <= 5)
            ADD_FAILURE() << "r=" << radio << " point " << p.Longitud << "," << p.Latitud << ": junction " << nodo
                          << ", nearest " << esperado;
        // A point on a road: the answer of the network read whole.
        red_d.Descarga_Celdas();
        antes = Cargas_Celdas(red_d);
        int32_t ne = -1, nd = -1;
        TPosicionRed re, rd;
        const bool he = red_e.Busca_Referencia(p, r2, false, ne, re);
        const bool hd = red_d.Busca_Referencia(p, r2, false, nd, rd);
        if (pasada == 1) {
          cargas_enlace += Cargas_Celdas(red_d) - antes;
          en_radio += Celdas_En_Radio(red_d, p, radio * 1.0001);
          en_enlace += he && ne < 0;
        }
        if (radio < alcance) continue;
        if (he != hd || ne != nd || re.Nodo_A != rd.Nodo_A || re.Nodo_B != rd.Nodo_B || re.Posicion != rd.Posicion ||
            re.Id_Carretera != rd.Id_Carretera || re.Punto.Longitud != rd.Punto.Longitud ||
            re.Punto.Latitud != rd.Punto.Latitud)
          if (++distintos <= 5)
            ADD_FAILURE() << "r=" << radio << " point " << p.Longitud << "," << p.Latitud << ": whole " << he
                          << " node " << ne << " link " << re.Nodo_A << "-" << re.Nodo_B << ", by cells " << hd
                          << " node " << nd << " link " << rd.Nodo_A << "-" << rd.Nodo_B;
      }
    const int n = int(puntos.size());
    EXPECT_EQ(nodos_distintos, 0) << "r=" << radio << " of " << 2 * n;
    EXPECT_EQ(distintos, 0) << "r=" << radio << " of " << 2 * n;
    if (radio > alcance) EXPECT_GT(en_enlace, n / 2) << "r=" << radio;
    if (radio > 0.1) {
      // Every cell lies within the radius: the old look loaded them all,
      // twice over (junctions, then links) when they do not fit the cache.
      EXPECT_EQ(en_radio, int64_t(celdas) * n);
      // The junction: its cell and the few whose boxes are nearer.
      EXPECT_LT(cargas_nodo, en_radio / 4) << celdas << " cells";
      // The road, once each cell's longest link is known: the cells whose
      // boxes a link can cross to the point.
      EXPECT_LT(cargas_enlace, en_radio / 4) << celdas << " cells";
    }
    std::printf("r=%g: %d cells; cells loaded a point: %.2f for the junction, %.2f for the road (known cells), "
                "%.2f within the radius\n",
                radio, celdas, double(cargas_nodo) / n, double(cargas_enlace) / n, double(en_radio) / n);
  }
}
