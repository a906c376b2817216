#include "Registro_formatos.h"

#include <mutex>

#include "Baliza.h"
#include "Balizas.h"
#include "Exporta_balizas.h"
#include "Formatos_track.h"
#include "Garmin_icons.h"
#include "Magellan.h"
#include "Ruta.h"
#include "Rutas_magellan.h"
#include "Vol_gps_formatos.h"
// Vector drawings and GIS layers (export only).
#include "Exporta_track.h"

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
    // Route files whose first line is a Magellan sentence.
    rutas::Registra_Lector_Magellan(
        [](TRuta& r, const DString& p, TFicheroQOR& f, DString& e) { return Lee_Magellan(r, p, f, e); });
    // Waypoint lists as vector drawings and their database tables.
    balizas::Registra_Exportador_Vectorial(
        [](TBalizas& l, const char* f, DString& e, TMonitorProc* m) { return Exporta_Vectorial(l, f, e, m); });
    balizas::Registra_Enlazador_Base_Datos(
        [](TBalizas& l, const char* f, DString& e) { return Enlaza_Base_Datos(l, f, e); });
  });
  Registra_Exportaciones_Vectoriales();
}
