#pragma once
// A waypoint: one named position with the look of its label and symbol on the
// map, a proximity radius, a zoom limit and attached files; and its text forms
// in files (the W, w, t, a and m lines of the own format, the OziExplorer
// waypoint line and the GPX wpt element).
//
// Waypoints live in waypoint lists (TBalizas), which routes extend; a route
// waypoint also owns the shape of the leg that starts at it.
#include <cstdint>
#include <functional>

#include "Color_ig.h"
#include "Elemento_gps.h"
#include "Logfont.h"
#include "Punt_coords.h"

class IDC;
class TContenedor;
class TDibIGyMask;
class TItemXML;
class TPolilineaCoords;
class TTempsUTC;

// Bits of TBaliza::Presentacion: what the map shows of a waypoint.
enum : uint8_t {
  PRESENTA_NOMBRE = 0x01,
  PRESENTA_DESCRIPCION = 0x02,
  PRESENTA_SIMBOLO = 0x04,
  PRESENTA_ALTITUD = 0x08,
  PRESENTA_ENLACE = 0x10,
};

// Altitudes at or below this mean "no altitude" to the writers; readers store
// kSin_Altitud when a line gives none.
inline constexpr float kAltitud_Minima_Baliza = -1000.f;
inline constexpr float kSin_Altitud = -9999.f;

// What a waypoint plug-in hands over for one waypoint: degrees of WGS 84 and
// three texts (null reads as empty).
struct TBalizaPlugIn {
  double Longitud = 0;
  double Latitud = 0;
  const char* Nombre = nullptr;
  const char* Descripcion = nullptr;
  const char* Simbolo = nullptr;
};

namespace balizas {
// The waypoint symbol table belongs to the device protocols, which sit above
// this library; they install its look-ups at start-up. Without them an
// OziExplorer symbol number gives no symbol name and a GPX symbol text is
// taken as the symbol name.
using TSimboloOzi = std::function<bool(int numero, DString& simbolo)>;
using TSimboloGPX = std::function<bool(const char* texto_gpx, DString& simbolo)>;
void Registra_Tabla_Simbolos(TSimboloOzi ozi, TSimboloGPX gpx);
DString Simbolo_De_Ozi(int numero);
DString Simbolo_De_GPX(const char* texto);

// The root attributes of a written GPX document (and the metadata header when
// a time and bounds are given) belong to the file formats, which install the
// writer here. Without it the root carries none.
using TCabeceraGPX = std::function<void(TItemXML& raiz, const TTempsUTC* hora, const TRectCoord* limites)>;
void Registra_Cabecera_GPX(TCabeceraGPX cabecera);
void Cabecera_GPX(TItemXML& raiz, const TTempsUTC* hora, const TRectCoord* limites);

// The font waypoint labels take when they have none of their own.
LOGFONT Fuente_Configurada();

// The viewer's show-all switch: while on, zoom limits hide no waypoint. Not
// stored; off at start.
bool Ver_Todas();
void Pon_Ver_Todas(bool si);
}  // namespace balizas

class TBaliza : public TElementoGPS {
 public:
  explicit TBaliza(TElementoGPS* padre);
  ~TBaliza() override;

  // Everything but the link, the database identifier and row, and the leg.
  void Copia(const TBaliza& o);
  // Only the look: symbol, label, colours, presentation, zoom limit, radius;
  // the description only into an empty one, the attachments only into a
  // waypoint that has none.
  void Copia_Atributos(const TBaliza& o);
  bool Mismo_Nombre(const TBaliza& o) const { return Nombre_Baliza == o.Nombre_Baliza; }
  // Without accents, upper case (what devices take).
  DString Nombre_Mayusculas() const;
  DString Descripcion_Mayusculas() const;
  // False, nothing changed, when the position cannot be converted.
  bool Desde_PlugIn(const TBalizaPlugIn& registro);
  // The position read from a file on WGS 84, in the configured datum; false
  // (the read skips the waypoint, with a line in the log) off the earth.
  bool Asigna_WGS84(double longitud, double latitud) { return Asigna_Grados(longitud, latitud, 0); }
  // The same from a file on datum `datum` (an index of the datum list).
  bool Asigna_Grados(double longitud, double latitud, int datum);
  void Borra_Tramo();
  // The presentation of another program's display-mode text.
  static void Presentacion_Texto(uint8_t& presentacion, const char* texto);
  // The configured presentation of new waypoints.
  static uint8_t Presentacion_Defecto();
  // The altitude in the user's unit: a whole number above 10, else one decimal.
  void Texto_Altitud(DString& texto) const;
  bool Tiene_Altitud() const { return Coord.Altitud > kAltitud_Minima_Baliza; }

  // One row of a printed table: the symbol at four times its size at p, the
  // name at x + 68, the coordinate at x + columna2, the description at
  // x + columna3.
  void Pinta_Fila(IDC& dc, const TPointIG& p, int columna2, int columna3);

  // Makes sure the symbol picture is loaded (a failure is remembered until
  // the symbol changes).
  bool Carga_Simbolo();

