#include "Gpx.h"

#include <malloc.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "Color_ig.h"
#include "Datums.h"
#include "Fichero_qor.h"
#include "Monitor_proc.h"
#include "Plat_hilos.h"
#include "Punt_grados.h"
#include "Rect_coord.h"
#include "Registra.h"
#include "Temps.h"
#include "Tramos_track.h"
#include "Vol_gps.h"
#include "Xml_qor.h"

namespace {

constexpr const char* kNamespace_GPX = "http://www.topografix.com/GPX/1/1";
constexpr const char* kEsquema_GPX = "http://www.topografix.com/GPX/1/1 http://www.topografix.com/GPX/1/1/gpx.xsd";
constexpr const char* kNamespace_XSI = "http://www.w3.org/2001/XMLSchema-instance";
constexpr const char* kWeb_Autor = "https://senderix.org";
constexpr const char* kNombre_Autor = "Senderix";
constexpr const char* kSin_Trk = "No trk sections in this GPS!";
constexpr float kAltitud_Desconocida = -9999.f;

bool Es_Blanco(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view Recorta(std::string_view s) {
  while (!s.empty() && Es_Blanco(s.front())) s.remove_prefix(1);
  while (!s.empty() && Es_Blanco(s.back())) s.remove_suffix(1);
  return s;
}

std::string_view Nombre_Local(std::string_view n) {
  const size_t i = n.rfind(':');
  return i == std::string_view::npos ? n : n.substr(i + 1);
}

bool Es(const TItemXML& n, std::string_view local) { return Nombre_Local(n.Nombre.Vista()) == local; }

// A decimal number, blanks around it allowed; false for anything else.
bool Numero(std::string_view s, double& v) {
  s = Recorta(s);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return false;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  return r.ec == std::errc() && r.ptr == s.data() + s.size() && std::isfinite(v);
}

bool Digitos(std::string_view s, size_t& i, int& v, int max_digitos = 9) {
  const size_t ini = i;
  v = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9' && int(i - ini) < max_digitos) v = v * 10 + (s[i++] - '0');
  return i > ini;
}

// What one trkpt said, however it was read.
struct TTrkpt {
  double Lat = 0, Lon = 0, Ele = 0;
  bool Hay_Lat = false, Hay_Lon = false, Hay_Ele = false;
  TTempsUTC Hora;

  // One child or attribute of a trkpt (the last of a name wins).
  void Lee(std::string_view nombre, std::string_view valor) {
    nombre = Nombre_Local(nombre);
    if (nombre == "lat") {
      Hay_Lat = Numero(valor, Lat);
    } else if (nombre == "lon") {
      Hay_Lon = Numero(valor, Lon);
    } else if (nombre == "ele") {
      Hay_Ele = Numero(valor, Ele);
    } else if (nombre == "time") {
      TTempsUTC t;
      Hora = Lee_Tiempo_GPX(valor, t) ? t : TTempsUTC();
    }
  }
};

// Appends points to a track, segment by segment.
class TConstructorTrack {
 public:
  explicit TConstructorTrack(TVolGPS& v) : v_(v), datum_(Indice_Datum_Configurado()) {}
  ~TConstructorTrack() {
    if (fuera_ == 0) return;
    char t[128];
    std::snprintf(t, sizeof t, "GPX: %d track points outside the range of coordinates skipped", fuera_);
    Traza(t);
  }

  void Empieza_Segmento() { primero_ = true; }

  void Anade(const TTrkpt& t) {
    if (!t.Hay_Lat || !t.Hay_Lon) return;
    TPuntoCoord c;
    c.Longitud = t.Lon;
    c.Latitud = t.Lat;
    if (datum_ != 0) c.Cambia_Datum(0, -1);
    // A position off the earth is damage, not a point.
    if (!TPuntoGrados(t.Lon, t.Lat).En_Rango() || !TPuntoGrados(c.Longitud, c.Latitud).En_Rango()) {
      ++fuera_;
      return;
    }
    TPuntVol& p = v_.Puntos.Nuevo_Elem();
    p.Asigna_Padre(&v_);
    p.Coord.Longitud = c.Longitud;
    p.Coord.Latitud = c.Latitud;
    if (t.Hay_Ele) {
      p.Coord.Altitud = float(t.Ele);
      p.Alt_GPS = float(t.Ele);
    } else {
      p.Pon_Altitudes(kAltitud_Desconocida);
    }
    p.Hora = t.Hora;
    if (primero_ && v_.Num_Puntos() > 1) {
      p.Datos_Tramo = new TDatosTramoTrack();
      p.Datos_Tramo->Color = TColorIG::Siguiente_Color_No_Blanco().valor;
      p.Continua = 0;
    }
    primero_ = false;
  }

 private:
  TVolGPS& v_;
  int datum_;
  bool primero_ = true;
  int fuera_ = 0;
};

// A trk child that is not a segment.
void Lee_Hijo_Trk(TVolGPS& v, const TItemXML& h) {
  if (Es(h, "name")) {
    if (v.Fichero.Es_Vacio()) v.Fichero.Asigna(h.Valor.Texto());
  } else if (Es(h, "desc")) {
    v.Comentarios = h.Valor;
  }
}

void Lee_Trkseg(TConstructorTrack& c, const TItemXML& seg) {
  c.Empieza_Segmento();
  for (int i = 0; i < seg.Num_Hijos(); ++i) {
    const TItemXML* pt = seg.Hijo(i);
    if (!pt || !Es(*pt, "trkpt")) continue;
    TTrkpt t;
    for (int j = 0; j < pt->Num_Hijos(); ++j)
      if (const TItemXML* n = pt->Hijo(j)) t.Lee(n->Nombre.Vista(), n->Valor.Vista());
    c.Anade(t);
  }
}

// The first and one-past-last point of each segment written: every section,
// and the points no section covers, so that no point is ever left out.
std::vector<std::pair<int, int>> Segmentos_Escritura(const TVolGPS& v) {
  const int n = v.Num_Puntos();
  std::vector<int> cortes{0, n};
  if (v.Num_Tramos() > 1) {
    const TListaTtramosVol& l = *v.Tramos;
    for (int i = l.Primer_Indice(); i < l.Primer_Indice() + l.Num_Elems(); ++i) {
      if (!l.Existe(i)) continue;
      const TTramoTrack& t = l.Elem_Const(i);
      if (t.Indice_Inicio > 0 && t.Indice_Inicio < n) cortes.push_back(t.Indice_Inicio);
      if (t.Indice_Fin + 1 > 0 && t.Indice_Fin + 1 < n) cortes.push_back(t.Indice_Fin + 1);
    }
  }
  std::sort(cortes.begin(), cortes.end());
  cortes.erase(std::unique(cortes.begin(), cortes.end()), cortes.end());
  std::vector<std::pair<int, int>> r;
  for (size_t i = 0; i + 1 < cortes.size(); ++i) r.emplace_back(cortes[i], cortes[i + 1]);
  if (r.empty()) r.emplace_back(0, 0);
  return r;
}

}  // namespace

// ---------------------------------------------------------------------------
// Shared pieces of GPX documents

void Atributos_Raiz_GPX(TItemXML& raiz) {
  raiz.Pon_Atributo(false);
  raiz.Anade_Hijo_Valor("xmlns", kNamespace_GPX, true);
  raiz.Anade_Hijo_Valor("creator", "Senderix", true);
  raiz.Anade_Hijo_Valor("version", "1.1", true);
  raiz.Anade_Hijo_Valor("xmlns:xsi", kNamespace_XSI, true);
  raiz.Anade_Hijo_Valor("xsi:schemaLocation", kEsquema_GPX, true);
}

namespace {

void Metadatos_GPX(TItemXML& raiz, const TTemps& hora, const TRectCoord* limites) {
  TItemXML* m = raiz.Nuevo_Hijo("metadata");
  m->Pon_Atributo(false);
  TItemXML* link = m->Nuevo_Hijo("link");
  link->Pon_Atributo(false);
  link->Anade_Hijo_Valor("href", kWeb_Autor, true);
  link->Anade_Hijo_Valor("text", kNombre_Autor, false);
  m->Anade_Hijo_Valor("time", Texto_Tiempo_GPX(hora).Texto(), false);
  if (!limites) return;
  const TPuntoCoord a = limites->Esquina1.Coord_Grados();
  const TPuntoCoord z = limites->Esquina2.Coord_Grados();
  if (!std::isfinite(a.Latitud) || !std::isfinite(a.Longitud) || !std::isfinite(z.Latitud) ||
      !std::isfinite(z.Longitud))
    return;
  // A waypoint's proximity radius widens the bounds; other readers refuse
  // bounds beyond the world's.
  auto limita = [](double x, double tope) { return std::clamp(x, -tope, tope); };
  TItemXML* b = m->Nuevo_Hijo("bounds");
  b->Pon_Atributo(false);
  char t[64];
  std::snprintf(t, sizeof t, "%.6f", limita(z.Latitud, 90));
  b->Anade_Hijo_Valor("maxlat", t, true);
  std::snprintf(t, sizeof t, "%.6f", limita(z.Longitud, 180));
  b->Anade_Hijo_Valor("maxlon", t, true);
  std::snprintf(t, sizeof t, "%.6f", limita(a.Latitud, 90));
  b->Anade_Hijo_Valor("minlat", t, true);
  std::snprintf(t, sizeof t, "%.6f", limita(a.Longitud, 180));
  b->Anade_Hijo_Valor("minlon", t, true);
}

}  // namespace

void Cabecera_GPX(TItemXML& raiz, const TTemps& hora, const TRectCoord& limites) {
  Cabecera_GPX(raiz, hora, &limites);
}

void Cabecera_GPX(TItemXML& raiz, const TTemps& hora, const TRectCoord* limites) {
  Atributos_Raiz_GPX(raiz);
  Metadatos_GPX(raiz, hora, limites);
}

DString Texto_Tiempo_GPX(const TTemps& t) {
  DString s;
  s.Formatea("%d-%02d-%02dT%02d:%02d:%02dZ", int(t.Anyo), int(t.Mes), int(t.Dia), int(t.Hora), int(t.Minuto),
             int(t.Segundo));
  return s;
}

bool Lee_Tiempo_GPX(std::string_view s, TTemps& t) {
  s = Recorta(s);
  size_t i = 0;
  int anyo, mes, dia, hora, minuto, segundo;
  auto sep = [&](const char* cuales) {
    if (i < s.size() && std::strchr(cuales, s[i]) && s[i]) {
      ++i;
      return true;
    }
    return false;
  };
  if (!Digitos(s, i, anyo) || !sep("-") || !Digitos(s, i, mes) || !sep("-") || !Digitos(s, i, dia) ||
      !sep("Tt ") || !Digitos(s, i, hora) || !sep(":") || !Digitos(s, i, minuto) || !sep(":") ||
      !Digitos(s, i, segundo))
    return false;
  if (mes < 1 || mes > 12 || dia < 1 || dia > 31 || hora > 24 || minuto > 59 || segundo > 60) return false;
  double fraccion = 0;
  if (i < s.size() && (s[i] == '.' || s[i] == ',')) {
    ++i;
    double peso = 0.1;
    const size_t ini = i;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i, peso /= 10) fraccion += (s[i] - '0') * peso;
    if (i == ini) return false;
  }
  int desfase = 0;  // seconds east of UTC
  if (i < s.size() && (s[i] == 'Z' || s[i] == 'z')) {
    ++i;
  } else if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    const int signo = s[i] == '-' ? -1 : 1;
    ++i;
    int hh = 0, mm = 0;
    const size_t ini = i;
    if (!Digitos(s, i, hh, 2) || i - ini != 2) return false;
    if (i < s.size() && s[i] == ':') ++i;
    const size_t im = i;
    if (Digitos(s, i, mm, 2) && i - im != 2) return false;
    if (hh > 14 || mm > 59) return false;
    desfase = signo * (hh * 3600 + mm * 60);
  }
  if (i != s.size()) return false;
  TTemps r;
  r.Anyo = anyo < 50 ? anyo + 2000 : (anyo < 100 ? anyo + 1900 : anyo);
  r.Mes = mes;
  r.Dia = dia;
  r.Hora = hora;
  r.Minuto = minuto;
  // Only a real calendar day (no 31 February, no year 12021); 24:00 and a
  // leap second are taken below.
  r.Segundo = 0;
  if (hora == 24) r.Hora = 0;
  if (!r.Es_Valido() || (hora == 24 && (minuto != 0 || segundo != 0 || fraccion != 0))) return false;
  r.Hora = hora;
  r.Segundo = float(segundo + fraccion);
  // A leap second or 24:00 rolls over into the next minute or day.
  if (desfase != 0 || hora == 24 || segundo == 60) {
    r.Segundo = float(segundo);
    if (hora == 24) r.Hora = 0;
    if (segundo == 60) r.Segundo = 0;
    TDifTemps d(double(-desfase) + (hora == 24 ? 86400.0 : 0.0) + (segundo == 60 ? 60.0 : 0.0));
    r.Suma(d);
    r.Segundo = float(double(r.Segundo) + fraccion);
  }
  t.Anyo = r.Anyo;
  t.Mes = r.Mes;
  t.Dia = r.Dia;
  t.Hora = r.Hora;
  t.Minuto = r.Minuto;
  t.Segundo = r.Segundo;
  return true;
}

