// The IGC fix records of a track point: the B record with its extension
// values, the I record of the track's point fields, the program's L records
// that carry section style and attachments, and the daily HFDTE record.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Campos.h"
#include "Datums.h"
#include "Punt_grados.h"
#include "Punt_vol.h"
#include "Unidades.h"
#include "Valor_campo.h"

namespace {

// The last column a B record can address through a two-digit I record entry.
constexpr int kUltima_Columna = 99;

// A fix whose time of day lies more than this many seconds before the last
// fix's is on the next day.
constexpr double kDia_IGC_Inferido = 82800;

bool Digitos(const char* p, int n) {
  for (int i = 0; i < n; ++i)
    if (p[i] < '0' || p[i] > '9') return false;
  return true;
}

int Numero(const char* p, int n) {
  int v = 0;
  for (int i = 0; i < n; ++i) v = v * 10 + (p[i] - '0');
  return v;
}

// The quantity kind whose IGC unit a field is carried in; 0 for field 14,
// which is written in metres whatever its kind.
int Magnitud_IGC(int id) { return id == 14 ? 0 : Tipo_Magnitud_Campo(id); }

double A_IGC(double v, int kind) {
  if (kind <= 0) return v;
  return Unidades.Convierte(v, kind, Unidades.Unidad_Base(kind), Unidades.Unidad_IGC(kind));
}

double De_IGC(double v, int kind) {
  if (kind <= 0) return v;
  return Unidades.Convierte(v, kind, Unidades.Unidad_IGC(kind), Unidades.Unidad_Base(kind));
}

// Whole metres for the five altitude columns: truncated, 0 below sea level
// (as the format has it) and capped so that the record keeps its layout.
int Altitud_Columnas(double a) {
  if (!(a > 0)) return 0;
  return a >= 99999 ? 99999 : int(a);
}

void Escribe_En_Columnas(std::string& r, const TCampoPuntVol& c, const char* digitos) {
  const int w = c.Ultima - c.Primera + 1;
  if (c.Primera < 1 || w <= 0) return;
  if (int(r.size()) < c.Ultima) r.resize(size_t(c.Ultima), '0');
  const int n = int(std::strlen(digitos));
  for (int i = 0; i < w && i < n; ++i) r[size_t(c.Primera - 1 + i)] = digitos[i];
  r.resize(size_t(c.Ultima));
}

void Formatea_Valor(const TCampoPuntVol& c, double valor, char* out, size_t n) {
  const int w = c.Ultima - c.Primera + 1;
  const int kind = Magnitud_IGC(c.Id);
  double v = A_IGC(valor, kind);
  if (!std::isfinite(v)) v = 0;
  if (kind == MAGNITUD_VARIO) {
    v *= 10;
    const double a = std::fabs(v);
    const long long e = a >= 1e15 ? 999999999999999LL : (long long)a;
    std::snprintf(out, n, "%c%0*lld", v >= 0 ? '+' : '-', w > 1 ? w - 1 : 1, e);
  } else {
    const long long e = std::fabs(v) >= 1e15 ? 0 : (long long)v;
    std::snprintf(out, n, "%0*lld", w, e);
  }
}

}  // namespace

// ---------------------------------------------------------------- I record

void TCamposPuntVol::Escribe_Registro_I(DString& texto) const {
  std::string s;
  int declarados = 0;
  std::string entradas;
  int n = 0;
  for (int i = 0; i < Num_Elems(); ++i) {
    if (!Existe(i)) continue;
    const TCampoPuntVol& c = Elem_Const(i);
    ++n;
    DString codigo;
    Campo_a_Codigo_IGC(c.Id, codigo);
    DString declaracion;
    if (codigo == "XXX" && Linea_LXSX_Campo(c.Id, declaracion)) {
      s += declaracion.Texto();
      s += "\r\n";
      // Numbered among the declared fields, which is how readers find it.
      codigo.Formatea(">%02d", declarados++);
    }
    char col[8];
    std::snprintf(col, sizeof col, "%02d%02d", c.Primera, c.Ultima);
    entradas += col;
    entradas += codigo.Texto();
  }
  char cab[8];
  std::snprintf(cab, sizeof cab, "I%02d", n);
  s += cab;
  s += entradas;
  texto = s.c_str();
}

