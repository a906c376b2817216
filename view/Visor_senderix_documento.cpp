// The document as a whole: opening waypoint files and maps, reopening a
// workspace and saving the document as a workspace or a GPX, KML or KMZ
// file, closing everything after the save questions, the recent files and
// the question before a signed track changes.
#include "Config_gps.h"
#include "Fichero_idioma.h"
#include "Idioma_gps.h"
#include "Kml.h"
#include "Perfil.h"
#include "Plat_dialogs.h"
#include "Ruta.h"
#include "Visor_senderix.h"
#include "Xml_qor.h"

#include "Dialogo_fichero.h"
#include "Libro_de_vuelo.h"

namespace {

// A workspace name without a folder of its own opens from the configured
// folder of its kind; names written on Windows keep their file-name part.
DString En_Carpeta(const TStringNomFitx& nombre, TstringConfig* carpeta) {
  if (nombre.Es_Absoluto() || !carpeta || !*carpeta->Valor()) return DString(nombre.Texto());
  TStringNomFitx f;
  f.Compone(carpeta->Valor(), nombre.Nombre().Texto());
  return DString(f.Texto());
}

}  // namespace

TBalizas* TVisor_Senderix::Abre_Balizas(const char* fichero) {
  if (!fichero || !*fichero) return nullptr;
  TBalizas* lista = nullptr;
  if (config && config->Multiples_WaypointFiles.Valor()) {
    if (Balizas.Busca_Fichero(fichero) >= 0) return nullptr;
    lista = new TBalizas(&Balizas, 0);
    if (!Abre_Fichero_Elemento(lista, fichero) || !Anyade_Balizas(lista)) {
      delete lista;
      return nullptr;
    }
  } else {
    lista = &Balizas_Activas();
    if (!Pregunta_Guardar_Si_Modificado(lista, true)) return nullptr;
    lista->Vacia();
    if (!Abre_Fichero_Elemento(lista, fichero) && lista->Num_Balizas() == 0) return nullptr;
  }
  Zoom_Todo(false, nullptr);
  return lista;
}

// ---------------------------------------------------------------------------
TMapa* TVisor_Senderix::Abre_Mapa(const char* fichero, int modo, bool muestra_errores, void* parametro) {
  if (!fichero || !*fichero) return nullptr;
  TRectCoord zona;
  bool mantiene = false;
  double escala = 0;
  const bool vacio = Esta_Vacio_Documento();
  if (Charts.Hay_Mapas()) {
    Get_Zona_Visible(zona);
    escala = Dc->Escala_Zoom;
    mantiene = true;
  }
  TMapa* mapa = nullptr;
  if (const int i = Charts.Busca_Fichero(fichero); i >= 0) {
    // Already loaded: it becomes the current map without being read.
    mapa = Charts.Mapas.Quita_Elem(i);
    Charts.Mapas.Inserta(mapa);
  } else {
    mapa = new TMapa(&Charts);
    DString error;
    bool leido = Lee_Fichero_Elemento(mapa, fichero, error);
    if (!leido) {
      // The map index may know where a moved map lives now.
      TStringNomFitx movido(fichero);
      if (Indice_Mapas->Resuelve_Nombre(movido)) {
        error.Vacia();
        leido = Lee_Fichero_Elemento(mapa, movido.Texto(), error);
      }
    }
    if (!leido) {
      if (muestra_errores && !error.Es_Vacia()) Mensaje(error.Texto(), Idioma_DorodEDE.Texto(1), plat::MB_ICONERROR);
      delete mapa;
      return nullptr;
    }
    DString error_anyade;
    if (!Charts.Anyade_Mapa(mapa, error_anyade)) {
      if (!error_anyade.Es_Vacia()) Mensaje(error_anyade.Texto(), Idioma_DorodEDE.Texto(1), 0);
      delete mapa;
      return nullptr;
    }
    if (!mapa->Fichero_Imagen.Es_Vacio() && !mapa->Fichero_Imagen.Existe()) {
      DString nombre;
      mapa->Nombre(nombre);
      const DString pregunta = Formatea_Idioma(Idioma_Mapas.Texto(118), nombre.Texto());
      if (Mensaje(pregunta.Texto(), Idioma_DorodEDE.Texto(1), plat::MB_YESNO | plat::MB_ICONERROR) == plat::IDYES) {
        DString imagen(mapa->Fichero_Imagen.Texto());
        if (Pide_Fichero_Abrir(27, Idioma_Mapas.Texto(23), imagen) && !imagen.Es_Vacia()) {
          mapa->Fichero_Imagen.Asigna(imagen.Texto());
          mapa->Marca_Modificado();
        }
      }
    }
  }
  // The chart set does not load pictures yet: the map loads its own for display.
  if (!mapa->Imagen && !mapa->Fichero_Imagen.Es_Vacio() && mapa->Fichero_Imagen.Existe()) {
    DString error;
    bool falta = false;
    if (!mapa->Carga(4, error, falta, false, nullptr) && muestra_errores && !error.Es_Vacia())
      Mensaje(error.Texto(), Idioma_DorodEDE.Texto(1), plat::MB_ICONERROR);
  }
  // Nor the data of vector maps: the first look read only their header. A
  // map file that names only a vector file has no vector map yet and no
  // calibration; the load makes both, so the view fits it below.
  if (!mapa->Imagen && mapa->Fichero_Imagen.Es_Vacio() && !mapa->Fichero_Vectorial.Es_Vacio() &&
      !mapa->Cargado_Visualizacion) {
    DString error;
    bool falta = false;
    if (!mapa->Carga(4, error, falta, false, nullptr) && muestra_errores && !error.Es_Vacia())
      Mensaje(error.Texto(), Idioma_DorodEDE.Texto(1), plat::MB_ICONERROR);
  }
  (void)modo;
  (void)parametro;
  if (vacio) mantiene = false;
  Tras_Abrir_Mapa(mantiene, zona, escala);
  return mapa;
}

