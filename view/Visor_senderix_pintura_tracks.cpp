// What the view's painting and a few main-window commands ask of the
// viewer about tracks: the colouring range by a data field, the tracks
// painted with the playback windows, the animated zoom,
// marked points, the map popups (exclusion from the moving map, the ocean
// colour), a relief for the first track, and a folder of track and waypoint
// files read into a line set.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "Campos.h"
#include "Config_gps.h"
#include "Config_visor.h"
#include "Monitor_proc.h"
#include "Movingmap.h"
#include "Nom_fitx.h"
#include "Proy_geograficas.h"
#include "Tramos_track.h"
#include "Unidades.h"
#include "Visor_senderix.h"

namespace {

// Gives the tracks their colours and paints them, and does smaller jobs around the map view.
// Pinta_Tracks has Calcula_Colores_Tracks set the range of the shared Rampa_Colores, then lends
// that ramp to each visible track and asks Ventana_Animacion which points to draw.
// Colorea_Por_Campo changes the field and requests the repaint that makes it visible. The graph's
// rubber band is an XOR drawing kept by the context, so a new one must erase the last. Code
// touching a track's points mostly holds its lock, passing true where it writes them.
// Lee_Directorio_Polilineas stands apart and turns files into lines of a set.
double Milisegundos() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// A track's segments as lines of the set (a point that does not continue
// starts a new one).
void Anyade_Lineas_Track(TCjtoPolilineasCoords& cjto, TVolGPS& t) {
  // The line belongs to this function until it is handed to the set; one that got no points is
  // deleted instead. Four points whose second and fourth continue give two lines of two points.
  TPolilineaCoords* linea = nullptr;
  for (int i = 0; i < t.Num_Puntos(); ++i) {
    if (!t.Existe_Punto(i)) continue;
    const TPuntVol& p = t.Punto(i);
    if (!linea || !p.Continua) {
      if (linea && linea->Num_Puntos() > 0) {
        linea->Calcula_Limites();
        cjto.Anyade_Polilinea(linea);
      } else {
        delete linea;
      }
      linea = new TPolilineaCoords(&cjto);
      linea->Tipo_Polilinea = POLIL_PK;
    }
    linea->Anyade_Punto(p.Coord);
  }
  // No later point closes the last segment, so it is handed over here.
  if (linea && linea->Num_Puntos() > 0) {
    linea->Calcula_Limites();
    cjto.Anyade_Polilinea(linea);
  } else {
    delete linea;
  }
}

// Each waypoint as a point line of layer -1.
void Anyade_Lineas_Balizas(TCjtoPolilineasCoords& cjto, TBalizas& l) {
  for (int i = l.Primer_Indice(); i < l.Primer_Indice() + l.Num_Balizas(); ++i) {
    if (!l.Existe_Baliza(i)) continue;
    auto* linea = new TPolilineaCoords(&cjto);
    linea->Tipo_Polilinea = POLIL_PUNTO;
    linea->Num_Capa = -1;
    linea->Anyade_Punto(l.Elem(i).Coord);
    // Limits come after the point, since they are worked out from the line's contents.
    linea->Calcula_Limites();
    cjto.Anyade_Polilinea(linea);
  }
}

}  // namespace

// Shared by all viewers and retuned after each animated zoom; 10 is only the starting value.
int TVisor_Senderix::Frames_Zoom_Animado = 10;

// ---------------------------------------------------------------- colouring

