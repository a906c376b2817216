/*
 * Creates empty editable vector maps and compacts an editable one into the fast tiled format.
 * Compaction takes saved data, fixes the extent, detail levels, layer ids and projection, creates
 * the file, writes each polyline into the levels where it shows, and then stores the cells. The
 * fast map used for writing is temporary; the TMapa keeps its editable map throughout and on
 * success only its file name changes.
 */
#include "Crea_mapa_vectorial.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "Charts.h"
#include "Crea_mpvf.h"
#include "Datums.h"
#include "Elemento_io.h"
#include "Monitor_proc.h"
#include "Nom_fitx.h"
#include "Proyeccion.h"
#include "Punt_utm.h"
#include "Red_mapa.h"

// Replaces the vector map that mapa owns, so older pointers to it become invalid. Returns null
// only if calibration fails with an extent given; a failed save still returns the map, flagged as
// new, with the reason left to error.
TMapaVectorial* Crea_Mapa_Vectorial(TMapa& mapa, const char* nombre, DString& error, const TRectCoord* extremos,
                                    const TProyeccion* proyeccion) {
  delete mapa.Mapa_Vectorial;
  mapa.Mapa_Vectorial = nullptr;
  mapa.Fichero_Vectorial.Asigna(nombre);
  mapa.Fichero.Asigna(nombre);
  auto* v = new TMapaVectorial(&mapa);
  mapa.Mapa_Vectorial = v;
  v->Datum = Indice_Datum_Configurado();
  if (proyeccion && !proyeccion->Esta_Vacia()) v->Polilineas.Proyeccion.Copia(proyeccion);
  v->Recalcula_Extremos(nullptr);
  // Applied after Recalcula_Extremos, so the given extent replaces the computed one.
  if (extremos && extremos->Valido) {
    v->Rectangulo = *extremos;
    v->Polilineas.Limites_Conjunto = *extremos;
  }
  if (!mapa.Calibra_Vectorial() && extremos) {
    error = mapa_vectorial::Error_Creando;
    delete v;
    mapa.Mapa_Vectorial = nullptr;
    return nullptr;
  }
  v->Pon_Escala(mapa_vectorial::Metros_Pixel_Nuevo);
  v->Fichero = nombre;
  v->Polilineas.Capas.Vacia();
  const uint32_t negro = 0, blanco = 0xFFFFFF;
  TCapaPolilineas* capa = v->Polilineas.Capas.Anyade_Capa(1, true, 0, &negro, &blanco, 1.0);
  if (capa) {
    capa->Nombre_Capa = "0";
    capa->Atributos.Ancho_Pixels = 1;
  }
  const bool grabado = v->Gravate_Como(nombre, error, nullptr);
  // A map whose file was written has a file of its own.
  mapa.Pon_Flag(FLAG_ELEM_NUEVO, !grabado);
  return v;
}

// Writes the polyline into each level from primero to ultimo where it is visible and returns how
// many took it. Negative bounds mean the whole plan: with 4 levels, -1 and -1 give 0 to 3. An
// empty plan writes nothing.
int Escribe_Niveles_Polilinea(TMapaVectorialFast& rapido, const std::vector<TParamsCreateVectCapa>& niveles,
                              TCapasPolilineas& categorias, TCapasPolilineas& capas, const TPolilineaCoords& p,
                              int indice, int primero, int ultimo, int a, int b) {
  if (ultimo < 0) ultimo = niveles.empty() ? 0 : int(niveles.size()) - 1;
  if (primero < 0) primero = 0;
  const TCapaPolilineas* capa = p.Capa ? p.Capa : capas.Busca_Capa(p.Num_Capa);
  int escritos = 0;
  for (int n = primero; n <= ultimo && n < int(niveles.size()); ++n) {
    // Visibility is judged at the middle of the level's range: 10 to 30 is tested at 20. Level 0
    // is tested at scale 0.
    const double escala = n == 0 ? 0 : (niveles[size_t(n)].Escala_Min + niveles[size_t(n)].Escala_Max) / 2;
    // Subtypes from 10 up are not categories and skip this test.
    if (p.Subtipo < 10 && !categorias.Visible_Categoria(escala, p.Subtipo, nullptr)) continue;
    if (capa && !capa->Visible_En_Escala(escala)) continue;
    // A polyline whose layer is not found is not filtered by layer and keeps its own layer number.
    rapido.Anyade_Polilinea(p, capa ? capa->Id : p.Num_Capa, n, indice, a, b);
    ++escritos;
  }
  return escritos;
}

namespace {

// The projection the fast map is written in.
void Proyeccion_Compactado(TMapa& mapa, TMapaVectorial& v, const TRectCoord& rect, TProyeccion& salida) {
  // Tries the vector map's own projection, then the TMapa's, and last a UTM zone taken from the
  // centre of the extent. An own UTM projection without a zone number is passed over, since it
  // does not define a plane.
  const TProyeccion& propia = v.Polilineas.Proyeccion;
  if (!propia.Esta_Vacia()) {
    TZonaUTM zona;
    if (propia.Tipo() == 0) propia.Zona(zona);
    const bool utm_sin_zona = propia.Tipo() == 0 && zona.Numero <= 0;
    if (!utm_sin_zona) {
      salida.Copia(&propia);
      return;
    }
  }
  if (!mapa.Proyeccion_Mapa.Esta_Vacia()) {
    salida.Copia(&mapa.Proyeccion_Mapa);
    return;
  }
  TPuntoCoord centro;
  rect.Centro(centro);
  salida.Asigna_Tipo(0);
  // Zones are 6 degrees wide, counted from 180 west: longitude 2.5 gives floor(182.5 / 6) + 1 =
  // 31. The letter only tells north from south.
  salida.Asigna_Zona(TZonaUTM(int(std::floor((centro.Longitud + 180) / 6)) + 1, centro.Latitud >= 0 ? 'N' : 'M'));
}

}  // namespace

