/*
 * Keeps the terrain as a chain of nested grids around a point, each layer linked by padre and hija
 * and no coarser than the one that holds it. Crea_Capas builds the chain from the outside in, and
 * Pinta draws it in the same order, leaving a hole in each grid where its hija is drawn. When the
 * view moves, Comprueba_Regeneracion picks one layer and Orden_Regeneracion_Thread builds a
 * replacement beside it, held in CapaRegen. The atomics bloqueada and regen_pendiente hand that
 * replacement to the drawing side, where the next Pinta of the first layer adopts it through
 * Valida_CapaRegen. Altitudes or normals that change need Calcula_Colores afterwards, because the
 * colours are stored per vertex.
 */
#include "Capas_3d.h"

#include <GL/gl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <new>
#include <thread>

#include "Angulos.h"
#include "Avisos.h"
#include "Celdas_leidas.h"
#include "Charts.h"
#include "Dem.h"
#include "Dib_ig.h"
#include "Idc_3d_coords.h"
#include "Idioma_gps.h"
#include "Modelo_3d_comun.h"
#include "Monitor_proc.h"
#include "Registra.h"
#include "Relieve.h"
#include "Thread_modelo_3d.h"
#include "Visor_senderix.h"

namespace {

// One regeneration at a time in the whole process: Orden_Regeneracion_Thread takes the flag on
// entry and gives it back on leaving.
std::atomic<bool> regeneracion_en_marcha{false};
std::atomic<int> num_procesadores{1};
// Shared by all layers, so a wrong grid that is drawn again and again leaves four messages in
// total and not one per picture.
std::atomic<int> errores_pinta2{0};

// The steady clock does not jump when the system time is set, so the differences Crea_Quads takes
// from it hold.
int64_t Milisegundos_Capas() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Nearest whole number; an exact half goes down.
int Redondea_Rejilla(double v) { return int(Redondea(v)); }

// A replacement shares the hija of the layer it replaces: the link goes
// before the replacement does.
void Borra_Reemplazo(TQuadsCapa* r) {
  if (!r) return;
  (void)r->hija.release();
  delete r;
}

// The colour as the layers store it: each byte times 1/256.
void Color_A_Floats(TColorIG c, float* f) {
  // A byte of 255 becomes 0.99609375, just under 1.
  f[0] = float(c.GetR() * 0.00390625);
  f[1] = float(c.GetG() * 0.00390625);
  f[2] = float(c.GetB() * 0.00390625);
}

}  // namespace

namespace quads_capas {
int Num_Procesadores() { return num_procesadores.load(); }
bool Regeneracion_En_Marcha() { return regeneracion_en_marcha.load(); }
}  // namespace quads_capas

// ---------------------------------------------------------------------------

void TCacheDatosQuadLineStrip::Reserva(int n) {
  // The buffers only grow. The old contents are dropped before the new size is asked for, so the
  // caller must fill every element again, as Pinta_Fila does.
  if (capacidad >= n) return;
  Libera();
  posiciones.resize(size_t(n));
  pos_espacio.resize(size_t(n));
  colores.resize(size_t(n));
  texturas.resize(size_t(n));
  capacidad = n;
}

// Swapping with an empty temporary gives the memory back; clear() would keep the capacity.
void TCacheDatosQuadLineStrip::Libera() {
  std::vector<vector3D>().swap(posiciones);
  std::vector<vector3D>().swap(pos_espacio);
  std::vector<std::array<float, 3>>().swap(colores);
  std::vector<vector2D>().swap(texturas);
  capacidad = 0;
}

// ---------------------------------------------------------------------------

TQuadsCapaBase::TQuadsCapaBase() = default;

TQuadsCapaBase::~TQuadsCapaBase() = default;

// The result is neither rounded nor limited to the grid. With xIzq 1000 and dx 50, x 1125 gives
// column 2.5, and a point left of the grid gives a negative column. dx and dy must not be zero.
vector2D TQuadsCapaBase::XY_a_Rejilla(const vector2D& p) const {
  return vector2D((p.x - rectCapa.xIzq) / dx, (p.y - rectCapa.yInf) / dy);
}

vector2D TQuadsCapaBase::Rejilla_a_XY(double columna, double fila) const {
  return vector2D(rectCapa.xIzq + columna * dx, rectCapa.yInf + fila * dy);
}

// The colour comes back as a pointer into the vertex itself, valid only while quads is not
// changed.
void TQuadsCapaBase::Datos_Vertice(int columna, int fila, vector3D& posicion, vector3D& espacio, const float*& color,
                                   vector2D& tex) const {
  const TQuadCap& q = Vertice(columna, fila);
  const vector2D p = Rejilla_a_XY(columna, fila);
  posicion = vector3D(p.x, p.y, q.altitud);
  espacio = q.pos_espacio;
  color = q.color;
  tex = q.textura;
}

// Draws the band between rows fila and fila + 1, from column a to column b, as one strip. Each
// column gives two vertices, the lower row at the even place and the upper one at the odd place.
// Columns 0 to 2 give 6 vertices, which are 2 quads.
void TQuadsCapaBase::Pinta_Fila(IDC_3D_Coords& contexto, int a, int b, int fila) {
  const int n = 2 * (b - a + 1);
  // A single column, or b before a, has no quad to draw. Pinta2 relies on this when the hole
  // begins at column 0.
  if (n < 4) return;
  cache.Reserva(n);
  const bool espacio = modelo3d::Espacio();
  for (int i = a; i <= b; ++i) {
    for (int k = 0; k < 2; ++k) {
      const int e = 2 * (i - a) + k;
      const float* c = nullptr;
      Datos_Vertice(i, fila + k, cache.posiciones[size_t(e)], cache.pos_espacio[size_t(e)], c,
                    cache.texturas[size_t(e)]);
      cache.colores[size_t(e)] = {c[0], c[1], c[2]};
    }
  }
  const int render = modelo3d::Modo_Render();
  // Modes 4 and 5 are filled like modes 2 and 0 and then get black lines on top, in the second
  // pass at the end.
  int modo = render == 4 ? 2 : (render == 5 ? 0 : render);
  const vector3D* pos = espacio ? cache.pos_espacio.data() : cache.posiciones.data();
  TTexturaIG* tex = textura ? &textura->Textura : nullptr;
  const bool con_textura = modo == 0 && tex && tex->Es_Valida() && contexto.Bits_Color >= 16;
  if (modo == 3) {
    contexto.Quad_Strip_Textura_Fst(n, pos, cache.texturas.data(), tex, 3,
                                    reinterpret_cast<const float(*)[3]>(cache.colores.data()));
  } else {
    // The row from client arrays: the same strip as the immediate-mode one,
    // at a fraction of the calls.
    glEnableClientState(GL_VERTEX_ARRAY);
    // OpenGL reads these arrays at glDrawArrays, so the cache must not be resized between here and
    // that call. The strides follow the layout of the vectors, with the coordinates as doubles at
    // their start.
    glVertexPointer(3, GL_DOUBLE, sizeof(vector3D), pos);
    glEnableClientState(GL_COLOR_ARRAY);
    glColorPointer(3, GL_FLOAT, 0, cache.colores.data());
    if (con_textura) {
      glEnableClientState(GL_TEXTURE_COORD_ARRAY);
      glTexCoordPointer(2, GL_DOUBLE, sizeof(vector2D), cache.texturas.data());
    }
    glDrawArrays(GL_QUAD_STRIP, 0, n);
    // The client states stay on until they are switched off; left on, later array drawing would
    // read pointers into this cache.
    if (con_textura) glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
  }
  if (render == 4 || render == 5) {
    const bool activa = con_textura;
    // The lines are drawn without the texture. It is then switched on again because Pinta2
    // activates it once for all the rows of the layer.
    if (activa) contexto.Desactiva_Textura(*tex);
    contexto.Asigna_Color(TColorIG::Negro());
    contexto.Quad_Strip_Textura_Fst(n, pos, nullptr, nullptr, 3, nullptr);
    if (activa) contexto.Activa_Textura(*tex);
  }
}

// After this quads is smaller than num_x * num_y unless those are zero too. Pinta2,
// Interpola_Altura and Calcula_Colores compare the sizes before they touch a vertex.
void TQuadsCapaBase::Vacia_Quads() {
  std::vector<TQuadCap>().swap(quads);
  cache.Libera();
}

int64_t TQuadsCapaBase::Memoria() const { return int64_t(quads.size()) * Bytes_Vertice + cache.Memoria(); }

// ---------------------------------------------------------------------------

