// The main window's view, map-index, download and small commands: the
// view-all drop-down, the overview and magnifier switches, the map index
// map, map and elevation downloads, a new vector map, the receiver's almanac
// and date, the device link settings, the web help indexes, and the key pre-filter that leaves keys to
// the docked frames.
#include <QApplication>
#include <QMenu>

#include <string>

#include "Almanac.h"
#include "Config_gps.h"
#include "Dialogo_fichero.h"
#include "Elemento_io.h"
#include "Fichero_idioma.h"
#include "Idioma_gps.h"
#include "Plat_dialogs.h"
#include "Protocolos.h"
#include "Teclas.h"
#include "Temps.h"
#include "Unit_form_opciones.h"
#include "Unit_form_principal.h"
#include "Unit_frame_2d.h"
#include "Unit_frame_cjto_frames.h"

#ifndef SENDERIX_WEB_AYUDA
// Applies only when the build has not defined its own root.
#define SENDERIX_WEB_AYUDA ""
#endif

// Creates the drop-down menus and registers the command handlers. The menus have the window as Qt
// parent and are deleted with it. This has to run before Actualiza_Checks_Centrar or
// Actualiza_Menu_Recientes, which use the actions and the menu made here without testing them.
void TAForm_DorodEDE::Instala_Comandas_Vistas() {
  using P = const TPeticionComanda&;
  MenuVerTodo = new QMenu(this);
  MenuVerTodo->setObjectName("MenuVerTodo");
  // Both arrays and the index passed to Conmuta_Centrar share one order: 0 tracks, 1 waypoints, 2
  // maps. Reorder them together, or an entry will switch the wrong setting.
  const char* nombres[] = {"MenuVerTracks", "MenuVerWaypoints", "MenuVerMapas"};
  QAction** entradas[] = {&MenuVerTracks, &MenuVerWaypoints, &MenuVerMapas};
  for (int i = 0; i < 3; ++i) {
    QAction* a = MenuVerTodo->addAction(nombres[i]);
    a->setObjectName(nombres[i]);
    a->setCheckable(true);
    // Qt emits triggered when the user picks the entry but not on setChecked, so
    // Actualiza_Checks_Centrar can set the marks without toggling the settings again.
    connect(a, &QAction::triggered, this, [this, i] { Conmuta_Centrar(i); });
    *entradas[i] = a;
  }
  PopupMenuMapaIndice = new QMenu(this);
  PopupMenuMapaIndice->setObjectName("PopupMenuMapaIndice");
  PopupMapaIndiceAbrir = PopupMenuMapaIndice->addAction("PopupMapaIndiceAbrir");
  PopupMapaIndiceAbrir->setObjectName("PopupMapaIndiceAbrir");
  connect(PopupMapaIndiceAbrir, &QAction::triggered, this, [this] {
    Cancela_Accion_Mapa();
    Click_Command_Mapas_Abrir_Index();
  });
  PopupMapaIndiceDefinir = PopupMenuMapaIndice->addAction("PopupMapaIndiceDefinir");
  PopupMapaIndiceDefinir->setObjectName("PopupMapaIndiceDefinir");
  connect(PopupMapaIndiceDefinir, &QAction::triggered, this, [this] { PopupMapaIndiceDefinirClick(); });
  PopupMenuRecent = new QMenu(this);
  PopupMenuRecent->setObjectName("PopupMenuRecent");
  // Entry and command number go together: n = 0 is Rec1 and runs command 510, n = 9 is Rec10 and
  // runs 519.
  for (int n = 0; n < 10; ++n) {
    QAction* a = PopupMenuRecent->addAction(QString("Rec%1").arg(n + 1));
    a->setObjectName(QString("Rec%1").arg(n + 1));
    connect(a, &QAction::triggered, this, [this, n] { Ejecutar_Comanda(510 + n, nullptr, false, TOrigenComanda::Menu); });
  }
  // Named from the list each time it opens: the list changes behind it.
  connect(PopupMenuRecent, &QMenu::aboutToShow, this, [this] { Actualiza_Menu_Recientes(); });
  ejecutor_.Pon_Manejador(108, [this](P) -> TElementoGPS* {
    Click_Command_Vistas_Ver_Lupa();
    return nullptr;
  });
  ejecutor_.Pon_Manejador(109, [this](P) -> TElementoGPS* {
    Click_Command_Vistas_Ver_MapaTotal();
    return nullptr;
  });
  ejecutor_.Pon_Manejador(305, [this](P) -> TElementoGPS* {
    Click_Command_Mapas_Abrir_Index();
    return nullptr;
  });
  ejecutor_.Pon_Manejador({310, 311, 332}, [this](P p) -> TElementoGPS* {
    Cancela_Accion_Mapa();
    // Maps the command to the download type: 310 gives 1, 311 gives 2 and 332 gives 3. The false
    // asks for the non-synchronous form, so no file is opened from here afterwards.
    Descarga_Mapas_Internet(p.Id == 310 ? 1 : p.Id == 311 ? 2 : 3, false);
    return nullptr;
  });
  ejecutor_.Pon_Manejador(314, [this](P p) -> TElementoGPS* {
    Crea_Mapa_Vectorial(p.Texto);
    return nullptr;
  });
  ejecutor_.Pon_Manejador(507, [this](P) -> TElementoGPS* {
    Cancela_Accion_Mapa();
    // Set before close(), so that code running during the close already sees it.
    Apagar = true;
    close();
    return nullptr;
  });
  ejecutor_.Pon_Manejador(862, [this](P) -> TElementoGPS* {
    if (visor_->Activo_Es_Ruta() && OnCierraEditorRutas) OnCierraEditorRutas();
    return nullptr;
  });
  ejecutor_.Pon_Manejador({1007, 1008, 1009}, [this](P p) -> TElementoGPS* {
    Cancela_Accion_Mapa();
    Transferencia_Receptor(p.Id);
    return nullptr;
  });
  // The communications page of the options dialog on its own; the links
  // chosen there may change what the toolbars offer.
  ejecutor_.Pon_Manejador(1013, [this](P) -> TElementoGPS* {
    TForm_Opciones dialogo(this);
    dialogo.Ejecuta();
    if (OnCreaBarras) OnCreaBarras();
    return nullptr;
  });
  ejecutor_.Pon_Manejador({1501, 1502}, [this](P p) -> TElementoGPS* {
    Ayuda_Web(p.Id == 1502);
    return nullptr;
  });
  ejecutor_.Pon_Manejador(115, [this](P) -> TElementoGPS* {
    if (OnOrientacionCampos) OnOrientacionCampos();
    return nullptr;
  });
}

