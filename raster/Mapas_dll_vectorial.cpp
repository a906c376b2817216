// Vector maps, vector drawings and waypoints through map plug-ins: a vector
// map is read through a callback record that receives layers, polylines and
// points, and written by handing the plug-in layers and polylines one by one;
// waypoints come back one by one or as an OziExplorer text.
#include <algorithm>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "Dibujo_vectorial.h"
#include "Mapas_dll.h"
#include "Monitor_proc.h"
#include "Plat_folders.h"
#include "Plat_text.h"

namespace {

DString Texto_Usuario(const DString& texto) { return DString(plat::To_UTF8(texto.Texto()).c_str()); }
// A null pointer counts as an empty text, so Recibe_Capa can pass on a plug-in's Nombre without
// testing it first.
DString Texto_Usuario(const char* texto) { return DString(plat::To_UTF8(texto ? texto : "").c_str()); }

// Gets back the reader that the constructor stored in Contexto. The size is tested before Contexto
// is read, so a record too short to hold the field is refused. The cast holds only for records
// whose Contexto is a TReadVectorMapPlugInVetra; another kind of context must not reach these
// callbacks.
TReadVectorMapPlugInVetra* Lector_De(TReadVectorMapPlugIn* l) {
  return l && l->Tamanyo >= int32_t(sizeof(TReadVectorMapPlugIn)) && l->Contexto
             ? static_cast<TReadVectorMapPlugInVetra*>(l->Contexto)
             : nullptr;
}

// A larger size is accepted, so a plug-in whose record has further fields at its end still works;
// a smaller one is refused before its fields are read.
bool Elemento_Valido(const TDatosVectorPlugIn* d) { return d && d->Tamanyo >= int32_t(sizeof(TDatosVectorPlugIn)); }

// Called from the plug-in through a C function pointer, so no exception may leave it: noexcept
// would end the program, and the catch turns a failure into the -1 that the interface defines as
// "not added".
int32_t Recibe_Capa(TReadVectorMapPlugIn* l, const TDatosVectorPlugIn* d) noexcept {
  try {
    TReadVectorMapPlugInVetra* r = Lector_De(l);
    if (!r || !r->Dibujo || !Elemento_Valido(d)) return -1;
    auto c = std::make_unique<TCapa9>();
    c->Id = d->Capa;
    c->Nombre = Texto_Usuario(d->Nombre);
    c->Color = uint32_t(d->Atributo_1);
    c->Ancho = double(d->Valor);
    // The unique_ptr gives the layer up only after Inserta has returned; if Inserta throws, the
    // layer is still freed here.
    const int32_t i = r->Dibujo->Capas.Inserta(c.get(), -1);
    c.release();
    return i;
  } catch (...) {
    return -1;
  }
}

int32_t Recibe_Polilinea(TReadVectorMapPlugIn* l, const TDatosVectorPlugIn* d) noexcept {
  try {
    TReadVectorMapPlugInVetra* r = Lector_De(l);
    if (!r || !r->Dibujo || !Elemento_Valido(d)) return -1;
    auto p = std::make_unique<TPolilinea9>();
    p->Color = uint32_t(d->Atributo_1);
    p->Color2 = uint32_t(d->Atributo_2);
    // The interface carries the type as a sign-extended byte, and the mask brings it back to
    // 0..255: -2 becomes 254. Escribe_Dibujo does the reverse with its int8_t cast, so 254 goes
    // out as -2 again.
    p->Tipo = uint8_t(d->Tipo & 0xFF);
    p->Capa = d->Capa;
    p->Valor = double(d->Valor);
    p->Atributo = d->Atributo_Final;
    if (d->Nombre) p->Nombre = Texto_Usuario(d->Nombre);
    const int32_t i = r->Dibujo->Polilineas.Inserta(p.get(), -1);
    p.release();
    // The plug-in passes this index back to Recibe_Punto with each vertex, so it must stay the
    // polyline's position in Polilineas for as long as the read lasts.
    return i;
  } catch (...) {
    return -1;
  }
}

int32_t Recibe_Punto(TReadVectorMapPlugIn* l, int32_t polilinea, const TPuntoVectorPlugIn* punto) noexcept {
  try {
    TReadVectorMapPlugInVetra* r = Lector_De(l);
    if (!r || !r->Dibujo || !punto || punto->Tamanyo < int32_t(sizeof(TPuntoVectorPlugIn))) return -1;
    // The index comes from the plug-in: one naming no polyline is refused.
    VectorP<TPolilinea9>& polilineas = r->Dibujo->Polilineas;
    if (!polilineas.Existe(polilinea)) return -1;
    TPolilinea9& p = polilineas.Elem(polilinea);
    p.Anyade_Punto(vector3D(punto->X, punto->Y, punto->Z));
    // The point has just been added at the end, so its index is the new count less one: the first
    // point answers 0.
    return p.Num_Puntos() - 1;
  } catch (...) {
    return -1;
  }
}

// A drawing keeps its polylines as they come: the last-point flag changes nothing.
int32_t Recibe_Punto_Final(TReadVectorMapPlugIn* l, int32_t polilinea, const TPuntoVectorPlugIn* punto,
                           int32_t) noexcept {
  return Recibe_Punto(l, polilinea, punto);
}

// The program folder as a text that outlives every open map.
const char* Carpeta_Programa() {
  static std::mutex m;
  // A std::set never moves its elements, so a pointer handed out earlier stays valid when another
  // text is inserted. Asking again for the same folder finds the existing entry and adds nothing.
  // A vector of strings would not keep that promise.
  static std::set<std::string> textos;
  std::lock_guard<std::mutex> l(m);
  return textos.insert(plat::Program_Folder()).first->c_str();
}

}  // namespace

