#include "Charts.h"

#include <cmath>

#include "Config_gps.h"
#include "Idioma_gps.h"
#include "Punt_utm.h"

namespace {

constexpr int kProyeccion_Geografica = 1;
constexpr int kProyeccion_Mercator = 2;
// Beyond this distance from the equator (metres) Mercator stretches too much.
constexpr double kNorte_Polar = 8000000.0;

int Datum_Configurado() { return config ? config->Datum.Valor() : 0; }

bool Es_Polar(const TPuntoCoord& c) {
  TPuntoUTM u;
  if (!c.A_UTM(u)) return false;
  return std::fabs(Norte_Verdadero(u.y, u.Zona)) > kNorte_Polar;
}

}  // namespace

// ---------------------------------------------------------------------------
TMapa::TMapa(TElementoGPS* padre) : TElementoGPS(TIPO_ELEM_MAPA, padre) {}

TMapa::~TMapa() = default;

bool TMapa::Calibra_Rectangulo(const TRectCoord& rect, int ancho, int alto, const TProyeccion* proyeccion) {
  Calibrado = false;
  Datum = Datum_Configurado();
  TPuntoCoord c1, c2;
  rect.Esquina_1(c1);
  rect.Esquina_2(c2);
  Calibracion[0].Coordenada = c1;
  Calibracion[1].Coordenada = c2;
  // The northing is measured from the equator: a southern UTM northing
  // carries the false northing and would make the tropics look polar.
  const bool polar = Es_Polar(c1) || Es_Polar(c2);
  if (proyeccion && (proyeccion->Esta_Vacia() || (proyeccion->Tipo() == kProyeccion_Mercator && polar)))
    proyeccion = nullptr;
  if (proyeccion)
    Proyeccion_Mapa.Copia(proyeccion);
  else if (!Proyeccion_Mapa.Asigna_Tipo(polar ? kProyeccion_Geografica : kProyeccion_Mercator))
    return false;

  for (TPuntoCalibracion& p : Calibracion) {
    p.Pixel_X = p.Pixel_Y = 0;
    if (!Proyeccion_Mapa.Grados_a_XY(p.Coordenada, p.Proyectado, Datum)) return false;
  }
  float dx = static_cast<float>(Calibracion[0].Proyectado.x - Calibracion[1].Proyectado.x);
  float dy = static_cast<float>(Calibracion[0].Proyectado.y - Calibracion[1].Proyectado.y);
  if (std::fabs(dx) < 0.0001f) dx = 0.0001f;
  if (std::fabs(dy) < 0.0001f) dy = 0.0001f;
  const double sx = ancho / std::fabs(dx);
  const double sy = alto / std::fabs(dy);
  if (sy <= sx) {
    if (sx < 1e-8) return false;
    Calibracion[1].Pixel_X = ancho * sy / sx;
    Calibracion[0].Pixel_Y = alto;
    Ancho = static_cast<int32_t>(ancho * sy / sx);
    Alto = alto;
  } else {
    if (sy < 1e-8) return false;
    Calibracion[0].Pixel_Y = alto * sx / sy;
    Calibracion[1].Pixel_X = ancho;
    Ancho = ancho;
    Alto = static_cast<int32_t>(alto * sx / sy);
  }
  if (Num_Submapas == 0) {
    Virtual = true;
    Fichero.Asigna(Idioma_Mapas.Texto(143));
    Fichero_Imagen.Vacia();
  }
  Calibrado = true;
  return true;
}

bool TMapa::Proyeccion(TProyeccion& proyeccion) {
  if (Proyeccion_Mapa.Esta_Vacia()) return false;
  proyeccion.Copia(&Proyeccion_Mapa);
  return true;
}

bool TMapa::Pixel_a_Coord(double x, double y, TPuntoCoord& c) const {
  const TPuntoCalibracion& a = Calibracion[0];
  const TPuntoCalibracion& b = Calibracion[1];
  if (!Calibrado || a.Pixel_X == b.Pixel_X || a.Pixel_Y == b.Pixel_Y) return false;
  const vector2D xy(a.Proyectado.x + (x - a.Pixel_X) * (b.Proyectado.x - a.Proyectado.x) / (b.Pixel_X - a.Pixel_X),
                    a.Proyectado.y + (y - a.Pixel_Y) * (b.Proyectado.y - a.Proyectado.y) / (b.Pixel_Y - a.Pixel_Y));
  return Proyeccion_Mapa.XY_a_Grados(xy, c, Datum);
}

double TMapa::Metros_Pixel() const {
  if (!Calibrado) return 0;
  const TPuntoCalibracion& a = Calibracion[0];
  const TPuntoCalibracion& b = Calibracion[1];
  const double pixeles = std::hypot(a.Pixel_X - b.Pixel_X, a.Pixel_Y - b.Pixel_Y);
  const double metros = a.Coordenada.Distancia(b.Coordenada, 0);
  if (pixeles <= 0 || metros <= 0) return 0;
  return metros / pixeles;
}

double TMapa::Resolucion() const {
  const double m = Metros_Pixel();
  return m > 0 ? 1.0 / m : 1.0;
}

bool TMapa::Esquinas(TPuntoCoord esquinas[4]) const {
  return Pixel_a_Coord(0, 0, esquinas[0]) && Pixel_a_Coord(Ancho, 0, esquinas[1]) &&
         Pixel_a_Coord(Ancho, Alto, esquinas[2]) && Pixel_a_Coord(0, Alto, esquinas[3]);
}

