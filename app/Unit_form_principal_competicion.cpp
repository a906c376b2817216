#include "Unit_form_principal_competicion.h"

#include <QMetaObject>
#include <QPointer>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>

#include "Config_gps.h"
#include "Ejecutor_comandas.h"
#include "Elemento_io.h"
#include "Idioma_gps.h"
#include "Libro_de_vuelo.h"
#include "Nom_fitx.h"
#include "Nombres_igc.h"
#include "Plat_dialogs.h"
#include "Rect_coord.h"
#include "Unit_form_pregunta_texto.h"
#include "Unit_form_principal.h"
#include "Unit_frame_2d.h"
#include "Unit_frame_optimizacion.h"
#include "Visor_senderix.h"
#include "Vol_gps.h"

namespace {

// The one frame of the window (owned by the frame manager's panels while shown).
QPointer<TFrame_Optimizacion>& Frame_Abierto() {
  static QPointer<TFrame_Optimizacion> frame;
  return frame;
}

// The id of the track the open frame optimises.
uint64_t id_track = 0;

void Cierra_Frame(TAForm_DorodEDE& ventana, TFrame_Optimizacion* f) {
  if (!f) return;
  f->OnCierre = nullptr;
  f->Quita_Ruta();
  ventana.Retira_Frame(f);
  Frame_Abierto() = nullptr;
  id_track = 0;
  f->deleteLater();
}

void Error_Optimizacion(const char* texto) {
  plat::Message_Box(texto, Idioma_DorodEDE.Texto(1), plat::MB_OK | plat::MB_ICONERROR);
}

// Upper case, cut at the first of its first three characters that is not a
// letter A to Z.
std::string Codigo_Valido(const char* respuesta) {
  std::string r = respuesta ? respuesta : "";
  for (char& c : r) c = char(std::toupper((unsigned char)c));
  for (size_t i = 0; i < r.size() && i < 3; ++i)
    if (r[i] < 'A' || r[i] > 'Z') {
      r.resize(i);
      break;
    }
  return r;
}

// A tenth of the course's larger side around it, so that its turnpoints stand
// clear of the map's edges.
double Margen_Curso(const TRectCoord& r) {
  return 0.1 * std::max(r.Ancho_Metros(), r.Alto_Metros());
}

std::string Minusculas(std::string s) {
  for (char& c : s) c = char(std::tolower((unsigned char)c));
  return s;
}

}  // namespace

bool Pide_Codigo_IGC() {
  if (!config) return false;
  const DString actual = config->Default_IGC_Name.Copia();
  if (!actual.Es_Vacia() && Minusculas(actual.Texto()) != "xyyy") return true;
  DString respuesta;
  std::string codigo;
  do {
    if (!Pregunta_Texto(Idioma_Vuelos.Texto(242), Idioma_DorodEDE.Texto(1), respuesta)) return false;
    codigo = Codigo_Valido(respuesta.Texto());
    respuesta = codigo.c_str();
  } while (codigo.size() < 3);
  config->Default_IGC_Name.Set_Valor(("X" + codigo.substr(0, 3)).c_str());
  return true;
}

bool Asegura_Fichero_IGC(TVolGPS& track) {
  TStringNomFitx stem = track.Fichero;
  Nombre_IGC_Corto(track, stem, 1);
  const std::string base = track.Fichero.Nombre_Sin_Extension().Texto();
  const std::string corto = stem.Nombre_Sin_Extension().Texto();
  if (!track.Esta_Modificado() && base.substr(0, 7) == corto.substr(0, 7) &&
      Minusculas(track.Fichero.Extension().Texto()) == "igc")
    return true;
  const TStringNomFitx antiguo = track.Fichero;
  TStringNomFitx nuevo = track.Fichero;
  // The dialog opens in the track's own folder: a name read relative to the
  // working folder is made whole first.
  if (!nuevo.Es_Vacio() && !nuevo.Es_Absoluto()) {
    std::error_code e;
    const std::filesystem::path p = std::filesystem::absolute(nuevo.Texto(), e);
    if (!e) nuevo.Asigna(p.lexically_normal().string().c_str());
  }
  nuevo.Cambia_Nombre((corto + ".igc").c_str());
  track.Fichero = nuevo;
  if (!TElementoIO::Global().Guarda_Como(track, -1, Idioma_Vuelos.Texto(315))) {
    track.Fichero = antiguo;
    return false;
  }
  // The claim is made from the file: the track becomes what was written.
  const TStringNomFitx guardado = track.Fichero;
  track.Vacia();
  DString error;
  if (!track.Abre(guardado.Texto(), error, nullptr)) {
    Error_Optimizacion(error.Texto());
    return false;
  }
  return true;
}

