#include "Registro_formatos.h"

#include <mutex>

#include "Anexa_track.h"
#include "Baliza.h"
#include "Balizas.h"
#include "Exporta_balizas.h"
#include "Formatos_track.h"
#include "Garmin_icons.h"
#include "Guardado_seguro.h"
#include "Magellan.h"
#include "Mapsource.h"
#include "Ruta.h"
#include "Rutas_magellan.h"
#include "Fichero_idioma.h"
#include "Fichero_igc.h"
#include "Fichero_qor.h"
#include "Gpx.h"
#include "Idioma_gps.h"
#include "Kml.h"
#include "Vol_gps.h"
#include "Vol_gps_formatos.h"
#include "Xml_qor.h"
// Vector drawings and GIS layers (export only).
#include "Exporta_track.h"

namespace {

bool Lee_Fichero_IGC(TVolGPS& v, const DString& fichero, DString& error, bool solo_limites) {
  TFicheroQOR f;
  if (!f.Abre(fichero.Texto(), MODO_LEER | MODO_BINARIO)) {
    error = Formatea_Idioma(Idioma_DorodEDE.Texto(50), fichero.Texto());
    return false;
  }
  return Lee_IGC(v, f, error, nullptr, solo_limites);
}

// Through the safe save: a failed write leaves the old file as it was.
bool Escribe_Fichero_IGC(TVolGPS& v, const DString& fichero, DString& error, bool completo) {
  TFicheroQOR f;
  if (!f.Abre(fichero.Texto(), MODO_ESCRIBIR | MODO_BINARIO | MODO_SEGURO)) {
    error = Formatea_Idioma(Idioma_DorodEDE.Texto(51), fichero.Texto());
    return false;
  }
  const bool ok = Guarda_IGC(v, f, error, completo, nullptr);
  if (!ok) f.Marca_Error_Escritura();
  if (!f.Cierra() && (ok || error.Es_Vacia())) {
    error = Texto_Fallo_Grabar(f, fichero.Texto(), Idioma_DorodEDE.Texto(51));
    return false;
  }
  return ok;
}

}  // namespace

void Registra_Formatos_GPS() {
  static std::once_flag una_vez;
  std::call_once(una_vez, [] {
    // Track files of other instruments and programs (read whole: they keep no bounds).
    Registra_Lector_Track("HRM", [](TVolGPS& v, const DString& f, DString& e, bool) { return Lee_HRM(v, f, e); });
    Registra_Lector_Track("CSV", [](TVolGPS& v, const DString& f, DString& e, bool) { return Lee_CSV_Pulso(v, f, e); });
    Registra_Lector_Track("APRS", [](TVolGPS& v, const DString& f, DString& e, bool) { return Lee_APRS(v, f, e); });
    Registra_Lector_Track("NMEA", [](TVolGPS& v, const DString& f, DString& e, bool) { return Lee_NMEA(v, f, e); });
    Registra_Lector_Track("TXT", [](TVolGPS& v, const DString& f, DString& e, bool) { return Lee_TXT(v, f, e); });
    Registra_Lector_Track("LOG", [](TVolGPS& v, const DString& f, DString& e, bool) { return Lee_Magellan(v, f, e); });
    Registra_Escritor_Track("LOG", Guarda_Magellan_En);
    // A growing track that dropped points is saved by appending to its file.
    Registra_Anexado_Track([](TVolGPS& v, const DString& f, DString& e, int limite) {
      if (!f.Es_Vacia()) v.Fichero.Copia(f);
      return GravateAppendReduciendo(v, e, limite);
    });
    // Waypoint symbols named by other programs' numbers and texts.
    balizas::Registra_Tabla_Simbolos(
        [](int numero, DString& simbolo) {
          simbolo = TGarminIcons::Nombre_de_Codigo_Ozi(numero);
          return !simbolo.Es_Vacia();
        },
        [](const char* texto, DString& simbolo) {
          simbolo = TGarminIcons::Nombre_de_Nombre_Alternativo(texto);
          return true;
        });
    // Magellan icon codes of the same table.
    balizas::Registra_Simbolos_Magellan(
        [](const char* simbolo, DString& codigo) {
          codigo = TGarminIcons::Codigo_Magellan_de_Nombre(simbolo);
          return true;
        },
        [](const char* codigo, DString& simbolo) {
          simbolo = TGarminIcons::Nombre_de_Codigo_Magellan(codigo);
          return !simbolo.Es_Vacia();
        });
    // MapSource text exports open as waypoint lists too.
    balizas::Registra_Lector_Balizas("TXT", [](TBalizas& l, const char* f, DString& e) {
      return Lee_Texto_MapSource(DString(f), e, &l, nullptr, nullptr);
    });
    // ... and as routes.
    rutas::Registra_Lector_Ruta("TXT", [](TRuta& r, const DString& f, DString& e) {
      return Lee_Texto_MapSource(f, e, nullptr, &r, nullptr);
    });
    // Route files whose first line is a Magellan sentence.
    rutas::Registra_Lector_Magellan(
        [](TRuta& r, const DString& p, TFicheroQOR& f, DString& e) { return Lee_Magellan(r, p, f, e); });
    // Waypoint lists as vector drawings and their database tables.
    balizas::Registra_Exportador_Vectorial(
        [](TBalizas& l, const char* f, DString& e, TMonitorProc* m) { return Exporta_Vectorial(l, f, e, m); });
    balizas::Registra_Enlazador_Base_Datos(
        [](TBalizas& l, const char* f, DString& e) { return Enlaza_Base_Datos(l, f, e); });
    // GPX, KML and KMZ tracks and waypoint lists, and the GPX header of the
    // waypoint and route writers.
    Registra_Formatos_GPX_KML();
    Registra_Lector_Track("IGC", Lee_Fichero_IGC);
    Registra_Escritor_Track("IGC", [](TVolGPS& v, const DString& f, DString& e) {
      return Escribe_Fichero_IGC(v, f, e, true);
    });
    Registra_Escritor_Track("IGC-CUERPO", [](TVolGPS& v, const DString& f, DString& e) {
      return Escribe_Fichero_IGC(v, f, e, false);
    });
    // A track's stream form (clipboard copies): the IGC body without the security record.
    Registra_Grabador_Stream_Track("IGC", [](TVolGPS& v, TFicheroQOR& f, DString& e) {
      return Guarda_IGC(v, f, e, false, nullptr);
    });
    Registra_Lector_Stream_Track("IGC", [](TVolGPS& v, TFicheroQOR& f, DString& e) {
      return Lee_IGC(v, f, e, nullptr, false);
    });
    // Its GPX text: the root attributes and the trk element (written only).
    Registra_Grabador_Stream_Track("GPX", [](TVolGPS& v, TFicheroQOR& f, DString&) {
      TItemXML raiz("gpx");
      Atributos_Raiz_GPX(raiz);
      Llena_Item_GPX(v, *raiz.Nuevo_Hijo("trk"));
      const std::string doc = TEstadoXML::Texto_Documento(raiz);
      return f.Graba_Bloque(doc.data(), int64_t(doc.size()));
    });
  });
  Registra_Exportaciones_Vectoriales();
}