// Sets the "none" or "unknown" marks that the interface defines, since zero would be a real value
// for several of these fields. Call it again before filling each element: it also clears Nombre,
// Simbolo and Fuente, so nothing carries over from the element before.
void Inicia_Datos_Vector(TDatosVectorPlugIn& d) {
  d = TDatosVectorPlugIn{};
  d.Tamanyo = int32_t(sizeof d);
  d.Atributo_1 = d.Atributo_2 = -1;
  d.Valor = 1.0f;
  d.Num_Puntos = -1;
  d.Opacidad = -1.0f;
  d.Estilo_Linea = d.Estilo_Relleno = d.Nivel = -1;
  d.Ancho_Linea = -1.0f;
  d.Visible = 1;
}

// The record points back into this object through Contexto and Texto, so the object must stay at
// the same address, and the drawing must stay alive, while a plug-in uses Lectura.
TReadVectorMapPlugInVetra::TReadVectorMapPlugInVetra(TDibujoVectorial* dibujo) : Dibujo(dibujo) {
  Lectura.Tamanyo = int32_t(sizeof Lectura);
  Lectura.Texto = &Texto.Canal;
  Lectura.Contexto = this;
  Lectura.Capa = Recibe_Capa;
  Lectura.Polilinea = Recibe_Polilinea;
  Lectura.Punto = Recibe_Punto;
  Lectura.Reservado = 0;
  Lectura.Punto_Final = Recibe_Punto_Final;
}

