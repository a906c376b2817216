/*
 * Moves vector maps between a plug-in's file and a polyline set. Reading hands the plug-in a
 * record of callbacks; layers, polylines and points arrive through them and are converted to the
 * configured datum as they come. Writing goes the other way, from the configured datum to the
 * file's projection. The loader keeps the opening record, projection, datum and a table of record
 * ids between calls, so single edits work only while the file stays open after Lee.
 */
#include "Cargador_vectorial.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "Capas_polilineas.h"
#include "Cjto_polilineas.h"
#include "Datums.h"
#include "Mapas_dll.h"
#include "Monitor_proc.h"
#include "Polilineas.h"

namespace {

// A text of the plug-in's, read no further than the bound: a missing NUL
// never runs us off its buffer.
DString Texto_PlugIn(const char* s) {
  // At most 4096 bytes are looked at, and the copy gets its own terminator. A null pointer gives
  // an empty text.
  if (!s) return DString();
  const size_t n = strnlen(s, cargador_vectorial::Max_Texto);
  return DString(std::string(s, n).c_str());
}

// The plug-in states the size of its own record. A larger one is accepted, since our fields come
// first in it; a shorter one is refused because reading our fields would run past its end.
bool Registro_Valido(const TDatosVectorPlugIn* d) { return d && d->Tamanyo >= int32_t(sizeof(TDatosVectorPlugIn)); }

// The callback record the plug-in sees, and what the callbacks fill behind it.
struct TLecturaCargador {
  // The plug-in gets a pointer to this member only; its Contexto leads back to the whole struct.
  TReadVectorMapPlugIn Lectura{};
  TCjtoPolilineasCoords* Destino = nullptr;
  const TProyeccion* Proyeccion = nullptr;
  // A negative datum on either side means that points are stored without a datum change.
  int Datum = -1;
  int Datum_Destino = -1;
  // Holds the TPlugInVectorMapLoader doing the read, which Recibe_Polilinea needs to register
  // record ids.
  void* Extra = nullptr;
  // The polyline that takes points: finished at its flagged last point or,
  // from plug-ins that flag none, when the next one starts or the read ends.
  int Abierta = -1;

