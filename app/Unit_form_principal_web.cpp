// The main window's docked web navigator: made on first use, on the right
// side, with the links of its pages running scripts and opening files
// through the window's messages (0x4720, 0x4724) once the browser's event
// has returned; command 556 (and the script commands OpenWebPage and
// CloseWeb) open and hide it.
#include <QVariant>

#include <memory>
#include <string>

#include "Config_gps.h"
#include "Dialogo_fichero.h"
#include "Plat_folders.h"
#include "Plat_messages.h"
#include "Unit_form_principal.h"
#include "Unit_frame_cjto_frames.h"
#include "Unit_frame_web_navigator.h"
#include "Vetrascript.h"

namespace {

// The navigator as the frame manager sees it: its preferred width, and a
// new place re-creates its browser.
class TNavegador_Principal : public TFrame_Web_Navigator, public TFrameLateral {
 public:
  using TFrame_Web_Navigator::TFrame_Web_Navigator;
  int Ancho_Preferido() override { return TFrame_Web_Navigator::Ancho_Preferido; }
  int Alto_Preferido() override { return Dispatch(kAlto_Preferido); }
  void Reorganiza() override { Dispatch(kNuevo_Lugar); }
};

std::unique_ptr<plat::Payload> Texto_Mensaje(const char* texto) {
  return std::make_unique<plat::Value_Payload<std::string>>(texto ? texto : "");
}

}  // namespace

void TAForm_DorodEDE::Abre_Navegador_Web(const char* url, bool ancho, const char* nombre) {
  if (navegador_web_) {
    Retira_Frame(navegador_web_);
    if (!url) return;
  } else {
    if (!url) return;
    TFrame_Web_Navigator::Tipo_Fichero = Tipo_Elemento_Extension;
    auto* nav = new TNavegador_Principal(this);
    nav->hide();
    const plat::Handle yo = Handle();
    nav->OnEjecutaScript = [this, yo](const char* texto, DString& error, DString& resultado, uint8_t diferido) {
      if (!diferido) return Ejecuta_Script(texto, error, resultado);
      return plat::Post_Message(yo, WM_EJECUTA_SCRIPT, 0, 0, Texto_Mensaje(texto));
    };
    nav->OnAbreFichero = [yo](const char* fichero) {
      plat::Post_Message(yo, WM_ABRIR_FICHERO, 0, 0, Texto_Mensaje(fichero));
    };
    QPointer<TFrame_Web_Navigator> vigila(nav);
    nav->OnCierra = [yo, vigila] {
      if (vigila) plat::Post_Message(yo, TFormFlotante::MSG_CIERRA_FRAME, uint64_t(vigila->property("id_frame").toInt()));
    };
    navegador_web_ = nav;
  }
  navegador_web_->Ancho_Preferido = int32_t(width() * (ancho ? 0.7 : 0.3));
  std::string direccion = url;
  static const std::string marca = "$(Senderix)";
  if (direccion.rfind(marca, 0) == 0) {
    const std::string carpeta = plat::Program_Folder();
    for (size_t i = direccion.find(marca); i != std::string::npos; i = direccion.find(marca, i + carpeta.size()))
      direccion.replace(i, marca.size(), carpeta);
  }
  Coloca_Frame(navegador_web_, "Web", 2, true);
  navegador_web_->Abre_URL(direccion.c_str(), nombre);
  Distribuye_Paneles();
}

void TAForm_DorodEDE::Cierra_Pagina_Web() {
  if (!navegador_web_ || (config && !config->Can_Close_Web_Frame.Valor())) return;
  Cierra_Frame_Directo(navegador_web_);
}

TFrame_Web_Navigator* TAForm_DorodEDE::Navegador_Web() const { return navegador_web_; }

void TAForm_DorodEDE::Instala_Comandas_Web() {
  // An empty address undocks the navigator and keeps it.
  ejecutor_.Pon_Manejador(556, [this](const TPeticionComanda& p) -> TElementoGPS* {
    if (*p.Parametro())
      Abre_Navegador_Web(p.Parametro(), false);
    else
      Abre_Navegador_Web(nullptr, false);
    return nullptr;
  });
}
