// Calibrations that travel with a picture: world files, INF corner files of
// GIF pictures, MrSID sheet names and plug-in calibrations; writing a world
// file; the ECW georeference block of a map; the extent of an imported
// calibration.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <string>

#include "Charts.h"
#include "Charts_util.h"
#include "Compresor_ecw.h"
#include "Datums.h"
#include "Dib_formato.h"
#include "Fichero_idioma.h"
#include "Fichero_qor.h"
#include "Idioma_gps.h"
#include "Mapas_dll.h"
#include "Plat_datafile.h"
#include "Proy_geograficas.h"
#include "Rectangulo2d.h"
#include "Top50.h"

namespace {

// A number of a world file line: a comma may stand for the decimal point.
double Numero_World(const DString& linea) {
  // The change is made on a copy, so the caller's line keeps its text: "0,5" is read as 0.5.
  DString s = linea;
  s.Quita_Espacios();
  s.Sustituye_Caracter(',', '.');
  return s.Real();
}

// One INF corner part such as "2.10.30E"; false when it does not parse.
bool Parte_INF(const DString& texto, double& valor, char& hemisferio) {
  DString s = texto;
  s.Quita_Espacios();
  const int n = s.Longitud();
  if (n < 2) return false;
  hemisferio = s.Caracter(n - 1);
  // Lower case letters are raised first, so "2.10.30e" is taken like "2.10.30E".
  if (hemisferio >= 'a' && hemisferio <= 'z') hemisferio = char(hemisferio - 'a' + 'A');
  if (std::strchr("NSEW", hemisferio) == nullptr) return false;
  std::vector<DString> c;
  s.Subcadena_Longitud(0, n - 1).Trocea(".", c, -1, true);
  if (c.size() != 3) return false;
  // All three parts are checked before any is converted, so `valor` is written only for a corner
  // part that parses.
  for (const DString& d : c)
    if (!d.Es_Numero()) return false;
  // Degrees, minutes and seconds: "2.10.30E" gives 2 + 10/60 + 30/3600 = 2.175. The sign is
  // applied after the sum, so that minutes and seconds pull the same way as the degrees:
  // "2.10.30W" gives -2.175.
  valor = double(c[0].Entero()) + double(c[1].Entero()) / 60 + double(c[2].Entero()) / 3600;
  if (hemisferio == 'S' || hemisferio == 'W') valor = -valor;
  return true;
}

// The two parts may come in either order, since the hemisphere letters tell which one is the
// longitude. Two longitudes or two latitudes are refused, and `c` is written only on success.
bool Esquina_INF(const DString& linea, TPuntoCoord& c) {
  std::vector<DString> p;
  linea.Trocea(",", p, -1, true);
  if (p.size() < 2) return false;
  double a = 0, b = 0;
  char ha = 0, hb = 0;
  if (!Parte_INF(p[0], a, ha) || !Parte_INF(p[1], b, hb)) return false;
  const bool a_lon = ha == 'E' || ha == 'W';
  const bool b_lon = hb == 'E' || hb == 'W';
  if (a_lon == b_lon) return false;
  c = a_lon ? TPuntoCoord(a, b) : TPuntoCoord(b, a);
  return true;
}

}  // namespace

// Tries the sources in a fixed order and stops at the first that works: an SDW file whatever the
// picture's type, then what suits the extension. `completo` becomes true only for an ECW or JP2
// picture that brings its own calibration. When nothing works, the readers' own messages give way
// to the general text.
bool TMapa::Lee_Calibracion_Externa(const char* nombre, DString& error, bool& completo) {
  completo = false;
  const TStringNomFitx n(nombre);
  auto prueba_world = [&](const char* ext, const char* imagen_ext) {
    TStringNomFitx w;
    if (!Busca_Companion(n, ext, w)) return false;
    DString e;
    // The picture has not been opened, so its size goes in as -1, unknown. The message in `e` is
    // dropped because a failure here only means that the next candidate is tried.
    if (!Lee_Calibracion_World(w.Cadena.Texto(), e, -1, -1)) return false;
    Fichero_Imagen = n;
    // The caller may have named the world file itself: "photo.tfw" then gives "photo.tif" as the
    // picture.
    if (n.Es_Extension(ext)) Fichero_Imagen.Cambia_Extension(imagen_ext);
    return true;
  };
  if (prueba_world("sdw", "sid")) return true;
  if (n.Es_Extension("SID")) {
    if (Lee_Calibracion_SID(nombre, error)) return true;
  } else if (n.Es_Extension("ECW") || n.Es_Extension("JP2")) {
    bool calibrado = false;
    // Success alone is not enough: `calibrado` must be set too before the calibration is accepted.
    if (Calibra_ECW(nombre, error, calibrado) && calibrado) {
      completo = true;
      return true;
    }
  } else {
    if (prueba_world("TFW", "tif") || prueba_world("TIFW", "tif") || prueba_world("JGW", "jpg") ||
        prueba_world("JPGW", "jpg") || prueba_world("rsw", "rs"))
      return true;
    TStringNomFitx otro;
    if (Busca_Companion(n, "INF", otro) && Lee_Calibracion_INF(otro.Cadena.Texto(), error)) return true;
    if (Busca_Companion(n, "INI", otro)) Lee_Calibracion_INI(otro.Cadena.Texto(), error);
    if (Busca_Companion(n, "TAB", otro)) Lee_Calibracion_TAB(otro.Cadena.Texto(), error);
  }
  error = Idioma_Mapas.Texto(56);
  return false;
}

