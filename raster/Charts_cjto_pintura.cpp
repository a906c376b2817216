// Drawing the chart set as a whole: opaque maps first, each clipped to what
// no earlier map of the display order has drawn, so every screen pixel is
// drawn once; the background colour where no map lies; then see-through
// pictures and vector maps blended on top (a see-through map is solid where
// nothing lies beneath it); the companions and container layers last. Also
// the loading progress the main window polls, reloads, the heading-up
// rotation of all pictures, the export palette and the globe picture.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "Balizas.h"
#include "Charts.h"
#include "Config_gps.h"
#include "Dib_formato.h"
#include "Idc_senderix.h"
#include "Mapa_vectorial_interfaz.h"
#include "Monitor_proc.h"
#include "Plat_folders.h"
#include "Thread_girar_charts_2.h"
#include "Vol_gps.h"

namespace {

// Night vision wins over the configured colour; without a configuration the background is white.
TColorIG Fondo_Mapas() {
  if (config && config->Vision_Nocturna.Valor()) return TColorIG::Negro();
  return TColorIG(uint32_t(config ? config->Color_Fondo_Mapa.Valor() : 0xFFFFFF));
}

// A context of the view's size over an off-screen picture that sees the
// world as the view does.
class TContextoFuera : public IDC_Senderix {
 public:
  explicit TContextoFuera(IDC_Senderix& vista) {
    // A view without area still gets a picture of one pixel by one, so there is something to
    // attach the canvas to.
    const TRectIG r = vista.Get_Rect();
    imagen.Crea(std::max(r.Ancho(), 1), std::max(r.Alto(), 1));
    canvas_ = std::make_unique<TCanvasIG>(imagen.Get_HDC());
    Set_Canvas(canvas_.get());
    Pon_Rect(r);
    if (TProyeccion* p = vista.Get_Proyeccion()) Set_Proyeccion(*p);
    TVistaIDVare v;
    vista.Get_Vista(v);
    Set_Vista(v);
    Pon_Escala(vista.Escala());
    Coordenadas_Planas = vista.Coordenadas_Planas;
    Moviendo = vista.Moviendo;
    factor = vista.factor;
  }
  // The base class outlives canvas_, so its pointer is cleared before the member is destroyed.
  ~TContextoFuera() override { Set_Canvas(nullptr); }

  TImagenIG imagen;

 private:
  // Declared after imagen, so it is destroyed before the picture whose device context it draws on.
  std::unique_ptr<TCanvasIG> canvas_;
};

}  // namespace

// A visible container is replaced by its submaps, one level deep, in its own place in the order.
// Submaps are not tested for visibility here.
void TCjtoCharts::Mapas_A_Pintar(VectorP<TMapa>& lista, double) {
  for (TMapa* m : Orden) {
    if (!m || !m->Es_Visible()) continue;
    if (m->Num_Submapas() > 0) {
      for (TMapa* s : m->Submapas->Mapas)
        if (s) lista.Inserta(s);
    } else {
      lista.Inserta(m);
    }
  }
}

int TCjtoCharts::Sitios_Mapas() {
  VectorP<TMapa> l(10, 10, false);
  Mapas_A_Pintar(l, 0);
  return l.Num_Elems();
}

