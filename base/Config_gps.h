#pragma once
// The program's configuration: gps.ini in the program folder, one typed
// variable per key. Members are named after their keys (a key that several
// sections hold gets its section's name appended) and declared section by
// section in the order the file lists them. Each one's section, key and
// first-run default are a row of the key table in Config_gps.cpp, which binds
// them in that order, so that a first run writes gps.ini in it. Five variables
// are memory only: never read nor written.
//
// Worker threads read settings through the thread-safe reads of Config_var.h
// (numbers directly, texts with Copia); changes come from the main thread,
// except the port list, which the device link saves after a search.
#include <memory>

#include "Config_puertos.h"
#include "Config_var.h"
#include "Plat_ini.h"

// Holds the writes of the configuration's construction back, so that a first
// run writes gps.ini once. A base of TConfig, so that it exists before any
// variable reads its key.
class TLoteConfig {
 protected:
  explicit TLoteConfig(const char* fichero);
  ~TLoteConfig();
  void Termina_Lote();

 private:
  std::unique_ptr<plat::Ini_Batch> lote_;
};

class TConfig : private TLoteConfig, public TConfiguracion {
 public:
  // Builds every variable over the file, the first-run defaults written in one
  // go, and forces the values every start sets.
  explicit TConfig(const char* fichero);

  // Builds the configuration over the named file of the program folder, with the
  // first-run defaults written in one go, and makes it the program's one
  // configuration (`config`). Never deleted. Start-up calls it right after the
  // log exists.
  static TConfig* Crea(const char* nombre = "gps.ini");

  // Turns every data folder that holds "." into its folder under the program
  // folder (created when missing), then completes the icon names and the map
  // folders. Start-up runs it once; an error stops it with a message box that
  // names the last step reached.
  void Resuelve_Carpetas();
  // A program folder copied or moved elsewhere: every setting that named a
  // place inside the folder it came from names the same place in this one.
  void Rebasa_Carpetas();
  // A value beginning with "." becomes the program folder, '/', `nombre` and
  // '/' ('\' in `nombre` counts as '/'), created when missing; empty when it
  // cannot be created. Other values stay. True when the variable holds a folder.
  bool Resuelve_Carpeta(TstringConfig& variable, const char* nombre);

  // The host of the live-position broadcast server: none is configured.
  static constexpr const char* Host_Broadcast = "";