// ---------------------------------------------------------------------------------------
// View all, overview and magnifier

void TAForm_DorodEDE::Actualiza_Checks_Centrar() {
  // The marks are only copied from the configuration, which holds the real state; without one they
  // stay as they are.
  if (!config) return;
  MenuVerTracks->setChecked(config->Centrar_Tracks.Valor());
  MenuVerWaypoints->setChecked(config->Centrar_Waypoints.Valor());
  MenuVerMapas->setChecked(config->Centrar_Mapas.Valor());
}

void TAForm_DorodEDE::Conmuta_Centrar(int cual) {
  if (!config) return;
  TboolConfig* v[] = {&config->Centrar_Tracks, &config->Centrar_Waypoints, &config->Centrar_Mapas};
  if (cual < 0 || cual > 2) return;
  // The new value comes from the setting, not from the mark Qt has just flipped;
  // Actualiza_Checks_Centrar then brings the mark into line with it.
  v[cual]->Set_Valor(!v[cual]->Valor());
  // What the view-all command fits changed: fit again.
  visor_->Vista_Ajustada = 0;
  Actualiza_Checks_Centrar();
  visor_->Zoom_Todo(true, nullptr);
  visor_->Repinta(nullptr);
}

// Stores the new state before calling the hook, so the hook and the later check update agree on
// it. Only switching on drops the fitted view and repaints.
void TAForm_DorodEDE::Click_Command_Vistas_Ver_MapaTotal() {
  if (!config) return;
  const bool on = !config->Ver_Mapa_Miniatura.Valor();
  config->Ver_Mapa_Miniatura.Set_Valor(on);
  if (OnVistaTotal) OnVistaTotal(on);
  if (on) {
    visor_->Vista_Ajustada = 0;
    visor_->Repinta(nullptr);
  }
  Actu_Checks_Global();
}

void TAForm_DorodEDE::Click_Command_Vistas_Ver_Lupa() {
  if (!config) return;
  const bool on = !config->Ver_Vista_Lupa.Valor();
  config->Ver_Vista_Lupa.Set_Valor(on);
  // Here the repaint comes before the hook, and the fitted view is kept, unlike in the overview
  // switch.
  if (on) visor_->Repinta(nullptr);
  if (OnLupa) OnLupa(on);
  Actu_Checks_Global();
}

