// Reading and saving single elements of the document, the questions that
// offer every modified element for saving before the document closes, and
// opening routes, photo folders and reliefs into their sets. Reads run on
// the slow-process runner, so a long read shows its waiting window; an
// element's own open and save operations do the work, so that a kind whose
// reader is not built yet answers with its own "cannot open" text.
#include "Datos_senderix.h"

#include "Fichero_idioma.h"
#include "Idioma_gps.h"
#include "Plat_dialogs.h"
#include "Proceso_lento.h"
#include "Ruta.h"

namespace {

// What Tarea_Leer needs, borrowed from the frame of Lee_Fichero_Elemento, which must therefore
// stay alive until the slow process ends.
struct TLecturaElemento {
  TElementoGPS* Elemento;
  const char* Fichero;
};

// An exception from the element's reader is turned into an ordinary failure that names the file,
// so it does not escape into the process runner.
bool Tarea_Leer(void* dato, DString& error, TMonitorProc* monitor) {
  auto* l = static_cast<TLecturaElemento*>(dato);
  try {
    return l->Elemento->Abre(l->Fichero, error, monitor);
  } catch (...) {
    error = "Undefined Exception reading ";
    error.Anade(l->Fichero);
    return false;
  }
}

struct TGrabacionElemento {
  TElementoGPS* Elemento;
  const char* Fichero;
};

bool Tarea_Grabar(void* dato, DString& error, TMonitorProc* monitor) {
  auto* g = static_cast<TGrabacionElemento*>(dato);
  try {
    return g->Elemento->Gravate_Como(g->Fichero, error, monitor);
  } catch (...) {
    error = "Undefined Exception writing ";
    error.Anade(g->Fichero);
    return false;
  }
}

}  // namespace

// Shows no message itself: the reason comes back in error, and Abre_Fichero_Elemento is the
// variant that displays it. A null element or name fails with error untouched.
bool TDatos_Senderix::Lee_Fichero_Elemento(TElementoGPS* elem, const char* fichero, DString& error) {
  if (!elem || !fichero) return false;
  TLecturaElemento lectura{elem, fichero};
  const DString titulo = Formatea_Idioma(Idioma_DorodEDE.Texto(82), fichero);
  return Ejecuta_Proceso_Lento(Tarea_Leer, &lectura, error, titulo.Texto(), Idioma_DorodEDE.Texto(1));
}

bool TDatos_Senderix::Abre_Fichero_Elemento(TElementoGPS* elem, const char* fichero) {
  DString error;
  if (Lee_Fichero_Elemento(elem, fichero, error)) return true;
  if (!error.Es_Vacia()) Mensaje(error.Texto(), Idioma_DorodEDE.Texto(1), plat::MB_ICONERROR);
  return false;
}

// True means that nothing stands in the way of closing. An empty element counts as saved without a
// file being written; giving up the name question counts as not saved.
bool TDatos_Senderix::Guarda_Elemento(TElementoGPS* elem) {
  if (!elem) return false;
  if (elem->Esta_Vacio()) return true;
  DString nombre(elem->Fichero.Texto());
  // A new element is asked for its name even if it already has one, which is then passed to the
  // question as the starting text.
  if (nombre.Es_Vacia() || elem->Tiene_Flag(FLAG_ELEM_NUEVO)) {
    if (!Pide_Nombre_Guardar(elem, nombre) || nombre.Es_Vacia()) return false;
  }
  TGrabacionElemento g{elem, nombre.Texto()};
  DString error;
  const DString titulo = Formatea_Idioma(Idioma_DorodEDE.Texto(122), nombre.Texto());
  if (!Ejecuta_Proceso_Lento(Tarea_Grabar, &g, error, titulo.Texto(), Idioma_DorodEDE.Texto(1))) {
    if (!error.Es_Vacia()) Mensaje(error.Texto(), Idioma_DorodEDE.Texto(1), plat::MB_ICONERROR);
    return false;
  }
  // Reached only after a successful write, so a failed save leaves the element modified and it
  // will be asked about again.
  elem->Desmarca_Modificado();
  return true;
}

// True lets the caller go on, false stops it. An unmodified element passes at once. Answering No
// passes without saving, while a failed save stops just as Cancel does.
bool TDatos_Senderix::Pregunta_Guardar_Si_Modificado(TElementoGPS* elem, bool tres_botones) {
  if (!elem || !elem->Esta_Modificado()) return true;
  // Saving without a question is limited to elements that are not new, because a new one needs a
  // name from the user anyway.
  if (elem->Tiene_Flag(FLAG_ELEM_GRABAR_SIN_PREGUNTAR) && !elem->Tiene_Flag(FLAG_ELEM_NUEVO))
    return Guarda_Elemento(elem);
  DString texto = Formatea_Idioma(Idioma_DorodEDE.Texto(52), elem->Fichero.Texto());
  texto.Anade(" ");
  texto.Anade(Idioma_DorodEDE.Texto(8));
  // The two-button form has no No: the user either saves or stops the operation.
  const unsigned botones = tres_botones ? plat::MB_YESNOCANCEL : plat::MB_OKCANCEL;
  const int r = Mensaje(texto.Texto(), Idioma_DorodEDE.Texto(1), botones | plat::MB_ICONQUESTION);
  if (r == plat::IDCANCEL) return false;
  if (r == plat::IDNO) return true;
  return Guarda_Elemento(elem);
}