bool TVisor_Senderix::Calcula_Colores_Tracks() {
  const int campo = config ? config->Colorear.Valor() : -1;
  if (campo < 0 || Vuelos.Num_Tracks() == 0) return false;
  bool hay = false;
  double minimo = 0, maximo = 0;
  for (TVolGPS* t : Vuelos.Vuelos) {
    if (!t) continue;
    double a = 0, b = 0;
    TThreadBlockElem bloqueo(t, false);
    if (!t->Rango_Campo(campo, a, b, true, -1, -1)) continue;
    // The first track with values sets both ends whatever they are, so the initial zeros never
    // enter the range.
    if (!hay || a < minimo) minimo = a;
    if (!hay || b > maximo) maximo = b;
    hay = true;
  }
  if (!hay) return false;
  const int magnitud = Tipo_Magnitud_Campo(campo);
  // Converted before the limits are applied, because those are already in the user's unit. With
  // tracks spanning 100 to 900 and only an upper limit of 600 active, the ramp runs from 100 to
  // 600.
  minimo = Unidades.A_Unidad_Usuario(minimo, magnitud);
  maximo = Unidades.A_Unidad_Usuario(maximo, magnitud);
  // The user's limits of this field, kept in the user's unit.
  if (Escala_Color.Id_Campo != campo) Carga_Escala_Color(campo);
  if (Escala_Color.Id_Campo == campo) {
    if (Escala_Color.Superior_Activo) maximo = Escala_Color.Limite_Superior;
    if (Escala_Color.Inferior_Activo) minimo = Escala_Color.Limite_Inferior;
  }
  switch (campo) {
    case 10:
    case 31:
    case 60: Rampa_Colores.Pon_Colores_Signo(); break;
    case 29: Rampa_Colores.Pon_Colores_Hipsometricos(true); break;
    case 33: Rampa_Colores.Pon_Colores_Categorias(); break;
    default: Rampa_Colores.Pon_Colores_Defecto(); break;
  }
  Rampa_Colores.Set_Rango(minimo, maximo);
  return true;
}

void TVisor_Senderix::Carga_Escala_Color(int campo) {
  // A field without stored limits has none: start from a clean scale.
  Escala_Color = TAlarmaCampo(Escala_Color.Seccion.Texto());
  Escala_Color.Lee(campo);
}

// A negative field turns colouring off, and only the repaint is left to do. Otherwise ground
// heights, limits and range are brought up to date in that order, each step using the one before.
void TVisor_Senderix::Colorea_Por_Campo(int campo) {
  if (config_visor) config_visor->Colorear.Set_Valor(campo);
  if (campo >= 0) {
    // Height above ground needs the ground under every point first.
    if (campo == 12 || campo == 36) Calcula_Altura_Suelo();
    Carga_Escala_Color(campo);
    Calcula_Colores_Tracks();
  }
  // The tracks are part of the base image, so new colours show only once it is rebuilt.
  Dc->Redibujado_Total = true;
  Actualiza_Leyenda();
  Datos_Cambiados(nullptr);
  Pide_Repintado(&Repintado_Normal);
}

// ---------------------------------------------------------------- painting

namespace {

// Each section draws its own outline over the track (a thermal adds its
// circles).
void Pinta_Recuadros_Tramos(IDC_Senderix& dc, TVolGPS& t) {
  if (!t.Tramos) return;
  TThreadBlockElem bloqueo(&t, false);
  TListaTtramosVol& tramos = *t.Tramos;
  for (int i = tramos.Primer_Indice(); i < tramos.Primer_Indice() + tramos.Num_Elems(); ++i)
    if (tramos.Existe(i)) tramos.Elem(i).Pinta_Recuadro(dc);
}

}  // namespace

// Returns false when no tracks are to be painted at all. Otherwise desde and hasta bound the
// points to draw, and -1 in both stands for the whole track.
bool TVisor_Senderix::Ventana_Animacion(int indice, TVolGPS& t, int& desde, int& hasta) {
  desde = hasta = -1;
  if (!Animacion_En_Marcha() || !config) return true;
  const int modo = config->Modo_Animacion.Valor();
  if (modo == 1) return false;
  if (modo != 2 && modo != 3) return true;
  TTemps hora;
  // The check for an empty track also protects the readings of point 0 below.
  if (!Hora_Animacion_Track(indice, hora) || t.Num_Puntos() == 0) return true;
  // The track's own first and last times close the windows: a fixed date
  // would cut tracks recorded before or after it.
  const int i = t.Indice_Punto_Tiempo(hora, false);
  if (modo == 2) {
    desde = 0;
    // A negative index means that the time matches no point. For a track of 100 points from 10:00
    // to 11:00, 09:00 gives 0, so just the first point is drawn, and 12:00 gives 99, the whole
    // track. Mode 3 mirrors this: 09:00 draws everything and 12:00 only the last point.
    hasta = i < 0 ? (hora.Segundos() < t.Punto(0).Hora.Segundos() ? 0 : t.Num_Puntos() - 1) : i;
  } else {
    desde = i < 0 ? (hora.Segundos() < t.Punto(0).Hora.Segundos() ? 0 : t.Num_Puntos() - 1) : i;
    hasta = t.Num_Puntos() - 1;
  }
  return true;
}