TQuadsCapa::TQuadsCapa(TQuadsCapa* padre_, TProyeccion* proyeccion_espacio_)
    : padre(padre_), proyeccion_espacio(proyeccion_espacio_) {
  // The events are taken from the parent at this moment, so those of the first layer must be set
  // before its hijas are made.
  if (padre) {
    Evento_Pinta = padre->Evento_Pinta;
    Evento_Repinta = padre->Evento_Repinta;
    Evento_Mensaje = padre->Evento_Mensaje;
  }
}

// By now the derived part is gone; TQuadsCapaTotal has ended its thread in its own destructor.
TQuadsCapa::~TQuadsCapa() { TQuadsCapa::Vaciate(); }

// Counts vertices, not drawn cells: a 61 by 61 layer adds 3721, although it has 3600 cells. The
// layers below are added by recursion.
int TQuadsCapa::Num_Quads() { return num_x * num_y + (hija ? hija->Num_Quads() : 0); }

// The replacement goes first. It holds the same hija pointer, which Borra_Reemplazo lets go
// without deleting, so hija.reset() is the one place where the rest of the chain is destroyed.
void TQuadsCapa::Vaciate() {
  creada = false;
  regen_pendiente = false;
  Borra_Reemplazo(CapaRegen.exchange(nullptr));
  hija.reset();
  textura.reset();
  textura_anterior.reset();
  num_x = num_y = 0;
  Vacia_Quads();
}

TQuadsCapa* TQuadsCapa::Ultima_Capa() {
  TQuadsCapa* c = this;
  while (c->hija) c = c->hija.get();
  return c;
}

TQuadsCapa* TQuadsCapa::Capa_Raiz() {
  TQuadsCapa* c = this;
  while (c->padre) c = c->padre;
  return c;
}

// The message is added to the layer's own texto, which starts with its step and size, so messages
// pile up there until Prepara_Rejilla empties it. The first layer keeps a copy in ultimo_mensaje.
// The global register is used only when the first layer has no Evento_Mensaje.
void TQuadsCapa::Anota_Mensaje(const char* t) {
  texto.Anade_Texto(" ").Anade_Texto(t).Anade_Texto(" ");
  TQuadsCapa* raiz = Capa_Raiz();
  raiz->ultimo_mensaje = texto;
  if (raiz->Evento_Mensaje) {
    raiz->Evento_Mensaje();
  } else if (TRegistra* r = Registro_Global.load()) {
    r->Anota(texto.Texto());
  }
}

// ---------------------------------------------------------------------------
// Building

void TQuadsCapa::Prepara_Rejilla(const vector2D& centro, double dx_, double dy_, int n) {
  // Without a size the layer keeps the one it had, and 61 if it never had one.
  if (n <= 0) n = num_puntos > 0 ? num_puntos : 61;
  num_puntos = n;
  dx = dx_;
  dy = dy_;
  if (n < 3) return;
  // An odd n puts a vertex on the centre and makes the rectangle end on vertices. With n 61 and dx
  // 50, h is 30 and the rectangle reaches 1500 to each side.
  const int h = n / 2;
  rectCapa = {centro.x - h * dx, centro.x + h * dx, centro.y + h * dy, centro.y - h * dy};
  const double cx = (rectCapa.xIzq + rectCapa.xDer) / 2, cy = (rectCapa.ySup + rectCapa.yInf) / 2;
  // The interior is the middle half in each direction: 750 to each side in a layer that reaches
  // 1500. Vista_Cubierta asks for a new grid when the view leaves it.
  const double w4 = (rectCapa.xDer - rectCapa.xIzq) / 4, h4 = (rectCapa.ySup - rectCapa.yInf) / 4;
  rectInterior = {cx - w4, cx + w4, cy + h4, cy - h4};
  num_x = num_y = n;
  texto.Vacia();
  DString d;
  d.Pon_Decimales(1);
  d.Anade_Real(dx);
  texto.Anade(d).Anade_Texto("-").Anade_Entero(n);
}

// Moves the centre to the nearest vertex of the reference, lays the grid there, then puts the
// edges on vertices of the parent and notes their columns and rows in rectSigCapa2. With a parent
// of step 90 starting at 0 and a layer of step 30 and 61 vertices centred on 2700, the edges are
// 1800 and 3600, so the hole runs from column 20 to 40.
void TQuadsCapa::Coloca_En_Padre(TQuadsCapa& capa, const vector2D& centro, TQuadsCapa* referencia) {
  TQuadsCapa* ref = referencia ? referencia : capa.padre;
  vector2D c = centro;
  // For a new first layer the reference is the old first layer, which keeps the vertices on the
  // same lattice. Without any reference the centre is used as it comes.
  if (ref && ref->dx > 0 && ref->dy > 0) {
    const vector2D g = ref->XY_a_Rejilla(centro);
    c = ref->Rejilla_a_XY(Redondea_Rejilla(g.x), Redondea_Rejilla(g.y));
  }
  capa.Prepara_Rejilla(c, capa.dx, capa.dy, capa.num_puntos);
  TQuadsCapa* p = capa.padre;
  if (!p || !(p->dx > 0) || !(p->dy > 0)) return;
  const vector2D g0 = p->XY_a_Rejilla(vector2D(capa.rectCapa.xIzq, capa.rectCapa.yInf));
  // Column and row 1 are the lowest allowed and num_x - 2 and num_y - 2 the highest, so the parent
  // keeps at least one cell drawn all round the hole.
  int c0 = std::max(1, Redondea_Rejilla(g0.x)), r0 = std::max(1, Redondea_Rejilla(g0.y));
  const vector2D p0 = p->Rejilla_a_XY(c0, r0);
  capa.rectCapa.xIzq = p0.x;
  capa.rectCapa.yInf = p0.y;
  const vector2D g1 = p->XY_a_Rejilla(vector2D(capa.rectCapa.xDer, capa.rectCapa.ySup));
  int c1 = std::min(p->num_x - 2, Redondea_Rejilla(g1.x)), r1 = std::min(p->num_y - 2, Redondea_Rejilla(g1.y));
  const vector2D p1 = p->Rejilla_a_XY(c1, r1);
  capa.rectCapa.xDer = p1.x;
  capa.rectCapa.ySup = p1.y;
  // With both columns at 0 Pinta2 draws nothing on the left and the full row on the right, so the
  // parent is painted without a hole.
  if (c0 < 0 || c0 >= p->num_x || c1 < 0 || c1 >= p->num_x) {
    capa.Anota_Mensaje("hija->rectSigCapa2, error!");
    c0 = c1 = 0;
  }
  capa.rectSigCapa2[0] = c0;
  capa.rectSigCapa2[1] = r0;
  capa.rectSigCapa2[2] = c1;
  capa.rectSigCapa2[3] = r1;
  const double cx = (capa.rectCapa.xIzq + capa.rectCapa.xDer) / 2, cy = (capa.rectCapa.ySup + capa.rectCapa.yInf) / 2;
  const double w4 = (capa.rectCapa.xDer - capa.rectCapa.xIzq) / 4, h4 = (capa.rectCapa.ySup - capa.rectCapa.yInf) / 4;
  capa.rectInterior = {cx - w4, cx + w4, cy + h4, cy - h4};
}