bool TMapa::Contiene(const TPuntoCoord& c) const {
  TPuntoCoord e[4];
  if (!Esquinas(e)) return false;
  TRectCoord r;
  for (const TPuntoCoord& p : e) r.Anyade_Punto(p);
  return r.Contiene(c);
}

bool TMapa::Anyade_Limites(TRectCoord& rect) {
  if (Esta_Vacio()) return false;
  TPuntoCoord e[4];
  if (!Esquinas(e)) return false;
  for (const TPuntoCoord& p : e) rect.Anyade_Punto(p);
  return true;
}

void TMapa::Cambia_Datum(int datum_origen, int datum_destino) {
  for (TPuntoCalibracion& p : Calibracion) {
    p.Coordenada.Cambia_Datum(datum_origen, datum_destino);
    if (Calibrado) Proyeccion_Mapa.Grados_a_XY(p.Coordenada, p.Proyectado, datum_destino);
  }
  Datum = datum_destino;
}

void TMapa::Nombre(DString& texto) { texto.Asigna_Texto(Fichero.Nombre().Texto()); }

// ---------------------------------------------------------------------------
TCjtoCharts::TCjtoCharts(TElementoGPS* padre) : TElementoGPS(TIPO_ELEM_CJTO_CHARTS, padre) {}

TCjtoCharts::~TCjtoCharts() = default;

TMapa* TCjtoCharts::Primer_Mapa() {
  const int n = Mapas.Primer_Indice() + Mapas.Num_Elems() - 1;
  return Mapas.Num_Elems() > 0 && Mapas.Existe(n) ? &Mapas.Elem(n) : nullptr;
}

double TCjtoCharts::Resolucion_Actual() {
  TMapa* m = Primer_Mapa();
  return m ? m->Resolucion() : 1.0;
}

double TCjtoCharts::Resolucion_Maxima() {
  double r = 0;
  for (TMapa* m : Mapas)
    if (m && m->Resolucion() > r) r = m->Resolucion();
  return r > 0 ? r : 1.0;
}

int64_t TCjtoCharts::Memoria() const {
  int64_t n = 0;
  for (const TMapa* m : Mapas)
    if (m) n += m->Memoria();
  return n;
}

int TCjtoCharts::Busca_Fichero(const char* nombre) const {
  for (int i = Mapas.Primer_Indice(); i < Mapas.Primer_Indice() + Mapas.Num_Elems(); ++i)
    if (Mapas.Existe(i) && Mapas.Elem_Const(i).Fichero.Igual(nombre)) return i;
  return -1;
}

bool TCjtoCharts::Anyade_Mapa(TMapa* mapa, DString& error) {
  if (!mapa) {
    error = "No map";
    return false;
  }
  if (Mapas.Busca(mapa) >= 0) return true;
  // A real map takes the place of the empty reference map.
  const int p = Mapas.Primer_Indice();
  if (!mapa->Esta_Vacio() && Mapas.Num_Elems() == 1 && Mapas.Existe(p) && Mapas.Elem(p).Esta_Vacio())
    Mapas.Borra_Elem(p);
  mapa->Asigna_Padre(this);
  Mapas.Inserta(mapa);
  return true;
}

bool TCjtoCharts::Quita_Mapa(TMapa* mapa) {
  const int i = Mapas.Busca(mapa);
  if (i < 0) return false;
  Mapas.Borra_Elem(i);
  return true;
}

void TCjtoCharts::Cierra_Todos() {
  while (Mapas.Num_Elems() > 1) Mapas.Borra_Elem(Mapas.Primer_Indice());
  if (Mapas.Num_Elems() == 1 && Mapas.Existe(Mapas.Primer_Indice())) {
    TMapa& m = Mapas.Elem(Mapas.Primer_Indice());
    m.Virtual = true;
    m.Fichero.Asigna(Idioma_Mapas.Texto(143));
    m.Fichero_Imagen.Vacia();
  }
}

void TCjtoCharts::Vacia() { Mapas.Vacia(); }

void TCjtoCharts::Pinta_Mapas(IDC_Senderix&, bool, bool, bool, bool, TMonitorProc*) {}

bool TCjtoCharts::Coords_a_Geocode(const TPuntoCoord&, DString& direccion) {
  direccion.Vacia();
  return false;
}

bool TCjtoCharts::Busca_Geocode(const char*, const char*, const char*, TPuntoCoord&) { return false; }

bool TCjtoCharts::Anyade_Limites(TRectCoord& rect) {
  bool hay = false;
  for (TMapa* m : Mapas)
    if (m && m->Anyade_Limites(rect)) hay = true;
  return hay;
}

void TCjtoCharts::Cambia_Datum(int de, int a) {
  for (TMapa* m : Mapas)
    if (m) m->Cambia_Datum(de, a);
}

bool TCjtoCharts::Contiene_Elemento(const TElementoGPS* elem) {
  for (const TMapa* m : Mapas)
    if (m && m == elem) return true;
  return false;
}

bool TCjtoCharts::Retorna_Val_Campo_Global(int id, TValCampo& v, bool, bool) {
  if (id != 824 && id != 838) return false;
  const double mb = (id == 824 ? Memoria() : 0) * 1e-6;
  v.Pon_Valor(mb);
  v.Texto.Formatea("%.1f MB", mb);
  return true;
}

void TCjtoCharts::Lista_Hijos(VectorP<TElementoGPS>& lista) {
  for (TMapa* m : Mapas)
    if (m) lista.Inserta(m);
}
