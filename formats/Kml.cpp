/*
 * Writes a mixed list of GPS elements into one GPX, KML or KMZ file and turns such a file back
 * into new elements. The writers build a TItemXML tree and hand it to TEstadoXML; KML is read from
 * such a tree folder by folder, GPX through TDocumentoGPX, and KMZ goes through the KML code by
 * way of a temporary file. Positions change datum at this border, so trees hold WGS 84 and
 * elements the configured datum. The functions near the end narrow the list to a single track or
 * waypoint list for the registered readers and writers.
 */
#include "Kml.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Baliza.h"
#include "Balizas.h"
#include "Color_ig.h"
#include "Datums.h"
#include "Enteros.h"
#include "Fichero_idioma.h"
#include "Gpx.h"
#include "Idioma_gps.h"
#include "Punt_grados.h"
#include "Registra.h"
#include "Nom_fitx.h"
#include "Ruta.h"
#include "Temporales.h"
#include "Vol_gps.h"
#include "Vol_gps_formatos.h"
#include "Xml_qor.h"
#include "Zip_qor.h"

namespace {

constexpr const char* kError_Unzip = "Error unziping file doc.kml";
constexpr const char* kError_Coordenadas = "Error in <coordinates> tag";
constexpr const char* kNada_Leido = "Senderix could not read any usefull data from ";
// Altitude of a track point whose tuple has none. It lies below the -999 limit that KML_Track
// tests, so an unknown altitude is not written as a height.
constexpr float kAltitud_Kml_Desconocida = -9999.f;

bool Es_Blanco_Kml(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// A number of a coordinate tuple; an empty or bad value reads as 0.
double Valor(std::string_view s) {
  while (!s.empty() && Es_Blanco_Kml(s.front())) s.remove_prefix(1);
  // from_chars takes no leading plus sign, so "+2.5" would otherwise read as 0.
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  double v = 0;
  // Parsing stops at the first character that does not fit, so "12.5m" gives 12.5. The isfinite
  // test is needed because from_chars accepts "inf" and "nan".
  if (std::from_chars(s.data(), s.data() + s.size(), v).ec != std::errc() || !std::isfinite(v)) return 0;
  return v;
}

// One position in the file's order, longitude first, in WGS 84 degrees. Hay_Alt tells a missing
// altitude from a real 0.
struct TTupla {
  double Lon = 0, Lat = 0, Alt = 0;
  bool Hay_Alt = false;
};

// A coordinates text: tuples separated by blanks, values by commas.
bool Lee_Coordenadas_KML(std::string_view texto, std::vector<TTupla>& puntos, DString& error) {
  // Callers clear and reuse the same vector, which keeps its capacity, so this applies only to a
  // vector that has never held anything.
  if (puntos.capacity() == 0) puntos.reserve(1000);
  size_t i = 0;
  while (i < texto.size()) {
    while (i < texto.size() && Es_Blanco_Kml(texto[i])) ++i;
    const size_t a = i;
    while (i < texto.size() && !Es_Blanco_Kml(texto[i])) ++i;
    // Only blanks were left after the last tuple.
    if (i == a) break;
    const std::string_view tupla = texto.substr(a, i - a);
    std::string_view v[3];
    int n = 0;
    size_t k = 0;
    // n counts every value but only the first three are kept: "2.1,41.5,300,7" gives n = 4 and the
    // 7 is dropped.
    for (;;) {
      const size_t c = tupla.find(',', k);
      if (n < 3) v[n] = tupla.substr(k, c == std::string_view::npos ? std::string_view::npos : c - k);
      ++n;
      if (c == std::string_view::npos) break;
      k = c + 1;
    }
    // A blank ends a tuple, so "2.1, 41.5" splits in two and the second part, with a single value,
    // fails the whole text. Tuples read before it stay in puntos.
    if (n < 2) {
      error = kError_Coordenadas;
      return false;
    }
    if (puntos.size() == puntos.capacity()) puntos.reserve(puntos.size() + 1000);
    TTupla t;
    t.Lon = Valor(v[0]);
    t.Lat = Valor(v[1]);
    // "2.1,41.5," has no altitude, while "2.1,41.5,x" has one that reads as 0.
    t.Hay_Alt = n >= 3 && !v[2].empty();
    if (t.Hay_Alt) t.Alt = Valor(v[2]);
    puntos.push_back(t);
  }
  return true;
}

// Longitude goes first, as KML wants it, and the altitude is written as a whole number. The
// position must already be WGS 84, since nothing is converted here.
std::string Tupla(const TPuntoCoord& c, bool con_altitud, float altitud) {
  char b[128];
  if (con_altitud)
    std::snprintf(b, sizeof b, "%.15f,%.15f,%d", c.Longitud, c.Latitud, Entero_O(altitud, 0));
  else
    std::snprintf(b, sizeof b, "%.15f,%.15f", c.Longitud, c.Latitud);
  return b;
}

// Works on a copy, so writing leaves the element in its own datum. Here -1 stands for the
// configured datum and 0 for WGS 84; the reader makes the opposite call.
TPuntoCoord A_WGS84(const TPuntoCoord& c) {
  TPuntoCoord r = c;
  r.Cambia_Datum(-1, 0);
  return r;
}

// Forcing the opacity byte to FF also guarantees eight digits without padding: a value of 0x0000FF
// gives "ff0000ff", opaque red in KML's aabbggrr order.
std::string Texto_Color(const TColorIG& c) {
  char b[16];
  std::snprintf(b, sizeof b, "%x", unsigned(c.valor | 0xFF000000u));
  return b;
}

// Attributes and elements are both children in the tree, so the node must be marked as an element.
// It stays in the parent; callers only fill it.
TItemXML* Hijo_Elemento(TItemXML& padre, const char* nombre) {
  TItemXML* h = padre.Nuevo_Hijo(nombre);
  h->Pon_Atributo(false);
  return h;
}

// The final false makes an element; Graba_KML passes true for the xmlns attribute.
void Anade_Texto(TItemXML& padre, const char* nombre, const char* valor) {
  padre.Anade_Hijo_Valor(nombre, valor, false);
}

// Shared by waypoint lists and routes. Without a known altitude the tuple has just two values, so
// reading it back finds the altitude unknown and not 0.
void Placemark_Baliza(TItemXML& padre, const TBaliza& b) {
  TItemXML* p = Hijo_Elemento(padre, "Placemark");
  Anade_Texto(*p, "name", b.Nombre_Baliza.Texto());
  Anade_Texto(*p, "description", b.Descripcion.Texto());
  TItemXML* punto = Hijo_Elemento(*p, "Point");
  Anade_Texto(*punto, "coordinates", Tupla(A_WGS84(b.Coord), b.Tiene_Altitud(), b.Coord.Altitud).c_str());
}

// A Placemark with a coloured LineString.
TItemXML* Placemark_Linea(TItemXML& padre, const char* nombre, const char* descripcion, const TColorIG& color,
                          const std::string& coordenadas) {
  TItemXML* p = Hijo_Elemento(padre, "Placemark");
  Anade_Texto(*p, "name", nombre);
  // Null leaves the element out, as for routes; an empty text still writes an empty description.
  if (descripcion) Anade_Texto(*p, "description", descripcion);
  TItemXML* estilo = Hijo_Elemento(*Hijo_Elemento(*p, "Style"), "LineStyle");
  Anade_Texto(*estilo, "color", Texto_Color(color).c_str());
  TItemXML* linea = Hijo_Elemento(*p, "LineString");
  Anade_Texto(*linea, "tessellate", "1");
  Anade_Texto(*linea, "coordinates", coordenadas.c_str());
  return p;
}

// Joins the existing points into a single LineString. Section breaks and point times are not
// written, so they do not survive a round trip through KML.
void KML_Track(TItemXML& doc, const TVolGPS& v) {
  std::string c;
  // An estimate that avoids repeated growth: "2.123456789012345,41.123456789012345,1234 " takes 42
  // characters.
  c.reserve(size_t(v.Num_Puntos()) * 45);
  for (int i = 0; i < v.Num_Puntos(); ++i) {
    if (!v.Existe_Punto(i)) continue;
    const TPuntVol& p = v.Punto(i);
    const float alt = p.Altitud();
    // Altitudes of -999 or less count as unknown and are left out of the tuple.
    c += Tupla(A_WGS84(p.Coord), alt > -999.f, alt);
    c += ' ';
  }
  Placemark_Linea(doc, v.Fichero.Nombre_Sin_Extension().Texto(), v.Comentarios.Texto(), v.Color, c);
}

// The Folder's name comes back as the list's file name when Lee_Documento_KML reads it.
void KML_Balizas(TItemXML& doc, const TBalizas& l) {
  TItemXML* f = Hijo_Elemento(doc, "Folder");
  Anade_Texto(*f, "name", l.Fichero.Nombre().Texto());
  for (int i = 0; i < l.Num_Balizas(); ++i)
    if (l.Existe_Baliza(i)) Placemark_Baliza(*f, l.Baliza(i));
}

// Each existing waypoint is written twice, as its own Placemark and as a vertex of the line. The
// KML reader makes no routes: this Folder comes back as a waypoint list and a track.
void KML_Ruta(TItemXML& doc, const TRuta& r) {
  TItemXML* f = Hijo_Elemento(doc, "Folder");
  Anade_Texto(*f, "name", r.Fichero.Nombre().Texto());
  std::string c;
  for (int i = 0; i < r.Num_Balizas(); ++i) {
    if (!r.Existe_Baliza(i)) continue;
    const TBaliza& b = r.Baliza(i);
    Placemark_Baliza(*f, b);
    c += Tupla(A_WGS84(b.Coord), b.Tiene_Altitud(), b.Coord.Altitud);
    c += ' ';
  }
  Placemark_Linea(*f, r.Fichero.Nombre_Sin_Extension().Texto(), nullptr, r.Color, c);
}

// Indices start at Primer_Indice, which need not be 0, and places without an element are passed
// over. The callback gets a non-const element although the list is const.
template <class F>
void Para_Cada(const VectorP<TElementoGPS>& l, F&& f) {
  for (int i = l.Primer_Indice(); i < l.Primer_Indice() + l.Num_Elems(); ++i)
    if (l.Existe(i)) f(const_cast<TElementoGPS&>(l.Elem_Const(i)));
}

}  // namespace

// Elements go into the tree in list order. The file is touched only by Graba_Fichero at the end,
// so a failed waypoint list leaves it unwritten.
bool Graba_GPX(TEstadoXML& estado, const char* fichero, const VectorP<TElementoGPS>& elementos, DString& error) {
  TItemXML raiz("gpx");
  Atributos_Raiz_GPX(raiz);
  bool ok = true;
  Para_Cada(elementos, [&](TElementoGPS& e) {
    // The callback cannot stop Para_Cada, so after a failure the remaining calls do nothing and
    // the first error text is kept.
    if (!ok) return;
    // Class and Tipo must both agree. An object whose class fits but whose Tipo differs goes on to
    // the next test, and is left out when none matches.
    if (auto* v = dynamic_cast<TVolGPS*>(&e); v && e.Tipo == TIPO_ELEM_VUELO) {
      Llena_Item_GPX(*v, *raiz.Nuevo_Hijo("trk"));
    } else if (auto* r = dynamic_cast<TRuta*>(&e); r && e.Tipo == TIPO_ELEM_RUTA) {
      TItemXML* rte = raiz.Nuevo_Hijo("rte");
      rte->Pon_Atributo(false);
      r->Escribe_Rte_GPX(*rte);
    } else if (auto* l = dynamic_cast<TBalizas*>(&e); l && e.Tipo == TIPO_ELEM_BALIZAS) {
      ok = l->Escribe_Elementos_XML(raiz, "wpt", error);
    }
  });
  if (!ok) return false;
  return estado.Graba_Fichero(fichero, raiz, error);
}

bool Graba_KML(TEstadoXML& estado, const char* fichero, const VectorP<TElementoGPS>& elementos, DString& error) {
  TItemXML raiz("kml");
  raiz.Pon_Atributo(false);
  // Without the namespace other programs do not take the file as KML.
  raiz.Anade_Hijo_Valor("xmlns", "http://www.opengis.net/kml/2.2", true);
  TItemXML* doc = Hijo_Elemento(raiz, "Document");
  Anade_Texto(*doc, "name", TStringNomFitx(fichero).Nombre().Texto());
  Para_Cada(elementos, [&](TElementoGPS& e) {
    if (auto* v = dynamic_cast<TVolGPS*>(&e); v && e.Tipo == TIPO_ELEM_VUELO)
      KML_Track(*doc, *v);
    else if (auto* r = dynamic_cast<TRuta*>(&e); r && e.Tipo == TIPO_ELEM_RUTA)
      KML_Ruta(*doc, *r);
    else if (auto* l = dynamic_cast<TBalizas*>(&e); l && e.Tipo == TIPO_ELEM_BALIZAS)
      KML_Balizas(*doc, *l);
  });
  return estado.Graba_Fichero(fichero, raiz, error);
}

bool Graba_Fichero_GPX_KML(TEstadoXML& estado, const char* fichero, const VectorP<TElementoGPS>& elementos,
                           DString& error) {
  // TStringNomFitx gets an empty text for a null name, so the extension tests below need no check
  // of their own.
  const TStringNomFitx n(fichero ? fichero : "");
  if (n.Es_Extension("GPX")) return Graba_GPX(estado, n.Texto(), elementos, error);
  if (n.Es_Extension("KML")) return Graba_KML(estado, n.Texto(), elementos, error);
  // The error text is left as it was for an unknown extension.
  if (!n.Es_Extension("KMZ")) return false;
  const TStringNomFitx temporal = Gestor_Temporales.Nuevo_Temporal("doc.kml");
  if (!Graba_KML(estado, temporal.Texto(), elementos, error)) return false;
  // The member must be called "doc.kml", because that is the name Lee_Fichero_GPX_KML extracts.
  const bool ok = Crea_Zip_Un_Fichero(n.Texto(), "doc.kml", temporal.Texto());
  // The temporary goes whether or not the archive was made, so the result is kept in ok until
  // after this.
  Gestor_Temporales.Borra_Temporal(temporal.Texto());
  if (!ok) error = Formatea_Idioma(Idioma_DorodEDE.Texto(51), n.Texto());
  return ok;
}

// ---------------------------------------------------------------------------
// Reading

bool Lee_Placemark_KML(const TItemXML& nodo, TElementoGPS*& resultado, DString& error) {
  // Set before anything can fail, so false and a Placemark without usable geometry both leave
  // null. The children may come in any order; their values are therefore gathered first and the
  // element is built after the loop.
  resultado = nullptr;
  DString nombre, descripcion;
  bool hay_punto = false, hay_color = false;
  TTupla punto;
  uint32_t color = 0;
  std::unique_ptr<TVolGPS> track;
  const int datum = Indice_Datum_Configurado();
  std::vector<TTupla> tuplas;
  for (int i = 0; i < nodo.Num_Hijos(); ++i) {
    const TItemXML* h = nodo.Hijo(i);
    if (!h) continue;
    if (h->Nombre == "name") {
      nombre = h->Valor;
    } else if (h->Nombre == "description") {
      descripcion = h->Valor;
    } else if (h->Nombre == "Point") {
      const TItemXML* c = h->Hijo(TItemXML::Primer_Hijo());
      if (c && c->Nombre == "coordinates") {
        tuplas.clear();
        // A separate error text: bad coordinates in a Point only mean no waypoint, while in a
        // LineString they fail the whole Placemark.
        DString e;
        if (Lee_Coordenadas_KML(c->Valor.Vista(), tuplas, e) && !tuplas.empty()) {
          punto = tuplas.front();
          hay_punto = true;
        }
      }
    } else if (h->Nombre == "Style") {
      for (int j = 0; j < h->Num_Hijos(); ++j) {
        const TItemXML* ls = h->Hijo(j);
        if (!ls || ls->Nombre != "LineStyle") continue;
        for (int k = 0; k < ls->Num_Hijos(); ++k) {
          const TItemXML* c = ls->Hijo(k);
          if (!c || c->Nombre != "color") continue;
          std::string_view t = c->Valor.Vista();
          while (!t.empty() && Es_Blanco_Kml(t.front())) t.remove_prefix(1);
          // The colour is accepted with a leading '#', which from_chars would reject.
          if (!t.empty() && t.front() == '#') t.remove_prefix(1);
          uint32_t v = 0;
          const auto r = std::from_chars(t.data(), t.data() + t.size(), v, 16);
          // Text that is not hexadecimal, or has too large a value for 32 bits, leaves the colour
          // as it was. "ff0000ff" parses as 0xFF0000FF, of which 0x0000FF is used below.
          if (r.ec == std::errc()) {
            color = v;
            hay_color = true;
          }
        }
      }
    } else if (h->Nombre == "LineString") {
      for (int j = 0; j < h->Num_Hijos(); ++j) {
        const TItemXML* c = h->Hijo(j);
        if (!c || c->Nombre != "coordinates") continue;
        tuplas.clear();
        if (!Lee_Coordenadas_KML(c->Valor.Vista(), tuplas, error)) return false;
        // Further LineStrings of the same Placemark add their points to this track, with no
        // section break marked between them.
        if (!track) {
          track = std::make_unique<TVolGPS>(nullptr);
          track->Puntos.Reserva(int32_t(tuplas.size()), true);
        }
        // Counted so that the trace gets one line for each coordinates text, not one for each bad
        // point.
        int fuera = 0;
        for (const TTupla& t : tuplas) {
          TPuntoCoord c;
          c.Longitud = t.Lon;
          c.Latitud = t.Lat;
          // The file's position is WGS 84. It is tested below both as read and as converted, since
          // the conversion itself could give a value out of range.
          if (datum != 0) c.Cambia_Datum(0, -1);
          // A position off the earth is damage, not a point.
          if (!TPuntoGrados(t.Lon, t.Lat).En_Rango() || !TPuntoGrados(c.Longitud, c.Latitud).En_Rango()) {
            ++fuera;
            continue;
          }
          TPuntVol& p = track->Puntos.Nuevo_Elem();
          p.Asigna_Padre(track.get());
          p.Coord.Longitud = c.Longitud;
          p.Coord.Latitud = c.Latitud;
          if (t.Hay_Alt) {
            // The file has a single altitude, so the point's two altitude fields both take it.
            p.Coord.Altitud = float(t.Alt);
            p.Alt_GPS = float(t.Alt);
          } else {
            p.Pon_Altitudes(kAltitud_Kml_Desconocida);
          }
        }
        if (fuera > 0) {
          DString aviso;
          aviso.Formatea("KML: %d track points outside the range of coordinates skipped", fuera);
          Traza(aviso.Texto());
        }
      }
    }
  }
  // A track wins over a Point in the same Placemark, which is then dropped.
  if (track) {
    // The Placemark's name becomes the file name, the counterpart of KML_Track, which writes the
    // file name without its extension.
    track->Fichero.Asigna(nombre.Texto());
    track->Comentarios = descripcion;
    // KML colours are aabbggrr: the low three bytes are the colour whatever
    // the opacity, in the byte order of the element colour.
    if (hay_color) track->Color = TColorIG(color & 0xFFFFFFu);
    // Done last, when points, name and colour are in place.
    track->Recalculo_Pendiente = true;
    track->Recalculate(true);
    resultado = track.release();
    return true;
  }
  if (hay_punto) {
    auto b = std::make_unique<TBaliza>(nullptr);
    b->Nombre_Baliza = nombre;
    b->Descripcion = descripcion;
    b->Coord.Altitud = punto.Hay_Alt ? float(punto.Alt) : kSin_Altitud;
    // A position that Asigna_WGS84 refuses gives no element but still returns true, so one bad
    // waypoint does not stop the file. The unique_ptr frees it.
    if (b->Asigna_WGS84(punto.Lon, punto.Lat)) resultado = b.release();
  }
  return true;
}

// Two passes over the children: the Placemarks of this level first, then its Folders by recursion.
// An outer level's elements therefore come before those of its Folders.
bool Lee_Documento_KML(const TItemXML& nodo, VectorP<TElementoGPS>& elementos, const char* nombre,
                       DString& error) {
  auto lista = std::make_unique<TBalizas>(nullptr);
  lista->Fichero.Asigna(nombre ? nombre : "");
  for (int i = 0; i < nodo.Num_Hijos(); ++i) {
    const TItemXML* h = nodo.Hijo(i);
    if (!h || h->Nombre != "Placemark") continue;
    TElementoGPS* e = nullptr;
    // The waypoint list gathered at this level is freed on this return, while tracks already
    // handed to elementos stay there.
    if (!Lee_Placemark_KML(*h, e, error)) return false;
    if (!e) continue;
    // The raw pointer changes owner here: a waypoint goes to the list and takes it as parent,
    // anything else goes straight to elementos.
    if (auto* b = dynamic_cast<TBaliza*>(e)) {
      b->Asigna_Padre(lista.get());
      lista->Inserta_Baliza(b, -1, false);
    } else {
      e->Pon_Flag(FLAG_ELEM_NUEVO, true);
      elementos.Inserta(e);
    }
  }
  // The list comes after the tracks of its level. An empty one is not handed over, so a Folder
  // with only tracks gives no list.
  if (lista->Num_Balizas() > 0) {
    // The bounds are built from nothing once all waypoints are in.
    lista->Limites.Vacia();
    lista->Anyade_Limites(lista->Limites);
    lista->Desmarca_Modificado();
    lista->Pon_Flag(FLAG_ELEM_NUEVO, true);
    elementos.Inserta(lista.release());
  }
  for (int i = 0; i < nodo.Num_Hijos(); ++i) {
    const TItemXML* h = nodo.Hijo(i);
    if (!h || h->Nombre != "Folder") continue;
    // A Folder without a name gives its list an empty one, not the parent's. With several name
    // elements the last counts.
    DString nombre_carpeta;
    for (int j = 0; j < h->Num_Hijos(); ++j)
      if (h->Hijo(j) && h->Hijo(j)->Nombre == "name") nombre_carpeta = h->Hijo(j)->Valor;
    if (!Lee_Documento_KML(*h, elementos, nombre_carpeta.Texto(), error)) return false;
  }
  return true;
}

// Chooses the reader by extension. A KMZ is unpacked and read by a second call of this same
// function.
bool Lee_Fichero_GPX_KML(TEstadoXML& estado, const char* fichero, VectorP<TElementoGPS>& elementos,
                         DString& error, TMonitorProc* monitor) {
  const TStringNomFitx n(fichero ? fichero : "");
  if (n.Es_Extension("KMZ")) {
    // The second call goes by the extension of the temporary's name, hence the "KML" asked for
    // here.
    const TStringNomFitx temporal = Gestor_Temporales.Nuevo_Temporal("KML");
    bool ok;
    if (!Extrae_Fichero_Zip(n.Texto(), "doc.kml", temporal.Texto(), false)) {
      error = kError_Unzip;
      ok = false;
    } else {
      ok = Lee_Fichero_GPX_KML(estado, temporal.Texto(), elementos, error, monitor);
    }
    // Reached after a failed extraction or reading too, which is why the result is kept in ok.
    Gestor_Temporales.Borra_Temporal(temporal.Texto());
    return ok;
  }
  estado.Monitor = monitor;
  // The list may already hold elements, so whether this file gave something is judged by the
  // growth in number.
  const int32_t antes = elementos.Num_Elems();
  if (n.Es_Extension("KML")) {
    TItemXML raiz;
    if (!estado.Lee_Fichero(n.Texto(), raiz, error, monitor)) return false;
    // The comparisons use plain names: "kml:Placemark" has to become "Placemark" to be found.
    Quita_Prefijos(raiz);
    const TItemXML* documento = nullptr;
    for (int i = 0; i < raiz.Num_Hijos() && !documento; ++i)
      if (raiz.Hijo(i) && raiz.Hijo(i)->Nombre == "Document") documento = raiz.Hijo(i);
    // Some programs put their Placemarks and Folders straight under the root.
    if (!Lee_Documento_KML(documento ? *documento : raiz, elementos, n.Texto(), error)) return false;
  } else {
    // Any extension other than KML and KMZ is read as GPX.
    TDocumentoGPX doc;
    if (!doc.Lee_Fichero(n.Texto(), error, monitor)) return false;
    const TItemXML& raiz = doc.Raiz();
    auto lista = std::make_unique<TBalizas>(nullptr);
    // Waypoints that cannot be read do not fail the file: their error text is dropped, the list is
    // freed, and tracks and routes are still read.
    DString e;
    if (lista->Lee_Elementos_XML(raiz, "wpt", e) && lista->Num_Balizas() > 0) elementos.Inserta(lista.release());
    for (int i = 0; i < raiz.Num_Hijos(); ++i) {
      const TItemXML* h = raiz.Hijo(i);
      if (!h || h->Num_Hijos() == 0) continue;
      if (h->Nombre == "trk") {
        auto v = std::make_unique<TVolGPS>(nullptr);
        // The points are kept in doc and not under the node, so the track must be read through doc
        // and while it lives.
        if (!doc.Lee_Trk(*v, *h, error)) return false;
        elementos.Inserta(v.release());
      } else if (h->Nombre == "rte") {
        auto r = std::make_unique<TRuta>(nullptr);
        if (!r->Lee_Rte_GPX(*h, error)) return false;
        elementos.Inserta(r.release());
      }
    }
  }
  // Reading without error but finding nothing usable counts as a failure.
  if (elementos.Num_Elems() == antes) {
    error = DString(kNada_Leido).Anade_Texto(n.Texto());
    return false;
  }
  return true;
}

// ---------------------------------------------------------------------------
// Registration

namespace {

// The elements of a file, owned until handed over.
struct TLeidos {
  // The last argument makes the list own its elements, so those a caller does not use are freed
  // with it.
  VectorP<TElementoGPS> lista{10, 10, true};
};

// The first track of a multi-element file moves into `v` (its file name stays).
bool Lee_Track_Fichero(TVolGPS& v, const DString& fichero, DString& error) {
  TLeidos l;
  TEstadoXML estado;
  if (!Lee_Fichero_GPX_KML(estado, fichero.Texto(), l.lista, error, nullptr)) return false;
  for (int i = 0; i < l.lista.Num_Elems(); ++i) {
    auto* t = l.lista.Existe(i) ? dynamic_cast<TVolGPS*>(&l.lista.Elem(i)) : nullptr;
    if (!t) continue;
    // Swapping avoids copying the points. The track's former points go to t and are freed with the
    // list.
    v.Puntos.Intercambia(t->Puntos);
    // The swapped points still name t as their parent, which dies on return, so they must be
    // pointed at v.
    for (int k = 0; k < v.Num_Puntos(); ++k)
      if (v.Existe_Punto(k)) v.Punto(k).Asigna_Padre(&v);
    v.Color = t->Color;
    v.Comentarios = t->Comentarios;
    // Only marks the recalculation as due; opening by extension carries it out.
    v.Recalculo_Pendiente = true;
    return true;
  }
  // The file was read but held no track, for instance only waypoints.
  error = DString(kNada_Leido).Anade(fichero);
  return false;
}

bool Graba_Track_Fichero(TVolGPS& v, const DString& fichero, DString& error) {
  // The false keeps the list from owning its element: v belongs to the caller and must outlive
  // this list.
  VectorP<TElementoGPS> l(1, 1, false);
  l.Inserta(&v);
  TEstadoXML estado;
  return Graba_Fichero_GPX_KML(estado, fichero.Texto(), l, error);
}

// The waypoints of every list in the file join `lista`.
bool Lee_Balizas_Fichero(TBalizas& lista, const char* fichero, DString& error) {
  TLeidos l;
  TEstadoXML estado;
  if (!Lee_Fichero_GPX_KML(estado, fichero, l.lista, error, nullptr)) return false;
  int n = 0;
  for (int i = 0; i < l.lista.Num_Elems(); ++i) {
    auto* o = l.lista.Existe(i) ? dynamic_cast<TBalizas*>(&l.lista.Elem(i)) : nullptr;
    if (!o || o->Tipo != TIPO_ELEM_BALIZAS) continue;
    for (int k = 0; k < o->Num_Balizas(); ++k) {
      if (!o->Existe_Baliza(k)) continue;
      // A copy is needed because the original belongs to l and is freed on return.
      auto* b = new TBaliza(&lista);
      b->Copia(o->Baliza(k));
      lista.Inserta_Baliza(b, -1, false);
      ++n;
    }
  }
  // A file with only tracks reads without error but gives no waypoint, which is a failure here.
  if (n == 0) {
    error = DString(kNada_Leido).Anade_Texto(fichero);
    return false;
  }
  return true;
}

}  // namespace

// GPX has its own single-track reader and writer, while KML and KMZ go through the multi-element
// functions above. For waypoint lists in GPX only the header is supplied.
void Registra_Formatos_GPX_KML() {
  Registra_Lector_Track("GPX", [](TVolGPS& v, const DString& f, DString& e, bool) {
    // The open by extension recalculates the track itself.
    return Lee_GPX(v, f.Texto(), e, nullptr, false);
  });
  Registra_Escritor_Track("GPX", [](TVolGPS& v, const DString& f, DString& e) { return Guarda_GPX(v, f.Texto(), e); });
  for (const char* ext : {"KML", "KMZ"}) {
    Registra_Lector_Track(ext, [](TVolGPS& v, const DString& f, DString& e, bool) { return Lee_Track_Fichero(v, f, e); });
    Registra_Escritor_Track(ext, Graba_Track_Fichero);
    balizas::Registra_Lector_Balizas(ext, Lee_Balizas_Fichero);
  }
  // Without a time only the root attributes are written and the bounds are ignored, even if given.
  balizas::Registra_Cabecera_GPX([](TItemXML& raiz, const TTempsUTC* hora, const TRectCoord* limites) {
    if (hora)
      Cabecera_GPX(raiz, *hora, limites);
    else
      Atributos_Raiz_GPX(raiz);
  });
}
