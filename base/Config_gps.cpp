#include "Config_gps.h"

#include <filesystem>
#include <string>
#include <system_error>

#include "Nom_fitx.h"
#include "Plat_dialogs.h"
#include "Plat_folders.h"
#include "Plat_ini.h"
#include "Version_programa.h"

TConfig* config = nullptr;

TLoteConfig::TLoteConfig(const char* fichero)
    : lote_(std::make_unique<plat::Ini_Batch>(fichero ? fichero : "")) {}

TLoteConfig::~TLoteConfig() = default;

void TLoteConfig::Termina_Lote() { lote_.reset(); }

TConfig::TConfig(const char* fichero)
    : TLoteConfig(fichero),
      TConfiguracion(fichero),
      Path_EXE(true, "General", "Path_EXE", this, ""),
      num_idioma(true, "General", "num_idioma", this, 1),
      Search_New_Version_(true, "General", "Search_New_Version_", this, false),
      Last_Search_New_Version(true, "General", "Last_Search_New_Version", this, TTemps::TTemps_Fecha(2000, 1, 1, 0, 0, 0)),
      Preview_in_FileOpen(true, "General", "Preview_in_FileOpen", this, true),
      Use_Context_Menus(true, "General", "Use_Context_Menus", this, true),
      Scan_Trks_Wpts_Rtes(true, "General", "Scan_Trks_Wpts_Rtes", this, true),
      Modo_Proto(true, "General", "Modo_Proto", this, 0),
      Recent_Datums(true, "Recent_Datums", this),
      Recent_Symbols(true, "Recent_Symbols", this),
      Recent_Url_Maps(true, "Recent_Url_Maps", this),
      Recent_Maps(true, "Recent_Maps", this),
      Recent_Tracks(true, "Recent_Tracks", this),
      Recent_Wpts(true, "Recent_Wpts", this),
      Recent_Rtes(true, "Recent_Rtes", this),
      Recent_Dems(true, "Recent_Dems", this),
      Favorites_Files(true, "Favorites_Files", this),
      Importing_Default_Type(true, "Files", "Importing_Default_Type", this, -1),
      Unifying_Default_Raster_Type(true, "Files", "Unifying_Default_Raster_Type", this, -1),
      Recent_Files(this),
      Fuente_Balizas(true, "Balizas", "Fuente", this),
      Color_Balizas(true, "Balizas", "Color", this, 0x0000FF),
      Color_Fondo(true, "Balizas", "Color_Fondo", this, 0xFFFFFF),
      Texto_Transp(true, "Balizas", "Texto_Transp", this, true),
      Simbolo(true, "Balizas", "Simbolo", this, "Waypoint"),
      TextPos(true, "Balizas", "TextPos", this, 0),
      PresentationMode(true, "Balizas", "PresentationMode", this, -1),
      Mode_Sending_Names(true, "Balizas", "Mode_Sending_Names", this, 0),
      Multiples_WaypointFiles(true, "Balizas", "Multiples_WaypointFiles", this, false),
      Circle_Color(true, "Balizas", "Circle_Color", this, 0xFF0000),
      Circle_Thinkness(true, "Balizas", "Circle_Thinkness", this, 1),
      Draw_Circle(true, "Balizas", "Draw_Circle", this, true),
      Default_Wpt_Name(true, "Balizas", "Default_Wpt_Name", this, "wpt"),
      Fuente_Graficas(true, "Graficas", "Fuente", this),
      Estilo(true, "Graficas", "Estilo", this, 0),
      Autosize(true, "Graficas", "Autosize", this, true),
      ParamX_Graficas(true, "Graficas", "ParamX_Graficas", this, -1),
      Background(true, "Graficas", "Background", this, 0xFFFFFF),
      Background2(true, "Graficas", "Background2", this, 0xC0C0C0),
      IgnorarDia(true, "Graficas", "IgnorarDia", this, 0),
      CamposExtra(true, "Graficas", "CamposExtra", this, false),
      Leyenda(true, "Graficas", "Leyenda", this, false),
      Gradient(true, "Graficas", "Gradient", this, true),
      ActivaBackImage(true, "Graficas", "ActivaBackImage", this, false),
      BackImage(true, "Graficas", "BackImage", this, ""),
      Colorear(true, "Campos", "Colorear", this, -1),
      BarraStatus(true, "Campos", "BarraStatus", this, "0,1,2,6,23,3,"),
      Lista_Puntos(true, "Campos", "Lista_Puntos", this, "15,1,2,24,6,3,"),
      _Roadbook(true, "Campos", "_Roadbook", this, "15,1,2,24,6,3,"),
      GraficaLeyenda(true, "Campos", "GraficaLeyenda", this, "112,124,119,121"),
      LibroVuelo(true, "Campos", "LibroVuelo", this, ""),
      ColorearOld(true, "Campos", "ColorearOld", this, 6),
      Campo_Calendar_Libro(true, "Campos", "Campo_Calendar_Libro", this, 112),
      ModoAutomatico(true, "Campos", "ModoAutomatico", this, 0),
      Graficas(true, "Campos", "Graficas", this, "6,"),
      Campos_Hint_Track(true, "Campos", "Campos_Hint_Track", this, "34,35,6,15,"),
      Campos_Lista_Tracks(true, "Campos", "Campos_Lista_Tracks", this, "149,133,101,102,108,109,110,"),
      Campos_Lista_Tramos(true, "Campos", "Campos_Lista_Tramos", this, ""),
      Campos_Lista_Waypoints(true, "Campos", "Campos_Lista_Waypoints", this, ""),
      Pintar_RecuadrosMapas(true, "Mapa", "Pintar_RecuadrosMapas", this, true),
      Num_Max_Mapas(true, "Mapa", "Num_Max_Mapas", this, 2),
      Escala_Rejilla_UTM(true, "Mapa", "Escala_Rejilla_UTM", this, 0.0),
      Escala_Rejilla_Grados(true, "Mapa", "Escala_Rejilla_Grados", this, 0.0),
      Pinta_Labels_Rejilla_Grad(true, "Mapa", "Pinta_Labels_Rejilla_Grad", this, false),
      Pinta_Labels_Rejilla_Proy(true, "Mapa", "Pinta_Labels_Rejilla_Proy", this, false),
      Pinta_Rejilla_UTM(true, "Mapa", "Pinta_Rejilla_UTM", this, false),
      Pinta_Rejilla_Grados(true, "Mapa", "Pinta_Rejilla_Grados", this, false),
      Grid_with_Primary_Map_Datum(true, "Mapa", "Grid_with_Primary_Map_Datum", this, false),
      Intersection_Tolerance_Dist(true, "Mapa", "Intersection_Tolerance_Dist", this, 0.5),
      Pintar_Calibracion(true, "Mapa", "Pintar_Calibracion", this, false),
      PintarBrujula(true, "Mapa", "PintarBrujula", this, 0),
      Pintar_mapas_halftone(true, "Mapa", "Pintar_mapas_halftone", this, false),
      Paint_with_Bands_9x(true, "Mapa", "Paint_with_Bands_9x", this, 2),
      Draw_Net_Info(true, "Mapa", "Draw_Net_Info", this, false),
      ECW_Compresion(true, "Mapa", "ECW_Compresion", this, 30.0),
      DGN_Seed_File(true, "Mapa", "DGN_Seed_File", this, "seed2d.dgn"),
      Paint_Info_Debug(true, "Mapa", "Paint_Info_Debug", this, false),
      Brightness_Night_Map(true, "Mapa", "Brightness_Night_Map", this, -50.0),
      Dems_as_Maps(true, "Mapa", "Dems_as_Maps", this, true),
      Pintar_en_BitmapBase(true, "Mapa", "Pintar_en_BitmapBase", this, true),
      use_gapi_draw(true, "Mapa", "use_gapi_draw", this, true),
      Index_Map(true, "Mapa", "Index_Map", this, ""),
      Num_Total_Maps(true, "Mapa", "Num_Total_Maps", this, 1),
      Maximum_MegaRAM_for_Maps(true, "Mapa", "Maximum_MegaRAM_for_Maps", this, 0),
      Maximum_MegaRAM_Cache_Maps(true, "Mapa", "Maximum_MegaRAM_Cache_Maps", this, 80),
      Num_Map_Download(true, "Mapa", "Num_Map_Download", this, 1),
      Resolucion_Pant_mmPIX(true, "Mapa", "Resolucion_Pant_mmPIX", this, 0.48),
      Scan_forMaps_Interval(true, "Mapa", "Scan_forMaps_Interval", this, TDifTemps(86400.0)),
      LastTime_Scan_forMaps(true, "Mapa", "LastTime_Scan_forMaps", this, TTemps::TTemps_Fecha(2000, 1, 1, 0, 0, 0)),
      Scan_forMaps_NextTime(true, "Mapa", "Scan_forMaps_NextTime", this, false),
      Rutas_Colores(true, "Colores", "Rutas", this, 0xFF0000),
      Color_Marco_Mapas(true, "Colores", "Color_Marco_Mapas", this, 0x505050),
      Color_Fondo_Mapa(true, "Colores", "Color_Fondo_Mapa", this, 0xFFFFFF),
      Sector_FAI_Grande(true, "Colores", "Sector_FAI_Grande", this, 0x00FF00),
      Sector_FAI_Oficial(true, "Colores", "Sector_FAI_Oficial", this, 0xFF0000),
      Color_Malla_UTM(true, "Colores", "Color_Malla_UTM", this, 0x808080),
      Color_Malla_Grados(true, "Colores", "Color_Malla_Grados", this, 0x969696),
      Color_Malla_Minutos(true, "Colores", "Color_Malla_Minutos", this, 0x467896),
      Color_Linea_Nivel(true, "Colores", "Color_Linea_Nivel", this, 0x004080),
      Color_Track_Suelo(true, "Colores", "Color_Track_Suelo", this, 0x777777),
      Basic_Colors(true, "Colores", "Basic_Colors", this, "000000,FFFFFF,FF0000,00FF00,0000FF,FFFF00,FF00FF,00FFFF,770000,007700,000077,777700,770077,007777"),
      Ver_Hints_Mapa(true, "Windows", "Ver_Hints_Mapa", this, true),
      Mostrar_Aviso_Comm(true, "Windows", "Mostrar_Aviso_Comm", this, true),
      Mostrar_Aviso_Cerrar(true, "Windows", "Mostrar_Aviso_Cerrar", this, true),
      Mostras_Aviso_Giros3D_2(true, "Windows", "Mostras_Aviso_Giros3D_2", this, true),
      Mostras_Aviso_Simulador_3D(true, "Windows", "Mostras_Aviso_Simulador_3D", this, true),
      Mostrar_Aviso_FullScreen(true, "Windows", "Mostrar_Aviso_FullScreen", this, true),
      Mostrar_Aviso_Importar_Mapas(true, "Windows", "Mostrar_Aviso_Importar_Mapas", this, true),
      Mostrar_Aviso_Rutas_Cntr(true, "Windows", "Mostrar_Aviso_Rutas_Cntr", this, true),
      Mostrar_Aviso_Tracks_Cntr(true, "Windows", "Mostrar_Aviso_Tracks_Cntr", this, true),
      Preguntar_Idiomas_Inicio(true, "Windows", "Preguntar_Idiomas_Inicio", this, true),
      Verify_Keys_Config(true, "Windows", "Verify_Keys_Config", this, true),
      Animated_Zooms(true, "Windows", "Animated_Zooms", this, true),
      Preview_Open(true, "Windows", "Preview_Open", this, true),
      Print_Using_Raster(true, "Windows", "Print_Using_Raster", this, false),
      Search_Objects(true, "Windows", "Search_Objects", this, 16777215),
      Form_Font(true, "Windows", "Form_Font", this),
      Ejecutar_Maximizada(true, "Windows", "Ejecutar_Maximizada", this, false),
      Ejecutar_PantallaCompleta(true, "Windows", "Ejecutar_PantallaCompleta", this, false),
      Cargar_Ultimos_Objetos(true, "Windows", "Cargar_Ultimos_Objetos", this, false),
      Cargar_Mapa_Unico(true, "Windows", "Cargar_Mapa_Unico", this, false),
      Last_Open_Format(true, "Windows", "Last_Open_Format", this, 2),
      Vision_Nocturna(true, "Windows", "Vision_Nocturna", this, false),
      Vision_Nocturna_Auto(true, "Windows", "Vision_Nocturna_Auto", this, false),
      Capturadora_Video(true, "Video", "Capturadora_Video", this, 0),
      Capturadora_Audio(true, "Video", "Capturadora_Audio", this, 0),
      Canal_capturadora_Audio(true, "Video", "Canal_capturadora_Audio", this, -1),
      Modo_compresion(true, "Video", "Modo_compresion", this, "onthefly"),
      Tipo_compresion(true, "Video", "Tipo_compresion", this, "AudioVideo"),
      Calidad_video(true, "Video", "Calidad_video", this, 1.0),
      Codec_video(true, "Video", "Codec_video", this, 0),
      Codec_audio(true, "Video", "Codec_audio", this, 0),
      Frame_rate(true, "Video", "Frame_rate", this, 15),
      reproductor_defecto(true, "Video", "reproductor_defecto", this, false),
      Velocidad(true, "Play", "Velocidad", this, 10.0),
      Animation_Time_Mode(true, "Play", "Animation_Time_Mode", this, 0),
      Girar_Icons_Animacion(true, "Play", "Girar_Icons_Animacion", this, false),
      Modo_Animacion(true, "Play", "Modo_Animacion", this, 0),
      Enviar_Pos_Animacion(false, "Play", "Enviar_Pos_Animacion", this, 0),
      Enviar_Pos_AnimacionPDA(false, "Play", "Enviar_Pos_AnimacionPDA", this, 0),
      Restart_when_Finish(true, "Play", "Restart_when_Finish", this, false),
      Draw_Pilot_Name(true, "Play", "Draw_Pilot_Name", this, true),
      Datum_Import(true, "Coordenadas", "Datum_Import", this, 0),
      Datum(true, "Coordenadas", "Datum", this, 0),
      Sistema(true, "Coordenadas", "Sistema", this, 1),
      Sistema_Guardar(true, "Coordenadas", "Sistema_Guardar", this, 1),
      Modo_Grados_Min_Seg(true, "Coordenadas", "Modo_Grados_Min_Seg", this, 1),
      Precision_Display(true, "Coordenadas", "Precision_Display", this, 0),
      Proyection_Blue_Nums(true, "Coordenadas", "Proyection_Blue_Nums", this, 3),
      Default_Projection(true, "Coordenadas", "Default_Projection", this, "19,Automatic,0"),
      Vuelos(true, "Directorios", "Vuelos", this, "."),
      Balizas(true, "Directorios", "Balizas", this, "."),
      Rutas_Directorios(true, "Directorios", "Rutas", this, "."),
      Perfiles(true, "Directorios", "Perfiles", this, ""),
      IconsPlay(true, "Directorios", "IconsPlay", this, "."),
      Relieves(true, "Directorios", "Relieves", this, "."),
      Temporal(true, "Directorios", "Temporal", this, "."),
      Vuelos_moving_map(true, "Directorios", "Vuelos_moving_map", this, "."),
      Fotos(true, "Directorios", "Fotos", this, "."),
      Backup_Tracks(true, "Directorios", "Backup_Tracks", this, "."),
      Marcas_Directorios(true, "Directorios", "Marcas", this, "."),
      Race(true, "Directorios", "Race", this, ""),
      Compes(true, "Directorios", "Compes", this, "."),
      Sky3D(true, "Directorios", "Sky3D", this, "."),
      Mapas_Import(true, "Directorios", "Mapas_Import", this, "."),
      Mapas_Directorios(true, "Directorios", "Mapas", this, "."),
      IconosWaypoints_3D_2(true, "Directorios", "IconosWaypoints_3D_2", this, "."),
      Zonas(true, "Directorios", "Zonas", this, "."),
      dir_maps_inst1(true, "Directorios", "dir_maps_inst1", this, ""),
      dir_maps_inst2(true, "Directorios", "dir_maps_inst2", this, ""),
      Path_TOP50_maps(true, "Directorios", "Path_TOP50_maps", this, ""),
      dir_icons__movingmap_2(true, "Directorios", "dir_icons__movingmap_2", this, "."),
      IconosBalizas_Tot_2(true, "Directorios", "IconosBalizas_Tot_2", this, "."),
      IconosBalizas_Combo_2(true, "Directorios", "IconosBalizas_Combo_2", this, "."),
      CouseTrackIcons(true, "Directorios", "CouseTrackIcons", this, "."),
      dir_downloads(true, "Directorios", "dir_downloads", this, "."),
      num_temp(true, "Directorios", "num_temp", this, 1),
      Dir_Mapas_Marcos(true, "Directorios", "Dir_Mapas_Marcos", this, ""),
      CacheWebMaps(true, "Directorios", "CacheWebMaps", this, "."),
      MaxCacheWebMaps(true, "Directorios", "MaxCacheWebMaps", this, 100),
      use_cache_webmaps(true, "Directorios", "use_cache_webmaps", this, false),
      Dir_Mapas(this),
      Intervalo_Grabacion(true, "TiempoReal", "Intervalo_Grabacion", this, 2),
      Pixels_Linea_Proa(true, "TiempoReal", "Pixels_Linea_Proa", this, 2000),
      Radio_Anillo_Variable(true, "TiempoReal", "Radio_Anillo_Variable", this, 5000.0),
      Radio_Anillo_Fijo(true, "TiempoReal", "Radio_Anillo_Fijo", this, 0.0),
      Nom_Track_MovingMap(true, "TiempoReal", "Nom_Track_MovingMap", this, "movingmap.trk"),
      Nom_Bitmap_MovingMap(true, "TiempoReal", "Nom_Bitmap_MovingMap", this, "A1_red.bmp"),
      GravarTrack_MovingMap(true, "TiempoReal", "GravarTrack_MovingMap", this, true),
      GiraMapa_MovingMap(true, "TiempoReal", "GiraMapa_MovingMap", this, false),
      CambioMapa_MovingMap(true, "TiempoReal", "CambioMapa_MovingMap", this, 1),
      Usar_Anillo_Variable(true, "TiempoReal", "Usar_Anillo_Variable", this, false),
      ModoDesplaza_MovingMap(true, "TiempoReal", "ModoDesplaza_MovingMap", this, 3),
      Autozoom_MovingMap(true, "TiempoReal", "Autozoom_MovingMap", this, 0),
      Espesor_m_Track_MovingMap(true, "TiempoReal", "Espesor_m_Track_MovingMap", this, 2.0),
      Voice_Message_GPS_Connect(true, "TiempoReal", "Voice_Message_GPS_Connect", this, true),
      Campos_Status_MovingMap2(true, "TiempoReal", "Campos_Status_MovingMap2", this, "21,41,62,22,19,"),
      Campos_Status_MovingMap2__Soar(true, "TiempoReal", "Campos_Status_MovingMap2__Soar", this, "21,306,58,62,41,37,63,"),
      Campos_Status_MovingMap2_Terra(true, "TiempoReal", "Campos_Status_MovingMap2_Terra", this, "21,41,22,19,64,65,"),
      Visualiza_Puntos_track(true, "TiempoReal", "Visualiza_Puntos_track", this, 100),
      View_Wind_Arrow(true, "TiempoReal", "View_Wind_Arrow", this, false),
      Campos_Lista_MultiMovingMap(true, "TiempoReal", "Campos_Lista_MultiMovingMap", this, "605,906,903,904,607,21,62,41"),
      Campos_Lista_MultiMovingMapHist__(true, "TiempoReal", "Campos_Lista_MultiMovingMapHist__", this, "605,903,904,905"),
      Campo_Ordenar_ListaMovingMap(true, "TiempoReal", "Campo_Ordenar_ListaMovingMap", this, -1),
      Sentido_Ordenar_ListaMovingMap(true, "TiempoReal", "Sentido_Ordenar_ListaMovingMap", this, true),
      Campos_MovingMap_Video(true, "TiempoReal", "Campos_MovingMap_Video", this, ""),
      Modo_Intervalo_Grabacion(true, "TiempoReal", "Modo_Intervalo_Grabacion", this, 0),
      Intervalo_Grabacion_Dist(true, "TiempoReal", "Intervalo_Grabacion_Dist", this, 100.0),
      Avisar_Apend_Track(true, "TiempoReal", "Avisar_Apend_Track", this, true),
      Numero_Anillos_Variable(true, "TiempoReal", "Numero_Anillos_Variable", this, 1),
      Mostrar_Radio_Giro(true, "TiempoReal", "Mostrar_Radio_Giro", this, false),
      Mostrar_Vectores_Vel_Accel(true, "TiempoReal", "Mostrar_Vectores_Vel_Accel", this, false),
      Usar_Anillo_Fijo(true, "TiempoReal", "Usar_Anillo_Fijo", this, true),
      Usar_Paralelas_Proa(true, "TiempoReal", "Usar_Paralelas_Proa", this, true),
      Espesor__Track_Movingmap(true, "TiempoReal", "Espesor__Track_Movingmap", this, 3),
      ColorInicial__Movingmap(true, "TiempoReal", "ColorInicial__Movingmap", this, 0x0000FF),
      Prop_Desplazar_Movingmap(true, "TiempoReal", "Prop_Desplazar_Movingmap", this, 0.15),
      Tipo_Simulador_Movingmap(true, "TiempoReal", "Tipo_Simulador_Movingmap", this, 1),
      Velocidad_Simulador(true, "TiempoReal", "Velocidad_Simulador", this, 10.0),
      Nombre_Fitx_Alarma(true, "TiempoReal", "Nombre_Fitx_Alarma", this, ""),
      Comanda_NMEA_MovingMap(true, "TiempoReal", "Comanda_NMEA_MovingMap", this, ""),
      Prohibir_Hibernar(true, "TiempoReal", "Prohibir_Hibernar", this, false),
      Num_Mensajes_NMEA_Error(true, "TiempoReal", "Num_Mensajes_NMEA_Error", this, 50),
      Track_Default_Simulador(true, "TiempoReal", "Track_Default_Simulador", this, ""),
      Usar_Linea_Proa(true, "TiempoReal", "Usar_Linea_Proa", this, true),
      Usar_MultiColor_MovingMap(true, "TiempoReal", "Usar_MultiColor_MovingMap", this, true),
      Elastic_Line(true, "TiempoReal", "Elastic_Line", this, false),
      Always_Mobile_List(true, "TiempoReal", "Always_Mobile_List", this, false),
      Cursor_Size(true, "TiempoReal", "Cursor_Size", this, 1.0),
      Mark_Home_WPT(true, "TiempoReal", "Mark_Home_WPT", this, false),
      OffRoadOnRoadMode(true, "TiempoReal", "OffRoadOnRoadMode", this, 0),
      LastGPSPosition(true, "TiempoReal", "LastGPSPosition", this, ""),
      Use_GPS_bearing(true, "TiempoReal", "Use_GPS_bearing", this, true),
      Color_Lineas_Aux_MovingMap(true, "TiempoReal", "Color_Lineas_Aux_MovingMap", this, 0x000000),
      Color_Lineas_Aux_MovingMap_Invert(true, "TiempoReal", "Color_Lineas_Aux_MovingMap_Invert", this, 0x000000),
      Grosor_Lineas_Aux_MovingMap(true, "TiempoReal", "Grosor_Lineas_Aux_MovingMap", this, 1),
      Total_Odometer(true, "TiempoReal", "Total_Odometer", this, 0.0),
      Use_Checksum_NMEA(true, "TiempoReal", "Use_Checksum_NMEA", this, true),
      Modo_Pintar_Track_MovingMap(true, "TiempoReal", "Modo_Pintar_Track_MovingMap", this, 0),
      Tiempo_Cola_Track_Movingmap(true, "TiempoReal", "Tiempo_Cola_Track_Movingmap", this, 7200.0),
      Select_Pintar_Track_MovingMap(true, "TiempoReal", "Select_Pintar_Track_MovingMap", this, 0),
      Animacion_Retardada(true, "TiempoReal", "Animacion_Retardada", this, TDifTemps(0.0)),
      Tout_Reabrir_Puerto(true, "TiempoReal", "Tout_Reabrir_Puerto", this, 5000),
      Nom_Usuario(true, "Registro", "Nom_Usuario", this, ""),
      TipoPrograma(true, "Registro", "TipoPrograma", this, 0),
      Tipo_Relleno_Zonas(true, "Zonas", "Tipo_Relleno", this, 0),
      Color_Extremo_Zonas(true, "Zonas", "Color_Extremo", this, 0xC8640A),
      Color_Relleno_Zonas(true, "Zonas", "Color_Relleno", this, 0x64C8FF),
      Stopped_Points_Speed(true, "Tracks", "Stopped_Points_Speed", this, 1.0),
      DrawTrackArrows(true, "Tracks", "DrawTrackArrows", this, false),
      Altitude_Mode_Baro_GPS(true, "Tracks", "Altitude_Mode_Baro_GPS", this, 0),
      Default_Track_Format(true, "Tracks", "Default_Track_Format", this, 2),
      Default_Naming_Track(true, "Tracks", "Default_Naming_Track", this, 3),
      Default_IGC_Name(true, "Tracks", "Default_IGC_Name", this, "xYYY"),
      Guilty_Triangle_Percent(true, "Tracks", "Guilty_Triangle_Percent", this, 20.0),
      Use_Flight_for_Track(true, "Tracks", "Use_Flight_for_Track", this, true),
      ShowWindArrows(true, "Tracks", "ShowWindArrows", this, false),
      Ignore_Error_Points2(true, "Tracks", "Ignore_Error_Points2", this, true),
      Draw_ThinLine_Between(true, "Tracks", "Draw_ThinLine_Between", this, false),
      Draw_Centrip_Force(true, "Tracks", "Draw_Centrip_Force", this, false),
      Draw_LandAltitude_Graph(true, "Tracks", "Draw_LandAltitude_Graph", this, true),
      Minimum_Altitude_Thermal(true, "Tracks", "Minimum_Altitude_Thermal", this, 100.0),
      Minumum_Altitude_Acumulation(true, "Tracks", "Minumum_Altitude_Acumulation", this, 5.0),
      Modo_Pintar_Puntos_Track(true, "Tracks", "Modo_Pintar_Puntos_Track", this, 0),
      Default_Polar(true, "Tracks", "Default_Polar", this, "sport2_paraglider.POL"),
      Pinta_thumbnail(true, "Fotos", "Pinta_thumbnail", this, true),
      Pinta_Nom_Fotos(true, "Fotos", "Pinta_Nom_Fotos", this, false),
      Abre_Subdirectorios_Fotos(true, "Fotos", "Abre_Subdirectorios_Fotos", this, false),
      Thumbnail(true, "Fotos", "Thumbnail", this, 0),
      Visualizar_Fotos_tiempo(true, "Fotos", "Visualizar_Fotos_tiempo", this, false),
      Segundos_Visualizar_Foto(true, "Fotos", "Segundos_Visualizar_Foto", this, 5),
      Pausar_Animacion_Fotos(true, "Fotos", "Pausar_Animacion_Fotos", this, false),
      Nom_Icono_Volando(true, "Iconos", "Nom_Icono_Volando", this, ""),
      Nom_Icono_Volando_3D(true, "Iconos", "Nom_Icono_Volando_3D", this, "parapente.3di"),
      Nom_Icono_Parado(true, "Iconos", "Nom_Icono_Parado", this, ""),
      Nom_Icono_Simulador_3D(true, "Iconos", "Nom_Icono_Simulador_3D", this, "helicoptero.3di"),
      Nom_Icono_Waypoint_3D(true, "Iconos", "Nom_Icono_Waypoint_3D", this, "waypoint.3di"),
      Only_Crypted_IDWaypoints(true, "Compe", "Only_Crypted_IDWaypoints", this, true),
      alg_dist_compe(true, "Compe", "alg_dist_compe", this, 0),
      Fields_Clasification(true, "Compe", "Fields_Clasification", this, ""),
      Name_Race_Leading_Coeff2003(true, "Compe", "Name_Race_Leading_Coeff2003", this, "resLeadingCoeff"),
      Paint_Permited_Comp_Area(true, "Compe", "Paint_Permited_Comp_Area", this, false),
      Campos_Exportar_Compe(true, "Compe", "Campos_Exportar_Compe", this, "502,503,501,404,414,415,"),
      Compe_Leer_Alturas(true, "Compe", "Compe_Leer_Alturas", this, true),
      Comp_Max_Dist_Stopped(true, "Compe", "Comp_Max_Dist_Stopped", this, 10000),
      Comp_Max_Time_Stopped(true, "Compe", "Comp_Max_Time_Stopped", this, 1800),
      Str_Baliza_Dorsal(true, "Compe", "Str_Baliza_Dorsal", this, "-"),
      Logbook_Movingmap_Name(true, "Logbook", "Logbook_Movingmap_Name", this, "LogbookFleet.mdb"),
      Logbook_Name(true, "Logbook", "Logbook_Name", this, ""),
      Logbook_Order_Field(true, "Logbook", "Logbook_Order_Field", this, 110),
      Logbook_Order_Direction(true, "Logbook", "Logbook_Order_Direction", this, 1),
      Altura_Placa_Base_3D(true, "3D", "Altura_Placa_Base_3D", this, -20.0),
      Proporcion_Z(true, "3D", "Proporcion_Z", this, 1.0),
      Color_Degradado_Arriba3(true, "3D", "Color_Degradado_Arriba3", this, 0x963232),
      Color_Degradado_Abajo3(true, "3D", "Color_Degradado_Abajo3", this, 0xFFC8A0),
      Ocean_Color(true, "3D", "Ocean_Color", this, 0x00B4B4),
      Surface_3D_Color(true, "3D", "Surface_3D_Color", this, 0x00B4B4),
      Dibujo_Fondo_3D(true, "3D", "Dibujo_Fondo_3D", this, ""),
      Tipo_Fondo_3D(true, "3D", "Tipo_Fondo_3D", this, 0),
      Espesor_Track_3D(true, "3D", "Espesor_Track_3D", this, 2),
      Tamanyo_Textura_3D(true, "3D", "Tamanyo_Textura_3D", this, 1024),
      Modo_Pintar_Track_Suelo_3D(true, "3D", "Modo_Pintar_Track_Suelo_3D", this, 0),
      Numero_Triangulos_DEM(true, "3D", "Numero_Triangulos_DEM", this, 1000),
      Extension_Montanyas_3D(true, "3D", "Extension_Montanyas_3D", this, 100000.0),
      Modo_Render_3D(true, "3D", "Modo_Render_3D", this, 0),
      Minimum_Altitide_MovingMap(true, "3D", "Minimum_Altitide_MovingMap", this, 5.0),
      Regenerate_all3D__Automaticly(true, "3D", "Regenerate_all3D__Automaticly", this, true),
      See_3d_Thermals(true, "3D", "See_3d_Thermals", this, false),
      See_3d_Distances(true, "3D", "See_3d_Distances", this, false),
      See_3d_Tracks(true, "3D", "See_3d_Tracks", this, true),
      Escala_Objetos3D(true, "3D", "Escala_Objetos3D", this, 2.0),
      Autoload_3D_Map(true, "3D", "Autoload_3D_Map", this, true),
      Use_3D_Fog(true, "3D", "Use_3D_Fog", this, false),
      Density_3D_Fog(true, "3D", "Density_3D_Fog", this, 0.5),
      Resolution_Full_Screen2(true, "3D", "Resolution_Full_Screen2", this, 0),
      Bits_Full_Screen2(true, "3D", "Bits_Full_Screen2", this, 1),
      Vario_Beep_in_3D(true, "3D", "Vario_Beep_in_3D", this, false),
      Campos__Status_3D(true, "3D", "Campos__Status_3D", this, "1705,1703,1704,10,3,6,"),
      Usar_Texturas_Mipmap(true, "3D", "Usar_Texturas_Mipmap", this, true),
      Usar_Texturas_24(true, "3D", "Usar_Texturas_24", this, false),
      Use_2004__3D_System(true, "3D", "Use_2004__3D_System", this, 2),
      Continuous_Vert_Turn_Incr(true, "3D", "Continuous_Vert_Turn_Incr", this, 0.002),
      Continuous_Horiz_Turn_Incr(true, "3D", "Continuous_Horiz_Turn_Incr", this, 0.004),
      Incre_Desplazar_Continuo(true, "3D", "Incre_Desplazar_Continuo", this, 1.0),
      Muelle_Distancia_Max(true, "3D", "Muelle_Distancia_Max", this, 5000.0),
      Muelle_Distancia_Min(true, "3D", "Muelle_Distancia_Min", this, 50.0),
      ModoSimulador3D(true, "3D", "ModoSimulador3D", this, 1),
      TransparentThermals(true, "3D", "TransparentThermals", this, false),
      Space_3D_Enabled(true, "3D", "Space_3D_Enabled", this, false),
      Draw_Compass_3D(true, "3D", "Draw_Compass_3D", this, true),
      Draw_Graphs_3D(true, "3D", "Draw_Graphs_3D", this, false),
      Draw_Landscape_Walls(true, "3D", "Draw_Landscape_Walls", this, false),
      Logo_3D_Name(true, "3D", "Logo_3D_Name", this, ""),
      Globe_3D_Map(true, "3D", "Globe_3D_Map", this, ""),
      Modo_Shade(true, "3Dlights", "Modo_Shade", this, true),
      Angulo_Horiz_Solar_3D(true, "3Dlights", "Angulo_Horiz_Solar_3D", this, 0.0),
      Angulo_Vert_Solar_3D(true, "3Dlights", "Angulo_Vert_Solar_3D", this, 45.0),
      Usar_Sol_3D(true, "3Dlights", "Usar_Sol_3D", this, true),
      Angulo_Horiz_Luz_3D(true, "3Dlights", "Angulo_Horiz_Luz_3D", this, 0.0),
      Angulo_Vert_Luz_3D(true, "3Dlights", "Angulo_Vert_Luz_3D", this, 0.0),
      Proporcion_Ambient_Luz3D(true, "3Dlights", "Proporcion_Ambient_Luz3D", this, 0.2),
      Proporcion_Luz_Maxima3D(true, "3Dlights", "Proporcion_Luz_Maxima3D", this, 1.2),
      luces_activadas(true, "3Dlights", "luces_activadas", this, true),
      Race_System_Coords(true, "Race", "Race_System_Coords", this, "UTM"),
      Race_Pais_Waypoints(true, "Race", "Race_Pais_Waypoints", this, 0),
      Race_Region_Waypoints(true, "Race", "Race_Region_Waypoints", this, "Kandahar"),
      Race_Default_File(true, "Race", "Race_Default_File", this, ""),
      Path_RACE_program(true, "Race", "Path_RACE_program", this, ""),
      Despegue(true, "RadiosCompe", "Despegue", this, 300),
      BalizaInterior(true, "RadiosCompe", "BalizaInterior", this, 20),
      BalizaCircular(true, "RadiosCompe", "BalizaCircular", this, 200),
      BalizaExterior(true, "RadiosCompe", "BalizaExterior", this, 1000),
      GolInterior(true, "RadiosCompe", "GolInterior", this, 0),
      GolExterior(true, "RadiosCompe", "GolExterior", this, 300),
      F1(true, "FKeys", "F1", this, -1),
      F2(true, "FKeys", "F2", this, -1),
      F3(true, "FKeys", "F3", this, 201),
      F4(true, "FKeys", "F4", this, 202),
      F5(true, "FKeys", "F5", this, 203),
      F6(true, "FKeys", "F6", this, 204),
      F7(true, "FKeys", "F7", this, 101),
      F8(true, "FKeys", "F8", this, 102),
      F9(true, "FKeys", "F9", this, 205),
      F10(true, "FKeys", "F10", this, 206),
      F11(true, "FKeys", "F11", this, 207),
      F12(true, "FKeys", "F12", this, 208),
      DataBase_Mode2(true, "Database", "DataBase_Mode2", this, -1),
      Proxy_Name(true, "Internet", "Proxy_Name", this, ""),
      Proxy_Port(true, "Internet", "Proxy_Port", this, 0),
      Proxy_User(true, "Internet", "Proxy_User", this, ""),
      Proxy_Password(true, "Internet", "Proxy_Password", this, ""),
      Ask_for_Broadcast_News(true, "Internet", "Ask_for_Broadcast_News", this, false),
      Save_Downloads_Permanent(true, "Internet", "Save_Downloads_Permanent", this, false),
      Local_Emulation(true, "Internet", "Local_Emulation", this, false),
      Connection(true, "Internet", "Connection", this, 0),
      Activate_Broadcast(true, "Internet", "Activate Broadcast", this, 0),
      Download_Server(true, "Internet", "Download_Server", this, ""),
      Magnet_EditPoliline(true, "Polilines", "Magnet_EditPoliline", this, true),
      Unidad_Distancia(true, "Units", "Unidad_Distancia", this, -1),
      Unidad_Anillo(true, "Units", "Unidad_Anillo", this, -1),
      Unidad_Velocidad(true, "Units", "Unidad_Velocidad", this, -1),
      Unidad_Alturas(true, "Units", "Unidad_Alturas", this, -1),
      Unidad_Vario(true, "Units", "Unidad_Vario", this, -1),
      Unidad_Temperatura(true, "Units", "Unidad_Temperatura", this, -1),
      Unidad_Aceleracion(true, "Units", "Unidad_Aceleracion", this, -1),
      Unidad_Escala_Mapa(true, "Units", "Unidad_Escala_Mapa", this, -1),
      Unidad_Area(true, "Units", "Unidad_Area", this, -1),
      Unidad_Energia(true, "Units", "Unidad_Energia", this, -1),
      Defecto_Nombre_Despegue(true, "_Default", "Defecto_Nombre_Despegue", this, ""),
      Defecto_Nombre_Piloto(true, "_Default", "Defecto_Nombre_Piloto", this, ""),
      Defecto_Glider_Type(true, "_Default", "Defecto_Glider_Type", this, ""),
      Masa_Objeto(true, "_Default", "Masa_Objeto", this, 80.0),
      Default_glider_id(true, "_Default", "Default_glider_id", this, ""),
      Default_competition_id(true, "_Default", "Default_competition_id", this, ""),
      Default_competition_class(true, "_Default", "Default_competition_class", this, ""),
      Default_Birth_Date(true, "_Default", "Default_Birth_Date", this, TTemps::TTemps_Fecha(1971, 11, 23, 0, 0, 0)),
      Algoritmo_Rutas(true, "Rutas", "Algoritmo_Rutas", this, 1),
      Radio_Default_Balizas_Ruta(true, "Rutas", "Radio_Default_Balizas_Ruta", this, 400.0),
      Simbolo_WP_Ruta(true, "Rutas", "Simbolo_WP_Ruta", this, "Waypoint"),
      Algorithm_Shortest_Route(true, "Rutas", "Algorithm_Shortest_Route", this, 1),
      Params_Shortest_Route(true, "Rutas", "Params_Shortest_Route", this, 15),
      Puertos(this),
      Comm_Fast_Garmin(true, "Com", "Comm_Fast_Garmin", this, true),
      Comm_Timeout_Chars2(true, "Com", "Comm_Timeout_Chars2", this, 100),
      Comm_Timeout_Garmin(true, "Com", "Comm_Timeout_Garmin", this, 500),
      Comm_NNEA_Timeout(true, "Com", "Comm_NNEA_Timeout", this, 2000),
      Fix_Competino_Bug_114(true, "Com", "Fix_Competino_Bug_114", this, true),
      Comm_GPS_time_difference(true, "Com", "Comm_GPS_time_difference", this, 13.0),
      Comm_TimeWait_Galileo(true, "Com", "Comm_TimeWait_Galileo", this, 800),
      Comm_Register_All(true, "Com", "Comm_Register_All", this, false),
      Shutdown_GPS_at_end(true, "Com", "Shutdown_GPS_at_end", this, false),
      Last_Autodetect_Protocol(true, "Com", "Last_Autodetect_Protocol", this, 0),
      Id_bluetooth(true, "Com", "Id_bluetooth", this, ""),
      Id_bluetooth_uuid(true, "Com", "Id_bluetooth_uuid", this, ""),
      Id_bluetooth_class(true, "Com", "Id_bluetooth_class", this, 0),
      Id_bluetooth_port(true, "Com", "Id_bluetooth_port", this, 0),
      Ver_Vista_Lupa(true, "Vistas", "Ver_Vista_Lupa", this, false),
      Ver_Arbol(true, "Vistas", "Ver_Arbol", this, false),
      Map_Scale_Roler(true, "Vistas", "Map_Scale_Roler", this, true),
      Ver_Mapa_Miniatura(true, "Vistas", "Ver_Mapa_Miniatura", this, false),
      Pos_X_Mapa_Miniatura(true, "Vistas", "Pos_X_Mapa_Miniatura", this, 600),
      Pos_Y_Mapa_Miniatura(true, "Vistas", "Pos_Y_Mapa_Miniatura", this, 400),
      Pos_Y_Lupa(true, "Vistas", "Pos_Y_Lupa", this, 600),
      Pos_X_Lupa(true, "Vistas", "Pos_X_Lupa", this, 300),
      View_Old_Buttons(true, "Vistas", "View_Old_Buttons", this, true),
      Vertical_Position(true, "Vistas", "Vertical_Position", this, false),
      Centrar_Mapas(true, "Vistas", "Centrar_Mapas", this, true),
      Centrar_Tracks(true, "Vistas", "Centrar_Tracks", this, true),
      Centrar_Waypoints(true, "Vistas", "Centrar_Waypoints", this, true),
      View_Scrolls(true, "Vistas", "View_Scrolls", this, true),
      Use_Cursor_Arrows(true, "Vistas", "Use_Cursor_Arrows", this, true),
      Continuous_Zoom(true, "Vistas", "Continuous_Zoom", this, true),
      Can_Close_Web_Frame(true, "Vistas", "Can_Close_Web_Frame", this, true),
      Lib_PNG2(true, "Bitmaps", "Lib_PNG2", this, 1),
      Lib_JPG2(true, "Bitmaps", "Lib_JPG2", this, 2),
      Lib_TIF2(true, "Bitmaps", "Lib_TIF2", this, 1),
      Cache_ECW(true, "Bitmaps", "Cache_ECW", this, true),
      Max_ECW_Cache(true, "Bitmaps", "Max_ECW_Cache", this, 0),
      Pinter_Recuadros_DEM(true, "DEM", "Pinter_Recuadros_DEM", this, true),
      Pintar_Grid_Todo__DEM(true, "DEM", "Pintar_Grid_Todo__DEM", this, true),
      Salto_Color_Todo_DEM(true, "DEM", "Salto_Color_Todo_DEM", this, 0.0),
      Sombreado_Todo_DEM(true, "DEM", "Sombreado_Todo_DEM", this, true),
      Salto_Curvas_Nivel_DEM(true, "DEM", "Salto_Curvas_Nivel_DEM", this, 0.0),
      DEM_Max_Size_Filtering(true, "DEM", "DEM_Max_Size_Filtering", this, 3000000),
      Pintar_Curvas_Nivel_DEM(true, "DEM", "Pintar_Curvas_Nivel_DEM", this, false),
      Proporcion_Nivel_Zoom(true, "Marcas", "Proporcion_Nivel_Zoom", this, 1.0),
      Tracks_AutoOpen(true, "AutoOpen", "Tracks", this, ""),
      Marcas_AutoOpen(true, "AutoOpen", "Marcas", this, ""),
      Mapas_AutoOpen(true, "AutoOpen", "Mapas", this, ""),
      AutoOpen_Web(true, "AutoOpen", "AutoOpen_Web", this, ""),
      Simple_File_Mode(true, "AutoOpen", "Simple_File_Mode", this, false),
      Short_Distance_Algorithm(true, "Navigation", "Short_Distance_Algorithm", this, 0),
      GPRS_Sending_Enabled(false, "GPRS", "GPRS_Sending_Enabled", this, false),
      GPRS_Sending_Host(false, "GPRS", "GPRS_Sending_Host", this, ""),
      GPRS_Sending_Port(true, "GPRS", "GPRS_Sending_Port", this, 80),
      GPRS_Sending_Timing(true, "GPRS", "GPRS_Sending_Timing", this, 30),
      GPRS_Sending_Id(true, "GPRS", "GPRS_Sending_Id", this, "0000"),
      GPRS_Web_Host(false, "GPRS", "GPRS_Web_Host", this, ""),
      GPRS_Sending_PointsPerPacket(true, "GPRS", "GPRS_Sending_PointsPerPacket", this, 4),
      GPRS_User_Name(true, "GPRS", "GPRS_User_Name", this, ""),
      GPRS_User_Password(true, "GPRS", "GPRS_User_Password", this, ""),
      GPRS_Last_Time(true, "GPRS", "GPRS_Last_Time", this, 0),
      GPRS_Sending_Nick(true, "GPRS", "GPRS_Sending_Nick", this, ""),
      GPRS_Sending_Email(true, "GPRS", "GPRS_Sending_Email", this, ""),
      GPRS_Sending_Config_Ok(true, "GPRS", "GPRS_Sending_Config_Ok", this, false),
      GPRS_Kbyte_reconnect(true, "GPRS", "GPRS_Kbyte_reconnect", this, 500),
      GPRS_Envia_por_web(true, "GPRS", "GPRS_Envia_por_web", this, 0) {
  TipoPrograma.Set_Valor(Edicion_Compilada);
  Pintar_en_BitmapBase.Set_Valor(true);
  See_3d_Tracks.Set_Valor(true);
  GPRS_Sending_Enabled.Set_Valor(false);
  GPRS_Web_Host.Set_Valor(Host_Broadcast);
  GPRS_Sending_Host.Set_Valor(Host_Broadcast);
  Termina_Lote();
}