namespace {

// One call into a plug-in with an error channel: an exception is reported
// with the text given, a refusal with the plug-in's own text.
template <class F>
bool Llama(DString& error, const char* excepcion, F llamada) {
  TStringPlugInPriv canal_error;
  bool ok;
  try {
    ok = llamada(&canal_error.Canal) != 0;
  } catch (...) {
    error = excepcion;
    return false;
  }
  if (!ok) error = Texto_Usuario(canal_error.Texto);
  return ok;
}

// The layers, then the polylines of a drawing handed to a map the plug-in
// has open for writing; the first refusal, an exception or a cancel stops it.
bool Escribe_Dibujo(TVectorMapPlugIn& mapa, const TDibujoVectorial& dibujo, TVetraPlugIn_Add_Layer anyade_capa,
                    TVetraPlugIn_Add_Poliline_Vector_Map anyade, TMonitorProc* monitor, DString& error) {
  bool ok = true;
  try {
    TDatosVectorPlugIn d;
    if (anyade_capa) {
      for (int c = 0; ok && c < dibujo.Capas.Num_Elems(); ++c) {
        // Positions in the list can be empty, so Num_Elems is a bound for the index and not a
        // count of layers.
        if (!dibujo.Capas.Existe(c)) continue;
        const TCapa9& capa = dibujo.Capas.Elem_Const(c);
        Inicia_Datos_Vector(d);
        d.Atributo_1 = d.Atributo_2 = int32_t(capa.Color);
        d.Tipo = 0;
        d.Capa = capa.Id;
        d.Nombre = capa.Nombre.Texto();
        d.Valor = float(capa.Ancho);
        TStringPlugInPriv canal;
        if (!anyade_capa(&mapa, &d, &canal.Canal)) {
          ok = false;
          error = Texto_Usuario(canal.Texto);
        }
      }
    }
    if (monitor) monitor->Inicia(dibujo.Polilineas.Num_Elems());
    // Declared outside the loop so that its memory is reused from one polyline to the next.
    std::vector<TPuntoVectorPlugIn> puntos;
    for (int k = 0; ok && k < dibujo.Polilineas.Num_Elems(); ++k) {
      if (dibujo.Polilineas.Existe(k)) {
        const TPolilinea9& pl = dibujo.Polilineas.Elem_Const(k);
        // A polyline without points is still handed over, with a count of 0; data() may then be
        // null.
        puntos.resize(pl.Puntos.size());
        for (size_t j = 0; j < pl.Puntos.size(); ++j)
          puntos[j] = TPuntoVectorPlugIn{int32_t(sizeof(TPuntoVectorPlugIn)), pl.Puntos[j].x, pl.Puntos[j].y,
                                         pl.Puntos[j].z, -1.0};
        Inicia_Datos_Vector(d);
        d.Atributo_1 = int32_t(pl.Color);
        d.Atributo_2 = int32_t(pl.Color2);
        d.Tipo = int8_t(pl.Tipo);
        d.Capa = pl.Capa;
        // The interface asks for a written value of at least 1: 0.5 goes out as 1, while 2.5 stays
        // 2.5.
        d.Valor = float(std::max(pl.Valor, 1.0));
        d.Atributo_Final = pl.Atributo;
        TStringPlugInPriv canal;
        if (!anyade(&mapa, &d, int32_t(puntos.size()), puntos.data(), &canal.Canal)) {
          ok = false;
          error = Texto_Usuario(canal.Texto);
        }
      }
      // Empty positions advance the progress too, because the total given to Inicia counts them. A
      // cancel is looked for after each position, the last included, and its "STOP" replaces the
      // text of a refusal that came just before.
      if (monitor) {
        monitor->Avanza(1);
        if (monitor->Cancelado()) {
          error = "STOP";
          ok = false;
        }
      }
    }
  } catch (...) {
    error = "Exception in Guarda_Vectorial_Import";
    ok = false;
  }
  return ok;
}

}  // namespace

