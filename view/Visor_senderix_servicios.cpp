// The viewer's further services: the polygon of an indexed shapefile taken
// into the edited layer, zooming onto one element, roads and points recorded
// from the moving map into a vector map, a failed position sender, the
// document's waypoints, routes and tracks sent to the GPS device, a file sent
// by e-mail, a mobile's track, and the mode banner's progress bar and
// countdown; with the hooks through which they reach other subsystems.
#include "Visor_senderix_servicios.h"

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <mutex>

#include "Atributos_shape.h"
#include "Config_gps.h"
#include "Email_qor.h"
#include "Fichero_idioma.h"
#include "Idioma_gps.h"
#include "Indice_mapas.h"
#include "Lista_protocolos.h"
#include "Mapa_vectorial_interfaz.h"
#include "Monitor_proc.h"
#include "Plat_dialogs.h"
#include "Polilineas.h"
#include "Protocolo.h"
#include "Protocolos.h"
#include "Ruta.h"
#include "Shapes_dbf.h"
#include "Visor_senderix.h"

namespace visor_senderix {

namespace {

// Held while a hook is replaced, and by the functions that copy a hook before calling it.
std::mutex g_cerrojo;
// A local static is built on first use, so a hook can be installed during program start-up
// whatever the order of initialisation between source files. The other hook holders follow the
// same pattern.
TServiciosVectoriales& Vectoriales() {
  static TServiciosVectoriales s;
  return s;
}
TPreguntaOpciones& Pregunta() {
  static TPreguntaOpciones p;
  return p;
}
TGestorEnvioMLP& Gestor_MLP() {
  static TGestorEnvioMLP g;
  return g;
}
bool g_puntos_kilometricos = false;

}  // namespace

void Pon_Servicios_Vectoriales(TServiciosVectoriales servicios) {
  std::lock_guard<std::mutex> l(g_cerrojo);
  Vectoriales() = std::move(servicios);
}
const TServiciosVectoriales& Servicios_Vectoriales() { return Vectoriales(); }

void Pon_Pregunta_Opciones(TPreguntaOpciones pregunta) {
  std::lock_guard<std::mutex> l(g_cerrojo);
  Pregunta() = std::move(pregunta);
}

// Uses the installed dialog if there is one. Otherwise a Yes/No/Cancel box stands in and returns 0
// for the first option, 1 for the second and -1 for a cancel.
int Pregunta_Opciones(const std::vector<std::string>& opciones, const char* pregunta, const char* titulo) {
  if (Pregunta()) return Pregunta()(opciones, pregunta, titulo);
  std::string texto = pregunta ? pregunta : "";
  const char* botones[2] = {"Yes", "No"};
  // The box has just two answers, so only the first two options are listed: "Copy" and "Move" add
  // the lines "Yes: Copy" and "No: Move".
  for (size_t i = 0; i < opciones.size() && i < 2; ++i) texto += std::string("\n") + botones[i] + ": " + opciones[i];
  switch (plat::Message_Box(texto, titulo ? titulo : "", plat::MB_YESNOCANCEL | plat::MB_ICONQUESTION)) {
    case plat::IDYES: return 0;
    // With a single option, No has nothing to choose and counts as a cancel.
    case plat::IDNO: return opciones.size() > 1 ? 1 : -1;
    default: return -1;
  }
}

namespace {
TPreguntaGuardarTodo& Guardar_Todo() {
  static TPreguntaGuardarTodo p;
  return p;
}
TPreguntaDesplazamiento& Desplazamiento() {
  static TPreguntaDesplazamiento p;
  return p;
}
}  // namespace

void Pon_Pregunta_Guardar_Todo(TPreguntaGuardarTodo pregunta) {
  std::lock_guard<std::mutex> l(g_cerrojo);
  Guardar_Todo() = std::move(pregunta);
}

// Returns a copy, so the caller can run the hook after the lock is gone, even if another one is
// installed meanwhile.
TPreguntaGuardarTodo Pregunta_Guardar_Todo_Instalada() {
  std::lock_guard<std::mutex> l(g_cerrojo);
  return Guardar_Todo();
}

void Pon_Pregunta_Desplazamiento(TPreguntaDesplazamiento pregunta) {
  std::lock_guard<std::mutex> l(g_cerrojo);
  Desplazamiento() = std::move(pregunta);
}

// The hook is copied under the lock and called outside it. A std::mutex cannot be taken twice by
// one thread, so a dialog that installed a hook while the lock was held would hang or worse. With
// no hook the result is false, the same as a dialog that was not accepted.
bool Pregunta_Desplazamiento(vector2D& xy, double& altura, double& altura_baro, double& tiempo, const char* titulo,
                             bool ver_altura, bool ver_baro, bool ver_tiempo, bool prefija) {
  TPreguntaDesplazamiento pregunta;
  {
    std::lock_guard<std::mutex> l(g_cerrojo);
    pregunta = Desplazamiento();
  }
  return pregunta && pregunta(xy, altura, altura_baro, tiempo, titulo, ver_altura, ver_baro, ver_tiempo, prefija);
}

TDialogoUnirTracks& Unir_Tracks() {
  static TDialogoUnirTracks dialogo;
  return dialogo;
}

TDialogoTiemposTrack& Tiempos_Track() {
  static TDialogoTiemposTrack dialogo;
  return dialogo;
}

void Pon_Dialogo_Unir_Tracks(TDialogoUnirTracks dialogo) {
  std::lock_guard<std::mutex> l(g_cerrojo);
  Unir_Tracks() = std::move(dialogo);
}

// True means that a dialog was installed and run; it says nothing about what the user chose there.
bool Dialogo_Unir_Tracks(TVolGPS& a, TVolGPS& b, int tipo) {
  TDialogoUnirTracks dialogo;
  {
    std::lock_guard<std::mutex> l(g_cerrojo);
    dialogo = Unir_Tracks();
  }
  if (!dialogo) return false;
  dialogo(a, b, tipo);
  return true;
}

void Pon_Dialogo_Tiempos_Track(TDialogoTiemposTrack dialogo) {
  std::lock_guard<std::mutex> l(g_cerrojo);
  Tiempos_Track() = std::move(dialogo);
}

// Here the result is the dialog's own, and false also stands for no dialog installed.
bool Dialogo_Tiempos_Track(TVolGPS& track) {
  TDialogoTiemposTrack dialogo;
  {
    std::lock_guard<std::mutex> l(g_cerrojo);
    dialogo = Tiempos_Track();
  }
  return dialogo && dialogo(track);
}

TDialogoAnillos& Anillos() {
  static TDialogoAnillos dialogo;
  return dialogo;
}

void Pon_Dialogo_Anillos(TDialogoAnillos dialogo) {
  std::lock_guard<std::mutex> l(g_cerrojo);
  Anillos() = std::move(dialogo);
}

bool Dialogo_Anillos(bool fijo) {
  TDialogoAnillos dialogo;
  {
    std::lock_guard<std::mutex> l(g_cerrojo);
    dialogo = Anillos();
  }
  return dialogo && dialogo(fijo);
}

// The sender lives with the internet services (Email_qor).
void Pon_Envia_Email(TEnviaEmail envia) { ::Pon_Envia_Email(std::move(envia)); }

// The leading :: is essential: without it the name would resolve to this very function and recurse
// without end.
bool Envia_Email_MAPI(const char* remitente, const char* destinatario, const char* asunto, const char* texto,
                      const char* adjunto, DString& error) {
  return ::Envia_Email_MAPI(remitente, destinatario, asunto, texto, adjunto, error);
}

void Pon_Gestor_Envio_MLP(TGestorEnvioMLP gestor) {
  std::lock_guard<std::mutex> l(g_cerrojo);
  Gestor_MLP() = std::move(gestor);
}
const TGestorEnvioMLP& Gestor_Envio_MLP() { return Gestor_MLP(); }

// The mode decides what Graba_Punto_Vectorial does: store a waypoint, or ask for the kilometre
// value of the last recorded point.
bool Modo_Puntos_Kilometricos() { return g_puntos_kilometricos; }
void Pon_Modo_Puntos_Kilometricos(bool activo) { g_puntos_kilometricos = activo; }

// ---------------------------------------------------------------- cutting by a rectangle

void Recorta_Polilinea(const TPolilineaCoords& polilinea, const TRectCoord& rect,
                       std::vector<std::unique_ptr<TPolilineaCoords>>& piezas) {
  // The two corners may come in either order, so each axis is sorted into a minimum and a maximum,
  // in degrees.
  const TPuntoCoord e1 = rect.Esquina1.Coord_Grados(), e2 = rect.Esquina2.Coord_Grados();
  const double x0 = std::min(e1.Longitud, e2.Longitud), x1 = std::max(e1.Longitud, e2.Longitud);
  const double y0 = std::min(e1.Latitud, e2.Latitud), y1 = std::max(e1.Latitud, e2.Latitud);
  // Points lying exactly on the border count as inside.
  auto dentro = [&](const TPuntoCoord& p) {
    return p.Longitud >= x0 && p.Longitud <= x1 && p.Latitud >= y0 && p.Latitud <= y1;
  };
  // The result starts as a copy of a, so fields other than position and altitude come from the
  // segment's start.
  auto punto = [](const TPuntoCoord& a, const TPuntoCoord& b, double t) {
    TPuntoCoord p = a;
    p.Longitud = a.Longitud + (b.Longitud - a.Longitud) * t;
    p.Latitud = a.Latitud + (b.Latitud - a.Latitud) * t;
    p.Altitud = float(a.Altitud + (b.Altitud - a.Altitud) * t);
    return p;
  };
  // The piece being extended, or null while the line is outside. The pieces belong to piezas; this
  // pointer stays valid when the vector grows, because only the unique_ptr objects move.
  TPolilineaCoords* actual = nullptr;
  auto nueva = [&](const TPuntoCoord& p) {
    piezas.push_back(std::make_unique<TPolilineaCoords>(polilinea.Padre()));
    actual = piezas.back().get();
    actual->Copia_Atributos(polilinea);
    actual->Anyade_Punto(p);
  };
  const int n = polilinea.Num_Puntos();
  // A single point has no segment to cut, so it is kept or dropped by the plain test.
  if (n == 1) {
    if (dentro(polilinea.Punto(0))) nueva(polilinea.Punto(0));
    return;
  }
  for (int i = 1; i < n; ++i) {
    const TPuntoCoord& a = polilinea.Punto(i - 1);
    const TPuntoCoord& b = polilinea.Punto(i);
    // Liang-Barsky: the stretch of the segment inside, as parameters.
    double t0 = 0, t1 = 1;
    const double dx = b.Longitud - a.Longitud, dy = b.Latitud - a.Latitud;
    // Each side k limits t by p[k] * t <= q[k]. A negative p[k] means the segment enters across
    // that side, a positive one that it leaves. Going from longitude 0 to 10 with limits 2 and 8,
    // p is -10 and 10 and q is -2 and 8, so t runs from 0.2 to 0.8 and the cuts fall at 2 and 8.
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.Longitud - x0, x1 - a.Longitud, a.Latitud - y0, y1 - a.Latitud};
    bool fuera = false;
    for (int k = 0; k < 4 && !fuera; ++k) {
      // The segment runs parallel to this side: it is either wholly beyond it or not limited by
      // it. The continue also avoids a division by zero.
      if (p[k] == 0) {
        if (q[k] < 0) fuera = true;
        continue;
      }
      const double t = q[k] / p[k];
      if (p[k] < 0) {
        // Entering after having left, or below leaving before having entered, means the segment
        // misses the rectangle.
        if (t > t1) fuera = true;
        else if (t > t0) t0 = t;
      } else {
        if (t < t0) fuera = true;
        else if (t < t1) t1 = t;
      }
    }
    if (fuera) {
      actual = nullptr;
      continue;
    }
    // A new piece starts when none is open or when the segment enters partway. An open piece
    // already ends at a, so only the far end is added to it.
    if (!actual || t0 > 0) nueva(t0 > 0 ? punto(a, b, t0) : a);
    actual->Anyade_Punto(t1 < 1 ? punto(a, b, t1) : b);
    // The line left the rectangle inside this segment, so a later return must start another piece.
    if (t1 < 1) actual = nullptr;
  }
  for (auto& p : piezas) p->Calcula_Limites();
}

