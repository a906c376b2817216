// The relief map: one elevation model (grid or landscape) as a calibrated
// raster map, opened and saved by extension.
#include "Relieve.h"

#include <algorithm>
#include <cmath>

#include "Campos.h"
#include "Config_gps.h"
#include "Dem.h"
#include "Dem_quad_proy.h"
#include "Extension_nombre.h"
#include "Idc_senderix.h"
#include "Idioma_gps.h"
#include "Mapas_dll.h"
#include "Monitor_proc.h"
#include "Pared_paisaje.h"
#include "Polilineas.h"
#include "Tin.h"
#include "Valor_campo.h"
#include "Vector_comandas.h"

// A landscape exists from the start, a grid only once one is opened or made. Most methods test dem
// first, so a grid takes precedence over the landscape.
TRelieve::TRelieve(TElementoGPS* padre) : TMapa(padre), tin(new Ttin()) { Tipo = TIPO_ELEM_RELIEVE; }

TRelieve::~TRelieve() {
  // The terrain layers read the relief under the reader lock.
  TThreadBlockElem bloqueo(this, true);
  delete dem;
  dem = nullptr;
  delete tin;
  tin = nullptr;
}

bool TRelieve::Abre_DEM(const char* nombre, DString& error, TMonitorProc* monitor) {
  // The old grid is dropped before the new one is read, so a failed open does not bring it back.
  // Fichero changes only on success.
  delete dem;
  dem = new Tdem(this, this);
  Pon_Flag(FLAG_ELEM_NUEVO, false);
  if (!dem->Abre(nombre, error, monitor)) return false;
  Fichero = TStringNomFitx(nombre);
  return true;
}

// ---------------------------------------------------------------- elevations

double TRelieve::Altura_Coord(const TPuntoCoord& c, double defecto) const {
  // With a grid the landscape is not consulted, even where the grid answers with defecto.
  if (dem) return dem->Altura_Coord(c, 0, defecto);
  return tin ? tin->Altura_Coord(c, defecto) : defecto;
}

bool TRelieve::Contiene_Coord(const TPuntoCoord& c, bool margen, bool rechaza_sin_datos) {
  if (dem) return dem->Contiene_Coord(c, margen, rechaza_sin_datos);
  // A landscape is tested by its bounding rectangle alone; margen and rechaza_sin_datos count only
  // for a grid. If no limits were added the rectangle is not valid and the answer is false.
  TRectCoord r;
  Anyade_Limites(r);
  return r.Valido && r.Contiene(c);
}

bool TRelieve::Extrae_Zona(const TRectCoord& rect, Tdem& destino, int64_t maximo, TMonitorProc* monitor,
                           DString& error) {
  // Without a grid this returns false and leaves error as it was.
  return dem && dem->Extrae_Zona(rect, destino, maximo, monitor, error);
}

void TRelieve::Perfil_Coords(const TPuntoCoord& a, const TPuntoCoord& b, TPolilineaCoords& polilinea,
                             double paso_minimo, bool sobre_linea) {
  if (dem) dem->Perfil_Coords(a, b, polilinea, paso_minimo, sobre_linea);
}

void TRelieve::Asigna_Alturas_Polilinea(TPolilineaCoords& polilinea, int modo) {
  if (dem) dem->Asigna_Alturas_Polilinea(polilinea, modo);
}

int64_t TRelieve::Tamano_Datos() const { return dem ? dem->Tamano_Datos() : 0; }

bool TRelieve::Crea_Quads(VectorP<TQuadProy>& quads, const TRectCoord& rect, VectorP<TPartePared>& paredes,
                          const TProyeccion& proyeccion, int valor, Tdem& destino, int num_bloques) {
  if (!dem) return false;
  DString error;
  // The zone is first cut out into the caller's destino, and the quads are built from that grid,
  // not from dem. num_bloques serves both as the limit of the extraction and as an argument of the
  // quad building. The extraction's error text is dropped, so the caller sees only false.
  if (!dem->Extrae_Zona(rect, destino, num_bloques, nullptr, error)) return false;
  return destino.Crea_Quads(quads, rect, paredes, proyeccion, valor, false, num_bloques);
}

// ---------------------------------------------------------------- landscape

namespace {
// Creates the landscape on demand. The pointer comes by reference so that the new object is stored
// in the relief, which deletes it in its destructor.
Ttin& Tin_De(Ttin*& tin) {
  if (!tin) tin = new Ttin();
  return *tin;
}
}  // namespace

// A landscape can be edited only while there is no grid; with one, the test ends before Tin_De is
// reached.
bool TRelieve::TIN_Editable() { return !dem && Tin_De(tin).Lineas_Editables(); }

