// The element and set commands of the viewer's dispatchers that close, save
// and send elements, order and blend the loaded maps, and open the
// attachments of waypoints and track points. Each finds its element in the
// document first and does nothing when the document does not hold it; a
// Cancel in a save question ends the command with nothing changed.
//
// Attachments come with data files from anywhere, so opening one never runs
// it: documents go to the desktop's opener, and a file that is itself a
// program is refused with a message.
#include <sys/stat.h>

#include <string>

#include "Baliza.h"
#include "Balizas.h"
#include "Config_gps.h"
#include "Contenedor.h"
#include "Elemento_io.h"
#include "Idioma_gps.h"
#include "Pitidos.h"
#include "Plat_dialogs.h"
#include "Plat_shell.h"
#include "Protocolos.h"
#include "Registra.h"
#include "Ruta.h"
#include "Visor_senderix.h"

namespace {

constexpr const char* Ext_Sonido = "wav";
constexpr const char* Ext_Imagen = "jpg;bmp;gif";
constexpr const char* Ext_Documento = "htm;html;doc;psw;pxl;mp3";
constexpr const char* Ext_Video = "avi;wmv;mpg;mpeg;asf;vob";
// Files whose name says they are programs or scripts.
constexpr const char* Ext_Programa[] = {"exe", "com", "bat", "cmd", "pif", "scr", "msi", "vbs", "vbe", "js",
                                        "jse", "wsf", "wsh", "ps1", "sh", "bash", "csh", "ksh", "zsh", "py",
                                        "pl", "rb", "php", "jar", "desktop", "run", "bin", "appimage", "lnk",
                                        "reg", "hta", "cpl", "so", "dll", "elf", "out", "command", "app"};
constexpr double Opacidad_Mezcla = 0.5;

// The name is tested first, without touching the disk; a file with a harmless name is then judged
// by its permissions.
bool Es_Programa(const TStringNomFitx& f) {
  for (const char* e : Ext_Programa)
    if (f.Es_Extension(e)) return true;
  struct stat st {};
  // stat follows symbolic links, so a link is judged by its target. Any one of the owner, group or
  // other execute bits is enough, but only on a regular file, since directories carry those bits
  // too. When stat fails, the answer rests on the name alone.
  if (::stat(f.Ruta_Disco().c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 0111)) return true;
  return false;
}

// The list is cut at each semicolon. For "jpg;bmp;gif" the pieces start at 0, 4 and 8, and the
// last one runs to the end because find returns npos.
bool Es_Ext(const TFitxCont& f, const char* lista) {
  std::string l(lista);
  size_t p = 0;
  // p may equal the size after a trailing semicolon; substr is still valid there and gives an
  // empty piece, which is skipped.
  while (p <= l.size()) {
    const size_t q = l.find(';', p);
    const std::string e = l.substr(p, q == std::string::npos ? std::string::npos : q - p);
    if (!e.empty() && f.Fichero.Es_Extension(e.c_str())) return true;
    if (q == std::string::npos) break;
    p = q + 1;
  }
  return false;
}

}  // namespace

// ---------------------------------------------------------------- dispatcher