void TCamposPuntVol::Lee_Registro_I(const char* registro, const Vector<int>* catalogo) {
  while (Num_Elems() > 0) Borra_Elem(Num_Elems() - 1);
  if (!registro) return;
  const int longitud = int(std::strlen(registro));
  if (longitud < 3 || !Digitos(registro + 1, 2)) return;
  const int n = Numero(registro + 1, 2);
  int ordinal = 0;  // of the ">" entries
  int ultima = 35;
  for (int i = 0; i < n; ++i) {
    const int p = 3 + 7 * i;  // 0-based start of entry i
    if (p + 7 > longitud) break;
    const char* e = registro + p;
    if (!Digitos(e, 4)) break;
    TCampoPuntVol c;
    c.Primera = Numero(e, 2);
    c.Ultima = Numero(e + 2, 2);
    // Columns must follow the fixed part and each other, in order.
    if (c.Primera <= ultima || c.Ultima < c.Primera || c.Ultima > kUltima_Columna) break;
    ultima = c.Ultima;
    char codigo[4] = {e[4], e[5], e[6], 0};
    if (codigo[0] == '>') {
      const int k = ordinal++;
      c.Id = -1;
      if (catalogo && Digitos(codigo + 1, 2)) {
        const int nn = Numero(codigo + 1, 2);
        const int declarados = catalogo->Num_Elems();
        // Older files numbered the field by its place in the whole list; the
        // declarations are always in list order, so such a number is the
        // entry's own place while the declaration is the k-th.
        int usa = nn;
        if (nn == i && nn != k) usa = k;
        if (usa >= 0 && usa < declarados) c.Id = catalogo->Elem_Const(usa);
      }
    } else {
      c.Id = Codigo_IGC_a_Campo(codigo);
    }
    Nuevo_Elem() = c;
  }
}

// ---------------------------------------------------------------- values

void TCamposPuntVol::Escribe_Valor(const TCampoPuntVol& campo, double valor, DString& registro) const {
  char buf[64];
  Formatea_Valor(campo, valor, buf, sizeof buf);
  std::string r(registro.Vista());
  Escribe_En_Columnas(r, campo, buf);
  registro = r.c_str();
}

bool TCamposPuntVol::Lee_Valor(const TCampoPuntVol& campo, const char* registro, int longitud, double& valor) {
  if (campo.Id < 0 || campo.Primera < 1 || campo.Ultima < campo.Primera || longitud < campo.Primera) return false;
  const int fin = std::min(campo.Ultima, longitud);
  char buf[128];
  const int n = std::min(fin - campo.Primera + 1, int(sizeof buf) - 1);
  std::memcpy(buf, registro + campo.Primera - 1, size_t(n));
  buf[n] = 0;
  char* fin_numero = nullptr;
  const double v = std::strtod(buf, &fin_numero);
  if (fin_numero == buf) return false;
  const int kind = Magnitud_IGC(campo.Id);
  valor = De_IGC(v, kind);
  if (kind == MAGNITUD_VARIO) valor *= 0.1;
  return true;
}

// ---------------------------------------------------------------- B record

namespace {

// The fields a point answers from its own members.
bool Campo_Propio(int id) {
  switch (id) {
    case 4: case 5: case 6: case 11: case 12: case 13: case 14: case 24: case 29: case 30: case 36:
    case 38: case 43: case 44: case 50: case 51: case 52: case 56: case 94: case 97: case 717:
      return true;
    default:
      return false;
  }
}

}  // namespace

// A point's value of a field for its B record: what it stores, else what its
// track derives (asked by index: looking the point up would cost a pass over
// the track per point).
bool TPuntVol::Valor_IGC(int id, int indice, TValCampo& v) {
  switch (id) {
    case 3:
      if (Velocidad > 0) return v.Pon_Valor(Velocidad), true;
      break;
    case 8:
      if (Vel_Viento > 0) return v.Pon_Valor(Vel_Viento), true;
      break;
    case 9:
      if (Vel_Viento > 0) return v.Pon_Valor(Dir_Viento), true;
      break;
    case 10:
      if (Vario > -100) return v.Pon_Valor(Vario), true;
      break;
    case 16:
      if (Rumbo >= 0) return v.Pon_Valor(Rumbo), true;
      break;
    default:
      if (Campo_Propio(id)) return Retorna_Val_Campo_Global(id, v, true, false);
      break;
  }
  TElementoGPS* p = Padre();
  if (!p) return false;
  if (indice < 0) return Retorna_Val_Campo_Global(id, v, true, false);
  return p->Retorna_Val_Campo_Punto(id, indice, v, true, false);
}

