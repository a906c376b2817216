// The viewer's answers to the mouse of the map frame: what a press, a move
// and a release (plain, or with the control, shift or Alt key) do in each
// edit mode; how the element under the cursor becomes the pointed, active or
// dragged element; the selection rectangle; the applied view drag; the hint
// text; and how an element leaves the document. The edits of polylines and
// routes these handlers start are in Visor_senderix_edicion.cpp.
#include <cmath>
#include <cstdlib>

#include "Alternativas_ruta.h"
#include "Config_gps.h"
#include "Config_visor.h"
#include "Fichero_idioma.h"
#include "Idioma_gps.h"
#include "Plat_audio.h"
#include "Registra.h"
#include "Ruta.h"
#include "Visor_senderix.h"

namespace {

int Manhattan_Raton(const TPointIG& a, const TPointIG& b) { return std::abs(a.x - b.x) + std::abs(a.y - b.y); }

void Anota_Log(const char* texto) {
  if (TRegistra* r = Registro_Global.load()) r->Anota(texto);
}

bool Hints_Mapa() { return !config_visor || config_visor->Ver_Hints_Mapa.Valor(); }

int Ultima_Baliza(const TRuta& r) { return r.Primer_Indice() + r.Num_Balizas() - 1; }

// A drag from the route's last waypoint draws the route on from it: the
// waypoint stays, the release adds the next one.
bool Extiende_Ruta(const TRuta* r, int indice) {
  return r && r->Num_Balizas() > 0 && indice == Ultima_Baliza(*r);
}

}  // namespace

void TVisor_Senderix::Pitido() { plat::Audio().Default_Beep(); }

// ---------------------------------------------------------------- selection

void TVisor_Senderix::Selecciona_Elemento(TElementoGPS* elem) {
  if (elem != Senyalado()) {
    Pon_Senyalado(elem);
    Cambio_Objeto_Senyalado();
    Repinta(nullptr);
  }
  Lupa_Caducada = 1;
}

void TVisor_Senderix::Set_Polilinea_Editada(TElementoGPS* elem) {
  if (elem != Activo()) {
    Pon_Activo(elem);
    Pon_Senyalado(nullptr);
  }
  if (Cjto_Editado && elem && elem->Tipo == TIPO_ELEM_POLILINEA) {
    const int i = Cjto_Editado->Indice_Polilinea(static_cast<TPolilineaCoords*>(elem));
    if (i >= 0) Cjto_Editado->Pol_Editada = i;
  }
  if (elem) Multiseleccion.Vacia();
  Cambio_Seleccion();
  Repinta(nullptr);
  Lupa_Caducada = 1;
}

bool TVisor_Senderix::Selecciona_En_Punto(const TPointIG& p) {
  int indice = Punto_Senyalado;
  TElementoGPS* e = Busca_Objeto_Pantalla(p, indice);
  TElementoGPS* activo = Activo();
  if (e && e == Senyalado() && e == activo && indice == Punto_Activo && indice == Punto_Senyalado) return false;
  // The route being drawn stays the edited element when the click lands on
  // the map under it: its next Ctrl+click still goes into the route.
  if (Modo_Edicion == 15 && Ruta_Editada && activo == Ruta_Editada &&
      (!e || e->Tipo == TIPO_ELEM_MAPA || e->Tipo == TIPO_ELEM_RELIEVE))
    return false;
  const int indice_antes = Punto_Activo;
  Set_Polilinea_Editada(e);
  Selecciona_Elemento(e);
  Punto_Activo = indice;
  Punto_Senyalado = indice;
  if (e && e == activo && indice != indice_antes) Cambio_Seleccion();
  if (Modo_Edicion == 15 && Alternativas) {
    const bool ultima = Ruta_Editada && e == Ruta_Editada && indice == Ruta_Editada->Num_Balizas() - 1;
    // Emptied, not deleted: the alternatives window still shows the list.
    if (!ultima && Alternativas->Num_Alternativas() > 0) {
      Alternativas->Borra_Todas();
      Caminos.clear();
      Muestra_Alternativas();
    }
  }
  return true;
}

bool TVisor_Senderix::Objeto_Senyalado() {
  if (Activo_.Elemento && !Activo()) Anota_Log("The active element is no longer in the document: cleared");
  if (!Senyalado_.Elemento) return false;
  if (Senyalado()) return true;
  Anota_Log("Objeto_Senyalado: bad pointer");
  return false;
}

bool TVisor_Senderix::Coge_Punto_Ruta(const TPointIG& p) {
  auto* ruta = dynamic_cast<TRuta*>(Activo());
  if (!ruta) return false;
  const int p0 = ruta->Primer_Indice();
  for (int i = p0; i < p0 + ruta->Num_Balizas(); ++i) {
    if (!ruta->Existe_Baliza(i)) continue;
    TPointIG q;
    if (!Dc->Coord_a_Pixel(ruta->Baliza(i).Coord, q)) continue;
    const double dx = q.x - p.x, dy = q.y - p.y;
    if (dx * dx + dy * dy < 25.0) {
      Punto_Activo = i;
      return true;
    }
  }
  return false;
}