  // ---- drawing on the map (Baliza_dibujo.cpp) ----
  using TElementoGPS::Es_Visible;
  // The Garmin icon of Simbolo_Garmin ("iconGarminN.ico" in the icons folder
  // of the settings, else the program folder), kept by the symbol cache.
  bool Carga_Icono_Garmin(TDibIGyMask*& icono);
  // Not hidden by its zoom limit and near enough to the view (its radius as
  // margin).
  bool Es_Visible(IDC_Senderix& dc);
  // marcas: bit 0 selected (rings), bit 1 highlighted (red dot). Without
  // completa only a pixel is drawn.
  void Pinta_Baliza(IDC_Senderix& dc, bool nombre, bool descripcion, int marcas, bool completa);
  // The symbol picture centred on p; false when there is none.
  bool Pinta_Simbolo(IDC& dc, const TPointIG& p);
  // Where a label of that size goes for a position code (0 the configured one).
  static TRectIG Rect_Etiqueta(int posicion, const TPointIG& p, const TPointIG& tamanyo, int separacion);
  void Pinta_Circulo_Proximidad(IDC_Senderix& dc);
  void Pinta(IDC_Senderix& dc, int flags, int seleccionado) override;
  // The rubber band while the waypoint is moved.
  void Punto_Pantalla(IDC_Senderix& dc, TPointIG& punto) override;

  // ---- text lines ----
  // The W line, the w line when the waypoint differs from the defaults, the
  // t line when it has its own font (each ending in CR LF). Datum -1: the
  // working datum; mode 0 UTM, 1 degrees.
  void Texto_W(DString& texto, int modo, int datum) const;
  // Texto_W and one a line per attached file, written to the file.
  bool Lineas_WPT(TFicheroQOR& f, int modo, int datum) const;
  bool Lee_Linea_W(const char* linea, int datum, DString& error, int modo);
  bool Lee_Linea_m(const char* linea, int datum, DString& error, int modo);
  // A w or t line; never fails, missing fields change nothing.
  void Lee_Linea_w(const char* linea);
  bool Lee_Linea_Adjunto(const char* linea);
  // A line of an OziExplorer waypoint file. A position off the earth gives
  // false with *fuera set (when given) and the skip's line in the log.
  bool Lee_Linea_Ozi(const char* linea, int datum, DString& error, bool* fuera = nullptr);
  // Appends the GPX element (tag "wpt" for lists, "rtept" for routes).
  bool Escribe_GPX(TItemXML& padre, const char* tag, DString& error) const;

  // ---- element operations ----
  void Texto_Info(DString& texto, int indice) override;
  void Nombre(DString& texto) override { texto = Nombre_Baliza; }
  TContenedor* Contenedor() override { return Adjuntos; }
  void Vacia() override;
  int Graba_Stream(TFicheroQOR& fichero, const char* formato, DString& error) override;
  int LeeStream(TFicheroQOR& fichero, const char* formato, DString& error) override;
  bool Valida(DString& error) override;
  void Cambia_Datum(int datum_origen, int datum_destino) override;
  bool Retorna_Val_Campo_Global(int id, TValCampo& valor, bool mantiene_base, bool anade_unidad) override;
  bool Anyade_Limites(TRectCoord& rect) override;
  bool Copia_En(int tipo, TElementoGPS* destino) override;
  void Lista_Hijos(VectorP<TElementoGPS>& lista) override;
  int Num_Hijos() override;
  void Icono(int& indice, DString& fichero) override;
  void Retorna_Lista_Campos(TCampos& campos) override;
  bool Es_Campo_Editable(int id) override;
  bool Asigna_Val_Campo(int id, const TValCampo& valor) override;
  int Opciones_Campo(int id, VectorP<TValCampo>& opciones) override;
  int Admite_Arrastre() override { return 3; }
  // Takes photos (type 36) while dropping. A photo element answers its
  // position through Coordenada, null when it has no valid one.
  bool Acepta_Elemento(TElementoGPS* elem, bool soltando) override;
  void Mueve_a(const TPuntoCoord& coord) override;
  int Anyade_Elemento(TElementoGPS* elem, int opciones) override;
  int Comandas_Portapapeles() override { return 11; }
  bool Admite_Predeterminar() override { return true; }
  void Predetermina() override;
  TPuntoCoord* Coordenada() override { return &Coord; }
  // Flag bit 0: the waypoint is being edited in a route; bit 1: the caller
  // offers the command 123.
  bool Crea_Menu_Contextual(TVectorComandas& comandas, int flags) override;

  DString Nombre_Baliza;
  DString Descripcion;
  TPuntoCoord Coord;
  int32_t Simbolo_Garmin = 18;
  DString Simbolo;
  TDibIGyMask* Bitmap_Simbolo = nullptr;  // held by the symbol cache
  uint8_t Simbolo_Fallido = 0;
  // 0 the configured default, 1 above, 2 below, 3 left, 4 right, 5 centred.
  int32_t Posicion_Texto = 0;
  // Drawn only while the view shows at most this many metres per 100 pixels;
  // 0 or less: always.
  float Nivel_Zoom = -1.f;
  TColorIG Color_Fondo;
  TColorIG Color_Texto;
  uint8_t Texto_Transparente = 1;
  uint8_t Presentacion = 7;
  DString Enlace;
  TPolilineaCoords* Tramo = nullptr;  // owned: the leg to the next route waypoint
  float Radio = 0.f;
  TContenedor* Adjuntos = nullptr;    // owned; created by the first attachment
  LOGFONT* Fuente = nullptr;          // owned; null: the configured font
  DString Id_Base_Datos;
  // owned: the view of this waypoint's row of the list's database (an
  // element answering the table's fields).
  TElementoGPS* Datos_DBF = nullptr;
  float Distancia = 0.f;  // scratch: distance to a reference point
  float Velocidad = -1.f;

 private:
  bool W_Necesaria() const;
  // Makes this waypoint's container a deep copy of the other's.
  void Copia_Adjuntos(const TContenedor& otro);
};
