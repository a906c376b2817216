// The main window's core commands beside opening and saving: the element
// lists, playback with its timer, the GPS downloads, the options dialog, the
// web animation page, the delete-point operations, a waypoint and the
// indexed map at the pointer.
#include <QDesktopServices>
#include <QTimer>
#include <QUrl>

#include <string>

#include "Avisos.h"
#include "Baliza.h"
#include "Comandas.h"
#include "Balizas.h"
#include "Config_gps.h"
#include "Datums.h"
#include "Elemento_io.h"
#include "Estado_comandas.h"
#include "Fichero_idioma.h"
#include "Idioma_gps.h"
#include "Indice_mapas.h"
#include "Plat_dialogs.h"
#include "Plat_messages.h"
#include "Protocolo_terminal.h"
#include "Protocolos.h"
#include "Ruta.h"
#include "Unit_form_menus_principal.h"
#include "Unit_form_opciones.h"
#include "Unit_form_principal.h"
#include "Unit_frame_media.h"
#include "Unit_frame_2d.h"
#include "Unit_frame_cjto_frames.h"
#include "Unit_frame_esperar_gps.h"
#include "Unit_frame_graficas.h"
#include "Unit_frame_listas.h"
#include "Unit_form_yo_about.h"

namespace {

// Drops the menu accelerator mark so that a menu text can serve as a caption: "&Tracks" gives
// "Tracks". A text holding "&&" anywhere is left whole, since there the ampersand is meant to be
// seen. Null gives an empty string.
std::string Sin_Ampersand(const char* texto) {
  std::string t = texto ? texto : "";
  if (const size_t p = t.find('&'); p != std::string::npos && t.find("&&") == std::string::npos) t.erase(p, 1);
  return t;
}

// The docked download frame hands its tracks to the viewer.
class TDescargaVisor : public TVisorDescarga {
 public:
  // The viewer is borrowed, not owned; it must outlive this adapter.
  explicit TDescargaVisor(TDatos_DorodEDEwin* visor) : visor_(visor) {}
  // The points themselves are not read here: the counter goes up by one and the whole view is
  // repainted.
  void Dibuja_Puntos_Nuevos(TVolGPS&, int& dibujados) override {
    ++dibujados;
    visor_->Repinta(nullptr);
  }
  void Anyade_Tracks_GPS(bool exito, VectorP<TVolGPS>& tracks) override {
    // Backups, segments, names and trimming, then the track set.
    visor_->Procesa_Tracks_Descargados(exito, tracks);
    // Emptied whatever exito says, and only after the viewer has worked through the tracks.
    tracks.Vacia();
    visor_->Repinta(nullptr);
  }
  void Pinta_Track_Descarga(TVolGPS&) override {}

 private:
  TDatos_DorodEDEwin* visor_;
};

// Keeps one adapter between downloads and rebuilds it only when another viewer is passed. That
// call deletes the earlier adapter, so a pointer from a previous call must not be used after the
// viewer changes.
TDescargaVisor* Descarga_Visor(TDatos_DorodEDEwin* visor) {
  static TDescargaVisor* d = nullptr;
  static TDatos_DorodEDEwin* de = nullptr;
  if (de != visor) {
    delete d;
    d = new TDescargaVisor(visor);
    de = visor;
  }
  return d;
}

}  // namespace

std::function<bool(const std::string&)> TAForm_DorodEDE::Shell_Open;

// Shell_Open, when set, takes over completely. Otherwise a text with "://" or starting with
// "mailto:" is opened as a URL and the rest as a local path. "C:/tmp/a.html" has ":/" but not
// "://", so it goes through fromLocalFile, which keeps the drive letter from being read as a
// scheme.
bool TAForm_DorodEDE::Abre_Con_Shell(const std::string& destino) {
  if (Shell_Open) return Shell_Open(destino);
  const QString d = QString::fromUtf8(destino.c_str());
  const bool web = d.contains("://") || d.startsWith("mailto:");
  return QDesktopServices::openUrl(web ? QUrl(d) : QUrl::fromLocalFile(d));
}

