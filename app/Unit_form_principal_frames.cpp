// Closing the docked side frames together (before a command that needs the
// map to itself, or a new document).
#include <cxxabi.h>

#include <QDate>
#include <QDateEdit>
#include <QMenuBar>
#include <QPointer>
#include <QRect>
#include <QToolBar>
#include <QVariant>

#include <atomic>

#include <cstdlib>
#include <string>
#include <typeinfo>
#include <vector>

#include "Config_gps.h"
#include "Dstring.h"
#include "Idioma_gps.h"
#include "Movingmap.h"
#include "Plat_dialogs.h"
#include "Plat_messages.h"
#include "Unit_form_menus_principal.h"
#include "Unit_frame_3d.h"
#include "Version_programa.h"
#include "Visor_senderix.h"
#include "Unit_form_principal.h"
#include "Unit_frame_cjto_frames.h"
#include "Unit_frame_esperar_gps.h"
#include "Unit_frame_2d.h"
#include "Unit_frame_warnings.h"

namespace {

// The order frames close in: a GPS transfer that refuses stops the closing,
// so what comes before it is gone and what comes after it stays.
const char* const Orden_Cierre[] = {
    "TFrame_Optimizacion", "TFrame_Calibrar_Inferior", "TFrame_Libro_Vuelo", "TFrame_Graficas_2005",
    "TFrame_Edit_Ruta",    "TFrame_Arbol_Datos",       "TFrame_Propiedades", "TFrame_Esperar_GPS",
    "TFrame_Visor_Campos", "TFrame_Lista_Moviles",     "TFrame_Lista_Puntos", "TFrame_Lista_Tramos",
    "TFrame_3D",           "TFrame_Navegador",         "TFrame_Warnings",    "TFrame_Listas",
    "TFrame_Lista_Fotos",  "TFrame_Media"};

// The frame's kind: its declared class, else its dynamic type's name.
std::string Clase_De(QWidget* f) {
  // The property wins over the real type. A frame built as a subclass, such as the photo list's
  // TListaFotosPpal, has another type name and can match its base's name only through this
  // property.
  const QVariant c = f->property("clase_frame");
  if (c.isValid()) return c.toString().toStdString();
  int estado = 0;
  // The demangled name is allocated with malloc, hence the free below, which also accepts null. If
  // demangling fails the raw name is used, which won't match the plain class names.
  char* nombre = abi::__cxa_demangle(typeid(*f).name(), nullptr, nullptr, &estado);
  std::string r = estado == 0 && nombre ? nombre : typeid(*f).name();
  std::free(nombre);
  return r;
}

}  // namespace

// Converts the constant table once, on first use, and hands out the same vector afterwards.
const std::vector<std::string>& TAForm_DorodEDE::Orden_Cierre_Frames() {
  static const std::vector<std::string> orden(std::begin(Orden_Cierre), std::end(Orden_Cierre));
  return orden;
}

// Returns a fresh vector, so callers can delete the frames they walk over. The manager check drops
// child widgets that are not frames themselves, and the name must match exactly.
std::vector<QWidget*> TAForm_DorodEDE::Frames_Abiertos(const std::string& clase) const {
  std::vector<QWidget*> r;
  if (!gestor_) return r;
  // Docked frames are children of their panels, floating ones of their windows:
  // all of them descend from the main window.
  for (QWidget* w : findChildren<QWidget*>())
    if (gestor_->Contiene_Frame(w) && Clase_De(w) == clase) r.push_back(w);
  return r;
}

// With cerrar null every listed class is closed; otherwise only that frame. A frame whose class is
// not in the closing order is never reached. Returns false when a GPS transfer or the 3D view
// refuses to close.
bool TAForm_DorodEDE::Cierra_Frames(QWidget* cerrar, QWidget* conservar) {
  bool todos = true;
  for (const std::string& clase : Orden_Cierre_Frames()) {
    for (QWidget* f : Frames_Abiertos(clase)) {
      // conservar is tested first, so it stays open even if it is also the frame asked to close.
      if (f == conservar || (cerrar && f != cerrar)) continue;
      if (clase == "TFrame_Esperar_GPS") {
        auto* gps = dynamic_cast<TFrame_Esperar_GPS*>(f);
        // The GPS frame is asked before anything is done to it, so a refusal leaves it intact.
        if (gps && !gps->Puede_Cerrar()) {
          todos = false;
          break;
        }
      }
      if (clase == "TFrame_Calibrar_Inferior") {
        Abre_Calibracion(false, true);
      } else if (clase == "TFrame_Graficas_2005") {
        Cierra_Graficas();
      } else if (clase == "TFrame_3D") {
        // A refusal by the 3D view also ends the closing: the classes after it, from the web page
        // on, stay open.
        if (!Cierra_Vista_3D()) todos = false;
      } else if (clase == "TFrame_Navegador" && config && !config->Can_Close_Web_Frame.Valor()) {
        // A web page that may not be closed is skipped without counting as a refusal, so the
        // result can be true while it is still there.
        continue;
      } else if (clase == "TFrame_Visor_Campos") {
        // The live-data frames go through the live-data switch, each keeping the other.
        Muestra_Paneles_MovingMap(false, Lista_Moviles() != nullptr);
      } else if (clase == "TFrame_Lista_Moviles") {
        // With both live-data frames open, closing the vehicle list passes (true, false), which
        // leaves the instrument panel in place.
        Muestra_Paneles_MovingMap(Panel_Instrumentos() != nullptr, false);
      } else if (auto c = Cierres_Frame.find(clase); c != Cierres_Frame.end() && c->second) {
        // A closer registered for the class takes over the whole job; Cierra_Frame_Directo is not
        // called for it.
        c->second(f);
      } else {
        Cierra_Frame_Directo(f);
        // The closed state goes into the configuration too, so the setting agrees with the screen.
        if (clase == "TFrame_Arbol_Datos" && config) config->Ver_Arbol.Set_Valor(false);
      }
    }
    if (!todos) break;
  }
  // Runs after a partial closing as well, because some frames may already be gone.
  Actu_Checks_Global();
  if (frame_2d_) frame_2d_->Actualiza_Cursor(false);
  return todos;
}

