/*
 * Builds flight file names from a track's start time, the configured base name and a flight
 * number. The short form packs the date into single digits, the long form writes it out. The
 * search for a free name tries today's long forms one flight number at a time, and both builders
 * are registered so that a track's own naming reaches them.
 */
#include "Nombres_igc.h"

#include <cstdio>

#include "Config_gps.h"
#include "Fichero_igc.h"
#include "Vol_gps.h"
#include "Vol_gps_utiles.h"

namespace {

constexpr int Max_Vuelos_Dia = 98;

DString Base_Corta() {
  DString b = Nombre_IGC_Base();
  if (b.Longitud() < 4) b = DString("x").Anade(b);
  std::string s(b.Texto());
  s.resize(4 < s.size() ? 4 : s.size());
  return DString(s.c_str());
}

DString Texto_Largo(const TTemps& dia, int numero) {
  char texto[160];
  std::snprintf(texto, sizeof texto, "%04d-%02d-%02d-SXP-%s-%02d", dia.Anyo, dia.Mes, dia.Dia,
                Nombre_IGC_Base().Texto(), numero);
  return DString(texto);
}

}  // namespace

DString Nombre_IGC_Base() { return config ? config->Default_IGC_Name.Copia() : DString("xYYY"); }

// With base "xYYY", flight 1 on 2024-10-05 (UTC) becomes "4A5xYYY1". A negative number counts as
// 0.
void Nombre_IGC_Corto(TVolGPS& track, TStringNomFitx& nombre, int numero) {
  const TTempsUTC inicio = track.Hora_Inicio_UTC();
  DString t;
  const char cabeza[4] = {Digito_IGC(inicio.Anyo % 10), Digito_IGC(inicio.Mes), Digito_IGC(inicio.Dia), 0};
  t.Anade_Texto(cabeza).Anade(Base_Corta());
  const char vuelo[2] = {Digito_IGC(numero < 0 ? 0 : numero), 0};
  t.Anade_Texto(vuelo);
  nombre.Cambia_Nombre(t.Texto());
}

void Nombre_IGC_Largo(TVolGPS& track, TStringNomFitx& nombre, int numero) {
  nombre.Cambia_Nombre(Texto_Largo(track.Hora_Inicio_Local(), numero).Texto());
}

bool Nombre_IGC_Libre(TStringNomFitx& nombre, const char* carpeta, const char* extension) {
  const TTempsLocal hoy = TTempsLocal::Ahora();
  const char* ext = extension ? extension : (config && config->Default_Track_Format.Valor() == 1 ? "TRK" : "IGC");
  for (int n = 1; n <= Max_Vuelos_Dia; ++n) {
    DString t = Texto_Largo(hoy, n);
    t.Anade_Texto(".").Anade_Texto(ext);
    // The whole name is replaced on each turn, folder included, so on return it holds the last
    // candidate tested.
    nombre = TStringNomFitx(t);
    nombre.Cambia_Directorio(carpeta ? carpeta : "");
    if (!nombre.Existe()) return false;
  }
  return true;
}

bool Nombre_IGC_Corto_Coincide(TVolGPS& track) {
  const DString base = track.Fichero.Nombre_Sin_Extension();
  // Three date digits, four of base and one of flight make eight. Only the date digits are
  // compared below.
  if (base.Longitud() != 8) return false;
  const TTempsLocal inicio = track.Hora_Inicio_Local();
  const char* s = base.Texto();
  return Valor_Digito_IGC(s[0]) == inicio.Anyo % 10 && Valor_Digito_IGC(s[1]) == inicio.Mes &&
         Valor_Digito_IGC(s[2]) == inicio.Dia;
}

void Registra_Nombres_IGC_Formato() { Registra_Nombres_IGC(Nombre_IGC_Corto, Nombre_IGC_Largo); }
