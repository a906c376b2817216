/*
 * Reads, writes and draws one block of vector data: packed points, polyline records, names and
 * labels. Reading takes the block from the file, decrypts and inflates it if needed, and parses it
 * in Lee_Datos; Valida_Y_Enlaza then checks the point ranges, computes the boxes and links the
 * layers, which drawing and searching rely on. Writing goes the opposite way from the same arrays,
 * with names taken from Texto_Nombres, while reading fills Pool_Nombres. Drawing runs in passes,
 * and cuts lines into runs that touch the view.
 */
#include "Dib_vect.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "Capas_polilineas.h"
#include "Config_gps.h"
#include "Crypt_qor.h"
#include "Fichero_qor.h"
#include "Fichero_qor_datos.h"
#include "Idc_vector.h"
#include "Logfont.h"

namespace dib_vect {

int32_t Tamanyo_De_Palabra(int32_t w) {
  // In 64 bits: a damaged word near INT32_MIN must not overflow.
  if (w > Base_Tamanyo) return -1;
  // Undoes the stored form, the base minus twice the size: a word 200 below the base means 100
  // bytes.
  return int32_t((int64_t(Base_Tamanyo) - w) / 2);
}

int Empaqueta(double v, double minimo, double maximo) {
  const double span = maximo - minimo;
  double m = 0;
  // Places the value on a scale of 4091 steps across the range; a span of 4091 units has steps of
  // one unit. A range of almost no width skips the division, and the lower clamp takes over.
  if (std::fabs(span * 4091.0) >= 0.00001) m = Empaquetado_Min + (v - minimo) * 4091.0 / span;
  // The half makes the final truncation round to nearest.
  double q = m + 0.5;
  if (q < Empaquetado_Min) q = 2.1;
  if (q > Empaquetado_Max) q = Empaquetado_Max;
  return int(q);
}

double Desempaqueta(int q, double minimo, double maximo) {
  const double span = 4091.0;
  if (std::fabs((maximo - minimo) * span) < 0.00001) return 0;
  // The inverse of Empaqueta: a value inside the range comes back within half a step, so within 1
  // unit for a span of 8182.
  return minimo + (q - Empaquetado_Min) * (maximo - minimo) / span;
}

}  // namespace dib_vect

using namespace dib_vect;

// ---------------------------------------------------------------------------
void TPolilineaFast::Prepara() {
  Primer_Punto = -1;
  // Ones in the upper ten of the 24 bits, zeros in the lower fourteen.
  Pon_Valor24(0x3FFu << 14);
  Pon_Tipo(1);
  Pon_Id(-1);
  Extra &= uint8_t(~3u);
}

void TPolilineaFast::A_Registro(uint8_t r[7]) const {
  // Bytes are stored lowest first, whatever the machine's own order. The first point is not part
  // of the record: the reader adds up the counts, so records must follow the order of their
  // points.
  r[0] = uint8_t(Palabra);
  r[1] = uint8_t(Palabra >> 8);
  r[2] = uint8_t(Palabra >> 16);
  r[3] = uint8_t(Palabra >> 24);
  r[4] = Capa_Puntos[0];
  r[5] = Capa_Puntos[1];
  r[6] = Capa_Puntos[2];
}

void TPolilineaFast::De_Registro(const uint8_t r[7]) {
  Palabra = uint32_t(r[0]) | (uint32_t(r[1]) << 8) | (uint32_t(r[2]) << 16) | (uint32_t(r[3]) << 24);
  Capa_Puntos[0] = r[4];
  Capa_Puntos[1] = r[5];
  Capa_Puntos[2] = r[6];
}

// ---------------------------------------------------------------------------
void TDibVect::Libera() {
  Puntos.clear();
  Puntos.shrink_to_fit();
  Polilineas.clear();
  Texto_Nombres.clear();
  Pool_Nombres.clear();
  Labels.clear();
}

namespace {

// Bytes of one polyline record by format version. Lee_Datos refuses versions outside 1 to 9, and
// 3, before asking.
int Tamanyo_Registro(int v) {
  switch (v) {
    case 1: return 22;
    case 2: return 31;
    case 4: return 33;
    case 5: return 34;
    case 6:
    case 7: return 35;
    case 8: return 16;
    case 9: return 7;
    default: return 22;
  }
}

uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t U32(const uint8_t* p) { return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24); }

// Bytes left to read, so that no count of a block asks for more than it holds.
int64_t Restante(TFicheroQOR& f) { return f.Tamano64() - f.Posicion64(); }

