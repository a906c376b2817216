/*
 * Turns a rectangle or a single pixel of a very large image into pixels, on a drawing context or
 * in a bitmap. For tiled images, Lee_Zona_Niveles walks the cells of one level that cross the
 * asked rectangle, takes each from CacheCeldas and hands it to Lee_Zona_Ex, which draws it. A cell
 * still loading is replaced by its area in a coarser level, or else by a shared grey image.
 * Untiled viewers answer single pixels from a strip of rows, kept between calls under
 * seccion_franja_. A level must have its header read before its cells are asked for.
 */
#include "Visor_grandes_bitmaps.h"

#include <chrono>
#include <cmath>
#include <cstdlib>

#include "Avisos.h"
#include "Cache_celdas.h"
#include "Dib_formato.h"
#include "Filtros_dib.h"
#include "Monitor_proc.h"

// Milliseconds on a clock that never goes back. Its start is arbitrary, so a value means something
// just as a difference from another one, not as a time of day.
int64_t Ticks_Ms() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

namespace visor_gb {

// Drops the fraction towards zero and clamps at the ends of the int range, because converting an
// out-of-range double to int is undefined. The tests are written negated so that NaN, which fails
// every comparison, leaves by the first one as INT32_MIN.
int Trunca(double v) {
  if (!(v > -2147483648.0)) return INT32_MIN;
  if (!(v < 2147483647.0)) return INT32_MAX;
  return int(v);
}

bool Vacio(const TRectIG& r) { return r.right <= r.left || r.bottom <= r.top; }

// Mirrors a rectangle vertically inside another (rows counted the other way).
TRectIG Espejo(const TRectIG& E, const TRectIG& D) {
  // With D from 0 to 100, rows 10 to 30 become 70 to 90. Top and bottom swap roles, so the result
  // keeps top below bottom in value, and applying it twice gives E back.
  return {E.left, D.top + D.bottom - E.bottom, E.right, D.top + D.bottom - E.top};
}

}  // namespace visor_gb

// ---------------------------------------------------------------------------
// The interface's defaults.

TVisorGrandesBitmaps::TVisorGrandesBitmaps() = default;
TVisorGrandesBitmaps::~TVisorGrandesBitmaps() = default;

// The defaults from here on answer "not available", so a viewer overrides just the operations its
// source can do.
bool TVisorGrandesBitmaps::Lee_Zona(const TRectIG&, const TRectIG&, TParamsSubTDib*) { return false; }

// Alto carries the row order in its sign (positive is bottom-up), hence the absolute value.
bool TVisorGrandesBitmaps::Es_Pequena() const { return Ancho < 2000 && std::abs(Alto) < 2000; }

// Makes franja_ hold the row y, reading a new strip when the point is outside the present one. A
// new strip starts at y itself and runs downwards, so reading rows in increasing order reuses it,
// while going up one row from its top reads again. The caller must hold seccion_franja_ from this
// call until it has taken its pixel. False means that no strip is held.
bool TVisorGrandesBitmaps::Asegura_Franja(int x, int y, TParamsSubTDib* params, bool ajusta) {
  if (franja_ && !rect_franja_.Contiene(TPointIG{x, y})) franja_.reset();
  if (franja_) return true;
  const int H = std::abs(Alto);
  if (Ancho <= 0 || y < 0 || y >= H) return false;
  const int R = Filas_Franja(Ancho);
  auto buffer = std::make_unique<TDibIGformat>();
  rect_franja_ = TRectIG(0, y, Ancho, std::min(y + R - 1, H));
  // The rows are read one to one (source bottom exclusive), so every pixel
  // of the strip is the image's own.
  const int n = std::min(R, H - y);
  // Only the caller's settings are copied. The read gets its own bitmap, so the caller's bitmap
  // and drawing context are left alone.
  TParamsSubTDib p;
  if (params) {
    p.monitor = params->monitor;
    p.multithread = params->multithread;
    p.opcion_color = params->opcion_color;
    p.muestra_progreso = params->muestra_progreso;
  }
  p.bitmap = buffer.get();
  if (!Lee_Zona(TRectIG(0, y, Ancho, y + n), TRectIG(0, 0, Ancho, n), &p) || buffer->Vacio()) return false;
  if (ajusta && rect_franja_.bottom < H - 1) rect_franja_.bottom -= 1;
  // The strip is stored after the read has succeeded. A failed read has already moved
  // rect_franja_, but with franja_ null that rectangle is not consulted and the next call tries
  // again.
  franja_ = std::move(buffer);
  return true;
}