bool TMapa::Lee_Georeferencia(const char* nombre, DString& error, bool& completo) {
  if (!Lee_Calibracion_Externa(nombre, error, completo)) return false;
  // The world and INF readers set the picture's name themselves; the given name is used only when
  // it is still empty.
  if (Fichero_Imagen.Es_Vacio()) Fichero_Imagen.Asigna(nombre);
  return true;
}

bool TMapa::Calibra_Desde_Proyeccion(DString& error) {
  // The metric mode has to be off before the coordinates are derived, because it decides how the
  // projected positions are understood.
  if (Proyeccion_Mapa.Tipo() == TProyeccionLatLon::Numero_Proyeccion) Proyeccion_Mapa.Asigna_Metrico(0);
  // The side files give projected positions: the coordinates come from them.
  if (!Deriva_Coordenadas(error)) {
    // The general message is used only when Deriva_Coordenadas gave none of its own.
    if (error.Es_Vacia()) error.Asigna_Texto("Unknown error reading map calibration.");
    return false;
  }
  Crea_Matriz_Transformacion();
  return true;
}

bool TMapa::Lee_Calibracion_World(const char* nombre, DString& error, int ancho, int alto) {
  TFicheroQOR f;
  if (!f.Abre(nombre, MODO_LEER | MODO_TEXTO)) {
    error = Formatea_Idioma(Idioma_DorodEDE.Texto(50), nombre);
    return false;
  }
  double L[6] = {0, 0, 0, 0, 0, 0};
  for (double& v : L) {
    DString l;
    f.Lee_Linea(l, 19999);
    // A blank or missing line counts as 0, so a short file is still accepted.
    v = l.Es_Vacia() ? 0 : Numero_World(l);
  }
  Puntos.Vacia();
  int w = ancho, h = std::abs(alto);
  // A negative size means unknown. Any nominal size serves, because the three corners are computed
  // from the same six numbers and so lie on the same plane transformation.
  if (ancho < 0 || alto < 0) w = h = 100;
  auto punto = [&](double col, double fila) {
    TPuntoUnion& p = Puntos.Nuevo();
    p.Pixel = vector2D(col, fila);
    // The row term of x is line 2, the column term of y line 3.
    p.Proyectado = vector2D(L[0] * col + L[1] * fila + L[4], L[2] * col + L[3] * fila + L[5]);
    p.Proyectado_Dado = p.Proyectado;
  };
  punto(0, 0);
  punto(w, h);
  punto(w, 0);
  Ajuste_Ejes = false;
  Calibracion_Proyectada = true;
  // A world file does not tell the size of its picture, so both stay unknown even when the caller
  // passed a size for the points. Calcula_Calibracion_ECW refuses a map in this state.
  Ancho = Alto = -1;
  return true;
}