// Samples altitude, normal and position for every vertex, row by row from the bottom, and then
// makes the texture if asked. On failure or cancellation it returns false with the reason in
// error, and creada stays false.
bool TQuadsCapa::Crea_Quads(TVisor_Senderix& visor, IDC_3D_Coords& contexto, bool con_texturas, bool inmediata,
                            DString* tiempos, TMonitorProc* monitor, DString& error) {
  try {
    const int64_t t0 = Milisegundos_Capas();
    TRelieves& relieves = visor.Relieves;
    // The order matters: for each vertex the first grid that has a height wins, so the finer ones
    // must come first.
    modelo3d::Ordena_Por_Resolucion(relieves);
    creada = false;
    Vacia_Quads();
    if (monitor) {
      monitor->Inicia(1000);
      monitor->Pon_Texto("quads..");
    }
    std::unique_ptr<TMonitorProcHijo> hijo;
    if (monitor) {
      // Half of the 1000 units go to the grid, one step per row, and the other half to the
      // texture.
      hijo = std::make_unique<TMonitorProcHijo>(monitor, 500);
      hijo->Inicia(num_y);
    }
    const size_t total = size_t(std::max(0, num_x)) * size_t(std::max(0, num_y));
    try {
      // Reserving the whole grid here turns a lack of memory into a message before any work is
      // done. The limits at zero in total keep a negative count from becoming a huge size_t.
      quads.reserve(total);
    } catch (const std::bad_alloc&) {
      error = "Memory Error creating the poligons";
      return false;
    } catch (const std::length_error&) {
      error = "Memory Error creating the poligons";
      return false;
    }
    // The grids of the active list, finest first, each read under its
    // relief's reader lock while a row is sampled.
    struct Fuente {
      TRelieve* relieve;
      const Tdem* dem;
    };
    std::vector<Fuente> fuentes;
    for (int i = 0; i < relieves.Num_Relieves(); ++i) {
      TRelieve& r = relieves.Relieve(i);
      if (const Tdem* d = modelo3d::Dem_Relieve(r)) fuentes.push_back({&r, d});
    }
    const bool espacio = modelo3d::Espacio() && proyeccion_espacio;
    for (int fila = 0; fila < num_y; ++fila) {
      // The locks are taken again for each row and dropped before the progress and cancel calls,
      // so whoever wants to write to a relief waits for one row and not for the whole grid.
      std::vector<std::unique_ptr<TThreadBlockElem>> cerrojos;
      for (const Fuente& f : fuentes) cerrojos.push_back(std::make_unique<TThreadBlockElem>(f.relieve, false));
      for (int col = 0; col < num_x; ++col) {
        const vector2D p = Rejilla_a_XY(col, fila);
        TQuadCap q;
        TPuntoCoord c;
        const bool hay_coord = proyeccion.XY_a_Grados(p, c, -1);
        double altura = 0;
        if (hay_coord) {
          for (const Fuente& f : fuentes) {
            vector3D normal(0, 0, 1);
            // The value -9999 marks no data. If the finest grid leaves it there and the next gives
            // 812, the vertex takes 812. If no grid answers, the vertex stays at altitude 0.
            double a = -9999.0;
            f.dem->Altura_y_Normal(c, &proyeccion, normal, a, 0, dx, dy, -9999.0);
            if (a > -9999.0) {
              altura = a;
              q.normal = normal;
              break;
            }
          }
        }
        q.altitud = float(altura);
        if (espacio && hay_coord) {
          // The space projection reads the altitude from the coordinate, so it has to be set
          // before the conversion.
          c.Altitud = float(altura);
          proyeccion_espacio->Grados_a_Proyeccion(c, q.pos_espacio, -1);
        } else if (!espacio) {
          q.pos_espacio = vector3D(p.x, p.y, altura);
        }
        quads.push_back(q);
      }
      cerrojos.clear();
      if (hijo) hijo->Avanza(1);
      if (monitor && monitor->Cancelado()) {
        error = Idioma_DorodEDE.Texto(81);
        return false;
      }
    }
    hijo.reset();
    const int64_t t1 = Milisegundos_Capas();
    if (con_texturas) {
      if (monitor) monitor->Pon_Texto("texts..");
      std::unique_ptr<TMonitorProcHijo> m2;
      if (monitor) m2 = std::make_unique<TMonitorProcHijo>(monitor, 500);
      // The counter is global and keeps growing, so the nr figure is its difference across the
      // texture step.
      const int64_t leidas = Celdas_Leidas_Cache.load();
      Crea_Textura(visor, contexto, inmediata, m2.get(), nullptr);
      if (tiempos) {
        const int64_t t2 = Milisegundos_Capas();
        tiempos->Anade_Texto("tg=").Anade_Entero(int(t1 - t0)).Anade_Texto("\r\n");
        tiempos->Anade_Texto("th=").Anade_Entero(int(t2 - t1)).Anade_Texto("\r\n");
        tiempos->Anade_Texto("nr=")
            .Anade_Entero(int(Celdas_Leidas_Cache.load() - leidas))
            .Anade_Texto("\r\n");
      }
    }
    // Set as the last step, since Pinta stops at a layer without creada and so does not draw a
    // half-built grid.
    creada = true;
    return true;
  } catch (...) {
    error = "Exception Error creating the poligons";
    return false;
  }
}

// Makes the hija, or rebuilds the existing one, around centro. A negative step keeps the one the
// hija has. It can return false without writing to error when the steps do not fit.
bool TQuadsCapa::Crea_Capa_Siguiente(const vector2D& centro, double dx_, double dy_, int n, TVisor_Senderix& visor,
                                     IDC_3D_Coords& contexto, bool con_texturas, bool inmediata,
                                     TMonitorProc* monitor, DString& error) {
  if (hija) {
    if (dx_ < 0) dx_ = hija->dx;
    if (dy_ < 0) dy_ = hija->dy;
  }
  if (!(dx_ > 0) || !(dy_ > 0)) return false;
  // The parent's step must be a whole multiple of the hija's, so that vertices of both meet along
  // the border. Steps 90 and 30 give 3 and pass; 90 and 40 give 2.25 and are refused. A ratio of 1
  // passes too, and Crea_Capas uses it for its last layers.
  const double rx = dx / dx_, ry = dy / dy_;
  if (std::fabs(rx - std::round(rx)) > 1e-4 || std::fabs(ry - std::round(ry)) > 1e-4) return false;
  if (!hija) {
    hija = std::make_unique<TQuadsCapa>(this, proyeccion_espacio);
    hija->proyeccion.Copia(&proyeccion);
    hija->escala_colores.Copia_Grados(escala_colores);
    hija->escala_colores.Set_Rango(escala_colores.Minimo, escala_colores.Maximo);
    modelo3d::Copia_Vista(hija->vista_2d, vista_2d);
    hija->escala_2d = escala_2d;
    if (n > 0) hija->num_puntos = n;
  }
  hija->dx = dx_;
  hija->dy = dy_;
  // While a replacement is waiting, the new grid is built into it, because it is the one that will
  // take the hija's place.
  TQuadsCapa* destino = hija->CapaRegen.load() ? hija->CapaRegen.load() : hija.get();
  destino->dx = dx_;
  destino->dy = dy_;
  Coloca_En_Padre(*destino, centro);
  if (!destino->Crea_Quads(visor, contexto, con_texturas, inmediata, nullptr, monitor, error)) return false;
  Ajusta_Bordes(*destino, *this);
  return true;
}

// Gives the outer vertices of capa the height the parent has at the same point, which closes the
// cracks between the fine border and the longer edges of the parent. Where the parent goes from
// 100 to 130 over three steps of capa, the border vertices become 100, 110, 120 and 130. The
// parent's own quads must be ready.
void TQuadsCapa::Ajusta_Bordes(TQuadsCapa& capa, TQuadsCapa& padre) {
  if (capa.quads.size() != size_t(capa.num_x) * size_t(capa.num_y) || capa.num_x < 2) return;
  const bool espacio = modelo3d::Espacio() && capa.proyeccion_espacio;
  auto ajusta = [&](int col, int fila) {
    TQuadCap& q = capa.Vertice(col, fila);
    const vector2D p = capa.Rejilla_a_XY(col, fila);
    vector3D normal;
    const double a = padre.Interpola_Altura(p, normal, -1, 0);
    if (a == -1) return;  // not inside the parent: the vertex keeps its own
    q.altitud = float(a);
    // The new normal changes the lighting, so Calcula_Colores has to follow for this layer.
    q.normal = normal;
    if (espacio) {
      TPuntoCoord c;
      if (capa.proyeccion.XY_a_Grados(p, c, -1)) {
        c.Altitud = float(a);
        capa.proyeccion_espacio->Grados_a_Proyeccion(c, q.pos_espacio, -1);
      }
    } else {
      // On the plane only the height moves; x and y were set when the grid was built.
      q.pos_espacio.z = a;
    }
  };
  for (int col = 0; col < capa.num_x; ++col) {
    ajusta(col, 0);
    ajusta(col, capa.num_y - 1);
  }
  // The corners were done with the bottom and top rows, so the sides leave them out.
  for (int fila = 1; fila < capa.num_y - 1; ++fila) {
    ajusta(0, fila);
    ajusta(capa.num_x - 1, fila);
  }
}

