// The main window's message map: the command message, the port-interface
// requests, warnings, the viewer's and the frames' notices, dropped files and
// power events. Texts travel as owned copies in the message payload.
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QSplitter>
#include <QTimer>
#include <QMimeData>
#include <QUrl>
#include <QVBoxLayout>

#include <array>
#include <ctime>
#include <string>
#include <vector>

#include "Balizas.h"
#include "Config_gps.h"
#include "Config_visor.h"
#include "Datums.h"
#include "Idioma_gps.h"
#include "Peticiones_api.h"
#include "Plat_audio.h"
#include "Plat_dialogs.h"
#include "Registra.h"
#include "Unit_form_principal.h"
#include "Unit_frame_3d.h"
#include "Unit_frame_2d.h"
#include "Unit_frame_cjto_frames.h"
#include "Unit_frame_esperar_gps.h"
#include "Avisos.h"
#include "Unit_form_script.h"
#include "Unit_frame_warnings.h"

namespace {

// The pointer reaches into the message's payload, so it is valid only while the message lives. It
// is null when there is no payload or one of another type.
const std::string* Texto_De(const plat::Message& m) {
  auto* t = m.Payload_As<plat::Value_Payload<std::string>>();
  return t ? &t->value : nullptr;
}

// A position of the port (datum 0) in the configured datum.
TPuntoCoord Coord_Puerto(double lon, double lat, double alt) {
  TPuntoCoord c(lon, lat, float(alt));
  const int datum = Indice_Datum_Configurado();
  // Index 0 is already the port's datum and needs no conversion; a negative index is left
  // unconverted as well.
  if (datum > 0) c.Cambia_Datum(0, datum);
  return c;
}

// The waypoint of exactly that name (letter case counts) in the list.
TBaliza* Baliza_Nombrada(TBalizas& lista, const std::string& nombre) {
  // Indices can have gaps, hence the existence test. With duplicate names the first one wins, and
  // the result points into the list, so it must not be used after that entry is deleted.
  for (int i = 0; i < lista.Num_Balizas(); ++i)
    if (lista.Existe_Baliza(i) && nombre == lista.Elem(i).Nombre_Baliza.Texto()) return &lista.Elem(i);
  return nullptr;
}

}  // namespace