void TVisor_Senderix::Pinta_Tracks(IDC_Senderix& dc, int opcion_tracks) {
  const bool colorea = config && config->Colorear.Valor() >= 0 && Calcula_Colores_Tracks();
  // Counted before the visibility check, so the number also advances when the tracks are hidden.
  if (opcion_tracks == 1) ++Generacion_Pantalla;
  if (!Vuelos.Es_Visible()) return;
  const bool muchos = Vuelos.Num_Tracks() > 3;
  const int seguir_movil = config ? config->Select_Pintar_Track_MovingMap.Valor() : 0;
  // Stays null when there is no current mobile or it has no track; the mobiles' tracks then follow
  // their own visibility.
  TVolGPS* de_movil = nullptr;
  if (seguir_movil == 1 && Modo_Seguimiento()) {
    if (TDatosMovilMovingMap* m = Flota.Movil_Actual()) de_movil = m->Track;
  }
  VectorP<TVolGPS>& v = Vuelos.Vuelos;
  for (int k = v.Primer_Indice(); k < v.Primer_Indice() + v.Num_Elems(); ++k) {
    if (!v.Existe(k)) continue;
    TVolGPS& t = v.Elem(k);
    // While one mobile is followed, its track is shown even if hidden by the user and the other
    // mobiles' tracks are not; ordinary tracks keep their own setting.
    const bool visible = (seguir_movil == 1 && t.Es_Track_Movil && de_movil) ? &t == de_movil : t.Es_Visible();
    if (!visible) {
      t.Olvida_Pos_Pantalla();
      continue;
    }
    // Set on every paint, so a track does not keep a ramp after colouring is switched off.
    t.Escala_Color = colorea ? &Rampa_Colores : nullptr;
    int desde = -1, hasta = -1;
    // Leaves the loop instead of skipping one track, since the mode that returns false holds for
    // them all. The selected stretch below is still painted.
    if (!Ventana_Animacion(k, t, desde, hasta)) break;
    t.Pinta_Track(0, dc, desde, hasta, nullptr, opcion_tracks == 1, -1, muchos);
    t.Ultimo_Pintado_Movil = t.Num_Puntos() - 1;
    Pinta_Recuadros_Tramos(dc, t);
  }
  // The selected stretch (the graph's or the map's) over every track, in navy with its ends.
  const TIntervaloTrack iv = Intervalo_Track();
  if (iv.Vacio()) return;
  // The blue component is in the high byte, as in a Windows COLORREF; read as red-green-blue this
  // number would be maroon.
  const TColorIG marino(0x800000);
  for (int k = v.Primer_Indice(); k < v.Primer_Indice() + v.Num_Elems(); ++k) {
    if (!v.Existe(k) || !v.Elem(k).Es_Visible()) continue;
    TVolGPS& t = v.Elem(k);
    TThreadBlockElem bloqueo(&t, false);
    t.Pinta_Intervalo(0, dc, iv, &marino);
    t.Pinta_Extremos_Intervalo(dc, iv);
  }
}

// ---------------------------------------------------------------- the graph's rubber band

void TVisor_Senderix::Marca_Intervalo_Tracks(const TIntervaloTrack& intervalo) {
  if (!Dc || !Dc->Get_Canvas()) return;
  Dc->Borra_Dibujo_XOR();
  Dc->Inicia_Dibujo_XOR();
  if (!intervalo.Vacio()) {
    VectorP<TVolGPS>& v = Vuelos.Vuelos;
    for (int k = v.Primer_Indice(); k < v.Primer_Indice() + v.Num_Elems(); ++k) {
      if (!v.Existe(k) || !v.Elem(k).Es_Visible()) continue;
      TVolGPS& t = v.Elem(k);
      TThreadBlockElem bloqueo(&t, false);
      const TColorIG negro = TColorIG::Negro();
      t.Pinta_Intervalo(1, *Dc, intervalo, &negro);
    }
  }
  Dc->Fin_Dibujo_XOR();
  Muestra_Goma();
}

