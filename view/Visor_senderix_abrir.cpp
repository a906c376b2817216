// Getting data into the document: opening a file by its kind, adding a track,
// opening a GPX, KML or KMZ document, and the view fitting that follows every
// change of the loaded data (with the empty reference map of a document
// without maps). Files are read on the slow-process runner, so that a long
// read shows its waiting window instead of freezing the program.
#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

#include "Ajuste_esquinas.h"
#include "Dem.h"
#include "Dialogo_fichero.h"
#include "Idioma_gps.h"
#include "Kml.h"
#include "Nom_fitx.h"
#include "Perfil.h"
#include "Vol_gps_formatos.h"
#include "Proceso_lento.h"
#include "Visor_senderix.h"
#include "Xml_qor.h"

namespace {

// The element kind of each extension, in the order a first match wins.
struct TLecturaDocumento {
  const char* Fichero;
  VectorP<TElementoGPS> Elementos{10, 10, true};
};

bool Lee_Documento(void* dato, DString& error, TMonitorProc* monitor) {
  auto* l = static_cast<TLecturaDocumento*>(dato);
  TEstadoXML estado;
  estado.Monitor = monitor;
  return Lee_Fichero_GPX_KML(estado, l->Fichero, l->Elementos, error, monitor);
}

// The zoom to a zone, with a margin, fitted on the zone's projected corners.
void Ajusta_a_Rect(IDC_Senderix& dc, const TRectCoord& r) {
  dc.Zoom_Rect_Coord(r, true);
  Ajusta_Esquinas(dc, r, 0.9);
  dc.Pide_Repintado(nullptr);
}

// A GeoTIFF of elevations (one band of numbers, georeferenced in a system the
// grid reads) opens as a relief; any other TIFF stays a picture for a map.
bool Es_GeoTiff_Elevaciones(const char* fichero) {
  const TStringNomFitx n(fichero);
  if (!n.Es_Extension("TIF") && !n.Es_Extension("TIFF")) return false;
  Tdem d(nullptr, nullptr);
  DString error;
  return d.Lee_Cabecera(fichero, error);
}

}  // namespace

int TVisor_Senderix::Tipo_Fichero(const char* fichero) {
  // A folder opens as a folder of photos.
  std::error_code ec;
  if (fichero && *fichero && std::filesystem::is_directory(fichero, ec)) return TIPO_ELEM_FOTOS;
  const int tipo = Tipo_Elemento_Extension(fichero);
  if (tipo >= 0) return tipo;
  // Tracks of the formats that plug-ins read.
  const DString ext = TStringNomFitx(fichero ? fichero : "").Extension();
  if (!ext.Es_Vacia() && Lector_Track_PlugIn(ext)) return TIPO_ELEM_VUELO;
  return -1;
}

TElementoGPS* TVisor_Senderix::Abre_Fichero_Tipo(const char* fichero, bool mapa, int, void* parametro) {
  if (!fichero || !*fichero) return nullptr;
  if (Es_GeoTiff_Elevaciones(fichero)) {
    TRelieve* r = Carga_Relieve(fichero, true);
    Zoom_Todo(false, nullptr);
    return r;
  }
  switch (Tipo_Fichero(fichero)) {
    case TIPO_ELEM_VUELO: return Anyadir_Vuelo_GPS(fichero, parametro);
    case TIPO_ELEM_RUTA: return Abre_Ruta(fichero);
    case TIPO_ELEM_BALIZAS: return Abre_Balizas(fichero);
    case TIPO_ELEM_RELIEVE: {
      TRelieve* r = Carga_Relieve(fichero, true);
      Zoom_Todo(false, nullptr);
      return r;
    }
    case TIPO_ELEM_MAPA:
    // A zone map opens as a chart whose vector data it is.
    case TIPO_ELEM_ZONA_MAPA: return Abre_Mapa(fichero, mapa ? 2 : 1, parametro == nullptr, parametro);
    case 19: Abre_Documento(fichero, true); return nullptr;
    case TIPO_ELEM_FOTOS: {
      DString error;
      return Abre_Fotos(fichero, error);
    }
    default: return nullptr;
  }
}

