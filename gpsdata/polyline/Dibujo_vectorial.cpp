/*
 * Converts polylines, layers and labels between a set held in degrees and a neutral drawing held
 * in plane coordinates, and hands drawings to a file writer chosen by extension. Reading takes
 * over the drawing's projection first, then the layers, then the polylines and labels, since the
 * later steps convert through that projection and look layers up by name. Writing appends the set
 * to a drawing in the projection the caller gives. The table of writers is shared by all callers
 * and is used under a mutex.
 */
#include "Dibujo_vectorial.h"

#include <cmath>
#include <memory>
#include <map>
#include <mutex>
#include <string>

#include "Cjto_polilineas.h"
#include "Datums.h"
#include "Monitor_proc.h"
#include "Nom_fitx.h"
#include "Proyeccion.h"

namespace {

// A static inside the function is built on first use, so a writer can register during start-up
// whatever the order in which files are initialised.
std::mutex& Cerrojo_Escritores() {
  static std::mutex m;
  return m;
}
std::map<std::string, TEscritorDibujo>& Escritores() {
  static std::map<std::string, TEscritorDibujo> m;
  return m;
}
// One leading dot goes and case is folded, so ".DXF" and "dxf" share the key "dxf"; null gives the
// empty key. The cast is needed because tolower is undefined for negative char values.
std::string Clave(const char* ext) {
  std::string s = ext ? ext : "";
  if (!s.empty() && s[0] == '.') s.erase(0, 1);
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

int Tipo_De_Forma(uint8_t forma) {
  switch (forma) {
    case FORMA_AREA: return POLIL_AREA;
    case FORMA_POLIGTRANGS: return POLIL_POLIGTRANGS;
    case FORMA_7: return POLIL_DIBUJO_7;
    case FORMA_PUNTO: return POLIL_PUNTO;
    default: return POLIL_PK;
  }
}

// Not the inverse of Tipo_De_Forma: types other than area and point become plain lines, so a
// POLIL_POLIGTRANGS written and read back returns as POLIL_PK.
uint8_t Forma_De_Tipo(int tipo) {
  switch (tipo) {
    case POLIL_AREA: return FORMA_AREA;
    case POLIL_PUNTO: return FORMA_PUNTO;
    default: return FORMA_LINEA;
  }
}

}  // namespace

DString Nombre_Capa_Dibujo(const TDibujoVectorial& d, int id) {
  for (int i = 0; i < d.Capas.Num_Elems(); ++i)
    if (d.Capas.Elem_Const(i).Id == id) return d.Capas.Elem_Const(i).Nombre;
  return DString();
}

void Registra_Escritor_Dibujo(const char* extension, TEscritorDibujo escritor) {
  std::lock_guard<std::mutex> g(Cerrojo_Escritores());
  // A later registration for the same extension replaces the earlier one.
  Escritores()[Clave(extension)] = std::move(escritor);
}

bool Guarda_Dibujo_Vectorial(const char* fichero, const TDibujoVectorial& dibujo, const TProyeccion& proyeccion,
                             DString& error, int datum, TMonitorProc* monitor) {
  try {
    const std::string ext = Clave(TStringNomFitx(fichero).Extension().Texto());
    // The writer is copied under the lock and called after its release, so a long save does not
    // block registration and a writer may itself use the table.
    TEscritorDibujo escritor;
    {
      std::lock_guard<std::mutex> g(Cerrojo_Escritores());
      auto it = Escritores().find(ext);
      if (it != Escritores().end()) escritor = it->second;
    }
    if (!escritor) {
      if (ext == "dxf" || ext == "dwg")
        error = "Saving DXF and DWG drawings needs the drawing plug-in: install it and save again ";
      else
        error = dibujo_vectorial::Error_Extension;
      error.Anade_Texto(fichero);
      return false;
    }
    return escritor(fichero, dibujo, proyeccion, error, datum, monitor);
  } catch (...) {
    error = dibujo_vectorial::Error_Grabando;
    error.Anade_Texto(fichero);
    return false;
  }
}

// ---------------------------------------------------------------- drawing to set

TPolilineaCoords* Polilinea_De_Dibujo(TCjtoPolilineasCoords& set, const TPolilinea9& o, int datum, int datum_destino) {
  // The unique_ptr frees the polyline if something throws before release(); after that the caller
  // owns it.
  auto p = std::make_unique<TPolilineaCoords>(&set);
  p->Tipo_Polilinea = int8_t(Tipo_De_Forma(o.Forma()));
  p->Crea_Atributos();
  p->Atributos->Color_Linea = o.Color;
  p->Atributos->Color_Relleno = o.Color2;
  if (!o.Nombre.Es_Vacia()) p->Fichero = o.Nombre.Texto();
  if (o.Valor > 0) p->Atributos->Ancho_Pixels = int32_t(o.Valor);
  p->Puntos.Reserva(o.Num_Puntos(), true);
  for (int k = 0; k < o.Num_Puntos(); ++k) {
    const vector3D& v = o.Punto(k);
    // Only the plane's origin marks an empty point: vertices on the
    // equator or the prime meridian are real.
    if (std::fabs(v.x) <= 0.001 && std::fabs(v.y) <= 0.001) continue;
    TPuntoCoord c;
    // A vertex that cannot be converted is dropped, so the result may hold fewer points than the
    // drawing's polyline.
    if (!set.Proyeccion.Proyeccion_a_Grados(vector3D(v.x, v.y, 0), c, -1)) continue;
    // Heights beyond 100000 either way are taken as no height and stored as 0.
    c.Altitud = (v.z > 100000 || v.z < -100000) ? 0.0f : float(v.z);
    if (datum >= 0) c.Cambia_Datum(datum, datum_destino);
    p->Anyade_Punto(c);
  }
  p->Calcula_Partes();
  p->Calcula_Limites();
  return p.release();
}

int TCjtoPolilineasCoords::Lee_Dibujo_Vectorial(const TDibujoVectorial& d, const TProyeccion& proy, int datum,
                                                TMonitorProc* monitor, int capa, DString& error) {
  try {
    // Must come before the loops: Polilinea_De_Dibujo and the labels convert through the set's own
    // projection.
    Proyeccion.Copia(&proy);
    Proyeccion.Asigna_Metrico(0);
    const int datum_destino = Indice_Datum_Configurado();
    const int n = d.Polilineas.Num_Elems();
    if (monitor) {
      monitor->Inicia(n);
      monitor->Posicion = 0;
    }
    for (int i = 0; i < d.Capas.Num_Elems(); ++i) {
      const TCapa9& c = d.Capas.Elem_Const(i);
      if (!c.Nombre.Es_Vacia()) {
        // Named layers get a new id from the layer count, not the drawing's id, which is why
        // polylines are matched to them by name below.
        int id = Capas.Num_Capas() + 1;
        if (Capas.Busca_Capa(id)) id = Capas.Id_Capa_Libre();
        Capas.Anyade_Capa_Nombre(c.Nombre.Texto(), true, 0, &c.Color, &c.Color, 1.0, id);
      } else {
        // An unnamed layer keeps its drawing id, so the polylines' raw Capa still finds it.
        Capas.Anyade_Capa(c.Id, true, 0, &c.Color, &c.Color, 1.0);
      }
    }
    if (Capas.Num_Capas() == 0) {
      const uint32_t negro = 0x000000, blanco = 0xFFFFFF;
      Capas.Anyade_Capa_Nombre("0", true, 0, &negro, &blanco, 1.0, -1);
    }
    // Order of choice for a polyline's layer: the caller's capa, the only layer if there is just
    // one, the layer of the same name, the raw id.
    const int capa_unica = Capas.Num_Capas() == 1 ? Capas.Capa(0).Id : -1;

    for (int i = 0; i < n; ++i) {
      const TPolilinea9& o = d.Polilineas.Elem_Const(i);
      TPolilineaCoords* p = Polilinea_De_Dibujo(*this, o, datum, datum_destino);
      if (capa >= 0) {
        p->Num_Capa = capa;
      } else if (capa_unica >= 0) {
        p->Num_Capa = capa_unica;
      } else {
        const DString nombre = Nombre_Capa_Dibujo(d, o.Capa);
        p->Num_Capa = nombre.Es_Vacia() ? o.Capa : Capas.Id_Capa_Por_Nombre(nombre.Texto());
      }
      Anyade_Polilinea(p);
      if (monitor) {
        monitor->Avanza(1);
        if (monitor->Cancelado()) {
          // An empty error with a 0 result tells a cancel from a failure; polylines added so far
          // stay in the set.
          error = "";
          return 0;
        }
      }
    }
    for (int i = 0; i < d.Labels.Num_Elems(); ++i) {
      const TLabel9& l = d.Labels.Elem_Const(i);
      if (l.Texto.Es_Vacia()) continue;
      TLabelCoord label;
      if (!Proyeccion.Proyeccion_a_Grados(vector3D(l.Posicion.x, l.Posicion.y, 0), label.Posicion, -1)) continue;
      if (datum >= 0) label.Posicion.Cambia_Datum(datum, datum_destino);
      label.Posicion_Proy = l.Posicion;
      label.Texto = l.Texto;
      Anyade_Label(label);
    }
    Recalcula_Limites();
    return 1;
  } catch (...) {
    error = dibujo_vectorial::Error_Lectura;
    return 0;
  }
}

// ---------------------------------------------------------------- set to drawing

bool TCjtoPolilineasCoords::Escribe_Dibujo_Vectorial(TDibujoVectorial& d, const TProyeccion& proy, int datum,
                                                     TMonitorProc* monitor, DString& error) {
  if (monitor) {
    monitor->Inicia(d.Polilineas.Num_Elems() + Num_Polilineas());
    monitor->Posicion = 0;
  }
  for (int i = 0; i < Capas.Num_Capas(); ++i) {
    const TCapaPolilineas& c = Capas.Capa(i);
    auto* c9 = new TCapa9;
    c9->Id = c.Id;
    c9->Nombre = c.Nombre_Capa;
    c9->Color = c.Atributos.Color_Linea;
    c9->Ancho = c.Atributos.Ancho_Pixels;
    d.Capas.Inserta(c9);
  }
  const int datum_origen = Indice_Datum_Configurado();
  for (int i = 0; i < Num_Polilineas(); ++i) {
    const TPolilineaCoords& p = Polilinea(i);
    auto* o = new TPolilinea9;
    o->Tipo = Forma_De_Tipo(p.Tipo_Polilinea);
    if (p.Atributos) {
      o->Color = p.Atributos->Color_Linea;
      o->Color2 = p.Atributos->Color_Relleno;
    }
    o->Capa = p.Num_Capa;
    o->Nombre = p.Fichero.Texto();
    // Inserted before its vertices are added, so after a failed vertex the drawing keeps what was
    // written so far, the last polyline cut short.
    d.Polilineas.Inserta(o);
    for (int k = 0; k < p.Num_Puntos(); ++k) {
      // A copy, so the datum change does not touch the set's own vertex.
      TPuntoCoord c = p.Punto(k);
      if (datum >= 0) c.Cambia_Datum(datum_origen, datum);
      vector3D xyz(0, 0, 0);
      // Unlike reading, where such a vertex is skipped, one failure here ends the export.
      if (!proy.Grados_a_Proyeccion(c, xyz, -1)) {
        error.Formatea("Vertex %d of polyline %d cannot be put in the drawing's projection", k, i);
        return false;
      }
      o->Anyade_Punto(xyz);
    }
    if (monitor) monitor->Avanza(1);
  }
  return true;
}