// ---------------------------------------------------------------- replacing a file whole

bool Graba_Reemplazando(const char* destino, const std::function<bool(const char* temporal)>& escritor,
                        DString& error) {
  // The writer fills a temporary file first, and destino is replaced only after it succeeds, so a
  // failed write leaves the old file as it was.
  TStringNomFitx temporal(destino);
  DString base = temporal.Nombre_Sin_Extension();
  DString nombre;
  // The process number keeps two running programs from sharing a temporary: base name "ruta" in
  // process 4321 gives ".ruta.tmp4321".
  nombre.Formatea(".%s.tmp%d", base.Texto(), int(getpid()));
  temporal.Cambia_Nombre_Base(nombre.Texto());
  // error is not set on this path, so the writer must report its own reason.
  if (!escritor(temporal.Texto())) {
    temporal.Borra();
    return false;
  }
  // On POSIX systems rename replaces an existing destination in one step, so readers see either
  // the old file or the new one.
  if (std::rename(temporal.Texto(), destino) != 0) {
    temporal.Borra();
    error = Formatea_Idioma(Idioma_DorodEDE.Texto(51), destino);
    return false;
  }
  return true;
}

}  // namespace visor_senderix

using namespace visor_senderix;

namespace {

// The first map of the chart set that carries a vector map.
TMapa* Mapa_Con_Vectorial(TCjtoCharts& charts) {
  for (TMapa* m : charts.Mapas)
    if (m && m->Mapa_Vectorial) return m;
  return nullptr;
}

}  // namespace

