// The main window's script host: every script it runs (a file opened, a text
// from the port or the web frame) reaches the program through the command
// executor, the map frame's repaint, the refresh of the interface, the map
// downloader and the picture of a track's graph.
#include <memory>
#include <string>

#include "Datos_script.h"
#include "Dib_formato.h"
#include "Fichero_idioma.h"
#include "Idc_senderix.h"
#include "Objetos_idc.h"
#include "Fichero_qor.h"
#include "Idioma_gps.h"
#include "Plat_dialogs.h"
#include "Plat_messages.h"
#include "Proceso_lento.h"
#include "Unit_form_principal.h"
#include "Unit_form_script.h"
#include "Unit_frame_2d.h"
#include "Vetrascript.h"
#include "Visor_senderix.h"
#include "Vol_gps.h"

namespace {
// A script that opens a script that opens it again would nest without end.
constexpr int kMax_Scripts_Anidados = 16;
}  // namespace

void TAForm_DorodEDE::Conecta_Script(TVetraScript& script) {
  script.Visor = visor_.get();
  // OpenWebPage and CloseWeb reach the docked navigator through command 556.
  script.Web_Disponible = true;
  if (!script.OnCommand)
    script.OnCommand = [this](void* remitente, int id, const char* texto, uint8_t pulsada) {
      if (!pulsada) return Ejecutar_Comanda(id, texto, true, TOrigenComanda::Script);
      return Ejecuta_Comanda_Externa(remitente, id, texto, true);
    };
  if (!script.OnRepaint)
    script.OnRepaint = [this](int) {
      if (frame_2d_) frame_2d_->Repinta_Ahora();
    };
  script.OnConfigChanged = [this](const char*, const char*) { Actu_Checks_Global(); };
  script.OnDownloadMap = [this](const char* texto) { Descarga_Mapa_Script(texto); };
  if (!script.OnCreateView2D)
    script.OnCreateView2D = [this](TElementoGPS* e, const char* fichero, int ancho, int alto, DString& error) {
      return Imagen_Zona_Script(e, fichero, ancho, alto, 0, error);
    };
  script.OnConfigComm = [this](int slot, const char* puerto, const char* protocolo, int baudios) {
    Configura_Puerto_Script(slot, puerto, protocolo, baudios);
  };
  if (!script.OnCreateGraph)
    script.OnCreateGraph = [this](TElementoGPS* e, const char* fichero, int ancho, int alto, DString& error) {
      if (!dynamic_cast<TVolGPS*>(e)) {
        error = "Error cast in EvCreateGraph";
        return false;
      }
      if (Crea_Grafica_Script(e, ancho, alto, fichero)) return true;
      error = Formatea_Idioma(Idioma_DorodEDE.Texto(51), fichero ? fichero : "");
      return false;
    };
}

bool TAForm_DorodEDE::Imagen_Zona_Script(TElementoGPS* elemento, const char* fichero, int ancho, int alto, int flag,
                                         DString& error) {
  TRectCoord zona;
  if (!elemento || !elemento->Anyade_Limites(zona) || !zona.Valido) {
    error = "The element has no area to draw";
    return false;
  }
  if (ancho <= 0 || alto <= 0 || !fichero || !*fichero) {
    error = "Wrong image size or file name";
    return false;
  }
  // A context of its own: the map view on screen stays as it is.
  IDC_Senderix dc;
  if (visor_->Dc)
    if (TProyeccion* p = visor_->Dc->Get_Proyeccion()) dc.Set_Proyeccion(*p);
  dc.Pon_Rect(TRectIG(0, 0, ancho, alto));
  dc.Zoom_Rect_Coord(zona, false);
  TImagenIG imagen;
  visor_->Pinta_en_Imagen(imagen, dc.Rect_Vista, dc, flag);
  TDibIGformat dib(imagen.bitmap, false);
  return dib.Graba(fichero, error);
}