void TCjtoCharts::Pinta_Mapas(IDC_Senderix& dc, bool rellena, bool asincrono, TMonitorProc* monitor,
                              bool pasada_transparente, bool halftone, bool mantiene_params, int tipo,
                              TParamsSubTDib* params) {
  const TRectIG vista = dc.Get_Rect();
  const TColorIG fondo = Fondo_Mapas();
  // Reliefs shown as maps stand in the display order without being maps of
  // the set.
  if (Mapas.Num_Elems() == 0 && Orden.Num_Elems() == 0) {
    // Without rellena the rectangle is still drawn, with whatever pen and brush the context
    // already has.
    if (rellena) {
      dc.Set_Pluma(fondo, 1, PS_SOLID);
      dc.Set_Brocha(fondo);
    }
    dc.Pinta_Rectangulo(vista);
    return;
  }
  VectorP<TMapa> lista(10, 10, false);
  Mapas_A_Pintar(lista, dc.Escala());
  TRegionIG pintado;
  DString error;
  // Clipping matters once two maps can overlap; a single one is drawn without a clip region.
  const bool estrecho = lista.Num_Elems() >= 2;
  const int profundidad = Profundidad_Color_Pantalla();
  TParamsSubTDib local;
  TParamsSubTDib* p = params ? params : &local;
  // When the caller passes its own params, this changes them too.
  if (mantiene_params) p->multithread = 0;
  if (monitor) monitor->Inicia(lista.Num_Elems());
  const bool debug = config && config->Paint_Info_Debug.Valor();

  // Opaque pass.
  for (TMapa* m : lista) {
    if (!m) continue;
    bool pasada, vectorial, alfa;
    m->Modo_Transparencia(profundidad, pasada, vectorial, alfa);
    // See-through and vector maps wait for the later pass, and they do not enter pintado.
    if (!m->Imagen || pasada || m->Mapa_Vectorial) continue;
    TRegionIG r;
    const bool hay_region = m->Region_Pantalla(dc, estrecho || m->Mapa_Vectorial, r, 0);
    if (hay_region) {
      TRegionIG recorte;
      bool vacio = false;
      if (estrecho) {
        // What is left of this map after those drawn before it. If the first covers the left half
        // and the second the whole view, the second is clipped to the right half.
        recorte.Combina(r, pintado, RGN_DIFF);
        // Wholly under earlier maps: its picture is not read at all.
        vacio = recorte.Vacia();
        if (!vacio) dc.Set_Region_Recorte(recorte);
      }
      if (!vacio) {
        std::unique_ptr<TMonitorProcHijo> hijo;
        if (monitor) hijo = std::make_unique<TMonitorProcHijo>(monitor, 1);
        DString e;
        const bool dibujado = m->Pinta_Mapa(dc, e, asincrono, halftone, hijo.get(), p, tipo);
        if (!e.Es_Vacia()) {
          error.Anade(e);
          error.Anade_Texto(" ");
        }
        if (estrecho) dc.Quita_Region_Recorte();
        // The full region is added, not just the clipped part, and only after a successful
        // drawing. The area of a map that failed stays open to later maps or to the background.
        if (dibujado) pintado.Une(r);
      }
    }
    if (debug) {
      dc.Set_Color_Texto(TColorIG::Negro());
      DString t("okr=");
      t.Anade_Texto(hay_region ? "true " : "false ");
      dc.Escribe_Texto(200, 200, t.Texto());
    }
  }

  if (rellena) {
    TRegionIG resto;
    // The background fills the view minus the opaque maps, and the clip keeps the rectangle from
    // painting over them.
    resto.Combina(TRegionIG(vista), pintado, RGN_DIFF);
    if (!resto.Vacia()) {
      dc.Set_Region_Recorte(resto);
      dc.Set_Pluma(fondo, 1, PS_SOLID);
      dc.Set_Brocha(fondo);
      dc.Pinta_Rectangulo(vista);
      dc.Quita_Region_Recorte();
    }
  }

  // See-through pass: the first of the display order ends on top.
  if (pasada_transparente) {
    // Goes from the back of the list to the front, so that each map lands over those behind it.
    for (int i = lista.Primer_Indice() + lista.Num_Elems() - 1; i >= lista.Primer_Indice(); --i) {
      if (!lista.Existe(i)) continue;
      TMapa* m = &lista.Elem(i);
      bool pasada, vectorial, alfa;
      const double opacidad = m->Modo_Transparencia(profundidad, pasada, vectorial, alfa);
      if (!pasada) continue;
      DString e;
      // These cases draw straight onto the view, as does everything see-through when the context
      // has no alpha blending; the opacity is then not applied here.
      if (vectorial || alfa || !dc.Carga_AlphaBlend()) {
        // Vector maps draw over what is there; a picture with alpha is
        // blended by its own alpha as it is drawn.
        TRegionIG r;
        const bool recorta = alfa && m->Region_Pantalla(dc, true, r, 0);
        if (recorta) dc.Set_Region_Recorte(r);
        m->Pinta_Mapa(dc, e, asincrono, alfa ? false : halftone, nullptr, p, tipo);
        if (recorta) dc.Quita_Region_Recorte();
        continue;
      }
      // Other see-through pictures are drawn whole on a white off-screen copy of the view, then
      // carried over in two parts.
      TContextoFuera fuera(dc);
      fuera.Set_Pluma(TColorIG::Blanco(), 1, PS_SOLID);
      fuera.Set_Brocha(TColorIG::Blanco());
      fuera.Pinta_Rectangulo(TRectIG(vista.left - 1, vista.top - 1, vista.right + 1, vista.bottom + 1));
      bool dibujado = false;
      // An exception counts as a map that was not drawn, so the loop goes on with the next one.
      try {
        dibujado = m->Pinta_Mapa(fuera, e, asincrono, halftone, nullptr, p, tipo);
      } catch (...) {
        dibujado = false;
      }
      if (!dibujado) continue;
      TRegionIG r;
      if (!m->Region_Pantalla(dc, true, r, 0)) continue;
      const TRectIG todo(0, 0, fuera.imagen.Ancho(), fuera.imagen.Alto());
      TRegionIG solo;
      // Outside the opaque maps the picture is copied solid; over them it is mixed with its
      // opacity. This pass does not extend pintado, so the split depends on the opaque maps alone.
      solo.Combina(r, pintado, RGN_DIFF);
      if (!solo.Vacia()) {
        dc.Set_Region_Recorte(solo);
        dc.Pinta_Imagen(fuera.imagen, vista);
        dc.Quita_Region_Recorte();
      }
      TRegionIG encima;
      encima.Combina(r, pintado, RGN_AND);
      if (!encima.Vacia()) {
        dc.Set_Region_Recorte(encima);
        dc.Mezcla_Alfa(vista, fuera, todo, opacidad);
        dc.Quita_Region_Recorte();
      }
    }
  }

  // Companions, then the other layers of containers.
  for (TMapa* m : lista) {
    if (!m) continue;
    if (m->Balizas_Mapa) m->Balizas_Mapa->Pinta(dc, mantiene_params ? 4 : 0, -1);
    if (m->Track_Mapa) m->Track_Mapa->Pinta(dc, 0, -1);
  }
  // Walks Orden because the list has the submaps in place of their containers, and the other
  // layers hang from the containers.
  for (TMapa* m : Orden) {
    if (!m || m->Num_Submapas() == 0 || !m->Submapas) continue;
    for (TElementoGPS* o : m->Submapas->Otros)
      if (o) o->Pinta(dc, 4, -1);
  }
  // The errors gathered in the opaque pass are written last, so that no map or layer covers them.
  if (!error.Es_Vacia()) {
    dc.Set_Color_Texto(TColorIG::Negro());
    dc.Escribe_Texto(20, 20, error.Texto());
  }
}