bool TMapa::Lee_Calibracion_INF(const char* nombre, DString& error) {
  TFicheroQOR f;
  if (!f.Abre(nombre, MODO_LEER | MODO_TEXTO)) {
    error = Formatea_Idioma(Idioma_DorodEDE.Texto(50), nombre);
    return false;
  }
  DString l1, l2;
  f.Lee_Linea(l1, 19999);
  f.Lee_Linea(l2, 19999);
  TPuntoCoord a, b;
  if (!Esquina_INF(l1, a) || !Esquina_INF(l2, b)) return false;
  TStringNomFitx gif;
  if (!Busca_Companion(TStringNomFitx(nombre), "GIF", gif)) {
    // With no GIF found, the plain replaced name is used, and reading the picture below decides
    // the outcome.
    gif.Asigna(nombre);
    gif.Cambia_Extension("GIF");
  }
  Fichero_Imagen = gif;
  // The INF file gives only two corner coordinates. The picture is read for its size, which is the
  // pixel position of the second corner.
  TDibIGformat dib;
  if (!dib.Lee(gif.Cadena.Texto(), error)) return false;
  Puntos.Vacia();
  TPuntoUnion& p0 = Puntos.Nuevo();
  p0.Pixel = vector2D(0, 0);
  p0.Coordenada.Asigna_Grados(a);
  TPuntoUnion& p1 = Puntos.Nuevo();
  p1.Pixel = vector2D(dib.Ancho(), dib.Alto());
  p1.Coordenada.Asigna_Grados(b);
  Ancho = dib.Ancho();
  Alto = dib.Alto();
  Ajuste_Ejes = false;
  // The corners are degrees, not projected positions, so Limites_Calibracion must take them from
  // `Coordenada`.
  Calibracion_Proyectada = false;
  return true;
}

bool TMapa::Lee_Calibracion_INI(const char*, DString&) { return false; }

bool TMapa::Lee_Calibracion_TAB(const char* nombre, DString& error) {
  TFicheroQOR f;
  if (!f.Abre(nombre, MODO_LEER | MODO_TEXTO)) {
    error = Formatea_Idioma(Idioma_DorodEDE.Texto(50), nombre);
    return false;
  }
  DString l;
  do {
    l.Vacia();
    f.Lee_Linea(l, 19999);
  } while (!l.Es_Vacia());
  return false;
}

bool TMapa::Graba_Calibracion_World(const char* nombre, DString& error, TMonitorProc*) {
  // In metric mode the matrix of projection type 1 would give metric numbers. The mode is turned
  // off while the six values are taken, and points and matrix are computed again after each switch
  // because they depend on it.
  const bool metrica = Proyeccion_Mapa.Tipo() == 1 && Proyeccion_Mapa.Es_Metrico();
  const uint8_t modo = Proyeccion_Mapa.Es_Metrico();
  DString e;
  if (metrica) {
    Proyeccion_Mapa.Asigna_Metrico(0);
    Calcula_Puntos_Proyectados(e);
    Crea_Matriz_Transformacion();
  }
  // x per column, minus x per working-pixel y (rows grow downwards) ...
  const double L[6] = {Matriz_Q.m[0], -Matriz_Q.m[1], Matriz_Q.m[3], -Matriz_Q.m[4], Matriz_Q.m[2], Matriz_Q.m[5]};
  if (metrica) {
    Proyeccion_Mapa.Asigna_Metrico(modo);
    Calcula_Puntos_Proyectados(e);
    Crea_Matriz_Transformacion();
  }
  DString texto;
  for (double v : L) {
    DString l;
    // The line ends are written out because the file is opened in binary mode. The many decimals
    // matter when a pixel covers a tiny fraction of a degree.
    l.Formatea("%.15f\r\n", v);
    texto.Anade(l);
  }
  TFicheroQOR f;
  if (!f.Abre(nombre, MODO_ESCRIBIR | MODO_BINARIO | MODO_SEGURO)) {
    error = Formatea_Idioma(Idioma_DorodEDE.Texto(51), nombre);
    return false;
  }
  f.Graba_Bytes(texto.Texto(), texto.Longitud());
  // The save counts as done only once the close succeeds.
  if (!f.Cierra()) {
    error = Formatea_Idioma(Idioma_DorodEDE.Texto(51), nombre);
    return false;
  }
  return true;
}

namespace {
// Atomic, so that one thread may set the reader while another is loading a map.
std::atomic<TLectorCalibracionPlugIn> lector_calibracion{nullptr};
}

void Pon_Lector_Calibracion_PlugIn(TLectorCalibracionPlugIn lector) { lector_calibracion = lector; }

bool TMapa::Lee_Calibracion_PlugIn(const char* nombre, DString& error, bool& valido) {
  // The pointer is copied once, so that the test and the call below use the same reader even if it
  // is replaced in between.
  const TLectorCalibracionPlugIn lector = lector_calibracion;
  DString texto;
  texto.Reserva(2000);
  if (!lector) {
    error = Error_Sin_PlugIn;
    return false;
  }
  // The plug-in only supplies text; Lee_Calibracion_Texto turns it into the calibration.
  if (!lector(nombre, texto, error)) return false;
  return Lee_Calibracion_Texto(nombre, texto.Texto(), error, valido);
}