// ---------------------------------------------------------------- the shapefile polygon

void TVisor_Senderix_Comun::Toma_Poligono_Indice(const TPointIG& pixel) {
  // Looks through the indexed shapefiles under the pixel and copies the first polygon that
  // contains it into the edited set, then stops. Files that cannot be read are passed over.
  if (!Visor || !Cjto_Editado) return;
  plat::Busy_Cursor_Guard cursor;
  TPuntoCoord c;
  if (!Dc->Pixel_a_Coord(pixel, c)) return;
  TIndiceMapas* indice = Visor->Indice_Mapas.get();
  const TServiciosVectoriales& sv = Servicios_Vectoriales();
  if (!indice || !sv.Lee_Shapefile) return;
  // Kept in a named variable so that it lives until the method returns, as the entries obtained
  // from the index are in use until then.
  auto lectura = indice->Lectura();
  VectorP<TChartIndex> entradas(10, 10, false);
  indice->Mapas_En_Punto(c, entradas, true, nullptr);
  DString errores;
  for (TChartIndex* e : entradas) {
    if (!e) continue;
    // An entry may name a separate vector file; without one, its main file is used.
    TStringNomFitx datos = e->Fichero_Vectorial.Es_Vacio() ? e->Fichero : e->Resuelve_Nombre(e->Fichero_Vectorial.Texto());
    // Shapefiles already open as charts are skipped, as is anything that is not a shapefile.
    if (!datos.Es_Extension("SHP") || Visor->Charts.Busca_Fichero(datos.Texto()) >= 0) continue;
    vector2D xy;
    if (!e->Coordenada_a_Proyeccion(TPuntoCoordProy(c), xy)) continue;
    DString filtro;
    // The filter is written in the file's projected coordinates, not in degrees: x 2.5 and y 41.25
    // give "inpoint=2.5000000,41.2500000;".
    filtro.Formatea("inpoint=%.7f,%.7f;", xy.x, xy.y);
    TCjtoPolilineasCoords leidas(nullptr);
    DString error;
    if (!sv.Lee_Shapefile(datos.Texto(), e->Proyeccion_Mapa, e->Datum, filtro.Texto(), leidas, error, nullptr)) {
      errores.Anade(error);
      continue;
    }
    TProyeccionVirtual* proyeccion = e->Proyeccion_Mapa.Proyeccion();
    for (int i = 0; i < leidas.Num_Polilineas(); ++i) {
      TPolilineaCoords& fuente = leidas.Polilinea(i);
      // The filter only narrows the reading; this test on the clicked coordinate makes the final
      // choice.
      if (!fuente.Contiene(c, proyeccion)) continue;
      TCjtoPolilineasCoords& cjto = *Cjto_Editado;
      auto* copia = new TPolilineaCoords(&cjto);
      copia->Copia(fuente);
      // The set takes the copy here, and its index is needed below for the table row and for the
      // selection.
      const int indice_copia = cjto.Anyade_Polilinea(copia);
      if (cjto.Parser_DBF) {
        // The set's layout first (a row of its own table, emptied), then
        // every readable field of the shapefile's row by field.
        // The table beside the shapes, named in the same letter case.
        TStringNomFitx dbf = datos;
        dbf.Cambia_Extension(datos.Extension() == "shp" ? "dbf" : "DBF");
        TShapesDBFParser tabla(nullptr);
        DString error_dbf;
        const int registro = fuente.Datos_DBF ? fuente.Datos_DBF->Registro() : i + 1;
        if (tabla.Lee(dbf.Texto(), error_dbf, nullptr)) {
          // Record numbers count from 1 and the table's rows from 0, so record 3 is read from row
          // 2.
          TRegistroShape origen(nullptr, &tabla, registro - 1);
          if (tabla.Asigna_Registro(registro - 1, origen.Vista)) {
            // The set gave the copy its row when it took it.
            if (!copia->Datos_DBF) copia->Datos_DBF = cjto.Parser_DBF->Anyade_Registro(indice_copia);
            // Values can be copied only when the set's row is a TRegistroShape as well; any other
            // kind of row keeps what it has.
            if (auto* propia = dynamic_cast<TRegistroShape*>(copia->Datos_DBF.get())) {
              propia->Vista.Vacia();
              propia->Copia_Valores(origen);
            }
            // The attributes are derived from the row, so this has to come after the values have
            // been copied.
            if (copia->Datos_DBF) copia->Atributos_De_DBF();
          }
          tabla.Cierra();
        }
      }
      // The copy becomes the polygon being edited, starting at its first vertex.
      cjto.Pol_Editada = indice_copia;
      cjto.Vertice_Desde = 0;
      copia->Marca_Modificado();
      Repinta(&Repintado_Normal);
      return;
    }
  }
}

