// The track as an element of the data tree: stream forms, children, field
// groups, drops, the context menu and point marks in the view.
#include <algorithm>

#include "Baliza.h"
#include "Balizas.h"
#include "Campos.h"
#include "Contenedor.h"
#include "Fichero_qor.h"
#include "Idioma_gps.h"
#include "Objetos_idc.h"
#include "Tramos_track.h"
#include "Vector_comandas.h"
#include "Vol_gps.h"
#include "Vol_gps_formatos.h"

namespace {

// A dropped waypoint without a radius of its own marks a point this close.
constexpr double kRadio_Baliza = 400.0;
// A point's screen x when it was not drawn.
constexpr int32_t kFuera_Pantalla = -10000;
// Bit of TPuntVol::Estado: the point is marked in the view.
constexpr uint8_t kPunto_Marcado = 0x20;

// A null format name matches nothing; otherwise the comparison ignores case, so "igc" and "IGC"
// are the same form.
bool Es(const char* formato, const char* nombre) { return formato && Compara_Sin_Mayusculas(formato, nombre) == 0; }

bool Tiene_Adjuntos(const TPuntVol& p) { return p.Adjuntos && p.Adjuntos->Num_Elems() > 0; }

bool Es_Edicion_Terra() { return Edicion_Programa() == 1; }

// The nearest point within the waypoint's radius (400 m without one) gets
// the waypoint's icon and name; false when no point is that close.
bool Marca_Con_Baliza(TVolGPS& v, TBaliza& b) {
  // A radius of 1 or less counts as not set: 250 searches within 250, while 0 or 1 searches within
  // 400.
  const double radio = b.Radio > 1.f ? double(b.Radio) : kRadio_Baliza;
  const int i = v.Punto_Mas_Cercano(0, b.Coord, radio);
  if (i < 0) return false;
  int indice = 0;
  DString icono;
  b.Icono(indice, icono);
  v.Punto(i).Pon_Icono(icono.Texto(), b.Nombre_Baliza.Texto());
  v.Marca_Modificado();
  return true;
}

bool Contiene_Adjunto(const TContenedor* c, const TElementoGPS* elem) {
  if (!c) return false;
  for (int i = 0; i < c->Num_Elems(); ++i)
    if (c->Existe(i) && &c->Elem_Lectura(i) == elem) return true;
  return false;
}

}  // namespace

// ---- stream forms ----

int TVolGPS::Graba_Stream(TFicheroQOR& f, const char* formato, DString& error) {
  // This form is written by the track's own TRK writer and needs no registration. The result is 1
  // on success and 0 on failure, as in the other branches.
  if (Es(formato, "WPT")) return Graba_TRK(f, nullptr) ? 1 : 0;
  // A null or empty name means IGC.
  const char* nombre = !formato || !*formato ? "IGC" : formato;
  if (!Es(nombre, "IGC") && !Es(nombre, "GPX")) return 0;
  // The writer is found by name at each call, so it depends on a higher layer having registered
  // it. Without one the result is 0 and error stays as the caller passed it.
  const TGrabaStreamTrack graba = Grabador_Stream_Track(nombre);
  return graba && graba(*this, f, error) ? 1 : 0;
}

int TVolGPS::LeeStream(TFicheroQOR& f, const char* formato, DString& error) {
  if (Es(formato, "TRK")) {
    if (!Lee_TRK(f, error, nullptr, false)) return 0;
    // Lee_TRK is followed by an immediate recalculation. The IGC path below adds none of its own
    // and returns what the registered reader reports.
    Recalcula_Ahora();
    return 1;
  }
  // Reading takes fewer names than writing: a null or empty name and IGC go on, and GPX is refused
  // here although Graba_Stream accepts it.
  if (formato && *formato && !Es(formato, "IGC")) return 0;
  const TLeeStreamTrack lee = Lector_Stream_Track("IGC");
  return lee && lee(*this, f, error) ? 1 : 0;
}

bool TVolGPS::Copia_En(int tipo, TElementoGPS* destino) {
  auto* otro = dynamic_cast<TVolGPS*>(destino);
  // Only type 0 with a different track as destination is copied; a failed cast leaves otro null,
  // and copying a track onto itself is refused.
  if (tipo != 0 || !otro || otro == this) return false;
  otro->Copia(*this, 0, Num_Puntos() - 1);
  return true;
}

// ---- children ----