bool Lee_Cuenta(TFicheroQOR& f, int64_t bytes_cada, int32_t& n) {
  n = f.Lee_Entero();
  // Checked in 64 bits before anything is allocated: a count of 1000 at 3 bytes each needs 3000
  // bytes left in the file.
  return n >= 0 && int64_t(n) * bytes_cada <= Restante(f);
}

}  // namespace

bool TDibVect::Lee_Datos(TFicheroQOR& f, TCapasPolilineas* capas, int16_t version) {
  Libera();
  int v = version;
  // From version 9 the caller gives the version and the block opens with a flag, 0 for an empty
  // cell, which is a valid result. Older blocks carry their own version, which replaces the
  // caller's.
  if (v >= 9) {
    if (Restante(f) < 1) return false;
    if (f.Lee_Char_Sin_Signo() == 0) return true;
  } else {
    if (Restante(f) < 2) return false;
    v = f.Lee_Corto();
  }
  if (v == 3 || v > 9 || v < 1) return false;
  if (v < 9) {
    if (Restante(f) < 32) return false;
    X0 = f.Lee_Real();
    Y0 = f.Lee_Real();
    X1 = f.Lee_Real();
    Y1 = f.Lee_Real();
  } else {
    if (Restante(f) < 16) return false;
    X0 = f.Lee_Float();
    Y0 = f.Lee_Float();
    X1 = f.Lee_Float();
    Y1 = f.Lee_Float();
  }
  // A 4000th of the cell's width, used by Bordes_Polilinea to forgive the rounding of packed
  // points.
  Tolerancia_Borde = float((X1 - X0) * 0.00025);
  int32_t n = 0;
  // A point takes two floats up to version 8 and three bytes from 9.
  if (!Lee_Cuenta(f, v < 9 ? 8 : 3, n)) return false;
  Puntos.resize(size_t(n) * 2);
  if (v < 9) {
    if (n > 0 && !f.Lee_Bytes(Puntos.data(), int64_t(n) * 8)) return false;
  } else {
    std::vector<uint8_t> b(size_t(n) * 3);
    if (n > 0 && !f.Lee_Bytes(b.data(), int64_t(b.size()))) return false;
    for (int32_t i = 0; i < n; ++i) {
      // Twelve bits for each coordinate, x in the low half. Bytes 05 30 00 make 0x3005, so x is 5
      // and y is 3 before unpacking.
      const uint32_t w = uint32_t(b[i * 3]) | (uint32_t(b[i * 3 + 1]) << 8) | (uint32_t(b[i * 3 + 2]) << 16);
      Puntos[size_t(i) * 2] = float(Desempaqueta(int(w & 0xFFF), X0, X1));
      Puntos[size_t(i) * 2 + 1] = float(Desempaqueta(int(w >> 12), Y0, Y1));
    }
  }
  const int tr = Tamanyo_Registro(v);
  int32_t p = 0;
  if (!Lee_Cuenta(f, tr, p)) return false;
  std::vector<uint8_t> regs(size_t(p) * tr);
  if (p > 0 && !f.Lee_Bytes(regs.data(), int64_t(regs.size()))) return false;
  if (v >= 4) {
    int32_t s = 0;
    if (!Lee_Cuenta(f, 1, s)) return false;
    Pool_Nombres.resize(static_cast<size_t>(s));
    if (s > 0 && !f.Lee_Bytes(Pool_Nombres.data(), s)) return false;
  }
  Polilineas.resize(static_cast<size_t>(p));
  int32_t siguiente = 0;
  for (int32_t i = 0; i < p; ++i) {
    const uint8_t* r = &regs[size_t(i) * tr];
    TPolilineaFast& q = Polilineas[size_t(i)];
    q.De_Registro(r);  // the first 7 bytes, then the version's own fields
    if (v == 9) {
      // The 7-byte record has no name offset; with 0, Nombre_Polilinea returns null.
      q.Offset_Nombre = 0;
    } else if (v == 8) {
      // Keeps the low 24 bits and the top five, and clears the three between before the type and
      // arrow setters run.
      q.Palabra = (U32(r) & 0xFFFFFFu) | (uint32_t(r[3]) << 24 & 0xF8000000u);
      q.Pon_Valor24(0);
      q.Pon_Id_Capa(U16(r + 4) & 0x3FFF);
      q.Pon_Num_Puntos(U16(r + 12) & 0x3FF);
      q.Offset_Nombre = int16_t(U16(r + 8));
      q.Pon_Tipo(r[15] & 3);
      q.Pon_Flechas(r[14] & 1);
    } else if (v >= 4) {
      q.Palabra = (U32(r + 16) & 0xFFFFFFu) | (uint32_t(r[3]) << 24 & 0xF8000000u);
      q.Pon_Valor24(0);
      // Here the record stores its first point itself, in 16 bits; Valida_Y_Enlaza checks it
      // against the points read.
      q.Primer_Punto = U16(r);
      q.Pon_Num_Puntos(U16(r + 4) & 0x3FF);
      q.Pon_Id_Capa(U16(r + 24) & 0x3FFF);
      q.Offset_Nombre = int16_t(U16(r + 20));
      q.Pon_Tipo(r[29] & 3);
      // The flag is the record's 34th byte, which version 4, with 33, does not have.
      q.Pon_Flechas(v >= 5 ? (r[33] & 1) : false);
    } else {
      q.Palabra = uint32_t(r[3]) << 24 & 0xF8000000u;
      q.Pon_Valor24(0);
      q.Primer_Punto = U16(r);
      q.Pon_Num_Puntos(U16(r + 4) & 0x3FF);
      q.Offset_Nombre = 0;
      q.Pon_Tipo(r[17] & 3);
    }
    // From version 8 polylines use the points one after another: counts of 5, 3 and 2 start at 0,
    // 5 and 8.
    if (v >= 8) {
      q.Primer_Punto = siguiente;
      siguiente += q.Num_Puntos();
    }
  }
  int32_t l = 0;
  if (!Lee_Cuenta(f, 11, l)) return false;
  Labels.resize(static_cast<size_t>(l));
  for (TLabelFast& e : Labels) {
    // Texts vary in length, so the count check above does not cover the later labels and the room
    // is tested again.
    if (Restante(f) < 11) return false;
    e.X = f.Lee_Float();
    e.Y = f.Lee_Float();
    if (!f.Lee_DString(e.Texto)) return false;
    e.Id_Capa = v >= 7 ? f.Lee_Entero() : 0;
    e.Capa = capas ? capas->Busca_Capa(e.Id_Capa) : nullptr;
  }
  return Valida_Y_Enlaza(capas);
}

