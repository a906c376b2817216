// Vector maps, vector drawings and waypoints through map plug-ins: a vector
// map is read through a callback record that receives layers, polylines and
// points, and written by handing the plug-in layers and polylines one by one;
// waypoints come back one by one or as an OziExplorer text.
#include <algorithm>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "Dibujo_vectorial.h"
#include "Mapas_dll.h"
#include "Monitor_proc.h"
#include "Plat_folders.h"
#include "Plat_text.h"

namespace {

DString Texto_Usuario(const DString& texto) { return DString(plat::To_UTF8(texto.Texto()).c_str()); }
DString Texto_Usuario(const char* texto) { return DString(plat::To_UTF8(texto ? texto : "").c_str()); }

TReadVectorMapPlugInVetra* Lector_De(TReadVectorMapPlugIn* l) {
  return l && l->Tamanyo >= int32_t(sizeof(TReadVectorMapPlugIn)) && l->Contexto
             ? static_cast<TReadVectorMapPlugInVetra*>(l->Contexto)
             : nullptr;
}

bool Elemento_Valido(const TDatosVectorPlugIn* d) { return d && d->Tamanyo >= int32_t(sizeof(TDatosVectorPlugIn)); }

int32_t Recibe_Capa(TReadVectorMapPlugIn* l, const TDatosVectorPlugIn* d) noexcept {
  try {
    TReadVectorMapPlugInVetra* r = Lector_De(l);
    if (!r || !r->Dibujo || !Elemento_Valido(d)) return -1;
    auto c = std::make_unique<TCapa9>();
    c->Id = d->Capa;
    c->Nombre = Texto_Usuario(d->Nombre);
    c->Color = uint32_t(d->Atributo_1);
    c->Ancho = double(d->Valor);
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
    p->Tipo = uint8_t(d->Tipo & 0xFF);
    p->Capa = d->Capa;
    p->Valor = double(d->Valor);
    p->Atributo = d->Atributo_Final;
    if (d->Nombre) p->Nombre = Texto_Usuario(d->Nombre);
    const int32_t i = r->Dibujo->Polilineas.Inserta(p.get(), -1);
    p.release();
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
  static std::set<std::string> textos;
  std::lock_guard<std::mutex> l(m);
  return textos.insert(plat::Program_Folder()).first->c_str();
}

}  // namespace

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

// One entry of the plug-in at that index, of the type the caller names (null
// when the plug-in or the entry is missing).
template <class T>
T Entrada(const TFormatMapaPlugIn* p, TFuncionPlugIn id) {
  return p ? p->Entrada<T>(id) : nullptr;
}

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

}  // namespace

bool TListaMapasPlugIn::Lee_Dibujo_Vectorial(const char* fichero, TDibujoVectorial& dibujo, DString& error,
                                             TMonitorProc* monitor) {
  const int i = Indice_Vectorial(fichero);
  if (i < 0) {
    error = Error_Sin_Vectorial;
    return false;
  }
  std::shared_lock<std::shared_mutex> l(cerrojo_);
  const TFormatMapaPlugIn* p = PlugIn(i);
  const auto lee = p ? p->Entrada<TVetraPlugIn_Read_Vector_Map3>(FPI_READ_VECTOR_MAP3) : nullptr;
  const auto abre = p ? p->Entrada<TVetraPlugIn_Open_Vector_Map>(FPI_OPEN_VECTOR_MAP) : nullptr;
  const auto cierra = p ? p->Entrada<TVetraPlugIn_Close_Vector_Map>(FPI_CLOSE_VECTOR_MAP) : nullptr;
  if (!lee || !abre || !cierra) {
    error = "No plug in vector maps functions for this";
    return false;
  }
  TVectorMapPlugIn mapa{int32_t(sizeof(TVectorMapPlugIn)), Carpeta_Programa(), 1, 0, 0, 0, i, 0};
  TReadVectorMapPlugInVetra lector(&dibujo);
  TStringPlugInPriv canal_error, canal_cierre;
  TMonitorProcessPlugInPriv progreso(monitor);
  bool abierto = false, leido = false, cerrado = false;
  try {
    abierto = abre(fichero, &mapa, &canal_error.Canal) != 0;
    if (abierto) {
      leido = lee(&mapa, &lector.Lectura, &canal_error.Canal, &progreso.Canal) != 0;
      cerrado = cierra(&mapa, &canal_cierre.Canal) != 0;
    }
  } catch (...) {
    error = "Exception in VetraPlugIn_Read_Vector_Map3";
    return false;
  }
  if (!abierto || !leido) {
    error = Texto_Usuario(canal_error.Texto);
    return false;
  }
  if (cerrado || canal_cierre.Texto.Es_Vacia()) return true;
  error = Texto_Usuario(canal_cierre.Texto);
  return false;
}