void Quita_Prefijos(TItemXML& nodo) {
  const std::string_view n = nodo.Nombre.Vista();
  const size_t i = n.rfind(':');
  if (i != std::string_view::npos && n.substr(0, 6) != "xmlns:") nodo.Nombre = DString(std::string(n.substr(i + 1)).c_str());
  for (int k = 0; k < nodo.Num_Hijos(); ++k)
    if (TItemXML* h = nodo.Hijo(k)) Quita_Prefijos(*h);
}

// ---------------------------------------------------------------------------
// The track's element

void Llena_Item_GPX(const TVolGPS& v, TItemXML& trk) {
  trk.Pon_Atributo(false);
  trk.Anade_Hijo_Valor("name", v.Fichero.Nombre_Sin_Extension().Texto(), false);
  if (!v.Comentarios.Es_Vacia()) trk.Anade_Hijo_Valor("desc", v.Comentarios.Texto(), false);
  const int datum = Indice_Datum_Configurado();
  char b[64];
  for (const auto& [desde, hasta] : Segmentos_Escritura(v)) {
    TItemXML* seg = trk.Nuevo_Hijo("trkseg");
    seg->Pon_Atributo(false);
    for (int i = desde; i < hasta; ++i) {
      if (!v.Existe_Punto(i)) continue;
      const TPuntVol& p = v.Punto(i);
      TPuntoCoord c = p.Coord;
      if (datum != 0) c.Cambia_Datum(-1, 0);
      TItemXML* pt = seg->Nuevo_Hijo("trkpt");
      pt->Pon_Atributo(false);
      std::snprintf(b, sizeof b, "%.6f", c.Latitud);
      pt->Anade_Hijo_Valor("lat", b, true);
      std::snprintf(b, sizeof b, "%.6f", c.Longitud);
      pt->Anade_Hijo_Valor("lon", b, true);
      // An unknown altitude is left out rather than written as a number.
      const float alt = p.Altitud();
      if (alt > -999.f) {
        std::snprintf(b, sizeof b, "%.1f", double(alt));
        pt->Anade_Hijo_Valor("ele", b, false);
      }
      if (!p.Hora.Es_Nulo()) pt->Anade_Hijo_Valor("time", Texto_Tiempo_GPX(p.Hora).Texto(), false);
    }
  }
}

