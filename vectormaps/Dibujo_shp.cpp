/*
 * Builds a shapefile's geometry and index wholly in memory, then writes them and the attribute
 * table one after another. Graba_Dibujo_SHP first gathers the polylines that exist and have
 * points; that one list sets the order of the records, the index and the table, so table row r
 * belongs to record r + 1. The file headers are made last, because they need the final sizes and
 * the box around the whole drawing. Cancelling is looked at while the records are built, before a
 * file is opened.
 */
#include "Dibujo_shp.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Fichero_idioma.h"
#include "Fichero_qor.h"
#include "Guardado_seguro.h"
#include "Idioma_gps.h"
#include "Monitor_proc.h"
#include "Nom_fitx.h"
#include "Parser_dbf.h"
#include "Xml_qor.h"

namespace {

constexpr int32_t kTipo_Arco = 3;
constexpr int32_t kTipo_Poligono = 5;

// Appends the most significant byte first: 9994 (0x270A) becomes 00 00 27 0A. A shapefile mixes
// byte orders: record numbers, offsets and lengths are big-endian, shape types, counts and
// coordinates little-endian.
void Big(std::string& s, int32_t v) {
  const uint32_t u = uint32_t(v);
  const char b[4] = {char(u >> 24), char(u >> 16), char(u >> 8), char(u)};
  s.append(b, 4);
}
// Copies the value's bytes as they lie in memory, so the result is little-endian only on a
// little-endian machine.
template <class T>
void Little(std::string& s, T v) {
  s.append(reinterpret_cast<const char*>(&v), sizeof v);
}

struct Caja {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  // Without this flag the initial zeros would count as a point and stretch the box to the origin.
  bool vacia = true;
  void Anyade(double x, double y) {
    if (vacia) {
      x0 = x1 = x;
      y0 = y1 = y;
      vacia = false;
      return;
    }
    x0 = std::min(x0, x);
    x1 = std::max(x1, x);
    y0 = std::min(y0, y);
    y1 = std::max(y1, y);
  }
};

// Gives the 100-byte header shared by SHP and SHX: 24 + 4 + 4 + 4 + 64. The parameter counts the
// whole file with this header, and is stored in 16-bit words, so a file without records says 50.
std::string Cabecera(int32_t tipo, int64_t bytes, const Caja& c) {
  std::string s;
  Big(s, 9994);
  for (int i = 0; i < 5; ++i) Big(s, 0);
  Big(s, int32_t(bytes / 2));
  Little<int32_t>(s, 1000);
  Little<int32_t>(s, tipo);
  for (double v : {c.x0, c.y0, c.x1, c.y1, 0.0, 0.0, 0.0, 0.0}) Little<double>(s, v);
  return s;
}

bool Escribe(const TStringNomFitx& nombre, const std::string& bytes, DString& error) {
  TFicheroQOR f;
  if (!f.Abre(nombre.Texto(), MODO_ESCRIBIR | MODO_BINARIO | MODO_SEGURO)) {
    error = Texto_Fallo_Grabar(f, nombre.Texto(), Idioma_DorodEDE.Texto(51));
    return false;
  }
  const bool ok = bytes.empty() || f.Graba_Bloque(bytes.data(), int64_t(bytes.size()));
  if (!ok) f.Marca_Error_Escritura();
  // Cierra stands first in the test so that the file is closed even when the block could not be
  // written.
  if (!f.Cierra() || !ok) {
    error = Texto_Fallo_Grabar(f, nombre.Texto(), Idioma_DorodEDE.Texto(51));
    return false;
  }
  return true;
}

}  // namespace

