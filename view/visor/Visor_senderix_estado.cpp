// The viewer operations the main window, the map frame and the side frames
// call directly: the cursor readout and the status-bar texts, the track
// interval, the picture and web-page exports of the view, receiving data
// from the device and closing maps and reliefs.
#include <cctype>

#include "Campos.h"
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

// Falls back to the default both when there is no setting and when the setting holds no text.
const char* Lista_O(const TstringConfig* c, const char* defecto) {
  if (!c) return defecto;
  const char* t = c->Valor();
  return t ? t : defecto;
}

}  // namespace

// ---------------------------------------------------------------- readout

void TVisor_Senderix::Pon_Cursor(const TPointIG& p) {
  // The pixel is stored before the projection is tried. If the conversion fails, the coordinates,
  // the track point and the status texts stay as they were.
  Pixel_Cursor[0] = p.x;
  Pixel_Cursor[1] = p.y;
  double d = -1.0;
  int track = -1, punto = -1;
  Busca_Punto_Track_Cercano(p, d, track, punto);
  TPuntoCoord c;
  if (!Dc->Pixel_a_Coord(p, c)) return;
  Coord_Lectura = c;
  Coord_Cursor = c;
  Track_Cursor = track;
  Punto_Cursor = punto;
  // There is no distance limit: the flag is set whenever a nearest point was found, however far
  // from the cursor. The index checks guard the later reads of that track.
  Cursor_En_Punto = d >= 0 && Vuelos.Vuelos.Existe(track) && punto < Vuelos.Vuelos.Elem(track).Num_Puntos();
  Actualiza_Lectura();
}

// Appends to texto without clearing it. Inside the switch, continue drops a field together with
// its caption, while break goes on to print both.
void TVisor_Senderix::Texto_Campos_Cursor(DString& texto, const char* lista, bool cortos) {
  TCampos campos;
  campos.Lee_Texto(lista);
  DString caption, valor;
  for (int i = campos.Primer_Indice(); i < campos.Primer_Indice() + campos.Num_Elems(); ++i) {
    if (!campos.Existe(i)) continue;
    const int id = campos.Elem(i).Id;
    Nombre_Campo(id, caption, cortos);
    valor.Vacia();
    switch (id) {
      case 0:
        if (Dc->Coordenadas_Planas) continue;
        Coord_Lectura.Texto(valor, false);
        break;
      case 23: {
        if (Dc->Coordenadas_Planas) continue;
        // -20000 is passed as the value for an unknown height, so anything not above it is shown
        // as a question mark.
        const double h = Get_Altura(Coord_Lectura, -20000.0);
        if (h > -20000.0) {
          valor.Formatea("%.0f ", Unidades.A_Unidad_Usuario(h, 1));
          valor.Anade_Texto(Unidades.Nombre_Unidad_Usuario(1));
        } else {
          valor.Asigna_Texto("?");
        }
        break;
      }
      case 838: continue;
      case 2204: valor = Lista_Datums.Nombre_Datum(Indice_Datum_Configurado()); break;
      default: {
        // All other ids are read from the track point under the cursor and are left out when there
        // is none. The track is locked while its value is read.
        if (!Cursor_En_Punto || !Vuelos.Vuelos.Existe(Track_Cursor)) continue;
        TVolGPS& t = Vuelos.Vuelos.Elem(Track_Cursor);
        TValCampo v;
        TThreadBlockElem bloqueo(&t, false);
        t.Retorna_Val_Campo_Punto(id, Punto_Cursor, v, false, true);
        valor = v.Texto;
        break;
      }
    }
    texto.Anade(caption).Anade_Texto(" ").Anade(valor).Anade_Texto(" ");
  }
}

// Builds two texts from separate field lists. The first takes the colour of the track under the
// cursor, or black without one; both use built-in lists when there is no configuration.
void TVisor_Senderix::Actualiza_Lectura() {
  DString texto;
  Texto_Campos_Cursor(texto, Lista_O(config ? &config->BarraStatus : nullptr, "0,1,2,6,23,3,"), true);
  TColorIG color = TColorIG::Negro();
  if (Cursor_En_Punto && Vuelos.Vuelos.Existe(Track_Cursor)) color = Vuelos.Vuelos.Elem(Track_Cursor).Color;
  Texto_Estado(color, texto.Texto());
  DString movil;
  Texto_Campos_Cursor(movil, Lista_O(config ? &config->Campos_Status_MovingMap2 : nullptr, "21,41,62,22,19,"),
                      true);
  Texto_Estado_Movil(movil.Texto());
}

// ---------------------------------------------------------------- track interval

