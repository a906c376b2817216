#include "Idioma_gps.h"

#include <mutex>
#include <string>

#include "Idioma_cargado.h"
#include "Version_programa.h"

// One translation unit, so that the sections exist before the language file
// object and go after it.
TIdiomaWindows Idioma_Windows;
TIdiomaPrinter Idioma_Printer;
TIdiomaSeccion Idioma_Macros("Macros", 'D');
TIdiomaGPS Idioma_DorodEDE;
TIdiomaSeccion Idioma_Competicion("Competicion", 'F');
TIdiomaSeccion Idioma_Opciones("Opciones", 'G');
TIdiomaSeccion Idioma_Menu("Menu", 'H');
TIdiomaSeccion Idioma_Vuelos("Vuelos", 'I');
TIdiomaSeccion Idioma_Rutas("Rutas", 'J');
TIdiomaMapas Idioma_Mapas;
TIdiomaSeccion Idioma_Balizas("Balizas", 'L');
TIdiomaSeccion Idioma_Comunicaciones("Comunicaciones", 'M');
TIdiomaSeccion Idioma_Relieves("Relieves", 'N');
TIdiomaSeccion Idioma_Race("Race", 'O');
TIdiomaSeccion Idioma_OLC("OLC", 'P');
TIdiomaSeccion Idioma_TrailHub("TrailHub", 'Q');
TIdiomaSeccion Idioma_MovingMap("MovingMap", 'R');
TIdiomaSeccion Idioma_Graphs("Graphs", 'S');
TIdiomaSeccion Idioma_VetraPocketComm("VetraPocketComm", 'T');
TIdiomaSeccion Idioma_Layers("Layers", 'U');
TIdiomaSeccion Idioma_3D("3D", 'V');
TIdiomaFotos Idioma_Fotos;
TIdiomaVideo Idioma_Video;
TIdiomaDefGPS Idioma_Def_GPS;

namespace {
std::mutex& Mutex_Caption() {
  static std::mutex m;
  return m;
}
DString& Caption_20() {
  static DString c;
  return c;
}
TAlCargarIdioma& Al_Cargar_Idioma() {
  static TAlCargarIdioma f;
  return f;
}
}  // namespace

// Replaces the previous function without taking a lock, so it must be set before another thread
// can load.
void Pon_Al_Cargar_Idioma(TAlCargarIdioma funcion) { Al_Cargar_Idioma() = std::move(funcion); }

// The result is built while the lock is held, so a reader never meets a half-written caption
// during a load.
DString Caption_Linea_20() {
  std::lock_guard<std::mutex> l(Mutex_Caption());
  return Caption_20();
}

int TIdiomaDefGPS::Variante_Edicion(int edicion) { return edicion == 1 || edicion == 4 ? 1 : 0; }

bool TIdiomaDefGPS::Pon_Idioma(int idioma, DString& error, int variante) {
  (void)variante;
  // A negative edicion_ means the build's edition. Edition 4 gives variant 1 and edition 2 gives
  // variant 0.
  const int edicion = edicion_ >= 0 ? edicion_ : Edicion_Compilada;
  TIdiomaDef::Pon_Idioma(idioma, error, Variante_Edicion(edicion));
  // Starts from an empty list, so a second change of language does not register the sections
  // twice.
  Quita_Secciones();
  Registra_Seccion(Idiomas);
  Registra_Seccion(Idioma_Windows);
  Registra_Seccion(Idioma_Printer);
  Registra_Seccion(Idioma_Macros);
  Registra_Seccion(Idioma_DorodEDE);
  Registra_Seccion(Idioma_Competicion);
  Registra_Seccion(Idioma_Opciones);
  Registra_Seccion(Idioma_Menu);
  Registra_Seccion(Idioma_Vuelos);
  Registra_Seccion(Idioma_Rutas);
  Registra_Seccion(Idioma_Mapas);
  Registra_Seccion(Idioma_Balizas);
  Registra_Seccion(Idioma_Comunicaciones);
  Registra_Seccion(Idioma_Relieves);
  Registra_Seccion(Idioma_Race);
  Registra_Seccion(Idioma_OLC);
  Registra_Seccion(Idioma_TrailHub);
  Registra_Seccion(Idioma_MovingMap);
  Registra_Seccion(Idioma_Graphs);
  Registra_Seccion(Idioma_VetraPocketComm);
  Registra_Seccion(Idioma_Layers);
  Registra_Seccion(Idioma_3D);
  Registra_Seccion(Idioma_Fotos);
  Registra_Seccion(Idioma_Video);
  return Carga(error, true);
}

void TIdiomaDefGPS::Ajusta_Macros(TMacrosIdiomaDef& macros) {
  if (Variante() != 1) return;
  macros.Define("%VUELO%", "track");
  macros.Define("%VUELOS%", "tracks");
}

void TIdiomaDefGPS::Despues_Lectura(bool ok) {
  if (Idioma_DorodEDE.Existe(1)) Idioma_DorodEDE.Pon_Texto(1, Caption_Producto);
  if (ok) {
    std::lock_guard<std::mutex> l(Mutex_Caption());
    Caption_20().Asigna_Texto(Idioma_DorodEDE.Existe(20) ? Idioma_DorodEDE.Texto(20) : "");
  }
  // Runs once the product caption is in place, so the brand reaches that line too. A brand set by
  // Pon_Marca wins over the build's.
  Aplica_Marca(marca_.Es_Vacia() ? Texto_Marca : marca_.Texto());
  if (ok && Al_Cargar_Idioma()) Al_Cargar_Idioma()(Idioma());
}

void TIdiomaDefGPS::Aplica_Marca(const char* marca) {
  const std::string_view m(marca ? marca : "");
  // With the brand "Senderix X", "About Senderix" becomes "About Senderix X". A second pass would
  // add another " X", so each pass needs freshly loaded texts.
  if (m.empty() || m.substr(0, 8) != "Senderix") return;
  for (int i = 0; i < Num_Secciones(); ++i) {
    TIdiomaSeccion* s = Seccion(i);
    if (!s) continue;
    for (int n = 0; n < s->Num_Lineas(); ++n) {
      if (!s->Existe(n)) continue;
      const std::string_view v(s->Texto(n));
      if (v.find("Senderix") == std::string_view::npos) continue;
      std::string t;
      size_t p = 0;
      // The search goes on in the old text, 8 bytes past each match, so an inserted brand is never
      // searched again.
      for (size_t q; (q = v.find("Senderix", p)) != std::string_view::npos; p = q + 8) {
        t.append(v.substr(p, q - p));
        t.append(m);
      }
      t.append(v.substr(p));
      s->Pon_Texto(n, t.c_str());
    }
  }
}
