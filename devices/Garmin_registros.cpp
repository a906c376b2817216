// The Garmin record layouts: waypoints (D100 to D155), route headers and
// links (D201, D202, D210), track points and headers (D300 to D312), the
// lap, course, course-lap and course-point records written when a track goes
// as a course, date and time (D600), the almanac (D500, D501), and the live
// position-velocity-time (D800) and satellite records. Multi-byte fields are
// little-endian at fixed offsets; no reader looks past the bytes received.
#include <cmath>
#include <cstring>
#include <string>

#include "Baliza.h"
#include "Datos_gps_actual.h"
#include "Datums.h"
#include "Garmin_datos.h"
#include "Garmin_icons.h"
#include "Idioma_gps.h"
#include "Nom_fitx.h"
#include "Plat_text.h"
#include "Punt_grados.h"
#include "Punt_vol.h"
#include "Ruta.h"
#include "Temps.h"
#include "Vol_gps.h"

namespace {

// Callers rely on this not returning: the readers check type and length through it and then go
// straight on to fixed offsets. Lanza_ErrorPr must therefore throw, since coming back from a
// [[noreturn]] function is undefined behaviour.
[[noreturn]] void r_Falla(const std::string& m) { Lanza_ErrorPr(true, m.c_str(), ""); }

// "Error: unknown D3XX structure" in the user's language, for the family named.
std::string r_Desconocida(const char* familia) {
  return Formatea_Idioma(Idioma_Comunicaciones.Texto(90), familia).Texto();
}

std::string r_Formato_Baliza() { return Idioma_Comunicaciones.Texto(89); }

// Values are built byte by byte, so the result depends neither on the byte order of the machine
// nor on alignment: bytes 34 12 give 0x1234. None of these readers knows the buffer's length; the
// caller must have checked it.
uint16_t r_U16(const uint8_t* d) { return uint16_t(d[0] | d[1] << 8); }
int16_t r_I16(const uint8_t* d) { return int16_t(r_U16(d)); }
// Each byte is widened to unsigned before its shift; a top byte of 0x80 or more shifted by 24 as a
// plain int would reach the sign bit.
uint32_t r_U32(const uint8_t* d) { return uint32_t(d[0]) | uint32_t(d[1]) << 8 | uint32_t(d[2]) << 16 | uint32_t(d[3]) << 24; }
int32_t r_I32(const uint8_t* d) { return int32_t(r_U32(d)); }
float r_F32(const uint8_t* d) {
  const uint32_t u = r_U32(d);
  float f;
  // Copying the bits reinterprets them as a float without breaking the aliasing rules, and many
  // fields sit at offsets that are not multiples of four.
  std::memcpy(&f, &u, 4);
  return f;
}
double r_F64(const uint8_t* d) {
  const uint64_t u = uint64_t(r_U32(d)) | uint64_t(r_U32(d + 4)) << 32;
  double f;
  std::memcpy(&f, &u, 8);
  return f;
}

void r_P16(uint8_t* d, uint16_t v) {
  d[0] = uint8_t(v);
  d[1] = uint8_t(v >> 8);
}
void r_P32(uint8_t* d, uint32_t v) {
  for (int i = 0; i < 4; ++i) d[i] = uint8_t(v >> (8 * i));
}
void r_PF32(uint8_t* d, float f) {
  uint32_t u;
  std::memcpy(&u, &f, 4);
  r_P32(d, u);
}

// The UTF-8 text as the single bytes a receiver takes.
std::string r_A_1252(const DString& s) { return plat::UTF8_To_Win1252(s.Vista()); }

// A NUL-terminated string from `pos`, within the data; decoded from
// Windows-1252 when it is not UTF-8.
DString r_Cadena(const TDatosLen& datos, int pos) {
  // The scan stops at the first NUL or at the end of the data, so a string without its terminator
  // is still read. A `pos` at or past the end gives an empty text.
  const int n = datos.Len();
  int fin = pos;
  while (fin < n && datos[fin]) ++fin;
  const std::string s = fin > pos ? std::string(reinterpret_cast<const char*>(datos.Datos()) + pos, size_t(fin - pos))
                                  : std::string();
  return DString(plat::To_UTF8(s).c_str());
}

// No length check here: the caller must know that `pos + ancho` bytes are present, unlike
// r_Cadena, which finds its own end.
DString r_Fijo(const TDatosLen& datos, int pos, int ancho) { return Garmin_Fijo_a_Str(reinterpret_cast<const char*>(datos.Datos()) + pos, ancho); }

void r_Pon_Fijo(TDatosLen& datos, int pos, int ancho, const DString& texto) {
  Str_a_Garmin_Fijo(reinterpret_cast<char*>(datos.Datos()) + pos, ancho, texto);
}

// A text with its NUL from `pos`, at most `max` bytes before the NUL; the bytes written.
int r_Pon_Cadena(TDatosLen& datos, int pos, const std::string& s, int max) {
  // The buffer must already hold `max + 1` bytes from `pos`. The cut counts bytes, so callers pass
  // text already converted by r_A_1252, where one byte is one character and a cut cannot split
  // one.
  const int n = std::min(int(s.size()), max);
  std::memcpy(datos.Datos() + pos, s.data(), size_t(n));
  datos[pos + n] = 0;
  return n + 1;
}

// Latitude and longitude take eight bytes from `pos`. Whether the position is usable is reported
// only to callers that pass `valida`; the waypoint readers do not ask.
void r_Lee_Posicion(const TDatosLen& datos, int pos, TPuntoCoord& c, bool* valida = nullptr) {
  const bool v = Posicion_Garmin_a_Coord(r_I32(datos.Datos() + pos), r_I32(datos.Datos() + pos + 4), c);
  if (valida) *valida = v;
}

void r_Pon_Posicion(TDatosLen& datos, int pos, const TPuntoCoord& c) {
  int32_t ll[2];
  Coord_a_Posicion_Garmin(ll, c);
  r_P32(datos.Datos() + pos, uint32_t(ll[0]));
  r_P32(datos.Datos() + pos + 4, uint32_t(ll[1]));
}

// Receivers mark an absent altitude with a huge value.
bool r_Enorme(float v) { return !(std::fabs(v) <= 1e10f); }

// NaN fails both comparisons, so it becomes -9999 just as a huge value of either sign does.
float r_Altitud_A(float v) { return v > -1e10f && v < 1e10f ? v : -9999.f; }

// A track or route file name without folder and extension.
DString r_Nombre_Corto(const TElementoGPS& e) { return e.Fichero.Nombre_Sin_Extension(); }

// The buffer of a record of the table's sizes, fixed plus variable bytes.
void r_Reserva(TDatosLen& datos, int tipo) {
  // Reserves the largest size the type can take. Writers of records ending in text fill it and
  // then shorten it to the bytes used, so the length sent depends on the text.
  int fijo = 0, variable = 0;
  TObjetoGarmin::Tamanyo_Estructura(tipo, fijo, variable);
  datos.Reserva(fijo + variable);
}

}  // namespace

