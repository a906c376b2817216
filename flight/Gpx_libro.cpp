// The logbook as a GPX 1.1 file: one trk per flight with its sample points,
// the flight's key values in an extension element of their own namespace.
// Positions are WGS 84 in the file and the configured datum in memory.
#include <cstdio>

#include "Cabecera_vol.h"
#include "Gpx.h"
#include "Libro_de_vuelo.h"
#include "Xml_qor.h"

namespace {

constexpr const char* kNombre_Trk = "trailhubtrack";
// Graba_GPX writes this element name and Busca_Extension looks for it; with another name, the key
// values in existing files would no longer be found.
constexpr const char* kExtension = "vevedodirizu";
// GPX 1.1 accepts extension elements only from another namespace.
constexpr const char* kNamespace_Libro = "https://senderix.org/xmlschemas/logbook/1";

DString Texto_Real(double x, int decimales) {
  DString s;
  s.Formatea("%.*f", decimales, x);
  return s;
}

// The key values: under "extensions" as written, or straight under the trk as
// files of older writers have them.
const TItemXML* Busca_Extension(const TItemXML& trk) {
  // The first match in document order wins. The result points into trk and lives only as long as
  // it does; null means the track has no key values.
  for (int32_t i = 0; i < trk.Num_Hijos(); ++i) {
    const TItemXML* h = trk.Hijo(i);
    if (!h) continue;
    if (h->Nombre == kExtension) return h;
    if (h->Nombre == "extensions")
      for (int32_t j = 0; j < h->Num_Hijos(); ++j)
        if (h->Hijo(j) && h->Hijo(j)->Nombre == kExtension) return h->Hijo(j);
  }
  return nullptr;
}

void Lee_Trkseg(TCabeceraVol& c, const TItemXML& seg) {
  for (int32_t j = 0; j < seg.Num_Hijos(); ++j) {
    const TItemXML* p = seg.Hijo(j);
    if (!p || !(p->Nombre == "trkpt")) continue;
    const DString lat = p->Valor_Hijo("lat"), lon = p->Valor_Hijo("lon");
    // A point without a position is dropped, while one without height or time is kept with those
    // fields as constructed.
    if (lat.Es_Vacia() || lon.Es_Vacia()) continue;
    auto* punto = new TPuntVol(nullptr);
    // Longitude comes first in the constructor, the reverse of the order in which the file's
    // points are written.
    punto->Coord = TPuntoCoord(lon.Real(), lat.Real());
    // From WGS 84 (0) to the configured datum (-1); Graba_GPX makes the opposite change.
    punto->Coord.Cambia_Datum(0, -1);
    const DString ele = p->Valor_Hijo("ele");
    if (!ele.Es_Vacia()) punto->Pon_Altitudes(float(ele.Real()));
    TTemps t;
    if (Lee_Tiempo_GPX(p->Valor_Hijo("time").Texto(), t)) punto->Hora = TTempsUTC::TTempsUTC_Copia(t);
    c.Muestras.Inserta(punto);
    // Kept in step with Muestras by hand; Lee_GPX resets both together before the first segment.
    ++c.Num_Muestras;
  }
}

}  // namespace

void TCabeceraVol::Graba_GPX(TItemXML& trk) const {
  trk.Pon_Atributo(false);
  trk.Anade_Hijo_Valor("name", kNombre_Trk, false);
  trk.Anade_Hijo_Valor("desc", Comentario.Texto(), false);
  // The schema wants extensions before the segments.
  TItemXML* ext = trk.Nuevo_Hijo("extensions");
  ext->Pon_Atributo(false);
  TItemXML* v = ext->Nuevo_Hijo(kExtension);
  v->Pon_Atributo(false);
  v->Anade_Hijo_Valor("xmlns", kNamespace_Libro, true);
  v->Anade_Hijo_Valor("place", Sitio.Texto(), true);
  // Distances go out in metres with one decimal, so 1234.56 is written as 1234.6 and a reread
  // flight can differ slightly from the saved one.
  v->Anade_Hijo_Valor("real_dist", Texto_Real(Distancia_Total, 1).Texto(), true);
  v->Anade_Hijo_Valor("opt_dist", Texto_Real(Distancia_Optimizada, 1).Texto(), true);
  v->Anade_Hijo_Valor("pilot", Piloto.Texto(), true);
  v->Anade_Hijo_Valor("url", Url_Servidor.Texto(), false);
  // The local take-off written with the UTC designator: readers of these
  // files take it back as the local time.
  v->Anade_Hijo_Valor("starttime", Texto_Tiempo_GPX(Despegue).Texto(), false);
  v->Anade_Hijo_Valor("duration", Texto_Real(Duracion.Segundos(), 1).Texto(), false);

  TItemXML* seg = trk.Nuevo_Hijo("trkseg");
  seg->Pon_Atributo(false);
  for (const TPuntVol* p : Muestras) {
    if (!p || !p->Coord.Es_Valida()) continue;
    // The datum is changed on a copy, because saving must leave the flight's own points in the
    // configured datum.
    TPuntoCoord c = p->Coord;
    c.Cambia_Datum(-1, 0);
    TItemXML* pt = seg->Nuevo_Hijo("trkpt");
    pt->Pon_Atributo(false);
    // Six decimals of a degree are about 0.11 m of latitude.
    pt->Anade_Hijo_Valor("lat", Texto_Real(c.Latitud, 6).Texto(), true);
    pt->Anade_Hijo_Valor("lon", Texto_Real(c.Longitud, 6).Texto(), true);
    pt->Anade_Hijo_Valor("ele", Texto_Real(p->Altitud(), 1).Texto(), false);
    pt->Anade_Hijo_Valor("time", Texto_Tiempo_GPX(p->Hora).Texto(), false);
  }
}

