// Closing the docked side frames together (before a command that needs the
// map to itself, or a new document).
#include <cxxabi.h>

#include <QPointer>
#include <QVariant>

#include <cstdlib>
#include <string>
#include <typeinfo>
#include <vector>

#include "Config_gps.h"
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
  const QVariant c = f->property("clase_frame");
  if (c.isValid()) return c.toString().toStdString();
  int estado = 0;
  char* nombre = abi::__cxa_demangle(typeid(*f).name(), nullptr, nullptr, &estado);
  std::string r = estado == 0 && nombre ? nombre : typeid(*f).name();
  std::free(nombre);
  return r;
}

}  // namespace

const std::vector<std::string>& TAForm_DorodEDE::Orden_Cierre_Frames() {
  static const std::vector<std::string> orden(std::begin(Orden_Cierre), std::end(Orden_Cierre));
  return orden;
}

std::vector<QWidget*> TAForm_DorodEDE::Frames_Abiertos(const std::string& clase) const {
  std::vector<QWidget*> r;
  if (!gestor_) return r;
  // Docked frames are children of their panels, floating ones of their windows:
  // all of them descend from the main window.
  for (QWidget* w : findChildren<QWidget*>())
    if (gestor_->Contiene_Frame(w) && Clase_De(w) == clase) r.push_back(w);
  return r;
}

bool TAForm_DorodEDE::Cierra_Frames(QWidget* cerrar, QWidget* conservar) {
  bool todos = true;
  for (const std::string& clase : Orden_Cierre_Frames()) {
    for (QWidget* f : Frames_Abiertos(clase)) {
      if (f == conservar || (cerrar && f != cerrar)) continue;
      if (clase == "TFrame_Esperar_GPS") {
        auto* gps = dynamic_cast<TFrame_Esperar_GPS*>(f);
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
        if (!Cierra_Vista_3D()) todos = false;
      } else if (clase == "TFrame_Navegador" && config && !config->Can_Close_Web_Frame.Valor()) {
        continue;
      } else if (clase == "TFrame_Visor_Campos") {
        // The live-data frames go through the live-data switch, each keeping the other.
        Muestra_Paneles_MovingMap(false, Lista_Moviles() != nullptr);
      } else if (clase == "TFrame_Lista_Moviles") {
        Muestra_Paneles_MovingMap(Panel_Instrumentos() != nullptr, false);
      } else if (auto c = Cierres_Frame.find(clase); c != Cierres_Frame.end() && c->second) {
        c->second(f);
      } else {
        Cierra_Frame_Directo(f);
        if (clase == "TFrame_Arbol_Datos" && config) config->Ver_Arbol.Set_Valor(false);
      }
    }
    if (!todos) break;
  }
  Actu_Checks_Global();
  if (frame_2d_) frame_2d_->Actualiza_Cursor(false);
  return todos;
}

void TAForm_DorodEDE::Cierra_Frame_Directo(QWidget* f) {
  if (!f) return;
  Retira_Frame(f);
  if (f == static_cast<QWidget*>(frame_warnings_)) frame_warnings_ = nullptr;
  if (f == frame_arbol_.data()) frame_arbol_ = nullptr;
  if (f == frame_visor_campos_.data()) frame_visor_campos_ = nullptr;
  if (f == frame_lista_moviles_.data()) frame_lista_moviles_ = nullptr;
  delete f;
}