// ---------------------------------------------------------------- waypoints

void TObjetoGarmin::Lee_Baliza(TBaliza& b) const {
  // The type is checked before its size is looked up, and the size before any field is read. The
  // fixed offsets below are valid only because of these two checks.
  const std::string desconocido = r_Formato_Baliza() + ": D" + std::to_string(Tipo);
  switch (Tipo) {
    case 100: case 103: case 104: case 107: case 108: case 109: case 110:
    case 150: case 151: case 152: case 154: case 155: break;
    default: r_Falla(desconocido);
  }
  int fijo = 0, variable = 0;
  Tamanyo_Estructura(Tipo, fijo, variable);
  if (Datos.Len() < fijo) r_Falla(desconocido);
  const uint8_t* d = Datos.Datos();
  auto fijos = [&](int pos_nombre, int pos_comentario) {
    b.Nombre_Baliza = r_Fijo(Datos, pos_nombre, 6);
    b.Descripcion = r_Fijo(Datos, pos_comentario, 40);
  };
  // Name and comment lie one after the other, each ended by a NUL. With "A", NUL, "hill", NUL from
  // 48, the name is read at 48, `p` stops at 49 and the comment starts at 50. If the name runs to
  // the end of the data, the comment is empty.
  auto varios = [&](int pos) {
    b.Nombre_Baliza = r_Cadena(Datos, pos);
    int p = pos;
    while (p < Datos.Len() && d[p]) ++p;
    b.Descripcion = p + 1 < Datos.Len() ? r_Cadena(Datos, p + 1) : DString("");
  };
  switch (Tipo) {
    case 100: case 103: case 104: case 107: case 151: case 152: case 154: case 155:
      fijos(0, 18);
      r_Lee_Posicion(Datos, 6, b.Coord);
      break;
    case 150:
      fijos(0, 75);
      r_Lee_Posicion(Datos, 9, b.Coord);
      break;
    default:  // 108, 109, 110
      // The texts start right after the fixed part, whose length differs by type; the position,
      // altitude, depth and symbol offsets used below are shared by all three.
      varios(Tipo == 108 ? 48 : Tipo == 109 ? 52 : 62);
      r_Lee_Posicion(Datos, 24, b.Coord);
      b.Coord.Altitud = r_Altitud_A(r_F32(d + 32));
      if (Tipo != 108) {
        const float prof = r_F32(d + 36);
        // A plausible depth replaces the altitude as a negative one: 30 gives -30. Zero, negative,
        // huge and NaN depths fail the test and leave the altitude alone.
        if (prof > 0 && prof < 20000) b.Coord.Altitud = -prof;
      }
      b.Simbolo = TGarminIcons::Nombre_de_Numero(r_I16(d + 4));
      return;
  }
  // Second pass for the fixed-text layouts, which share the name, comment and position code but
  // keep symbol and altitude in different places. Type 100 has neither, so those fields of `b`
  // keep what they had; 103, 104 and 107 leave the altitude untouched and 150 to 152 the symbol.
  switch (Tipo) {
    case 103: b.Simbolo = TGarminIcons::Nombre_de_Codigo_D103(d[58]); break;
    case 104: b.Simbolo = TGarminIcons::Nombre_de_Numero(r_I16(d + 62)); break;
    case 107: b.Simbolo = TGarminIcons::Nombre_de_Numero(d[58]); break;
    case 150: b.Coord.Altitud = r_I16(d + 17); break;
    case 151: case 152: b.Coord.Altitud = r_I16(d + 118); break;
    case 154: case 155:
      b.Coord.Altitud = r_I16(d + 118);
      b.Simbolo = TGarminIcons::Nombre_de_Numero(r_I16(d + 124));
      break;
    default: break;
  }
}

