#pragma once
// The program's configuration: gps.ini in the program folder, one typed
// variable per key. Members are named after their keys and declared section by
// section in the order the file lists them.
#include <memory>

#include "Config_var.h"
#include "Plat_ini.h"

class TConfig : public TConfiguracion {
  // Declared before the variables, so that it is open while they are built: the
  // defaults of a first run go to disk in one safe save when the constructor
  // ends, not in one save (and fsync) per key.
  std::unique_ptr<plat::Ini_Batch> lote_creacion_;

 public:
  explicit TConfig(const char* fichero);

  // Builds the configuration over the named file of the program folder and makes it the program's one
  // configuration (`config`). Never deleted.
  static TConfig* Crea(const char* nombre = "gps.ini");

  // [Files]
  TConfigRecent Recent_Datums;
  // [Mapa]
  TfloatConfig Escala_Rejilla_UTM;
  TfloatConfig Escala_Rejilla_Grados;
  TboolConfig Pinta_Labels_Rejilla_Grad;
  TboolConfig Pinta_Labels_Rejilla_Proy;
  TboolConfig Pinta_Rejilla_UTM;
  TboolConfig Pinta_Rejilla_Grados;
  TboolConfig Grid_with_Primary_Map_Datum;
  TintConfig Maximum_MegaRAM_for_Maps;
  TfloatConfig Resolucion_Pant_mmPIX;
  // [Colores]
  TintConfig Color_Malla_UTM;
  TintConfig Color_Malla_Grados;
  TintConfig Color_Malla_Minutos;
  // [Windows]
  TboolConfig Vision_Nocturna;
  // [Tracks]
  TboolConfig Use_Flight_for_Track;
  TintConfig Altitude_Mode_Baro_GPS;  // 0: pressure altitude first, else GNSS
  TfloatConfig Stopped_Points_Speed;  // m/s: slower points count as stopped
  TfloatConfig Minumum_Altitude_Acumulation;  // m: smaller runs do not add to the climb
  TintConfig Default_Naming_Track;  // downloaded tracks: 2 short IGC name, 3 long
  TintConfig Default_Track_Format;  // 1 TRK, 2 IGC
  TfloatConfig Minimum_Altitude_Thermal;  // m: smaller climbs are no thermal
  // [AutoOpen]
  TboolConfig Simple_File_Mode;
  // [Registro]: the edition (0 flight, 1 outdoor, 4 marine)
  TintConfig TipoPrograma;
  // [Coordenadas]
  TintConfig Datum_Import;
  TintConfig Datum;
  TintConfig Sistema;
  TintConfig Modo_Grados_Min_Seg;
  TintConfig Precision_Display;
  TintConfig Proyection_Blue_Nums;
  TstringConfig Default_Projection;
  // [Directorios]
  TstringConfig Temporal;
  TintConfig num_temp;
  // [Units]: offset of the user's unit within its group; -1 = the default unit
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
  // [Balizas]: the look of new waypoints
  TstringConfig Simbolo;
  TintConfig Color_Balizas;  // key "Color"
  TintConfig Color_Fondo;
  TboolConfig Texto_Transp;
  TintConfig TextPos;
  TintConfig PresentationMode;  // negative: name, description and symbol
  TFontConfig Fuente_Balizas;   // key "Fuente"
  TboolConfig Multiples_WaypointFiles;
  TstringConfig Default_Wpt_Name;
  // [Rutas]
  TfloatConfig Radio_Default_Balizas_Ruta;
  // [Coordenadas]: the coordinate mode of written waypoint and route files
  TintConfig Sistema_Guardar;
  // [_Default]: header texts of new tracks, mass of the power model
  TstringConfig Defecto_Nombre_Despegue;
  TstringConfig Defecto_Nombre_Piloto;
  TstringConfig Defecto_Glider_Type;
  TstringConfig Default_glider_id;
  TstringConfig Default_competition_id;
  TstringConfig Default_competition_class;
  TfloatConfig Masa_Objeto;
  // [Campos]: the fields of the hint over a track point
  TstringConfig Campos_Hint_Track;
  // [Zonas]: the style of new zones
  TintConfig Tipo_Relleno_Zonas;  // key "Tipo_Relleno"
  TintConfig Color_Extremo_Zonas;  // key "Color_Extremo"
  TintConfig Color_Relleno_Zonas;  // key "Color_Relleno"
};

// The program's one configuration; null until TConfig::Crea runs at start-up.
extern TConfig* config;