// Gives the height at p from the four vertices of its cell, with the normal weighted in the same
// way. Outside the grid it returns defecto and a zero normal. Type 3 follows flat triangles, and
// the other types blend the four corners.
double TQuadsCapa::Interpola_Altura(const vector2D& p, vector3D& normal, double defecto, int tipo) const {
  normal = vector3D(0, 0, 0);
  if (!(dx > 0) || !(dy > 0)) return defecto;
  const vector2D g = XY_a_Rejilla(p);
  const double gx = g.x, gy = g.y;
  // A point on the last column or row counts as outside, because the cell needs a vertex beyond
  // it: with 61 columns, 59.9 is inside and 60 is not. The negated comparisons also turn away NaN.
  if (!(gx >= 0) || !(gy >= 0) || gx >= num_x - 1 || gy >= num_y - 1) return defecto;
  const int c0 = int(gx), r0 = int(gy), c1 = c0 + 1, r1 = r0 + 1;
  if (quads.size() < size_t(num_x) * size_t(num_y)) return defecto;
  const TQuadCap& q0 = Vertice(c0, r0);
  const TQuadCap& q1 = Vertice(c1, r0);
  const TQuadCap& q2 = Vertice(c1, r1);
  const TQuadCap& q3 = Vertice(c0, r1);
  const double z0 = q0.altitud, z1 = q1.altitud, z2 = q2.altitud, z3 = q3.altitud;
  const double fx0 = gx - c0, fx1 = c1 - gx, fy0 = gy - r0, fy1 = r1 - gy;
  const double sx = fx0 + fx1, sy = fy0 + fy1;
  // Each corner weighs as much as the area opposite to it. At gx 10.25 and gy 4.5 the weights are
  // 0.375, 0.125, 0.125 and 0.375, which add up to 1. The corners run lower left, lower right,
  // upper right, upper left.
  const double w0 = fx1 * fy1 / (sx * sy), w1 = fx0 * fy1 / (sx * sy), w2 = fx0 * fy0 / (sx * sy),
               w3 = fx1 * fy0 / (sx * sy);
  normal = vector3D(q0.normal.x * w0 + q1.normal.x * w1 + q2.normal.x * w2 + q3.normal.x * w3,
                    q0.normal.y * w0 + q1.normal.y * w1 + q2.normal.y * w2 + q3.normal.y * w3,
                    q0.normal.z * w0 + q1.normal.z * w1 + q2.normal.z * w2 + q3.normal.z * w3);
  if (tipo == 3) {
    // The larger of the two planar values of the cell's two triangulations.
    const double a = fy0 > fx0 ? z0 + (z2 - z3) * fx0 + (z3 - z0) * fy0 : z0 + (z1 - z0) * fx0 + (z2 - z1) * fy0;
    const double b = fy0 >= fx1 ? z3 + (z2 - z3) * fx0 + (z2 - z1) * (fy0 - 1) : z0 + (z1 - z0) * fx0 + (z3 - z0) * fy0;
    return std::max(a, b);
  }
  // First along the lower and upper edges, then between the two. On a grid line this is a straight
  // line between two vertices, as Ajusta_Bordes needs.
  const double abajo = (z0 * fx1 + z1 * fx0) / sx, arriba = (z3 * fx1 + z2 * fx0) / sx;
  return (abajo * fy1 + arriba * fy0) / sy;
}

// Writes colour and texture coordinates into the vertices. It must run again after a change of
// altitude, normal, render mode, lights or texture calibration. A layer whose grid is not complete
// is skipped.
void TQuadsCapa::Calcula_Colores(IDC_3D_Coords& contexto, bool con_hijas) {
  if (con_hijas && hija) hija->Calcula_Colores(contexto, true);
  if (num_x <= 0 || quads.size() != size_t(num_x) * size_t(num_y)) return;
  const int modo = modelo3d::Modo_Render();
  // Mode 1 colours by altitude, and modes 2 and 4 take the surface colour. The others start from
  // white, which leaves the tint to the texture.
  const TColorIG base = (modo == 2 || modo == 4) ? modelo3d::Color_Superficie() : TColorIG::Blanco();
  const bool luces = modelo3d::Luces();
  const bool con_textura = textura && textura->Calibracion;
  for (int fila = 0; fila < num_y; ++fila)
    for (int col = 0; col < num_x; ++col) {
      TQuadCap& q = Vertice(col, fila);
      TColorIG c = modo == 1 ? escala_colores.Get_Color(q.altitud) : base;
      if (luces) contexto.Color_Luz(c, q.normal, false);
      Color_A_Floats(c, q.color);
      // The coordinates come from the vertex position on the plane, also in space mode, because
      // the texture is calibrated on the layer's rectangle.
      if (con_textura) textura->Coord_Textura(Rejilla_a_XY(col, fila), q.textura);
    }
}

// Reuses the texture object if there is one, such as that handed over by
// Orden_Regeneracion_Thread. A failure is only noted as a message: the layer remains usable
// without its picture, and Crea_Quads goes on.
void TQuadsCapa::Crea_Textura(TVisor_Senderix& visor, IDC_3D_Coords& contexto, bool inmediata, TMonitorProc* monitor,
                              DString* tiempos) {
  try {
    if (!textura) textura = std::make_unique<TTexturaCoords>();
    DString error;
    if (!Crea_Textura_Chart(contexto, *textura, rectCapa, inmediata, visor, monitor, error, tiempos))
      Anota_Mensaje(error.Texto());
  } catch (...) {
    Anota_Mensaje("Regenera::Pinta2 catch(...)");
  }
}

void TQuadsCapa::Crea_Texturas_Capas(TVisor_Senderix& visor, IDC_3D_Coords& contexto, bool inmediata,
                                     bool por_thread, TMonitorProc* monitor) {
  // Only TQuadsCapaTotal has a thread, so the request goes to the first layer. If that is of
  // another class, nothing is done.
  if (por_thread) {
    if (auto* total = dynamic_cast<TQuadsCapaTotal*>(Capa_Raiz()))
      total->Thread().Empieza_Texts(this, &visor, &contexto);
    return;
  }
  int n = 0;
  for (TQuadsCapa* c = this; c; c = c->hija.get()) ++n;
  if (monitor) {
    monitor->Inicia(n);
    monitor->Pon_Texto("texts");
  }
  for (TQuadsCapa* c = this; c; c = c->hija.get()) {
    // A cancel takes effect between layers; those already done keep their new texture.
    if (monitor && monitor->Cancelado()) break;
    std::unique_ptr<TMonitorProcHijo> hijo;
    if (monitor) hijo = std::make_unique<TMonitorProcHijo>(monitor, 1);
    c->Crea_Textura(visor, contexto, inmediata, hijo.get(), nullptr);
  }
}

// Turns the images that are waiting into OpenGL textures, so it must run where the OpenGL context
// is current. The first failure ends the walk and leaves the deeper layers as they were.
bool TQuadsCapa::Crea_Texturas_GL_Capas(IDC_3D_Coords& contexto, DString& error) {
  for (TQuadsCapa* c = this; c; c = c->hija.get()) {
    if (!c->textura) continue;
    if (c->textura->Imagen) {
      if (!c->textura->Crea_Textura_GL(contexto, error)) return false;
    }
    c->Calcula_Colores(contexto, false);
  }
  return true;
}

// ---------------------------------------------------------------------------
// Drawing

void TQuadsCapa::Pinta(IDC_3D_Coords& contexto) {
  // Stops at the first layer that is not created or not active. Pinta2 makes the same two tests on
  // the hija before it leaves a hole, so no hole is left without a layer to fill it.
  for (TQuadsCapa* c = this; c; c = c->hija.get()) {
    if (!c->creada || !c->activa) break;
    // The flag is raised on the first layer, so a replacement is adopted only when Pinta is called
    // on that one. It happens before drawing, where the new texture can be passed to OpenGL.
    if (c == this && regen_pendiente.load()) {
      Valida_CapaRegen(contexto);
      regen_pendiente = false;
    }
    c->Pinta2(contexto);
  }
}

void TQuadsCapa::Pinta2(IDC_3D_Coords& contexto) {
  const int modo = modelo3d::Modo_Render();
  // Leaves the texture to modes 0 and 5, the ones Pinta_Fila fills as mode 0.
  const bool usa_textura = textura && textura->Textura.Es_Valida() && modo != 1 && modo != 2 && modo != 3 &&
                           modo != 4;
  if (num_x < 2 || quads.size() < size_t(num_x) * size_t(num_y)) {
    if (errores_pinta2.fetch_add(1) < 4) Anota_Mensaje("Error TQuadsCapa::Pinta2, quads.Numero equivocado ");
    return;
  }
  if (usa_textura) contexto.Activa_Textura(textura->Textura);
  const TQuadsCapa* h = hija.get();
  const bool hueco = h && h->activa && h->creada;
  // Row r is the band up to r + 1, so the last one is num_y - 2. With rectSigCapa2 at 20, 20, 40,
  // 40 and 61 columns, rows 20 to 39 are drawn from column 0 to 20 and from 40 to 60, and the
  // other rows in full.
  for (int r = 0; r <= num_y - 2; ++r) {
    if (!hueco || r < h->rectSigCapa2[1] || r > h->rectSigCapa2[3] - 1) {
      Pinta_Fila(contexto, 0, num_x - 1, r);
    } else {
      Pinta_Fila(contexto, 0, h->rectSigCapa2[0], r);
      Pinta_Fila(contexto, h->rectSigCapa2[2], num_x - 1, r);
    }
  }
  if (usa_textura) contexto.Desactiva_Textura(textura->Textura);
}

