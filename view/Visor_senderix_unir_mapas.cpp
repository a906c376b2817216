// Merging the visible maps (and, on request, the tracks and waypoints) into
// one new calibrated map image, and command 373 that does it for the one
// loaded map. The picture is rendered on the slow-process runner through a
// copy of the view's context, strip by strip and tile by tile, into the image
// writer; the new map replaces the old ones only when everything was written.
#include "Visor_senderix_unir_mapas.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Balizas.h"
#include "Charts.h"
#include "Config_gps.h"
#include "Config_visor.h"
#include "Dialogo_fichero.h"
#include "Dib_formato.h"
#include "Elemento_io.h"
#include "Fichero_idioma.h"
#include "Idioma_gps.h"
#include "Monitor_proc.h"
#include "Objetos_idc.h"
#include "Plat_dialogs.h"
#include "Poligonos_clip.h"
#include "Proy_geograficas.h"
#include "Proceso_lento.h"
#include "Visor_senderix.h"

namespace unir_mapas {

TArgumentos Lee_Campos(const char* texto) {
  TArgumentos c;
  if (!texto) return c;
  std::string campos[5];
  int n = 0;
  for (const char* p = texto; n < 5; ++p) {
    if (*p == ',' || *p == '\0') {
      ++n;
      if (*p == '\0') break;
      continue;
    }
    campos[n] += *p;
  }
  auto real = [](const std::string& s, double defecto) {
    char* fin = nullptr;
    const double v = std::strtod(s.c_str(), &fin);
    return fin != s.c_str() && std::isfinite(v) ? v : defecto;
  };
  if (n >= 1) c.Mapa = campos[0].c_str();
  if (n >= 2) c.Imagen = campos[1].c_str();
  if (n >= 3) c.Escala = real(campos[2], -1.0);
  if (n >= 4) c.Ratio = real(campos[3], -1.0);
  if (n >= 5 && !campos[4].empty()) {
    c.Dibuja = std::atoi(campos[4].c_str()) != 0;
    c.Dibuja_Dado = true;
  }
  return c;
}

int TPlan::Filas_Franja(int i) const { return i + 1 < Franjas ? Alto_Franja : Alto - i * Alto_Franja; }

int TPlan::Columnas_Tesela(int j, int ancho) const {
  return j + 1 < Teselas ? Ancho_Tesela : ancho - j * Ancho_Tesela;
}

TPlan Planifica(int ancho, int alto, int bloque_columnas, int bloque_filas) {
  TPlan p;
  p.Alto = alto;
  const int64_t bytes = int64_t(ancho) * alto * 3;
  int franjas = int(bytes / Bytes_Franja + 1);
  int alto_franja = alto;
  if (franjas > 1) {
    if (bloque_filas < 1) {
      // A writer that takes the whole picture gets it in one strip.
      franjas = 1;
    } else {
      alto_franja = alto / franjas + 1;
      if (bloque_filas > 1) alto_franja = std::max(1, alto_franja / bloque_filas) * bloque_filas;
    }
  }
  alto_franja = std::max(1, std::min(alto_franja, std::max(alto, 1)));
  // Counted so that the last strip holds rows: when the height is an exact
  // multiple of the strip height there is no empty strip after it.
  p.Alto_Franja = alto_franja;
  p.Franjas = std::max(1, (alto + alto_franja - 1) / alto_franja);
  int ancho_tesela = std::min(ancho, Max_Ancho_Tesela);
  if (ancho_tesela < ancho && bloque_columnas > 1)
    ancho_tesela = std::max(1, ancho_tesela / bloque_columnas) * bloque_columnas;
  p.Ancho_Tesela = std::max(1, ancho_tesela);
  p.Teselas = std::max(1, (ancho + p.Ancho_Tesela - 1) / p.Ancho_Tesela);
  return p;
}

}  // namespace unir_mapas