bool TVisor_Senderix::Ejecuta_Comando_Elemento_Datos(int id, TElementoGPS* elem, int flag, const char* texto) {
  // True means only that the id belongs here: it is also the answer when the element is not found,
  // the user cancels or the operation fails. False lets the caller try the id elsewhere.
  switch (id) {
    case 750: Cierra_Elemento(elem); return true;
    case 852:
      // The save question stands in the condition, so a Cancel skips both the removal and the
      // refresh of the view.
      if (TRuta* r = Busca_Ruta(elem); r && Pregunta_Guardar_Si_Modificado(r, true)) {
        Borra_Elemento(r);
        Zoom_Todo(false, nullptr);
      }
      return true;
    case 452: {
      // The waypoint, or the route's waypoint at the active point.
      TBaliza* b = Busca_Baliza(elem);
      // A route is used only when no waypoint was found. Existe_Baliza comes before Elem because
      // Punto_Activo may not be a valid index in this route.
      if (TRuta* r = Busca_Ruta(elem); !b && r && r->Existe_Baliza(Punto_Activo)) b = &r->Elem(Punto_Activo);
      if (b) {
        Borra_Elemento(b);
        Zoom_Todo(false, nullptr);
      }
      return true;
    }
    case 786: Cierra_Otros_Tracks(elem); return true;
    case 806: Cierra_Rutas(); return true;
    case 650:
      if (TRelieve* r = Busca_Relieve(elem); r && Pregunta_Guardar_Si_Modificado(r, true)) {
        // The selection and the edited polyline are let go before the relief is removed, so that
        // neither still refers to it while the view is refreshed.
        Selecciona_Elemento(nullptr);
        Set_Polilinea_Editada(nullptr);
        Borra_Elemento(r);
        Zoom_Todo(false, nullptr);
        Repinta(&Repintado_Normal);
      }
      return true;
    case 403: Cierra_Balizas(elem); return true;
    case 414: Cierra_Todas_Balizas(); return true;
    case 302: Cierra_Mapas(); return true;
    case 353: {
      // With a single map loaded there is nothing to choose, so it is closed whatever element was
      // given.
      if (Charts.Num_Mapas() == 1) {
        Cierra_Mapas();
        return true;
      }
      TMapa* mapa = Busca_Mapa(elem);
      // The map under Coord_Lectura is taken only when no element was given. An element that is
      // not a map closes nothing, rather than some other map.
      if (!mapa && !elem) mapa = Charts.Mapa_En_Punto(Coord_Lectura, Dc->Get_Proyeccion());
      if (mapa) Cierra_Mapa(mapa);
      return true;
    }
    case 752:
    case 860:
    case 581: {
      // 752 accepts only a track and 860 only a route, while 581 takes the pointer as it came. The
      // membership check after it is therefore what protects 581 from an element that has left the
      // document.
      TElementoGPS* e = id == 752 ? Busca_Track(elem) : id == 860 ? Busca_Ruta(elem) : elem;
      if (!e || !Contiene_Elemento(e)) return true;
      // An edit in progress is ended before a track or another element is written; a route saved
      // through 860 keeps its edit open.
      if (id != 860) Termina_Edicion();
      if (Guarda_Elemento(e)) Zoom_Todo(false, e);
      return true;
    }
    case 753: {
      TVolGPS* t = Busca_Track(elem);
      if (!t) return true;
      Termina_Edicion();
      // The edit has already been ended at this point, even though a track still marked
      // En_Descarga is then not saved.
      if (t->En_Descarga) return true;
      if (t->Es_de_Libro_Vuelo()) t->Asigna_Nombre_Automatico(1, t->Nombre_Track().Texto());
      if (TElementoIO::Global().Guarda_Como(*t)) Zoom_Todo(false, t);
      return true;
    }
    case 866:
      if (TRuta* r = Busca_Ruta(elem)) {
        r->Formato_Ozi = false;
        if (TElementoIO::Global().Guarda_Como(*r)) Zoom_Todo(false, r);
      }
      return true;
    case 582:
      if (elem && Contiene_Elemento(elem)) {
        Termina_Edicion();
        if (TElementoIO::Global().Guarda_Como(*elem)) Zoom_Todo(false, elem);
      }
      return true;
    case 413: Nueva_Lista_Balizas(); return true;
    case 654:
      if (TRelieve* r = Busca_Relieve(elem); r && TElementoIO::Global().Guarda_Como(*r)) {
        Zoom_Todo(false, nullptr);
        Charts.Actualiza_Orden_Dems();
      }
      return true;
    case 454: Envia_Baliza(elem); return true;
    case 855:
      if (TRuta* r = Busca_Ruta(elem)) {
        // The guard lives to the end of this block, so the live link is started again only after
        // Envia_Ruta has returned, whatever its result.
        TParaMovingMapComm pausa(this);
        Protocolos().Envia_Ruta(*r);
      }
      return true;
    case 756:
      if (TVolGPS* t = Busca_Track(elem)) {
        TParaMovingMapComm pausa(this);
        VectorP<TVolGPS> lista(1, 1, false);
        lista.Inserta(t);
        Protocolos().Envia_Track(lista);
      }
      return true;
    case 355:
      if (TMapa* m = Busca_Mapa(elem)) Trae_Mapa_Frente(m);
      return true;
    case 357:
    case 358: {
      TMapa* m = Busca_Mapa(elem);
      // A relief converts to a TMapa, so both kinds are moved in the drawing order by the same two
      // calls.
      if (!m) m = Busca_Relieve(elem);
      if (!m) return true;
      if (id == 357)
        Charts.Enviar_Atras(m);
      else
        Charts.Poner_Delante(m);
      Zoom_Todo(false, nullptr);
      return true;
    }
    case 333:
      // Rotating needs at least two entries; with fewer the order is left alone and only the view
      // is refreshed.
      if (Charts.Orden.Num_Elems() >= 2) Charts.Rota_Orden();
      Zoom_Todo(false, nullptr);
      return true;
    case 335: {
      // The order can be empty or have a gap at its first index, and Elem must not be called in
      // either case.
      if (Charts.Orden.Num_Elems() == 0 || !Charts.Orden.Existe(Charts.Orden.Primer_Indice())) return true;
      TMapa& primero = Charts.Orden.Elem(Charts.Orden.Primer_Indice());
      // The command is a toggle decided by the first map of the order. If that map is already
      // transparent, the transparencies are removed; otherwise it gets an opacity of 0.5 and is
      // named as the only transparent one.
      if (primero.Transparente) {
        Charts.Quita_Transparencias();
      } else {
        primero.Opacidad = Opacidad_Mezcla;
        primero.Transparente = true;
        Charts.Solo_Transparente(&primero);
      }
      Repinta(&Repintado_Normal);
      return true;
    }
    case 368:
      if (TMapa* m = Busca_Mapa(elem)) {
        DString error;
        bool falta = false;
        m->Carga(2, error, falta, false, nullptr);
      }
      return true;
    case 150: Abre_Adjuntos_Seleccion(elem, texto); return true;
    default: return false;
  }
}

