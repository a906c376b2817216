/*
 * Loads, edits and saves a vector map held in memory as polylines, reading its formats directly or
 * through a plug-in loader. Abre and Abre_Vectorial take a first look, and Carga_Datos completes
 * the load, skipping a file that the polylines present or the name in Fichero show as read. The
 * usual order is shapes, DBF rows, extents and then the label layer, which measures the extents.
 * When Cargador saves edits, changes to polylines go to its file at once; otherwise the map is
 * marked as modified. The routing networks refer to roads by their index in Polilineas.
 */
#include "Mapa_vectorial.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <cstring>
#include <memory>
#include <vector>

#include "Atributos_shape.h"
#include "Avisos.h"
#include "Campos.h"
#include "Cargador_vectorial.h"
#include "Config_gps.h"
#include "Conversiones.h"
#include "Crea_red.h"
#include "Mapas_dll.h"
#include "Ruta.h"
#include "Tramos_track.h"
#include "Vol_gps.h"
#include "Datums.h"
#include "Fichero_qor.h"
#include "Idc_senderix.h"
#include "Idioma_gps.h"
#include "Indice_geocodes.h"
#include "Mapa_vectorial_fast.h"
#include "Mapa_vectorial_interfaz.h"
#include "Monitor_proc.h"
#include "Nom_fitx.h"
#include "Prj_shape.h"
#include "Protocolo.h"
#include "Proyeccion.h"
#include "Tin.h"
#include "Xml_qor.h"

namespace {

// Characters of label text per square metre of map that make a density of 1.
constexpr double Area_Caracter = 320.0;

// Abre_Vectorial reads these formats whole, so Abre accepts them unread and Carga_Datos reads them
// only if that look did not happen.
bool Es_Texto_Primera_Lectura(const TStringNomFitx& n) { return n.Es_Extension("TXT") || n.Es_Extension("GML"); }

// The table beside a shapefile: the extension in the case of the shapefile's
// own, else in the other case (names are case-sensitive here).
TStringNomFitx Fichero_DBF(const TStringNomFitx& shp) {
  // For roads.shp it tries roads.dbf and then roads.DBF. With neither present the first name is
  // returned, and Lee_DBF then leaves the shapes without rows.
  const DString ext = shp.Extension();
  const bool minusculas = ext.Longitud() > 0 && std::islower(static_cast<unsigned char>(ext.Caracter(0)));
  TStringNomFitx dbf = shp;
  dbf.Cambia_Extension(minusculas ? "dbf" : "DBF");
  if (!std::filesystem::exists(dbf.Texto())) {
    TStringNomFitx otro = shp;
    otro.Cambia_Extension(minusculas ? "DBF" : "dbf");
    if (std::filesystem::exists(otro.Texto())) return otro;
  }
  return dbf;
}

}  // namespace

// A road id is an index in the map's Polilineas. One out of range gives null, which the two
// methods below turn into false.
TPolilineaCoords* TRedMapaMPV::Carretera(int32_t id) const {
  if (id < 0 || id >= mapa_->Polilineas.Num_Polilineas()) return nullptr;
  return &mapa_->Polilineas.Polilinea(id);
}

// Fills salida with the road's attributes and the vertices of the leg, ordered from desde towards
// hasta. When it returns false, salida has not been touched.
bool TRedMapaMPV::Geometria_Enlace(int32_t* id_carretera, float posicion, const TPuntoCoord& desde, const TPuntoCoord& hasta,
                                   TPolilineaCoords& salida) {
  TPolilineaCoords* p = id_carretera ? Carretera(*id_carretera) : nullptr;
  if (!p) return false;
  int a, b;
  bool invertido;
  if (!Tramo_Entre_Nodos(*p, desde, hasta, a, b, invertido)) {
    // A point projected by the network: at vertex i its position is i, inside
    // the segment ending at vertex i it is i + 0.5 (both plus a hair). The
    // leg runs from there towards the vertex nearest to `hasta`.
    const int n = p->Num_Puntos();
    if (posicion < 0) return false;
    const double entero = std::floor(posicion);
    const bool en_vertice = posicion - entero < 0.25;
    // k is the vertex at the projected point or just before it. Position 3.00001 gives k = 3, on
    // the vertex; 3.50001 gives k = 2, between vertices 2 and 3. Position 0.5 would give -1 and is
    // refused.
    const int k = en_vertice ? int(entero) : int(entero) - 1;
    if (k < 0 || k >= n || (!en_vertice && k >= n - 1)) return false;
    int c = 0;
    // A negative value means no vertex measured yet; on a tie the lower index stays.
    double mejor = -1;
    for (int i = 0; i < n; ++i) {
      const double dx = p->Punto(i).Longitud - hasta.Longitud, dy = p->Punto(i).Latitud - hasta.Latitud;
      if (mejor < 0 || dx * dx + dy * dy < mejor) mejor = dx * dx + dy * dy, c = i;
    }
    // The point is already on the vertex nearest to hasta, so there is no leg.
    if (en_vertice && c == k) return false;
    // With the point between vertices 2 and 3 (k = 2), a nearest vertex 5 gives vertices 3, 4, 5,
    // and a nearest vertex 1 gives 2, 1. The projected point itself is not added.
    a = c > k ? (en_vertice ? k : k + 1) : c;
    b = c > k ? c : k;
    invertido = c <= k;
  }
  salida.Copia_Atributos(*p);
  salida.Puntos.Vacia();
  // a and b may come in either order, so the vertices are copied upwards and turned afterwards if
  // needed.
  for (int i = std::min(a, b); i <= std::max(a, b); ++i) salida.Anyade_Punto(p->Punto(i));
  if (invertido) salida.Invierte();
  salida.Calcula_Limites();
  salida.Calcula_Longitud();
  return true;
}

