// The 3D frame's commands as the window shows them: the toolbar and the side
// panel built from the 3D view's button set, their states, the held buttons,
// the keys, the pilot menu, play-here, and the animation loop run as a chain
// of steps from the event loop.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QIcon>
#include <QKeyEvent>
#include <QMenu>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <unistd.h>

#include <cmath>
#include <string>
#include <utility>

#include "Avisos.h"
#include "Config_gps.h"
#include "Idioma_gps.h"
#include "Modelo_visor_3d.h"
#include "Capas_3d.h"
#include "Dib_formato.h"
#include "Plat_folders.h"
#include "Texturas_frame_3d.h"
#include "Unit_frame_3d.h"
#include "Unit_frame_barra_3d.h"
#include "Unit_frame_gl.h"
#include "Vector_comandas.h"
#include "Visor_senderix.h"
#include "Vol_gps.h"

// Optional hooks: without Icono_Comanda the buttons show their text, and without Codigo_Tecla_Qt
// the frame handles no command keys.
std::function<QIcon(int, bool)> TFrame_3D::Icono_Comanda;
std::function<QKeySequence(int)> TFrame_3D::Atajo_Comanda;
// Carga_Texturas makes it true for a configured logo and for the fallback picture, false when
// sponsor.png is used.
bool TFrame_3D::Logo_Propio = false;
std::function<int(QKeyEvent*)> TFrame_3D::Codigo_Tecla_Qt;

namespace {

QMenu* Menu_Estado(TFrame_3D& f, int menu) {
  if (menu == Menu_3D_Punto_Vista) return f.PopupMenuPuntoVista;
  if (menu == Menu_3D_Vols) return f.PopupMenuVols;
  return nullptr;
}

// Commands shown as a bar with a value instead of a button. 1316 and 1333 lie in the toolbar, the
// others are stacked in the side panel.
bool Es_Barra(int id) { return id == 1315 || id == 1316 || id == 1317 || id == 1318 || id == 1333; }

}  // namespace

// Gives the core its way back into the window. The lambdas hold this, so the core must not call
// them after the frame is gone. Host callbacks are tested at each call, so they may be installed
// later or not at all.
void TFrame_3D::Enlaza_Nucleo() {
  nucleo_.Repinta = [this](bool recolorea) { Repintate(recolorea); };
  nucleo_.Actualiza_Botones = [this] { Actualiza_Botones(); };
  // Posted rather than called, so the loop starts from the message queue after the core's own call
  // has returned.
  nucleo_.Pide_Bucle = [this] { plat::Post_Message(handle_, WM_BUCLE_3D, 0, 0); };
  nucleo_.Operacion_Ventana = [this](int id, bool fino) { return Operacion_Ventana(id, fino); };
  nucleo_.Comanda_Host = [this](int id, bool fino) {
    if (OnComanda) OnComanda(this, id, 0, fino);
  };
  nucleo_.Paso_Play = [this](int ms) {
    if (OnPasoPlay) OnPasoPlay(ms);
  };
  nucleo_.Captura_Actual = [this]() -> uintptr_t {
    // Non-zero only while the remembered button is still held down, and then the same pointer
    // value that Boton_Pulsado handed to the core, so the two can be compared.
    return boton_pulsado_ && boton_pulsado_->isDown() ? reinterpret_cast<uintptr_t>(boton_pulsado_.data()) : 0;
  };
  nucleo_.Aplica_Luces = [this] { Aplica_Luces(); };
  nucleo_.Regenera_Modelo = [this] { Regenera_Modelo(); };
  nucleo_.Comprueba_Regeneracion = [this] { Comprueba_Regeneracion(); };
  nucleo_.Acaba_Grabacion = [this] { Acaba_Grabacion(); };
}

// The commands of the frame's window; the ones of parts the program does not
// have yet (the simulator, the steering wheel, pictures and video, full
// screen, the element dialogs) do nothing here rather than reach the host.
bool TFrame_3D::Operacion_Ventana(int id, bool) {
  if (Operacion_Edicion(id)) return true;
  switch (id) {
    case 1303:
      Vista_Modelo();
      return true;
    case 1308:
      Opciones_3D();
      return true;
    case 761:
      PopupPlayAqui3DClick();
      return true;
    case 1322:
      Graba_Imagen();
      return true;
    case 1323:
      Graba_AVI();
      Actualiza_Botones();
      return true;
    case 1338:
      Pantalla_Completa();
      return true;
    case 1307:
      Activa_Simulador();
      return true;
    case 1349:
      Activa_Volante();
      return true;
    default:
      return false;
  }
}