// Binds command numbers to handlers and, at the end, creates TimerPlay. It must run before any
// playback or simulation, because Play, Pausa, Stop and Conmuta_Simulacion use the timer without a
// null check. The handlers capture this, so the window has to outlive their use.
void TAForm_DorodEDE::Instala_Comandas_Nucleo() {
  using P = const TPeticionComanda&;
  ejecutor_.Pon_Manejador(405, Accion_Ventana(&TAForm_DorodEDE::Lista_Waypoints));
  ejecutor_.Pon_Manejador(702, Accion_Ventana(&TAForm_DorodEDE::Lista_Tracks));
  ejecutor_.Pon_Manejador(802, Accion_Ventana(&TAForm_DorodEDE::Lista_Rutas));
  // The maps' and the reliefs' lists: closed when shown, else in place of any other list.
  ejecutor_.Pon_Manejador(303, [this](P) -> TElementoGPS* {
    // The address of the set is what Conmuta_Lista_Objetos compares to tell whether this list is
    // the one shown.
    Conmuta_Lista_Objetos(&visor_->Charts, Sin_Ampersand(Idioma_Menu.Texto(97)));
    return nullptr;
  });
  ejecutor_.Pon_Manejador(602, [this](P) -> TElementoGPS* {
    Conmuta_Lista_Objetos(&visor_->Relieves, Sin_Ampersand(Idioma_Menu.Texto(63)));
    Actu_Checks_Global();
    return nullptr;
  });
  ejecutor_.Pon_Manejador(706, Accion_Ventana(&TAForm_DorodEDE::Play));
  ejecutor_.Pon_Manejador(707, Accion_Ventana(&TAForm_DorodEDE::Pausa));
  ejecutor_.Pon_Manejador(708, Accion_Ventana(&TAForm_DorodEDE::Stop));
  Consultas_Estado().Estado_Reproductor = [](TVisor_Senderix& v) { return v.Estado_Animacion(); };
  // The NMEA sentences the terminal protocols read go to the log while on
  // (off at start, not saved).
  ejecutor_.Pon_Manejador(233, [this](P) -> TElementoGPS* {
    Log_Sentencias_NMEA.store(!Log_Sentencias_NMEA.load());
    Actu_Checks_Global();
    return nullptr;
  });
  Consultas_Estado().Log_NMEA = [] { return Log_Sentencias_NMEA.load(); };
  // The instrument panel and the mobiles list go together: either open closes
  // both; else the panel opens, with the list when several mobiles move.
  ejecutor_.Pon_Manejador(223, [this](P) -> TElementoGPS* {
    if (Panel_Instrumentos() || Lista_Moviles())
      Muestra_Paneles_MovingMap(false, false);
    else
      Muestra_Paneles_MovingMap(true, visor_->Flota.Num_Moviles() > 1);
    Actu_Checks_Global();
    return nullptr;
  });
  // The selected waypoint list, or the active one, after its save question.
  ejecutor_.Pon_Manejador(403, [this](P) -> TElementoGPS* {
    Cancela_Accion_Mapa();
    visor_->Cierra_Balizas(visor_->Activo());
    Actu_Checks_Global();
    return nullptr;
  });
  ejecutor_.Pon_Manejador(761, [this](P) -> TElementoGPS* {
    Play_Desde_Cursor();
    Actu_Checks_Global();
    return nullptr;
  });
  ejecutor_.Pon_Manejador(1001, Accion_Ventana(&TAForm_DorodEDE::Recibe_Tracks_GPS));
  ejecutor_.Pon_Manejador(1002, Accion_Ventana(&TAForm_DorodEDE::Recibe_Waypoints_GPS));
  ejecutor_.Pon_Manejador(1003, Accion_Ventana(&TAForm_DorodEDE::Recibe_Rutas_GPS));
  // The page a text names (the port socket's data), else the first.
  ejecutor_.Pon_Manejador(501, [this](P p) -> TElementoGPS* {
    Opciones(p.Parametro());
    return nullptr;
  });
  ejecutor_.Pon_Manejador(655, [this](P) -> TElementoGPS* {
    Opciones("TFrame_Opciones_Vista_2D");
    return nullptr;
  });
  // The page whose class the command's text names, else the first.
  ejecutor_.Pon_Manejador({1503, 1506}, [this](P p) -> TElementoGPS* {
    Opciones(p.Parametro());
    // Opciones reports no result, so the title, captions and checks are refreshed even when the
    // dialog did not open or changed nothing.
    if (frame_2d_ && frame_2d_->OnActualizaTitulo) frame_2d_->OnActualizaTitulo();
    Traducir_Captions();
    Actu_Checks_Global();
    return nullptr;
  });
  ejecutor_.Pon_Manejador(505, Accion_Ventana(&TAForm_DorodEDE::Exporta_Pagina_Web));
  ejecutor_.Pon_Manejador(773, [this](P) -> TElementoGPS* {
    PupupModifEliminarPuntoClick();
    return nullptr;
  });
  ejecutor_.Pon_Manejador(504, [this](P) -> TElementoGPS* {
    Cancela_Accion_Mapa();
    if (OnImprimir) OnImprimir();
    return nullptr;
  });
  ejecutor_.Pon_Manejador(450, [this](P p) -> TElementoGPS* {
    // En_Cursor picks the pixel: the place where the menu was opened, or the last mouse press (see
    // Pixel_Cursor).
    Waypoint_En_Cursor(p.En_Cursor);
    Actu_Checks_Global();
    return nullptr;
  });
  ejecutor_.Pon_Manejador(651, [this](P p) -> TElementoGPS* {
    Abre_Mapa_Indice_Cursor(p.En_Cursor);
    Actu_Checks_Global();
    return nullptr;
  });
  // Entries of this edition without action (the competition and zone menus,
  // the GPS position mark, the landing marks, the web waypoints): answered
  // here so that the viewer's dispatcher does not take them.
  ejecutor_.Pon_Manejador({229, 409, 780, 781, 782, 1102, 1103, 1104, 1105, 1106, 1107, 1108, 1109, 1110, 1111,
                           1123, 1124, 1125, 1803, 1804, 1805, 1809},
                          [](P) -> TElementoGPS* { return nullptr; });
  ejecutor_.Pon_Manejador(1504, [this](P) -> TElementoGPS* {
    Cancela_Accion_Mapa();
    TForm_YoAbout about(this);
    about.exec();
    return nullptr;
  });

  // The window is the parent, so Qt deletes the timer with it. At 200 ms it ticks about five times
  // a second once started; here it is only set up.
  TimerPlay = new QTimer(this);
  TimerPlay->setObjectName("TimerPlay");
  TimerPlay->setInterval(200);
  connect(TimerPlay, &QTimer::timeout, this, [this] { TimerPlayTimer(); });
}

