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
  return Carga(error, true);
}