// Projects punto on the stretch of road between a and b. posicion starts at -1, a value
// Geometria_Enlace refuses. The small amount added at the end suits the floor taken there: vertex
// 3 travels as 3.00001.
bool TRedMapaMPV::Proyecta_En_Enlace(int32_t* id_carretera, const TPuntoCoord& a, const TPuntoCoord& b,
                                     const TPuntoCoord& punto, double* mejor2, float* posicion,
                                     TPuntoCoord* cercano) {
  if (!mejor2 || !posicion || !cercano) return false;
  *posicion = -1;
  TPolilineaCoords* p = id_carretera ? Carretera(*id_carretera) : nullptr;
  if (!p) return false;
  int i, j;
  bool invertido;
  if (!Tramo_Entre_Nodos(*p, a, b, i, j, invertido)) return false;
  // The stretch is passed in rising vertex order, whichever way a and b lie along the road.
  if (!Proyecta_En_Tramo(*p, std::min(i, j), std::max(i, j), punto, *mejor2, *cercano, *posicion)) return false;
  *posicion += 0.00001f;
  return true;
}

TMapaVectorial::TMapaVectorial(TElementoGPS* padre) : TZonaMapa(padre, TIPO_ELEM_MAPA_VECTORIAL) {
  // Inside a constructor this runs this class's own Crea_Redes, even when a derived object is
  // being built.
  Devuelve_Redes(Crea_Redes());
}

TRedesMapaMPV::TRedesMapaMPV(TMapaVectorial* mapa) {
  Pon_Redes(std::make_unique<TRedMapaMPV>(mapa, 1), std::make_unique<TRedMapaMPV>(mapa, 0));
}

std::unique_ptr<TRedesMapa> TMapaVectorial::Crea_Redes() { return std::make_unique<TRedesMapaMPV>(this); }

void TMapaVectorial::Cambia_Datum(int de, int a) {
  TZonaMapa::Cambia_Datum(de, a);
  // The networks must change together with the polylines, because legs are found by looking for
  // node coordinates along the road.
  if (TRedesMapa* redes = Redes()) redes->Cambia_Datum(de, a);
}

int32_t TMapaVectorial::Memoria(bool recalcula) {
  const int64_t redes = Redes() ? Redes()->Memoria() : 0;
  // Added in 64 bits and capped, so a very large map reports INT32_MAX and not a negative size.
  return int32_t(std::min<int64_t>(redes + TZonaMapa::Memoria(recalcula), INT32_MAX));
}

void TMapaVectorial::Vacia_Redes() {
  if (TRedesMapa* redes = Redes()) redes->Vacia();
}

// The networks are drawn after the map so that they lie on top of it, and only with Draw_Net_Info
// set.
void TMapaVectorial::Pinta_Mapa(IDC_Senderix& dc) {
  TZonaMapa::Pinta_Mapa(dc);
  TRedesMapa* redes = Redes();
  if (!config || !config->Draw_Net_Info.Valor() || !redes) return;
  if (redes->Principal() && redes->Principal()->Tiene_Datos()) redes->Principal()->Pinta(dc);
  if (redes->Detallada() && redes->Detallada()->Tiene_Datos()) redes->Detallada()->Pinta(dc);
}

// Builds straight into the existing detailed network, whereas Crea_Red_Nivel builds a new one
// apart and swaps it in.
bool TMapaVectorial::Crea_Red(double tolerancia, bool intersecciones, int nivel, TMonitorProc* monitor,
                              DString& error) {
  if (!Redes() || !Redes()->Detallada()) Devuelve_Redes(Crea_Redes());
  TRedMapa& red = *Redes()->Detallada();
  TRedCreator creador;
  if (!creador.Crea_Red(Polilineas, red, monitor, error, nivel, tolerancia, intersecciones)) return false;
  // The place index stores node numbers of the network, so it cannot be kept once the network is
  // rebuilt.
  Pon_Indice(nullptr, nullptr);
  Marca_Modificado();
  return true;
}

// Builds the principal network for nivel_red 1 and the detailed one otherwise. The new network
// stands apart until it is complete, so a failure leaves the current one in use.
bool TMapaVectorial::Crea_Red_Nivel(int nivel_red, bool primera_de_dos, double tolerancia, bool intersecciones,
                                    TMonitorProc* monitor, DString& error) {
  const bool principal = nivel_red == 1;
  auto red = std::make_unique<TRedMapaMPV>(this, principal ? 0 : 1);
  TRedCreator creador;
  // The principal network takes the roads of level 1 (the level byte).
  if (!creador.Crea_Red(Polilineas, *red, monitor, error, principal ? 1 : -1, tolerancia, intersecciones))
    return false;
  if (!Redes()) Devuelve_Redes(Crea_Redes());
  Redes()->Cambia_Red(principal, std::move(red));
  // When a second network is to follow, dropping the index is left to that second call.
  if (!primera_de_dos) Pon_Indice(nullptr, nullptr);
  Marca_Modificado();
  return true;
}

TMapaVectorial::~TMapaVectorial() = default;

