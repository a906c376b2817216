// The methods of element objects: those every element answers, tried first,
// then those of its kind (tracks, waypoints, waypoint lists, reliefs,
// polylines, maps) and of the script's own values (texts and arrays).
#include <memory>
#include <string>
#include <vector>

#include "Balizas.h"
#include "Campos.h"
#include "Capas_polilineas.h"
#include "Charts.h"
#include "Datos_senderix.h"
#include "Dem.h"
#include "Geocode.h"
#include "Mapa_vectorial_base.h"
#include "Nom_fitx.h"
#include "Polilineas.h"
#include "Punt_utm.h"
#include "Rect_coord.h"
#include "Relieve.h"
#include "Vetrascript.h"
#include "Visor_senderix.h"
#include "Vol_gps.h"

namespace {

constexpr char kFuera_De_Rango[] = "Interger out of range";
constexpr char kSin_Vectorial[] = "Vector Map required for this command";

// The polyline set of a map's vector map; null for a map without one (a
// raster map, or a fast vector map whose lines live in its cells).
TCjtoPolilineasCoords* Polilineas_Mapa(TMapa& m) {
  // The cast of a null pointer gives null, so a map with no vector map at all and one of another
  // kind both end in the same null, which callers must test.
  auto* v = dynamic_cast<TMapaVectorialBase*>(m.Mapa_Vectorial);
  return v ? v->Cjto_Polilineas() : nullptr;
}

// A number's integer part, saturated to the 32-bit range (0 for NaN).
int32_t Trunca(double x) {
  // NaN is the one value that differs from itself. The bounds are tested before the cast because
  // C++ leaves the conversion undefined for a double outside the int32_t range: -3.7 gives -3, and
  // 3e9 gives 2147483647.
  if (!(x == x)) return 0;
  if (x >= 2147483647.0) return 2147483647;
  if (x <= -2147483648.0) return int32_t(-2147483647 - 1);
  return int32_t(x);
}

// A relief's grid into another relief, as a 16-bit grid of its own (a
// landscape is not copied).
bool Copia_Relieve(TRelieve& fuente, TElementoGPS* destino) {
  auto* r = dynamic_cast<TRelieve*>(destino);
  if (!r || !fuente.dem) return false;
  // The copy is built apart from the destination, so a failed cut leaves the grid that relief
  // already had, and the unique_ptr frees the half-made one.
  auto copia = std::make_unique<Tdem>(r, r);
  DString error;
  if (!fuente.dem->Extrae_Zona(fuente.dem->Rect_Coord, *copia, 0, nullptr, error)) return false;
  copia->Calcula_Max_Min();
  copia->Fichero = fuente.dem->Fichero;
  // Only now, with the copy complete, does the old grid go; release hands the new one to the
  // relief as a raw pointer.
  delete r->dem;
  r->dem = copia.release();
  r->Fichero = fuente.Fichero;
  r->Pon_Flag(FLAG_ELEM_NUEVO, false);
  r->Marca_Modificado();
  return true;
}

// Every occurrence of a in the text as it stands, left to right, replaced by
// b: each search goes on after the text put in, which is never searched
// again (a replacement holding a would otherwise never end).
void Sustituye_Todos(DString& texto, const std::string& a, const std::string& b) {
  // The search runs over a copy of the original text while the result grows apart. Replacing a
  // with aa in aaa finds 0, 1 and 2 and gives six letters. The text searched for must not be
  // empty: find would match at the same place each time and the loop would not end.
  const std::string origen(texto.Vista());
  std::string hecho;
  size_t desde = 0;
  bool cambio = false;
  for (size_t p; (p = origen.find(a, desde)) != std::string::npos; desde = p + a.size()) {
    hecho.append(origen, desde, p - desde);
    hecho += b;
    cambio = true;
  }
  if (!cambio) return;
  hecho.append(origen, desde, std::string::npos);
  texto = DString(std::string_view(hecho));
}

// The rectangle of four numeric arguments in degrees of the reference datum.
TRectCoord Rect_Argumentos(const TVetraScript& s) {
  TRectCoord r;
  r.Asigna_Grados(s.Argumento_Real(0), s.Argumento_Real(1), s.Argumento_Real(2), s.Argumento_Real(3));
  return r;
}

}  // namespace

