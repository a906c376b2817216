/*
 * Holds a layered set of polylines in memory and draws it, measures it, searches it and turns
 * places into coordinates and back. Vacia brings the object to the empty state from which a load
 * starts; afterwards Recalcula_Extremos rebuilds the extent from the vertices, while edits grow it
 * through Marca_Modificado. Drawing sorts the polylines into layers and filters them by scale.
 * Geocoding asks the place-name index when there is one and otherwise works from names and
 * distances along the polylines. The index depends on the networks and both may depend on the open
 * file, so they are released in that order.
 */
#include "Zona_mapa.h"

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <cstring>

#include "Config_gps.h"
#include "Crypt_qor.h"
#include "Datums.h"
#include "Dibujo_vectorial.h"
#include "Enteros.h"
#include "Fichero_qor_datos.h"
#include "Guardado_seguro.h"
#include "Idc_senderix.h"
#include "Idioma_gps.h"
#include "Indice_geocodes.h"
#include "Monitor_proc.h"
#include "Nom_fitx.h"
#include "Proyeccion.h"
#include "Red_mapa.h"
#include "Unidades.h"
#include "Valor_campo.h"
#include "Zip_qor.h"


namespace {
// Metres along the polyline from its first vertex to vertex n.
double Distancia_Hasta(const TPolilineaCoords& p, int n) {
  double d = 0;
  // The second condition stops at the last vertex, so an n past the end gives the full length:
  // with three vertices 100 m apart, n = 2 and n = 9 both give 200. An n of 0 or less gives 0.
  for (int k = 0; k < n && k + 1 < p.Num_Puntos(); ++k) d += p.Punto(k).Distancia(p.Punto(k + 1), 1);
  return d;
}
}  // namespace

TZonaMapa::TZonaMapa(TElementoGPS* padre, int tipo)
    : TMapaVectorialBase(padre, tipo), Polilineas(this), Contorno(this) {
  Rectangulo.Vacia();
  TZonaMapa::Vacia();
}

TZonaMapa::~TZonaMapa() {
  // The index and the networks may still read from the file.
  Indice_GeoCodes.reset();
  // Indice_GeoCodes is inherited, so left alone it would be destroyed after this class's own
  // members, the networks and the file among them.
  redes_.reset();
  fichero_.reset();
}

// Lee_Zona calls this before reading and again after a failure, so a half-read map does not stay
// behind.
void TZonaMapa::Vacia() {
  TElementoGPS::Vacia();
  Polilineas.Vacia();
  Contorno.Vacia();
  Fichero = zona::Nombre_Nueva;
  Pon_Flag(FLAG_ELEM_NUEVO, true);
  Flag_Cabecera = false;
  Texto_Cabecera.Vacia();
  Rectangulo.Vacia();
  Escala_Inversa_Derivada = 0;
  Memoria_Estimada = 0;
  Bloque.clear();
  Dos_Pasadas = false;
  Indice_GeoCodes.reset();
  redes_.reset();
  fichero_.reset();
  version_ = 0;
}

// ---------------------------------------------------------------------------
// Element slots

void TZonaMapa::Pinta(IDC_Senderix& dc, int flags, int seleccionado) {
  // Bit 2 of flags is required, and bit 1 then chooses the mode: flags 3 draws with 1, flags 2
  // with 2, and flags 1 draws nothing.
  if (seleccionado < 0 || seleccionado >= Polilineas.Num_Polilineas() || !(flags & 2)) return;
  TPolilineaCoords& p = Polilineas.Polilinea(seleccionado);
  TCapaPolilineas* capa = Polilineas.Capas.Busca_Capa(p.Num_Capa);
  p.Pinta_Ex(dc, (flags & 1) ? 1 : 2, -1, -1, capa ? &capa->Atributos : nullptr, true);
}

void TZonaMapa::Texto_Info(DString& texto, int indice) {
  if (Polilineas.Num_Polilineas() == 0 || indice < 0 || indice >= Polilineas.Num_Polilineas()) return;
  TPolilineaCoords& p = Polilineas.Polilinea(indice);
  DString nombre;
  p.Nombre(nombre);
  texto.Anade(nombre);
  // The altitude below is only a substitute for polylines without a name.
  if (!nombre.Es_Vacia()) return;
  if (p.Num_Puntos() == 0) return;
  const double a = p.Punto(0).Altitud;
  // Altitudes up to 1 or from 20000 on are not shown, so a first vertex at 0 adds no text.
  if (a > 1 && a < 20000) {
    // The name was empty, so text found here came from the caller and needs a separator.
    if (!texto.Es_Vacia()) texto.Anade_Caracter(' ');
    texto.Anade_Entero(Entero_O(Unidades.A_Unidad_Usuario(a, 2), 0));
    texto.Anade_Caracter(' ');
    texto.Anade_Texto(Unidades.Nombre_Unidad_Usuario(2));
  }
}