  // Parts and limits are computed from the points, so this runs once they are all in. An index of
  // -1, meaning that no polyline is open, is ignored here, so callers need not test for it.
  void Termina(int indice) {
    if (!Destino || indice < 0 || indice >= Destino->Num_Polilineas()) return;
    TPolilineaCoords& p = Destino->Polilinea(indice);
    p.Calcula_Partes();
    p.Calcula_Limites();
    Destino->Entrega_Terminada(indice);
  }
  void Termina_Abierta() {
    // Abierta is cleared before the work, so a polyline is not finished a second time if Termina
    // throws.
    const int i = Abierta;
    Abierta = -1;
    Termina(i);
  }
};

// Recovers the struct that Lee stored in Contexto. A null or short record gives null, which the
// callbacks answer with -1.
TLecturaCargador* Lectura_De(TReadVectorMapPlugIn* l) {
  return l && l->Tamanyo >= int32_t(sizeof(TReadVectorMapPlugIn)) ? static_cast<TLecturaCargador*>(l->Contexto)
                                                                     : nullptr;
}

// The callbacks are called from plug-in code, so no exception may leave them: one escaping a
// noexcept function would end the program.
int32_t Recibe_Capa(TReadVectorMapPlugIn* l, const TDatosVectorPlugIn* d) noexcept {
  try {
    TLecturaCargador* r = Lectura_De(l);
    if (!r || !r->Destino || !Registro_Valido(d)) return -1;
    DString nombre = Texto_PlugIn(d->Nombre);
    if (nombre.Es_Vacia()) nombre.Formatea("Layer%d", d->Capa);
    // A positive Nivel marks a category layer, numbered from 1 in the record and from 0 in the
    // set: Nivel 3 becomes category 2. With Nivel 0 the layer is an ordinary one and keeps Capa as
    // its id.
    const bool es_nivel = d->Nivel > 0;
    TCapasPolilineas& conjunto = es_nivel ? r->Destino->Capas_Categoria : r->Destino->Capas;
    auto c = std::make_unique<TCapaPolilineas>(&conjunto, false);
    c->Id = es_nivel ? d->Nivel - 1 : d->Capa;
    c->Atributos.Color_Linea = uint32_t(d->Atributo_1);
    c->Atributos.Color_Relleno = uint32_t(d->Atributo_2);
    // Converting a NaN or an infinity to an integer is undefined, so such widths become -1.
    c->Atributos.Ancho_Pixels = std::isfinite(d->Valor) ? int32_t(d->Valor) : -1;
    c->Atributos.Opacidad = d->Opacidad;
    c->Nombre_Capa = nombre;
    c->Zoom_Inferior = d->Zoom_1;
    c->Zoom_Superior = d->Zoom_2;
    c->Fichero_Simbolo = Texto_PlugIn(d->Simbolo);
    c->Carga_Simbolo();
    c->Atributos.Estilo_Linea = int16_t(d->Estilo_Linea);
    c->Atributos.Estilo_Relleno = int8_t(d->Estilo_Relleno);
    c->Atributos.Ancho_Metros = d->Ancho_Linea;
    // Only the lowest bit decides visibility; the other bits of Visible are ignored.
    c->Pon_Flag(FLAG_ELEM_VISIBLE, (d->Visible & 1) != 0);
    conjunto.Capas.Inserta(c.release());
  } catch (...) {
  }
  return -1;
}

int32_t Recibe_Polilinea(TReadVectorMapPlugIn* l, const TDatosVectorPlugIn* d) noexcept {
  try {
    TLecturaCargador* r = Lectura_De(l);
    if (!r || !r->Destino || !Registro_Valido(d)) return -1;
    // A plug-in that flags no last point shows that a polyline is complete by starting the next
    // one.
    r->Termina_Abierta();
    auto p = std::make_unique<TPolilineaCoords>(r->Destino);
    p->Tipo_Polilinea = int8_t(cargador_vectorial::Tipo_De_Codigo(d->Tipo));
    // Only the low 24 bits name the layer: 0x01000005 gives layer 5.
    p->Num_Capa = d->Capa & 0xFFFFFF;
    p->Subtipo = uint8_t(d->Nivel);
    p->Tipo_Dato_Aux = uint8_t(d->Tipo_Valor);
    p->Con_Flecha = d->Flag != 0 ? 1 : 0;
    // The polyline gets attributes of its own only if some field differs from its unset value.
    // Colours and styles of -1, a Valor of 1.0, a zero Ancho_Linea and an Opacidad of -1 create
    // none here. Codes that mean unset must stay the same as those Graba_Polilinea sends for a
    // polyline without attributes.
    const bool con_atributos = d->Atributo_1 != -1 || d->Atributo_2 != -1 || d->Valor > 1.0f ||
                               d->Ancho_Linea > 0.001f || d->Estilo_Relleno != -1 || d->Estilo_Linea != -1 ||
                               d->Opacidad > -0.001f;
    if (con_atributos) {
      p->Crea_Atributos();
      p->Atributos->Color_Linea = uint32_t(d->Atributo_1);
      p->Atributos->Color_Relleno = uint32_t(d->Atributo_2);
      p->Atributos->Ancho_Pixels = std::isfinite(d->Valor) ? int32_t(d->Valor) : -1;
      p->Atributos->Ancho_Metros = d->Ancho_Linea;
      p->Atributos->Estilo_Relleno = int8_t(d->Estilo_Relleno);
      p->Atributos->Estilo_Linea = int16_t(d->Estilo_Linea);
      p->Atributos->Opacidad = d->Opacidad;
    }
    const DString simbolo = Texto_PlugIn(d->Simbolo);
    // A symbol name is enough to need attributes, even when the other fields were all unset.
    if (!simbolo.Es_Vacia()) {
      p->Crea_Atributos();
      p->Atributos->Simbolo = TStringNomFitx(simbolo.Texto()).Nombre_Sin_Extension();
    }
    const DString nombre = Texto_PlugIn(d->Nombre);
    if (!nombre.Es_Vacia()) p->Fichero = nombre.Texto();
    if (d->Fuente && d->Fuente->Tamanyo >= int32_t(sizeof(TFuentePlugIn))) {
      p->Fuente = std::make_unique<TAttrFont>();
      p->Fuente->Nombre = "Arial";
      p->Fuente->Tamano = int16_t(d->Fuente->Altura);
      p->Fuente->Angulo = int16_t(d->Fuente->Anchura);
      p->Fuente->Extra = uint8_t(d->Fuente->Estilo);
    }
    // A count is only a hint: a huge one must not make us reserve it.
    if (d->Num_Puntos > 0) p->Puntos.Reserva(std::min<int32_t>(d->Num_Puntos, 1 << 20), true);
    // The plain pointer is kept because the record id is filed under the polyline's address, after
    // the set has received it.
    TPolilineaCoords* q = p.release();
    const int indice = r->Destino->Anyade_Polilinea(q);
    if (d->Atributo_Final != 0 && r->Extra) static_cast<TPlugInVectorMapLoader*>(r->Extra)->Pon_Id_Registro(q, d->Atributo_Final);
    // The plug-in passes this index back with each point of the polyline.
    r->Abierta = indice;
    return indice;
  } catch (...) {
    return -1;
  }
}

// Does the work of both point callbacks and returns the point's index in the polyline, or -1 if it
// is refused. It may throw; the two wrappers catch.
int32_t Anyade_Punto(TReadVectorMapPlugIn* l, int32_t polilinea, const TPuntoVectorPlugIn* punto, bool ultimo) {
  TLecturaCargador* r = Lectura_De(l);
  if (!r || !r->Destino || !punto || punto->Tamanyo < int32_t(sizeof(TPuntoVectorPlugIn))) return -1;
  // The index comes from the plug-in: one naming no polyline is refused.
  if (polilinea < 0 || polilinea >= r->Destino->Num_Polilineas()) return -1;
  TPolilineaCoords& p = r->Destino->Polilinea(polilinea);
  TPuntoCoord c;
  // On the plug-in's own datum's ellipsoid, then to the configured datum.
  if (!r->Proyeccion->Proyeccion_a_Grados(vector3D(punto->X, punto->Y, punto->Z), c, r->Datum)) return -1;
  c.Altitud = float(punto->Z);
  if (r->Datum >= 0 && r->Datum_Destino >= 0) c.Cambia_Datum(r->Datum, r->Datum_Destino);
  // W has a meaning only when the polyline declared an auxiliary data type.
  if (p.Tipo_Dato_Aux) c.Valor_Punto = float(punto->W);
  p.Anyade_Punto(c);
  const int32_t indice = p.Num_Puntos() - 1;
  if (ultimo) {
    // Cleared first, otherwise the next polyline or the end of the read would finish this one
    // again.
    if (r->Abierta == polilinea) r->Abierta = -1;
    r->Termina(polilinea);
  }
  return indice;
}

int32_t Recibe_Punto(TReadVectorMapPlugIn* l, int32_t polilinea, const TPuntoVectorPlugIn* punto) noexcept {
  try {
    return Anyade_Punto(l, polilinea, punto, false);
  } catch (...) {
    return -1;
  }
}

int32_t Recibe_Punto_Final(TReadVectorMapPlugIn* l, int32_t polilinea, const TPuntoVectorPlugIn* punto,
                           int32_t ultimo) noexcept {
  try {
    return Anyade_Punto(l, polilinea, punto, ultimo != 0);
  } catch (...) {
    return -1;
  }
}

}  // namespace