// ---------------------------------------------------------------- zoom onto an element

bool TVisor_Senderix_Comun::Zoom_a_Elemento(TElementoGPS* elem, double escala) {
  // A positive escala is a scale denominator: 25000 zooms to 1/25000 around the centre of the
  // element. Zero or nearly zero fits the element's limits to the view instead, which also keeps
  // 1.0 / escala from dividing by zero. An element without valid limits gives false.
  if (!elem || !Visor) return false;
  TRectCoord r;
  r.Vacia();
  if (!elem->Anyade_Limites(r) || !r.Valido) return false;
  if (escala > 0.00001) {
    TPuntoCoord centro;
    if (!r.Centro(centro)) return false;
    Dc->Zoom_Escala_Centro(centro, 1.0 / escala);
    Repinta(&Repintado_Normal);
  } else {
    Visor->Zoom_a_Zona(r, 100.0);
  }
  return true;
}

// ---------------------------------------------------------------- roads and points into a vector map

void TVisor_Senderix_Comun::Graba_Linea_Vectorial(int comando) {
  // Turns the mobile's recorded track into a polyline of the first vector map found. On success
  // the track is used up; on failure the polyline is discarded and the track goes back to the
  // mobile.
  if (!Visor) return;
  TMapa* mapa = Mapa_Con_Vectorial(Visor->Charts);
  if (!mapa) {
    Visor->Mensaje(Idioma_DorodEDE.Texto(242), Idioma_DorodEDE.Texto(1), plat::MB_ICONERROR);
    return;
  }
  if (comando == 267) Pon_Modo_Puntos_Kilometricos(true);
  TDatosMovilMovingMap* movil = Visor->Flota.Movil_Actual();
  if (!movil) return;
  // The track is detached from the mobile, so from here on this method must either delete it or
  // hand it back.
  TVolGPS* track = movil->Track_Extra;
  movil->Track_Extra = nullptr;
  const bool del_movil = track != nullptr;
  if (!track) track = new TVolGPS(nullptr);
  auto* linea = new TPolilineaCoords(mapa->Mapa_Vectorial);
  {
    // The points are only read here, and the lock ends before the limits are calculated.
    TThreadBlockElem bloqueo(track, false);
    for (int i = 0; i < track->Num_Puntos(); ++i) linea->Anyade_Punto(track->Punto(i).Coord);
  }
  linea->Calcula_Limites();
  Pon_Modo_Puntos_Kilometricos(false);
  const TServiciosVectoriales& sv = Servicios_Vectoriales();
  DString error;
  // After a successful call the polyline belongs to the map and must not be deleted here; after a
  // failed one it is still ours.
  if (sv.Anyade_Polilinea && sv.Anyade_Polilinea(*mapa->Mapa_Vectorial, linea, error)) {
    delete track;
    Elemento_Creado(linea, 1, -1);
    return;
  }
  delete linea;
  // The recorded road stays with the mobile, so a later try can still keep it.
  if (del_movil && !movil->Track_Extra)
    movil->Track_Extra = track;
  else
    delete track;
  // A missing service leaves error empty, so this case gets its own text; the general message
  // below covers a service that failed without explaining why.
  if (!sv.Anyade_Polilinea && error.Es_Vacia()) error = kSin_Mapas_Vectoriales;
  Visor->Mensaje(error.Es_Vacia() ? "Error saving polyline in the vectormap" : error.Texto(),
                 Idioma_DorodEDE.Texto(1), plat::MB_ICONERROR);
}

