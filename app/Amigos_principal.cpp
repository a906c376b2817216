/*
 * Carries the friends command from wizard to running link, and turns a version answer into a
 * popup. The accepted wizard's flag is stored first; the port record then goes into the shared
 * configuration, and the fleet thread starts last, since a live link reads its slot's protocol
 * from that list. The version answer shares no state with this path.
 */
#include "Amigos_principal.h"

#include <QTimer>

#include <cstdlib>
#include <string>

#include "Config_gps.h"
#include "Unit_frame_2d.h"
#include "Diccionario.h"
#include "Plat_folders.h"
#include "Registra.h"
#include "Unit_form_notificaciones.h"
#include "Unit_form_principal.h"
#include "Unit_form_wizard_amigos.h"
#include "Version_programa.h"

namespace {

constexpr int kPuerto_Amigos = 2;

}  // namespace

void Arranca_Canal_Amigos(TAForm_DorodEDE& w) {
  TDatos_DorodEDEwin* v = w.Visor();
  if (!v || !config || v->Flota.Hilo_Activo(kPuerto_Amigos)) return;
  TConfigPuerto p;
  // Starts from the stored record, so settings other than the owner, protocol name and port kind
  // set below survive.
  if (config->Puertos.Existe(kPuerto_Amigos)) p = config->Puertos.Get_Puerto(kPuerto_Amigos);
  p.Propietario = config;
  p.Nombre_Protocolo = "Vetra-Friends";
  p.Puerto = TConfigPuerto::Puerto_Internet;
  config->Puertos.Pon_Puerto(kPuerto_Amigos, p);
  w.Muestra_Paneles_MovingMap(true, true);
  v->Flota.Arranca_Tiempo_Real(kPuerto_Amigos, v->Evento_Datos);
  if (w.TimerPlay) w.TimerPlay->start();
  config->GPRS_Sending_Enabled.Set_Valor(true);
  w.Actu_Checks_Global();
}

bool Abre_Amigos(TAForm_DorodEDE& w) {
  TDatos_DorodEDEwin* v = w.Visor();
  if (!config || (v && v->Flota.Hilo_Activo(kPuerto_Amigos))) return false;
  bool ok;
  {
    // The inner block destroys the wizard before the link starts or the checks are refreshed.
    TForm_Wizard_Amigos asistente(&w);
    ok = asistente.Ejecuta();
  }
  if (!ok) {
    w.Actu_Checks_Global();
    return false;
  }
  config->GPRS_Sending_Config_Ok.Set_Valor(true);
  Arranca_Canal_Amigos(w);
  return true;
}

void Respuesta_Version(TAForm_DorodEDE& w, int ok, const DString& texto) {
  if (ok != 1) return;
  TDiccionarioQOR d;
  d.Lee_Texto(texto.Texto());
  const double reciente = std::atof(d.Valor("RecentPCVersion").Texto());
  // The cast drops decimals: an announced 812.7 counts as 812 and shows nothing to a program at
  // 812. Text that is no number reads as 0.
  if (int(reciente) <= Obten_Version_Programa()) return;
  TForm_Notificaciones& n = Form_Notificaciones(&w);
  n.Vacia();
  n.Titulo = "New Version!";
  n.Icono = TStringNomFitx(plat::Program_Folder() + "/symbols/internal/senderix.ico");
  n.Duracion = TDifTemps(20.0);
  // What a link does (download, web page, command) is the link handler's;
  // until it is installed a click is written to the log.
  n.OnEnlace = [](const DString& enlace) { Traza((std::string("Notification link: ") + enlace.Texto()).c_str()); };
  n.Anyade_Enlace("Opciones", "qvtx://Senderix.Exec(501);", true);
  n.Anyade_Texto(d.Valor("VersionMessage").Texto());
  n.Anyade_Enlace("Download New Version", (std::string("cvdw://") + d.Valor("PCDownloadURL").Texto()).c_str(), false);
  n.Anyade_Enlace("See new features", d.Valor("WebRecentNews").Texto(), false);
  n.Muestra();
}
