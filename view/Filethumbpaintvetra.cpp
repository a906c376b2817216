#include "Filethumbpaintvetra.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

#include "Ajuste_esquinas.h"
#include "Avisos.h"
#include "Charts.h"
#include "Color_ig.h"
#include "Datos_senderix.h"
#include "Dialogo_fichero.h"
#include "Dib_ig.h"
#include "Dibmask_ig.h"
#include "Dstring.h"
#include "Elemento_gps.h"
#include "Idc_senderix.h"
#include "Kml.h"
#include "Nom_fitx.h"
#include "Proyeccion.h"
#include "Rect_coord.h"
#include "Ventanas.h"
#include "Xml_qor.h"

namespace {

constexpr int kMercator = 2;
// GPX, KML and KMZ: documents of several elements.
constexpr int kTipo_Documento = 19;

bool Mismo_Nombre(const std::shared_ptr<const std::string>& s, const std::string& n) {
  return s && Compara_Sin_Mayusculas(s->c_str(), n.c_str()) == 0;
}

// The name without its folder.
std::string Sin_Carpeta(const std::string& f) {
  const size_t p = f.find_last_of("/\\");
  return p == std::string::npos ? f : f.substr(p + 1);
}

}  // namespace

namespace {
std::atomic<int> g_hilos_vivos{0};
}  // namespace

TThreadVistaPrevia::TThreadVistaPrevia(TFabrica fabrica)
    : TThreadQOR("TThreadVistaPrevia"), fabrica_(std::move(fabrica)) {
  ++g_hilos_vivos;
}

TThreadVistaPrevia::~TThreadVistaPrevia() { --g_hilos_vivos; }

int TThreadVistaPrevia::Hilos_Vivos() { return g_hilos_vivos.load(); }

std::string TThreadVistaPrevia::Nombre_Dibujado() {
  std::lock_guard<std::mutex> l(seccion_nombres_);
  return dibujado_ ? *dibujado_ : std::string();
}

std::string TThreadVistaPrevia::Nombre_Pedido() {
  std::lock_guard<std::mutex> l(seccion_nombres_);
  return pedido_ ? *pedido_ : std::string();
}

bool TThreadVistaPrevia::Solicita(TDatos_Senderix*, const TRectIG& rect, const TStringNomFitx& nombre) {
  const std::string n = nombre.Texto();
  if (!Arrancado()) {
    rect_ = rect;
    {
      TCriticalSectionQOREntra l(&seccion_imagen_);
      imagen_.Crea(rect.Ancho(), rect.Alto());
    }
    Pinta_Fondo(false);
    Arranca();
  }
  // The whole exchange under the name lock: the thread goes idle under it
  // only once it has drawn what was asked last, so no request is lost.
  std::lock_guard<std::mutex> l(seccion_nombres_);
  if (!Ocupado.load()) {
    if (Mismo_Nombre(dibujado_, n) || Mismo_Nombre(pedido_, n)) return true;
    pedido_ = std::make_shared<const std::string>(n);
    rect_ = rect;
    Ocupado.store(true);
    evento_.Activa();
    return false;
  }
  if (Mismo_Nombre(pedido_, n)) return false;
  pedido_ = std::make_shared<const std::string>(n);
  Reiniciar.store(true);
  // Straight into the monitor too: some readers poll its flag without asking it.
  monitor_.Flag_Cancelado.store(true);
  return false;
}

bool TThreadVistaPrevia::Parate() {
  for (int i = 0; i < Rondas_Parada && !Acabado.load(); ++i) {
    Parar.store(true);
    Reiniciar.store(true);
    monitor_.Flag_Cancelado.store(true);
    evento_.Activa();
    std::this_thread::sleep_for(std::chrono::milliseconds(Espera_Ronda_Ms));
  }
  if (!Acabado.load()) Envia_Aviso(8001, "TThreadVistaPrevia::Parate() 5s tout", 1);
  return Acabado.load();
}

bool TThreadVistaPrevia::Copia_Imagen(IDC& dc, const TRectIG& destino) {
  TCriticalSectionQOREntra l(&seccion_imagen_);
  if (!imagen_.Tiene_Bitmap()) return false;
  return dc.Pinta_Imagen_Escalada(destino, TRectIG(0, 0, imagen_.Ancho(), imagen_.Alto()), imagen_, SRCCOPY);
}

