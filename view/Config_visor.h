#pragma once
// The configuration keys the map viewer reads, by the names it uses: each one
// is the program configuration's own variable, never a second copy of the key.
// Built once at start-up, after the general configuration (Crea); null before
// that, and every reader falls back to the key's default.
#include "Config_gps.h"

class TConfigVisor {
 public:
  explicit TConfigVisor(TConfig& cfg);

  // Binds the keys to the program's configuration and makes them the viewer's
  // (`config_visor`); the previous binding is deleted. Null unbinds.
  static TConfigVisor* Crea(TConfig* cfg);

  // [Vistas]: what fitting the view to the data takes in
  TboolConfig& Centrar_Tracks;
  TboolConfig& Centrar_Waypoints;
  TboolConfig& Centrar_Mapas;
  // [Mapa]
  TboolConfig& Pintar_RecuadrosMapas;
  TboolConfig& Pintar_mapas_halftone;
  TboolConfig& Dems_as_Maps;
  TboolConfig& Pintar_en_BitmapBase;
  // [Directorios]: only the frames of the maps in this folder (empty: all)
  TstringConfig& Dir_Mapas_Marcos;
  // [Colores]
  TintConfig& Color_Fondo_Mapa;
  // [DEM]
  TboolConfig& Pintar_Grid_Todo__DEM;
  // [Windows]
  TboolConfig& Ver_Hints_Mapa;
  // [Vistas]
  TboolConfig& Ver_Mapa_Miniatura;
  TboolConfig& Ver_Vista_Lupa;
  TboolConfig& Use_Cursor_Arrows;
  TboolConfig& View_Scrolls;
  // [Campos]: the field tracks are coloured by (-1 none)
  TintConfig& Colorear;
  // [TiempoReal]
  TintConfig& CambioMapa_MovingMap;
  TboolConfig& Mostrar_Vectores_Vel_Accel;
  TintConfig& ModoDesplaza_MovingMap;
  TboolConfig& Mostrar_Radio_Giro;
  TboolConfig& GiraMapa_MovingMap;
  TboolConfig& Usar_Linea_Proa;
  TboolConfig& Elastic_Line;
  TintConfig& Autozoom_MovingMap;
  // [GPRS]: not stored
  TboolConfig& GPRS_Sending_Enabled;
  // [Rutas]
  TintConfig& Algorithm_Shortest_Route;
  TintConfig& Params_Shortest_Route;
};

// The viewer's keys; null until TConfigVisor::Crea runs.
extern TConfigVisor* config_visor;