bool Graba_Dibujo_SHP(const char* fichero, const TDibujoVectorial& dibujo, DString& error, TMonitorProc* monitor) {
  const int n = dibujo.Polilineas.Num_Elems();
  std::vector<const TPolilinea9*> pols;
  // A shapefile holds one shape type, so a single open line, or an area of fewer than three
  // points, turns the whole output into arcs.
  bool solo_areas = true;
  for (int i = 0; i < n; ++i) {
    if (!dibujo.Polilineas.Existe(i)) continue;
    const TPolilinea9& p = dibujo.Polilineas.Elem_Const(i);
    if (p.Num_Puntos() == 0) continue;
    pols.push_back(&p);
    if (p.Forma() != FORMA_AREA || p.Num_Puntos() < 3) solo_areas = false;
  }
  const int32_t tipo = solo_areas && !pols.empty() ? kTipo_Poligono : kTipo_Arco;
  if (monitor) monitor->Inicia(int32_t(pols.size()));
  std::string shp, shx;
  Caja total;
  for (size_t r = 0; r < pols.size(); ++r) {
    const TPolilinea9& p = *pols[r];
    // Works on a copy, since closing or doubling points must not alter the drawing.
    std::vector<vector3D> v = p.Puntos;
    // Rings close, and a line needs two points.
    if (p.Forma() == FORMA_AREA && v.size() > 2 && (v.front().x != v.back().x || v.front().y != v.back().y))
      v.push_back(v.front());
    if (v.size() == 1) v.push_back(v.front());
    Caja c;
    for (const vector3D& q : v) {
      c.Anyade(q.x, q.y);
      total.Anyade(q.x, q.y);
    }
    std::string contenido;
    Little<int32_t>(contenido, tipo);
    for (double x : {c.x0, c.y0, c.x1, c.y1}) Little<double>(contenido, x);
    // One part per record, and its points start at index 0.
    Little<int32_t>(contenido, 1);
    Little<int32_t>(contenido, int32_t(v.size()));
    Little<int32_t>(contenido, 0);
    for (const vector3D& q : v) {
      Little<double>(contenido, q.x);
      Little<double>(contenido, q.y);
    }
    // The offset is taken before the record is appended, and counts the 100-byte header: the first
    // record is at word 50. The length leaves out the record's own 8-byte header: five points give
    // 4 + 32 + 12 + 80 = 128 bytes, stored as 64.
    Big(shx, int32_t((100 + shp.size()) / 2));
    Big(shx, int32_t(contenido.size() / 2));
    Big(shp, int32_t(r + 1));
    Big(shp, int32_t(contenido.size() / 2));
    shp += contenido;
    if (monitor) {
      monitor->Avanza();
      if (monitor->Cancelado()) return false;
    }
  }
  TStringNomFitx nombre(fichero ? fichero : "");
  TStringNomFitx indice(nombre), tabla(nombre);
  indice.Cambia_Extension("shx");
  tabla.Cambia_Extension("dbf");
  if (!Escribe(nombre, Cabecera(tipo, 100 + int64_t(shp.size()), total) + shp, error) ||
      !Escribe(indice, Cabecera(tipo, 100 + int64_t(shx.size()), total) + shx, error))
    return false;
  TParserDBF dbf;
  TCampoDBF nombre_campo, capa;
  nombre_campo.Nombre_Columna = "NAME";
  nombre_campo.Tipo = 'C';
  nombre_campo.Longitud = 80;
  capa.Nombre_Columna = "LAYER";
  capa.Tipo = 'N';
  capa.Longitud = 10;
  // The order of insertion gives the column numbers used by Graba_Dato below: 0 for the name, 1
  // for the layer.
  dbf.Campos.Nuevo_Elem() = nombre_campo;
  dbf.Campos.Nuevo_Elem() = capa;
  if (!dbf.Crea(tabla.Texto(), error)) return false;
  bool ok = dbf.Pon_Num_Registros(int32_t(pols.size()));
  for (size_t r = 0; ok && r < pols.size(); ++r) {
    // The table is Windows-1252.
    DString texto = pols[r]->Nombre;
    De_UTF8(texto);
    ok = dbf.Graba_Dato(int32_t(r), 0, texto.Texto()) &&
         dbf.Graba_Dato(int32_t(r), 1, std::to_string(pols[r]->Capa).c_str());
  }
  if (!dbf.Cierra() || !ok) {
    // The general text is used only when no call has left a more exact one.
    if (error.Es_Vacia()) error = Formatea_Idioma(Idioma_DorodEDE.Texto(51), tabla.Texto());
    return false;
  }
  return true;
}

void Registra_Dibujo_SHP() {
  if (Hay_Escritor_Dibujo("x.shp")) return;
  // The projection is ignored: coordinates go out just as the drawing holds them.
  Registra_Escritor_Dibujo("shp", [](const char* f, const TDibujoVectorial& d, const TProyeccion&, DString& e, int,
                                     TMonitorProc* m) { return Graba_Dibujo_SHP(f, d, e, m); });
}