void TThreadVistaPrevia::Run() {
  Arrancado_Hilo.store(true);
  while (!Parar.load()) {
    evento_.Espera(TEventQOR::INFINITO);
    if (Parar.load()) break;
    for (;;) {
      try {
        Genera_Vista();
      } catch (...) {
        // A file that breaks its reader leaves the blank or partial picture,
        // as its final one: it is not read again and again.
        std::lock_guard<std::mutex> l(seccion_nombres_);
        if (!Reiniciar.load()) dibujado_ = pedido_;
      }
      std::lock_guard<std::mutex> l(seccion_nombres_);
      if (Parar.load() || !pedido_ || (dibujado_ && *dibujado_ == *pedido_)) {
        Ocupado.store(false);
        break;
      }
    }
  }
  Ocupado.store(false);
  Acabado.store(true);
}

void TThreadVistaPrevia::Publica(TImagenIG& trabajo) {
  TCriticalSectionQOREntra l(&seccion_imagen_);
  if (!imagen_.Tiene_Bitmap()) return;
  IDC_Senderix copia;
  TCanvasIG canvas(imagen_.Get_HDC());
  copia.Set_Canvas(&canvas);
  copia.Pinta_Imagen(trabajo, TRectIG(0, 0, imagen_.Ancho(), imagen_.Alto()));
  copia.Set_Canvas(nullptr);
}

void TThreadVistaPrevia::Pinta_Fondo(bool icono) {
  const TRectIG r(0, 0, rect_.Ancho(), rect_.Alto());
  TImagenIG trabajo;
  if (!trabajo.Crea(r.Ancho(), r.Alto())) return;
  {
    IDC_Senderix dc;
    TCanvasIG canvas(trabajo.Get_HDC());
    dc.Set_Canvas(&canvas);
    const TColorIG cara = TColorIG::Color_Boton();
    dc.Set_Pluma(cara, 1);
    dc.Set_Brocha(cara);
    dc.Pinta_Rectangulo(r);
    if (icono) {
      // The waiting picture, read here: the symbol cache belongs to the main thread.
      static const std::string fichero =
          (std::filesystem::path(Directorio_Programa().Texto()) / "symbols" / "internal" / "relojtierra.bmp").string();
      TDibIGyMask reloj;
      DString error;
      if (reloj.Lee(fichero.c_str(), error)) {
        const TRectIG destino(r.Ancho() / 2 - 16, r.Alto() / 2 - 16, r.Ancho() / 2 + 16, r.Alto() / 2 + 16);
        const TRectIG origen(0, 0, reloj.Imagen().Ancho(), reloj.Imagen().Alto());
        dc.Pinta_Dib_Mascara(destino, origen, reloj.Imagen().Datos_Dib(), reloj.Mascara().Datos_Dib());
      }
    }
    dc.Set_Canvas(nullptr);
  }
  Publica(trabajo);
}

void TThreadVistaPrevia::Genera_Vista() {
  std::shared_ptr<const std::string> fichero;
  TRectIG rect;
  {
    // The name and the restart flag change together under this lock: a
    // restart seen from here on asks for a newer name than this one.
    std::lock_guard<std::mutex> l(seccion_nombres_);
    fichero = pedido_;
    rect = rect_;
    Reiniciar.store(false);
  }
  if (!fichero) return;
  monitor_.Reinicia();
  // Readers that poll the cancel flag directly see a restart asked before
  // the monitor was cleared as well.
  if (Reiniciar.load() || Parar.load()) monitor_.Flag_Cancelado.store(true);
  auto fin = [&] {
    std::lock_guard<std::mutex> l(seccion_nombres_);
    // An interrupted picture is not that file's: a request for it again
    // (asked away and back) draws it anew.
    dibujado_ = Reiniciar.load() ? nullptr : fichero;
    Dibujos.fetch_add(1);
  };
  const int tipo = Tipo_Elemento_Extension(fichero->c_str());
  std::vector<std::unique_ptr<TElementoGPS>> elementos;
  DString error;
  bool abierto = false;
  if (tipo == kTipo_Documento) {
    // A GPX, KML or KMZ file holds tracks, routes and waypoints at once: the
    // factory has no element for it, its reader gives them all.
    Pinta_Fondo(true);
    VectorP<TElementoGPS> leidos(10, 10, true);
    TEstadoXML estado;
    abierto = Lee_Fichero_GPX_KML(estado, fichero->c_str(), leidos, error, &monitor_);
    while (leidos.Num_Elems() > 0) elementos.emplace_back(leidos.Quita_Elem(leidos.Primer_Indice()));
  } else if (TElementoGPS* e = tipo >= 0 && fabrica_ ? fabrica_(tipo) : nullptr) {
    elementos.emplace_back(e);
    Pinta_Fondo(true);
    abierto = e->Abre(fichero->c_str(), error, &monitor_);
  } else {
    Pinta_Fondo(false);
    fin();
    return;
  }
  bool dibujado = false;
  if (abierto && !elementos.empty() && !monitor_.Cancelado()) dibujado = Dibuja(elementos, rect, *fichero);
  elementos.clear();
  if (!dibujado) Pinta_Fondo(false);
  fin();
}