bool PopupVuelosOptimizarClick(TAForm_DorodEDE& ventana) {
  TDatos_DorodEDEwin* visor = ventana.Visor();
  if (!visor) return false;
  visor->Termina_Edicion_Track();
  if (Frame_Abierto()) return Conmuta_Optimizacion(ventana, nullptr);
  // The track under the context menu; by id (a key, the port) the selected
  // track or the only one loaded.
  TVolGPS* t = ventana.Track_Menu();
  if (!t) t = visor->Busca_Track(visor->Activo());
  if (!t && visor->Vuelos.Num_Tracks() == 1) t = &visor->Vuelos.Track(visor->Vuelos.Primer_Indice());
  if (!t) return false;
  if (Libro_Vuelos().Es_Libro_Servidor()) {
    Error_Optimizacion("Trailhub flights cannot be sent to OLC");
    return false;
  }
  if (!Pide_Codigo_IGC()) return false;
  if (!t->Tiene_Tiempos()) {
    Error_Optimizacion("This track no time information. Tracks with no time cannot be optimized");
    return false;
  }
  if (!Asegura_Fichero_IGC(*t)) return false;
  return Conmuta_Optimizacion(ventana, t);
}

bool Conmuta_Optimizacion(TAForm_DorodEDE& ventana, TVolGPS* track) {
  if (TFrame_Optimizacion* f = Frame_Abierto()) {
    Cierra_Frame(ventana, f);
    return true;
  }
  TDatos_DorodEDEwin* visor = ventana.Visor();
  if (!track || !visor) return false;
  auto* f = new TFrame_Optimizacion;
  Frame_Abierto() = f;
  id_track = track->Id_Elemento();
  TVisorOLC v;
  v.Rutas = &visor->Rutas;
  v.Contiene = [visor](const TElementoGPS* e) { return visor->Contiene_Elemento(e); };
  v.Redibuja = [visor] {
    visor->Contexto.Redibujado_Total = true;
    visor->Repinta(nullptr);
  };
  TAForm_DorodEDE* w = &ventana;
  // The course is fitted once the docked frame has taken its room from the map.
  v.Encuadra = [w](TElementoGPS* e) {
    TRectCoord r;
    if (!e || !e->Anyade_Limites(r) || !r.Valido) return;
    QMetaObject::invokeMethod(
        w,
        [w, r] {
          if (TDatos_DorodEDEwin* v = w->Visor()) v->Zoom_a_Zona(r, Margen_Curso(r));
        },
        Qt::QueuedConnection);
  };
  // The frame's close button goes through the window, after the click.
  f->OnCierre = [w](TFrame_Optimizacion* fr) {
    QMetaObject::invokeMethod(w, [w, p = QPointer<TFrame_Optimizacion>(fr)] { Cierra_Frame(*w, p); },
                              Qt::QueuedConnection);
  };
  ventana.Coloca_Frame(f, Idioma_OLC.Texto(46), 0, false);
  f->Inicializa(v, track, nullptr);
  return true;
}

TFrame_Optimizacion* Frame_Optimizacion() { return Frame_Abierto().data(); }

uint64_t Id_Track_Optimizacion() { return Frame_Abierto() ? id_track : 0; }

void Cierra_Optimizacion(TAForm_DorodEDE& ventana) { Cierra_Frame(ventana, Frame_Abierto()); }

void Instala_Optimizacion_Tracks(TAForm_DorodEDE& ventana) {
  TAForm_DorodEDE* w = &ventana;
  ventana.Cierres_Frame["TFrame_Optimizacion"] = [w](QWidget* f) {
    Cierra_Frame(*w, dynamic_cast<TFrame_Optimizacion*>(f));
  };
  ventana.Ejecutor().Pon_Manejador(766, [w](const TPeticionComanda&) -> TElementoGPS* {
    PopupVuelosOptimizarClick(*w);
    return nullptr;
  });
}