bool TRelieve::TIN_Desactualizado() { return !dem && Tin_De(tin).Triangulacion_Desactualizada(); }

bool TRelieve::Lee_Lineas_Vectorial(void* ignorado, const char* fichero) {
  if (dem) return false;
  return Tin_De(tin).Lee_Lineas_Vectorial(ignorado, fichero);
}

void TRelieve::Anyade_Curvas(TDibujoVectorial& dibujo, const TProyeccion& proyeccion, int datum,
                             TMonitorProc* monitor) {
  Tin_De(tin).Anyade_Curvas(dibujo, proyeccion, datum, monitor);
}

bool TRelieve::Copia_Linea_Seleccionada(TRelieve& destino) {
  return Tin_De(tin).Copia_Linea_Seleccionada(Tin_De(destino.tin));
}

// ---------------------------------------------------------------- 2D view

void TRelieve::Pinta_DEM(IDC_Senderix& dc, int calidad) {
  if (!Es_Visible() || !dem) return;
  dem->Pinta(dc, calidad);
}

void TRelieve::Pinta_Lineas(IDC_Senderix& dc) {
  if (!Es_Visible()) return;
  dc.Set_Pluma(TColorIG::Negro(), 1, PS_SOLID);
  // With a grid only its frame is drawn here; its surface comes from Pinta_DEM.
  if (dem)
    dem->Pinta_Recuadro(dc);
  else if (tin)
    tin->Pinta_Tin(dc);
}

void TRelieve::Pinta(IDC_Senderix& dc, int flags, int indice) {
  // Draws only a grid whose back pointer names this relief; a landscape alone gives nothing here.
  if (!dem || dem->Relieve != this) return;
  DString error;
  Pinta_Mapa(dc, error, false, false, nullptr, nullptr, 1);
}

// ---------------------------------------------------------------- edits

void TRelieve::Aplana_Poligono(const TPolilineaCoords& poligono, TMonitorProc* monitor) {
  if (!dem) return;
  // Flattens in two steps: the polygon's projected bounding box picks a block of cells, then each
  // cell's coordinate is tested against the polygon itself.
  TPolilineaCoords copia(nullptr);
  copia.Anade_Puntos(poligono);
  const TProyeccion& proyeccion = dem->Proyeccion;
  bool hay = false;
  vector2D minimo, maximo;
  for (int i = copia.Puntos.Primer_Indice(); i < copia.Puntos.Primer_Indice() + copia.Num_Puntos(); ++i) {
    vector2D xy;
    // One vertex that cannot be projected abandons the edit before any cell has changed.
    if (!proyeccion.Grados_a_XY(copia.Punto(i), xy, -1)) return;
    if (!hay) {
      minimo = maximo = xy;
      hay = true;
    }
    minimo.x = std::min(minimo.x, xy.x), minimo.y = std::min(minimo.y, xy.y);
    maximo.x = std::max(maximo.x, xy.x), maximo.y = std::max(maximo.y, xy.y);
  }
  if (!hay) return;
  double c0, f0, c1, f1;
  dem->XY_a_Celda(minimo, c0, f0);
  dem->XY_a_Celda(maximo, c1, f1);
  // Row numbers may run against y, so the corner of smallest y can have the larger row: rows 40
  // and 12 become 12 and 40.
  if (f0 > f1) std::swap(f0, f1);
  // Clamps the block to the grid: with 100 columns, c1 = 104.2 becomes 99. A box wholly outside
  // leaves the lower bound above the upper one, and the loops do not run.
  if (c0 < 0) c0 = 0;
  if (f0 < 0) f0 = 0;
  if (c1 >= dem->Num_Columnas) c1 = dem->Num_Columnas - 1;
  if (f1 >= dem->Num_Filas) f1 = dem->Num_Filas - 1;
  if (monitor) monitor->Inicia(int32_t(f1 - f0));
  bool cambiado = false;
  // The start is truncated and the end compared as a double, so partly covered cells are included:
  // f0 = 3.7 and f1 = 9.2 visit rows 3 to 9.
  for (int fila = int(f0); fila <= f1; ++fila) {
    for (int col = int(c0); col <= c1; ++col) {
      TPuntoCoord c;
      if (!dem->Coord_Celda(col, fila, 1, c)) continue;
      if (!copia.Contiene(c, proyeccion.Proyeccion())) continue;
      dem->Asigna_Altura(col, fila, 0);
      cambiado = true;
    }
    if (monitor) {
      monitor->Avanza(1);
      if (monitor->Cancelado()) {
        // The rows done so far stay changed: the grid no longer matches its
        // file, so it must ask to be saved.
        if (cambiado) {
          dem->Marca_Modificado();
          Marca_Modificado();
        }
        return;
      }
    }
  }
  // A completed pass marks grid and relief as changed even when no cell fell inside the polygon.
  dem->Marca_Modificado();
  Marca_Modificado();
}

