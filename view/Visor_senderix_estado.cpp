// The viewer operations the main window, the map frame and the side frames
// call directly: the cursor readout and the status-bar texts, the track
// interval, the picture and web-page exports of the view, receiving data
// from the device and closing maps and reliefs.
#include <cctype>
#include <utility>

#include "Campos.h"
#include "Config_visor.h"
#include "Config_gps.h"
#include "Datums.h"
#include "Dib_formato.h"
#include "Fichero_idioma.h"
#include "Idioma_gps.h"
#include "Nom_fitx.h"
#include "Protocolos.h"
#include "Ruta.h"
#include "Unidades.h"
#include "Visor_senderix.h"

namespace {

// Falls back to defecto both when there is no configuration and when the setting holds no text, so
// callers can pass the result on without a null check.
const char* Lista_O(const TstringConfig* c, const char* defecto) {
  if (!c) return defecto;
  const char* t = c->Valor();
  return t ? t : defecto;
}

}  // namespace

// ---------------------------------------------------------------- readout

void TVisor_Senderix::Pon_Cursor(const TPointIG& p) {
  // The pixel is stored before the conversion below can fail, so it follows the mouse even where
  // the coordinate readout does not.
  Pixel_Cursor[0] = p.x;
  Pixel_Cursor[1] = p.y;
  double d = -1.0;
  int track = -1, punto = -1;
  Busca_Punto_Track_Cercano(p, d, track, punto);
  TPuntoCoord c;
  // A pixel that gives no coordinate leaves the last coordinate, track and point in place, and the
  // texts are not rebuilt.
  if (!Dc->Pixel_a_Coord(p, c)) return;
  Coord_Lectura = c;
  Coord_Cursor = c;
  Track_Cursor = track;
  Punto_Cursor = punto;
  // The distance starts at -1, so a search that leaves it alone counts as no point. Existe comes
  // before Elem because the index may not name a track.
  Cursor_En_Punto = d >= 0 && Vuelos.Vuelos.Existe(track) && punto < Vuelos.Vuelos.Elem(track).Num_Puntos();
  Actualiza_Lectura();
}

// Builds both status texts from the state Pon_Cursor stored, so it can be called again without a
// new mouse position.
void TVisor_Senderix::Actualiza_Lectura() {
  DString texto;
  Texto_Campos_Cursor(texto, Lista_O(config ? &config->BarraStatus : nullptr, "0,1,2,6,23,3,"), true);
  TColorIG color = TColorIG::Negro();
  // Track_Cursor is an index kept from the last cursor move, so it is tested again before Elem
  // uses it. Off a track point the text is black.
  if (Cursor_En_Punto && Vuelos.Vuelos.Existe(Track_Cursor)) color = Vuelos.Vuelos.Elem(Track_Cursor).Color;
  Texto_Estado(color, texto.Texto());
  DString movil;
  Texto_Campos_Cursor(movil, Lista_O(config ? &config->Campos_Status_MovingMap2 : nullptr, "21,41,62,22,19,"),
                      true);
  Texto_Estado_Movil(movil.Texto());
}

// ---------------------------------------------------------------- track interval

namespace {

// Sets one end of the interval (inicio: its start) to the track point nearest
// the menu's pixel: its time, or its distance on a track without times. The
// ends are kept in order; no point there changes nothing.
void Pon_Extremo(TVisor_Senderix& visor, bool inicio) {
  int punto = -1;
  TVolGPS* track = visor.Track_En_Pixel(visor.Posicion_Menu, punto);
  if (!track) return;
  TIntervaloTracks& intervalo = visor.Intervalo;
  // One flag gives the unit of both ends: distance if this track has no times, otherwise UTC
  // seconds.
  intervalo.Por_Distancia = !track->Tiene_Tiempos();
  (inicio ? intervalo.Inicio : intervalo.Fin) =
      intervalo.Por_Distancia ? track->Distancia_Punto(punto) : double(track->Hora_UTC_Punto(punto).Segundos());
  const double otro = inicio ? intervalo.Fin : intervalo.Inicio;
  // An unset end is -1 and must not be swapped, hence the test on otro. With Inicio at 500,
  // choosing Fin at 200 gives 200 to 500; with Inicio still at -1, Fin simply becomes 200.
  if (otro >= 0 && intervalo.Fin < intervalo.Inicio) std::swap(intervalo.Inicio, intervalo.Fin);
  visor.Cambio_Intervalo();
  visor.Repinta(nullptr);
}

}  // namespace

