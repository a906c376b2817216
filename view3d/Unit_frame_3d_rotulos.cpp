// The 3D frame's graph and logo over the scene. The graph picture comes from
// the host (the track graphs) each time the 3D tracks are rebuilt and sits in
// the lower right corner at its own pixel size; during playback the host
// tells where the playback time lies on it. The logo is the configured
// picture or the product's, at the top of the view.
#include <GL/gl.h>

#include "Config_gps.h"
#include "Dib_ig.h"
#include "Rotulos_3d.h"
#include "Unit_frame_3d.h"
#include "Visor_senderix.h"

void TFrame_3D::Enlaza_Grafica() {
  tracks3d_.Imagen_Grafica = [this](TDibIG& imagen, int ancho, int alto) {
    if (OnPideImagen) OnPideImagen(this, imagen, ancho, alto);
  };
  tracks3d_.Textura_Grafica = [this](TDibIG* imagen) { Carga_Textura_Grafica(imagen); };
}

void TFrame_3D::Carga_Textura_Grafica(TDibIG* imagen) {
  if (!dc_.Hay_Contexto()) return;
  dc_.Activa_Contexto();
  Textura_Grafica.Libera();
  if (!imagen) return;
  Textura_Grafica.Mezcla = true;
  DString error;
  dc_.Crea_Textura(*imagen, nullptr, Textura_Grafica, 32, error, -1);
}

void TFrame_3D::Pinta_Grafica(IDC_3D_Coords& dc) {
  if (!Textura_Grafica.Es_Valida() || !config || !config->Draw_Graphs_3D.Valor()) return;
  dc.Inicia_2D();
  dc.Activa_Profundidad(false);
  const int w = int(dc.Ancho());
  const int W = Textura_Grafica.Ancho, H = Textura_Grafica.Alto;
  const vector3D esquinas[4] = {vector3D(w - W, 0, 0), vector3D(w, 0, 0), vector3D(w, H, 0), vector3D(w - W, H, 0)};
  const vector2D puntos[4] = {vector2D(0, H), vector2D(W, H), vector2D(W, 0), vector2D(0, 0)};
  dc.Pinta_Poligono_Textura(esquinas, puntos, 4, Textura_Grafica);
  int columna = 0;
  if (nucleo_.Jugando && OnValorGrafica && Columna_Cursor_Grafica(w, W, OnValorGrafica(this), columna)) {
    dc.Grosor_Linea(1);
    dc.Pinta_Linea(vector3D(columna, 0, 0), vector3D(columna, H, 0));
  }
  dc.Restaura_Matrices();
  dc.Activa_Profundidad(true);
}

void TFrame_3D::Pinta_Logo(IDC_3D_Coords& dc) {
  if (!Textura_Logo.Es_Valida()) return;
  if (!Logo_Propio && !(visor_ && visor_->Flota.Hilo_Tercer_Puerto())) return;
  dc.Activa_Profundidad(false);
  const double cx = 0.5, cy = 0.9;
  double hx = 0.3, hy = 0.3;
  Tamanyo_Logo_3D(Textura_Logo.Ancho, Textura_Logo.Alto, hx, hy);
  const int W = Textura_Logo.Ancho, H = Textura_Logo.Alto;
  const vector3D esquinas[4] = {vector3D(cx - hx, cy - hy, 0), vector3D(cx + hx, cy - hy, 0),
                                vector3D(cx + hx, cy + hy, 0), vector3D(cx - hx, cy + hy, 0)};
  const vector2D puntos[4] = {vector2D(0, H), vector2D(W, H), vector2D(W, 0), vector2D(0, 0)};
  dc.Guarda_Matrices();
  dc.Pinta_Poligono_Textura(esquinas, puntos, 4, Textura_Logo);
  dc.Restaura_Matrices();
  dc.Activa_Profundidad(true);
}