TConfig* TConfig::Crea(const char* nombre) {
  DStringNomIni fichero(nombre);
  config = new TConfig(fichero.Texto());
  return config;
}

// ---------------------------------------------------------------------------------------

bool TConfig::Resuelve_Carpeta(TstringConfig& variable, const char* nombre) {
  const DString valor = variable.Copia();
  if (valor.Caracter(0) != '.') return !valor.Es_Vacia();
  std::string carpeta = plat::Program_Folder();
  carpeta += '/';
  for (const char* p = nombre ? nombre : ""; *p; ++p) carpeta += *p == '\\' ? '/' : *p;
  carpeta += '/';
  std::error_code e;
  const bool hay = std::filesystem::is_directory(carpeta, e) ||
                   (std::filesystem::create_directories(carpeta, e), std::filesystem::is_directory(carpeta, e));
  variable.Set_Valor(hay ? carpeta.c_str() : "");
  return hay;
}

namespace {

// An icon name that is no full path goes into the icons folder.
void Completa_Icono(TstringConfig& icono, const TstringConfig& carpeta, const char* defecto) {
  DString n = icono.Copia();
  if (n.Es_Vacia()) {
    DString t = carpeta.Copia();
    t.Anade_Texto(defecto);
    icono.Set_Valor(t.Texto());
    return;
  }
  const TStringNomFitx nombre(n);
  if (n.Longitud() >= 2 && nombre.Es_Absoluto()) return;
  DString t = carpeta.Copia();
  t.Anade(nombre.Nombre());
  icono.Set_Valor(t.Texto());
}

// The maps folder on the drive an installer named: D:\install gives D:\maps.
DString Mapas_De_Unidad(const DString& ruta) {
  if (ruta.Longitud() >= 2 && ruta.Caracter(1) == ':') {
    DString t(std::string_view(ruta.Vista().substr(0, 2)));
    t.Anade_Texto("\\maps");
    return t;
  }
  return DString("/maps");
}

}  // namespace