bool TPuntVol::Guarda_IGC(DString& texto, const TCamposPuntVol& campos, TTempsUTC& fecha, DString& error,
                          int indice) {
  int paso = 1;
  try {
    std::string s;
    paso = 2;
    // The date belongs to the header: readers take a time going back as the
    // next day, and a second HFDTE makes some of them count the day twice.
    // One is written here only where a reader cannot infer the date (a gap
    // of a day or more).
    TTempsUTC inferida = fecha;
    inferida.Hora = Hora.Hora;
    inferida.Minuto = Hora.Minuto;
    inferida.Segundo = float(int(Hora.Segundo));
    if (inferida.Es_Valido() && fecha.Diferencia(inferida).Segundos() > kDia_IGC_Inferido)
      inferida.Suma(TDifTemps(86400));
    if (fecha.Es_Valido() &&
        (inferida.Dia != Hora.Dia || inferida.Mes != Hora.Mes || inferida.Anyo != Hora.Anyo)) {
      char h[24];
      std::snprintf(h, sizeof h, "HFDTE%02d%02d%02d\r\n", Hora.Dia % 100, Hora.Mes % 100, Hora.Anyo % 100);
      s += h;
    }
    paso = 3;
    // As a reader keeps it: whole seconds.
    fecha = Hora;
    fecha.Segundo = float(int(Hora.Segundo));
    paso = 4;
    TPuntoGrados g(Coord.Longitud, Coord.Latitud);
    DString e;
    Transforma_Grados_Datum(g, -1, 0, e);
    DString pos;
    if (!g.Texto_IGC(pos)) {
      error.Formatea("Track point outside the range of coordinates an IGC file holds (latitude %.6g, longitude %.6g)",
                     g.y, g.x);
      return false;
    }
    char b[64];
    std::snprintf(b, sizeof b, "B%02d%02d%02d", Hora.Hora % 100, Hora.Minuto % 100, int(Hora.Segundo) % 100);
    std::string r = b;  // the B record alone: extension columns count from its start
    r += pos.Texto();
    r += Letra_Validez(Altitud());
    paso = 5;
    double p = std::trunc(Alt_Baro), a = std::trunc(Alt_GPS);
    if (Alt_Baro < -999 && Alt_GPS < -999 && Coord.Altitud >= 0) a = std::trunc(Coord.Altitud);
    std::snprintf(b, sizeof b, "%05d%05d", Altitud_Columnas(p), Altitud_Columnas(a));
    r += b;
    paso = 6;
    for (int i = 0; i < campos.Num_Elems(); ++i) {
      if (!campos.Existe(i)) continue;
      const TCampoPuntVol& c = campos.Elem_Const(i);
      TValCampo v;
      char digitos[64] = "";
      if (c.Id >= 0 && Valor_IGC(c.Id, indice, v) && v.Valor_Asignado)
        Formatea_Valor(c, v.Valor(), digitos, sizeof digitos);
      // A field without a value keeps zeros, so later columns stay in place.
      Escribe_En_Columnas(r, c, digitos);
    }
    paso = 7;
    s += r;
    s += "\r\n";
    const TDatosTramoTrack* t = Datos_Tramo;
    if (t) {
      std::string nombre(t->Nombre.Vista());
      size_t desde = 0;
      while (desde <= nombre.size()) {
        size_t hasta = nombre.find_first_of("\r\n", desde);
        if (hasta == std::string::npos) hasta = nombre.size();
        if (hasta > desde) s += "LXSX     TRC" + nombre.substr(desde, hasta - desde) + "\r\n";
        desde = hasta + 1;
      }
    }
    const bool estilo = t && (t->Color != 0xFFFFFFFFu || t->Ancho > 0 || t->Ancho_Metros > 0 || t->Estilo >= 0);
    if (estilo) {
      std::snprintf(b, sizeof b, "LXSX     TRX%d,%u,%d,%d,%.1f\r\n", int(Continua), unsigned(t->Color), int(t->Ancho),
                    int(t->Estilo), double(t->Ancho_Metros));
      s += b;
    } else if (Continua == 0) {
      // Also when the section has only a name: the break must survive.
      s += "LXSX     TRX0\r\n";
    }
    DString lineas;
    if (t && t->Adjuntos) {
      t->Adjuntos->Texto_Lineas_IGC(lineas, true);
      if (!lineas.Es_Vacia()) s += std::string(lineas.Vista()) + "\r\n";
    }
    if (Adjuntos) {
      Adjuntos->Texto_Lineas_IGC(lineas, false);
      if (!lineas.Es_Vacia()) s += std::string(lineas.Vista()) + "\r\n";
    }
    texto = s.c_str();
    return true;
  } catch (...) {
    error.Formatea("UndefError in TPuntVol::Guarda_IGC tr=%d", paso);
    return false;
  }
}