TColorIG TVisorGrandesBitmaps::Get_Pixel(int x, int y, int) {
  TParamsSubTDib p;
  return Get_Pixel_Param(x, y, &p);
}

TColorIG TVisorGrandesBitmaps::Get_Pixel_Param(int x, int y, TParamsSubTDib* params) {
  // The lock covers both the strip check and the pixel read, since another thread asking for a
  // distant row would replace the strip in between.
  TCriticalSectionQOREntra s(&seccion_franja_);
  if (!Asegura_Franja(x, y, params, true)) return TColorIG::Negro();
  return franja_->Get_Pixel(x - rect_franja_.left, y - rect_franja_.top);
}

int TVisorGrandesBitmaps::Get_Indice(int x, int y, int) {
  TCriticalSectionQOREntra s(&seccion_franja_);
  TParamsSubTDib p;
  if (!Asegura_Franja(x, y, &p, false)) return 0;
  return franja_->Get_Indice(x - rect_franja_.left, y - rect_franja_.top);
}

bool TVisorGrandesBitmaps::Reservado(double& numero, DString&) {
  numero = 0;
  return false;
}
bool TVisorGrandesBitmaps::Localizacion(double, double, DString&) { return false; }
bool TVisorGrandesBitmaps::Coords_Localizacion(const char*, double&, double&) { return false; }
bool TVisorGrandesBitmaps::Calcula_Ruta(double, double, double, double, DString&) { return false; }
bool TVisorGrandesBitmaps::Estado_Fuente(double&, DString&) { return false; }
bool TVisorGrandesBitmaps::Lista_Escalas(Vector<double>&) { return false; }
uint32_t* TVisorGrandesBitmaps::Copia_Paleta(int& num) {
  num = 0;
  return nullptr;
}
bool TVisorGrandesBitmaps::Graba_Raster_Crea(const char*, int, int, int&, int, const uint32_t*, double, const char*,
                                             TResultadosFormato&, DString&) {
  return false;
}
bool TVisorGrandesBitmaps::Graba_Raster_Anade_Lineas(TDibIG&, DString&, TMonitorProc*) { return false; }
bool TVisorGrandesBitmaps::Graba_Raster_Cierra(bool, DString&, TMonitorProc*) { return false; }

// Source and destination are the same rectangle, so the image is read at one to one, and
// multithread is 0 so that the pixels are there on return.
bool Lee_Imagen_Completa(TVisorGrandesBitmaps& visor, TDibIG& imagen) {
  TParamsSubTDib p;
  p.bitmap = &imagen;
  p.multithread = 0;
  const TRectIG r(0, 0, visor.Ancho, std::abs(visor.Alto));
  return visor.Lee_Zona(r, r, &p);
}

// ---------------------------------------------------------------------------
// Placeholder.

TDibIG* Placeholder_Raster() {
  // Built once, on first use, even if several threads arrive together. Callers borrow the pointer
  // and must neither delete nor paint on it, as all viewers share the image.
  static const std::unique_ptr<TDibIG> gris = [] {
    auto d = std::make_unique<TDibIG>();
    d->Crea(100, 100, 24);
    d->Rellena_Color(TColorIG::TColorIG_RGB(153, 153, 153));
    return d;
  }();
  return gris.get();
}

// ---------------------------------------------------------------------------
// Levels.

namespace {
// Atomic because levels may be made in several threads; the first one gets number 1.
std::atomic<int32_t> contador_capas{0};
}

TCapaRaster_BASE::TCapaRaster_BASE(TVisorSenderixFormat_BASE* visor)
    : Identidad(contador_capas.fetch_add(1) + 1), Visor(visor) {
  TCapaRaster_BASE::Vacia();
}

TCapaRaster_BASE::~TCapaRaster_BASE() { TCapaRaster_BASE::Vacia(); }

// Besides resetting the fields, it drops the level's cells from the cache. The destructor relies
// on this so that no cached cell outlives its level.
void TCapaRaster_BASE::Vacia() {
  Ancho = Alto = -1;
  Celdas_X = Celdas_Y = 0;
  Indice = Escala = 0;
  Pos_Cabecera = Pos_Indice = 0;
  // This also runs from the destructor, where an escaping exception would end the program, so it
  // is reported instead.
  try {
    if (Visor && Visor->CacheCeldas) Visor->CacheCeldas->VaciaCapa(this);
  } catch (...) {
    Envia_Aviso(1212, "TCapaRaster_BASE::Vacia() undef error in mapa->CacheCeldas->VaciaCapa ", 1);
  }
}