bool TMapa::Lee_Calibracion_SID(const char* nombre, DString& error) {
  bool valido = true;
  // Cleared first, so that the test for an empty message below concerns this reading and not an
  // earlier one.
  error.Vacia();
  if (Lee_Calibracion_PlugIn(nombre, error, valido)) return true;
  if (error.Es_Vacia()) error = "Error in TMapa::Lee_Calibracion_SID";
  return false;
}

bool TMapa::Abre_SID(const char* nombre, DString& error) {
  const DString parte = TStringNomFitx(nombre).Nombre();
  // A sheet name has at least eight characters and starts like "N-31-": hemisphere, dash, two
  // characters for the zone, dash.
  const bool hoja = parte.Longitud() > 7 && (parte.Caracter(0) == 'N' || parte.Caracter(0) == 'S') &&
                    parte.Caracter(1) == '-' && parte.Caracter(4) == '-';
  if (!Lee_Calibracion_SID(nombre, error)) return false;
  if (!hoja) {
    error = "This MrSID file is not calibrated. Please, calirate it first, and then open the calibration file.";
    return false;
  }
  // Datum, projection and zone come from the sheet name. They are set after the reading, so that
  // they replace what it left, and before Deriva_Coordenadas, which needs them.
  Datum = 0;
  Proyeccion_Mapa.Asigna_Tipo(0);
  TZonaUTM zona;
  // "N-31-" gives 3 * 10 + 1 = 31.
  zona.Numero = int8_t((parte.Caracter(2) - '0') * 10 + (parte.Caracter(3) - '0'));
  // The name tells the hemisphere but not the latitude band, so one fixed letter stands for each
  // hemisphere.
  zona.Letra = parte.Caracter(0) == 'N' ? 'T' : 'B';
  Proyeccion_Mapa.Asigna_Zona(zona);
  Fichero_Imagen.Asigna(nombre);
  Fichero.Asigna(nombre);
  Pon_Flag(FLAG_ELEM_NUEVO, true);
  return Deriva_Coordenadas(error);
}

// The return value tells whether the numbers could be computed, `utilizable` whether an ECW file
// can carry them. A rotated map, or a projection without an ECW name, returns true with
// `utilizable` false.
bool TMapa::Calcula_Calibracion_ECW(TDatosCalibracionECW& d, bool& utilizable, DString& error) {
  utilizable = false;
  try {
    TPuntoCoord c[3];
    const vector2D px[3] = {{0, 0}, {double(Ancho), double(Alto)}, {double(Ancho), 0}};
    // The corners are top left, bottom right and top right. Sizes below 1 are refused here, before
    // they are used as divisors.
    for (int i = 0; i < 3; ++i)
      if (!Pixel_a_Coordenada(px[i], c[i]) || Ancho < 1 || Alto < 1) {
        error = "Error calculating ECW calibration";
        return false;
      }
    double X[3], Y[3];
    if (Proyeccion_Mapa.Tipo() != 1) {
      d.Unidades = 1;
      for (int i = 0; i < 3; ++i) {
        vector2D p;
        Proyeccion_Mapa.Grados_a_XY(c[i], p, datum_trabajo_);
        X[i] = p.x;
        Y[i] = p.y;
      }
    } else {
      d.Unidades = 2;
      for (int i = 0; i < 3; ++i) {
        X[i] = c[i].Longitud;
        Y[i] = c[i].Latitud;
      }
    }
    d.Origen_X = X[0];
    d.Origen_Y = Y[0];
    // Signed size of a pixel: from 500000 to 510000 over 1000 columns gives 10, and from 4600000
    // down to 4590000 over 1000 rows gives -10.
    d.Celda_X = (X[1] - X[0]) / Ancho;
    d.Celda_Y = (Y[1] - Y[0]) / Alto;
    const double dx = X[2] - X[0], dy = Y[2] - Y[0];
    // The top edge must have some length and run to the right within 0.001 radians. With dx =
    // 10000, a dy of 5 gives 0.0005 and passes, while 20 gives 0.002 and fails; a mirrored edge
    // gives an angle near pi and fails too.
    const bool norte_arriba = (std::fabs(dy) > 0.0001 || std::fabs(dx) > 0.0001) && std::fabs(std::atan2(dy, dx)) < 0.001;
    d.Datum = Lista_Datums.Nombre_Corto(datum_trabajo_);
    const bool con_nombre = Proyeccion_Mapa.Nombre_ECW(d.Proyeccion);
    utilizable = con_nombre && norte_arriba;
    return true;
  } catch (...) {
    error = "Undefined error in TMapa::Calcula_Calibracion_ECW";
    return false;
  }
}