void TVisor_Senderix::Inicio_Intervalo() { Pon_Extremo(*this, true); }

void TVisor_Senderix::Fin_Intervalo() { Pon_Extremo(*this, false); }

void TVisor_Senderix::Borra_Intervalo() {
  if (Intervalo.Inicio >= 0 || Intervalo.Fin >= 0) {
    // Negative means unset; Pon_Extremo and Intervalo_Track both test for it.
    Intervalo.Inicio = Intervalo.Fin = -1.0;
    Repinta(nullptr);
  }
  Cambio_Intervalo();
  Pon_Activo(nullptr);
  // Set before the last Repinta so that the repaint starts from a full redraw.
  Dc->Redibujado_Total = true;
  Termina_Edicion();
  Actualiza_Estado_Comandas();
  Repinta(&Repintado_Normal);
}

// ---------------------------------------------------------------- exports

bool TVisor_Senderix::Exporta_Imagen(const char* fichero, DString& error) {
  // The picture takes the pixel size of the view. The view is painted again into a memory bitmap
  // through the same Dc, whose canvas is swapped for the duration.
  const TRectIG r = Dc->Rect_Vista;
  if (r.Ancho() <= 0 || r.Alto() <= 0) {
    error.Asigna_Texto("Empty view");
    return false;
  }
  TImagenIG imagen;
  if (!imagen.Crea(r.Ancho(), r.Alto())) {
    error.Asigna_Texto("Out of memory");
    return false;
  }
  {
    // Both ways out of this block must put the old canvas back, because the replacement is a local
    // that dies with the block. The block also ends the canvas before the bitmap is read for
    // saving.
    TCanvasIG* antes = Dc->Get_Canvas();
    TCanvasIG canvas(imagen.Get_HDC());
    Dc->Set_Canvas(&canvas);
    const bool total = Dc->Redibujado_Total;
    try {
      // The new bitmap is filled with white first, so areas that the view leaves unpainted come
      // out white.
      Dc->Set_Pluma(TColorIG::Blanco(), 1);
      Dc->Set_Brocha(TColorIG::Blanco());
      Dc->Pinta_Rectangulo(r);
      Dc->Redibujado_Total = true;
      Pinta_Vista();
    } catch (...) {
      // A painting exception stops here and becomes an error text; the canvas and the redraw flag
      // return to their earlier values.
      Dc->Set_Canvas(antes);
      Dc->Redibujado_Total = total;
      error.Asigna_Texto("Error painting the view");
      return false;
    }
    Dc->factor = 1;
    Dc->Set_Canvas(antes);
    // After a good export the flag stays true instead of going back to total, so the next painting
    // on screen is a full one.
    Dc->Redibujado_Total = true;
  }
  TDibIGformat dib(imagen.bitmap, false);
  return dib.Graba(fichero, error);
}

// ---------------------------------------------------------------- device

bool TVisor_Senderix::Recibe_Balizas() {
  if (Modo_Edicion != 0) return false;
  // Static, so the numbers in the list names go on from one reception to the next. It advances
  // only after a successful transfer.
  static int contador = 1;
  const bool multiples = config && config->Multiples_WaypointFiles.Valor();
  // Owns the new list until the viewer accepts it; a failed transfer therefore frees it on return.
  // It stays null when the active list is reused.
  std::unique_ptr<TBalizas> nueva;
  TBalizas* lista;
  if (multiples) {
    nueva = std::make_unique<TBalizas>(&Balizas, 0);
    lista = nueva.get();
  } else {
    lista = &Balizas_Activas();
    // Reusing the active list discards its contents, so the user is asked first, and a refusal
    // leaves the list as it was.
    if (!Pregunta_Guardar_Si_Modificado(lista, true)) return false;
    lista->Vacia();
  }
  Actualiza_Titulo();
  bool ok;
  {
    // Lives only as long as the transfer; the list is named, added and shown after it has ended.
    TParaMovingMapComm pausa(this);
    ok = Protocolos().Recibe_Balizas(*lista);
  }
  if (!ok) return false;
  DString nombre;
  nombre.Formatea("%s %d", Idioma_Balizas.Texto(11), contador++);
  lista->Fichero.Asigna(nombre.Texto());
  lista->Pon_Flag(FLAG_ELEM_NUEVO, true);
  lista->Marca_Modificado();
  // Once Anyade_Balizas accepts the list, the viewer owns it and the pointer must let go, or the
  // list would be deleted twice. If it is refused, nueva deletes it.
  if (nueva && Anyade_Balizas(nueva.get())) nueva.release();
  Datos_Cambiados(nullptr);
  Zoom_Todo(false, nullptr);
  return true;
}