// ---------------------------------------------------------------------------------------
// Element lists

TFrame_Listas* TAForm_DorodEDE::Frame_Listas() const { return frame_listas_.data(); }

namespace {

// The lists as a side frame of the manager.
class TListasPpal : public TFrame_Listas, public TFrameLateral {
 public:
  TListasPpal(QWidget* owner, TVisor_Senderix* visor) : TFrame_Listas(owner, visor) {
    OnRepintado = [this] { Avisa_Repintado_Flotante(this); };
  }
  // The qualified call is needed: a plain Ancho_Preferido() would call this override again without
  // end. The same holds for the height.
  int Ancho_Preferido() override { return TFrame_Listas::Ancho_Preferido(); }
  int Alto_Preferido() override { return TFrame_Listas::Alto_Preferido(); }
  // Returns 1 for the one message it handles and 0 for others. Any non-zero wparam switches the
  // transparency on.
  int Mensaje(uint32_t mensaje, uint64_t wparam) override {
    if (mensaje != TFormFlotante::MSG_MODO_CAPA) return 0;
    Transparencia_Host(wparam != 0);
    return 1;
  }
};

}  // namespace

// Builds an unparented list frame and wires its callbacks to this window, but neither fills nor
// places it: callers do Muestra first and Coloca_Frame after. The callbacks capture this, so the
// frame must not outlive the window.
TFrame_Listas* TAForm_DorodEDE::Crea_Frame_Listas() {
  auto* f = new TListasPpal(nullptr, visor_.get());
  f->OnInfoComanda = [this](int id, std::string& caption, bool& visible, bool& activo) {
    DString t;
    Texto_Comanda(id, t);
    caption = t.Texto();
    // Worked out again at each request, so the frame's buttons follow the viewer's present state
    // rather than the state at creation.
    const TEstadoComanda e = Calcula_Estado_Comanda(id, visor_.get());
    visible = e.Visible;
    activo = e.Activo;
  };
  f->OnLlenaMenu = [this](QMenu* menu, const TVectorComandas& comandas) { Llena_Menu_Comandas(menu, comandas); };
  f->OnComanda = [this](int id) { Envia_Comanda(id, nullptr, true, TOrigenComanda::Frame); };
  f->OnPropiedadesModal = [this](TElementoGPS* e, const std::string& titulo) {
    return Muestra_Propiedades_Modal(e, true, titulo, -1);
  };
  // Without a configuration the day colours are used.
  f->Aplica_Colores(config && config->Vision_Nocturna.Valor());
  return f;
}

