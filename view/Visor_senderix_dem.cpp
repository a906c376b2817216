// The viewer's tools on the loaded reliefs: export as a calibrated BMP map,
// hole filling (of a relief, of the selected reliefs and of a zone), moving a
// relief, contour lines, unifying every grid into one file, sending a grid to
// the PocketPC, and the DEM brush with its undo. The grid algorithms are the
// grid's own; this file decides what they get, what runs on the slow-process
// runner and what is refreshed afterwards.
#include "Visor_senderix_dem.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "Bmp_ig.h"
#include "Comm_pda.h"
#include "Dem.h"
#include "Dialogo_fichero.h"
#include "Dib_formato.h"
#include "Elemento_io.h"
#include "Idioma_gps.h"
#include "Mapa_vectorial_interfaz.h"
#include "Plat_dialogs.h"
#include "Proceso_lento.h"
#include "Relieve.h"
#include "Temporales.h"
#include "Tin.h"
#include "Visor_senderix.h"
#include "Visor_senderix_servicios.h"

namespace {

// Below this a grid cell is a hole (fill and unify).
constexpr double Valor_Agujero = -9998.0;
constexpr unsigned Icono_Error = 16;
constexpr unsigned Icono_Informacion = 64;
// The brush altitude when none was chosen, and the prefill of its question.
constexpr double Altura_Pincel_Defecto = -32000.0;
constexpr double Umbral_Altura_Pincel = -32999.0;
// The brush cursor of the map frame.
constexpr int Cursor_Pincel = 15;
// The PocketPC link's file kind of a grid.
constexpr int Tipo_Fichero_Dem_PDA = 5;
constexpr int Tipo_Dialogo_Dems = 23;

std::unique_ptr<TRasterUndoGroup> grupo_pincel;

TRelieve* Como_Relieve(TElementoGPS* e) { return e && e->Tipo == TIPO_ELEM_RELIEVE ? static_cast<TRelieve*>(e) : nullptr; }

const char* Caption() {
  static thread_local DString c;
  c = Idioma_DorodEDE.Texto(1);
  return c.Texto();
}

// ---- tasks of the slow-process runner

struct TDatosExportaBMP {
  Tdem* dem;
  std::unique_ptr<TDibIGformat> imagen;
};

bool Tarea_Exporta_BMP(void* dato, DString& error, TMonitorProc* monitor) {
  auto& d = *static_cast<TDatosExportaBMP*>(dato);
  d.imagen = d.dem->Crea_Imagen_Sombreada(monitor);
  if (!d.imagen) {
    error = "STOP";
    return false;
  }
  if (d.imagen->Bits_Por_Pixel() != 24) d.imagen->Convierte_Bits_Pixel(24);
  return true;
}

struct TDatosRellena {
  TRelieve* relieve;
};

bool Tarea_Rellena(void* dato, DString& error, TMonitorProc* monitor) {
  TRelieve& r = *static_cast<TDatosRellena*>(dato)->relieve;
  if (!r.dem) return true;
  if (!r.dem->Arregla_Agujeros(monitor, Valor_Agujero, error, nullptr)) return false;
  r.Marca_Modificado();
  return true;
}

struct TDatosUnirDems {
  DString Fichero;  // first member: the output file
  TRelieves* Relieves;
  TCjtoCharts* Charts;
  double Valor_Agujero;
};

bool Tarea_Unifica(void* dato, DString& error, TMonitorProc* monitor) {
  auto& d = *static_cast<TDatosUnirDems*>(dato);
  return d.Relieves->Une_DEMS(d.Fichero.Texto(), error, monitor);
}

}  // namespace

TRasterUndoGroup* Grupo_Pincel_Pendiente() { return grupo_pincel.get(); }

// ---------------------------------------------------------------- the undo record

TRasterUndoDem::TRasterUndoDem(TRelieve* relieve, TVisor_Senderix* visor)
    : TRasterUndo(relieve), Relieve(relieve), Visor(visor), id_relieve_(relieve ? relieve->Id_Elemento() : 0) {
  Marcador = Marcador_Dem;
  if (relieve && relieve->dem) {
    Ancho_Grid = relieve->dem->Num_Columnas;
    Alto_Grid = relieve->dem->Num_Filas;
  }
}