bool Lee_Item_GPX(TVolGPS& v, const TItemXML& trk, DString&) {
  v.Recalculo_Pendiente = true;
  TConstructorTrack c(v);
  for (int i = 0; i < trk.Num_Hijos(); ++i) {
    const TItemXML* h = trk.Hijo(i);
    if (!h) continue;
    if (Es(*h, "trkseg"))
      Lee_Trkseg(c, *h);
    else
      Lee_Hijo_Trk(v, *h);
  }
  v.Recalculo_Pendiente = true;
  v.Recalculate(true);
  return true;
}

bool Guarda_GPX(TVolGPS& v, DString& error) { return Guarda_GPX(v, v.Fichero.Texto(), error); }

bool Guarda_GPX(TVolGPS& v, const char* fichero, DString& error) {
  TItemXML raiz("gpx");
  TTempsUTC ahora;
  ahora.Pon_Ahora();
  TRectCoord r;
  v.Anyade_Limites(r);
  if (r.Valido && Indice_Datum_Configurado() != 0) r.Cambia_Datum(-1, 0);
  Cabecera_GPX(raiz, ahora, r.Valido ? &r : nullptr);
  TItemXML* trk = raiz.Nuevo_Hijo("trk");
  Llena_Item_GPX(v, *trk);
  TEstadoXML e;
  return e.Graba_Fichero(fichero, raiz, error);
}

// ---------------------------------------------------------------------------
// Streaming reader

namespace {

// A read fills the buffer at once: zeroing it first costs as much again.
template <typename T>
struct Sin_Ceros : std::allocator<T> {
  template <typename U>
  struct rebind {
    using other = Sin_Ceros<U>;
  };
  Sin_Ceros() = default;
  template <typename U>
  Sin_Ceros(const Sin_Ceros<U>&) noexcept {}
  template <typename U>
  void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>) {
    ::new (static_cast<void*>(p)) U;
  }
  template <typename U, typename... A>
  void construct(U* p, A&&... a) {
    ::new (static_cast<void*>(p)) U(std::forward<A>(a)...);
  }
};

using TBufferXML = std::vector<char, Sin_Ceros<char>>;

// Read buffers outlive their stream: a file opened on a fresh worker thread
// would otherwise fault in a new megabyte of pages for each of its passes.
// Two are kept, one for each pass of a file; the count of a big file reads
// with a stream on every core, and keeping all of those would hold a megabyte
// a core for as long as the program runs.
class TBuffersXML {
 public:
  static TBufferXML Toma() {
    TBuffersXML& b = Uno();
    std::lock_guard<std::mutex> l(b.cerrojo_);
    if (b.libres_.empty()) return {};
    TBufferXML r = std::move(b.libres_.back());
    b.libres_.pop_back();
    return r;
  }
  static void Deja(TBufferXML&& buf) noexcept {
    // A buffer grown for a huge token is not worth keeping.
    if (buf.capacity() == 0 || buf.capacity() > kMaximo) return;
    TBuffersXML& b = Uno();
    std::lock_guard<std::mutex> l(b.cerrojo_);
    if (b.libres_.size() < kGuardados) b.libres_.push_back(std::move(buf));
  }

 private:
  static constexpr size_t kMaximo = size_t(1) << 20;
  static constexpr size_t kGuardados = 2;
  static TBuffersXML& Uno() {
    static TBuffersXML* b = new TBuffersXML;  // never destroyed: streams may end late
    return *b;
  }
  std::mutex cerrojo_;
  std::vector<TBufferXML> libres_;
};

