// Reading and saving single elements of the document, the questions that
// offer every modified element for saving before the document closes, and
// opening routes, photo folders and reliefs into their sets. One element's
// read, save and save question are the program's element file layer
// (TElementoIO): its slow-task runner, its dialogs and its message callback.
#include "Datos_senderix.h"

#include "Elemento_io.h"
#include "Fichero_idioma.h"
#include "Idioma_gps.h"
#include "Plat_dialogs.h"
#include "Proceso_lento.h"
#include "Ruta.h"
#include "Visor_senderix_servicios.h"

bool TDatos_Senderix::Lee_Fichero_Elemento(TElementoGPS* elem, const char* fichero, DString& error) {
  if (!elem || !fichero) return false;
  return TElementoIO::Global().Lee_Fichero(*elem, fichero, error);
}

bool TDatos_Senderix::Abre_Fichero_Elemento(TElementoGPS* elem, const char* fichero) {
  if (!elem || !fichero) return false;
  return TElementoIO::Global().Abre_Fichero(*elem, fichero);
}

bool TDatos_Senderix::Guarda_Elemento(TElementoGPS* elem) { return elem && TElementoIO::Global().Guarda(*elem); }

bool TDatos_Senderix::Pregunta_Guardar_Si_Modificado(TElementoGPS* elem, bool tres_botones) {
  return !elem || TElementoIO::Global().Pregunta_Guardar_Si_Modificado(*elem, tres_botones);
}

// ---------------------------------------------------------------------------
bool TDatos_Senderix::Pregunta_Guardar_Balizas(bool tres_botones) {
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

bool TDatos_Senderix::Guarda_Lista_Elegida(VectorP<TElementoGPS>& modificados) {
  if (modificados.Num_Elems() == 0) return true;
  const visor_senderix::TPreguntaGuardarTodo pregunta = visor_senderix::Pregunta_Guardar_Todo_Instalada();
  if (!pregunta(modificados)) return false;
  // A file that cannot be written stops the close: nothing is lost unasked.
  for (TElementoGPS* e : modificados)
    if (e && !Guarda_Elemento(e)) return false;
  return true;
}

// Photos are offered one by one, never their folders (a folder is no file).
// With the program's check list every modified file is offered at once;
// without it, one by one.
bool TDatos_Senderix::Pregunta_Guardar_Todo(bool tres_botones) {
  if (visor_senderix::Pregunta_Guardar_Todo_Instalada()) {
    VectorP<TElementoGPS> modificados(8, 8, false);
    auto anyade = [&](TElementoGPS* e) -> bool {
      if (!e || !e->Esta_Modificado()) return true;
      // These are saved as they are, unasked.
      if (e->Tiene_Flag(FLAG_ELEM_GRABAR_SIN_PREGUNTAR) && !e->Tiene_Flag(FLAG_ELEM_NUEVO)) return Guarda_Elemento(e);
      modificados.Inserta(e);
      return true;
    };
    for (TBalizas* l : Balizas.Listas)
      if (!anyade(l)) return false;
    for (TVolGPS* t : Vuelos.Vuelos)
      if (!anyade(t)) return false;
    for (TRuta* r : Rutas.Rutas)
      if (!anyade(r)) return false;
    for (TMapa* m : Charts.Mapas)
      if (!anyade(m)) return false;
    for (TRelieve* r : Relieves.Activa())
      if (!anyade(r)) return false;
    if (Fotos) {
      VectorP<TElementoGPS> fotos(8, 8, false);
      Fotos->Lista_Fotos_Modificadas(fotos);
      for (TElementoGPS* f : fotos)
        if (!anyade(f)) return false;
    }
    return Guarda_Lista_Elegida(modificados);
  }
  return Pregunta_Guardar_Balizas(tres_botones) && Pregunta_Guardar_Tracks(tres_botones) &&
         Pregunta_Guardar_Rutas(tres_botones) && Pregunta_Guardar_Mapas(tres_botones) &&
         Pregunta_Guardar_Relieves(tres_botones) && Pregunta_Guardar_Fotos(tres_botones);
}

bool TDatos_Senderix::Pregunta_Guardar_Fotos(bool tres_botones) {
  if (!Fotos) return true;
  VectorP<TElementoGPS> fotos(8, 8, false);
  Fotos->Lista_Fotos_Modificadas(fotos);
  for (TElementoGPS* f : fotos)
    if (f && !Pregunta_Guardar_Si_Modificado(f, tres_botones)) return false;
  return true;
}

// ---------------------------------------------------------------------------
TRuta* TDatos_Senderix::Abre_Ruta(const char* fichero) {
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
  if (TRelieve* ya = Relieves.Busca_Relieve(fichero)) return ya;
  plat::Busy_Cursor_Guard reloj;
  auto* r = new TRelieve(&Relieves);
  DString error;
  const bool leido = con_mensajes ? Abre_Fichero_Elemento(r, fichero) : Lee_Fichero_Elemento(r, fichero, error);
  if (!leido) {
    delete r;
    return nullptr;
  }
  Relieves.Anyade_Relieve(r, -1);
  // With the DEMs shown as maps the new relief joins the maps drawn.
  Charts.Actualiza_Orden_Dems();
  Zoom_Todo(false, nullptr);
  return r;
}
