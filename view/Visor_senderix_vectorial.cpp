// The viewer's editable vector maps: a new one over the visible zone, the
// contour lines of a relief traced into one, and the vector-map services
// that sub-maps, road recording and the shapefile polygon reader use.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "Crea_mapa_vectorial.h"
#include "Curvas_nivel.h"
#include "Dem.h"
#include "Dialogo_fichero.h"
#include "Elemento_io.h"
#include "Idioma_gps.h"
#include "Mapa_vectorial.h"
#include "Monitor_proc.h"
#include "Proceso_lento.h"
#include "Proyeccion.h"
#include "Relieve.h"
#include "Visor_senderix.h"
#include "Visor_senderix_servicios.h"

namespace {

constexpr unsigned Icono_Error_Curvas = 16;
constexpr int Tipo_Dialogo_Vectorial = 25;
constexpr double Intervalo_Curvas = 100.0;

const char* Caption_Curvas() { return Idioma_DorodEDE.Texto(1); }

// Record passed to Tarea_Curvas through its void pointer. Both pointers are borrowed:
// Curvas_Nivel_Relieve keeps the record on its stack while the task runs, and tests Mapa before
// starting it.
struct TDatosCurvas {
  TRelieve* Relieve;
  TMapaVectorial* Mapa;
};

// Traces the contour lines straight into the map's own polylines, then recomputes the extents,
// which the new lines have changed. Only a result of 1 counts as done.
bool Tarea_Curvas(void* dato, DString& error, TMonitorProc* monitor) {
  auto& d = *static_cast<TDatosCurvas*>(dato);
  if (!d.Relieve->dem) {
    error = "This relief has no elevation grid";
    return false;
  }
  if (d.Relieve->dem->Genera_Curvas_Nivel(d.Mapa->Polilineas, Intervalo_Curvas, error, monitor) != 1) {
    // A failure without text becomes STOP, which Curvas_Nivel_Relieve takes as an end that needs
    // no message box.
    if (error.Es_Vacia()) error = "STOP";
    return false;
  }
  d.Mapa->Recalcula_Extremos(monitor);
  return true;
}

// Reads a shapefile, keeping the shapes that hold the filter's point
// ("inpoint=x,y;" in the projection given) with their table rows.
bool Lee_Shapefile_Filtrado(const char* fichero, const TProyeccion& proyeccion, int, const char* filtro,
                            TCjtoPolilineasCoords& destino, DString& error, TMonitorProc* monitor) {
  // The whole file is read into a local set; shapes that pass are copied into destino, because
  // leidas is destroyed on return.
  TCjtoPolilineasCoords leidas(nullptr);
  std::vector<int> registros;
  if (!mapa_vectorial::Lee_Shapefile(fichero, leidas, &registros, error, monitor)) return false;
  bool con_punto = false;
  TPuntoCoord punto;
  // The 8 added below skips "inpoint=" itself, and sscanf stops at whatever follows the second
  // number: "inpoint=2.5,41.25;" gives x = 2.5 and y = 41.25.
  const char* p = filtro ? std::strstr(filtro, "inpoint=") : nullptr;
  if (p) {
    double x = 0, y = 0;
    if (std::sscanf(p + 8, "%lf,%lf", &x, &y) == 2) {
      // Shapes are read as geographic coordinates; the point comes in the
      // map's projection.
      if (!proyeccion.Esta_Vacia() && proyeccion.XY_a_Grados(vector2D(x, y), punto, -1))
        con_punto = true;
      else if (proyeccion.Esta_Vacia()) {
        punto = TPuntoCoord(x, y);
        con_punto = true;
      }
    }
  }
  // Without a usable point (no filter, unreadable numbers or a failed conversion) every shape is
  // kept. The walk goes backwards, so shapes 0, 1, 2 are added to destino as 2, 1, 0.
  for (int i = leidas.Num_Polilineas() - 1; i >= 0; --i) {
    TPolilineaCoords& s = leidas.Polilinea(i);
    if (con_punto && !s.Contiene(punto, nullptr)) continue;
    auto* copia = new TPolilineaCoords(&destino);
    copia->Copia(s);
    destino.Anyade_Polilinea(copia);
  }
  return true;
}

// Null when the map is of another kind, since casting the pointer does not throw as casting the
// reference would. The services that call it test the result.
TZonaMapa* Zona(TMapaVectorialInterfaz& m) { return dynamic_cast<TZonaMapa*>(&m); }

}  // namespace

