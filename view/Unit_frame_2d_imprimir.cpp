// Printing the map from the 2D frame: the print dialog with the page frames
// over the map, the page layout against the printer's real page, and the
// print itself as a slow task with its progress window. Every page is
// painted even when one fails; the failed pages are then named and the print
// is not reported as done.
#include <QGuiApplication>
#include <QImage>
#include <QPrinter>
#include <QScreen>

#include <string>
#include <vector>

#include "Config_gps.h"
#include "Idioma_gps.h"
#include "Marcos_paginas_print.h"
#include "Monitor_proc.h"
#include "Plat_dialogs.h"
#include "Proceso_lento.h"
#include "Unit_form_imprimir_mapa.h"
#include "Unit_form_visor_asociados.h"
#include "Unit_frame_2d.h"

namespace {

// A drawing context over a printer page or a stand-in of the printer's resolution.
class TContextoImpresora : public IDC_Senderix {
 public:
  ~TContextoImpresora() override { Set_Canvas(nullptr); }
};

// Binds a context to a paint device for its life.
class TEnlaceDispositivo {
 public:
  TEnlaceDispositivo(IDC& dc, QPaintDevice* dispositivo) : dc_(dc), h_(Crea_HDC_Externo(dispositivo)), canvas_(h_) {
    if (h_) dc_.Set_Canvas(&canvas_);
  }
  ~TEnlaceDispositivo() {
    if (h_) dc_.Set_Canvas(nullptr);
    Libera_HDC(h_);
  }
  bool Valido() const { return h_ != nullptr; }

 private:
  IDC& dc_;
  HDCIG h_;
  TCanvasIG canvas_;
};

// The page of the printer in device pixels, in the orientation asked.
QRect Pagina_Impresora(QPrinter& impresora, bool apaisado) {
  impresora.setPageOrientation(apaisado ? QPageLayout::Landscape : QPageLayout::Portrait);
  return impresora.pageLayout().paintRectPixels(impresora.resolution());
}

std::string Lista_Paginas(const std::vector<int>& paginas) {
  std::string t;
  for (int p : paginas) {
    if (!t.empty()) t += ", ";
    t += std::to_string(p);
  }
  return t;
}

}  // namespace

void TFrame_2D::Imprime_Vista() {
  if (!visor_) return;
  TRectCoord r;
  if (visor_->Get_Zona_Visible(r)) Dialogo_Imprimir(r);
}

void TFrame_2D::PopupSelectImprimirClick() {
  if (!visor_ || !dc_) return;
  TRectIG banda = dc_->Rect_Seleccion;
  banda.Normaliza();
  TRectCoord r;
  if (dc_->Rect_a_RectCoord(banda, r)) Dialogo_Imprimir(r);
}

void TFrame_2D::Dialogo_Imprimir(const TRectCoord& r) {
  if (!visor_ || !dc_) return;
  QPrinter& impresora = Impresora ? *Impresora : Impresora_Mapas();
  // Without any printer the print dialog still offers a PDF file. It is
  // asked at every print, so that it shows the file and asks before
  // replacing it; leaving it is leaving the print. A printer handed to the
  // frame counts as chosen.
  if (!Impresora && Sin_Impresoras() && !Dialogo_Impresora(this, &impresora)) return;
  if (const std::string error = Error_Impresora(impresora); !error.empty()) {
    plat::Message_Box(error, Idioma_DorodEDE.Texto(1), plat::MB_OK | plat::MB_ICONERROR);
    return;
  }
  TRectCoord area = r;
  TRectCoord extension;
  visor_->Anyade_Limites_Documento(extension, false);
  if (extension.Valido && dc_->Get_Proyeccion()) {
    TRectCoord interseccion;
    TRectCoord::Interseccion_Proyeccion(interseccion, r, extension, *dc_->Get_Proyeccion());
    if (interseccion.Valido) area = interseccion;
  }
  const double v = dc_->Escala();
  if (!Form_Imprimir) {
    Form_Imprimir = new TForm_Imprimir_Mapa(this);
  }
  Form_Imprimir->Escala = v > 1e-7 ? 2000.0 / v : -1;
  Form_Imprimir->Apaisado = true;
  Form_Imprimir->Multiples = false;
  Form_Imprimir->adjustSize();
  if (const QScreen* s = QGuiApplication::primaryScreen()) {
    const QRect trabajo = s->availableGeometry();
    QPoint abajo_derecha = mapToGlobal(QPoint(width(), height()));
    abajo_derecha.setX(std::min(abajo_derecha.x(), trabajo.right()));
    abajo_derecha.setY(std::min(abajo_derecha.y(), trabajo.bottom()));
    Form_Imprimir->move(abajo_derecha.x() - Form_Imprimir->width(), abajo_derecha.y() - Form_Imprimir->height());
  }
  Form_Imprimir->OnCambio = [this] { Recalcula_Paginas(); };
  Form_Imprimir->OnCierre = [this](int resultado) { Fin_Dialogo_Imprimir(resultado); };
  if (!visor_->Marcos_Paginas) visor_->Marcos_Paginas = std::make_unique<TMarcosPaginasPrint>();
  visor_->Marcos_Paginas->Vacia_Paginas();
  visor_->Marcos_Paginas->Area = area;
  Form_Imprimir->Inicia();
  Recalcula_Paginas();
  visor_->Repinta(&Repintado_Normal);
}