// ---------------------------------------------------------------- element

void TRelieve::Texto_Info(DString& texto, int) { texto = Fichero.Nombre(); }

void TRelieve::Nombre(DString& texto) {
  texto = Fichero.Nombre();
  const char* t = texto.Texto();
  const char* barra = std::strrchr(t, '|');
  // Keeps what follows the last bar: "zona|norte.hdr" gives "norte.hdr". A bar in first place
  // leaves the text whole.
  if (barra && barra > t) texto = DString(barra + 1);
}

void TRelieve::Vacia() {
  delete dem;
  dem = nullptr;
  Fichero.Cadena.Vacia();
  // The landscape is emptied rather than deleted, unlike the grid.
  Tin_De(tin).Vacia();
  Desmarca_Modificado();
}

// The extension chooses the model: 3DR writes the landscape, any other name the grid. The modified
// mark is cleared and Fichero replaced only after a successful write, so a failed save still
// counts as unsaved.
bool TRelieve::Gravate_Como(const char* nombre, DString& error, TMonitorProc* monitor) {
  const TStringNomFitx nuevo(nombre ? nombre : "");
  if (nuevo.Es_Extension("3DR")) {
    // A grid alone has no landscape to write; a landscape with the grid made
    // from it writes the landscape.
    if (dem && Tin_De(tin).Esta_Vacio()) {
      error = "This landscape cannot be saved as 3DR";
      return false;
    }
    if (!Tin_De(tin).Graba_3DR(nombre, error)) return false;
    Desmarca_Modificado();
    Fichero = Con_Extension_Del_Nombre(nuevo, "3DR");
    return true;
  }
  if (!dem) {
    error = "This is a void DEM";
    return false;
  }
  dem->Fichero = nuevo;
  if (!dem->Gravate_Como(nombre, error, monitor)) return false;
  Desmarca_Modificado();
  Fichero = nuevo;
  return true;
}

bool TRelieve::Abre(const char* nombre, DString& error, TMonitorProc* monitor) {
  const TStringNomFitx f(nombre ? nombre : "");
  if (f.Es_Extension("3DR")) {
    if (!Tin_De(tin).Lee_3DR(nombre, error)) return false;
    Fichero = f;
    Pon_Flag(FLAG_ELEM_NUEVO, false);
    return true;
  }
  static const char* const kExtensiones[] = {"HDR", "AUX", "PRJ", "GZ", "DAT", "FIL", "TIF", "USGS", "ZDEM", "HGT"};
  bool es_dem = false;
  for (const char* e : kExtensiones) es_dem = es_dem || f.Es_Extension(e);
  // The plug-ins are asked only when the extension is not in the list above.
  if (es_dem || Lista_Mapas_PlugIn().Es_DEM(nombre)) return Abre_DEM(nombre, error, monitor);
  error = Idioma_Mapas.Texto(24);
  error.Anade_Texto(" ");
  error.Anade_Texto(f.Texto());
  return false;
}

bool TRelieve::Esta_Vacio() { return dem ? false : Tin_De(tin).Esta_Vacio(); }

// Landscapes and HDR or ZDEM grids keep their name; a grid read from another format is offered as
// HDR, so "sierra.hgt" becomes "sierra.HDR".
TStringNomFitx TRelieve::Nombre_Fichero_Grabar() {
  if (!dem || Fichero.Es_Extension("HDR") || Fichero.Es_Extension("ZDEM")) return Fichero;
  TStringNomFitx n = Fichero;
  n.Cambia_Extension("HDR");
  return n;
}

void TRelieve::Cambia_Datum(int datum_origen, int datum_destino) {
  // Only the model in use is converted: with a grid present the landscape keeps its coordinates.
  if (dem)
    dem->Cambia_Datum(datum_origen, datum_destino);
  else if (tin)
    tin->Cambia_Datum(datum_origen, datum_destino);
}