TStringNomFitx TZonaMapa::Nombre_Fichero_Grabar() {
  TStringNomFitx n = Fichero;
  // Gravate_Como rejects PLT, so such a name is offered as ZNA. Only the copy changes; Fichero
  // stays as it was.
  if (n.Es_Extension("PLT")) n.Cambia_Extension("ZNA");
  return n;
}

// Rectangulo is not converted here; Lee_Zona calls Recalcula_Extremos afterwards to rebuild it
// from the converted vertices.
void TZonaMapa::Cambia_Datum(int de, int a) { Polilineas.Cambia_Datum(de, a); }

// The first source that has something wins: contour, rectangle, then polylines. After a look at
// the header alone there are no polylines yet, and the rectangle read from it gives the extent.
bool TZonaMapa::Anyade_Limites(TRectCoord& rect) {
  if (Contorno.Num_Puntos() > 0) return Contorno.Anyade_Limites(rect);
  if (Rectangulo.Valido) return rect.Anyade_Rect(Rectangulo);
  return Polilineas.Anyade_Limites(rect);
}

void TZonaMapa::Lista_Hijos(VectorP<TElementoGPS>& lista) {
  lista.Inserta(&Polilineas.Capas);
  if (TCapasPolilineas* n = Niveles_Mapa()) lista.Inserta(n);
}

// A map whose own name is one of these drawing formats is not saved under it; Gravate_Como writes
// such names as exports.
bool TZonaMapa::Se_Puede_Grabar() { return !Es_Formato_Exportacion(Fichero.Texto()); }

bool TZonaMapa::Es_Formato_Exportacion(const char* nombre) {
  const TStringNomFitx n(nombre ? nombre : "");
  return n.Es_Extension("DGN") || n.Es_Extension("DXF") || n.Es_Extension("DWG") || n.Es_Extension("SHP");
}

bool TZonaMapa::Asigna_Val_Campo(int id, const TValCampo& valor) {
  switch (id) {
    case 805: {
      // A non-empty text takes precedence over the numeric value.
      const double x = valor.Texto.Es_Vacia() ? valor.Valor() : valor.Texto.Real(true);
      // The inverse is stored: 25000 becomes 0.00004. Zero or a negative number keeps the old
      // scale, and the field still counts as handled.
      if (x > 1e-7) Escala_Inversa = 1 / x;
      Marca_Modificado();
      return true;
    }
    case 818: return true;
    case 819:
      Flag_3D = valor.Valor() != 0 || valor.Texto.Entero() != 0;
      Marca_Modificado();
      return true;
    default: return false;
  }
}

// The search goes by address, so an equal copy of a polyline is not found.
bool TZonaMapa::Contiene_Elemento(const TElementoGPS* elem) {
  if (elem == nullptr) return false;
  for (int i = 0; i < Polilineas.Num_Polilineas(); ++i)
    if (&Polilineas.Polilinea(i) == elem) return true;
  if (Polilineas.Capas.Contiene_Elemento(elem)) return true;
  return Niveles_Mapa() && Niveles_Mapa()->Contiene_Elemento(elem);
}

// The rectangle can only grow here. After vertices are removed it stays too large until
// Recalcula_Extremos runs.
void TZonaMapa::Marca_Modificado() {
  TElementoGPS::Marca_Modificado();
  if (Polilineas.Limites_Conjunto.Valido) {
    if (Rectangulo.Valido)
      Rectangulo.Anyade_Rect(Polilineas.Limites_Conjunto);
    else
      Rectangulo = Polilineas.Limites_Conjunto;
  }
}

bool TZonaMapa::Esta_Modificado() { return Polilineas.Esta_Modificado() || TElementoGPS::Esta_Modificado(); }

int TZonaMapa::Anyade_Elemento(TElementoGPS* elem, int opciones) {
  if (elem == nullptr) return 0;
  if (elem->Tipo == 7 || elem->Tipo == 9) return Polilineas.Anyade_Elemento(elem, opciones);
  return 0;
}

// ---------------------------------------------------------------------------
// Vector-map slots

TCapasPolilineas* TZonaMapa::Niveles_Mapa() {
  // Null stands for "no categories", so callers such as Lista_Hijos test the pointer before using
  // it.
  return Polilineas.Capas_Categoria.Num_Capas() > 0 ? &Polilineas.Capas_Categoria : nullptr;
}

