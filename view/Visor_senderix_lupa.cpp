// The viewer's side of the magnifier and of the render worker: the magnifier
// picture rendered twice enlarged off the main thread, the base image handed
// to the worker while the magnifier is on, the magnifier window's copy of a
// part of that picture, and the stop of every render before the document
// changes.
#include <chrono>
#include <thread>

#include "Config_visor.h"
#include "Monitor_proc.h"
#include "Visor_senderix.h"

namespace {

// Binds the context to a picture for its life and gives the old canvas back.
class TEnlace {
 public:
  TEnlace(IDC& dc, TImagenIG& imagen) : dc_(dc), antes_(dc.Get_Canvas()), canvas_(imagen.Get_HDC()) {
    dc_.Set_Canvas(&canvas_);
  }
  ~TEnlace() { dc_.Set_Canvas(antes_); }

 private:
  IDC& dc_;
  TCanvasIG* antes_;
  TCanvasIG canvas_;
};

// A context of its own over the magnifier picture.
class TContextoLupa : public IDC_Senderix {
 public:
  ~TContextoLupa() override { Set_Canvas(nullptr); }
};

bool Lupa_Activa() { return config_visor && config_visor->Ver_Vista_Lupa.Valor(); }

}  // namespace

void TVisor_Senderix::Pide_Render(int trabajo) {
  if (!Hilo_Lupa) Hilo_Lupa = std::make_unique<TThreadRepintadoLupa>();
  if (!Estado_Lupa) Estado_Lupa = std::make_unique<TEstadoLupa>();
  if (trabajo == TThreadRepintadoLupa::Trabajo_Lupa) {
    std::lock_guard<std::mutex> l(Estado_Lupa->Mutex);
    TEstadoLupa& e = *Estado_Lupa;
    Dc->Get_Vista(e.Vista);
    e.Con_Proyeccion = Dc->Get_Proyeccion() != nullptr;
    if (e.Con_Proyeccion) e.Proyeccion.Copia(Dc->Get_Proyeccion());
    e.Rect = Dc->Rect_Vista;
    e.Escala = Dc->Escala();
    e.Coordenadas_Planas = Dc->Coordenadas_Planas;
    e.Valido = e.Rect.Ancho() > 0 && e.Rect.Alto() > 0;
  }
  Hilo_Lupa->Pide(this, trabajo);
}

void TVisor_Senderix::Pinta_Imagen_Lupa(TMonitorProc* monitor) {
  if (!Estado_Lupa) return;
  TContextoLupa dc;
  TRectIG rect;
  {
    std::lock_guard<std::mutex> l(Estado_Lupa->Mutex);
    const TEstadoLupa& e = *Estado_Lupa;
    if (!e.Valido) return;
    if (e.Con_Proyeccion) dc.Set_Proyeccion(e.Proyeccion);
    dc.Pon_Rect(e.Rect);
    dc.Set_Vista(e.Vista);
    dc.Pon_Escala(e.Escala);
    dc.Coordenadas_Planas = e.Coordenadas_Planas;
    rect = e.Rect;
  }
  dc.Calcula_Transformacion();
  TPuntoCoord centro;
  const bool con_centro = dc.Pixel_a_Coord(rect.Centro(), centro);
  const TRectIG grande(0, 0, int(rect.Ancho() * Factor_Lupa), int(rect.Alto() * Factor_Lupa));
  dc.Pon_Rect(grande);
  dc.Calcula_Transformacion();
  if (con_centro) dc.Zoom_Escala_Centro(centro, dc.Escala() * Factor_Lupa);
  if (Imagen_Lupa.Ancho() != grande.Ancho() || Imagen_Lupa.Alto() != grande.Alto())
    Imagen_Lupa.Crea(grande.Ancho(), grande.Alto());
  Imagen_Lupa.posicion = grande;
  Rect_Lupa = grande;
  TEnlace enlace(dc, Imagen_Lupa);
  Pinta_En_Contexto(monitor, dc, 0, false, true);
}

void TVisor_Senderix::Pinta_Fondo(TMonitorProc* monitor) {
  // The main thread waits meanwhile, so the screen context is the worker's.
  IDC_Senderix& dc = *Dc;
  const TRectIG r = dc.Rect_Vista;
  const int ancho = r.Ancho() > 0 ? r.Ancho() : 1, alto = r.Alto() > 0 ? r.Alto() : 1;
  TImagenIG& imagen = *Imagen_Base;
  if (imagen.Ancho() != ancho || imagen.Alto() != alto) imagen.Crea(ancho, alto);
  imagen.posicion = TRectIG(0, 0, ancho, alto);
  TEnlace enlace(dc, imagen);
  Pinta_En_Contexto(monitor, dc, 1, false, true);
}

