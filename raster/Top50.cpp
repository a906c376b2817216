/*
 * Binds the TOP50 side library at run time and reads its sheets as pictures. Opening a sheet or
 * reading a calibration checks the installation, starts the library if needed and then takes the
 * function table; Lee_Zona goes straight to the table and relies on a sheet opened by Abre. The
 * library, its table and the paint form are process-wide and share one mutex, while each viewer
 * holds its own sheet record.
 */
#include "Top50.h"

#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Dib_ig.h"
#include "Nom_fitx.h"
#include "Plat_dynlib.h"
#include "Zip_qor.h"

namespace {

constexpr const char* NO_INSTALADO = "The TOP50 PlugIn has not been installed correctly. ";
constexpr const char* CONTACTO = "Please contact Senderix for help, support@senderix.org";

// Guards the globals below. It is not recursive, so code holding it must not call
// Forma_Paint_TOP50 or Funciones.
std::mutex g_mutex;
TFormaPaintTOP50* g_forma = nullptr;
std::unique_ptr<plat::Dynamic_Library> g_biblioteca;
top50::TFunciones g_funciones;
bool g_ligada = false;
bool g_iniciada = false;

std::string En_Programa(const char* fichero) {
  TStringNomFitx n;
  n.Asigna(fichero);
  n.Pon_Directorio_Programa();
  return n.Texto();
}

bool Existe(const std::string& f) { return TStringNomFitx(f.c_str()).Existe(); }

// The library's error texts come back in a buffer: read only up to its size.
DString Texto_Buffer(const char* b, size_t n) { return DString(std::string(b, strnlen(b, n)).c_str()); }

}  // namespace

void Pon_Forma_Paint_TOP50(TFormaPaintTOP50* forma) {
  std::lock_guard<std::mutex> l(g_mutex);
  g_forma = forma;
}

TFormaPaintTOP50* Forma_Paint_TOP50() {
  std::lock_guard<std::mutex> l(g_mutex);
  return g_forma;
}

namespace top50 {

const TFunciones* Funciones() {
  std::lock_guard<std::mutex> l(g_mutex);
  if (g_ligada) return &g_funciones;
  auto b = std::make_unique<plat::Dynamic_Library>();
  if (!b->Load(En_Programa(BIBLIOTECA))) return nullptr;
  // Bound into locals and published only when all seven are found, so a failed attempt leaves the
  // globals alone and the next call tries again.
  TFunciones f;
  f.Init = b->Function<TInit_Top50_DLL>("Init_Top50_DLL");
  f.Set_Folders = b->Function<TSet_TOP50_Folders>("Set_TOP50_Folders");
  f.Get_Map_List = b->Function<TGet_Map_List_TOP50>("Get_Map_List_TOP50");
  f.Abre_Mapa = b->Function<TAbre_Mapa_TOP50>("Abre_Mapa_TOP50");
  f.Abre_Zona = b->Function<TAbre_Zona_TOP50>("Abre_Zona_TOP50");
  f.Cierra_Mapa = b->Function<TCierra_Mapa_TOP50>("Cierra_Mapa_TOP50");
  f.Lee_Calibracion = b->Function<TLee_Calibracion_TOP50>("Lee_Calibracion_TOP50");
  if (!f.Init || !f.Set_Folders || !f.Get_Map_List || !f.Abre_Mapa || !f.Abre_Zona || !f.Cierra_Mapa ||
      !f.Lee_Calibracion)
    return nullptr;
  g_biblioteca = std::move(b);
  g_funciones = f;
  g_ligada = true;
  return &g_funciones;
}

// Pointers handed out by Funciones point at this same table, whose entries become null here, so
// nobody may be using one meanwhile.
void Olvida() {
  std::lock_guard<std::mutex> l(g_mutex);
  g_funciones = TFunciones();
  g_biblioteca.reset();
  g_ligada = false;
  g_iniciada = false;
}

}  // namespace top50