// Dispatches by message number. The text is null when a message carries none, and each case
// decides whether that means ignoring the message, passing null on or using an empty string.
void TAForm_DorodEDE::Receive(plat::Message& m) {
  const std::string* texto = Texto_De(m);
  switch (m.number) {
    case WM_CONTINUA_INICIO: Continua_Inicio(); break;
    case WM_CERRAR_SPLASH: Cierra_Splash(); break;
    case WM_INDICE_MAPAS_HECHO:
      // The frames of the maps indexed by the update that just ended.
      if (visor_) visor_->Repinta(nullptr);
      break;
    case WM_COMANDA: {
      // wparam packs three fields: bits 0 to 15 hold the command, bits 16 to 31 the cursor mark
      // and bits 32 to 39 the origin. For example, 0x20000016B is command 363 without the mark and
      // with origin 2.
      const int id = int(m.wparam & 0xFFFF);
      const bool en_cursor = ((m.wparam >> 16) & 0xFFFF) == Marca_Comanda_Cursor;
      const auto origen = TOrigenComanda((m.wparam >> 32) & 0xFF);
      Ejecutar_Comanda(id, texto ? texto->c_str() : nullptr, en_cursor, origen);
      break;
    }
    case WM_PETICION_API: Peticion_API(m.wparam, texto, m.lparam); break;
    case WM_DATOS_TIEMPO_REAL: Msg_Tiempo_Real(m); break;
    case WM_AVISO_PROGRAMA:
    case WM_AVISO_INMEDIATO:
      // Both notices share one method; the message number alone decides whether the warning is
      // shown at once in a box.
      Aviso_Programa(int(m.wparam), texto ? *texto : std::string(), m.number == WM_AVISO_INMEDIATO);
      break;
    case WM_ABRIR_FICHERO:
      if (texto) Abre_Fichero(texto->c_str(), true);
      break;
    case WM_EJECUTA_SCRIPT:
      if (texto) Ejecuta_Texto_Script(texto->c_str());
      break;
    case WM_RECONSTRUYE_BARRAS: Reconstruye_Barras(); break;
    // The name comes with the message (a finished download) or was kept.
    case WM_ABRE_FICHERO_INDICE: Abre_Fichero_Indice(texto ? *texto : Fichero_Indice_Pendiente); break;
    case WM_MENSAJE_ERROR:
      if (texto) plat::Message_Box(*texto, Idioma_DorodEDE.Texto(1), plat::MB_OK | plat::MB_ICONERROR);
      break;
    case WM_CIERRA_MINIATURA:
      // The setting changes before the checks are refreshed, so that they are computed from the
      // new value. The magnifier case below keeps the same order.
      if (config_visor) config_visor->Ver_Mapa_Miniatura.Set_Valor(false);
      Actu_Checks_Global();
      break;
    case WM_CIERRA_LUPA:
      if (config_visor) config_visor->Ver_Vista_Lupa.Set_Valor(false);
      Actu_Checks_Global();
      break;
    case WM_CIERRA_3D: Actu_Checks_Global(); break;
    // A frame (or its floating window) asks to be closed or docked; frames are named by id.
    case TFormFlotante::MSG_CIERRA_FRAME:
      // Frames are looked up by id and not by pointer, so a message that arrives after its frame
      // has gone finds null and is ignored.
      if (QWidget* f = gestor_ ? gestor_->Frame_Por_Id(m.wparam) : nullptr) {
        // A running transfer is cancelled first and asks again at its end.
        if (auto* g = dynamic_cast<TFrame_Esperar_GPS*>(f); g && !g->Puede_Cerrar()) break;
        // Moves the focus to the main panel before the frame goes, so that it does not stay in a
        // widget about to be closed. Docking and floating do the same.
        if (auto* p = findChild<QWidget*>("Panel_Ppal")) p->setFocus();
        gestor_->Pide_Cierre(f);
      }
      break;
    case TFormFlotante::MSG_ACOPLA_FRAME:
      if (QWidget* f = gestor_ ? gestor_->Frame_Por_Id(m.wparam) : nullptr) {
        if (auto* p = findChild<QWidget*>("Panel_Ppal")) p->setFocus();
        gestor_->Pide_Acople(f, int(m.lparam));
      }
      break;
    // Float a frame, at the two integers the message carries when it does.
    case WM_FLOTA_FRAME:
      if (QWidget* f = gestor_ ? gestor_->Frame_Por_Id(m.wparam) : nullptr) {
        if (auto* p = findChild<QWidget*>("Panel_Ppal")) p->setFocus();
        const auto* lugar = m.Payload_As<plat::Value_Payload<std::array<int, 2>>>();
        const QPoint punto = lugar ? QPoint(lugar->value[0], lugar->value[1]) : QPoint();
        // A null pointer means that no position was given, which an empty QPoint could not express
        // because (0, 0) is a valid place.
        Flota_Frame(f, lugar ? &punto : nullptr);
      }
      break;
    case WM_RECOLOCA_FRAMES: Distribuye_Paneles(); break;
    case WM_FECHA_HOY: Mensaje_Fecha_Hoy(int(m.wparam)); break;
    case WM_LUPA_LISTA: Lupa_Lista(); break;
    // The 3D view was closed while its animation loop ran: the loop is over.
    case TFrame_3D::WM_CIERRA_TRAS_BUCLE:
      Cierra_Vista_3D();
      Actu_Checks_Global();
      break;
    case WM_VISTA_CADUCADA:
      if (auto* inferior = findChild<QWidget*>("PanelFramesInferiores")) inferior->resize(inferior->width(), 28);
      visor_->Contexto.Redibujado_Total = true;
      break;
    case WM_PROGRESO_MAPAS: Refresca_Carga_Mapas(false); break;
    case WM_AJUSTA_VISTA_MAPAS:
      // Reset before the refresh, so that Refresca_Carga_Mapas already runs with the cleared
      // value.
      visor_->Vista_Ajustada = 0;
      Refresca_Carga_Mapas(true);
      break;
    case WM_INICIO_CARGA_MAPAS:
      // Starting a QTimer that is already running restarts it, so a second notice only begins a
      // new 300 ms interval.
      if (TimerMonitorProcesosCharts) TimerMonitorProcesosCharts->start(300);
      Refresca_Carga_Mapas(true);
      break;
    case WM_LIBRO_VUELOS: Libro_Cambiado(int(m.wparam)); break;
    case WM_CIERRA_CALIBRACION: Abre_Calibracion(false, true); break;
    case WM_CIERRA_EDITOR_RUTAS: Cierra_Editor_Ruta(); break;
    case WM_COLORES_VENTANA:
      // The options may have just chosen the automatic mode.
      Vision_Nocturna_Automatica(std::time(nullptr));
      // Comes after the night-vision decision, which may change the colours to apply, and before
      // the repaint that shows them.
      Aplica_Colores();
      visor_->Repinta(&Repintado_Normal);
      break;
    case WM_ERROR_CODIFICADO: Error_Codificado(texto ? *texto : std::string(), uint64_t(m.lparam)); break;
    case WM_CIERRA_FRAMES:
      Cierra_Frames(nullptr, nullptr);
      update();
      break;

    default:
      // The viewer's notices 0x4533 and 0x4534 and the empty 0x4543 and 0x5559
      // need nothing; the payload goes with the message.
      break;
  }
}

