#pragma once
// The user-facing layer around the elements' own file operations: the right
// dialog for a name, the question before a modified element is closed, saves
// and loads on the slow-task runner under its waiting window, the export of an
// element as a tab-separated table of chosen fields, the warning before a load
// that may not fit in memory, and every message through the one callback the
// main window installs.
//
// Dialogs and messages run on the main thread; the element's own read or write
// runs as a slow task, while the view's painting is paused through the hook the
// viewer installs, so nothing on the main thread uses the element meanwhile.
#include <cstdint>

#include "Dstring.h"
#include "Nom_fitx.h"

class TFileThumbPaint;
class TCampos;
class TElementoGPS;
class TProyeccion;

class TElementoIO {
 public:
  // (user data, text, caption, flags) -> the answer of a message box.
  using TFuncMensaje = int (*)(void* usuario, const char* texto, const char* caption, unsigned flags);
  // The field chooser: the fields offered, the chosen ones out; false = cancelled.
  using TFuncSeleccionCampos = bool (*)(const TCampos& ofrecidos, TCampos& elegidos);
  // Edits the export projection and its datum; false = cancelled.
  using TFuncEditaProyeccion = bool (*)(TProyeccion& proyeccion, int& datum);
  // Pauses (true) and resumes (false) painting around a task that uses an element.
  using TFuncPausaPintura = void (*)(void* usuario, bool pausa);

  // The program's one object.
  static TElementoIO& Global();

  void Pon_Callback(TFuncMensaje callback, void* usuario);
  void Pon_Seleccion_Campos(TFuncSeleccionCampos func) { seleccion_campos_ = func; }
  void Pon_Edita_Proyeccion(TFuncEditaProyeccion func) { edita_proyeccion_ = func; }
  void Pon_Pausa_Pintura(TFuncPausaPintura func, void* usuario);

  // A message box through the callback (else the platform's). A message asked
  // while another is showing is not shown: Cancel when the box has one, No for
  // a Yes/No box, Abort for Abort/Retry/Ignore, else OK.
  int Mensaje(const char* texto, const char* caption, unsigned flags);
  // True when the caller may go on closing the element.
  bool Pregunta_Guardar_Si_Modificado(TElementoGPS& elemento, bool tres_botones);
  bool Guarda(TElementoGPS& elemento);
  // The dialog's title says why it comes when the caller gives one.
  bool Guarda_Como(TElementoGPS& elemento, int tipo_dialogo = -1, const char* titulo = nullptr);
  bool Pide_Nombre_Guardar(TElementoGPS& elemento, TStringNomFitx& nombre_antiguo,
                           TStringNomFitx& nombre_nuevo, int tipo_dialogo = -1,
                           const char* titulo = nullptr);
  bool Guarda_En_Fichero(const char* fichero, TElementoGPS& elemento);
  // The tab-separated table: no header, CR LF, positions as x and y in the
  // export projection and datum with 7 decimals.
  bool Guarda_CSV(const char* fichero, TElementoGPS& elemento, const TCampos& campos);
  bool Abre_Con_Dialogo(TElementoGPS& elemento, bool* zoom = nullptr, TFileThumbPaint* pintor = nullptr);
  bool Abre_Fichero(TElementoGPS& elemento, const char* fichero, int64_t tamano = -1,
                    bool espera = true);
  bool Lee_Fichero(TElementoGPS& elemento, const char* fichero, DString& error, int64_t tamano = -1,
                   bool espera = true);

  // A message is showing (the reentrancy flag).
  bool Mostrando() const { return mostrando_; }

 private:
  bool Ejecuta(bool (*tarea)(void*, DString&, class TMonitorProc*), void* dato, DString& error,
               const char* etiqueta, bool espera);

  TFuncMensaje callback_ = nullptr;
  void* usuario_ = nullptr;
  TFuncSeleccionCampos seleccion_campos_ = nullptr;
  TFuncEditaProyeccion edita_proyeccion_ = nullptr;
  TFuncPausaPintura pausa_ = nullptr;
  void* usuario_pausa_ = nullptr;
  bool mostrando_ = false;
};

// The dialog type of an element (-1: none) and the titles of its dialogs.
int Tipo_Dialogo_Elemento(const TElementoGPS& elemento);
DString Titulo_Abrir(int tipo_elemento);
DString Titulo_Guardar(int tipo_elemento);