void TObjetoGarmin::Escribe_Baliza(const TBaliza& b) {
  int fijo = 0, variable = 0;
  Tamanyo_Estructura(Tipo, fijo, variable);
  switch (Tipo) {
    case 100: case 103: case 104: case 107: case 108: case 109: case 110:
    case 150: case 151: case 152: case 154: case 155: break;
    default: r_Falla(r_Formato_Baliza());
  }
  Datos.Reserva(fijo + variable);
  uint8_t* d = Datos.Datos();
  // A symbol name not in the table gives 18, so a waypoint with an unknown symbol is still
  // written.
  const int numero = TGarminIcons::Numero_de_Nombre(b.Simbolo.Texto());
  if (Tipo == 108 || Tipo == 109 || Tipo == 110) {
    // The first four bytes differ between 108 and the two later layouts. Lee_Baliza does not look
    // at them, so reading a record back will not reveal a mistake here.
    if (Tipo == 108) {
      d[0] = 0;
      d[1] = 0xFF;
      d[2] = 0;
      d[3] = 0x60;
    } else {
      d[0] = 1;
      d[1] = 0;
      d[2] = 0x1F;
      d[3] = Tipo == 109 ? 0x70 : 0x80;
    }
    r_P16(d + 4, uint16_t(numero));
    // These two fills cover bytes 6 to 23 exactly, up to the position at 24.
    std::memset(d + 6, 0x00, 4);
    std::memset(d + 10, 0xFF, 14);
    r_Pon_Posicion(Datos, 24, b.Coord);
    r_PF32(d + 32, b.Coord.Altitud);
    // A depth of zero fails the reader's `prof > 0` test, so the altitude written just before
    // survives when the record is read back.
    r_PF32(d + 36, 0.f);
    r_PF32(d + 40, 0.f);
    std::memset(d + 44, ' ', 4);
    if (Tipo != 108) r_P32(d + 48, 0xFFFFFFFFu);
    if (Tipo == 110) r_P16(d + 60, 0);
    // The two texts are packed from the end of the fixed part, within the `variable` bytes
    // reserved, and the record is then cut to what they used. Any new fixed field must be written
    // before the cut.
    const int usados = Str_a_GarminVarios(reinterpret_cast<char*>(d) + fijo, variable, b.Nombre_Baliza, b.Descripcion);
    Datos.Reserva_Conservando(fijo + usados);
    return;
  }
  // The fixed-width layouts take the upper-case forms of name and comment; the branch above sends
  // them as they are.
  const DString nombre = b.Nombre_Mayusculas(), comentario = b.Descripcion_Mayusculas();
  if (Tipo == 150) {
    r_Pon_Fijo(Datos, 0, 6, nombre);
    r_Pon_Posicion(Datos, 9, b.Coord);
    // Altitudes go as whole numbers in 16 bits, cut toward zero: 1234.9 is sent as 1234 and -3.7
    // as -3.
    r_P16(d + 17, uint16_t(int16_t(std::trunc(b.Coord.Altitud))));
    r_Pon_Fijo(Datos, 75, 40, comentario);
    return;
  }
  r_Pon_Fijo(Datos, 0, 6, nombre);
  r_Pon_Posicion(Datos, 6, b.Coord);
  r_P32(d + 14, 0);
  r_Pon_Fijo(Datos, 18, 40, comentario);
  switch (Tipo) {
    case 103: {
      const int codigo = TGarminIcons::Codigo_D103_de_Nombre(b.Simbolo.Texto());
      // The table holds -1 for symbols without a code of this kind; anything not positive is sent
      // as 0.
      d[58] = uint8_t(codigo > 0 ? codigo : 0);
      d[59] = 0;
      break;
    }
    case 104: r_P16(d + 62, uint16_t(numero)); break;
    case 107:
      d[58] = uint8_t(numero);
      d[59] = 0;
      r_P32(d + 60, 0);
      d[64] = 0;
      break;
    case 151: case 152: case 154: case 155:
      r_P16(d + 118, uint16_t(int16_t(std::trunc(b.Coord.Altitud))));
      if (Tipo >= 154) r_P16(d + 124, uint16_t(numero));
      if (Tipo == 155) d[126] = 0;
      break;
    default: break;
  }
}