// ---------------------------------------------------------------- closing

bool TVisor_Senderix::Cierra_Elemento(TElementoGPS* elem) {
  // Only tracks are closed here. Another kind of element and a Cancel both answer false, so the
  // caller cannot tell them apart by the result.
  TVolGPS* t = Busca_Track(elem);
  if (!t || !Pregunta_Guardar_Si_Modificado(t, true)) return false;
  Borra_Elemento(t);
  return true;
}

bool TVisor_Senderix::Cierra_Otros_Tracks(TElementoGPS* elem) {
  // Walks from the last index down, so removing a track does not shift those still to be visited.
  // With a null elem no track is spared.
  for (int i = Vuelos.Primer_Indice() + Vuelos.Num_Tracks() - 1; i >= Vuelos.Primer_Indice(); --i) {
    if (!Vuelos.Existe_Track(i)) continue;
    TVolGPS* t = &Vuelos.Track(i);
    if (t == elem) continue;
    if (!Pregunta_Guardar_Si_Modificado(t, true)) return false;
    Borra_Elemento(t);
  }
  return true;
}

bool TVisor_Senderix::Cierra_Rutas() {
  // All the questions are asked before the first route is removed, so a Cancel leaves every route
  // in place.
  if (!Pregunta_Guardar_Rutas(true)) return false;
  for (int i = Rutas.Primer_Indice() + Rutas.Num_Elems() - 1; i >= Rutas.Primer_Indice(); --i)
    if (Rutas.Existe_Ruta(i)) Borra_Elemento(&Rutas.Ruta(i));
  Zoom_Todo(false, nullptr);
  return true;
}

bool TVisor_Senderix::Cierra_Balizas(TElementoGPS* elem) {
  // When several lists are not allowed, or just one is loaded, closing one list amounts to closing
  // them all, and the simpler path does it.
  const bool multiples = config && config->Multiples_WaypointFiles.Valor();
  if (!multiples || Balizas.Num_Elems() == 1) return Cierra_Todas_Balizas();
  TBalizas* lista = Busca_Balizas(elem);
  // A route is also a TBalizas, so the lookup can answer one. Routes are not closed here, and the
  // active waypoint list takes its place.
  if (!lista || dynamic_cast<TRuta*>(lista)) lista = &Balizas_Activas();
  if (!Pregunta_Guardar_Si_Modificado(lista, true)) return false;
  // The order matters: the selection is dropped, the list leaves the document, the view is
  // refreshed, and only then is the memory freed. Deleting earlier would let the refresh meet a
  // list that no longer exists.
  Selecciona_Elemento(nullptr);
  Balizas.Quita_Elemento(lista);
  Zoom_Todo(false, nullptr);
  delete lista;
  return true;
}

bool TVisor_Senderix::Cierra_Todas_Balizas() {
  // Asks about every list before anything is emptied. A Cancel at the third of four lists leaves
  // all four loaded, although the first two may already have been saved.
  for (int i = Balizas.Primer_Indice(); i < Balizas.Primer_Indice() + Balizas.Num_Elems(); ++i)
    if (Balizas.Existe(i) && !Pregunta_Guardar_Si_Modificado(&Balizas.Elem(i), true)) return false;
  Selecciona_Elemento(nullptr);
  Balizas.Vacia();
  Balizas_Activas().Vacia();
  Zoom_Todo(false, nullptr);
  Actualiza_Estado_Comandas();
  return true;
}