void TVolGPS::Lista_Hijos(VectorP<TElementoGPS>& lista) {
  // The task route comes first. After it come the existing Tramos or, only when there are none,
  // the points that carry attachments. The list receives pointers to the track's own objects, not
  // copies.
  if (Ruta_Tarea) lista.Inserta(Ruta_Tarea);
  if (Num_Tramos() > 0) {
    // The container's indices need not start at 0 and may have gaps, hence Primer_Indice and the
    // Existe test.
    for (int i = Tramos->Primer_Indice(); i < Tramos->Primer_Indice() + Tramos->Num_Elems(); ++i)
      if (Tramos->Existe(i)) lista.Inserta(&Tramos->Elem(i));
    return;
  }
  for (int i = 0; i < Num_Puntos(); ++i)
    if (Existe_Punto(i) && Tiene_Adjuntos(Punto(i))) lista.Inserta(&Punto(i));
}

void TVolGPS::Lista_Subelementos(VectorP<TElementoGPS>& lista) {
  for (int i = 0; i < Num_Puntos(); ++i)
    if (Existe_Punto(i)) lista.Inserta(&Punto(i));
}

int TVolGPS::Num_Hijos() {
  int n = Num_Tramos() + (Ruta_Tarea ? 1 : 0);
  for (int i = 0; i < Num_Puntos(); ++i)
    if (Existe_Punto(i) && Tiene_Adjuntos(Punto(i))) ++n;
  return n;
}

// Searches the track itself, its Tramos, its points, and the attachments held by each point or by
// its Datos_Tramo. elem is only compared by address and its contents are never read. The lock
// object lives until the return, so it spans the whole scan.
bool TVolGPS::Contiene_Elemento(const TElementoGPS* elem) {
  if (!elem) return false;
  TThreadBlockElem bloqueo(this, false);
  if (elem == this) return true;
  if (Tramos)
    for (int i = Tramos->Primer_Indice(); i < Tramos->Primer_Indice() + Tramos->Num_Elems(); ++i)
      if (Tramos->Existe(i) && &Tramos->Elem(i) == elem) return true;
  for (int i = 0; i < Num_Puntos(); ++i) {
    if (!Existe_Punto(i)) continue;
    const TPuntVol& p = Punto(i);
    if (&p == elem || Contiene_Adjunto(p.Adjuntos, elem) ||
        (p.Datos_Tramo && Contiene_Adjunto(p.Datos_Tramo->Adjuntos, elem)))
      return true;
  }
  return false;
}

// Clears the view mark that Selecciona_Puntos_Rectangulo sets and leaves the other bits of Estado
// alone: 0x21 becomes 0x01.
void TVolGPS::Desmarca_Modificado_Subelementos() {
  for (int i = 0; i < Num_Puntos(); ++i)
    if (Existe_Punto(i)) Punto(i).Estado &= uint8_t(~kPunto_Marcado);
}

// ---- files ----

bool TVolGPS::Se_Puede_Grabar() {
  for (const char* e : {"DGN", "DXF", "SHP"})
    if (Fichero.Es_Extension(e)) return false;
  // Files that only a plug-in reads cannot be written back.
  for (const char* e : {"TRK", "PLE", "PLT", "IGC", "IGZ"})
    if (Fichero.Es_Extension(e)) return true;
  // What gets this far is refused only if a plug-in reads it and no registered reader does. A name
  // without extension passes, and so does an extension that nobody reads. The plug-ins are asked
  // last, only when the registry has no reader.
  const DString ext = Fichero.Extension();
  return ext.Es_Vacia() || Lector_Track(ext) || !Lector_Track_PlugIn(ext);
}

bool TVolGPS::Es_Formato_Exportacion(const char* nombre) {
  const TStringNomFitx f(nombre ? nombre : "");
  for (const char* e : {"DGN", "DXF", "SHP", "DWG", "CSV"})
    if (f.Es_Extension(e)) return true;
  return false;
}

// ---- fields ----