// Runs a call on an object by comparing names from top to bottom and returning at the first match.
// Names handled here therefore hide the same name in a kind's own method, and what is left goes on
// by the object's type. A call that yields nothing, such as Untouch, leaves resultado as it came.
// Failures found here leave as TXErrorScript.
void TVetraScript::Ejecuta_Metodo(TElementoGPS* objeto, const DString& nombre, TTokenCS& argumentos,
                                  TTokenCS& resultado) {
  const char* n = nombre.Texto();
  auto resultado_objeto = [&](TElementoGPS* e) {
    if (e) Pon_Objeto(resultado, e);
  };
  // The element commands and Exec act on the viewer's current element.
  if (const int id = Id_Comando_Objeto(nombre)) {
    // The text is copied to a local so that the pointer given to the command stays good during the
    // call. Without arguments the command gets null, which is not the same as an empty text.
    const DString texto = Num_Argumentos() > 0 ? Argumento_Texto(0) : DString();
    // The command call carries no object, so the one the script named has to be made current
    // first.
    if (Visor) Visor->Set_Polilinea_Editada(objeto);
    resultado_objeto(Comando_Host(id, Num_Argumentos() > 0 ? texto.Texto() : nullptr));
    return;
  }
  if (nombre == "Exec") {
    Comprueba_Num_Argumentos(2, n);
    const int32_t id = Argumento_Entero(0);
    const DString texto = Argumento_Texto(1);
    if (Visor) Visor->Set_Polilinea_Editada(objeto);
    resultado_objeto(Comando_Host(id, texto.Texto()));
    return;
  }
  if (nombre == "Save" || nombre == "SaveAs") {
    Comprueba_Num_Argumentos(nombre == "Save" ? 0 : 1, n);
    // Save writes back to the file name the object already carries; SaveAs takes the name from its
    // argument.
    const DString fichero = nombre == "Save" ? DString(objeto->Fichero.Texto()) : Argumento_Texto(0);
    DString error;
    if (!objeto->Gravate_Como(fichero.Texto(), error, &Monitor)) {
      if (error.Es_Vacia()) error = "Error saving object";
      throw TXErrorScript(error);
    }
    return;
  }
  if (nombre == "Untouch") {
    Comprueba_Num_Argumentos(0, n);
    objeto->Desmarca_Modificado();
    return;
  }
  if (nombre == "Count") {
    Comprueba_Num_Argumentos(0, n);
    // A polyline counts its points and a script array its elements, so both are tested before the
    // general count of children.
    if (auto* p = dynamic_cast<TPolilineaCoords*>(objeto)) {
      resultado.Pon_Numero(p->Num_Puntos());
    } else if (auto* v = dynamic_cast<TVecVetra*>(objeto)) {
      resultado.Pon_Numero(double(v->Elementos.size()));
    } else {
      VectorP<TElementoGPS> hijos(100, 100, false);
      objeto->Lista_Hijos(hijos);
      resultado.Pon_Numero(hijos.Num_Elems());
    }
    return;
  }
  if (nombre == "Elem") {
    Comprueba_Num_Argumentos(1, n);
    const int32_t i = Argumento_Entero(0);
    if (auto* p = dynamic_cast<TPolilineaCoords*>(objeto)) {
      if (i < 0 || i >= p->Num_Puntos()) throw TXErrorScript(kFuera_De_Rango);
      Pon_Coordenada(resultado, p->Punto(i));
    } else if (auto* v = dynamic_cast<TVecVetra*>(objeto)) {
      if (i < 0 || size_t(i) >= v->Elementos.size()) throw TXErrorScript(kFuera_De_Rango);
      Pon_Objeto_Hijo(resultado, v->Elementos[size_t(i)].get(), v);
    } else {
      VectorP<TElementoGPS> hijos(100, 100, false);
      objeto->Lista_Hijos(hijos);
      // A hole in the list is no child either.
      if (i < 0 || !hijos.Existe(i)) throw TXErrorScript(kFuera_De_Rango);
      Pon_Objeto_Hijo(resultado, &hijos.Elem(i), objeto);
    }
    return;
  }
  if (nombre == "Add") {
    Comprueba_Num_Argumentos(1, n);
    TElementoGPS* fuente = Argumento_Objeto(0);
    // The script's object is not handed over: an element of the same type is created, filled from
    // it and added. A relief takes its own path because its grid is copied by Copia_Relieve, and a
    // null copia is treated as a failed copy.
    std::unique_ptr<TElementoGPS> copia(TDatos_Senderix::Crea_Elemento(fuente->Tipo, nullptr));
    auto* relieve = dynamic_cast<TRelieve*>(fuente);
    const bool copiado = copia && (relieve ? Copia_Relieve(*relieve, copia.get()) : fuente->Copia_En(fuente->Tipo, copia.get()));
    if (!copiado) throw TXErrorScript("Error copying object");
    if (!objeto->Anyade_Elemento(copia.get(), 0)) throw TXErrorScript("Error adding object");
    // From here the parent holds the copy; on a throw above, the unique_ptr still had it and freed
    // it.
    copia.release();
    return;
  }
  if (nombre == "GetPropertyStr") {
    Comprueba_Num_Argumentos(3, n);
    const int32_t id = Argumento_Entero(0), bruto = Argumento_Entero(1), unidad = Argumento_Entero(2);
    TValCampo v;
    // The last two arguments are switches: zero is off and other numbers, negative ones included,
    // are on.
    if (!objeto->Retorna_Val_Campo_Global(id, v, bruto != 0, unidad != 0))
      throw TXErrorScript("Error in GetPropertyStr");
    resultado.Pon_Texto(v.Texto);
    return;
  }
  if (nombre == "Close") {
    Comprueba_Num_Argumentos(0, n);
    if (!Visor || !Visor->Borra_Elemento(objeto)) throw TXErrorScript("Closing Object");
    return;
  }
  // The per-kind methods get no argument list; they read the current call's arguments from the
  // interpreter. Calls on the viewer are run as plain commands, and those are given the list
  // itself.
  switch (objeto->Tipo) {
    case TIPO_ELEM_VUELO: Metodo_Track(objeto, nombre, resultado); return;
    case TIPO_ELEM_BALIZA: Metodo_Baliza(objeto, nombre, resultado); return;
    case TIPO_ELEM_BALIZAS: Metodo_Balizas(objeto, nombre, resultado); return;
    case TIPO_ELEM_RELIEVE: Metodo_Relieve(objeto, nombre, resultado); return;
    case TIPO_ELEM_POLILINEA: Metodo_Polilinea(objeto, nombre, resultado); return;
    case TIPO_ELEM_MAPA: Metodo_Mapa(objeto, nombre, resultado); return;
    case TIPO_ELEM_VISOR: Ejecuta_Comando(nombre, argumentos, resultado); return;
    default: break;
  }
  if (dynamic_cast<TVarVetra*>(objeto)) Metodo_Texto(objeto, nombre, resultado);
  else if (dynamic_cast<TVecVetra*>(objeto)) Metodo_Vector(objeto, nombre, resultado);
  else Error_Funcion_Desconocida(nombre);
}