bool TVisor_Senderix::Recibe_Tracks() {
  if (Modo_Edicion != 0) return false;
  VectorP<TVolGPS> recibidos(5, 5, true);
  bool ok;
  {
    TParaMovingMapComm pausa(this);
    Termina_Edicion();
    ok = Protocolos().Recibe_Tracks(recibidos, false);
  }
  // Worked out before the next call, which gets the list by reference and may take tracks out of
  // it. The call is made after a failed transfer too, with ok telling it so.
  const bool alguno = ok && recibidos.Num_Elems() > 0;
  Procesa_Tracks_Descargados(ok, recibidos);
  return alguno;
}

bool TVisor_Senderix::Recibe_Rutas() {
  if (Modo_Edicion != 0) return false;
  VectorP<TRuta> recibidas(5, 5, true);
  bool ok;
  {
    TParaMovingMapComm pausa(this);
    ok = Protocolos().Recibe_Rutas(recibidas);
  }
  if (!ok) return false;
  // Runs from the last index to the first because routes leave the list inside the loop: taking
  // out 2, then 1, then 0 does not move the ones still to be visited.
  for (int i = recibidas.Primer_Indice() + recibidas.Num_Elems() - 1; i >= recibidas.Primer_Indice(); --i) {
    if (!recibidas.Existe(i)) continue;
    TRuta* r = &recibidas.Elem(i);
    recibidas.Quita_Elem(i);
    r->Asigna_Padre(&Rutas);
    // The route has already left recibidas, so if Rutas refuses it with a negative index nobody
    // owns it and it is deleted here.
    if (Rutas.Anyade_Ruta(r, -1) < 0) delete r;
  }
  Datos_Cambiados(nullptr);
  Zoom_Todo(false, nullptr);
  return true;
}

// ---------------------------------------------------------------- maps and reliefs

void TVisor_Senderix::Cierra_Mapa(TMapa* mapa) {
  if (!mapa) return;
  TRectCoord zona;
  // Zone and scale are read while the map is still open, so that the view can be restored after
  // closing it.
  const bool hay_zona = Get_Zona_Visible(zona);
  const double escala = Dc->Escala();
  if (Modo_Edicion != 17) Cjto_Editado = nullptr;
  // Background renders may be reading the map, so they stop before it is closed.
  Detiene_Renders();
  Charts.Cierra_Mapa(mapa);
  // With other maps left and a known zone, the view stays at the same place and scale; otherwise
  // it goes to the whole document.
  if (Charts.Hay_Mapas() && hay_zona)
    Tras_Abrir_Mapa(true, zona, escala);
  else
    Zoom_Todo(true, nullptr);
  Datos_Cambiados(nullptr);
}

// Empties the reliefs only; the maps in Charts stay open. Refusing the save question cancels the
// operation.
void TVisor_Senderix::Cierra_Mapas_y_Dems() {
  if (!Pregunta_Guardar_Relieves(true)) return;
  Detiene_Renders();
  // The marked, active and edited pointers are cleared before the reliefs go, so that none is left
  // pointing at a destroyed one.
  Pon_Senyalado(nullptr);
  Pon_Activo(nullptr);
  Cjto_Editado = nullptr;
  Relieves.Vacia();
  Datos_Cambiados(nullptr);
  Zoom_Todo(true, nullptr);
}

void TVisor_Senderix::Cierra_Mapas() {
  if (!Pregunta_Guardar_Mapas(true)) return;
  Detiene_Renders();
  if (Modo_Edicion != 17) Cjto_Editado = nullptr;
  Charts.Cierra_Todos();
  Datos_Cambiados(nullptr);
  Zoom_Todo(true, nullptr);
}

// The save question is the same one Cierra_Mapas asks, though only the maps of this file are
// closed. Unlike Cierra_Mapa, it zooms to everything even when other maps remain.
void TVisor_Senderix::Cierra_Mapa_Nombre(const char* nombre) {
  if (!nombre || !Pregunta_Guardar_Mapas(true)) return;
  Detiene_Renders();
  Charts.Cierra_Mapas_Fichero(nombre);
  Datos_Cambiados(nullptr);
  Zoom_Todo(true, nullptr);
}