bool TDibVect::Valida_Y_Enlaza(TCapasPolilineas* capas) {
  const int64_t n = Num_Puntos();
  for (TPolilineaFast& q : Polilineas) {
    const int64_t a = q.Primer_Punto, k = q.Num_Puntos();
    // A run outside the points rejects the whole cell, since drawing indexes Puntos without
    // further checks. The sum is done in 64 bits and cannot overflow.
    if (a < 0 || a + k > n) return false;
    // A bad name offset costs just the name, not the cell.
    if (q.Offset_Nombre < 0 || q.Offset_Nombre >= int64_t(Pool_Nombres.size())) q.Offset_Nombre = 0;
    // A polyline without points keeps this inverted box, which Pinta discards as out of view.
    q.X_Min = q.Y_Min = 1e300;
    q.X_Max = q.Y_Max = -1e300;
    for (int64_t i = a; i < a + k; ++i) {
      const double x = Px(int(i)), y = Py(int(i));
      q.X_Min = std::min(q.X_Min, x);
      q.X_Max = std::max(q.X_Max, x);
      q.Y_Min = std::min(q.Y_Min, y);
      q.Y_Max = std::max(q.Y_Max, y);
    }
    // The cell keeps pointers into the layer set, so the set must outlive it.
    q.Capa = capas ? capas->Busca_Capa(q.Id_Capa()) : nullptr;
  }
  // A name runs to a NUL inside the pool.
  if (!Pool_Nombres.empty() && Pool_Nombres.back() != 0) Pool_Nombres.push_back(0);
  return true;
}

// Mode 0 is plain data and mode 1 a compressed block; others are refused. Exceptions, such as a
// failed allocation, become false. The compressed path has two steps: Lee_Bloque uses the file,
// Lee_Comprimido works on memory alone.
bool TDibVect::Lee(TFicheroQOR& f, int modo, const uint8_t* clave, int longitud_clave, TCapasPolilineas* capas,
                   int16_t version) {
  try {
    if (modo == 0) return Lee_Datos(f, capas, version);
    if (modo != 1) return false;
    std::vector<uint8_t> comprimido;
    int32_t u = 0;
    return Lee_Bloque(f, comprimido, u) && Lee_Comprimido(comprimido, u, clave, longitud_clave, capas, version);
  } catch (...) {
    return false;
  }
}