bool TMapa::Limites_Calibracion(TRectangulo2D& rect) {
  // Without a projection or a valid datum the given positions themselves serve as plane
  // coordinates, which overwrites `Proyectado` in the points and rebuilds the matrix. Otherwise
  // the existing matrix is used, so it must have been made before. `Ancho` and `Alto` must be
  // known in both cases.
  if (Proyeccion_Mapa.Esta_Vacia() || !Lista_Datums.Es_Indice(Datum)) {
    for (int i = 0; i < Puntos.Num(); ++i) {
      TPuntoUnion& p = Puntos.Punto(i);
      p.Proyectado = Calibracion_Proyectada ? p.Proyectado_Dado : vector2D(p.Coordenada.X(), p.Coordenada.Y());
    }
    if (!Crea_Matriz_Transformacion()) return false;
  }
  const vector3D a = Pixel_a_Proyeccion(vector2D(0, 0));
  const vector3D b = Pixel_a_Proyeccion(vector2D(Ancho, Alto));
  rect = TRectangulo2D::TRectangulo2D_Puntos(vector2D(a.x, a.y), vector2D(b.x, b.y));
  return true;
}

bool TMapa::Abre_TOP50(const char* nombre, DString& error) {
  if (!Comprueba_Top50(error)) return false;
  std::string hoja = nombre;
  const size_t p = hoja.find(".top50");
  // The sheet reader gets the name without the extension.
  if (p != std::string::npos) hoja.resize(p);
  TDatosCalibracionTOP50 d{};
  if (!Lee_Calibracion_Top50(hoja.c_str(), d, error)) return false;
  Ancho = d.Ancho;
  Alto = d.Alto;
  // The datum name may fill its whole field with no closing zero, so its length is bounded by the
  // field.
  const std::string nombre_datum(d.Datum, strnlen(d.Datum, sizeof d.Datum));
  const int datum = Lista_Datums.Busca_Nombre(nombre_datum.c_str());
  if (datum < 0) {
    error = Idioma_DorodEDE.Texto(56);
    error.Anade_Texto(nombre_datum.c_str());
    return false;
  }
  Datum = datum;
  Proyeccion_Mapa.Asigna_Tipo(19);
  Puntos.Vacia();
  // The count comes from the sheet's data; it is held between 0 and 10 before it drives the loop.
  const int n = std::clamp(int(d.Num_Puntos), 0, 10);
  for (int i = 0; i < n; ++i) {
    TPuntoUnion& q = Puntos.Nuevo();
    q.Pixel = vector2D(d.Puntos[i].X, d.Puntos[i].Y);
    q.Coordenada.Asigna_Grados(TPuntoCoord(d.Puntos[i].Longitud, d.Puntos[i].Latitud));
  }
  if (std::strcmp(nombre, "Top. Karte 1:50000 Bayern (Süd).top50") == 0) Offset_Calibracion = vector2D(-50, 0);
  Calibracion_Proyectada = false;
  Fichero_Imagen.Asigna(nombre);
  Fichero.Asigna(nombre);
  // Here the coordinates are given and the projected positions follow from them, the reverse of a
  // world file.
  return Calcula_Puntos_Proyectados(error);
}

bool TMapa::Guarda_ECW_Calibrado(const char* nombre, double ratio, bool& con_calibracion, DString& error,
                                 TMonitorProc* monitor) {
  con_calibracion = false;
  if (!Imagen) {
    error = "Error, no image loaded";
    return false;
  }
  TDatosCalibracionECW d;
  bool utilizable = false;
  if (!Calcula_Calibracion_ECW(d, utilizable, error)) return false;
  // A calibration that ECW cannot express does not stop the save: the picture is written without
  // it, and `con_calibracion` stays false to tell the caller.
  if (!::Graba_ECW(*Imagen, nombre, error, utilizable ? &d : nullptr, monitor, ratio)) return false;
  // JPEG 2000 files are written without their georeferencing boxes: the map
  // keeps its calibration in its own definition file.
  con_calibracion = utilizable && !TStringNomFitx(nombre).Es_Extension("jp2");
  return true;
}