void TQuadsCapa::Pinta_Rects_2D(IDC_Senderix& dc) {
  for (TQuadsCapa* c = this; c && c->creada; c = c->hija.get()) {
    for (int k = 0; k < 2; ++k) {
      const TRectangulo2D& r = k == 0 ? c->rectCapa : c->rectInterior;
      const vector2D v[5] = {{r.xIzq, r.yInf}, {r.xDer, r.yInf}, {r.xDer, r.ySup}, {r.xIzq, r.ySup}, {r.xIzq, r.yInf}};
      TPointIG p[5];
      bool ok = true;
      // If one corner cannot be placed on the map, that outline is left out and the next one is
      // still tried.
      for (int i = 0; i < 5 && ok; ++i) {
        TPuntoCoord g;
        ok = c->proyeccion.XY_a_Grados(v[i], g, -1) && dc.Coord_a_Pixel(g, p[i]);
      }
      if (!ok) continue;
      dc.Set_Pluma(k == 0 ? TColorIG::Azul() : TColorIG::Cian(), 1);
      dc.Pinta_Polilinea(p, 5);
    }
  }
}

// ---------------------------------------------------------------------------
// Queries

double TQuadsCapa::Altura(const TPuntoCoord& c, double defecto) {
  // Every layer has its parent's projection: the point is converted once for
  // the whole chain (the ground under a million track points asks this).
  vector3D xyz;
  if (!proyeccion.Grados_a_Proyeccion(c, xyz, -1)) return defecto;
  return Altura_XY(vector2D(xyz.x, xyz.y), defecto);
}

// Asks the finest layer first and comes up the chain until one has an answer.
double TQuadsCapa::Altura_XY(const vector2D& xy, double defecto) {
  if (hija) {
    const double a = hija->Altura_XY(xy, defecto);
    // Anything below defecto + 1 counts as no answer. With defecto -1 a height of 0 or more from
    // the hija is taken, and a lower one passes the question to this layer.
    if (!(a < defecto + 1)) return a;
  }
  vector3D normal;
  return Interpola_Altura(xy, normal, defecto, 3);
}

// Stores the altitude of the drawn ground under each track point. It depends on the grids, so
// Valida_CapaRegen calls it again after each takeover.
void TQuadsCapa::Actualiza_Alturas_Tracks(TVisor_Senderix& visor) {
  for (int t = 0; t < visor.Vuelos.Num_Tracks(); ++t) {
    if (!visor.Vuelos.Existe_Track(t)) continue;
    TVolGPS& track = visor.Vuelos.Track(t);
    for (int i = 0; i < track.Num_Puntos(); ++i) {
      if (!track.Existe_Punto(i)) continue;
      TPuntVol& p = track.Punto(i);
      // Asked with -1, not 0: with 0 a point outside every layer would
      // come back as ground at sea level instead of keeping its altitude.
      const double a = Altura(p.Coord, -1);
      p.Alt_Suelo_3D = a >= 0 ? float(a) : p.Altitud();
    }
  }
}

// Turns the pixel into a ray by unprojecting it at two depths, then looks for where the ray meets
// the relief data. The layers' own grids are not used, so the answer does not depend on how they
// are placed.
bool TQuadsCapa::Punto_Terreno_Pantalla(IDC_3D_Coords& contexto, TVisor_Senderix& visor, const vector2D& pixel,
                                        TPuntoCoord& c, bool rechaza_ascendentes) {
  const bool espacio = modelo3d::Espacio();
  vector3D cerca, lejos;
  if (!contexto.Desproyecta(vector3D(pixel.x, pixel.y, 0), cerca, true)) return false;
  if (!contexto.Desproyecta(vector3D(pixel.x, pixel.y, espacio ? 0.1 : 1.0), lejos, true)) return false;
  if (!espacio) return modelo3d::Suelo_Rayo(visor.Relieves, cerca, lejos, proyeccion, rechaza_ascendentes, c);
  // Compared before the conversion below, while both ends are still in space coordinates.
  if (rechaza_ascendentes && lejos.z > cerca.z) return false;
  if (proyeccion_espacio) {
    // Both ends pass through degrees into the layer's projection, because the intersection is
    // searched there.
    for (vector3D* v : {&cerca, &lejos}) {
      TPuntoCoord g;
      if (!proyeccion_espacio->Proyeccion_a_Grados(*v, g, -1)) return false;
      vector3D p;
      if (!proyeccion.Grados_a_Proyeccion(g, p, -1)) return false;
      *v = p;
    }
  }
  return modelo3d::Interseccion_Rayo(visor.Relieves, cerca, lejos, proyeccion, c);
}

// Applies a change of altitude factor without sampling the relief again. A copy with the old
// factor takes each position back to degrees and altitude, and the current projection, which must
// already have the new factor, places it again. A vertex that cannot be taken back keeps its
// position.
void TQuadsCapa::Reproyecta_Espacio(double factor_anterior) {
  if (!proyeccion_espacio) return;
  TProyeccion antigua;
  antigua.Copia(proyeccion_espacio);
  antigua.Factor_Altitud = factor_anterior;
  for (TQuadsCapa* capa = this; capa; capa = capa->hija.get())
    for (TQuadCap& q : capa->quads) {
      TPuntoCoord g;
      if (antigua.Proyeccion_a_Grados(q.pos_espacio, g, -1))
        capa->proyeccion_espacio->Grados_a_Proyeccion(g, q.pos_espacio, -1);
    }
}

void TQuadsCapa::Informe_Memoria(DString& t, TEstadisticaTexturas* estadistica) {
  TEstadisticaTexturas propia;
  // With a caller's statistics the figures are added to what it already holds, so the text then
  // shows those totals.
  TEstadisticaTexturas& e = estadistica ? *estadistica : propia;
  int64_t memoria = 0;
  int capas = 0;
  for (TQuadsCapa* c = this; c; c = c->hija.get()) {
    memoria += c->Memoria();
    ++capas;
    if (c->textura) e.Suma(c->textura->Textura);
  }
  DString d;
  t.Anade_Texto(Idioma_3D.Texto(30)).Anade_Entero(capas).Anade_Texto("\r\n");
  t.Anade_Texto(Idioma_Relieves.Texto(20)).Anade_Entero(Num_Quads()).Anade_Texto("\r\n");
  t.Anade_Texto(Idioma_3D.Texto(31)).Anade_Entero(e.Num).Anade_Texto("\r\n");
  t.Anade_Texto(Idioma_3D.Texto(32)).Anade_Entero(e.Residentes).Anade_Texto("\r\n");
  d.Anade_Real(memoria / 1048576.0);
  t.Anade_Texto(Idioma_3D.Texto(33)).Anade(d).Anade_Texto(" Mb\r\n");
  // The text must be emptied because Anade_Real appends; otherwise the second figure would follow
  // the first.
  d.Vacia();
  d.Anade_Real(e.Memoria / 1048576.0);
  t.Anade_Texto(Idioma_3D.Texto(34)).Anade(d).Anade_Texto("Mb\r\n");
}

// ---------------------------------------------------------------------------
// Regeneration for the view

bool TQuadsCapa::Dentro_Interior(const vector2D& p, double margen) const {
  // With a margin, two opposite corners of the square around p are enough: the rectangle is
  // parallel to the axes, so if both are inside, the whole square is. Margins under 0.01 count as
  // none.
  if (margen < 0.01) return rectInterior.Contiene(p);
  return rectInterior.Contiene(vector2D(p.x + margen, p.y + margen)) &&
         rectInterior.Contiene(vector2D(p.x - margen, p.y - margen));
}