// Chooses by extension. MPV, ZNA and DBX files are read here; text formats and plug-in files are
// only accepted, and Carga_Datos reads them.
bool TMapaVectorial::Abre(const char* nombre, DString& error, TMonitorProc* monitor) {
  const TStringNomFitx n(nombre ? nombre : "");
  bool ok = false;
  if (n.Es_Extension("ZNA") || n.Es_Extension("MPV")) {
    ok = Lee_Zona(nombre, error, monitor);
  } else if (n.Es_Extension("DBX")) {
    ok = Lee_DBX(nombre, error, false, monitor);
  } else if (Es_Texto_Primera_Lectura(n)) {
    return true;
  } else if (Lista_Mapas_PlugIn().Es_Vectorial(nombre)) {
    // Read whole by the full load, through the plug-in.
    return true;
  } else {
    error.Formatea("%s %s", Idioma_Mapas.Texto(24), nombre ? nombre : "");
    return false;
  }
  if (!ok) return false;
  Crea_Etiquetas();
  return true;
}

// The look a chart takes at a file. For the formats handled here, success puts the name in
// Fichero, so that Carga_Datos can tell the file is read, and poligono receives the contour or is
// left empty if there is none. Other formats go to TZonaMapa.
bool TMapaVectorial::Abre_Vectorial(const char* nombre, DString& error, TMonitorProc* monitor,
                                    TPolilineaCoords* poligono, int flag) {
  const TStringNomFitx n(nombre ? nombre : "");
  bool ok = false;
  if (n.Es_Extension("DBX")) {
    ok = Lee_DBX(nombre, error, true, monitor);
  } else if (n.Es_Extension("TXT")) {
    ok = Lee_TXT(nombre, error, true, monitor);
  } else if (n.Es_Extension("GML")) {
    ok = Lee_GML(nombre, error, true, monitor);
  } else if (n.Es_Extension("SHP")) {
    // The chart needs the extents at once: the shapes are read now.
    ok = Lee_SHP(nombre, error, monitor);
    if (ok) {
      // Rows first, then extents, then labels: Crea_Etiquetas reads the polylines' texts and
      // layers and the size of Rectangulo.
      Lee_DBF(Fichero_DBF(n).Texto(), monitor);
      Recalcula_Extremos(monitor);
      Crea_Etiquetas();
    }
  } else if (!n.Es_Extension("MPV") && !n.Es_Extension("ZNA") && Lista_Mapas_PlugIn().Es_Vectorial(nombre)) {
    // Opened on its own, with no map file to give its projection: the chart
    // needs the extents at once, so the plug-in reads it now, in degrees on
    // the configured datum; the full load then finds it read.
    TProyeccion geograficas;
    geograficas.Asigna_Tipo(1);
    ok = Carga_Datos(nombre, geograficas, Indice_Datum_Configurado(), error, monitor);
  } else {
    return TZonaMapa::Abre_Vectorial(nombre, error, monitor, poligono, flag);
  }
  if (!ok) return false;
  Fichero = nombre;
  if (poligono) {
    poligono->Vacia();
    if (Contorno.Num_Puntos() > 0) {
      poligono->Copia(Contorno);
      poligono->Calcula_Limites();
    }
  }
  return true;
}

// Completes the load. For the formats read here, polylines already present mean that an earlier
// look read the file, so the reading is skipped; extents and labels are worked out again either
// way.
bool TMapaVectorial::Carga_Datos(const char* nombre, const TProyeccion& proyeccion, int datum, DString& error,
                                 TMonitorProc* monitor) {
  const TStringNomFitx n(nombre ? nombre : "");
  // A plug-in may also claim one of these extensions; the readers of this class take precedence.
  const bool propio = n.Es_Extension("MPV") || n.Es_Extension("DBX") || Es_Texto_Primera_Lectura(n) ||
                      n.Es_Extension("SHP");
  if (!propio && Lista_Mapas_PlugIn().Es_Vectorial(nombre)) {
    // Read already, when the chart opened the file on its own.
    if (Polilineas.Num_Polilineas() > 0 && Fichero.Igual(nombre)) return true;
    Datum = datum;
    Polilineas.Proyeccion.Copia(&proyeccion);
    // The previous loader goes before the new one reads, so a failed read does not leave a loader
    // tied to the old file.
    Cargador.reset();
    auto cargador = std::make_unique<TPlugInVectorMapLoader>();
    if (!cargador->Lee(nombre, proyeccion, datum, error, monitor, Polilineas, nullptr)) return false;
    // Only a loader that saves edits is kept. Its presence changes what Gravate_Como, Graba_Hijo,
    // Borra_Hijo and Marca_Modificado do.
    if (cargador->Graba_Ediciones()) Cargador = std::move(cargador);
    TStringNomFitx dbf = n;
    dbf.Cambia_Extension("DBF");
    if (monitor) monitor->Pon_Texto("Reading DBF...");
    Lee_DBF(dbf.Texto(), monitor);
    if (monitor) monitor->Pon_Texto("Makings Rects...");
    Recalcula_Extremos(monitor);
    Crea_Etiquetas();
    if (monitor) monitor->Pon_Texto("...");
    Fichero = nombre;
    return true;
  }
  if (n.Es_Extension("MPV")) {
    if (Polilineas.Num_Polilineas() == 0 && !Lee_Zona(nombre, error, monitor)) return false;
  } else if (n.Es_Extension("DBX")) {
    if (Polilineas.Num_Polilineas() == 0 && !Lee_DBX(nombre, error, false, monitor)) return false;
  } else if (Es_Texto_Primera_Lectura(n)) {
    // Read whole by the first look, which a map file naming the file never
    // gave it: then it is read now.
    if (Polilineas.Num_Polilineas() == 0 && !Fichero.Igual(nombre) && n.Existe() &&
        !Abre_Vectorial(nombre, error, monitor, nullptr, 0))
      return false;
  } else if (n.Es_Extension("SHP")) {
    if (Polilineas.Num_Polilineas() == 0) {
      if (!Lee_SHP(nombre, error, monitor)) return false;
      if (monitor) monitor->Pon_Texto("Reading DBF...");
      Lee_DBF(Fichero_DBF(n).Texto(), monitor);
    }
  } else {
    error = mapa_vectorial::Error_Extension;
    error.Anade_Texto(nombre ? nombre : "");
    return false;
  }
  if (monitor) monitor->Pon_Texto("Makings Rects...");
  Recalcula_Extremos(monitor);
  Crea_Etiquetas();
  if (monitor) monitor->Pon_Texto("...");
  Fichero = nombre;
  return true;
}

