#pragma once
// The attribute layer of a shapefile: its dBase table turned into data fields
// of the shapes ("ShapesDBF::" + column name), the display settings of the
// layer's ".PRT" file (visibility, value lists, colours and icons by value,
// the columns that give a polyline's name, layer, route number and driving
// direction, the columns stamped when a shape changes), one row view per
// shape, and new tables written for exports with one row per element.
#include <cstdint>
#include <functional>

#include "Campos.h"
#include "Color_ig.h"
#include "Dstring.h"
#include "Elemento_gps.h"
#include "Vectorq.h"

class TParserDBF;
class TDatosShapeDBF;
class TMonitorProc;

// A value of a value-list column: the code stored in the table and the text shown.
struct TItemListaCampoAuxDBF {
  DString Codigo;
  DString Texto;
};

// A cell value and the colour it selects.
struct TTipoValColor {
  DString Valor;
  TColorIG Color;
};

// A cell value and the symbol it selects.
struct TTipoValIcono {
  DString Valor;
  DString Icono;
};

// A column that gives a property of a polyline, with an optional table that
// replaces cell values ("F" -> "1").
class TRelacionDbfPolyVetra {
 public:
  struct TTablaRels {
    DString Clave;
    DString Valor;
  };
  bool Configurada() const { return Campo >= 0; }
  // The first entry whose key equals the text (exactly) replaces it.
  void Traduce(DString& texto) const;

  int32_t Campo = -1;
  DString Nombre_Columna;
  Vector<TTablaRels> Tabla{10, 10};
};

// The settings of one column.
struct TDatoAuxCampoDBF {
  int32_t Campo = -1;  // -1 until the column is found in the table
  DString Nombre_Columna;
  bool Visible = true;
  int32_t Campo_Condicion = -1;
  DString Columna_Condicion;
  DString Valor_Condicion;
  bool Modificable = true;
  Vector<TItemListaCampoAuxDBF> Items{10, 10};
};

// The settings of a layer, from its ".PRT" file.
class TDatosAuxDBF {
 public:
  // Reads the settings file; false when it cannot be opened.
  bool Lee(const char* fichero);
  // One line of the file after the title line.
  void Lee_Linea(const DString& linea);
  TDatoAuxCampoDBF* Busca_Columna(const char* columna);
  // The first column entry that took this field id.
  const TDatoAuxCampoDBF* Busca_Campo(int id) const;
  // Gives the field id of a column to every setting that names the column.
  void Asigna_Id(const char* columna, int id);

  int32_t Campo_Color = -1;
  int32_t Campo_ColorB = -1;
  int32_t Campo_Icono = -1;
  int32_t Campo_Fecha_Cambio = -1;
  int32_t Campo_Area_Cambio = -1;
  TRelacionDbfPolyVetra Rel_Capa;
  TRelacionDbfPolyVetra Rel_Nombre;
  TRelacionDbfPolyVetra Rel_Num_Ruta;
  TRelacionDbfPolyVetra Rel_Sentido;
  bool Cache_En_Ram = false;
  VectorP<TDatoAuxCampoDBF> Datos_Campos{10, 10, true};
  Vector<TTipoValColor> Colores{10, 10};
  Vector<TTipoValColor> ColoresB{10, 10};
  Vector<TTipoValIcono> Iconos{10, 10};
  DString Nombre_Campo_Fecha;
  DString Nombre_Campo_Area;
  DString Nombre_Campo_Color;
  DString Nombre_Campo_ColorB;
  DString Nombre_Campo_Icono;
};

// The layer: an element of the data tree (type 32) whose file is the table.
class TShapesDBFParser : public TElementoGPS {
 public:
  explicit TShapesDBFParser(TElementoGPS* padre);
  ~TShapesDBFParser() override;

  // Opens the table, reads the settings ("name.PRT", else "default.PRT" in
  // the same folder) and registers one field per column.
  bool Lee(const char* nombre, DString& error, TMonitorProc* monitor);
  // Writes a new table with one column per field and one row per element.
  // The table stays open until Cierra (which completes the file).
  bool Crea(const char* nombre, const TCampos& campos, VectorP<TElementoGPS>& elementos, DString& error);
  // Closes the table and drops the settings. False when a new table could
  // not be completed.
  bool Cierra();

  bool Asigna_Registro(int registro, TDatosShapeDBF& vista);
  // As Asigna_Registro; a row at or past the end appends one blank row first.
  // The row index, or -1.
  int Nuevo_Registro(TDatosShapeDBF& vista, int registro);
  bool Borra_Registro(int registro);
  int Num_Registros() const;
  bool Tiene_Atributos_Graficos() const;

  TParserDBF* Tabla_DBF() const { return Tabla; }
  const TDatosAuxDBF* Ajustes() const { return Datos_Aux; }

  bool Retorna_Val_Campo_Global(int id, TValCampo& valor, bool mantiene_base, bool anade_unidad) override;
  void Icono(int& indice, DString& fichero) override;
  void Retorna_Lista_Campos(TCampos& campos) override;
  bool Crea_Menu_Contextual(TVectorComandas& comandas, int flags) override;

  TDatosAuxDBF* Datos_Aux = nullptr;  // owned
  TCampos Campos_DBF;                 // one field id per column, in column order
  TParserDBF* Tabla = nullptr;        // owned

  // Writes the small icon the desktop shows for a file as a bitmap; the
  // user-interface layer installs it (without one the layer has no icon file).
  using TEscritorIcono = std::function<bool(const char* ruta, const char* fichero_bmp)>;
  static void Pon_Escritor_Icono(TEscritorIcono escritor);
};

// The row of one shape (its parent) in a layer's table.
class TDatosShapeDBF : public TElementoGPS {
 public:
  explicit TDatosShapeDBF(TElementoGPS* padre);
  ~TDatosShapeDBF() override;

  // The colour of the row by the first (cual 0) or second colour column.
  bool Color(TColorIG& color, int cual);
  // The symbol name of the row.
  bool Icono(DString& icono);
  using TElementoGPS::Icono;
  // The row's name column when set and not empty, else its route-number column.
  bool Nombre_Registro(DString& nombre);
  bool Capa(int& capa);
  // The driving direction: 0 both ways, non-zero one way, negative reversed.
  bool Sentido(int& sentido);
  // Stamps the date and the area (square metres, stored in hectares) of a change.
  void Marca_Cambio(double area);

  void Vacia() override;
  bool Retorna_Val_Campo_Global(int id, TValCampo& valor, bool mantiene_base, bool anade_unidad) override;
  void Retorna_Lista_Campos(TCampos& campos) override;
  bool Es_Campo_Editable(int id) override;
  int Opciones_Campo(int id, VectorP<TValCampo>& opciones) override;
  void Asigna_Val_Campo_Texto(int id, const char* texto, double valor) override;

  TShapesDBFParser* Parser = nullptr;  // not owned
  int32_t Registro = 0;

 private:
  // The table column of a field id, or -1.
  int Columna(int id) const;
  bool Lee_Celda(int id, DString& texto);
  void Graba_Celda(int id, const char* texto);
  bool Lee_Relacion(const TRelacionDbfPolyVetra& rel, DString& texto);
  void Marca_Fecha();
};