// Has three outcomes: the same set already shown closes the frame, another set is put into the
// existing frame, and with no frame a new one is built and placed. Null does nothing.
void TAForm_DorodEDE::Lista_Elementos(TElementoGPS* cjto, const std::string& caption) {
  if (!cjto) return;
  if (frame_listas_) {
    if (frame_listas_->Cjto() == cjto) {
      // Shown already: the command closes it.
      TFrame_Listas* f = frame_listas_.data();
      // Cleared before the removal, so that code running during Retira_Frame finds no list instead
      // of one about to be deleted. The local f keeps the pointer for the delete.
      frame_listas_ = nullptr;
      Retira_Frame(f);
      delete f;
      return;
    }
    frame_listas_->Muestra(cjto);
    gestor_->Activa_Frame(frame_listas_);
    return;
  }
  frame_listas_ = Crea_Frame_Listas();
  frame_listas_->Muestra(cjto);
  Coloca_Frame(frame_listas_, caption, 1, true);
}

// Does nothing when no list is open, so callers need not check first. The member is cleared before
// the frame is removed and deleted, as in Lista_Elementos.
void TAForm_DorodEDE::Cierra_Lista_Objetos() {
  TFrame_Listas* f = frame_listas_.data();
  if (!f) return;
  frame_listas_ = nullptr;
  Retira_Frame(f);
  delete f;
}

// Unlike Lista_Elementos, never reuses the frame: the old one is destroyed and a new one built,
// even for the same element. A null element just closes the list.
void TAForm_DorodEDE::Muestra_Lista_Objetos(TElementoGPS* elemento, const std::string& caption) {
  Cierra_Lista_Objetos();
  if (elemento) {
    frame_listas_ = Crea_Frame_Listas();
    frame_listas_->Muestra(elemento);
    Coloca_Frame(frame_listas_, caption, 0, false);
  }
  Actu_Checks_Global();
}

void TAForm_DorodEDE::Conmuta_Lista_Objetos(TElementoGPS* elemento, const std::string& caption) {
  if (frame_listas_ && frame_listas_->Cjto() == elemento) {
    Cierra_Lista_Objetos();
    Actu_Checks_Global();
  } else {
    Muestra_Lista_Objetos(elemento, caption);
  }
}

void TAForm_DorodEDE::Lista_Tracks() {
  // Editing is ended on each call, also when the command is about to close the list.
  visor_->Termina_Edicion();
  Lista_Elementos(&visor_->Vuelos, Sin_Ampersand(Idioma_Menu.Texto(7)));
}

void TAForm_DorodEDE::Lista_Waypoints() {
  // The list is looked up at each call. If the active element has moved to another waypoint list
  // since the frame opened, the command switches the frame to that list instead of closing it.
  TBalizas* lista = visor_->Busca_Balizas(visor_->Activo());
  if (!lista) lista = &visor_->Balizas_Activas();
  Lista_Elementos(lista, Sin_Ampersand(Idioma_Menu.Texto(14)));
}

void TAForm_DorodEDE::Lista_Rutas() { Lista_Elementos(&visor_->Rutas, Sin_Ampersand(Idioma_Menu.Texto(19))); }

