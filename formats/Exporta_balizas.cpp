#include "Exporta_balizas.h"

#include "Baliza.h"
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

bool Es_Formato_Exportacion_Balizas(const char* fichero) {
  return Es_Ext(fichero, {"DGN", "DXF", "SHP", "DWG", "CSV"});
}

bool Se_Puede_Grabar_Balizas(const char* fichero_lista) {
  return !Es_Ext(fichero_lista, {"DGN", "DXF", "SHP", "DWG"});
}

bool Exporta_Vectorial_Balizas(const std::vector<TBaliza*>& balizas, TElementoGPS* lista, const char* fichero,
                               DString& error, TMonitorProc* monitor) {
  TDibujoVectorial dibujo;
  Proyeccion_Exportacion.Asigna_Metrico(0);
  const bool cruces = Es_Ext(fichero, {"DWG", "DXF"});
  const double d = Proyeccion_Exportacion.Tipo() == 1 ? 0.0001 : 5.0;
  const int datum_origen = Indice_Datum_Configurado();
  for (const TBaliza* b : balizas) {
    TPuntoCoord c = b->Coord;
    c.Cambia_Datum(datum_origen, Datum_Exportacion);
    vector3D p(0, 0, 0);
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
    if (auto* v = dynamic_cast<TDatosShapeDBF*>(b->Datos_DBF)) base->Asigna_Registro(int(i), *v);
  }
  return true;
}
