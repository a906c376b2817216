// Drawing a map: its border, the part of its (possibly rotated) picture that
// covers the view stretched into the device rectangle it occupies, and its
// vector map. Pictures are never reprojected pixel by pixel. Large pictures
// (served by a viewer, or over 8,000,000 bytes) go through a sub-chart: a
// reduced copy of what the view shows, made once per view change and kept
// per drawing thread. Also the picture's device region (for the chart set's
// clipping), cutting a sub-map out of a map and the map's transparency.
//
// The loading thread may replace the pictures while the view draws: drawing
// only tries the map's lock, and a map whose lock is taken draws nothing
// until the thread reports.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

#include "Balizas.h"
#include "Charts.h"
#include "Config_gps.h"
#include "Dib_formato.h"
#include "Idc_senderix.h"
#include "Idioma_gps.h"
#include "Mapa_vectorial_interfaz.h"
#include "Plat_messages.h"
#include "Temporales.h"
#include "Thread_girar_charts_2.h"
#include "Vol_gps.h"
#include "Avisos.h"

namespace {

// Atomic because the depth can be set and read from different threads. It starts at 32, the lowest
// value at which Aplica_Transparencia accepts a transparent colour for a picture held in memory.
std::atomic<int> profundidad_pantalla{32};

// With no configuration loaded this counts as off, so callers need not test config themselves.
bool Vision_Nocturna() { return config && config->Vision_Nocturna.Valor(); }
bool Info_Debug() { return config && config->Paint_Info_Debug.Valor(); }

// Smallest whole-pixel box around n points; n must be at least 1, since p[0] seeds the limits.
// Each side goes to the nearest integer, not outwards: x values from 10.4 to 20.6 give left 10 and
// right 21.
TRectIG Caja(const vector2D* p, int n) {
  double x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
  for (int i = 1; i < n; ++i) {
    x0 = std::min(x0, p[i].x);
    x1 = std::max(x1, p[i].x);
    y0 = std::min(y0, p[i].y);
    y1 = std::max(y1, p[i].y);
  }
  return TRectIG(int(std::lround(x0)), int(std::lround(y0)), int(std::lround(x1)), int(std::lround(y1)));
}

// The draw-end callback of zone reads runs on loader threads: it carries
// the map's event handle, never the map, so a map closed meanwhile is safe.
void Fin_Dibujo_Callback(void* dato, double valor) {
  // The pointer is really the numeric handle cast to void*. It is 0 when the map had no Eventos at
  // the time of the read, and then nothing is posted.
  const auto h = plat::Handle(reinterpret_cast<intptr_t>(dato));
  if (h) plat::Post_Message(h, TMapa::Mensaje_Evento, 4, 0, std::make_unique<plat::Value_Payload<float>>(float(valor)));
}

}  // namespace

int Profundidad_Color_Pantalla() { return profundidad_pantalla.load(); }
void Pon_Profundidad_Color_Pantalla(int bits) { profundidad_pantalla.store(bits); }

// ---------------------------------------------------------------------------
// Events.

class TMapa::TReceptor : public plat::Receiver {
 public:
  explicit TReceptor(TMapa* mapa) : mapa_(mapa) {}
  // Second half of Notifica_Evento for calls made off the main thread. Code 4 carries a float and
  // goes to Fin_Dibujo; the other codes carry an optional text and go straight to Eventos, with
  // code 2 also leaving its text in Mensaje_Carga.
  void Receive(plat::Message& m) override {
    if (m.number != TMapa::Mensaje_Evento) return;
    const int codigo = int(m.wparam);
    if (codigo == 4) {
      auto* v = m.Payload_As<plat::Value_Payload<float>>();
      // A message without its value becomes -1, which Fin_Dibujo takes as "no progress figure":
      // Completado_1 stays as it was but the refresh is still requested.
      mapa_->Fin_Dibujo(v ? v->value : -1.0f);
      return;
    }
    auto* t = m.Payload_As<plat::Value_Payload<DString>>();
    if (codigo == 2 && t) mapa_->Mensaje_Carga = t->value;
    if (mapa_->Eventos) mapa_->Eventos->Evento_Mapa(mapa_, codigo, t ? static_cast<const void*>(&t->value) : nullptr);
  }

 private:
  // Not owned: the map owns this receiver through receptor_ and must unregister it before going
  // away.
  TMapa* mapa_;
};

// The deleter is defined here because TReceptor is a complete type only in this file.
void TMapa::TBorraReceptor::operator()(TReceptor* r) const { delete r; }

// Registers the receiver on first use. The lock keeps two threads that ask at once from
// registering two of them.
plat::Handle TMapa::Handle_Eventos() {
  std::lock_guard<std::mutex> l(cerrojo_receptor_);
  if (!receptor_) {
    receptor_.reset(new TReceptor(this));
    handle_eventos_ = plat::Register_Receiver(receptor_.get());
  }
  return handle_eventos_;
}

void TMapa::Quita_Receptor() {
  std::lock_guard<std::mutex> l(cerrojo_receptor_);
  // Unregistering comes before the reset, so the handle never points to a destroyed receiver. A
  // later call to Handle_Eventos would register a new one.
  if (receptor_) plat::Unregister_Receiver(handle_eventos_);
  receptor_.reset();
  handle_eventos_ = 0;
}

// On the main thread the event is delivered at once, inside this call. From other threads it is
// posted, with the text copied into the payload, so the caller's string may die as soon as this
// returns.
void TMapa::Notifica_Evento(int codigo, const DString* texto, float valor) {
  if (!Eventos) return;
  if (plat::Is_Main_Thread()) {
    if (codigo == 4) {
      Fin_Dibujo(valor);
      return;
    }
    if (codigo == 2 && texto) Mensaje_Carga = *texto;
    Eventos->Evento_Mapa(this, codigo, texto);
    return;
  }
  std::unique_ptr<plat::Payload> p;
  if (codigo == 4)
    p = std::make_unique<plat::Value_Payload<float>>(valor);
  else if (texto)
    p = std::make_unique<plat::Value_Payload<DString>>(*texto);
  plat::Post_Message(Handle_Eventos(), Mensaje_Evento, uint64_t(codigo), 0, std::move(p));
}

void TMapa::Fin_Dibujo(float valor) {
  // Checked again here because Eventos may have been cleared between the posting of the message
  // and its arrival.
  if (!Eventos) return;
  try {
    if (valor >= 0) Completado_1 = valor;
    // Set before the event goes out, so that a handler that repaints straight away already finds
    // it. Pinta_Subchart then drops the kept sub-chart, which was read before these tiles arrived.
    Refresca_Subchart = true;
    Eventos->Evento_Mapa(this, 4, &valor);
  } catch (...) {
    // An exception from the handler ends here as a warning instead of escaping into the message
    // dispatch.
    Envia_Aviso(11001, "EvEndChart undef exception", 1);
  }
}