// ---------------------------------------------------------------- press

void TVisor_Senderix::Raton_Pulsado(const TPointIG& p) {
  Arrastre_Pendiente = 0;
  Arrastre_Vertice = 0;
  Punto_Pulsado_Raton = p;
  Punto_Movido = p;
  if (Dc->Modo == Modo_Pincel_Dem) {
    Pinta_Pincel_Dem(p, Radio_Pincel_Dem);
    return;
  }
  if (Cjto_Editado && Dc->Modo == TZoomScrolls::Modo_Normal) {
    if (Submodo_Polilinea != 0 && Submodo_Polilinea != 2 && Submodo_Polilinea != 3) return;
    TPolilineaCoords* editada = Cjto_Editado->Editada();
    if (Submodo_Polilinea == 3 && (!editada || editada->Tipo_Polilinea != 3)) {
      // The stroke goes into a new polyline unless one is picked below.
    }
    bool cogido = Selecciona_Vertice_Edicion(p, false);
    if (!cogido && Cjto_Editado->Num_Polilineas() == 1 && Cjto_Editado->Polilinea(0).Num_Puntos() == 0) {
      Cjto_Editado->Pol_Editada = 0;
      cogido = true;
    }
    editada = Cjto_Editado->Editada();
    if (Submodo_Polilinea == 3 && (cogido || (editada && editada->Tipo_Polilinea == 3))) {
      Trazo.Vacia();
      TPuntoCoord c;
      double z = Modo_Edicion == 14 ? -1.0 : 0.0;
      if (Modo_Edicion != 14 && Dc->Pixel_a_Coord(p, c)) z = Get_Altura(c, -1.0);
      Trazo.Inserta(new vector3D(p.x, p.y, z));
      Trazo_Activo = 1;
      Pinta_Trazo(false);
    }
    return;
  }
  if (Modo_Edicion == 15) {
    if (Coge_Punto_Ruta(p)) {
      Arrastre_Vertice = 1;
      // An inner waypoint follows the drag: one undo step for the whole
      // drag. From the last one the release's insertion records its own.
      if (!Extiende_Ruta(dynamic_cast<TRuta*>(Activo()), Punto_Activo))
        Undo_Elementos.Anota_Edicion(Activo(), UNDO_CAMBIADO);
    } else {
      Dc->Inicia_Arrastre(p);
    }
    return;
  }
  if (Dc->Modo == TZoomScrolls::Modo_Normal) {
    Selecciona_En_Punto(p);
    TElementoGPS* a = Activo();
    if (!Senyalado() || (a && (a->Tipo == TIPO_ELEM_MAPA || a->Tipo == TIPO_ELEM_RELIEVE || a->Tipo == 21)))
      Arrastre_Pendiente = 1;
  }
  Dc->Inicia_Arrastre(p);
}

void TVisor_Senderix::Raton_Pulsado_Ctrl(const TPointIG& p) {
  Dc->Modo = TZoomScrolls::Modo_Normal;
  Notifica_Estado_Herramienta();
  if (Modo_Edicion == 15 || Cjto_Editado) return;
  Selecciona_En_Punto(p);
  Punto_Pulsado_Raton = p;
  TElementoGPS* a = Activo();
  if (a && (a->Admite_Arrastre() & 1)) {
    Pon_Arrastrado(a);
    Punto_Arrastrado = Punto_Activo;
    Arrastrado_Copia = 1;
  }
}

void TVisor_Senderix::Raton_Pulsado_Alt(const TPointIG& p) {
  Dc->Modo = TZoomScrolls::Modo_Normal;
  Notifica_Estado_Herramienta();
  Selecciona_En_Punto(p);
  Punto_Pulsado_Raton = p;
  TElementoGPS* a = Activo();
  if (a && (a->Admite_Arrastre() & 1)) {
    Pon_Arrastrado(a);
    Punto_Arrastrado = Punto_Activo;
    Arrastrado_Copia = 0;
  }
}

// ---------------------------------------------------------------- move

