/*
 * Builds the viewer's settings from the fields of a general TConfig and keeps the current set in
 * one global pointer, which Crea replaces.
 */
#include "Config_visor.h"

// Null until Crea is given a configuration; Crea allocates and deletes the object.
TConfigVisor* config_visor = nullptr;

TConfigVisor::TConfigVisor(TConfig& c)
    : Centrar_Tracks(c.Centrar_Tracks),
      Centrar_Waypoints(c.Centrar_Waypoints),
      Centrar_Mapas(c.Centrar_Mapas),
      Pintar_RecuadrosMapas(c.Pintar_RecuadrosMapas),
      Pintar_mapas_halftone(c.Pintar_mapas_halftone),
      Dems_as_Maps(c.Dems_as_Maps),
      Pintar_en_BitmapBase(c.Pintar_en_BitmapBase),
      Dir_Mapas_Marcos(c.Dir_Mapas_Marcos),
      Color_Fondo_Mapa(c.Color_Fondo_Mapa),
      Pintar_Grid_Todo__DEM(c.Pintar_Grid_Todo__DEM),
      Ver_Hints_Mapa(c.Ver_Hints_Mapa),
      Ver_Mapa_Miniatura(c.Ver_Mapa_Miniatura),
      Ver_Vista_Lupa(c.Ver_Vista_Lupa),
      Use_Cursor_Arrows(c.Use_Cursor_Arrows),
      View_Scrolls(c.View_Scrolls),
      Colorear(c.Colorear),
      CambioMapa_MovingMap(c.CambioMapa_MovingMap),
      Mostrar_Vectores_Vel_Accel(c.Mostrar_Vectores_Vel_Accel),
      ModoDesplaza_MovingMap(c.ModoDesplaza_MovingMap),
      Mostrar_Radio_Giro(c.Mostrar_Radio_Giro),
      GiraMapa_MovingMap(c.GiraMapa_MovingMap),
      Usar_Linea_Proa(c.Usar_Linea_Proa),
      Elastic_Line(c.Elastic_Line),
      Autozoom_MovingMap(c.Autozoom_MovingMap),
      GPRS_Sending_Enabled(c.GPRS_Sending_Enabled),
      Algorithm_Shortest_Route(c.Algorithm_Shortest_Route),
      Params_Shortest_Route(c.Params_Shortest_Route) {}

TConfigVisor* TConfigVisor::Crea(TConfig* cfg) {
  // The old object goes first, so pointers kept from an earlier call become invalid. A null cfg
  // just clears the settings and returns null.
  delete config_visor;
  config_visor = cfg ? new TConfigVisor(*cfg) : nullptr;
  return config_visor;
}