// Averages the loading state of the maps to be drawn and returns true while something is
// unfinished. Polling has an effect as well: it is what starts the periodic reloads.
bool TCjtoCharts::Progreso_Carga(double& porcentaje, DString& texto, double& porcentaje_2, bool& recargable,
                                 IDC_Senderix*) {
  VectorP<TMapa> lista(10, 10, false);
  Mapas_A_Pintar(lista, 0);
  porcentaje = 0;
  porcentaje_2 = -1.0;
  recargable = false;
  texto.Vacia();
  double suma = 0, suma_2 = 0;
  int contados = 0, contados_2 = 0;
  TTempsUTC ahora;
  ahora.Pon_Ahora();
  for (TMapa* m : lista) {
    if (!m) continue;
    if (m->Periodo_Recarga > 0) {
      recargable = true;
      // A map last loaded at second 1000 with a period of 60 is due once the clock passes 1060. A
      // load in progress holds it back, or each poll would start another.
      if (m->Ultima_Carga.Es_Valido() && m->Ultima_Carga.Segundos() + m->Periodo_Recarga < ahora.Segundos() &&
          !(m->Hilo && m->Hilo->Cargando())) {
        DString e;
        bool falta = false;
        m->Carga(2, e, falta, false, nullptr);
      }
    }
    // A value of -1 means no figure yet; the sums below leave such values out.
    double p = -1, q = -1;
    if (m->Hilo && m->Hilo->Ocupado()) {
      p = std::max(m->Hilo->Monitor.Porcentaje(), 0.0);
      texto.Anade(m->Hilo->Monitor.Texto());
      texto.Anade_Texto(" ");
    }
    if (m->Imagen && m->Imagen->Es_Imagen_Grande()) {
      DString nombre;
      m->Nombre(nombre);
      // The figure of a busy loading thread wins over the picture's own Completado_1.
      if (p < 0) {
        p = m->Completado_1 * 100;
        if (p > 0.01 && p < 99) {
          texto.Anade(nombre);
          texto.Anade_Texto(" ");
        }
      }
      q = m->Completado_2 * 100;
      if (q >= 0 && texto.Es_Vacia()) texto = nombre;
    }
    // Hardly any progress is replaced by a plain state: with a picture file, 100 if the picture is
    // there and 0 if not. Without one the map counts as finished, unless some text shows that a
    // load is going on.
    if (p < 0.5) {
      if (!m->Fichero_Imagen.Es_Vacio())
        p = m->Imagen ? 100 : 0;
      else if (p < 0.1 && texto.Es_Vacia())
        p = 100;
    }
    if (p > -0.5) {
      suma += p;
      ++contados;
    }
    if (q > -0.5) {
      suma_2 += q;
      ++contados_2;
    }
  }
  int items = lista.Num_Elems();
  // Reliefs are added here only when they are not shown as maps; when they are, they already stand
  // in Orden and would count twice.
  if (Relieves_Mapas && !(!config || config->Dems_as_Maps.Valor())) {
    std::vector<TMapa*> relieves;
    Relieves_Mapas->Relieves_Con_Dem(relieves);
    for (TMapa* r : relieves) {
      if (!r) continue;
      ++items;
      const double p = r->Completado_1 * 100;
      if (p > 0.01 && p < 99) {
        DString nombre;
        r->Nombre(nombre);
        texto.Anade(nombre);
        texto.Anade_Texto(" ");
      }
      if (p > -0.5) {
        suma += p;
        ++contados;
      }
    }
  }
  porcentaje_2 = contados_2 > 0 ? suma_2 / contados_2 : -1.0;
  if (contados == 0 || items == 0) return false;
  // Divides by the number of items, not by those with a figure, so one without a figure weighs as
  // 0: 100 and 50 over two items give 75, over three give 50.
  porcentaje = suma / items;
  return porcentaje <= 99.9999;
}