bool TDibVect::Lee_Bloque(TFicheroQOR& f, std::vector<uint8_t>& comprimido, int32_t& tamano) {
  try {
    if (Restante(f) < 8) return false;
    // Two size words come first, packed size and then unpacked size, in the order Graba writes
    // them.
    const int32_t c = Tamanyo_De_Palabra(f.Lee_Entero());
    tamano = Tamanyo_De_Palabra(f.Lee_Entero());
    if (c <= 0 || tamano < 0 || c > Restante(f)) return false;
    comprimido.resize(static_cast<size_t>(c));
    return f.Lee_Bytes(comprimido.data(), c);
  } catch (...) {
    return false;
  }
}

bool TDibVect::Lee_Comprimido(std::vector<uint8_t>& comprimido, int32_t u, const uint8_t* clave, int longitud_clave,
                              TCapasPolilineas* capas, int16_t version) {
  try {
    const int32_t c = int32_t(comprimido.size());
    if (c <= 0 || u < 0) return false;
    // Deflate never packs more than 1032 bytes into one: a larger size is a
    // damaged word, refused before it is allocated.
    if (int64_t(u) > int64_t(c) * Razon_Max_Zlib + 64) return false;
    if (clave && longitud_clave > 0) {
      // The cipher works on whole blocks of 8 bytes.
      if (c % 8 != 0) return false;
      TCryptRC5 rc5(clave, longitud_clave, Rondas_RC5);
      // Decrypts in place, so the caller's buffer no longer holds the block as read.
      if (!rc5.Desencripta(comprimido.data(), c)) return false;
    }
    std::vector<char> datos(size_t(u) + 20);
    uLongf salida = uLongf(u);
    // The size must come out exactly as stored. Padding after the compressed stream does no harm,
    // since zlib stops at the stream's end.
    if (uncompress(reinterpret_cast<Bytef*>(datos.data()), &salida, comprimido.data(), uLong(c)) != Z_OK ||
        salida != uLongf(u))
      return false;
    // Wraps the inflated bytes as a file so that one parser serves both modes; it sees u bytes,
    // not the 20 spare ones.
    TFicheroQORdatos m(MODO_LEER | MODO_BINARIO, datos.data(), u);
    return Lee_Datos(m, capas, version);
  } catch (...) {
    return false;
  }
}

bool TDibVect::Graba_Datos(TFicheroQOR& f, int16_t version) {
  if (version < 9) return false;
  // An empty cell is a single zero byte, which Lee_Datos accepts as a cell with nothing in it.
  if (Num_Puntos() == 0 && Texto_Nombres.empty() && Labels.empty()) return f.Graba_Char(0);
  bool ok = f.Graba_Char(1);
  // The write stands before "&& ok" so that it still runs after an earlier failure, and the
  // failure is kept to the end.
  ok = f.Graba_Float(float(X0)) && ok;
  ok = f.Graba_Float(float(Y0)) && ok;
  ok = f.Graba_Float(float(X1)) && ok;
  ok = f.Graba_Float(float(Y1)) && ok;
  const int32_t n = Num_Puntos();
  ok = f.Graba_Entero(n) && ok;
  std::vector<uint8_t> b(size_t(n) * 3);
  for (int32_t i = 0; i < n; ++i) {
    const uint32_t X = uint32_t(Empaqueta(Px(i), X0, X1)), Y = uint32_t(Empaqueta(Py(i), Y0, Y1));
    // x must stay below 4096 or it would spill into y; x = 5 and y = 3 give 12293, the bytes 05 30
    // 00.
    const uint32_t w = X + Y * 4096u;
    b[size_t(i) * 3] = uint8_t(w);
    b[size_t(i) * 3 + 1] = uint8_t(w >> 8);
    b[size_t(i) * 3 + 2] = uint8_t(w >> 16);
  }
  if (n > 0) ok = f.Graba_Bytes(b.data(), int64_t(b.size())) && ok;
  ok = f.Graba_Entero(Num_Polilineas()) && ok;
  std::vector<uint8_t> r(Polilineas.size() * 7);
  for (size_t i = 0; i < Polilineas.size(); ++i) Polilineas[i].A_Registro(&r[i * 7]);
  if (!r.empty()) ok = f.Graba_Bytes(r.data(), int64_t(r.size())) && ok;
  if (!Texto_Nombres.empty()) {
    std::string pool = Texto_Nombres;
    // The separators become NULs, and the size written counts the string's own closing NUL: two
    // names of two letters with two separators make 7 bytes.
    std::replace(pool.begin(), pool.end(), char(0xAC), char(0));
    ok = f.Graba_Entero(int32_t(pool.size() + 1)) && ok;
    ok = f.Graba_Bytes(pool.c_str(), int64_t(pool.size() + 1)) && ok;
  } else {
    ok = f.Graba_Entero(0) && ok;
  }
  ok = f.Graba_Entero(int32_t(Labels.size())) && ok;
  for (const TLabelFast& l : Labels) {
    ok = f.Graba_Float(l.X) && ok;
    ok = f.Graba_Float(l.Y) && ok;
    ok = f.Graba_Texto(l.Texto.Texto()) && ok;
    // The linked layer's current id wins over the one stored in the label.
    ok = f.Graba_Entero(l.Capa ? l.Capa->Id : l.Id_Capa) && ok;
  }
  return ok;
}

