/*
 * Moves the view, remembers earlier views and finds what lies under a pixel. The zoom operations
 * push the current centre and scale on a bounded stack before they change the drawing context, and
 * going back pops the newest entry. Remembered elements are checked against the document each time
 * they are asked for, while their point indexes are kept apart and must be checked by the user of
 * them. The search for the nearest track point reads the screen positions stored by painting, so
 * its answers are as recent as the last paint.
 */
#include "Visor_senderix_comun.h"

#include <cstdlib>

#include "Config_gps.h"
#include "Config_visor.h"
#include "Geometria.h"
#include "Hilo_ruta.h"
#include "Visor_senderix.h"

// One matching bit is enough to count as set. With bits 3, v = 5 becomes 4, because bit 0 was set,
// and v = 4 becomes 7.
int Invierte_Bits(int v, int bits) { return (v & bits) ? (v & ~bits) : (v | bits); }

TVisor_Senderix_Comun::TVisor_Senderix_Comun(IDC_Senderix* dc)
    : Dc(dc), Vista_Mapa(*dc), Cursor_Flechas(std::make_unique<TCursorFlechas>()) {}

TVisor_Senderix_Comun::~TVisor_Senderix_Comun() {
  // The routing thread is stopped before the members of this object are destroyed, since it may
  // still be working for it.
  Para_Hilo_Ruta();
  if (Visor) Visor->Charts.Antes_De_Cerrar = nullptr;
}

// The address alone is not enough, since a new element can be allocated where a deleted one stood.
// If id 40 was remembered and the element there now has id 57, the reference is cleared and null
// is returned.
TElementoGPS* TVisor_Senderix_Comun::Vigente(TRefElemento& r) {
  // Membership is decided by address without touching the element; only an
  // element the document holds is asked its id.
  if (!r.Elemento || !Visor || !Visor->Contiene_Elemento(r.Elemento) || r.Elemento->Id_Elemento() != r.Id) {
    r.Pon(nullptr);
    return nullptr;
  }
  return r.Elemento;
}

TElementoGPS* TVisor_Senderix_Comun::Senyalado() { return Vigente(Senyalado_); }
// Only the reference is cleared when the element is gone. Punto_Activo keeps its old value, so it
// must be checked against the element before use.
TElementoGPS* TVisor_Senderix_Comun::Activo() { return Vigente(Activo_); }
TElementoGPS* TVisor_Senderix_Comun::Arrastrado() { return Vigente(Arrastrado_); }

int TVisor_Senderix_Comun::Tipo_Activo() {
  TElementoGPS* a = Activo();
  return a ? a->Tipo : -1;
}

void TVisor_Senderix_Comun::Repinta(const TOpcionesRepintado* opciones) {
  if (Fuerza_Regeneracion) Dc->Redibujado_Total = true;
  Dc->Pide_Repintado(opciones);
}

bool TVisor_Senderix_Comun::Sin_Referencia() {
  if (!Dc->Get_Proyeccion()) return true;
  return !Visor || (!Visor->Flota.Esta_Activo() && !Visor->Charts.Hay_Mapas());
}

bool TVisor_Senderix_Comun::Documento_Vacio() { return !Visor || Visor->Esta_Vacio_Documento(); }

bool TVisor_Senderix_Comun::Para_Moving_Map() {
  if (!Visor || !Visor->Flota.Esta_Activo()) return false;
  Visor->Flota.Desconecta_Puerto(0, Dc);
  Actualiza_Estado_Comandas();
  return true;
}

// ---------------------------------------------------------------------------
void TVisor_Senderix_Comun::Zoom_Amplia(const TPointIG* pixel, bool guarda, double factor) {
  if (guarda) Guarda_Zoom_Previo();
  if (factor >= 0)
    Dc->Zoom_Factor(factor, pixel, false);
  else
    Dc->Zoom_Paso_Reduce(pixel);
  Dc->Marca_Vista_Cambiada();
}

void TVisor_Senderix_Comun::Zoom_Reduce(const TPointIG* pixel, bool guarda, double factor) {
  if (guarda) Guarda_Zoom_Previo();
  // Passes the reciprocal, so a factor of 2 here undoes a factor of 2 in Zoom_Amplia. The lower
  // limit keeps zero out of the division; anything below it takes one step instead.
  if (factor >= 0.000001)
    Dc->Zoom_Factor(1.0 / factor, pixel, false);
  else
    Dc->Zoom_Paso_Amplia(pixel);
  Dc->Marca_Vista_Cambiada();
}