void TVolGPS::Retorna_Lista_Campos(TCampos& campos) {
  const bool vuelo = Es_Edicion_Vuelo();
  const bool terra = Es_Edicion_Terra();
  // Registers a heading field under its key and hangs the listed fields from it. Ids of zero or
  // less are skipped, which lets the lists below hold conditional entries.
  auto grupo = [&](const char* clave, const char* caption, std::initializer_list<int> ids) {
    TDatosCampo* g = campos.Anyade_Campo(Registra_Campo(clave, caption, 0));
    for (int id : ids)
      if (id > 0) g->Anyade_Subcampo(id);
  };
  // Gives 0 when the condition fails, and grupo then leaves that field out.
  auto si = [](bool c, int id) { return c ? id : 0; };
  grupo("Trk:Track Data", Idioma_Opciones.Texto(90),
        {100, si(Es_de_Libro_Vuelo(), 184), 101, 106, 102, si(vuelo, 173), 113, 185});
  grupo("Trk:Time", Idioma_Vuelos.Texto(251), {109, 110, 111, 108, 103, 161, 162, 163});
  grupo("Trk:Points", Idioma_Vuelos.Texto(252), {116, 117, 171});
  // Fields 169 and 175 are offered only while the first point has no Datos_Tramo; a track without
  // a first point also gets them.
  const bool estilo_propio = !(Existe_Punto(0) && Punto(0).Datos_Tramo);
  grupo("Trk:View", Idioma_Menu.Texto(32), {160, 172, si(estilo_propio, 169), si(estilo_propio, 175), 149, 170});
  grupo("Trk:GPS", "GPS", {114, si(vuelo, 157), 115, 139});
  grupo("Trk:Dist", Idioma_Vuelos.Texto(250), {112, 153, 107, 164});
  // Fields 180 and 181 appear only when the point fields include 94; Busca_Campo gives a negative
  // result for an absent one. Field 56 controls 182 and 183 in the same way further down.
  const bool cadencia = Campos_Punto.Busca_Campo(94) >= 0;
  grupo("Trk:Vels", Idioma_Vuelos.Texto(248), {127, 126, 165, si(cadencia, 180), si(cadencia, 181)});
  grupo("Trk:Alts", Idioma_Vuelos.Texto(249),
        {118, 119, 121, 137, 138, 125, 122, 123, 124, 186, 104, 105, si(terra, 158), si(terra, 159)});
  grupo("Trk:igc", "IGC", {128, 129, 141, 142});
  // Fields 154 and 140 are added by their own ids, without a heading registered through grupo; 140
  // has no subfields.
  TDatosCampo* c154 = campos.Anyade_Campo(154);
  for (int id : {155, 156, 166, 167, 168}) c154->Anyade_Subcampo(id);
  campos.Anyade_Campo(140);
  const bool campo_56 = Campos_Punto.Busca_Campo(56) >= 0;
  grupo("Trk:energy", Idioma_Vuelos.Texto(296), {178, 179, 174, 176, 177, si(campo_56, 182), si(campo_56, 183)});
}

int TVolGPS::Opciones_Campo(int id, VectorP<TValCampo>& opciones) {
  // Only field 175 has a list of choices. Each choice stores the position of the style as its
  // value and the style's name as its text, so the order given by Lista_Estilos_Linea decides what
  // a value means.
  if (id != 175) return 0;
  Vector<DString> estilos;
  Lista_Estilos_Linea(estilos);
  for (int i = 0; i < estilos.Num_Elems(); ++i) {
    auto* o = new TValCampo;
    o->Pon_Valor(i);
    o->Texto = estilos.Elem(i);
    opciones.Inserta(o, -1);
  }
  return 1;
}

// ---- drops ----

bool TVolGPS::Acepta_Elemento(TElementoGPS* elem, bool soltando) {
  // Nothing is accepted unless soltando is set, whatever the type of the element.
  if (!soltando || !elem) return false;
  switch (elem->Tipo) {
    case TIPO_ELEM_VUELO:
    case TIPO_ELEM_FOTO:
    case TIPO_ELEM_BALIZA:
    case TIPO_ELEM_BALIZAS: return true;
    case TIPO_ELEM_TRAMO: return !Es_Edicion_Vuelo();
    default: return false;
  }
}

