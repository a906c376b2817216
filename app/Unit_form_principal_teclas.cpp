// The map driven from the main window: keys (seen before the focused control
// through an application event filter) become commands through the key set
// and [FKeys], Space pans while held, the wheel zooms at the pointer, the mode
// buttons switch the map's interaction mode, and held map buttons repeat.
#include <QApplication>
#include <QCursor>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QTimer>
#include <QWheelEvent>
#include <QWidget>

#include "Cjtos_comandas.h"
#include "Teclas.h"
#include "Unit_form_principal.h"
#include "Unit_frame_cjto_frames.h"
#include "Unit_frame_2d.h"
#include "Vector_comandas.h"

// Translates a toolkit key to the virtual key code that the key sets use. Keys with no translation
// give 0, which eventFilter takes as nothing to do.
int TAForm_DorodEDE::Tecla_Virtual(int k, bool numerico) {
  // Must come before the plain digit test, because the toolkit gives both digit rows the same key
  // values: 7 on the keypad becomes 0x67, while 7 on the main row becomes 0x37.
  if (numerico && k >= Qt::Key_0 && k <= Qt::Key_9) return 0x60 + (k - Qt::Key_0);
  // The keypad's operators, as the key sets store them (the zoom keys among them).
  if (numerico) {
    switch (k) {
      case Qt::Key_Asterisk: return 0x6A;
      case Qt::Key_Plus: return 0x6B;
      case Qt::Key_Minus: return 0x6D;
      case Qt::Key_Period: return 0x6E;
      case Qt::Key_Slash: return 0x6F;
      // Other keypad keys go on to the common tables, so a keypad arrow still becomes VK_LEFT and
      // the like.
      default: break;
    }
  }
  if (k >= Qt::Key_A && k <= Qt::Key_Z) return 0x41 + (k - Qt::Key_A);
  if (k >= Qt::Key_0 && k <= Qt::Key_9) return 0x30 + (k - Qt::Key_0);
  if (k >= Qt::Key_F1 && k <= Qt::Key_F12) return VK_F1 + (k - Qt::Key_F1);
  switch (k) {
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Backspace: return VK_BACK;
    default: return 0;
  }
}

// Sees events before their receiver does; returning true keeps them from it. Ordinary keys end in
// false even after running a command, so the focused control still gets them, whereas the wheel is
// usually consumed.
bool TAForm_DorodEDE::eventFilter(QObject* objeto, QEvent* e) {
  const QEvent::Type t = e->type();
  if (t == QEvent::MouseButtonDblClick) return Doble_Clic_Baliza(objeto, e);
  // Context help (the help key) and the what's-this pop-up open the program's
  // help in place of the toolkit's own.
  if (t == QEvent::WhatsThis) return Gancho_Ayuda(Ayuda_Contexto_Emergente);
  if (t == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Help) return Gancho_Ayuda(Ayuda_Contexto);
  if (t == QEvent::ToolTip) {
    auto* w = qobject_cast<QWidget*>(objeto);
    if (!w || w->window() != this) return false;
    return Muestra_Ayuda_Emergente(w, static_cast<QHelpEvent*>(e)->globalPos());
  }
  if (t != QEvent::KeyPress && t != QEvent::KeyRelease && t != QEvent::Wheel) return false;
  auto* w = qobject_cast<QWidget*>(objeto);
  // Events of other windows, such as dialogs, pass through untouched, so typing there runs no map
  // command.
  if (!w || w->window() != this) return false;
  // An event not taken travels up the parents and passes here again: once.
  // The toolkit builds each new wheel or key event where it built the last,
  // so one at the same address is the same event only when it reaches a
  // parent of where it was; at the same widget it is the next notch or key.
  const auto* entrada = static_cast<const QInputEvent*>(e);
  const bool subiendo = e == ultimo_evento_ && t == ultimo_tipo_ && entrada->timestamp() == ultimo_tiempo_ &&
                        ultimo_receptor_ && w != ultimo_receptor_ && w->isAncestorOf(ultimo_receptor_);
  // Stored even when the event is only climbing, so that the next parent up is compared with this
  // widget and the whole climb is recognised.
  ultimo_evento_ = e;
  ultimo_tipo_ = t;
  ultimo_tiempo_ = entrada->timestamp();
  ultimo_receptor_ = w;
  if (subiendo) return false;
  if (t == QEvent::Wheel) {
    auto* r = static_cast<QWheelEvent*>(e);
    const int delta = r->angleDelta().y();
    if (delta == 0) return false;
    // The sign is turned round: a notch of 120 away from the user arrives as -120 and, over the
    // map, ends in Zoom_Reduce.
    return FormMouseWheel(-delta, r->globalPosition().toPoint());
  }
  auto* k = static_cast<QKeyEvent*>(e);
  // A held key may send release and press pairs. Dropping the repeated releases means a command
  // runs once, on the real release; repeated presses still reach FormKeyDown.
  if (k->isAutoRepeat() && t == QEvent::KeyRelease) return false;
  const int vk = Tecla_Virtual(k->key(), k->modifiers() & Qt::KeypadModifier);
  if (!vk) return false;
  const Qt::KeyboardModifiers m = k->modifiers();
  const int codigo = Codigo_Tecla(vk, m & Qt::ShiftModifier, m & Qt::ControlModifier, m & Qt::AltModifier);
  if (t == QEvent::KeyPress) {
    teclas_abajo_.insert(vk);
    FormKeyDown(codigo);
  } else if (teclas_abajo_.erase(vk)) {
    // A release counts only if its press was seen here, so a key pressed in a dialog that closes
    // and let go over this window runs nothing. The set holds the key without its modifiers, so
    // letting go of Ctrl first does not lose the match.
    FormKeyUp(codigo);
  }
  return false;
}

