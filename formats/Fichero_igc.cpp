/*
 * Reads and writes tracks as IGC text, where the first letter of a line gives its record kind.
 * TLectorIGC makes one pass over a memory buffer: the date must precede the fixes, and an L record
 * belongs to the track or to the latest fix according to its place. The signature is then checked,
 * absent altitudes are marked and the track is recalculated. For writing, Cuerpo_IGC builds the
 * whole body in memory so that Guarda_IGC can sign it before anything reaches the file; a complete
 * save of a track that holds its original text writes that text instead.
 */
#include "Fichero_igc.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "Campos.h"
#include "Datums.h"
#include "Fichero_qor.h"
#include "Firma_igc.h"
#include "Idioma_gps.h"
#include "Monitor_proc.h"
#include "Plat_memoria.h"
#include "Punt_grados.h"
#include "Registra.h"
#include "Ruta.h"
#include "Vol_gps.h"

namespace {

constexpr const char* kVersion = "1.0";
constexpr const char* kSinFecha = "Record HFDTE is necesary in the file to select a date";
constexpr const char* kErrorPuntos = "Error reading IGC points";
constexpr const char* kErrorFirma = "Error signing the IGC file";
constexpr const char* kModificado = "Detected modified Senderix IGC file ";
// Fewer bytes than a B record: a point count read from a file never reserves
// more points than the file could hold.
constexpr int64_t kBytes_B = 35;

using sv = std::string_view;

bool Empieza(sv s, sv prefijo) { return s.size() >= prefijo.size() && s.compare(0, prefijo.size(), prefijo) == 0; }

sv Recorta(sv s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// The text after the first ':' (empty without one).
sv Tras_Dos_Puntos(sv s) {
  // Only the first colon cuts, so a value with colons stays whole: "LXSX     ICON:C:\a.bmp" gives
  // "C:\a.bmp".
  const size_t p = s.find(':');
  return p == sv::npos ? sv() : s.substr(p + 1);
}

// std::from_chars accepts neither leading blanks nor a '+', so both are removed first. Characters
// after the number are ignored ("12abc" gives 12); text without a number, or one too large, gives
// defecto.
long long Entero(sv s, long long defecto = 0) {
  s = Recorta(s);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  long long v = defecto;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  return r.ec == std::errc() ? v : defecto;
}

// As Entero, for decimals. std::from_chars ignores the locale, so "1.5" reads the same where the
// system writes a decimal comma.
double Real(sv s, double defecto = 0) {
  s = Recorta(s);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  double v = defecto;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  return r.ec == std::errc() ? v : defecto;
}

bool Digitos(sv s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// The line end goes before the new line, not after it, so the text never gains a trailing one
// here.
void Anade_Linea(DString& texto, sv linea) {
  if (!texto.Es_Vacia()) texto.Anade("\r\n");
  texto.Anade(DString(linea));
}

// "ddmmyy" after "HFDTE", or "DATE:ddmmyy[,nn]" of newer recorders.
bool Lee_HFDTE(sv linea, TTempsUTC& fecha) {
  sv s = linea.substr(std::min<size_t>(5, linea.size()));
  if (Empieza(s, "DATE:")) s.remove_prefix(5);
  // The six digits are checked before being cut in pairs, so the Entero calls below cannot fall
  // back to their default.
  if (s.size() < 6 || !Digitos(s.substr(0, 6))) return false;
  const int d = int(Entero(s.substr(0, 2))), m = int(Entero(s.substr(2, 2))), a = int(Entero(s.substr(4, 2)));
  if (d < 1 || d > 31 || m < 1 || m > 12) return false;
  TTempsUTC t;
  t.Dia = d;
  t.Mes = m;
  // Two-digit years below 50 are 20xx, the others 19xx: "150723" is 15 July 2023 and "150798" is
  // 15 July 1998.
  t.Anyo = a < 50 ? 2000 + a : 1900 + a;
  if (!t.Es_Valido()) return false;  // 31 February
  // Assigned only once everything has passed, so a bad line leaves the caller's earlier date as it
  // was.
  fecha = t;
  return true;
}

// Sets the track's limits from the corners of a COORDBOX line. The datum arguments are those of
// Cuerpo_IGC swapped, which undoes the conversion made when the box was written.
void Pon_Limites(TVolGPS& v, double x1, double y1, double x2, double y2) {
  TPuntoGrados a(x1, y1), b(x2, y2);
  DString e;
  Transforma_Grados_Datum(a, 0, -1, e);
  Transforma_Grados_Datum(b, 0, -1, e);
  v.Limites = TRectCoord(TPuntoCoord(a.x, a.y), TPuntoCoord(b.x, b.y));
}

bool Cancelado(TMonitorProc* m) { return m && m->Flag_Cancelado.load(); }

}  // namespace

// ================================================================ small helpers

int Horas_Zona(double segundos) {
  // Half a second is added away from zero before truncating, so an offset a hair short of the hour
  // still counts: 3599.6 s gives 1 and -3600 s gives -1. Part hours are cut: 19800 s gives 5.
  const double s = segundos > 0 ? segundos + 0.5 : segundos - 0.5;
  return int(std::trunc(s / 3600.0));
}

// One character per value: 0 to 9 as digits, then letters, so 10 is 'A' and 35 is 'Z'. Negative
// values become '0'. Valor_Digito_IGC reverses it over 0 to 35.
char Digito_IGC(int valor) {
  if (valor < 0) valor = 0;
  return valor < 10 ? char('0' + valor) : char('A' + (valor - 10));
}

// Accepts lower case too, so 'b' and 'B' are both 11; -1 tells the caller that the character is no
// digit of this kind.
int Valor_Digito_IGC(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  return -1;
}

void Vacia_Textos_IGC(TVolGPS& v) {
  v.Datos_IGC.Registro_A.Vacia();
  v.Datos_IGC.Otros_H.Vacia();
  v.Datos_IGC.Texto_1.Vacia();
  v.Datos_IGC.Texto_2.Vacia();
  v.Datos_IGC.Texto_3.Vacia();
  v.Datos_IGC.Registro_I.Vacia();
  v.Datos_IGC.Registros_C.Vacia();
}

// ================================================================ writing

bool Cuerpo_IGC(TVolGPS& v, std::string& s, DString& error, TMonitorProc* monitor) {
  int paso = 0;
  int punto = -1;
  try {
    s.clear();
    // An estimate of 40 bytes a fix plus the header, to spare the string repeated growth on long
    // tracks; a longer body still fits, since the string grows.
    s.reserve(size_t(v.Num_Puntos()) * 40 + 2048);
    auto linea = [&](const char* prefijo, sv valor) {
      s += prefijo;
      s += valor;
      s += "\r\n";
    };
    auto si_hay = [&](const char* prefijo, const DString& valor) {
      if (!valor.Es_Vacia()) linea(prefijo, valor.Vista());
    };
    paso = 1;
    // A stored record already carries its CR LF, put there by the reader or by the branch below,
    // so it is copied without adding one.
    if (!v.Datos_IGC.Registro_A.Es_Vacia()) {
      s += v.Datos_IGC.Registro_A.Vista();
    } else {
      std::string a = "AXSX";
      a += v.Id_Registrador.Vista();
      if (!v.Id_Registrador_2.Es_Vacia()) {
        a += '|';
        a += v.Id_Registrador_2.Vista();
      }
      a += "\r\n";
      v.Datos_IGC.Registro_A = a.c_str();
      s += a;
    }
    paso = 2;
    const TTempsUTC inicio = v.Hora_Inicio_UTC();
    char b[160];
    std::snprintf(b, sizeof b, "HFDTE%02d%02d%02d\r\n", inicio.Dia % 100, inicio.Mes % 100, inicio.Anyo % 100);
    s += b;
    paso = 3;
    linea("HFPLTPilot:", v.Nombre_Piloto.Vista());
    // The sign is turned here and turned back by Registro_H: an offset of 7200 s is written as -2
    // and read as 7200 s again. Change both or neither.
    std::snprintf(b, sizeof b, "HFTZOTimezone:%d\r\n", -Horas_Zona(v.Diferencia_Horaria().Segundos()));
    s += b;
    paso = 4;
    linea("HFSITSite:", v.Despegue.Vista());
    linea("HPGTYGliderType:", v.Tipo_Ala.Vista());
    linea("HPGIDGliderID:", v.Id_Ala.Vista());
    s += "HFDTM100DATUM:WGS-1984\r\n";
    linea("HFCIDCOMPETITIONID:", v.Id_Competicion.Vista());
    linea("HFCCLCOMPETITIONCLASS:", v.Clase_Competicion.Vista());
    si_hay("HFSCMSecondCrewMember:", v.Segundo_Tripulante);
    si_hay("HFPRSPRESSALTSENSOR:", v.Sensor_Presion);
    // These H lines were kept whole with their line ends when read, so they go out as one block.
    s += v.Datos_IGC.Otros_H.Vista();
    s += v.Datos_IGC.Texto_1.Vista();
    paso = 5;
    si_hay("LXSX     ICON:", v.Fichero_Icono.Cadena);
    si_hay("LXSX     3DICON:", v.Fichero_Icono_3D.Cadena);
    // Three digits per component, because the reader cuts the value by position: 255, 128, 0 is
    // written as "255128000".
    std::snprintf(b, sizeof b, "LXSX     COLOR:%03d%03d%03d\r\n", v.Color.GetR(), v.Color.GetG(),
                  v.Color.GetB());
    s += b;
    if (v.Grosor != 2) {
      std::snprintf(b, sizeof b, "LXSX     WIDTH:%d\r\n", int(v.Grosor));
      s += b;
    }
    if (v.Grosor_Metros > 0) {
      std::snprintf(b, sizeof b, "LXSX     WIDT_M:%.1f\r\n", v.Grosor_Metros);
      s += b;
    }
    si_hay("LXSX     EMAIL:", v.Email);
    si_hay("LXSX     USERID:", v.Id_Usuario);
    si_hay("LXSX     POLAR:", v.Polar);
    si_hay("LXSX     LANDING:", v.Aterrizaje);
    si_hay("LXSX     SHORTNAME:", v.Titulo);
    paso = 6;
    {
      // Each comment line becomes an L record of its own. CR LF gives an empty piece between its
      // two characters, which is skipped, so "a\r\nb" yields "La" and "Lb"; empty comment lines
      // are dropped the same way.
      const sv c = v.Comentarios.Vista();
      size_t desde = 0;
      while (desde < c.size()) {
        size_t hasta = c.find_first_of("\r\n", desde);
        if (hasta == sv::npos) hasta = c.size();
        if (hasta > desde) linea("L", c.substr(desde, hasta - desde));
        desde = hasta + 1;
      }
    }
    paso = 7;
    s += v.Datos_IGC.Registros_C.Vista();
    // The count and the box must stay ahead of the fixes: the reader looks for both only while the
    // track has no fix yet.
    std::snprintf(b, sizeof b, "LXSX POINTSCOUNT:%d\r\n", v.Num_Puntos());
    s += b;
    {
      // The box covers the existing fixes only. Without one, r stays invalid and no COORDBOX line
      // is written.
      TRectCoord r;
      for (int i = 0; i < v.Num_Puntos(); ++i)
        if (v.Existe_Punto(i)) r.Anyade_Punto(v.Punto(i).Coord, 0);
      if (r.Valido) {
        TPuntoGrados a(r.Esquina1.X(), r.Esquina1.Y()), c(r.Esquina2.X(), r.Esquina2.Y());
        DString e;
        Transforma_Grados_Datum(a, -1, 0, e);
        Transforma_Grados_Datum(c, -1, 0, e);
        std::snprintf(b, sizeof b, "LXSX COORDBOX:%.6f,%.6f,%.6f,%.6f\r\n", a.x, a.y, c.x, c.y);
        s += b;
      }
    }
    paso = 8;
    // Strict readers refuse an I record that declares nothing: none is written.
    auto registro_i = [&](sv i) {
      if (!i.empty() && !Empieza(i, "I00")) linea("", i);
    };
    // A record kept from a read file goes first; it is cut at its first CR or LF so that linea
    // adds exactly one line end. Otherwise the record is made from the track's point fields.
    if (!v.Datos_IGC.Registro_I.Es_Vacia()) {
      sv i = v.Datos_IGC.Registro_I.Vista();
      i = i.substr(0, i.find('\r'));
      i = i.substr(0, i.find('\n'));
      registro_i(i);
    } else {
      DString i;
      v.Campos_Punto.Escribe_Registro_I(i);
      registro_i(i.Vista());
    }
    TTempsUTC fecha = inicio;
    DString t;
    const int n = v.Num_Puntos();
    for (int i = 0; i < n; ++i) {
      if (!v.Existe_Punto(i)) continue;
      punto = i;
      if (!v.Punto(i).Guarda_IGC(t, v.Campos_Punto, fecha, error, i)) {
        error.Anade(" >>np=").Anade_Entero(i);
        return false;
      }
      s += t.Vista();
      // Progress and cancelling are looked at on indices 0, 4096, 8192 and so on, which keeps
      // their cost out of the loop. The first fix is included.
      if (monitor && (i & 0xFFF) == 0) {
        monitor->Posicion = i;
        if (Cancelado(monitor)) {
          error = Idioma_DorodEDE.Texto(81);
          return false;
        }
      }
    }
    // From here on an exception must report the step again and not the last fix written.
    punto = -1;
    paso = -10;
    // Comes after the fixes, where the reader skips it by name; otherwise it would be added to the
    // section name of the last fix.
    linea("LXSX     VERSION:", kVersion);
    return true;
  } catch (...) {
    // The number tells where it stopped: 7 is the step that writes the C records, count and box,
    // while 1012 is the fix with index 12.
    error.Formatea("Undef Error in TVolGPS::Guarda_IGC_2 tr=%d", punto >= 0 ? 1000 + punto : paso);
    return false;
  }
}

// Writes the body alone: no signature, no progress, and the track keeps its modified mark.
bool Guarda_IGC_2(TVolGPS& v, TFicheroQOR& f, DString& error) {
  std::string s;
  if (!Cuerpo_IGC(v, s, error, nullptr)) return false;
  return f.Graba_Bytes(s.data(), int64_t(s.size()));
}

bool Guarda_IGC(TVolGPS& v, TFicheroQOR& f, DString& error, bool completo, TMonitorProc* monitor) {
  try {
    f.Pon_Separador_Salida(0);
    // The kept text is written unchanged, because a foreign signature would no longer match a body
    // built anew. An incomplete save does not take this path.
    if (completo && !v.IGC_Original.Es_Vacia()) {
      if (!f.Graba_Bytes(v.IGC_Original.Texto(), v.IGC_Original.Longitud())) return false;
      v.Desmarca_Modificado();
      return true;
    }
    if (!completo) return Guarda_IGC_2(v, f, error);
    std::string cuerpo;
    if (!Cuerpo_IGC(v, cuerpo, error, monitor)) return false;
    DString g;
    if (v.Firmado) {
      if (v.Firma_Propia) {
        // A file that should carry the program's signature and cannot is not
        // written at all: a bare record would pass for a signed file.
        TFirmaVetraIGC firma;
        // The signature covers exactly the bytes in cuerpo, so nothing may be added to or changed
        // in the body between this call and the write.
        if (!firma.Firma(cuerpo.data(), int(cuerpo.size()), g)) {
          error = kErrorFirma;
          return false;
        }
        v.Registro_G = g;
      } else {
        g = v.Registro_G;
      }
    }
    if (!f.Graba_Bytes(cuerpo.data(), int64_t(cuerpo.size()))) return false;
    if (!g.Es_Vacia() && !f.Graba_Bytes(g.Texto(), g.Longitud())) return false;
    // Reached only after body and signature are both written, so a failed save leaves the track
    // marked as it was.
    v.Desmarca_Modificado();
    return true;
  } catch (...) {
    error = "Undef error in TVolGPS::Guarda_IGC";
    return false;
  }
}

// ================================================================ reading

namespace {

// The state of one read: each record kind is read by a function of its own.
// datos is followed by a NUL: a fix record is read up to its line end.
class TLectorIGC {
 public:
  TLectorIGC(TVolGPS& v, sv datos, DString& error, bool solo_limites)
      : v_(v), datos_(datos), error_(error), solo_limites_(solo_limites) {}

  bool Lee(const char* nombre, TMonitorProc* monitor);

 private:
  enum class Paso { Sigue, Fin, Error };

  void Vacia_Track();
  void Reserva_Puntos();
  Paso Lee_Registro(sv linea, size_t inicio_linea);
  void Registro_A(sv linea);
  void Registro_I(sv linea);
  Paso Registro_B(sv linea, size_t inicio_linea);
  void Registro_G(size_t inicio_linea, sv linea);
  void Registro_C(sv linea);
  void Registro_H(sv linea);
  Paso Registro_L_Track(sv linea);
  void Registro_L_Punto(sv linea);
  void Comprueba_Firma(const char* nombre);
  void Marca_Altitudes_Ausentes();

  TVolGPS& v_;
  const sv datos_;
  DString& error_;
  const bool solo_limites_;
  Vector<int> catalogo_;  // fields declared by FIELD lines, in order
  TTempsUTC fecha_;
  bool hay_fecha_ = false;
  bool primera_g_ = false;
  bool hay_c_ = false;
  size_t firmado_hasta_ = 0;  // bytes before the first G line
  // End of the last line taken in, a single empty line included; the original text is kept up to
  // here.
  size_t fin_lectura_ = 0;
  // The shortest and longest B line. The minimum starts at the largest value so that the first B
  // line sets both.
  size_t b_min_ = SIZE_MAX, b_max_ = 0;
  int lineas_ = 0;
};

// Both the old and the present name of the program's own L records.
bool Es_L(sv linea, const char* viejo, const char* nuevo) {
  return (viejo && Empieza(linea, viejo)) || Empieza(linea, nuevo);
}

// Runs before any record is read, because Registro_G appends to the signature text and uses
// Firmado to know whether a G line has been seen: leftovers of an earlier read would mix with the
// new ones.
void TLectorIGC::Vacia_Track() {
  v_.IGC_Original.Vacia();
  Vacia_Textos_IGC(v_);
  v_.Registro_G.Vacia();
  v_.Tiene_Desfase_Horario = false;
  v_.Firmado = false;
  v_.Firma_Propia = false;
  v_.Recalculo_Pendiente = true;
}

// Room for every fix record at once: points made one by one cost far more
// than a block. Files of other recorders carry no point count. Records end in
// LF (CR LF, or CR alone from old recorders): lines are found with memchr,
// which looks at many bytes a step.
void TLectorIGC::Reserva_Puntos() {
  // A read for the limits alone may end at the COORDBOX line, so it claims no room here; nor does
  // a track that already has points.
  if (solo_limites_ || v_.Num_Puntos() != 0) return;
  // A B record at the very start has no line end before it, so the loop below would miss it.
  int64_t registros_b = !datos_.empty() && datos_[0] == 'B';
  const char* const fin_datos = datos_.data() + datos_.size();
  for (const char sep : {'\n', '\r'}) {
    int64_t n = 0;
    for (const char* q = datos_.data(); q < fin_datos;) {
      q = static_cast<const char*>(std::memchr(q, sep, size_t(fin_datos - q)));
      if (!q) break;
      if (++q < fin_datos && *q == 'B') ++n;
    }
    registros_b += n;
    // With LF lines the CR ones are counted already (a CR is followed by LF).
    if (n > 0) break;
  }
  if (registros_b > 0 && registros_b < INT32_MAX && v_.Puntos.Capacidad() < registros_b)
    v_.Puntos.Reserva(int32_t(registros_b), true);
}

TLectorIGC::Paso TLectorIGC::Lee_Registro(sv linea, size_t inicio_linea) {
  // Needs a non-empty line; Lee filters the empty ones out. Kinds without a case are skipped
  // without an error.
  switch (linea[0]) {
    case 'A': Registro_A(linea); break;
    case 'I': Registro_I(linea); break;
    case 'B': return Registro_B(linea, inicio_linea);
    case 'G': Registro_G(inicio_linea, linea); break;
    case 'C': Registro_C(linea); break;
    case 'H': Registro_H(linea); break;
    case 'L':
      // The same L record means different things by its place: until a fix has been stored it
      // describes the track, afterwards the latest fix.
      if (v_.Num_Puntos() == 0) return Registro_L_Track(linea);
      Registro_L_Punto(linea);
      break;
    default: break;
  }
  return Paso::Sigue;
}

// Takes the recorder ids from the line: "AXSX123|45" gives "123" and "45". With another maker's
// prefix only the 'A' is dropped, so the letters after it stay in the id.
void TLectorIGC::Registro_A(sv linea) {
  sv a = linea.substr(1);
  if (Empieza(linea, "AXXX") || Empieza(linea, "AXSX")) a = linea.substr(4);
  a = Recorta(a);
  const size_t barra = a.find('|');
  v_.Id_Registrador = DString(Recorta(a.substr(0, barra)));
  v_.Id_Registrador_2 = barra == sv::npos ? DString() : DString(a.substr(barra + 1));
  v_.Datos_IGC.Registro_A = DString(std::string(linea) + "\r\n");
}

void TLectorIGC::Registro_I(sv linea) {
  v_.Datos_IGC.Registro_I = DString(linea);
  v_.Campos_Punto.Lee_Registro_I(v_.Datos_IGC.Registro_I.Texto(), &catalogo_);
}

TLectorIGC::Paso TLectorIGC::Registro_B(sv linea, size_t inicio_linea) {
  // A B record holds the time of day but no date, so without an earlier HFDTE the read stops here.
  if (!hay_fecha_) {
    error_ = kSinFecha;
    return Paso::Error;
  }
  // Measured before parsing, so fixes that are dropped below count for B_Misma_Longitud too.
  b_min_ = std::min(b_min_, linea.size());
  b_max_ = std::max(b_max_, linea.size());
  // The fix is made in place at the end of the array and gets its track before it is parsed; a
  // failed parse takes it off again.
  TPuntVol& p = v_.Puntos.Nuevo_Elem();
  p.Asigna_Padre(&v_);
  // The record ends at its CR, LF or the end of the text.
  if (!p.Lee_IGC(datos_.data() + inicio_linea, fecha_, v_.Campos_Punto)) {
    // A fix without position or time has no place in the track.
    v_.Puntos.Quita_Ultimo();
    // The text is set but the reading goes on, so Lee can return true with a text in error_: the
    // result tells success, not the text.
    error_ = kErrorPuntos;
  }
  return Paso::Sigue;
}

void TLectorIGC::Registro_G(size_t inicio_linea, sv linea) {
  // lineas_ counts non-empty lines and is already raised for this one, so 1 means the file opens
  // with a G record. Comprueba_Firma then treats the track as unsigned.
  if (lineas_ == 1) primera_g_ = true;
  // Only the first G line sets the mark. Later ones find Firmado true, so the signed part ends
  // where the first one starts.
  if (!v_.Firmado) firmado_hasta_ = inicio_linea;
  v_.Firmado = true;
  // A signature split over several G lines is joined into one text, with no line ends between the
  // pieces.
  v_.Registro_G.Anade(DString(linea));
}

// The declaration becomes the track's task route; the records themselves are
// kept as read and written back with the track.
void TLectorIGC::Registro_C(sv linea) {
  if (!hay_c_) v_.Datos_IGC.Registros_C.Vacia();
  // The cast fails for null and for a route of another class alike. Either way a new TRuta takes
  // its place; deleting null does nothing.
  auto* tarea = dynamic_cast<TRuta*>(v_.Ruta_Tarea);
  if (!tarea) {
    delete v_.Ruta_Tarea;
    tarea = new TRuta(&v_);
    v_.Ruta_Tarea = tarea;
  }
  const std::string registro(linea);
  // The second argument is true for the first C line only, so hay_c_ must not change before this
  // call.
  tarea->Lee_Linea_Declaracion_IGC(registro.c_str(), !hay_c_);
  hay_c_ = true;
  v_.Datos_IGC.Registros_C.Anade(DString(registro + "\r\n"));
}

void TLectorIGC::Registro_H(sv linea) {
  // The code is the third to fifth characters, so the source letter does not matter: "HFGTY" and
  // "HPGTY" both give GTY.
  const sv codigo = linea.size() >= 5 ? linea.substr(2, 3) : sv();
  const sv texto = Recorta(Tras_Dos_Puntos(linea));
  struct TCampoH {
    const char* codigo;
    DString TVolGPS::*campo;
  };
  // Pairs each code with the text field it fills, so another plain text header needs just one more
  // row here. Such a row also keeps the line out of Otros_H.
  static constexpr TCampoH kCampos[] = {
      {"PLT", &TVolGPS::Nombre_Piloto},   {"SIT", &TVolGPS::Despegue},
      {"GTY", &TVolGPS::Tipo_Ala},        {"GID", &TVolGPS::Id_Ala},
      {"CID", &TVolGPS::Id_Competicion},  {"CCL", &TVolGPS::Clase_Competicion},
      {"SCM", &TVolGPS::Segundo_Tripulante}, {"PRS", &TVolGPS::Sensor_Presion},
  };
  for (const TCampoH& c : kCampos)
    if (codigo == c.codigo) {
      v_.*c.campo = DString(texto);
      return;
    }
  // A malformed date line leaves both the date and the flag alone. A later good one replaces the
  // date for the fixes that follow it.
  if (codigo == "DTE") {
    if (Lee_HFDTE(linea, fecha_)) hay_fecha_ = true;
  } else if (codigo == "TZO") {
    v_.Desfase_Horario = TDifTemps(-double(Entero(Tras_Dos_Puntos(linea))) * 3600.0);
    v_.Tiene_Desfase_Horario = true;
  } else if (codigo != "DTM") {
    // Unknown headers are kept whole for writing back. DTM is left out because Cuerpo_IGC writes
    // its own datum line, and keeping it would give two.
    v_.Datos_IGC.Otros_H.Anade(DString(std::string(linea) + "\r\n"));
  }
}

// An L record before the first fix belongs to the track.
TLectorIGC::Paso TLectorIGC::Registro_L_Track(sv linea) {
  const sv valor = Tras_Dos_Puntos(linea);
  // Empty on purpose: the line is recognised so that it does not end up among the comments in the
  // last branch.
  if (Es_L(linea, "LSENDERIXVERSION", "LXSX     VERSION")) {
  } else if (Es_L(linea, "LSENDERIXICON", "LXSX     ICON")) {
    v_.Fichero_Icono.Copia(DString(valor));
  } else if (Es_L(linea, "LSENDERIX3DIC", "LXSX     3DIC")) {
    v_.Fichero_Icono_3D.Copia(DString(valor));
  } else if (Es_L(linea, "LSENDERIXEMAIL", "LXSX     EMAIL")) {
    v_.Email = DString(valor);
  } else if (Es_L(linea, nullptr, "LXSX     POLAR")) {
    v_.Polar = DString(valor);
  } else if (Es_L(linea, nullptr, "LXSX     LANDING:")) {
    v_.Aterrizaje = DString(valor);
  } else if (Es_L(linea, nullptr, "LXSX     SHORTNAME:")) {
    v_.Titulo = DString(valor);
  } else if (Es_L(linea, "LSENDERIXUSERID", "LXSX     USERID")) {
    v_.Id_Usuario = DString(valor);
  } else if (Es_L(linea, "LSENDERIXCOLOR", "LXSX     COLOR")) {
    const sv c = Recorta(valor);
    // Nine digits are needed, three per component: "255128000" is 255, 128, 0. Anything else
    // leaves the track's colour as it is.
    if (c.size() >= 9 && Digitos(c.substr(0, 9)))
      v_.Color = TColorIG::TColorIG_RGB(uint8_t(Entero(c.substr(0, 3))), uint8_t(Entero(c.substr(3, 3))),
                                        uint8_t(Entero(c.substr(6, 3))));
  } else if (Es_L(linea, "LSENDERIXWIDTH", "LXSX     WIDTH")) {
    v_.Grosor = int32_t(Entero(valor, 2));
  } else if (Es_L(linea, nullptr, "LXSX     WIDT_M")) {
    v_.Grosor_Metros = Real(valor, -1);
  } else if (Es_L(linea, nullptr, "LXSX FIELD")) {
    const std::string l(linea);
    const int id = Lee_Linea_LXSX_Campo(l.c_str());
    if (id >= 0) catalogo_.Nuevo_Elem() = id;
  } else if (Es_L(linea, nullptr, "LXSX POINTSCOUNT")) {
    // 17 is the length of "LXSX POINTSCOUNT:"; on a shorter line substr gets the line's own size,
    // which gives an empty text and so a count of 0.
    const long long n = Entero(linea.substr(std::min<size_t>(17, linea.size())));
    // A damaged count must not claim memory the file cannot fill.
    const long long tope = int64_t(datos_.size()) / kBytes_B + 1;
    // In a file of 70000 bytes the ceiling is 70000 / 35 + 1 = 2001, so a count of 9000000
    // reserves 2001 points.
    const long long pedido = std::min(n, tope);
    if (n > 0 && n < 10000000 && v_.Puntos.Capacidad() < pedido) v_.Puntos.Reserva(int32_t(pedido), true);
  } else if (Es_L(linea, nullptr, "LXSX COORDBOX")) {
    // When only the limits are wanted, a box of four values ends the read at once. Without one the
    // reading goes on through the whole file, and a full read ignores the line.
    if (solo_limites_) {
      std::vector<sv> p;
      sv r = Tras_Dos_Puntos(linea);
      // With no comma left, c is npos and substr takes the rest, so the last value is stored
      // before the loop ends.
      for (;;) {
        const size_t c = r.find(',');
        p.push_back(r.substr(0, c));
        if (c == sv::npos) break;
        r.remove_prefix(c + 1);
      }
      if (p.size() == 4) {
        Pon_Limites(v_, Real(p[0]), Real(p[1]), Real(p[2]), Real(p[3]));
        return Paso::Fin;
      }
    }
  } else {
    // Any other L line is a comment; dropping its 'L' reverses what Cuerpo_IGC adds.
    Anade_Linea(v_.Comentarios, linea.substr(1));
  }
  return Paso::Sigue;
}

// An L record after a fix belongs to that fix.
void TLectorIGC::Registro_L_Punto(sv linea) {
  TPuntVol& p = v_.Ultimo_Punto();
  // Both the old and the present prefixes tested here with TRX and TRC are 12 characters long, so
  // one cut serves both names; a shorter line gives an empty rest.
  const sv resto = linea.size() > 12 ? linea.substr(12) : sv();
  const std::string l(linea);
  if (Es_L(linea, "LSENDERIXVERSION", "LXSX     VERSION")) {
  } else if (Es_L(linea, "LSENDERIXTRX", "LXSX     TRX")) {
    p.Lee_Linea_Datos(std::string(resto).c_str());
  } else if (Es_L(linea, "LSENDERIXTRC", "LXSX     TRC")) {
    // Section data exist only for fixes that need them, so they are made on first use. Several TRC
    // lines add up to a name of several lines.
    if (!p.Datos_Tramo) p.Datos_Tramo = new TDatosTramoTrack;
    Anade_Linea(p.Datos_Tramo->Nombre, resto);
  } else if (Es_L(linea, "LSENDERIXTRA", "LXSX     TRA")) {
    p.Anyade_Adjunto(l.c_str(), &p, false);
  } else if (Es_L(linea, nullptr, "LXSX     TTA")) {
    p.Anyade_Adjunto(l.c_str(), &p, true);
  } else {
    if (!p.Datos_Tramo) p.Datos_Tramo = new TDatosTramoTrack;
    Anade_Linea(p.Datos_Tramo->Nombre, linea.substr(1));
  }
}

void TLectorIGC::Comprueba_Firma(const char* nombre) {
  if (primera_g_) v_.Firmado = false;
  if (!v_.Firmado) return;
  // Only the program's own signature can be checked here; one from another recorder is kept along
  // with the text it belongs to.
  v_.Firma_Propia = TFirmaVetraIGC::Es_Firma_Propia(v_.Registro_G.Texto());
  if (v_.Firma_Propia) {
    TFirmaVetraIGC firma;
    // The check runs over the raw bytes before the first G line, not over a body written anew,
    // which could differ in spacing or order.
    if (!firma.Comprueba(datos_.data(), int(firmado_hasta_), v_.Registro_G.Texto())) {
      DString traza(kModificado);
      traza.Anade(nombre ? nombre : "").Anade(" ").Anade(v_.Registro_G);
      if (Registro_Global.load()) Registro_Global.load()->Anota(traza.Texto());
      // A failed check does not fail the read: the track loads as an unsigned one, and the event
      // goes to the log when there is one.
      v_.Firmado = v_.Firma_Propia = false;
      v_.Registro_G.Vacia();
    }
  } else {
    // Another recorder's signature holds only over these exact bytes.
    v_.IGC_Original = DString(sv(datos_.data(), fin_lectura_));
  }
}

// A recorder without a barometer (or without GPS altitude) writes zeros there.
void TLectorIGC::Marca_Altitudes_Ausentes() {
  // One fix above half a metre is enough to show that the source exists. With GPS heights present
  // and each pressure height 0, just Alt_Baro becomes -9999, in every fix.
  bool gps = false, baro = false;
  for (int i = 0; i < v_.Num_Puntos(); ++i) {
    if (!v_.Existe_Punto(i)) continue;
    gps = gps || v_.Punto(i).Alt_GPS > 0.5f;
    baro = baro || v_.Punto(i).Alt_Baro > 0.5f;
  }
  if (gps && baro) return;
  for (int i = 0; i < v_.Num_Puntos(); ++i) {
    if (!v_.Existe_Punto(i)) continue;
    TPuntVol& p = v_.Punto(i);
    if (!gps) p.Alt_GPS = -9999;
    if (!baro) p.Alt_Baro = -9999;
    // The stored altitude is blanked before Altitud() is asked, so the value derived from the
    // zeros just removed is gone by then.
    p.Coord.Altitud = -9999;
    p.Coord.Altitud = p.Altitud();
  }
}

// Runs the whole read: clear, reserve, split into lines, hand each line to its record function,
// then the steps that need all the fixes. False means an error or a cancel; records taken in
// before that stay in the track.
bool TLectorIGC::Lee(const char* nombre, TMonitorProc* monitor) {
  Vacia_Track();
  if (monitor) {
    monitor->Total = int32_t(std::min<size_t>(datos_.size(), INT32_MAX));
    monitor->Posicion = 0;
  }
  Reserva_Puntos();
  bool vacia_anterior = false;
  size_t pos = 0;
  const size_t total = datos_.size();
  while (pos < total) {
    // One raw line: up to CR or LF; a LF after a CR belongs to it.
    size_t fin = pos;
    while (fin < total && datos_[fin] != '\r' && datos_[fin] != '\n') ++fin;
    size_t siguiente = fin;
    if (siguiente < total) {
      // CR LF counts as one line end. Taken as two it would leave an empty line after each record,
      // and the rule for empty lines below would misread the file.
      if (datos_[siguiente] == '\r' && siguiente + 1 < total && datos_[siguiente + 1] == '\n')
        siguiente += 2;
      else
        ++siguiente;
    }
    const sv linea(datos_.data() + pos, fin - pos);
    const size_t inicio_linea = pos;
    pos = siguiente;
    if (linea.empty()) {
      // One empty line is skipped; a second one ends the file.
      if (vacia_anterior) break;
      vacia_anterior = true;
      fin_lectura_ = pos;
      continue;
    }
    vacia_anterior = false;
    ++lineas_;
    const Paso paso = Lee_Registro(linea, inicio_linea);
    if (paso == Paso::Error) return false;
    // The limits are known, so the signature check, the altitudes and the recalculation are all
    // skipped.
    if (paso == Paso::Fin) return true;
    fin_lectura_ = pos;
    if (!v_.Firmado) firmado_hasta_ = pos;
    // Once every 4096 non-empty lines, so that the atomic flag is not read for each record.
    if (monitor && (lineas_ & 0xFFF) == 0) {
      monitor->Posicion = int32_t(std::min<size_t>(pos, INT32_MAX));
      if (Cancelado(monitor)) {
        error_ = Idioma_DorodEDE.Texto(81);
        return false;
      }
    }
  }

  // True only if there was at least one B line and all those read had the same length.
  v_.Datos_IGC.B_Misma_Longitud = b_max_ > 0 && b_min_ == b_max_;
  Comprueba_Firma(nombre);
  Marca_Altitudes_Ausentes();
  v_.Recalculo_Pendiente = true;
  // Comes after the altitudes are marked, so that it works on the final values; the modified mark
  // is cleared last, since a track just read has no changes to save.
  v_.Recalculate(true);
  v_.Desmarca_Modificado();
  return true;
}

bool Lee_IGC_Vista(TVolGPS& v, sv datos, const char* nombre, DString& error, TMonitorProc* monitor,
                   bool solo_limites) {
  return TLectorIGC(v, datos, error, solo_limites).Lee(nombre, monitor);
}

}  // namespace

bool Lee_IGC_Bytes(TVolGPS& v, const std::string& datos, const char* nombre, DString& error,
                   TMonitorProc* monitor, bool solo_limites) {
  // std::string keeps a NUL after its last character, which meets the reader's need for one behind
  // the text.
  return Lee_IGC_Vista(v, datos, nombre, error, monitor, solo_limites);
}

bool Lee_IGC(TVolGPS& v, TFicheroQOR& f, DString& error, TMonitorProc* monitor, bool solo_limites) {
  f.Posiciona64(0);
  const int64_t n = f.Tamano64() - f.Posicion64();
  // The limit keeps the sizes within int, the type that the signature check takes, with some room
  // to spare.
  if (n < 0 || n > INT32_MAX - 16) {
    error = kErrorPuntos;
    return false;
  }
  // Read once into a buffer on huge pages: a copy of tens of megabytes on
  // fresh small pages costs more than parsing it.
  plat::Vector_Grande<char> datos(size_t(n) + 1);
  if (!f.Lee_Bloque(datos.data(), n)) {
    error = kErrorPuntos;
    return false;
  }
  return Lee_IGC_Vista(v, sv(datos.data(), size_t(n)), f.Nombre().Texto(), error, monitor, solo_limites);
}

bool Lee_IGC_Texto(TVolGPS& v, const char* texto, DString& error, TMonitorProc* monitor) {
  const std::string datos(texto ? texto : "");
  if (!Lee_IGC_Bytes(v, datos, "", error, monitor, false)) return false;
  // Set after the read, which clears this field at its start. A later complete save writes this
  // text back while the field still holds it.
  v.IGC_Original = texto ? texto : "";
  return true;
}
