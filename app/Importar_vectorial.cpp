/*
 * Converts drawings into vector maps, map definitions or reliefs, and builds vector maps from a
 * folder of tracks and routes. Set_Extremos_Mapa_Vectorial picks the writer by the target's
 * extension; the writer handles the drawing already read in the data object and then, for a whole
 * folder, reads and converts the other files of the same extension. A vector map is created empty,
 * filled, calibrated and only then saved under its final name. Failures come back as false with a
 * text in the error argument, and the monitor may be null throughout.
 */
#include "Importar_vectorial.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <memory>
#include <system_error>

#include "Charts.h"
#include "Elemento_gps.h"
#include "Color_ig.h"
#include "Crea_mapa_vectorial.h"
#include "Datums.h"
#include "Dialogo_fichero.h"
#include "Elemento_io.h"
#include "Mapa_vectorial.h"
#include "Monitor_proc.h"
#include "Nom_fitx.h"
#include "Polilineas.h"
#include "Punt_coords.h"
#include "Rect_coord.h"
#include "Relieve.h"
#include "Ruta.h"
#include "Vol_gps.h"

namespace fs = std::filesystem;

namespace {

// The extension keeps its dot and is upper-cased, so "a.dxf" and "b.DXF" compare equal. Taking the
// character as unsigned keeps toupper defined for bytes above 127.
std::string Mayusculas_Ext(const fs::path& p) {
  std::string e = p.extension().string();
  std::transform(e.begin(), e.end(), e.begin(), [](unsigned char c) { return char(std::toupper(c)); });
  return e;
}

std::string Sin_Extension(const std::string& fichero) { return fs::path(fichero).stem().string(); }

// The result of another file of the folder: its own name, the target's
// extension, in the target's folder.
std::string Destino_De(const std::string& fichero, const std::string& destino) {
  // With the target /out/map.mpv, the file /in/north.dxf gives /out/north.mpv. The extension is
  // added with +=, because / would make it a further folder level, and a stem with dots such as
  // "a.b" stays whole.
  fs::path p = fs::path(destino).parent_path() / fs::path(fichero).stem();
  p += fs::path(destino).extension();
  return p.string();
}

void Texto_Monitor(TMonitorProc* monitor, const std::string& fichero) {
  if (monitor) monitor->Pon_Texto(("Converting " + fs::path(fichero).filename().string()).c_str());
}

bool Cancelado(TMonitorProc* monitor) { return monitor && monitor->Cancelado(); }

// A new vector map in the map. The creation writes its empty file at once:
// it goes under a passing name that is removed, so that the user's name only
// ever holds a complete map.
TMapaVectorial* Nuevo_Vectorial(TMapa& mapa, const std::string& destino, const TProyeccion& proyeccion,
                                DString& error) {
  const std::string pasajero = destino + ".nuevo.mpv";
  TMapaVectorial* v = Crea_Mapa_Vectorial(mapa, pasajero.c_str(), error, nullptr, &proyeccion);
  // The error code keeps a failed removal from throwing; its value is ignored, as the creation may
  // have failed before writing anything.
  std::error_code ec;
  fs::remove(pasajero, ec);
  if (!v) {
    if (error.Es_Vacia()) error = mapa_vectorial::Error_Creando;
    return nullptr;
  }
  // The creation saw only the passing name, so both the map and its vector part are given the
  // final one here.
  mapa.Fichero.Asigna(destino.c_str());
  mapa.Fichero_Vectorial.Asigna(destino.c_str());
  v->Fichero.Asigna(destino.c_str());
  mapa.Proyeccion_Mapa.Copia(&proyeccion);
  return v;
}

// With capa set, the drawing's own layers are replaced before the reading, so the caller's drawing
// is changed too.
bool Lee_En_Vectorial(TMapaVectorial& v, TDibujoVectorial& dibujo, const std::string& fichero, bool capa,
                      const TProyeccion& proyeccion, int datum, DString& error, TMonitorProc* monitor) {
  if (capa) importar_vectorial::Capa_De_Fichero(dibujo, fichero);
  return v.Polilineas.Lee_Dibujo_Vectorial(dibujo, proyeccion, datum, monitor, -1, error) == 1;
}

bool Termina_Vectorial(TMapa& mapa, TMapaVectorial& v, const std::string& destino, DString& error,
                       TMonitorProc* monitor) {
  v.Recalcula_Extremos(nullptr);
  // The calibration comes before the saving: when it fails, nothing is written to the destination.
  if (!mapa.Calibra_Vectorial()) {
    error = importar_vectorial::Error_Calibracion;
    return false;
  }
  v.Marca_Modificado();
  return v.Gravate_Como(destino.c_str(), error, monitor);
}

bool Lee_Dibujo(const std::string& fichero, TDibujoVectorial& dibujo, const TProyeccion& proyeccion, DString& error,
                TMonitorProc* monitor) {
  return Abre_Dibujo_Vectorial(fichero.c_str(), dibujo, proyeccion, error, monitor);
}

// One vector map of its own for a drawing.
bool MPV_Propio(TDibujoVectorial& dibujo, const std::string& fichero, const std::string& destino,
                const TDatosImportarMPV& d, DString& error, TMonitorProc* monitor) {
  TMapa mapa(nullptr);
  TMapaVectorial* v = Nuevo_Vectorial(mapa, destino, d.Proyeccion, error);
  if (!v) return false;
  if (!Lee_En_Vectorial(*v, dibujo, fichero, d.Carpeta_Entera && d.Capa_Por_Fichero, d.Proyeccion, d.Datum, error,
                        monitor))
    return false;
  return Termina_Vectorial(mapa, *v, destino, error, monitor);
}

// The source's drawing is already in d.Dibujo and goes in first. The target is saved last, after
// the whole folder, so a failure or a cancel midway leaves no target, though maps already written
// for other files remain.
bool Escribe_MPV(TDatosImportarMPV& d, DString& error, TMonitorProc* monitor) {
  TMapa mapa(nullptr);
  TMapaVectorial* v = Nuevo_Vectorial(mapa, d.Destino, d.Proyeccion, error);
  if (!v) return false;
  Texto_Monitor(monitor, d.Origen);
  if (!Lee_En_Vectorial(*v, d.Dibujo, d.Origen, d.Carpeta_Entera && d.Capa_Por_Fichero, d.Proyeccion, d.Datum,
                        error, monitor))
    return false;
  if (d.Carpeta_Entera) {
    for (const std::string& f : importar_vectorial::Ficheros_Carpeta(d.Origen)) {
      if (Cancelado(monitor)) {
        // False with an empty error text is how a cancel is told from a failure.
        error = "";
        return false;
      }
      Texto_Monitor(monitor, f);
      TDibujoVectorial dibujo;
      if (!Lee_Dibujo(f, dibujo, d.Proyeccion, error, monitor)) return false;
      // Either the file's lines join the common map, or they get a map of their own beside the
      // target, named after the file.
      if (d.Todo_En_Uno) {
        if (!Lee_En_Vectorial(*v, dibujo, f, d.Capa_Por_Fichero, d.Proyeccion, d.Datum, error, monitor)) return false;
      } else if (!MPV_Propio(dibujo, f, Destino_De(f, d.Destino), d, error, monitor)) {
        return false;
      }
    }
  }
  return Termina_Vectorial(mapa, *v, d.Destino, error, monitor);
}

// A map definition of the drawing: the source as its picture, the drawing's
// extent as its border.
bool IMP_De(const std::string& origen, const double extremos[4], const std::string& destino,
            const TDatosImportarMPV& d, DString& error, TMonitorProc* monitor) {
  TMapa mapa(nullptr);
  mapa.Fichero_Imagen.Asigna(origen.c_str());
  mapa.Proyeccion_Mapa.Copia(&d.Proyeccion);
  mapa.Datum = d.Datum;
  TProyeccion proyeccion;
  proyeccion.Copia(&d.Proyeccion);
  // The setting is changed on a copy, since the caller's projection is still needed for the other
  // files.
  proyeccion.Asigna_Metrico(0);
  TRectCoord rect;
  // The extent is held as two x values and then two y values: {0, 10, 0, 5} gives the corners
  // (0,0), (0,5), (10,0) and (10,5). Each is converted on its own, as a rectangle in the
  // projection need not be one in degrees.
  for (const double x : {extremos[0], extremos[1]})
    for (const double y : {extremos[2], extremos[3]}) {
      TPuntoCoord c;
      // A corner that cannot be converted is skipped and the border is made from the rest; the map
      // is refused only when the rectangle ends up not valid.
      if (!proyeccion.Proyeccion_a_Grados(vector3D(x, y, 0), c, -1)) continue;
      // A negative datum means no datum change: the coordinates are taken as they come.
      if (d.Datum >= 0) c.Cambia_Datum(d.Datum, Indice_Datum_Configurado());
      rect.Anyade_Punto(c);
    }
  if (!rect.Valido) {
    error = importar_vectorial::Error_Calibracion;
    return false;
  }
  TPuntoCoord esquinas[4];
  rect.Esquinas(esquinas);
  mapa.Poligono_Coords.Vacia();
  for (const TPuntoCoord& c : esquinas) mapa.Poligono_Coords.Anyade_Punto(c);
  mapa.Fichero.Asigna(destino.c_str());
  return mapa.Gravate_Como(destino.c_str(), error, monitor);
}

bool Escribe_IMP(TDatosImportarMPV& d, DString& error, TMonitorProc* monitor) {
  if (!IMP_De(d.Origen, d.Extremos, d.Destino, d, error, monitor)) return false;
  // With everything in one, the definition just written from d.Extremos is the only one.
  if (!d.Carpeta_Entera || d.Todo_En_Uno) return true;
  for (const std::string& f : importar_vectorial::Ficheros_Carpeta(d.Origen)) {
    if (Cancelado(monitor)) return true;  // the definitions written stay
    Texto_Monitor(monitor, f);
    TDibujoVectorial dibujo;
    if (!Lee_Dibujo(f, dibujo, d.Proyeccion, error, monitor)) return false;
    // d.Extremos belongs to the source, so each further file has its extent measured from its own
    // drawing.
    double extremos[4] = {0, 0, 0, 0};
    Limites_Dibujo_Vectorial(dibujo, extremos);
    if (!IMP_De(f, extremos, Destino_De(f, d.Destino), d, error, monitor)) return false;
  }
  return true;
}

bool Relieve_De(TDibujoVectorial& dibujo, const std::string& destino, const TDatosImportarMPV& d, DString& error,
                TMonitorProc* monitor) {
  TRelieve relieve(nullptr);
  relieve.Anyade_Curvas(dibujo, d.Proyeccion, d.Datum, monitor);
  // An HDR target holds a grid, so the curves are first turned into one with the step
  // d.Paso_Malla; for other extensions the curves are saved without this step.
  if (TStringNomFitx(destino.c_str()).Es_Extension("HDR")) {
    TProyeccion proyeccion;
    proyeccion.Copia(&d.Proyeccion);
    if (!relieve.Lineas_a_DEM(d.Paso_Malla, proyeccion, monitor, error, d.Flag_Malla)) return false;
  }
  return relieve.Gravate_Como(destino.c_str(), error, monitor);
}

bool Escribe_Relieve(TDatosImportarMPV& d, DString& error, TMonitorProc* monitor) {
  Texto_Monitor(monitor, d.Origen);
  if (!Relieve_De(d.Dibujo, d.Destino, d, error, monitor)) return false;
  if (!d.Carpeta_Entera) return true;
  for (const std::string& f : importar_vectorial::Ficheros_Carpeta(d.Origen)) {
    if (Cancelado(monitor)) return true;  // the reliefs written stay
    Texto_Monitor(monitor, f);
    TDibujoVectorial dibujo;
    if (!Lee_Dibujo(f, dibujo, d.Proyeccion, error, monitor)) return false;
    if (!Relieve_De(dibujo, Destino_De(f, d.Destino), d, error, monitor)) return false;
  }
  return true;
}

}  // namespace