// A press does only what has to last or repeat while the key is down; commands wait for FormKeyUp.
void TAForm_DorodEDE::FormKeyDown(int codigo) {
  IDC_Senderix& dc = visor_->Contexto;
  // Saved only on entering the pan mode. The repeated presses of a held Space find Modo_Mover
  // already set and so do not overwrite the saved mode.
  if ((codigo & 0x1FFF) == VK_SPACE && dc.Modo != TZoomScrolls::Modo_Mover) {
    modo_guardado_ = dc.Modo;
    submodo_guardado_ = visor_->Submodo_Polilinea;
    dc.Modo = TZoomScrolls::Modo_Mover;
    visor_->Submodo_Polilinea = 0;
    if (frame_2d_) frame_2d_->Pon_Cursor(CURSOR_MANO);
    Actu_Checks_Global();
  }
  if (visor_->Cursor_Teclas_Activo(codigo & 0x1FFF)) visor_->Mueve_Cursor_Teclas(codigo & 0x1FFF);
}

// Tells whether the menu itself will run this command for the key. Without the callback, or with
// an empty main set, the answer is no and FormKeyUp runs it.
bool TAForm_DorodEDE::Tecla_En_Menu(int id) const {
  const TVectorComandas* menu = Cjto_Comandas(Cjto_Principal);
  return OnTeclaEnMenu && menu && menu->Num_Elems() > 0 && OnTeclaEnMenu(id);
}

