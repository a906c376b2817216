// Other elevation files: Arc/Info ASCII grids (the import, which may have to
// ask for a projection), the fixed 71 x 49 text grid, the refusal of USGS
// files, the numbered point list and the grid's record in the map index.
//
// Text grids are read from one buffer with a locale-free number conversion;
// their counts are checked against the bytes that follow before anything is
// allocated.
#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>
#include <string>

#include "Datums.h"
#include "Dem.h"
#include "Fichero_idioma.h"
#include "Fichero_qor.h"
#include "Idioma_gps.h"
#include "Monitor_proc.h"
#include "Nom_fitx.h"
#include "Proy_nacionales.h"
#include "Proy_utm.h"
#include "Unidades.h"

namespace {

constexpr const char* kNoEsAscii = "This file seems not to be a TXT Arcview DEM";
constexpr int Magnitud_Longitud = 1;

bool Blanco(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The next word as a number: blanks and line ends skipped, the word ends at
// the next one, a zero or the end; decimal point only; an empty or unreadable
// word gives 0.
double Lee_Palabra_Real(const char*& p, const char* fin) {
  while (p < fin && Blanco(*p)) ++p;
  const char* inicio = p;
  while (p < fin && !Blanco(*p) && *p != 0) ++p;
  // A zero byte that ends the word is stepped over, so the next call starts behind it instead of
  // finding an empty word again.
  if (p < fin && *p == 0) ++p;
  const char* a = inicio;
  if (a < p && *a == '+') ++a;
  double v = 0;
  // Only the error code counts here, so 12abc gives 12 and a value too large for a double gives 0.
  if (std::from_chars(a, p, v).ec != std::errc()) return 0;
  return v;
}

// The next word as a number, as Lee_Palabra_Real reads it; a value not read
// is never taken for 0: 1 when the text has ended (no word), 2 when the word
// is no number, 0 when read.
int Lee_Real(const char*& p, const char* fin, double& v) {
  while (p < fin && Blanco(*p)) ++p;
  // A zero byte counts as the end of the text and is not stepped over, so further calls keep
  // giving 1.
  if (p >= fin || *p == 0) return 1;
  const char* inicio = p;
  while (p < fin && !Blanco(*p) && *p != 0) ++p;
  const char* a = inicio;
  if (a < p && *a == '+') ++a;
  const auto r = std::from_chars(a, p, v);
  // The number has to fill the whole word: 12abc gives 2, although v then already holds 12.
  return r.ec == std::errc() && r.ptr == p ? 0 : 2;
}

bool Es_Numero(const std::string& s) {
  const char* a = s.data() + (!s.empty() && s[0] == '+' ? 1 : 0);
  const char* b = s.data() + s.size();
  double v;
  const auto r = std::from_chars(a, b, v);
  return r.ec == std::errc() && r.ptr == b;
}

// Drops the fraction and clamps to 16 bits: 12.9 gives 12 and 40000 gives 32767. The negated
// comparison also catches NaN, which becomes -32768 and never reaches the cast, where it would be
// undefined.
int16_t A_16(double v) {
  if (!(v > -32768.0)) return -32768;
  if (v >= 32767.0) return 32767;
  return static_cast<int16_t>(v);
}

// The whole file, or false when it cannot be opened or read.
bool Lee_Fichero(const char* nombre, std::string& texto) {
  TFicheroQOR f;
  if (!f.Abre(nombre, MODO_LEER | MODO_BINARIO | MODO_HANDLE)) return false;
  const int64_t n = f.Tamano64();
  if (n < 0 || uint64_t(n) > texto.max_size()) return false;
  texto.resize(size_t(n));
  return n == 0 || f.Lee_Bloque(texto.data(), n);
}

std::string Recorta(std::string_view s) {
  size_t a = 0, b = s.size();
  while (a < b && Blanco(s[a])) ++a;
  while (b > a && Blanco(s[b - 1])) --b;
  return std::string(s.substr(a, b - a));
}

}  // namespace

// ---------------------------------------------------------------- Arc/Info ASCII grids

bool Tdem::Importa(const char* nombre, bool& necesita_proyeccion, DString& error, const TProyeccion* proyeccion,
                   int datum, TMonitorProc* monitor) {
  const TStringNomFitx n(nombre ? nombre : "");
  if (!n.Es_Extension("HDR")) return Lee_Grid_Ascii(nombre, necesita_proyeccion, error, proyeccion, datum, monitor);
  Fichero = n;
  // Lee_Hdr is given no name, so Fichero has to be set before it.
  if (!Lee_Hdr(error)) return false;
  DString error_prj;
  // A projection found by Lee_Prj wins over the one passed in; when there is none, its message is
  // dropped, since the caller's projection can still serve.
  if (Lee_Prj(error_prj)) {
    necesita_proyeccion = false;
    return Lee2(nombre, error, true, monitor);
  }
  if (!proyeccion || proyeccion->Esta_Vacia() || datum < 0) {
    // True here means that only the header is in: the caller has to ask for a projection and a
    // datum and call again, which reads the header anew.
    necesita_proyeccion = true;
    return true;
  }
  necesita_proyeccion = false;
  Indice_Datum = datum;
  Proyeccion.Copia(proyeccion);
  if (Proyeccion.Tipo() == TProyeccionUTM::Numero_Proyeccion) {
    TZonaUTM zona;
    Proyeccion.Zona(zona);
    Rect_Coord_Fichero.Esquina1.Zona = Rect_Coord_Fichero.Esquina2.Zona = zona;
  }
  // The corners are checked first, then moved to the configured datum, and the XY rectangle
  // follows from the result. Samples come last, so bad corners cost no loading.
  if (!Valida_Esquinas(error)) return false;
  Lee_Ext();
  Aplica_Datum();
  Calcula_Rectangulo_XY();
  return Lee_Datos_Bil(error, monitor);
}

// Takes the header line by line, with keys in any order before NODATA_VALUE and in either case,
// then the samples in one pass from the same buffer. Without a projection or datum it stops after
// the header, sets necesita_proyeccion and returns true; the second call starts again from the
// file.
bool Tdem::Lee_Grid_Ascii(const char* nombre, bool& necesita_proyeccion, DString& error,
                          const TProyeccion* proyeccion, int datum, TMonitorProc* monitor) {
  Fichero.Asigna(nombre);
  std::string texto;
  if (!Lee_Fichero(nombre, texto)) {
    error = Formatea_Idioma(Idioma_DorodEDE.Texto(50), nombre);
    return false;
  }
  const char* p = texto.data();
  const char* const fin = p + texto.size();
  double xll = 0, yll = 0;
  // Held in 64 bits so that the size check after the loop can multiply them without wrapping.
  int64_t columnas = Num_Columnas, filas = Num_Filas;
  for (bool cabecera = true; cabecera && p < fin;) {
    const char* fin_linea = p;
    while (fin_linea < fin && *fin_linea != '\n' && *fin_linea != '\r') ++fin_linea;
    const std::string linea = Recorta(std::string_view(p, size_t(fin_linea - p)));
    const char* siguiente = fin_linea;
    while (siguiente < fin && (*siguiente == '\n' || *siguiente == '\r')) ++siguiente;
    if (linea.empty()) {
      p = siguiente;
      continue;
    }
    // A header without NODATA_VALUE (GDAL writes none for grids without
    // voids) ends where the first row of numbers begins.
    const size_t corte = linea.find_first_of(" \t");
    if (columnas > 0 && filas > 0 && Es_Numero(linea.substr(0, corte))) break;
    const size_t valor_en = corte == std::string::npos ? corte : linea.find_first_not_of(" \t", corte);
    if (valor_en == std::string::npos || linea.find_first_of(" \t", valor_en) != std::string::npos) {
      error = kNoEsAscii;
      return false;
    }
    DString clave(linea.substr(0, corte));
    clave.Mayusculas();
    const DString valor(linea.substr(valor_en));
    p = siguiente;
    if (clave == "NCOLS") {
      columnas = valor.Entero();
    } else if (clave == "NROWS") {
      filas = valor.Entero();
    } else if (clave == "XLLCORNER" || clave == "XLLCENTER") {
      xll = valor.Real();
    } else if (clave == "YLLCORNER" || clave == "YLLCENTER") {
      yll = valor.Real();
    } else if (clave == "CELLSIZE") {
      Dx = Dy = valor.Real();
    } else if (clave == "XCELLSIZE" || clave == "XDIM") {
      Dx = valor.Real();
    } else if (clave == "YCELLSIZE" || clave == "YDIM") {
      Dy = valor.Real();
    } else if (clave == "3DEM") {
      error = "Senderix cannot import this DEM format. (3DEM)";
      return false;
    } else if (clave == "NODATA_VALUE") {
      const double s = valor.Real();
      // Clamped before the cast, as converting a double outside the int32 range is undefined; NaN
      // falls into the first case.
      Sin_Datos = !(s > -2147483648.0) ? std::numeric_limits<int32_t>::min()
                  : s >= 2147483647.0  ? std::numeric_limits<int32_t>::max()
                                       : static_cast<int32_t>(s);
      // Samples start right after this line, so a header key below it would be taken for a sample.
      cabecera = false;
    } else {
      error = "Unknown line: ";
      error.Anade(linea.c_str());
      return false;
    }
  }
  // Each sample takes a digit and a separator at least: counts that cannot be
  // in the rest of the file are a damaged header, not a grid to allocate.
  const int64_t resto = fin - p;
  // A 3 x 2 grid needs at least 11 bytes: six digits and five separators. Both limits are tested
  // before the product, which at their largest still fits in 64 bits.
  if (columnas <= 0 || filas <= 0 || columnas > std::numeric_limits<int32_t>::max() ||
      filas > std::numeric_limits<int32_t>::max() || columnas * filas * 2 - 1 > resto) {
    error = kNoEsAscii;
    return false;
  }
  Num_Columnas = int32_t(columnas);
  Num_Filas = int32_t(filas);
  // The span is one step less than the count: yll 1000 with 5 rows of 25 puts the top row at 1100.
  Esquina_Sup_Izq = vector2D(xll, yll + (Num_Filas - 1) * Dy);
  Esquina_Inf_Der = vector2D(xll + (Num_Columnas - 1) * Dx, yll);
  Deriva_Cabecera(Esquina_Sup_Izq.x, Esquina_Sup_Izq.y);
  if (!proyeccion || proyeccion->Esta_Vacia() || datum < 0) {
    Rect_XY = TRectangulo2D::TRectangulo2D_Puntos(Esquina_Sup_Izq, Esquina_Inf_Der);
    necesita_proyeccion = true;
    return true;
  }
  necesita_proyeccion = false;
  Proyeccion.Copia(proyeccion);
  TZonaUTM zona;
  const bool utm = Proyeccion.Tipo() == TProyeccionUTM::Numero_Proyeccion;
  if (utm) Proyeccion.Zona(zona);
  for (TPuntoCoordProy* e : {&Rect_Coord_Fichero.Esquina1, &Rect_Coord_Fichero.Esquina2}) {
    e->Proyeccion = static_cast<int8_t>(Proyeccion.Tipo());
    if (utm) e->Zona = zona;
  }
  Rect_Coord = Rect_Coord_Fichero;
  Rect_XY = TRectangulo2D::TRectangulo2D_Puntos(Esquina_Sup_Izq, Esquina_Inf_Der);
  Indice_Datum = datum;
  Calcula_Rectangulo_XY();

  // Floats when the first row shows a decimal point.
  const size_t mira = size_t(std::min<int64_t>(resto, columnas * 30));
  const bool flotantes = std::memchr(p, '.', mira) != nullptr;
  Libera_Datos();
  Visor_Paginado.reset();
  Bytes_Muestra = flotantes ? 4 : 2;
  Orden_Intel = 1;
  Bytes_Fila = int64_t(Num_Columnas) * Bytes_Muestra;
  Tam_Datos = Tamano_Datos();
  // Reserva_Datos takes no size, so the sample width, row length and total are set first.
  if (!Reserva_Datos(error)) return false;
  if (monitor) {
    monitor->Total = Num_Filas;
    monitor->Posicion = 0;
  }
  const bool convierte = Proyeccion.Unidad_Z != TProyeccion::Unidad_Metros;
  uint8_t* destino = Datos;
  for (int r = 0; r < Num_Filas; ++r) {
    for (int c = 0; c < Num_Columnas; ++c) {
      double v = 0;
      if (const int leido = Lee_Real(p, fin, v); leido != 0) {
        // The index of the failed value is also the count of values read: with 10 columns, r 2 and
        // c 3 give 23.
        const int64_t leidos = int64_t(r) * Num_Columnas + c;
        const int64_t anunciados = int64_t(Num_Filas) * Num_Columnas;
        std::string t = "The grid " + std::string(nombre) + " ";
        if (leido == 1)
          t += "ends after " + std::to_string(leidos) + " of the " + std::to_string(anunciados) +
               " values its header announces: it may have been cut short.";
        else
          t += "holds a value that is no number at row " + std::to_string(r + 1) + ", column " +
               std::to_string(c + 1) + ".";
        error = t.c_str();
        // A half-filled grid is not kept.
        Libera_Datos();
        return false;
      }
      // Values of -998 and below stay as they are, because a void mark must survive: -9999 taken
      // from feet to metres would become about -3048.
      if (convierte && v > -998) v = Unidades.Convierte(v, Magnitud_Longitud, Proyeccion.Unidad_Z, TProyeccion::Unidad_Metros);
      if (flotantes) {
        const float f = static_cast<float>(v);
        std::memcpy(destino, &f, 4);
        destino += 4;
      } else {
        const int16_t s = A_16(v);
        std::memcpy(destino, &s, 2);
        destino += 2;
      }
    }
    if (monitor) {
      monitor->Posicion = r + 1;
      // Cancelling returns false without writing to error, unlike the failures above.
      if (monitor->Cancelado()) return false;
    }
  }
  return true;
}

// ---------------------------------------------------------------- the fixed text grid and USGS files

bool Tdem::Lee_Dat(DString& error) {
  std::string texto;
  if (!Lee_Fichero(Fichero.Texto(), texto)) {
    error = Formatea_Idioma(Idioma_DorodEDE.Texto(50), Fichero.Texto());
    return false;
  }
  const char* p = texto.data();
  const char* const fin = p + texto.size();
  Libera_Datos();
  Visor_Paginado.reset();
  Num_Columnas = 71;
  Num_Filas = 49;
  Bytes_Muestra = 2;
  Bytes_Fila = 142;
  Tam_Datos = Tamano_Datos();
  Orden_Intel = 1;
  if (!Reserva_Datos(error)) return false;
  // The file starts with the southernmost row.
  for (int r = Num_Filas - 1; r >= 0; --r)
    for (int c = 0; c < Num_Columnas; ++c) {
      // Words are taken in file order while r counts down, which stores the northern row first. A
      // missing or unreadable word becomes height 0 here.
      const int16_t s = A_16(Lee_Palabra_Real(p, fin));
      std::memcpy(Datos + r * Bytes_Fila + c * 2, &s, 2);
    }
  for (int i = 0; i < 4; ++i) Lee_Palabra_Real(p, fin);
  // Each declarator is evaluated in turn, so the words are taken as west, east, south, north; a
  // 6000 in the file becomes 600000.
  const double oeste = Lee_Palabra_Real(p, fin) * 100, este = Lee_Palabra_Real(p, fin) * 100;
  const double sur = Lee_Palabra_Real(p, fin) * 100, norte = Lee_Palabra_Real(p, fin) * 100;
  Proyeccion.Asigna_Tipo(TProyeccionSuiza::Numero_Proyeccion);
  Dx = Dy = 250.0;
  Indice_Datum = -1;
  Offset_Grid_X = Offset_Grid_Y = 0;
  Esquina_Sup_Izq = vector2D(oeste, norte);
  Esquina_Inf_Der = vector2D(este, sur);
  TPuntoCoordProy& a = Rect_Coord_Fichero.Esquina1;
  TPuntoCoordProy& b = Rect_Coord_Fichero.Esquina2;
  a.Pon_X(std::min(oeste, este));
  a.Pon_Y(std::min(sur, norte));
  b.Pon_X(std::max(oeste, este));
  b.Pon_Y(std::max(sur, norte));
  Rect_Coord_Fichero.Valido = true;
  if (!Valida_Esquinas(error)) return false;
  Aplica_Datum();
  Calcula_Rectangulo_XY();
  return true;
}

bool Tdem::Lee_Usgs(DString& error) {
  TFicheroQOR f;
  if (!f.Abre(Fichero, MODO_LEER | MODO_BINARIO)) {
    error = Formatea_Idioma(Idioma_DorodEDE.Texto(50), Fichero.Texto());
    return false;
  }
  char cabecera[999];
  f.Lee_Bloque(cabecera, std::min<int64_t>(999, f.Tamano64()));
  error = "Senderix cannot open USGS dems";
  return false;
}

// ---------------------------------------------------------------- the point list

bool Tdem::Graba_Txt(DString& error, TMonitorProc* monitor) {
  TFicheroQOR f;
  if (!f.Abre(Fichero, MODO_ESCRIBIR | MODO_TEXTO | MODO_SEGURO)) {
    error = Formatea_Idioma(Idioma_DorodEDE.Texto(51), Fichero.Texto());
    return false;
  }
  f.Pon_Separador_Salida(0);
  const int origen = Indice_Datum_Configurado();
  const int destino = Datum_Exportacion < 0 ? origen : Datum_Exportacion;
  if (monitor) {
    monitor->Total = Num_Filas;
    monitor->Posicion = 0;
  }
  int64_t numero = 0;
  std::string linea;
  bool ok = true;
  for (int r = 0; r < Num_Filas && ok; ++r) {
    for (int c = 0; c < Num_Columnas && ok; ++c) {
      const double z = Altura_Celda(c, r, 1);
      // Leaves out cells at -777 or below, which covers void marks such as -9999, and NaN as well.
      if (!(z > -777)) continue;
      TPuntoCoord g;
      if (!Celda_a_Grados(c, r, g)) continue;
      g.Cambia_Datum(origen, destino);
      vector3D xyz(0, 0, 0);
      if (!Proyeccion_Exportacion.Grados_a_Proyeccion(g, xyz, destino)) continue;
      char b[160];
      // The number goes up only here, after the tests above, so points are numbered without gaps
      // from 1.
      const int n = std::snprintf(b, sizeof b, "%lld  %.3f  %.3f  %.3f  0\r\n", static_cast<long long>(++numero),
                                  xyz.x, xyz.y, z);
      // snprintf returns the length it would have needed, which may exceed the buffer; the minimum
      // keeps the write to the 159 characters it can hold.
      ok = n > 0 && f.Graba_Bytes(b, std::min<int>(n, int(sizeof b) - 1));
    }
    if (monitor) {
      monitor->Posicion = r + 1;
      if (monitor->Cancelado()) {
        f.Marca_Error_Escritura();
        f.Cierra();
        error = "Canceled!";
        return false;
      }
    }
  }
  if (!ok) f.Marca_Error_Escritura();
  // Cierra comes first so that the file is closed even when ok is already false; it can also
  // report a failure of its own.
  if (!f.Cierra() || !ok) {
    error = Formatea_Idioma(Idioma_DorodEDE.Texto(51), Fichero.Texto());
    return false;
  }
  return true;
}

// ---------------------------------------------------------------- the map index record

bool Tdem::Graba_Cabecera_Binaria(TFicheroQOR& f) {
  // Lee_Cabecera_Binaria reads these fields in this same order, so a change here needs the same
  // change there. The datum is stored by name and looked up again on reading, so its list position
  // may change.
  DString proyeccion;
  Proyeccion.Escribe_Texto(proyeccion);
  return f.Graba_Entero(1) && f.Graba_Entero(Num_Filas) && f.Graba_Entero(Num_Columnas) && f.Graba_Real(Dx) &&
         f.Graba_Real(Dy) && f.Graba_Real(Rect_Coord_Fichero.Esquina1.X()) &&
         f.Graba_Real(Rect_Coord_Fichero.Esquina1.Y()) && f.Graba_Real(Rect_Coord_Fichero.Esquina2.X()) &&
         f.Graba_Real(Rect_Coord_Fichero.Esquina2.Y()) && f.Graba_Texto(proyeccion.Texto()) &&
         f.Graba_Texto(Lista_Datums.Nombre_Datum(Indice_Datum).Texto());
}

// Gathers the record in locals and stores sizes and corners only once counts, projection and datum
// name are accepted. Proyeccion is read straight into the grid, so a failure after it leaves that
// member changed.
bool Tdem::Lee_Cabecera_Binaria(TFicheroQOR& f) {
  f.Lee_Entero();  // version
  const int32_t filas = f.Lee_Entero(), columnas = f.Lee_Entero();
  const double dx = f.Lee_Real(), dy = f.Lee_Real();
  const double x1 = f.Lee_Real(), y1 = f.Lee_Real(), x2 = f.Lee_Real(), y2 = f.Lee_Real();
  DString proyeccion, datum, error;
  if (f.Fin_Fichero() || !f.Lee_DString(proyeccion) || !f.Lee_DString(datum)) return false;
  if (filas <= 0 || columnas <= 0) return false;
  if (!Proyeccion.Lee_Texto(proyeccion.Texto(), error)) return false;
  const int indice = Lista_Datums.Busca_Nombre(datum.Texto());
  if (indice < 0) return false;
  Num_Filas = filas;
  Num_Columnas = columnas;
  Dx = dx;
  Dy = dy;
  Indice_Datum = indice;
  // With Dy above 0 the rows run south, so the top edge is the larger y: y1 1000 and y2 2000 give
  // a top of 2000, and a negative Dy gives 1000.
  Esquina_Sup_Izq = vector2D(x1, Dy > 0 ? y2 : y1);
  Esquina_Inf_Der = vector2D(x2, Dy > 0 ? y1 : y2);
  Rect_Coord_Fichero.Esquina1.Pon_X(x1);
  Rect_Coord_Fichero.Esquina1.Pon_Y(y1);
  Rect_Coord_Fichero.Esquina2.Pon_X(x2);
  Rect_Coord_Fichero.Esquina2.Pon_Y(y2);
  Rect_Coord_Fichero.Valido = true;
  if (Proyeccion.Tipo() == TProyeccionUTM::Numero_Proyeccion) {
    TZonaUTM zona;
    Proyeccion.Zona(zona);
    Rect_Coord_Fichero.Esquina1.Zona = Rect_Coord_Fichero.Esquina2.Zona = zona;
  }
  if (!Valida_Esquinas(error)) return false;
  Aplica_Datum();
  Calcula_Rectangulo_XY();
  return true;
}