void TVisor_Senderix::Tras_Abrir_Mapa(bool mantiene, const TRectCoord& r, double escala) {
  Dc->Escala_Inicial();
  Dc->Pon_Escala(1.0);
  Dc->Desplazamiento_Arrastre = TPointIG(0, 0);
  Ajusta_Referencia_Mapa();
  if (mantiene && std::abs(escala) > 0.00001 && r.Valido) {
    Dc->Zoom_Rect_Coord(r, true);
    if (Dc->Escala_Zoom > 0) Dc->Zoom_Factor(escala / Dc->Escala_Zoom, nullptr, true);
  }
  Zoom_Todo(false, nullptr);
  Repinta(nullptr);
  if (!mantiene) Ver_Todo();
}

bool TVisor_Senderix::Abre_Mapa_Indice(TElementoGPS* entrada) {
  auto* e = dynamic_cast<TChartIndex*>(entrada);
  if (!e) return false;
  // The entry is read only while the index still holds it (an update may drop it).
  DString fichero;
  {
    const auto lectura = Indice_Mapas->Lectura();
    for (const TChartIndex* m : Indice_Mapas->Mapas)
      if (m == e) fichero = e->Fichero.Texto();
  }
  if (fichero.Es_Vacia()) return false;
  TMapa* m = Abre_Mapa(fichero.Texto(), 2, true, nullptr);
  Guarda_Directorio_Reciente(fichero.Texto());
  return m != nullptr;
}

void TVisor_Senderix::Abre_Reciente(int n) {
  if (!config || n < 1 || !config->Recent_Files.Recent.Tiene_Entrada(n - 1)) return;
  // The list changes while the file opens.
  const DString fichero(config->Recent_Files.Recent.Elem(n - 1));
  if (fichero.Es_Vacia()) return;
  Abre_Fichero_Tipo(fichero.Texto(), true, 0, nullptr);
  Guarda_Directorio_Reciente(fichero.Texto());
}

// ---------------------------------------------------------------------------
bool TVisor_Senderix::Carga_Perfil(TPerfil& perfil) {
  const int modo = perfil.Mapas.Num_Elems() <= 1 ? 2 : 1;
  for (TFitxPerfil* m : perfil.Mapas)
    if (m) Abre_Mapa(m->Texto(), modo, true, nullptr);
  if (!perfil.Libro.Es_Vacio()) Abre_Libro_Vuelos(perfil.Libro.Texto());
  TstringConfig* carpeta_vuelos = config ? &config->Vuelos : nullptr;
  TstringConfig* carpeta_balizas = config ? &config->Balizas : nullptr;
  TstringConfig* carpeta_relieves = config ? &config->Relieves : nullptr;
  TstringConfig* carpeta_rutas = config ? &config->Rutas_Directorios : nullptr;
  for (TStringNomFitx* t : perfil.Tracks)
    if (t && !t->Es_Vacio()) Anyadir_Vuelo_GPS(En_Carpeta(*t, carpeta_vuelos).Texto(), nullptr);
  for (TStringNomFitx* b : perfil.Balizas)
    if (b && !b->Es_Vacio()) Abre_Balizas(En_Carpeta(*b, carpeta_balizas).Texto());
  for (TStringNomFitx* r : perfil.Relieves)
    if (r && !r->Es_Vacio()) Carga_Relieve(En_Carpeta(*r, carpeta_relieves).Texto(), true);
  for (TStringNomFitx* r : perfil.Rutas)
    if (r && !r->Extension().Es_Vacia()) Abre_Ruta(En_Carpeta(*r, carpeta_rutas).Texto());
  if (Fotos)
    for (int i = 0; i < perfil.Fotos.Num_Elems(); ++i) {
      DString error;
      Abre_Fotos(perfil.Fotos.Elem(i).Texto(), error);
    }
  if (perfil.Hay_Vista && perfil.Vista.Valido) Dc->Zoom_Rect_Coord(perfil.Vista, false);
  return true;
}

