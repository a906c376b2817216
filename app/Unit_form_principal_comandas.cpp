// The main window's commands: the executor's wiring (the handlers built so
// far bound to their ids, the viewer's element dispatcher behind the rest),
// the command message, the state refresh, and the handlers that open and save
// the basic data through the program's file dialog and element file layer.
#include <QApplication>
#include <QMenu>

#include <cstring>
#include <string>
#include <vector>

#include "Alternativas_ruta.h"
#include "Baliza.h"
#include "Canales_principal.h"
#include "Charts.h"
#include "Comandas.h"
#include "Balizas.h"
#include "Config_gps.h"
#include "Dialogo_fichero.h"
#include "Elemento_io.h"
#include "Filethumbpaintvetra.h"
#include "Energia_logind.h"
#include "Fichero_idioma.h"
#include "Idioma_gps.h"
#include "Noticias_principal.h"
#include "Plat_dialogs.h"
#include "Rect_coord.h"
#include "Registra.h"
#include "Servidor_mapas_principal.h"
#include "Vector_comandas.h"
#include "Unit_form_esperar_gps.h"
#include "Unit_form_principal.h"
#include "Unit_form_seleccion_baliza.h"
#include "Unit_frame_arbol_datos.h"
#include "Unit_form_principal_competicion.h"
#include "Unit_form_principal_gps.h"
#include "Unit_form_principal_pda.h"
#include "Unit_form_principal_fotos.h"
#include "Unit_form_principal_herramientas_datos.h"
#include "Unit_form_principal_importa_texto.h"
#include "Unit_form_principal_enlaces.h"
#include "Unit_form_principal_polar.h"
#include "Unit_frame_propiedades.h"
#include "Unit_form_top50.h"
#include "Unit_frame_2d.h"
#include "Unit_frame_listas.h"