// ---------------------------------------------------------------- waypoint lists

TBalizas* TVisor_Senderix::Nueva_Lista_Balizas() {
  // Without several lists the new one replaces the ones loaded: they are
  // offered for saving first, and a Cancel keeps them.
  if (!config || !config->Multiples_WaypointFiles.Valor())
    for (int i = Balizas.Primer_Indice(); i < Balizas.Primer_Indice() + Balizas.Num_Elems(); ++i)
      if (Balizas.Existe(i) && !TElementoIO::Global().Pregunta_Guardar_Si_Modificado(Balizas.Elem(i), true))
        return nullptr;
  auto* lista = new TBalizas(&Balizas, 0);
  // The new list counts as modified from the start, before it joins the document.
  lista->Marca_Modificado();
  // The document takes the list over only on success; after a refusal it still belongs to this
  // method, which has to free it.
  if (!Anyade_Balizas(lista)) {
    delete lista;
    return nullptr;
  }
  Zoom_Todo(false, nullptr);
  return lista;
}

bool TVisor_Senderix::Guarda_Balizas(TElementoGPS* elem) {
  // With a list found, only that one is saved. Otherwise every list is tried, a failure does not
  // stop the rest, and the answer is true only if none failed, which includes having no lists.
  if (TBalizas* l = Busca_Balizas(elem)) {
    const bool ok = Guarda_Elemento(l);
    Zoom_Todo(false, l);
    return ok;
  }
  bool todas = true;
  for (int i = Balizas.Primer_Indice(); i < Balizas.Primer_Indice() + Balizas.Num_Elems(); ++i)
    if (Balizas.Existe(i) && !Guarda_Elemento(&Balizas.Elem(i))) todas = false;
  Zoom_Todo(false, nullptr);
  return todas;
}

bool TVisor_Senderix::Envia_Baliza(TElementoGPS* elem) {
  // Declared first so that the live link stays stopped through every return below, and comes back
  // even when nothing was sent.
  TParaMovingMapComm pausa(this);
  if (TBaliza* b = Busca_Baliza(elem)) {
    Termina_Edicion();
    // A waypoint that belongs to a route is not sent alone: its whole route goes to the device.
    if (auto* ruta = dynamic_cast<TRuta*>(b->Padre())) return Protocolos().Envia_Ruta(*ruta);
    // A free waypoint travels as a copy in a temporary list, so the original stays in its own
    // list.
    TBalizas lista(nullptr, 0);
    auto* copia = new TBaliza(nullptr);
    copia->Copia(*b);
    lista.Inserta_Baliza(copia, -1, false);
    return Protocolos().Envia_Balizas(lista);
  }
  if (TBalizas* l = Busca_Balizas(elem)) return Protocolos().Envia_Balizas(*l);
  return false;
}

// ---------------------------------------------------------------- maps

void TVisor_Senderix::Trae_Mapa_Frente(TMapa* mapa) {
  if (!mapa || Charts.Num_Mapas() == 0) return;
  TRectCoord zona;
  zona.Vacia();
  // The visible area and the scale are read before the current map changes, because they describe
  // the view the user is leaving. con_zona tells the last step whether the area could be read at
  // all.
  const bool con_zona = Get_Zona_Visible(zona);
  const double escala = Dc->Escala();
  Charts.Pasa_A_Actual(mapa);
  Tras_Abrir_Mapa(con_zona, zona, escala);
}

// ---------------------------------------------------------------- attachments