// ---------------------------------------------------------------------------------------
// Playback

void TAForm_DorodEDE::Play() {
  // Media resumes even if the animation does not start. The timer runs only when Inicia_Animacion
  // succeeds, while the moving map frames hook is called either way.
  if (TFrame_Media* f = Frame_Media()) f->Continua();
  const bool en_marcha = visor_->Inicia_Animacion();
  Actu_Checks_Global();
  if (en_marcha) TimerPlay->start();
  if (OnFramesMovingMap) OnFramesMovingMap(true, true);
}

void TAForm_DorodEDE::Pausa() {
  if (TFrame_Media* f = Frame_Media()) f->Pausa();
  visor_->Avance_Animacion();
  // The simulation steps on this same timer, so pausing holds the replay too, although simulando_
  // stays set.
  TimerPlay->stop();
}

void TAForm_DorodEDE::Stop() {
  // Stopped before the reset, so that no later tick moves the animation on from its start.
  TimerPlay->stop();
  visor_->Reinicia_Animacion();
  if (TFrame_Graficas_2005* f = Frame_Graficas()) f->Quita_Play();
}

void TAForm_DorodEDE::Play_Desde_Cursor() {
  double distancia = 0;
  int track = -1, punto = -1;
  visor_->Busca_Punto_Track_Cercano(Pixel_Cursor(true), distancia, track, punto);
  // The indices stay at -1 when the search finds nothing. A distance of exactly 10.0 is still
  // accepted, 10.1 is not. The existence checks must come before Track() and Punto() are used.
  if (track < 0 || punto < 0 || distancia > 10.0 || !visor_->Vuelos.Existe_Track(track)) return;
  TVolGPS& t = visor_->Vuelos.Track(track);
  if (!t.Existe_Punto(punto)) return;
  // The animation is set to the hour of the point found, and the timer starts only if the viewer
  // accepts that time.
  if (visor_->Pon_Tiempo_Animacion(t.Punto(punto).Hora, track)) TimerPlay->start();
}

// One tick: the replay advances if a simulation runs, then the animation, then a repaint.
// Exceptions end here as a notice, because Qt does not support letting them leave a slot.
void TAForm_DorodEDE::TimerPlayTimer() {
  try {
    // The view follows the simulated mobile as it follows a receiver's.
    if (simulando_ && visor_->Paso_Simulacion())
      visor_->Repaint_Nuevo_Punto_Moving_Map(visor_->Simulador.Indice_Movil, true, false);
    visor_->Paso_Animacion(-1);
    visor_->Repinta(nullptr);
  } catch (...) {
    Envia_Aviso(10, "Undef. Exception in TAForm_DorodEDE::TimerPlayTimer", 2);
  }
}

// Counterpart of TimerPlayTimer for a caller that supplies its own step. It does not advance the
// simulation.
void TAForm_DorodEDE::EvTimerPlay3D(double paso) {
  try {
    visor_->Paso_Animacion(paso);
    visor_->Repinta(nullptr);
  } catch (...) {
    Envia_Aviso(10, "Undef. Exception in TAForm_DorodEDE::EvTimerPlay3D", 2);
  }
}

// ---------------------------------------------------------------------------------------
// GPS transfers

void TAForm_DorodEDE::Recibe_Tracks_GPS() {
  // One download at a time: a waiting frame still held by the manager blocks a new one, while one
  // already taken out of it does not.
  for (QWidget* w : findChildren<TFrame_Esperar_GPS*>())
    if (gestor_->Contiene_Frame(w)) return;
  auto* f = new TFrame_Esperar_GPS(nullptr, false);
  f->setProperty("clase_frame", "TFrame_Esperar_GPS");
  Coloca_Frame(f, "GPS", 0, false);
  // Started last, once the frame has its place. Results come back through the adapter, not through
  // this method.
  f->Inicia(Descarga_Visor(visor_.get()), 0);
}