// Gives an inverse scale from the mean segment length: segments averaging 30 m give 3 / 30 = 0.1,
// which Escala turns into 10.
double TZonaMapa::Calcula_Escala_Derivada() const {
  double suma = 0;
  int64_t segmentos = 0;
  bool puntos = false;
  const bool metrico = !Polilineas.Proyeccion.Esta_Vacia() && Polilineas.Proyeccion.Es_Metrico();
  for (int i = 0; i < Polilineas.Num_Polilineas(); ++i) {
    const TPolilineaCoords& p = Polilineas.Polilineas.Elem_Const(i);
    const int n = p.Num_Puntos();
    if (n == 1) puntos = true;
    for (int k = 1; k < n; ++k) {
      const TPuntoCoord& a = p.Punto(k - 1);
      const TPuntoCoord& b = p.Punto(k);
      // With a metric projection lengths are taken in its plane, otherwise directly between the
      // two coordinates.
      if (metrico) {
        vector2D xa, xb;
        if (Polilineas.Proyeccion.Grados_a_XY(a, xa, -1) && Polilineas.Proyeccion.Grados_a_XY(b, xb, -1))
          suma += std::hypot(xa.x - xb.x, xa.y - xb.y);
      } else {
        suma += a.Distancia(b, 1);
      }
      ++segmentos;
    }
  }
  if (segmentos > 0) {
    const double s = suma / double(segmentos);
    // A mean close to zero, as with repeated vertices, would make the quotient explode, so 1 is
    // returned.
    return s >= 1e-6 ? 3 / s : 1;
  }
  // Without segments, a map of single points gets 1000 and an empty one 1.
  return puntos ? 1000 : 1;
}

double TZonaMapa::Escala() const {
  double x = Escala_Inversa;
  if (x < 1e-6) {
    // The cache is mutable so that this const method can keep the result and spare later calls the
    // walk over the vertices.
    if (escala_derivada_cache_ <= 0.0001) escala_derivada_cache_ = Calcula_Escala_Derivada();
    x = escala_derivada_cache_;
  }
  return x >= 1e-7 ? 1 / x : 0;
}

void TZonaMapa::Pon_Escala(double valor) {
  // Unlike field 805, this does not mark the map as modified.
  if (valor >= 1e-7) Escala_Inversa = 1 / valor;
}

int32_t TZonaMapa::Memoria(bool recalcula) {
  if (recalcula || Memoria_Estimada == 0) {
    int64_t n = 0;
    for (int i = 0; i < Polilineas.Num_Polilineas(); ++i) n += Polilineas.Polilinea(i).Memoria();
    // The sum is kept in 64 bits and capped, so the signed result cannot turn negative. An
    // estimate of 0 counts as not computed.
    Memoria_Estimada = uint32_t(std::min<int64_t>(n, INT32_MAX));
  }
  return int32_t(Memoria_Estimada);
}

void TZonaMapa::Pinta_Mapa(IDC_Senderix& dc) {
  const double e = dc.Escala();
  // A drawing scale of 0.5 gives 2 metres per pixel; a zero scale gives 0 instead of a division by
  // zero.
  const double metros_pixel = e > 1e-12 ? 1 / e : 0;
  const int n = Polilineas.Num_Polilineas();
  // Layer by layer, in the layer set's order; polylines of unknown layers last.
  std::vector<std::vector<int>> por_capa(size_t(Polilineas.Capas.Num_Capas()) + 1);
  for (int i = 0; i < n; ++i) {
    TPolilineaCoords& p = Polilineas.Polilinea(i);
    // Starts at the extra last bucket, where a polyline stays if no layer matches by pointer or
    // Id: with three layers that is bucket 3.
    int k = Polilineas.Capas.Num_Capas();
    for (int c = 0; c < Polilineas.Capas.Num_Capas(); ++c)
      if (&Polilineas.Capas.Capa(c) == p.Capa || Polilineas.Capas.Capa(c).Id == p.Num_Capa) {
        k = c;
        break;
      }
    por_capa[size_t(k)].push_back(i);
  }
  for (size_t c = 0; c < por_capa.size(); ++c) {
    const TAttrLines* atributos = nullptr;
    // The last bucket has no layer, so its polylines skip the layer's scale test and are drawn
    // with null attributes.
    if (c < size_t(Polilineas.Capas.Num_Capas())) {
      TCapaPolilineas& capa = Polilineas.Capas.Capa(int(c));
      if (!capa.Visible_En_Escala(metros_pixel)) continue;
      atributos = &capa.Atributos;
    }
    for (int i : por_capa[c]) {
      TPolilineaCoords& p = Polilineas.Polilinea(i);
      // Subtypes from 10 on are not subject to the category filter.
      if (p.Subtipo < 10 && !Polilineas.Capas_Categoria.Visible_Categoria(metros_pixel, p.Subtipo, nullptr)) continue;
      p.Pinta_Ex(dc, 0, -1, -1, atributos, true);
    }
  }
}