bool TThreadVistaPrevia::Dibuja(std::vector<std::unique_ptr<TElementoGPS>>& elementos, const TRectIG& rect,
                                const std::string& fichero) {
  TRectCoord limites;
  for (auto& e : elementos) e->Anyade_Limites(limites);
  TMapa* mapa = elementos.size() == 1 ? dynamic_cast<TMapa*>(elementos.front().get()) : nullptr;
  DString error;
  if (limites.Valido && mapa) {
    bool falta = false;
    mapa->Carga(0, error, falta, false, &monitor_);
    limites.Vacia();
    mapa->Anyade_Limites(limites);
  }
  TProyeccion proyeccion;
  const bool propia =
      elementos.size() == 1 && elementos.front()->Proyeccion(proyeccion) && !proyeccion.Esta_Vacia();
  if (propia)
    proyeccion.Asigna_Metrico(1);
  else
    proyeccion.Asigna_Tipo(kMercator);
  const TRectIG r(0, 0, rect.Ancho(), rect.Alto());
  TImagenIG trabajo;
  if (!trabajo.Crea(r.Ancho(), r.Alto())) return false;
  IDC_Senderix dc;
  TCanvasIG canvas(trabajo.Get_HDC());
  dc.Set_Canvas(&canvas);
  dc.Set_Proyeccion(proyeccion);
  dc.W = TMatriz3();
  dc.W.m[4] = -1.0;  // north up
  dc.Escala_Zoom = 1.0;
  dc.Pon_Escala(1.0);
  dc.Pon_Rect(r);
  dc.Calcula_Transformacion();
  if (limites.Valido) {
    dc.Zoom_Rect_Coord(limites, false);
    Ajusta_Esquinas(dc, limites, 1.0);
  }
  if (!propia) dc.Zoom_Paso_Amplia(nullptr);
  TParamsSubTDib params;
  const std::string nombre = Sin_Carpeta(fichero);
  bool dibujado = false;
  for (int ronda = 0;; ++ronda) {
    if (ronda > 0) {
      // Tiles still arriving: look again shortly, unless asked for another file.
      for (int t = 0; t < Espera_Redibujo_Ms / 10 && !Reiniciar.load(); ++t)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      if (Reiniciar.load()) break;
      // Without the map's events nothing tells it that tiles have arrived:
      // its reduced copy is read again.
      if (mapa) mapa->Refresca_Subchart = true;
    }
    params.completado_medio = 1.0;
    const TColorIG cara = TColorIG::Color_Boton();
    dc.Set_Pluma(cara, 1);
    dc.Set_Brocha(cara);
    dc.Pinta_Rectangulo(r);
    if (mapa)
      mapa->Pinta_Con_Params(dc, 4, -1, &params);
    else
      for (auto& e : elementos) e->Pinta(dc, 4, -1);
    dc.Set_Alineacion_Texto(TA_LEFT | TA_TOP);
    dc.Set_Color_Texto(TColorIG::Negro());
    dc.Set_Color_Fondo(TColorIG::Blanco());
    dc.Set_Modo_Fondo(OPAQUE);
    dc.Escribe_Texto(2, 2, nombre.c_str());
    // A drawing cut short by a new request is not shown.
    if (Reiniciar.load()) break;
    Publica(trabajo);
    dibujado = true;
    if (params.completado_medio >= Completado_Final) break;
  }
  dc.Set_Canvas(nullptr);
  return dibujado;
}

// ---------------------------------------------------------------------------

TFileThumbPaintVetra::TFileThumbPaintVetra(TDatos_Senderix* documento)
    : Fabrica([](int tipo) { return TDatos_Senderix::Crea_Elemento(tipo, nullptr); }), documento_(documento) {}

TFileThumbPaintVetra::~TFileThumbPaintVetra() {
  if (!hilo_) return;
  TRelojTierra reloj;
  // A thread still inside a long open is left to end by itself and free
  // itself then: it holds nothing of the painter or the document.
  if (hilo_->Parate())
    delete hilo_;
  else
    hilo_->Libera_Al_Terminar(true);
}

bool TFileThumbPaintVetra::Pinta_Preview(const TRectIG& rect, IDC& dc, const TStringNomFitx& fichero) {
  if (!hilo_) hilo_ = new TThreadVistaPrevia(Fabrica);
  const bool final = hilo_->Solicita(documento_, rect, fichero);
  hilo_->Copia_Imagen(dc, rect);
  return final;
}