void TVisor_Senderix::Inicio_Intervalo() {
  // Sets the start from the track point nearest to the menu position. The value is a distance
  // along the track if it has no times, else UTC seconds, and Por_Distancia records which.
  double d = -1.0;
  int track = -1, punto = -1;
  Busca_Punto_Track_Cercano(Posicion_Menu, d, track, punto);
  if (!Vuelos.Vuelos.Existe(track)) return;
  TVolGPS& t = Vuelos.Vuelos.Elem(track);
  if (!t.Existe_Punto(punto)) return;
  if (!t.Tiene_Tiempos()) {
    Intervalo.Inicio = t.Distancia_Punto(punto);
    Intervalo.Por_Distancia = true;
  } else {
    Intervalo.Inicio = t.Hora_UTC_Punto(punto).Segundos();
    Intervalo.Por_Distancia = false;
  }
  // A negative end means not set, so there is nothing to order yet. With an end at 500 and a new
  // start at 800 the two are swapped, giving 500 to 800.
  if (Intervalo.Fin >= 0 && Intervalo.Fin < Intervalo.Inicio) std::swap(Intervalo.Inicio, Intervalo.Fin);
  Cambio_Intervalo();
  Repinta(nullptr);
}

// The counterpart of Inicio_Intervalo, with the same choice between distance and time.
void TVisor_Senderix::Fin_Intervalo() {
  double d = -1.0;
  int track = -1, punto = -1;
  Busca_Punto_Track_Cercano(Posicion_Menu, d, track, punto);
  if (!Vuelos.Vuelos.Existe(track)) return;
  TVolGPS& t = Vuelos.Vuelos.Elem(track);
  if (!t.Existe_Punto(punto)) return;
  if (!t.Tiene_Tiempos()) {
    Intervalo.Fin = t.Distancia_Punto(punto);
    Intervalo.Por_Distancia = true;
  } else {
    Intervalo.Fin = t.Hora_UTC_Punto(punto).Segundos();
    Intervalo.Por_Distancia = false;
  }
  // Keeps Inicio <= Fin once both are set: a start of 800 and a new end of 500 become 500 and 800.
  if (Intervalo.Inicio >= 0 && Intervalo.Fin < Intervalo.Inicio) std::swap(Intervalo.Inicio, Intervalo.Fin);
  Cambio_Intervalo();
  Repinta(nullptr);
}

// Only the first repaint depends on an interval being set. Dropping the active element, ending the
// edit and the full repaint happen in every case.
void TVisor_Senderix::Borra_Intervalo() {
  if (Intervalo.Inicio >= 0 || Intervalo.Fin >= 0) {
    Intervalo.Inicio = Intervalo.Fin = -1.0;
    Repinta(nullptr);
  }
  Cambio_Intervalo();
  Pon_Activo(nullptr);
  Dc->Redibujado_Total = true;
  Termina_Edicion();
  Actualiza_Estado_Comandas();
  Repinta(&Repintado_Normal);
}

// ---------------------------------------------------------------- exports

bool TVisor_Senderix::Exporta_Imagen(const char* fichero, DString& error) {
  // Paints the view into a memory image by lending the drawing context another canvas, then saves
  // that image. An empty view, a failed allocation and an exception while painting each give false
  // with a text in error.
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
    // The temporary canvas is local to this block, so the old one must be put back on both ways
    // out; otherwise the context would keep a pointer to a destroyed object.
    TCanvasIG* antes = Dc->Get_Canvas();
    TCanvasIG canvas(imagen.Get_HDC());
    Dc->Set_Canvas(&canvas);
    const bool total = Dc->Redibujado_Total;
    try {
      // Fills the background white first, so that parts the view does not paint come out white.
      Dc->Set_Pluma(TColorIG::Blanco(), 1);
      Dc->Set_Brocha(TColorIG::Blanco());
      Dc->Pinta_Rectangulo(r);
      Dc->Redibujado_Total = true;
      Pinta_Vista();
    } catch (...) {
      Dc->Set_Canvas(antes);
      Dc->Redibujado_Total = total;
      error.Asigna_Texto("Error painting the view");
      return false;
    }
    Dc->factor = 1;
    Dc->Set_Canvas(antes);
    // Left set rather than restored, so the next paint on screen is a full one too. The failure
    // path puts the old value back.
    Dc->Redibujado_Total = true;
  }
  TDibIGformat dib(imagen.bitmap, false);
  return dib.Graba(fichero, error);
}

bool TVisor_Senderix::Exporta_Pagina_Web(const char* fichero) {
  if (!fichero || !*fichero) return false;
  // Only the file-name part is lower-cased: folders here are case-sensitive.
  TStringNomFitx nombre(fichero);
  DString carpeta = nombre.Directorio(), base = nombre.Nombre();
  base.Minusculas(true);
  TStringNomFitx pagina;
  pagina.Compone(carpeta.Texto(), base.Texto());
  // The picture goes in the same folder under the page's name, with the extension changed to .jpg.
  TStringNomFitx jpg = pagina;
  jpg.Cambia_Extension(".jpg");
  DString error;
  if (!Exporta_Imagen(jpg.Texto(), error)) {
    DString t("Error al guardar JPEG: ");
    t.Anade(error);
    Mensaje(t.Texto(), Idioma_DorodEDE.Texto(1), 16);
  }
  // The animated page writer comes with the scripting subsystem.
  Mensaje("Error al crear la página WEB: the animated web page is not available in this version",
          Idioma_DorodEDE.Texto(1), 16);
  return false;
}