// The common path of the methods below: finds the plug-in, looks up one entry point per type in F
// and passes them to llamada in that order. The ids must follow the order of the types, since each
// address is cast to the type at its own position. Exceptions are not caught here; that is left to
// Llama, inside the callable.
template <class... F, class L>
bool TListaMapasPlugIn::Con_PlugIn(int indice, const char* sin_plugin, const TEntradaPlugIn (&ids)[sizeof...(F)],
                                   const char* falta, DString& error, L&& llamada) const {
  // Methods that start from a file name pass sin_plugin to report that no plug-in takes the file.
  // Those working on an open map pass null, and a plug-in that is not found then shows up as a
  // missing entry point.
  if (indice < 0 && sin_plugin) {
    error = sin_plugin;
    return false;
  }
  // Shared for the whole call: the plug-in stays loaded while it runs.
  std::shared_lock<std::shared_mutex> l(cerrojo_);
  const TFormatMapaPlugIn* p = PlugIn(indice);
  return [&]<size_t... k>(std::index_sequence<k...>) {
    const std::tuple<F...> entradas{(p ? p->Entrada<F>(ids[k].id) : nullptr)...};
    // One missing entry that is not optional is enough to stop. When all ids are optional this
    // branch cannot be reached, which is why such callers may pass a null falta.
    if (((!std::get<k>(entradas) && !ids[k].opcional) || ...)) {
      error = falta;
      return false;
    }
    return bool(llamada(indice, std::get<k>(entradas)...));
  }(std::index_sequence_for<F...>{});
}

// Opens, reads and closes within one call. The callbacks add straight to dibujo, so after a failed
// or cancelled read it can hold the layers and polylines that had already arrived.
bool TListaMapasPlugIn::Lee_Dibujo_Vectorial(const char* fichero, TDibujoVectorial& dibujo, DString& error,
                                             TMonitorProc* monitor) {
  return Con_PlugIn<TVetraPlugIn_Open_Vector_Map, TVetraPlugIn_Read_Vector_Map3, TVetraPlugIn_Close_Vector_Map>(
      Indice_Vectorial(fichero), Error_Sin_Vectorial, {FPI_OPEN_VECTOR_MAP, FPI_READ_VECTOR_MAP3, FPI_CLOSE_VECTOR_MAP},
      "No plug in vector maps functions for this", error, [&](int i, auto abre, auto lee, auto cierra) {
        // Opened for reading: Lectura is 1 and both writing flags are 0. Guarda_Vectorial_Import
        // sets them the other way round.
        TVectorMapPlugIn mapa{int32_t(sizeof(TVectorMapPlugIn)), Carpeta_Programa(), 1, 0, 0, 0, i, 0};
        TReadVectorMapPlugInVetra lector(&dibujo);
        TMonitorProcessPlugInPriv progreso(monitor);
        TStringPlugInPriv canal_cierre;
        bool cerrado = false;
        // Opening and reading share the error channel; a map that was read
        // and then fails to close is an error only when the plug-in says why.
        if (!Llama(error, "Exception in VetraPlugIn_Read_Vector_Map3", [&](TStringPlugIn* e) {
              if (!abre(fichero, &mapa, e)) return 0;
              const int32_t leido = lee(&mapa, &lector.Lectura, e, &progreso.Canal);
              // Closed before the result of the read is looked at, so a map whose read was refused
              // is closed as well. The separate channel keeps the closing text from replacing the
              // reason the read gave.
              cerrado = cierra(&mapa, &canal_cierre.Canal) != 0;
              return leido;
            }))
          return false;
        if (cerrado || canal_cierre.Texto.Es_Vacia()) return true;
        error = Texto_Usuario(canal_cierre.Texto);
        return false;
      });
}