void TZonaMapa::Pon_Proyeccion(const TProyeccion& proyeccion) {
  Polilineas.Proyeccion.Copia(&proyeccion);
  // Puntos_Proy was filled under the previous projection, so it is emptied before Proyecta_Todas
  // runs with the new one.
  for (int i = 0; i < Polilineas.Num_Polilineas(); ++i) Polilineas.Polilinea(i).Puntos_Proy.clear();
  Recalcula_Extremos(nullptr);
  Polilineas.Proyecta_Todas(Polilineas.Proyeccion.Proyeccion());
}

void TZonaMapa::Busca_Polilinea(const TPuntoCoord& c, int& polilinea, int& a, int& b, int& d,
                                const TProyeccion* proyeccion, double tolerancia, double metros_pixel, int flag) {
  // Declared at function level because p may point to it until the search ends. The caller's
  // projection comes first, then the map's own, then type 1.
  TProyeccion geografica;
  const TProyeccion* p = proyeccion;
  if (p == nullptr || p->Esta_Vacia()) p = Polilineas.Proyeccion.Esta_Vacia() ? nullptr : &Polilineas.Proyeccion;
  if (p == nullptr) {
    geografica.Asigna_Tipo(1);
    p = &geografica;
  }
  Polilineas.Busca_Polilinea(c, polilinea, a, b, d, p->Proyeccion(), tolerancia, metros_pixel, flag != 0);
}

void TZonaMapa::Recalcula_Extremos(TMonitorProc*) {
  Polilineas.Recalcula_Capas();
  // From the vertices themselves: the set's boxes are single precision, and
  // a saved zone must keep its corners.
  Rectangulo.Vacia();
  for (int i = 0; i < Polilineas.Num_Polilineas(); ++i) {
    const TPolilineaCoords& p = Polilineas.Polilineas.Elem_Const(i);
    for (int k = 0; k < p.Num_Puntos(); ++k) Rectangulo.Anyade_Punto(p.Punto(k));
  }
  if (Contorno.Num_Puntos() > 0) {
    // The contour's limits must be up to date before they are added to the rectangle.
    Contorno.Calcula_Limites();
    Contorno.Anyade_Limites(Rectangulo);
  }
}

void TZonaMapa::Pinta_3D(IDC_3D_Coords& dc, int, int) {
  if (!Flag_3D) return;
  for (int i = 0; i < Polilineas.Num_Polilineas(); ++i) Polilineas.Polilinea(i).Pinta_3D(dc);
}

TRedesMapa* TZonaMapa::Redes() { return redes_.get(); }

// Until Devuelve_Redes is called the zone has no networks: Redes gives null, and a save would
// write an empty pair.
std::unique_ptr<TRedesMapa> TZonaMapa::Presta_Redes() { return std::move(redes_); }

void TZonaMapa::Devuelve_Redes(std::unique_ptr<TRedesMapa> redes) { redes_ = std::move(redes); }

std::unique_ptr<TRedesMapa> TZonaMapa::Crea_Redes() { return std::make_unique<TRedesMapa>(); }

bool TZonaMapa::Tiene_Red() { return redes_ && redes_->Detallada() && redes_->Detallada()->Tiene_Datos(); }

bool TZonaMapa::Contiene_Coord(const TPuntoCoord& c) {
  TRectCoord r;
  // This tests a rectangle, so a point outside the contour but inside its box still counts.
  return Anyade_Limites(r) && r.Contiene(c);
}

// The cast is unchecked, so Indice_GeoCodes must hold nothing but this type, as Pon_Indice and
// Lee_Zona ensure.
TIndiceGeoCodesMPVF* TZonaMapa::Indice() const { return static_cast<TIndiceGeoCodesMPVF*>(Indice_GeoCodes.get()); }

void TZonaMapa::Pon_Indice(std::unique_ptr<TIndiceGeoCodesMPVF> indice, std::unique_ptr<TRedesMapa> redes) {
  // The networks go in first so that the index is tied to the pair the zone now owns. A null redes
  // keeps the present pair; a null indice removes the index.
  if (redes) redes_ = std::move(redes);
  if (indice && redes_) indice->Pon_Red(redes_->Detallada());
  Indice_GeoCodes = std::move(indice);
}