// Offers the key in a fixed order: frames, key set, built-in keys, keyboard cursor, and last
// scrolling or rotating the map. The first taker ends it, so a key set entry overrides a built-in
// key.
void TAForm_DorodEDE::FormKeyUp(int codigo) {
  if (Tecla_Para_Frames(codigo)) return;
  int id = -1;
  std::string texto;
  const bool hay = Comando_Tecla(codigo, Cjto_Comandas(Cjto_Teclas), id, texto);
  // Left to the menu, which would otherwise make the command run twice. Keys accepted by
  // Tecla_Propia or Tecla_Operador_Numerico are run here all the same.
  if (hay && Tecla_En_Menu(id) && !Tecla_Propia(codigo) && !Tecla_Operador_Numerico(codigo)) return;
  if (hay) {
    Ejecutar_Comanda(id, texto.empty() ? nullptr : texto.c_str(), false, TOrigenComanda::Tecla);
    return;
  }
  IDC_Senderix& dc = visor_->Contexto;
  // The mask drops the modifiers, so Shift+Escape acts as Escape here. The later switch compares
  // the whole code, so Ctrl+Left does not scroll.
  switch (codigo & 0x1FFF) {
    case VK_ESCAPE:
      Cancela_Edicion();
      if (frame_2d_) frame_2d_->Actualiza_Cursor(false);
      return;
    case VK_DELETE:
      // The selected vertices of the edited line (one undo step).
      if (visor_->Cjto_Editado) {
        visor_->Borra_Vertices();
        Actu_Checks_Global();
        return;
      }
      break;
    case VK_BACK:
      if (Tecla_Editor_Rutas(VK_BACK)) return;
      break;
    case VK_PRIOR: visor_->Zoom_Amplia(nullptr, true, -1); return;
    case VK_NEXT: visor_->Zoom_Reduce(nullptr, true, -1); return;
    // Undoes what FormKeyDown did for Space. Pressed in Modo_Normal with submode 0, the first two
    // tests fail and the third leaves the pan mode. A saved submode wins over a saved mode, since
    // it is restored together with Modo_Normal.
    case VK_SPACE: {
      bool cambio = false;
      if (modo_guardado_ != dc.Modo && modo_guardado_ != TZoomScrolls::Modo_Normal) {
        dc.Modo = modo_guardado_;
        cambio = true;
      }
      if (submodo_guardado_ != visor_->Submodo_Polilinea && submodo_guardado_ != 0) {
        dc.Modo = TZoomScrolls::Modo_Normal;
        visor_->Submodo_Polilinea = submodo_guardado_;
        cambio = true;
      }
      if (dc.Modo == TZoomScrolls::Modo_Mover && modo_guardado_ == TZoomScrolls::Modo_Normal) {
        dc.Modo = TZoomScrolls::Modo_Normal;
        cambio = true;
      }
      if (cambio) {
        if (frame_2d_) frame_2d_->Actualiza_Cursor(false);
        Actu_Checks_Global();
      }
      // Cleared so that a later release with nothing saved does not bring back an old mode.
      modo_guardado_ = TZoomScrolls::Modo_Normal;
      submodo_guardado_ = 0;
      return;
    }
    default: break;
  }
  if (visor_->Cursor_Teclas_Activo(codigo & 0x1FFF)) {
    visor_->Mueve_Cursor_Teclas(codigo & 0x1FFF);
    return;
  }
  if (visor_->Sin_Referencia()) return;
  switch (codigo) {
    case VK_LEFT: dc.Scroll_Izquierda(0.25); break;
    case VK_RIGHT: dc.Scroll_Derecha(0.25); break;
    case VK_UP: dc.Scroll_Arriba(0.25); break;
    case VK_DOWN: dc.Scroll_Abajo(0.25); break;
    case VK_F7 | Tecla_Alt:
    case VK_F8 | Tecla_Alt:
      // Alt+F7 adds 0.01 to the rotation and Alt+F8 takes it away; the factor 1.0 keeps the scale.
      dc.Rotacion_Usuario += codigo == (VK_F7 | Tecla_Alt) ? 0.01 : -0.01;
      dc.Zoom(1.0, nullptr);
      break;
    default: return;
  }
  visor_->Repinta(nullptr);
}