// ---------------------------------------------------------------------------------------
// Map index

bool TAForm_DorodEDE::Abre_Mapa_Indice_Configurado() {
  // A null and an empty path both mean that no index map is configured. True tells the caller that
  // a path was set, not that the map opened.
  if (!config || !config->Index_Map.Valor() || !*config->Index_Map.Valor()) return false;
  // The copy keeps the path valid even if the setting changes while the map is being opened.
  const std::string fichero = config->Index_Map.Valor();
  visor_->Abre_Mapa(fichero.c_str(), 5, true, nullptr);
  Actu_Checks_Global();
  return true;
}

void TAForm_DorodEDE::Click_Command_Mapas_Abrir_Index() {
  // The question is reached only when no path is configured; answering yes leads to the file
  // choice, which opens the map itself.
  if (Abre_Mapa_Indice_Configurado()) return;
  if (plat::Message_Box(Idioma_Mapas.Texto(109), Idioma_DorodEDE.Texto(1), plat::MB_YESNO | plat::MB_ICONQUESTION) ==
      plat::IDYES)
    PopupMapaIndiceDefinirClick();
}

void TAForm_DorodEDE::Actualiza_Menu_Recientes() {
  const QList<QAction*> items = PopupMenuRecent->actions();
  for (int n = 0; n < int(items.size()); ++n) {
    // Entry n of the menu always shows entry n of the list. Unused entries are hidden, not
    // removed, so each action keeps its command number.
    const bool hay = config && config->Recent_Files.Recent.Tiene_Entrada(n);
    items[n]->setVisible(hay);
    if (hay)
      items[n]->setText(QString("&%1 %2").arg(n + 1).arg(QString::fromUtf8(config->Recent_Files.Recent.Elem(n).Texto())));
  }
}

// Takes the number of the command that owns the drop-down; nullptr means that the command has
// none.
QMenu* TAForm_DorodEDE::Menu_Desplegable(int id) const {
  switch (id) {
    case 106: return MenuVerTodo;
    case 305: return PopupMenuMapaIndice;
    case 509: return PopupMenuRecent;
    case 704: return PopupMenuLibro;
    case 711: return PopupMenuColorVariable;
    default: return nullptr;
  }
}

void TAForm_DorodEDE::PopupMapaIndiceDefinirClick() {
  Cancela_Accion_Mapa();
  TStringNomFitx nombre;
  // A cancelled dialog or an empty name leaves the configured path unchanged.
  if (!Dialogo_Fichero(2, nombre, DIALOGO_ABRIR, Idioma_Mapas.Texto(52)) || nombre.Es_Vacio() || !config) return;
  config->Index_Map.Set_Valor(nombre.Texto());
  Abre_Mapa_Indice_Configurado();
}

// ---------------------------------------------------------------------------------------
// Downloads and vector maps

bool TAForm_DorodEDE::Comprueba_Limites_Vista(TRectCoord& r) {
  // The rectangle is meaningful only on true. The error message is shown here, so callers just
  // give up on false.
  if (!visor_->Sin_Referencia() && visor_->Get_Zona_Visible(r)) return true;
  plat::Message_Box(Idioma_DorodEDE.Texto(68), Idioma_DorodEDE.Texto(1), plat::MB_OK | plat::MB_ICONERROR);
  return false;
}

// Types 2 to 4 first offer to save the document, and a refusal stops the download. Every type
// except 1 needs the visible area; type 1 passes the form an all-zero rectangle.
bool TAForm_DorodEDE::Descarga_Mapas_Internet(int tipo, bool sincrono) {
  if (tipo >= 2 && tipo <= 4 && !visor_->Pregunta_Guardar_Todo(false)) return false;
  TRectCoord r{};
  if (tipo != 1 && !Comprueba_Limites_Vista(r)) return false;
  double escala = visor_->Contexto.Escala();
  // The form gets the inverse of the view's scale: 0.5 becomes 2. Values of 0.00001 or less are
  // passed on as they are, which avoids dividing by zero.
  if (escala > 0.00001) escala = 1.0 / escala;
  if (!Formulario_Descarga) return false;
  std::string fichero;
  if (!Formulario_Descarga(tipo, r, escala, sincrono, fichero)) return false;
  // Only a synchronous download that returned a file name is added to the map index and opened.
  // Otherwise true just means that the form reported success.
  if (sincrono && !fichero.empty()) {
    visor_->Anyade_a_Indice_Mapas(fichero.c_str());
    Abre_Fichero(fichero.c_str(), true);
  }
  return true;
}

