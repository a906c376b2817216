/*
 * Binds numbered commands, one menu item and the mobiles combo to the GPS receiver and to the
 * fleet of the view. Renaming, deleting and setting the interval go in one order: end the map
 * interaction, check that the protocol can do it, ask the user, then send. The fleet commands
 * change the active element or the fleet and finish in Flota_Cambiada, which fills the combo again
 * from the fleet. The handlers and the menu connection hold the window by reference, so it must
 * outlive both.
 */
#include "Unit_form_principal_gps.h"

#include <QComboBox>
#include <QMenu>
#include <QMenuBar>
#include <QSignalBlocker>

#include <charconv>
#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "Control_flota.h"
#include "Dstring.h"
#include "Ejecutor_comandas.h"
#include "Fichero_idioma.h"
#include "Idioma_gps.h"
#include "Lista_protocolos.h"
#include "Movingmap.h"
#include "Plat_dialogs.h"
#include "Protocolo.h"
#include "Protocolos.h"
#include "Unit_form_menus_principal.h"
#include "Unit_form_pregunta_texto.h"
#include "Unit_form_principal.h"
#include "Unit_frame_2d.h"

namespace {

using P = const TPeticionComanda&;

// Yes/No before a delete: anything but No goes ahead.
bool Confirma(const char* pregunta) {
  return plat::Message_Box(pregunta, Idioma_DorodEDE.Texto(1), plat::MB_YESNO | plat::MB_ICONQUESTION) != plat::IDNO;
}

// The receiver is read before the question so that its present name is the text offered for
// editing. A failed read or a cancelled question returns before anything is written.
void Nombre_GPS(TAForm_DorodEDE& w) {
  w.Cancela_Accion_Mapa();
  TProtocolos& p = Protocolos();
  if (!p.Puede_Poner_Nombre()) return;
  DString version, id1, id2, nombre;
  // The fourth identity text is the name the receiver holds.
  if (!p.Pregunta_Version(&version, &id1, &id2, &nombre)) return;
  if (!Pregunta_Texto(Idioma_Comunicaciones.Texto(31), Idioma_DorodEDE.Texto(1), nombre, &w)) return;
  p.Pon_Nombre_GPS(nombre.Texto());
}

// Shared by the three deletes: `puede` and `borra` are member pointers called on the one protocols
// object. The capability is tested before the question, so the user is not asked about something
// the receiver cannot do.
void Borra_Registros(TAForm_DorodEDE& w, bool (TProtocolos::*puede)(), const char* pregunta,
                     bool (TProtocolos::*borra)()) {
  w.Cancela_Accion_Mapa();
  TProtocolos& p = Protocolos();
  if (!(p.*puede)()) return;
  if (Confirma(pregunta)) (p.*borra)();
}

}  // namespace

// Example: " 2,5 " is trimmed, becomes "2.5", is read as 2.5 and returns 2. "0,9" is cut to 0 and
// gives -1, and so does "5 s", because text is left after the number.
int Intervalo_Segundos(const char* texto) {
  std::string t = texto ? texto : "";
  const size_t a = t.find_first_not_of(" \t");
  if (a == std::string::npos) return -1;
  // The search from the end must succeed, since a character that is no blank was found at `a`.
  t = t.substr(a, t.find_last_not_of(" \t") - a + 1);
  for (char& c : t)
    if (c == ',') c = '.';
  double v = 0;
  const auto r = std::from_chars(t.data(), t.data() + t.size(), v);
  // from_chars stops at the first character it can't use, so the end pointer must be compared to
  // refuse trailing text. It also accepts "inf" and "nan", which the finite test turns away; a
  // leading plus sign is an error.
  if (r.ec != std::errc() || r.ptr != t.data() + t.size() || !std::isfinite(v)) return -1;
  // Cut before the range test, so that 0.9 counts as 0 and is refused. The test in turn must
  // precede the conversion, because converting a double outside the range of int is undefined.
  v = std::trunc(v);
  // No receiver logs every 0 seconds or fewer; nor past what an int holds.
  if (v < 1 || v > INT_MAX) return -1;
  return int(v);
}