void TVisor_Senderix::Raton_Movido(const TPointIG& p, bool arrastrando, bool sin_arrastre) {
  if (!Charts.Hay_Mapas()) return;
  Punto_Movido = p;
  Ultima_Posicion = p;
  if (Dc->Modo == Modo_Pincel_Dem) {
    if (arrastrando) Pinta_Pincel_Dem(p, Radio_Pincel_Dem);
    return;
  }
  const int distancia = Manhattan_Raton(p, Punto_Pulsado_Raton);
  if (Arrastre_Pendiente && arrastrando && distancia > Umbral_Arrastre) {
    Dc->Modo = TZoomScrolls::Modo_Mover;
    Actualiza_Estado_Comandas();
    Arrastre_Pendiente = 0;
    Arrastre_Temporal = 1;
    const TPointIG pulsado = Punto_Pulsado_Raton;
    Raton_Pulsado(pulsado);
    Punto_Movido = p;
  } else if (arrastrando && Arrastrado()) {
    Pinta_Vista();
    TElementoGPS* e = Arrastrado();
    if (e == &Linea_Medicion)
      Linea_Medicion.Punto_Pantalla(*Dc, p, Punto_Arrastrado);
    else if (e)
      e->Punto_Pantalla(*Dc, Punto_Movido);
    return;
  }
  if (!sin_arrastre) Dc->Mueve_Arrastre(p, arrastrando);
  // The arrow under the pointer is highlighted, and the list follows it.
  if (Alternativas && !arrastrando && Alternativas->Num_Alternativas() > 0 &&
      (Submodo_Polilinea == 4 || (Modo_Edicion == 15 && Ruta_Editada))) {
    const int antes = Alternativas->Seleccionada;
    Alternativas->Selecciona_En_Punto(*Dc, p);
    if (Alternativas->Seleccionada != antes) Muestra_Alternativas(false);
  }
  if ((Modo_Edicion == 0 || Modo_Edicion == 15 || Modo_Edicion == 19) && Hints_Mapa()) {
    int indice = Punto_Senyalado;
    TElementoGPS* e = Busca_Objeto_Pantalla(p, indice);
    if (e != Senyalado() || indice != Punto_Senyalado) {
      Selecciona_Elemento(e);
      Punto_Senyalado = indice;
    }
  }
  Pon_Cursor(p);
  const bool arrastre_vista = Dc->Modo == TZoomScrolls::Modo_Mover && arrastrando;
  if (Modo_Edicion == 6 && Linea_Medicion.Estado == TLineaMedicionDistancia::Punto1_Puesto) {
    Linea_Medicion.Arrastra(*Dc, p);
  } else if (Cjto_Editado && !arrastre_vista) {
    if (Trazo_Activo) {
      const vector3D& ultimo = Trazo.Elem(Trazo.Primer_Indice() + Trazo.Num_Elems() - 1);
      if (std::abs(p.x - ultimo.x) + std::abs(p.y - ultimo.y) > Paso_Trazo) {
        double z = -1.0;
        TPuntoCoord c;
        if (Modo_Edicion != 14 && Dc->Pixel_a_Coord(p, c)) z = Get_Altura(c, -1.0);
        Trazo.Inserta(new vector3D(p.x, p.y, z));
        Pinta_Trazo(false);
      }
    }
    if (!arrastrando) Arrastre_Vertice = 0;
    const bool hover = (Submodo_Polilinea == 1 || Submodo_Polilinea == 2) && !Arrastre_Vertice;
    if (Cjto_Editado->Editada() && (hover || Arrastre_Vertice || Trazo_Activo)) {
      Iman_Polilinea = Iman_Vertice = -1;
      if (!config || config->Magnet_EditPoliline.Valor()) {
        int pol = -1, v = -1, s = -1;
        if (Busca_Vertice(p, pol, v, s) >= 0 && !(pol == Cjto_Editado->Pol_Editada && Arrastre_Vertice)) {
          if (!(Cjto_Editado->Editada()->Tipo_Polilinea == 0 && Cjto_Editado->Polilinea(pol).Tipo_Polilinea == 0 &&
                !Cjto_Editado->Mismo_Nivel(Cjto_Editado->Pol_Editada, pol))) {
            Iman_Polilinea = pol;
            Iman_Vertice = v;
          }
        }
      }
      if (!Trazo_Activo && Dc->Get_Canvas())
        Cjto_Editado->Pinta_Arrastre(*Dc, p, Arrastre_Vertice != 0, Iman_Polilinea, Iman_Vertice, false);
    }
  }
  if (Modo_Edicion == 15 && Activo() && !arrastre_vista) {
    auto* ruta = dynamic_cast<TRuta*>(Activo());
    TPuntoCoord c;
    if (ruta && arrastrando && Arrastre_Vertice && Extiende_Ruta(ruta, Punto_Activo)) {
      // The roads offered are those at the pointer while the route's end is
      // dragged on; the leg to the pointer is drawn over the view (Pinta_Vista).
      if (ruta == Ruta_Editada && Dc->Pixel_a_Coord(p, c)) Busca_Caminos(c, -1);
      Repinta(nullptr);
    } else if (ruta && arrastrando && Arrastre_Vertice && ruta->Existe_Baliza(Punto_Activo) &&
               Dc->Pixel_a_Coord(p, c)) {
      int n = Punto_Activo;
      ruta->Edita_Baliza(Dc, n, c, nullptr, true);
      Dc->Redibujado_Total = true;
      Repinta(&Repintado_Normal);
    }
  }
}

// ---------------------------------------------------------------- release

