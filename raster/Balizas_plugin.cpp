/*
 * Joins the loaded map plug-ins to the program's tables of readers and writers, and turns the
 * waypoints they supply into entries of a TBalizas list. Registra_Servicios_PlugIns runs once the
 * plug-ins are loaded and registers small functions by file extension, so that opening a waypoint
 * file leads to Lee_PlugIn. That function hands the plug-in a record with the list and a callback.
 * Waypoints come back one by one through Anyade_Baliza_PlugIn, or together as OziExplorer text
 * that Lee_Texto_Ozi parses, and both routes append to the same list.
 */
#include "Balizas_plugin.h"

#include <memory>
#include <string>
#include <vector>

#include "Balizas.h"
#include "Charts.h"
#include "Baliza.h"
#include "Datums.h"
#include "Dibujo_vectorial.h"
#include "Mapas_dll.h"
#include "Plat_text.h"
#include "Punt_grados.h"

namespace {

DString Texto_PlugIn(const char* texto) { return DString(plat::To_UTF8(texto ? texto : "").c_str()); }

// The text of an OziExplorer waypoint file, appended to the list.
bool Lee_Texto_Ozi(TBalizas& lista, const DString& texto, DString& error) {
  std::vector<std::string> lineas;
  const std::string s(texto.Texto());
  size_t inicio = 0;
  // The comparison lets the piece after the last line break through, even when it is empty: "a\n"
  // gives "a" and "". Since inicio then becomes size + 1, the loop ends there, and trailing empty
  // lines are dropped afterwards.
  while (inicio <= s.size()) {
    size_t fin = s.find('\n', inicio);
    if (fin == std::string::npos) fin = s.size();
    std::string linea = s.substr(inicio, fin - inicio);
    if (!linea.empty() && linea.back() == '\r') linea.pop_back();
    lineas.push_back(linea);
    inicio = fin + 1;
  }
  while (!lineas.empty() && lineas.back().empty()) lineas.pop_back();
  if (lineas.empty() || (lineas[0] != "OziExplorer Waypoint File Version 1.1" &&
                         lineas[0] != "OziExplorer Waypoint File Version 1.0")) {
    error = "Unknown OziExplorer waypoint format";
    return false;
  }
  // The second line names the datum. A text with only its first line gives -1 and fails just like
  // an unknown name.
  const int datum = lineas.size() > 1 ? Lista_Datums.Busca_Nombre(lineas[1].c_str()) : -1;
  if (datum < 0) {
    error = "Unknown datum: ";
    if (lineas.size() > 1) error.Anade_Texto(lineas[1].c_str());
    return false;
  }
  lista.Ozi = true;
  // Waypoints start at the fifth line. A line that cannot be read ends the whole read, but the
  // waypoints inserted before it stay in the list.
  for (size_t i = 4; i < lineas.size(); ++i) {
    auto b = std::make_unique<TBaliza>(&lista);
    if (!b->Lee_Linea_Ozi(lineas[i].c_str(), datum, error)) return false;
    lista.Inserta_Baliza(b.release(), -1, false);
  }
  return true;
}

bool Calibracion_PlugIn(const char* fichero, DString& texto_imp, DString& error) {
  return Lista_Mapas_PlugIn().Lee_Calibracion(fichero, texto_imp, error);
}

}  // namespace

// Both records state their own size, so a plug-in built with a shorter structure is refused before
// a field beyond its end is read. A longer one is accepted. The result is 1 only when the waypoint
// was inserted.
extern "C" uint8_t Anyade_Baliza_PlugIn(TLecturaBalizasPlugIn* lectura, const TRegistroBalizaPlugIn* baliza) noexcept {
  if (!lectura || lectura->Tamanyo < int32_t(sizeof(TLecturaBalizasPlugIn)) || !lectura->Contexto || !baliza ||
      baliza->Tamanyo < int32_t(sizeof(TRegistroBalizaPlugIn)))
    return 0;
  try {
    TBalizas& lista = *static_cast<TBalizas*>(lectura->Contexto);
    const DString nombre = Texto_PlugIn(baliza->Nombre), comentario = Texto_PlugIn(baliza->Comentario),
                  simbolo = Texto_PlugIn(baliza->Simbolo);
    TBalizaPlugIn r;
    r.Longitud = baliza->Longitud;
    r.Latitud = baliza->Latitud;
    r.Nombre = nombre.Texto();
    r.Descripcion = comentario.Texto();
    r.Simbolo = simbolo.Texto();
    auto b = std::make_unique<TBaliza>(&lista);
    if (!b->Desde_PlugIn(r)) return 0;
    lista.Inserta_Baliza(b.release(), -1, false);
    return 1;
  } catch (...) {
    // Nothing may unwind into the plug-in.
    return 0;
  }
}