// ---------------------------------------------------------------------------
// Device geometry.

bool TMapa::Pixel_a_Dispositivo(IDC_Senderix& dc, const vector2D& pixel, vector2D& d) const {
  TPuntoCoord c;
  if (!Pixel_a_Coordenada(pixel, c)) return false;
  return dc.Coord_a_Vector2D(c, d);
}

bool TMapa::Dispositivo_a_Pixel(IDC_Senderix& dc, const vector2D& d, vector2D& pixel) const {
  TPuntoCoord c;
  if (!dc.Vector2D_a_Coord(d, c)) return false;
  return Coordenada_a_Pixel(c, pixel);
}

// Stops at the first corner that cannot be converted, so on false the output may be partly filled
// and must not be used.
bool TMapa::Dispositivo_a_Pixel_4(IDC_Senderix& dc, const vector2D d[4], vector2D pixel[4]) const {
  for (int i = 0; i < 4; ++i)
    if (!Dispositivo_a_Pixel(dc, d[i], pixel[i])) return false;
  return true;
}

bool TMapa::Esquinas_Pantalla(IDC_Senderix& dc, vector2D e[4], int m) {
  const double w = Ancho, h = Alto;
  // Corners run clockwise from the top left, moved out by m map pixels, not device pixels. For a
  // 100x50 map and m = 5 they are (-5,-5), (105,-5), (105,55) and (-5,55).
  const vector2D px[4] = {{-double(m), -double(m)}, {w + m, -double(m)}, {w + m, h + m}, {-double(m), h + m}};
  for (int i = 0; i < 4; ++i)
    if (!Pixel_a_Dispositivo(dc, px[i], e[i])) return false;
  return true;
}

// Angle in radians of the map's top edge as it lies on the device. A failed conversion or an edge
// shrunk to almost a point gives 0, and so does a tilt under 0.001, so a nearly straight map takes
// the unrotated path of Prepara_Rotacion.
double TMapa::Angulo_Vista(IDC_Senderix& dc) const {
  vector2D a, b;
  if (!Pixel_a_Dispositivo(dc, vector2D(0, 0), a) || !Pixel_a_Dispositivo(dc, vector2D(Ancho, 0), b)) return 0;
  const double dx = b.x - a.x, dy = b.y - a.y;
  if (std::fabs(dx) < 0.0001 && std::fabs(dy) < 0.0001) return 0;
  const double r = std::atan2(dy, dx);
  return std::fabs(r) < 0.001 ? 0.0 : r;
}

bool TMapa::Visible_A_Escala(double s) const {
  if (!Es_Visible()) return false;
  // Both limits negative means no limits at all. Below, a single limit that is not above 1e-6 is
  // ignored on its own. With Min_Zoom 0.5 and Max_Zoom 2, a scale of 3 or 0.3 hides the map and 1
  // shows it.
  if (Max_Zoom < -0.1f && Min_Zoom < -0.1f) return true;
  if (Max_Zoom > 1e-6f && Max_Zoom < s) return false;
  return !(Min_Zoom > 1e-6f) || !(Min_Zoom > s);
}

// ---------------------------------------------------------------------------
// Rotation geometry.

void TMapa::Geometria_Rotacion() {
  // Without a picture the former sine, cosine and offsets stay. Otherwise this must run after each
  // change of Angulo_Giro or of the picture's size, because Rota_Punto and Desrota_Punto work only
  // from these stored values.
  if (!Imagen) return;
  Seno_Giro = std::sin(Angulo_Giro);
  Coseno_Giro = std::cos(Angulo_Giro);
  const double w = Imagen->Ancho(), h = Imagen->Alto();
  const vector2D esquinas[4] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
  // Starting from 0 is right because corner (0,0) stays at (0,0) when turned. For a 100x50 picture
  // at 90 degrees the corners reach x = -50 and y = 0 at the least, so Dx_Giro is -50 and Dy_Giro
  // is 0.
  double mx = 0, my = 0;
  for (const vector2D& e : esquinas) {
    mx = std::min(mx, e.x * Coseno_Giro - e.y * Seno_Giro);
    my = std::min(my, e.x * Seno_Giro + e.y * Coseno_Giro);
  }
  Dx_Giro = mx;
  Dy_Giro = my;
}

// Picture pixel to rotated-picture pixel. Subtracting the offsets puts the turned picture's
// bounding box at the origin: in the 100x50 example at 90 degrees, (0,50) turns to (-50,0) and
// ends at (0,0).
vector2D TMapa::Rota_Punto(const vector2D& p) const {
  return vector2D(p.x * Coseno_Giro - p.y * Seno_Giro - Dx_Giro, p.x * Seno_Giro + p.y * Coseno_Giro - Dy_Giro);
}

void TMapa::Rota_Puntos(vector2D p[4]) const {
  for (int i = 0; i < 4; ++i) p[i] = Rota_Punto(p[i]);
}

// Exact inverse of Rota_Punto: the offsets are added back first, then the turn is undone with the
// sine's sign reversed. Both must change together.
vector2D TMapa::Desrota_Punto(const vector2D& p) const {
  const double x = p.x + Dx_Giro, y = p.y + Dy_Giro;
  return vector2D(x * Coseno_Giro + y * Seno_Giro, y * Coseno_Giro - x * Seno_Giro);
}

void TMapa::Esquinas_Rotadas(vector2D& a, vector2D& b) const {
  const double W = Imagen_Girada ? Imagen_Girada->Ancho() : 0, H = Imagen_Girada ? Imagen_Girada->Alto() : 0;
  a = Desrota_Punto(vector2D(0, 0));
  b = Desrota_Punto(vector2D(W, H));
}

