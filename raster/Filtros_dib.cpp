/*
 * Turns 16-bit height tiles into shaded 24-bit pictures, with contour lines if wanted. Aplica
 * reads the settings afresh and calls Aplica_Con, whose first pass colours the pixels and, for
 * contours, stores their quantised heights in a grid with a border one cell wide. The second pass
 * fills that border from the neighbouring tiles and darkens pixels already written, so it must
 * come last. Both passes use Cuantiza, so colour steps and contours fall at the same heights.
 */
#include "Filtros_dib.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Color_variable.h"
#include "Config_gps.h"
#include "Config_var.h"

TAjustesFiltroDem TAjustesFiltroDem::Lee() {
  TAjustesFiltroDem a;
  if (!config) return a;
  a.salto = int16_t(TfloatConfig(true, "DEM", "Salto_Color_Todo_DEM", config, 0).Valor());
  a.sombreado = TboolConfig(true, "DEM", "Sombreado_Todo_DEM", config, true).Valor();
  a.curvas = TboolConfig(true, "DEM", "Pintar_Curvas_Nivel_DEM", config, false).Valor() && a.salto > 5;
  return a;
}

bool TFiltroDibDem::Necesita_Vecinos() const { return TAjustesFiltroDem::Lee().curvas; }

bool TFiltroDibDem::Aplica(const TDibIG& origen, TDibIG& destino, const VectorP<TDibIG>* vecinos) {
  return Aplica_Con(TAjustesFiltroDem::Lee(), origen, destino, vecinos);
}

// Division truncates toward zero: with s = 50, 137 gives 100 and -70 gives -50. A positive height
// below one step gives 2, so 30 stays apart from 0, and the result is never 1.
int TFiltroDibDem::Cuantiza(int h, int s) const {
  if (h == Sin_Datos) return -1;
  if (s > 1) {
    const int q = s * (h / s);
    h = (h > 0 && q < 1) ? 2 : q;
  }
  return h == 1 ? 2 : h;
}

namespace {

// Bytes 1 and 2 read as 513 when nativo is set (low byte first) and as 258 when it is not.
inline int Altura(const uint8_t* p, bool nativo) {
  return nativo ? int(int16_t(uint16_t(p[0] | p[1] << 8))) : int(int16_t(uint16_t(p[1] | p[0] << 8)));
}

}  // namespace