namespace {

using namespace unir_mapas;

constexpr unsigned Icono_Error = 16;
constexpr int Tipo_Dialogo_Imagenes = 31;
constexpr int Si = 6, Cancelar = 2;

const char* Caption() {
  static thread_local DString c;
  c = Idioma_DorodEDE.Texto(1);
  return c.Texto();
}

bool Existe(const char* f) {
  struct stat st;
  return f && *f && ::stat(f, &st) == 0;
}

// A file that exists may be replaced when it and its folder can be written;
// a file without write permission is read-only whoever runs the program.
bool Se_Puede_Reemplazar(const char* f) {
  struct stat st;
  if (!f || !*f || ::stat(f, &st) != 0) return true;
  if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(f, W_OK) != 0) return false;
  const std::string carpeta = TStringNomFitx(f).Directorio().Texto();
  return ::access(carpeta.empty() ? "." : carpeta.c_str(), W_OK) == 0;
}

// A name beside the file, of the same extension, that does not exist yet.
TStringNomFitx Nombre_Provisional(const TStringNomFitx& f) {
  const std::string carpeta = f.Directorio().Texto();
  const std::string nombre = TStringNomFitx(f.Nombre()).Texto();
  for (int i = 0;; ++i) {
    std::string n = (carpeta.empty() ? std::string() : carpeta + "/") + "~" + std::to_string(::getpid()) + "_" +
                    std::to_string(i) + "_" + nombre;
    if (!Existe(n.c_str())) return TStringNomFitx(n.c_str());
  }
}

// The context a tile is painted through, over the tile's picture.
class TContextoTesela : public IDC_Senderix {
 public:
  ~TContextoTesela() override { Set_Canvas(nullptr); }
};

// The 32-bit tile rows into the 24-bit strip at a column and row (counted
// from the top, whatever the strip's row order).
void Pega_Tesela(const TBitmapIG& tesela, int columnas, int filas, TDibIG& franja, int x0, int y0) {
  const TDatosDib d = tesela.Datos_Dib();
  const bool abajo_arriba = franja.Alto_Con_Signo() > 0;
  const int alto = franja.Alto();
  const int64_t bf = franja.Bytes_Fila();
  for (int y = 0; y < filas && y0 + y < alto; ++y) {
    const uint8_t* o = d.bits + int64_t(y) * d.Bytes_Fila();
    const int fila = y0 + y;
    uint8_t* p = franja.Bits() + int64_t(abajo_arriba ? alto - 1 - fila : fila) * bf + int64_t(x0) * 3;
    for (int x = 0; x < columnas; ++x) {
      p[3 * x] = o[4 * x];
      p[3 * x + 1] = o[4 * x + 1];
      p[3 * x + 2] = o[4 * x + 2];
    }
  }
}

// The maps' screen rectangle in the view: the union of the visible maps'
// corners; false when no map is visible or one cannot give its rectangle.
bool Rect_Mapas_Visibles(TCjtoCharts& charts, IDC_Senderix& dc, TRectIG& r) {
  bool hay = false;
  for (TMapa* m : charts.Mapas) {
    if (!m || !m->Es_Visible() || m->Virtual) continue;
    TPuntoCoord esquinas[4];
    if (!m->Esquinas(esquinas)) return false;
    for (const TPuntoCoord& c : esquinas) {
      TPointIG p;
      if (!dc.Coord_a_Pixel(c, p)) return false;
      if (!hay)
        r = TRectIG(p, p);
      else
        r.Anyade_Punto(p);
      hay = true;
    }
  }
  if (hay) r.Normaliza();
  return hay && r.Ancho() > 0 && r.Alto() > 0;
}

