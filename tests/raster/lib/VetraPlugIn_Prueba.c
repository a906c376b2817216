/* A map plug-in for the tests, built in four variants:
   VARIANTE 1: reads "pts" track files point by point (exports with the leading underscore);
   VARIANTE 2: reads "igt" track files, handing back an IGC text;
   VARIANTE 3: declares the "nrd" track type but exports no track reader;
   VARIANTE 4: speaks interface version 3.
   A "pts" file: a header line "name|comment|site|count", then one line per
   point "longitude latitude gps-altitude pressure-altitude seconds"; a line
   "FAIL text" makes the read fail with that text. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "Plugin_interfaz.h"

#if VARIANTE == 1
#define EXPORTA(nombre) _##nombre
#else
#define EXPORTA(nombre) nombre
#endif

static int32_t dato_init = -1;

int32_t EXPORTA(VetraPlugIn_Version)(void) { return VARIANTE == 4 ? 3 : VETRA_PLUGIN_VERSION; }

const char* EXPORTA(VetraPlugIn_VersionStr)(void) { return "Prueba 1.0"; }

int32_t EXPORTA(VetraPlugIn_VersionPriv)(void) { return 100 + VARIANTE; }

uint8_t EXPORTA(VetraPlugIn_Init)(int32_t* dato) {
  dato_init = *dato;
  return 1;
}

const char* EXPORTA(VetraPlugIn_GetTipoArchivos)(void) {
#if VARIANTE == 1
  return "8|Test points|pts|9|Test waypoints|pts|2";
#elif VARIANTE == 2
  return "8|Test IGC|igt|8|Also points|pts";
#else
  return "8|Unreadable|nrd";
#endif
}

#if VARIANTE == 1
static void Quita_Salto(char* s) { s[strcspn(s, "\r\n")] = 0; }
#endif

#if VARIANTE == 1
uint8_t _VetraPlugIn_Read_Track2(const char* fichero, TLecturaTrackPlugIn* lectura, TStringPlugIn* error) {
  char linea[512];
  FILE* f = fopen(fichero, "r");
  if (!f) {
    error->Asigna(error, "cannot open");
    return 0;
  }
  TCabeceraTrackPlugIn c;
  memset(&c, 0, sizeof c);
  c.Tamanyo = sizeof c;
  char cabecera[512] = "";
  if (fgets(cabecera, sizeof cabecera, f)) Quita_Salto(cabecera);
  /* name|comment|site|count */
  char* campos[4] = {cabecera, "", "", "0"};
  for (int i = 1; i < 4; ++i) {
    char* barra = strchr(campos[i - 1], '|');
    if (!barra) break;
    *barra = 0;
    campos[i] = barra + 1;
  }
  c.Nombre_Corto = campos[0];
  c.Comentario = campos[1];
  c.Sitio = campos[2];
  c.Num_Puntos = atoi(campos[3]);
  while (fgets(linea, sizeof linea, f)) {
    Quita_Salto(linea);
    if (strncmp(linea, "FAIL ", 5) == 0) {
      error->Asigna(error, linea + 5);
      fclose(f);
      return 0;
    }
    TPuntoTrackPlugIn p;
    memset(&p, 0, sizeof p);
    p.Tamanyo = sizeof p;
    if (strncmp(linea, "SHORT ", 6) == 0) {
      p.Tamanyo = 8; /* an older, shorter record */
      memmove(linea, linea + 6, strlen(linea + 6) + 1);
    }
    if (sscanf(linea, "%lf %lf %lf %lf %lf", &p.Longitud, &p.Latitud, &p.Alt_GPS, &p.Alt_Presion, &p.Hora) != 5)
      continue;
    lectura->Punto(lectura, &c, &p);
  }
  fclose(f);
  return 1;
}
#endif

#if VARIANTE == 2
/* The file's text is the IGC text. */
uint8_t VetraPlugIn_Read_Track(const char* fichero, TStringPlugIn* texto, TStringPlugIn* error) {
  FILE* f = fopen(fichero, "rb");
  if (!f) {
    error->Asigna(error, "cannot open");
    return 0;
  }
  static char datos[65536];
  const size_t n = fread(datos, 1, sizeof datos - 1, f);
  datos[n] = 0;
  fclose(f);
  texto->Asigna(texto, datos);
  return 1;
}
#endif