bool Lee_PlugIn(TBalizas& lista, const char* fichero, DString& error) {
  // The record lives on the stack and points at the caller's list, so it is valid only while
  // Lee_Waypoints runs.
  TLecturaBalizasPlugIn lectura{int32_t(sizeof(TLecturaBalizasPlugIn)), &lista, Anyade_Baliza_PlugIn};
  DString texto;
  if (!Lista_Mapas_PlugIn().Lee_Waypoints(fichero, texto, error, &lectura)) return false;
  // Waypoints that came through the callback leave the text empty.
  if (!texto.Es_Vacia() && !Lee_Texto_Ozi(lista, texto, error)) return false;
  lista.Fichero.Asigna(fichero);
  return true;
}

void Registra_Servicios_PlugIns() {
  TListaMapasPlugIn& plugins = Lista_Mapas_PlugIn();
  VectorP<TElementoGPS> hijos(10, 10, false);
  plugins.Lista_Hijos(hijos);
  for (int i = 0; i < hijos.Num_Elems(); ++i) {
    auto* p = dynamic_cast<TFormatMapaPlugIn*>(&hijos.Elem(i));
    if (!p) continue;
    const Vector<TTipotFitxPlugIn>& balizas = p->Tipos(TIPO_PLUGIN_WAYPOINTS);
    for (int j = 0; j < balizas.Num_Elems(); ++j)
      balizas::Registra_Lector_Balizas(balizas.Elem_Const(j).Extension.Texto(),
                                       [](TBalizas& l, const char* f, DString& e) { return Lee_PlugIn(l, f, e); });
    // Drawings are read and written by the plug-in that serves the extension
    // (the first loaded of those that declare it).
    const Vector<TTipotFitxPlugIn>& vectoriales = p->Tipos(TIPO_PLUGIN_VECTORIAL);
    // The reader is registered only if the plug-in has all the entries for opening, reading and
    // closing. The function captures nothing and goes back to the plug-in list on each call, so it
    // does not keep p.
    if (p->Entrada(FPI_OPEN_VECTOR_MAP) && p->Entrada(FPI_READ_VECTOR_MAP3) && p->Entrada(FPI_CLOSE_VECTOR_MAP))
      for (int j = 0; j < vectoriales.Num_Elems(); ++j)
        Registra_Lector_Dibujo(vectoriales.Elem_Const(j).Extension.Texto(),
                               [](const char* f, TDibujoVectorial& d, DString& e, TMonitorProc* m) {
                                 return Lista_Mapas_PlugIn().Lee_Dibujo_Vectorial(f, d, e, m);
                               });
    // This skips only the writer, which also needs the entry that adds polylines; the readers
    // above are already registered.
    if (!p->Entrada(FPI_OPEN_VECTOR_MAP) || !p->Entrada(FPI_ADD_POLILINE_VECTOR_MAP) ||
        !p->Entrada(FPI_CLOSE_VECTOR_MAP))
      continue;
    for (int j = 0; j < vectoriales.Num_Elems(); ++j)
      Registra_Escritor_Dibujo(vectoriales.Elem_Const(j).Extension.Texto(),
                               [](const char* f, const TDibujoVectorial& d, const TProyeccion&, DString& e, int,
                                  TMonitorProc* m) { return Lista_Mapas_PlugIn().Guarda_Vectorial_Import(f, d, e, m); });
  }
  Pon_Lector_Calibracion_PlugIn(Calibracion_PlugIn);
}