void TVisor_Senderix::Abre_Adjuntos_Seleccion(TElementoGPS* elem, const char* texto) {
  TContenedor* contenedor = nullptr;
  TRangoTemps rango;
  bool con_rango = false;
  TElementoGPS* activo = Activo();
  // For a track point the attachments are looked for in three places, and the first that has them
  // wins: the state interpolated at the point's time, the point itself, and the section data of an
  // earlier point.
  if (TVolGPS* t = Busca_Track(activo)) {
    const int i = Punto_Activo;
    if (t->Existe_Punto(i)) {
      TEstadoTrack estado;
      estado.Peticion = ESTADO_ADJUNTOS;
      if (t->Interpola_Tiempo(t->Punto(i).Hora, estado) && estado.Adjuntos) {
        contenedor = estado.Adjuntos;
        // The range starts and ends at the point's own time. It is set only when the attachments
        // came from the interpolated state, and its presence is passed on when they are opened.
        rango.Inicio = t->Punto(i).Hora;
        rango.Fin = t->Punto(i).Hora;
        con_rango = true;
        // The animation needs the track's index in the list, and advances only if it accepted the
        // new time.
        const int indice = Vuelos.Vuelos.Busca(t);
        if (indice >= 0 && Pon_Tiempo_Animacion(t->Punto(i).Hora, indice)) Avance_Animacion();
      }
      if (!contenedor) contenedor = t->Punto(i).Adjuntos;
      if (!contenedor) {
        // The search gives a negative index when no earlier point has data, so d is checked before
        // it is used.
        const int d = t->Punto_Con_Datos_Anterior(i);
        if (d >= 0 && t->Punto(d).Datos_Tramo) contenedor = t->Punto(d).Datos_Tramo->Adjuntos;
      }
    }
  } else if (TBaliza* b = Busca_Baliza(activo)) {
    contenedor = b->Adjuntos;
  }
  if (!contenedor) return;
  // A named file is opened alone. If the container does not hold that name, the call falls through
  // and opens the attachments as if no name had been given.
  if (texto && *texto) {
    if (TFitxCont* f = contenedor->Busca_Fichero(texto)) {
      Abre_Adjuntos(contenedor, 5, contenedor->Ficheros_Adjuntos.Busca(f), nullptr);
      return;
    }
  }
  Abre_Adjuntos(contenedor, 5, -1, con_rango ? &rango : nullptr);
}

void TVisor_Senderix::Abre_Adjuntos(TElementoGPS* elem, int modo) {
  if (elem && elem->Contenedor()) Abre_Adjuntos(elem->Contenedor(), modo, -1, nullptr);
}

void TVisor_Senderix::Abre_Adjuntos(TContenedor* c, int modo, int indice, const TRangoTemps* rango) {
  if (!c) return;
  // Only the presence of the range is used here: the image window receives 1 with a range and 0
  // without one.
  const int parametro = rango ? 1 : 0;
  // The path is resolved on a copy, so the name stored in the container stays as it was loaded.
  auto ruta = [c](const TFitxCont& f) {
    TStringNomFitx n = f.Fichero;
    c->Resuelve_Ruta(n);
    return n;
  };
  auto imagen = [&](const TFitxCont& f) { Abre_Imagen_Adjunta(c->Propietario, ruta(f).Texto(), parametro); };
  // A negative index means no particular file: one file of each kind is opened, in the order
  // sound, image, video, document. Mode 6 stops after the sound.
  if (indice < 0) {
    if (TFitxCont* f = c->Busca_Extension(Ext_Sonido)) Thread_Pitidos().Reproduce(ruta(*f).Texto(), false);
    if (modo == 6) return;
    if (TFitxCont* f = c->Busca_Extension(Ext_Imagen)) {
      // With this setting on, the image goes to the desktop's opener instead of the viewer's own
      // window; the video below does not consult it.
      if (config && config->reproductor_defecto.Valor())
        Ejecuta_Programa(ruta(*f).Texto());
      else
        imagen(*f);
    }
    if (TFitxCont* f = c->Busca_Extension(Ext_Video)) imagen(*f);
    if (TFitxCont* f = c->Busca_Extension(Ext_Documento)) Ejecuta_Programa(ruta(*f).Texto());
    return;
  }
  if (!c->Existe(indice)) return;
  const TFitxCont& f = c->Elem(indice);
  // A chosen file is sorted by extension alone. Whatever is neither sound nor image goes to
  // Ejecuta_Programa, which makes the program check before opening it.
  if (Es_Ext(f, Ext_Sonido))
    Thread_Pitidos().Reproduce(ruta(f).Texto(), false);
  else if (Es_Ext(f, Ext_Imagen))
    imagen(f);
  else
    Ejecuta_Programa(ruta(f).Texto());
}

// Despite its name it runs nothing itself: it hands the file to the desktop. False covers an empty
// name, a refused program and a failed opening.
bool TVisor_Senderix::Ejecuta_Programa(const char* fichero) {
  if (!fichero || !*fichero) return false;
  const TStringNomFitx f(fichero);
  // The check has to come before Shell_Open, because the desktop's opener could start a program
  // instead of showing it. The refusal is both logged and shown to the user.
  if (Es_Programa(f)) {
    DString t("This attachment is a program and is not run: ");
    t.Anade_Texto(fichero);
    Traza(t.Texto());
    Mensaje(t.Texto(), Idioma_DorodEDE.Texto(1), plat::MB_OK | plat::MB_ICONWARNING);
    return false;
  }
  return plat::Shell_Open(f.Ruta_Disco());
}