namespace {

struct TScriptEnEspera {
  TVetraScriptDepurado* Script = nullptr;
  const char* Texto = nullptr;
};

bool Tarea_Script(void* dato, DString& error, TMonitorProc* monitor) {
  auto& d = *static_cast<TScriptEnEspera*>(dato);
  TVetraScriptDepurado& s = *d.Script;
  // Cancel ends the run between two nodes, as the script's own Exit would,
  // and wakes a Sleep in progress.
  monitor->Pon_Cancelacion([](void* p) { static_cast<TVetraScriptDepurado*>(p)->Monitor.Cancela(); }, &s);
  s.Callback_Depuracion = [monitor](TTokenCS&) {
    if (monitor->Flag_Cancelado.load(std::memory_order_relaxed)) throw TXExitScript();
  };
  // A position shows the window's Cancel; a script has no measure of its progress.
  monitor->Posicion = 0;
  const bool ok = s.Ejecuta(DString(d.Texto ? d.Texto : ""), error);
  monitor->Pon_Cancelacion(nullptr, nullptr);
  return ok;
}

}  // namespace

bool TAForm_DorodEDE::Ejecuta_Script(const char* texto, DString& error, DString& resultado, TVetraScript* script) {
  error.Vacia();
  resultado.Vacia();
  if (scripts_anidados_ >= kMax_Scripts_Anidados) {
    error = "Too many nested scripts";
    return false;
  }
  if (!script && scripts_anidados_ == 0 && plat::Is_Main_Thread() && !Hay_Proceso_Lento()) {
    // A run of its own started on this thread goes to a worker behind the
    // slow-process wait window, so a long script leaves the window answering
    // and Cancel ends it; everything that touches the document or a window
    // is called back on this thread.
    TVetraScriptDepurado en_espera;
    en_espera.En_Principal = [](const std::function<void()>& f) {
      if (!proceso_lento::Llama_En_Espera(f)) plat::Call_On_Main_Thread(f);
    };
    Conecta_Script(en_espera);
    TScriptEnEspera d{&en_espera, texto};
    ++scripts_anidados_;
    const bool ok = Ejecuta_Proceso_Lento(Tarea_Script, &d, error, "Running script...", Idioma_DorodEDE.Texto(1));
    --scripts_anidados_;
    if (ok) resultado = en_espera.Texto_Salida;
    return ok && error.Es_Vacia();
  }
  std::unique_ptr<TVetraScript> propio;
  if (!script) {
    propio = std::make_unique<TVetraScript>();
    script = propio.get();
  }
  Conecta_Script(*script);
  ++scripts_anidados_;
  const bool ok = script->Ejecuta(DString(texto ? texto : ""), error);
  --scripts_anidados_;
  if (ok) resultado = script->Texto_Salida;
  return ok && error.Es_Vacia();
}



bool TAForm_DorodEDE::Ejecuta_Texto_Script(const char* texto, TVetraScript* script) {
  DString error, resultado;
  if (!Ejecuta_Script(texto, error, resultado, script) && !error.Es_Vacia())
    plat::Message_Box(error.Texto(), Idioma_DorodEDE.Texto(1), plat::MB_OK);
  return true;
}

bool TAForm_DorodEDE::Ejecuta_Fichero_Script(const char* fichero) {
  TFicheroQOR f;
  DString texto;
  if (!f.Abre(fichero, MODO_LEER | MODO_BINARIO) || !f.Lee_Todo(texto)) {
    plat::Message_Box(Formatea_Idioma(Idioma_DorodEDE.Texto(50), fichero ? fichero : "").Texto(),
                      Idioma_DorodEDE.Texto(1), plat::MB_OK | plat::MB_ICONERROR);
    return false;
  }
  f.Cierra();
  return Ejecuta_Texto_Script(texto.Texto());
}

void TAForm_DorodEDE::Abre_Editor_Scripts() {
  if (!form_script_) form_script_ = new TForm_Script(this);
  form_script_->Abre("", [this](const char* texto, DString& error, DString& salida, TVetraScript* script) {
    return Ejecuta_Script(texto, error, salida, script);
  });
}