// Works in two ways: normally it stores the mobile's position as a one-point polyline, but in
// kilometre mode it asks for a value and assigns it to the last point of the recorded track.
void TVisor_Senderix_Comun::Graba_Punto_Vectorial(const char*) {
  if (!Visor) return;
  TDatosMovilMovingMap* movil = Visor->Flota.Movil_Actual();
  if (!movil || !movil->Tiene_Posicion()) return;
  TMapa* mapa = Mapa_Con_Vectorial(Visor->Charts);
  if (!mapa) {
    Visor->Mensaje(Idioma_DorodEDE.Texto(242), Idioma_DorodEDE.Texto(1), plat::MB_ICONERROR);
    return;
  }
  if (!Modo_Puntos_Kilometricos()) {
    TPuntoCoord c;
    movil->Posicion_Actual(c, false, nullptr);
    auto* punto = new TPolilineaCoords(mapa->Mapa_Vectorial);
    punto->Tipo_Polilinea = POLIL_PUNTO;
    punto->Crea_Atributos();
    punto->Atributos->Simbolo = "waypoint.bmp";
    punto->Anyade_Punto(c);
    punto->Calcula_Limites();
    const TServiciosVectoriales& sv = Servicios_Vectoriales();
    DString error;
    // Ownership follows the result: the map keeps the point on success, otherwise it is deleted.
    if (sv.Anyade_Polilinea && sv.Anyade_Polilinea(*mapa->Mapa_Vectorial, punto, error))
      Elemento_Creado(punto, 1, -1);
    else
      delete punto;
    return;
  }
  TVolGPS* track = movil->Track_Extra;
  if (!track || track->Num_Puntos() == 0) return;
  const int ultimo = track->Num_Puntos() - 1;
  // A negative stored value is offered as 0.
  const double pk = std::max(0.0, track->PK_Punto(ultimo));
  DString propuesto;
  propuesto.Formatea("%g", pk);
  std::string valor = propuesto.Texto();
  if (!plat::Input_Query(Idioma_DorodEDE.Texto(1), Idioma_DorodEDE.Texto(248), valor)) return;
  // Lets the user type a decimal comma: "12,5" becomes "12.5" before it is converted.
  for (char& ch : valor)
    if (ch == ',') ch = '.';
  char* fin = nullptr;
  const double km = std::strtod(valor.c_str(), &fin);
  // Text that does not start with a number, and infinite or undefined values, leave the track
  // unchanged. Trailing text is ignored, so "12.5 km" gives 12.5.
  if (fin == valor.c_str() || !std::isfinite(km)) return;
  track->Pon_PK(ultimo, km);
}

