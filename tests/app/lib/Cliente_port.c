/*
 * Opens the port library at run time and fills a table of function pointers by name, counting the
 * names it does not find so that one call reports them all.
 */
#include "Cliente_port.h"

#include <dlfcn.h>
#include <stddef.h>

static void* carga(void* lib, const char* nombre, int* faltan) {
  void* f = dlsym(lib, nombre);
  if (!f) ++*faltan;
  return f;
}

/* Uses lib, c and faltan from the function around it. The field's name also makes the symbol's:
   Version looks up SenderixPort_Version. */
#define CARGA(campo, tipo) c->campo = (tipo)carga(lib, "SenderixPort_" #campo, &faltan)

int Cliente_Port_Carga(const char* ruta, struct Cliente_Port* c) {
  /* RTLD_NOW makes unresolved symbols fail here and not at a later call. The handle is never
     closed, so the pointers stay valid. */
  void* lib = dlopen(ruta, RTLD_NOW | RTLD_LOCAL);
  int faltan = 0;
  /* The table is left untouched in this case. */
  if (!lib) return -1;
  CARGA(Version, int (*)(void));
  CARGA(Init, int (*)(void));
  CARGA(CeInit, int (*)(void));
  CARGA(GetString, int (*)(const char*, int, char*));
  CARGA(StringProtocolW, int (*)(void*, void*, void*));
  CARGA(MovingMapInit, int (*)(void));
  CARGA(OpenFile, int (*)(const char*));
  CARGA(NewPoint, int (*)(double, double, double, const char*, const char*, double, int));
  CARGA(DeleteMobile, int (*)(const char*));
  CARGA(ExecCommand, int (*)(int));
  CARGA(ExportViewFile, int (*)(const char*));
  CARGA(SetViewportLen, int (*)(int, int));
  CARGA(CenterWaypoint, int (*)(const char*, double));
  CARGA(New_Waypoint, int (*)(const char*, const char*, double, double, double, const char*));
  CARGA(Delete_Waypoint, int (*)(const char*));
  CARGA(CenterCoordinate, int (*)(double, double, double));
  CARGA(Move_Waypoint, int (*)(const char*, double, double, double));
  CARGA(SendNMEA, int (*)(const char*));
  CARGA(Get_WaypointCount, int (*)(int*));
  CARGA(Get_Waypoint, int (*)(int, char*, char*, double*, double*, double*, char*));
  CARGA(GetMovingMapCount, int (*)(void));
  CARGA(GetMovingMapPosition, int (*)(int, char*, double*, double*, double*, int, char*));
  return faltan;
}