// Only the low 7 bits count: 0x81 is read as 1, an area. Codes not listed become POLIL_PK.
int cargador_vectorial::Tipo_De_Codigo(int32_t codigo) {
  switch (codigo & 0x7F) {
    case 1: return POLIL_AREA;
    case 2: return POLIL_POLIGTRANGS;
    case 3: return POLIL_PUNTO;
    case 7: return POLIL_DIBUJO_7;
    default: return POLIL_PK;
  }
}

// Not an exact inverse of Tipo_De_Codigo: POLIL_DIBUJO_7 is written as 1 and comes back as an
// area, and POLIL_POLIGTRANGS is written as 0 and comes back as POLIL_PK.
int32_t cargador_vectorial::Codigo_De_Tipo(int tipo) {
  if (tipo == POLIL_AREA || tipo == POLIL_DIBUJO_7) return 1;
  if (tipo == POLIL_PUNTO) return 3;
  return 0;
}

// The default for loaders that cannot write whole maps.
bool TVectorMapLoader::Graba_Todo(const char*, DString& mensaje, TMonitorProc*, TCjtoPolilineasCoords&) {
  mensaje = cargador_vectorial::Error_No_Grabable;
  return false;
}

TPlugInVectorMapLoader::TPlugInVectorMapLoader() { apertura_.Tamanyo = int32_t(sizeof apertura_); }