bool TListaMapasPlugIn::Guarda_Vectorial_Import(const char* fichero, const TDibujoVectorial& dibujo, DString& error,
                                                TMonitorProc* monitor) {
  const int i = Indice_Vectorial(fichero);
  if (i < 0) {
    error = Error_Sin_Vectorial;
    return false;
  }
  std::shared_lock<std::shared_mutex> l(cerrojo_);
  const TFormatMapaPlugIn* p = PlugIn(i);
  const auto abre = p ? p->Entrada<TVetraPlugIn_Open_Vector_Map>(FPI_OPEN_VECTOR_MAP) : nullptr;
  const auto anyade = p ? p->Entrada<TVetraPlugIn_Add_Poliline_Vector_Map>(FPI_ADD_POLILINE_VECTOR_MAP) : nullptr;
  const auto cierra = p ? p->Entrada<TVetraPlugIn_Close_Vector_Map>(FPI_CLOSE_VECTOR_MAP) : nullptr;
  const auto anyade_capa = p ? p->Entrada<TVetraPlugIn_Add_Layer>(FPI_ADD_LAYER) : nullptr;
  if (!abre || !anyade || !cierra) {
    error = "The plugin has no vector map saving functions.";
    return false;
  }
  TVectorMapPlugIn mapa{int32_t(sizeof(TVectorMapPlugIn)), Carpeta_Programa(), 0, 1, 1, 0, i, 0};
  TStringPlugInPriv canal_error;
  bool abierto = false;
  try {
    abierto = abre(fichero, &mapa, &canal_error.Canal) != 0;
  } catch (...) {
    error = "Exception in Guarda_Vectorial_Import";
    return false;
  }
  if (!abierto) {
    error = Texto_Usuario(canal_error.Texto);
    return false;
  }
  bool ok = true;
  error.Vacia();
  try {
    TDatosVectorPlugIn d;
    if (anyade_capa) {
      for (int c = 0; ok && c < dibujo.Capas.Num_Elems(); ++c) {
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
    std::vector<TPuntoVectorPlugIn> puntos;
    for (int k = 0; ok && k < dibujo.Polilineas.Num_Elems(); ++k) {
      if (dibujo.Polilineas.Existe(k)) {
        const TPolilinea9& pl = dibujo.Polilineas.Elem_Const(k);
        puntos.resize(pl.Puntos.size());
        for (size_t j = 0; j < pl.Puntos.size(); ++j)
          puntos[j] = TPuntoVectorPlugIn{int32_t(sizeof(TPuntoVectorPlugIn)), pl.Puntos[j].x, pl.Puntos[j].y,
                                         pl.Puntos[j].z, -1.0};
        Inicia_Datos_Vector(d);
        d.Atributo_1 = int32_t(pl.Color);
        d.Atributo_2 = int32_t(pl.Color2);
        d.Tipo = int8_t(pl.Tipo);
        d.Capa = pl.Capa;
        d.Valor = float(std::max(pl.Valor, 1.0));
        d.Atributo_Final = pl.Atributo;
        TStringPlugInPriv canal;
        if (!anyade(&mapa, &d, int32_t(puntos.size()), puntos.data(), &canal.Canal)) {
          ok = false;
          error = Texto_Usuario(canal.Texto);
        }
      }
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
  TStringPlugInPriv canal_cierre;
  bool cerrado = false;
  try {
    cerrado = cierra(&mapa, &canal_cierre.Canal) != 0;
  } catch (...) {
    if (error.Es_Vacia()) error = "Exception in Guarda_Vectorial_Import";
    return false;
  }
  if (cerrado || !error.Es_Vacia()) return ok;
  error = Texto_Usuario(canal_cierre.Texto);
  return false;
}

bool TListaMapasPlugIn::Abre_Mapa_Vectorial(const char* fichero, TVectorMapPlugIn& mapa, DString& error) {
  const int i = Indice_Vectorial(fichero);
  if (i < 0) {
    error = Error_Sin_Vectorial;
    return false;
  }
  std::shared_lock<std::shared_mutex> l(cerrojo_);
  const TFormatMapaPlugIn* p = PlugIn(i);
  const auto abre = p ? p->Entrada<TVetraPlugIn_Open_Vector_Map>(FPI_OPEN_VECTOR_MAP) : nullptr;
  if (!abre || !p->Entrada(FPI_CLOSE_VECTOR_MAP)) {
    error = "The plugin has no vector map open functions.";
    return false;
  }
  mapa.Tamanyo = int32_t(sizeof mapa);
  mapa.Carpeta_Programa = Carpeta_Programa();
  const bool ok = Llama(error, "Exception in VetraPlugIn_Open_Vector_Map",
                        [&](TStringPlugIn* e) { return abre(fichero, &mapa, e); });
  if (ok) mapa.Indice_PlugIn = i;
  return ok;
}

bool TListaMapasPlugIn::Lee_Mapa_Vectorial(TVectorMapPlugIn& mapa, TReadVectorMapPlugIn& lectura, DString& error,
                                           TMonitorProc* monitor) {
  std::shared_lock<std::shared_mutex> l(cerrojo_);
  const auto lee = Entrada<TVetraPlugIn_Read_Vector_Map3>(PlugIn(mapa.Indice_PlugIn), FPI_READ_VECTOR_MAP3);
  if (!lee) {
    error = "The plugin has no vector map reading functions v3.";
    return false;
  }
  TMonitorProcessPlugInPriv progreso(monitor);
  return Llama(error, "Exception in VetraPlugIn_Read_Vector_Map3",
               [&](TStringPlugIn* e) { return lee(&mapa, &lectura, e, &progreso.Canal); });
}

bool TListaMapasPlugIn::Anyade_Capa(TVectorMapPlugIn& mapa, const TDatosVectorPlugIn& capa, DString& error) {
  std::shared_lock<std::shared_mutex> l(cerrojo_);
  const auto anyade = Entrada<TVetraPlugIn_Add_Layer>(PlugIn(mapa.Indice_PlugIn), FPI_ADD_LAYER);
  // A plug-in without layers takes polylines only.
  if (!anyade) return true;
  return Llama(error, "Exception in VetraPlugIn_Add_Layer", [&](TStringPlugIn* e) { return anyade(&mapa, &capa, e); });
}

bool TListaMapasPlugIn::Anyade_Polilinea(TVectorMapPlugIn& mapa, TDatosVectorPlugIn& polilinea, int num_puntos,
                                         const TPuntoVectorPlugIn* puntos, DString& error) {
  std::shared_lock<std::shared_mutex> l(cerrojo_);
  const auto anyade =
      Entrada<TVetraPlugIn_Add_Poliline_Vector_Map>(PlugIn(mapa.Indice_PlugIn), FPI_ADD_POLILINE_VECTOR_MAP);
  if (!anyade) {
    error = "The plugin has no vector map saving functions.";
    return false;
  }
  return Llama(error, "Exception in VetraPlugIn_Add_Poliline_Vector_Map",
               [&](TStringPlugIn* e) { return anyade(&mapa, &polilinea, num_puntos, puntos, e); });
}

bool TListaMapasPlugIn::Borra_Polilinea(TVectorMapPlugIn& mapa, int32_t id, DString& error) {
  std::shared_lock<std::shared_mutex> l(cerrojo_);
  const auto borra =
      Entrada<TVetraPlugIn_Delete_Poliline_Vector_Map>(PlugIn(mapa.Indice_PlugIn), FPI_DELETE_POLILINE_VECTOR_MAP);
  if (!borra) {
    error = "The plugin has no vector map deleting functions.";
    return false;
  }
  return Llama(error, "Exception in VetraPlugIn_Delete_Poliline_Vector_Map",
               [&](TStringPlugIn* e) { return borra(&mapa, id, e); });
}

bool TListaMapasPlugIn::Cierra_Mapa_Vectorial(TVectorMapPlugIn& mapa, DString& error) {
  std::shared_lock<std::shared_mutex> l(cerrojo_);
  const auto cierra = Entrada<TVetraPlugIn_Close_Vector_Map>(PlugIn(mapa.Indice_PlugIn), FPI_CLOSE_VECTOR_MAP);
  if (!cierra) {
    error = "The plugin has no vector map open functions.";
    return false;
  }
  return Llama(error, "Exception in VetraPlugIn_Close_Vector_Map", [&](TStringPlugIn* e) { return cierra(&mapa, e); });
}

bool TListaMapasPlugIn::Lee_Waypoints(const char* fichero, DString& texto, DString& error,
                                      TLecturaBalizasPlugIn* lectura) {
  const int i = Indice_Waypoints(fichero);
  if (i < 0) {
    error = Error_Sin_PlugIn;
    return false;
  }
  std::shared_lock<std::shared_mutex> l(cerrojo_);
  const TFormatMapaPlugIn* p = PlugIn(i);
  const auto lee_uno_a_uno = p ? p->Entrada<TVetraPlugIn_Read_Wpts2>(FPI_READ_WPTS2) : nullptr;
  const auto lee_texto = p ? p->Entrada<TVetraPlugIn_Read_Wpts>(FPI_READ_WPTS) : nullptr;
  if ((!lee_uno_a_uno || !lectura) && !lee_texto) {
    error = "VetraPlugIn_Read_Wpts not present";
    return false;
  }
  TStringPlugInPriv canal_texto, canal_error;
  const bool callback = lee_uno_a_uno && lectura;
  bool ok;
  try {
    ok = callback ? lee_uno_a_uno(fichero, lectura, &canal_error.Canal) != 0
                  : lee_texto(fichero, &canal_texto.Canal, &canal_error.Canal) != 0;
  } catch (...) {
    error = callback ? "Exception in VetraPlugIn_Read_Wpts2" : "Exception in VetraPlugIn_Read_Wpts";
    return false;
  }
  if (ok)
    texto = canal_texto.Texto;
  else
    error = Texto_Usuario(canal_error.Texto);
  return ok;
}