bool TDibVect::Graba(TFicheroQOR& f, int modo, const uint8_t* clave, int longitud_clave, int16_t version) {
  if (modo == 0) return Graba_Datos(f, version);
  TFicheroQORdatos m(MODO_ESCRIBIR | MODO_BINARIO, 1024);
  // The data is built in memory first, because both sizes must be written before it.
  if (!Graba_Datos(m, version)) return false;
  const int32_t u = m.Tamano();
  // Room for data that does not compress; compress replaces c with the size it really used.
  uLongf c = uLongf(1.1 * u + 20);
  // Room for the cipher's last block, zeroed so no leftover memory is stored.
  std::vector<uint8_t> salida(size_t(c) + 8, 0);
  if (compress(salida.data(), &c, reinterpret_cast<const Bytef*>(m.Datos()), uLong(u)) != Z_OK) return false;
  int32_t cc = int32_t(c);
  if (clave && longitud_clave > 0) {
    // Rounds up to the next block, adding a full one when the size already fits: 13 becomes 16,
    // and 16 becomes 24. The 8 extra bytes in the buffer cover this.
    cc = (cc / 8) * 8 + 8;
    std::fill(salida.begin() + int64_t(c), salida.begin() + cc, 0);
    TCryptRC5 rc5(clave, longitud_clave, Rondas_RC5);
    if (!rc5.Encripta(salida.data(), cc)) return false;
  }
  bool ok = f.Graba_Entero(Palabra_Tamanyo(cc));
  ok = f.Graba_Entero(Palabra_Tamanyo(u)) && ok;
  return f.Graba_Bytes(salida.data(), cc) && ok;
}

// ---------------------------------------------------------------------------
const char* TDibVect::Nombre_Polilinea(int i) const {
  const TPolilineaFast& p = Polilineas.at(static_cast<size_t>(i));
  // Offsets of zero or less mean no name. The pointer returned points into the pool, so it lasts
  // until the cell is freed or read again.
  if (p.Offset_Nombre <= 0 || Pool_Nombres.empty() || size_t(p.Offset_Nombre) >= Pool_Nombres.size())
    return nullptr;
  return &Pool_Nombres[size_t(p.Offset_Nombre)];
}

int TDibVect::Bordes_Polilinea(int i) const {
  const TPolilineaFast& p = Polilineas.at(static_cast<size_t>(i));
  if (p.Num_Puntos() < 2) return 0;
  // Bits for the sides a point touches: 8 for X0, 4 for X1, 1 for Y0, 2 for Y1. The result joins
  // both ends, so a line from the X0 side to the Y1 side gives 10, without telling which end is
  // where.
  auto flags = [&](int k) {
    const double x = Px(k), y = Py(k), t = Tolerancia_Borde;
    int b = 0;
    if (x - t <= X0) b |= 8;
    if (x + t >= X1) b |= 4;
    if (y - t <= Y0) b |= 1;
    if (y + t >= Y1) b |= 2;
    return b;
  };
  return flags(p.Primer_Punto) | flags(p.Primer_Punto + p.Num_Puntos() - 1);
}

int64_t TDibVect::Tamanyo_Memoria() const {
  // Counts two floats a point; labels and the names kept for writing are not included.
  return int64_t(sizeof(*this)) + 8 * int64_t(Num_Puntos()) + int64_t(Polilineas.size() * sizeof(TPolilineaFast)) +
         int64_t(Pool_Nombres.size());
}

void TDibVect::Busca_Polilinea_Cercana(double x, double y, int& indice, double& vertice) const {
  // Resumes after the index passed in, so a caller starts with -1 and repeats the call to walk
  // through all hits; -1 comes back when there are no more.
  for (int i = std::max(0, indice + 1); i < Num_Polilineas(); ++i) {
    const TPolilineaFast& p = Polilineas[size_t(i)];
    if (p.Id() < 0 || p.Es_Area()) continue;
    if (x < p.X_Min - 10 || x > p.X_Max + 10 || y < p.Y_Min - 10 || y > p.Y_Max + 10) continue;
    // A squared distance, so a vertex must be within 100 units, while the box test above allows
    // 10. Distance is measured to vertices, not segments: a point beside the middle of a long
    // segment may find nothing.
    double mejor = 10000.0;
    int k = -1;
    for (int j = 0; j < p.Num_Puntos(); ++j) {
      const double dx = Px(p.Primer_Punto + j) - x, dy = Py(p.Primer_Punto + j) - y;
      const double d2 = dx * dx + dy * dy;
      if (d2 < mejor) {
        mejor = d2;
        k = j;
      }
    }
    if (k >= 0) {
      indice = i;
      // Counted from the polyline's own first point.
      vertice = k;
      return;
    }
  }
  indice = -1;
}