// ---------------------------------------------------------------- tracks and waypoints

void TVetraScript::Metodo_Track(TElementoGPS* objeto, const DString& nombre, TTokenCS& resultado) {
  // Tipo chose this method, so the cast fails only when the tag and the class of the object
  // disagree.
  auto* t = dynamic_cast<TVolGPS*>(objeto);
  if (!t) throw TXErrorScript("Internal VetraScript Error");
  const char* n = nombre.Texto();
  if (nombre == "CreateNewTrackPoint") {
    Comprueba_Num_Argumentos(0, n);
    auto* p = new TPuntVol(t);
    t->Inserta_Punto(p, -1, true);
    Pon_Objeto_Hijo(resultado, p, t);
  } else if (nombre == "Recalculate") {
    Comprueba_Num_Argumentos(0, n);
    t->Recalculo_Pendiente = true;
    t->Recalculate(true);
    if (Visor) Visor->Zoom_Todo(false, nullptr);
  } else {
    Error_Funcion_Desconocida(nombre);
  }
}

void TVetraScript::Metodo_Baliza(TElementoGPS* objeto, const DString& nombre, TTokenCS&) {
  auto* b = dynamic_cast<TBaliza*>(objeto);
  if (!b) throw TXErrorScript("Internal VetraScript Error");
  // No return follows: the lines below rely on Error_Funcion_Desconocida leaving by an exception,
  // as they do in Metodo_Balizas and Metodo_Vector.
  if (nombre != "SetCoord_UTM") Error_Funcion_Desconocida(nombre);
  Comprueba_Num_Argumentos(3, nombre.Texto());
  // All three arguments are read before the waypoint is touched, so one that cannot be read leaves
  // its coordinate as it was.
  const DString texto_zona = Argumento_Texto(0);
  const double este = Argumento_Real(1), norte = Argumento_Real(2);
  TZonaUTM zona;
  Lee_Zona_UTM(zona, texto_zona.Texto());
  TPuntoCoord* c = b->Coordenada();
  if (!c) throw TXErrorScript("This object has no coordinate property");
  c->Asigna_UTM(TPuntoUTM(este, norte, zona, -9999.0f));
  b->Marca_Modificado();
}