// The result also tells who owns elem afterwards. A merged track, a waypoint list with at least
// one match and a matched waypoint are deleted here before returning 1, so the caller must not
// touch them again. With 0 those elements still belong to the caller.
int TVolGPS::Anyade_Elemento(TElementoGPS* elem, int) {
  if (!elem || elem == this) return 0;
  switch (elem->Tipo) {
    case TIPO_ELEM_VUELO: {
      auto* t = dynamic_cast<TVolGPS*>(elem);
      if (!t || t->Num_Puntos() == 0) return 0;
      // Kept aside and put back after the insertion, so that the merged track stays tied to this
      // track's file whatever Inserta_Track does to the name.
      const TStringNomFitx fichero = Fichero;
      // The other track goes before this one when it starts earlier.
      const bool al_final = Num_Puntos() == 0 || !t->Punto(0).Hora.Menor(Punto(0).Hora);
      // With this track starting at 10:00, one starting at 09:30 goes in front, and one starting
      // at 10:00 or later goes at the end. The range is inclusive, hence the last index
      // Num_Puntos() - 1.
      Inserta_Track(*t, 0, t->Num_Puntos() - 1, al_final, false);
      Fichero = fichero;
      delete t;
      return 1;
    }
    case TIPO_ELEM_PUNTO_VUELO: {
      auto* p = dynamic_cast<TPuntVol*>(elem);
      return p && Inserta_Punto_Tiempo(p) ? 1 : 0;
    }
    case TIPO_ELEM_BALIZAS: {
      auto* l = dynamic_cast<TBalizas*>(elem);
      if (!l) return 0;
      bool alguna = false;
      // Counting down keeps the indices still to be visited valid when an element is removed.
      for (int i = l->Balizas.Num_Elems() - 1; i >= 0; --i) {
        if (!l->Balizas.Existe(i) || !Marca_Con_Baliza(*this, l->Balizas.Elem(i))) continue;
        l->Balizas.Borra_Elem(i);
        alguna = true;
      }
      if (!alguna) return 0;
      delete l;
      return 1;
    }
    case TIPO_ELEM_BALIZA: {
      auto* b = dynamic_cast<TBaliza*>(elem);
      if (!b || !Marca_Con_Baliza(*this, *b)) return 0;
      // The parent must let go of the waypoint before it is deleted, or it would keep a pointer to
      // freed memory.
      if (b->Padre()) b->Padre()->Quita_Elemento(b);
      delete b;
      return 1;
    }
    default: return 0;
  }
}

// ---- context menu ----

bool TVolGPS::Crea_Menu_Contextual(TVectorComandas& m, int flags) { return Crea_Menu_Contextual_Punto(m, flags, -1); }

// The plain menu passes -1 for punto, meaning no point, so no attachment entries appear. Bit 1 of
// flags removes several groups and adds the submenu with 726 to 728. Bit 2 puts 123 in place of
// 711 and 761, drops 760 and moves 786 from the last submenu to the top level.
bool TVolGPS::Crea_Menu_Contextual_Punto(TVectorComandas& m, int flags, int punto) {
  const bool a = (flags & 1) != 0;
  const bool b = (flags & 2) != 0;
  const bool vuelo = Es_Edicion_Vuelo();
  const bool terra = Es_Edicion_Terra();
  // Skips ids of zero or less so that conditions can sit inside the lists. Separators pass through
  // here too, so kComanda_Separador has to be positive to appear.
  auto lista = [](TVectorComandas& v, std::initializer_list<int> ids) {
    for (int id : ids)
      if (id > 0) v.Anyade_Comanda(id);
  };
  m.Anyade_Comanda(751, true);
  m.Anyade_Comanda(750);
  if (b) m.Anyade_Comanda(786);
  lista(m, {752, 753, 763, 766});

  if (Existe_Punto(punto)) {
    const TContenedor* c = Punto(punto).Adjuntos;
    if (!c || c->Num_Elems() == 0) {
      // A point without attachments of its own shows those of the Datos_Tramo found through the
      // preceding point with data, if there is one.
      const int j = Punto_Con_Datos_Anterior(punto);
      c = Existe_Punto(j) && Punto(j).Datos_Tramo ? Punto(j).Datos_Tramo->Adjuntos : nullptr;
    }
    const int n = c ? c->Num_Elems() : 0;
    // A single attachment becomes a direct entry with its name in the caption; several go into a
    // submenu. Either way command 150 carries the file's full text as its parameter, which tells
    // the entries apart.
    if (n == 1) {
      const TFitxCont& f = c->Elem_Lectura(c->Primer_Indice());
      DString caption(Idioma_DorodEDE.Texto(137));
      caption.Anade(f.Fichero.Nombre());
      m.Anyade_Comanda(150, true, caption.Texto(), f.Fichero.Texto());
    } else if (n > 1) {
      auto* sub = new TVectorComandas;
      for (int i = c->Primer_Indice(); i < c->Primer_Indice() + n; ++i)
        if (c->Existe(i)) {
          const TFitxCont& f = c->Elem_Lectura(i);
          sub->Anyade_Comanda(150, false, f.Fichero.Nombre().Texto(), f.Fichero.Texto());
        }
      m.Anyade_Submenu(Idioma_DorodEDE.Texto(137), sub);
    }
  }

  lista(m, {kComanda_Separador, 755});
  if (b)
    m.Anyade_Comanda(123);
  else
    lista(m, {711, 761});
  if (a) {
    auto* sub = new TVectorComandas;
    lista(*sub, {726, 727, 728});
    m.Anyade_Submenu(Idioma_Opciones.Texto(65), sub);
  }
  m.Anyade_Comanda(kComanda_Separador);
  if (!a) lista(m, {784, vuelo ? 787 : 0, terra ? 2217 : 0});
  lista(m, {kComanda_Separador, 762, b ? 0 : 760, kComanda_Separador});
  if (!a) {
    auto* sub = new TVectorComandas;
    lista(*sub, {756, 764});
    if (vuelo) sub->Anyade_Comanda(766, false, Idioma_OLC.Texto(45));
    lista(*sub, {765, 580, 770, kComanda_Separador, 584});
    m.Anyade_Submenu(Idioma_DorodEDE.Texto(96), sub);
  }
  if (!vuelo) {
    auto* sub = new TVectorComandas;
    if (!a && !b) lista(*sub, {767, 768, 769, 789, 788, kComanda_Separador});
    lista(*sub, {793, 797, 790, 791, 792});
    m.Anyade_Submenu(Idioma_Vuelos.Texto(216), sub);
  }
  if (!a && !b) {
    auto* sub = new TVectorComandas;
    lista(*sub, {773, kComanda_Separador, 774, 775, 776, 777, 778, 779});
    m.Anyade_Submenu(Idioma_Menu.Texto(50), sub);
  }
  if (!a) lista(m, {kComanda_Separador, 780, 781, 782});
  m.Anyade_Comanda(kComanda_Separador);
  auto* sub = new TVectorComandas;
  lista(*sub, {b ? 0 : 786, 2201, 2202, 2203, vuelo ? 771 : 0, 2204, 2205, 2206, 2207, 2208, 2209,
               vuelo ? 2210 : 0, 754, terra ? 2215 : 0, 2211, 2212, 794, 2213});
  m.Anyade_Submenu(Idioma_Menu.Texto(150), sub);
  return true;
}