// Closes a file kept open for edits. Nobody is left to read the message, so it is dropped.
TPlugInVectorMapLoader::~TPlugInVectorMapLoader() {
  DString mensaje;
  Cierra(mensaje);
}

int32_t TPlugInVectorMapLoader::Id_Registro(const TPolilineaCoords* p) const {
  const auto it = ids_.find(p);
  return it == ids_.end() ? 0 : it->second;
}

// An id of 0 means no record, so it removes the entry instead of storing it.
void TPlugInVectorMapLoader::Pon_Id_Registro(const TPolilineaCoords* p, int32_t id) {
  if (id == 0)
    ids_.erase(p);
  else
    ids_[p] = id;
}

// Starts from a blank record so that nothing of an earlier opening remains, except the plug-in's
// index, which selects the plug-in to use. The caller sets abierto_ once this succeeds.
bool TPlugInVectorMapLoader::Abre(const char* fichero, bool creando, DString& mensaje) {
  const int32_t indice = apertura_.Indice_PlugIn;
  apertura_ = TVectorMapPlugIn{};
  apertura_.Tamanyo = int32_t(sizeof apertura_);
  apertura_.Indice_PlugIn = indice;
  apertura_.Lectura = creando ? 0 : 1;
  apertura_.Escritura = apertura_.Escritura_2 = creando ? 1 : 0;
  return Lista_Mapas_PlugIn().Abre_Mapa_Vectorial(fichero, apertura_, mensaje);
}

bool TPlugInVectorMapLoader::Lee(const char* fichero, const TProyeccion& proyeccion, int datum, DString& mensaje,
                                 TMonitorProc* monitor, TCjtoPolilineasCoords& destino, void* extra) {
  if (abierto_) {
    mensaje = cargador_vectorial::Error_Ya_Abierto;
    return false;
  }
  // Copied, not referenced, because later edits project with it after the caller's object may be
  // gone.
  proyeccion_.Copia(&proyeccion);
  datum_ = datum;
  if (monitor) monitor->Pon_Texto("Oppening File..");
  if (!Abre(fichero, false, mensaje)) return false;
  abierto_ = true;
  Fichero = fichero;
  // Read only after Abre, which blanks the record before the plug-in gets it.
  graba_ediciones_ = apertura_.Mantener_Abierto != 0;

  // Lives on the stack, so the callbacks may be used only until Lee_Mapa_Vectorial returns.
  TLecturaCargador lectura;
  lectura.Lectura.Tamanyo = int32_t(sizeof lectura.Lectura);
  lectura.Lectura.Texto = nullptr;
  lectura.Lectura.Contexto = &lectura;
  lectura.Lectura.Capa = Recibe_Capa;
  lectura.Lectura.Polilinea = Recibe_Polilinea;
  lectura.Lectura.Punto = Recibe_Punto;
  lectura.Lectura.Reservado = 0;
  lectura.Lectura.Punto_Final = Recibe_Punto_Final;
  lectura.Destino = &destino;
  lectura.Proyeccion = &proyeccion_;
  lectura.Datum = datum_;
  lectura.Datum_Destino = Indice_Datum_Configurado();
  lectura.Extra = this;
  (void)extra;
  if (monitor) monitor->Pon_Texto("Reading vectors..");
  const bool leido = Lista_Mapas_PlugIn().Lee_Mapa_Vectorial(apertura_, lectura.Lectura, mensaje, monitor);
  // Finishes the last polyline of a plug-in that flags no last point. It comes before the result
  // is tested, so a failed read leaves no polyline unfinished either.
  lectura.Termina_Abierta();
  if (!leido) {
    // A separate text keeps the closing from overwriting the reading error in mensaje.
    DString cierre;
    Cierra(cierre);
    return false;
  }
  // A file without layers still gets one, so the polylines have a layer to belong to.
  if (destino.Capas.Num_Capas() == 0) {
    const uint32_t negro = 0x000000, blanco = 0xFFFFFF;
    destino.Capas.Anyade_Capa_Nombre("0", true, 0, &negro, &blanco, 1.0, -1);
  }
  // With a single layer there is no choice to respect: if its id is 5, a polyline that named layer
  // 0 is moved to 5.
  if (destino.Capas.Num_Capas() == 1) {
    const int32_t id = destino.Capas.Capa(0).Id;
    for (int i = 0; i < destino.Num_Polilineas(); ++i) destino.Polilinea(i).Num_Capa = id;
  }
  // When the plug-in does not keep the file open, a failed closing makes the whole read fail,
  // although destino is already filled.
  if (!graba_ediciones_) return Cierra(mensaje);
  return true;
}