// ---------------------------------------------------------------- routes

void TObjetoGarmin::Lee_Cabecera_Ruta(TRuta& r) const {
  // Only type 201 carries a route number, in byte 0 before a 20-byte name. For 202 the record is
  // just the name, and Num_Ruta_GPS keeps its previous value.
  if (Tipo == 201) {
    if (Datos.Len() < 21) r_Falla(r_Desconocida("D20X"));
    r.Fichero = TStringNomFitx(r_Fijo(Datos, 1, 20));
    r.Num_Ruta_GPS = Datos[0];
  } else if (Tipo == 202) {
    r.Fichero = TStringNomFitx(r_Cadena(Datos, 0));
  } else {
    r_Falla(r_Desconocida("D20X"));
  }
}

void TObjetoGarmin::Escribe_Cabecera_Ruta(const TRuta& r) {
  r_Reserva(Datos, Tipo);
  const DString nombre = r_Nombre_Corto(r);
  if (Tipo == 201) {
    Datos[0] = uint8_t(r.Num_Ruta_GPS);
    r_Pon_Fijo(Datos, 1, 20, nombre);
  } else if (Tipo == 202) {
    // For the name "ABC", `n` is 4 with the NUL and the record ends up 5 bytes long.
    const int n = r_Pon_Cadena(Datos, 0, r_A_1252(nombre), 29);
    // One byte more than the string and its NUL, as receivers expect.
    Datos.Reserva_Conservando(1 + n);
  } else {
    r_Falla(r_Desconocida("D2XX"));
  }
}