// ---------------------------------------------------------------------------
// Drawing.

void TDibVect::Pinta(IDCvar& dc, const TRectIG& rect, double vx0, double vy0, double vx1, double vy1, int pasada,
                     int filtro, double metros_pixel) {
  const bool perspectiva = dc.Es_Proyectiva();
  for (int i = 0; i < Num_Polilineas(); ++i) {
    const TPolilineaFast& p = Polilineas[size_t(i)];
    if (p.X_Max < vx0 || p.X_Min > vx1 || p.Y_Max < vy0 || p.Y_Min > vy1) continue;
    // In perspective the scale has no say over polylines; labels below are tested in either case.
    if (p.Capa && !perspectiva && !p.Capa->Visible_En_Escala(metros_pixel)) continue;
    Pinta_Polilinea(dc, rect, p, pasada, filtro, Nombre_Polilinea(i));
  }
  // Labels come in pass 1 after all lines, so they lie on top.
  if (pasada == 1 && !Labels.empty()) {
    dc.Set_Fuente("Arial", 13 * dc.factor, 0);
    dc.Set_Color_Texto(TColorIG::Negro());
    dc.Set_Color_Fondo(TColorIG::Blanco());
    dc.Set_Modo_Fondo(TRANSPARENT);
    for (const TLabelFast& l : Labels)
      if (!l.Capa || l.Capa->Visible_En_Escala(metros_pixel)) Pinta_Label(dc, l, vx0, vy0, vx1, vy1);
  }
}

