#pragma once
// What the property grid shows of an element, without the window: its rows
// (a name with the group structure in it, a value text, the field id, the
// value's object and a height), the groups expanded for the whole run, the
// element's place among its siblings and the page of its properties for the
// web.
#include <cstdint>
#include <vector>

#include "Dstring.h"
#include "Valor_campo.h"
#include "Vectorq.h"

class TCampos;
class TElementoGPS;

// Field ids of the special cells.
bool Es_Campo_Estilo_Relleno(int id);  // 2305, 1110
bool Es_Campo_Estilo_Linea(int id);    // 1111, 2317, 175
bool Es_Campo_Fraccion(int id);        // 2306, 1109
bool Es_Campo_Texto_Largo(int id);     // 113, 837, 2202, 2203
bool Es_Campo_Icono(int id);           // 703, 149, 903, 2319: a picture with mask
bool Es_Campo_Imagen(int id);          // 211, 2403: a picture without mask
inline constexpr int kCampo_Icono_3D = 170;

// The height of a field's row when shown.
int Alto_Defecto_Campo(int id);
inline constexpr int kAlto_Fila_Defecto = 18;

// The field ids whose groups are expanded, one set for every grid and the
// whole run; "Trk:Track Data" is in it from the first use.
class TCamposExpandibles {
 public:
  bool Contiene(int id);
  void Anyade(int id);
  void Quita(int id);
  // The id of "Trk:Track Data".
  int Campo_Datos_Track();

 private:
  void Inicializa();
  Vector<int32_t> ids_{50, 50};
  bool inicializado_ = false;
  int32_t datos_track_ = 0;
};
TCamposExpandibles& Campos_Expandibles();

struct TFilaPropiedad {
  DString Nombre;  // indent, "[+] " or "[*] " for a group, the caption
  DString Valor;   // user units with the unit's name
  int32_t Id = 0;
  // The value's object (its second one when set): a picture, a position ...
  void* Dato = nullptr;
  int32_t Estilo = 0;  // fill and line style fields: the style number
  int32_t Alto = 0;    // 0: hidden inside a collapsed group
  int32_t Alto_Defecto = kAlto_Fila_Defecto;
  int32_t Profundidad = 0;
  bool Grupo = false;
  bool Expandido = false;
};

// The rows of an element's field list (refilled into campos), in list order,
// each group followed by its sub-fields. Without groups nothing is indented;
// with one, every level is four blanks deeper and groups are marked one
// level less.
void Construye_Filas(TElementoGPS& elem, TCampos& campos, std::vector<TFilaPropiedad>& filas);

// Expands or collapses the group of that row: the rows below it take their
// height back when every group above them is expanded, else 0; its marker
// and the process-wide set follow. False for a row that is no group.
bool Expande_Grupo(std::vector<TFilaPropiedad>& filas, int fila, bool expande);
// Makes a hidden row visible by expanding the groups that hold it.
void Muestra_Fila(std::vector<TFilaPropiedad>& filas, int fila);

// The element's place among its parent's children: false when it has none
// to show (no parent, not found, or a parent of 10000 children or more that
// cannot tell the index itself).
bool Posicion_Hermano(TElementoGPS& elem, int& indice, int& cuenta);
// The sibling that many places away; null past the ends.
TElementoGPS* Hermano(TElementoGPS& elem, int desplazamiento);
// The parent's child at that index; null when there is none.
TElementoGPS* Hijo_Indice(TElementoGPS& padre, int indice);

// The value of a paste or a typed text for a field, as the element stores
// it: a text field takes the text with number 0; a numeric field reads the
// number (a unit name after it is understood) in the user's unit and fails
// when the text holds no number.
bool Valor_De_Texto(int id, const char* texto, class TValCampo& valor);

// The page "Properties": one table row per field, captions indented by
// "&nbsp;" four times per level; texts escaped, pictures as image tags.
// icono_3d names the 3D icon shown when field 170 is empty.
bool Exporta_Web_Propiedades(TElementoGPS& elem, const char* fichero, const char* icono_3d, DString& error);
// The image tag of a picture file.
DString Etiqueta_Imagen(const char* fichero);
// The text with &, <, >, " written as entities.
DString Escapa_Html(const char* texto);

// ---------------------------------------------------------------- cell editors

// The editor a row's field gets.
enum TEditorCampo : int {
  EDITOR_NINGUNO = 0,
  EDITOR_COLOR,        // colour list
  EDITOR_COORDENADA,   // position dialog
  EDITOR_ICONOS,       // symbol list of a folder
  EDITOR_FICHERO,      // open-file dialog
  EDITOR_SI_NO,        // yes/no list
  EDITOR_ESCALA,       // scale list
  EDITOR_DESPEGUE,     // take-off list (flight edition)
  EDITOR_FECHA,        // date and time picker
  EDITOR_FUENTE,       // font dialog
  EDITOR_RELLENO,      // fill-style list
  EDITOR_LINEA,        // line-style list
  EDITOR_FRACCION,     // ratio slider
  EDITOR_ADJUNTOS,     // attached-files window
  EDITOR_OPCIONES,     // the element's own option list
  EDITOR_MEMO,         // long-text window
  EDITOR_PROYECCION,   // projection dialog
  EDITOR_TEXTO,        // text editor
};

// The editor of a field: the first line of the table that matches the field's
// id and kind. Lists, dialogs and pickers whose value cannot start with a
// typed letter open nothing when asked by a typed key (tecleado).
// con_dato: the value carries its object (a position); con_opciones: the
// element offers allowed values; despegue: field 102 in the flight edition.
TEditorCampo Editor_Campo(int id, bool tecleado, bool con_dato, bool con_opciones, bool despegue);
// The data type of the file dialog of fields 140, 1805 and 170 (0 for others).
int Tipo_Datos_Fichero_Campo(int id);

// The ratio slider: its position for a value (truncated toward zero), and the
// value a position writes (below 0.15 is 0, above 0.85 is 1).
int Posicion_Fraccion(double valor);
double Valor_Fraccion(int posicion);

// One item of the colour list: a colour ('¬' and its number), a special text
// of the field, or the last item that opens the colour dialog.
struct TItemColor {
  enum TTipo { COLOR, ESPECIAL, OTRO } Tipo = COLOR;
  DString Texto;
  int64_t Numero = 0;
};
// The items for a field whose current value reads texto_actual, and the one
// selected: the field's special texts first, then the current colour when it
// is no palette colour and no special text was selected, then the palette,
// then "other...".
void Items_Lista_Colores(int id, const DString& texto_actual, std::vector<TItemColor>& items, int& seleccionado);
// The value an item writes; false for the dialog item.
bool Valor_Item_Color(const TItemColor& item, TValCampo& valor);

// The style lists: names and style numbers, the first item (-1, "none") for
// fields 2305 and 2317, and the item of the current number.
struct TItemEstilo {
  DString Texto;
  int Estilo = 0;
};
void Items_Lista_Estilos(int id, int actual, std::vector<TItemEstilo>& items, int& seleccionado);
// The number a chosen style item writes: its style number for fields 2305 and
// 2317, else its index.
int Numero_Item_Estilo(int id, const std::vector<TItemEstilo>& items, int indice);