void TVisor_Senderix::Pinta_Imagen_Base(IDC_Senderix& dc) {
  if (Lupa_Activa() && Hilo_Lupa && Hilo_Lupa->Libre()) {
    Paso_Pintura = 37;
    Pide_Render(TThreadRepintadoLupa::Trabajo_Base);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    Hilo_Lupa->Espera();
  } else {
    Paso_Pintura = 36;
    Pinta_en_Imagen(*Imagen_Base, dc.Rect_Vista, dc, 1);
  }
  if (Lupa_Activa() && Lupa_Caducada) {
    if (dc.Moviendo) {
      Paso_Pintura = 39;
      if (Imagen_Lupa.Tiene_Bitmap()) {
        TEnlace enlace(dc, Imagen_Lupa);
        dc.Set_Pluma(TColorIG::Blanco(), 1);
        dc.Set_Brocha(TColorIG::Blanco());
        dc.Pinta_Rectangulo(TRectIG(0, 0, Imagen_Lupa.Ancho(), Imagen_Lupa.Alto()));
      }
    } else {
      // Asked for once the paint has ended (TPausaLupa): the worker must not
      // read the document while the overlays are drawn.
      Paso_Pintura = 38;
      Lupa_Pendiente = 1;
    }
  }
  Lupa_Caducada = 1;
}

void TVisor_Senderix::Pinta_Lupa(const TPointIG& punto, const TRectIG& r, IDC& dc) {
  const int ancho = r.Ancho(), alto = r.Alto();
  if (Hilo_Lupa && Hilo_Lupa->Listo() && Imagen_Lupa.Tiene_Bitmap()) {
    dc.Set_Pluma(TColorIG::Blanco(), 1);
    dc.Set_Brocha(TColorIG::Blanco());
    dc.Pinta_Rectangulo(r);
    const int ox = int(punto.x * Factor_Lupa) - ancho / 2, oy = int(punto.y * Factor_Lupa) - alto / 2;
    // Only the part that lies on the picture is copied.
    const int x0 = std::max(ox, 0), y0 = std::max(oy, 0);
    const int x1 = std::min(ox + ancho, Imagen_Lupa.Ancho()), y1 = std::min(oy + alto, Imagen_Lupa.Alto());
    if (x1 > x0 && y1 > y0)
      dc.Pinta_Imagen_Parcial(TRectIG(r.left + x0 - ox, r.top + y0 - oy, r.left + x1 - ox, r.top + y1 - oy),
                              Imagen_Lupa, TPointIG{x0, y0});
    dc.Set_Pluma(TColorIG::Negro(), 1);
    const int cx = r.left + ancho / 2, cy = r.top + alto / 2;
    dc.Pinta_Linea(r.left, cy, r.right, cy);
    dc.Pinta_Linea(cx, r.top, cx, r.bottom);
    return;
  }
  // No picture yet: a white sheet crossed by its diagonals.
  dc.Set_Pluma(TColorIG::Negro(), 1);
  dc.Set_Brocha(TColorIG::Blanco());
  dc.Pinta_Rectangulo(r);
  dc.Pinta_Linea(r.left, r.top, r.right, r.bottom);
  dc.Pinta_Linea(r.left, r.bottom, r.right, r.top);
}

bool TVisor_Senderix::Rects_Miniatura(const TRectIG& miniatura, TRectIG& zona, TRectIG& vista) {
  TRectCoord extension;
  if (miniatura.Ancho() <= 0 || miniatura.Alto() <= 0 || !Calcula_Extension(extension)) return false;
  // The miniature's own view, as the base painting renders it.
  TContextoLupa mini;
  if (TProyeccion* p = Dc->Get_Proyeccion()) mini.Set_Proyeccion(*p);
  TVistaIDVare v;
  Dc->Get_Vista(v);
  mini.Set_Vista(v);
  mini.Pon_Escala(Dc->Escala());
  mini.Coordenadas_Planas = Dc->Coordenadas_Planas;
  mini.Pon_Rect(TRectIG(0, 0, miniatura.Ancho(), miniatura.Alto()));
  mini.Calcula_Transformacion();
  mini.Zoom_Rect_Coord(extension, true);
  TRectCoord todo;
  if (!mini.Rect_a_RectCoord(TRectIG(0, 0, miniatura.Ancho(), miniatura.Alto()), todo)) return false;
  Dc->Zona = todo;
  Dc->Calcula_Zona();
  Dc->Vista_En_Miniatura(miniatura, zona, vista);
  return true;
}

void TVisor_Senderix::Detiene_Renders() {
  if (Hilo_Lupa) Hilo_Lupa->Cancela_y_Espera();
  Renders_Documento.Cancela_y_Espera();
}

void TVisor_Senderix::Para_Hilo_Lupa() {
  if (Hilo_Lupa) Hilo_Lupa->Para();
}

TVisor_Senderix::TPausaLupa::TPausaLupa(TVisor_Senderix& v) : v_(v) {
  if (v_.Hilo_Lupa && !v_.Hilo_Lupa->Libre()) {
    relanza_ = true;
    v_.Hilo_Lupa->Cancela_y_Espera();
  }
}

TVisor_Senderix::TPausaLupa::~TPausaLupa() {
  const bool pide = v_.Lupa_Pendiente || relanza_;
  v_.Lupa_Pendiente = 0;
  if (pide && Lupa_Activa()) v_.Pide_Render(TThreadRepintadoLupa::Trabajo_Lupa);
}