void TObjetoGarmin::Escribe_Enlace_Ruta() {
  // Nothing here comes from the route, so every link is the same 23 bytes: a 2-byte value, 18
  // bytes of filling (6 + 12), an empty string at 20 and two closing bytes. There is no type
  // check, so the size table must give at least 23 bytes for the type in use.
  r_Reserva(Datos, Tipo);
  uint8_t* d = Datos.Datos();
  r_P16(d, 3);
  std::memset(d + 2, 0x00, 6);
  std::memset(d + 8, 0xFF, 12);
  d[20] = 0;
  d[21] = 0xFF;
  d[22] = 0xFF;
}

// ---------------------------------------------------------------- tracks

void TObjetoGarmin::Lee_Punto_Track(TPuntVol& p) const {
  const std::string desconocido = r_Desconocida("D3XX") + " D" + std::to_string(Tipo);
  if (Tipo < 300 || Tipo > 304) r_Falla(desconocido);
  int fijo = 0, variable = 0;
  Tamanyo_Estructura(Tipo, fijo, variable);
  if (Datos.Len() < fijo) r_Falla(desconocido);
  const uint8_t* d = Datos.Datos();
  // This layout has no altitude field, so both altitudes are set to the absent mark instead of
  // keeping the values of an earlier point.
  if (Tipo == 300) {
    p.Coord.Altitud = -9999.f;
    p.Alt_GPS = -9999.f;
  }
  bool valida = false;
  r_Lee_Posicion(Datos, 0, p.Coord, &valida);
  if (!valida) {
    // Status bits are only ever cleared here, 0x01 for the position and 0x02 for the altitude,
    // never set. The caller must hand over a point whose bits are already set as for a good one.
    p.Estado &= uint8_t(~0x01);
    p.Pon_Validez('V');
  }
  Temps_de_Segundos_Garmin(r_I32(d + 8), p.Hora);
  float alt = 0;
  // Offset of the new-segment byte, which moves with the fields before it: 12, 20, 24, 17 and 22
  // for types 300 to 304.
  int pos_segmento = 12;
  switch (Tipo) {
    case 300: break;
    case 301: case 302: {
      alt = r_Altitud_A(r_F32(d + 12));
      const float prof = r_F32(d + 16);
      if (prof > 0 && prof < 20000) alt = -prof;
      pos_segmento = Tipo == 301 ? 20 : 24;
      // The record holds Celsius and the point Kelvin: 20 is stored as 293.15. Escribe_Punto_Track
      // subtracts the same constant, and the two must stay in step.
      if (Tipo == 302) p.Pon_Temperatura(r_F32(d + 20) + 273.15f);
      break;
    }
    default:  // 303, 304
      alt = r_F32(d + 12);
      if (r_Enorme(alt)) {
        alt = -9999.f;
        p.Estado &= uint8_t(~0x02);
      }
      if (Tipo == 303) {
        p.Pon_Pulso(d[16]);
        pos_segmento = 17;
      } else {
        const float dist = r_F32(d + 16);
        // Negative, NaN and huge distances all become -1, the mark for no distance. RPM works the
        // same way, with 255 as the receiver's mark.
        p.Distancia = (dist < 0 || std::isnan(dist) || dist > 1e10f) ? -1.f : dist;
        p.Pon_Pulso(d[20]);
        p.Pon_RPM(d[21] == 255 ? -1.f : float(d[21]));
        pos_segmento = 22;
      }
      break;
  }
  if (Tipo != 300) {
    p.Coord.Altitud = alt;
    p.Alt_GPS = alt;
  }
  // The two flags have opposite senses: a non-zero byte starts a new segment, so the point does
  // not continue the previous one.
  p.Continua = d[pos_segmento] == 0 ? 1 : 0;
}

