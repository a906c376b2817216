#include "Vol_gps_plugin.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "Fichero_igc.h"
#include "Mapas_dll.h"
#include "Plat_text.h"
#include "Vol_gps.h"
#include "Vol_gps_formatos.h"

namespace {

// A plug-in's count is only a hint: more room than this is made as points come.
constexpr int32_t kMaximo_Reserva = 1 << 20;

DString Texto_Plugin(const char* texto) { return DString(plat::To_UTF8(texto ? texto : "").c_str()); }

float Altitud(double a) { return std::isfinite(a) && a > -999.0 && a < 1e6 ? float(a) : -9000.f; }

}  // namespace

extern "C" uint8_t Recibe_Punto_PlugIn(TLecturaTrackPlugIn* lectura, const TCabeceraTrackPlugIn* cabecera,
                                       const TPuntoTrackPlugIn* punto) {
  if (!lectura || !lectura->Contexto || !punto || punto->Tamanyo < int32_t(sizeof(TPuntoTrackPlugIn))) return 0;
  TVolGPS& v = *static_cast<TVolGPS*>(lectura->Contexto);
  try {
    if (v.Num_Puntos() == 0 && cabecera && cabecera->Tamanyo >= int32_t(sizeof(TCabeceraTrackPlugIn))) {
      if (cabecera->Num_Puntos > 0) v.Puntos.Reserva(std::min(cabecera->Num_Puntos, kMaximo_Reserva), false);
      v.Titulo = Texto_Plugin(cabecera->Nombre_Corto);
      v.Comentarios = Texto_Plugin(cabecera->Comentario);
      v.Despegue = Texto_Plugin(cabecera->Sitio);
    }
    if (!std::isfinite(punto->Hora)) return 0;
    TRegistroPosicion r;
    r.Longitud = punto->Longitud;
    r.Latitud = punto->Latitud;
    r.Alt_GPS = Altitud(punto->Alt_GPS);
    r.Alt_Baro = Altitud(punto->Alt_Presion);
    r.Segundos = punto->Hora;
    TPuntVol p;
    // A point whose position does not convert is not kept half-filled.
    if (!p.Asigna_Registro(r) || !p.Coord_Valida()) return 0;
    v.Puntos.Nuevo_Elem() = p;
    return 1;
  } catch (...) {
    // Nothing may unwind into the plug-in.
    return 0;
  }
}

bool Lee_PlugIn(TVolGPS& v, const DString& fichero, DString& error, TMonitorProc* monitor) {
  TLecturaTrackPlugIn lectura{int32_t(sizeof(TLecturaTrackPlugIn)), &v, Recibe_Punto_PlugIn};
  DString texto;
  if (!Lista_Mapas_PlugIn().Lee_Track(fichero.Texto(), texto, error, &lectura)) return false;
  // Points that came through the callback leave the text empty, which reads
  // as an IGC file without records.
  if (!Lee_IGC_Texto(v, texto.Texto(), error, monitor)) return false;
  v.Pon_Flag(FLAG_ELEM_NUEVO, true);
  return true;
}

void Registra_PlugIns_Track() {
  Registra_Lectores_PlugIn([](const DString& extension) -> TLectorTrack {
    if (Lista_Mapas_PlugIn().Indice_Tipo_Extension(extension, TIPO_PLUGIN_TRACK) < 0) return {};
    return [](TVolGPS& v, const DString& fichero, DString& error, bool) { return Lee_PlugIn(v, fichero, error, nullptr); };
  });
}