void TVisor_Senderix::Raton_Soltado(const TPointIG& p) {
  Posicion_Menu = p;
  if (Dc->Modo == Modo_Pincel_Dem) {
    Termina_Pincel_Dem();
    return;
  }
  const bool arrastre_vertice = Arrastre_Vertice != 0;
  Arrastre_Vertice = 0;
  Arrastre_Pendiente = 0;
  if (Trazo_Activo && Trazo.Num_Elems() > 1) {
    Soltado_Trazo(p);
    return;
  }
  Trazo_Activo = 0;
  Trazo.Vacia();
  if (TElementoGPS* arrastrado = Arrastrado()) {
    Soltado_Arrastrado(p, arrastrado);
    return;
  }
  Pon_Arrastrado(nullptr);
  const bool consumido = Dc->Fin_Arrastre(p);
  if (Arrastre_Temporal) {
    // The pan came from a drag on the empty map: back to selecting.
    Arrastre_Temporal = 0;
    Dc->Modo = TZoomScrolls::Modo_Normal;
    Actualiza_Estado_Comandas();
  }
  if (consumido) return;
  const bool clic = Manhattan_Raton(p, Punto_Pulsado_Raton) < Umbral_Clic;
  if (!clic && !arrastre_vertice && !Cjto_Editado) return;
  if (Soltado_Modo(p)) return;
  if (Cjto_Editado) {
    Soltado_Edicion(p, arrastre_vertice);
    return;
  }
  if (Modo_Edicion == 15 && Ruta_Editada) {
    Soltado_Ruta(p, arrastre_vertice);
    return;
  }
  if (Modo_Edicion == 0) Selecciona_En_Punto(p);
}

// A freehand stroke over the edited set becomes a line of it (a new one when
// none is edited), once the user accepts it.
void TVisor_Senderix::Soltado_Trazo(const TPointIG& p) {
  int opcion = 0;
  TPolilineaCoords* editada = Cjto_Editado ? Cjto_Editado->Editada() : nullptr;
  bool acepta;
  if (editada && editada->Tipo_Polilinea == 3) {
    opcion = Pregunta_Trazo();
    acepta = opcion >= 0;
  } else {
    acepta = Mensaje(Idioma_Mapas.Texto(133), Idioma_DorodEDE.Texto(1), 3) == 6;
  }
  if (acepta && Cjto_Editado) {
    if (!editada) {
      TPuntoCoord c;
      if (Dc->Pixel_a_Coord(TPointIG(int(Trazo.Elem(Trazo.Primer_Indice()).x),
                                     int(Trazo.Elem(Trazo.Primer_Indice()).y)), c))
        Cjto_Editado->Nueva_Polilinea(c, false, Dc, -1.0, 3);
      editada = Cjto_Editado->Editada();
    }
    if (editada) {
      Undo_Lineas.Anota_Paso(Cjto_Editado, editada, false, false, false);
      std::vector<vector3D> trazo;
      for (vector3D* v : Trazo)
        if (v) trazo.push_back(*v);
      Cjto_Editado->Edita_Trazo_Editada(trazo, *Dc, p, opcion);
      Datos_Cambiados(nullptr);
    }
  }
  Trazo.Vacia();
  if (!acepta) {
    Submodo_Polilinea = 0;
    Actualiza_Estado_Comandas();
  }
  Dc->Redibujado_Total = true;
  Repinta(&Repintado_Normal);
  Trazo_Activo = 0;
}

// A dragged element lands where the mouse is let go (a copy of it with Ctrl),
// unless the mouse hardly moved.
void TVisor_Senderix::Soltado_Arrastrado(const TPointIG& p, TElementoGPS* arrastrado) {
  TPuntoCoord c;
  const bool movido = std::abs(p.x - Punto_Pulsado_Raton.x) > Umbral_Soltar_Arrastrado ||
                      std::abs(p.y - Punto_Pulsado_Raton.y) > Umbral_Soltar_Arrastrado;
  if (movido && Dc->Pixel_a_Coord(p, c)) {
    if (arrastrado == &Linea_Medicion) {
      Linea_Medicion.Mueve_a(c, Punto_Arrastrado);
    } else if (Arrastrado_Copia) {
      TElementoGPS* padre = arrastrado->Padre();
      TElementoGPS* nuevo = Crea_Elemento(arrastrado->Tipo == TIPO_ELEM_BALIZA ? 2 : -1, padre);
      if (nuevo && padre && arrastrado->Copia_En(2, nuevo)) {
        nuevo->Mueve_a(c);
        if (padre->Anyade_Elemento(nuevo, 0))
          Undo_Elementos.Anota_Edicion(nuevo, UNDO_ANYADIDO);
        else
          delete nuevo;
      } else {
        delete nuevo;
      }
    } else {
      Undo_Elementos.Anota_Edicion(arrastrado, UNDO_CAMBIADO);
      arrastrado->Mueve_a(c);
    }
    Datos_Cambiados(arrastrado == &Linea_Medicion ? nullptr : arrastrado);
    Dc->Redibujado_Total = true;
    Repinta(&Repintado_Normal);
  }
  Pon_Arrastrado(nullptr);
  Arrastrado_Copia = 0;
}

// The click of the edit modes that place or measure something.
bool TVisor_Senderix::Soltado_Modo(const TPointIG& p) {
  switch (Modo_Edicion) {
    case 21:
      Posicion_Menu = p;
      Anyade_Baliza_En(p);
      return true;
    case 5: {
      TPuntoCoord c;
      if (!Dc->Pixel_a_Coord(p, c)) return true;
      if (Dc->Get_Canvas()) Pinta_Banner_Modo(*Dc);
      Linea_Medicion.Inicia_Punto1(*Dc, c);
      Modo_Edicion = 6;
      return true;
    }
    case 6: {
      TPuntoCoord c;
      if (!Dc->Pixel_a_Coord(p, c)) return true;
      DString texto;
      Linea_Medicion.Fija_Punto2(*Dc, c, texto);
      // The finished line, label and all, is drawn while the box that tells
      // its length is open: nothing else redraws the map before it closes.
      Repinta(nullptr);
      Medicion_Terminada(texto.Texto());
      Fin_Modo_Edicion();
      return true;
    }
    case 7:
    case 8:
    case 9: Recorta_Track_En(p); return true;
    default: return false;
  }
}