bool TMapa::Rectangulos_Dibujo(IDC_Senderix& dc, TRectIG& origen, TRectIG& destino) {
  // The -1 marks a missing rotated picture, and the test below rejects it together with an empty
  // one.
  const int W = Imagen_Girada ? Imagen_Girada->Ancho() : -1, H = Imagen_Girada ? Imagen_Girada->Alto() : 0;
  const TRectIG vista = dc.Get_Rect();
  if (W < 0 || H <= 0) {
    if (Info_Debug()) {
      dc.Escribe_Texto((vista.left + vista.right) / 2, (vista.top + vista.bottom) / 2, "if (w<0 || h<=0){");
      Envia_Aviso(0, "if (w<0 || h<=0){", 1);
    }
    return false;
  }
  // The view's corners in the rotated image, widened to whole pixels so
  // that the edge pixels are drawn too.
  const vector2D v[4] = {{double(vista.left), double(vista.top)},
                         {double(vista.right), double(vista.top)},
                         {double(vista.right), double(vista.bottom)},
                         {double(vista.left), double(vista.bottom)}};
  vector2D p[4];
  if (!Dispositivo_a_Pixel_4(dc, v, p)) return false;
  // The conversion above yields pixels of the unrotated picture, so the corners still have to be
  // turned. At an angle they are no longer in order, hence the minimum and maximum over all four.
  Rota_Puntos(p);
  double x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
  for (int i = 1; i < 4; ++i) {
    x0 = std::min(x0, p[i].x);
    x1 = std::max(x1, p[i].x);
    y0 = std::min(y0, p[i].y);
    y1 = std::max(y1, p[i].y);
  }
  // Clamped to the picture: if the view spans x from 10.3 to 200.7 and the rotated picture is 150
  // wide, the source runs from 10 to 150.
  const double lx = std::max(std::floor(x0), 0.0), ly = std::max(std::floor(y0), 0.0);
  const double rx = std::min(std::ceil(x1), double(W)), ry = std::min(std::ceil(y1), double(H));
  if (lx >= rx || ly >= ry) return false;
  origen = TRectIG(int(lx), int(ly), int(rx), int(ry));
  // The destination is where exactly that source lies on the device, so
  // the picture keeps its place at any zoom (the blit clips to the view).
  vector2D a, b;
  // The source corners are in the rotated picture, while Pixel_a_Dispositivo expects pixels of the
  // original one, so they are turned back first.
  if (!Pixel_a_Dispositivo(dc, Desrota_Punto(vector2D(lx, ly)), a) ||
      !Pixel_a_Dispositivo(dc, Desrota_Punto(vector2D(rx, ry)), b))
    return false;
  const vector2D ab[2] = {a, b};
  destino = Caja(ab, 2);
  TRectIG comun;
  // Fails when the destination rounds to no width or height, or when it shares no area with the
  // view.
  return destino.Ancho() > 0 && destino.Alto() > 0 && destino.Interseccion(vista, comun) && comun.Ancho() > 0 &&
         comun.Alto() > 0;
}

// ---------------------------------------------------------------------------
// Painting.

void TMapa::Pinta_Con_Params(IDC_Senderix& dc, int flags, int indice, TParamsSubTDib* params) {
  // The flags are bits: 1 gives a red border, 2 a blue one (1 wins if both are set), 4 also draws
  // the picture. With 0 only the vector map is asked to paint.
  if (flags) Pinta_Borde(dc, flags);
  if (flags & 4) {
    // Drawn synchronously and with quality on. Type 2 sends a large picture through a sub-chart
    // even if a rotated copy of it exists.
    DString error;
    Pinta_Mapa(dc, error, false, true, nullptr, params, 2);
  }
  if (Mapa_Vectorial) Mapa_Vectorial->Pinta(dc, flags, indice);
}

void TMapa::Pinta_Borde(IDC_Senderix& dc, int flags) {
  try {
    TColorIG color = TColorIG(uint32_t(config ? config->Color_Marco_Mapas.Valor() : 5263440));
    if (flags & 1)
      color = TColorIG::Rojo();
    else if (flags & 2)
      color = TColorIG::Azul();
    dc.Set_Pluma(color, 1, PS_SOLID);
    // First paint: the border is worked out from Poligono_Pixel, or from the full picture
    // rectangle if that is empty, and kept as coordinates. Later paints find it ready, so the
    // pixel list can be emptied.
    if (Poligono_Coords.Num_Puntos() == 0) {
      if (Poligono_Pixel.empty())
        Poligono_Pixel = {{0, 0}, {double(Ancho), 0}, {double(Ancho), double(Alto)}, {0, double(Alto)}};
      Poligono_Pixel_a_Coords();
      Poligono_Pixel.clear();
    }
    // If no coordinates came out of that, the outline of the picture's four corners stands in for
    // the border.
    if (Poligono_Coords.Num_Puntos() == 0) {
      vector2D e[4];
      if (!Esquinas_Pantalla(dc, e, 0)) return;
      dc.Mueve_a_Vector(e[0]);
      // The index wraps at 4, so the last line returns to the first corner.
      for (int i = 1; i <= 4; ++i) dc.Linea_a_Doble(e[i % 4]);
      return;
    }
    const int n = Poligono_Coords.Num_Puntos();
    vector2D primero;
    bool hay = false;
    for (int i = 0; i < n; ++i) {
      vector2D d;
      // A vertex that cannot be projected is skipped and its neighbours are joined directly. The
      // closing line goes to the first vertex that did project, which need not be vertex 0.
      if (!dc.Coord_a_Vector2D(Poligono_Coords.Punto(i), d)) continue;
      if (!hay) {
        dc.Mueve_a_Vector(d);
        primero = d;
        hay = true;
      } else {
        dc.Linea_a_Doble(d);
      }
    }
    if (hay) dc.Linea_a_Doble(primero);
  } catch (...) {
    // A border that cannot be drawn is left out.
  }
}

bool TMapa::Pinta_Mapa(IDC_Senderix& dc, DString& error, bool asincrono, bool calidad, TMonitorProc* monitor,
                       TParamsSubTDib* params, int tipo) {
  if (!Visible_A_Escala(dc.Escala())) return false;
  if (Num_Submapas() > 0) return false;
  // Relief maps are drawn here only when the configuration asks for it; without a configuration
  // they are not.
  if (Tipo == TIPO_ELEM_RELIEVE && !(config && config->Pintar_Grid_Todo__DEM.Valor())) return false;
  bool pintado = Pinta_Imagen(dc, error, asincrono, calidad, monitor, params, tipo);
  if (Mapa_Vectorial && Mapa_Vectorial->Pinta_Vectorial(dc, error, asincrono, calidad, monitor, params, tipo))
    pintado = true;
  // Drawn from the last index to the first, so lower indices end up on top. Existe is tested
  // because the index range may have gaps. What they draw does not change the result returned.
  if (Submapas)
    for (int i = Submapas->Otros.Primer_Indice() + Submapas->Otros.Num_Elems() - 1;
         i >= Submapas->Otros.Primer_Indice(); --i)
      if (Submapas->Otros.Existe(i)) Submapas->Otros.Elem(i).Pinta(dc, 0, -1);
  return pintado;
}