// ---------------------------------------------------------------------------------------
// Port-interface requests

void TAForm_DorodEDE::Peticion_API(uint64_t codigo, const std::string* texto, int64_t numero) {
  // The try block covers every request, so an exception from one cannot leave the message handler.
  // Text that does not parse is simply dropped by the case concerned.
  try {
    const std::string t = texto ? *texto : std::string();
    switch (codigo) {
      case 6:
        // The text is a list separated by semicolons: "a;b" opens a and then b. Empty parts are
        // skipped, and the window comes to the front even if no file was named.
        for (const std::string& f : Divide_Campos(t, ';'))
          if (!f.empty()) Abre_Fichero(f.c_str(), true);
        raise();
        activateWindow();
        break;
      // The origin Puerto tells the command that it came from the port and not from the user's
      // menus.
      case 8: Ejecutar_Comanda(int(numero), nullptr, false, TOrigenComanda::Puerto); break;
      // Two values travel in one number, the first in the low 16 bits. For example, 39322400 is
      // 600 * 65536 + 800 and gives the call (800, 600).
      case 10: Ajusta_Area_Mapa(int(numero % 65536), int(numero / 65536)); break;
      case 11: {
        const std::vector<std::string> c = Divide_Campos(t, ',');
        // Expects a name and a scale. The count must be exactly two, so a waypoint whose name
        // contains a comma cannot be addressed this way.
        if (c.size() != 2) break;
        const auto s = Numero_Campo(c[1]);
        // The list count is tested before Balizas_Activas is asked for the active list.
        if (!s || visor_->Balizas.Listas.Num_Elems() == 0) break;
        if (TBaliza* b = Baliza_Nombrada(visor_->Balizas_Activas(), c[0]))
          visor_->Contexto.Zoom_Escala_Centro(b->Coord, Escala_Peticion(*s));
        break;
      }
      case 12: {
        const auto w = Lee_Peticion_Waypoint(t);
        if (!w) break;
        TBalizas& lista = visor_->Balizas_Activas();
        // The waypoint is filled in completely before it is handed to the list; nothing here
        // deletes it afterwards.
        auto* b = new TBaliza(&lista);
        b->Nombre_Baliza = w->Nombre.c_str();
        b->Descripcion = w->Descripcion.c_str();
        b->Coord = Coord_Puerto(w->Longitud, w->Latitud, w->Altitud);
        // An empty symbol in the request keeps the one the constructor gave.
        if (!w->Simbolo.empty()) b->Simbolo = w->Simbolo.c_str();
        lista.Inserta_Baliza(b, -1, true);
        lista.Marca_Modificado();
        visor_->Repinta(&Repintado_Normal);
        break;
      }
      case 13: {
        if (visor_->Balizas.Listas.Num_Elems() == 0) break;
        TBalizas& lista = visor_->Balizas_Activas();
        if (TBaliza* b = Baliza_Nombrada(lista, t)) {
          // The entry is removed by index, and b must not be used after this line.
          lista.Borra_Elem(lista.Indice_Baliza(b));
          lista.Marca_Modificado();
          visor_->Repinta(&Repintado_Normal);
        }
        break;
      }
      case 14: {
        const std::vector<std::string> c = Divide_Campos(t, ',');
        // The fields are longitude, latitude and scale, in that order. All three must be numbers
        // before the view is touched.
        if (c.size() != 3) break;
        const auto lon = Numero_Campo(c[0]), lat = Numero_Campo(c[1]), s = Numero_Campo(c[2]);
        if (!lon || !lat || !s) break;
        const TPuntoCoord p = Coord_Puerto(*lon, *lat, 0);
        // A view without a reference cannot be centred on a coordinate yet. It is first fitted to
        // a rectangle built around the point, and the zoom after this block then sets the
        // requested scale.
        if (visor_->Sin_Referencia()) {
          TRectCoord r;
          r.Vacia();
          r.Anyade_Punto(p, 5000.0);
          visor_->Ajusta_Vista_a_Datos(r, true, nullptr);
        }
        visor_->Contexto.Zoom_Escala_Centro(p, Escala_Peticion(*s));
        break;
      }
      case 16: {
        const std::vector<std::string> c = Divide_Campos(t, ',');
        // The fields are name, longitude, latitude and altitude. Only an existing waypoint is
        // moved; an unknown name changes nothing and does not create one.
        if (c.size() != 4 || visor_->Balizas.Listas.Num_Elems() == 0) break;
        const auto lon = Numero_Campo(c[1]), lat = Numero_Campo(c[2]), alt = Numero_Campo(c[3]);
        if (!lon || !lat || !alt) break;
        TBalizas& lista = visor_->Balizas_Activas();
        if (TBaliza* b = Baliza_Nombrada(lista, c[0])) {
          b->Coord = Coord_Puerto(*lon, *lat, *alt);
          lista.Marca_Modificado();
          visor_->Repinta(&Repintado_Normal);
        }
        break;
      }
      case 2:
        // Conmuta_Moving_Map is a toggle, so without this test a repeated request would switch the
        // moving map off again.
        if (!visor_->Flota.Esta_Activo()) Conmuta_Moving_Map(false);
        break;
      case 3: visor_->Entrada_NMEA(t.c_str()); break;
      case 7:
        visor_->Flota.Borra_Movil_Nombre(t.c_str());
        visor_->Repinta(&Repintado_Normal);
        break;
      case 9: {
        // The caller was answered already: a failure can only be logged.
        DString error;
        // An empty name is logged without attempting the export, and no box is shown for either
        // failure.
        if (t.empty())
          Traza("Port interface: the view export names no file");
        else if (!visor_->Exporta_Imagen(t.c_str(), error))
          Traza(("Port interface: the view could not be exported to " + t + ": " + error.Texto()).c_str());
        break;
      }
      default:
        break;
    }
  } catch (...) {
    // Whatever was thrown, the request ends with a beep and a log line, and the program goes on
    // with the next message.
    plat::Audio().Default_Beep();
    Traza("Undef. Error in TAForm_DorodEDE::MsgSenderix_API");
  }
}

