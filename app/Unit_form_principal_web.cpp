// The main window's docked web navigator: made on first use, on the right
// side, with the links of its pages running scripts and opening files
// through the window's messages (0x4720, 0x4724) once the browser's event
// has returned; command 556 (and the script commands OpenWebPage and
// CloseWeb) open and hide it. Templates ("hsxs" pages, the track report of
// 794) are expanded by a script with the window's host services first.
#include <QVariant>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "Config_gps.h"
#include "Dialogo_fichero.h"
#include "Idioma_gps.h"
#include "Plat_dialogs.h"
#include "Plat_folders.h"
#include "Plat_messages.h"
#include "Registra.h"
#include "Unit_form_principal.h"
#include "Unit_frame_2d.h"
#include "Unit_frame_cjto_frames.h"
#include "Unit_frame_web_navigator.h"
#include "Vetrascript.h"
#include "Vetrascript_html.h"
#include "Visor_senderix.h"
#include "Vol_gps.h"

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

bool Extension_Es(const std::string& fichero, const char* extension) {
  const size_t punto = fichero.rfind('.');
  const size_t barra = fichero.find_last_of("/\\");
  if (punto == std::string::npos || (barra != std::string::npos && punto < barra)) return false;
  const std::string e = fichero.substr(punto + 1);
  if (e.size() != std::char_traits<char>::length(extension)) return false;
  for (size_t i = 0; i < e.size(); ++i)
    if (std::tolower((unsigned char)e[i]) != extension[i]) return false;
  return true;
}

std::string Cambia_Extension(const std::string& fichero, const char* extension) {
  const size_t punto = fichero.rfind('.');
  const size_t barra = fichero.find_last_of("/\\");
  std::string r = punto == std::string::npos || (barra != std::string::npos && punto < barra)
                      ? fichero
                      : fichero.substr(0, punto);
  return r + "." + extension;
}

void Error_Plantilla(const DString& error) {
  plat::Message_Box(error.Texto(), Idioma_DorodEDE.Texto(1), plat::MB_OK | plat::MB_ICONERROR);
}

}  // namespace

void TAForm_DorodEDE::Borra_Pagina_Generada() {
  if (pagina_generada_.empty()) return;
  std::error_code ec;
  std::filesystem::remove(pagina_generada_, ec);
  pagina_generada_.clear();
}

void TAForm_DorodEDE::Abre_Pagina_Web(const char* url, bool ancho, const char* nombre) {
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
    // A page that cannot be loaded keeps the browser's own error page; the
    // log says which and why.
    nav->OnErrorNavegacion = [](const char* nombre, int navegaciones, const char* url, DString&, int estado, bool&,
                                bool&) {
      DString l;
      l.Formatea("Web: navigation %d of \"%s\" failed (%d): %s", navegaciones, nombre ? nombre : "", estado,
                 url ? url : "");
      Traza(l.Texto());
    };
    // The generated page must stay until the browser has read it.
    nav->OnCargada = [this](bool) { Borra_Pagina_Generada(); };
    navegador_web_ = nav;
  }
  navegador_web_->Ancho_Preferido = int32_t(width() * (ancho ? 0.7 : 0.3));
  std::string direccion = url;
  static const std::string marca = "$(Senderix)";
  std::string generada;
  if (direccion.rfind(marca, 0) == 0) {
    const std::string carpeta = plat::Program_Folder();
    for (size_t i = direccion.find(marca); i != std::string::npos; i = direccion.find(marca, i + carpeta.size()))
      direccion.replace(i, marca.size(), carpeta);
    const size_t pregunta = direccion.find('?');
    const std::string fichero = direccion.substr(0, pregunta);
    if (Extension_Es(fichero, "hsxs")) {
      std::string parametros;
      if (pregunta != std::string::npos) {
        parametros = direccion.substr(pregunta + 1);
        for (char& c : parametros)
          if (c == '&') c = ';';
        parametros += ';';
      }
      const std::string salida = Cambia_Extension(fichero, "html");
      TVetraScriptHtml plantilla;
      Conecta_Script(plantilla);
      DString error;
      if (!plantilla.Expande_Plantilla(fichero.c_str(), parametros.c_str(), salida.c_str(), error)) {
        Error_Plantilla(error);
        return;
      }
      direccion = generada = salida;
    }
  }
  Coloca_Frame(navegador_web_, "Web", 2, true);
  // A page generated before and still unread gives way to this one.
  if (pagina_generada_ != generada) Borra_Pagina_Generada();
  pagina_generada_ = generada;
  if (OnNavegaWeb)
    OnNavegaWeb(navegador_web_, direccion, nombre);
  else
    navegador_web_->Abre_URL(direccion.c_str(), nombre);
  Distribuye_Paneles();
}

bool TAForm_DorodEDE::Comanda_Informe_Track() {
  TVolGPS* track = visor_ ? visor_->Busca_Track(visor_->Activo()) : nullptr;
  if (!track) return false;
  TVetraScriptHtml plantilla;
  Conecta_Script(plantilla);
  // The script names the track by its handle, which resolves only while the
  // track is still in the document.
  char parametros[64];
  std::snprintf(parametros, sizeof parametros, "track=VetraScript.ObjectAtPtr(%u);", plantilla.Handle(track));
  const std::filesystem::path carpeta(plat::Program_Folder());
  const std::string fuente = (carpeta / "templates" / "track template1.htm").string();
  const std::string salida = (carpeta / "temp" / "track.htm").string();
  std::error_code ec;
  std::filesystem::create_directories(carpeta / "temp", ec);
  DString error;
  if (!plantilla.Expande_Plantilla(fuente.c_str(), parametros, salida.c_str(), error)) {
    Error_Plantilla(error);
    return false;
  }
  Abre_Pagina_Web(salida.c_str(), true);
  return true;
}

void TAForm_DorodEDE::Cierra_Pagina_Web() {
  if (!navegador_web_ || (config && !config->Can_Close_Web_Frame.Valor())) return;
  Cierra_Frame_Directo(navegador_web_);
}

TFrame_Web_Navigator* TAForm_DorodEDE::Navegador_Web() const { return navegador_web_; }

void TAForm_DorodEDE::Instala_Comandas_Web() {
  // Page Up and Down scroll the page while the navigator shows.
  Frames_Paginas_Abiertos = [this, antes = Frames_Paginas_Abiertos] {
    return (navegador_web_ && navegador_web_->isVisible()) || (antes && antes());
  };
  // An empty address undocks the navigator and keeps it.
  ejecutor_.Pon_Manejador(556, [this](const TPeticionComanda& p) -> TElementoGPS* {
    if (*p.Parametro())
      Abre_Pagina_Web(p.Parametro(), false);
    else
      Abre_Pagina_Web(nullptr, false);
    return nullptr;
  });
  ejecutor_.Pon_Manejador(794, [this](const TPeticionComanda&) -> TElementoGPS* {
    Comanda_Informe_Track();
    return nullptr;
  });
}