namespace visor_gb {

// The bar is half as wide as E and centred: for E from 0 to 200 it runs from 50 to 150, and at p =
// 0.25 the red part ends at 75. The thinner red line goes over the black one, which stays visible
// as its border.
void Pinta_Progreso(bool barra, IDC& dc, const TRectIG& E, double p, const DString& texto) {
  if (!barra && texto.Es_Vacia()) return;
  const int a = E.Ancho() / 2;
  const TPointIG c = E.Centro();
  if (barra) {
    dc.Set_Pluma(TColorIG::Negro(), 6);
    dc.Pinta_Linea(c.x - a / 2, c.y, c.x + a / 2, c.y);
    dc.Set_Pluma(TColorIG::Rojo(), 4);
    dc.Pinta_Linea(c.x - a / 2, c.y, Trunca(c.x - a / 2 + p * a), c.y);
  }
  if (!texto.Es_Vacia()) dc.Escribe_Texto(c.x - a / 2, c.y - 20, texto.Texto());
}

}  // namespace visor_gb

// Draws the part A of one cell image into E, a piece of the whole destination D. Having nothing to
// draw counts as success; false means that the destination bitmap could not be created.
bool TCapaRaster_BASE::Lee_Zona_Ex(const TDibIG* imagen, TRectIG E, const TRectIG& D, TRectIG A, TParamsSubTDib& P,
                                   double progreso, const DString& texto, bool& destino_hecho, bool escala, int w,
                                   int h) {
  const bool vacia = imagen == nullptr || imagen->Vacio();
  // A comes in pixels of a nominal w by h cell and is brought to the image's real size: with w =
  // 256 and the 100-pixel placeholder, 0 to 128 becomes 0 to 50. The products are made in 64 bits
  // so that they cannot overflow.
  if (escala && w > 0 && h > 0 && !vacia) {
    const int64_t iw = imagen->Ancho(), ih = imagen->Alto();
    A = TRectIG(int32_t(A.left * iw / w), int32_t(A.top * ih / h), int32_t(A.right * iw / w),
                int32_t(A.bottom * ih / h));
  }
  if (A.Ancho() < 1 || A.Alto() < 1 || vacia) return true;
  TVisorSenderixFormat_BASE* v = Visor;
  // A drawing context takes precedence over a bitmap. Estado 2 records that it was painted on, 1
  // that the bitmap was filled.
  if (P.idc) {
    if (v->Alto > 0) E = visor_gb::Espejo(E, D);
    // The context counts source rows from the top of the picture; A counts
    // memory rows, which run upwards in a bottom-up image.
    TRectIG fuente = A;
    // In a bottom-up image 256 rows high, memory rows 0 to 56 are picture rows 200 to 256.
    if (imagen->Alto_Con_Signo() > 0)
      fuente = TRectIG(A.left, imagen->Alto() - A.bottom, A.right, imagen->Alto() - A.top);
    P.idc->Pinta_Dib(E, fuente, *imagen);
    P.estado = 2;
    if ((progreso < 0.99 || !texto.Es_Vacia()) && P.muestra_progreso)
      visor_gb::Pinta_Progreso(v->Barra_Progreso != 0, *P.idc, E, progreso, texto);
    return true;
  }
  if (!P.bitmap || P.estado == 2) return true;
  // The bitmap is created with the first cell that has something to draw, and destino_hecho, kept
  // by the caller across cells, stops later ones from wiping it. It measures D.right by D.bottom,
  // not D's width and height, because E is given in the bitmap's own coordinates. Low depths
  // without a palette go to 24 bits, and a filter that fixes its result depth overrides both.
  if (!destino_hecho) {
    int bits = v->Bits;
    if (bits < 16 && v->Num_Paleta <= 0) bits = 24;
    if (v->Filtro_Celdas && v->Filtro_Celdas->Bits_Resultado() > 0) bits = v->Filtro_Celdas->Bits_Resultado();
    const int alto = v->Alto < 0 ? -D.bottom : D.bottom;
    if (D.right <= 0 || D.bottom <= 0 || !P.bitmap->Crea(D.right, alto, bits, v->Num_Paleta, v->Paleta.get())) {
      P.error.Asigna_Texto("Error creating dib TCapaRaster_BASE::Lee_Zona_Ex, ");
      P.error.Anade_Texto(("dw=" + std::to_string(D.right) + " dh=" + std::to_string(D.bottom)).c_str());
      return false;
    }
    destino_hecho = true;
  }
  // Cell images are kept in the viewer's row order when they are loaded, so
  // E needs no mirroring here (mirroring it inside D would move a cell, or
  // the grey placeholder, to the other end of the zone).
  P.bitmap->Copia_Rect_Escalado(E, A, *imagen);
  P.estado = 1;
  return true;
}