bool Comprueba_Top50(DString& error) {
  if (!Existe(En_Programa(top50::BIBLIOTECA))) {
    error = NO_INSTALADO;
    error.Anade_Texto(CONTACTO);
    return false;
  }
  const std::string ayudante = En_Programa(top50::AYUDANTE);
  if (Existe(ayudante)) return true;
  const std::string paquete = En_Programa(top50::PAQUETE);
  if (Existe(paquete)) {
    if (!Extrae_Fichero_Zip(paquete.c_str(), top50::AYUDANTE, ayudante.c_str(), false)) {
      error = NO_INSTALADO;
      error.Anade_Texto("File dataux.dat corrupted!");
      return false;
    }
    if (!Existe(ayudante)) {
      error = NO_INSTALADO;
      error.Anade_Texto("File dataux.dat corrupted! (2)");
      return false;
    }
    return true;
  }
  error = NO_INSTALADO;
  error.Anade_Texto("File dataux.dat needed!. ");
  error.Anade_Texto(CONTACTO);
  return false;
}

void Inicia_Top50() {
  // Both getters take g_mutex themselves, so they must run before the lock below.
  TFormaPaintTOP50* forma = Forma_Paint_TOP50();
  const top50::TFunciones* f = top50::Funciones();
  std::lock_guard<std::mutex> l(g_mutex);
  if (g_iniciada || !f) return;
  g_iniciada = true;
  // Gets the form registered at the first start, or null; one registered later is not passed on.
  f->Init(forma ? forma->Ventana() : nullptr);
}

DString Nombre_Hoja_TOP50(const char* nombre) {
  std::string n = nombre ? nombre : "";
  if (!n.empty() && n[0] == '\\') n.erase(0, 1);
  // Cuts at the first ".top50", so "\Hoja.top50" gives "Hoja". A name that starts with ".top50" is
  // left whole.
  const size_t p = n.find(".top50");
  if (p != std::string::npos && p > 0) n.resize(p);
  return DString(n.c_str());
}

bool Lee_Calibracion_Top50(const char* nombre, TDatosCalibracionTOP50& datos, DString& error) {
  if (!Comprueba_Top50(error)) return false;
  Inicia_Top50();
  const top50::TFunciones* f = top50::Funciones();
  if (!f) {
    error = NO_INSTALADO;
    error.Anade_Texto(CONTACTO);
    return false;
  }
  // Zeroed, so a library that fails without writing a text gives an empty error.
  char texto[512] = {};
  const bool ok = f->Lee_Calibracion(nombre, &datos, texto, sizeof texto);
  if (!ok) error = Texto_Buffer(texto, sizeof texto);
  return ok;
}

// ---------------------------------------------------------------- the viewer

TVisorTOP50::TVisorTOP50() = default;
TVisorTOP50::~TVisorTOP50() { Cierra(); }

void TVisorTOP50::Cierra() {
  if (!abierta_) return;
  abierta_ = false;
  if (const top50::TFunciones* f = top50::Funciones()) f->Cierra_Mapa(&datos_);
}

bool TVisorTOP50::Abre(const char* nombre, DString& error, bool) {
  if (!Comprueba_Top50(error)) return false;
  Inicia_Top50();
  const top50::TFunciones* f = top50::Funciones();
  if (!f) {
    error = NO_INSTALADO;
    error.Anade_Texto(CONTACTO);
    return false;
  }
  // The old sheet is closed only now, so the failures above leave it open; if Abre_Mapa then
  // fails, the viewer has none.
  Cierra();
  const DString hoja = Nombre_Hoja_TOP50(nombre);
  char texto[512] = {};
  const bool ok = f->Abre_Mapa(hoja.Texto(), &datos_, texto, sizeof texto);
  if (!ok) error = Texto_Buffer(texto, sizeof texto);
  abierta_ = ok;
  // Top-down rows, whatever the library answered.
  Ancho = datos_.Ancho;
  Alto = -datos_.Alto;
  return ok;
}

