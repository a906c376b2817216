// The pictures of the 3D frame's background: the sky picture of background
// type 2, which wraps around the heading, and the globe map cut into tiles
// that are draped over the sphere parts of the globe in space mode.
//
// OpenGL repeats a texture only over the whole uploaded square: a picture
// whose sides are not powers of two would be stretched into a corner of a
// grey square and the wrap would show the grey. The sky picture is therefore
// resampled to powers of two before it is uploaded; its colours are read
// from the picture as it was.
#include <algorithm>
#include <cmath>

#include "Charts.h"
#include "Config_gps.h"
#include "Dib_ig.h"
#include "Unit_frame_3d.h"
#include "Visor_senderix.h"

namespace {

constexpr double kPi_Texturas = 3.141592653589793;

// The power of two nearest to n, within 16 and the texture limit.
int Potencia_Dos(int n, int limite) {
  int p = 16;
  while (p * 2 <= limite && p * 2 <= n + n / 2) p *= 2;
  return std::max(16, std::min(p, std::max(16, limite)));
}

bool Es_Potencia_Dos(int n) { return n >= 16 && (n & (n - 1)) == 0; }

}  // namespace

void TFrame_3D::Carga_Textura_Fondo(TDibIG* dibujo) {
  Textura_Fondo.Libera();
  if (!dibujo || dibujo->Ancho() <= 0 || dibujo->Alto() <= 0) return;
  const int limite = dc_.Tamanyo_Max_Textura();
  TDibIG* fuente = dibujo;
  TDibIG escalado;
  // Palette pictures have no texture format of their own: they go at 24 bits.
  if (dibujo->Bits_Por_Pixel() < 16 || !Es_Potencia_Dos(dibujo->Ancho()) || !Es_Potencia_Dos(dibujo->Alto()) ||
      dibujo->Ancho() > limite || dibujo->Alto() > limite) {
    const int bits = dibujo->Bits_Por_Pixel() >= 16 ? dibujo->Bits_Por_Pixel() : 24;
    const int w = Potencia_Dos(dibujo->Ancho(), limite), h = Potencia_Dos(dibujo->Alto(), limite);
    // The same row order as the picture, so that rows are copied as they lie.
    if (!escalado.Crea(w, dibujo->Alto_Con_Signo() < 0 ? -h : h, bits)) return;
    if (bits != dibujo->Bits_Por_Pixel()) {
      TDibIG copia;
      if (!copia.Copia(*dibujo)) return;
      copia.Convierte_Bits_Pixel(bits);
      if (!escalado.Copia_Rect_Escalado(TRectIG(0, 0, w, h), TRectIG(0, 0, copia.Ancho(), copia.Alto()), copia))
        return;
    } else if (!escalado.Copia_Rect_Escalado(TRectIG(0, 0, w, h), TRectIG(0, 0, dibujo->Ancho(), dibujo->Alto()),
                                             *dibujo)) {
      return;
    }
    fuente = &escalado;
  }
  Textura_Fondo.Clamp = false;
  Textura_Fondo.Mezcla = false;
  DString error;
  if (!dc_.Crea_Textura(*fuente, nullptr, Textura_Fondo, fuente->Bits_Por_Pixel(), error, -1)) Textura_Fondo.Libera();
}

