/*
 * Gives the program's lower layers their dialogs: each wrapper here builds a form on the stack
 * over the main window, runs it and hands back its answer. Instala_Dialogos_Elementos registers
 * the wrappers as callbacks, and with nullptr it passes null to the same setters. The wrappers
 * share one pointer to the main window, read when a question is asked and not when the callback is
 * installed.
 */
#include "Instala_dialogos.h"

#include <QPointer>
#include <QWidget>

#include "Comm_pda.h"
#include "Elemento_io.h"
#include "Plat_dialogs.h"
#include "Plat_qt.h"
#include "Unit_form_guardar_todo.h"
#include "Unit_form_offset_track.h"
#include "Unit_form_pregunta_radios.h"
#include "Unit_form_pregunta_texto.h"
#include "Unit_form_preguntar_lista.h"
#include "Unit_form_anillos.h"
#include "Unit_form_proyeccion.h"
#include "Unit_form_seleccion_campos.h"
#include "Unit_form_tiempos_tracks.h"
#include "Unit_form_top50.h"
#include "Unit_form_unir_tracks.h"
#include "Unit_frame_3d.h"
#include "Visor_senderix_servicios.h"

namespace {

// Turns null by itself when the window is destroyed, so a late question gets a form without a
// parent and not a dangling pointer.
QPointer<QWidget> g_principal;

// The platform's box is shown over the main window (its dialog parent).
int Mensaje_Principal(void*, const char* texto, const char* caption, unsigned flags) {
  return plat::Message_Box(texto, caption, flags);
}

int Pregunta_Lista(const Vector<DString>& items, const char* pregunta, int indice, const char* titulo) {
  TForm_Preguntar_Lista f(g_principal);
  return f.Pregunta(items, pregunta, indice, titulo);
}

// One choice of a few as radio buttons, the first preselected; -1 when
// cancelled.
int Pregunta_Radios(QWidget* padre, const char* titulo, const char* grupo, const std::vector<DString>& opciones,
                    int indice) {
  // The form takes the program's own Vector, so the options are copied into one. The first
  // argument is at least 1 even for an empty list.
  Vector<DString> items(int32_t(opciones.size()) + 1, 4);
  for (const DString& o : opciones) items.Inserta(o);
  TForm_Pregunta_Radios f(padre ? padre : g_principal.data());
  // A cancel must be -1 because 0 is a valid answer, the first option.
  return f.Pregunta(items, indice, titulo, grupo) ? indice : -1;
}

// The question becomes the caption of the radio group and the title that of the form; the first
// option starts selected and -1 still means cancelled.
int Pregunta_Opciones(const std::vector<std::string>& opciones, const char* pregunta, const char* titulo) {
  std::vector<DString> items;
  for (const std::string& o : opciones) items.emplace_back(o.c_str());
  return Pregunta_Radios(g_principal, titulo, pregunta, items, 0);
}

// Every modified file in one check list; the unchecked ones leave the list.
bool Pregunta_Guardar_Todo(VectorP<TElementoGPS>& elementos) {
  TForm_Guardar_Todo f(g_principal);
  return f.Pregunta(elementos);
}

bool Pregunta_Desplazamiento(vector2D& xy, double& altura, double& baro, double& tiempo, const char* titulo,
                             bool ver_altura, bool ver_baro, bool ver_tiempo, bool prefija) {
  TForm_Offset_Track f(g_principal);
  return f.Pregunta(xy, altura, baro, tiempo, titulo, ver_altura, ver_baro, ver_tiempo, prefija);
}


bool Edita_Proyeccion(TProyeccion& proyeccion, int& datum) {
  TForm_Proyeccion f(g_principal);
  return f.Ejecuta(proyeccion, &datum);
}

}  // namespace

void Instala_Dialogos_Elementos(QWidget* principal) {
  // Set before the test, so that uninstalling also drops the parent the wrappers use.
  g_principal = principal;
  TElementoIO& io = TElementoIO::Global();
  // The setters get null in the order in which they are filled below; a setter added there needs
  // its line here too.
  if (!principal) {
    io.Pon_Callback(nullptr, nullptr);
    io.Pon_Seleccion_Campos(nullptr);
    io.Pon_Edita_Proyeccion(nullptr);
    TCommPDA::Pon_Pregunta_Lista(nullptr);
    visor_senderix::Pon_Pregunta_Opciones(nullptr);
    visor_senderix::Pon_Pregunta_Guardar_Todo(nullptr);
    visor_senderix::Pon_Pregunta_Desplazamiento(nullptr);
    visor_senderix::Pon_Dialogo_Anillos(nullptr);
    visor_senderix::Pon_Dialogo_Unir_Tracks(nullptr);
    visor_senderix::Pon_Dialogo_Tiempos_Track(nullptr);
    plat::Set_Text_Question(nullptr);
    Instala_Paint_TOP50(nullptr);
    return;
  }
  io.Pon_Callback(Mensaje_Principal, principal);
  io.Pon_Seleccion_Campos(Selecciona_Campos);
  io.Pon_Edita_Proyeccion(Edita_Proyeccion);
  TCommPDA::Pon_Pregunta_Lista(Pregunta_Lista);
  visor_senderix::Pon_Pregunta_Opciones(Pregunta_Opciones);
  visor_senderix::Pon_Pregunta_Guardar_Todo(Pregunta_Guardar_Todo);
  visor_senderix::Pon_Pregunta_Desplazamiento(Pregunta_Desplazamiento);
  // The lambda captures nothing: g_principal is a global and is read at each call.
  visor_senderix::Pon_Dialogo_Anillos([](bool fijo) { return Edita_Anillos(fijo, g_principal); });
  visor_senderix::Pon_Dialogo_Unir_Tracks([](TVolGPS& a, TVolGPS& b, int tipo) {
    TForm_Unir_Tracks f(g_principal);
    f.Une_Tracks(a, b, tipo);
  });
  visor_senderix::Pon_Dialogo_Tiempos_Track([](TVolGPS& track) {
    TForm_Tiempos_Tracks f(g_principal);
    return f.Asigna_Tiempos(track);
  });
  TFrame_3D::Pregunta_Radios = Pregunta_Radios;
  // The platform's text question (asked on the main thread) through the
  // program's text form.
  plat::Set_Text_Question([](const std::string& caption, const std::string& prompt, std::string& value) {
    // The form edits a copy, and value is written only after an accept, so a cancel leaves the
    // caller's text as it was. Prompt and caption change places in the call.
    DString texto(value.c_str());
    if (!Pregunta_Texto(prompt.c_str(), caption.c_str(), texto)) return false;
    value = texto.Texto();
    return true;
  });
  // The hidden window the TOP50 library draws through, made on first use.
  Instala_Paint_TOP50(principal);
}