bool TCjtoCharts::Gira_Mapas(double angulo, double& aplicado, bool& ocupado, double& progreso, IDC_Senderix& vista) {
  ocupado = false;
  const double umbral = Hay_Imagen_Cargada() ? 0.6 : 0.001;
  // The view holds the opposite of angulo, so a sum of zero means it is already turned. Loaded
  // pictures raise the threshold to 0.6: for 30 against -29.5 nothing happens, against -29 the
  // maps are prepared and aplicado becomes -30.
  if (std::fabs(angulo + vista.Rotacion_Usuario) > umbral) {
    Prepara_Giro(angulo, vista);
    aplicado = -angulo;
    return true;
  }
  progreso = -1.0;
  return false;
}

void TCjtoCharts::Prepara_Giro(double angulo, IDC_Senderix& vista) {
  const double antes = vista.Rotacion_Usuario;
  // The view is turned for a moment so that each map can work out its own angle. The old rotation
  // must then be put back and the transformation recalculated, or the view would stay turned.
  vista.Rotacion_Usuario = angulo;
  vista.Calcula_Transformacion();
  for (TMapa* m : Mapas)
    if (m) m->Angulo_Giro_Vista = m->Angulo_Vista(vista);
  vista.Rotacion_Usuario = antes;
  vista.Calcula_Transformacion();
}