bool TVisorTOP50::Lee_Zona(const TRectIG& origen, const TRectIG& destino, TParamsSubTDib* params) {
  TFormaPaintTOP50* forma = Forma_Paint_TOP50();
  if (!params || !params->bitmap || !forma) return false;
  const top50::TFunciones* f = top50::Funciones();
  if (!f) return false;
  int w = destino.Ancho(), h = destino.Alto();
  int cx = (origen.left + origen.right) / 2, cy = (origen.top + origen.bottom) / 2;
  if (w < 1) return false;
  // Sheet pixels per drawn pixel: 800 into 400 gives 2.0, while 3000 into 400 gives 7.5, above the
  // limit of 4.
  double escala = double(origen.Ancho()) / w;
  if (escala > top50::ESCALA_MAXIMA) {
    // Too far out for the library: a grey placeholder.
    if (!params->bitmap->Crea(10, 10, 24)) return false;
    params->bitmap->Rellena_Color(TColorIG::TColorIG_RGB(top50::GRIS_PLACEHOLDER, top50::GRIS_PLACEHOLDER, top50::GRIS_PLACEHOLDER));
    params->estado = 1;
    return true;
  }
  // A source 100 wide for a 400 by 300 target has scale 0.25: the picture comes out 100 by 75 at
  // scale 1, smaller than the target.
  if (escala < 1.0) {
    // The library never enlarges a sheet.
    w = int(w * escala);
    h = int(h * escala);
    escala = 1.0;
  }
  if (w < 1 || h < 1) return false;
  forma->Pon_Cliente(w, h);
  const TRectIG cliente = forma->Cliente();
  const bool menor = cliente.Ancho() < w || cliente.Alto() < h;
  if (menor) {
    // With w 500, a client 400 wide and scale 2, the centre moves (100 / 2) * 2 = 100 sheet pixels
    // left.
    cx -= int(((w - cliente.Ancho()) / 2) * escala);
    cy -= int(((h - cliente.Alto()) / 2) * escala);
  }
  // Starts white, so whatever the library leaves undrawn stays white.
  std::vector<uint8_t> bits(size_t(w) * size_t(h) * 4, 0xFF);
  TSuperficieTOP50 s{bits.data(), w, h, w * 4};
  try {
    if (!f->Abre_Zona(&datos_, cx, cy, w, h, escala, &s)) return false;
  } catch (...) {
    // A library that throws is taken as having drawn what it could.
  }
  TDibIG imagen;
  if (!imagen.Crea(w, h, 24)) return false;
  auto negro = [&](int x, int y) {
    if (x >= 0 && y >= 0 && x < w && y < h) std::memset(&bits[(size_t(y) * w + x) * 4], 0, 3);
  };
  if (menor) {
    // The parts the window could not cover, outlined.
    const int dx = (w - cliente.Ancho()) / 2, dy = (h - cliente.Alto()) / 2;
    // Two frames four pixels thick, one at the top left and one centred: with w 500 and a client
    // 400 wide they span columns 0 to 399 and 50 to 449. Points outside the picture are dropped by
    // negro.
    for (const auto& [ox, oy] : {std::pair{0, 0}, std::pair{dx, dy}})
      for (int g = 0; g < 4; ++g) {
        for (int x = ox; x < ox + cliente.Ancho(); ++x) negro(x, oy + g), negro(x, oy + cliente.Alto() - 1 - g);
        for (int y = oy; y < oy + cliente.Alto(); ++y) negro(ox + g, y), negro(ox + cliente.Ancho() - 1 - g, y);
      }
  }
  // Memory rows of the picture run bottom-up.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint8_t* p = &bits[(size_t(y) * w + x) * 4];
      // Surface bytes run blue, green, red, hence the reversed indices; with h 100, surface row 0
      // goes to row 99.
      imagen.Pon_Pixel(x, h - 1 - y, TColorIG::TColorIG_RGB(p[2], p[1], p[0]));
    }
  // The caller's bitmap is replaced only once the whole picture is ready.
  if (!params->bitmap->Copia(imagen)) return false;
  params->estado = 1;
  return true;
}