void TObjetoGarmin::Escribe_Punto_Track(const TPuntVol& p) {
  if (Tipo < 300 || Tipo > 304) r_Falla(r_Desconocida("D3XX"));
  r_Reserva(Datos, Tipo);
  uint8_t* d = Datos.Datos();
  r_Pon_Posicion(Datos, 0, p.Coord);
  float alt = p.Altitud();
  // Written as a negated test so that NaN is caught too. Negative altitudes, including the -9999
  // mark for an absent one, are sent as 0.
  if (!(alt >= 0)) alt = 0;
  const uint8_t nuevo_segmento = p.Continua == 0 ? 1 : 0;
  switch (Tipo) {
    case 300:
      r_P32(d + 8, uint32_t(Segundos_Garmin(p.Hora)));
      d[12] = 0;
      break;
    case 301: case 302:
      r_P32(d + 8, 0);
      r_PF32(d + 12, alt);
      // No depth: the altitude written as depth would come back negated.
      r_PF32(d + 16, 1.0e25f);
      if (Tipo == 301) {
        d[20] = nuevo_segmento;
      } else {
        r_PF32(d + 20, p.Temperatura() - 273.15f);
        d[24] = nuevo_segmento;
      }
      break;
    case 303:
      r_P32(d + 8, 0);
      r_PF32(d + 12, alt);
      d[16] = uint8_t(p.Pulso());
      d[17] = nuevo_segmento;
      break;
    default:  // 304
      r_P32(d + 8, uint32_t(Segundos_Garmin(p.Hora)));
      r_PF32(d + 12, alt);
      r_PF32(d + 16, p.Distancia);
      d[20] = uint8_t(p.Pulso());
      // An RPM of -1 narrows to 255, which the reader turns back into -1, so an absent value
      // survives the round trip.
      d[21] = uint8_t(int(std::trunc(p.RPM())));
      d[22] = nuevo_segmento;
      d[23] = 0;
      break;
  }
}

void TObjetoGarmin::Lee_Cabecera_Track(TVolGPS& v) const {
  const std::string desconocido = "Error, Unknown D31X structure " + std::to_string(Tipo);
  if (Tipo != 310 && Tipo != 311 && Tipo != 312) r_Falla(desconocido);
  // Two bytes are enough: r_Cadena gives an empty name when nothing follows them.
  if (Datos.Len() < 2) r_Falla(desconocido);
  if (Tipo == 311) {
    v.Nombre_Curso.Vacia();
    // The record has no colour: the track takes a new one.
    v.Color = TVolGPS::Asigna_Color_Nuevo();
    return;
  }
  v.Nombre_Curso = r_Cadena(Datos, 2);
  const uint8_t indice = Datos[1];
  // Index 255 means the receiver names no colour, so the track gets a fresh one, as with type 311.
  v.Color = indice == 255 ? TVolGPS::Asigna_Color_Nuevo() : TColorIG(Color_de_Indice_Garmin(indice));
}