// The tokens of an XML text read from a file piece by piece. A token is
// always whole in the buffer; its text stays valid until the next token.
class TFlujoXML {
 public:
  enum Tipo { kFin, kTexto, kCdata, kOtro, kInicio, kVacio, kCierre };
  struct Token {
    Tipo tipo = kFin;
    std::string_view crudo;   // the whole token as written
    std::string_view nombre;  // of a tag
  };

  // The buffer fits a small file (it grows when a token needs more): a
  // megabyte filled for every small file opened costs more than the read.
  TFlujoXML(TFicheroQOR& f, DString& error)
      : f_(&f), error_(error), buf_(TBuffersXML::Toma()), inicio_(f.Posicion64()) {
    const int64_t resto = f.Tamano64() - inicio_;
    buf_.resize(size_t(std::clamp<int64_t>(resto + 1, 4096, int64_t(1) << 20)));
  }
  ~TFlujoXML() { TBuffersXML::Deja(std::move(buf_)); }
  TFlujoXML(const TFlujoXML&) = delete;
  TFlujoXML& operator=(const TFlujoXML&) = delete;

  void Pon_Monitor(TMonitorProc* m, int64_t total) {
    monitor_ = m;
    if (!m) return;
    while ((total >> escala_) > INT32_MAX) ++escala_;
    m->Inicia(int32_t(total >> escala_));
  }

  // From where the file stood when the reading began.
  int64_t Posicion() const { return leidos_ - int64_t(fin_ - p_); }

  // For a quick pass over the tags alone: moves on to the next "<" (false
  // at the end of the text, no text kept for a refill)...
  bool Hasta_Menor() {
    for (;;) {
      if (const void* m = std::memchr(buf_.data() + p_, '<', fin_ - p_)) {
        p_ = size_t(static_cast<const char*>(m) - buf_.data());
        return true;
      }
      p_ = fin_;
      if (!Rellena()) return false;
    }
  }

  // ...and reads the tag there: an end tag is left unread past its "</" (no
  // name), a start tag gives its name and kind only; everything else comes
  // as from Siguiente.
  bool Etiqueta_Tras_Menor(Token& t) {
    if (!Asegura(2) || fin_ - p_ < 2) return Siguiente(t);
    const char c = buf_[p_ + 1];
    if (c == '/') {
      p_ += 2;
      t.tipo = kCierre;
      t.crudo = t.nombre = std::string_view();
      return true;
    }
    if (c == '!' || c == '?') return Siguiente(t);
    return Inicio_Rapido(t);
  }

  // After a start tag: its text and end tag when both are plain and already
  // in the buffer (no markup, no entity, "</" and the same name, ">"), read
  // past; false, with nothing read, for anything else.
  bool Texto_Llano(std::string_view nombre, std::string_view& valor) {
    const char* b = buf_.data();
    const void* m = std::memchr(b + p_, '<', fin_ - p_);
    if (!m) return false;
    const size_t q = size_t(static_cast<const char*>(m) - b);
    const size_t cierre = q + 2 + nombre.size();
    if (cierre >= fin_ || b[q + 1] != '/' || b[cierre] != '>' || Vista(q + 2, cierre) != nombre) return false;
    valor = Vista(p_, q);
    if (valor.find('&') != std::string_view::npos) return false;
    p_ = cierre + 1;
    return true;
  }

  // After a start tag: its children, when each is a plain element (a bare
  // name, text without markup or entities, the same name closed) with only
  // blanks around them and the element's own end tag after them, all in the
  // buffer: their count, up to kMaximo_Hijos_Llanos (name, text) pairs, read
  // past. -1, with nothing read, for anything else.
  static constexpr int kMaximo_Hijos_Llanos = 16;
  int Hijos_Llanos(std::string_view nombre, std::pair<std::string_view, std::string_view>* hijos) {
    const char* b = buf_.data();
    size_t q = p_;
    for (int n = 0;; ++n) {
      while (q < fin_ && Es_Blanco(b[q])) ++q;
      if (q + 1 >= fin_ || b[q] != '<') return -1;
      if (b[q + 1] == '/') {
        const size_t cierre = q + 2 + nombre.size();
        if (cierre >= fin_ || b[cierre] != '>' || Vista(q + 2, cierre) != nombre) return -1;
        p_ = cierre + 1;
        return n;
      }
      if (n == kMaximo_Hijos_Llanos) return -1;
      size_t e = q + 1;
      while (e < fin_ && !Fin_De_Nombre(b[e])) ++e;
      if (e == q + 1 || e >= fin_ || b[e] != '>') return -1;
      const std::string_view hijo = Vista(q + 1, e);
      const void* m = std::memchr(b + e + 1, '<', fin_ - e - 1);
      if (!m) return -1;
      const size_t t = size_t(static_cast<const char*>(m) - b);
      const size_t cierre = t + 2 + hijo.size();
      if (cierre >= fin_ || b[t + 1] != '/' || b[cierre] != '>' || Vista(t + 2, cierre) != hijo) return -1;
      const std::string_view valor = Vista(e + 1, t);
      if (valor.find('&') != std::string_view::npos) return -1;
      hijos[n] = {hijo, valor};
      q = cierre + 1;
    }
  }

  bool Falla(const char* t) {
    if (error_.Es_Vacia()) error_ = t;
    return false;
  }
  // The text ended inside the document: most often a file cut short.
  bool Falla_Fin() {
    const std::string t = "The file " + std::string(f_->Nombre().Texto()) +
                          " ends before its GPX document does: it may have been cut short.";
    return Falla(t.c_str());
  }

  // The next token; false with the error set on a malformed or cut text
  // (kFin with true at the clean end of the text).
  bool Siguiente(Token& t) {
    if (monitor_ && (++cuenta_ & 0x3FFF) == 0) {
      monitor_->Posicion = int32_t(Posicion() >> escala_);
      if (monitor_->Cancelado()) return Falla("Canceled!");
    }
    if (!Asegura(1)) {
      t.tipo = kFin;
      return true;
    }
    if (buf_[p_] != '<') {
      size_t q = p_;
      for (;;) {
        const void* m = std::memchr(buf_.data() + q, '<', fin_ - q);
        if (m) {
          q = size_t(static_cast<const char*>(m) - buf_.data());
          break;
        }
        const size_t visto = fin_ - p_;  // the refill moves the token to the front
        if (!Rellena()) {
          q = fin_;
          break;
        }
        q = p_ + visto;
      }
      t.tipo = kTexto;
      t.crudo = Vista(p_, q);
      p_ = q;
      return true;
    }
    Asegura(12);
    if (fin_ - p_ >= 2 && buf_[p_ + 1] != '!' && buf_[p_ + 1] != '?') return Etiqueta(t);
    const std::string_view inicio = Vista(p_, std::min(fin_, p_ + 12));
    if (inicio.substr(0, 4) == "<!--") return Hasta(t, kOtro, "-->", 4);
    if (inicio.substr(0, 9) == "<![CDATA[") return Hasta(t, kCdata, "]]>", 9);
    if (inicio.substr(0, 2) == "<!") return Declaracion(t);
    if (inicio.substr(0, 2) == "<?") return Hasta(t, kOtro, "?>", 2);
    return Etiqueta(t);
  }