bool TAForm_DorodEDE::Crea_Mapa_Vectorial(const char* parametro) {
  Cancela_Accion_Mapa();
  std::string fichero = parametro ? parametro : "";
  // Remembered before the name is filled in, because the creation hook is told whether the user
  // chose the file in the dialog on a georeferenced view.
  const bool de_dialogo = fichero.empty();
  if (de_dialogo) {
    TStringNomFitx nombre;
    if (!Dialogo_Fichero(25, nombre, 3, Idioma_Mapas.Texto(78)) || nombre.Es_Vacio()) return false;
    fichero = nombre.Texto();
  }
  const bool referencia = !visor_->Sin_Referencia();
  TPuntoCoord centro;
  double escala = 0;
  // Centre and scale are saved before the map is created and restored after it, so the new map
  // does not move the user's view. Without a georeference there is nothing to restore, and centro
  // and escala stay unused.
  if (referencia) visor_->Contexto.Centro_y_Escala(centro, escala);
  if (!Nuevo_Mapa_Vectorial || !Nuevo_Mapa_Vectorial(fichero, de_dialogo && referencia)) return false;
  if (referencia) visor_->Contexto.Zoom_Escala_Centro(centro, escala);
  if (frame_2d_) frame_2d_->Actualiza_Cursor(false);
  Actu_Checks_Global();
  return true;
}

// ---------------------------------------------------------------------------------------
// Receiver, help, keys

void TAForm_DorodEDE::Transferencia_Receptor(int id) {
  switch (id) {
    case 1007: {
      TAlmanac almanaque;
      Protocolos().Recibe_Almanak(almanaque);
      break;
    }
    case 1008: {
      TAlmanac almanaque;
      // Nothing is sent unless the file was chosen and read.
      if (TElementoIO::Global().Abre_Con_Dialogo(almanaque)) Protocolos().Envia_Almanak(almanaque);
      break;
    }
    case 1009: {
      TTempsUTC ahora;
      // Taken right before sending, so that the time sent is as fresh as possible.
      ahora.Pon_Ahora();
      Protocolos().Envia_Fecha(ahora);
      break;
    }
    default: break;
  }
}

std::string TAForm_DorodEDE::Direccion_Ayuda_Web(bool competicion) {
  std::string raiz = SENDERIX_WEB_AYUDA;
  // An empty root yields an empty address, which Ayuda_Web takes as nothing to open. The test must
  // also precede back(), which is undefined on an empty string.
  if (raiz.empty()) return raiz;
  if (raiz.back() != '/') raiz += '/';
  if (competicion) return raiz + "tutorialcompetition/indexcompetition.htm";
  // Language 1 gets the page ending in _es; any other language, or no configuration, gets the
  // general one. A root of "R" gives "R/tutorials/indextutorial.htm".
  return raiz + (config && config->num_idioma.Valor() == 1 ? "tutorials/indextutorial_es.htm" : "tutorials/indextutorial.htm");
}

void TAForm_DorodEDE::Ayuda_Web(bool competicion) {
  const std::string d = Direccion_Ayuda_Web(competicion);
  if (!d.empty()) Abre_Con_Shell(d);
}

// True leaves the key to the docked frames. The order of the tests sets the priority: Escape stays
// with the window, then an open calibration frame keeps every key from the frames, then a focused
// docked frame gets them all. With the focus elsewhere, only Page Up and Page Down are passed on,
// and only while a frame with pages shows.
bool TAForm_DorodEDE::Tecla_Para_Frames(int codigo) {
  // The mask drops the flag bits above the key code, so Escape is recognised with them too: 0x401B
  // becomes 0x1B.
  if ((codigo & 0x1FFF) == VK_ESCAPE) return false;
  if (Frame_Calibracion_Abierto && Frame_Calibracion_Abierto()) return false;
  if (gestor_ && gestor_->Frame_Acoplado(QApplication::focusWidget())) return true;
  const int tecla = codigo & 0x1FFF;
  return (tecla == VK_PRIOR || tecla == VK_NEXT) && Frames_Paginas_Abiertos && Frames_Paginas_Abiertos();
}