// Fills either a new list, when multiple waypoint files are configured, or the active one. Refused
// while any edit mode is on.
void TAForm_DorodEDE::Recibe_Waypoints_GPS() {
  if (visor_->Modo_Edicion != 0) return;
  const bool multiples = config && config->Multiples_WaypointFiles.Valor();
  TBalizas* lista = nullptr;
  std::unique_ptr<TBalizas> nueva;
  if (multiples) {
    nueva = std::make_unique<TBalizas>(&visor_->Balizas);
    lista = nueva.get();
  } else {
    lista = &visor_->Balizas_Activas();
    // Asked before emptying: a refusal leaves the active list untouched.
    if (!TElementoIO::Global().Pregunta_Guardar_Si_Modificado(*lista, true)) return;
    lista->Vacia();
  }
  bool ok = false;
  {
    // The guard lasts for the transfer only. Its destructor runs at the closing brace, also if the
    // transfer throws, and so before the list is named and shown.
    TParaMovingMapComm pausa(visor_.get());
    ok = Protocolos().Recibe_Balizas(*lista);
  }
  // A new list that failed to arrive is freed here by its unique_ptr.
  if (!ok) return;
  // Counts successful downloads in this run, in both modes: the first list gets the text followed
  // by 1, the next by 2.
  static int contador = 1;
  DString nombre(Idioma_Balizas.Texto(11));
  nombre.Anade_Texto(" ").Anade_Entero(contador++);
  lista->Fichero = nombre.Texto();
  lista->Marca_Modificado();
  // With the active list nueva is null and nothing is added. Otherwise release() hands the object
  // over, and lista still points to it for the zoom below.
  if (nueva && !visor_->Anyade_Balizas(nueva.release())) return;
  visor_->Zoom_Todo(true, lista);
  visor_->Repinta(nullptr);
}

// Receives the routes into a temporary vector, then settles each one: the viewer takes it or it is
// deleted. After a failed transfer ok is false, so whatever arrived is deleted as well.
void TAForm_DorodEDE::Recibe_Rutas_GPS() {
  if (visor_->Modo_Edicion != 0) return;
  VectorP<TRuta> rutas(5, 5, false);
  bool ok = false;
  {
    TParaMovingMapComm pausa(visor_.get());
    ok = Protocolos().Recibe_Rutas(rutas);
  }
  TRuta* ultima = nullptr;
  for (int i = 0; i < rutas.Num_Elems(); ++i) {
    if (!rutas.Existe(i)) continue;
    TRuta* r = &rutas.Elem(i);
    // A negative result means refused. Of three routes with the second refused, the second is
    // deleted and the zoom goes to the third.
    if (ok && visor_->Anyade_Elemento(r, 0) >= 0)
      ultima = r;
    else
      delete r;
  }
  if (ultima) visor_->Zoom_Todo(true, ultima);
  visor_->Repinta(nullptr);
}

// ---------------------------------------------------------------------------------------
// Options and the web page

void TAForm_DorodEDE::Opciones(const char* pagina) {
  if (!Dialogo_Opciones || !config) return;
  // Datum and language are noted before the dialog, which edits the configuration directly;
  // comparing afterwards shows what changed.
  const int datum = config->Datum.Valor();
  const int idioma = config->num_idioma.Valor();
  bool barras = false;
  if (!Dialogo_Opciones(barras, pagina)) return;
  visor_->Contexto.Redibujado_Total = true;
  // The old datum is passed along with the new one, since the configuration no longer holds it.
  if (config->Datum.Valor() != datum) visor_->Cambia_Datum(datum, config->Datum.Valor());
  visor_->Repinta(nullptr);
  if (config->num_idioma.Valor() != idioma) Traducir_Captions();
  if (barras && OnCreaBarras) OnCreaBarras();
  if (gestor_) gestor_->Refresca_Colores();
  Actu_Checks_Global();
}