// A new waypoint of the active list at the pixel, at the ground's height.
void TVisor_Senderix::Anyade_Baliza_En(const TPointIG& p) {
  TBalizas& lista = Balizas_Activas();
  Set_Polilinea_Editada(&lista);
  TPuntoCoord c;
  if (!Dc->Pixel_a_Coord(p, c)) return;
  auto* b = new TBaliza(nullptr);
  b->Coord = c;
  const double z = Get_Altura(c, -1.0);
  if (z >= 0) b->Coord.Altitud = float(z);
  lista.Asigna_Nombre_Libre(*b, nullptr);
  lista.Inserta_Baliza(b, -1, true);
  Undo_Elementos.Anota_Edicion(b, UNDO_ANYADIDO);
  Datos_Cambiados(b);
  Dc->Redibujado_Total = true;
  Repinta(&Repintado_Normal);
}

// Modes 7, 8 and 9: the track point nearest the pixel is deleted, or the
// track loses what comes before or after it.
void TVisor_Senderix::Recorta_Track_En(const TPointIG& p) {
  int punto = -1;
  TVolGPS* track = Track_En_Pixel(p, punto);
  if (!track || !Pregunta_Perder_Firma(track, false)) return;
  TVolGPS& t = *track;
  if (Modo_Edicion == 7) {
    // The point itself is kept for an undo (by its time, with every value).
    // Readers leave their points without a parent: the undo finds the track
    // through it.
    TPuntVol& borrado = t.Punto(punto);
    if (!borrado.Padre()) borrado.Asigna_Padre(&t);
    Undo_Elementos.Anota_Edicion(&borrado, UNDO_BORRADO);
    // The track's own edits take its writer lock.
    t.Borra_Punto(punto, true);
    Modo_Edicion = 0;
  } else {
    if (Modo_Edicion == 8)
      t.Borra_Primeros(punto - t.Puntos.Primer_Indice());
    else
      t.Borra_Desde(punto + 1);
    t.Marca_Modificado();
    Fin_Modo_Edicion();
  }
  Datos_Cambiados(&t);
  Dc->Redibujado_Total = true;
  Repinta(&Repintado_Normal);
}

// Route editing: a click adds a waypoint (at an offered alternative when the
// click is on one), a vertex dragged far enough inserts one after it.
void TVisor_Senderix::Soltado_Ruta(const TPointIG& p, bool arrastre_vertice) {
  bool alternativa = false;
  if (Ruta_Editada->Num_Balizas() > 0) {
    if (arrastre_vertice && Ruta_Editada->Existe_Baliza(Punto_Activo)) {
      TPointIG q;
      if (Dc->Coord_a_Pixel(Ruta_Editada->Baliza(Punto_Activo).Coord, q)) {
        const double dx = q.x - p.x, dy = q.y - p.y;
        if (dx * dx + dy * dy > 400.0) Inserta_Punto_Ruta(Ruta_Editada, p, true, -1);
      }
    } else if (!arrastre_vertice && Alternativas) {
      const int a = Alternativas->Alternativa_En_Punto(*Dc, p);
      if (a >= 0) {
        Inserta_Punto_Ruta(Ruta_Editada, p, true, a);
        alternativa = true;
      }
    }
  } else {
    Inserta_Punto_Ruta(Ruta_Editada, p, false, -1);
  }
  if (!alternativa) Selecciona_En_Punto(p);
}

void TVisor_Senderix::Raton_Soltado_Mayus(const TPointIG& p) {
  if (Cjto_Editado) {
    int pol = -1, v = -1, s = -1;
    if (Busca_Vertice(p, pol, v, s) >= 0)
      Extiende_Seleccion(pol, v);
    else
      Cancela_Seleccion_Edicion();
    return;
  }
  if (Dc->Modo != TZoomScrolls::Modo_Normal) return;
  int punto = -1;
  const TVolGPS* t = Track_En_Pixel(p, punto);
  if (!t) return;
  Intervalo.Inicio = t->Hora_UTC_Punto(punto).Segundos();
  Intervalo.Por_Distancia = false;
  Cambio_Intervalo();
  Pide_Repintado(nullptr);
}