void TDibVect::Pinta_Polilinea(IDCvar& dc, const TRectIG& rect, const TPolilineaFast& p, int pasada, int filtro,
                               const char* nombre) {
  // Areas are skipped in pass 1, so lines drawn then stay above them. Filter 1 leaves out lines
  // and filter 2 areas.
  if (p.Es_Area() && pasada == 1) return;
  uint32_t color = 0, segundo = 0xFFFFFF;
  int estilo = 0, minimo = 1;
  double ancho_m = -1.0;
  if (p.Capa) {
    const TAttrLines& a = p.Capa->Atributos;
    color = a.Color_Linea & 0xFFFFFF;
    segundo = a.Color_Relleno & 0xFFFFFF;
    estilo = a.Estilo_Linea;
    ancho_m = a.Ancho_Metros;
    minimo = std::max(1, int(a.Ancho_Pixels));
  }
  if (p.Es_Area()) {
    if (filtro != 2) Pinta_Area(dc, p);
    return;
  }
  if (filtro == 1) return;
  // Pass 0 draws just the lines of style 6, which pass 1 draws again over it with another pen.
  if (pasada == 0 && estilo != 6) return;
  const bool perspectiva = dc.Es_Proyectiva();
  // A width in metres follows the scale but not below the pixel width: 10 m at 0.5 pixels per
  // metre gives 5, and at 0.1 a minimum of 2 wins.
  const double ancho = ancho_m > 0 ? std::max(dc.Escala() * ancho_m, double(minimo)) : double(minimo);
  int pluma = estilo;
  // Under 3 pixels there is no room for the two-colour styles, so a plain pen is used; style 6
  // then takes its second colour unless that is white.
  if (ancho < 3 && estilo >= 6) {
    pluma = 0;
    if (estilo == 6 && segundo != 0xFFFFFF) color = segundo;
  }
  if (pluma < 0) pluma = 0;
  if (pasada == 0) {
    pluma = 1;
    nombre = nullptr;
  } else if (pluma == 6) {
    pluma = 1234;
  }
  dc.Set_Pluma(TColorIG(color), int(ancho), pluma);
  if (pluma >= 6) dc.Set_Brocha(TColorIG(segundo));

  const int n = p.Num_Puntos();
  if (n < 1) return;
  TPointIG* px = dc.Buffer_Puntos(n + 1);
  auto dentro = [&](const TPointIG& q) { return q.x > 0 && q.x < rect.right && q.y > 0 && q.y < rect.bottom; };
  int k = 0;  // points of the run
  TPointIG anterior{0, 0};
  bool ant_dentro = false, hay_anterior = false;
  // Draws the run gathered so far and empties the buffer. In perspective it goes segment by
  // segment, without arrows or name.
  auto dibuja = [&]() {
    if (k < 2) {
      k = 0;
      return;
    }
    if (!perspectiva) {
      dc.Pinta_Polilinea(px, k);
      if ((p.Flechas() || nombre) && pasada == 1) {
        // Straight distance between the ends of the run, not the length along it; runs bent back
        // on themselves get no text.
        const double len = std::hypot(double(px[k - 1].x - px[0].x), double(px[k - 1].y - px[0].y));
        if (len > 20) Pinta_Texto_Linea(dc, px, k, int(ancho), len, color, p.Flechas(), nombre);
      }
    } else {
      for (int j = 1; j < k; ++j) dc.Pinta_Segmento(px[j - 1], px[j]);
    }
    k = 0;
  };
  for (int j = 0; j < n; ++j) {
    TPointIG q;
    // A point that cannot be converted ends the polyline: what was gathered is drawn and the rest
    // left out.
    if (!dc.PuntoF_a_Pixel(&Puntos[size_t(p.Primer_Punto + j) * 2], q)) {
      dibuja();
      return;
    }
    bool d = dentro(q);
    // Both points are outside, yet the segment may cross the view: from x = -50 to 900 in a view
    // of 0 to 800. Treating q as inside makes it drawn.
    if (!d && !ant_dentro && hay_anterior) {
      const bool cruza_x = (anterior.x <= rect.left && q.x >= rect.right) || (q.x <= rect.left && anterior.x >= rect.right);
      const bool cruza_y = (anterior.y <= rect.top && q.y >= rect.bottom) || (q.y <= rect.top && anterior.y >= rect.bottom);
      if (cruza_x || cruza_y) d = true;  // the segment jumps across the view
    }
    if (d || ant_dentro) {
      // A run starts with the outside point before it, so that the line reaches the edge of the
      // view.
      if (k == 0 && hay_anterior) px[k++] = anterior;
      // Drops points less than 10 pixels (dx plus dy) from the last one kept, so small steps still
      // add up. The last point, and those entering or leaving the view, are always kept.
      const bool salta = d && ant_dentro && j != n - 1 && k > 0 &&
                         std::abs(q.x - px[k - 1].x) + std::abs(q.y - px[k - 1].y) < 10;
      if (!salta) px[k++] = q;
    } else if (k > 0) {
      dibuja();  // two outside points in a row end the run
    }
    anterior = q;
    // Uses the real position, not d, which may have been forced to true for a crossing segment.
    ant_dentro = dentro(q);
    hay_anterior = true;
  }
  dibuja();
}

void TDibVect::Pinta_Area(IDCvar& dc, const TPolilineaFast& p) {
  if (dc.Es_Proyectiva()) return;
  const int n = p.Num_Puntos();
  if (n < 1) return;
  TPointIG* px = dc.Buffer_Puntos(n + 1);
  // One point that cannot be converted drops the whole area, since a polygon without it would have
  // another shape.
  for (int j = 0; j < n; ++j)
    if (!dc.PuntoF_a_Pixel(&Puntos[size_t(p.Primer_Punto + j) * 2], px[j])) return;
  uint32_t color = 0, relleno = 0xFFFFFF;
  int estilo = 0;
  double opacidad = -1;
  if (p.Capa) {
    const TAttrLines& a = p.Capa->Atributos;
    color = a.Color_Linea & 0xFFFFFF;
    relleno = a.Color_Relleno & 0xFFFFFF;
    estilo = a.Estilo_Relleno;
    opacidad = a.Opacidad;
  }
  dc.Set_Pluma(TColorIG(color), 1, 0);
  dc.Set_Brocha_Estilo(TColorIG(relleno), estilo < 0 ? 0 : estilo);
  // Values near 0 or 1, and the -1 used without a layer, give an opaque polygon.
  if (opacidad > 0.0001 && opacidad < 0.999 && n >= 3)
    dc.Pinta_Poligono_Transparente(px, n, opacidad);
  else
    dc.Pinta_Poligono(px, n);
}

void TDibVect::Pinta_Label(IDCvar& dc, const TLabelFast& l, double vx0, double vy0, double vx1, double vy1) {
  // The anchor alone decides: a label anchored outside the view is not drawn even if its text
  // would reach in.
  if (l.X < vx0 || l.X > vx1 || l.Y < vy0 || l.Y > vy1) return;
  const float punto[2] = {l.X, l.Y};
  TPointIG q;
  if (!dc.PuntoF_a_Pixel(punto, q)) return;
  dc.Escribe_Texto(q.x, q.y, l.Texto.Texto());
}