// The union of the visible maps' borders, each grown a little, as the new
// map's border; false (no border) when a union fails.
bool Borde_Union(TCjtoCharts& charts, TMapa& nuevo) {
  const TProyeccion& proy = nuevo.Proyeccion_Mapa;
  const double crece = proy.Tipo() == TProyeccionLatLon::Numero_Proyeccion ? 0.01 : 1e-10;
  Tgpc_polygon total;
  bool primero = true;
  try {
    for (TMapa* m : charts.Mapas) {
      if (!m || !m->Es_Visible() || m->Virtual) continue;
      std::vector<vector2D> puntos;
      if (m->Poligono_Coords.Num_Puntos() >= 3) {
        for (int i = 0; i < m->Poligono_Coords.Num_Puntos(); ++i) {
          vector3D p(0, 0, 0);
          if (!proy.Grados_a_Proyeccion(m->Poligono_Coords.Punto(i), p, -1)) return false;
          puntos.emplace_back(p.x, p.y);
        }
      } else {
        TPuntoCoord e[4];
        if (!m->Esquinas(e)) return false;
        for (const TPuntoCoord& c : e) {
          vector3D p(0, 0, 0);
          if (!proy.Grados_a_Proyeccion(c, p, -1)) return false;
          puntos.emplace_back(p.x, p.y);
        }
      }
      Tgpc_polygon pol;
      const int n = int(puntos.size());
      pol.Reserva(1, &n);
      for (int i = 0; i < n; ++i) pol.Pon_Vertice(0, i, puntos[size_t(i)]);
      pol.Desplaza(crece);
      if (primero) {
        total.Intercambia(pol);
        primero = false;
      } else {
        Tgpc_polygon::Opera(3, total, pol, total);
      }
    }
  } catch (...) {
    return false;
  }
  // The outline: the largest contour that is not a hole.
  int mejor = -1;
  for (int i = 0; i < total.Num_Contornos(); ++i)
    if (!total.Es_Agujero(i) && (mejor < 0 || total.Num_Vertices(i) > total.Num_Vertices(mejor))) mejor = i;
  if (mejor < 0) return false;
  nuevo.Poligono_Coords.Puntos.Vacia();
  for (int j = 0; j < total.Num_Vertices(mejor); ++j) {
    vector2D v;
    total.Vertice(mejor, j, v);
    TPuntoCoord c;
    if (!proy.XY_a_Grados(v, c, -1)) {
      nuevo.Poligono_Coords.Puntos.Vacia();
      return false;
    }
    nuevo.Poligono_Coords.Anyade_Punto(c);
  }
  nuevo.Poligono_Coords_a_Pixel();
  return true;
}

}  // namespace

// ---------------------------------------------------------------- the task