// ---------------------------------------------------------------- device

bool TVisor_Senderix::Recibe_Balizas() {
  // Nothing is received while an edit mode is on.
  if (Modo_Edicion != 0) return false;
  // Numbers the received lists over the whole run of the program; it advances only after a
  // successful transfer.
  static int contador = 1;
  const bool multiples = config && config->Multiples_WaypointFiles.Valor();
  std::unique_ptr<TBalizas> nueva;
  TBalizas* lista;
  if (multiples) {
    // The new list belongs to nueva until Anyade_Balizas accepts it. If the transfer fails or the
    // list is refused, it is destroyed on return.
    nueva = std::make_unique<TBalizas>(&Balizas, 0);
    lista = nueva.get();
  } else {
    lista = &Balizas_Activas();
    // The question must come before Vacia: a refusal returns with the current waypoints still in
    // place.
    if (!Pregunta_Guardar_Si_Modificado(lista, true)) return false;
    lista->Vacia();
  }
  Actualiza_Titulo();
  bool ok;
  {
    // The live link is stopped just for this block, so it is released before the result is
    // handled.
    TParaMovingMapComm pausa(this);
    ok = Protocolos().Recibe_Balizas(*lista);
  }
  if (!ok) return false;
  DString nombre;
  nombre.Formatea("%s %d", Idioma_Balizas.Texto(11), contador++);
  lista->Fichero.Asigna(nombre.Texto());
  lista->Pon_Flag(FLAG_ELEM_NUEVO, true);
  lista->Marca_Modificado();
  // Ownership is given up only after acceptance, so that the list is not deleted twice.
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
  bool alguno = false;
  // Goes backwards so that taking out entry i does not disturb the lower entries still to be
  // visited.
  for (int i = recibidos.Primer_Indice() + recibidos.Num_Elems() - 1; i >= recibidos.Primer_Indice(); --i) {
    if (!recibidos.Existe(i)) continue;
    TVolGPS* t = &recibidos.Elem(i);
    // After a failed transfer no track is moved to the document, not even one with points; empty
    // tracks are skipped as well.
    if (!ok || t->Num_Puntos() == 0) continue;
    // The track leaves the received list before the document takes it, so that two lists never own
    // it. If Anyade_Track refuses it, it is deleted here.
    recibidos.Quita_Elem(i);
    t->Asigna_Padre(&Vuelos);
    t->Pon_Flag(FLAG_ELEM_NUEVO, true);
    if (Vuelos.Anyade_Track(t, -1) >= 0)
      alguno = true;
    else
      delete t;
  }
  if (alguno) {
    Datos_Cambiados(nullptr);
    Zoom_Todo(false, nullptr);
  }
  // Tells whether a track was added, not whether the transfer worked: a good transfer with only
  // empty tracks gives false.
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
  // Unlike with tracks, success here depends on the transfer alone, so receiving no routes still
  // gives true.
  if (!ok) return false;
  for (int i = recibidas.Primer_Indice() + recibidas.Num_Elems() - 1; i >= recibidas.Primer_Indice(); --i) {
    if (!recibidas.Existe(i)) continue;
    TRuta* r = &recibidas.Elem(i);
    recibidas.Quita_Elem(i);
    r->Asigna_Padre(&Rutas);
    // A refused route already left the received list, so it has to be deleted here.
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
  // The visible area and scale are read before closing the map, while the view still reflects it.
  const bool hay_zona = Get_Zona_Visible(zona);
  const double escala = Dc->Escala();
  // Mode 17 is the one edit mode that keeps its edited set when a map closes.
  if (Modo_Edicion != 17) Cjto_Editado = nullptr;
  Charts.Cierra_Mapa(mapa);
  // With another map left and a known area, the user's view is kept; otherwise everything is
  // fitted to the window.
  if (Charts.Hay_Mapas() && hay_zona)
    Tras_Abrir_Mapa(true, zona, escala);
  else
    Zoom_Todo(true, nullptr);
  Datos_Cambiados(nullptr);
}

void TVisor_Senderix::Cierra_Mapas_y_Dems() {
  // A refusal leaves everything as it was. After it, the pointed and active elements and the
  // edited set are cleared before the reliefs go, so that none of them names an element being
  // destroyed.
  if (!Pregunta_Guardar_Relieves(true)) return;
  Pon_Senyalado(nullptr);
  Pon_Activo(nullptr);
  Cjto_Editado = nullptr;
  Relieves.Vacia();
  Datos_Cambiados(nullptr);
  Zoom_Todo(true, nullptr);
}