// Returns true when this layer has nothing to regenerate, and otherwise leaves in centro where its
// new grid should go. The flag parar travels from a layer to its parent within one pass of
// Comprueba_Regeneracion.
bool TQuadsCapa::Vista_Cubierta(const TDatosVistaCapas& v, vector2D& centro, bool& parar) {
  const double w = num_x * dx, q = w / 4;
  // With 61 vertices and step 50, w is 3050. An eye farther away than that turns the layer off,
  // except the first, which stays as the background.
  if (v.distancia_ojo > w) {
    if (padre) activa = false;
    return true;
  }
  activa = true;
  // The point tested lies ahead of the ground at the bottom of the window, by the mean side
  // distance but no more than a quarter of the width. With dist_media 400 and q 762.5 it is 400
  // ahead.
  const double d = std::min(v.dist_media, q);
  const vector2D p1(v.suelo_centro.x + v.direccion.x * d, v.suelo_centro.y + v.direccion.y * d);
  if (!parar && Dentro_Interior(p1, 0)) return true;
  // The new centre goes halfway between that distance and the quarter width, 581.25 in the same
  // example, so the view can advance before the next regeneration.
  const double m = (d + q) / 2;
  const vector2D p2(v.suelo_centro.x + v.direccion.x * m, v.suelo_centro.y + v.direccion.y * m);
  centro = p2;
  if (!padre) return false;
  // The new grid would not fit well inside the parent, so the parent has to move first. This layer
  // reports nothing to do, and parar makes the parent skip its own test of being covered.
  if (!padre->Dentro_Interior(p2, q)) {
    parar = true;
    return true;
  }
  return false;
}

// Builds the new grid in a separate layer while the old one goes on being drawn. The order of the
// hand-over counts: the replacement is finished, then bloqueada is cleared, then regen_pendiente
// is raised, then a repaint is asked for.
void TQuadsCapa::Orden_Regeneracion_Thread(TQuadsCapa& capa, const vector2D& centro, TVisor_Senderix& visor,
                                           IDC_3D_Coords& contexto, TMonitorProc& monitor, DString* tiempos,
                                           bool repinta) {
  // The exchange tests and takes the flag in one step, so of two callers at once one leaves
  // without waiting and without a message.
  if (regeneracion_en_marcha.exchange(true)) return;
  TQuadsCapa* referencia = capa.padre ? capa.padre : &capa;
  if (capa.CapaRegen.load()) {
    // An earlier replacement may be about to be adopted by the drawing side, so it gets 300 ms
    // before this order is given up.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    if (capa.CapaRegen.load()) {
      regeneracion_en_marcha = false;
      capa.Anota_Mensaje("TQuadsCapa::Orden_Regeneracion_Thread: CapaRegen existe");
      return;
    }
  }
  auto* nueva = new TQuadsCapa(capa.padre, capa.proyeccion_espacio);
  // Locked before it is published in CapaRegen, so whoever finds the pointer also finds the lock.
  nueva->bloqueada = true;
  capa.CapaRegen = nueva;
  try {
    nueva->Copia_Parametros(capa);
    // The texture of the grid before the current one is reused here. The one being drawn stays
    // with the old layer until the takeover.
    nueva->textura = std::move(capa.textura_anterior);
    nueva->visor_regen_ = &visor;
    Coloca_En_Padre(*nueva, centro, referencia);
    DString error;
    if (nueva->Crea_Quads(visor, contexto, true, false, tiempos, &monitor, error)) {
      if (capa.padre) Ajusta_Bordes(*nueva, *capa.padre);
      // The hija is drawn meanwhile: its border is matched at the takeover.
      nueva->ajustar_hija = capa.hija != nullptr;
      nueva->Calcula_Colores(contexto, false);
      // From here Valida_CapaRegen may adopt and delete nueva, so it must not be touched again on
      // this path.
      nueva->bloqueada = false;
    } else {
      // The pointer is withdrawn before the object is deleted, so the drawing side does not find a
      // layer that is gone.
      capa.CapaRegen = nullptr;
      // The reused texture goes back: its OpenGL part may only be released
      // on the main thread.
      capa.textura_anterior = std::move(nueva->textura);
      Borra_Reemplazo(nueva);
      capa.Anota_Mensaje(error.Texto());
    }
  } catch (...) {
    capa.Anota_Mensaje("TQuadsCapa::Orden_Regeneracion_Thread: undefined catch");
  }
  // The tracks' ground altitudes follow at the takeover, with the picture.
  capa.Capa_Raiz()->regen_pendiente = true;
  // Asked for after regen_pendiente is raised, so the paint that follows finds the replacement.
  if (repinta && capa.Evento_Repinta) capa.Evento_Repinta(1);
  regeneracion_en_marcha = false;
}

// Copies the geometry, scale and projection but neither the vertices nor the textures, and for
// that reason clears creada. The caller has to set it once the grid is in place.
void TQuadsCapa::Copia_Parametros(const TQuadsCapa& f) {
  creada = false;
  rectCapa = f.rectCapa;
  rectInterior = f.rectInterior;
  num_x = f.num_x;
  num_y = f.num_y;
  dx = f.dx;
  dy = f.dy;
  texto = f.texto;
  num_puntos = f.num_puntos;
  padre = f.padre;
  proyeccion.Copia(&f.proyeccion);
  Evento_Pinta = f.Evento_Pinta;
  for (int i = 0; i < 4; ++i) rectSigCapa2[i] = f.rectSigCapa2[i];
  if (hija.get() != f.hija.get()) {
    // Only a fresh replacement gets here: it shares the layer's hija.
    (void)hija.release();
    // Two unique_ptr now hold the same layer. One of them must release it before it is destroyed,
    // which Adopta_Regenerada and Borra_Reemplazo do for the replacement.
    hija.reset(f.hija.get());
  }
  escala_colores.Copia_Grados(const_cast<TColorVariableParams&>(f.escala_colores));
  escala_colores.Set_Rango(f.escala_colores.Minimo, f.escala_colores.Maximo);
  modelo3d::Copia_Vista(vista_2d, f.vista_2d);
  escala_2d = f.escala_2d;
  hora_reintento = f.hora_reintento;
}

// Takes over the vertices and texture of the replacement. The own hija is set aside first, the
// pointer that Copia_Parametros brings is dropped, and the own one is put back, so the hija is
// neither deleted nor left with two owners.
void TQuadsCapa::Adopta_Regenerada(TQuadsCapa& nueva) {
  TQuadsCapa* mi_hija = hija.release();
  Copia_Parametros(nueva);
  (void)hija.release();
  hija.reset(mi_hija);
  quads.swap(nueva.quads);
  nueva.Vacia_Quads();
  // The old texture is kept, not destroyed, so that the next regeneration of this layer can reuse
  // it.
  textura_anterior = std::move(textura);
  textura = std::move(nueva.textura);
  (void)nueva.hija.release();
  ajustar_hija = nueva.ajustar_hija;
  textura_pendiente = nueva.textura_pendiente;
  visor_regen_ = nueva.visor_regen_;
}

// Adopts the first replacement found from this layer downwards, one per call. It belongs to the
// drawing side, because it creates the OpenGL texture.
void TQuadsCapa::Valida_CapaRegen(IDC_3D_Coords& contexto) {
  TQuadsCapa* capa = this;
  while (capa && !capa->CapaRegen.load()) capa = capa->hija.get();
  if (!capa) return;
  TQuadsCapa* r = capa->CapaRegen.load();
  // Still being built by the other thread: it is left where it is, and the old grid goes on being
  // drawn.
  if (r->bloqueada.load()) {
    capa->Anota_Mensaje("TQuadsCapa::Valida_CapaRegen: capa bloqueada!");
    return;
  }
  capa->Adopta_Regenerada(*r);
  // The pointer is cleared before the delete. Comprueba_Regeneracion refuses to start anything
  // while one is set, so this also opens the way for the next regeneration.
  capa->CapaRegen = nullptr;
  Borra_Reemplazo(r);
  if (capa->textura && capa->textura->Imagen) {
    DString error;
    if (capa->textura->Crea_Textura_GL(contexto, error)) {
      capa->Calcula_Colores(contexto, false);
    } else {
      DString m("TQuadsCapa::Valida_Capa_Regen: Falla Crea_Textura_GL ");
      m.Anade(error);
      capa->Anota_Mensaje(m.Texto());
    }
  }
  if (capa->hija) {
    // The hija has not moved but the grid around it has, so its hole has other indices. If this
    // layer moved 5 columns to the right, a hole from 20 to 40 is now from 15 to 35.
    capa->hija->Recalcula_Rect_Sig();
    if (capa->ajustar_hija) {
      Ajusta_Bordes(*capa->hija, *capa);
      capa->hija->Calcula_Colores(contexto, false);
    }
  }
  capa->ajustar_hija = false;
  // Copia_Parametros cleared it during the adoption; without this the layer and those below it
  // would no longer be drawn.
  capa->creada = true;
  // Asked of the first layer, so that each point gets the height of the finest grid that covers
  // it.
  if (capa->visor_regen_) Capa_Raiz()->Actualiza_Alturas_Tracks(*capa->visor_regen_);
}