bool TVisor_Senderix::Genera_Imagen_Total(void* dato, DString& error, TMonitorProc* monitor) {
  auto& d = *static_cast<TDatosCreaImagenTotal*>(dato);
  TVisor_Senderix& v = *d.Visor;
  TMapa& mapa = *d.Mapa;
  const int W = mapa.Ancho, H = mapa.Alto;
  if (W <= 0 || H <= 0) {
    error = Idioma_Mapas.Texto(60);
    return false;
  }
  // Depth: grey when every map is a grey picture, else 24 bits.
  const bool grises = v.Charts.Imagenes_Grises() && !d.Dibuja;
  int bits = grises ? 8 : 24;
  uint32_t paleta[256];
  for (int i = 0; i < 256; ++i) paleta[i] = uint32_t(i) * 0x010101u;
  const bool halftone = config_visor && config_visor->Pintar_mapas_halftone.Valor();

  DString definicion, ignorado;
  const TStringNomFitx propio = mapa.Fichero_Imagen;
  mapa.IMP_A_Texto(definicion, ignorado);

  TDibIGformat escritor;
  TResultadosFormato res;
  if (!escritor.Crea_Formato(d.Fichero_Imagen.Texto(), W, -H, bits, grises ? 256 : 0, grises ? paleta : nullptr, res,
                             error, d.Ratio, definicion.Texto()))
    return false;
  d.Necesita_Definicion = res.georreferencia == 0;
  d.Plan = std::make_unique<TPlan>(Planifica(W, H, res.bloque_columnas, res.bloque_filas));
  const TPlan& plan = *d.Plan;
  const bool arriba_abajo = res.orden_filas < 0;

  if (monitor) monitor->Inicia(2 * std::max(H, 1000));
  // The off-screen picture stays within a strip's bytes: a tall tile (a
  // whole-image writer's single strip) is painted in bands of its rows.
  const int alto_banda =
      int(std::max<int64_t>(1, std::min<int64_t>(plan.Alto_Franja, Bytes_Franja / (4 * int64_t(plan.Ancho_Tesela)))));
  d.Alto_Banda = alto_banda;
  // A whole-image writer of 24 bits takes the tiles straight into its picture.
  const bool directo = plan.Franjas == 1 && res.bloque_filas < 1 && !grises && escritor.Bits_Por_Pixel() == 24 &&
                       escritor.Bits() && escritor.Ancho() == W && escritor.Alto() == H;
  TBitmapIG tesela;
  if (!tesela.Crea(plan.Ancho_Tesela, alto_banda)) {
    if (plan.Franjas == 1)
      error = Idioma_Mapas.Texto(60);
    else
      error.Formatea("Memory error merging maps dw=%d dh=%d", plan.Ancho_Tesela, plan.Alto_Franja);
    DString e2;
    escritor.Cierra_Formato(true, e2, nullptr);
    return false;
  }
  TContextoTesela dc;
  TCanvasIG canvas(tesela.Get_HDC());
  dc.Set_Canvas(&canvas);
  if (d.Con_Proyeccion) dc.Set_Proyeccion(d.Proyeccion);
  dc.Set_Vista(d.Vista);
  dc.Pon_Escala(d.Escala);
  dc.Coordenadas_Planas = d.Coordenadas_Planas;
  const vector2D origen = d.Vista.Desplazamiento;
  bool cancelado = false, ok = true;
  int fila0 = 0;
  for (int i = 0; i < plan.Franjas && ok && !cancelado; ++i) {
    const int filas = plan.Filas_Franja(i);
    if (filas <= 0) break;
    if (monitor) monitor->Pon_Texto(Formatea_Idioma(Idioma_Mapas.Texto(62), i + 1).Texto());
    TDibIG propia;
    if (!directo && !propia.Crea(W, arriba_abajo ? -filas : filas, 24)) {
      error.Formatea("Memory error merging maps dw=%d dh=%d", W, filas);
      ok = false;
      break;
    }
    TDibIG& franja = directo ? static_cast<TDibIG&>(escritor) : propia;
    if (!directo) d.Bytes_Franja_Max = std::max(d.Bytes_Franja_Max, propia.Tamano_Bits());
    for (int j = 0; j < plan.Teselas; ++j) {
      if (monitor && monitor->Cancelado()) {
        cancelado = true;
        break;
      }
      const int columnas = plan.Columnas_Tesela(j, W);
      for (int banda = 0; banda < filas; banda += alto_banda) {
        const int alto = std::min(alto_banda, filas - banda);
        dc.Desplazamiento =
            origen + vector2D(double(d.Rect.left + j * plan.Ancho_Tesela), double(d.Rect.top + fila0 + banda));
        dc.Calcula_Transformacion();
        dc.Pon_Rect(TRectIG(0, 0, columnas, alto));
        const TColorIG rojo = TColorIG::TColorIG_RGB(255, 0, 0);
        dc.Set_Pluma(rojo, 1);
        dc.Set_Brocha(rojo);
        dc.Pinta_Rectangulo(TRectIG(-1, -1, plan.Ancho_Tesela + 1, alto_banda + 1));
        try {
          v.Charts.Pinta_Mapas(dc, false, false, nullptr, true, halftone, false, 2, nullptr);
          if (d.Dibuja) {
            v.Pinta_Tracks(dc, 0);
            for (TBalizas* l : v.Balizas.Listas)
              if (l && l->Es_Visible()) l->Pinta_Balizas(dc, false);
          }
        } catch (...) {
          // A map that fails to paint leaves its part red.
        }
        Pega_Tesela(tesela, columnas, alto, franja, j * plan.Ancho_Tesela, banda);
      }
      ++d.Teselas_Pintadas;
      if (monitor) monitor->Posicion.store(fila0 + filas / 2);
    }
    if (cancelado) break;
    TDibIG gris;
    TDibIG* salida = &franja;
    if (grises) {
      franja.Convierte_a_Grises_8(gris);
      salida = &gris;
    }
    if (monitor) monitor->Pon_Texto(Formatea_Idioma(Idioma_Mapas.Texto(63), i + 1).Texto());
    if (!directo && !escritor.Graba_Franja(*salida, error, monitor)) {
      ok = false;
      break;
    }
    ++d.Franjas_Pintadas;
    fila0 += filas;
    if (monitor) monitor->Posicion.store(std::max(H, 1000) + fila0);
  }
  mapa.Fichero_Imagen = propio;
  DString error_cierre;
  const bool cerrado = escritor.Cierra_Formato(cancelado || !ok, error_cierre, monitor);
  if (!ok) return false;
  if (cancelado) {
    error = "STOP";
    return false;
  }
  if (!cerrado) error = error_cierre;
  return cerrado;
}