namespace {

// The texts of the file dialogs' titles.
std::string Sin_Ampersand(const char* texto) {
  // A null text gives an empty title. Only the first single ampersand goes, so "Sal&var" becomes
  // "Salvar". A text holding "&&" anywhere is returned whole, its single marks included, so "A&&B
  // &C" stays as it is.
  std::string t = texto ? texto : "";
  if (const size_t p = t.find('&'); p != std::string::npos && t.find("&&") == std::string::npos) t.erase(p, 1);
  return t;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// The map's context menu

void TAForm_DorodEDE::Llena_Menu_Comandas(QMenu* menu, const TVectorComandas& comandas) {
  // The command builder gives the entries their states, icons and shortcuts.
  if (Construye_Menu_Comandas(menu, comandas)) return;
  // Reached only when the command builder returned false. This plain version sets the texts, the
  // submenus and the bold default entry, and no states, icons or shortcuts.
  for (int i = 0; i < comandas.Num_Elems(); ++i) {
    // The vector may have empty slots, so an index below Num_Elems() is not enough to read an
    // element.
    if (!comandas.Existe(i)) continue;
    const TItemComanda& item = comandas.Elem_Const(i);
    const DString texto = item.Texto([](int id, DString& t) { Texto_Comanda(id, t); });
    if (item.Id == kComanda_Separador) {
      menu->addSeparator();
    } else if (item.Submenu) {
      // A submenu is filled by calling this same function, so its entries also go to the command
      // builder first, and nesting may be of any depth.
      Llena_Menu_Comandas(menu->addMenu(QString::fromUtf8(texto.Texto())), *item.Submenu);
    } else {
      // The id and the parameter are copied because the action outlives the command vector:
      // Menu_Contextual_Mapa builds that vector as a local and it is gone when the function
      // returns.
      const int id = item.Id;
      const std::string parametro = item.Parametro.Texto();
      // The click posts the command instead of running it, so the menu has finished with the click
      // before a handler starts. An empty parameter is sent as null, which makes Envia_Comanda
      // attach no payload.
      QAction* a = menu->addAction(QString::fromUtf8(texto.Texto()), this, [this, id, parametro] {
        Envia_Comanda(id, parametro.empty() ? nullptr : parametro.c_str(), true, TOrigenComanda::Contextual);
      });
      a->setData(id);
      if (item.Defecto) {
        QFont f = a->font();
        f.setBold(true);
        a->setFont(f);
      }
    }
  }
}

// Builds the menu from nothing for the element under work. The popup is one lasting object, so it
// is cleared first, or the entries of the previous call would pile up. The map entries are added
// only when the active element is a map that the chart set itself holds (Busca gives an index,
// negative when not found).
void TAForm_DorodEDE::Menu_Contextual_Mapa() {
  if (!frame_2d_) return;
  TVectorComandas comandas;
  visor_->Crea_Menu_Moviles(comandas, false, false, nullptr);
  frame_2d_->PopupMenuNew->clear();
  if (comandas.Num_Elems() > 0) Llena_Menu_Comandas(frame_2d_->PopupMenuNew, comandas);
  if (TMapa* m = visor_->Busca_Mapa(visor_->Activo()); m && visor_->Charts.Mapas.Busca(m) >= 0)
    Anyade_Popup_Mapas(frame_2d_->PopupMenuNew);
}

// ---------------------------------------------------------------------------------------
// The executor

TEjecutorComandas::TManejador TAForm_DorodEDE::Accion_Ventana(void (TAForm_DorodEDE::*f)()) {
  // Wraps a plain window method as a handler. The map goes back to selection first, so the method
  // does not start in the middle of a zoom or a move, and the states are refreshed last, so that
  // they show what the method changed. The member pointer is captured by value, as the handler is
  // kept after this call returns.
  return [this, f](const TPeticionComanda&) -> TElementoGPS* {
    Cancela_Accion_Mapa();
    (this->*f)();
    Actu_Checks_Global();
    return nullptr;
  };
}

// Binds ids to handlers that capture this window, so the executor must not run them after the
// window is gone. Order matters where two installers serve the same id, as the note before the
// last call tells.
void TAForm_DorodEDE::Instala_Comandas() {
  // The viewer's dispatcher gets the active element as its target. Without a viewer the result is
  // false, and the cursor mark travels as 1 or 0.
  ejecutor_.Visor = [this](const TPeticionComanda& p) {
    return visor_ && visor_->Ejecuta_Comando_Elemento(p.Id, visor_->Activo(), p.En_Cursor ? 1 : 0, p.Texto);
  };
  ejecutor_.Refresca_Estados = [this] { Actu_Checks_Global(); };
  using P = const TPeticionComanda&;
  // Makes a handler for one map mode. The inner lambda copies the mode and the cursor, so it stays
  // valid when this local helper is gone.
  auto modo = [this](int m, int cursor) {
    return [this, m, cursor](P) -> TElementoGPS* {
      Modo_Mapa(m, cursor);
      return nullptr;
    };
  };
  ejecutor_.Pon_Manejador(104, modo(TZoomScrolls::Modo_Zoom, CURSOR_ZOOM2));
  ejecutor_.Pon_Manejador(105, modo(TZoomScrolls::Modo_Mover, CURSOR_MANO));
  ejecutor_.Pon_Manejador(142, modo(TZoomScrolls::Modo_Rotar, CURSOR_MANO));
  ejecutor_.Pon_Manejador(144, modo(TZoomScrolls::Modo_Inclinar, CURSOR_MANO));
  ejecutor_.Pon_Manejador(301, Accion_Ventana(&TAForm_DorodEDE::Abre_Mapas));
  // Not wrapped by Accion_Ventana because it needs the text of the request, which that wrapper
  // drops.
  ejecutor_.Pon_Manejador(317, [this](P p) -> TElementoGPS* {
    Une_Mapas_Visibles(p.Texto);
    return nullptr;
  });
  ejecutor_.Pon_Manejador(374, Accion_Ventana(&TAForm_DorodEDE::Guarda_Elemento));
  ejecutor_.Pon_Manejador(402, Accion_Ventana(&TAForm_DorodEDE::Abre_Waypoints));
  // One handler serves both ids: 407 passes true and so asks for a name, 406 passes false and
  // saves under the present one.
  ejecutor_.Pon_Manejador({406, 407}, [this](P p) -> TElementoGPS* {
    Cancela_Accion_Mapa();
    Guarda_Waypoints(p.Id == 407);
    Actu_Checks_Global();
    return nullptr;
  });
  ejecutor_.Pon_Manejador(503, Accion_Ventana(&TAForm_DorodEDE::Cierra_Objetos));
  ejecutor_.Pon_Manejador(506, [this](P) -> TElementoGPS* {
    close();
    return nullptr;
  });
  // Ten consecutive ids stand for the places of the recent files list, counted from 0: 513 opens
  // entry 3. The id comes from the request, not from the loop variable, so every handler is the
  // same.
  for (int id = 510; id <= 519; ++id)
    ejecutor_.Pon_Manejador(id, [this](P p) -> TElementoGPS* {
      Cancela_Accion_Mapa();
      Abre_Reciente(p.Id - 510, p.Texto);
      Actu_Checks_Global();
      return nullptr;
    });
  // A minimised window is restored before it is raised, since raising alone would leave it
  // minimised.
  ejecutor_.Pon_Manejador(552, [this](P) -> TElementoGPS* {
    if (isMinimized()) showNormal();
    raise();
    activateWindow();
    return nullptr;
  });
  ejecutor_.Pon_Manejador(601, Accion_Ventana(&TAForm_DorodEDE::Abre_Relieves));
  ejecutor_.Pon_Manejador(701, Accion_Ventana(&TAForm_DorodEDE::Abre_Tracks));
  // The installers that take the window bind their ids through its executor. This one binds 766
  // and also registers in Cierres_Frame how its docked frame is closed, so that closing it clears
  // the state kept with the frame.
  Instala_Optimizacion_Tracks(*this);
  Instala_Editor_Polar(*this);
  Instala_Enlace_Waypoint(*this);
  Instala_Importa_Texto(*this);
  Instala_Herramientas_Datos(*this);
  Instala_Comandas_GPS(*this);
  Instala_Comandas_Canales(*this);
  Instala_Comandas_Servidor_Mapas(*this);
  Instala_Noticias(*this);
  Instala_Comandas_PDA(*this);
  Instala_Comandas_Fotos(*this);
  ejecutor_.Pon_Manejador(801, Accion_Ventana(&TAForm_DorodEDE::Abre_Ruta));
  ejecutor_.Pon_Manejador(901, Accion_Ventana(&TAForm_DorodEDE::Abre_Workspace));
  ejecutor_.Pon_Manejador(902, Accion_Ventana(&TAForm_DorodEDE::Guarda_Workspace));
  ejecutor_.Pon_Manejador(129, Accion_Ventana(&TAForm_DorodEDE::Conmuta_Vision_Nocturna));
  // Identify the GPS: the transfer runs behind the wait dialog, the answer shows in a box.
  ejecutor_.Pon_Manejador(1010, [this](P) -> TElementoGPS* {
    Cancela_Accion_Mapa();
    Pregunta_Version_GPS();
    return nullptr;
  });
  // A TOP50 sheet chosen from those the side library finds.
  ejecutor_.Pon_Manejador(325, [this](P) -> TElementoGPS* {
    Cancela_Accion_Mapa();
    TForm_TOP50_Lista f(this);
    DString hoja;
    if (!f.Elige_Mapa(hoja)) return nullptr;
    Cierra_Mapas_TOP50();
    visor_->Abre_Mapa(hoja.Texto(), 2, true, nullptr);
    return nullptr;
  });
  // Goes further than the ids that only cancel the map action: it also ends the editing tool,
  // drops the interval and leaves full screen.
  ejecutor_.Pon_Manejador(1601, [this](P) -> TElementoGPS* {
    Cancela_Edicion();
    Actu_Checks_Global();
    return nullptr;
  });
  ejecutor_.Pon_Manejador({1101, 1801, 1802, 1806, 1808}, [this](P) -> TElementoGPS* {
    Cancela_Accion_Mapa();
    return nullptr;
  });
  // A switch kept in memory only, off at start.
  ejecutor_.Pon_Manejador(401, [this](P) -> TElementoGPS* {
    Cancela_Accion_Mapa();
    balizas::Pon_Ver_Todas(!balizas::Ver_Todas());
    visor_->Repinta(&Repintado_Normal);
    Actu_Checks_Global();
    return nullptr;
  });
  // The setting is flipped only when there is a configuration; the states are refreshed in both
  // cases.
  ejecutor_.Pon_Manejador(1614, [this](P) -> TElementoGPS* {
    if (config) config->Magnet_EditPoliline.Set_Valor(!config->Magnet_EditPoliline.Valor());
    Actu_Checks_Global();
    return nullptr;
  });
  // "Move and insert vertices" (sub-mode 2) on and off.
  ejecutor_.Pon_Manejador(1629, [this](P) -> TElementoGPS* {
    visor_->Submodo_Polilinea = visor_->Submodo_Polilinea == 2 ? 0 : 2;
    visor_->Repinta(nullptr);
    Actu_Checks_Global();
    return nullptr;
  });
  Instala_Comandas_Nucleo();
  Instala_Comandas_Web();
  Instala_Comandas_Tablas_Track();
  Instala_Comandas_Vistas();
  Instala_Comandas_Edicion();
  Instala_Comandas_Servicios();
  Instala_Comandas_Mapas();
  // Switches sub-mode 4 on or off. It can be turned off whatever maps are loaded, but turning it
  // on needs a first map that is not virtual; otherwise an error box shows and the sub-mode stays
  // as it was.
  ejecutor_.Pon_Manejador(1647, [this](P) -> TElementoGPS* {
    if (visor_->Submodo_Polilinea == 4) {
      visor_->Submodo_Polilinea = 0;
      // The roads offered at the line's end belong to this drawing: their window goes with it.
      visor_->Caminos.clear();
      // The alternatives object may not exist yet, so it is tested before it is emptied.
      // Muestra_Alternativas then runs with nothing left to offer.
      if (visor_->Alternativas) visor_->Alternativas->Borra_Todas();
      visor_->Muestra_Alternativas();
    } else if (!visor_->Charts.Hay_Mapas() || visor_->Charts.Primer_Mapa()->Virtual) {
      plat::Message_Box(Idioma_Mapas.Texto(199), Idioma_DorodEDE.Texto(1), plat::MB_OK | plat::MB_ICONERROR);
    } else {
      Cancela_Accion_Mapa();
      visor_->Submodo_Polilinea = 4;
    }
    visor_->Repinta(nullptr);
    Actu_Checks_Global();
    return nullptr;
  });
  // The edited line goes on along the roads to one waypoint of the active list.
  ejecutor_.Pon_Manejador(1648, [this](P) -> TElementoGPS* {
    // The choice is gathered in a local list of its own, so the active list is only the source.
    // Nothing is added unless the dialog is accepted with exactly one waypoint; two or none leave
    // the line alone.
    TBalizas& lista = visor_->Balizas_Activas();
    TBalizas elegidas(nullptr);
    if (Form_Seleccion_Baliza().Selecciona_Varias(&elegidas, &lista, false) && elegidas.Num_Balizas() == 1)
      visor_->Anyade_por_Carretera(elegidas.Baliza(elegidas.Primer_Indice()).Coord);
    Actu_Checks_Global();
    return nullptr;
  });
  Instala_Comandas_3D();
  Instala_Comandas_Capas();
  Instala_Comandas_Importar();
  Instala_Comandas_Propiedades();
  Instala_Comandas_Arbol();
  Instala_Comandas_Relieves();
  Instala_Comandas_Rutas();
  // After the edit and relief commands: 1610 and 1611 also serve zones and vector maps.
  Instala_Comandas_Polilineas();
}

// Runs the command at once and returns the element its handler gives, null for the handlers bound
// here. Envia_Comanda is the deferred way.
TElementoGPS* TAForm_DorodEDE::Ejecutar_Comanda(int id, const char* texto, bool en_cursor, TOrigenComanda origen) {
  return ejecutor_.Ejecutar(id, texto, en_cursor, origen);
}

// Queues the command and returns before it runs. The id takes the low 16 bits, the cursor mark
// starts at bit 16 and the origin at bit 32: id 301 (0x12D) without the mark, from an origin of
// value 2, gives 0x20000012D. An id above 65535 would lose its upper bits.
void TAForm_DorodEDE::Envia_Comanda(int id, const char* texto, bool en_cursor, TOrigenComanda origen) {
  // The origin rides above the cursor mark, for the command trace.
  const uint64_t w = (uint64_t(origen) << 32) | (uint64_t(en_cursor ? Marca_Comanda_Cursor : 0) << 16) |
                     (uint32_t(id) & 0xFFFF);
  // The text is copied into the payload, which is moved into the message, so the caller's pointer
  // need not last until the message is handled. Without a text the payload stays null.
  std::unique_ptr<plat::Payload> carga;
  if (texto) carga = std::make_unique<plat::Value_Payload<std::string>>(texto);
  plat::Post_Message(handle_, WM_COMANDA, w, 0, std::move(carga));
}

// The common refresh that handlers call after a change. Each part is optional, as the window may
// lack the power object, the hook, the element list or the tree. With no Permite_Suspender set,
// the inhibitor is not held.
void TAForm_DorodEDE::Actu_Checks_Global() {
  ++refrescos_estado_;
  // A suspend is refused by holding logind's inhibitor while it may not happen.
  if (energia_) energia_->Inhibe(Permite_Suspender && !Permite_Suspender());
  if (OnActuChecks) OnActuChecks();
  // The element list and the data tree follow the document.
  if (TFrame_Listas* l = Frame_Listas()) l->Refresca();
  if (TFrame_Arbol_Datos* a = Frame_Arbol()) a->Actualiza(nullptr);
}

void TAForm_DorodEDE::Cancela_Accion_Mapa() {
  if (frame_2d_) frame_2d_->Modo_Seleccion();
}

// The map mode is left first, then the tool is ended, but only if a set is being edited or an edit
// mode is on.
void TAForm_DorodEDE::Cancela_Edicion() {
  Cancela_Accion_Mapa();
  if (visor_->Cjto_Editado || visor_->Modo_Edicion != 0) visor_->Fin_Herramienta();
  visor_->Borra_Intervalo();
  if (isFullScreen()) showNormal();
}

// ---------------------------------------------------------------------------------------
// Opening

void TAForm_DorodEDE::Abre_Varios_O_Uno(const std::vector<std::string>& ficheros,
                                         const std::function<void(const char*)>& uno) {
  // No files, as after a cancelled dialog, does nothing. With two or more, the callback is not
  // used and Abre_Ficheros takes them all, so any special handling in the callback holds for a
  // single file only.
  if (ficheros.size() == 1)
    uno(ficheros[0].c_str());
  else if (ficheros.size() > 1)
    Abre_Ficheros(ficheros, nullptr, true);
}

namespace {

// The chosen files of a several-files dialog; empty when cancelled.
std::vector<std::string> Pide_Ficheros(int tipo, const std::string& titulo, bool* zoom = nullptr,
                                       TFileThumbPaint* pintor = nullptr) {
  TStringNomFitx nombre;
  Vector<TStringNomFitx> nombres(5, 5);
  std::vector<std::string> r;
  if (!Dialogo_Fichero(tipo, nombre, DIALOGO_ABRIR_VARIOS, titulo.c_str(), &nombres, nullptr, nullptr, zoom, pintor))
    return r;
  // Empty slots and empty names are skipped. If the list brings nothing, the single name is used,
  // so an accepted dialog that filled only that one still yields a file.
  for (int i = 0; i < nombres.Num_Elems(); ++i)
    if (nombres.Existe(i) && !nombres.Elem(i).Es_Vacio()) r.emplace_back(nombres.Elem(i).Texto());
  if (r.empty() && !nombre.Es_Vacio()) r.emplace_back(nombre.Texto());
  return r;
}

// The open dialogs' "fit the view" box: ticked at first, so that a file
// opened into a view that already shows others is brought into sight as the
// first one was; the user's last choice holds for the next open.
bool Ajusta_Al_Abrir = true;

std::string Pide_Fichero(int tipo, const std::string& titulo, int modo = DIALOGO_ABRIR, bool* zoom = nullptr,
                         TFileThumbPaint* pintor = nullptr) {
  TStringNomFitx nombre;
  // Cancelling gives an empty string, which callers must test before using the name.
  if (!Dialogo_Fichero(tipo, nombre, modo, titulo.c_str(), nullptr, nullptr, nullptr, zoom, pintor)) return std::string();
  return nombre.Texto();
}

}  // namespace

void TAForm_DorodEDE::Abre_Tracks() {
  // A reference, not a copy: the dialog writes the box through it, so the choice is kept for the
  // next open and is already up to date when tested below.
  bool& zoom = Ajusta_Al_Abrir;
  std::vector<std::string> f;
  {
    // The preview painter lives only inside this block, so it is destroyed before the viewer
    // starts to load the chosen files.
    TFileThumbPaintVetra pintor(visor_.get());
    f = Pide_Ficheros(0, Sin_Ampersand(Idioma_Menu.Texto(6)), &zoom, &pintor);
  }
  // A GPX, KML or KMZ file may hold several tracks: it opens as a document,
  // as it does named on the command line or chosen with another file, so
  // that no track of it is left out.
  Abre_Varios_O_Uno(f, [this](const char* f) {
    const TStringNomFitx n(f);
    if (n.Es_Extension("gpx") || n.Es_Extension("kml") || n.Es_Extension("kmz"))
      Abre_Fichero(f, true);
    else
      visor_->Anyadir_Vuelo_GPS(f, nullptr);
  });
  // The test for files keeps a cancelled dialog from moving the view, even with the box ticked.
  if (zoom && !f.empty()) visor_->Zoom_Todo(true, nullptr);
}

void TAForm_DorodEDE::Abre_Mapas() {
  bool& zoom = Ajusta_Al_Abrir;
  std::vector<std::string> f;
  {
    TFileThumbPaintVetra pintor(visor_.get());
    f = Pide_Ficheros(2, Sin_Ampersand(Idioma_Menu.Texto(3)), &zoom, &pintor);
  }
  Abre_Varios_O_Uno(f, [this](const char* f) { visor_->Abre_Mapa(f, 2, true, nullptr); });
  if (zoom && !f.empty()) visor_->Zoom_Todo(true, nullptr);
}

void TAForm_DorodEDE::Abre_Waypoints() {
  TElementoIO& io = TElementoIO::Global();
  bool& zoom = Ajusta_Al_Abrir;
  TFileThumbPaintVetra pintor(visor_.get());
  if (config && config->Multiples_WaypointFiles.Valor()) {
    // With several lists allowed, the file is read into a new one. It is deleted here if the
    // dialog or the adding fails; after a successful adding it belongs to the viewer's set and
    // must not be deleted.
    auto* lista = new TBalizas(&visor_->Balizas);
    if (!io.Abre_Con_Dialogo(*lista, &zoom, &pintor) || !visor_->Anyade_Balizas(lista)) {
      delete lista;
      return;
    }
    visor_->Zoom_Todo(zoom, lista);
  } else {
    TBalizas& activa = visor_->Balizas_Activas();
    // The file is read into the active list itself, so unsaved changes are asked about first, and
    // a refusal leaves the list untouched.
    if (!io.Pregunta_Guardar_Si_Modificado(activa, true)) return;
    if (!io.Abre_Con_Dialogo(activa, &zoom, &pintor) && activa.Num_Balizas() == 0) return;
    visor_->Zoom_Todo(zoom, &activa);
  }
  visor_->Repinta(&Repintado_Normal);
}

void TAForm_DorodEDE::Abre_Ruta() {
  bool& zoom = Ajusta_Al_Abrir;
  std::string f;
  {
    TFileThumbPaintVetra pintor(visor_.get());
    f = Pide_Fichero(5, Sin_Ampersand(Idioma_Menu.Texto(18)), DIALOGO_ABRIR, &zoom, &pintor);
  }
  if (f.empty()) return;
  visor_->Abre_Ruta(f.c_str());
  if (zoom) visor_->Zoom_Todo(true, nullptr);
}

void TAForm_DorodEDE::Abre_Relieves() {
  bool& zoom = Ajusta_Al_Abrir;
  std::vector<std::string> ficheros;
  {
    TFileThumbPaintVetra pintor(visor_.get());
    ficheros = Pide_Ficheros(16, Titulo_Abrir(6).Texto(), &zoom, &pintor);
  }
  // Relief files are loaded one by one here, whatever their number, without passing through
  // Abre_Varios_O_Uno.
  for (const std::string& f : ficheros) visor_->Carga_Relieve(f.c_str(), true);
  if (zoom && !ficheros.empty()) visor_->Zoom_Todo(true, nullptr);
}

void TAForm_DorodEDE::Abre_Workspace() {
  const std::string f = Pide_Fichero(13, Sin_Ampersand(Idioma_Menu.Texto(25)));
  if (!f.empty()) visor_->Abre_Documento(f.c_str(), true);
}

// ---------------------------------------------------------------------------------------
// Saving and closing

void TAForm_DorodEDE::Guarda_Workspace() {
  const std::string f = Pide_Fichero(13, Sin_Ampersand(Idioma_Menu.Texto(25)), DIALOGO_GUARDAR);
  if (f.empty()) return;
  DString error;
  // The box needs both a failed save and a text that explains it.
  if (!visor_->Guarda_Documento(f.c_str(), error) && !error.Es_Vacia())
    plat::Message_Box(error.Texto(), Idioma_DorodEDE.Texto(1), plat::MB_OK | plat::MB_ICONERROR);
}

void TAForm_DorodEDE::Guarda_Elemento() {
  TElementoGPS* e = visor_->Activo();
  if (e && TElementoIO::Global().Guarda(*e)) {
    // An element that is not drawn has no extent to fit.
    TRectCoord r;
    if (e->Anyade_Limites(r) && r.Valido) visor_->Zoom_Todo(false, e);
  }
  visor_->Repinta(&Repintado_Normal);
}

bool TAForm_DorodEDE::Cierra_Mapas_TOP50() {
  TCjtoCharts& charts = visor_->Charts;
  TElementoIO& io = TElementoIO::Global();
  // Every loaded map must agree first: a refusal keeps them all.
  for (int i = 0; i < charts.Num_Mapas(); ++i)
    if (charts.Mapas.Existe(i) && !io.Pregunta_Guardar_Si_Modificado(charts.Mapa(i), false)) return false;
  // Walks downwards, so that taking out a map cannot shift one not yet visited. A map counts as
  // TOP50 if either its own file or its image file has that extension. The last map left is not
  // removed but goes through Deja_Mapa_Vacio.
  for (int i = charts.Num_Mapas() - 1; i >= 0; --i) {
    if (!charts.Mapas.Existe(i)) continue;
    TMapa& m = charts.Mapa(i);
    if (!m.Fichero.Es_Extension("top50") && !m.Fichero_Imagen.Es_Extension("top50")) continue;
    if (charts.Num_Mapas() == 1)
      charts.Deja_Mapa_Vacio();
    else
      charts.Quita_Mapa(&m);
  }
  visor_->Zoom_Todo(false, nullptr);
  return true;
}

void TAForm_DorodEDE::Guarda_Waypoints(bool como) {
  TElementoIO& io = TElementoIO::Global();
  // The list that goes with the active element comes first; if there is none, the active list is
  // saved.
  TBalizas* lista = visor_->Busca_Balizas(visor_->Activo());
  if (!lista) {
    // Without lists there is nothing to save (the active list would be a new empty one).
    if (visor_->Balizas.Listas.Num_Elems() == 0) return;
    lista = &visor_->Balizas_Activas();
  }
  if (como)
    io.Guarda_Como(*lista);
  else
    io.Guarda(*lista);
}

void TAForm_DorodEDE::Guarda_Track() {
  // Does nothing when the active element does not lead to a track.
  if (TVolGPS* t = visor_->Busca_Track(visor_->Activo())) TElementoIO::Global().Guarda(*t);
}

void TAForm_DorodEDE::Cierra_Objetos() {
  plat::Busy_Cursor_Guard reloj;
  // When closing is refused the function stops here, with no full redraw. The busy cursor is given
  // back on either way out by its guard.
  if (!visor_->Cierra_Todo(false)) return;
  visor_->Contexto.Redibujado_Total = true;
  visor_->Repinta(&Repintado_Normal);
}

void TAForm_DorodEDE::Conmuta_Vision_Nocturna() {
  if (config) Pon_Vision_Nocturna(!config->Vision_Nocturna.Valor());
}

// The setting is stored before the repaint, the bars and the colours, since they run after it and
// the last step reads it back. Without a configuration nothing changes.
void TAForm_DorodEDE::Pon_Vision_Nocturna(bool noche) {
  if (!config) return;
  config->Vision_Nocturna.Set_Valor(noche);
  visor_->Repinta(&Repintado_Normal);
  if (OnCreaBarras) OnCreaBarras();
  Actu_Checks_Global();
  Aplica_Colores();
  if (TFrame_Propiedades* g = Frame_Propiedades()) g->Aplica_Colores(config->Vision_Nocturna.Valor());
}
