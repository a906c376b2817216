/*
 * Starts and stops the live links on port slots 1 and 2 and sets the delay of the delayed
 * animation. Instala_Comandas_Canales ties command ids to the functions here. Commands 251, 252,
 * 258 and 242 act as switches: when their slot already runs they stop it, otherwise they start it.
 * A start shows the live-data panels, then starts the fleet's link and the play timer, and
 * refreshes the window's checks last. For slot 2 the port settings, and the channel filter when
 * there is one, are written before the link starts.
 */
#include "Canales_principal.h"

#include <QSignalBlocker>
#include <QSlider>
#include <QTimer>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>

#include "Config_gps.h"
#include "Control_flota.h"
#include "Dstring.h"
#include "Ejecutor_comandas.h"
#include "Fichero_idioma.h"
#include "Idioma_gps.h"
#include "Internet_qor.h"
#include "Lista_protocolos.h"
#include "Noticias_principal.h"
#include "Plat_dialogs.h"
#include "Plat_folders.h"
#include "Protocolo_vtr.h"
#include "Unit_form_esperar_url.h"
#include "Unit_form_menus_principal.h"
#include "Unit_form_pregunta_texto.h"
#include "Unit_form_principal.h"
#include "Unit_form_wizard_amigos.h"
#include "Unit_frame_2d.h"
#include "Unit_frame_3d.h"

namespace {

constexpr int kSlot_Internet = 2;
constexpr int kSlot_Segundo_Serie = 1;

// The broadcast protocol of the program's list, whose channel filter the
// link copies when it starts.
TProtocolo_VTR_Broadcast* Protocolo_Broadcast() {
  TListaProtocolos& l = Lista_Protocolos();
  // The count is compared first, so Existe and Elem are not asked for an index past the end. The
  // cast gives null when an object of another class sits there, so callers test the result.
  if (l.Num_Elems() <= PROT_VTR_BROADCAST || !l.Existe(PROT_VTR_BROADCAST)) return nullptr;
  return dynamic_cast<TProtocolo_VTR_Broadcast*>(&l.Elem(PROT_VTR_BROADCAST));
}

// Stops the link of the slot; the live-data frames go once nothing runs.
void Para_Slot(TAForm_DorodEDE& w, int slot) {
  // The caller must have found w.Visor() non-null; it is used here without a test.
  TDatos_DorodEDEwin* v = w.Visor();
  v->Flota.Para_Tiempo_Real(slot, v->Dc);
  // The other slot may still be live, so the panels stay until no link is active.
  if (!v->Flota.Esta_Activo()) w.Muestra_Paneles_MovingMap(false, false);
}

// The sponsor image of the broadcast view, from the information service,
// into the program's symbols; false (reported) when it did not come.
bool Descarga_Patrocinador(TAForm_DorodEDE& w) {
  const std::string servidor = URL_Servicio(Servidor_Version());
  if (servidor.empty()) {
    Aviso_Servicio_No_Configurado("Version_Server");
    return false;
  }
  const std::string url = servidor + "/broadcast/sponsor.png";
  const std::string fichero = plat::Program_Folder() + "/symbols/internal/sponsor.png";
  // A downloader set on the window takes the place of the waiting form. Its failure is shown in a
  // box, with the address when it left no error text.
  if (w.Descargador_URL) {
    std::string nombre;
    DString error;
    if (w.Descargador_URL(url, fichero, nombre, error)) return true;
    plat::Message_Box(error.Es_Vacia() ? url : error.Texto(), Idioma_DorodEDE.Texto(1), plat::MB_OK | plat::MB_ICONERROR);
    return false;
  }
  TForm_Esperar_URL espera(&w);
  // The picture there stays unless a real one comes.
  espera.Internet.Rechaza_Paginas_Error = true;
  return espera.Descarga_URL(url.c_str(), fichero.c_str(), "Downloading sponsor image.");
}

}  // namespace

namespace {

void Avisa_Frame_3D(TAForm_DorodEDE& w) {
  if (TFrame_3D* f = w.Frame_3D()) f->Activa_Bucle_Movil();
}

std::function<void(TAForm_DorodEDE&)>& Aviso_Retraso_3D() {
  static std::function<void(TAForm_DorodEDE&)> aviso = Avisa_Frame_3D;
  return aviso;
}

}  // namespace

void Pon_Aviso_Retraso_3D(std::function<void(TAForm_DorodEDE&)> aviso) {
  // An empty std::function would throw when called, so the default is stored instead.
  Aviso_Retraso_3D() = aviso ? std::move(aviso) : Avisa_Frame_3D;
}

