// The shapes of an ESRI shapefile (.shp): points, multipoints, polylines and
// polygons, with or without Z and M values.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Fichero_qor.h"
#include "Mapa_vectorial.h"
#include "Monitor_proc.h"

namespace {

constexpr int32_t Codigo_Fichero = 9994;
constexpr size_t Tam_Cabecera = 100;

// A view over the bytes of the whole file; it owns nothing, so datos must outlive it. Only Hay
// checks a range: Be32, Le32 and Le64 rely on the caller having done so.
struct TLector {
  const uint8_t* p;
  size_t n;
  // Compares with n - pos, after pos <= n, so that a huge length cannot wrap round in a sum.
  bool Hay(size_t pos, size_t bytes) const { return pos <= n && bytes <= n - pos; }
  int32_t Be32(size_t pos) const {
    return int32_t(uint32_t(p[pos]) << 24 | uint32_t(p[pos + 1]) << 16 | uint32_t(p[pos + 2]) << 8 | p[pos + 3]);
  }
  int32_t Le32(size_t pos) const {
    return int32_t(uint32_t(p[pos]) | uint32_t(p[pos + 1]) << 8 | uint32_t(p[pos + 2]) << 16 | uint32_t(p[pos + 3]) << 24);
  }
  double Le64(size_t pos) const {
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = v << 8 | p[pos + size_t(i)];
    double d;
    std::memcpy(&d, &v, 8);
    return d;
  }
};

bool Tiene_Z(int tipo) { return tipo == 11 || tipo == 13 || tipo == 15 || tipo == 18; }

// One record's content (from its shape type on) into a polyline; false when
// the content does not hold what its counts say.
bool Lee_Forma(const TLector& l, size_t pos, size_t largo, TPolilineaCoords& p) {
  // The shape type alone takes 4 bytes. The cases then check their fixed part before reading the
  // counts in it.
  if (largo < 4) return false;
  const int tipo = l.Le32(pos);
  const bool z = Tiene_Z(tipo);
  switch (tipo) {
    case 1: case 11: case 21: {
      // The type and two doubles make 4 + 16 = 20 bytes; a type with Z needs 8 more, 28.
      if (largo < 20 + (z ? 8u : 0u)) return false;
      p.Tipo_Polilinea = POLIL_PUNTO;
      p.Anyade_Punto(TPuntoCoord(l.Le64(pos + 4), l.Le64(pos + 12), z ? float(l.Le64(pos + 20)) : 0.0f));
      return true;
    }
    case 8: case 18: case 28: {
      if (largo < 40) return false;
      const int32_t num = l.Le32(pos + 36);
      // Multiplied in 64 bits so a large count cannot overflow: 3 points need 40 + 48 = 88 bytes.
      if (num < 0 || uint64_t(num) * 16 > largo - 40) return false;
      const size_t xy = pos + 40;
      // The Z values follow the x,y pairs and a 16-byte range of Z. If the content ends before
      // them, the points are kept with height 0.
      const size_t zs = xy + size_t(num) * 16 + 16;
      const bool con_z = z && zs + size_t(num) * 8 <= pos + largo;
      p.Tipo_Polilinea = POLIL_PUNTO;
      for (int32_t i = 0; i < num; ++i)
        p.Anyade_Punto(TPuntoCoord(l.Le64(xy + size_t(i) * 16), l.Le64(xy + size_t(i) * 16 + 8),
                                   con_z ? float(l.Le64(zs + size_t(i) * 8)) : 0.0f));
      return true;
    }
    case 3: case 5: case 13: case 15: case 23: case 25: {
      if (largo < 44) return false;
      const int32_t partes = l.Le32(pos + 36), num = l.Le32(pos + 40);
      if (partes < 0 || num < 0) return false;
      // For 2 parts and 10 points: 44 + 8 + 160 = 212 bytes.
      const uint64_t necesarios = 44 + uint64_t(partes) * 4 + uint64_t(num) * 16;
      if (necesarios > largo) return false;
      const size_t xy = pos + 44 + size_t(partes) * 4;
      const size_t zs = xy + size_t(num) * 16 + 16;
      const bool con_z = z && zs + size_t(num) * 8 <= pos + largo;
      p.Tipo_Polilinea = (tipo == 5 || tipo == 15 || tipo == 25) ? POLIL_AREA : POLIL_PK;
      p.Puntos.Reserva(num, true);
      for (int32_t i = 0; i < num; ++i)
        p.Anyade_Punto(TPuntoCoord(l.Le64(xy + size_t(i) * 16), l.Le64(xy + size_t(i) * 16 + 8),
                                   con_z ? float(l.Le64(zs + size_t(i) * 8)) : 0.0f));
      // The file gives the index where each part starts, while Partes holds the points per part.
      // With 10 points and starts 0, 4 and 7 the counts are 4, 3 and 3, the total closing the last
      // part. Starts that go back or pass num refuse the shape. A single part leaves Partes null.
      if (partes > 1) {
        auto cuentas = std::make_unique<std::vector<int>>();
        int anterior = 0;
        for (int32_t k = 1; k <= partes; ++k) {
          const int inicio = k < partes ? l.Le32(pos + 44 + size_t(k) * 4) : num;
          if (inicio < anterior || inicio > num) return false;
          cuentas->push_back(inicio - anterior);
          anterior = inicio;
        }
        p.Partes = std::move(cuentas);
      }
      return true;
    }
    default: return false;
  }
}

}  // namespace