void TVetraScript::Metodo_Balizas(TElementoGPS* objeto, const DString& nombre, TTokenCS& resultado) {
  auto* l = dynamic_cast<TBalizas*>(objeto);
  if (!l) throw TXErrorScript("Internal VetraScript Error");
  if (nombre != "CreateWpt") Error_Funcion_Desconocida(nombre);
  Comprueba_Num_Argumentos(0, nombre.Texto());
  auto* b = new TBaliza(l);
  l->Inserta_Baliza(b, -1, true);
  Pon_Objeto(resultado, b);
}

// ---------------------------------------------------------------- reliefs, polylines and maps

void TVetraScript::Metodo_Relieve(TElementoGPS* objeto, const DString& nombre, TTokenCS& resultado) {
  auto* r = dynamic_cast<TRelieve*>(objeto);
  if (!r) throw TXErrorScript("Internal VetraScript Error");
  const char* n = nombre.Texto();
  if (nombre == "ExportCotours") {
    Comprueba_Num_Argumentos(2, n);
    // An object that is no map and a map without a polyline set get the same message. The contours
    // go into the set of that existing map; no new map is made.
    auto* mapa = dynamic_cast<TMapa*>(Argumento_Objeto(0));
    TCjtoPolilineasCoords* destino = mapa ? Polilineas_Mapa(*mapa) : nullptr;
    if (!destino) throw TXErrorScript("First Parameter should be a vector map");
    const int32_t intervalo = Argumento_Entero(1);
    // The message is chosen in order: no grid, the generator's own text, or the general one when
    // it left none. Only a result of 1 counts as success.
    DString error;
    if (!r->dem) error = "This is a void DEM";
    else if (r->dem->Genera_Curvas_Nivel(*destino, double(intervalo), error, &Monitor) == 1) return;
    if (error.Es_Vacia()) error = "Error in ExportCotours";
    throw TXErrorScript(error);
  }
  if (nombre == "CreateSubDem") {
    Comprueba_Num_Argumentos(4, n);
    const TRectCoord rect = Rect_Argumentos(*this);
    // Owned here until Guarda_Objeto takes it, so a throw on the way frees the new relief.
    auto nuevo = std::make_unique<TRelieve>(nullptr);
    nuevo->dem = new Tdem(nuevo.get(), nuevo.get());
    DString error;
    // The grid's cut clamps the rectangle to the grid: one wholly outside it
    // would give a cell of the border instead of nothing.
    if (!r->dem || !r->dem->Rect_Coord.Interseca(rect) || !r->Extrae_Zona(rect, *nuevo->dem, -1, &Monitor, error))
      throw TXErrorScript("Error in CreateSubDem");
    nuevo->dem->Calcula_Max_Min();
    Pon_Objeto(resultado, Guarda_Objeto(std::move(nuevo)));
    return;
  }
  if (nombre == "FixDemHoles") {
    Comprueba_Num_Argumentos(0, n);
    // Its failures go to the user; the script goes on.
    if (Visor) Visor->Rellena_Agujeros(r);
    return;
  }
  if (nombre == "ImportBatimetric") {
    Comprueba_Num_Argumentos(1, n);
    return;
  }
  Error_Funcion_Desconocida(nombre);
}