// One vector map, or one loaded picture that is coloured or deeper than 8 bits, makes this false.
// Maps without a picture do not count, so an empty set is grey.
bool TCjtoCharts::Imagenes_Grises() {
  for (TMapa* m : Mapas) {
    if (!m) continue;
    if (m->Mapa_Vectorial) return false;
    if (m->Imagen && !(m->Imagen->Bits_Por_Pixel() <= 8 && m->Imagen->Es_Gris())) return false;
  }
  return true;
}

bool TCjtoCharts::Paleta_Comun(int& bits, int& num, uint32_t paleta[256]) {
  if (Imagenes_Grises()) {
    bits = 8;
    num = 256;
    // The factor is 0x010101, which repeats the level in the three colour bytes: level 128 gives
    // 0x808080.
    for (int i = 0; i < 256; ++i) paleta[i] = uint32_t(i) * 65793u;
    return true;
  }
  bits = 24;
  num = 0;
  bool tomada = false;
  for (TMapa* m : Mapas) {
    if (!m) continue;
    if (m->Mapa_Vectorial) {
      bits = 24;
      num = 0;
      return false;
    }
    if (!m->Imagen) continue;
    int n = 0;
    // The copy belongs to the caller, and the unique_ptr frees it on every way out.
    std::unique_ptr<uint32_t[]> propia(m->Imagen->Copia_Paleta(n));
    if (!propia || n <= 0) {
      bits = 24;
      num = 0;
      return false;
    }
    // Zero filling makes short palettes comparable over all 256 entries: one of 16 colours leaves
    // 240 zeros.
    uint32_t copia[256] = {};
    std::memcpy(copia, propia.get(), size_t(std::min(n, 256)) * 4);
    if (!tomada) {
      // The first palette is written out before the others are checked, so after a false result
      // its contents do not count and num is 0.
      std::memcpy(paleta, copia, sizeof copia);
      bits = 8;
      num = 256;
      tomada = true;
    } else if (std::memcmp(paleta, copia, sizeof copia) != 0) {
      // Another palette: one shared palette would paint this picture wrong.
      bits = 24;
      num = 0;
      return false;
    }
  }
  return tomada;
}

void TCjtoCharts::Carga_Mapa_Globo() {
  if (!config || !config->Space_3D_Enabled.Valor()) return;
  TStringNomFitx fichero(config->Globe_3D_Map.Valor());
  // With no globe map configured, the path falls back to symbols/internal/world.jpg under the
  // program folder.
  if (fichero.Es_Vacio()) {
    fichero.Compone(plat::Program_Folder().c_str(), "symbols");
    TStringNomFitx f;
    f.Compone(fichero.Texto(), "internal");
    fichero.Compone(f.Texto(), "world.jpg");
  }
  // The old globe goes first, so a failure further down leaves none rather than an outdated one.
  Mapa_Globo.reset();
  auto m = std::make_unique<TMapa>(nullptr);
  auto* dib = new TDibIGformat;
  m->Imagen = dib;
  m->Fichero_Imagen = fichero;
  DString error;
  if (!fichero.Existe() || !dib->Lee(fichero.Texto(), error)) return;
  // The turned picture is the same object as Imagen, not a second copy.
  m->Imagen_Girada = dib;
  TProyeccion geo;
  geo.Asigna_Tipo(1);
  TRectCoord r;
  TPuntoCoord a, b;
  // The picture is taken to span the whole world, from -180 to 180 degrees of longitude and -90 to
  // 90 of latitude, and is calibrated to that rectangle.
  a.Longitud = -180;
  a.Latitud = -90;
  b.Longitud = 180;
  b.Latitud = 90;
  r = TRectCoord(a, b);
  if (!m->Calibra_Rectangulo(r, dib->Ancho(), dib->Alto(), &geo)) return;
  m->Fichero_Imagen = fichero;
  // The globe is published once it has been both read and calibrated, so a non-null Mapa_Globo set
  // here is complete.
  Mapa_Globo = std::move(m);
}