void TVisor_Senderix_Comun::Zoom_Escala_Mapa(double ratio) {
  // The chart set's resolution is in pixels per metre (1 with no map), as
  // the context's scale is.
  const double resolucion = Visor ? Visor->Charts.Resolucion_Actual() : 1.0;
  // A resolution near zero would make m almost zero and the division below blow up.
  if (resolucion < 0.00000001) return;
  const double m = resolucion * ratio;
  Dc->Redibujado_Total = true;
  // The factor works out as the present scale over the wanted one: at scale 0.5 with m = 1 it is
  // 0.5.
  Dc->Zoom_Factor(1.0 / (m / Dc->Escala()), nullptr, true);
  // Measures how close the first zoom came. If m is 1 and the scale came out as 0.98, c is about
  // 1.02, outside the tolerance, and one more zoom by 0.98 corrects it. There is no third attempt.
  const double c = m / Dc->Escala();
  if (c > 1.001 || c < 0.995) {
    Dc->Redibujado_Total = true;
    Dc->Zoom_Factor(1.0 / c, nullptr, true);
  }
}

void TVisor_Senderix_Comun::Ver_Todo() {
  Restablece_Herramienta();
  Guarda_Zoom_Previo();
  Dc->Redibujado_Total = true;
  TRectCoord r;
  // With nothing to show, the scale and rotation stay as they are, but the tool has already been
  // reset and the view pushed.
  if (!Visor || !Visor->Calcula_Extension(r) || !r.Valido) return;
  // The user's rotation is cleared before the fit, so the rectangle is fitted to an unturned view.
  Dc->Rotacion_Usuario = 0;
  Dc->Zoom_Rect_Coord(r, true);
  Dc->Marca_Vista_Cambiada();
}