// ---------------------------------------------------------------------------
void Pinta_Texto_Linea(IDC& dc, const TPointIG* pts, int n, int w, double len, uint32_t color, bool flechas,
                       const char* nombre) {
  if (n < 2) return;
  // Picks the segment about a third of the way along: 9 points give k = 4, the segment between
  // points 3 and 4. For two points it is the only segment.
  int k = n / 3 + 1;
  if (k > n - 1) k = n - 1;
  TPointIG A = pts[k - 1], B = pts[k];
  const bool con_nombre = nombre && nombre[0] && len > 70;
  if (flechas) {
    int L = w;
    // The arrow is as long as the line is wide, but at most half the run: width 30 on a run of 40
    // gives 20.
    if (2 * w > len) L = int(len * 0.5);
    if (L > 2) {
      dc.Set_Pluma(TColorIG::Negro(), std::max(1, L / 10), PS_SOLID);
      dc.Set_Brocha(TColorIG::Negro());
      TPointIG punta = B;
      if (n == 2) punta = {(A.x + B.x) / 2, (A.y + B.y) / 2};
      dc.Pinta_Flecha(A, punta, L, true, true, L, 0.25);
      // Moves the name on to the next segment so that it does not cover the arrow.
      if (k < n - 1) {
        A = pts[k];
        B = pts[k + 1];
      } else {
        A = punta;
      }
    }
  }
  if (!con_nombre) return;
  // Ends less than 5 pixels apart give no usable direction for the text.
  if (std::abs(pts[0].x - pts[n - 1].x) < 5 && std::abs(pts[0].y - pts[n - 1].y) < 5) return;
  LOGFONT lf = TFontConfig::Fuente_Defecto();
  if (config) config->Fuente_Graficas.Get_Fuente(lf);
  const int alto = std::abs(lf.lfHeight) * std::max(1, dc.factor);
  dc.Set_Fuente(lf.lfFaceName[0] ? lf.lfFaceName : nullptr, alto);
  const TPointIG tam = dc.Tamanyo_Texto(nombre);
  double tw = tam.x, th = tam.y;
  // Too small to read, or wider than the run allows: a run of two points and 100 pixels takes up
  // to 100, one of three points up to 200.
  if (th < 5 || tw > (n - 1) * len) return;
  double s = 1;
  // Enlarges the text on wide lines to fill them: for width 24 and height 10 the factor is 24 / 12
  // = 2, and the height becomes 20.
  if (th < 0.8333333333333334 * w) {
    s = w / (1.2 * th);
    th = std::trunc(th * s);
    tw = std::trunc(tw * s);
  }
  // The direction from the last point to the first; the y difference is negated because pixels
  // grow downwards.
  double a = std::atan2(-double(pts[0].y - pts[n - 1].y), double(pts[0].x - pts[n - 1].x));
  TPointIG ancla = A;
  // Turns the text by half a turn when it would be upside down. A line running left to right gives
  // half a turn here, and the second one leaves the text level.
  if (std::fabs(a) > M_PI / 2) {
    a += M_PI;
    ancla = B;
  }
  double x = ancla.x, y = ancla.y;
  if (n <= 2) {
    x = (A.x + B.x) / 2;
    y = (A.y + B.y) / 2;
  }
  // Shifts the baseline at right angles to the line. 0.4 of the height puts the line through the
  // middle of the letters; on a thin line the full height sets the text beside it. With height 20
  // the shift is 8, or 20 if the line is under 8 wide.
  double o = 0.4 * th;
  if (w < o && s < 1.1) o = th;
  x = std::trunc(x + std::cos(a - M_PI / 2) * o);
  y = std::trunc(y - std::sin(a - M_PI / 2) * o);
  // With two points the position is the segment's middle, so half the text's width is taken back
  // to centre it.
  if (n == 2) {
    x -= std::cos(a) * tw / 2;
    y += std::sin(a) * tw / 2;
  }
  // Set again at the final size, with the angle in degrees cut to one decimal; the first
  // Set_Fuente was for measuring.
  dc.Set_Fuente(lf.lfFaceName[0] ? lf.lfFaceName : nullptr, int(alto * s), 0, false, false,
                std::trunc(a * 1800.0 / M_PI) / 10.0);
  dc.Set_Color_Texto(TColorIG(color));
  dc.Set_Modo_Fondo(TRANSPARENT);
  dc.Set_Alineacion_Texto(TA_BASELINE);
  dc.Escribe_Texto(int(x), int(y), nombre);
}