// ---------------------------------------------------------------------------
bool TDatos_Senderix::Pregunta_Guardar_Balizas(bool tres_botones) {
  // The first refusal ends the loop, but lists saved before it stay saved. Null entries are
  // skipped. The four methods below work the same way on their own sets.
  for (TBalizas* l : Balizas.Listas)
    if (l && !Pregunta_Guardar_Si_Modificado(l, tres_botones)) return false;
  return true;
}

bool TDatos_Senderix::Pregunta_Guardar_Tracks(bool tres_botones) {
  for (TVolGPS* t : Vuelos.Vuelos)
    if (t && !Pregunta_Guardar_Si_Modificado(t, tres_botones)) return false;
  return true;
}

bool TDatos_Senderix::Pregunta_Guardar_Rutas(bool tres_botones) {
  for (TRuta* r : Rutas.Rutas)
    if (r && !Pregunta_Guardar_Si_Modificado(r, tres_botones)) return false;
  return true;
}

bool TDatos_Senderix::Pregunta_Guardar_Mapas(bool tres_botones) {
  for (TMapa* m : Charts.Mapas)
    if (m && !Pregunta_Guardar_Si_Modificado(m, tres_botones)) return false;
  return true;
}

bool TDatos_Senderix::Pregunta_Guardar_Relieves(bool tres_botones) {
  for (TRelieve* r : Relieves.Activa())
    if (r && !Pregunta_Guardar_Si_Modificado(r, tres_botones)) return false;
  return true;
}

// Photo folders are not asked.
bool TDatos_Senderix::Pregunta_Guardar_Todo(bool tres_botones) {
  // The && chain stops at the first false: a Cancel on a track means that routes, maps and reliefs
  // are not asked about, while lists already saved remain written.
  return Pregunta_Guardar_Balizas(tres_botones) && Pregunta_Guardar_Tracks(tres_botones) &&
         Pregunta_Guardar_Rutas(tres_botones) && Pregunta_Guardar_Mapas(tres_botones) &&
         Pregunta_Guardar_Relieves(tres_botones);
}

// ---------------------------------------------------------------------------
TRuta* TDatos_Senderix::Abre_Ruta(const char* fichero) {
  // A route whose file is already open is returned as it is, without reading it again or moving
  // the view. A new one joins Rutas only after a good read, so on failure it can be deleted
  // without leaving a pointer in the set.
  if (!fichero || !*fichero) return nullptr;
  const TStringNomFitx f(fichero);
  for (TRuta* r : Rutas.Rutas)
    if (r && r->Fichero.Igual(f.Texto())) return r;
  auto* r = new TRuta(&Rutas);
  if (!Abre_Fichero_Elemento(r, fichero)) {
    delete r;
    return nullptr;
  }
  Rutas.Anyade_Ruta(r, -1);
  Zoom_Todo(false, nullptr);
  return r;
}

// The error text is both shown here and left in error for the caller, who need not display it
// again. A missing photo set or an empty folder name returns null without a message.
TFotos* TDatos_Senderix::Abre_Fotos(const char* carpeta, DString& error) {
  if (!Fotos || !carpeta || !*carpeta) return nullptr;
  auto* f = new TFotos(Fotos.get());
  if (!Lee_Fichero_Elemento(f, carpeta, error)) {
    if (!error.Es_Vacia()) Mensaje(error.Texto(), Idioma_DorodEDE.Texto(1), plat::MB_ICONERROR);
    delete f;
    return nullptr;
  }
  Fotos->Anyade_Carpeta(f);
  Zoom_Todo(true, nullptr);
  return f;
}

TRelieve* TDatos_Senderix::Carga_Relieve(const char* fichero, bool con_mensajes) {
  if (!fichero || !*fichero) return nullptr;
  // A relief already loaded is returned before the busy cursor appears and without changing the
  // zoom.
  const int ya = Relieves.Busca_Fichero(fichero);
  if (ya >= 0) return &Relieves.Relieve(ya);
  plat::Busy_Cursor_Guard reloj;
  auto* r = new TRelieve(&Relieves);
  DString error;
  // Without messages the reason stays in the local error and is dropped; the caller learns of the
  // failure only from the null result.
  const bool leido = con_mensajes ? Abre_Fichero_Elemento(r, fichero) : Lee_Fichero_Elemento(r, fichero, error);
  if (!leido) {
    delete r;
    return nullptr;
  }
  Relieves.Anyade(r, -1);
  Zoom_Todo(false, nullptr);
  return r;
}
