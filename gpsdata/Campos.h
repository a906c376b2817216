#pragma once
// The data-field catalogue: for every field id its caption, short caption,
// quantity kind, icon, default column width, unit and decimals; fields
// registered by name at run time (ids from 10000); the IGC extension codes;
// and TCampos, the list of field ids in which every user choice of fields is
// kept (text form "12,300:85,7,").
//
// Ids are stored in the configuration and never change meaning. Registered
// ids are not stable between runs: whatever stores one stores its key.
#include <cstdint>

#include "Dstring.h"
#include "Vectorq.h"

// The first id given to a field registered by name.
inline constexpr int kPrimer_Campo_Registrado = 10000;

// Quantity kinds of fields (Tipo_Magnitud_Campo).
enum : int {
  MAGNITUD_NINGUNA = 0,
  MAGNITUD_DISTANCIA = 1,
  MAGNITUD_ALTITUD = 2,
  MAGNITUD_VELOCIDAD = 3,
  MAGNITUD_VARIO = 4,
  MAGNITUD_TEMPERATURA = 5,
  MAGNITUD_ANGULO = 6,
  MAGNITUD_ACELERACION = 7,
  MAGNITUD_DISTANCIA_CORTA = 8,
  MAGNITUD_POTENCIA = 9,
  MAGNITUD_FECHA_HORA = 10,
  MAGNITUD_RATIO = 11,
  MAGNITUD_PORCENTAJE = 12,
  MAGNITUD_ESCALA_MAPA = 13,
  MAGNITUD_COLOR = 14,
  MAGNITUD_DURACION = 15,
  MAGNITUD_AREA = 17,
  MAGNITUD_COORDENADA = 18,
  MAGNITUD_IMAGEN = 19,
  MAGNITUD_OPCIONES = 20,
  MAGNITUD_NUMERO = 21,
  MAGNITUD_SI_NO = 22,
  MAGNITUD_ENERGIA = 23,
  MAGNITUD_MASA = 24,
};

// The caption of a field: its full form, or the short form with corto (the
// part after '|' when the caption has one). "Error" for an unknown id.
void Nombre_Campo(int id, DString& texto, bool corto = false);
// The short caption: fixed for a few ids, else Nombre_Campo's short form.
void Nombre_Corto_Campo(int id, DString& texto);
int Tipo_Magnitud_Campo(int id);
// The unit code the field is shown in: minutes for 828, else the user's unit of its kind.
int Unidad_Campo(int id);
const char* Nombre_Unidad_Campo(int id);
int Decimales_Campo(int id);
int Icono_Campo(int id);
int Ancho_Columna_Campo(int id);

// The edition (TipoPrograma): the flight edition is 0, outdoor 1, marine 4.
int Edicion_Programa();
inline bool Es_Edicion_Vuelo() { return Edicion_Programa() == 0; }

// Fields registered by name. Any thread may register and look up.
struct TCampoRegistrado {
  int32_t Id = 0;
  DString Clave;    // "Wpt:databaseid", "TrkPnt:velcad" ...
  DString Caption;
  int32_t Tipo_Magnitud = 0;
  int32_t Tipo_Elemento = -1;  // 33 "TrkPnt:", 2 "Wpt:", 0 "Trk:", else -1
};

// The id of the field with that key; a new one (10000 + number registered)
// when there is none. An existing key takes the given kind; its caption stays.
int Registra_Campo(const char* clave, const char* caption, int tipo_magnitud);
// The key of a registered id; false, clave emptied, when it is not one.
bool Clave_Campo_Registrado(int id, DString& clave);
int Id_Campo_Registrado(const char* clave);
// A copy of a registered field; false when the id is not registered.
bool Campo_Registrado(int id, TCampoRegistrado& campo);
int Num_Campos_Registrados();
// The registered fields of an element type, in registration order.
void Ids_Campos_Registrados_Tipo(int tipo_elemento, Vector<int>& ids);

// The IGC line of a registered field: "LXSX FIELD:key,caption,kind".
// False, text emptied, when the id is not registered.
bool Linea_LXSX_Campo(int id, DString& texto);
// Registers the field of such a line; -1 when it has fewer than three parts.
int Lee_Linea_LXSX_Campo(const char* texto);

// Three-letter IGC extension codes: "TAS" -> 4; -1 for another code.
int Codigo_IGC_a_Campo(const char* codigo);
// 4 -> "IAS"; "XXX" for an id without a code.
void Campo_a_Codigo_IGC(int id, DString& texto);

class TCampos;

// One entry of a field list: an id, a column width (-1: the catalogue's)
// and optional sub-fields shown under it as under a heading.
class TDatosCampo {
 public:
  explicit TDatosCampo(int id) : Id(id) {}
  ~TDatosCampo();
  TDatosCampo(const TDatosCampo&) = delete;
  TDatosCampo& operator=(const TDatosCampo&) = delete;

  TDatosCampo* Anyade_Subcampo(int id);

  int32_t Id;
  int32_t Ancho = -1;
  TCampos* Subcampos = nullptr;  // owned
};

class TCampos : public VectorP<TDatosCampo> {
 public:
  TCampos() : VectorP<TDatosCampo>(20, 10, true) {}

  TDatosCampo* Anyade_Campo(int id);
  int Busca_Campo(int id) const;
  // Removes and deletes the first entry with that id.
  void Quita_Campo(int id);
  // Takes the entry out without deleting it (null past the end); the caller owns it.
  TDatosCampo* Suelta_Indice(int indice);
  // The same ids only (widths -1, no sub-fields), replacing this list.
  void Copia(const TCampos& otra);
  // Appends the entries of the text form; items with a negative id are skipped.
  void Lee_Texto(const char* texto);
  // Appends the text form: id, ":width" when the width is above 0, ",".
  void Escribe_Texto(DString& texto) const;
};

// The fields offered for each place where the user chooses fields. Those that
// say "replaces" empty the list first; the others append.
void Lista_Campos_Moving_Map(TCampos& c);             // replaces
void Lista_Campos_Flota(TCampos& c);                  // replaces
void Lista_Campos_Barra_Estado(TCampos& c);           // replaces
void Lista_Campos_Hint_Track(TCampos& c);             // appends
void Lista_Campos_Puntos(TCampos& c);                 // appends
void Lista_Campos_Graficas(TCampos& c);               // replaces
void Lista_Campos_Propiedades_Grafica(TCampos& c);    // replaces
void Lista_Campos_Colorear(TCampos& c);               // appends
void Lista_Campos_Libro_Vuelos(TCampos& c);           // replaces
void Lista_Campos_Libro_Vuelos_Graficas(TCampos& c);  // replaces
void Lista_Campos_Tracks(TCampos& c);                 // replaces
void Lista_Campos_Waypoints(TCampos& c);              // replaces
void Lista_Campos_Mapas(TCampos& c);                  // replaces