bool TMapa::Pinta_Imagen(IDC_Senderix& dc, DString& error, bool asincrono, bool calidad, TMonitorProc* monitor,
                         TParamsSubTDib* params, int tipo) {
  // The mutex is recursive, so Prepara_Rotacion can lock it again further down on this same
  // thread.
  std::unique_lock<std::recursive_mutex> cerrojo(Cerrojo_Imagenes, std::try_to_lock);
  // The loading thread holds the pictures: the map is drawn when it reports.
  if (!cerrojo.owns_lock()) return true;
  if (!Imagen) return false;
  if (Eventos) Handle_Eventos();
  const double angulo = Angulo_Vista(dc);
  // Type 0 draws the picture directly, never through a sub-chart, and lets even a large one be
  // rotated whole.
  if (dc.Coordenadas_Planas) tipo = 0;
  // Cleared on each paint so that the return below reflects only a rotation asked for in this
  // call.
  rotacion_pedida_ = false;
  const bool lista = Prepara_Rotacion(angulo, asincrono, tipo == 0);
  const bool grande = Es_Mapa_Grande();
  // Type 1 uses a sub-chart only while there is no rotated picture to draw. At angle 0
  // Imagen_Girada is the picture itself, so type 1 then draws it directly, whereas type 2 goes
  // through the sub-chart for every large picture.
  if ((tipo == 1 && grande && !Imagen_Girada) || (tipo == 2 && grande))
    return Pinta_Subchart(dc, error, asincrono, calidad, monitor, params);
  // Nothing is drawn in this pass. True means that a rotation is under way or that some rotated
  // picture is still held.
  if (!lista) return rotacion_pedida_ || Imagen_Girada != nullptr;
  if (!Imagen_Girada) return false;
  TRectIG origen, destino;
  if (!Rectangulos_Dibujo(dc, origen, destino)) return false;
  // HALFTONE averages pixels when shrinking and is slower; COLORONCOLOR just drops rows and
  // columns.
  dc.Set_Modo_Stretch(Vision_Nocturna() || calidad ? HALFTONE : COLORONCOLOR);

  TDibIG* girada = Imagen_Girada;
  // Tells where the pixels are after a zone read: 1 means in trabajo, 2 means there is nothing
  // left to blit here, and 0 (also the value after a failed read) means the picture itself is
  // blitted.
  int estado = 0;
  TDibIGformat trabajo;
  if (girada->Es_Imagen_Grande()) {
    TParamsSubTDib p;
    if (params) {
      p.flag = params->flag;
      p.opcion_color = params->opcion_color;
      p.nombre_cache = params->nombre_cache;
    }
    p.idc = &dc;
    p.bitmap = &trabajo;
    p.monitor = monitor;
    p.repinta = Fin_Dibujo_Callback;
    p.dato_repinta = reinterpret_cast<void*>(intptr_t(Eventos ? Handle_Eventos() : 0));
    if (dc.factor > 2.1) p.multithread = 0;
    if (girada->Lee_Zona(TRectIG(0, 0, destino.Ancho(), destino.Alto()), origen, &p)) {
      estado = p.estado;
      // Kept in the map as well as returned through params: Pinta_Subchart takes Completado_1 as
      // the completeness of a sub-chart it reuses.
      Completado_1 = p.completado_medio;
      Completado_2 = p.valor_origen;
      if (params) {
        params->estado = p.estado;
        params->completado_medio = p.completado_medio;
        params->valor_origen = p.valor_origen;
      }
    }
  }
  if (estado != 2) {
    TDibIG& fuente = estado == 1 ? static_cast<TDibIG&>(trabajo) : *girada;
    // The zone read has already cut out the source area, so trabajo is drawn whole; origen applies
    // only to the full picture.
    const TRectIG o = estado == 1 ? TRectIG(0, 0, trabajo.Ancho(), trabajo.Alto()) : origen;
    // A picture with a transparent colour carries it as alpha; a picture
    // blended with black by its alpha is blended as premultiplied alpha.
    if (fuente.Bits_Por_Pixel() == 32 && Color_Transparente != -1) {
      TOpcionesDib opciones;
      opciones.flags = 1;
      dc.Pinta_Dib_Opciones(destino, o, fuente, &opciones);
    } else if (fuente.Bits_Por_Pixel() == 32 && Alfa_Premezclado && estado != 1) {
      Pinta_Premezclada(dc, destino, o, fuente);
    } else {
      dc.Pinta_Dib(destino, o, fuente);
    }
  }
  if (Vision_Nocturna()) {
    // The night brightness darkens (or lightens) what was drawn.
    const double brillo = config ? std::round(config->Brightness_Night_Map.Valor()) : -50.0;
    // After rounding, this skips only a brightness of 0. A value of -50 lays black over the map at
    // 0.5 opacity, 30 lays white at 0.3, and anything beyond 100 either way is held at 1.
    if (std::fabs(brillo) >= 1) {
      TRectIG r = destino;
      // Limited to the part inside the view, so the veil does not reach past what is visible.
      destino.Interseccion(dc.Get_Rect(), r);
      const TPointIG pts[4] = {{r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}};
      const TColorIG antes = dc.Color_Brocha();
      dc.Set_Brocha(brillo < 0 ? TColorIG::Negro() : TColorIG::Blanco());
      dc.Pinta_Poligono_Transparente(pts, 4, std::min(std::fabs(brillo) / 100.0, 1.0));
      // The caller's brush colour is put back, since the device context is shared with whatever is
      // drawn next.
      dc.Set_Brocha(antes);
    }
  }
  return true;
}

// Copies the source area into a temporary 32-bit image and alpha-blends that onto the device. The
// source must have 32 bits per pixel: offsets and row lengths below count 4 bytes for each.
bool TMapa::Pinta_Premezclada(IDC_Senderix& dc, const TRectIG& destino, const TRectIG& origen, const TDibIG& fuente) {
  TRectIG o;
  if (!origen.Interseccion(TRectIG(0, 0, fuente.Ancho(), fuente.Alto()), o)) return false;
  if (o.Ancho() <= 0 || o.Alto() <= 0) return false;
  TImagenIG im;
  if (!im.Crea(o.Ancho(), o.Alto())) return false;
  // The pixel bytes go over as they are: the blend reads them as
  // premultiplied alpha.
  const TDatosDib d = im.Datos_Dib();
  auto* q = const_cast<uint8_t*>(d.bits);
  // A positive height means the rows are stored bottom first. In a picture 100 rows high, row 0
  // from the top is then stored row 99.
  const bool abajo_arriba = fuente.Alto_Con_Signo() > 0;
  for (int y = o.top; y < o.bottom; ++y) {
    const int fila = abajo_arriba ? fuente.Alto() - 1 - y : y;
    // Goes row by row because the two images can have different row strides; only the o.Ancho() *
    // 4 bytes of the area are copied.
    std::memcpy(q + int64_t(y - o.top) * d.Bytes_Fila(), fuente.Bits() + int64_t(fila) * fuente.Bytes_Fila() + o.left * 4,
                size_t(o.Ancho()) * 4);
  }
  IDCdir fuente_dc(o.Ancho(), o.Alto());
  TCanvasIG canvas(im.Get_HDC());
  fuente_dc.Set_Canvas(&canvas);
  const bool ok = dc.Mezcla_Alfa(destino, fuente_dc, TRectIG(0, 0, o.Ancho(), o.Alto()), -1.0);
  // Detached before returning: canvas was declared after fuente_dc and so is destroyed first, and
  // fuente_dc must not be left holding it.
  fuente_dc.Set_Canvas(nullptr);
  return ok;
}