void TVisor_Senderix::Cierra_Mapa_Activo() {
  if (Charts.Num_Mapas() == 1) {
    Cierra_Mapas();
    return;
  }
  TMapa* mapa = Busca_Mapa(Activo());
  // When the active element is not a map, the map under the last coordinate read by the cursor is
  // taken instead.
  if (!mapa) mapa = Charts.Mapa_En_Punto(Coord_Lectura, Dc->Get_Proyeccion());
  if (mapa) Cierra_Mapa(mapa);
}

// ---------------------------------------------------------------- caption, colours, interval

void TVisor_Senderix::Compone_Titulo() {
  Texto_Titulo.Vacia();
  auto pieza = [this](const char* t) {
    Texto_Titulo.Anade_Texto(" ").Anade_Texto(t ? t : "");
  };
  TMapa* mapa = Charts.Num_Mapas() > 0 ? Charts.Primer_Mapa() : nullptr;
  if (Modo_Edicion == 1 && mapa) {
    pieza(Idioma_Mapas.Texto(48));
    pieza(mapa->Fichero.Nombre().Texto());
  }
  if (mapa && !mapa->Fichero.Es_Vacio() && !mapa->Esta_Vacio()) {
    DString nombre;
    mapa->Nombre(nombre);
    pieza(Idioma_Mapas.Texto(10));
    pieza(nombre.Texto());
  }
  // The active list as Balizas_Activas finds it, without creating one.
  TBalizas* lista = nullptr;
  // A visible list wins over an earlier hidden one; only when none is visible does the second loop
  // take the first that exists. Entries may be null.
  for (TBalizas* l : Balizas.Listas)
    if (l && l->Es_Visible()) {
      lista = l;
      break;
    }
  if (!lista)
    for (TBalizas* l : Balizas.Listas)
      if (l) {
        lista = l;
        break;
      }
  if (lista && lista->Num_Balizas() > 0 && !lista->Fichero.Es_Vacio()) {
    DString t(Idioma_Competicion.Texto(11));
    t.Anade_Texto(": ").Anade_Texto(lista->Fichero.Texto());
    pieza(t.Texto());
  }
  if (Relieves.Num_Relieves() > 0) {
    pieza(Idioma_Relieves.Texto(2));
    pieza(Relieves.Relieve(Relieves.Activa().Primer_Indice()).Fichero.Texto());
  }
}

// Turns the stored pair of numbers into the form the tracks understand. In time mode both ends
// must be set: Inicio 100 with Fin -1 leaves Desde and Hasta at their defaults. Distances are
// passed as they are, unset ends included.
TIntervaloTrack TVisor_Senderix::Intervalo_Track() const {
  TIntervaloTrack iv;
  iv.Por_Distancia = Intervalo.Por_Distancia;
  if (Intervalo.Por_Distancia) {
    iv.Distancia_Desde = Intervalo.Inicio;
    iv.Distancia_Hasta = Intervalo.Fin;
  } else if (Intervalo.Inicio >= 0 && Intervalo.Fin >= 0) {
    iv.Desde.Pon_Segundos(Intervalo.Inicio);
    iv.Hasta.Pon_Segundos(Intervalo.Fin);
  }
  return iv;
}

void TVisor_Senderix::Zoom_Intervalo() {
  const TIntervaloTrack iv = Intervalo_Track();
  if (iv.Vacio()) return;
  TRectCoord r;
  r.Vacia();
  for (TVolGPS* t : Vuelos.Vuelos) {
    if (!t) continue;
    // Taken with false, for reading; the code that changes points passes true.
    TThreadBlockElem bloqueo(t, false);
    int a = -1, b = -1;
    if (!t->Indices_Intervalo(iv, a, b)) continue;
    // Both ends are included. The rectangle gathers the points of all tracks in the interval, so
    // there is a single zoom at the end.
    for (int i = a; i <= b; ++i)
      if (t->Existe_Punto(i)) r.Anyade_Punto(t->Punto(i).Coord, 0);
  }
  if (r.Valido) Zoom_a_Zona(r, 1000.0);
}

// ---------------------------------------------------------------- live track, files, device