// The value goes into config before the notice at the end, so whoever is told can already read the
// new delay there. Without config the bar and the notice are still served.
void Pon_Retraso_Animacion(TAForm_DorodEDE& w, double segundos) {
  if (config) config->Animacion_Retardada.Set_Valor(TDifTemps(segundos));
  if (TMenusPrincipal* m = w.Menus()) {
    if (QSlider* barra = m->Barra_Animacion) {
      // The bar holds whole seconds: moving it must not round the delay.
      QSignalBlocker bloqueo(barra);
      barra->setValue(int(std::lround(segundos)));
    }
  }
  Aviso_Retraso_3D()(w);
}

void Arranca_Canal_Internet(TAForm_DorodEDE& w, int tipo) {
  TDatos_DorodEDEwin* v = w.Visor();
  if (!v || !config || v->Flota.Hilo_Activo(kSlot_Internet)) return;
  TConfigPuerto p;
  // Settings already stored for the slot are the base: the fields not set below keep their values.
  if (config->Puertos.Existe(kSlot_Internet)) p = config->Puertos.Get_Puerto(kSlot_Internet);
  p.Propietario = config;
  p.Nombre_Protocolo = tipo == Canal_Vista_Broadcast ? "Vetra-Broadcast" : "Vetra-Friends";
  p.Puerto = TConfigPuerto::Puerto_Internet;
  config->Puertos.Pon_Puerto(kSlot_Internet, p);
  w.Muestra_Paneles_MovingMap(true, true);
  v->Flota.Arranca_Tiempo_Real(kSlot_Internet, v->Evento_Datos);
  if (w.TimerPlay) w.TimerPlay->start();
  if (tipo == Canal_Amigos) config->GPRS_Sending_Enabled.Set_Valor(true);
  w.Actu_Checks_Global();
}

void Comanda_Canal_Internet(TAForm_DorodEDE& w, int tipo, const char* datos) {
  w.Cancela_Accion_Mapa();
  TDatos_DorodEDEwin* v = w.Visor();
  if (!v || !config) return;
  // Tested before the kind is looked at: with slot 2 busy, each of the three commands stops it,
  // whichever kind of link is running.
  if (v->Flota.Hilo_Activo(kSlot_Internet)) {
    Para_Slot(w, kSlot_Internet);
    w.Actu_Checks_Global();
    return;
  }
  // The wizard starts the friends link itself when it ends with OK, so nothing is left to do here.
  if (tipo == Canal_Amigos && !config->GPRS_Sending_Config_Ok.Valor()) {
    Asistente_Amigos(w);
    return;
  }
  if (tipo == Canal_Pagina_Broadcast || tipo == Canal_Vista_Broadcast) {
    const std::string texto = datos ? datos : "";
    std::string canal, url;
    bool ancho = true, con_canal = false;
    if (texto.empty()) {
      const std::string servidor = URL_Servicio(Servidor_Aplicacion());
      if (servidor.empty()) {
        Aviso_Servicio_No_Configurado("Servidor_Aplicacion");
        return;
      }
      url = servidor + "/broadcast?lang=" + std::to_string(config->num_idioma.Valor()) + "&vetra=1";
    } else {
      // The page's address is the rest of the text: a comma of its own
      // query stays in it.
      const size_t coma = texto.find(',');
      // "Alfa,pag?a=1,2" gives channel "Alfa" and address "pag?a=1,2". Without a comma, coma is
      // npos, the whole text is the channel and url stays empty.
      canal = texto.substr(0, coma);
      if (coma != std::string::npos) url = texto.substr(coma + 1);
      con_canal = true;
      ancho = false;
      if (canal == "Admin") canal.clear();
    }
    // Done before the delay, the page and the filter are touched, so a failed image leaves them as
    // they were.
    if (tipo == Canal_Vista_Broadcast && con_canal && !Descarga_Patrocinador(w)) return;
    Pon_Retraso_Animacion(w, 120.0);
    if (!con_canal) {
      // Cancelling or answering nothing only leaves out "ap"; the page opens all the same. The
      // answer is encoded so that an "&" in it cannot begin another parameter.
      DString clave;
      if (Pregunta_Texto("Senderix", Idioma_DorodEDE.Texto(1), clave, nullptr, 0, 0, 1) && !clave.Es_Vacia())
        url += "&ap=" + Codifica_Valor_URL(clave.Texto());
    }
    Abre_Pagina_Servicio(w, url, ancho);
    // With empty command data the page is all there is: no link starts.
    if (!con_canal) return;
    config->CambioMapa_MovingMap.Set_Valor(0);
    config->Usar_Linea_Proa.Set_Valor(false);
    if (TProtocolo_VTR_Broadcast* b = Protocolo_Broadcast()) b->Pon_Canal(canal.c_str());
  }
  Arranca_Canal_Internet(w, tipo);
}

