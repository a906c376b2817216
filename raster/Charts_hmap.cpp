// Multi-layer maps packed into HMAP containers, and the calibration of a map
// on a rectangle (container maps, vector maps, reference maps).
#include <cmath>

#include "Charts.h"
#include "Charts_util.h"
#include "Idioma_gps.h"
#include "Paquete_fichero.h"
#include "Punt_utm.h"

namespace {

constexpr int kGeografica = 1;
constexpr int kMercator = 2;
// Metres from the equator, roughly 72 degrees of latitude; beyond it Calibra_Rectangulo avoids
// Mercator.
constexpr double kNorte_Polar = 8000000.0;

}  // namespace

bool TMapa::Graba_HMAP(const char* nombre, DString& error, TMonitorProc* monitor) {
  if (Num_Submapas() < 2) {
    error = "This is not a multi-layer map. Cannot be saved as hmap";
    return false;
  }
  Vector<TStringNomFitx> lista(10, 10);
  Lista_Ficheros(lista);
  // The map's own definition is taken out because it goes in at the end under a fixed name. The
  // loop runs backwards so that a deletion does not shift entries still to be visited.
  for (int i = lista.Primer_Indice() + lista.Num_Elems() - 1; i >= lista.Primer_Indice(); --i)
    if (lista.Elem(i).Igual(Fichero.Cadena.Texto())) lista.Borra_Elem(i);
  std::vector<DString> nombres;
  for (int i = lista.Primer_Indice(); i < lista.Primer_Indice() + lista.Num_Elems(); ++i) {
    // Files beside the map lose their directory here. A name that stays absolute lies elsewhere
    // and could not be found again from inside the container.
    const TStringNomFitx n(Acortado(lista.Elem(i), Fichero));
    if (n.Es_Absoluto()) {
      error = "File with absolute path:";
      error.Anade(n.Cadena);
      return false;
    }
    if (!Resuelve_Nombre(n.Cadena.Texto()).Existe()) {
      error = "File not found: ";
      error.Anade(n.Cadena);
      return false;
    }
    bool repetido = false;
    for (const DString& d : nombres)
      if (TStringNomFitx(d).Igual(n.Cadena.Texto())) repetido = true;
    if (!repetido) nombres.push_back(n.Cadena);
  }
  // All the names are checked before the package is opened, so a refused file does not leave a
  // partial container behind.
  for (const DString& d : nombres) {
    const TStringNomFitx n(d);
    if (n.Es_Extension("sid") || n.Es_Extension("png") || n.Es_Extension("tif")) {
      error = "File not permited: ";
      error.Anade(d);
      return false;
    }
  }
  TArchivoMultipleWrite paquete;
  if (!paquete.Abre(nombre, error)) return false;
  for (const DString& d : nombres) {
    DString miembro;
    if (!paquete.Anade_Fichero(Resuelve_Nombre(d.Texto()).Cadena.Texto(), miembro, error, monitor)) return false;
  }
  // The definition is taken from disk as last saved; changes held only in memory are not packed.
  TFicheroQOR propio;
  if (!propio.Abre(Fichero.Cadena.Texto(), MODO_LEER | MODO_BINARIO)) {
    error = "File Not Found: ";
    error.Anade(Fichero.Cadena);
    return false;
  }
  DString miembro;
  // Lee_HMAP looks for this exact member name, so the two must change together.
  if (!paquete.Anade_Contenido("mainfile.imp", propio, miembro, error, monitor)) return false;
  propio.Cierra();
  return paquete.Cierra();
}

bool TMapa::Lee_HMAP(const char* nombre, DString& error) {
  // The member is addressed like a file in a folder: "a.hmap" becomes "a.hmap/mainfile.imp".
  // Lee_IMP stores that as the map's name, and relative layer names are then resolved against it.
  DString interior(nombre);
  interior.Anade_Texto("/mainfile.imp");
  return Lee_IMP(interior.Texto(), error);
}

bool TMapa::Calibra_Rectangulo(const TRectCoord& rect, int ancho, int alto, const TProyeccion* proyeccion) {
  Ajuste_Ejes = true;
  Datum = Datum_Configurado_Mapas();
  while (Puntos.Num() < 2) Puntos.Nuevo();
  TPuntoCoord c1, c2;
  rect.Esquina_1(c1);
  rect.Esquina_2(c2);
  Puntos.Punto(0).Coordenada.Asigna_Grados(c1);
  Puntos.Punto(1).Coordenada.Asigna_Grados(c2);
  // The northing is measured from the equator: a southern UTM northing
  // carries the false northing and would make the tropics look polar.
  auto polar = [](const TPuntoCoord& c) {
    TPuntoUTM u;
    return c.A_UTM(u) && std::fabs(Norte_Verdadero(u.y, u.Zona)) > kNorte_Polar;
  };
  const bool es_polar = polar(c1) || polar(c2);
  // A projection that is empty, or Mercator near a pole, is dropped. The fallback below is
  // geographic for polar corners and Mercator for the rest, since Mercator stretches without limit
  // towards the poles.
  if (proyeccion && (proyeccion->Esta_Vacia() || (proyeccion->Tipo() == kMercator && es_polar))) proyeccion = nullptr;
  if (proyeccion) {
    if (proyeccion != &Proyeccion_Mapa) Proyeccion_Mapa.Copia(proyeccion);
  } else if (!Proyeccion_Mapa.Asigna_Tipo(es_polar ? kGeografica : kMercator)) {
    return false;
  }
  Puntos.Punto(0).Pixel = vector2D(0, 0);
  Puntos.Punto(1).Pixel = vector2D(0, 0);
  DString error;
  if (!Calcula_Puntos_Proyectados(error)) return false;
  float dx = float(Puntos.Punto(0).Proyectado.x - Puntos.Punto(1).Proyectado.x);
  float dy = float(Puntos.Punto(0).Proyectado.y - Puntos.Punto(1).Proyectado.y);
  // Keeps the divisions below finite when both corners share an easting or a northing.
  if (std::fabs(dx) < 0.0001f) dx = 0.0001f;
  if (std::fabs(dy) < 0.0001f) dy = 0.0001f;
  const double sx = ancho / std::fabs(double(dx));
  const double sy = alto / std::fabs(double(dy));
  // The smaller scale rules, so the rectangle fits without distortion. With 1000 by 500 pixels and
  // 2000 units each way, sx is 0.5 and sy 0.25: the width shrinks to 500, corner 1 gets pixel (0,
  // 500) and corner 2 gets (500, 0).
  if (sy <= sx) {
    if (sx < 1e-8) return false;
    Puntos.Punto(1).Pixel.x = ancho * sy / sx;
    Puntos.Punto(0).Pixel.y = alto;
    Ancho = int32_t(ancho * sy / sx);
    Alto = alto;
  } else {
    if (sy < 1e-8) return false;
    Puntos.Punto(0).Pixel.y = alto * sx / sy;
    Puntos.Punto(1).Pixel.x = ancho;
    Ancho = ancho;
    Alto = int32_t(alto * sx / sy);
  }
  // Without layers there is no file behind the map, so it becomes virtual and takes the name the
  // context menu tests for. A map with layers keeps its name.
  if (Num_Submapas() == 0) {
    Virtual = true;
    Fichero.Asigna(Idioma_Mapas.Texto(143));
    Fichero_Imagen.Cadena.Vacia();
  }
  // Comes last because it needs both the pixels and the projected positions of the two points.
  return Crea_Matriz_Transformacion();
}