// ---------------------------------------------------------------- the position sender

void TVisor_Senderix_Comun::Error_Envio_Posiciones() {
  // Reports a sender that was started but has since stopped, then removes it and switches sending
  // off. A sender still working, or none at all, leaves everything as it is.
  const TGestorEnvioMLP& g = Gestor_Envio_MLP();
  if (!g.Enviador) return;
  TEnviadorPosicionesMLP* e = g.Enviador();
  if (!e || !e->En_Marcha() || !e->Parado()) return;
  // The text has to be fetched before g.Borra runs, because e must not be used after that.
  DString mensaje = e->Texto_Error();
  if (mensaje.Es_Vacia()) {
    mensaje = "Error NULL! ";
    mensaje.Anade(e->Texto_Estado());
  }
  if (g.Borra) g.Borra();
  // The setting and the commands are brought up to date before the message, so they already show
  // sending as off while it is on screen.
  if (config) config->GPRS_Sending_Enabled.Set_Valor(false);
  Actualiza_Estado_Comandas();
  if (Visor) Visor->Mensaje(mensaje.Texto(), Idioma_DorodEDE.Texto(1), plat::MB_ICONERROR);
}

// ---------------------------------------------------------------- the mode banner

void TVisor_Senderix_Comun::Pinta_Barra_Progreso(IDC_Senderix& dc, const char* etiqueta, TMonitorProc* monitor,
                                                 int x, int y, int ancho) {
  // Writes the label followed by the monitor's text, with the bar below it. Without a monitor only
  // the label and an empty frame appear.
  DString texto(etiqueta ? etiqueta : "");
  double porcentaje = 0;
  if (monitor) {
    texto.Anade(monitor->Texto());
    porcentaje = monitor->Porcentaje();
  }
  dc.Escribe_Texto(x, y, texto.Texto());
  dc.Set_Pluma(TColorIG::Rojo(), 1);
  dc.Set_Brocha(TColorIG::Ninguno());
  dc.Pinta_Marco_Rect(TRectIG(x, y + 10, x + ancho, y + 16));
  // The percentage runs from 0 to 100: a width of 200 at 25 fills 50 pixels.
  const int w = int(ancho * porcentaje * 0.01);
  dc.Set_Pluma(TColorIG::Ninguno(), 1);
  dc.Set_Brocha(TColorIG::Negro());
  // The filling starts one pixel inside the frame, so a width of 1 would leave nothing to paint.
  if (w > 1) dc.Pinta_Rectangulo(TRectIG(x + 1, y + 11, x + w, y + 16));
}