void TFrame_3D::Regenera_Modelo() {
  if (!modelo_ || !modelo_->capas || !visor_ || construyendo_) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  modelo_->capas->Comprueba_Regeneracion(*visor_, dc_, false, nullptr, false);
  QApplication::restoreOverrideCursor();
}

// ---------------------------------------------------------------------------
void TFrame_3D::Crea_Botones() {
  // Without a button service the set is null and n is 0, so the bars end up empty and hidden.
  TVectorComandas* set = Servicios_Comandas_3D().Botones ? Servicios_Comandas_3D().Botones() : nullptr;
  ToolBarConfig->hide();
  ToolBarConfig->clear();
  for (QObject* o : PanelTracksBarsVerticales->children())
    if (o->isWidgetType()) delete o;
  // Both start at 1, so a value above 1 at the end means that something was added and the panel
  // deserves to be shown.
  int ancho = 1, arriba = 1;
  const int n = set ? set->Items.Num_Elems() : 0;
  for (int i = 0; i < n; ++i) {
    if (!set->Existe(i)) continue;
    const int c = set->Elem(i).Id;
    // The object name carries the command: id 1322 at position 4 gives BotConf1322_4, from which
    // Comanda_De_Nombre recovers the id on a click. The position keeps names distinct if a command
    // appears twice.
    const QString sufijo = QString("%1_%2").arg(c).arg(i);
    if (c == 10) {
      ToolBarConfig->addSeparator();
      ancho += 8;
    } else if (c == 1310) {
      auto* combo = new QComboBox(ToolBarConfig);
      combo->setObjectName("ComboTextura3D" + sufijo);
      combo->setFixedWidth(125);
      combo->setFocusPolicy(Qt::NoFocus);
      for (const char* t : {Idioma_Relieves.Texto(76), Idioma_Relieves.Texto(77), Idioma_Relieves.Texto(78),
                            Idioma_Relieves.Texto(79), Idioma_Relieves.Texto(103), Idioma_Relieves.Texto(104)})
        combo->addItem(QString::fromUtf8(t));
      // Chosen before the signal is connected, so filling the combo does not store a mode or
      // repaint.
      combo->setCurrentIndex(config ? config->Modo_Render_3D.Valor() : 0);
      connect(combo, &QComboBox::currentIndexChanged, this, [this](int k) { ComboTextura3DChange(k); });
      ToolBarConfig->addWidget(combo);
      ancho += 125;
    } else if (Es_Barra(c)) {
      const bool horizontal = c == 1316 || c == 1333;
      auto* barra = new TFrame_Barra_3D(horizontal ? static_cast<QWidget*>(ToolBarConfig) : PanelTracksBarsVerticales);
      barra->setObjectName("FrameBar3D" + sufijo);
      barra->Inicializa(c, Valor_Parametro(c), !horizontal);
      barra->Al_Cambiar = [this](TFrame_Barra_3D* b) { FrameBar3DChange(b); };
      if (horizontal) {
        ToolBarConfig->addWidget(barra);
        ancho += barra->width();
      } else {
        barra->move(0, arriba);
        barra->show();
        arriba += barra->height();
      }
    } else if (c > 0) {
      auto* b = new QToolButton(ToolBarConfig);
      b->setObjectName("BotConf" + sufijo);
      b->setAutoRaise(true);
      DString texto;
      Texto_Comanda_3D(c, texto);
      b->setToolTip(QString::fromUtf8(texto.Texto()));
      TEstadoComanda3D e;
      Estado_Comanda(c, e);
      if (Icono_Comanda) b->setIcon(Icono_Comanda(c, e.Marcado));
      if (b->icon().isNull()) b->setText(QString::fromUtf8(texto.Texto()));
      // Types 1 and 2 show a checked state, and type 2 also opens a menu from its arrow.
      if (e.Tipo == 1 || e.Tipo == 2) b->setCheckable(true);
      if (e.Tipo == 2) {
        b->setMenu(Menu_Estado(*this, e.Menu));
        b->setPopupMode(QToolButton::MenuButtonPopup);
      }
      b->setChecked(e.Marcado);
      b->setFocusPolicy(Qt::NoFocus);
      connect(b, &QToolButton::clicked, this, [this, b] { BotConfClick(b); });
      // Pressed and released serve the commands that repeat while held; clicked serves the others,
      // and BotConfClick filters out the first kind.
      connect(b, &QToolButton::pressed, this, [this, b] { Boton_Pulsado(b); });
      connect(b, &QToolButton::released, this, [this] { Boton_Soltado(); });
      QAction* a = ToolBarConfig->addWidget(b);
      // A widget in a QToolBar is shown or hidden through its action; setVisible on the button
      // itself would not hold.
      a->setVisible(e.Visible);
      b->setEnabled(e.Activo);
      ancho += 23;
    }
  }
  ToolBarConfig->setVisible(ancho > 1);
  PanelTracksBarsVerticales->setFixedHeight(std::max(arriba, 1));
  PanelTracksBarsVerticales->setVisible(arriba > 1);
  Actualiza_Barras();
}