bool TMapaVectorial::Gravate_Como(const char* nombre, DString& error, TMonitorProc* monitor) {
  Crea_Etiquetas();
  // A loader belongs to one file. Saving under another name, case apart, drops it and writes
  // through TZonaMapa. Under the same name, a loader that saves edits refuses the full save, and
  // one that does not writes everything itself.
  if (Cargador) {
    if (Compara_Sin_Mayusculas(nombre ? nombre : "", Cargador->Fichero.Texto()) != 0) {
      Cargador.reset();
    } else if (Cargador->Graba_Ediciones()) {
      error = mapa_vectorial::Error_Grabar_Todo;
      return false;
    } else {
      return Cargador->Graba_Todo(nombre, error, monitor, Polilineas);
    }
  }
  if (!TZonaMapa::Gravate_Como(nombre, error, monitor)) return false;
  // The shapes were written in degrees on the map's datum: the .prj says so.
  if (TStringNomFitx(nombre ? nombre : "").Es_Extension("SHP"))
    return prj_shape::Escribe(nombre, Lista_Datums.Es_Indice(Datum) ? Datum : Indice_Datum_Configurado(), error);
  return true;
}

bool TMapaVectorial::Retorna_Val_Campo_Global(int id, TValCampo& valor, bool mantiene_base, bool anade_unidad) {
  // Only field 835 is answered here: 1 with a network and 0 without, with the same digit as its
  // text.
  if (id != 835) return TZonaMapa::Retorna_Val_Campo_Global(id, valor, mantiene_base, anade_unidad);
  valor.Pon_Valor(Tiene_Red() ? 1 : 0);
  valor.Texto.Vacia();
  valor.Texto.Anade_Entero(valor.Valor_Entero());
  return true;
}

// Writes one polyline or layer through the loader at once. It returns 0 when nothing was written,
// as in a map without a loader that saves edits; a polyline that fails also sends a notice with
// the loader's message.
int TMapaVectorial::Graba_Hijo(TElementoGPS* hijo) {
  if (!hijo || !Cargador || !Cargador->Graba_Ediciones()) return 0;
  DString mensaje;
  if (hijo->Tipo == TIPO_ELEM_POLILINEA) {
    auto* p = static_cast<TPolilineaCoords*>(hijo);
    if (!Cargador->Graba_Polilinea(*p, mensaje)) {
      DString aviso(mapa_vectorial::Error_Grabar_Polilinea);
      aviso.Anade_Texto(mensaje.Texto());
      Envia_Aviso(mapa_vectorial::Aviso_Grabar_Polilinea, aviso.Texto(), 0);
      return 0;
    }
    p->Calcula_Limites();
    TRectCoord r;
    if (p->Anyade_Limites(r)) {
      // The extents only grow here. A box that is not valid yet has nothing to enlarge, so it
      // takes the new one whole.
      if (Polilineas.Limites_Conjunto.Valido)
        Polilineas.Limites_Conjunto.Anyade_Rect(r);
      else
        Polilineas.Limites_Conjunto = r;
    }
    if (Polilineas.Limites_Conjunto.Valido) {
      if (Rectangulo.Valido)
        Rectangulo.Anyade_Rect(Polilineas.Limites_Conjunto);
      else
        Rectangulo = Polilineas.Limites_Conjunto;
    }
    return 1;
  }
  if (hijo->Tipo == TIPO_ELEM_CAPA) return Cargador->Graba_Capa(*static_cast<TCapaPolilineas*>(hijo), mensaje) ? 1 : 0;
  return 0;
}

int TMapaVectorial::Borra_Hijo(TElementoGPS* hijo) {
  if (!hijo || hijo->Tipo != TIPO_ELEM_POLILINEA || !Cargador || !Cargador->Graba_Ediciones()) return 0;
  auto* p = static_cast<TPolilineaCoords*>(hijo);
  DString mensaje;
  // The file goes first: if the loader refuses, the polyline stays in the map too and both still
  // agree.
  if (!Cargador->Borra_Polilinea(*p, mensaje)) return 0;
  for (int i = 0; i < Polilineas.Num_Polilineas(); ++i) {
    // Found by address, so another polyline with the same content is not taken for it.
    if (&Polilineas.Polilinea(i) == p) {
      Polilineas.Polilineas.Borra_Elem(i);
      break;
    }
  }
  return 1;
}

void TMapaVectorial::Marca_Modificado() {
  // Without such a loader, or without a parent to tell, the base class marks the map.
  if (Cargador && Cargador->Graba_Ediciones() && Padre()) {
    // The plug-in's file already holds the edit: only the owner learns of it.
    Padre()->Marca_Modificado();
    if (Polilineas.Limites_Conjunto.Valido) {
      if (Rectangulo.Valido)
        Rectangulo.Anyade_Rect(Polilineas.Limites_Conjunto);
      else
        Rectangulo = Polilineas.Limites_Conjunto;
    }
    return;
  }
  TZonaMapa::Marca_Modificado();
}