void TConfig::Resuelve_Carpetas() {
  int paso = 0;
  try {
    struct Carpeta {
      TstringConfig& variable;
      const char* nombre;
    };
    const Carpeta carpetas[] = {
        {Mapas_Directorios, "maps"},
        {Relieves, "maps"},
        {Vuelos, "tracks"},
        {Balizas, "waypoints"},
        {Rutas_Directorios, "waypoints"},
        {Vuelos_moving_map, "tracks"},
        {IconsPlay, "symbols\\IconsPlay"},
        {dir_icons__movingmap_2, "symbols\\movingmap"},
        {IconosBalizas_Tot_2, "symbols"},
        {IconosBalizas_Combo_2, "symbols\\garmin"},
        {CouseTrackIcons, "symbols\\garmintrack"},
        {IconosWaypoints_3D_2, "symbols\\3D"},
        {Sky3D, "symbols\\sky"},
        {dir_downloads, "downloads"},
    };
    for (const Carpeta& c : carpetas) {
      ++paso;
      Resuelve_Carpeta(c.variable, c.nombre);
    }
    ++paso;  // 15
    Resuelve_Carpeta(Temporal, "temp");
    std::error_code e;
    if (!std::filesystem::is_directory(Temporal.Copia().Texto(), e)) {
      Temporal.Set_Valor(".");
      Resuelve_Carpeta(Temporal, "temp");
    }
    ++paso;
    Resuelve_Carpeta(CacheWebMaps, "temp\\cache");
    ++paso;
    Completa_Icono(Nom_Icono_Volando, IconsPlay, "HG.ico");
    ++paso;
    Completa_Icono(Nom_Icono_Parado, IconsPlay, "caido.ico");
    ++paso;
    if (Dir_Mapas.Num() == 0) {
      Dir_Mapas.Anade(Mapas_Directorios.Copia().Texto());
      Dir_Mapas.Graba();
    }
    ++paso;  // 20
    const DString inst1 = dir_maps_inst1.Copia();
    if (!inst1.Es_Vacia()) {
      Dir_Mapas.Anade(inst1.Texto());
      dir_maps_inst1.Set_Valor("");
      Dir_Mapas.Graba();
    }
    const DString inst2 = dir_maps_inst2.Copia();
    if (!inst2.Es_Vacia()) {
      Dir_Mapas.Anade(Mapas_De_Unidad(inst2).Texto());
      dir_maps_inst2.Set_Valor("");
      Dir_Mapas.Graba();
    }
  } catch (...) {
    plat::Message_Box("CreaCarpetaPuntos tr=" + std::to_string(paso), "catch(...) ",
                      plat::MB_OK | plat::MB_ICONERROR);
  }
}