void ProgramarIntervaloClick(TAForm_DorodEDE& w) {
  w.Cancela_Accion_Mapa();
  TProtocolo* protocolo = Lista_Protocolos().Protocolo_Actual();
  if (!protocolo || !protocolo->Puede_Programar_Intervalo()) return;
  DString texto;
  if (!Pregunta_Texto(Idioma_Comunicaciones.Texto(32), Idioma_DorodEDE.Texto(1), texto, &w)) return;
  // The -1 of an unusable text fails the test below, and nothing is sent.
  const int segundos = Intervalo_Segundos(texto.Texto());
  if (segundos > 0) Protocolos().Programa_Intervalo(segundos);
}

namespace {

// The menu under `acciones` (submenus too) holding command 1012, with the
// position of that item; null when none.
QMenu* Menu_Con_Hora(const QList<QAction*>& acciones, QMenu* menu, int& posicion) {
  // Depth-first search. The menu bar passes a null `menu`, so an item lying directly on the bar
  // does not match; `posicion` is written only on a match and counts within the menu returned.
  for (int i = 0; i < acciones.size(); ++i) {
    if (auto* item = dynamic_cast<TMenuItemVetra*>(acciones[i]); item && menu && item->Comanda == 1012) {
      posicion = i;
      return menu;
    }
    if (QMenu* sub = acciones[i]->menu())
      if (QMenu* m = Menu_Con_Hora(sub->actions(), sub, posicion)) return m;
  }
  return nullptr;
}

bool Puede_Intervalo() {
  TProtocolo* p = Lista_Protocolos().Protocolo_Actual();
  return p && p->Puede_Programar_Intervalo();
}

}  // namespace

// The menus must be built before this call: the place is found through the clock item, and without
// it no item is added.
void Anyade_Item_Intervalo(TAForm_DorodEDE& w, QMenuBar* barra) {
  if (!barra) return;
  int i = -1;
  QMenu* menu = Menu_Con_Hora(barra->actions(), nullptr, i);
  if (!menu) return;
  const QList<QAction*> acciones = menu->actions();
  auto* intervalo = new QAction(QString::fromUtf8(Idioma_Comunicaciones.Texto(75)), menu);
  intervalo->setObjectName("MenuProgramarIntervalo");
  // A null position makes insertAction append. With the clock at index 4 of 5 actions, 5 is not
  // below 5 and the new item goes last.
  menu->insertAction(i + 1 < acciones.size() ? acciones[i + 1] : nullptr, intervalo);
  QObject::connect(intervalo, &QAction::triggered, menu, [&w] { ProgramarIntervaloClick(w); });
  // The protocol can change while the program runs, so the capability is asked again at each
  // opening of the menu.
  QObject::connect(menu, &QMenu::aboutToShow, intervalo, [intervalo] { intervalo->setVisible(Puede_Intervalo()); });
  intervalo->setVisible(Puede_Intervalo());
}

void CalibrarTiemposGPSClick(TAForm_DorodEDE& w) { w.Cancela_Accion_Mapa(); }

void Combo_Moviles_Elegido(TAForm_DorodEDE& w, int indice) {
  TDatos_DorodEDEwin* v = w.Visor();
  if (!v || indice < 0) return;
  // Selecting comes first because Movil_Actual below reads the result of this choice.
  v->Flota.Selecciona_Indice(indice);
  if (TDatosMovilMovingMap* m = v->Flota.Movil_Actual()) {
    TPuntoCoord c;
    m->Posicion_Actual(c, true, nullptr);
    v->Centra_En(c);
  }
  // Repainted even when no mobile is current, so that the view shows the lost selection too.
  v->Repinta(nullptr);
}