 private:
  std::string_view Vista(size_t a, size_t b) const { return std::string_view(buf_.data() + a, b - a); }

  // At least n bytes from the current token on, when the text has them.
  bool Asegura(size_t n) {
    while (fin_ - p_ < n)
      if (!Rellena()) return fin_ > p_;
    return true;
  }

  // Moves the current token to the front and reads more; false at the end.
  bool Rellena() {
    if (fin_f_) return false;
    if (p_ > 0) {
      std::memmove(buf_.data(), buf_.data() + p_, fin_ - p_);
      fin_ -= p_;
      p_ = 0;
    }
    if (fin_ == buf_.size()) buf_.resize(buf_.size() * 2);
    const int64_t queda = f_->Tamano64() - inicio_ - leidos_;
    const int64_t n = std::min<int64_t>(queda, int64_t(buf_.size() - fin_));
    if (n <= 0 || !f_->Lee_Bloque(buf_.data() + fin_, n)) {
      fin_f_ = true;
      return false;
    }
    fin_ += size_t(n);
    leidos_ += n;
    return true;
  }

  // A token that ends with `cierre`, searched from `desde` bytes in.
  bool Hasta(Token& t, Tipo tipo, std::string_view cierre, size_t desde) {
    size_t q = p_ + desde;
    for (;;) {
      const std::string_view v = Vista(q, fin_);
      const size_t i = v.find(cierre);
      if (i != std::string_view::npos) {
        const size_t fin = q + i + cierre.size();
        t.tipo = tipo;
        t.crudo = Vista(p_, fin);
        p_ = fin;
        return true;
      }
      const size_t ya = fin_ - p_ >= cierre.size() ? fin_ - p_ - cierre.size() + 1 : 0;
      if (!Rellena()) return Falla_Fin();
      q = p_ + ya;
    }
  }

  // DOCTYPE and the like: up to the ">" outside quotes and brackets.
  bool Declaracion(Token& t) {
    for (;;) {
      int corchetes = 0;
      char comilla = 0;
      for (size_t q = p_ + 2; q < fin_; ++q) {
        const char c = buf_[q];
        if (comilla) {
          if (c == comilla) comilla = 0;
        } else if (c == '"' || c == '\'') {
          comilla = c;
        } else if (c == '[') {
          ++corchetes;
        } else if (c == ']') {
          if (corchetes > 0) --corchetes;
        } else if (c == '>' && corchetes == 0) {
          t.tipo = kOtro;
          t.crudo = Vista(p_, q + 1);
          p_ = q + 1;
          return true;
        }
      }
      if (!Rellena()) return Falla_Fin();
    }
  }

  static bool Fin_De_Nombre(char c) {
    return Es_Blanco(c) || c == '/' || c == '>' || c == '<' || c == '=' || c == '"' || c == '\'';
  }

  // One past the ">" that ends the tag, looked for from q on outside quoted
  // values; 0 when the buffer ends first.
  size_t Fin_Etiqueta(size_t q) const {
    while (q < fin_) {
      const char c = buf_[q];
      if (c == '>') return q + 1;
      if (c == '"' || c == '\'') {
        const void* m = std::memchr(buf_.data() + q + 1, c, fin_ - q - 1);
        if (!m) return 0;
        q = size_t(static_cast<const char*>(m) - buf_.data());
      }
      ++q;
    }
    return 0;
  }

  // A start or empty-element tag for the quick pass: its name and kind, the
  // attributes jumped over (the token's raw text is left empty).
  bool Inicio_Rapido(Token& t) {
    for (;;) {
      size_t q = p_ + 1;
      while (q < fin_ && Es_Blanco(buf_[q])) ++q;
      const size_t a = q;
      while (q < fin_ && !Fin_De_Nombre(buf_[q])) ++q;
      const size_t b = q;
      if (const size_t fin = Fin_Etiqueta(q)) {
        if (b == a) return Falla("Err1");
        size_t k = fin - 1;
        while (k > b && Es_Blanco(buf_[k - 1])) --k;
        t.tipo = k > b && buf_[k - 1] == '/' ? kVacio : kInicio;
        t.nombre = Vista(a, b);
        t.crudo = std::string_view();
        p_ = fin;
        return true;
      }
      if (!Rellena()) return Falla_Fin();
    }
  }

  // A start, empty-element or end tag.
  bool Etiqueta(Token& t) {
    size_t fin;
    while (!(fin = Fin_Etiqueta(p_ + 1)))
      if (!Rellena()) return Falla_Fin();
    const std::string_view crudo = Vista(p_, fin);
    p_ = fin;
    size_t i = 1;
    while (i < crudo.size() && Es_Blanco(crudo[i])) ++i;
    bool cierre = false;
    if (i < crudo.size() && crudo[i] == '/') {
      cierre = true;
      ++i;
      while (i < crudo.size() && Es_Blanco(crudo[i])) ++i;
    }
    const size_t a = i;
    while (i < crudo.size() && !Fin_De_Nombre(crudo[i])) ++i;
    if (i == a) return Falla("Err1");
    t.nombre = crudo.substr(a, i - a);
    t.crudo = crudo;
    if (cierre) {
      t.tipo = kCierre;
    } else {
      size_t k = crudo.size() - 1;
      while (k > i && Es_Blanco(crudo[k - 1])) --k;
      t.tipo = k > i && crudo[k - 1] == '/' ? kVacio : kInicio;
    }
    return true;
  }

  TFicheroQOR* f_;
  DString& error_;
  TBufferXML buf_;
  size_t p_ = 0, fin_ = 0;
  int64_t inicio_;  // where the file stood when the reading began
  int64_t leidos_ = 0;
  bool fin_f_ = false;
  TMonitorProc* monitor_ = nullptr;
  int escala_ = 0;
  uint32_t cuenta_ = 0;
};