// ---------------------------------------------------------------------------------------
// Warnings

void TAForm_DorodEDE::Aviso_Programa(int codigo, const std::string& texto, bool inmediato) {
  // Logged before the two ways part, so immediate warnings reach the log as well. They return
  // after the box and therefore neither enter the warnings frame nor pause a script.
  Traza(texto.c_str());
  if (inmediato) {
    plat::Message_Box(texto, Idioma_DorodEDE.Texto(1), plat::MB_OK | plat::MB_ICONERROR);
    return;
  }
  plat::Audio().Default_Beep();
  // The frame is created with the first warning that needs it and reused by later ones; it is
  // placed before the text is added.
  if (!frame_warnings_) {
    frame_warnings_ = new TFrame_Warnings();
    Coloca_Frame(frame_warnings_, "Warnings...", 0, true);
  }
  frame_warnings_->Anyade(codigo, QString::fromUtf8(texto.c_str()));
  // A code armed for a break pauses the script being debugged.
  if (form_script_ && Aviso_Rompe(codigo)) form_script_->Pausa_Por_Aviso();
}

// ---------------------------------------------------------------------------------------
// Side frames

void TAForm_DorodEDE::Coloca_Frame(QWidget* frame, const std::string& caption, int lado, bool guardada) {
  // Placed ahead of the early return, so even a frame that is already managed causes a full
  // redraw. The containment test makes a repeated call harmless: the frame is not added twice and
  // the panels are not laid out again.
  visor_->Contexto.Redibujado_Total = true;
  if (!frame || gestor_->Contiene_Frame(frame)) return;
  gestor_->Muestra_Frame(frame, caption, lado, guardada);
  Distribuye_Paneles();
}

// Returns false for a null frame or when the manager does not remove it, and the panels are laid
// out again only after a real removal. The pointer datos is passed through to Quita_Frame
// unchanged.
bool TAForm_DorodEDE::Retira_Frame(QWidget* frame, TDatosFrame* datos) {
  if (!frame) return false;
  visor_->Contexto.Redibujado_Total = true;
  if (!gestor_->Quita_Frame(frame, datos)) return false;
  Distribuye_Paneles();
  return true;
}