TVolGPS* TVisor_Senderix::Anyadir_Vuelo_GPS(const char* fichero, void* parametro) {
  try {
    auto t = std::make_unique<TVolGPS>(&Vuelos);
    bool leido;
    if (parametro) {
      DString error;
      leido = t->Abre_Ex(fichero, error, nullptr, 0);
    } else {
      leido = Abre_Fichero_Elemento(t.get(), fichero);
    }
    if (!leido || !Anyade_Track(t.get())) return nullptr;
    return t.release();
  } catch (...) {
    Mensaje("Undef.Error in TVisor_Senderix_Comun::Anyadir_Vuelo_GPS", Idioma_DorodEDE.Texto(1), 16);
    return nullptr;
  }
}

bool TVisor_Senderix::Anyade_Track(TVolGPS* track) {
  if (!track) return false;
  Termina_Edicion();
  if (Vuelos.Busca_Fichero(track->Fichero.Texto()) >= 0) return false;
  Detiene_Renders();
  Vuelos.Anyade_Track(track, -1);
  Zoom_Todo(false, nullptr);
  return true;
}

bool TVisor_Senderix::Abre_Documento(const char* fichero, bool muestra_errores) {
  const TStringNomFitx f(fichero ? fichero : "");
  if (!f.Es_Extension("gpx") && !f.Es_Extension("kml") && !f.Es_Extension("kmz")) {
    // A workspace replaces the whole document.
    if (!Cierra_Todo(false)) return false;
    TPerfil perfil;
    DString error;
    if (TPerfil::Lee(perfil, f.Texto(), error)) return Carga_Perfil(perfil);
    if (muestra_errores && !error.Es_Vacia()) Mensaje(error.Texto(), Idioma_DorodEDE.Texto(1), 16);
    return false;
  }
  TLecturaDocumento lectura{f.Texto()};
  DString error;
  std::string titulo = Idioma_DorodEDE.Texto(82);
  if (const size_t p = titulo.find("%s"); p != std::string::npos) titulo.replace(p, 2, f.Texto());
  // The wait window shows what is read, under the program's title.
  if (!Ejecuta_Proceso_Lento(Lee_Documento, &lectura, error, titulo.c_str(), Idioma_DorodEDE.Texto(1))) {
    if (muestra_errores && !error.Es_Vacia()) Mensaje(error.Texto(), Idioma_DorodEDE.Texto(1), 16);
    return false;
  }
  const int n = lectura.Elementos.Num_Elems();
  // Elements of a multi-element file have no file of their own: a workspace
  // saved later leaves them out.
  for (int i = lectura.Elementos.Primer_Indice(); lectura.Elementos.Existe(i); ++i) {
    TElementoGPS& e = lectura.Elementos.Elem(i);
    if (n == 1) {
      e.Fichero = f;
      if (auto* t = dynamic_cast<TVolGPS*>(&e)) t->Fichero = f;
      // A GPX that holds one element is that element's own file: it is
      // saved back in place (KML and KMZ are read into new elements).
      if (f.Es_Extension("gpx")) e.Pon_Flag(FLAG_ELEM_NUEVO, false);
    } else {
      e.Pon_Flag(FLAG_ELEM_NUEVO, true);
    }
  }
  bool alguno = false;
  while (lectura.Elementos.Num_Elems() > 0) {
    const int i = lectura.Elementos.Primer_Indice();
    TElementoGPS* e = lectura.Elementos.Quita_Elem(i);
    if (Anyade_Elemento_Cargado(e))
      alguno = true;
    else
      delete e;
  }
  if (alguno) Zoom_Todo(false, nullptr);
  return true;
}

bool TVisor_Senderix::Get_Zona_Visible(TRectCoord& r) {
  if (!Charts.Hay_Mapas()) return false;
  const TRectIG v = Dc->Get_Rect();
  TPuntoCoord a, b;
  if (!Dc->Pixel_a_Coord(TPointIG(0, 0), a) || !Dc->Pixel_a_Coord(TPointIG(v.Ancho(), v.Alto()), b)) return false;
  r = TRectCoord(a, b);
  r.Normaliza();
  return true;
}

bool TVisor_Senderix::Area_Vista_3D(TRectCoord& area, bool& hay_mapas) {
  hay_mapas = false;
  if (!Get_Zona_Visible(area) || !area.Valido) return false;
  hay_mapas = Charts.Hay_Mapa_En_Area(area);
  return true;
}