using Token = TFlujoXML::Token;

// The attributes of a start tag as (name, value) pairs, values raw.
template <class F>
void Atributos(const Token& t, F&& f) {
  std::string_view s = t.crudo;
  size_t i = size_t(t.nombre.data() + t.nombre.size() - s.data());
  for (;;) {
    while (i < s.size() && Es_Blanco(s[i])) ++i;
    const size_t a = i;
    while (i < s.size() && !Es_Blanco(s[i]) && s[i] != '=' && s[i] != '/' && s[i] != '>') ++i;
    if (i == a) return;
    const std::string_view nombre = s.substr(a, i - a);
    while (i < s.size() && Es_Blanco(s[i])) ++i;
    if (i >= s.size() || s[i] != '=') return;
    ++i;
    while (i < s.size() && Es_Blanco(s[i])) ++i;
    if (i >= s.size() || (s[i] != '"' && s[i] != '\'')) return;
    const char q = s[i++];
    const size_t b = s.find(q, i);
    if (b == std::string_view::npos) return;
    f(nombre, s.substr(i, b - i));
    i = b + 1;
  }
}

// Text as the tree reader gives it: entities decoded (only when there are any).
std::string_view Decodifica(std::string_view v, std::string& almacen) {
  if (v.find('&') == std::string_view::npos) return v;
  TItemXML tmp;
  tmp.Asigna_Valor_Codificado(v);
  almacen = std::string(tmp.Valor.Vista());
  return almacen;
}

class TLectorGPX {
 public:
  TLectorGPX(TFlujoXML& flujo, DString& error) : x_(flujo), error_(error) {}

  // The rest of an element whose start tag was read, as text for the tree
  // reader, then as a node (prefixes removed).
  TItemXML* Subarbol(const Token& inicio) {
    std::string texto(inicio.crudo);
    if (inicio.tipo == TFlujoXML::kInicio) {
      int nivel = 1;
      Token t;
      while (nivel > 0) {
        if (!x_.Siguiente(t)) return nullptr;
        if (t.tipo == TFlujoXML::kFin) return x_.Falla_Fin(), nullptr;
        if (t.tipo == TFlujoXML::kInicio) ++nivel;
        if (t.tipo == TFlujoXML::kCierre) --nivel;
        texto.append(t.crudo);
      }
    }
    auto n = std::make_unique<TItemXML>();
    TEstadoXML e;
    if (!e.Lee_Texto(texto, *n, error_)) return nullptr;
    Quita_Prefijos(*n);
    return n.release();
  }

  // Skips the rest of an element.
  bool Salta(const Token& inicio) {
    if (inicio.tipo != TFlujoXML::kInicio) return true;
    int nivel = 1;
    Token t;
    while (nivel > 0) {
      if (!x_.Siguiente(t)) return false;
      if (t.tipo == TFlujoXML::kFin) return x_.Falla_Fin();
      if (t.tipo == TFlujoXML::kInicio) ++nivel;
      if (t.tipo == TFlujoXML::kCierre) --nivel;
    }
    return true;
  }

  // The text of an element (comments and nested elements left out).
  bool Texto(const Token& inicio, std::string& out) {
    out.clear();
    if (inicio.tipo != TFlujoXML::kInicio) return true;
    int nivel = 1;
    Token t;
    std::string almacen;
    while (nivel > 0) {
      if (!x_.Siguiente(t)) return false;
      switch (t.tipo) {
        case TFlujoXML::kFin: return x_.Falla_Fin();
        case TFlujoXML::kInicio: ++nivel; break;
        case TFlujoXML::kCierre: --nivel; break;
        case TFlujoXML::kTexto:
          if (nivel == 1) out.append(Decodifica(t.crudo, almacen));
          break;
        case TFlujoXML::kCdata:
          if (nivel == 1) out.append(t.crudo.substr(9, t.crudo.size() - 12));
          break;
        default: break;
      }
    }
    return true;
  }

  bool Trkpt(const Token& inicio, TTrkpt& pt) {
    std::string almacen;
    Atributos(inicio, [&](std::string_view n, std::string_view v) { pt.Lee(n, Decodifica(v, almacen)); });
    if (inicio.tipo != TFlujoXML::kInicio) return true;
    // A device's point: plain children read in one go.
    std::pair<std::string_view, std::string_view> hijos[TFlujoXML::kMaximo_Hijos_Llanos];
    if (const int n = x_.Hijos_Llanos(inicio.nombre, hijos); n >= 0) {
      for (int i = 0; i < n; ++i) pt.Lee(hijos[i].first, hijos[i].second);
      return true;
    }
    // The token's text goes with the next refill of the buffer.
    const std::string nombre_inicio(inicio.nombre);
    Token t;
    for (;;) {
      if (!x_.Siguiente(t)) return false;
      switch (t.tipo) {
        case TFlujoXML::kFin: return x_.Falla_Fin();
        case TFlujoXML::kCierre: return t.nombre == nombre_inicio || x_.Falla("Err4");
        case TFlujoXML::kInicio:
        case TFlujoXML::kVacio: {
          const std::string_view n = Nombre_Local(t.nombre);
          if (n == "lat" || n == "lon" || n == "ele" || n == "time") {
            const std::string nombre(n);
            std::string_view valor;
            if (t.tipo == TFlujoXML::kInicio && x_.Texto_Llano(t.nombre, valor)) {
              pt.Lee(nombre, valor);
            } else {
              if (!Texto(t, texto_)) return false;
              pt.Lee(nombre, texto_);
            }
          } else if (!Salta(t)) {
            return false;
          }
          break;
        }
        default: break;
      }
    }
  }

  bool Trkseg(const Token& inicio, TConstructorTrack& c) {
    c.Empieza_Segmento();
    if (inicio.tipo != TFlujoXML::kInicio) return true;
    const std::string nombre_inicio(inicio.nombre);
    Token t;
    for (;;) {
      if (!x_.Siguiente(t)) return false;
      switch (t.tipo) {
        case TFlujoXML::kFin: return x_.Falla_Fin();
        case TFlujoXML::kCierre: return t.nombre == nombre_inicio || x_.Falla("Err4");
        case TFlujoXML::kInicio:
        case TFlujoXML::kVacio:
          if (Nombre_Local(t.nombre) == "trkpt") {
            TTrkpt pt;
            if (!Trkpt(t, pt)) return false;
            c.Anade(pt);
          } else if (!Salta(t)) {
            return false;
          }
          break;
        default: break;
      }
    }
  }