void TVetraScript::Metodo_Polilinea(TElementoGPS* objeto, const DString& nombre, TTokenCS& resultado) {
  auto* p = dynamic_cast<TPolilineaCoords*>(objeto);
  if (!p) throw TXErrorScript("Internal VetraScript Error");
  const char* n = nombre.Texto();
  if (nombre == "LayerId") {
    Comprueba_Num_Argumentos(0, n);
    resultado.Pon_Numero(p->Num_Capa);
  } else if (nombre == "LayerName") {
    Comprueba_Num_Argumentos(0, n);
    TValCampo v;
    p->Retorna_Val_Campo_Global(2313, v, false, false);
    resultado.Pon_Texto(v.Texto);
  } else if (nombre == "GetBorderColor") {
    Comprueba_Num_Argumentos(0, n);
    TValCampo v;
    // The raw form is asked for because the field is read back as a number, then brought into 32
    // bits by Trunca.
    p->Retorna_Val_Campo_Global(2303, v, true, false);
    resultado.Pon_Numero(Trunca(v.Valor()));
  } else if (nombre == "SetLayer") {
    Comprueba_Num_Argumentos(1, n);
    p->Num_Capa = Argumento_Entero(0);
    p->Marca_Modificado();
  } else {
    Error_Funcion_Desconocida(nombre);
  }
}

void TVetraScript::Metodo_Mapa(TElementoGPS* objeto, const DString& nombre, TTokenCS& resultado) {
  auto* m = dynamic_cast<TMapa*>(objeto);
  if (!m) throw TXErrorScript("Internal VetraScript Error");
  const char* n = nombre.Texto();
  if (nombre == "Reproject") {
    Comprueba_Num_Argumentos(2, n);
    const DString proyeccion = Argumento_Texto(0);
    if (!m->Reproyecta(proyeccion.Texto())) throw TXErrorScript("Reproject no implementado!!!");
  } else if (nombre == "Clear") {
    Comprueba_Num_Argumentos(0, n);
    if (!m->Mapa_Vectorial) throw TXErrorScript(kSin_Vectorial);
    m->Mapa_Vectorial->Vacia();
  } else if (nombre == "Contains") {
    Comprueba_Num_Argumentos(1, n);
    resultado.Pon_Numero(m->Contiene(Argumento_Coordenada(0)) ? 1 : 0);
  } else if (nombre == "PolygonCount") {
    Comprueba_Num_Argumentos(0, n);
    TCjtoPolilineasCoords* c = Polilineas_Mapa(*m);
    if (!c) throw TXErrorScript(kSin_Vectorial);
    resultado.Pon_Numero(c->Num_Polilineas());
  } else if (nombre == "Polygon") {
    Comprueba_Num_Argumentos(1, n);
    const int32_t i = Argumento_Entero(0);
    TCjtoPolilineasCoords* c = Polilineas_Mapa(*m);
    if (!c) throw TXErrorScript(kSin_Vectorial);
    if (i < 0 || i >= c->Num_Polilineas()) throw TXErrorScript(kFuera_De_Rango);
    Pon_Objeto_Hijo(resultado, &c->Polilinea(i), m);
  } else if (nombre == "CreateSubMap") {
    Comprueba_Num_Argumentos(4, n);
    const TRectCoord rect = Rect_Argumentos(*this);
    auto nuevo = std::make_unique<TMapa>(nullptr);
    // The viewer does the cut, so without one no map can be made; the empty map is then freed by
    // its unique_ptr.
    if (!Visor || !Visor->Crea_Submapa(m, *nuevo, rect, false)) throw TXErrorScript("Error in CreateSubMap");
    Pon_Objeto(resultado, Guarda_Objeto(std::move(nuevo)));
  } else if (nombre == "GeoCode_To_Coord") {
    Comprueba_Num_Argumentos(1, n);
    TGeoCode consulta;
    consulta.Lee_Texto(Argumento_Texto(0).Texto());
    std::vector<TGeoCode> lugares;
    DString letras;
    // The tests run left to right, so the search is made only on an existing vector map, and an
    // empty list counts as not found even if the search reports success.
    if (!m->Mapa_Vectorial || !m->Mapa_Vectorial->Busca_Lugares(consulta, lugares, 1, letras) || lugares.empty())
      throw TXErrorScript("GeoCode Not found!");
    Pon_Valor_Coordenada(resultado, lugares.front().Coord);
  } else if (nombre == "CreateVectorLayer") {
    Comprueba_Num_Argumentos(2, n);
    const int32_t id = Argumento_Entero(0);
    const DString texto = Argumento_Texto(1);
    auto* v = dynamic_cast<TMapaVectorialBase*>(m->Mapa_Vectorial);
    TCapasPolilineas* capas = v ? v->Capas_Mapa() : nullptr;
    if (!capas) throw TXErrorScript(kSin_Vectorial);
    // A layer that already has this id keeps its name: the call ends quietly, so a script can
    // repeat it.
    if (capas->Busca_Capa(id)) return;
    TCapaPolilineas* capa = capas->Anyade_Capa(id, true, 0, nullptr, nullptr, 1.0);
    if (capa) capa->Nombre_Capa = texto;
    v->Marca_Modificado();
  } else {
    Error_Funcion_Desconocida(nombre);
  }
}