// Supplies the dialog hooks that Opciones and others call. The options hook returns true however
// the dialog ended, so Opciones then does its full refresh.
void TAForm_DorodEDE::Instala_Opciones() {
  Dialogo_Opciones = [this](bool& barras, const char* pagina) {
    TForm_Opciones dialogo(this);
    uint8_t cambio = 0;
    dialogo.Ejecuta_Completo(visor_.get(), Frame_3D(), Frame_Graficas(), &cambio, pagina);
    barras = cambio != 0;
    return true;
  };
  // Here the result itself says whether something changed; the options hook above reports that
  // through barras.
  Dialogo_Barras = [this](int cjto) {
    TForm_Opciones dialogo(this);
    uint8_t cambio = 0;
    dialogo.Ejecuta_Teclas(cjto, &cambio, true);
    return cambio != 0;
  };
  OnCreaBarras = [this] {
    // Checked at call time, so the hook may be installed before the menus exist.
    if (menus_) menus_->Crea_Barras_Comandas();
  };
}

void TAForm_DorodEDE::Reconstruye_Barras() {
  if (!menus_) return;
  menus_->Crea_Barras_Comandas();
  Actu_Checks_Global();
}

void TAForm_DorodEDE::Configura_Puerto_Script(int slot, const char* puerto, const char* protocolo, int baudios) {
  if (config) config->Puertos.Pon_Puerto(slot, puerto, protocolo, baudios);
  // The port is stored first, and the bars are left to the message, so they are not rebuilt within
  // this call.
  plat::Post_Message(Handle(), WM_RECONSTRUYE_BARRAS);
}

// Rewinds the animation before exporting. A missing hook, a failed export or an empty file name
// ends it without opening anything.
void TAForm_DorodEDE::Exporta_Pagina_Web() {
  visor_->Reinicia_Animacion();
  std::string fichero;
  if (!Exporta_Pagina_Animacion || !Exporta_Pagina_Animacion(fichero) || fichero.empty()) return;
  plat::Busy_Cursor_Guard reloj;
  Abre_Con_Shell(fichero);
}

// ---------------------------------------------------------------------------------------
// At the pointer

void TAForm_DorodEDE::Operacion_Punto_Track(int modo) {
  // A track in the line editor is written back and let go first: the click
  // changes the track itself, and the editor must not keep a line of it.
  if (visor_->Cjto_Editado || visor_->Ruta_Editada) visor_->Fin_Herramienta();
  // Set after the tool has ended, so that ending it cannot undo the mode. While it is non-zero,
  // the waypoint and route downloads refuse to start.
  visor_->Modo_Edicion = modo;
  visor_->Repinta(nullptr);
}

void TAForm_DorodEDE::PupupModifEliminarPuntoClick() { Operacion_Punto_Track(7); }

void TAForm_DorodEDE::PopupModifEliminarHastaClick() { Operacion_Punto_Track(8); }

// Clears the point operations 7, 8 and 9 only; another mode, such as 3, is left running.
void TAForm_DorodEDE::Fin_Operacion_Edicion() {
  const int32_t modo = visor_->Modo_Edicion;
  if (modo == 7 || modo == 8 || modo == 9) visor_->Modo_Edicion = 0;
}

TPointIG TAForm_DorodEDE::Pixel_Cursor(bool en_cursor) const {
  return en_cursor ? visor_->Posicion_Menu : visor_->Punto_Pulsado_Raton;
}

void TAForm_DorodEDE::Waypoint_En_Cursor(bool en_cursor) {
  // Nuevo_Punto_Cursor takes no pixel, so the chosen one is stored as the pressed point first.
  visor_->Punto_Pulsado_Raton = Pixel_Cursor(en_cursor);
  visor_->Nuevo_Punto_Cursor();
  visor_->Repinta(nullptr);
}

void TAForm_DorodEDE::Abre_Mapa_Indice_Cursor(bool en_cursor) {
  TPuntoCoord c;
  // The reference is tested first; without one the pixel is not converted at all.
  if (visor_->Sin_Referencia() || !visor_->Contexto.Pixel_a_Coord(Pixel_Cursor(en_cursor), c)) return;
  if (!visor_->Indice_Mapas) return;
  TStringNomFitx fichero;
  // A negative result means that no indexed map was chosen for this point and scale.
  if (visor_->Indice_Mapas->Mejor_Mapa_Punto(c, false, visor_->Contexto.Escala(), 2, &fichero) < 0) return;
  if (fichero.Es_Vacio()) return;
  visor_->Abre_Mapa(fichero.Texto(), 2, true, nullptr);
}