// Refreshes the existing buttons from Estado_Comanda without rebuilding them. Combos, bars and
// separators fail the cast and are passed over.
void TFrame_3D::Actualiza_Botones() {
  const QList<QAction*> acciones = ToolBarConfig->actions();
  for (int k = int(acciones.size()) - 1; k >= 0; --k) {
    auto* b = qobject_cast<QToolButton*>(ToolBarConfig->widgetForAction(acciones[k]));
    if (!b) continue;
    const QByteArray nombre = b->objectName().toUtf8();
    const int id = TNucleo_Frame_3D::Comanda_De_Nombre(nombre.constData());
    if (id <= 0) continue;
    TEstadoComanda3D e;
    Estado_Comanda(id, e);
    if (e.Tipo == 1 || e.Tipo == 2) {
      b->setCheckable(true);
      b->setChecked(e.Marcado);
    } else {
      // Unchecked first, because setChecked has no effect once the button is not checkable.
      b->setChecked(false);
      b->setCheckable(false);
    }
    if (Icono_Comanda) {
      const QIcon icono = Icono_Comanda(id, e.Marcado);
      if (!icono.isNull()) b->setIcon(icono);
    }
    acciones[k]->setVisible(e.Visible);
    b->setEnabled(e.Activo);
  }
  Actualiza_Barras();
}

void TFrame_3D::Actualiza_Barras() {
  if (camara_.Pantalla_Completa) return;
  const QList<QAction*> acciones = ToolBarConfig->actions();
  for (int k = int(acciones.size()) - 1; k >= 0; --k) {
    auto* barra = dynamic_cast<TFrame_Barra_3D*>(ToolBarConfig->widgetForAction(acciones[k]));
    if (!barra) continue;
    TEstadoComanda3D e;
    Estado_Comanda(barra->Comanda(), e);
    acciones[k]->setVisible(e.Visible);
    barra->Asigna_Valor(Valor_Parametro(barra->Comanda()));
  }
  const QObjectList hijos = PanelTracksBarsVerticales->children();
  for (int k = int(hijos.size()) - 1; k >= 0; --k) {
    auto* barra = dynamic_cast<TFrame_Barra_3D*>(hijos[k]);
    if (!barra) continue;
    TEstadoComanda3D e;
    Estado_Comanda(barra->Comanda(), e);
    // These bars are plain children of the panel, with no action, so their own visibility is set.
    barra->setVisible(e.Visible);
    barra->Asigna_Valor(Valor_Parametro(barra->Comanda()));
  }
}

void TFrame_3D::BotConfClick(QObject* sender) {
  const QByteArray nombre = sender ? sender->objectName().toUtf8() : QByteArray();
  const int id = TNucleo_Frame_3D::Comanda_De_Nombre(nombre.constData());
  if (id <= 0) return;
  // A check button shows its command's state, not Qt's toggle.
  Actualiza_Botones();
  // A repeating command was already given to the core on the press; running it on the click too
  // would add one more step.
  if (Es_Comanda_Repetitiva_3D(id)) return;
  // Posted so that the command runs after the click has been delivered, when it may rebuild the
  // toolbar or open a dialog without the button's signal still on the stack.
  plat::Post_Message(handle_, WM_COMANDA_3D, uint64_t(id), 0);
}