int TMapaVectorial::Anyade_Elemento(TElementoGPS* elem, int opciones) {
  if (!elem) return 0;
  const int tipo = elem->Tipo;
  // The base class has the first say, and a result other than 0 means it took the element. Without
  // a loader the map is marked as modified; with one that saves edits, a new polyline is written
  // at once by Graba_Hijo.
  if (const int r = TZonaMapa::Anyade_Elemento(elem, opciones)) {
    if (!Cargador) {
      Marca_Modificado();
    } else if (tipo == TIPO_ELEM_POLILINEA) {
      if (Cargador->Graba_Ediciones())
        Graba_Hijo(elem);
      else
        Marca_Modificado();
    }
    return r;
  }
  // The element leaves its list before it is deleted, so that the list keeps
  // no pointer to it.
  auto quita = [](TElementoGPS* e) {
    TElementoGPS* lista = e->Padre();
    if (lista == nullptr || lista->Quita_Elemento(e)) delete e;
  };
  // What the base class refused is turned into polylines if it is a track, a stretch of one or a
  // route. Track and route are handed to quita once converted. Any other type returns 0.
  switch (tipo) {
    case TIPO_ELEM_VUELO: {
      auto* track = static_cast<TVolGPS*>(elem);
      // This set has no parent; Toma_Polilineas gives the polylines their real one as it moves
      // them.
      TCjtoPolilineasCoords temporal(nullptr);
      Convierte_Track_a_Polilineas(*track, temporal);
      Toma_Polilineas(temporal);
      Marca_Modificado();
      quita(elem);
      return 1;
    }
    case TIPO_ELEM_TRAMO: {
      auto* tramo = static_cast<TTramoTrack*>(elem);
      // A stretch is only indices into its track, so without the track or a start there is nothing
      // to convert.
      if (!tramo->Vuelo || tramo->Indice_Inicio < 0) return 0;
      auto p = std::make_unique<TPolilineaCoords>(&Polilineas);
      Atributos_Track_a_Polilinea(*tramo->Vuelo, tramo->Indice_Inicio, *p);
      Track_a_Polilinea_PK(*tramo->Vuelo, *p, tramo->Indice_Inicio, tramo->Indice_Fin);
      if (p->Num_Puntos() == 0) return 0;
      p->Calcula_Limites();
      Polilineas.Anyade_Polilinea(p.release());
      Marca_Modificado();
      return 1;
    }
    case TIPO_ELEM_RUTA: {
      TCjtoPolilineasCoords temporal(nullptr);
      Ruta_a_Polilinea_Conjunto(*static_cast<TRuta*>(elem), temporal);
      Toma_Polilineas(temporal);
      Marca_Modificado();
      quita(elem);
      return 1;
    }
    default: return 0;
  }
}

void TMapaVectorial::Toma_Polilineas(TCjtoPolilineasCoords& otro) {
  while (otro.Num_Polilineas() > 0) {
    TPolilineaCoords* p = &otro.Polilinea(0);
    // Polylines are moved, not copied: each leaves the old list before it joins the new one, so
    // that two lists never hold it. Element 0 is taken every time because the next one then
    // becomes the first.
    otro.Polilineas.Quita_Elem(0);
    p->Asigna_Padre(&Polilineas);
    p->Calcula_Limites();
    Polilineas.Anyade_Polilinea(p);
  }
}

bool TMapaVectorial::Contiene_Coord(const TPuntoCoord& c) {
  // The contour decides when there is one, with its box as a quick first test. Rectangulo serves
  // only maps without a contour; with neither, no point is inside.
  if (Contorno.Num_Puntos() > 0) {
    TRectCoord r;
    return Contorno.Anyade_Limites(r) && r.Contiene(c) && Contorno.Contiene(c, nullptr);
  }
  if (Rectangulo.Valido) return Rectangulo.Contiene(c);
  return false;
}

// Measures how densely the point labels would fill the map, keeps that in Densidad_Etiquetas and
// moves those points to a layer made with 1 / d.
void TMapaVectorial::Crea_Etiquetas() {
  double n = 0;
  for (int i = 0; i < Polilineas.Num_Polilineas(); ++i) {
    const TPolilineaCoords& p = Polilineas.Polilinea(i);
    // Only points in layer 0 count and are moved later, so points placed in another layer stay
    // there.
    if (p.Tipo_Polilinea == POLIL_PUNTO && p.Num_Capa == 0) n += p.Fichero.Longitud();
  }
  Densidad_Etiquetas = 0;
  if (n == 0) return;
  // Each character is given Area_Caracter square metres. With 1000 characters on a map of 10 by 10
  // km, d is sqrt(320000) / sqrt(100000000), about 0.057, and 1 / d is about 17.7.
  const double area_texto = n * Area_Caracter;
  double area_mapa = 0;
  if (Rectangulo.Valido) {
    TPuntoCoord a, b;
    Rectangulo.Esquina_1(a);
    Rectangulo.Esquina_2(b);
    vector2D m;
    if (TPuntoCoord(a.Longitud, a.Latitud).Vector_Metros(TPuntoCoord(b.Longitud, b.Latitud), m))
      area_mapa = std::fabs(m.x * m.y);
  }
  // Without a valid rectangle, or with a single point, the area is 0; leaving here avoids dividing
  // by it.
  if (area_mapa < 1.0) return;
  const double d = std::sqrt(area_texto) / std::sqrt(area_mapa);
  Densidad_Etiquetas = d;
  // For a tiny density 1 / d would become enormous, so no layer is made, although
  // Densidad_Etiquetas keeps the value.
  if (d <= 1e-7) return;
  const uint32_t negro = 0, blanco = 0xFFFFFF;
  const int id = Polilineas.Capas.Anyade_Capa_Nombre("Labels", true, 1 / d, &negro, &blanco, 1.0,
                                                      mapa_vectorial::Id_Capa_Etiquetas);
  for (int i = 0; i < Polilineas.Num_Polilineas(); ++i) {
    TPolilineaCoords& p = Polilineas.Polilinea(i);
    if (p.Tipo_Polilinea == POLIL_PUNTO && p.Num_Capa == 0 && p.Fichero.Longitud() > 0) p.Num_Capa = id;
  }
  Polilineas.Recalcula_Capas();
}

