/*
 * Writes waypoints as a vector drawing in the export projection and ties a DBF table to them. Both
 * public list functions first gather the existing waypoints with Balizas_De, and the position in
 * that vector is what pairs a waypoint with its table record. A SHP export writes the drawing
 * first and then a table beside it.
 */
#include "Exporta_balizas.h"

#include "Baliza.h"
#include "Balizas.h"
#include "Campos.h"
#include "Datums.h"
#include "Dibujo_vectorial.h"
#include "Nom_fitx.h"
#include "Proyeccion.h"
#include "Shapes_dbf.h"

namespace {

bool Es_Ext(const char* fichero, std::initializer_list<const char*> ext) {
  const TStringNomFitx f(fichero ? fichero : "");
  for (const char* e : ext)
    if (f.Es_Extension(e)) return true;
  return false;
}

}  // namespace

bool Exporta_Vectorial_Balizas(const std::vector<TBaliza*>& balizas, TElementoGPS* lista, const char* fichero,
                               DString& error, TMonitorProc* monitor) {
  TDibujoVectorial dibujo;
  Proyeccion_Exportacion.Asigna_Metrico(0);
  const bool cruces = Es_Ext(fichero, {"DWG", "DXF"});
  // Arm length of the cross in the projection's own units: 0.0001 for projection type 1, 5.0 for
  // the others.
  const double d = Proyeccion_Exportacion.Tipo() == 1 ? 0.0001 : 5.0;
  const int datum_origen = Indice_Datum_Configurado();
  for (const TBaliza* b : balizas) {
    TPuntoCoord c = b->Coord;
    c.Cambia_Datum(datum_origen, Datum_Exportacion);
    vector3D p(0, 0, 0);
    // Done before anything is allocated for this waypoint; one position that cannot be projected
    // ends the export before a file is written.
    if (!Proyeccion_Exportacion.Grados_a_Proyeccion(c, p, -1)) {
      error = "The export projection cannot take the position of waypoint ";
      error.Anade(b->Nombre_Baliza);
      return false;
    }
    auto* marca = new TPolilinea9;
    if (cruces) {
      auto* l = new TLabel9;
      l->Posicion = p;
      l->Texto = b->Nombre_Baliza;
      l->Atributo1 = -1;
      dibujo.Labels.Inserta(l);
      // A plus drawn from the centre out to each arm and back.
      marca->Tipo = FORMA_LINEA;
      // Even points stay at the centre and odd ones move out. With centre (100, 200) and d = 5 the
      // tips are (100, 195), (105, 200), (100, 205) and (95, 200).
      marca->Puntos.assign(8, p);
      marca->Puntos[1].y -= d;
      marca->Puntos[3].x += d;
      marca->Puntos[5].y += d;
      marca->Puntos[7].x -= d;
    } else {
      marca->Tipo = FORMA_PUNTO;
      marca->Anyade_Punto(p);
    }
    dibujo.Polilineas.Inserta(marca);
  }
  if (!Guarda_Dibujo_Vectorial(fichero, dibujo, Proyeccion_Exportacion, error, Datum_Exportacion, monitor))
    return false;
  if (!Es_Ext(fichero, {"SHP"})) return true;

  VectorP<TElementoGPS> elementos(10, 10, false);
  for (TBaliza* b : balizas) elementos.Inserta(b);
  TCampos campos;
  for (int id : {701, 702, 704, 707}) campos.Anyade_Campo(id);
  TStringNomFitx dbf(fichero);
  // The table takes the drawing's name with another extension. If it fails the result is false,
  // although the drawing has already been written.
  dbf.Cambia_Extension("DBF");
  TShapesDBFParser tabla(lista);
  if (!tabla.Crea(dbf.Texto(), campos, elementos, error)) return false;
  if (!tabla.Cierra()) {
    error = "The table could not be completed: ";
    error.Anade_Texto(dbf.Texto());
    return false;
  }
  return true;
}

bool Enlaza_Base_Datos_Balizas(std::unique_ptr<TShapesDBFParser>& base, const std::vector<TBaliza*>& balizas,
                               const char* fichero, DString& error) {
  if (!base) base = std::make_unique<TShapesDBFParser>(nullptr);
  DString e;
  if (!base->Lee(fichero, e, nullptr)) {
    error = exporta_balizas::Error_Base_Datos;
    error.Anade(e);
    for (TBaliza* b : balizas)
      if (auto* v = dynamic_cast<TDatosShapeDBF*>(b->Datos_DBF); v && v->Parser == base.get()) v->Parser = nullptr;
    base.reset();
    return false;
  }
  for (size_t i = 0; i < balizas.size(); ++i) {
    TBaliza* b = balizas[i];
    if (b->Datos_DBF == nullptr) b->Datos_DBF = new TDatosShapeDBF(b);
    // Data of another class stays as it is and gets no record, but still uses up its number i.
    if (auto* v = dynamic_cast<TDatosShapeDBF*>(b->Datos_DBF)) base->Asigna_Registro(int(i), *v);
  }
  return true;
}

namespace {
// Gaps in the list are skipped: with first index 1, three places and nothing at 2, waypoints 1 and
// 3 get positions 0 and 1.
std::vector<TBaliza*> Balizas_De(TBalizas& lista) {
  std::vector<TBaliza*> v;
  for (int i = 0; i < lista.Num_Balizas(); ++i)
    if (lista.Existe_Baliza(lista.Primer_Indice() + i)) v.push_back(&lista.Elem(lista.Primer_Indice() + i));
  return v;
}
}  // namespace

bool Exporta_Vectorial(TBalizas& lista, const char* fichero, DString& error, TMonitorProc* monitor) {
  return Exporta_Vectorial_Balizas(Balizas_De(lista), &lista, fichero, error, monitor);
}

bool Enlaza_Base_Datos(TBalizas& lista, const char* fichero, DString& error) {
  // Takes the table out of the list while it is read again, so that it has one owner at a time.
  // After a failure base is empty and the list is left without a table, even if it had one before.
  std::unique_ptr<TShapesDBFParser> base(dynamic_cast<TShapesDBFParser*>(lista.Base_Datos));
  if (!base) delete lista.Base_Datos;  // not a table: replaced
  lista.Base_Datos = nullptr;
  const bool ok = Enlaza_Base_Datos_Balizas(base, Balizas_De(lista), fichero, error);
  lista.Base_Datos = base.release();
  return ok;
}