void TFrame_3D::Boton_Pulsado(QToolButton* boton) {
  const QByteArray nombre = boton->objectName().toUtf8();
  const int id = TNucleo_Frame_3D::Comanda_De_Nombre(nombre.constData());
  // Stored before the call, since the core may ask Captura_Actual, which reads boton_pulsado_.
  boton_pulsado_ = boton;
  nucleo_.Boton_Pulsado(id, reinterpret_cast<uintptr_t>(boton));
}

void TFrame_3D::ComboTextura3DChange(int indice) {
  // The combo position is the stored mode, so the order of the items in Crea_Botones must follow
  // the numbering of Modo_Render_3D.
  if (config) config->Modo_Render_3D.Set_Valor(indice);
  // Focus goes back to the view so that the keys act on it and not on the combo.
  PanelCentral->setFocus();
  Repintate(true);
}

void TFrame_3D::FrameBar3DChange(TFrame_Barra_3D* barra) {
  PanelCentral->setFocus();
  Asigna_Parametro(barra->Comanda(), barra->Valor());
}

// Fills the ten fixed menu entries: with 3 tracks entries 0 to 2 get names and 3 to 9 are hidden.
void TFrame_3D::Rellena_Menu_Vols() {
  DString nombres[10];
  const int n = nucleo_.Nombres_Tracks(10, nombres);
  for (int i = 0; i < 10; ++i) {
    if (i < n) Anim[i]->setText(QString::fromUtf8(nombres[i].Texto()));
    Anim[i]->setVisible(i < n);
  }
}

// ---------------------------------------------------------------------------
bool TFrame_3D::Tecla(QKeyEvent* e, bool soltada) {
  if (!Codigo_Tecla_Qt) return false;
  // An auto-repeat is a press again; its release runs nothing.
  if (soltada && e->isAutoRepeat()) return false;
  const int codigo = Codigo_Tecla_Qt(e);
  if (codigo <= 0) return false;
  // Escape pressed in full screen, with the bits above the low 13 ignored, counts as handled and
  // runs no command.
  if (!soltada && (codigo & 0x1FFF) == 0x1B && camara_.Pantalla_Completa) return true;
  return Ejecuta_Tecla(codigo, soltada);
}

void TFrame_3D::keyPressEvent(QKeyEvent* e) {
  // Tested before Tecla, so Escape leaves full screen even when no key translator is installed.
  if (pantalla_completa_ && e->key() == Qt::Key_Escape) {
    Sale_Pantalla_Completa();
    return;
  }
  if (!Tecla(e, false)) QWidget::keyPressEvent(e);
}

void TFrame_3D::keyReleaseEvent(QKeyEvent* e) {
  if (!Tecla(e, true)) QWidget::keyReleaseEvent(e);
}

// ---------------------------------------------------------------------------
void TFrame_3D::Bucle_Animacion() {
  if (!nucleo_.Empieza_Bucle()) return;
  // Each step is a zero timer, so painting and input are served between steps; with the frame as
  // context a pending step is dropped if the frame is destroyed.
  QTimer::singleShot(0, this, [this] { Paso_Bucle_Qt(); });
}

void TFrame_3D::Paso_Bucle_Qt() {
  bool sigue = false;
  // An exception must not escape into Qt's event loop; it counts as the end of the loop, so
  // Termina_Bucle still runs.
  try {
    sigue = nucleo_.Paso_Bucle();
  } catch (...) {
    sigue = false;
  }
  if (sigue) {
    QTimer::singleShot(0, this, [this] { Paso_Bucle_Qt(); });
    return;
  }
  nucleo_.Termina_Bucle();
  // A close asked for during the loop waits until here. The flag is cleared before posting so that
  // it acts once.
  if (nucleo_.Cierra_Tras_Bucle) {
    nucleo_.Cierra_Tras_Bucle = false;
    if (Ventana_Principal) plat::Post_Message(Ventana_Principal, WM_CIERRA_TRAS_BUCLE, 0, 0);
  }
}

void TFrame_3D::Activa_Bucle_Movil() {
  if (visor_ && visor_->Flota.Esta_Activo() && config && config->Animacion_Retardada.Get_Valor().Segundos() > 0.5)
    Inicia_Bucle();
}