bool Asistente_Amigos(TAForm_DorodEDE& w) {
  w.Cancela_Accion_Mapa();
  TDatos_DorodEDEwin* v = w.Visor();
  if (!config || (v && v->Flota.Hilo_Activo(kSlot_Internet))) return false;
  // The block destroys the wizard's form before the link is started.
  bool ok;
  {
    TForm_Wizard_Amigos asistente(&w);
    ok = asistente.Ejecuta();
  }
  if (!ok) {
    w.Actu_Checks_Global();
    return false;
  }
  config->GPRS_Sending_Config_Ok.Set_Valor(true);
  Arranca_Canal_Internet(w, Canal_Amigos);
  return true;
}

// Unlike slot 2, slot 1 is not configured here: its port must already exist in the configuration.
void Conmuta_Segundo_Puerto(TAForm_DorodEDE& w) {
  w.Cancela_Accion_Mapa();
  TDatos_DorodEDEwin* v = w.Visor();
  if (!v || !config) return;
  if (v->Flota.Hilo_Activo(kSlot_Segundo_Serie)) {
    Para_Slot(w, kSlot_Segundo_Serie);
  } else if (!config->Puertos.Existe(kSlot_Segundo_Serie)) {
    plat::Message_Box(Idioma_Windows.Texto(30), Idioma_DorodEDE.Texto(1),
                      plat::MB_OK | plat::MB_ICONERROR);
    return;
  } else {
    w.Muestra_Paneles_MovingMap(true, false);
    v->Flota.Arranca_Tiempo_Real(kSlot_Segundo_Serie, v->Evento_Datos);
    if (w.TimerPlay) w.TimerPlay->start();
  }
  w.Actu_Checks_Global();
}

void Pregunta_Retraso_Animacion(TAForm_DorodEDE& w) {
  if (!config) return;
  // to_chars is given one byte less than the buffer, which leaves room for the terminator. A delay
  // of 90 seconds is offered as "1.5".
  char actual[64];
  const double minutos = config->Animacion_Retardada.Get_Valor().Segundos() / 60.0;
  const auto r = std::to_chars(actual, actual + sizeof actual - 1, minutos);
  *r.ptr = 0;
  DString respuesta(actual);
  if (!Pregunta_Texto(Idioma_DorodEDE.Texto(236), Idioma_DorodEDE.Texto(1), respuesta, nullptr, 0, 0, 0)) return;
  // A decimal point only, whatever the user's locale: "1,5" reads as 1.
  const std::string t = respuesta.Texto();
  // from_chars accepts neither leading blanks nor a plus sign, so both are skipped by hand.
  size_t i = 0;
  while (i < t.size() && (t[i] == ' ' || t[i] == '+')) ++i;
  // An empty, unreadable, out-of-range or non-finite answer ("inf", "nan") counts as 0, which sets
  // the delay to 0; only cancelling keeps the old one. "2.5" becomes 150 seconds.
  double valor = 0;
  if (std::from_chars(t.data() + i, t.data() + t.size(), valor).ec != std::errc() || !std::isfinite(valor)) valor = 0;
  Pon_Retraso_Animacion(w, valor * 60.0);
}

void Instala_Comandas_Canales(TAForm_DorodEDE& w) {
  using P = const TPeticionComanda&;
  TEjecutorComandas& e = w.Ejecutor();
  for (auto [id, tipo] : {std::pair{251, int(Canal_Amigos)}, std::pair{252, int(Canal_Pagina_Broadcast)},
                          std::pair{258, int(Canal_Vista_Broadcast)}}) {
    // The handlers hold w by reference, so the window must outlive them. The kind is copied into
    // each handler, as the loop variable is gone when the command runs.
    e.Pon_Manejador(id, [&w, tipo = tipo](P p) -> TElementoGPS* {
      Comanda_Canal_Internet(w, tipo, p.Parametro());
      return nullptr;
    });
  }
  e.Pon_Manejador(253, [&w](P) -> TElementoGPS* {
    Asistente_Amigos(w);
    return nullptr;
  });
  e.Pon_Manejador(242, [&w](P) -> TElementoGPS* {
    Conmuta_Segundo_Puerto(w);
    return nullptr;
  });
  e.Pon_Manejador(250, [&w](P) -> TElementoGPS* {
    Pregunta_Retraso_Animacion(w);
    return nullptr;
  });
}