void TVisor_Senderix_Comun::Pinta_Cuenta_Atras(IDC_Senderix& dc, int x, int y) {
  // Shows the whole seconds left until a temporarily changed view reaches its limit; nothing is
  // drawn once less than one second remains.
  if (!dc.Vista_Cambiada) return;
  TTempsUTC ahora;
  ahora.Pon_Ahora();
  const int segundos = int(dc.Limite_Vista_Cambiada.Diferencia(ahora).Segundos());
  if (segundos <= 0) return;
  dc.Set_Fuente("Arial", 16);
  dc.Set_Modo_Fondo(OPAQUE);
  dc.Set_Color_Texto(TColorIG::Rojo());
  dc.Set_Color_Fondo(TColorIG::Blanco());
  dc.Escribe_Texto(x, y, std::to_string(segundos).c_str());
  // The opaque background is needed only for the number, so later texts are drawn transparent
  // again.
  dc.Set_Modo_Fondo(TRANSPARENT);
}

// ---------------------------------------------------------------- dispatch

bool TVisor_Senderix_Comun::Ejecuta_Comando_Servicios(int id, TElementoGPS* elem, int, const char* texto) {
  // Commands that need no element are tried first, then those that act on elem. True means the
  // command was recognised, not that it succeeded; false lets the caller look elsewhere.
  if (!Visor) return false;
  switch (id) {
    case 265:
    case 267: Graba_Linea_Vectorial(id); return true;
    case 266: Graba_Punto_Vectorial(texto); return true;
    case 1638: Toma_Poligono_Indice(Ultima_Posicion); return true;
    case 1005: {
      // The braces limit the life of pausa to this case, so it lasts exactly as long as the
      // transfer.
      TParaMovingMapComm pausa(this);
      Visor->Envia_Balizas_GPS();
      return true;
    }
    case 1006: {
      TParaMovingMapComm pausa(this);
      Visor->Envia_Rutas_GPS();
      return true;
    }
    case 1014: {
      TParaMovingMapComm pausa(this);
      Visor->Envia_Tracks_GPS();
      return true;
    }
    default: break;
  }
  if (!elem) return false;
  switch (id) {
    // A scale of 0.0 selects the branch that fits the element's limits.
    case 123: Zoom_a_Elemento(elem, 0.0); return true;
    case 580: {
      // An element without a file of its own is saved first too: there is
      // nothing to attach otherwise.
      if ((elem->Tiene_Flag(FLAG_ELEM_MODIFICADO) || elem->Fichero.Es_Vacio()) && !Visor->Guarda_Elemento(elem))
        return true;
      // Checked again because even an accepted save may leave the element without a file name.
      if (!elem->Fichero.Es_Vacio()) Visor->Envia_Email(elem->Fichero.Texto());
      return true;
    }
    default: return false;
  }
}

// ---------------------------------------------------------------- the GPS device

void TDatos_Senderix::Envia_Balizas_GPS() {
  TBalizas& lista = Balizas_Activas();
  if (lista.Num_Balizas() == 0) {
    Mensaje(Idioma_Balizas.Texto(1), Idioma_DorodEDE.Texto(1), plat::MB_ICONERROR);
    return;
  }
  Protocolos().Envia_Balizas(lista);
}

void TDatos_Senderix::Envia_Rutas_GPS() {
  // A single route goes out without a question. With several, only Yes sends them; No shows a
  // further message and Cancel ends silently.
  const int n = Rutas.Num_Elems();
  if (n == 0) return;
  if (n == 1) {
    Envia_Ruta_GPS(Rutas.Ruta(Rutas.Primer_Indice()));
    return;
  }
  const int r = Mensaje(Idioma_Comunicaciones.Texto(14), Idioma_DorodEDE.Texto(1), 35);
  if (r == plat::IDNO) Mensaje(Idioma_Comunicaciones.Texto(15), Idioma_DorodEDE.Texto(1), plat::MB_ICONINFORMATION);
  if (r != plat::IDYES) return;
  for (TRuta* ruta : Rutas.Rutas)
    if (ruta) Envia_Ruta_GPS(*ruta);
}