void TFrame_2D::Recalcula_Paginas() {
  if (!visor_ || !visor_->Marcos_Paginas || !Form_Imprimir) return;
  QPrinter& impresora = Impresora ? *Impresora : Impresora_Mapas();
  try {
    // The page and resolution of the printer, without a job: a stand-in
    // picture of the printer's resolution gives the context its dots per millimetre.
    const QRect pagina = Pagina_Impresora(impresora, Form_Imprimir->Apaisado);
    QImage muestra(1, 1, QImage::Format_RGB32);
    const int puntos_metro = int(impresora.resolution() / 0.0254 + 0.5);
    muestra.setDotsPerMeterX(puntos_metro);
    muestra.setDotsPerMeterY(puntos_metro);
    TContextoImpresora dc;
    TEnlaceDispositivo enlace(dc, &muestra);
    int columnas = 1, filas = 1;
    double zoom = 1;
    TRectIG rect;
    Prepara_Paginas_Print(*visor_, dc, pagina.width(), pagina.height(), *visor_->Marcos_Paginas,
                          Form_Imprimir->Escala, Form_Imprimir->Multiples, columnas, filas, zoom, rect);
  } catch (...) {
    // The frames stay as they were.
  }
  visor_->Repinta(&Repintado_Normal);
}

void TFrame_2D::Fin_Dialogo_Imprimir(int resultado) {
  if (!visor_) return;
  if (resultado == 1 && visor_->Marcos_Paginas && Form_Imprimir) {
    TTareaImpresion tarea;
    tarea.Apaisado = Form_Imprimir->Apaisado;
    tarea.Visor = visor_;
    tarea.Escala = Form_Imprimir->Escala;
    tarea.Multiples = Form_Imprimir->Multiples;
    tarea.Area = visor_->Marcos_Paginas->Area;
    tarea.Impresora = Impresora ? Impresora : &Impresora_Mapas();
    DString error;
    if (!Ejecuta_Proceso_Lento(&TFrame_2D::Tarea_Imprimir, &tarea, error, "Printing...", Idioma_DorodEDE.Texto(1)) &&
        !error.Es_Vacia())
      plat::Message_Box(error.Texto(), Idioma_DorodEDE.Texto(1), plat::MB_OK | plat::MB_ICONERROR);
  }
  visor_->Marcos_Paginas.reset();
  visor_->Repinta(&Repintado_Normal);
}