// ---------------------------------------------------------------------------
// The cell-based base.

TVisorSenderixFormat_BASE::TVisorSenderixFormat_BASE() : Placeholder(Placeholder_Raster()) { Seccion_Blockers(); }

TVisorSenderixFormat_BASE::~TVisorSenderixFormat_BASE() {
  // The filter object dies with this viewer, so the borrowed pointer to it is cleared. A filter
  // set from elsewhere is not owned here and is left as it is.
  if (Filtro_Celdas == filtro_transp_.get()) Filtro_Celdas = nullptr;
}

// Discards the filtered cell images so that they are made again; Filtro_Celdas itself stays set.
void TVisorSenderixFormat_BASE::Quita_Filtro() {
  if (!Pasante && CacheCeldas) CacheCeldas->Invalida_Filtros(this);
}

// The same filter object is reused with new values, so its address does not reveal the change and
// the images filtered with the old colour have to be invalidated explicitly.
void TVisorSenderixFormat_BASE::Pon_Color_Transparente(TColorIG color, uint8_t tolerancia) {
  Quita_Filtro();
  if (!filtro_transp_) filtro_transp_ = std::make_unique<TFiltroDibColorTransp>(color, tolerancia);
  filtro_transp_->Color = color;
  filtro_transp_->Tolerancia = tolerancia;
  Filtro_Celdas = filtro_transp_.get();
}

TCeldaRaster_BASE* TVisorSenderixFormat_BASE::Lee_Tesela(TCapaRaster_BASE*, int, int, TBlockerCelda&) {
  return nullptr;
}

// Looks for a loaded, non-empty cell covering the same area in a coarser level. K returns how many
// times coarser it is: cell (5, 9) is sought at (2, 4) with K = 2, then at (1, 2) with K = 4. On
// success the blocker stays with the returned cell, so it must live until the cell has been drawn.
TCeldaRaster_BASE* TVisorSenderixFormat_BASE::Busca_Mas_Gruesa(TCapaRaster_BASE* capa, int fila, int columna,
                                                               TParamsSubTDib& P, TBlockerCelda& blocker, int& K) {
  auto util = [](TCeldaRaster_BASE* c) { return c && c->Cargada.load() && !c->Imagen_Vacia(); };
  {
    // Only look-ups under the cache lock: reading a tile takes the file lock,
    // which is never taken inside the cache lock.
    TCriticalSectionQOREntra s(&CacheCeldas->Seccion);
    K = 2;
    for (TCapaRaster_BASE* L = capa->Mas_Gruesa; L; L = L->Mas_Gruesa, K *= 2) {
      TCeldaRaster_BASE* c = CacheCeldas->Busca(L, fila / K, columna / K, blocker);
      if (util(c)) return c;
      blocker.Libera();
    }
  }
  // Nothing was in the cache, so the level three steps coarser is requested: K goes 1, 2, 4, 8
  // while L moves once per step. With fewer levels than that there is no substitute.
  TCapaRaster_BASE* L = capa;
  for (K = 1; K < 8 && L; K *= 2) L = L->Mas_Gruesa;
  if (!L) return nullptr;
  TCeldaRaster_BASE* c = CacheCeldas->Busca_o_Crea(L, fila / 8, columna / 8, &P, blocker);
  if (util(c)) return c;
  blocker.Libera();
  return nullptr;
}