// ---------------------------------------------------------------------------
// Rotation.

bool TMapa::Prepara_Rotacion(double angulo, bool asincrono, bool permite_grande) {
  std::lock_guard<std::recursive_mutex> l(Cerrojo_Imagenes);
  // With practically no tilt, Imagen_Girada becomes the same pointer as Imagen and no copy is
  // made. Code that frees or replaces either one has to allow for this sharing.
  if (std::fabs(angulo) < 0.0005) {
    // A rotation still running would otherwise finish later and put its tilted picture in place of
    // this one.
    Para_Hilo_Si_Rota();
    Libera_Imagen_Girada();
    Imagen_Girada = Imagen;
    Angulo_Giro = 0;
    Geometria_Rotacion();
    return true;
  }
  // Only the shared pointer is dropped, nothing is freed: the picture still belongs to Imagen.
  if (Imagen_Girada == Imagen) Imagen_Girada = nullptr;
  // The remainder brings the difference into -pi to pi, so angles on both sides of the half turn
  // compare as close: 3.1415 and -3.1415 differ by 6.283 but give about -0.0002.
  const double delta = std::remainder(angulo - Angulo_Giro, 2 * M_PI);
  if (std::fabs(delta) <= 0.001 && Imagen_Girada) return true;
  // A large picture is not rotated whole unless the caller allows it. Only the geometry is brought
  // up to date, and Pinta_Imagen goes on with a sub-chart.
  if (Es_Mapa_Grande() && !permite_grande) {
    Geometria_Rotacion();
    return false;
  }
  // A rotation the memory budget refused is not asked again until the
  // angle or the budget changes.
  if (angulo_rechazado_ && std::fabs(std::remainder(angulo - *angulo_rechazado_, 2 * M_PI)) <= 0.001 &&
      limite_rechazo_ == Gestion_Ram.Limite())
    return false;
  const DString mensaje = Formatea_Idioma(Idioma_Mapas.Texto(53), Fichero.Nombre());
  // The request never yields a picture in this call: it returns false, and the map is painted
  // again once the thread reports its result.
  if (asincrono) {
    Crea_Hilo();
    rotacion_pedida_ = true;
    // The same angle already on its way is not asked again (asking while it
    // runs would cancel and restart it at every repaint).
    if (Hilo->Rotacion_Pendiente() && std::fabs(std::remainder(angulo - Hilo->Angulo(), 2 * M_PI)) <= 0.001)
      return false;
    Notifica_Evento(1, nullptr);
    Hilo->Pide_Rotacion(angulo, mensaje.Texto());
    return false;
  }
  // One flag for all maps: a single synchronous rotation runs at a time, and a second caller gets
  // false at once instead of waiting.
  static std::atomic<bool> ocupado{false};
  if (ocupado.exchange(true)) return false;
  try {
    auto* girada = new TDibIGformat;
    // The angle is negated here and in both Rota_Imagen calls, while Angulo_Giro keeps it
    // unnegated. The signs must stay matched or the picture will not agree with Rota_Punto.
    const bool ok = girada->Rota(*Imagen, -angulo, TColorIG::Negro(), false, TColorIG::Negro(), nullptr);
    if (ok) {
      // The old picture is freed only after the new one succeeds. On failure the former picture
      // and its Angulo_Giro both stay, so they still match each other.
      Libera_Imagen_Girada();
      Imagen_Girada = girada;
      Angulo_Giro = angulo;
    } else {
      delete girada;
    }
    Geometria_Rotacion();
  } catch (...) {
  }
  // Reached after an exception too, since the catch swallows it; otherwise no map could rotate
  // synchronously again.
  ocupado = false;
  return Imagen_Girada != nullptr;
}

// Works in stages so that painting is not locked out during the slow part: it notes the source and
// its rotated size under the lock, asks the budget without it, records the answer under it,
// rotates without it, and swaps the result in under it.
void TMapa::Rota_Imagen(double angulo, TMonitorProc* monitor) {
  TDibIG* fuente = nullptr;
  int64_t tamano = -1;
  {
    std::unique_lock<std::recursive_mutex> l(Cerrojo_Imagenes, std::defer_lock);
    if (Hilo && Hilo->Es_Hilo_Actual()) {
      // The worker does not use a plain lock, because Prepara_Rotacion can stop the worker while
      // holding this same lock and each would wait for the other. If Toma_Cerrojo fails, the
      // rotation is given up.
      if (!Hilo->Toma_Cerrojo(l)) return;
    } else {
      l.lock();
    }
    // With no picture, or a large one, only the angle and its geometry are recorded and no rotated
    // copy is made.
    if (!Imagen || Es_Mapa_Grande()) {
      Angulo_Giro = angulo;
      Geometria_Rotacion();
      return;
    }
    tamano = Imagen->Tamano_Rotado(-angulo);
    fuente = Imagen;
  }
  // The budget asks every map for its memory: not under this map's lock.
  const bool cabe = tamano >= 0 && Gestion_Ram.Cabe_Con_Uso(tamano);
  {
    std::unique_lock<std::recursive_mutex> l(Cerrojo_Imagenes, std::defer_lock);
    if (Hilo && Hilo->Es_Hilo_Actual()) {
      if (!Hilo->Toma_Cerrojo(l)) return;
    } else {
      l.lock();
    }
    if (!cabe) {
      // Remembers the refused angle together with the limit in force, because Prepara_Rotacion
      // compares both before asking again.
      angulo_rechazado_ = angulo;
      limite_rechazo_ = Gestion_Ram.Limite();
      return;
    }
    angulo_rechazado_.reset();
  }
  // The picture is read without the lock: freeing it stops this thread first.
  auto girada = std::make_unique<TDibIGformat>();
  if (!girada->Rota(*fuente, -angulo, TColorIG(0x777777), false, TColorIG(0x777777), monitor)) return;
  std::unique_lock<std::recursive_mutex> l(Cerrojo_Imagenes, std::defer_lock);
  if (Hilo && Hilo->Es_Hilo_Actual()) {
    if (!Hilo->Toma_Cerrojo(l)) return;
  } else {
    l.lock();
  }
  // If the picture was replaced while the lock was free, the result belongs to the old one and is
  // dropped; the unique_ptr frees it.
  if (Imagen != fuente) return;
  // Picture, angle and geometry change under one hold of the lock, so a painter cannot combine the
  // new picture with the old angle.
  Libera_Imagen_Girada();
  Imagen_Girada = girada.release();
  Angulo_Giro = angulo;
  Geometria_Rotacion();
}