// Finds the hole again after the parent has moved. Unlike Coloca_En_Padre it leaves the rectangle
// alone, because the vertices of this layer are already built on it.
void TQuadsCapa::Recalcula_Rect_Sig() {
  TQuadsCapa* p = padre;
  if (!p || !(p->dx > 0) || !(p->dy > 0)) return;
  const vector2D g0 = p->XY_a_Rejilla(vector2D(rectCapa.xIzq, rectCapa.yInf));
  const vector2D g1 = p->XY_a_Rejilla(vector2D(rectCapa.xDer, rectCapa.ySup));
  int c0 = Redondea_Rejilla(g0.x), r0 = Redondea_Rejilla(g0.y), c1 = Redondea_Rejilla(g1.x), r1 = Redondea_Rejilla(g1.y);
  // The inner max keeps the upper limit from falling below the lower one on a tiny grid, which
  // std::clamp does not allow.
  auto limita = [](int v, int n) { return std::clamp(v, 1, std::max(1, n - 2)); };
  // Tested before the limits are applied, since afterwards each column would look valid.
  const bool mal = c0 < 0 || c0 >= p->num_x || c1 < 0 || c1 >= p->num_x;
  c0 = limita(c0, p->num_x);
  c1 = limita(c1, p->num_x);
  r0 = limita(r0, p->num_y);
  r1 = limita(r1, p->num_y);
  if (mal) {
    Anota_Mensaje("hija->rectSigCapa2, error!");
    c0 = c1 = 0;
  }
  rectSigCapa2[0] = c0;
  rectSigCapa2[1] = r0;
  rectSigCapa2[2] = c1;
  rectSigCapa2[3] = r1;
}

// ---------------------------------------------------------------------------
// The first layer

TQuadsCapaTotal::TQuadsCapaTotal(TProyeccion* proyeccion_espacio_) : TQuadsCapa(nullptr, proyeccion_espacio_) {
  // hardware_concurrency may return 0 when the number is not known; it then counts as one
  // processor.
  num_procesadores = int(std::max(1u, std::thread::hardware_concurrency()));
}

// The thread works on these layers, so it must end before the base class destroys them. Vaciate
// keeps the same order.
TQuadsCapaTotal::~TQuadsCapaTotal() { Acaba_Thread(); }

TThreadModelo3D& TQuadsCapaTotal::Thread() {
  if (!thread) thread = std::make_unique<TThreadModelo3D>();
  return *thread;
}

void TQuadsCapaTotal::Acaba_Thread() {
  if (!thread) return;
  thread->Acabate();
  thread.reset();
}

void TQuadsCapaTotal::Vaciate() {
  try {
    Acaba_Thread();
    TQuadsCapa::Vaciate();
  } catch (...) {
    Envia_Aviso(7001, "Exception in TQuadsCapaTotal::Vaciate()", 1);
  }
}

// Chooses the step, the number of layers and the vertices per side from the triangle budget and
// the extent to cover. The steps are later multiplied by powers of 3, so each added layer triples
// the reach but leaves fewer triangles for the rest.
void TQuadsCapaTotal::Calcula_Parametros_Capas(const TPuntoCoord& centro, TVisor_Senderix& visor,
                                               IDC_3D_Coords& contexto, TParamsCapas3D& params, double tam_zona) {
  const int modo = modelo3d::Sistema_3D();
  const int presupuesto = modelo3d::Numero_Triangulos_DEM();
  if (visor.Dc && visor.Dc->Get_Proyeccion()) proyeccion.Copia(visor.Dc->Get_Proyeccion());
  proyeccion.Asigna_Metrico(1);
  if (proyeccion_espacio) proyeccion_espacio->Asigna_Metrico(1);
  double res = modelo3d::Resolucion_Minima(visor.Relieves);
  if (res < 0) res = 100.0;
  // In mode 1 with a known zone the step grows until the zone fits the budget. With 20000
  // triangles n is 141, so a zone of 10000 at step 30 needs 333 and the step becomes about 70.9.
  if (modo == 1 && tam_zona > 2.0 && res > 0.1) {
    const int n = int(std::sqrt(double(presupuesto)));
    if (n > 0 && n < tam_zona / res) res = tam_zona / n;
  }
  double ppm = visor.Charts.Resolucion_Maxima();
  const double mpp = ppm > 1e-11 ? 1 / ppm : ppm;
  const double wtex = contexto.Tamanyo_Max_Textura() * mpp;
  const double ext = modelo3d::Extension_Montanyas();
  const int presupuesto2 = std::max(presupuesto, 1000);
  const bool varias = modo > 1;
  int capas = 0, lado = 0;
  for (;;) {
    ++capas;
    lado = int(std::sqrt(double(presupuesto2 / capas)));
    // With a budget of 20000, step 30 and an extent of 50000, one layer covers 4230, two 9000,
    // three 21870 and four 56700, so the loop ends with 4. It stops at 7 layers at the latest.
    const double cubre = lado * res * std::pow(3.0, capas - 1);
    if (cubre >= ext || capas >= 7 || !varias) break;
  }
  // A single layer cannot gain reach from others, so its step is stretched: 50000 over 141
  // vertices gives about 354.6.
  if (!varias && lado > 0 && ext / lado > res) res = ext / lado;
  // The form 6 * mitad + 1 makes half a side a multiple of 3 steps, so the edges fall on vertices
  // of a parent with a step 3 times as long. In the example lado is 70, mitad 11 and the side 67:
  // half is 33 steps, or 11 of the parent.
  const int mitad = int(std::sqrt(double(presupuesto2 / capas))) / 6;
  params.num_polygons = 6 * mitad + 1;
  double fx = 1, fy = 1;
  proyeccion.Factores_Escala(centro, fx, fy);
  params.resdemx = res;
  params.resdemy = res * fx;
  params.exponent = 3;
  params.num_layers = capas;
  params.num_layers_subdem = 0;
  // If the largest texture covers less ground than the finest grid, one or two smaller layers are
  // added so that the centre gets textures of its own. A grid of 67 * 30 = 2010 against 300 gives
  // 6.7, more than 6, so two.
  if (varias && wtex < params.num_polygons * res)
    params.num_layers_subdem = (params.num_polygons * res) / wtex > 6 ? 2 : 1;
}

bool TQuadsCapaTotal::Crea_Capas(const TPuntoCoord& centro, TVisor_Senderix& visor, IDC_3D_Coords& contexto,
                                 const TParamsCapas3D& params, TMonitorProc* monitor, bool hilo_opengl,
                                 DString& error) {
  if (visor.Dc && visor.Dc->Get_Proyeccion()) proyeccion.Copia(visor.Dc->Get_Proyeccion());
  proyeccion.Asigna_Metrico(1);
  vector3D xyz;
  const bool hay_centro = proyeccion.Grados_a_Proyeccion(centro, xyz, -1);
  // The old layers go before the parameters are checked, so a refusal leaves the model empty.
  Vaciate();
  if (params.resdemx < 0.001 || params.resdemy < 0.001 || params.exponent < 0.9) {
    error = "Params error creating 3d layers";
    return false;
  }
  if (!hay_centro) {
    error = "Params error creating 3d layers";
    return false;
  }
  const vector2D c(xyz.x, xyz.y);
  // The first layer is the coarsest. With step 30, exponent 3 and 4 layers the factor is 27, and
  // the steps run 810, 270, 90 and 30.
  const double factor = std::pow(double(params.exponent), params.num_layers - 1);
  double dx_ = params.resdemx * factor, dy_ = params.resdemy * factor;
  if (monitor) monitor->Inicia(params.num_layers + params.num_layers_subdem);
  // Called after each layer, so the coarse terrain is seen while the finer layers are still being
  // made. On the OpenGL thread it draws directly; otherwise it asks for a repaint.
  auto avisa = [&]() {
    if (hilo_opengl) {
      if (Evento_Pinta) Evento_Pinta(nullptr);
    } else if (Evento_Repinta) {
      Evento_Repinta(0);
    }
  };
  Prepara_Rejilla(c, dx_, dy_, params.num_polygons);
  {
    std::unique_ptr<TMonitorProcHijo> hijo;
    if (monitor) hijo = std::make_unique<TMonitorProcHijo>(monitor, 1);
    if (!Crea_Quads(visor, contexto, params.con_texturas, hilo_opengl, nullptr, hijo.get(), error)) return false;
  }
  if (params.con_texturas) Calcula_Colores(contexto, false);
  avisa();
  // A cancel ends the work here, but the layers already made stay and can be drawn.
  if (monitor && monitor->Cancelado()) return false;
  TQuadsCapa* ultima = this;
  for (int i = 2; i <= params.num_layers; ++i) {
    dx_ /= params.exponent;
    dy_ /= params.exponent;
    std::unique_ptr<TMonitorProcHijo> hijo;
    if (monitor) hijo = std::make_unique<TMonitorProcHijo>(monitor, 1);
    if (!ultima->Crea_Capa_Siguiente(c, dx_, dy_, params.num_polygons, visor, contexto, params.con_texturas,
                                     hilo_opengl, hijo.get(), error))
      return false;
    ultima = ultima->hija.get();
    hijo.reset();
    ultima->Calcula_Colores(contexto, true);
    avisa();
    if (monitor && monitor->Cancelado()) return false;
  }
  for (int j = 1; j <= params.num_layers_subdem; ++j) {
    // These layers keep the finest step and only get smaller: from 67 vertices the first has 23
    // and the second 8.
    const int n = int((params.num_polygons - 1) / std::pow(3.0, j)) + 1;
    std::unique_ptr<TMonitorProcHijo> hijo;
    if (monitor) hijo = std::make_unique<TMonitorProcHijo>(monitor, 1);
    // Errors of these extra layers go to a separate text and do not fail the whole, because the
    // main layers are already complete.
    DString e;
    if (ultima->Crea_Capa_Siguiente(c, dx_, dy_, n, visor, contexto, params.con_texturas, hilo_opengl, hijo.get(), e) &&
        ultima->hija) {
      ultima = ultima->hija.get();
      hijo.reset();
      ultima->Calcula_Colores(contexto, true);
    }
    avisa();
    if (monitor && monitor->Cancelado()) return false;
  }
  Calcula_Colores(contexto, true);
  return true;
}

