/* A map plug-in for the update and map-download tests: private version
   VERSION_PRIV; it downloads a "map" by writing a file named after the map
   identifier into the folder, reporting progress, and answers the download
   counter it found at offset 60 of the downloader's record. A map identifier
   that is a list of https addresses (";" between them) is fetched as the
   maker's plug-ins do: each file into the folder under its own name (an error
   page as the server sent it), the first address followed by ".script" as the
   import script, and the counter written to contador.txt in the folder. The
   certificate authority is the file SENDERIX_PRUEBA_CA names. A map
   identifier "cuelga:FILE" stands for a plug-in that hangs: it looks at no
   monitor and returns (failing) only once FILE exists, or after two minutes. */
#include <curl/curl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "Interfaz_descarga_plugin.h"

#define EXPORTA(n) _##n
__attribute__((visibility("default"))) int32_t EXPORTA(VetraPlugIn_Version)(void) { return VETRA_PLUGIN_VERSION; }
__attribute__((visibility("default"))) int32_t EXPORTA(VetraPlugIn_VersionPriv)(void) { return VERSION_PRIV; }
__attribute__((visibility("default"))) uint8_t EXPORTA(VetraPlugIn_Init)(int32_t* dato) {
  (void)dato;
  return 1;
}
__attribute__((visibility("default"))) const char* EXPORTA(VetraPlugIn_GetTipoArchivos)(void) { return ""; }

static size_t Escribe_Fichero(char* p, size_t t, size_t n, void* f) { return fwrite(p, t, n, (FILE*)f); }

typedef struct {
  char* texto;
  size_t n;
} Memoria;

static size_t Escribe_Memoria(char* p, size_t t, size_t n, void* d) {
  Memoria* m = (Memoria*)d;
  char* nuevo = realloc(m->texto, m->n + t * n + 1);
  if (!nuevo) return 0;
  m->texto = nuevo;
  memcpy(m->texto + m->n, p, t * n);
  m->n += t * n;
  m->texto[m->n] = 0;
  return t * n;
}

/* GET into a file or into memory; the HTTP status, or -1. */
static long Pide(const char* url, FILE* f, Memoria* m) {
  CURL* c = curl_easy_init();
  long estado = -1;
  if (!c) return -1;
  curl_easy_setopt(c, CURLOPT_URL, url);
  if (getenv("SENDERIX_PRUEBA_CA")) curl_easy_setopt(c, CURLOPT_CAINFO, getenv("SENDERIX_PRUEBA_CA"));
  if (f) {
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, Escribe_Fichero);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, f);
  } else {
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, Escribe_Memoria);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, m);
  }
  if (curl_easy_perform(c) == CURLE_OK) curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &estado);
  curl_easy_cleanup(c);
  return estado;
}

static uint8_t Descarga_Direcciones(const char* lista, int32_t contador, const char* carpeta,
                                    TStringPlugIn* resultado, TStringPlugIn* error, TStringPlugIn* segundo) {
  char ficheros[4096] = "", nombre[2048], url[1024];
  const char* p = lista;
  Memoria script = {NULL, 0};
  FILE* f;
  snprintf(nombre, sizeof nombre, "%s/contador.txt", carpeta);
  if ((f = fopen(nombre, "w")) != NULL) {
    fprintf(f, "%d", (int)contador);
    fclose(f);
  }
  while (*p) {
    const char* fin = strchr(p, ';');
    size_t n = fin ? (size_t)(fin - p) : strlen(p);
    const char* barra;
    if (n == 0 || n >= sizeof url) {
      p += n + (fin ? 1 : 0);
      continue;
    }
    memcpy(url, p, n);
    url[n] = 0;
    barra = strrchr(url, '/');
    snprintf(nombre, sizeof nombre, "%s/%s", carpeta, barra ? barra + 1 : url);
    if ((f = fopen(nombre, "wb")) == NULL || Pide(url, f, NULL) < 0) {
      if (f) fclose(f);
      error->Asigna(error, "cannot fetch");
      return 0;
    }
    fclose(f);
    if (ficheros[0]) strncat(ficheros, ";", sizeof ficheros - strlen(ficheros) - 1);
    strncat(ficheros, nombre, sizeof ficheros - strlen(ficheros) - 1);
    if (!script.texto) {
      char direccion[1100];
      snprintf(direccion, sizeof direccion, "%s.script", url);
      if (Pide(direccion, NULL, &script) != 200) {
        free(script.texto);
        script.texto = NULL;
        script.n = 0;
        script.texto = calloc(1, 1);
      }
    }
    p += n + (fin ? 1 : 0);
  }
  resultado->Asigna(resultado, ficheros);
  segundo->Asigna(segundo, script.texto ? script.texto : "");
  free(script.texto);
  return 1;
}

__attribute__((visibility("default"))) uint8_t EXPORTA(VetraPlugIn_Download_Map)(
    const char* mapa, void* datos, const char* carpeta, TStringPlugIn* resultado, TStringPlugIn* error,
    TMonitorProcessPlugIn* monitor, TStringPlugIn* segundo) {
  int32_t contador = 0;
  char texto[512];
  memcpy(&contador, (const char*)datos + DESCARGA_MAPA_OFFSET_CONTADOR, sizeof contador);
  if (strncmp(mapa, "https://", 8) == 0)
    return Descarga_Direcciones(mapa, contador, carpeta, resultado, error, segundo);
  if (strncmp(mapa, "cuelga:", 7) == 0) {
    for (int i = 0; i < 12000 && access(mapa + 7, F_OK) != 0; ++i) usleep(10000);
    error->Asigna(error, "released");
    return 0;
  }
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