void TMapa::Crea_Hilo() {
  if (Hilo) return;
  // Registers the receiver before the thread exists, so this is done by the creating thread and
  // not by the worker's first notification.
  Handle_Eventos();
  Hilo = new TThreadGirarChart(this);
}

void TMapa::Para_Hilo() {
  if (!Hilo) return;
  // Called from the worker itself this does nothing: a thread cannot wait for its own end or
  // delete its own object.
  if (Hilo->Es_Hilo_Actual()) return;
  Hilo->Termina();
  delete Hilo;
  Hilo = nullptr;
}

void TMapa::Cierra_Imagen() {
  // The thread is stopped first and before taking the lock, because Rota_Imagen reads the picture
  // without the lock and must be over before the picture is freed.
  Para_Hilo();
  std::lock_guard<std::recursive_mutex> cerrojo(Cerrojo_Imagenes);
  Libera_Imagen_Girada();
  Libera_Imagen();
}

void TMapa::Para_Hilo_Si_Rota() {
  // A thread busy with something other than a rotation is left running.
  if (Hilo && Hilo->Rotando()) Para_Hilo();
}

// Reports the end of a job: event 3 for success, event 2 with the text for failure. A cancelled
// job that did not succeed reports nothing, and a null text is sent as an empty one.
void TMapa::Notifica_Hilo(bool ok, const char* texto) {
  if (!Eventos) return;
  if (ok) {
    Notifica_Evento(3, nullptr);
    return;
  }
  if (!Hilo || Hilo->Monitor.Cancelado()) return;
  const DString t(texto ? texto : "");
  Notifica_Evento(2, &t);
}

bool TMapa::Es_Imagen_Grande_Mapa(const TDibIG* imagen) {
  // A null picture is not large. One without pixels of its own counts as large only if it says so
  // itself.
  if (!imagen || imagen->Vacio()) return imagen && imagen->Es_Imagen_Grande();
  if (imagen->Es_Imagen_Grande()) return true;
  int64_t bytes = imagen->Cabecera()->tamano_imagen;
  // A bitmap header may leave its image size at 0, so the size is then computed. The strips are
  // added before comparing: 2000x1000 pixels at 32 bits make exactly 8,000,000 bytes and are not
  // large, while 2000x1400 at 24 bits make 8,400,000 and are.
  if (bytes <= 0) bytes = imagen->Tamano_Bits();
  for (const TDibIG* t : imagen->Tiras)
    if (t && t->Cabecera()) bytes += t->Cabecera()->tamano_imagen;
  return bytes > 8000000;
}

bool TMapa::Es_Mapa_Grande() { return Imagen && Es_Imagen_Grande_Mapa(Imagen); }

// ---------------------------------------------------------------------------
// Sub-charts.

bool TMapa::Subchart_Valido(IDC_Senderix& dc) {
  // Checks only coverage: whether the area kept by this thread's sub-chart contains the whole
  // view, both in pixels of this map. Resolution and staleness are tested by Pinta_Subchart.
  TMapa* sub = Subcharts->Submapa_Thread();
  if (!sub) return false;
  const TRectIG v = dc.Get_Rect();
  const vector2D d[4] = {{double(v.left), double(v.top)},
                         {double(v.right), double(v.top)},
                         {double(v.right), double(v.bottom)},
                         {double(v.left), double(v.bottom)}};
  vector2D p[4];
  if (!Dispositivo_a_Pixel_4(dc, d, p)) return false;
  const TRectIG B = Caja(p, 4);
  TRectIG R = sub->Rect_Subchart;
  const int w = Ancho, h = Alto;
  // Where the kept area touches the picture's edge there is nothing more to read, so that side is
  // pushed far out. With a width of 1000 and an area from 0 to 500, left becomes -10000 and a view
  // from -200 to 400 still counts as covered horizontally.
  if (R.top < 2) R.top -= 10 * h;
  if (R.bottom > h - 3) R.bottom += 10 * h;
  if (R.left < 2) R.left -= 10 * w;
  if (R.right > w - 4) R.right += 10 * w;
  return R.left <= B.left && R.right >= B.right && R.top <= B.top && R.bottom >= B.bottom;
}

