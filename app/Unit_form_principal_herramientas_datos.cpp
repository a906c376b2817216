/*
 * Registers the handlers of several file, track and program commands with the window's executor.
 * Each handler captures a pointer to the window if it needs one, so the window must outlive the
 * executor's use of them. A cancelled file dialog ends its command without a message, while a
 * failed join or program start is reported in a box.
 */
#include "Unit_form_principal_herramientas_datos.h"

#include <QProcess>
#include <QString>
#include <QStringList>

#include "Config_gps.h"
#include "Conversiones.h"
#include "Dialogo_fichero.h"
#include "Ejecutor_comandas.h"
#include "Idioma_gps.h"
#include "Plat_dialogs.h"
#include "Unit_form_pregunta_coordenada.h"
#include "Unit_form_principal.h"
#include "Unit_form_principal_utiles_track.h"
#include "Unit_frame_2d.h"
#include "Vol_gps.h"

namespace {

// The static is built on the first call and returned by reference, which lets Pon_Arranca_Programa
// replace the starter that Arranca_Race uses later. The program goes as one string with an empty
// argument list, so a path with spaces is not split.
TArrancaPrograma& Arranca() {
  static TArrancaPrograma arranca = [](const std::string& programa) {
    return QProcess::startDetached(QString::fromStdString(programa), QStringList());
  };
  return arranca;
}

void Lugar_Destino(TAForm_DorodEDE& w) {
  TPuntoCoord c;
  const char* titulo = "Place to Go?";
  // The answer goes nowhere yet: the question is all the command does.
  if (w.OnPreguntaCoordenada)
    w.OnPreguntaCoordenada(c, titulo);
  else
    Pregunta_Coordenada(c, titulo, false, -1, nullptr, nullptr, w.Visor(), &w);
}

// A null or empty `dato` leads to the dialog. `ajusta` becomes true only for a file chosen there;
// a path given with the command is opened with false.
TElementoGPS* Abre_Fichero_Comanda(TAForm_DorodEDE& w, const char* dato) {
  std::string nombre = dato ? dato : "";
  bool ajusta = false;
  if (nombre.empty()) {
    TStringNomFitx elegido;
    if (!Dialogo_Fichero(42, elegido, DIALOGO_ABRIR, Idioma_Menu.Texto(138)) || elegido.Es_Vacio()) return nullptr;
    nombre = elegido.Texto();
    ajusta = true;
  }
  return w.Abre_Fichero(nombre, ajusta, 0, nullptr);
}

// Collects the non-null tracks in list order, which decides the track that receives the others.
// The view is fitted only after a successful join, but the checks are updated in both cases.
void Une_Todos_Los_Tracks(TAForm_DorodEDE& w) {
  TDatos_DorodEDEwin* visor = w.Visor();
  if (!visor) return;
  VectorP<TVolGPS> tracks(8, 8, false);
  for (TVolGPS* t : visor->Vuelos.Vuelos)
    if (t) tracks.Inserta(t);
  DString error;
  // The joined track stays in the first; the others are offered to be saved
  // and closed, the last first.
  if (!Une_Tracks(tracks, error, true)) {
    plat::Message_Box(error.Texto(), Idioma_DorodEDE.Texto(1), plat::MB_OK | plat::MB_ICONERROR);
  } else {
    visor->Zoom_Todo(false, nullptr);
  }
  tracks.Vacia();
  w.Actu_Checks_Global();
}

// 555: a script file chosen in the dialog runs with the host's services.
void Ejecuta_Script_Elegido(TAForm_DorodEDE& w) {
  TStringNomFitx elegido;
  if (!Dialogo_Fichero(50, elegido, DIALOGO_ABRIR, Idioma_DorodEDE.Texto(180)) || elegido.Es_Vacio()) return;
  w.Ejecuta_Fichero_Script(elegido.Texto());
}

// The configured path is used when there is one; the dialog serves only an empty path or a missing
// configuration. The chosen path is stored before the start is tried, so it is kept even if that
// start fails.
void Arranca_Race() {
  DString programa = config ? config->Path_RACE_program.Copia() : DString();
  if (programa.Es_Vacia()) {
    TStringNomFitx elegido;
    if (!Dialogo_Fichero(40, elegido, DIALOGO_ABRIR, "Select the RACE program") || elegido.Es_Vacio()) return;
    programa = elegido.Texto();
    if (config) config->Path_RACE_program.Set_Valor(programa.Texto());
  }
  if (!Arranca()(programa.Texto()))
    plat::Message_Box(Formatea_Idioma(Idioma_Windows.Texto(40), programa.Texto()).Texto(), Idioma_DorodEDE.Texto(1),
                      plat::MB_OK | plat::MB_ICONERROR);
}

}  // namespace

// An empty function brings back the detached start, so the stored starter can be called without a
// test. The condition is evaluated before the move.
void Pon_Arranca_Programa(TArrancaPrograma arranca) {
  Arranca() = arranca ? std::move(arranca) : [](const std::string& programa) {
    return QProcess::startDetached(QString::fromStdString(programa), QStringList());
  };
}

void Instala_Herramientas_Datos(TAForm_DorodEDE& ventana) {
  TAForm_DorodEDE* w = &ventana;
  TEjecutorComandas& e = ventana.Ejecutor();
  e.Pon_Manejador(268, [w](const TPeticionComanda&) -> TElementoGPS* {
    Lugar_Destino(*w);
    return nullptr;
  });
  // The request's text is the path to open.
  e.Pon_Manejador(554, [w](const TPeticionComanda& p) -> TElementoGPS* { return Abre_Fichero_Comanda(*w, p.Texto); });
  e.Pon_Manejador(729, [w](const TPeticionComanda&) -> TElementoGPS* {
    // Ends the map interaction before joining, which can close tracks that it may be working on.
    w->Cancela_Accion_Mapa();
    Une_Todos_Los_Tracks(*w);
    return nullptr;
  });
  e.Pon_Manejador(1112, [](const TPeticionComanda&) -> TElementoGPS* {
    Arranca_Race();
    return nullptr;
  });
  e.Pon_Manejador(555, [w](const TPeticionComanda&) -> TElementoGPS* {
    Ejecuta_Script_Elegido(*w);
    return nullptr;
  });
  e.Pon_Manejador(557, [w](const TPeticionComanda&) -> TElementoGPS* {
    w->Abre_Editor_Scripts();
    return nullptr;
  });
  Instala_Utiles_Track(ventana);
}
