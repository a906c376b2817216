#include "Config_gps.h"

#include "Plat_ini.h"

TConfig* config = nullptr;

TConfig::TConfig(const char* fichero)
    : TConfiguracion(fichero),
      lote_creacion_(std::make_unique<plat::Ini_Batch>(Fichero().Texto())),
      Recent_Datums(true, "Recent_Datums", this),
      Escala_Rejilla_UTM(true, "Mapa", "Escala_Rejilla_UTM", this, 0.0),
      Escala_Rejilla_Grados(true, "Mapa", "Escala_Rejilla_Grados", this, 0.0),
      Pinta_Labels_Rejilla_Grad(true, "Mapa", "Pinta_Labels_Rejilla_Grad", this, false),
      Pinta_Labels_Rejilla_Proy(true, "Mapa", "Pinta_Labels_Rejilla_Proy", this, false),
      Pinta_Rejilla_UTM(true, "Mapa", "Pinta_Rejilla_UTM", this, false),
      Pinta_Rejilla_Grados(true, "Mapa", "Pinta_Rejilla_Grados", this, false),
      Grid_with_Primary_Map_Datum(true, "Mapa", "Grid_with_Primary_Map_Datum", this, false),
      Maximum_MegaRAM_for_Maps(true, "Mapa", "Maximum_MegaRAM_for_Maps", this, 0),
      Resolucion_Pant_mmPIX(true, "Mapa", "Resolucion_Pant_mmPIX", this, 0.48),
      Color_Malla_UTM(true, "Colores", "Color_Malla_UTM", this, 0x808080),
      Color_Malla_Grados(true, "Colores", "Color_Malla_Grados", this, 0x969696),
      Color_Malla_Minutos(true, "Colores", "Color_Malla_Minutos", this, 0x467896),
      Vision_Nocturna(true, "Windows", "Vision_Nocturna", this, false),
      Use_Flight_for_Track(true, "Tracks", "Use_Flight_for_Track", this, true),
      Altitude_Mode_Baro_GPS(true, "Tracks", "Altitude_Mode_Baro_GPS", this, 0),
      Stopped_Points_Speed(true, "Tracks", "Stopped_Points_Speed", this, 1.0),
      Minumum_Altitude_Acumulation(true, "Tracks", "Minumum_Altitude_Acumulation", this, 5.0),
      Default_Naming_Track(true, "Tracks", "Default_Naming_Track", this, 3),
      Default_Track_Format(true, "Tracks", "Default_Track_Format", this, 2),
      Minimum_Altitude_Thermal(true, "Tracks", "Minimum_Altitude_Thermal", this, 100.0),
      Simple_File_Mode(true, "AutoOpen", "Simple_File_Mode", this, false),
      TipoPrograma(true, "Registro", "TipoPrograma", this, 0),
      Datum_Import(true, "Coordenadas", "Datum_Import", this, 0),
      Datum(true, "Coordenadas", "Datum", this, 0),
      Sistema(true, "Coordenadas", "Sistema", this, 1),
      Modo_Grados_Min_Seg(true, "Coordenadas", "Modo_Grados_Min_Seg", this, 1),
      Precision_Display(true, "Coordenadas", "Precision_Display", this, 0),
      Proyection_Blue_Nums(true, "Coordenadas", "Proyection_Blue_Nums", this, 3),
      Default_Projection(true, "Coordenadas", "Default_Projection", this, "19,Automatic,0"),
      Temporal(true, "Directorios", "Temporal", this, "."),
      num_temp(true, "Directorios", "num_temp", this, 1),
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
      Simbolo(true, "Balizas", "Simbolo", this, "Waypoint"),
      Color_Balizas(true, "Balizas", "Color", this, 0x0000FF),
      Color_Fondo(true, "Balizas", "Color_Fondo", this, 0xFFFFFF),
      Texto_Transp(true, "Balizas", "Texto_Transp", this, true),
      TextPos(true, "Balizas", "TextPos", this, 0),
      PresentationMode(true, "Balizas", "PresentationMode", this, -1),
      Fuente_Balizas(true, "Balizas", "Fuente", this),
      Multiples_WaypointFiles(true, "Balizas", "Multiples_WaypointFiles", this, false),
      Default_Wpt_Name(true, "Balizas", "Default_Wpt_Name", this, "wpt"),
      Radio_Default_Balizas_Ruta(true, "Rutas", "Radio_Default_Balizas_Ruta", this, 400.0),
      Sistema_Guardar(true, "Coordenadas", "Sistema_Guardar", this, 1),
      Defecto_Nombre_Despegue(true, "_Default", "Defecto_Nombre_Despegue", this, ""),
      Defecto_Nombre_Piloto(true, "_Default", "Defecto_Nombre_Piloto", this, ""),
      Defecto_Glider_Type(true, "_Default", "Defecto_Glider_Type", this, ""),
      Default_glider_id(true, "_Default", "Default_glider_id", this, ""),
      Default_competition_id(true, "_Default", "Default_competition_id", this, ""),
      Default_competition_class(true, "_Default", "Default_competition_class", this, ""),
      Masa_Objeto(true, "_Default", "Masa_Objeto", this, 80.0),
      Campos_Hint_Track(true, "Campos", "Campos_Hint_Track", this, "34,35,6,15,"),
      Tipo_Relleno_Zonas(true, "Zonas", "Tipo_Relleno", this, 0),
      Color_Extremo_Zonas(true, "Zonas", "Color_Extremo", this, 0xC8640A),
      Color_Relleno_Zonas(true, "Zonas", "Color_Relleno", this, 0x64C8FF) {
  lote_creacion_.reset();  // later changes are written through at once
}

TConfig* TConfig::Crea(const char* nombre) {
  DStringNomIni fichero(nombre);
  config = new TConfig(fichero.Texto());
  return config;
}