void TVisor_Senderix::Raton_Soltado_Ctrl(const TPointIG& p) {
  if (Arrastrado()) {
    Raton_Soltado(p);
    return;
  }
  if (Cjto_Editado) {
    int pol = -1, v = -1, s = -1;
    Iman_Polilinea = Iman_Vertice = -1;
    if (Busca_Vertice(p, pol, v, s) >= 0) {
      Iman_Polilinea = pol;
      Iman_Vertice = v;
    }
    TPolilineaCoords* editada = Cjto_Editado->Editada();
    if (!editada) return;
    Undo_Lineas.Anota_Paso(Cjto_Editado, editada, false, false, false);
    TPuntoCoord c;
    if (!Dc->Pixel_a_Coord(p, c)) return;
    if (config && !config->Magnet_EditPoliline.Valor()) Iman_Polilinea = Iman_Vertice = -1;
    c.Altitud = float(Altura_Nuevo_Punto(c));
    if (Submodo_Polilinea == 4) {
      // An arrow of the roads offered at the end continues along that road;
      // elsewhere the line is routed along the roads to the point.
      const int alternativa = Alternativas ? Alternativas->Alternativa_En_Punto(*Dc, p) : -1;
      if (alternativa >= 0 && alternativa < int(Caminos.size()))
        Elige_Alternativa_Ruta(alternativa);
      else
        Anyade_por_Carretera(c);
      return;
    }
    if (Cjto_Editado->Inserta_Punto(c, Iman_Polilinea, Iman_Vertice, Dc, Iman_Polilinea >= 0)) {
      if (editada->Tipo_Polilinea == 9) {
        Dc->Modo = TZoomScrolls::Modo_Normal;
        Submodo_Polilinea = 0;
        Notifica_Estado_Herramienta();
      }
      Datos_Cambiados(nullptr);
      Dc->Redibujado_Total = true;
      Repinta(&Repintado_Normal);
    } else if (editada->Tipo_Polilinea != 9) {
      Pitido();
    } else {
      // A point object holds one point: the click makes another one.
      auto* nueva = new TPolilineaCoords(Cjto_Editado);
      nueva->Copia(*editada);
      nueva->Puntos.Vacia();
      nueva->Anyade_Punto(c);
      nueva->Calcula_Limites();
      const int i = Cjto_Editado->Anyade_Polilinea(nueva);
      Undo_Lineas.Anota_Paso(Cjto_Editado, nueva, false, true, true);
      Cjto_Editado->Pol_Editada = i;
      Set_Polilinea_Editada(nueva);
      Datos_Cambiados(nullptr);
    }
    return;
  }
  if (Modo_Edicion == 15) Inserta_Ctrl_Ruta(p);
}

// A Ctrl+click in route mode: the point continues the route when its last
// waypoint, or none of its waypoints (a leg, nothing), is selected, and goes
// in before the selected waypoint otherwise, which stays selected; so points
// clicked one after another keep their order in the route.
void TVisor_Senderix::Inserta_Ctrl_Ruta(const TPointIG& p) {
  auto* ruta = dynamic_cast<TRuta*>(Activo());
  if (!ruta && Ruta_Editada) {
    // Another element was selected meanwhile: the edited route takes the
    // point at its end.
    ruta = Ruta_Editada;
    Punto_Activo = Ultima_Baliza(*ruta);
  }
  if (!ruta) return;
  const int ultima = Ultima_Baliza(*ruta);
  if (Punto_Activo >= ultima || !ruta->Existe_Baliza(Punto_Activo)) {
    Punto_Activo = ultima;
    Inserta_Punto_Ruta(ruta, p, true, -1);
    return;
  }
  const int seleccionada = Punto_Activo;
  const int antes = ruta->Num_Balizas();
  Inserta_Punto_Ruta(ruta, p, false, -1);
  if (ruta->Num_Balizas() > antes) {
    Punto_Activo = Punto_Senyalado = seleccionada + 1;
    Cambio_Seleccion();
  }
}

// ---------------------------------------------------------------- rectangle