bool TRasterUndoDem::Deshace() {
  // Found by address only: a closed relief must not be read.
  if (!Visor || !Relieve || !Visor->Contiene_Elemento(Relieve) || !Tiene_Celdas()) return false;
  if (Relieve->Id_Elemento() != id_relieve_) return false;
  Tdem* dem = Relieve->dem;
  if (!dem || dem->Num_Columnas != Ancho_Grid || dem->Num_Filas != Alto_Grid) return false;
  bool alguno = false;
  Recorre_Guardados([&](int columna, int fila, int32_t valor) {
    dem->Asigna_Altura(columna, fila, valor);
    alguno = true;
  });
  if (alguno) {
    dem->Crea_Colores_Hipsometricos(true, nullptr);
    Relieve->Refresca_Subchart = true;
    // The file still holds the painted cells: the relief must be saved again.
    Relieve->Marca_Modificado();
  }
  return alguno;
}

// ---------------------------------------------------------------- commands

bool TVisor_Senderix::Ejecuta_Comando_Dem(int id, TElementoGPS* elem) {
  switch (id) {
    case 138: return Conmuta_Pincel_Dem();
    case 660: return Unifica_Dems();
    default: break;
  }
  TRelieve* r = Como_Relieve(elem);
  if (!r) return false;
  switch (id) {
    case 656: Envia_Dem_PocketPC(r); return true;
    case 657: Exporta_Dem_BMP(r); return true;
    case 658: Rellena_Agujeros(r); return true;
    case 659: Mueve_Relieve(r); return true;
    case 661: Curvas_Nivel_Relieve(r); return true;
    default: return false;
  }
}

bool TVisor_Senderix::Ejecuta_Comando_Dem_Seleccion(int id) {
  if (id != 658) return false;
  VectorP<TElementoGPS> lista(10, 10, false);
  for (TElementoGPS* e : Multiseleccion)
    if (Como_Relieve(e)) lista.Inserta(e);
  for (TElementoGPS* e : lista)
    if (Contiene_Elemento(e)) Rellena_Agujeros(static_cast<TRelieve*>(e));
  return true;
}

// ---------------------------------------------------------------- export as BMP

bool TVisor_Senderix::Exporta_Dem_BMP(TRelieve* relieve) {
  if (!relieve->dem) {
    Mensaje(Idioma_Relieves.Texto(83), Caption(), Icono_Error);
    return false;
  }
  TDatosExportaBMP datos{relieve->dem, nullptr};
  DString error;
  if (!Ejecuta_Proceso_Lento(Tarea_Exporta_BMP, &datos, error, "Export to BMP", Caption())) {
    if (!error.Es_Vacia() && error != "STOP") Mensaje(error.Texto(), Caption(), Icono_Error);
    return false;
  }
  TMapa mapa(nullptr);
  if (!relieve->dem->Calibra_Mapa(mapa)) return false;
  mapa.Fichero = relieve->Fichero;
  mapa.Fichero.Cambia_Extension("IMP");
  TStringNomFitx antiguo, nombre;
  if (!TElementoIO::Global().Pide_Nombre_Guardar(mapa, antiguo, nombre)) return false;
  TStringNomFitx bmp = nombre;
  bmp.Cambia_Extension("BMP");
  // The definition names the picture; the picture itself is written below.
  mapa.Fichero_Imagen = bmp;
  mapa.Ancho = datos.imagen->Ancho();
  mapa.Alto = datos.imagen->Alto();
  if (!nombre.Es_Extension("BMP") && !mapa.Gravate_Como(nombre.Texto(), error, nullptr)) {
    Mensaje(error.Es_Vacia() ? Formatea_Idioma(Idioma_DorodEDE.Texto(51), nombre.Texto()).Texto() : error.Texto(),
            Caption(), Icono_Error);
    return false;
  }
  mapa.Fichero_Imagen = bmp;
  plat::Busy_Cursor_Guard cursor;
  if (!Graba_BMP(*datos.imagen, bmp.Texto(), nullptr)) {
    Mensaje(Formatea_Idioma(Idioma_DorodEDE.Texto(51), bmp.Texto()).Texto(), Caption(), Icono_Error);
    return false;
  }
  return true;
}