bool TCabeceraVol::Lee_GPX(const TItemXML& trk, DString&) {
  // Samples from an earlier load go first, since Lee_Trkseg only appends. Several segments of one
  // track therefore end up as a single run of points, and the breaks between them are lost.
  Muestras.Vacia();
  Num_Muestras = 0;
  for (int32_t k = 0; k < trk.Num_Hijos(); ++k) {
    const TItemXML* h = trk.Hijo(k);
    if (!h) continue;
    if (h->Nombre == "desc")
      Comentario = h->Valor;
    else if (h->Nombre == "trkseg")
      Lee_Trkseg(*this, *h);
  }
  // Without the extension element the place, pilot, distances, take-off and duration keep their
  // previous values.
  if (const TItemXML* h = Busca_Extension(trk)) {
    Sitio = h->Valor_Hijo("place");
    Piloto = h->Valor_Hijo("pilot");
    Url_Servidor = h->Valor_Hijo("url");
    Distancia_Total = h->Valor_Hijo("real_dist").Real();
    Distancia_Optimizada = h->Valor_Hijo("opt_dist").Real();
    TTemps t;
    if (Lee_Tiempo_GPX(h->Valor_Hijo("starttime").Texto(), t)) {
      // Copied field by field, with no zone conversion, to mirror Graba_GPX: a local take-off at
      // 10:30 is written as 10:30 UTC and must come back as 10:30. An unreadable time leaves
      // Despegue unchanged.
      Despegue.Anyo = t.Anyo;
      Despegue.Mes = t.Mes;
      Despegue.Dia = t.Dia;
      Despegue.Hora = t.Hora;
      Despegue.Minuto = t.Minuto;
      Despegue.Segundo = t.Segundo;
    }
    Duracion = TDifTemps(h->Valor_Hijo("duration").Real());
  }
  Numero_Vuelo = 0;
  // The file carries none of these figures, so they are cleared rather than left over from an
  // earlier flight.
  Vario_Max = Vario_Min = 0;
  Desnivel_Desp_Att = Desnivel_Max_Min = 0;
  Ascension_Acumulada = Ganancia_Maxima = 0;
  Altura_Maxima = Altura_Minima = 0;
  Tiene_Url = !Url_Servidor.Es_Vacia();
  return true;
}

bool TLibro_de_Vuelos::Graba_GPX(const char* nombre, DString& error) {
  TItemXML raiz("gpx");
  Atributos_Raiz_GPX(raiz);
  for (const TCabeceraVol* v : Vuelos) {
    // Empty slots in the list are skipped, so the file can hold fewer tracks than the list has
    // places.
    if (!v) continue;
    auto* trk = new TItemXML("trk");
    v->Graba_GPX(*trk);
    raiz.Anade_Hijo(trk);
  }
  TEstadoXML estado;
  return estado.Graba_Fichero(nombre, raiz, error);
}

bool TLibro_de_Vuelos::Lee_GPX(const char* nombre, DString& error) {
  TItemXML raiz;
  TEstadoXML estado;
  if (!estado.Lee_Fichero(nombre, raiz, error)) return false;
  // Has to come before the name tests, which compare bare names such as "gpx" and "trk".
  Quita_Prefijos(raiz);
  if (!(raiz.Nombre == "gpx")) {
    error.Formatea("%s is not a GPX file", nombre);
    return false;
  }
  int id = 1;
  for (int32_t i = 0; i < raiz.Num_Hijos(); ++i) {
    const TItemXML* trk = raiz.Hijo(i);
    // Other root elements and tracks without children are passed over and use up no id.
    if (!trk || !(trk->Nombre == "trk") || trk->Num_Hijos() == 0) continue;
    auto* c = new TCabeceraVol(this);
    if (!c->Lee_GPX(*trk, error)) {
      delete c;
      return false;
    }
    Vuelos.Inserta(c);
    // Ids follow the order of the file from 1. Only a flight that was read takes one, so after
    // three flights id is 4.
    c->Id_Vuelo = id++;
  }
  // Siguiente_Id only ever rises: with id at 4, a value of 2 becomes 4 and a value of 10 stays.
  if (id > Siguiente_Id) Siguiente_Id = id;
  return true;
}