// Attaches the table's rows to the polylines. A table that does not open is not an error for the
// caller: the map goes on without rows.
void TMapaVectorial::Lee_DBF(const char* nombre, TMonitorProc* monitor) {
  Polilineas.Parser_DBF.reset();
  auto parser = std::make_unique<TShapesDBFParser>(&Polilineas);
  // This pointer stays good after the move below, since moving a unique_ptr does not move the
  // object. The rows are created with it.
  TShapesDBFParser* tabla = parser.get();
  DString error;
  const bool abierta = tabla->Lee(nombre, error, nullptr);
  // Stored even when the table did not open, so Parser_DBF is not null after this call.
  Polilineas.Parser_DBF = std::make_unique<TTablaShape>(std::move(parser));
  if (monitor) monitor->Inicia(Polilineas.Num_Polilineas());
  if (!abierta) return;
  const bool graficos = tabla->Tiene_Atributos_Graficos();
  const int filas = tabla->Num_Registros();
  for (int i = 0; i < Polilineas.Num_Polilineas(); ++i) {
    TPolilineaCoords& p = Polilineas.Polilinea(i);
    if (!p.Datos_DBF && i < filas) p.Datos_DBF = std::make_unique<TRegistroShape>(&p, tabla, i);
    if (graficos && p.Datos_DBF) p.Atributos_De_DBF();
    if (monitor) monitor->Avanza(1);
  }
}

namespace {

bool Acaba_En(const DString& nombre, const char* fin) {
  const size_t n = std::strlen(fin);
  const size_t l = size_t(nombre.Longitud());
  // The length is tested first so that l - n cannot wrap. As an example, ogr:featureMember ends in
  // :featureMember.
  return l >= n && std::strcmp(nombre.Texto() + (l - n), fin) == 0;
}

// The geometry elements of GML 2 and 3 that give lines and areas.
int Tipo_Geometria_GML(const DString& nombre) {
  for (const char* g : {"gml:LineString", "gml:MultiLineString", "gml:MultiCurve", "gml:Curve", "gml:LineStringSegment"})
    if (nombre == g) return POLIL_PK;
  for (const char* g : {"gml:Polygon", "gml:MultiPolygon", "gml:MultiSurface", "gml:Surface", "gml:LinearRing"})
    if (nombre == g) return POLIL_AREA;
  // Any other name, gml:Point included, gives -1, which tells the callers it is no line or area.
  return -1;
}

const TItemXML* Hijo_Atributo(const TItemXML& e, const char* nombre) {
  for (int i = 0; i < e.Num_Hijos(); ++i) {
    const TItemXML* h = e.Hijo(i);
    // Attributes and text-only elements are alike in the tree.
    if (h && h->Num_Hijos() == 0 && h->Nombre == nombre) return h;
  }
  return nullptr;
}

// The EPSG geographic systems in their URN and URI forms put the latitude
// first; "EPSG:4326" and no system at all keep longitude, latitude.
bool Latitud_Primero(const DString& srs) {
  return std::strstr(srs.Texto(), "urn:ogc:def:crs:EPSG:") != nullptr ||
         std::strstr(srs.Texto(), "www.opengis.net/def/crs/EPSG/") != nullptr;
}

// Gathers the geometries of one feature into Destino, one after another, with the number of points
// of each run in Partes. Tipo takes the first geometry name met going down, so the outermost
// element decides.
struct TLectorGeometriaGML {
  explicit TLectorGeometriaGML(TPolilineaCoords& destino) : Destino(destino) {}
  TPolilineaCoords& Destino;
  std::vector<int> Partes;
  int Tipo = -1;
  // The last element read was a single position.
  bool Pos_Anterior = false;

  // One text makes one part; a text without a usable position makes none.
  void Parte_Comas(const DString& texto) {
    Vector<DString> tokens;
    texto.Trocea(" \t\r\n", tokens);
    const int antes = Destino.Num_Puntos();
    for (int t = 0; t < tokens.Num_Elems(); ++t) {
      const DString& tok = tokens.Elem(t);
      // "x,y" or "x,y,z".
      const int coma = tok.Busca_Caracter(',');
      // A token with no comma, or with nothing before it, is not a position and is skipped.
      if (coma <= 0) continue;
      const double lon = Texto_A_Real(tok.Subcadena_Longitud(0, coma).Texto());
      // For 2.1,41.5,30 the first comma is at 3, resto is 41.5,30 and coma_z is 4, which gives
      // longitude 2.1, latitude 41.5 and height 30.
      const DString resto(tok.Texto() + coma + 1);
      const int coma_z = resto.Busca_Caracter(',');
      const double lat = Texto_A_Real(coma_z < 0 ? resto.Texto() : resto.Subcadena_Longitud(0, coma_z).Texto());
      const float z = coma_z < 0 ? 0.f : float(Texto_A_Real(resto.Texto() + coma_z + 1));
      Destino.Anyade_Punto(TPuntoCoord(lon, lat, z));
    }
    if (Destino.Num_Puntos() > antes) Partes.push_back(Destino.Num_Puntos() - antes);
  }

