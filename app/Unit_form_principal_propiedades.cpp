// The main window's property grid: docked at the left for the selected
// element, following the selection and the data while it is open, and shown
// modally for one element.
#include <QPointer>

#include <memory>

#include "Config_gps.h"
#include "Deshacer.h"
#include "Idioma_gps.h"
#include "Ruta.h"
#include "Unit_frame_arbol_datos.h"
#include "Unit_form_modal_frame.h"
#include "Unit_form_principal.h"
#include "Unit_form_propiedades_tramo.h"
#include "Unit_frame_2d.h"
#include "Unit_frame_cjto_frames.h"
#include "Unit_frame_propiedades.h"
#include "Visor_senderix.h"
#include "Vol_gps.h"

namespace {

// A menu caption as a frame caption: its accelerator mark goes.
std::string Caption_Frame(const char* texto) {
  std::string t = texto ? texto : "";
  if (const size_t p = t.find('&'); p != std::string::npos && t.find("&&") == std::string::npos) t.erase(p, 1);
  return t;
}

// The grid as a side frame: its width for the manager, and the element's
// validation before a modal host closes.
class TPropiedadesPpal : public TFrame_Propiedades, public TFrameLateral {
 public:
  TPropiedadesPpal() {
    setProperty("clase_frame", "TFrame_Propiedades");
    OnCambio = [this] { Avisa_Repintado_Flotante(this); };
  }
  int Ancho_Preferido() override { return TFrame_Propiedades::Ancho_Preferido(); }
  int Alto_Preferido() override { return TFrame_Propiedades::Alto_Preferido(); }
  int Acepta_Modal() override { return Valida_Modal(); }
  int Mensaje(uint32_t mensaje, uint64_t wparam) override {
    if (mensaje != TFormFlotante::MSG_MODO_CAPA) return 0;
    Transparencia_Host(wparam != 0);
    return 1;
  }
};

}  // namespace

TFrame_Propiedades* TAForm_DorodEDE::Frame_Propiedades() const {
  return dynamic_cast<TFrame_Propiedades*>(frame_propiedades_.data());
}

void TAForm_DorodEDE::Instala_Comandas_Propiedades() {
  using P = const TPeticionComanda&;
  ejecutor_.Pon_Manejador({151, 451, 653, 851, 1251}, [this](P) -> TElementoGPS* {
    Muestra_Propiedades_Elemento();
    return nullptr;
  });
  ejecutor_.Pon_Manejador(767, [this](P) -> TElementoGPS* {
    Propiedades_Tramo();
    return nullptr;
  });
}

void TAForm_DorodEDE::Propiedades_Tramo() {
  // The stretch of the track point under the map's context menu.
  double distancia = 0;
  int track = -1, punto = -1;
  visor_->Busca_Punto_Track_Cercano(visor_->Posicion_Menu, distancia, track, punto);
  if (track < 0 || punto < 0 || !visor_->Vuelos.Existe_Track(track)) return;
  TVolGPS& t = visor_->Vuelos.Track(track);
  TForm_Propiedades_Tramo f(this);
  if (f.Edita(&t, punto)) visor_->Repinta(nullptr);
}

void TAForm_DorodEDE::Muestra_Propiedades_Elemento() {
  TElementoGPS* elem = visor_->Activo();
  if (!elem) return;
  // While the route editor is open the route's selected waypoint is shown.
  if (TRuta* ruta = visor_->Busca_Ruta(elem); ruta && Editor_Rutas() && ruta->Existe_Baliza(visor_->Punto_Activo))
    elem = &ruta->Elem(visor_->Punto_Activo);
  TFrame_Propiedades* grid = Frame_Propiedades();
  if (grid && grid->Elemento() == elem) {
    Adelanta_Propiedades();
    return;
  }
  if (!grid) {
    auto* nuevo = new TPropiedadesPpal;
    nuevo->Aplica_Colores(config && config->Vision_Nocturna.Valor());
    frame_propiedades_ = nuevo;
    grid = nuevo;
    Coloca_Frame(nuevo, Caption_Frame(Idioma_Vuelos.Texto(6)), 1, true);
  }
  grid->Muestra_Elemento(elem, visor_.get());
  // Docked beside the data tree it is a page behind the tree's: in front.
  Adelanta_Propiedades();
  if (TFrame_Arbol_Datos* arbol = Frame_Arbol()) arbol->Selecciona(elem);
  Actu_Checks_Global();
}

void TAForm_DorodEDE::Adelanta_Propiedades() {
  TFrame_Propiedades* grid = Frame_Propiedades();
  if (!grid) return;
  gestor_->Muestra_Delante(frame_propiedades_);
  gestor_->Asegura_Ancho(frame_propiedades_, grid->Ancho_Preferido());
  Distribuye_Paneles();
}

bool TAForm_DorodEDE::Muestra_Propiedades_Modal(TElementoGPS* elem, bool botones, const std::string& titulo,
                                                 int campo) {
  if (!elem) return false;
  auto* grid = new TPropiedadesPpal;
  grid->resize(345, 338);
  grid->Aplica_Colores(config && config->Vision_Nocturna.Valor());
  // A new element shown before its caller inserts it (the route editor's new
  // waypoint) is not in the document yet: the grid shows it all the same.
  if (visor_->Contiene_Elemento(elem))
    grid->Muestra_Elemento(elem, visor_.get());
  else
    grid->Muestra_Elemento_Propio(elem, visor_.get());
  if (campo >= 0) grid->Edita_Campo(campo, true);
  // The host hands the frame back unparented: it is deleted here.
  std::unique_ptr<TPropiedadesPpal> propio(grid);
  const bool ok = Muestra_Frame_Modal(grid, botones, titulo);
  return ok;
}