// Closing when nothing is open succeeds, so the destructor and Graba_Todo call it without asking.
// The loader counts as closed even if the plug-in reports an error, so the closing is not tried
// twice.
bool TPlugInVectorMapLoader::Cierra(DString& mensaje) {
  if (!abierto_) return true;
  const bool ok = Lista_Mapas_PlugIn().Cierra_Mapa_Vectorial(apertura_, mensaje);
  abierto_ = false;
  Fichero = "";
  return ok;
}

bool TPlugInVectorMapLoader::Graba_Polilinea(TPolilineaCoords& p, DString& mensaje) {
  if (!abierto_) {
    mensaje = cargador_vectorial::Error_No_Abierto;
    return false;
  }
  TDatosVectorPlugIn d;
  Inicia_Datos_Vector(d);
  if (p.Atributos) {
    const TAttrLines& a = *p.Atributos;
    d.Atributo_1 = int32_t(a.Color_Linea);
    d.Atributo_2 = int32_t(a.Color_Relleno);
    d.Valor = float(a.Ancho_Pixels);
    d.Ancho_Linea = a.Ancho_Metros;
    d.Estilo_Relleno = a.Estilo_Relleno;
    d.Estilo_Linea = a.Estilo_Linea;
    d.Opacidad = a.Opacidad;
  } else {
    // These are the values that Recibe_Polilinea takes as unset, so the polyline comes back
    // without attributes of its own.
    d.Atributo_1 = d.Atributo_2 = -1;
    d.Valor = -1.0f;
    d.Ancho_Linea = -1.0f;
  }
  d.Tipo = cargador_vectorial::Codigo_De_Tipo(p.Tipo_Polilinea);
  d.Capa = p.Num_Capa;
  // Carries the known record id in, or 0 for a polyline without one; the plug-in's answer is taken
  // from the same field after the call.
  d.Atributo_Final = Id_Registro(&p);
  // The plug-in gets copies that live for the call only.
  const std::string nombre = p.Fichero.Texto() ? p.Fichero.Texto() : "";
  d.Nombre = nombre.empty() ? nullptr : nombre.c_str();
  d.Simbolo = nullptr;
  d.Tipo_Valor = p.Tipo_Dato_Aux;
  d.Flag = p.Con_Flecha ? 1 : 0;
  d.Nivel = p.Subtipo;
  const int datum_origen = Indice_Datum_Configurado();
  // All vertices are converted before the plug-in is called, so one that fails to project leaves
  // the file untouched by this polyline.
  std::vector<TPuntoVectorPlugIn> puntos(size_t(p.Num_Puntos()));
  for (int i = 0; i < p.Num_Puntos(); ++i) {
    // Works on a copy: the polyline in memory stays in the configured datum.
    TPuntoCoord c = p.Punto(i);
    if (datum_ >= 0 && datum_origen >= 0) c.Cambia_Datum(datum_origen, datum_);
    vector3D xyz;
    // A vertex that does not project is not written as the plane's origin.
    if (!proyeccion_.Grados_a_Proyeccion(c, xyz, datum_)) {
      mensaje = cargador_vectorial::Error_Proyeccion;
      return false;
    }
    puntos[size_t(i)] = TPuntoVectorPlugIn{int32_t(sizeof(TPuntoVectorPlugIn)), xyz.x, xyz.y, double(c.Altitud),
                                           p.Tipo_Dato_Aux ? double(c.Valor_Punto) : 0.0};
  }
  if (!Lista_Mapas_PlugIn().Anyade_Polilinea(apertura_, d, int32_t(puntos.size()), puntos.data(), mensaje))
    return false;
  Pon_Id_Registro(&p, d.Atributo_Final);
  return true;
}