  // A trk element into the track; con_hijos tells whether it had any child
  // (attributes included).
  bool Trk(const Token& inicio, TVolGPS& v, bool& con_hijos, bool recalcula, int32_t reserva) {
    v.Recalculo_Pendiente = true;
    // One block for all the points: a point at a time would cost an
    // allocation each.
    if (reserva > 0 && v.Num_Puntos() == 0) v.Puntos.Reserva(reserva, true);
    con_hijos = false;
    TConstructorTrack c(v);
    Atributos(inicio, [&](std::string_view n, std::string_view val) {
      con_hijos = true;
      TItemXML h(std::string(n).c_str());
      h.Asigna_Valor_Codificado(val);
      Quita_Prefijos(h);
      Lee_Hijo_Trk(v, h);
    });
    if (inicio.tipo == TFlujoXML::kInicio) {
      const std::string nombre_inicio(inicio.nombre);
      Token t;
      for (bool sigue = true; sigue;) {
        if (!x_.Siguiente(t)) return false;
        switch (t.tipo) {
          case TFlujoXML::kFin: return x_.Falla_Fin();
          case TFlujoXML::kCierre:
            if (t.nombre != nombre_inicio) return x_.Falla("Err4");
            sigue = false;
            break;
          case TFlujoXML::kInicio:
          case TFlujoXML::kVacio:
            con_hijos = true;
            if (Nombre_Local(t.nombre) == "trkseg") {
              if (!Trkseg(t, c)) return false;
            } else {
              std::unique_ptr<TItemXML> h(Subarbol(t));
              if (!h) return false;
              Lee_Hijo_Trk(v, *h);
            }
            break;
          default: break;
        }
      }
    }
    if (con_hijos && recalcula) {
      v.Recalculo_Pendiente = true;
      v.Recalculate(true);
    }
    return true;
  }

 private:
  TFlujoXML& x_;
  DString& error_;
  std::string texto_;
};

}  // namespace

struct TDocumentoGPX::Datos {
  TItemXML raiz;
  // Tracks read on the way, each under a "trk" node whose value is its index.
  std::vector<std::unique_ptr<TVolGPS>> tracks;
};

TDocumentoGPX::TDocumentoGPX() : d_(new Datos) {}
TDocumentoGPX::~TDocumentoGPX() { delete d_; }
TItemXML& TDocumentoGPX::Raiz() { return d_->raiz; }

namespace {

// What the count of points needs of a tag, a byte each: its class, whether
// it was empty, or an end tag. Empty tags of other names change nothing and
// are left out.
enum : uint8_t { kMarca_Otro = 0, kMarca_Trk = 1, kMarca_Trkpt = 2, kMarca_Vacio = 4, kMarca_Cierre = 8 };

uint8_t Clase_Marca(std::string_view nombre) {
  nombre = Nombre_Local(nombre);
  return nombre == "trkpt" ? kMarca_Trkpt : nombre == "trk" ? kMarca_Trk : kMarca_Otro;
}

// The marks of the tags whose "<" lies in [desde, hasta) of the file, in
// order. False when the text does not read, or when a comment, CDATA section
// or declaration runs on past `hasta` (the next piece began inside it and
// took its text for tags).
bool Marcas_Trozo(const char* nombre, int64_t desde, int64_t hasta, std::vector<uint8_t>& marcas) {
  TFicheroQOR f;
  if (!f.Abre(nombre, MODO_LEER | MODO_BINARIO) || !f.Posiciona64(desde)) return false;
  DString error;
  TFlujoXML x(f, error);
  Token t;
  while (x.Hasta_Menor() && desde + x.Posicion() < hasta) {
    if (!x.Etiqueta_Tras_Menor(t)) return false;
    switch (t.tipo) {
      case TFlujoXML::kInicio: marcas.push_back(Clase_Marca(t.nombre)); break;
      case TFlujoXML::kVacio:
        if (const uint8_t c = Clase_Marca(t.nombre)) marcas.push_back(c | kMarca_Vacio);
        break;
      case TFlujoXML::kCierre: marcas.push_back(kMarca_Cierre); break;
      default:
        if (desde + x.Posicion() > hasta) return false;
        break;
    }
  }
  return true;
}

// How many trkpt each trk of the root holds, in document order: the size of
// the points' block. Empty when the text does not read. A big file is read
// in pieces on every core, each piece's tags marked on their own and the
// marks then counted in order; where a piece cannot be read on its own the
// whole file is read in one piece.
std::vector<int32_t> Cuenta_Puntos(const char* nombre) {
  int64_t tamano;
  {
    TFicheroQOR f;
    if (!f.Abre(nombre, MODO_LEER | MODO_BINARIO)) return {};
    tamano = f.Tamano64();
  }
  std::mutex cerrojo;
  std::map<int64_t, std::vector<uint8_t>> piezas;
  bool ok = true;
  plat::Reparte(tamano, int64_t(8) << 20, [&](int64_t desde, int64_t hasta) {
    std::vector<uint8_t> m;
    const bool bien = Marcas_Trozo(nombre, desde, hasta, m);
    std::lock_guard<std::mutex> l(cerrojo);
    ok = ok && bien;
    piezas[desde] = std::move(m);
  });
  if (!ok) {
    piezas.clear();
    if (!Marcas_Trozo(nombre, 0, tamano, piezas[0])) return {};
  }
  std::vector<int32_t> r;
  int nivel = 0;
  bool en_trk = false;
  for (const auto& [desde, marcas] : piezas)
    for (const uint8_t m : marcas) {
      if (m == kMarca_Cierre) {
        if (nivel == 2) en_trk = false;
        --nivel;
      } else if (m & kMarca_Vacio) {
        if (nivel == 1 && m == (kMarca_Trk | kMarca_Vacio))
          r.push_back(0);
        else if (en_trk && m == (kMarca_Trkpt | kMarca_Vacio))
          ++r.back();
      } else {
        ++nivel;
        if (nivel == 2 && m == kMarca_Trk) {
          en_trk = true;
          r.push_back(0);
        } else if (en_trk && m == kMarca_Trkpt) {
          ++r.back();
        }
      }
    }
  // The pieces' marks grew in the heaps of the threads that read them: freed
  // there, they would stay resident under the block of points made next.
  if (piezas.size() > 1) {
    piezas.clear();
    ::malloc_trim(0);
  }
  return r;
}

// Reads a whole document. With `solo`, the first trk with children goes into
// that track and the reading stops there (answering true in `hallado`).
bool Lee_Documento(TFlujoXML& x, TItemXML& raiz, std::vector<std::unique_ptr<TVolGPS>>* tracks, TVolGPS* solo,
                   bool& hallado, DString& error, bool recalcula = true,
                   const std::vector<int32_t>& cuentas = {}) {
  hallado = false;
  size_t num_trk = 0;
  TLectorGPX l(x, error);
  Token t;
  // Prolog: up to the root's start tag.
  for (;;) {
    if (!x.Siguiente(t)) return false;
    if (t.tipo == TFlujoXML::kFin) return x.Falla_Fin();
    if (t.tipo == TFlujoXML::kTexto) {
      if (Recorta(t.crudo).empty() || (t.crudo.size() >= 3 && t.crudo.substr(0, 3) == "\xEF\xBB\xBF" &&
                                        Recorta(t.crudo.substr(3)).empty()))
        continue;
      return x.Falla("Err6");
    }
    if (t.tipo == TFlujoXML::kCdata) return x.Falla("Err6");
    if (t.tipo == TFlujoXML::kInicio || t.tipo == TFlujoXML::kVacio) break;
    if (t.tipo == TFlujoXML::kCierre) return x.Falla("Err1");
  }
  {
    std::string texto(t.crudo);
    if (t.tipo == TFlujoXML::kInicio) texto.append("</").append(t.nombre).append(">");
    TEstadoXML e;
    if (!e.Lee_Texto(texto, raiz, error)) return false;
    Quita_Prefijos(raiz);
    raiz.Pon_Atributo(false);
  }
  if (t.tipo == TFlujoXML::kVacio) return true;
  const std::string nombre_raiz(t.nombre);
  for (;;) {
    if (!x.Siguiente(t)) return false;
    switch (t.tipo) {
      case TFlujoXML::kFin: return x.Falla_Fin();
      case TFlujoXML::kCierre: return t.nombre == nombre_raiz || x.Falla("Err4");
      case TFlujoXML::kInicio:
      case TFlujoXML::kVacio:
        if (Nombre_Local(t.nombre) == "trk" && (solo || tracks)) {
          const int32_t reserva = num_trk < cuentas.size() ? cuentas[num_trk] : 0;
          ++num_trk;
          if (solo) {
            bool con_hijos;
            if (!l.Trk(t, *solo, con_hijos, recalcula, reserva)) return false;
            if (con_hijos) {
              hallado = true;
              return true;
            }
            break;
          }
          auto v = std::make_unique<TVolGPS>(nullptr);
          bool con_hijos;
          if (!l.Trk(t, *v, con_hijos, false, reserva)) return false;
          // An empty trk stays in the tree as a node without children.
          TItemXML* n = raiz.Nuevo_Hijo("trk");
          n->Pon_Atributo(false);
          if (con_hijos) {
            n->Valor.Formatea("%d", int(tracks->size()));
            n->Anade_Hijo_Valor("trkseg", "", false);
            tracks->push_back(std::move(v));
          }
        } else if (solo) {
          if (!l.Salta(t)) return false;
        } else {
          TItemXML* n = l.Subarbol(t);
          if (!n) return false;
          raiz.Anade_Hijo(n);
        }
        break;
      default: break;
    }
  }
}

}  // namespace