void Flota_Cambiada(TAForm_DorodEDE& w) {
  TDatos_DorodEDEwin* v = w.Visor();
  if (!v) return;
  w.Actu_Checks_Global();
  if (TMenusPrincipal* m = w.Menus(); m && m->Combo_Moviles) {
    QComboBox* combo = m->Combo_Moviles;
    // Refilling is no choice of the user's: the change event stays quiet.
    const QSignalBlocker quieto(combo);
    combo->clear();
    std::vector<std::string> nombres;
    // Stays -1 unless Lista_Nombres sets it; for the combo box that index means no selection.
    int actual = -1;
    v->Flota.Lista_Nombres(nombres, actual);
    for (const std::string& s : nombres) combo->addItem(QString::fromUtf8(s.c_str()));
    // Set after the filling, since Qt selects the first entry by itself when one is added to an
    // empty combo.
    combo->setCurrentIndex(actual);
  }
  w.Refresca_Paneles_MovingMap();
}

// Each handler returns nullptr, having no element to hand back.
void Instala_Comandas_GPS(TAForm_DorodEDE& w) {
  TEjecutorComandas& e = w.Ejecutor();
  e.Pon_Manejador(1018, [&w](P) -> TElementoGPS* {
    Nombre_GPS(w);
    return nullptr;
  });
  e.Pon_Manejador(1015, [&w](P) -> TElementoGPS* {
    Borra_Registros(w, &TProtocolos::Puede_Borrar_Tracks, Idioma_Vuelos.Texto(54), &TProtocolos::Borra_Tracks);
    return nullptr;
  });
  e.Pon_Manejador(1016, [&w](P) -> TElementoGPS* {
    Borra_Registros(w, &TProtocolos::Puede_Borrar_Balizas, Idioma_Balizas.Texto(40), &TProtocolos::Borra_Balizas);
    return nullptr;
  });
  e.Pon_Manejador(1017, [&w](P) -> TElementoGPS* {
    Borra_Registros(w, &TProtocolos::Puede_Borrar_Rutas, Idioma_Rutas.Texto(33), &TProtocolos::Borra_Rutas);
    return nullptr;
  });
  e.Pon_Manejador(1011, [&w](P) -> TElementoGPS* {
    w.Cancela_Accion_Mapa();
    // No receiver is set up: there is none to switch off (a key or a script
    // may still ask; the menus hide the entry).
    if (!Lista_Protocolos().Puerto_Configurado(0)) return nullptr;
    Protocolos().Apaga();
    return nullptr;
  });
  e.Pon_Manejador(1020, [&w](P) -> TElementoGPS* {
    w.Cancela_Accion_Mapa();
    // A named object, not a temporary: it lives until the handler returns and so spans the whole
    // time the panel is open.
    TParaMovingMapComm pausa(w.Visor());
    Protocolos().Edita_Panel_Control();
    return nullptr;
  });
  e.Pon_Manejador(1012, [&w](P) -> TElementoGPS* {
    w.Cancela_Accion_Mapa();
    TParaMovingMapComm pausa(w.Visor());
    Protocolos().Pon_Hora();
    return nullptr;
  });
  // The mobile of the selected element (itself or its track) becomes current.
  e.Pon_Manejador(280, [&w](P) -> TElementoGPS* {
    TDatos_DorodEDEwin* v = w.Visor();
    if (TElementoGPS* elem = v->Activo()) {
      if (TDatosMovilMovingMap* m = v->Busca_Movil(elem)) {
        v->Pon_Activo(m);
        v->Sigue_Movil(m);
      }
    }
    Flota_Cambiada(w);
    return nullptr;
  });
  e.Pon_Manejador(281, [&w](P) -> TElementoGPS* {
    TDatos_DorodEDEwin* v = w.Visor();
    // The cast gives null both for an empty selection and for another kind of element, so a
    // mobile's track being selected removes nothing.
    auto* m = dynamic_cast<TDatosMovilMovingMap*>(v->Activo());
    if (!m) return nullptr;
    // Deselected before the removal, so that the view does not keep the removed mobile as its
    // active element.
    v->Pon_Activo(nullptr);
    v->Flota.Borra_Movil(m);
    Flota_Cambiada(w);
    v->Repinta(nullptr);
    return nullptr;
  });
}