bool TRelieve::Retorna_Val_Campo_Global(int id, TValCampo& valor, bool mantiene_base, bool anade_unidad) {
  valor.Texto.Vacia();
  valor.Pon_Valor(0);
  try {
    if (id == 1601) {
      valor.Texto = Fichero.Nombre();
      Formatea_Valor_Campo(id, valor, mantiene_base, anade_unidad);
      // Set again after formatting, so that this field ends as the plain file name whatever the
      // formatting did to the text.
      valor.Texto = Fichero.Nombre();
      return true;
    }
    // Fields other than 1601 need a grid. An exception on the way becomes an error text and false.
    if (dem) return dem->Retorna_Val_Campo_Global(id, valor, mantiene_base, anade_unidad);
    valor.Texto = "Internal Error";
    return false;
  } catch (...) {
    valor.Texto = "Undef. error in TRelieve::Retorna_Val_Campo_Global";
    return false;
  }
}

// Extends rect rather than replacing it, so limits of several elements can be gathered in one
// rectangle.
bool TRelieve::Anyade_Limites(TRectCoord& rect) {
  if (dem) {
    rect.Anyade_Rect(dem->Rect_Coord);
    return true;
  }
  return Tin_De(tin).Anyade_Limites(rect);
}

void TRelieve::Icono(int& indice, DString& fichero) {
  indice = 1;
  fichero.Vacia();
}

bool TRelieve::Se_Puede_Grabar() { return !Fichero.Es_Extension("TXT"); }

bool TRelieve::Se_Guarda_En_Su_Fichero() {
  if (Esta_Vacio()) return false;
  if (Fichero.Es_Vacio() || Tiene_Flag(FLAG_ELEM_NUEVO)) return true;
  // Mirrors the refusal in Gravate_Como: a grid with an empty landscape cannot be written as 3DR.
  if (Fichero.Es_Extension("3DR")) return !dem || !Tin_De(tin).Esta_Vacio();
  if (!dem) return false;
  if (Fichero.Es_Extension("ZDEM")) return true;
  // An HDR grid qualifies only when it is not paged; other grid formats, such as HGT, do not.
  return Fichero.Es_Extension("HDR") && !dem->Es_Paginado();
}

bool TRelieve::Es_Formato_Exportacion(const char* nombre) {
  return TStringNomFitx(nombre ? nombre : "").Es_Extension("TXT");
}

void TRelieve::Retorna_Lista_Campos(TCampos& campos) {
  campos.Anyade_Campo(1601);
  // These fields are listed only with a grid, since Retorna_Val_Campo_Global answers just 1601
  // without one.
  if (dem)
    for (int id : {1602, 812, 816, 1603, 1604, 807}) campos.Anyade_Campo(id);
}

void TRelieve::Marca_Modificado() {
  TElementoGPS::Marca_Modificado();
  // The landscape's lines are marked even when the change was made to the grid, as in
  // Aplana_Poligono.
  if (tin) tin->Lineas_Modificadas = 1;
}

bool TRelieve::Esta_Modificado() {
  // Any of the three marks is enough, so clearing the element's own mark does not help while the
  // grid or the landscape still reports changes.
  return TElementoGPS::Esta_Modificado() || (tin && tin->Esta_Modificado()) || (dem && dem->Esta_Modificado());
}

bool TRelieve::Crea_Menu_Contextual(TVectorComandas& c, int flags) {
  // Bit 0 of flags leaves out command 652 and the submenu with 656; bit 1 adds 123. The map
  // submenu needs both bits clear and the setting on, so flags = 3 gives 123 but none of the
  // others.
  const bool primero = flags & 1, segundo = flags & 2;
  for (int id : {653, 650, 654, 10}) c.Anyade_Comanda(id);
  if (!primero) c.Anyade_Comanda(652);
  c.Anyade_Comanda(655);
  if (segundo) c.Anyade_Comanda(123);
  c.Anyade_Comanda(10);
  if (!primero) {
    auto* sub = new TVectorComandas();
    sub->Anyade_Comanda(656);
    c.Anyade_Submenu(Idioma_DorodEDE.Texto(96), sub);
  }
  auto* sub = new TVectorComandas();
  for (int id : {657, 658, 659, 661}) sub->Anyade_Comanda(id);
  c.Anyade_Submenu(Idioma_Menu.Texto(150), sub);
  if (!primero && !segundo && Dems_Como_Mapas_Relieves()) {
    auto* mapas = new TVectorComandas();
    mapas->Anyade_Comanda(358);
    mapas->Anyade_Comanda(357);
    c.Anyade_Submenu(Idioma_Mapas.Texto(91), mapas);
  }
  return true;
}

bool TRelieve::Carga(int, DString&, bool& falta_fichero, bool, TMonitorProc* monitor) {
  falta_fichero = false;
  // Nothing is read from disk here: a grid gets its height colours prepared, a landscape needs no
  // step, and the result is true either way.
  if (dem) dem->Crea_Colores_Hipsometricos(true, monitor);
  return true;
}