void TObjetoGarmin::Escribe_Cabecera_Track(TVolGPS& v) {
  switch (Tipo) {
    case 310: case 311: case 312: case 906: case 1006: case 1007: break;
    default: r_Falla("Error, Unknown D31X structure " + std::to_string(Tipo));
  }
  // Fixed fields that a case below does not write keep what the reservation left there; type 1007
  // relies on this entirely.
  r_Reserva(Datos, Tipo);
  uint8_t* d = Datos.Datos();
  switch (Tipo) {
    case 310: case 312: {
      d[0] = 1;
      d[1] = uint8_t(Indice_Garmin_de_Color(v.Color.valor));
      const int n = r_Pon_Cadena(Datos, 2, r_A_1252(r_Nombre_Corto(v)), 50);
      // The two leading bytes plus the text and its NUL: "ABC" gives a record of 6 bytes.
      Datos.Reserva_Conservando(2 + n);
      break;
    }
    case 311: r_P16(d, uint16_t(v.Indice_Garmin)); break;
    case 906: {
      r_P32(d, uint32_t(v.Indice_Garmin));
      // Duration in hundredths of a second: 90.5 s is sent as 9050.
      r_P32(d + 4, uint32_t(int64_t(std::trunc(v.Duracion().Segundos() * 100))));
      r_PF32(d + 8, float(v.Distancia_Total()));
      // Both positions, bytes 12 to 27, start as 0x7FFFFFFF and are replaced by the first and last
      // points only when the track has at least two. The order matters: filling afterwards would
      // wipe them.
      for (int i = 0; i < 4; ++i) r_P32(d + 12 + 4 * i, 0x7FFFFFFFu);
      if (v.Num_Puntos() >= 2) {
        r_Pon_Posicion(Datos, 12, v.Puntos.Elem(0).Coord);
        r_Pon_Posicion(Datos, 20, v.Puntos.Elem(v.Num_Puntos() - 1).Coord);
      }
      break;
    }
    case 1006: {
      r_P16(d, uint16_t(v.Indice_Garmin));
      // Fifteen characters and the NUL fill bytes 4 to 19, ending just before the index at 20. A
      // longer limit would run into it.
      r_Pon_Cadena(Datos, 4, r_A_1252(r_Nombre_Corto(v)), 15);
      r_P16(d + 20, uint16_t(v.Indice_Garmin));
      break;
    }
    default: break;  // 1007: all zero
  }
}

void TObjetoGarmin::Escribe_Punto_Curso(uint16_t curso, const TTemps& hora, int32_t tipo_punto,
                                        const DString& nombre) {
  // The size is fixed here instead of taken from the table, and Tipo is not consulted. A name of
  // up to 10 bytes has its NUL at 10 at the latest, byte 11 is filler, and the numeric fields
  // start at 12.
  Datos.Reserva(24);
  uint8_t* d = Datos.Datos();
  r_Pon_Cadena(Datos, 0, r_A_1252(nombre), 10);
  d[11] = 0;
  r_P16(d + 12, curso);
  r_P16(d + 14, 0);
  r_P32(d + 16, uint32_t(Segundos_Garmin(hora)));
  r_P32(d + 20, uint32_t(tipo_punto));
}

// ---------------------------------------------------------------- date, almanac, live data

void TObjetoGarmin::Lee_Fecha(TTemps& t) const {
  // Both types are read with the same 8-byte layout, while Escribe_Fecha accepts only 600.
  if ((Tipo != 600 && Tipo != 601) || Datos.Len() < 8) r_Falla(r_Desconocida("D6XX"));
  const uint8_t* d = Datos.Datos();
  t.Hora = r_I16(d + 4);
  t.Minuto = d[6];
  t.Segundo = float(d[7]);
  t.Dia = d[1];
  t.Mes = d[0];
  t.Anyo = r_U16(d + 2);
}

void TObjetoGarmin::Escribe_Fecha(const TTemps& t) {
  int fijo = 0, variable = 0;
  Tamanyo_Estructura(Tipo, fijo, variable);
  if (Tipo != 600) r_Falla(r_Desconocida("D6XX"));
  Datos.Reserva(8);
  uint8_t* d = Datos.Datos();
  d[0] = uint8_t(t.Mes);
  d[1] = uint8_t(t.Dia);
  r_P16(d + 2, uint16_t(t.Anyo));
  r_P16(d + 4, uint16_t(int16_t(t.Hora)));
  d[6] = uint8_t(t.Minuto);
  d[7] = uint8_t(int(std::trunc(t.Segundo)));
}

void TObjetoGarmin::Lee_Almanaque() const {
  if (Tipo != 500 && Tipo != 501) r_Falla(r_Desconocida("D5XX"));
}