// ---- point marks in the view ----

int TVolGPS::Marca_Puntos_Pantalla(int n, const int* indices, IDC& dc) {
  if (n <= 0 || !indices) return 0;
  for (int k = 0; k < n; ++k) {
    if (!Existe_Punto(indices[k])) continue;
    const TPosicionesPunto& pp = std::as_const(*this).Posiciones_Punto(indices[k]);
    const int32_t x = pp.Pos_Pantalla[0];
    const int32_t y = pp.Pos_Pantalla[1];
    // Right and bottom edges are exclusive: 11 x 11 black, then 5 x 5 white.
    dc.Set_Brocha(TColorIG::Negro());
    dc.Set_Pluma(TColorIG::Negro(), 1);
    dc.Pinta_Rectangulo(TRectIG(x - 5, y - 5, x + 6, y + 6));
    // White is painted second because it lies inside the black square. For x = 100 black covers 95
    // to 105 and white 98 to 102, leaving a black border three pixels wide.
    dc.Set_Brocha(TColorIG::Blanco());
    dc.Set_Pluma(TColorIG::Blanco(), 1);
    dc.Pinta_Rectangulo(TRectIG(x - 2, y - 2, x + 3, y + 3));
  }
  return n;
}

// Adds to the current marks: points outside the rectangle keep theirs, so successive calls
// accumulate until Desmarca_Modificado_Subelementos runs. The result tells whether this call found
// a point.
bool TVolGPS::Selecciona_Puntos_Rectangulo(const TRectIG& rect, IDC& dc) {
  bool alguno = false;
  for (int i = 0; i < Num_Puntos(); ++i) {
    if (!Existe_Punto(i)) continue;
    TPuntVol& p = Punto(i);
    const TPosicionesPunto& pp = std::as_const(*this).Posiciones_Punto(i);
    // Testing x is enough, because Invalida_Puntos_Pantalla writes the value for "not drawn" only
    // there.
    if (pp.Pos_Pantalla[0] == kFuera_Pantalla) continue;
    const TPointIG q(pp.Pos_Pantalla[0], pp.Pos_Pantalla[1]);
    if (!rect.Contiene(q)) continue;
    p.Estado |= kPunto_Marcado;
    // Brush and pen are set once, before the first square; nothing else in the loop changes them,
    // and dc is left untouched when no point matches.
    if (!alguno) {
      dc.Set_Brocha(TColorIG::Negro());
      dc.Set_Pluma(TColorIG::Negro(), 1);
    }
    dc.Pinta_Rectangulo(TRectIG(q.x - 2, q.y - 2, q.x + 3, q.y + 3));
    alguno = true;
  }
  return alguno;
}

// Only x is overwritten and y keeps its old value, so code that uses a screen position has to
// check x first.
void TVolGPS::Invalida_Puntos_Pantalla() {
  for (int i = 0; i < Num_Puntos(); ++i)
    if (Existe_Punto(i)) Posiciones_Punto(i).Pos_Pantalla[0] = kFuera_Pantalla;
}