bool TFrame_2D::Tarea_Imprimir(void* dato, DString& error, TMonitorProc* monitor) {
  auto& tarea = *static_cast<TTareaImpresion*>(dato);
  if (!tarea.Visor || !tarea.Impresora) return false;
  TVisor_Senderix& visor = *tarea.Visor;
  TPuntoCoord centro;
  if (!tarea.Area.Centro(centro)) return false;
  TMonitorProc propio;
  TMonitorProc* mon = monitor ? monitor : &propio;
  // The viewer's removals wait for (or cancel) this print.
  const TRenderRegistrado registro(visor.Renders_Documento, mon);
  QPrinter& impresora = *tarea.Impresora;
  impresora.setDocName("Senderix Map Printing");
  const QRect pagina_impresora = Pagina_Impresora(impresora, tarea.Apaisado);
  TContextoImpresora dc;
  TEnlaceDispositivo enlace(dc, &impresora);
  if (!enlace.Valido()) {
    error.Asigna_Texto("The print job could not be started");
    return false;
  }
  TMarcosPaginasPrint marcos;
  marcos.Area = tarea.Area;
  int columnas = 1, filas = 1;
  double zoom = 1;
  TRectIG pagina;
  if (!Prepara_Paginas_Print(visor, dc, pagina_impresora.width(), pagina_impresora.height(), marcos, tarea.Escala,
                             tarea.Multiples, columnas, filas, zoom, pagina)) {
    impresora.abort();
    error.Asigna_Texto("The map cannot be printed at this scale");
    return false;
  }
  const int total = columnas * filas;
  mon->Total = total;
  mon->Posicion = 0;
  if (tarea.Multiples) mon->Pon_Texto(("Printing Page 1/" + std::to_string(total)).c_str());
  const bool raster = config && config->Print_Using_Raster.Valor();
  std::vector<int> fallidas;
  for (int i = 0; i < filas; ++i)
    for (int j = 0; j < columnas; ++j) {
      const int k = i * columnas + j;
      TImagenIG imagen;
      TCanvasIG* canvas_impresora = dc.Get_Canvas();
      std::unique_ptr<TCanvasIG> canvas_imagen;
      if (raster) {
        if (!imagen.Crea(pagina.Ancho(), pagina.Alto())) {
          impresora.abort();
          error.Asigna_Texto("Error creating raster image buffer");
          return false;
        }
        canvas_imagen = std::make_unique<TCanvasIG>(imagen.Get_HDC());
        dc.Set_Canvas(canvas_imagen.get());
      }
      try {
        if (tarea.Multiples && size_t(k) < marcos.Paginas.size())
          dc.Zoom_Escala_Centro(marcos.Paginas[size_t(k)].Centro, zoom);
        // The compass and the scale bar go on the first sheet of the last row.
        const bool decoraciones = j == 0 && i == filas - 1;
        {
          TMonitorProcHijo hijo(mon, 1);
          visor.Pinta_En_Contexto(&hijo, dc, 0, false, decoraciones);
        }
        if (!visor.Sin_Referencia()) visor.Flota.Pinta_Flota(dc);
      } catch (...) {
        fallidas.push_back(k + 1);
      }
      if (raster) {
        dc.Set_Canvas(canvas_impresora);
        canvas_imagen.reset();
        if (!dc.Pinta_Imagen(imagen, pagina)) {
          impresora.abort();
          error.Asigna_Texto("Error creating raster image buffer (2)");
          return false;
        }
      }
      if (mon->Cancelado()) {
        impresora.abort();
        return false;
      }
      if (tarea.Multiples && k + 1 < total)
        mon->Pon_Texto(("Printing Page " + std::to_string(k + 2) + "/" + std::to_string(total)).c_str());
      if (k + 1 < total) impresora.newPage();
    }
  if (!fallidas.empty()) {
    error.Asigna_Texto(("The map was not printed completely: page(s) " + Lista_Paginas(fallidas) +
                        " of " + std::to_string(total) + " failed while they were drawn")
                           .c_str());
    return false;
  }
  return true;
}

void TDatos_DorodEDEwin::Abre_Imagen_Adjunta(TElementoGPS* elemento, const char* fichero, int parametro) {
  if (Frame && Frame->OnMuestraAsociado) {
    Frame->OnMuestraAsociado(fichero, parametro, Segundos_Desde_Adjunto);
    return;
  }
  TContenedor* contenedor = elemento ? elemento->Contenedor() : nullptr;
  QWidget* principal = Frame ? Frame->window() : nullptr;
  Form_Visor_Asociados(principal)->Muestra(contenedor, false, fichero);
}