// The source rectangle is in pixels of this level, not of the full image. P.estado is not reset
// here, so it must be 0 on entry for the result to tell whether this call drew anything.
bool TVisorSenderixFormat_BASE::Lee_Zona_Niveles(TCapaRaster_BASE* capa, double sx0, double sy0, double sx1, double sy1,
                                                 const TRectIG& D, TParamsSubTDib& P) {
  if (!capa || !CacheCeldas) return false;
  Lee_Cabecera_Capa(capa);
  const int cw = Ancho_Celda, ch = Alto_Celda;
  if (cw <= 0 || ch <= 0) return false;
  const TRectIG S(visor_gb::Trunca(sx0), visor_gb::Trunca(sy0), visor_gb::Trunca(sx1), visor_gb::Trunca(sy1));
  // The last column is inclusive. With cells of 256, a right edge of 300 gives column 1, while 512
  // gives column 2, which is merely touched; its empty intersection discards it in the loop.
  int c0 = visor_gb::Trunca(double(S.left) / cw), c1 = visor_gb::Trunca(double(S.right) / cw + 0.0999999);
  int r0 = visor_gb::Trunca(double(S.top) / ch), r1 = visor_gb::Trunca(double(S.bottom) / ch + 0.0999999);
  if (c0 < 0) c0 = 0;
  if (r0 < 0) r0 = 0;
  if (c1 > capa->Celdas_X - 1) c1 = capa->Celdas_X - 1;
  if (r1 > capa->Celdas_Y - 1) r1 = capa->Celdas_Y - 1;
  const double fx = S.Ancho() != 0 ? double(D.Ancho()) / S.Ancho() : 0.0;
  const double fy = S.Alto() != 0 ? double(D.Alto()) / S.Alto() : 0.0;
  // Cell edges are mapped, not cell widths, so neighbours share the same rounded edge and leave no
  // gap or overlap. With 512 source pixels on 100, the edge at 256 falls on 50 for both cells.
  auto mapa_x = [&](int x) { return visor_gb::Trunca(D.left + (x - S.left) * fx); };
  auto mapa_y = [&](int y) { return visor_gb::Trunca(D.top + (y - S.top) * fy); };

  TMonitorProc local;
  TMonitorProc* monitor = P.monitor ? P.monitor : &local;
  monitor->Inicia(int32_t(std::max(0, r1 - r0 + 1)) * std::max(0, c1 - c0 + 1));
  const bool recorta = Celdas_Recortadas();
  bool hecho = false;
  double suma = 0;
  int cuenta = 0;
  const DString sin_texto;
  for (int r = r0; r <= r1; ++r) {
    for (int c = c0; c <= c1; ++c) {
      const TRectIG U(c * cw, r * ch, (c + 1) * cw, (r + 1) * ch);
      TRectIG V;
      if (S.Interseccion(U, V) && !visor_gb::Vacio(V)) {
        TRectIG A = V;
        A.Desplaza(-c * cw, -r * ch);
        const TRectIG E(mapa_x(V.left), mapa_y(V.top), mapa_x(V.right), mapa_y(V.bottom));
        int wc = cw, hc = ch;
        // Where edge cells are cut, their true size replaces the nominal one: in a level 600 wide
        // with cells of 256, column 2 is 88 wide.
        if (recorta) {
          TRectIG UC;
          if (U.Interseccion(TRectIG(0, 0, capa->Ancho, std::abs(capa->Alto)), UC)) {
            wc = UC.Ancho();
            hc = UC.Alto();
          }
        }
        // The callback is given the cell's centre in full-image coordinates, with y counted from
        // the other end for a bottom-up image.
        if (P.mapeo_puntos && P.mapeo) {
          const TPointIG m = U.Centro();
          const double px = m.x * capa->Escala;
          double py = m.y * capa->Escala;
          if (Alto > 0) py = Alto - py;
          P.valor_mapeo = P.mapeo(P.dato_mapeo, visor_gb::Trunca(px), visor_gb::Trunca(py)) * capa->Escala;
        }
        TBlockerCelda blocker;
        TCeldaRaster_BASE* celda;
        {
          // The load gets a monitor of its own, so that its progress does not disturb the
          // caller's, which counts cells.
          TMonitorProc fresco;
          TMonitorProc* previo = P.monitor;
          P.monitor = &fresco;
          celda = CacheCeldas->Busca_o_Crea(capa, r, c, &P, blocker);
          P.monitor = previo;
        }
        double progreso = 1.0;
        bool ok;
        if (celda && celda->Cargada.load()) {
          // Forced: a cell read synchronously (every RMAP tile) is filtered
          // when first drawn, and never shows as missing for want of it.
          const auto img = Imagen_Filtrada(celda, true);
          if (img)
            ok = capa->Lee_Zona_Ex(img.get(), E, D, A, P, 1.0, sin_texto, hecho, false, wc, hc);
          else
            ok = capa->Lee_Zona_Ex(Placeholder, E, D, A, P, 1.0, sin_texto, hecho, true, wc, hc);
        } else if (celda) {
          DString texto;
          celda->Progreso(progreso, texto);
          TBlockerCelda blocker_grueso;
          int K = 1;
          TCeldaRaster_BASE* gruesa = Busca_Mas_Gruesa(capa, r, c, P, blocker_grueso, K);
          const auto img = gruesa ? Imagen_Filtrada(gruesa, true) : nullptr;
          if (img && !img->Vacio()) {
            const int ck = cw / K, hk = ch / K;
            // The area is shrunk by K and moved to this cell's share of the coarse one. With K =
            // 2, cells of 256 and column 5, 100 to 200 becomes 50 to 100, then 178 to 228, as odd
            // columns take the right half.
            TRectIG AK(A.left / K, A.top / K, A.right / K, A.bottom / K);
            AK.Desplaza((c % K) * ck, (r % K) * hk);
            if (P.mapeo_puntos && P.mapeo) P.valor_mapeo *= K;
            // An edge tile holds its pixels at their own coordinates: only a
            // full-size cell image may be scaled.
            const bool escala = !recorta && img->Ancho() == cw && img->Alto() == ch;
            ok = capa->Lee_Zona_Ex(img.get(), E, D, AK, P, progreso, texto, hecho, escala, wc, hc);
          } else {
            ok = capa->Lee_Zona_Ex(Placeholder, E, D, A, P, progreso, texto, hecho, true, wc, hc);
          }
        } else {
          ok = capa->Lee_Zona_Ex(Placeholder, E, D, A, P, 1.0, sin_texto, hecho, true, wc, hc);
        }
        if (!ok) return false;
        suma += progreso;
        ++cuenta;
      }
      if (P.monitor) {
        P.monitor->Avanza(1);
        // Cancelling is checked after each cell, so what was already drawn remains in the
        // destination.
        if (P.monitor->Cancelado()) {
          P.error.Asigna_Texto("Canceled!");
          return false;
        }
      }
    }
  }
  // Three finished cells and one at 0.5 give 0.875. Cells that could not be obtained count as
  // finished, and so does a zone without cells.
  P.completado_medio = cuenta > 0 ? suma / cuenta : 1.0;
  P.valor_origen = Valor_Origen.load();
  return P.estado != 0;
}

