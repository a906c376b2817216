/* A map plug-in for the update and map-download tests: private version
   VERSION_PRIV; it downloads a "map" by writing a file named after the map
   identifier into the folder, reporting progress, and answers the download
   counter it found at offset 60 of the downloader's record. */
#include <stdio.h>
#include <string.h>

#include "Interfaz_descarga_plugin.h"

#define EXPORTA(n) _##n
__attribute__((visibility("default"))) int32_t EXPORTA(VetraPlugIn_Version)(void) { return VETRA_PLUGIN_VERSION; }
__attribute__((visibility("default"))) int32_t EXPORTA(VetraPlugIn_VersionPriv)(void) { return VERSION_PRIV; }
__attribute__((visibility("default"))) uint8_t EXPORTA(VetraPlugIn_Init)(int32_t* dato) {
  (void)dato;
  return 1;
}
__attribute__((visibility("default"))) const char* EXPORTA(VetraPlugIn_GetTipoArchivos)(void) { return ""; }

__attribute__((visibility("default"))) uint8_t EXPORTA(VetraPlugIn_Download_Map)(
    const char* mapa, void* datos, const char* carpeta, TStringPlugIn* resultado, TStringPlugIn* error,
    TMonitorProcessPlugIn* monitor, TStringPlugIn* segundo) {
  int32_t contador = 0;
  char texto[512];
  memcpy(&contador, (const char*)datos + DESCARGA_MAPA_OFFSET_CONTADOR, sizeof contador);
  if (strcmp(mapa, "falla") == 0) {
    error->Asigna(error, "map not in the catalogue");
    return 0;
  }
  monitor->Operaciones->Inicia(monitor, 2);
  monitor->Operaciones->Avanza(monitor, 1);
  if (monitor->Operaciones->Cancelado(monitor)) {
    error->Asigna(error, "STOP");
    return 0;
  }
  snprintf(texto, sizeof texto, "%s/%s.map", carpeta, mapa);
  FILE* f = fopen(texto, "w");
  if (!f) {
    error->Asigna(error, "cannot write");
    return 0;
  }
  fputs("map", f);
  fclose(f);
  resultado->Asigna(resultado, texto);
  snprintf(texto, sizeof texto, "counter %d version %d", (int)contador, VERSION_PRIV);
  segundo->Asigna(segundo, texto);
  return 1;
}