// ---------------------------------------------------------------- holes

bool TVisor_Senderix::Rellena_Agujeros(TRelieve* relieve) {
  TDatosRellena datos{relieve};
  DString error;
  if (!Ejecuta_Proceso_Lento(Tarea_Rellena, &datos, error, "Fixing DEM holes", Caption())) {
    Mensaje(error.Texto(), Caption(), Icono_Error);
    return false;
  }
  if (relieve->dem) relieve->dem->Crea_Colores_Hipsometricos(true, nullptr);
  Charts.Actualiza_Orden_Dems();
  Repinta(&Repintado_Normal);
  return true;
}

void TVisor_Senderix::Rellena_Agujeros_Zona(const TRectCoord& zona) {
  bool cambio = false;
  for (int i = 0; i < Relieves.Num_Relieves(); ++i) {
    if (!Relieves.Existe_Relieve(i)) continue;
    TRelieve& r = Relieves.Relieve(i);
    if (!r.dem) continue;
    DString error;
    if (r.dem->Arregla_Agujeros(nullptr, Valor_Agujero, error, &zona)) {
      r.Marca_Modificado();
      r.dem->Crea_Colores_Hipsometricos(true, nullptr);
      cambio = true;
    }
  }
  if (!cambio) return;
  Charts.Actualiza_Orden_Dems();
  Repinta(&Repintado_Normal);
}

// ---------------------------------------------------------------- moving

bool TVisor_Senderix::Mueve_Relieve(TRelieve* relieve) {
  // East and north in metres; a relief without a grid moves its landscape
  // only, so its altitude counts too.
  vector2D xy{};
  double altura = 0, baro = 0, tiempo = 0;
  if (!visor_senderix::Pregunta_Desplazamiento(xy, altura, baro, tiempo, Idioma_Relieves.Texto(145), !relieve->dem,
                                               false, false, false))
    return false;
  if (!std::isfinite(xy.x) || !std::isfinite(xy.y) || !std::isfinite(altura)) return false;
  if (relieve->tin) relieve->tin->Desplaza(vector3D(xy.x, xy.y, relieve->dem ? 0 : altura));
  if (relieve->dem) relieve->dem->Desplaza(xy);
  relieve->Marca_Modificado();
  Repinta(&Repintado_Normal);
  return true;
}

// ---------------------------------------------------------------- unify

bool TVisor_Senderix::Unifica_Dems() {
  TStringNomFitx nombre;
  if (!Dialogo_Fichero(Tipo_Dialogo_Dems, nombre, DIALOGO_GUARDAR, Idioma_Relieves.Texto(100))) return false;
  TDatosUnirDems datos{DString(nombre.Texto()), &Relieves, &Charts, Valor_Agujero};
  DString error;
  if (!Ejecuta_Proceso_Lento(Tarea_Unifica, &datos, error, "Unifying DEMs", Caption())) {
    if (!error.Es_Vacia()) Mensaje(error.Texto(), Caption(), Icono_Error);
    return false;
  }
  return true;
}

// ---------------------------------------------------------------- PocketPC

bool TVisor_Senderix::Envia_Dem_PocketPC(TRelieve* relieve) {
  if (!relieve->dem) return false;
  // The link first: without it no copy of the grid is worth saving.
  DString error;
  if (!Comm_PDA().Conecta(error)) {
    if (!error.Es_Vacia()) Mensaje(error.Texto(), Caption(), Icono_Error);
    return false;
  }
  TStringNomFitx fichero = relieve->Fichero;
  TStringNomFitx temporal;
  if (!fichero.Es_Extension("zdem")) {
    temporal = Gestor_Temporales.Nuevo_Temporal("zdem");
    const TStringNomFitx propio = relieve->Fichero;
    const bool ok = TElementoIO::Global().Guarda_En_Fichero(temporal.Texto(), *relieve);
    relieve->Fichero = propio;
    if (!ok) {
      Gestor_Temporales.Borra_Temporal(temporal.Texto());
      return false;
    }
    fichero = temporal;
  }
  const bool ok = Comm_PDA().Envia_Fichero(fichero.Texto(), nullptr, Tipo_Fichero_Dem_PDA, error, false);
  if (!ok && !error.Es_Vacia()) Mensaje(error.Texto(), Caption(), Icono_Error);
  if (!temporal.Es_Vacio()) Gestor_Temporales.Borra_Temporal(temporal.Texto());
  return ok;
}