void TVisor_Senderix::Borra_Goma() {
  if (!Dc || !Dc->Hay_Dibujo_XOR()) return;
  Dc->Borra_Dibujo_XOR();
  Muestra_Goma();
}

// ---------------------------------------------------------------- animated zoom

void TVisor_Senderix::Zoom_Animado(const TRectIG& desde, IDC_Senderix& dc, const TRectIG& hasta) {
  if (!config || !config->Animated_Zooms.Valor()) return;
  const double inicio = Milisegundos();
  dc.Set_Pluma(TColorIG::Blanco(), 1);
  dc.Set_Brocha(TColorIG::Blanco());
  dc.Pinta_Rectangulo(hasta);
  // A start rectangle reaching beyond the target on all four sides gets the white fill but no
  // frames.
  if (desde.left < 0 && desde.top < 0 && desde.right > hasta.right && desde.bottom > hasta.bottom) return;
  const int n = Frames_Zoom_Animado;
  for (int i = 0; i < n; ++i) {
    const double f = double(n - i - 1) / n;
    const TRectIG r(int(desde.left * (1 - f)), int(desde.top * (1 - f)), int(desde.right + (hasta.right - desde.right) * f),
                    int(desde.bottom + (hasta.bottom - desde.bottom) * f));
    if (Imagen_Base && Imagen_Base->Tiene_Bitmap()) dc.Pinta_Imagen(*Imagen_Base, r);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  Ajusta_Frames_Zoom(Milisegundos() - inicio);
}

// Scales the number of frames to bring the next zoom near the wanted duration: 10 frames that took
// twice as long give 5, and half as long 20. The measured time includes the pauses between frames.
void TVisor_Senderix::Ajusta_Frames_Zoom(double milisegundos) {
  const double e = milisegundos / Duracion_Zoom_Animado;
  Frames_Zoom_Animado = e >= 0.00001 ? int(Frames_Zoom_Animado / e) : 0;
}

// ---------------------------------------------------------------- marks and popups

void TVisor_Senderix::Marca_Puntos_Track(TVolGPS* track, int num, const int* indices) {
  if (!track || !Dc->Get_Canvas()) return;
  // Copying the base image back wipes the marks of an earlier call, so marks do not pile up.
  if (Imagen_Base && Imagen_Base->Tiene_Bitmap()) Dc->Pinta_Imagen(*Imagen_Base, Dc->Rect_Vista);
  std::vector<TPointIG> puntos;
  TThreadBlockElem bloqueo(track, false);
  for (int k = 0; k < num; ++k) {
    if (!track->Existe_Punto(indices[k])) continue;
    TPointIG p;
    if (Dc->Coord_a_Pixel(track->Punto(indices[k]).Coord, p)) puntos.push_back(p);
  }
  const TColorIG rojo = TColorIG::Rojo();
  // Sized after the loop, because indices without a point and points without a pixel were left
  // out; both arrays must have the same length.
  std::vector<TColorIG> colores(puntos.size(), rojo);
  if (!puntos.empty()) TVolGPS::Pinta_Marcas(*Dc, puntos.data(), int(puntos.size()), nullptr, colores.data());
}

// Acts on the active element if it is a map, or else on the only map loaded; with several maps and
// none active it returns false. A second call undoes the first.
bool TVisor_Senderix::Excluye_Mapa_Moving_Map() {
  TMapa* mapa = dynamic_cast<TMapa*>(Activo());
  if (!mapa && Charts.Num_Mapas() == 1) mapa = Charts.Primer_Mapa();
  if (!mapa) return false;
  mapa->Excluido_Moving_Map = !mapa->Excluido_Moving_Map;
  Datos_Cambiados(mapa);
  if (Indice_Mapas) Anyade_a_Indice_Mapas(mapa->Fichero.Texto());
  return true;
}

bool TVisor_Senderix::Color_Mar() {
  TPuntoCoord c;
  if (!Dc->Pixel_a_Coord(Punto_Pulsado_Raton, c) || !c.Es_Valida()) return false;
  const uint32_t color = Charts.Color_En_Punto(c);
  if (config) config->Ocean_Color.Set_Valor(int(color));
  return true;
}

int TVisor_Senderix::Num_Mapas_Relieves() { return Charts.Num_Mapas() + Relieves.Num_Relieves(); }

// The result tells the caller whether there was a polyline edition to repaint.
bool TVisor_Senderix::Repinta_Si_Edicion() {
  if (!Cjto_Editado) return false;
  Repinta(&Repintado_Normal);
  return true;
}

// The relief is opened for the first track's bounds only, but heights are then looked up for the
// points of every track, and those the relief does not cover keep their value.
bool TVisor_Senderix::Carga_Relieve_Track() {
  if (Vuelos.Num_Tracks() == 0) return false;
  TVolGPS& primero = Vuelos.Vuelos.Elem(Vuelos.Vuelos.Primer_Indice());
  TRectCoord r;
  r.Vacia();
  if (!primero.Anyade_Limites(r) || !r.Valido || !Abre_Dem_Indice_Rect(r)) return false;
  for (TVolGPS* t : Vuelos.Vuelos) {
    if (!t) continue;
    TThreadBlockElem bloqueo(t, true);
    for (int i = 0; i < t->Num_Puntos(); ++i) {
      if (!t->Existe_Punto(i)) continue;
      TPuntVol& p = t->Punto(i);
      // Negative stands for unknown. Heights already present are kept, so calling this again only
      // fills gaps.
      if (p.Alt_Suelo >= 0) continue;
      const double z = Get_Altura(p.Coord, -1.0);
      if (z >= 0) p.Alt_Suelo = float(z);
    }
  }
  Datos_Cambiados(nullptr);
  return true;
}

// ---------------------------------------------------------------- folder scan

bool TVisor_Senderix::Lee_Directorio_Polilineas(const char* carpeta, TCjtoPolilineasCoords& cjto,
                                                TMonitorProc* monitor, bool tracks, bool waypoints) {
  namespace fs = std::filesystem;
  // Used both for the monitor's total and for the reading, so the progress count ends exactly at
  // the total.
  auto tipo = [&](const fs::path& p) {
    const TStringNomFitx f(p.string().c_str());
    if (tracks && (f.Es_Extension("trk") || f.Es_Extension("igc") || f.Es_Extension("plt"))) return 0;
    if (waypoints && f.Es_Extension("wpt")) return 3;
    return -1;
  };
  std::vector<fs::path> ficheros;
  std::error_code ec;
  // Takes the folder's own files without entering subfolders; the error code makes a failure end
  // the loop instead of throwing.
  for (fs::directory_iterator it(carpeta ? carpeta : "", ec), fin; !ec && it != fin; it.increment(ec))
    if (it->is_regular_file(ec)) ficheros.push_back(it->path());
  // Directory order is unspecified, so sorting makes the order of the lines repeatable.
  std::sort(ficheros.begin(), ficheros.end());
  if (monitor) {
    monitor->Posicion = 0;
    monitor->Pon_Texto("Reading dir...");
    int total = 0;
    for (const fs::path& p : ficheros) total += tipo(p) >= 0;
    monitor->Total = total;
  }
  for (const fs::path& p : ficheros) {
    const int t = tipo(p);
    if (t < 0) continue;
    DString error;
    if (t == 0) {
      TVolGPS track(nullptr);
      // A file that fails to load adds nothing and does not stop the scan; it still counts as
      // progress.
      if (Lee_Fichero_Elemento(&track, p.string().c_str(), error)) Anyade_Lineas_Track(cjto, track);
    } else {
      TBalizas lista(nullptr, 0);
      if (Lee_Fichero_Elemento(&lista, p.string().c_str(), error)) Anyade_Lineas_Balizas(cjto, lista);
    }
    if (monitor) {
      ++monitor->Posicion;
      monitor->Pon_Texto(p.filename().string().c_str());
      if (monitor->Cancelado()) return false;
    }
  }
  // The order matters: the projection is assigned, all lines are projected with it, and only then
  // are the set's limits gathered again from empty.
  cjto.Proyeccion.Asigna_Proyeccion(new TProyeccionLatLon);
  cjto.Proyecta_Todas(cjto.Proyeccion.Proyeccion());
  cjto.Limites_Conjunto.Vacia();
  for (TPolilineaCoords* l : cjto.Polilineas)
    if (l) l->Anyade_Limites(cjto.Limites_Conjunto);
  Zoom_Todo(false, nullptr);
  return true;
}