bool TFiltroDibDem::Aplica_Con(const TAjustesFiltroDem& aj, const TDibIG& origen, TDibIG& destino,
                               const VectorP<TDibIG>* vecinos) const {
  if (origen.Vacio() || origen.Bits_Por_Pixel() != 16 || !origen.Bits()) return false;
  const int W = origen.Ancho(), H = origen.Alto();
  if (!destino.Crea(W, origen.Alto_Con_Signo(), 24)) return false;
  const int s = aj.salto;
  const int64_t bo = origen.Bytes_Fila(), bd = destino.Bytes_Fila();
  const bool nativo = Orden_Nativo;
  auto fila = [&](int y) { return origen.Bits() + int64_t(y) * bo; };
  // Shading uses unquantised heights. Values under -9998 count as -1, so -9999 beside a height of
  // 100 does not become a huge slope.
  auto cruda = [&](const uint8_t* p) {
    int h = Altura(p, nativo);
    return h < -9998 ? -1 : h;
  };
  const bool curvas = aj.curvas;
  std::vector<int32_t> rejilla;
  const int GW = W + 2;
  if (curvas) rejilla.assign(size_t(GW) * size_t(H + 2), 0);
  // The colour of the last height is kept: runs of equal heights are common
  // and each look-up takes the scale's lock.
  int q_previa = INT32_MIN;
  TColorIG c_previo;
  for (int y = 0; y < H; ++y) {
    const uint8_t* f = fila(y);
    // Shading reads the rows on either side; an edge row uses its own row and
    // half the divisor, and a one-row tile its own row for both.
    const uint8_t* fa = y > 0 ? fila(y - 1) : f;
    const uint8_t* fb = y + 1 < H ? fila(y + 1) : f;
    const int D = std::max(1, (y == 0 || y == H - 1) ? Divisor_Sombra / 2 : Divisor_Sombra);
    uint8_t* d = destino.Bits() + int64_t(y) * bd;
    int32_t* g = curvas ? rejilla.data() + size_t(y + 1) * size_t(GW) + 1 : nullptr;
    for (int x = 0; x < W; ++x) {
      const int q = Cuantiza(Altura(f + 2 * x, nativo), s);
      if (g) g[x] = q;
      // q_previa starts at INT32_MIN, which no quantised 16-bit height can give, so the first
      // pixel always looks its colour up.
      if (q != q_previa) {
        q_previa = q;
        c_previo = Colores_Hipsometricos.Get_Color(q);
      }
      int factor = 230;
      if (aj.sombreado) {
        const int a = cruda(fa + 2 * x), b = cruda(fb + 2 * x);
        // Level ground gives u = 100 and factor 156. With D = 500, a row above 100 higher than the
        // row below gives u = 151 and the darker factor 105; 100 lower gives 49 and 207. Factor
        // 256 would keep the full colour.
        int u = ((a - b) * 256) / D + 100;
        u = std::clamp(u, 0, 256);
        factor = std::min(std::abs(256 - u), 256);
      }
      d[3 * x] = uint8_t((c_previo.GetB() * factor) / 256);
      d[3 * x + 1] = uint8_t((c_previo.GetG() * factor) / 256);
      d[3 * x + 2] = uint8_t((c_previo.GetR() * factor) / 256);
    }
  }
  if (!curvas) return true;

  // The border of the grid: the image's own edge heights unless a neighbour
  // gives its own (each read within its own size).
  for (int x = 0; x < W; ++x) {
    // A border cell equal to its own pixel never counts as lower. These copies remain where a
    // neighbour is smaller than this tile.
    rejilla[size_t(x + 1)] = rejilla[size_t(GW + x + 1)];
    rejilla[size_t(H + 1) * GW + size_t(x + 1)] = rejilla[size_t(H) * GW + size_t(x + 1)];
  }
  for (int y = 0; y < H + 2; ++y) {
    rejilla[size_t(y) * GW] = rejilla[size_t(y) * GW + 1];
    rejilla[size_t(y) * GW + size_t(W + 1)] = rejilla[size_t(y) * GW + size_t(W)];
  }
  auto vecino = [&](int i) -> const TDibIG* {
    if (!vecinos || !vecinos->Existe(i)) return nullptr;
    const TDibIG& v = vecinos->Elem_Const(i);
    return (!v.Vacio() && v.Bits() && v.Bits_Por_Pixel() == 16) ? &v : nullptr;
  };
  // Neighbour 0 lies before the first row, 1 after the last, 2 to the left and 3 to the right.
  const TDibIG* v[4] = {vecino(0), vecino(1), vecino(2), vecino(3)};
  auto muestra = [&](const TDibIG& t, int x, int y) {
    return Cuantiza(Altura(t.Bits() + int64_t(y) * t.Bytes_Fila() + 2 * int64_t(x), nativo), s);
  };
  if (v[0])
    for (int x = 0; x < std::min(W, v[0]->Ancho()); ++x) rejilla[size_t(x + 1)] = muestra(*v[0], x, v[0]->Alto() - 1);
  if (v[1])
    for (int x = 0; x < std::min(W, v[1]->Ancho()); ++x)
      rejilla[size_t(H + 1) * GW + size_t(x + 1)] = muestra(*v[1], x, 0);
  if (v[2])
    for (int y = 0; y < std::min(H, v[2]->Alto()); ++y)
      rejilla[size_t(y + 1) * GW] = muestra(*v[2], v[2]->Ancho() - 1, y);
  if (v[3])
    for (int y = 0; y < std::min(H, v[3]->Alto()); ++y)
      rejilla[size_t(y + 1) * GW + size_t(W + 1)] = muestra(*v[3], 0, y);

  // An edge row or column is tested only if its neighbour exists.
  const int y0 = v[0] ? 0 : 1, y1 = v[1] ? H - 1 : H - 2;
  const int x0 = v[2] ? 0 : 1, x1 = v[3] ? W - 1 : W - 2;
  for (int y = y0; y <= y1; ++y) {
    uint8_t* d = destino.Bits() + int64_t(y) * bd;
    for (int x = x0; x <= x1; ++x) {
      if ((x == x0 || x == x1) && (y == y0 || y == y1)) continue;
      const size_t i = size_t(y + 1) * GW + size_t(x + 1);
      const int32_t q = rejilla[i];
      // Only the higher side is darkened, which keeps the line thin: with a step of 50, heights
      // 149 and 151 become 100 and 150, and just the second pixel is halved.
      if (q > rejilla[i - 1] || q > rejilla[i + 1] || q > rejilla[i - GW] || q > rejilla[i + GW]) {
        d[3 * x] >>= 1;
        d[3 * x + 1] >>= 1;
        d[3 * x + 2] >>= 1;
      }
    }
  }
  return true;
}