// Some protocols need a route number, which is asked for here. Cancelling or entering a bad number
// skips this route only, so a loop over several routes goes on with the next.
void TDatos_Senderix::Envia_Ruta_GPS(TRuta& ruta) {
  TProtocolo* protocolo = Lista_Protocolos().Protocolo_Actual();
  if (protocolo && protocolo->Pide_Numero_Ruta()) {
    DString titulo(Idioma_Rutas.Texto(4));
    titulo.Quita_Ampersand();
    // Offers the number the route already has, or an empty field if it has none.
    std::string valor = ruta.Num_Ruta_GPS > 0 ? std::to_string(ruta.Num_Ruta_GPS) : std::string();
    if (!plat::Input_Query(titulo.Texto(), Idioma_Rutas.Texto(8), valor)) return;
    char* fin = nullptr;
    const long numero = std::strtol(valor.c_str(), &fin, 10);
    // Accepts 1 to 20: "7" passes, while "0", "21" and "abc" bring up the error message.
    if (fin == valor.c_str() || numero < 1 || numero > 20) {
      Mensaje(Idioma_Rutas.Texto(31), Idioma_DorodEDE.Texto(1), plat::MB_ICONERROR);
      return;
    }
    // Stored in the route before sending, since Envia_Ruta receives nothing but the route.
    ruta.Num_Ruta_GPS = int32_t(numero);
  }
  Protocolos().Envia_Ruta(ruta);
}

// Unlike the routes, which are sent one by one, the tracks are gathered and handed over in a
// single call.
void TDatos_Senderix::Envia_Tracks_GPS() {
  const int n = Vuelos.Num_Tracks();
  if (n == 0) return;
  if (n > 1) {
    const int r = Mensaje(Idioma_Comunicaciones.Texto(45), Idioma_DorodEDE.Texto(1), 35);
    if (r == plat::IDNO) Mensaje(Idioma_Comunicaciones.Texto(46), Idioma_DorodEDE.Texto(1), plat::MB_ICONINFORMATION);
    if (r != plat::IDYES) return;
  }
  // The list only borrows the tracks; they still belong to the document after sending.
  VectorP<TVolGPS> lista(n, 1, false);
  for (TVolGPS* t : Vuelos.Vuelos)
    if (t) lista.Inserta(t);
  Protocolos().Envia_Track(lista);
}

// ---------------------------------------------------------------- e-mail

bool TDatos_Senderix::Envia_Email(const char* fichero) {
  // Sender and recipient are passed empty, so only the subject and the attached file are supplied.
  // A failure is shown to the user here, so callers need not report it again.
  DString error;
  const bool ok = ::Envia_Email_MAPI("", "", kAsunto_Email, "", fichero, error);
  if (!ok) Mensaje(error.Texto(), Idioma_DorodEDE.Texto(1), plat::MB_ICONERROR);
  return ok;
}

// ---------------------------------------------------------------- a mobile's track

namespace visor_senderix {
namespace {
TLectorLibroVuelos& Lector_Libro() {
  static TLectorLibroVuelos l;
  return l;
}
}  // namespace
void Pon_Lector_Libro_Vuelos(TLectorLibroVuelos lector) {
  std::lock_guard<std::mutex> l(g_cerrojo);
  Lector_Libro() = std::move(lector);
}
}  // namespace visor_senderix

// Finds the track by its file name, or creates it and adds it to the document. A second call with
// the same name therefore returns the same track, and the result is not null even when nothing
// could be loaded.
TVolGPS* TDatos_Senderix::Track_Movil(const char* fichero) {
  for (TVolGPS* t : Vuelos.Vuelos)
    if (t && t->Fichero.Igual(fichero)) return t;
  auto* track = new TVolGPS(&Vuelos);
  track->Fichero.Asigna(fichero);
  if (config) track->Grosor_Metros = config->Espesor_m_Track_MovingMap.Valor();
  const TLectorLibroVuelos& libro = Lector_Libro();
  // The logbook reader is tried first. The file is opened only if no reader is installed or the
  // reader returns false, and then only if the file exists.
  if (!(libro && libro(fichero, *track)) && track->Fichero.Existe()) {
    DString error;
    track->Abre(fichero, error, nullptr);
  }
  // The track is added even when it is still empty, ready to receive points. It now belongs to
  // Vuelos, so the caller must not delete it.
  Vuelos.Anyade_Track(track, -1);
  return track;
}