// Takes the frame out of the manager, clears the window's pointers to it and deletes it last, so
// nothing running during its destruction can find it through those members. The caller's pointer
// is invalid afterwards.
void TAForm_DorodEDE::Cierra_Frame_Directo(QWidget* f) {
  if (!f) return;
  Retira_Frame(f);
  if (f == static_cast<QWidget*>(frame_warnings_)) frame_warnings_ = nullptr;
  if (f == frame_arbol_.data()) frame_arbol_ = nullptr;
  if (f == frame_visor_campos_.data()) frame_visor_campos_ = nullptr;
  if (f == frame_lista_moviles_.data()) frame_lista_moviles_ = nullptr;
  delete f;
}

// ---------------------------------------------------------------------------------------
// Docking, floating, full screen and the caption

std::atomic<bool> TAForm_DorodEDE::Peticion_Fecha_Pendiente{false};

namespace {

// The window's place before full screen, for the whole process.
struct TColocacionCompleta {
  bool Maximizada = false;
  QRect Geometria;
};
TColocacionCompleta& Colocacion_Completa() {
  static TColocacionCompleta c;
  return c;
}

}  // namespace

// Registers the frame, properties and help commands. The handlers keep this, so they are valid
// only while the window lives.
void TAForm_DorodEDE::Instala_Comandas_Frames() {
  using P = const TPeticionComanda&;
  ejecutor_.Pon_Manejador(136, [this](P) -> TElementoGPS* {
    Conmuta_Pantalla_Completa();
    return nullptr;
  });
  ejecutor_.Pon_Manejador(282, [this](P) -> TElementoGPS* {
    Propiedades_Movil();
    return nullptr;
  });
  // The properties of the track being edited: its editing ends first.
  ejecutor_.Pon_Manejador(751, [this](P) -> TElementoGPS* {
    if (visor_->Editor_Track.Track) visor_->Termina_Edicion_Track();
    Muestra_Propiedades_Elemento();
    return nullptr;
  });
  ejecutor_.Pon_Manejador(1507, [](P) -> TElementoGPS* {
    Muestra_Ayuda();
    return nullptr;
  });
  if (frame_2d_) frame_2d_->OnActualizaTitulo = [this] { Titulo_Ventana(); };
  // Sets the caption at once instead of waiting for the map's first title update.
  Titulo_Ventana();
}

// Only the two context help commands open the help, yet the answer is true for every command.
bool TAForm_DorodEDE::Gancho_Ayuda(int comando) {
  if (comando == Ayuda_Contexto || comando == Ayuda_Contexto_Emergente) Muestra_Ayuda();
  return true;
}

// Moves a frame to a side panel by taking it out of the manager and showing it again there. The
// data filled in by Quita_Frame carries the caption across; a frame the manager doesn't hold is
// left alone.
void TAForm_DorodEDE::Acopla_Frame(QWidget* frame, int lado) {
  if (!frame || !gestor_) return;
  TDatosFrame d;
  if (!gestor_->Quita_Frame(frame, &d)) return;
  gestor_->Muestra_Frame(frame, d.Caption, lado, false);
  Distribuye_Paneles();
  // The instrument panel's side is remembered as a yes or no: lado 0 stores false, lado 2 stores
  // true.
  if (frame == frame_visor_campos_.data() && config) config->Vertical_Position.Set_Valor(lado > 0);
  Actu_Checks_Global();
}

void TAForm_DorodEDE::Flota_Frame(QWidget* frame, const QPoint* punto) {
  if (!frame || !gestor_) return;
  TDatosFrame d;
  if (!gestor_->Quita_Frame(frame, &d)) return;
  // Without a point the frame floats at the position that came back from Quita_Frame.
  if (punto) {
    d.Izquierda = punto->x();
    d.Arriba = punto->y();
  }
  gestor_->Flota_Frame(frame, d);
  Distribuye_Paneles();
}