// ---------------------------------------------------------------------------
// Geocoding

bool TZonaMapa::Coords_a_Geocode(const TPuntoCoord& c, double tolerancia, TGeoCode& resultado, int32_t,
                                 const TProyeccion* proyeccion, double metros_pixel) {
  int pol = -1, a = -1, b = -1, s = -1;
  Busca_Polilinea(c, pol, a, b, s, proyeccion, tolerancia, metros_pixel, 0);
  // Tells a line within tolerance from an area that merely contains the point; only the former
  // gets a kilometre and an address.
  bool cercana = pol >= 0;
  if (!cercana) {
    TProyeccion geografica;
    const TProyeccion* p = proyeccion && !proyeccion->Esta_Vacia() ? proyeccion : nullptr;
    if (!p) {
      geografica.Asigna_Tipo(1);
      p = &geografica;
    }
    pol = Polilineas.Busca_Poligono_Contiene(c, p->Proyeccion());
  }
  if (pol < 0) {
    resultado.Vacia();
    return false;
  }
  TPolilineaCoords& p = Polilineas.Polilinea(pol);
  resultado.Vacia();
  DString nombre;
  p.Nombre(nombre);
  resultado.Calle = nombre;
  resultado.Nombre_Mapa = TStringNomFitx(Fichero).Nombre_Sin_Extension();
  resultado.Id_Carretera = pol;
  if (cercana) {
    // Geocode_a_Coords compares this same text when there is no index, so the result can be
    // searched for again.
    resultado.Calle = p.Fichero.Texto();
    const int vertice = a >= 0 ? a : s;
    const bool hay_vertice = vertice >= 0 && vertice < p.Num_Puntos();
    if (hay_vertice) {
      double km = 0, metros = 0;
      if (p.Tipo_Polilinea == POLIL_PK && p.Tipo_Dato_Aux == AUX_PK) {
        // The vertices carry their kilometre marks.
        p.Calcula_Distancias(nullptr);
        p.Info_PK(vertice, km, metros);
      } else {
        const double d = Distancia_Hasta(p, vertice);
        // 2350 m along the line becomes kilometre 2 and 350 metres.
        km = std::floor(d / 1000);
        metros = d - km * 1000;
      }
      resultado.Kilometro = int32_t(km);
      resultado.Metros = metros;
    }
    if (TIndiceGeoCodesMPVF* indice = Indice()) {
      const double largo = Distancia_Hasta(p, p.Num_Puntos() - 1);
      // The fraction of the length at which the vertex lies, 500 of 2000 m being 0.25. A line
      // without length gives 0 rather than a division by zero.
      const double t = largo > 0 && hay_vertice ? Distancia_Hasta(p, vertice) / largo : 0;
      indice->Direccion_Punto(c, pol, t, resultado.Calle.Texto(), resultado);
    }
  }
  return true;
}

bool TZonaMapa::Geocode_a_Coords(const TGeoCode& consulta, VectorP<TGeoCode>& resultados, void*, int32_t maximo,
                                 DString& mensaje) {
  if (TIndiceGeoCodesMPVF* indice = Indice()) return indice->Busca_Lugares(consulta, resultados, maximo, mensaje);
  // Kilometre 0 is a valid request; -1 is not.
  if (consulta.Calle.Es_Vacia() || !(consulta.Kilometro > -0.1)) return false;
  for (int i = 0; i < Polilineas.Num_Polilineas(); ++i) {
    TPolilineaCoords& p = Polilineas.Polilinea(i);
    if (std::strcmp(p.Fichero.Texto(), consulta.Calle.Texto()) != 0) continue;
    TPuntoCoord punto;
    // Several polylines may share a name, so one that yields no point at this distance passes the
    // turn to the next. The first that does ends the search, with the query copied into the
    // result.
    if (!p.Punto_A_Distancia(consulta.Kilometro, punto)) continue;
    auto* g = new TGeoCode(consulta);
    g->Coord = punto;
    resultados.Inserta(g);
    return true;
  }
  return false;
}

int TZonaMapa::Busca_Geocodigo(const char* peticion) {
  TGeoCode q;
  q.Lee_Texto(peticion);
  VectorP<TGeoCode> r(4, 4, true);
  DString letras;
  return Geocode_a_Coords(q, r, nullptr, 1, letras) ? r.Num_Elems() : 0;
}