void TVisor_Senderix::Selecciona_Rectangulo(const TRectIG& rect) {
  TRectIG r = rect;
  r.Normaliza();
  if (Dc->Get_Canvas()) {
    if (Imagen_Base && Imagen_Base->Tiene_Bitmap()) Dc->Pinta_Imagen(*Imagen_Base, Dc->Rect_Vista);
    Dc->Set_Brocha(TColorIG::Blanco());
    Dc->Set_Pluma(TColorIG::Negro(), 1, 1);
    Dc->Pinta_Marco_Rect(r);
  }
  // The old selection is no longer drawn highlighted: the next paint shows it plain.
  Zona_Marcada.Vacia();
  Dc->Rect_a_RectCoord(r, Zona_Marcada);
  Multiseleccion.Vacia();
  if (Cjto_Editado) {
    if (Cjto_Editado->Pol_Editada < 0)
      Cjto_Editado->Selecciona_En_Rect(r, *Dc);
    else {
      int vertice = -1;
      const int pol = Cjto_Editado->Busca_Vertices_En_Rect(r, *Dc, vertice);
      if (pol == Cjto_Editado->Pol_Editada) Cjto_Editado->Selecciona_En_Rect(r, *Dc);
    }
    return;
  }
  auto dentro = [&](const TPuntoCoord& c) {
    TPointIG q;
    return Dc->Coord_a_Pixel(c, q) && q.x >= r.left && q.x <= r.right && q.y >= r.top && q.y <= r.bottom;
  };
  // Long lists: a waypoint far outside the rectangle's degrees is never
  // projected. The box takes the corners and the middles of the sides (the
  // view may be rotated) and a quarter of its size on every side.
  double lon0 = 1e9, lon1 = -1e9, lat0 = 1e9, lat1 = -1e9;
  bool caja = true;
  for (const TPointIG& q : {TPointIG(r.left, r.top), TPointIG(r.right, r.top), TPointIG(r.left, r.bottom),
                            TPointIG(r.right, r.bottom), TPointIG((r.left + r.right) / 2, r.top),
                            TPointIG((r.left + r.right) / 2, r.bottom), TPointIG(r.left, (r.top + r.bottom) / 2),
                            TPointIG(r.right, (r.top + r.bottom) / 2)}) {
    TPuntoCoord c;
    if (!Dc->Pixel_a_Coord(q, c) || !c.Es_Valida()) {
      caja = false;
      break;
    }
    lon0 = std::min(lon0, c.Longitud);
    lon1 = std::max(lon1, c.Longitud);
    lat0 = std::min(lat0, c.Latitud);
    lat1 = std::max(lat1, c.Latitud);
  }
  if (caja && lon1 - lon0 < 90 && lat1 - lat0 < 45) {
    const double mx = (lon1 - lon0) * 0.25 + 1e-7, my = (lat1 - lat0) * 0.25 + 1e-7;
    lon0 -= mx;
    lon1 += mx;
    lat0 -= my;
    lat1 += my;
  } else {
    caja = false;
  }
  for (TBalizas* l : Balizas.Listas) {
    if (!l || !l->Es_Visible()) continue;
    const int p0 = l->Primer_Indice();
    for (int i = p0; i < p0 + l->Num_Balizas(); ++i) {
      if (!l->Existe_Baliza(i)) continue;
      TBaliza& b = l->Elem(i);
      if (caja && (b.Coord.Longitud < lon0 || b.Coord.Longitud > lon1 || b.Coord.Latitud < lat0 ||
                   b.Coord.Latitud > lat1))
        continue;
      if (!dentro(b.Coord)) continue;
      Multiseleccion.Inserta(&b);
      if (Dc->Get_Canvas()) b.Pinta(*Dc, 1, -1);
    }
  }
  for (TVolGPS* t : Vuelos.Vuelos) {
    if (!t || !t->Es_Visible()) continue;
    // Points start with every state bit set, the selected one too: only the
    // points inside may carry it, or deleting the selected points would take
    // the whole track.
    t->Desmarca_Modificado_Subelementos();
    if (t->Selecciona_Puntos_Rectangulo(r, *Dc)) Multiseleccion.Inserta(t);
  }
  auto esquinas_dentro = [&](TElementoGPS& e) {
    TRectCoord lim;
    lim.Vacia();
    TRectIG q;
    if (!e.Anyade_Limites(lim) || !lim.Valido || !Dc->RectCoord_a_Rect(lim, q)) return false;
    q.Normaliza();
    return q.left >= r.left && q.right <= r.right && q.top >= r.top && q.bottom <= r.bottom;
  };
  for (TMapa* m : Charts.Mapas) {
    if (m && m->Es_Visible() && !m->Esta_Vacio() && esquinas_dentro(*m)) Multiseleccion.Inserta(m);
  }
  VectorP<TRelieve>& relieves = Relieves.Activa();
  for (int i = relieves.Primer_Indice(); i < relieves.Primer_Indice() + relieves.Num_Elems(); ++i)
    if (relieves.Existe(i) && esquinas_dentro(relieves.Elem(i))) Multiseleccion.Inserta(&relieves.Elem(i));
}

// ---------------------------------------------------------------- view drag, vertices, hints

void TVisor_Senderix::Aplica_Desplazamiento() {
  Dc->Desplazamiento_Arrastre = TPointIG(0, 0);
  if (Charts.Hay_Mapas())
    Ajusta_Referencia_Mapa();
  else
    Dc->Calcula_Transformacion();
  Repinta(&Repintado_Normal);
  Dc->Pon_Escala(Dc->Escala());
}

int TVisor_Senderix::Busca_Vertice(const TPointIG& p, int& polilinea, int& vertice, int& segundo) {
  polilinea = vertice = segundo = -1;
  if (!Cjto_Editado) return -1;
  TPuntoCoord c;
  if (!Dc->Pixel_a_Coord(p, c)) return -1;
  int segmento = -1;
  const double mpp = Dc->Metros_por_Pixel();
  TProyeccion* proyeccion = Dc->Get_Proyeccion();
  if (!proyeccion ||
      !Cjto_Editado->Busca_Polilinea(c, polilinea, vertice, segundo, segmento, proyeccion->Proyeccion(), -1.0, mpp,
                                     false) ||
      vertice < 0) {
    polilinea = vertice = segundo = -1;
    return -1;
  }
  return polilinea;
}