bool TListaMapasPlugIn::Guarda_Vectorial_Import(const char* fichero, const TDibujoVectorial& dibujo, DString& error,
                                                TMonitorProc* monitor) {
  return Con_PlugIn<TVetraPlugIn_Open_Vector_Map, TVetraPlugIn_Add_Poliline_Vector_Map, TVetraPlugIn_Close_Vector_Map,
                    TVetraPlugIn_Add_Layer>(
      Indice_Vectorial(fichero), Error_Sin_Vectorial,
      {FPI_OPEN_VECTOR_MAP, FPI_ADD_POLILINE_VECTOR_MAP, FPI_CLOSE_VECTOR_MAP, {FPI_ADD_LAYER, true}},
      "The plugin has no vector map saving functions.", error,
      [&](int i, auto abre, auto anyade, auto cierra, auto anyade_capa) {
        TVectorMapPlugIn mapa{int32_t(sizeof(TVectorMapPlugIn)), Carpeta_Programa(), 0, 1, 1, 0, i, 0};
        if (!Llama(error, "Exception in Guarda_Vectorial_Import",
                   [&](TStringPlugIn* e) { return abre(fichero, &mapa, e); }))
          return false;
        // Llama leaves error alone on success, so a text the caller had there would still be
        // present, and the emptiness tests below would take it for a writing failure.
        error.Vacia();
        const bool ok = Escribe_Dibujo(mapa, dibujo, anyade_capa, anyade, monitor, error);
        // Closed whatever the writing did; its own failure counts only when
        // nothing else was said.
        TStringPlugInPriv canal_cierre;
        bool cerrado = false;
        try {
          cerrado = cierra(&mapa, &canal_cierre.Canal) != 0;
        } catch (...) {
          if (error.Es_Vacia()) error = "Exception in Guarda_Vectorial_Import";
          return false;
        }
        // Unlike in reading, a refused close fails the save even without a text, as the file may
        // be incomplete. If the writing already gave a reason, that reason is kept and the closing
        // text is dropped.
        if (cerrado || !error.Es_Vacia()) return ok;
        error = Texto_Usuario(canal_cierre.Texto);
        return false;
      });
}

// The caller sets the reading and writing flags in mapa beforehand; only the size, the program
// folder and the plug-in index are filled in here. The map stays open afterwards, until
// Cierra_Mapa_Vectorial.
bool TListaMapasPlugIn::Abre_Mapa_Vectorial(const char* fichero, TVectorMapPlugIn& mapa, DString& error) {
  // Only a plug-in that can close what it opens is asked to open.
  return Con_PlugIn<TVetraPlugIn_Open_Vector_Map, TVetraPlugIn_Close_Vector_Map>(
      Indice_Vectorial(fichero), Error_Sin_Vectorial, {FPI_OPEN_VECTOR_MAP, FPI_CLOSE_VECTOR_MAP},
      "The plugin has no vector map open functions.", error, [&](int i, auto abre, auto) {
        mapa.Tamanyo = int32_t(sizeof mapa);
        mapa.Carpeta_Programa = Carpeta_Programa();
        const bool ok = Llama(error, "Exception in VetraPlugIn_Open_Vector_Map",
                              [&](TStringPlugIn* e) { return abre(fichero, &mapa, e); });
        // The methods that work on an open map find their plug-in through this index, so it is
        // stored only once the open has succeeded.
        if (ok) mapa.Indice_PlugIn = i;
        return ok;
      });
}

// Takes the caller's own callback record, so the elements need not end up in a TDibujoVectorial.
// The map is left open whatever the result.
bool TListaMapasPlugIn::Lee_Mapa_Vectorial(TVectorMapPlugIn& mapa, TReadVectorMapPlugIn& lectura, DString& error,
                                           TMonitorProc* monitor) {
  return Con_PlugIn<TVetraPlugIn_Read_Vector_Map3>(
      mapa.Indice_PlugIn, nullptr, {FPI_READ_VECTOR_MAP3}, "The plugin has no vector map reading functions v3.", error,
      [&](int, auto lee) {
        TMonitorProcessPlugInPriv progreso(monitor);
        return Llama(error, "Exception in VetraPlugIn_Read_Vector_Map3",
                     [&](TStringPlugIn* e) { return lee(&mapa, &lectura, e, &progreso.Canal); });
      });
}

// The entry is optional, so its absence reaches the callable as a null pointer and counts as
// success, with error untouched.
bool TListaMapasPlugIn::Anyade_Capa(TVectorMapPlugIn& mapa, const TDatosVectorPlugIn& capa, DString& error) {
  return Con_PlugIn<TVetraPlugIn_Add_Layer>(
      mapa.Indice_PlugIn, nullptr, {{FPI_ADD_LAYER, true}}, nullptr, error, [&](int, auto anyade) {
        // A plug-in without layers takes polylines only.
        return !anyade || Llama(error, "Exception in VetraPlugIn_Add_Layer",
                                [&](TStringPlugIn* e) { return anyade(&mapa, &capa, e); });
      });
}