void TAForm_DorodEDE::Distribuye_Paneles() {
  // The order bottom, left, right has to match the array visibles below, because the loop pairs
  // the two by index.
  QWidget* paneles[3] = {findChild<QWidget*>("PanelFramesInferiores"), findChild<QWidget*>("PanelFramesIzquierda"),
                         findChild<QWidget*>("PanelFramesDerecha")};
  QWidget* mapa = findChild<QWidget*>("Panel_Map");
  QWidget* maximizado = gestor_->Panel_Maximizado();
  if (maximizado) {
    // A maximised panel takes the place of the map and of the other panels. The next call without
    // one shows the map again and restores the panels by occupancy.
    for (QWidget* p : paneles) p->setVisible(p == maximizado);
    mapa->hide();
    return;
  }
  mapa->show();
  bool izquierda = false, derecha = false, inferior = false;
  gestor_->Lados_Ocupados(izquierda, derecha, inferior);
  const bool visibles[3] = {inferior, izquierda, derecha};
  for (int i = 0; i < 3; ++i) {
    QWidget* p = paneles[i];
    // Uses isHidden and not the opposite of isVisible: a child of a window not yet shown is
    // invisible without having been hidden, and would otherwise be taken for a panel that
    // reappears.
    const bool aparece = visibles[i] && p->isHidden();
    // A splitter gives a child it shows again its size hint (a set's header);
    // the panel keeps the size the frame manager gave it while hidden.
    const int tamanyo = i == 0 ? p->height() : p->width();
    p->setVisible(visibles[i]);
    auto* s = qobject_cast<QSplitter*>(p->parentWidget());
    // Only a panel that has just reappeared is resized, so the sizes the user dragged for the
    // others are kept.
    if (!aparece || !s) continue;
    QList<int> t = s->sizes();
    const int j = s->indexOf(p);
    // Only enlarges: a panel that was 300 wide and got 40 from the splitter is set to 300, while
    // one that got 350 stays. QSplitter then fits the sizes to its own total, so the final width
    // can differ a little.
    if (j < 0 || j >= t.size() || t[j] >= tamanyo) continue;
    t[j] = tamanyo;
    s->setSizes(t);
  }
}

// ---------------------------------------------------------------------------------------
// Dropped files

void TAForm_DorodEDE::dragEnterEvent(QDragEnterEvent* e) {
  if (!e->mimeData()->hasUrls()) return;
  // One local file among the dragged items is enough to accept. Without any, the event is left
  // unaccepted and the drop does not follow.
  for (const QUrl& u : e->mimeData()->urls())
    if (u.isLocalFile()) {
      e->acceptProposedAction();
      return;
    }
}

void TAForm_DorodEDE::dropEvent(QDropEvent* e) {
  std::vector<std::string> ficheros;
  // Filtered again, because a mixed drag is accepted for its local files and may still carry
  // remote addresses.
  for (const QUrl& u : e->mimeData()->urls())
    if (u.isLocalFile()) ficheros.push_back(u.toLocalFile().toStdString());
  if (ficheros.empty()) return;
  e->acceptProposedAction();
  QPoint punto = e->position().toPoint();
  // The drop position is relative to this window, so it is converted to the map's paint box to
  // name a point on the map. Without the map frame it stays in window coordinates.
  if (frame_2d_ && frame_2d_->PaintBoxGPS) punto = frame_2d_->PaintBoxGPS->mapFrom(this, punto);
  Abre_Ficheros(ficheros, &punto, true);
  Actu_Checks_Global();
}

// ---------------------------------------------------------------------------------------
// Power events

int TAForm_DorodEDE::Evento_Energia(int evento) {
  // Each branch logs the event and returns 1, except for a refused suspend query. Unknown codes
  // are only logged.
  switch (evento) {
    case 0:
      Traza("PBT_APMQUERYSUSPEND");
      // Without a hook the suspension is allowed; only a hook that returns false refuses it.
      if (Permite_Suspender && !Permite_Suspender()) {
        Traza("Suspension refused with BROADCAST_QUERY_DENY");
        return BROADCAST_QUERY_DENY;
      }
      return 1;
    case 4:
      Traza("PBT_APMSUSPEND");
      visor_->Flota.Suspende();
      return 1;
    case 6:
      Traza("PBT_APMRESUMECRITICAL");
      // Codes 6 and 7 both resume Flota, and nothing here checks that code 4 came first.
      visor_->Flota.Reanuda();
      return 1;
    case 7:
      Traza("PBT_APMRESUMESUSPEND");
      visor_->Flota.Reanuda();
      return 1;
    default: Traza(("MsgPowerBroadcast " + std::to_string(evento)).c_str()); return 1;
  }
}