// ---------------------------------------------------------------------------
void TFrame_3D::PopupPlayAquiClick() {
  if (!visor_ || !iniciado_) return;
  const TNucleo_Frame_3D::TCercano c = nucleo_.Punto_Track_Cercano(punto_popup_.x, punto_popup_.y);
  if (c.Indice < 0) return;
  TVolGPS& track = visor_->Vuelos.Track(c.Indice);
  nucleo_.Play_Aqui(track, 0, track.Punto(c.Punto).Hora, c.Coord, false);
}

void TFrame_3D::PopupPlayAqui3DClick() {
  try {
    if (!visor_ || !iniciado_) return;
    const TNucleo_Frame_3D::TCercano c = nucleo_.Punto_Track_Cercano(punto_popup_.x, punto_popup_.y);
    if (c.Indice < 0) return;
    TVolGPS& track = visor_->Vuelos.Track(c.Indice);
    nucleo_.Play_Aqui(track, c.Indice, track.Punto(c.Punto).Hora, c.Coord, true);
  } catch (const std::exception& e) {
    DString t("Error in PlayHere3D ");
    t.Anade_Texto(e.what());
    Envia_Aviso(3009, t.Texto(), 1);
  }
}

// ---------------------------------------------------------------------------
// The background colours and picture, the sprites and the globe's tiles.
void TFrame_3D::Carga_Texturas() {
  if (!config) return;
  const TColorIG abajo(uint32_t(config->Color_Degradado_Abajo3.Valor()));
  const TColorIG arriba(uint32_t(config->Color_Degradado_Arriba3.Valor()));
  const int tipo = config->Tipo_Fondo_3D.Valor();
  TDibIGformat dibujo;
  bool leido = false;
  if (tipo == 2) {
    DString error;
    const DString nombre = config->Dibujo_Fondo_3D.Valor();
    leido = !nombre.Es_Vacia() && dibujo.Lee(nombre.Texto(), error);
    // A path that cannot be read is tried again by its bare name in the Sky3D folder, so
    // skies\blue.jpg becomes blue.jpg there; both kinds of slash are accepted.
    if (!leido && !nombre.Es_Vacia()) {
      // The same file name in the sky pictures' folder.
      std::string n = nombre.Texto();
      const size_t barra = n.find_last_of("/\\");
      if (barra != std::string::npos) n = n.substr(barra + 1);
      std::string carpeta = config->Sky3D.Valor();
      if (!carpeta.empty() && carpeta.back() != '/') carpeta += '/';
      leido = dibujo.Lee((carpeta + n).c_str(), error);
    }
  }
  const TColoresFondo3D c = Colores_Fondo_3D(tipo, abajo, arriba, leido ? &dibujo : nullptr);
  color_cielo_ = c.Cielo;
  color_niebla_ = c.Niebla;
  if (c.Cambia_Borrado) color_fondo_ = c.Borrado;
  // The colours above need no OpenGL context and are set in any case; the textures below do need
  // one.
  if (!dc_.Hay_Contexto()) return;
  Carga_Textura_Fondo(tipo == 2 && leido ? &dibujo : nullptr);
  const std::string internos = plat::Program_Folder() + "/symbols/internal/";
  std::string logo = internos + "sponsor.png";
  Logo_Propio = false;
  if (config->Logo_3D_Name.Valor()[0]) {
    logo = config->Logo_3D_Name.Valor();
    // A configured logo that does not exist falls to senderix.png, not to sponsor.png, because
    // logo has already been replaced.
    Logo_Propio = ::access(logo.c_str(), F_OK) == 0;
  }
  if (::access(logo.c_str(), F_OK) != 0) {
    logo = internos + "senderix.png";
    Logo_Propio = true;
  }
  const std::pair<std::string, TTexturaIG*> sprites[] = {
      {internos + "volante.png", &Textura_Volante}, {logo, &Textura_Logo}, {internos + "target.png", &Textura_Objetivo}};
  for (const auto& [fichero, textura] : sprites) {
    // Freed before reading, so a missing or unsuitable picture leaves no texture rather than the
    // old one.
    textura->Libera();
    TDibIGformat d;
    DString error;
    if (!d.Lee(fichero.c_str(), error) || !Sprite_Valido(&d)) continue;
    textura->Mezcla = true;
    dc_.Crea_Textura(d, nullptr, *textura, 32, error, -1);
  }
  Carga_Globo();
}
