/*
 * Turns a plain description of a map into the bytes of a zone-map file, built in memory and
 * returned as a string. Fichero writes the fields in file order, and the version number in Zona
 * decides which of them exist. Layers go through Capas, and polygons and labels through Poligonos,
 * Registro and Coord. Tres_Capas supplies a ready description that a caller can alter first.
 */
#pragma once
// ZNA files written field by field from the layout table, for the zone-map
// tests, the start-up check's generator and the benchmark.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "Capas_polilineas.h"
#include "Cjto_polilineas.h"
#include "Fichero_qor_datos.h"
#include "Red_mapa.h"
#include "Zip_qor.h"
#include "Zona_mapa.h"

namespace zona_prueba {

struct Punto {
  double x, y, z;
};

struct Pol {
  int8_t tipo = 4;
  int32_t capa = 1;
  std::string nombre;
  uint32_t linea = 0x000000, relleno = 0xFFFFFF;
  std::vector<Punto> puntos;
};

struct Capa {
  int32_t id;
  uint32_t linea, relleno;
  double zoom_superior;  // metres per pixel above which it hides; 0 none
};

// Fields newer than the chosen version are left out when writing: version 12 stores capas but not
// bloque, which needs 13.
struct Zona {
  int32_t version = zona::Version;
  std::string datum = "WGS 84";
  int32_t modo = 1;
  int32_t proyeccion = 1;
  double escala_inversa = 0;
  std::string cabecera;  // stored as it stands (the cipher keeps nothing)
  uint32_t memoria = 0;
  std::vector<Capa> capas;
  bool dos_pasadas = false;
  std::string bloque = "carried";
  bool flag_3d = false;
  char marca = zona::Marca_Comprimida;
  std::vector<Pol> pols;
  std::vector<std::pair<Punto, std::string>> labels;
  // Written instead of the true length words (0: the true ones).
  int32_t palabra_comprimida = 0, palabra_descomprimida = 0;
  // Older writers ended the file after the polygons.
  bool sin_redes = false;
};

// Files of version 1 hold UTM points (mode 0).
inline void Coord(TFicheroQOR& f, const Punto& p) {
  // The choice rests on the version set in the file object, so Pon_Version must come before the
  // first point.
  if (f.Version() <= 1) {
    TPuntoCoord(p.x, p.y, p.z).Graba_Binario(f, false);
    return;
  }
  f.Graba_Real(p.x);
  f.Graba_Real(p.y);
  f.Graba_Real(p.z);
}

// A polyline record of record version r, mode 1.
inline void Registro(TFicheroQOR& f, const Pol& p, int r) {
  // The version tests add up. With r = 16 the record gets the colours, layer, name, the -1 and
  // both -9999 values, but not the short that starts at 18.
  if (r < 23) {
    f.Graba_Sin_Signo(p.linea);
    f.Graba_Sin_Signo(p.relleno);
    f.Graba_Entero(0);
    if (r > 10) {
      f.Graba_Entero(1);
      f.Graba_Entero(p.capa);
      f.Graba_Real(0);
      f.Graba_Texto(p.nombre.c_str());
    }
    if (r > 14) {
      f.Graba_Real(-1);
      f.Graba_Bool(false);
    }
    if (r > 15) {
      f.Graba_Real(-9999);
      f.Graba_Float(-9999);
    }
    if (r > 17) f.Graba_Corto(0);
  } else {
    f.Graba_Char(1);  // own line attributes, no font
    f.Graba_Entero(p.capa);
    f.Graba_Texto(p.nombre.c_str());
    f.Graba_Bool(false);
    f.Graba_Char(char(255));
    f.Graba_Sin_Signo(p.linea);
    f.Graba_Sin_Signo(p.relleno);
    f.Graba_Char(0);
    f.Graba_Char(2);
    f.Graba_Float(0);
    f.Graba_Float(-1);
    f.Graba_Float(-9999);
    f.Graba_Float(-9999);
    f.Graba_Char(0);
  }
  // These tests apply to both layouts above: 20 alone has a real, 21 has one char in its place,
  // and 22 onwards has two.
  if (r == 20) f.Graba_Real(0);
  if (r > 20) f.Graba_Char(0);
  if (r > 21) f.Graba_Char(0);
  f.Graba_Entero(p.tipo);
  f.Graba_Entero(int32_t(p.puntos.size()));
  for (const Punto& q : p.puntos) Coord(f, q);
}

// The outline is an empty polyline in record version 1 whatever the file's version, while the
// map's own polylines use the file's version.
inline void Poligonos(TFicheroQOR& f, const Zona& z) {
  const int32_t v = z.version;
  const Pol contorno;
  if (v > 4) Registro(f, contorno, 1);
  f.Graba_Entero(int32_t(z.pols.size()));
  if (v > 9) f.Graba_Entero(0);
  for (const Pol& p : z.pols) Registro(f, p, v);
  if (v > 7) {
    f.Graba_Entero(int32_t(z.labels.size()));
    for (const auto& [p, texto] : z.labels) {
      Coord(f, p);
      f.Graba_Texto(texto.c_str());
    }
  }
}

// The string is built with the explicit length, so zero bytes inside the data survive. The
// extracted buffer belongs to the caller and is released with free.
inline std::string Extrae(TFicheroQORdatos& f) {
  int32_t n = 0;
  char* d = f.Extrae_Datos(n);
  std::string s(d, size_t(n));
  std::free(d);
  return s;
}

inline void Capas(TFicheroQOR& f, const std::vector<Capa>& capas) {
  TCapasPolilineas c(nullptr);
  for (const Capa& k : capas) c.Anyade_Capa(k.id, true, k.zoom_superior, &k.linea, &k.relleno, 1.0);
  c.Graba_Capas_Binario(f);
}

inline std::string Fichero(const Zona& z) {
  const int32_t v = z.version;
  TFicheroQORdatos f(MODO_ESCRIBIR | MODO_BINARIO, 100000);
  f.Pon_Version(v);
  f.Graba_Entero(v);
  f.Graba_Texto(z.datum.c_str());
  if (v > 1) {
    f.Graba_Entero(z.modo);
    // The box starts inside out, so the first point sets both corners; with no points it is
    // written that way. Tres_Capas with its defaults gives x 2.0 to 2.03 and y 41.0 to 41.03.
    Punto a{1e9, 1e9, 1e9}, b{-1e9, -1e9, -1e9};
    auto amplia = [&](const Punto& p) {
      a = {std::min(a.x, p.x), std::min(a.y, p.y), std::min(a.z, p.z)};
      b = {std::max(b.x, p.x), std::max(b.y, p.y), std::max(b.z, p.z)};
    };
    for (const Pol& p : z.pols)
      for (const Punto& q : p.puntos) amplia(q);
    for (const auto& l : z.labels) amplia(l.first);
    Coord(f, a);
    Coord(f, b);
    f.Graba_Entero(z.proyeccion);
    f.Graba_Real(z.escala_inversa);
  }
  if (v > 2) {
    f.Graba_Bool(false);
    f.Graba_Texto(z.cabecera.c_str());
  }
  if (v > 5) Registro(f, Pol{}, 1);
  if (v > 8) f.Graba_Sin_Signo(z.memoria);
  if (v > 11) Capas(f, z.capas);
  if (v > 22) {
    TCjtoPolilineasCoords vacio(nullptr);
    vacio.Capas_Categoria.Graba_Capas_Binario(f);
  }
  if (v > 23) f.Graba_Char(z.dos_pasadas ? 1 : 0);
  if (v > 12) {
    f.Graba_Bool(true);
    f.Graba_Entero(int32_t(z.bloque.size()));
    f.Graba_Bloque(z.bloque.data(), int64_t(z.bloque.size()));
  }
  if (v > 16) {
    f.Graba_Sin_Signo(zona::Marca);
    f.Graba_Char('-');
  }
  if (v > 18) f.Graba_Bool(z.flag_3d);
  if (v >= 4) f.Graba_Char(z.marca);
  // The compressed form packs a second copy of the header text ahead of the polygons. With another
  // mark, or before version 4, the polygons follow directly and without that copy.
  if (v >= 4 && z.marca == zona::Marca_Comprimida) {
    TFicheroQORdatos m(MODO_ESCRIBIR | MODO_BINARIO, 100000);
    // The inner file needs the version too, as Coord reads it from the file it writes to.
    m.Pon_Version(v);
    m.Graba_Texto(z.cabecera.c_str());
    Poligonos(m, z);
    const std::string plano = Extrae(m);
    int n = 0;
    uint8_t* c = Comprime_Memoria(1, plano.data(), int(plano.size()), n);
    // Lengths are stored as 6824 - 2 * n: 1000 bytes give 4824, and above 3412 bytes the word
    // turns negative. An override of 0 means the true length, so a zero word can't be forced.
    f.Graba_Entero(z.palabra_comprimida ? z.palabra_comprimida : 6824 - 2 * n);
    f.Graba_Entero(z.palabra_descomprimida ? z.palabra_descomprimida : 6824 - 2 * int32_t(plano.size()));
    f.Graba_Bloque(c, n);
    delete[] c;
  } else {
    Poligonos(f, z);
  }
  if (v > 6 && !z.sin_redes) {
    TRedesMapa vacias;
    DString error;
    vacias.Graba(f, 1, error);
  }
  // Dropping the networks drops this closing char as well, so the file really ends at the
  // polygons.
  if (v > 24 && !z.sin_redes) f.Graba_Char(0);
  return Extrae(f);
}

// Three coloured layers: red areas, blue roads, and green paths hidden
// above 5 metres per pixel.
inline Zona Tres_Capas(double x0 = 2.0, double y0 = 41.0) {
  Zona z;
  // Colours keep red in the low byte, so 0x0000FF is red and 0xFF0000 blue. The ids must match the
  // capa of the polylines below.
  z.capas = {{1, 0x0000FF, 0x0000FF, 0}, {2, 0xFF0000, 0xFF0000, 0}, {3, 0x00C000, 0x00C000, 5}};
  Pol area;
  area.tipo = 3;
  area.capa = 1;
  area.nombre = "Park";
  // The first corner is repeated at the end to close the area.
  area.puntos = {{x0, y0, 0}, {x0 + 0.02, y0, 0}, {x0 + 0.02, y0 + 0.02, 0}, {x0, y0 + 0.02, 0}, {x0, y0, 0}};
  Pol carretera;
  carretera.tipo = 4;
  carretera.capa = 2;
  carretera.nombre = "N-II";
  carretera.puntos = {{x0 + 0.03, y0, 0}, {x0 + 0.03, y0 + 0.01, 0}, {x0 + 0.03, y0 + 0.03, 0}};
  Pol senda;
  senda.tipo = 4;
  senda.capa = 3;
  senda.nombre = "Path";
  senda.puntos = {{x0 + 0.005, y0 + 0.025, 0}, {x0 + 0.025, y0 + 0.025, 0}};
  z.pols = {area, carretera, senda};
  return z;
}

}  // namespace zona_prueba