int TVisor_Senderix::Ajusta_Referencia_Mapa() {
  TMapa* m = Charts.Primer_Mapa();
  if (!m) return -1;
  Dc->Rotacion_Base = m->Rotacion_Base;
  TProyeccion p;
  if (m->Proyeccion(p)) Dc->Set_Proyeccion(p);
  Dc->W = TMatriz3();
  Dc->W.m[4] = -1.0;
  Dc->Multiplicador_Escala = 1.0;
  return Dc->Calcula_Transformacion() ? 1 : 0;
}

bool TVisor_Senderix::Crea_Mapa_Referencia(const TRectCoord& r, const TProyeccion* proyeccion) {
  int ancho = 0, alto = 0;
  Dc->Tamanyo(ancho, alto);
  if (ancho <= 0 || alto <= 0) {
    ancho = 1000;
    alto = 1000;
  }
  auto* m = new TMapa(&Charts);
  DString error;
  if (!m->Calibra_Rectangulo(r, ancho, alto, proyeccion) || !Charts.Anyade_Mapa(m, error)) {
    Dc->Quita_Proyeccion();
    delete m;
    return false;
  }
  // The scale the view reports follows: after closing everything it reads
  // -1 (no scale), and zooming starts from it.
  Dc->Escala_Inicial();
  Dc->Pon_Escala(1.0);
  Ajusta_Referencia_Mapa();
  return true;
}

void TVisor_Senderix::Ajusta_Vista_a_Datos(const TRectCoord& r, bool forzar, TElementoGPS* elemento) {
  TPuntoCoord c;
  double s = 0;
  if (Sin_Referencia()) {
    Dc->Desplazamiento_Arrastre = TPointIG(0, 0);
    forzar = true;
  } else {
    Dc->Centro_y_Escala(c, s);
  }
  Dc->Redibujado_Total = true;
  Vista_Ajustada = 1;
  Dc->Pide_Repintado(nullptr);

  // The reference projection: the first relief's, else Mercator (the
  // reference map's default).
  TProyeccion referencia;
  if (Relieves.Num_Relieves() > 0) Relieves.Relieve(0).Proyeccion(referencia);
  // A geographic relief gives Mercator, the reference map's default.
  const bool con_referencia = !referencia.Esta_Vacia() && referencia.Tipo() != 1;

  if (Charts.Hay_Mapas()) {
    TMapa* ultimo = Charts.Primer_Mapa();
    bool rehacer = false;
    if (Charts.Num_Mapas() == 1 && ultimo->Virtual && con_referencia &&
        !referencia.Es_Igual(ultimo->Proyeccion_Mapa))
      rehacer = true;
    TRectCoord visible;
    if (!rehacer && (!ultimo->Virtual || !forzar) &&
        (!forzar || (Get_Zona_Visible(visible) && visible.Interseca(r)))) {
      Datos_Cambiados(elemento);
      return;
    }
    if (ultimo->Virtual) {
      Dc->Quita_Proyeccion();
      Cjto_Editado = nullptr;
      Charts.Vacia();
    }
  }
  if (!Charts.Hay_Mapas() && r.Valido)
    Crea_Mapa_Referencia(r, con_referencia ? &referencia : nullptr);
  Datos_Cambiados(elemento);
  if (!Dc->Get_Proyeccion()) return;
  if (forzar)
    Ajusta_a_Rect(*Dc, r);
  else if (s > 0.00000001)
    Dc->Zoom_Escala_Centro(c, s);
}

void TVisor_Senderix::Zoom_a_Zona(const TRectCoord& r, double margen) {
  TRectCoord z = r;
  TPuntoCoord centro;
  if (z.Centro(centro)) z.Amplia(margen);
  Ajusta_a_Rect(*Dc, z);
  Repinta(nullptr);
}

void TVisor_Senderix::Fija_Proyeccion(const TProyeccion& proyeccion) {
  // A real map keeps its own projection.
  TMapa* ultimo = Charts.Primer_Mapa();
  if (ultimo && !ultimo->Virtual) return;
  TRectCoord zona;
  const bool hay_zona = Get_Zona_Visible(zona);
  Dc->Set_Proyeccion(proyeccion);
  if (!hay_zona) {
    Zoom_Todo(true, nullptr);
    return;
  }
  Cjto_Editado = nullptr;
  Charts.Vacia();
  if (!Crea_Mapa_Referencia(zona, &proyeccion)) return;
  Ajusta_a_Rect(*Dc, zona);
  Repinta(nullptr);
}
