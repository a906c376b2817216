#include "Idioma_gps.h"

// One translation unit, so that the sections exist before the language file
// object and go after it.
TIdiomaWindows Idioma_Windows;
TIdiomaPrinter Idioma_Printer;
TIdiomaSeccion Idioma_Macros("Macros", 'D');
TIdiomaGPS Idioma_DorodEDE;
TIdiomaSeccion Idioma_Competicion("Competicion", 'F');
TIdiomaSeccion Idioma_Opciones("Opciones", 'G');
TIdiomaSeccion Idioma_Menu("Menu", 'H');
TIdiomaSeccion Idioma_Vuelos("Vuelos", 'I');
TIdiomaSeccion Idioma_Rutas("Rutas", 'J');
TIdiomaMapas Idioma_Mapas;
TIdiomaSeccion Idioma_Balizas("Balizas", 'L');
TIdiomaSeccion Idioma_Comunicaciones("Comunicaciones", 'M');
TIdiomaSeccion Idioma_Relieves("Relieves", 'N');
TIdiomaSeccion Idioma_Race("Race", 'O');
TIdiomaSeccion Idioma_OLC("OLC", 'P');
TIdiomaSeccion Idioma_TrailHub("TrailHub", 'Q');
TIdiomaSeccion Idioma_MovingMap("MovingMap", 'R');
TIdiomaSeccion Idioma_Graphs("Graphs", 'S');
TIdiomaSeccion Idioma_VetraPocketComm("VetraPocketComm", 'T');
TIdiomaSeccion Idioma_Layers("Layers", 'U');
TIdiomaSeccion Idioma_3D("3D", 'V');
TIdiomaDefGPS Idioma_Def_GPS;

bool TIdiomaDefGPS::Pon_Idioma(int idioma, DString& error, int variante) {
  TIdiomaDef::Pon_Idioma(idioma, error, variante);
  Quita_Secciones();
  Registra_Seccion(Idiomas);
  Registra_Seccion(Idioma_Windows);
  Registra_Seccion(Idioma_Printer);
  Registra_Seccion(Idioma_Macros);
  Registra_Seccion(Idioma_DorodEDE);
  Registra_Seccion(Idioma_Competicion);
  Registra_Seccion(Idioma_Opciones);
  Registra_Seccion(Idioma_Menu);
  Registra_Seccion(Idioma_Vuelos);
  Registra_Seccion(Idioma_Rutas);
  Registra_Seccion(Idioma_Mapas);
  Registra_Seccion(Idioma_Balizas);
  Registra_Seccion(Idioma_Comunicaciones);
  Registra_Seccion(Idioma_Relieves);
  Registra_Seccion(Idioma_Race);
  Registra_Seccion(Idioma_OLC);
  Registra_Seccion(Idioma_TrailHub);
  Registra_Seccion(Idioma_MovingMap);
  Registra_Seccion(Idioma_Graphs);
  Registra_Seccion(Idioma_VetraPocketComm);
  Registra_Seccion(Idioma_Layers);
  Registra_Seccion(Idioma_3D);
  return Carga(error, true);
}
