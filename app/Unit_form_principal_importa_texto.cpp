/*
 * Imports a text file as a track (722) or as a waypoint list (415). Both collect the file, columns
 * and projection in a TPasos, read the lines, fill a new object and offer it to the view. A
 * cancelled question or an unreadable file returns before that object is created. The new object
 * belongs to the import until the view accepts it, and is deleted here otherwise. A summary of the
 * lines closes the import when there is something to tell.
 */
#include "Unit_form_principal_importa_texto.h"

#include <string>
#include <vector>

#include "Balizas.h"
#include "Config_gps.h"
#include "Dialogo_fichero.h"
#include "Ejecutor_comandas.h"
#include "Fichero_idioma.h"
#include "Idioma_gps.h"
#include "Importa_texto.h"
#include "Plat_dialogs.h"
#include "Proyeccion.h"
#include "Trocea_linea.h"
#include "Unit_form_importar_txt.h"
#include "Unit_form_principal.h"
#include "Unit_form_proyeccion.h"
#include "Unit_frame_2d.h"
#include "Vol_gps.h"

namespace {

// Takes the shortcut mark out of a menu text for use as a title: "&Import" becomes "Import". A
// text containing "&&", the menu form of a literal ampersand, is left whole.
std::string Sin_Ampersand(const char* texto) {
  std::string t = texto ? texto : "";
  if (const size_t p = t.find('&'); p != std::string::npos && t.find("&&") == std::string::npos) t.erase(p, 1);
  return t;
}

// After Pide_Proyeccion, `opciones` holds a pointer to `proyeccion` of this same object. Pass it
// by reference and keep it alive through the import: a copy would still point into the first one.
struct TPasos {
  TStringNomFitx fichero;
  std::string titulo;
  TImportaTexto opciones;
  TProyeccion proyeccion;
};

// The file and the text import dialog; false when either was cancelled.
bool Pide_Fichero_Y_Campos(TAForm_DorodEDE& w, int tipo, const char* titulo, const std::vector<int>& campos,
                           bool con_tramos, TPasos& p) {
  p.titulo = Sin_Ampersand(titulo);
  if (!Dialogo_Fichero(tipo, p.fichero, DIALOGO_ABRIR, p.titulo.c_str()) || p.fichero.Es_Vacio()) return false;
  TForm_Importar_TXT f(&w);
  bool tramos = true;
  if (!f.Pregunta(p.titulo.c_str(), p.fichero.Texto(), campos, p.opciones.Campos, p.opciones.Primarios,
                  p.opciones.Secundarios, con_tramos ? &tramos : nullptr))
    return false;
  // Without `con_tramos` the dialog gets no place for the answer and `tramos` keeps its initial
  // true, so both must hold.
  p.opciones.Tramos_Lineas_Vacias = con_tramos && tramos;
  return true;
}

// The projection and datum of the file's coordinates, offered as degrees.
bool Pide_Proyeccion(TAForm_DorodEDE& w, TPasos& p) {
  p.proyeccion.Asigna_Tipo(1);
  p.proyeccion.Asigna_Metrico(0);
  int datum = -1;
  const DString titulo = Formatea_Idioma(Idioma_Mapas.Texto(73), p.fichero.Nombre_Sin_Extension().Texto());
  bool carpeta = false, todo_en_uno = false, capa = false;
  // A hook set in the window answers instead of the dialog. The three flags only receive answers
  // and are not used afterwards.
  const bool ok = w.OnProyeccionDatum
                      ? w.OnProyeccionDatum(p.proyeccion, datum, titulo.Texto(), carpeta)
                      : w.Form_Proyeccion_Datum()->Ejecuta(p.proyeccion, datum, titulo.Texto(), TExtensionFichero{},
                                                           false, p.fichero.Texto(), carpeta, todo_en_uno, capa, false);
  if (!ok) return false;
  p.opciones.Proyeccion = &p.proyeccion;
  p.opciones.Datum = datum;
  return true;
}

// `con_vacias` keeps the blank lines in the result; the track import needs them, since they can
// separate its segments.
bool Lee_Lineas(const TPasos& p, bool con_vacias, std::vector<std::string>& lineas) {
  std::string texto;
  if (!Lee_Fichero_Texto(p.fichero.Texto(), texto)) {
    plat::Message_Box(Formatea_Idioma(Idioma_Windows.Texto(41), p.fichero.Texto()).Texto(), Idioma_DorodEDE.Texto(1),
                      plat::MB_OK | plat::MB_ICONERROR);
    return false;
  }
  lineas = Lineas_Texto(texto, con_vacias);
  return true;
}

// What was taken and what was not; silent only when every line with text
// became a point that was added.
void Informa(const TResultadoImporta& r, const std::string& no_anyadido = {}) {
  // Ten lines giving ten added points say nothing. An empty file has no bad lines either, but its
  // 0 points bring up the message.
  if (r.Ilegibles == 0 && r.Incompletas == 0 && r.Puntos > 0 && no_anyadido.empty()) return;
  std::string texto = Mensaje_Importa(r);
  if (!no_anyadido.empty()) texto += "\n" + no_anyadido;
  // Some bad lines beside good ones still count as added: 12 points and 3 unreadable lines show
  // the information icon, 0 points the warning.
  const bool anyadido = r.Puntos > 0 && no_anyadido.empty();
  plat::Message_Box(texto, Idioma_DorodEDE.Texto(1), plat::MB_OK | (anyadido ? plat::MB_ICONINFORMATION : plat::MB_ICONWARNING));
}

void Importa_Track(TAForm_DorodEDE& w) {
  w.Cancela_Accion_Mapa();
  TDatos_DorodEDEwin* visor = w.Visor();
  TPasos p;
  if (!visor || !Pide_Fichero_Y_Campos(w, 1, Idioma_Menu.Texto(155), Campos_Importa_Track(), true, p)) return;
  if (!Pide_Proyeccion(w, p)) return;
  std::vector<std::string> lineas;
  if (!Lee_Lineas(p, true, lineas)) return;
  // Built with the view's list as its parent but not yet in it; Anyade_Track below does that.
  auto* track = new TVolGPS(&visor->Vuelos);
  TResultadoImporta r;
  {
    // The inner block ends the busy cursor before any message box opens.
    plat::Busy_Cursor_Guard reloj;
    r = Importa_Track_Texto(lineas, p.opciones, *track);
  }
  // The track takes the text file's name with its own extension, "ruta.txt" giving "ruta.trk", so
  // that saving does not aim at the source. It is marked modified because that file has not been
  // written.
  TStringNomFitx nombre = p.fichero;
  nombre.Cambia_Extension("trk");
  track->Fichero = nombre;
  track->Marca_Modificado();
  // No track from a file without a single point; the same file loaded
  // already keeps the loaded track, as opening it a second time does.
  std::string no_anyadido;
  if (r.Puntos == 0) {
    delete track;
  } else if (!visor->Anyade_Track(track)) {
    delete track;
    no_anyadido = Formatea_Idioma(Idioma_DorodEDE.Texto(233), nombre.Texto()).Texto();
  }
  w.Actu_Checks_Global();
  Informa(r, no_anyadido);
}

void Importa_Balizas(TAForm_DorodEDE& w) {
  w.Cancela_Accion_Mapa();
  TDatos_DorodEDEwin* visor = w.Visor();
  if (!visor) return;
  // With one waypoint file at a time the imported list replaces every list
  // loaded: each modified one is offered for saving first, and Cancel keeps
  // them all and imports nothing.
  if ((!config || !config->Multiples_WaypointFiles.Valor()) && !visor->Pregunta_Guardar_Balizas(true)) return;
  TPasos p;
  if (!Pide_Fichero_Y_Campos(w, 49, Idioma_Menu.Texto(156), Campos_Importa_Balizas(), false, p)) return;
  std::vector<std::string> lineas;
  // Read before the projection is asked, so an unreadable file spares the user that question.
  if (!Lee_Lineas(p, true, lineas)) return;
  if (!Pide_Proyeccion(w, p)) return;
  auto* lista = new TBalizas(&visor->Balizas);
  TResultadoImporta r;
  {
    plat::Busy_Cursor_Guard reloj;
    r = Importa_Balizas_Texto(lineas, p.opciones, *lista);
    lista->Marca_Modificado();
    // The order of the test matters: with 0 points Anyade_Balizas is not called, and the lists
    // already loaded stay as they are.
    if (r.Puntos == 0 || !visor->Anyade_Balizas(lista)) {
      delete lista;
      lista = nullptr;
    }
    // `lista` was set to null if it was deleted, so the view is fitted only to a list that was
    // added.
    if (lista) visor->Zoom_Todo(true, nullptr);
  }
  w.Actu_Checks_Global();
  Informa(r);
}

}  // namespace

// The handlers keep a pointer to the window, which must stay alive as long as they can be called.
void Instala_Importa_Texto(TAForm_DorodEDE& ventana) {
  TAForm_DorodEDE* w = &ventana;
  ventana.Ejecutor().Pon_Manejador(722, [w](const TPeticionComanda&) -> TElementoGPS* {
    Importa_Track(*w);
    return nullptr;
  });
  ventana.Ejecutor().Pon_Manejador(415, [w](const TPeticionComanda&) -> TElementoGPS* {
    Importa_Balizas(*w);
    return nullptr;
  });
}