bool TPuntVol::Lee_IGC(const char* linea, TTempsUTC& fecha, const TCamposPuntVol& campos) {
  if (!linea) return false;
  int longitud = 0;
  while (linea[longitud] && linea[longitud] != '\r' && linea[longitud] != '\n') ++longitud;
  if (longitud < 35) return false;
  const char ns = linea[14], ew = linea[23];
  if ((ns != 'N' && ns != 'S') || (ew != 'E' && ew != 'W')) return false;
  if (!Digitos(linea + 1, 6) || !Digitos(linea + 7, 7) || !Digitos(linea + 15, 8)) return false;
  const int hh = Numero(linea + 1, 2), mm = Numero(linea + 3, 2), ss = Numero(linea + 5, 2);
  const int min_lat = Numero(linea + 9, 5), min_lon = Numero(linea + 18, 5);
  if (hh > 23 || mm > 59 || ss > 59 || min_lat >= 60000 || min_lon >= 60000) return false;
  // The position field, read as TPuntoGrados::Lee_IGC reads it, from the
  // digits checked above.
  const double lat = Numero(linea + 7, 2) + min_lat / 60000.0;
  const double lon = Numero(linea + 15, 3) + min_lon / 60000.0;
  TPuntoGrados g(ew == 'E' ? lon : -lon, ns == 'N' ? lat : -lat);
  if (std::fabs(g.y) > 90 || std::fabs(g.x) > 180) return false;
  if (Indice_Datum_Configurado() != 0) {
    DString error;
    if (!Transforma_Grados_Datum(g, 0, -1, error)) return false;
  }
  Coord.Longitud = g.x;
  Coord.Latitud = g.y;
  char alt[6] = {0};
  std::memcpy(alt, linea + 25, 5);
  Alt_Baro = float(std::atoi(alt));
  std::memcpy(alt, linea + 30, 5);
  Alt_GPS = float(std::atoi(alt));
  Coord.Altitud = -9999;
  Coord.Altitud = Altitud();

  TTempsUTC t;
  t.Anyo = fecha.Anyo;
  t.Mes = fecha.Mes;
  t.Dia = fecha.Dia;
  t.Hora = hh;
  t.Minuto = mm;
  t.Segundo = float(ss);
  if (t.Es_Valido() && fecha.Diferencia(t).Segundos() > kDia_IGC_Inferido) t.Suma(TDifTemps(86400));
  Hora = t;
  fecha = t;

  Pon_Validez(linea[24]);
  Continua = 1;
  for (int i = 0; i < campos.Num_Elems(); ++i) {
    if (!campos.Existe(i)) continue;
    const TCampoPuntVol& c = campos.Elem_Const(i);
    double v;
    if (!TCamposPuntVol::Lee_Valor(c, linea, longitud, v)) continue;
    TValCampo valor;
    valor.Pon_Valor(v);
    Asigna_Val_Campo(c.Id, valor);
  }
  return true;
}

bool TPuntVol::Lee_Linea_Datos(const char* texto) {
  std::string s(texto ? texto : "");
  std::vector<std::string> f;
  size_t desde = 0;
  for (;;) {
    const size_t coma = s.find(',', desde);
    f.push_back(s.substr(desde, coma == std::string::npos ? std::string::npos : coma - desde));
    if (coma == std::string::npos) break;
    desde = coma + 1;
  }
  Continua = std::atoi(f[0].c_str()) != 0;
  if (f.size() >= 2) {
    if (!Datos_Tramo) Datos_Tramo = new TDatosTramoTrack;
    Datos_Tramo->Color = uint32_t(std::strtoul(f[1].c_str(), nullptr, 10));
    if (f.size() > 2) Datos_Tramo->Ancho = int16_t(std::atoi(f[2].c_str()));
    if (f.size() > 3) Datos_Tramo->Estilo = int16_t(std::atoi(f[3].c_str()));
    if (f.size() > 4) Datos_Tramo->Ancho_Metros = float(std::atof(f[4].c_str()));
  }
  return true;
}