// Draws in red the ground line along the bottom of the window and the line from its middle to the
// eye, from the last view that Comprueba_Regeneracion stored. Then come the outlines of the
// layers.
void TQuadsCapaTotal::Pinta_2D(IDC_Senderix& dc) {
  if (!creada) return;
  if (vista.valida && vista.izq_ok && vista.der_ok) {
    TPointIG p[4];
    const vector2D v[4] = {vista.suelo_izq, vista.suelo_der, vista.suelo_centro, vista.ojo};
    bool ok = true;
    for (int i = 0; i < 4 && ok; ++i) {
      TPuntoCoord g;
      ok = proyeccion.XY_a_Grados(v[i], g, -1) && dc.Coord_a_Pixel(g, p[i]);
    }
    if (ok) {
      dc.Set_Pluma(TColorIG::Rojo(), 1);
      dc.Pinta_Linea(p[0].x, p[0].y, p[1].x, p[1].y);
      dc.Pinta_Linea(p[2].x, p[2].y, p[3].x, p[3].y);
    }
  }
  Pinta_Rects_2D(dc);
}

void TQuadsCapaTotal::Pinta_Paredes(IDC_3D_Coords& contexto) {
  for (int i = 0; i < paredes.Num_Elems(); ++i) paredes.Elem(i).Pinta(contexto);
}

// Finds where the bottom edge of the window meets the ground, and from there the distances and
// direction that Vista_Cubierta uses. The middle point is required; the two sides may fail.
bool TQuadsCapaTotal::Calcula_Datos_Vista(IDC_3D_Coords& contexto, TVisor_Senderix& visor, TDatosVistaCapas& d) {
  const TRectIG& r = contexto.Rect_Ventana;
  const vector2D medio((r.left + r.right) / 2, r.bottom);
  TPuntoCoord c_medio, c_izq, c_der;
  if (!Punto_Terreno_Pantalla(contexto, visor, medio, c_medio, true)) return false;
  d.izq_ok = Punto_Terreno_Pantalla(contexto, visor, vector2D(r.left, r.bottom), c_izq, true);
  d.der_ok = Punto_Terreno_Pantalla(contexto, visor, vector2D(r.right, r.bottom), c_der, true);
  auto a_capa = [&](const TPuntoCoord& g, vector2D& salida) {
    vector3D p;
    if (!proyeccion.Grados_a_Proyeccion(g, p, -1)) return false;
    salida = vector2D(p.x, p.y);
    return true;
  };
  if (!a_capa(c_medio, d.suelo_centro)) return false;
  const bool lados = d.izq_ok && d.der_ok;
  if (lados) {
    a_capa(c_izq, d.suelo_izq);
    a_capa(c_der, d.suelo_der);
  }
  a_capa(contexto.Camara, d.ojo);
  const double dist = contexto.Camara.Distancia(c_medio, 1);
  if (dist < 0) return false;
  // The distance to the eye includes the height: 300 along the ground and 400 above it give 500.
  const double dz = double(contexto.Camara.Altitud) - double(c_medio.Altitud);
  d.distancia_ojo = std::sqrt(dist * dist + dz * dz);
  if (lados) {
    d.dist_izq = std::hypot(d.suelo_izq.x - d.suelo_centro.x, d.suelo_izq.y - d.suelo_centro.y);
    d.dist_der = std::hypot(d.suelo_der.x - d.suelo_centro.x, d.suelo_der.y - d.suelo_centro.y);
    d.dist_media = (d.dist_izq + d.dist_der) / 2;
  } else {
    // Without both sides the mean distance is 0, and Vista_Cubierta tests the middle point itself.
    d.dist_izq = d.dist_der = d.dist_media = 0;
  }
  // Three quarters of a turn minus the heading, in radians: a Rumbo of 0 gives the direction (0,
  // -1). With a steep Inclinacion there is no forward direction, so the zero vector keeps the new
  // grid centred on the middle point.
  const double a = 4.71238898038469 - contexto.Rumbo;
  d.direccion = std::fabs(contexto.Inclinacion) >= 1.0 ? vector2D(0, 0) : vector2D(std::cos(a), std::sin(a));
  d.valida = true;
  return true;
}

// Starts at most one job per call and returns true if it did, so a view that needs several layers
// is served over several calls. Nothing starts while the thread is busy or a replacement waits to
// be adopted.
bool TQuadsCapaTotal::Comprueba_Regeneracion(TVisor_Senderix& visor, IDC_3D_Coords& contexto, bool por_thread,
                                             DString* error, bool espera_reintento) {
  if (!creada || !contexto.Perspectiva) return false;
  TThreadModelo3D& hilo = Thread();
  if (hilo.Ocupado()) {
    // With a single processor this short sleep lets the working thread advance.
    if (quads_capas::Num_Procesadores() < 2) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return false;
  }
  if (regen_pendiente.load()) return false;
  for (TQuadsCapa* c = this; c; c = c->hija.get())
    if (c->CapaRegen.load()) {
      if (error) *error = "No regeneration because Aux->CapaRegen";
      return false;
    }
  if (!Calcula_Datos_Vista(contexto, visor, vista)) return false;
  bool parar = false;
  // Goes from the finest layer to the first, the direction in which parar has to travel.
  for (TQuadsCapa* c = Ultima_Capa(); c; c = c->padre) {
    if (c->padre && !c->padre->creada) continue;
    if (c->CapaRegen.load()) continue;
    vector2D centro(0, 0);
    if (!c->Vista_Cubierta(vista, centro, parar)) {
      if (por_thread) {
        hilo.Empieza(c, centro, &visor, &contexto);
      } else {
        TMonitorProc monitor;
        Orden_Regeneracion_Thread(*c, centro, visor, contexto, monitor, error, false);
      }
      return true;
    }
  }
  TTempsUTC ahora;
  ahora.Pon_Ahora();
  // Reached only when no grid has to move: looks for a layer whose texture has a retry time. With
  // espera_reintento the time must have come. The retry is done only by the thread and covers the
  // textures of the whole chain.
  for (TQuadsCapa* c = Ultima_Capa(); c; c = c->padre) {
    if (c->hora_reintento.Es_Nulo() || c->CapaRegen.load() || !c->activa) continue;
    if (espera_reintento && c->hora_reintento.Mayor(ahora)) continue;
    if (!por_thread) return false;
    hilo.Empieza_Texts(this, &visor, &contexto);
    return true;
  }
  return false;
}

// Without work in progress t is left untouched and the percentage is 0. While a grid is being
// regenerated, the text also shows the step of its layer.
void TQuadsCapaTotal::Texto_Estado(DString& t, double& porcentaje) {
  porcentaje = 0;
  if (!thread || !thread->Ocupado()) return;
  t = Idioma_3D.Texto(17);
  t.Anade_Texto("..");
  if (!thread->Regenerando_Texturas() && thread->capa) t.Anade_Entero(int(thread->capa->dx));
  porcentaje = thread->monitor.Porcentaje();
  t.Anade_Texto(" ").Anade_Entero(int(porcentaje)).Anade_Texto("%");
  t.Anade_Texto(" ").Anade_AnsiString(thread->monitor.Texto_Propio());
}
