/* A test client written in C: it loads the port library with dlopen, as an
   outside program would, and hands its functions over. */
#ifndef CLIENTE_PORT_H
#define CLIENTE_PORT_H
#ifdef __cplusplus
extern "C" {
#endif

struct Cliente_Port {
  int (*Version)(void);
  int (*Init)(void);
  int (*CeInit)(void);
  int (*GetString)(const char*, int, char*);
  int (*StringProtocolW)(void*, void*, void*);
  int (*MovingMapInit)(void);
  int (*OpenFile)(const char*);
  int (*NewPoint)(double, double, double, const char*, const char*, double, int);
  int (*DeleteMobile)(const char*);
  int (*ExecCommand)(int);
  int (*ExportViewFile)(const char*);
  int (*SetViewportLen)(int, int);
  int (*CenterWaypoint)(const char*, double);
  int (*New_Waypoint)(const char*, const char*, double, double, double, const char*);
  int (*Delete_Waypoint)(const char*);
  int (*CenterCoordinate)(double, double, double);
  int (*Move_Waypoint)(const char*, double, double, double);
  int (*SendNMEA)(const char*);
  int (*Get_WaypointCount)(int*);
  int (*Get_Waypoint)(int, char*, char*, double*, double*, double*, char*);
  int (*GetMovingMapCount)(void);
  int (*GetMovingMapPosition)(int, char*, double*, double*, double*, int, char*);
};

/* Loads the library and fills every function; the number of names missing,
   or -1 when the library cannot be loaded. */
int Cliente_Port_Carga(const char* ruta, struct Cliente_Port* c);

#ifdef __cplusplus
}
#endif
#endif