// Offers the wheel to the side frames, then to the external hook, and only then to the map. Past
// those checks it returns true even with the pointer off the map, so the control below does not
// get the event.
bool TAForm_DorodEDE::FormMouseWheel(int delta, const QPoint& pantalla) {
  if (!frame_2d_ || !frame_2d_->PaintBoxGPS) return true;
  QWidget* caja = frame_2d_->PaintBoxGPS;
  const QPoint p = caja->mapFromGlobal(pantalla);
  if (gestor_ && gestor_->Rueda_Raton(delta, pantalla)) return true;
  if (OnRuedaExterna && OnRuedaExterna(delta, pantalla)) return true;
  // Another active window of the program covering the pointer keeps its own wheel.
  if (QWidget* activa = QApplication::activeWindow(); activa && activa != this && activa->geometry().contains(pantalla))
    return false;
  if (p.x() >= 0 && p.y() >= 0 && p.x() <= caja->width() && p.y() <= caja->height() && isEnabled()) {
    const TPointIG pixel{p.x(), p.y()};
    if (delta <= 0)
      visor_->Zoom_Reduce(&pixel, true, -1);
    else
      visor_->Zoom_Amplia(&pixel, true, -1);
    visor_->Repinta(nullptr);
  }
  return true;
}

// Asking for the mode already active switches it off, which makes the mode buttons work as
// toggles.
void TAForm_DorodEDE::Modo_Mapa(int modo, int cursor) {
  if (visor_->Contexto.Modo == modo) {
    Cancela_Accion_Mapa();
    return;
  }
  if (frame_2d_) frame_2d_->Pon_Cursor(cursor);
  visor_->Contexto.Modo = modo;
  visor_->Submodo_Polilinea = 0;
  Actu_Checks_Global();
}

// Runs a command once or, with pulsada, starts its repetition; id -1 with pulsada stops the
// repetition.
TElementoGPS* TAForm_DorodEDE::Ejecuta_Comanda_Externa(void* remitente, int id, const char* texto, bool pulsada) {
  const TOrigenComanda origen = remitente == this ? TOrigenComanda::Barra : TOrigenComanda::Frame;
  if (!pulsada) return Ejecutar_Comanda(id, texto, true, origen);
  // A held command steps by itself, past the executor: the trace sees it start.
  if (id != -1 && Traza_Comandas_Activa())
    Escribe_Traza_Comandas("command\t" + std::to_string(id) + "\t" + Nombre_Origen(origen) + "\theld");
  comanda_pulsada_ = id;
  // The timer ticks every 35 ms, about 28 steps a second. The id is stored before this test, so
  // Paso_Comanda_Pulsada can be driven without a timer.
  if (!TimerComandaPulsada) return nullptr;
  if (id == -1)
    TimerComandaPulsada->stop();
  else
    TimerComandaPulsada->start(35);
  return nullptr;
}

// Remembers who held the mouse grab at the start; a null captura turns off the check in
// Paso_Comanda_Pulsada.
void TAForm_DorodEDE::Empieza_Comanda_Pulsada(int id, void* captura) {
  captura_pulsada_ = captura;
  Ejecuta_Comanda_Externa(this, id, nullptr, true);
}

void TAForm_DorodEDE::Paso_Comanda_Pulsada(bool botones) {
  if (captura_pulsada_) {
    // If the grab has passed to someone else, the button's release may never arrive, so the
    // repetition is ended here.
    void* ahora = Captura_Raton ? Captura_Raton() : QWidget::mouseGrabber();
    if (ahora != captura_pulsada_) {
      captura_pulsada_ = nullptr;
      comanda_pulsada_ = -1;
    }
  }
  if (!botones || comanda_pulsada_ == -1) {
    if (TimerComandaPulsada) TimerComandaPulsada->stop();
    return;
  }
  IDC_Senderix& dc = visor_->Contexto;
  // The context's factors: below 1 enlarges.
  switch (comanda_pulsada_) {
    case 101: visor_->Zoom_Amplia(nullptr, false, 0.95); break;
    case 102: visor_->Zoom_Reduce(nullptr, false, 0.95); break;
    // Steps are small because they repeat: five of 0.05 make the 0.25 of one arrow key, in about
    // 175 ms.
    case 132: dc.Scroll_Arriba(0.05); break;
    case 133: dc.Scroll_Abajo(0.05); break;
    case 134: dc.Scroll_Izquierda(0.05); break;
    case 135: dc.Scroll_Derecha(0.05); break;
    default: return;
  }
  visor_->Repinta(nullptr);
}