// Needs a view with a projection and a visible zone; without them it returns null with no message.
// The unique_ptr destroys the map if creating it or adding it to Charts fails, and lets go of it
// only after Charts has accepted it.
TMapa* TVisor_Senderix::Nuevo_Mapa_Vectorial(const char* fichero) {
  TProyeccion* vista = Dc->Get_Proyeccion();
  if (!vista || vista->Esta_Vacia()) return nullptr;
  TRectCoord zona;
  if (!Get_Zona_Visible(zona)) return nullptr;
  auto mapa = std::make_unique<TMapa>(&Charts);
  DString error;
  TMapaVectorial* v = Crea_Mapa_Vectorial(*mapa, fichero, error, &zona, vista);
  if (v) mapa->Proyeccion_Mapa.Copia(vista);
  if (!v || !Charts.Anyade_Mapa(mapa.get(), error)) {
    Mensaje(error.Es_Vacia() ? mapa_vectorial::Error_Creando : error.Texto(), Idioma_DorodEDE.Texto(1),
            Icono_Error_Curvas);
    return nullptr;
  }
  Dc->Escala_Inicial();
  Repinta(nullptr);
  return mapa.release();
}

// Asks for a file name, creates the map over the visible zone, fills it in the slow process and
// saves it. True means that the file was written; a cancelled dialog gives false before anything
// is created.
bool TVisor_Senderix::Curvas_Nivel_Relieve(TRelieve* relieve) {
  if (!relieve || !relieve->dem) return false;
  TStringNomFitx nombre;
  if (!Dialogo_Fichero(Tipo_Dialogo_Vectorial, nombre, DIALOGO_GUARDAR, Idioma_Mapas.Texto(78)) ||
      nombre.Es_Vacio())
    return false;
  TMapa* mapa = Nuevo_Mapa_Vectorial(nombre.Texto());
  if (!mapa) return false;
  TRectCoord r;
  if (relieve->Anyade_Limites(r)) Ajusta_Vista_a_Datos(r, true, relieve);
  auto* v = dynamic_cast<TMapaVectorial*>(mapa->Mapa_Vectorial);
  TDatosCurvas datos{relieve, v};
  DString error;
  if (!v || !Ejecuta_Proceso_Lento(Tarea_Curvas, &datos, error, "Creating Conturs", Caption_Curvas())) {
    if (!error.Es_Vacia() && error != "STOP") Mensaje(error.Texto(), Caption_Curvas(), Icono_Error_Curvas);
    return false;
  }
  // Calibration comes after the task because the lines and their extents exist only then, and the
  // save comes last so that the file holds the finished map.
  mapa->Calibra_Vectorial();
  v->Marca_Modificado();
  const bool ok = TElementoIO::Global().Guarda_En_Fichero(nombre.Texto(), *v);
  Repinta(nullptr);
  return ok;
}

void Instala_Servicios_Vectoriales() {
  visor_senderix::TServiciosVectoriales s;
  s.Lee_Shapefile = Lee_Shapefile_Filtrado;
  s.Polilineas = [](TMapaVectorialInterfaz& m, std::vector<TPolilineaCoords*>& lista) {
    if (TZonaMapa* z = Zona(m))
      for (int i = 0; i < z->Polilineas.Num_Polilineas(); ++i) lista.push_back(&z->Polilineas.Polilinea(i));
  };
  s.Copia_Capas = [](TMapaVectorialInterfaz& origen, TMapaVectorialInterfaz& destino) {
    TZonaMapa* a = Zona(origen);
    TZonaMapa* b = Zona(destino);
    if (!a || !b) return;
    for (int i = 0; i < a->Polilineas.Capas.Num_Capas(); ++i) {
      const TCapaPolilineas& c = a->Polilineas.Capas.Capa(i);
      TCapaPolilineas* nueva = b->Polilineas.Capas.Anyade_Capa(c.Id, true, 0, nullptr, nullptr, 1.0);
      if (nueva) Copia_Capa(*nueva, c);
    }
  };
  // On false the polyline has not been touched and still belongs to the caller. On success its
  // parent is set before it joins the set.
  s.Anyade_Polilinea = [](TMapaVectorialInterfaz& m, TPolilineaCoords* p, DString& error) {
    TZonaMapa* z = Zona(m);
    if (!z) {
      error = "This map cannot take polylines";
      return false;
    }
    p->Asigna_Padre(&z->Polilineas);
    z->Polilineas.Anyade_Polilinea(p);
    z->Marca_Modificado();
    return true;
  };
  // To be called once the polylines are in. The projection given is taken only when the map has
  // none, so an existing one is never replaced; labels are made only for a TMapaVectorial.
  s.Finaliza = [](TMapaVectorialInterfaz& m, const TProyeccion& proyeccion) {
    TZonaMapa* z = Zona(m);
    if (!z) return;
    if (!proyeccion.Esta_Vacia() && z->Polilineas.Proyeccion.Esta_Vacia()) z->Polilineas.Proyeccion.Copia(&proyeccion);
    z->Recalcula_Extremos(nullptr);
    if (auto* v = dynamic_cast<TMapaVectorial*>(z)) v->Crea_Etiquetas();
  };
  visor_senderix::Pon_Servicios_Vectoriales(std::move(s));
}