bool TMapa::Pinta_Subchart(IDC_Senderix& dc, DString& error, bool asincrono, bool calidad, TMonitorProc* monitor,
                           TParamsSubTDib* params) {
  const double pm = Pixeles_Metro_Calibracion();
  if (!(pm > 0)) return false;
  // Factor from picture pixels to sub-chart pixels. With a view scale of 0.5 and 2 pixels per
  // metre in the picture it is 0.25, so a zone 4000 pixels wide is read as 1000.
  const double z = dc.Escala() / pm;
  TMapa* sub = Subcharts->Submapa_Thread();
  // A kept subchart is as complete as its last read, or the tiles reported since.
  double completado = Completado_1;
  // While the view is moving, the kept sub-chart is drawn without any check, even if it no longer
  // covers the view; the checks return when movement stops.
  if (sub && !dc.Moviendo) {
    const double ps = sub->Pixeles_Metro_Calibracion();
    // Too coarse only if it is over 10% below the view's scale and the picture has over 1% more
    // detail to give. With ps 1 and a view scale of 1.2, a picture at 2 gets a new sub-chart,
    // while one at 1 keeps it, since a new read would gain nothing.
    const bool basta = !(ps * 1.1 < dc.Escala() && ps * 1.01 < pm);
    if (!(Subchart_Valido(dc) && basta && sub->Imagen_Plana == Imagen_Plana && !Refresca_Subchart)) {
      Subcharts->Quita_Submapa(sub);
      sub = nullptr;
      // The refresh request is used up here; the next Fin_Dibujo raises it again if more tiles
      // arrive.
      Refresca_Subchart = false;
    }
  }
  if (!sub) {
    const TRectIG v = dc.Get_Rect();
    // Reads 30 device pixels beyond the view on each side, so that a small shift still falls
    // inside the kept area.
    const vector2D d[4] = {{v.left - 30.0, v.top - 30.0},
                           {v.right + 30.0, v.top - 30.0},
                           {v.right + 30.0, v.bottom + 30.0},
                           {v.left - 30.0, v.bottom + 30.0}};
    vector2D p[4];
    if (!Dispositivo_a_Pixel_4(dc, d, p)) return false;
    TRectIG r = Caja(p, 4);
    r.left = std::max(r.left, 0);
    r.top = std::max(r.top, 0);
    if (r.right > Ancho) r.right = Ancho - 1;
    if (r.bottom > Alto) r.bottom = Alto - 1;
    if (r.Ancho() <= 0 || r.Alto() <= 0) return false;
    const int W = int(r.Ancho() * z + 0.5), H = int(r.Alto() * z + 0.5);
    if (W <= 0 || H <= 0) return false;
    auto copia = std::make_unique<TDibIGformat>();
    TParamsSubTDib p_lectura;
    p_lectura.bitmap = copia.get();
    p_lectura.monitor = monitor;
    p_lectura.repinta = Fin_Dibujo_Callback;
    p_lectura.dato_repinta = reinterpret_cast<void*>(intptr_t(Eventos ? Handle_Eventos() : 0));
    if (params) p_lectura.multithread = params->multithread;
    // The zone read is tried first and may come back incomplete, with its progress in
    // completado_medio. The scaled copy is the fallback and counts as complete.
    if (Imagen->Lee_Zona(TRectIG(0, 0, W, H), r, &p_lectura) && !copia->Vacio()) {
      Completado_1 = p_lectura.completado_medio;
      Completado_2 = p_lectura.valor_origen;
      completado = Completado_1;
    } else if (Imagen->Copia_Escalada(TPointIG(W, H), r, *copia, monitor)) {
      completado = 1.0;
    } else {
      return false;
    }
    auto nuevo = std::make_unique<TMapa>(nullptr);
    nuevo->Puntos.Nuevo();
    // The sub-chart is calibrated by three corners of the area: each takes the coordinate this map
    // gives it and the pixel it has in the reduced copy. px and pc must keep the same corner
    // order.
    const vector2D px[3] = {{double(r.left), double(r.top)},
                            {double(r.right), double(r.top)},
                            {double(r.right), double(r.bottom)}};
    const vector2D pc[3] = {{0, 0}, {double(copia->Ancho()), 0}, {double(copia->Ancho()), double(copia->Alto())}};
    for (int i = 0; i < 3; ++i) {
      TPuntoCoord c;
      if (!Pixel_a_Coordenada(px[i], c)) return false;
      nuevo->Puntos.Punto(i).Pixel = pc[i];
      nuevo->Puntos.Punto(i).Coordenada.Asigna_Grados(c);
    }
    nuevo->Ancho = copia->Ancho();
    nuevo->Alto = copia->Alto();
    nuevo->Proyeccion_Mapa.Copia(&Proyeccion_Mapa);
    nuevo->Datum = Datum_Configurado_Mapas();
    nuevo->Eventos = Eventos;
    nuevo->Imagen_Plana = Imagen_Plana;
    DString e;
    // The transformation matrix is built from the projected points, so these have to be computed
    // first.
    if (!nuevo->Calcula_Puntos_Proyectados(e)) return false;
    nuevo->Crea_Matriz_Transformacion();
    nuevo->Actualiza_Mapa_Mundo();
    // Ownership of the copy moves only now, after the last step that can fail; on the earlier
    // returns the unique_ptrs free both the copy and the new map.
    nuevo->Imagen = copia.release();
    // Held in pixels of this map, not of the sub-chart, because Subchart_Valido compares it with
    // the view in those pixels.
    nuevo->Rect_Subchart = r;
    Rect_Subchart = r;
    sub = nuevo.release();
    Subcharts->Pon_Submapa(sub);
  }
  // Type 0 makes the sub-chart draw its reduced picture directly, rotating it if needed, instead
  // of making a sub-chart of its own.
  const bool pintado = sub->Pinta_Imagen(dc, error, asincrono, calidad, monitor, params, 0);
  // Whoever draws without the map's events (a preview) learns from here that
  // tiles are still on their way.
  if (params) params->completado_medio = completado;
  return pintado;
}

// Cuts the area between two opposite corners, given in either order, into destino and calibrates
// nuevo to match. On false, error holds a text and nuevo may already be partly filled in.
bool TMapa::Crea_Submapa(TMapa& nuevo, TDibIG* destino, const TPuntoCoordProy& ca, const TPuntoCoordProy& cb,
                         TMonitorProc* monitor, DString& error) {
  std::lock_guard<std::recursive_mutex> l(Cerrojo_Imagenes);
  if (!Imagen || !destino) {
    error = "Error creating submap, (no dib)";
    return false;
  }
  vector2D a, b;
  if (!Coordenada_a_Pixel(ca.Coord, a) || !Coordenada_a_Pixel(cb.Coord, b)) {
    error = "Error creating submap, (no dib)";
    return false;
  }
  int left = int(std::min(a.x, b.x)), right = int(std::max(a.x, b.x));
  int top = int(std::min(a.y, b.y)), bottom = int(std::max(a.y, b.y));
  // The part of the area outside the picture is cut off. An area wholly outside ends with a width
  // or height of 0 or less, which is rejected further down.
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, Imagen->Ancho());
  bottom = std::min(bottom, std::abs(Imagen->Alto_Con_Signo()));
  const int w = right - left, h = bottom - top;
  // 64 bits: a large area would wrap in 32 and pass.
  if (int64_t(h) * int64_t(w) * 3 > 300000000) {
    // The limit counts 3 bytes per pixel: 10000x10000 gives exactly 300,000,000 and passes,
    // 12000x9000 gives 324,000,000 and is refused.
    error.Formatea("Senderix cannot create a map of this size (%dx%d pixels). Please, select a smaller area.", w, h);
    return false;
  }
  if (w <= 0 || h <= 0) {
    error = "Error creating submap, (no dib)";
    return false;
  }
  const TRectIG origen(left, top, right, bottom);
  TParamsSubTDib p;
  p.bitmap = destino;
  p.monitor = monitor;
  p.multithread = 0;
  // If the zone read fails or leaves destino empty, a plain copy of the rectangle is tried before
  // giving up.
  if (!Imagen->Lee_Zona(TRectIG(0, 0, w, h), origen, &p) || destino->Vacio()) {
    if (!Imagen->Copia_Rect(*destino, origen)) {
      error = "Error creating submap ";
      error.Anade(p.error);
      return false;
    }
  }
  nuevo.Proyeccion_Mapa.Copia(&Proyeccion_Mapa);
  nuevo.Datum = Datum_Configurado_Mapas();
  nuevo.Ancho = w;
  nuevo.Alto = h;
  while (nuevo.Puntos.Num() < 3) nuevo.Puntos.Nuevo();
  // Top left, bottom right and top right of the area, in the same order as their pixels in the new
  // map below. Three corners off a single line are enough to fix position, scale and turn.
  const vector2D px[3] = {{double(left), double(top)}, {double(left + w), double(top + h)}, {double(left + w), double(top)}};
  const vector2D pn[3] = {{0, 0}, {double(w), double(h)}, {double(w), 0}};
  for (int i = 0; i < 3; ++i) {
    TPuntoCoord c;
    if (!Pixel_a_Coordenada(px[i], c)) {
      error = "Error creating submap, (no dib)";
      return false;
    }
    nuevo.Puntos.Punto(i).Pixel = pn[i];
    nuevo.Puntos.Punto(i).Activo = true;
    nuevo.Puntos.Punto(i).Coordenada.Asigna_Grados(c);
  }
  const bool ok = nuevo.Calcula_Puntos_Proyectados(error);
  nuevo.Crea_Matriz_Transformacion();
  return ok;
}