bool TVisor_Senderix::Texto_Hint(DString& texto) {
  texto.Vacia();
  try {
    if (Modo_Edicion != 15 && Cjto_Editado) {
      if (Iman_Polilinea < 0 || Iman_Polilinea >= Cjto_Editado->Num_Polilineas()) return false;
      Cjto_Editado->Polilinea(Iman_Polilinea).Texto_Info(texto, Iman_Vertice);
      return !texto.Es_Vacia();
    }
    if ((Modo_Edicion != 0 && Modo_Edicion != 15) || !Hints_Mapa()) return false;
    if (!Charts.Hay_Mapas() || !Objeto_Senyalado()) return false;
    TElementoGPS* e = Senyalado();
    e->Texto_Info(texto, Punto_Senyalado);
    return !texto.Es_Vacia();
  } catch (...) {
    ++Fallos_Hint;
    return false;
  }
}

// ---------------------------------------------------------------- removal

bool TVisor_Senderix::Borra_Elemento(TElementoGPS* elem) {
  Detiene_Renders();
  if (elem && elem == Senyalado_.Elemento) Pon_Senyalado(nullptr);
  if (elem && elem == Activo_.Elemento) Pon_Activo(nullptr);
  if (!elem || elem == static_cast<TElementoGPS*>(this) || elem->nblr || elem->nblw) return false;
  if (elem->Tipo != TIPO_ELEM_POLILINEA) Undo_Elementos.Anota_Edicion(elem, UNDO_BORRADO);
  Flota.Elemento_Borrado(elem);
  if (Editor_Track.Termina_Si_Es(elem)) {
    if (Cjto_Editado == &Editor_Track.Conjunto) Cjto_Editado = nullptr;
    Fin_Modo_Edicion();
    Datos_Cambiados(nullptr);
  }
  Multiseleccion.Quita_Elem(Multiseleccion.Busca(elem));
  bool borrado = false;
  if (elem->Tipo == TIPO_ELEM_VUELO) {
    VectorP<TVolGPS>& v = Vuelos.Vuelos;
    for (int i = v.Primer_Indice() + v.Num_Elems() - 1; i >= v.Primer_Indice() && !borrado; --i)
      if (v.Existe(i) && &v.Elem(i) == elem) {
        v.Borra_Elem(i);
        borrado = true;
      }
  } else if (elem->Tipo == TIPO_ELEM_BALIZA) {
    auto* b = static_cast<TBaliza*>(elem);
    // Taken out of every list first, deleted once at the end.
    int listas = 0;
    for (TBalizas* l : Balizas.Listas) {
      if (!l) continue;
      const int i = l->Indice_Baliza(b);
      if (i < 0) continue;
      ++listas;
      l->Marca_Modificado();
      l->Balizas.Quita_Elem(i);
    }
    if (listas) {
      delete b;
      borrado = true;
    } else {
      for (TRuta* r : Rutas.Rutas) {
        if (!r) continue;
        int i = -1;
        for (int k = r->Primer_Indice() + r->Num_Balizas() - 1; k >= r->Primer_Indice(); --k)
          if (r->Existe_Baliza(k) && &r->Elem(k) == b) {
            i = k;
            break;
          }
        if (i < 0) continue;
        const bool era_activa = Activo_.Elemento == r;
        r->Borra_Baliza(i);
        r->Marca_Modificado();
        if (era_activa && Punto_Activo >= i && Punto_Activo > 0) {
          --Punto_Activo;
          Cambio_Seleccion();
        }
        borrado = true;
        break;
      }
    }
  } else if (elem->Tipo == TIPO_ELEM_RUTA) {
    const int i = Rutas.Rutas.Busca(static_cast<TRuta*>(elem));
    if (i >= 0) {
      if (Ruta_Editada == elem) Ruta_Editada = nullptr;
      Rutas.Rutas.Borra_Elem(i);
      borrado = true;
    }
  } else if (elem->Tipo == TIPO_ELEM_POLILINEA) {
    TElementoGPS* padre = elem->Padre();
    TCjtoPolilineasCoords* cjto = dynamic_cast<TCjtoPolilineasCoords*>(padre);
    if (cjto) {
      auto* pol = static_cast<TPolilineaCoords*>(elem);
      if (cjto->Indice_Polilinea(pol) >= 0) {
        Undo_Lineas.Anota_Paso(cjto, pol, true, false, false);
        cjto->Borra_Polilinea_Elemento(pol);
        borrado = true;
      }
    }
  } else if (elem->Tipo == TIPO_ELEM_RELIEVE) {
    if (Relieves.Quita_Relieve(static_cast<TRelieve*>(elem))) {
      // Out of the display order too, where it stood as a map.
      Charts.Actualiza_Orden_Dems();
      borrado = true;
    }
  } else if (elem->Tipo == TIPO_ELEM_MAPA) {
    if (TMapa* m = Busca_Mapa(elem)) {
      Cierra_Mapa(m);
      borrado = true;
    }
  } else if (elem->Tipo == TIPO_ELEM_BALIZAS) {
    if (TBalizas* l = Busca_Balizas(elem)) {
      Balizas.Listas.Borra_Elem(Balizas.Listas.Busca(l));
      borrado = true;
    }
  } else if (elem->Tipo == TIPO_ELEM_TRAMO) {
    if (TElementoGPS* padre = elem->Padre()) borrado = padre->Quita_Elemento(elem);
  }
  if (borrado) Datos_Cambiados(nullptr);
  return borrado;
}