void TFrame_3D::Carga_Globo() {
  for (TTexturaIG& t : Teselas_Globo) t.Libera();
  globo_listo_ = false;
  reparto_globo_ = TRepartoGlobo();
  // The globe's list drapes the tiles it was recorded with; the photos'
  // icons may come from a context that was replaced (made again on use).
  lista_globo_.reset();
  iconos_fotos_.clear();
  if (visor_) {
    // The layer textures draw the globe's map on the worker: it ends first.
    visor_->Detiene_Renders();
    visor_->Charts.Carga_Mapa_Globo();
    TMapa* globo = visor_->Charts.Mapa_Globo.get();
    TDibIG* mapa = globo ? globo->Imagen : nullptr;
    if (mapa && mapa->Ancho() > 0 && mapa->Alto() > 0) {
      const TRepartoGlobo r = Reparto_Globo(mapa->Ancho(), mapa->Alto());
      reparto_globo_ = r;
      const bool abajo_arriba = mapa->Alto_Con_Signo() > 0;
      bool bien = r.Ancho_Tesela > 0 && r.Alto_Tesela > 0;
      for (int i = 0; bien && i < r.Filas; ++i)
        for (int j = 0; bien && j < r.Columnas; ++j) {
          // Row i counts from the south. Rows are copied as they lie in
          // memory, so the tile keeps the map's row order; its texture then
          // starts with its southern row, as the sphere part does.
          const int desde_sur = i * r.Alto_Tesela;
          const int top = abajo_arriba ? desde_sur : mapa->Alto() - desde_sur - r.Alto_Tesela;
          TDibIG tesela;
          const int lado = kLado_Tesela_Globo;
          bien = tesela.Crea(lado, abajo_arriba ? lado : -lado, 24) &&
                 tesela.Copia_Rect_Escalado(TRectIG(0, 0, lado, lado),
                                            TRectIG(j * r.Ancho_Tesela, top, (j + 1) * r.Ancho_Tesela,
                                                    top + r.Alto_Tesela),
                                            *mapa);
          if (!bien) break;
          TTexturaIG& t = Teselas_Globo[i * 4 + j];
          t.Clamp = false;
          DString error;
          bien = dc_.Crea_Textura(tesela, nullptr, t, 24, error, -1);
        }
      globo_listo_ = bien;
      if (!bien)
        for (TTexturaIG& t : Teselas_Globo) t.Libera();
    }
  }
  if (config && config->Space_3D_Enabled.Valor()) Libera_Lista();
}

void TFrame_3D::Libera_Texturas_Fondo() {
  Textura_Fondo.Libera();
  for (TTexturaIG& t : Teselas_Globo) t.Libera();
  globo_listo_ = false;
  lista_globo_.reset();
  // The photos' icons hold textures and lists of this context too.
  iconos_fotos_.clear();
}

void TFrame_3D::Pinta_Cielo_Dibujo(IDC_3D_Coords& dc, double q, double e, double m, double a) {
  if (!Textura_Fondo.Es_Valida()) return;
  const double W = Textura_Fondo.Ancho, H = Textura_Fondo.Alto;
  const double z = 0.9999996;
  const double t = q + cielo_.Altura_Cielo;
  const vector3D v[10] = {{-a, q + e, z},      {-a, t + e, z}, {-0.5 * a, t + m, z}, {0, t, z},
                          {0.5 * a, t + m, z}, {a, t + e, z},  {a, q + e, z},        {0.5 * a, q + m, z},
                          {0, q, z},           {-0.5 * a, q + m, z}};
  // Four pictures around the horizon; the middle of the view at c.
  const double U = 4 * W;
  const double c = (dc.Rumbo + kPi_Texturas + camara_.Angulo_Cielo) * U / (2 * kPi_Texturas);
  const double k = U / 360 * 30 * a;
  const double u[10] = {c - k, c - k, c - k / 2, c, c + k / 2, c + k, c + k, c + k / 2, c, c - k / 2};
  vector2D puntos[10];
  for (int i = 0; i < 10; ++i) puntos[i] = vector2D(u[i], i >= 1 && i <= 5 ? 1.0 : H - 1);
  dc.Pinta_Poligono_Textura(v, puntos, 10, Textura_Fondo);
}

void TFrame_3D::Pinta_Teselas_Globo(IDC_3D_Coords& dc, double R) {
  const TRepartoGlobo& r = reparto_globo_;
  const double s = r.Filas == 1 ? kPi_Texturas : kPi_Texturas / 2;
  for (int i = 0; i < r.Filas; ++i)
    for (int j = 0; j < r.Columnas; ++j) {
      // Longitude start and end, latitude end and start.
      const double lon = j * s - kPi_Texturas, lat = i * s - kPi_Texturas / 2;
      const double rangos[4] = {lon, lon + s, lat + s, lat};
      dc.Pinta_Esfera_Textura(vector3D(0, 0, 0), R, R, R, TColorIG::Blanco(), 0, &Teselas_Globo[i * 4 + j], true, 64,
                              rangos);
    }
}
