/*
 * Ties each setting of the map viewer to its pair of names and its starting value, and keeps the
 * one shared settings object behind a global pointer. Crea is what fills, replaces or clears that
 * pointer, so it has to run before other code reads settings through it.
 */
#include "Config_visor.h"

TConfigVisor* config_visor = nullptr;

// The two texts identify a setting and the last argument has the setting's own type.
// GPRS_Sending_Enabled is the exception: it gets false and no configuration object, so it is not
// tied to c.
TConfigVisor::TConfigVisor(TConfiguracion* c)
    : Centrar_Tracks(true, "Vistas", "Centrar_Tracks", c, true),
      Centrar_Waypoints(true, "Vistas", "Centrar_Waypoints", c, true),
      Centrar_Mapas(true, "Vistas", "Centrar_Mapas", c, true),
      Pintar_RecuadrosMapas(true, "Mapa", "Pintar_RecuadrosMapas", c, true),
      Pintar_mapas_halftone(true, "Mapa", "Pintar_mapas_halftone", c, false),
      Dems_as_Maps(true, "Mapa", "Dems_as_Maps", c, true),
      Pintar_en_BitmapBase(true, "Mapa", "Pintar_en_BitmapBase", c, true),
      Dir_Mapas_Marcos(true, "Directorios", "Dir_Mapas_Marcos", c, ""),
      Color_Fondo_Mapa(true, "Colores", "Color_Fondo_Mapa", c, 0xFFFFFF),
      Pintar_Grid_Todo__DEM(true, "DEM", "Pintar_Grid_Todo__DEM", c, true),
      Ver_Hints_Mapa(true, "Windows", "Ver_Hints_Mapa", c, true),
      Ver_Mapa_Miniatura(true, "Vistas", "Ver_Mapa_Miniatura", c, false),
      Ver_Vista_Lupa(true, "Vistas", "Ver_Vista_Lupa", c, false),
      Use_Cursor_Arrows(true, "Vistas", "Use_Cursor_Arrows", c, true),
      View_Scrolls(true, "Vistas", "View_Scrolls", c, true),
      Colorear(true, "Campos", "Colorear", c, -1),
      CambioMapa_MovingMap(true, "TiempoReal", "CambioMapa_MovingMap", c, 1),
      Mostrar_Vectores_Vel_Accel(true, "TiempoReal", "Mostrar_Vectores_Vel_Accel", c, false),
      ModoDesplaza_MovingMap(true, "TiempoReal", "ModoDesplaza_MovingMap", c, 3),
      Mostrar_Radio_Giro(true, "TiempoReal", "Mostrar_Radio_Giro", c, false),
      GiraMapa_MovingMap(true, "TiempoReal", "GiraMapa_MovingMap", c, false),
      Usar_Linea_Proa(true, "TiempoReal", "Usar_Linea_Proa", c, true),
      Elastic_Line(true, "TiempoReal", "Elastic_Line", c, false),
      Autozoom_MovingMap(true, "TiempoReal", "Autozoom_MovingMap", c, 0),
      GPRS_Sending_Enabled(false, "GPRS", "GPRS_Sending_Enabled", nullptr, false),
      Algorithm_Shortest_Route(true, "Rutas", "Algorithm_Shortest_Route", c, 1),
      Params_Shortest_Route(true, "Rutas", "Params_Shortest_Route", c, 15) {}

// The previous object is deleted first, so pointers kept from an earlier call become invalid. A
// null cfg leaves config_visor null, and callers must allow for that.
TConfigVisor* TConfigVisor::Crea(TConfiguracion* cfg) {
  delete config_visor;
  config_visor = cfg ? new TConfigVisor(cfg) : nullptr;
  return config_visor;
}