void TVisor_Senderix::Pinta_Track_Vivo(TVolGPS* track, int& ultimo) {
  // ultimo is the caller's count of points already dealt with. It is updated on each call with a
  // track, so only the newest segments are painted instead of the whole line.
  if (!track) return;
  if (Sin_Referencia()) {
    TRectCoord r;
    r.Vacia();
    if (track->Anyade_Limites(r) && r.Valido && Dc->Get_Proyeccion()) Zoom_a_Zona(r, 3000.0);
  }
  TThreadBlockElem bloqueo(track, false);
  const int n = track->Num_Puntos();
  if (!Charts.Hay_Mapas() || n < 2 || !Dc->Get_Canvas()) {
    // The count moves on even when nothing can be painted, so later calls do not go back to these
    // points.
    ultimo = n;
    return;
  }
  Dc->Set_Pluma(track->Color, 2);
  // Starts one segment early to join up with what is drawn: with ultimo 5 and n 7 it paints 3-4,
  // 4-5 and 5-6. The lower limit of 1 keeps i - 1 valid when ultimo is 0 or 1.
  for (int i = std::max(1, ultimo - 1); i < n; ++i) {
    if (!track->Existe_Punto(i) || !track->Existe_Punto(i - 1)) continue;
    TPointIG a, b;
    if (!Dc->Coord_a_Pixel(track->Punto(i - 1).Coord, a) || !Dc->Coord_a_Pixel(track->Punto(i).Coord, b)) continue;
    Dc->Pinta_Segmento(a, b);
  }
  ultimo = n;
}

void TVisor_Senderix::Abre_Tracks(const Vector<TStringNomFitx>& ficheros, bool zoom) {
  TRectCoord r;
  r.Vacia();
  // A file that gives no track is skipped without notice and adds nothing to the zoom zone.
  for (int i = 0; i < ficheros.Num_Elems(); ++i)
    if (TVolGPS* t = Anyadir_Vuelo_GPS(ficheros.Elem_Const(i).Texto(), nullptr)) t->Anyade_Limites(r);
  if (zoom && r.Valido) Zoom_a_Zona(r, 100.0);
  Datos_Cambiados(nullptr);
}

bool TVisor_Senderix::Abre_Ficheros(const Vector<TStringNomFitx>& ficheros, int, bool zoom) {
  TRectCoord r;
  r.Vacia();
  bool todos = true;
  for (int i = 0; i < ficheros.Num_Elems(); ++i) {
    const char* f = ficheros.Elem_Const(i).Texto();
    TElementoGPS* e = Abre_Fichero_Tipo(f, false, 0, nullptr);
    if (e)
      e->Anyade_Limites(r);
    else if (Tipo_Fichero(f) < 0 || !Abre_Documento(f, true))
      todos = false;
  }
  if (zoom && r.Valido) Zoom_a_Zona(r, 100.0);
  Datos_Cambiados(nullptr);
  return todos;
}

void TVisor_Senderix::Identifica_GPS() {
  DString identidad, segundo, serie, cuarto;
  if (!Protocolos().Pregunta_Version(&identidad, &segundo, &serie, &cuarto)) return;
  DString t(identidad);
  t.Anade_Texto("\r\n SN:").Anade(serie).Anade_Texto("\r\n").Anade(segundo).Anade_Texto("\r\n").Anade(cuarto);
  Mensaje(t.Texto(), Idioma_DorodEDE.Texto(4), 0);
}

bool TVisor_Senderix::Envia_Activo() {
  TElementoGPS* a = Activo();
  if (!a) return false;
  TParaMovingMapComm pausa(this);
  if (a->Tipo == TIPO_ELEM_VUELO) {
    // Built with false so that the list does not own the track, which still belongs to the
    // document.
    VectorP<TVolGPS> lista(1, 1, false);
    lista.Inserta(static_cast<TVolGPS*>(a));
    return Protocolos().Envia_Track(lista);
  }
  if (a->Tipo == TIPO_ELEM_BALIZA) {
    TBalizas lista(nullptr, 0);
    // The temporary list gets a copy, so the original waypoint stays in its own list, untouched by
    // the end of this one.
    auto* copia = new TBaliza(nullptr);
    copia->Copia(*static_cast<TBaliza*>(a));
    lista.Inserta_Baliza(copia, -1, false);
    return Protocolos().Envia_Balizas(lista);
  }
  return false;
}