// ---------------------------------------------------------------- the script's values

void TVetraScript::Metodo_Texto(TElementoGPS* objeto, const DString& nombre, TTokenCS& resultado) {
  auto* v = dynamic_cast<TVarVetra*>(objeto);
  if (!v) throw TXErrorScript("Internal VetraScript Error");
  // A TVarVetra can also hold a number or a coordinate, so the kind is checked before Texto is
  // used.
  if (v->Tipo_Valor != TVarVetra::Tipo_Texto) throw TXErrorScript("Object should be a string");
  const char* n = nombre.Texto();
  if (nombre == "FileNameEx" || nombre == "FileNameNoEx") {
    Comprueba_Num_Argumentos(0, n);
    // Either separator ends a folder, whatever system wrote the name.
    DString texto = v->Texto;
    // The separators are changed in a copy; the script's variable keeps its own.
    texto.Sustituye_Caracter('\\', '/');
    const TStringNomFitx f(texto.Texto());
    resultado.Pon_Texto(nombre == "FileNameEx" ? f.Nombre() : f.Nombre_Sin_Extension());
  } else if (nombre == "strlen") {
    Comprueba_Num_Argumentos(0, n);
    resultado.Pon_Numero(v->Texto.Longitud());
  } else if (nombre == "Replace") {
    Comprueba_Num_Argumentos(2, n);
    const DString a = Argumento_Texto(0), b = Argumento_Texto(1);
    // An empty search text would keep Sustituye_Todos in its loop for good.
    if (a.Es_Vacia()) throw TXErrorScript("Replace: empty text");
    Sustituye_Todos(v->Texto, std::string(a.Vista()), std::string(b.Vista()));
    // The text was changed in place, in the variable itself, so the length kept beside it is
    // dropped.
    v->Longitud_Texto = -1;
  } else if (nombre == "SubString") {
    Comprueba_Num_Argumentos(2, n);
    // Both indices count from 0 and the last one is included, with -1 standing for the end. In
    // abcdef, 1 and 3 give bcd, and 4 and -1 give ef.
    int32_t primero = Argumento_Entero(0), ultimo = Argumento_Entero(1);
    const int32_t fin = v->Texto.Longitud() - 1;
    // Indices outside the text are brought back to it.
    if (primero < 0) primero = 0;
    if (ultimo == -1 || ultimo > fin) ultimo = fin;
    // Covers an empty text too: fin is then -1, so primero at 0 lies beyond ultimo. A last index
    // below -1 gives an empty text the same way.
    resultado.Pon_Texto(primero > ultimo ? DString() : v->Texto.Subcadena_Hasta(primero, ultimo));
  } else {
    Error_Funcion_Desconocida(nombre);
  }
}

void TVetraScript::Metodo_Vector(TElementoGPS* objeto, const DString& nombre, TTokenCS&) {
  auto* a = dynamic_cast<TVecVetra*>(objeto);
  if (!a) throw TXErrorScript("Internal VetraScript Error");
  if (nombre != "SetValues") Error_Funcion_Desconocida(nombre);
  // Every argument is read before any is added: a bad one adds nothing.
  std::vector<double> valores;
  for (int i = 0; i < Num_Argumentos(); ++i) valores.push_back(Argumento_Real(i));
  for (double x : valores) {
    auto v = std::make_unique<TVarVetra>();
    v->Tipo_Valor = TVarVetra::Tipo_Numero;
    v->Numero = x;
    // Each element keeps the number twice, whole and cut: 2.5 gives Numero 2.5 and Entero 2. New
    // elements go after those already in the array.
    v->Entero = Trunca(x);
    a->Elementos.push_back(std::move(v));
  }
}