bool TVisor_Senderix::Guarda_Documento(const char* fichero, DString& error) {
  const TStringNomFitx f(fichero ? fichero : "");
  if (f.Es_Extension("gpx") || f.Es_Extension("kmz") || f.Es_Extension("kml")) {
    VectorP<TElementoGPS> elementos(10, 10, false);
    for (TBalizas* l : Balizas.Listas)
      if (l) elementos.Inserta(l);
    for (TRuta* r : Rutas.Rutas)
      if (r) elementos.Inserta(r);
    for (TVolGPS* t : Vuelos.Vuelos)
      if (t) elementos.Inserta(t);
    TEstadoXML estado;
    return Graba_Fichero_GPX_KML(estado, f.Texto(), elementos, error);
  }
  TPerfil perfil;
  TRectCoord zona;
  if (!Get_Zona_Visible(zona)) return false;
  perfil.Vista = zona;
  perfil.Hay_Vista = true;
  auto propio = [](TElementoGPS* e) { return e && !e->Tiene_Flag(FLAG_ELEM_NUEVO) && !e->Fichero.Es_Vacio(); };
  for (TMapa* m : Charts.Mapas)
    if (m && !m->Virtual) perfil.Mapas.Inserta(new TFitxPerfil(m->Fichero.Texto()));
  for (TVolGPS* t : Vuelos.Vuelos)
    if (propio(t) && !t->Es_de_Libro_Vuelo()) perfil.Tracks.Inserta(new TStringNomFitx(t->Fichero));
  for (TBalizas* l : Balizas.Listas)
    if (propio(l)) perfil.Balizas.Inserta(new TStringNomFitx(l->Fichero));
  for (TRelieve* r : Relieves.Activa())
    if (propio(r)) perfil.Relieves.Inserta(new TStringNomFitx(r->Fichero));
  for (TRuta* r : Rutas.Rutas)
    if (propio(r)) perfil.Rutas.Inserta(new TStringNomFitx(r->Fichero));
  if (Fotos)
    for (TFotos* c : Fotos->Carpetas)
      if (c && !c->Fichero.Es_Vacio()) perfil.Fotos.Inserta(c->Fichero);
  // A closed logbook keeps its name: read back, the workspace would open it again.
  if (Libro_Vuelos().Abierto() && !Libro_Vuelos().Fichero.Es_Vacio()) perfil.Libro = Libro_Vuelos().Fichero;
  return TPerfil::Graba(perfil, f.Texto(), error);
}

// ---------------------------------------------------------------------------
bool TVisor_Senderix::Cierra_Todo(bool guarda_ultimos) {
  // Every mobile in the fleet came from a live link.
  if (Flota.Esta_Activo() || Flota.Num_Moviles() > 0) {
    if (Mensaje(Idioma_Vuelos.Texto(35), Idioma_DorodEDE.Texto(1), plat::MB_YESNO | plat::MB_ICONQUESTION) ==
        plat::IDNO)
      return false;
    Detiene_Renders();
    Flota.Desconecta_Puerto(-1, Dc);
    Flota.Vacia();
  }
  Termina_Edicion();
  Selecciona_Elemento(nullptr);
  Set_Polilinea_Editada(nullptr);
  // An edit of a track must not outlive the track: its changes go in first.
  if (Editor_Track.Track) Termina_Edicion_Track();
  if (!Pregunta_Guardar_Todo(true)) return false;
  Detiene_Renders();
  Flota.Vacia();
  if (guarda_ultimos && config && config->Cargar_Ultimos_Objetos.Valor()) {
    DString error;
    Guarda_Documento(Fichero_Ultimos.Texto(), error);
  }
  Dc->Quita_Proyeccion();
  Cjto_Editado = nullptr;
  // What points into the sets goes with them.
  Multiseleccion.Vacia();
  Track_Grabacion = nullptr;
  Ruta_Editada = nullptr;
  {
    plat::Busy_Cursor_Guard reloj;
    Charts.Vacia();
    Balizas.Vacia();
    Rutas.Vacia();
    Vuelos.Vacia();
    Relieves.Vacia();
    // The display order held the reliefs shown as maps.
    Charts.Actualiza_Orden_Dems();
    if (Fotos) Fotos->Vacia();
  }
  Zoom_Todo(false, nullptr);
  Dc->Pon_Escala(-1.0);
  Dc->Oculta_Scrolls(3);
  Repinta(nullptr);
  return true;
}

bool TVisor_Senderix::Pregunta_Perder_Firma(TElementoGPS* track, bool forzado) {
  if (!track) return true;
  const int estado = track->Estado_Firma();
  if (estado == 0 || (estado == 1 && !forzado)) return true;
  DString texto = track->Fichero.Nombre();
  texto.Anade(": ");
  texto.Anade(Idioma_Vuelos.Texto(124));
  return Mensaje(texto.Texto(), Idioma_DorodEDE.Texto(1), plat::MB_YESNO) != plat::IDNO;
}