// ---------------------------------------------------------------- brush

bool TVisor_Senderix::Conmuta_Pincel_Dem() {
  if (Dc->Modo == Modo_Pincel_Dem) {
    Restablece_Herramienta();
    return true;
  }
  if (Elevacion_Pincel < Umbral_Altura_Pincel) {
    char inicial[32];
    std::snprintf(inicial, sizeof inicial, "%g", Altura_Pincel_Defecto);
    std::string texto = inicial;
    if (!Pregunta_Texto(Caption(), "Altura pincel?", texto)) return true;
    char* fin = nullptr;
    const double v = std::strtod(texto.c_str(), &fin);
    if (fin == texto.c_str() || !std::isfinite(v)) return true;
    Elevacion_Pincel = v;
  }
  Pon_Cursor_Mapa(Cursor_Pincel);
  Dc->Modo = Modo_Pincel_Dem;
  Arrastre_Modificado = 0;
  Actualiza_Estado_Comandas();
  return true;
}

void TVisor_Senderix::Pinta_Pincel_Dem(const TPointIG& p, int h) {
  TPuntoCoord cursor;
  if (!Dc->Pixel_a_Coord(p, cursor)) return;
  TRectCoord zona;
  zona.Vacia();
  for (const TPointIG& q : {TPointIG{p.x - h, p.y}, TPointIG{p.x, p.y - h}, TPointIG{p.x + h, p.y},
                            TPointIG{p.x, p.y + h}}) {
    TPuntoCoord c;
    if (Dc->Pixel_a_Coord(q, c)) zona.Anyade_Punto(c);
  }
  if (!zona.Valido) return;
  // Cut toward zero: 1234.9 writes 1234, -10.7 writes -10.
  const double altura = Elevacion_Pincel > Umbral_Altura_Pincel ? std::trunc(Elevacion_Pincel) : Altura_Pincel_Defecto;
  if (!grupo_pincel) grupo_pincel = std::make_unique<TRasterUndoGroup>();
  for (int i = 0; i < Relieves.Num_Relieves(); ++i) {
    if (!Relieves.Existe_Relieve(i)) continue;
    TRelieve& r = Relieves.Relieve(i);
    if (!r.dem || !r.Contiene_Coord(cursor, false, false)) continue;
    TRasterUndo* registro = grupo_pincel->Busca(&r);
    if (!registro) {
      registro = new TRasterUndoDem(&r, this);
      grupo_pincel->Anyade(registro);
    }
    r.dem->Modifica_Elipse(zona, altura, registro);
    r.Marca_Modificado();
    // The relief's picture is a coloured copy of the samples: made again, so
    // that the stroke shows while it is painted.
    r.dem->Crea_Colores_Hipsometricos(true, nullptr);
    r.Refresca_Subchart = true;
  }
  Charts.Actualiza_Orden_Dems();
  Repinta(&Repintado_Normal);
}

void TVisor_Senderix::Termina_Pincel_Dem() {
  std::unique_ptr<TRasterUndoGroup> grupo = std::move(grupo_pincel);
  // The view drawn anew, as after a zoom: the maps' pictures were made again.
  if (grupo && grupo->Tiene_Registros()) Dc->Zoom(1.0, &Repintado_Normal);
  if (!grupo || !grupo->Tiene_Registros()) return;
  // The history owns the group once it takes it.
  if (Undo_Elementos.Anyade_Grupo_Raster(grupo.get())) grupo.release();
}