bool mapa_vectorial::Lee_Shapefile(const char* nombre, TCjtoPolilineasCoords& destino, std::vector<int>* registros,
                                   DString& error, TMonitorProc* monitor) {
  TFicheroQOR f;
  DString bytes;
  if (!f.Abre(nombre, MODO_LEER | MODO_BINARIO)) {
    error = "Error opening ";
    error.Anade_Texto(nombre);
    return false;
  }
  std::string datos;
  {
    const int64_t tam = f.Tamano64();
    if (tam < int64_t(Tam_Cabecera)) {
      error = "Not a shapefile: ";
      error.Anade_Texto(nombre);
      return false;
    }
    datos.resize(size_t(tam));
    if (!f.Lee_Bytes(datos.data(), tam)) {
      error = "Error reading ";
      error.Anade_Texto(nombre);
      return false;
    }
  }
  const TLector l{reinterpret_cast<const uint8_t*>(datos.data()), datos.size()};
  if (l.Be32(0) != Codigo_Fichero) {
    error = "Not a shapefile: ";
    error.Anade_Texto(nombre);
    return false;
  }
  if (monitor) monitor->Inicia(int32_t(std::min<size_t>(datos.size() / 1024, INT32_MAX)));
  size_t pos = Tam_Cabecera;
  size_t avisado = 0;
  int registro = 0;
  // A record has an 8-byte header with its length at byte 4, in 16-bit words. A point of 20 bytes
  // says 10, so the next record starts 28 bytes on. An incomplete record ends the loop, and what
  // was read before it is kept.
  while (l.Hay(pos, 8)) {
    const int64_t palabras = l.Be32(pos + 4);
    if (palabras < 0 || !l.Hay(pos + 8, size_t(palabras) * 2)) break;
    const size_t largo = size_t(palabras) * 2;
    auto p = std::make_unique<TPolilineaCoords>(&destino);
    if (Lee_Forma(l, pos + 8, largo, *p) && p->Num_Puntos() > 0) {
      p->Calcula_Limites();
      destino.Anyade_Polilinea(p.release());
      if (registros) registros->push_back(registro);
    }
    // Counted for skipped shapes too, so registros gives the place in the file: with the second of
    // three skipped it receives 0 and 2.
    ++registro;
    pos += 8 + largo;
    // Progress goes in whole KB, the unit given to Inicia.
    if (monitor && pos / 1024 > avisado) {
      monitor->Avanza(int32_t(pos / 1024 - avisado));
      avisado = pos / 1024;
      if (monitor->Cancelado()) {
        error = "STOP";
        return false;
      }
    }
  }
  return true;
}