  void Parte_Posiciones(const DString& texto, int dimension, bool latitud_primero) {
    Vector<DString> tokens;
    texto.Trocea(" \t\r\n", tokens);
    const int antes = Destino.Num_Puntos();
    // The loop advances only with a positive dimension; Lee keeps it at 2 or more. With 3 and the
    // latitude first, 41.5 2.1 30 becomes longitude 2.1, latitude 41.5 and height 30. A number
    // left alone at the end is ignored.
    for (int t = 0; t + 1 < tokens.Num_Elems(); t += dimension) {
      const double a = Texto_A_Real(tokens.Elem(t).Texto());
      const double b = Texto_A_Real(tokens.Elem(t + 1).Texto());
      const float z = dimension > 2 && t + 2 < tokens.Num_Elems() ? float(Texto_A_Real(tokens.Elem(t + 2).Texto())) : 0;
      Destino.Anyade_Punto(latitud_primero ? TPuntoCoord(b, a, z) : TPuntoCoord(a, b, z));
    }
    if (Destino.Num_Puntos() > antes) Partes.push_back(Destino.Num_Puntos() - antes);
  }

  // Depth first, in document order; the system and dimension of the nearest
  // element that names them hold below it.
  void Lee(const TItemXML& e, const DString& srs, int dimension) {
    // Local copies, so that what an element declares reaches its descendants but not its siblings.
    DString srs_aqui = srs;
    int dimension_aqui = dimension;
    if (const TItemXML* a = Hijo_Atributo(e, "srsName")) srs_aqui = a->Valor;
    if (const TItemXML* a = Hijo_Atributo(e, "srsDimension")) dimension_aqui = std::max(2, int(a->Valor.Entero()));
    const int tipo = Tipo_Geometria_GML(e.Nombre);
    if (tipo >= 0 && Tipo < 0) Tipo = tipo;
    if (e.Nombre == "gml:coordinates") {
      Parte_Comas(e.Valor);
      return;
    }
    if (e.Nombre == "gml:posList") {
      Parte_Posiciones(e.Valor, dimension_aqui, Latitud_Primero(srs_aqui));
      return;
    }
    if (e.Nombre == "gml:pos") {
      // Consecutive single positions make one part.
      const int antes = Destino.Num_Puntos();
      Parte_Posiciones(e.Valor, dimension_aqui, Latitud_Primero(srs_aqui));
      // Parte_Posiciones has just made a part for this one position, which is now joined to the
      // previous part. Three in a row go 1, then 1,1 joined as 2, then 2,1 joined as 3.
      if (Destino.Num_Puntos() > antes && Partes.size() >= 2 && Pos_Anterior) {
        Partes.pop_back();
        Partes.back() += Destino.Num_Puntos() - antes;
      }
      Pos_Anterior = true;
      return;
    }
    // An element that reaches this line breaks the run, so the positions of the next ring start a
    // new part.
    Pos_Anterior = false;
    for (int i = 0; i < e.Num_Hijos(); ++i)
      if (const TItemXML* h = e.Hijo(i)) Lee(*h, srs_aqui, dimension_aqui);
  }
};

}  // namespace

bool TMapaVectorial::Lee_GML(const char* nombre, DString& error, bool primera, TMonitorProc* monitor) {
  // The first look reads the file whole, so a later pass has nothing left to do.
  if (!primera) return true;
  TItemXML raiz;
  TEstadoXML estado;
  estado.Monitor = monitor;
  if (!estado.Lee_Fichero(nombre, raiz, error, monitor)) return false;
  int leidas = 0;
  for (int i = 0; i < raiz.Num_Hijos(); ++i) {
    TItemXML* miembro = raiz.Hijo(i);
    // GML 2 names the member in the gml space; ogr2ogr's GML 3 in its own.
    if (!miembro || (miembro->Nombre != "gml:featureMember" && !Acaba_En(miembro->Nombre, ":featureMember")))
      continue;
    if (miembro->Num_Hijos() != 1) continue;
    TItemXML* rasgo = miembro->Hijo(0);
    auto p = std::make_unique<TPolilineaCoords>(this);
    p->Tipo_Polilinea = POLIL_PK;
    // One reader serves the whole feature, so several geometries become parts of a single
    // polyline.
    TLectorGeometriaGML lector(*p);
    for (int k = 0; rasgo && k < rasgo->Num_Hijos(); ++k) {
      TItemXML* hijo = rasgo->Hijo(k);
      if (!hijo) continue;
      if (hijo->Nombre == "rtn1") {
        if (hijo->Valor != "N/A") p->Fichero.Cadena = hijo->Valor;
        continue;
      }
      if (hijo->Nombre == "gml:boundedBy") continue;
      const bool poligono = hijo->Nombre == "gml:multiPolygonProperty";
      if (poligono || hijo->Nombre == "gml:multiLineStringProperty") {
        if (poligono) p->Tipo_Polilinea = POLIL_AREA;
        TItemXML* coords = nullptr;
        for (int h = 0; h < hijo->Num_Hijos() && !coords; ++h)
          if (hijo->Hijo(h)) coords = hijo->Hijo(h)->Busca("gml:coordinates");
        if (coords) lector.Parte_Comas(coords->Valor);
        continue;
      }
      // Any other property holding a line or area geometry (ogr2ogr's
      // "geometryProperty", other writers' own names).
      for (int h = 0; h < hijo->Num_Hijos(); ++h) {
        const TItemXML* g = hijo->Hijo(h);
        if (!g || Tipo_Geometria_GML(g->Nombre) < 0) continue;
        // Cleared for each geometry, so that an earlier one does not decide its type. One area
        // among them makes the whole polyline an area.
        lector.Tipo = -1;
        lector.Lee(*g, DString(), 2);
        if (lector.Tipo == POLIL_AREA) p->Tipo_Polilinea = POLIL_AREA;
      }
    }
    if (p->Num_Puntos() == 0) continue;
    // Partes stays null for a single part, as in the shapefile reader.
    if (lector.Partes.size() > 1) p->Partes = std::make_unique<std::vector<int>>(lector.Partes);
    Polilineas.Anyade_Polilinea(p.release());
    ++leidas;
  }
  // A file in which no member gave points is reported as an error and not as an empty map.
  if (leidas == 0) {
    error = mapa_vectorial::Error_GML;
    error.Anade_Texto(nombre);
    return false;
  }
  Recalcula_Extremos(monitor);
  Polilineas.Proyeccion.Asigna_Tipo(1);
  Fichero = nombre;
  return true;
}