bool TPlugInVectorMapLoader::Borra_Polilinea(TPolilineaCoords& p, DString& mensaje) {
  if (!abierto_) {
    mensaje = cargador_vectorial::Error_No_Abierto;
    return false;
  }
  if (!Lista_Mapas_PlugIn().Borra_Polilinea(apertura_, Id_Registro(&p), mensaje)) return false;
  // Forgotten only after the plug-in has deleted the record; on failure the id is still needed to
  // try again.
  Olvida(&p);
  return true;
}

// Writes layers first and polylines after them, and closes at the end. Points are projected with
// the projection and datum kept from Lee. On an error or a cancel the new file is closed and false
// is returned.
bool TPlugInVectorMapLoader::Graba_Todo(const char* fichero, DString& mensaje, TMonitorProc* monitor,
                                        TCjtoPolilineasCoords& cjto) {
  if (!Cierra(mensaje)) return false;
  if (monitor) monitor->Pon_Texto("Creating File..");
  if (!Abre(fichero, true, mensaje)) return false;
  abierto_ = true;
  Fichero = fichero;
  for (int i = 0; i < cjto.Capas.Num_Capas(); ++i) {
    const TCapaPolilineas& c = cjto.Capas.Capa(i);
    TDatosVectorPlugIn d;
    Inicia_Datos_Vector(d);
    // These copies must outlive the Anyade_Capa call, because the record only points into them.
    const std::string nombre = c.Nombre_Capa.Texto() ? c.Nombre_Capa.Texto() : "";
    const std::string simbolo = c.Fichero_Simbolo.Texto() ? c.Fichero_Simbolo.Texto() : "";
    d.Capa = c.Id;
    d.Nombre = nombre.c_str();
    d.Atributo_1 = int32_t(c.Atributos.Color_Linea);
    d.Atributo_2 = int32_t(c.Atributos.Color_Relleno);
    d.Valor = float(c.Atributos.Ancho_Pixels);
    d.Zoom_1 = float(c.Zoom_Inferior);
    d.Zoom_2 = float(c.Zoom_Superior);
    d.Opacidad = c.Atributos.Opacidad;
    d.Simbolo = simbolo.empty() ? nullptr : simbolo.c_str();
    d.Estilo_Linea = c.Atributos.Estilo_Linea;
    d.Estilo_Relleno = c.Atributos.Estilo_Relleno;
    d.Ancho_Linea = c.Atributos.Ancho_Metros;
    d.Visible = c.Es_Visible() ? 1 : 0;
    if (!Lista_Mapas_PlugIn().Anyade_Capa(apertura_, d, mensaje)) {
      DString cierre;
      Cierra(cierre);
      return false;
    }
  }
  if (monitor) monitor->Inicia(cjto.Num_Polilineas());
  for (int i = 0; i < cjto.Num_Polilineas(); ++i) {
    if (!Graba_Polilinea(cjto.Polilinea(i), mensaje)) {
      DString cierre;
      Cierra(cierre);
      return false;
    }
    if (monitor) {
      monitor->Avanza(1);
      if (monitor->Cancelado()) {
        // A cancel is reported as a failure whose message is STOP.
        mensaje = "STOP";
        DString cierre;
        Cierra(cierre);
        return false;
      }
    }
  }
  // The map counts as written only if the closing succeeds too.
  return Cierra(mensaje);
}