void TObjetoGarmin::Lee_PVT(TDatosGPSActual& g) const {
  const char* desconocido = "Error: Unknown D8XX structure.";
  const uint8_t* d = Datos.Datos();
  if (Tipo == 800) {
    if (Datos.Len() < 64) r_Falla(desconocido);
    // Angles arrive in radians, latitude at 26 and longitude at 34; the point takes longitude
    // first and degrees.
    TPuntoGrados p(r_F64(d + 34) * 180 / M_PI, r_F64(d + 26) * 180 / M_PI, 0);
    DString error;
    if (!Transforma_Grados_Datum(p, 0, -1, error)) Lanza_ErrorPr(true, error.Texto(), "");
    g.Coord.Asigna_Grados(p);
    // Days times 86400, plus the seconds within the week, minus the leap seconds. With day 1000,
    // 100.5 s and 18 leap seconds, `t` is 86400082.5. The whole part goes through the integer
    // conversion and the 0.5 is added to the seconds afterwards, since the conversion would lose
    // it.
    const double t = double(r_I32(d + 60)) * 86400 + r_F64(d + 18) - r_I16(d + 58);
    const double entero = std::trunc(t);
    Temps_de_Segundos_Garmin(int32_t(entero), g.Hora);
    g.Hora.Segundo += float(t - entero);
    const int16_t fix = r_I16(d + 16);
    // Codes 0 and 1 mean the receiver has no usable fix; every other value counts as one.
    g.Fix = fix != 0 && fix != 1;
    const double este = r_F32(d + 42), norte = r_F32(d + 46);
    double a = 0;
    g.Velocidad = 0;
    if (std::fabs(este) >= 1e-5 || std::fabs(norte) >= 1e-5) {
      g.Velocidad = std::hypot(este, norte);
      a = std::atan2(norte, este);
    }
    // atan2 measures from east, counter-clockwise, while a heading runs from north, clockwise.
    // Moving north-west, `a` is 3π/4, the difference is -π/4 and the wrap gives 7π/4. The result
    // is in radians, from 0 up to but not including 2π.
    double rumbo = M_PI / 2 - a;
    if (rumbo < 0) rumbo += 2 * M_PI;
    g.Rumbo = rumbo;
    // The first term is the height above the ellipsoid and the second the ellipsoid's height above
    // sea level, so the sum is the altitude above sea level.
    g.Coord.Altitud = r_F32(d) + r_F32(d + 54);
    g.Ultimo_Movil = true;
    g.HDOP = r_F32(d + 4);
    return;
  }
  // Twelve satellite slots of 7 bytes make the 84 required.
  if (Tipo != TIPO_SATELITES_GARMIN || Datos.Len() < 84) r_Falla(desconocido);
  g.Textos[TEXTO_SATS_ACTIVOS].Vacia();
  DString& s = g.Textos[TEXTO_SATS_VISTA];
  s = DString("$QORSIRFGSV,");
  s.Pon_Decimales(1);
  s.Anade_Texto("0,12,");
  int usados = 0;
  // All twelve slots go into the sentence, empty ones included, to match the count of 12 in its
  // header. Each adds five fields: number, elevation, azimuth, signal and whether it is used. A
  // slot number of 255 is written as 0.
  for (int i = 0; i < 12; ++i) {
    const uint8_t* c = d + 7 * i;
    const uint16_t snr = r_U16(c + 1);
    const bool usado = c[6] & 0x04;
    usados += usado;
    s.Anade_Entero(c[0] == 255 ? 0 : c[0]).Anade_Caracter(',');
    s.Anade_Real(c[3]).Anade_Caracter(',');
    s.Anade_Real(r_U16(c + 4)).Anade_Caracter(',');
    // The raw signal is scaled by 1000/65536, so 2949 gives about 45. Zero and values from 0xFF00
    // up are written as 0.
    s.Anade_Real(snr > 0 && snr < 0xFF00 ? snr * 1000.0 / 65536 : 0.0).Anade_Caracter(',');
    s.Anade_Entero(usado ? 1 : 0).Anade_Caracter(',');
  }
  // With no satellite in use the count is stored as -1, not 0.
  g.Satelites = usados ? usados : -1;
}