// polilinea is not const because the plug-in may change its Atributo_Final; a caller that keeps
// record ids must read it back after the call.
bool TListaMapasPlugIn::Anyade_Polilinea(TVectorMapPlugIn& mapa, TDatosVectorPlugIn& polilinea, int num_puntos,
                                         const TPuntoVectorPlugIn* puntos, DString& error) {
  return Con_PlugIn<TVetraPlugIn_Add_Poliline_Vector_Map>(
      mapa.Indice_PlugIn, nullptr, {FPI_ADD_POLILINE_VECTOR_MAP}, "The plugin has no vector map saving functions.",
      error, [&](int, auto anyade) {
        return Llama(error, "Exception in VetraPlugIn_Add_Poliline_Vector_Map",
                     [&](TStringPlugIn* e) { return anyade(&mapa, &polilinea, num_puntos, puntos, e); });
      });
}

bool TListaMapasPlugIn::Borra_Polilinea(TVectorMapPlugIn& mapa, int32_t id, DString& error) {
  return Con_PlugIn<TVetraPlugIn_Delete_Poliline_Vector_Map>(
      mapa.Indice_PlugIn, nullptr, {FPI_DELETE_POLILINE_VECTOR_MAP}, "The plugin has no vector map deleting functions.",
      error, [&](int, auto borra) {
        return Llama(error, "Exception in VetraPlugIn_Delete_Poliline_Vector_Map",
                     [&](TStringPlugIn* e) { return borra(&mapa, id, e); });
      });
}

bool TListaMapasPlugIn::Cierra_Mapa_Vectorial(TVectorMapPlugIn& mapa, DString& error) {
  return Con_PlugIn<TVetraPlugIn_Close_Vector_Map>(
      mapa.Indice_PlugIn, nullptr, {FPI_CLOSE_VECTOR_MAP}, "The plugin has no vector map open functions.", error,
      [&](int, auto cierra) {
        return Llama(error, "Exception in VetraPlugIn_Close_Vector_Map",
                     [&](TStringPlugIn* e) { return cierra(&mapa, e); });
      });
}

// Waypoints already given to the callback are not taken back if the plug-in fails later. On
// failure texto keeps its earlier content.
bool TListaMapasPlugIn::Lee_Waypoints(const char* fichero, DString& texto, DString& error,
                                      TLecturaBalizasPlugIn* lectura) {
  // Point by point when the caller takes them so and the plug-in can,
  // otherwise as one OziExplorer text.
  return Con_PlugIn<TVetraPlugIn_Read_Wpts2, TVetraPlugIn_Read_Wpts>(
      Indice_Waypoints(fichero), Error_Sin_PlugIn, {{FPI_READ_WPTS2, true}, {FPI_READ_WPTS, true}}, nullptr, error,
      [&](int, auto lee_uno_a_uno, auto lee_texto) {
        // Both entries are optional because either may be enough, so the check is made here. With
        // lectura null, a plug-in that has only Read_Wpts2 is an error; with lectura given, one
        // that has only Read_Wpts still answers through texto and the callback is never called.
        const bool callback = lee_uno_a_uno && lectura;
        if (!callback && !lee_texto) {
          error = "VetraPlugIn_Read_Wpts not present";
          return false;
        }
        TStringPlugInPriv canal_texto;
        const bool ok = Llama(error, callback ? "Exception in VetraPlugIn_Read_Wpts2" : "Exception in VetraPlugIn_Read_Wpts",
                              [&](TStringPlugIn* e) {
                                return callback ? lee_uno_a_uno(fichero, lectura, e)
                                                : lee_texto(fichero, &canal_texto.Canal, e);
                              });
        // On the callback path nothing is written to canal_texto, so an empty texto after success
        // tells the caller that no text was delivered. The text is passed on without the
        // Texto_Usuario conversion that error texts go through.
        if (ok) texto = canal_texto.Texto;
        return ok;
      });
}