// Lists the other files of the source's folder with its extension, without entering subfolders. A
// folder that cannot be read gives an empty list, not an exception. The sorting makes the order of
// conversion repeatable, as directory iteration promises none.
std::vector<std::string> importar_vectorial::Ficheros_Carpeta(const std::string& origen) {
  std::vector<std::string> r;
  const fs::path o(origen);
  const std::string ext = Mayusculas_Ext(o);
  std::error_code ec;
  // A bare name such as "a.dxf" has an empty parent path, which could not be listed.
  const fs::path carpeta = o.has_parent_path() ? o.parent_path() : fs::path(".");
  for (const auto& e : fs::directory_iterator(carpeta, ec)) {
    if (!e.is_regular_file(ec) || Mayusculas_Ext(e.path()) != ext) continue;
    // The callers have already handled the source, which would otherwise be converted twice.
    // Comparing the files themselves and not their paths also matches "./a.dxf" with "a.dxf".
    if (fs::equivalent(e.path(), o, ec)) continue;
    r.push_back(e.path().string());
  }
  std::sort(r.begin(), r.end());
  return r;
}

void importar_vectorial::Capa_De_Fichero(TDibujoVectorial& dibujo, const std::string& fichero) {
  dibujo.Capas.Vacia();
  auto* capa = new TCapa9;
  capa->Id = 1;
  capa->Nombre = Sin_Extension(fichero).c_str();
  capa->Color = TColorIG::Siguiente_Color_No_Blanco().valor;
  dibujo.Capas.Inserta(capa);
  // Each polyline is moved to layer 1, the only one left; the numbers of the old layers would
  // point to nothing. Existe skips the gaps in the list.
  for (int i = 0; i < dibujo.Polilineas.Num_Elems(); ++i)
    if (dibujo.Polilineas.Existe(i)) dibujo.Polilineas.Elem(i).Capa = 1;
}