  // [General]
  TstringConfig Path_EXE;
  TintConfig num_idioma;
  TboolConfig Search_New_Version_;
  TTempsConfig Last_Search_New_Version;
  TboolConfig Preview_in_FileOpen;
  TboolConfig Use_Context_Menus;
  TboolConfig Scan_Trks_Wpts_Rtes;
  TintConfig Modo_Proto;
  // [Files]
  TConfigRecent Recent_Datums;
  TConfigRecent Recent_Symbols;
  TConfigRecent Recent_Url_Maps;
  TConfigRecent Recent_Maps;
  TConfigRecent Recent_Tracks;
  TConfigRecent Recent_Wpts;
  TConfigRecent Recent_Rtes;
  TConfigRecent Recent_Dems;
  TConfigRecent Favorites_Files;
  TintConfig Importing_Default_Type;
  TintConfig Unifying_Default_Raster_Type;
  TConfigRecentFiles Recent_Files;
  // [Balizas]
  TFontConfig Fuente_Balizas;
  TintConfig Color_Balizas;
  TintConfig Color_Fondo;
  TboolConfig Texto_Transp;
  TstringConfig Simbolo;
  TintConfig TextPos;
  TintConfig PresentationMode;  // negative: name, description and symbol
  TintConfig Mode_Sending_Names;
  TboolConfig Multiples_WaypointFiles;
  TintConfig Circle_Color;
  TintConfig Circle_Thinkness;
  TboolConfig Draw_Circle;
  TstringConfig Default_Wpt_Name;
  // [Graficas]
  TFontConfig Fuente_Graficas;
  TintConfig Estilo;
  TboolConfig Autosize;
  TintConfig ParamX_Graficas;
  TintConfig Background;
  TintConfig Background2;
  TintConfig IgnorarDia;
  TboolConfig CamposExtra;
  TboolConfig Leyenda;
  TboolConfig Gradient;
  TboolConfig ActivaBackImage;
  TstringConfig BackImage;
  // [Campos]
  TintConfig Colorear;
  TstringConfig BarraStatus;
  TstringConfig Lista_Puntos;
  TstringConfig _Roadbook;
  TstringConfig GraficaLeyenda;
  TstringConfig LibroVuelo;
  TintConfig ColorearOld;
  TintConfig Campo_Calendar_Libro;
  TintConfig ModoAutomatico;
  TstringConfig Graficas;
  TstringConfig Campos_Hint_Track;
  TstringConfig Campos_Lista_Tracks;
  TstringConfig Campos_Lista_Tramos;
  TstringConfig Campos_Lista_Waypoints;
  // [Mapa]
  TboolConfig Pintar_RecuadrosMapas;
  TintConfig Num_Max_Mapas;
  TfloatConfig Escala_Rejilla_UTM;
  TfloatConfig Escala_Rejilla_Grados;
  TboolConfig Pinta_Labels_Rejilla_Grad;
  TboolConfig Pinta_Labels_Rejilla_Proy;
  TboolConfig Pinta_Rejilla_UTM;
  TboolConfig Pinta_Rejilla_Grados;
  TboolConfig Grid_with_Primary_Map_Datum;
  TfloatConfig Intersection_Tolerance_Dist;
  TboolConfig Pintar_Calibracion;
  TintConfig PintarBrujula;
  TboolConfig Pintar_mapas_halftone;
  TintConfig Paint_with_Bands_9x;
  TboolConfig Draw_Net_Info;
  TfloatConfig ECW_Compresion;
  TstringConfig DGN_Seed_File;
  TboolConfig Paint_Info_Debug;
  TfloatConfig Brightness_Night_Map;
  TboolConfig Dems_as_Maps;
  TboolConfig Pintar_en_BitmapBase;  // set to 1 at every start
  TboolConfig use_gapi_draw;
  TstringConfig Index_Map;
  TintConfig Num_Total_Maps;
  TintConfig Maximum_MegaRAM_for_Maps;
  TintConfig Maximum_MegaRAM_Cache_Maps;
  TintConfig Num_Map_Download;
  TfloatConfig Resolucion_Pant_mmPIX;
  TDifTempsConfig Scan_forMaps_Interval;
  TTempsConfig LastTime_Scan_forMaps;
  TboolConfig Scan_forMaps_NextTime;
  // [Colores]
  TintConfig Rutas_Colores;
  TintConfig Color_Marco_Mapas;
  TintConfig Color_Fondo_Mapa;
  TintConfig Sector_FAI_Grande;
  TintConfig Sector_FAI_Oficial;
  TintConfig Color_Malla_UTM;
  TintConfig Color_Malla_Grados;
  TintConfig Color_Malla_Minutos;
  TintConfig Color_Linea_Nivel;
  TintConfig Color_Track_Suelo;
  TstringConfig Basic_Colors;
  // [Windows]
  TboolConfig Ver_Hints_Mapa;
  TboolConfig Mostrar_Aviso_Comm;
  TboolConfig Mostrar_Aviso_Cerrar;
  TboolConfig Mostras_Aviso_Giros3D_2;
  TboolConfig Mostras_Aviso_Simulador_3D;
  TboolConfig Mostrar_Aviso_FullScreen;
  TboolConfig Mostrar_Aviso_Importar_Mapas;
  TboolConfig Mostrar_Aviso_Rutas_Cntr;
  TboolConfig Mostrar_Aviso_Tracks_Cntr;
  TboolConfig Preguntar_Idiomas_Inicio;
  TboolConfig Verify_Keys_Config;
  TboolConfig Animated_Zooms;
  TboolConfig Preview_Open;
  TboolConfig Print_Using_Raster;
  TintConfig Search_Objects;
  TFontConfig Form_Font;
  TboolConfig Ejecutar_Maximizada;
  TboolConfig Ejecutar_PantallaCompleta;
  TboolConfig Cargar_Ultimos_Objetos;
  TboolConfig Cargar_Mapa_Unico;
  TintConfig Last_Open_Format;
  TboolConfig Vision_Nocturna;
  TboolConfig Vision_Nocturna_Auto;
  // [Video]
  TintConfig Capturadora_Video;
  TintConfig Capturadora_Audio;
  TintConfig Canal_capturadora_Audio;
  TstringConfig Modo_compresion;
  TstringConfig Tipo_compresion;
  TfloatConfig Calidad_video;
  TintConfig Codec_video;
  TintConfig Codec_audio;
  TintConfig Frame_rate;
  TboolConfig reproductor_defecto;
  // [Play]
  TfloatConfig Velocidad;
  TintConfig Animation_Time_Mode;
  TboolConfig Girar_Icons_Animacion;
  TintConfig Modo_Animacion;
  TintConfig Enviar_Pos_Animacion;  // memory only
  TintConfig Enviar_Pos_AnimacionPDA;  // memory only
  TboolConfig Restart_when_Finish;
  TboolConfig Draw_Pilot_Name;
  // [Coordenadas]
  TintConfig Datum_Import;
  TintConfig Datum;
  TintConfig Sistema;
  TintConfig Sistema_Guardar;
  TintConfig Modo_Grados_Min_Seg;
  TintConfig Precision_Display;
  TintConfig Proyection_Blue_Nums;
  TstringConfig Default_Projection;
  // [Directorios]
  TstringConfig Vuelos;
  TstringConfig Balizas;
  TstringConfig Rutas_Directorios;
  TstringConfig Perfiles;
  TstringConfig IconsPlay;
  TstringConfig Relieves;
  TstringConfig Temporal;
  TstringConfig Vuelos_moving_map;
  TstringConfig Fotos;
  TstringConfig Backup_Tracks;
  TstringConfig Marcas_Directorios;
  TstringConfig Race;
  TstringConfig Compes;
  TstringConfig Sky3D;
  TstringConfig Mapas_Import;
  TstringConfig Mapas_Directorios;
  TstringConfig IconosWaypoints_3D_2;
  TstringConfig Zonas;
  TstringConfig dir_maps_inst1;
  TstringConfig dir_maps_inst2;
  TstringConfig Path_TOP50_maps;
  TstringConfig dir_icons__movingmap_2;
  TstringConfig IconosBalizas_Tot_2;
  TstringConfig IconosBalizas_Combo_2;
  TstringConfig CouseTrackIcons;
  TstringConfig dir_downloads;
  TintConfig num_temp;
  TstringConfig Dir_Mapas_Marcos;
  TstringConfig CacheWebMaps;
  TintConfig MaxCacheWebMaps;
  TboolConfig use_cache_webmaps;
  TConfigDirMapas Dir_Mapas;
  // [TiempoReal]
  TintConfig Intervalo_Grabacion;
  TintConfig Pixels_Linea_Proa;
  TfloatConfig Radio_Anillo_Variable;
  TfloatConfig Radio_Anillo_Fijo;
  TstringConfig Nom_Track_MovingMap;
  TstringConfig Nom_Bitmap_MovingMap;
  TboolConfig GravarTrack_MovingMap;
  TboolConfig GiraMapa_MovingMap;
  TintConfig CambioMapa_MovingMap;
  TboolConfig Usar_Anillo_Variable;
  TintConfig ModoDesplaza_MovingMap;
  TintConfig Autozoom_MovingMap;
  TfloatConfig Espesor_m_Track_MovingMap;
  TboolConfig Voice_Message_GPS_Connect;
  TstringConfig Campos_Status_MovingMap2;
  TstringConfig Campos_Status_MovingMap2__Soar;
  TstringConfig Campos_Status_MovingMap2_Terra;
  TintConfig Visualiza_Puntos_track;
  TboolConfig View_Wind_Arrow;
  TstringConfig Campos_Lista_MultiMovingMap;
  TstringConfig Campos_Lista_MultiMovingMapHist__;
  TintConfig Campo_Ordenar_ListaMovingMap;
  TboolConfig Sentido_Ordenar_ListaMovingMap;
  TstringConfig Campos_MovingMap_Video;
  TintConfig Modo_Intervalo_Grabacion;
  TfloatConfig Intervalo_Grabacion_Dist;
  TboolConfig Avisar_Apend_Track;
  TintConfig Numero_Anillos_Variable;
  TboolConfig Mostrar_Radio_Giro;
  TboolConfig Mostrar_Vectores_Vel_Accel;
  TboolConfig Usar_Anillo_Fijo;
  TboolConfig Usar_Paralelas_Proa;
  TintConfig Espesor__Track_Movingmap;
  TintConfig ColorInicial__Movingmap;
  TfloatConfig Prop_Desplazar_Movingmap;
  TintConfig Tipo_Simulador_Movingmap;
  TfloatConfig Velocidad_Simulador;
  TstringConfig Nombre_Fitx_Alarma;
  TstringConfig Comanda_NMEA_MovingMap;
  TboolConfig Prohibir_Hibernar;
  TintConfig Num_Mensajes_NMEA_Error;
  TstringConfig Track_Default_Simulador;
  TboolConfig Usar_Linea_Proa;
  TboolConfig Usar_MultiColor_MovingMap;
  TboolConfig Elastic_Line;
  TboolConfig Always_Mobile_List;
  TfloatConfig Cursor_Size;
  TboolConfig Mark_Home_WPT;
  TintConfig OffRoadOnRoadMode;
  TstringConfig LastGPSPosition;
  TboolConfig Use_GPS_bearing;
  TintConfig Color_Lineas_Aux_MovingMap;
  TintConfig Color_Lineas_Aux_MovingMap_Invert;
  TintConfig Grosor_Lineas_Aux_MovingMap;
  TfloatConfig Total_Odometer;
  TboolConfig Use_Checksum_NMEA;
  TintConfig Modo_Pintar_Track_MovingMap;
  TfloatConfig Tiempo_Cola_Track_Movingmap;
  TintConfig Select_Pintar_Track_MovingMap;
  TDifTempsConfig Animacion_Retardada;
  TintConfig Tout_Reabrir_Puerto;
  // [Registro]
  TstringConfig Nom_Usuario;
  TintConfig TipoPrograma;  // the edition (0 flight, 1 outdoor, 4 marine); set at every start
  // [Zonas]
  TintConfig Tipo_Relleno_Zonas;
  TintConfig Color_Extremo_Zonas;
  TintConfig Color_Relleno_Zonas;
  // [Tracks]
  TfloatConfig Stopped_Points_Speed;  // m/s: slower points count as stopped
  TboolConfig DrawTrackArrows;
  TintConfig Altitude_Mode_Baro_GPS;  // 0: pressure altitude first, else GNSS
  TintConfig Default_Track_Format;  // 1 TRK, 2 IGC
  TintConfig Default_Naming_Track;  // downloaded tracks: 2 short IGC name, 3 long
  TstringConfig Default_IGC_Name;
  TfloatConfig Guilty_Triangle_Percent;
  TboolConfig Use_Flight_for_Track;
  TboolConfig ShowWindArrows;
  TboolConfig Ignore_Error_Points2;
  TboolConfig Draw_ThinLine_Between;
  TboolConfig Draw_Centrip_Force;
  TboolConfig Draw_LandAltitude_Graph;
  TfloatConfig Minimum_Altitude_Thermal;  // m: smaller climbs are no thermal
  TfloatConfig Minumum_Altitude_Acumulation;  // m: smaller runs do not add to the climb
  TintConfig Modo_Pintar_Puntos_Track;
  TstringConfig Default_Polar;
  // [Fotos]
  TboolConfig Pinta_thumbnail;
  TboolConfig Pinta_Nom_Fotos;
  TboolConfig Abre_Subdirectorios_Fotos;
  TintConfig Thumbnail;
  TboolConfig Visualizar_Fotos_tiempo;
  TintConfig Segundos_Visualizar_Foto;
  TboolConfig Pausar_Animacion_Fotos;
  // [Iconos]
  TstringConfig Nom_Icono_Volando;
  TstringConfig Nom_Icono_Volando_3D;
  TstringConfig Nom_Icono_Parado;
  TstringConfig Nom_Icono_Simulador_3D;
  TstringConfig Nom_Icono_Waypoint_3D;
  // [Compe]
  TboolConfig Only_Crypted_IDWaypoints;
  TintConfig alg_dist_compe;
  TstringConfig Fields_Clasification;
  TstringConfig Name_Race_Leading_Coeff2003;
  TboolConfig Paint_Permited_Comp_Area;
  TstringConfig Campos_Exportar_Compe;
  TboolConfig Compe_Leer_Alturas;
  TintConfig Comp_Max_Dist_Stopped;
  TintConfig Comp_Max_Time_Stopped;
  TstringConfig Str_Baliza_Dorsal;
  // [Logbook]
  TstringConfig Logbook_Movingmap_Name;
  TstringConfig Logbook_Name;
  TintConfig Logbook_Order_Field;
  TintConfig Logbook_Order_Direction;
  // "3D"
  TfloatConfig Altura_Placa_Base_3D;
  TfloatConfig Proporcion_Z;
  TintConfig Color_Degradado_Arriba3;
  TintConfig Color_Degradado_Abajo3;
  TintConfig Ocean_Color;
  TintConfig Surface_3D_Color;
  TstringConfig Dibujo_Fondo_3D;
  TintConfig Tipo_Fondo_3D;
  TintConfig Espesor_Track_3D;
  TintConfig Tamanyo_Textura_3D;
  TintConfig Modo_Pintar_Track_Suelo_3D;
  TintConfig Numero_Triangulos_DEM;
  TfloatConfig Extension_Montanyas_3D;
  TintConfig Modo_Render_3D;
  TfloatConfig Minimum_Altitide_MovingMap;
  TboolConfig Regenerate_all3D__Automaticly;
  TboolConfig See_3d_Thermals;
  TboolConfig See_3d_Distances;
  TboolConfig See_3d_Tracks;  // set to 1 at every start
  TfloatConfig Escala_Objetos3D;
  TboolConfig Autoload_3D_Map;
  TboolConfig Use_3D_Fog;
  TfloatConfig Density_3D_Fog;
  TintConfig Resolution_Full_Screen2;
  TintConfig Bits_Full_Screen2;
  TboolConfig Vario_Beep_in_3D;
  TstringConfig Campos__Status_3D;
  TboolConfig Usar_Texturas_Mipmap;
  TboolConfig Usar_Texturas_24;
  TintConfig Use_2004__3D_System;
  TfloatConfig Continuous_Vert_Turn_Incr;
  TfloatConfig Continuous_Horiz_Turn_Incr;
  TfloatConfig Incre_Desplazar_Continuo;
  TfloatConfig Muelle_Distancia_Max;
  TfloatConfig Muelle_Distancia_Min;
  TintConfig ModoSimulador3D;
  TboolConfig TransparentThermals;
  TboolConfig Space_3D_Enabled;
  TboolConfig Draw_Compass_3D;
  TboolConfig Draw_Graphs_3D;
  TboolConfig Draw_Landscape_Walls;
  TstringConfig Logo_3D_Name;
  TstringConfig Globe_3D_Map;
  // "3Dlights"
  TboolConfig Modo_Shade;
  TfloatConfig Angulo_Horiz_Solar_3D;
  TfloatConfig Angulo_Vert_Solar_3D;
  TboolConfig Usar_Sol_3D;
  TfloatConfig Angulo_Horiz_Luz_3D;
  TfloatConfig Angulo_Vert_Luz_3D;
  TfloatConfig Proporcion_Ambient_Luz3D;
  TfloatConfig Proporcion_Luz_Maxima3D;
  TboolConfig luces_activadas;
  // [Race]
  TstringConfig Race_System_Coords;
  TintConfig Race_Pais_Waypoints;
  TstringConfig Race_Region_Waypoints;
  TstringConfig Race_Default_File;
  TstringConfig Path_RACE_program;
  // [RadiosCompe]
  TintConfig Despegue;
  TintConfig BalizaInterior;
  TintConfig BalizaCircular;
  TintConfig BalizaExterior;
  TintConfig GolInterior;
  TintConfig GolExterior;
  // [FKeys]
  TintConfig F1;
  TintConfig F2;
  TintConfig F3;
  TintConfig F4;
  TintConfig F5;
  TintConfig F6;
  TintConfig F7;
  TintConfig F8;
  TintConfig F9;
  TintConfig F10;
  TintConfig F11;
  TintConfig F12;
  // [Database]
  TintConfig DataBase_Mode2;
  // [Internet]
  TstringConfig Proxy_Name;
  TintConfig Proxy_Port;
  TstringConfig Proxy_User;
  TstringConfig Proxy_Password;
  TboolConfig Ask_for_Broadcast_News;
  TboolConfig Save_Downloads_Permanent;
  TboolConfig Local_Emulation;
  TintConfig Connection;
  TintConfig Activate_Broadcast;
  // The download server's base address ("https://host"); its path
  // /download/plugins/ serves the plug-ins. Empty: nothing is fetched.
  TstringConfig Download_Server;
  // [Polilines]
  TboolConfig Magnet_EditPoliline;
  // [Units]
  TintConfig Unidad_Distancia;
  TintConfig Unidad_Anillo;
  TintConfig Unidad_Velocidad;
  TintConfig Unidad_Alturas;
  TintConfig Unidad_Vario;
  TintConfig Unidad_Temperatura;
  TintConfig Unidad_Aceleracion;
  TintConfig Unidad_Escala_Mapa;
  TintConfig Unidad_Area;
  TintConfig Unidad_Energia;
  // [_Default]
  TstringConfig Defecto_Nombre_Despegue;
  TstringConfig Defecto_Nombre_Piloto;
  TstringConfig Defecto_Glider_Type;
  TfloatConfig Masa_Objeto;
  TstringConfig Default_glider_id;
  TstringConfig Default_competition_id;
  TstringConfig Default_competition_class;
  TTempsConfig Default_Birth_Date;
  // [Rutas]
  TintConfig Algoritmo_Rutas;
  TfloatConfig Radio_Default_Balizas_Ruta;
  TstringConfig Simbolo_WP_Ruta;
  TintConfig Algorithm_Shortest_Route;
  TintConfig Params_Shortest_Route;
  // [Com]
  TConfigPuertos Puertos;
  TboolConfig Comm_Fast_Garmin;
  TintConfig Comm_Timeout_Chars2;
  TintConfig Comm_Timeout_Garmin;
  TintConfig Comm_NNEA_Timeout;
  TboolConfig Fix_Competino_Bug_114;
  TfloatConfig Comm_GPS_time_difference;
  TintConfig Comm_TimeWait_Galileo;
  TboolConfig Comm_Register_All;
  TboolConfig Shutdown_GPS_at_end;
  TintConfig Last_Autodetect_Protocol;
  TstringConfig Id_bluetooth;
  TstringConfig Id_bluetooth_uuid;
  TintConfig Id_bluetooth_class;
  TintConfig Id_bluetooth_port;
  // [Vistas]
  TboolConfig Ver_Vista_Lupa;
  TboolConfig Ver_Arbol;
  TboolConfig Map_Scale_Roler;
  TboolConfig Ver_Mapa_Miniatura;
  TintConfig Pos_X_Mapa_Miniatura;
  TintConfig Pos_Y_Mapa_Miniatura;
  TintConfig Pos_Y_Lupa;
  TintConfig Pos_X_Lupa;
  TboolConfig View_Old_Buttons;
  TboolConfig Vertical_Position;
  TboolConfig Centrar_Mapas;
  TboolConfig Centrar_Tracks;
  TboolConfig Centrar_Waypoints;
  TboolConfig View_Scrolls;
  TboolConfig Use_Cursor_Arrows;
  TboolConfig Continuous_Zoom;
  TboolConfig Can_Close_Web_Frame;
  // [Bitmaps]
  TintConfig Lib_PNG2;
  TintConfig Lib_JPG2;
  TintConfig Lib_TIF2;
  TboolConfig Cache_ECW;
  TintConfig Max_ECW_Cache;
  // [DEM]
  TboolConfig Pinter_Recuadros_DEM;
  TboolConfig Pintar_Grid_Todo__DEM;
  TfloatConfig Salto_Color_Todo_DEM;
  TboolConfig Sombreado_Todo_DEM;
  TfloatConfig Salto_Curvas_Nivel_DEM;
  TintConfig DEM_Max_Size_Filtering;
  TboolConfig Pintar_Curvas_Nivel_DEM;
  // [Marcas]
  TfloatConfig Proporcion_Nivel_Zoom;
  // [AutoOpen]
  TstringConfig Tracks_AutoOpen;
  TstringConfig Marcas_AutoOpen;
  TstringConfig Mapas_AutoOpen;
  TstringConfig AutoOpen_Web;
  TboolConfig Simple_File_Mode;
  // [Navigation]
  TintConfig Short_Distance_Algorithm;
  // [GPRS]
  TboolConfig GPRS_Sending_Enabled;  // memory only
  TstringConfig GPRS_Sending_Host;  // memory only
  TintConfig GPRS_Sending_Port;
  TintConfig GPRS_Sending_Timing;
  TstringConfig GPRS_Sending_Id;
  TstringConfig GPRS_Web_Host;  // memory only
  TintConfig GPRS_Sending_PointsPerPacket;
  TstringConfig GPRS_User_Name;
  TstringConfig GPRS_User_Password;
  TintConfig GPRS_Last_Time;
  TstringConfig GPRS_Sending_Nick;
  TstringConfig GPRS_Sending_Email;
  TboolConfig GPRS_Sending_Config_Ok;
  TintConfig GPRS_Kbyte_reconnect;
  TintConfig GPRS_Envia_por_web;
};

// The program's one configuration; null until TConfig::Crea runs at start-up.
extern TConfig* config;
