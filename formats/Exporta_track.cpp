/*
 * Turns a track into a vector drawing: the fixes, moved to the export datum and projection, form
 * polylines that break wherever a fix does not continue the previous one.
 * Registra_Exportaciones_Vectoriales puts Exporta_Vectorial in the table of track writers, so it
 * has to run before a track is saved through that table under one of the five extensions. A
 * shapefile gets its attribute table after the geometry, with one row per polyline in the same
 * order, since shapes and rows are matched by position.
 */
#include "Exporta_track.h"

#include <mutex>

#include "Campos.h"
#include "Datums.h"
#include "Dibujo_vectorial.h"
#include "Fichero_idioma.h"
#include "Idioma_gps.h"
#include "Nom_fitx.h"
#include "Proyeccion.h"
#include "Shapes_dbf.h"
#include "Tramos_track.h"
#include "Vol_gps.h"
#include "Vol_gps_formatos.h"

namespace {

TPolilinea9* Nueva_Polilinea(const TVolGPS& vol) {
  auto* p = new TPolilinea9;
  p->Tipo = FORMA_LINEA;
  p->Color = vol.Color.valor;
  p->Valor = vol.Grosor;  // the line width
  return p;
}

}  // namespace

void Registra_Exportaciones_Vectoriales() {
  static std::once_flag una_vez;
  std::call_once(una_vez, [] {
    for (const char* ext : {"DXF", "DWG", "DGN", "E00", "SHP"})
      Registra_Escritor_Track(ext, [](TVolGPS& vol, const DString& fichero, DString& error) {
        return Exporta_Vectorial(vol, fichero.Texto(), error, nullptr);
      });
  });
}

// Takes the extension with or without its dot and in either letter case: ".dxf" and "DXF" both
// match. Null gives false.
bool Es_Extension_Vectorial(const char* extension) {
  if (!extension) return false;
  if (*extension == '.') ++extension;
  for (const char* e : {"DXF", "DWG", "DGN", "E00", "SHP"})
    if (Compara_Sin_Mayusculas(extension, e) == 0) return true;
  return false;
}

bool Exporta_Vectorial(TVolGPS& vol, const char* fichero, DString& error, TMonitorProc* monitor) {
  TDibujoVectorial dibujo;
  TPolilinea9* actual = Nueva_Polilinea(vol);
  // The first polyline goes in before the loop, so n below is at least 1 even for a track without
  // fixes.
  dibujo.Polilineas.Inserta(actual);
  const int datum_origen = Indice_Datum_Configurado();
  // A negative Datum_Exportacion means no datum of its own: the configured one serves and both
  // indices are equal.
  const int datum_destino = Datum_Exportacion < 0 ? datum_origen : Datum_Exportacion;
  for (int i = 0; i < vol.Num_Puntos(); ++i) {
    const TPuntVol& p = vol.Punto(i);
    if (!p.Continua && i > 0) {
      actual = Nueva_Polilinea(vol);
      dibujo.Polilineas.Inserta(actual);
      // A section with its own colour draws in it ("none" is all ones or above).
      if (p.Datos_Tramo && p.Datos_Tramo->Color > 0 && p.Datos_Tramo->Color < 0xFF000000u)
        actual->Color = p.Datos_Tramo->Color;
    }
    // Works on a copy, so the datum change does not touch the track's own fix.
    TPuntoCoord c = p.Coord;
    c.Cambia_Datum(datum_origen, datum_destino);
    vector3D xyz(0, 0, 0);
    if (!Proyeccion_Exportacion.Grados_a_Proyeccion(c, xyz, datum_destino)) {
      error = "Error using ProyeccionExport";
      return false;
    }
    actual->Anyade_Punto(xyz);
  }
  if (!Guarda_Dibujo_Vectorial(fichero, dibujo, Proyeccion_Exportacion, error, datum_destino, monitor))
    return false;
  TStringNomFitx nombre(fichero);
  if (!nombre.Es_Extension("SHP")) return true;

  // The attribute table, one row per polyline. Readers on case-sensitive
  // disks look for it in the letter case of the geometry.
  const DString ext = nombre.Extension();
  nombre.Cambia_Extension(ext.Caracter(0) == 's' ? "dbf" : "DBF");
  const int n = dibujo.Polilineas.Num_Elems();
  TCampos campos;
  VectorP<TElementoGPS> filas(n + 1, 10, false);
  TListaTtramosVol* tramos = vol.Tramos;
  // Sections describe the rows only when their count equals the polylines': 3 sections over 4
  // polylines would leave a shape without its row.
  if (!Es_Edicion_Vuelo() && tramos && tramos->Num_Elems() > 0 && tramos->Num_Elems() == n) {
    // A row per section, with the fields the first section lists.
    tramos->Elem(0).Retorna_Lista_Campos(campos);
    for (int i = 0; i < n; ++i) filas.Inserta(&tramos->Elem(i));
  } else {
    // Every row describes the whole track.
    campos.Anyade_Campo(109);
    campos.Anyade_Campo(100);
    for (int i = 0; i < n; ++i) filas.Inserta(&vol);
  }
  TShapesDBFParser tabla(nullptr);
  if (!tabla.Crea(nombre.Texto(), campos, filas, error)) return false;
  if (!tabla.Cierra()) {
    error = Formatea_Idioma(Idioma_DorodEDE.Texto(51), nombre.Texto());
    return false;
  }
  return true;
}

bool Guarda_PLT(TVolGPS& vol, DString& error) { return vol.Graba_PLT(error, nullptr); }