bool TVisor_Senderix::Crea_Imagen_Total(TDatosCreaImagenTotal& datos) {
  Dc->Get_Vista(datos.Vista);
  datos.Con_Proyeccion = Dc->Get_Proyeccion() != nullptr;
  if (datos.Con_Proyeccion) datos.Proyeccion.Copia(Dc->Get_Proyeccion());
  datos.Escala = Dc->Escala();
  datos.Coordenadas_Planas = Dc->Coordenadas_Planas;
  datos.Visor = this;
  const uint8_t suspendido = Pintado_Suspendido;
  Pintado_Suspendido = 1;
  DString texto = Idioma_Mapas.Texto(66);
  texto.Anade_Texto(TStringNomFitx(datos.Fichero_Imagen.Nombre()).Texto());
  const bool ok = Ejecuta_Proceso_Lento(&TVisor_Senderix::Genera_Imagen_Total, &datos, datos.Error, texto.Texto(),
                                        Caption());
  Pintado_Suspendido = suspendido;
  return ok;
}

// ---------------------------------------------------------------- the command

bool TVisor_Senderix::Unir_Mapas(const char* texto) {
  // 1. Every map readable.
  for (TMapa* m : Charts.Mapas)
    if (m && !m->Virtual && !m->Tiene_Imagen() && !m->Tiene_Vectorial()) {
      Mensaje(Idioma_Mapas.Texto(102), Caption(), Icono_Error);
      return false;
    }
  // 2. The visible maps' rectangle.
  TRectIG R;
  if (!Rect_Mapas_Visibles(Charts, *Dc, R)) return false;
  // 3. The fields.
  TArgumentos campos = Lee_Campos(texto);
  // 4. Resolution: k >= 1e-8 pixels per metre, else the coarsest map's.
  double m_max = 0;
  for (TMapa* m : Charts.Mapas)
    if (m && !m->Virtual) m_max = std::max(m_max, m->Metros_Pixel());
  if (m_max <= 0) m_max = 1;
  const double m_vista = Dc->Metros_por_Pixel();
  if (campos.Escala >= -0.9) {
    const double objetivo = campos.Escala >= 1e-8 ? 1.0 / campos.Escala : m_max;
    if (m_vista > 0 && objetivo > 0 && std::fabs(m_vista / objetivo - 1.0) > 1e-9) {
      Dc->Zoom(m_vista / objetivo, nullptr);
      if (!Rect_Mapas_Visibles(Charts, *Dc, R)) return false;
    }
  } else {
    DString descripcion;
    Charts.Texto_Mapa_Actual(descripcion);
    const DString proyeccion = Dc->Get_Proyeccion() ? Dc->Get_Proyeccion()->Texto_Descripcion() : DString("");
    const double mpp = Dc->Metros_por_Pixel();
    const DString pregunta = Formatea_Idioma(Idioma_Mapas.Texto(57), R.Ancho(), R.Alto(), mpp > 1e-8 ? 1.0 / mpp : mpp,
                                             int(Dc->Escala() * 100), descripcion.Texto(), proyeccion.Texto());
    if (Mensaje(pregunta.Texto(), Caption(), 4 | 32) != Si) return false;
  }
  const int W = R.Ancho(), H = R.Alto();
  // 5. Tracks and waypoints.
  bool hay_datos = Vuelos.Num_Tracks() > 0;
  for (TBalizas* l : Balizas.Listas)
    if (l && l->Num_Balizas() > 0) hay_datos = true;
  if (hay_datos && !campos.Dibuja_Dado) {
    const int r = Mensaje(Idioma_Mapas.Texto(148), Caption(), 35);
    if (r == Cancelar) return false;
    campos.Dibuja = r == Si;
  }
  // 6. The image file.
  if (campos.Imagen.Es_Vacia()) {
    TStringNomFitx nombre;
    int filtro = config ? config->Unifying_Default_Raster_Type.Valor() : 0;
    if (!Dialogo_Fichero(Tipo_Dialogo_Imagenes, nombre, DIALOGO_GUARDAR, Idioma_Mapas.Texto(58), nullptr, nullptr,
                         &filtro))
      return false;
    if (config) config->Unifying_Default_Raster_Type.Set_Valor(filtro);
    campos.Imagen = nombre.Texto();
  }
  const bool mapa_dado = !campos.Mapa.Es_Vacia();
  TStringNomFitx fichero_mapa(mapa_dado ? campos.Mapa.Texto() : campos.Imagen.Texto());
  const TStringNomFitx imagen(campos.Imagen.Texto());
  // 7. An existing map file is replaced only after everything is written; one
  // that cannot be replaced stops here.
  for (const TStringNomFitx* f : {static_cast<const TStringNomFitx*>(&fichero_mapa), &imagen})
    if (!Se_Puede_Reemplazar(f->Texto())) {
      Mensaje(Formatea_Idioma("Error, the %s file is read only", f->Texto()).Texto(), Caption(), Icono_Error);
      return false;
    }
  // 8. The compression ratio of ECW and JPEG 2000.
  if ((imagen.Es_Extension("ecw") || fichero_mapa.Es_Extension("jp2") || imagen.Es_Extension("jp2")) &&
      campos.Ratio < 0) {
    std::string r = std::to_string(config ? int(config->ECW_Compresion.Valor()) : 10);
    if (!Pregunta_Texto(Caption(), Idioma_Mapas.Texto(97), r)) return false;
    campos.Ratio = std::strtod(r.c_str(), nullptr);
    if (!(campos.Ratio >= 0)) return false;
    if (config) config->ECW_Compresion.Set_Valor(campos.Ratio);
  }
  // 9. The new map: three calibration points from the view's corners of R.
  auto nuevo = std::make_unique<TMapa>(nullptr);
  TPuntoCoord c[3];
  if (!Dc->Pixel_a_Coord(TPointIG{R.left, R.top}, c[0]) || !Dc->Pixel_a_Coord(TPointIG{R.right, R.bottom}, c[1]) ||
      !Dc->Pixel_a_Coord(TPointIG{R.right, R.top}, c[2]))
    return false;
  const vector2D pixeles[3] = {{0, 0}, {double(W), double(H)}, {double(W), 0}};
  if (!nuevo->Calibra_Tres_Puntos(c, pixeles, Dc->Get_Proyeccion())) {
    Mensaje(nuevo->Mensaje_Carga.Es_Vacia() ? Idioma_Mapas.Texto(60) : nuevo->Mensaje_Carga.Texto(), Caption(),
            Icono_Error);
    return false;
  }
  nuevo->Ancho = W;
  nuevo->Alto = H;
  nuevo->Fichero = fichero_mapa;
  nuevo->Fichero_Imagen = imagen;
  // 10. The border.
  if (!Borde_Union(Charts, *nuevo)) nuevo->Poligono_Coords.Puntos.Vacia();
  // 11. The picture, beside the final one while an old file stands there.
  TDatosCreaImagenTotal datos;
  datos.Mapa = nuevo.get();
  datos.Ratio = campos.Ratio;
  datos.Dibuja = campos.Dibuja;
  datos.Rect = R;
  const bool provisional = Existe(imagen.Texto());
  datos.Fichero_Imagen = provisional ? Nombre_Provisional(imagen) : imagen;
  auto descarta = [&] {
    if (provisional || !Existe(imagen.Texto()) || datos.Fichero_Imagen.Texto() != std::string(imagen.Texto()))
      std::remove(datos.Fichero_Imagen.Texto());
  };
  if (!Crea_Imagen_Total(datos)) {
    descarta();
    if (datos.Error != "STOP") Mensaje(datos.Error.Texto(), Caption(), Icono_Error);
    return false;
  }
  // 12. The new picture takes its place before the definition is written, so
  // that a failure leaves the old pair: the old picture is kept under a
  // backup name until the new definition stands.
  TStringNomFitx respaldo;
  if (provisional) {
    respaldo = Nombre_Provisional(imagen);
    if (::link(imagen.Texto(), respaldo.Texto()) != 0) respaldo = TStringNomFitx();
    if (std::rename(datos.Fichero_Imagen.Texto(), imagen.Texto()) != 0) {
      if (!respaldo.Es_Vacio()) std::remove(respaldo.Texto());
      descarta();
      Mensaje(Formatea_Idioma("Error, the %s file is read only", imagen.Texto()).Texto(), Caption(), Icono_Error);
      return false;
    }
  }
  auto restaura = [&] {
    if (!respaldo.Es_Vacio()) std::rename(respaldo.Texto(), imagen.Texto());
  };
  // The definition, when the writer keeps no georeference or a name was given.
  if (datos.Necesita_Definicion || mapa_dado) {
    DString error;
    if (mapa_dado && !fichero_mapa.Es_Extension("IMP") && fichero_mapa.Texto() == std::string(imagen.Texto())) {
      // The picture itself is the map file.
    } else if (mapa_dado) {
      if (!nuevo->Gravate_Como(fichero_mapa.Texto(), error, nullptr)) {
        descarta();
        restaura();
        Mensaje(error.Texto(), Caption(), Icono_Error);
        return false;
      }
    } else {
      nuevo->Fichero = imagen;
      nuevo->Fichero.Cambia_Extension("IMP");
      TStringNomFitx antiguo, elegido;
      if (!TElementoIO::Global().Pide_Nombre_Guardar(*nuevo, antiguo, elegido)) {
        descarta();
        restaura();
        return false;
      }
      if (!Se_Puede_Reemplazar(elegido.Texto()) || !nuevo->Gravate_Como(elegido.Texto(), error, nullptr)) {
        descarta();
        restaura();
        Mensaje(error.Es_Vacia() ? Formatea_Idioma("Error, the %s file is read only", elegido.Texto()).Texto()
                                 : error.Texto(),
                Caption(), Icono_Error);
        return false;
      }
      fichero_mapa = elegido;
    }
  }
  // The old picture goes only with its definition replaced.
  if (!respaldo.Es_Vacio()) std::remove(respaldo.Texto());
  // 13. The old maps go, the new one comes.
  if (!Pregunta_Guardar_Mapas(true)) return true;
  Charts.Cierra_Todos();
  Anyade_a_Indice_Mapas(fichero_mapa.Texto());
  Abre_Mapa(fichero_mapa.Texto(), 1, true, nullptr);
  Actualiza_Estado_Comandas();
  return true;
}

bool TVisor_Senderix::Unir_Mapa_Unico(TElementoGPS* elem) {
  int reales = 0;
  TMapa* unico = nullptr;
  for (TMapa* m : Charts.Mapas)
    if (m && !m->Virtual) {
      ++reales;
      unico = m;
    }
  if (reales > 1) {
    Mensaje("This operation can only be made with one map loaded", Caption(), Icono_Error);
    return false;
  }
  if (reales != 1 || static_cast<TElementoGPS*>(unico) != elem) return false;
  return Unir_Mapas(",,0,-1,1");
}

bool TVisor_Senderix::Ejecuta_Comando_Unir_Mapas(int id, TElementoGPS* elem, const char*) {
  if (id != 373 || !elem || elem->Tipo != TIPO_ELEM_MAPA) return false;
  Unir_Mapa_Unico(elem);
  return true;
}