// The extension alone decides, and any that is not IMP, 3DR or HDR leads to a vector map.
bool Set_Extremos_Mapa_Vectorial(TDatosImportarMPV& d, DString& error, TMonitorProc* monitor) {
  const TStringNomFitx destino(d.Destino.c_str());
  if (destino.Es_Extension("IMP")) return Escribe_IMP(d, error, monitor);
  if (destino.Es_Extension("3DR") || destino.Es_Extension("HDR")) return Escribe_Relieve(d, error, monitor);
  return Escribe_MPV(d, error, monitor);
}

// Empty until some code assigns it, and calling an empty std::function throws, so test it first.
std::function<bool(DString& carpeta)> Selecciona_Carpeta_Objetos;

// Returns how many objects went into the map. Files of other kinds, unreadable files and objects
// the map refuses are passed over without an error, and a cancel returns the count so far.
int Inserta_Objetos_Carpeta(TMapaVectorial& mapa, const std::string& carpeta, TMonitorProc* monitor) {
  std::vector<std::string> ficheros;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(carpeta, ec))
    if (e.is_regular_file(ec)) ficheros.push_back(e.path().string());
  std::sort(ficheros.begin(), ficheros.end());
  // The total counts all the files, not just tracks and routes, to match the one step taken for
  // each file below.
  if (monitor) monitor->Inicia(int32_t(ficheros.size()));
  int insertados = 0;
  for (const std::string& f : ficheros) {
    if (Cancelado(monitor)) break;
    if (monitor) {
      monitor->Pon_Texto(fs::path(f).filename().string().c_str());
      monitor->Avanza(1);
    }
    std::unique_ptr<TElementoGPS> objeto;
    switch (Tipo_Elemento_Extension(f.c_str())) {
      case TIPO_ELEM_VUELO: objeto = std::make_unique<TVolGPS>(nullptr); break;
      case TIPO_ELEM_RUTA: objeto = std::make_unique<TRuta>(nullptr); break;
      default: continue;
    }
    DString error;
    if (!TElementoIO::Global().Lee_Fichero(*objeto, f.c_str(), error)) continue;
    // The map takes the object over and turns it into lines.
    if (mapa.Anyade_Elemento(objeto.get(), 0)) {
      // Ownership is given up only once the map has accepted the object; otherwise the unique_ptr
      // deletes it.
      objeto.release();
      ++insertados;
    }
  }
  return insertados;
}

bool Crea_Vectorial_Con_Objetos(TDatosMapaObjetos& d, DString& error, TMonitorProc* monitor) {
  const int n = Inserta_Objetos_Carpeta(*d.Vectorial, d.Carpeta, monitor);
  // Asked before the count, because a cancel at the first file also gives 0 and would be reported
  // as an empty folder.
  if (Cancelado(monitor)) {
    error = "";
    return false;
  }
  if (n == 0) {
    error = "No tracks or routes found in ";
    error.Anade_Texto(d.Carpeta.c_str());
    return false;
  }
  d.Vectorial->Recalcula_Extremos(nullptr);
  if (!d.Mapa->Calibra_Vectorial()) {
    error = importar_vectorial::Error_Calibracion;
    return false;
  }
  d.Vectorial->Marca_Modificado();
  return d.Vectorial->Gravate_Como(d.Fichero.c_str(), error, monitor);
}