bool Compacta_Mapa_Vectorial(TMapa& mapa, const char* nombre, DString& error, TParamsCreateVect& plan,
                             TMonitorProc* monitor) {
  if (dynamic_cast<TMapaVectorialFast*>(mapa.Mapa_Vectorial)) {
    error = mapa_vectorial::Error_Compactado;
    return false;
  }
  auto* v = dynamic_cast<TMapaVectorial*>(mapa.Mapa_Vectorial);
  if (!v) return false;
  // What is compacted is what the file will hold: unsaved edits are offered
  // for saving first.
  if (v->Esta_Modificado() && !TElementoIO::Global().Pregunta_Guardar_Si_Modificado(*v, true)) {
    error = "STOP";
    return false;
  }
  TRectCoord rect;
  v->Anyade_Limites(rect);
  // Each polyline widens the extent, so elements outside the map's stored limits are covered too.
  for (int i = 0; i < v->Polilineas.Num_Polilineas(); ++i) v->Polilineas.Polilinea(i).Anyade_Limites(rect);
  if (!rect.Valido) {
    error = "Error, the vector map has no elements";
    return false;
  }
  // A plan that already has levels is used as given; an empty one is filled in place, so the
  // caller sees the levels chosen.
  if (plan.Capas.empty())
    plan.Niveles_Por_Defecto(rect, Puntos_Fuente_MPVF(v->Polilineas), Resolucion_Fuente_MPVF(v->Polilineas.Capas),
                             &v->Polilineas.Capas);
  auto rapido = std::make_unique<TMapaVectorialFast>(&mapa);
  rapido->Valor_Escala = v->Escala();
  Copia_Capas(*rapido->Capas, v->Polilineas.Capas);
  // Maps each old layer id to the one used in the file; the editable map's layers are not
  // renumbered.
  std::map<int, int> ids;
  if (!Renumera_Capas_MPVF(*rapido->Capas, ids, error)) return false;
  TProyeccion proyeccion;
  Proyeccion_Compactado(mapa, *v, rect, proyeccion);
  // The networks go into the file with the header; the editable map keeps
  // them (they are lent, never handed over).
  struct Prestamo {
    TMapaVectorialFast& rapido;
    TMapaVectorial& v;
    std::unique_ptr<TRedesMapa> redes;
    // Runs on every exit and before rapido is destroyed, because it was declared later. The
    // networks return to the editable map, and rapido lets go of its pointer, so they are not
    // deleted twice.
    ~Prestamo() {
      if (redes) v.Devuelve_Redes(std::move(redes));
      rapido.Redes_Mapa.release();
    }
  } prestamo{*rapido, *v, v->Presta_Redes()};
  rapido->Redes_Mapa.reset(prestamo.redes.get());
  const std::string temporal = std::string(nombre) + ".$tmp";
  if (!rapido->Crea_Fichero(nombre, rect, proyeccion, error, plan)) {
    // Closed before the removal, since some systems refuse to delete an open file.
    rapido->Cierra_Fichero(false);
    std::remove(temporal.c_str());
    return false;
  }
  const int n = v->Polilineas.Num_Polilineas();
  if (monitor) monitor->Inicia(n);
  bool ok = true;
  for (int i = 0; i < n && ok; ++i) {
    TPolilineaCoords& p = v->Polilineas.Polilinea(i);
    if (monitor) {
      DString texto;
      texto.Formatea("Making Level 0 (polygons) %d/%d   %s", i, n, p.Fichero.Texto());
      monitor->Pon_Texto(texto.Texto());
    }
    auto id = ids.find(p.Capa ? p.Capa->Id : p.Num_Capa);
    if (id != ids.end()) {
      // The cells take the renumbered id; the polyline keeps its own.
      TPolilineaCoords copia(nullptr);
      copia.Copia(p);
      copia.Num_Capa = id->second;
      copia.Capa = rapido->Capas->Busca_Capa(id->second);
      Escribe_Niveles_Polilinea(*rapido, plan.Capas, v->Polilineas.Capas_Categoria, *rapido->Capas, copia, i, -1, -1,
                                -1, -1);
    } else {
      Escribe_Niveles_Polilinea(*rapido, plan.Capas, v->Polilineas.Capas_Categoria, v->Polilineas.Capas, p, i, -1,
                                -1, -1, -1);
    }
    if (monitor) {
      monitor->Avanza(1);
      if (monitor->Cancelado()) {
        error = "STOP";
        ok = false;
      }
    }
  }
  if (ok) {
    if (monitor) monitor->Pon_Texto("Closing...");
    ok = rapido->Graba_Celdas(monitor, error);
  }
  // Cierra_Fichero is called after a failure too, and is told of it through ok.
  const bool cerrado = rapido->Cierra_Fichero(ok) && ok;
  if (!cerrado) {
    std::remove(temporal.c_str());
    if (error.Es_Vacia()) error = "Error writing the mpvf cells";
    return false;
  }
  mapa.Fichero.Asigna(nombre);
  return true;
}

// Compactions started through this hook begin with an empty plan and so get the default levels.
void Instala_Compactacion_Vectorial() {
  Pon_Compactador_Vectorial([](TMapa& mapa, const char* nombre, DString& error, TMonitorProc* monitor) {
    TParamsCreateVect plan;
    return Compacta_Mapa_Vectorial(mapa, nombre, error, plan, monitor);
  });
}