// Works out in device pixels the area this map covers. usa_borde asks for the border polygon to be
// applied; margen widens the picture's rectangle by that many map pixels.
bool TMapa::Region_Pantalla(IDC_Senderix& dc, bool usa_borde, TRegionIG& region, int margen) {
  if (Mapa_Mundo) {
    const TRectIG v = dc.Get_Rect();
    const TPointIG esq[4] = {{v.left, v.top}, {v.right, v.top}, {v.right, v.bottom}, {v.left, v.bottom}};
    // If the map contains all four corners of the view, a fixed rectangle far larger than the view
    // is returned and the map's own corners are not projected at all.
    bool todas = true;
    for (const TPointIG& e : esq) {
      TPuntoCoord c;
      if (!dc.Pixel_a_Coord(e, c) || !Contiene(c)) {
        todas = false;
        break;
      }
    }
    if (todas) {
      region = TRegionIG(TRectIG(-3000, -3000, 9000, 9000));
      return true;
    }
  }
  vector2D e[4];
  if (!Esquinas_Pantalla(dc, e, margen)) return false;
  TRegionIG cuadro(e);
  // A vector map uses its border even when usa_borde is false, and then the border alone is the
  // region. A picture is limited to both its border and its rectangle.
  if (Poligono_Coords.Num_Puntos() > 0 && (usa_borde || Mapa_Vectorial)) {
    const int n = Poligono_Coords.Num_Puntos();
    std::vector<TPointIG> pts;
    pts.reserve(size_t(n));
    for (int i = 0; i < n; ++i) {
      vector2D d;
      // Border points that cannot be projected are left out of the polygon.
      if (dc.Coord_a_Vector2D(Poligono_Coords.Punto(i), d))
        pts.emplace_back(TInterfaceGraficoCVAR::Redondea_Pixel(d.x), TInterfaceGraficoCVAR::Redondea_Pixel(d.y));
    }
    TRegionIG borde(pts.data(), int(pts.size()));
    if (Mapa_Vectorial)
      region.Toma(borde);
    else
      region.Combina(cuadro, borde, RGN_AND);
    return true;
  }
  region.Toma(cuadro);
  return true;
}

// ---------------------------------------------------------------------------
// Transparency.

bool TMapa::Aplica_Transparencia(DString& error) {
  std::lock_guard<std::recursive_mutex> l(Cerrojo_Imagenes);
  if (!Imagen) return true;
  if (Imagen->Es_Imagen_Grande()) {
    // A served picture only receives the colour and tolerance; the limits on size and screen depth
    // below are not applied to it.
    if (Color_Transparente != -1)
      Imagen->Pon_Color_Transparente(TColorIG(uint32_t(Color_Transparente)), Tolerancia_Transparente);
    return true;
  }
  if (Imagen->Bits_Por_Pixel() == 32 && Color_Transparente == -1) {
    // The flag stops a second blend, which would darken the picture again: a value of 200 with
    // alpha 128 becomes about 100, and a repeat would make it about 50.
    if (!Fichero_Imagen.Es_Extension("bmp") && !Alfa_Premezclado) {
      Imagen->Mezcla_Alfa_Con_Color(TColorIG::Negro());
      Alfa_Premezclado = true;
    }
    return true;
  }
  if (Color_Transparente != -1) {
    int64_t bytes = Imagen->Cabecera() ? int64_t(Imagen->Cabecera()->tamano_imagen) : 0;
    if (bytes <= 0) bytes = Imagen->Tamano_Bits();
    // 52428800 bytes are 50 x 1024 x 1024. The size comes from the header, or is computed when the
    // header gives none.
    if (bytes > 52428800) {
      error = "Image too big to aply transparent color. Try saving this map to rmap or ecw";
      return false;
    }
    if (Profundidad_Color_Pantalla() < 32) {
      error =
          "Cannot use transparent colors with this windows graphic settings. Try changing to 32 bits of color depht";
      return false;
    }
    Imagen->Pon_Color_Transparente(TColorIG(uint32_t(Color_Transparente)), Tolerancia_Transparente);
    // The rotated copy was made before the colour was applied, so it is freed and the next paint
    // makes it again. When it is the same object as Imagen it already has the colour and must
    // stay.
    if (Imagen_Girada && Imagen_Girada != Imagen) Libera_Imagen_Girada();
  }
  return true;
}

// Sorts out how the map has to be blended on a screen of d bits and returns its opacity. pasada
// ends up true whenever alfa or vectorial is, and also for a map marked Transparente.
double TMapa::Modo_Transparencia(int d, bool& pasada, bool& vectorial, bool& alfa) const {
  pasada = vectorial = alfa = false;
  if (Imagen) {
    if (Imagen->Bits_Por_Pixel() == 32 && !Fichero_Imagen.Es_Extension("bmp") && d >= 32) alfa = pasada = true;
    // Overrides the line above for a served picture: only a transparent colour counts, whatever
    // its bits per pixel.
    if (Imagen->Es_Imagen_Grande()) alfa = pasada = Color_Transparente != -1 && d >= 32;
  }
  // Transparente is tested first, so a vector map that is also marked transparent does not set
  // vectorial.
  if (Transparente)
    pasada = true;
  else if (Mapa_Vectorial)
    vectorial = pasada = true;
  return Opacidad;
}