void TAForm_DorodEDE::Conmuta_Pantalla_Completa() {
  static bool primera = true;
  if (primera) {
    Colocacion_Completa() = TColocacionCompleta{};
    primera = false;
  }
  // The flag flips before the checks are refreshed, so the menu already shows the new state.
  pantalla_completa_ = !pantalla_completa_;
  Actu_Checks_Global();
  TColocacionCompleta& c = Colocacion_Completa();
  if (pantalla_completa_) {
    c.Maximizada = isMaximized();
    // While maximized, geometry() would give the maximized rectangle; normalGeometry() gives the
    // one to return to.
    c.Geometria = c.Maximizada ? normalGeometry() : geometry();
    showFullScreen();
  } else if (c.Maximizada) {
    showMaximized();
  } else {
    showNormal();
    // The saved rectangle is applied after leaving full screen, as the window must be in its
    // normal state to take it.
    setGeometry(c.Geometria);
  }
  // The menu bar is hidden, not destroyed: its entries and keys stay.
  if (QMenuBar* barra = menuBar()) barra->setVisible(!pantalla_completa_);
  if (auto* barra = findChild<QToolBar*>("ToolBarMovingMap3"))
    barra->setVisible(visor_->Flota.Esta_Activo() && !pantalla_completa_);
  // The 3D view and the web page start again on their changed windows.
  if (frame_3d_) plat::Post_Message(frame_3d_->Handle(), TFrame_3D::WM_VENTANA_CAMBIADA);
  for (QWidget* web : Frames_Abiertos("TFrame_Navegador"))
    if (auto* r = dynamic_cast<plat::Receiver*>(web)) {
      plat::Message m;
      m.number = TFrame_3D::WM_VENTANA_CAMBIADA;
      // Delivered directly, within this call, while the 3D view's message above is posted to be
      // handled later.
      r->Receive(m);
    }
}

// Builds the program name, the version in brackets and then the document's own text, which is left
// out while there is no document.
void TAForm_DorodEDE::Titulo_Ventana() {
  std::string t = Idioma_DorodEDE.Texto(1);
  t += " (";
  t += Version_Texto;
  t += ")";
  if (visor_) t += visor_->Texto_Titulo.Texto();
  setWindowTitle(QString::fromUtf8(t.c_str()));
}

// Puts the date selector back on today, and shows the error only when futuro is above zero.
void TAForm_DorodEDE::Mensaje_Fecha_Hoy(int futuro) {
  if (TMenusPrincipal* m = Menus(); m && m->Selector_Fecha) m->Selector_Fecha->setDate(QDate::currentDate());
  if (futuro > 0)
    plat::Message_Box(Idioma_DorodEDE.Texto(240), Idioma_DorodEDE.Texto(1),
                      plat::MB_OK | plat::MB_ICONERROR);
  // Cleared last, after the message box has been dismissed, so the request counts as pending while
  // the box is open.
  Peticion_Fecha_Pendiente.store(false);
}

// Sizes the whole window so that the map box gets the wanted size; zero or negative sizes are
// ignored.
void TAForm_DorodEDE::Ajusta_Area_Mapa(int ancho, int alto) {
  QWidget* caja = frame_2d_ ? frame_2d_->PaintBoxGPS : nullptr;
  if (!caja || ancho <= 0 || alto <= 0) return;
  // The difference is added to the window. With a window 1200 wide, a box of 900 and 1000 wanted,
  // the new width is 1200 + 1000 - 900 = 1300, provided the side panels keep their widths.
  resize(width() + ancho - caja->width(), height() + alto - caja->height());
}

void TAForm_DorodEDE::Propiedades_Movil() {
  TDatosMovilMovingMap* movil = visor_->Busca_Movil(visor_->Activo());
  // The active element may not be a vehicle, and then no dialog opens.
  if (!movil) return;
  DString nombre;
  movil->Nombre(nombre);
  Muestra_Propiedades_Modal(movil, false, nombre.Texto(), -1);
}

// Accepts only the window's own 3D frame. A docked one is floated first, because the size and the
// full screen mode are set on the floating window.
void TAForm_DorodEDE::Redimensiona_Frame_3D(QWidget* frame, int ancho, bool ventana, int alto) {
  if (!frame || frame != static_cast<QWidget*>(frame_3d_.data()) || !gestor_) return;
  TFormFlotante* flotante = nullptr;
  for (TFormFlotante* f : gestor_->Flotantes())
    if (f->Frame() == frame) flotante = f;
  // No floating window holds the frame, so it is docked: it is removed from its panel and floated
  // with the data it had there.
  if (!flotante) {
    TDatosFrame d;
    if (!gestor_->Quita_Frame(frame, &d)) return;
    flotante = gestor_->Flota_Frame(frame, d);
  }
  if (flotante) flotante->Pon_Pantalla_Completa(ancho, alto, ventana);
  Distribuye_Paneles();
}