// Reads the shapes and leaves them in degrees on the configured datum, whatever admitted system
// the .prj gives.
bool TMapaVectorial::Lee_SHP(const char* nombre, DString& error, TMonitorProc* monitor) {
  // The .prj beside it says the system of its numbers; without one, or with
  // a datum not in the list, they are taken on the configured datum.
  int datum = -1;
  TProyeccion sistema;
  const prj_shape::TLectura prj = prj_shape::Lee(nombre, datum, sistema, error);
  if (prj == prj_shape::TLectura::No_Admitido) return false;
  if (!mapa_vectorial::Lee_Shapefile(nombre, Polilineas, nullptr, error, monitor)) return false;
  const int configurado = Indice_Datum_Configurado();
  if (datum < 0) datum = configurado;
  if (prj == prj_shape::TLectura::Leido && sistema.Tipo() != 1) {
    for (int i = 0; i < Polilineas.Num_Polilineas(); ++i) {
      TPolilineaCoords& p = Polilineas.Polilinea(i);
      for (int k = 0; k < p.Num_Puntos(); ++k) {
        TPuntoCoord& c = p.Punto(k);
        TPuntoCoord g;
        if (!sistema.Proyeccion_a_Grados(vector3D(c.Longitud, c.Latitud, c.Altitud), g, datum)) {
          // The vertices are converted in place, so stopping halfway would leave degrees mixed
          // with projected units; the set is emptied instead.
          Polilineas.Vacia();
          error = "A point lies outside the map's projection";
          return false;
        }
        // The height of the file is put back, so the conversion changes only the horizontal
        // position.
        g.Altitud = c.Altitud;
        c = g;
      }
    }
  }
  Datum = datum;
  if (Datum != configurado) {
    // This comes after the conversion to degrees, which was made on the file's own datum.
    Cambia_Datum(Datum, configurado);
    Datum = configurado;
  }
  Polilineas.Proyeccion.Asigna_Tipo(1);
  // Lee_Shapefile took the limits from the file's numbers, before these conversions, so they are
  // worked out again.
  Recalcula_Extremos(monitor);
  Escala_Inversa = Calcula_Escala_Derivada();
  Fichero = nombre;
  return true;
}

// ---------------------------------------------------------------------------

TMapaVectorialInterfaz* Crea_Mapa_Vectorial_Editable(const char* nombre, TElementoGPS* padre) {
  // The class is chosen by the name alone and no map data is loaded here. The caller receives the
  // new object to own, or null when no class takes the name.
  const TStringNomFitx n(nombre ? nombre : "");
  if (n.Es_Extension("mpvf")) return Crea_Mapa_Vectorial_Fast(nombre, padre);
  if (n.Es_Extension("ZNA")) return Crea_Zona_Mapa(nombre, padre);
  if (n.Es_Extension("MPV") || n.Es_Extension("DBX") || n.Es_Extension("TXT") || n.Es_Extension("GML") ||
      n.Es_Extension("SHP") || Lista_Mapas_PlugIn().Es_Vectorial(nombre))
    return new TMapaVectorial(padre);
  return nullptr;
}

// Loads a map on its own and adds copies of its lines to destino, with padre as their parent.
// Copies are needed because the map is destroyed with m on return. The error text is not passed
// on; the caller sees only false.
bool Lee_Lineas_Mapa_Vectorial(const char* fichero, TCjtoPolilineasCoords& destino, TElementoGPS* padre) {
  std::unique_ptr<TMapaVectorialInterfaz> m(Crea_Mapa_Vectorial_Editable(fichero, nullptr));
  // The cast also gives null when no map was created, so one test covers both cases.
  auto* v = dynamic_cast<TZonaMapa*>(m.get());
  if (!v) return false;
  DString error;
  TProyeccion proyeccion;
  if (!v->Abre_Vectorial(fichero, error, nullptr, nullptr, 0) ||
      !v->Carga_Datos(fichero, proyeccion, v->Datum, error, nullptr))
    return false;
  for (int i = 0; i < v->Polilineas.Num_Polilineas(); ++i) {
    auto* copia = new TPolilineaCoords(padre);
    copia->Copia(v->Polilineas.Polilinea(i));
    destino.Anyade_Polilinea(copia);
  }
  return true;
}

// Registers the functions through which other code creates these maps and reaches their lines
// without using this class directly.
void Instala_Mapas_Vectoriales_Editables() {
  Pon_Creador_Mapa_Vectorial(Crea_Mapa_Vectorial_Editable);
  Pon_Polilineas_Mapa_Vectorial([](TMapaVectorial* m) -> TCjtoPolilineasCoords* { return m ? &m->Polilineas : nullptr; });
  Pon_Lector_Lineas_Vectorial(Lee_Lineas_Mapa_Vectorial);
}