void TVisor_Senderix_Comun::Guarda_Zoom_Previo() {
  if (Sin_Referencia()) return;
  const TRectIG r = Dc->Get_Rect();
  const TPointIG centro((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  TVistaZoomPrevio v;
  v.Escala = Dc->Escala();
  if (!Dc->Pixel_a_Coord(centro, v.Centro)) return;
  // Noted before the insertion: the command states are refreshed only when the stack gains its
  // first view, the moment at which going back becomes possible.
  const bool vacia = Zooms_Previos.Num_Elems() == 0;
  // At the limit the oldest view, at the first index, makes room for the new one.
  if (Zooms_Previos.Num_Elems() >= Max_Zooms_Previos) Zooms_Previos.Borra_Elem(Zooms_Previos.Primer_Indice());
  Zooms_Previos.Inserta(v);
  if (vacia) Actualiza_Estado_Comandas();
}

void TVisor_Senderix_Comun::Zoom_Previo() {
  const int n = Zooms_Previos.Num_Elems();
  if (n == 0) return;
  const int i = Zooms_Previos.Primer_Indice() + n - 1;
  // Taken by value because the entry is erased before its centre and scale are used.
  const TVistaZoomPrevio v = Zooms_Previos.Elem(i);
  Zooms_Previos.Borra_Elem(i);
  Dc->Zoom_Escala_Centro(v.Centro, v.Escala);
  Repinta(&Repintado_Normal);
}

// ---------------------------------------------------------------------------
void TVisor_Senderix_Comun::Conmuta_Cursor_Teclas() {
  // Switching off always works, while switching on needs a geographic reference.
  if (Cursor_Flechas->Activo)
    Cursor_Flechas->Activo = 0;
  else if (!Sin_Referencia())
    Cursor_Flechas->Activa(Vista_Mapa);
  Actualiza_Estado_Comandas();
  Repinta(nullptr);
}

bool TVisor_Senderix_Comun::Cursor_Teclas_Activo(int tecla) {
  if (!Cursor_Flechas->Activo || Sin_Referencia()) return false;
  return Cursor_Flechas->Tecla(tecla);
}

bool TVisor_Senderix_Comun::Mueve_Cursor_Teclas(int tecla) {
  if (!Cursor_Flechas->Activo || Sin_Referencia()) return false;
  if (!Cursor_Flechas->Mueve(Vista_Mapa, tecla)) return false;
  int indice = 0;
  TElementoGPS* e = Busca_Objeto_Pantalla(Cursor_Flechas->Pixel, indice);
  // The selection follows the cursor only when it reaches another element, and not in follow mode.
  // The point index is set first, so that Set_Polilinea_Editada already finds the new one.
  if (e != Activo() && !Modo_Seguimiento()) {
    Punto_Activo = indice;
    Set_Polilinea_Editada(e);
  }
  // A reference, so the corrections below move the cursor itself. Near an edge, cursor and map
  // shift by the same amount: at y = 4 the cursor goes to 14 and the map is scrolled by 10, which
  // keeps it over the same place.
  TPointIG& p = Cursor_Flechas->Pixel;
  const TRectIG r = Dc->Get_Rect();
  if (p.y < Margen_Cursor) {
    p.y += Margen_Cursor;
    Dc->Desplaza_Pixeles(vector2D(0, Margen_Cursor));
  } else if (r.Alto() - p.y < Margen_Cursor) {
    p.y -= Margen_Cursor;
    Dc->Desplaza_Pixeles(vector2D(0, -Margen_Cursor));
  }
  if (p.x < Margen_Cursor) {
    p.x += Margen_Cursor;
    Dc->Desplaza_Pixeles(vector2D(Margen_Cursor, 0));
  } else if (r.Ancho() - p.x < Margen_Cursor) {
    p.x -= Margen_Cursor;
    Dc->Desplaza_Pixeles(vector2D(-Margen_Cursor, 0));
  }
  Repinta(nullptr);
  return true;
}

// ---------------------------------------------------------------------------
TVolGPS* TVisor_Senderix_Comun::Track_En_Pixel(const TPointIG& pixel, int& punto) {
  // The distance is dropped and no limit is applied, so the nearest track is returned however far
  // from the pixel it lies.
  double d = -1.0;
  int track = -1;
  Busca_Punto_Track_Cercano(pixel, d, track, punto);
  if (!Visor || track < 0 || !Visor->Vuelos.Vuelos.Existe(track)) return nullptr;
  TVolGPS& t = Visor->Vuelos.Vuelos.Elem(track);
  return t.Existe_Punto(punto) ? &t : nullptr;
}

void TVisor_Senderix_Comun::Busca_Punto_Track_Cercano(const TPointIG& pixel, double& distancia, int& track,
                                                      int& punto) {
  // -1 stands for nothing found yet, and the comparisons below treat a negative distance as worse
  // than any real one.
  distancia = -1.0;
  track = -1;
  punto = -1;
  if (!Visor) return;
  VectorP<TVolGPS>& vuelos = Visor->Vuelos.Vuelos;
  const int primero = vuelos.Primer_Indice(), fin = primero + vuelos.Num_Elems();
  int64_t visibles = 0;
  for (int k = primero; k < fin; ++k)
    if (vuelos.Existe(k) && vuelos.Elem(k).Es_Visible()) visibles += vuelos.Elem(k).Num_Puntos();
  if (visibles >= Min_Puntos_Rejilla) {
    int64_t d = -1;
    if (Rejilla_Pantalla.Busca(vuelos, Dc->Get_Rect(), Generacion_Pantalla, pixel, d, track, punto))
      distancia = double(d);
  } else {
    // The best distance is carried from track to track, so a later track wins only if it is
    // strictly nearer; on a tie the earlier one stays.
    for (int k = primero; k < fin; ++k) {
      if (!vuelos.Existe(k)) continue;
      TVolGPS& t = vuelos.Elem(k);
      if (!t.Es_Visible()) continue;
      TThreadBlockElem bloqueo(&t, false);
      // Integer distances: this pass runs over every point on every mouse move.
      int64_t mejor = distancia < 0 ? -1 : int64_t(distancia);
      int indice = -1;
      const int n = t.Num_Puntos();
      // Adds the horizontal and vertical distances: from pixel (100, 50) to a point at (103, 46)
      // it is 3 + 4 = 7. Widening to 64 bits before subtracting avoids overflow with points far
      // off the screen.
      auto mide = [&](const TPosicionesPunto& p, int i) {
        const int64_t d =
            std::abs(int64_t(pixel.x) - p.Pos_Pantalla[0]) + std::abs(int64_t(pixel.y) - p.Pos_Pantalla[1]);
        if (d < mejor || mejor < 0) {
          mejor = d;
          indice = i;
        }
      };
      const TPuntosTrack& puntos = t.Puntos;
      // Contiguous storage has no gaps, so the existence check for each point can be left out of
      // the loop.
      if (puntos.Es_Contiguo() && n > 0) {
        for (int i = 0; i < n; ++i) mide(puntos.Posiciones(i), i);
      } else {
        for (int i = 0; i < n; ++i)
          if (t.Existe_Punto(i)) mide(puntos.Posiciones(i), i);
      }
      if (indice >= 0) {
        distancia = double(mejor);
        track = k;
        punto = indice;
      }
    }
  }
  // This also returns when the distance is still -1, since without a visible point there is no
  // segment to measure.
  if (distancia <= Distancia_Segmentos) return;
  const vector2D q(pixel.x, pixel.y);
  for (int k = primero; k < fin; ++k) {
    if (!vuelos.Existe(k)) continue;
    TVolGPS& t = vuelos.Elem(k);
    if (!t.Es_Visible() || t.Num_Puntos() >= Max_Puntos_Segmentos) continue;
    TThreadBlockElem bloqueo(&t, false);
    const int p0 = t.Puntos.Primer_Indice(), n = t.Num_Puntos();
    // Starts at the second point because each segment joins j - 1 to j; the segment found is
    // reported by its end point j.
    for (int j = p0 + 1; j < p0 + n; ++j) {
      if (!t.Existe_Punto(j) || !t.Existe_Punto(j - 1)) continue;
      const TPuntVol& b = t.Punto(j);
      // A point that is not Continua does not connect to the one before it, so the gap between
      // them is not measured.
      if (!b.Continua) continue;
      const TPuntosTrack& puntos = t.Puntos;
      const TPosicionesPunto &a = puntos.Posiciones(j - 1), &pb = puntos.Posiciones(j);
      const vector2D va(a.Pos_Pantalla[0], a.Pos_Pantalla[1]), vb(pb.Pos_Pantalla[0], pb.Pos_Pantalla[1]);
      const double d = Distancia_Punto_Recta(q, TRecta2D(va, vb.Resta(va)), nullptr);
      // A negative d means that the segment gave no usable distance. From here on, straight-line
      // distances compete with the point pass's sum of both axes.
      if (d >= 0 && (d < distancia || distancia < 0)) {
        distancia = d;
        track = k;
        punto = j;
      }
    }
  }
}

bool TVisor_Senderix_Comun::Coord_Punto_Pulsado(TPuntoCoord& c, TElementoGPS*& elem, int& punto) {
  elem = nullptr;
  punto = -1;
  if (Sin_Referencia()) return false;
  // The pressed pixel must have a coordinate even when a selected element replaces it below;
  // otherwise the whole call fails.
  if (!Visor || !Dc->Pixel_a_Coord(Visor->Punto_Pulsado_Raton, c)) return false;
  TElementoGPS* a = Activo();
  if (a && a->Tipo == TIPO_ELEM_BALIZA) {
    if (auto* b = dynamic_cast<TBaliza*>(a)) {
      c = b->Coord;
      elem = a;
    }
  } else if (a && a->Tipo == TIPO_ELEM_VUELO) {
    if (auto* t = dynamic_cast<TVolGPS*>(a)) {
      // If the active index is no longer a point of the track, elem still names the track but c
      // keeps the coordinate of the press.
      if (t->Existe_Punto(Punto_Activo)) c = t->Punto(Punto_Activo).Coord;
      elem = a;
    }
  }
  return true;
}

// ---------------------------------------------------------------------------
TParaMovingMapComm::TParaMovingMapComm(TVisor_Senderix_Comun* visor)
    : visor_(visor), estaba_activo_(visor->Para_Moving_Map() ? 1 : 0) {}

// Restarts the link only if this guard stopped it. A guard nested inside another finds the link
// already stopped and leaves the restart to the outer one.
TParaMovingMapComm::~TParaMovingMapComm() {
  if (estaba_activo_) visor_->Reinicia_Moving_Map();
}