int TVisorSenderixFormat_BASE::Get_Indice_Celda(TCapaRaster_BASE* capa, int x, int y) {
  if (!capa || !CacheCeldas || Ancho_Celda <= 0 || Alto_Celda <= 0 || x < 0 || y < 0) return 0;
  Lee_Cabecera_Capa(capa);
  // Without loader threads: the answer needs the cell's pixels now.
  TParamsSubTDib p;
  p.multithread = 0;
  TBlockerCelda b;
  TCeldaRaster_BASE* c = CacheCeldas->Busca_o_Crea(capa, y / Alto_Celda, x / Ancho_Celda, &p, b);
  if (!c || !c->Cargada.load()) return 0;
  // The index comes from the unfiltered image, since a filter may change the depth or the colours.
  // With cells of 256, x = 600 is pixel 88 of column 2.
  return c->Imagen->Get_Indice(x % Ancho_Celda, y % Alto_Celda);
}

TColorIG TVisorSenderixFormat_BASE::Get_Pixel_Celda(TCapaRaster_BASE* capa, int x, int y) {
  if (!capa || !CacheCeldas || Ancho_Celda <= 0 || Alto_Celda <= 0 || x < 0 || y < 0) return TColorIG::Negro();
  Lee_Cabecera_Capa(capa);
  TParamsSubTDib p;
  p.multithread = 0;
  TBlockerCelda b;
  TCeldaRaster_BASE* c = CacheCeldas->Busca_o_Crea(capa, y / Alto_Celda, x / Ancho_Celda, &p, b);
  if (!c || !c->Cargada.load()) return TColorIG::Negro();
  // Unlike the index, the colour is taken after the filter, so it matches what is drawn; the
  // filtering is forced because it may not have been done yet.
  const auto img = Imagen_Filtrada(c, true);
  return img ? img->Get_Pixel(x % Ancho_Celda, y % Alto_Celda) : TColorIG::Negro();
}