bool TDocumentoGPX::Lee_Fichero(const char* nombre, DString& error, TMonitorProc* monitor) {
  error.Vacia();
  TFicheroQOR f;
  if (!f.Abre(nombre, MODO_LEER | MODO_BINARIO)) {
    TItemXML vacia;
    TEstadoXML e;
    // The tree reader's own message for a file that cannot be opened.
    e.Lee_Fichero(nombre, vacia, error);
    if (error.Es_Vacia()) error = "EOF";
    return false;
  }
  TFlujoXML x(f, error);
  x.Pon_Monitor(monitor, f.Tamano64());
  bool hallado;
  return Lee_Documento(x, d_->raiz, &d_->tracks, nullptr, hallado, error, true, Cuenta_Puntos(nombre));
}

bool TDocumentoGPX::Lee_Trk(TVolGPS& v, const TItemXML& trk, DString& error) const {
  int i = -1;
  double n;
  if (trk.Hijo(TItemXML::Primer_Hijo()) && Numero(trk.Valor.Vista(), n)) i = int(n);
  if (i < 0 || size_t(i) >= d_->tracks.size() || !d_->tracks[size_t(i)]) return Lee_Item_GPX(v, trk, error);
  // The points read on the way move over.
  TVolGPS& leido = *d_->tracks[size_t(i)];
  if (v.Fichero.Es_Vacio()) v.Fichero = leido.Fichero;
  if (!leido.Comentarios.Es_Vacia()) v.Comentarios = leido.Comentarios;
  if (v.Num_Puntos() == 0) {
    v.Puntos.Intercambia(leido.Puntos);
    for (int k = 0; k < v.Num_Puntos(); ++k)
      if (v.Existe_Punto(k)) v.Punto(k).Asigna_Padre(&v);
  } else {
    for (int k = 0; k < leido.Num_Puntos(); ++k) {
      if (!leido.Existe_Punto(k)) continue;
      TPuntVol& p = v.Puntos.Nuevo_Elem();
      p.Copia(leido.Punto(k));
      p.Asigna_Padre(&v);
      if (k == 0 && !p.Datos_Tramo) {
        p.Datos_Tramo = new TDatosTramoTrack();
        p.Datos_Tramo->Color = TColorIG::Siguiente_Color_No_Blanco().valor;
        p.Continua = 0;
      }
    }
  }
  d_->tracks[size_t(i)].reset();
  v.Recalculo_Pendiente = true;
  v.Recalculate(true);
  return true;
}

bool Lee_GPX(TVolGPS& v, const char* fichero, DString& error, TMonitorProc* monitor, bool recalcula) {
  error.Vacia();
  TFicheroQOR f;
  if (!f.Abre(fichero, MODO_LEER | MODO_BINARIO)) {
    TItemXML vacia;
    TEstadoXML e;
    e.Lee_Fichero(fichero, vacia, error);
    return false;
  }
  TFlujoXML x(f, error);
  x.Pon_Monitor(monitor, f.Tamano64());
  TItemXML raiz;
  bool hallado = false;
  if (!Lee_Documento(x, raiz, nullptr, &v, hallado, error, recalcula, Cuenta_Puntos(fichero))) return false;
  if (!hallado) {
    error = kSin_Trk;
    return false;
  }
  return true;
}
