/*
 * Resolves symbol names to files, loads each picture into a shared list on first use, and keeps
 * the background under a moving marker. A lookup by name first searches the folders without the
 * lock, then passes the path to the cache, which searches or loads under it. Returned pictures
 * remain the cache's property.
 */
#include "Cache_bmp.h"

#include <memory>
#include <mutex>

#include "Config_gps.h"
#include "Plat_datafile.h"

TCacheBMP Cache_Simbolos;

namespace {
// The open dialog's preview thread draws elements (and so loads their
// symbols) beside the interface thread: the lists are changed and searched
// under this lock. A loaded picture keeps its place for the rest of the run.
std::mutex g_seccion_cache;
}  // namespace

TDibIGyMask* TCacheBMP::Busca_o_Carga(const char* fichero) {
  if (!fichero || !*fichero) return nullptr;
  // Held during the load as well, so two threads asking for the same file cannot both load and
  // insert it.
  std::lock_guard<std::mutex> l(g_seccion_cache);
  for (int i = 0; i < elems_.Num_Elems(); ++i) {
    TElemDibCache& e = elems_.Elem(i);
    if (e.Fichero.Igual(fichero)) return &e.Imagen;
  }
  auto e = std::make_unique<TElemDibCache>();
  DString error;
  // On failure the unique_ptr frees the element before it ever reaches the list.
  if (!e->Imagen.Lee(fichero, error)) return nullptr;
  e->Fichero = TStringNomFitx(fichero);
  e->Nombre_Corto = e->Fichero.Nombre_Sin_Extension();
  // Ownership passes to the list only once the picture, path and short name are filled in, so
  // searches do not meet a half-built element.
  TElemDibCache* p = e.release();
  elems_.Inserta(p);
  return &p->Imagen;
}

TDibIGyMask* TCacheBMP::Busca_Nombre(const char* nombre) {
  // This searches loaded pictures only and reads no file.
  std::lock_guard<std::mutex> l(g_seccion_cache);
  for (int i = 0; i < elems_.Num_Elems(); ++i) {
    TElemDibCache& e = elems_.Elem(i);
    if (e.Nombre_Corto.Compara(nombre) == 0) return &e.Imagen;
  }
  return nullptr;
}

TDibIGyMask* TCacheBMP::Simbolo_Acceso_Directo() {
  TStringNomFitx f;
  f.Compone(Directorio_Programa().Texto(), "symbols/internal/shortcut.bmp");
  return Busca_o_Carga(f.Cadena.Texto());
}

TDibIGyMask* TCacheBMP::Busca_Simbolo(const char* nombre) {
  TStringNomFitx f;
  if (!Busca_Fichero_Simbolo(nombre, f, nullptr)) return nullptr;
  // No lock is taken here: Busca_o_Carga locks the mutex itself, and it is not recursive.
  return Busca_o_Carga(f.Cadena.Texto());
}

namespace {

DString Directorio_Config(const char* clave) {
  DString v(".");
  if (config) {
    TstringConfig var(true, "Directorios", clave, config, ".");
    v.Asigna_Texto(var.Valor());
  }
  // Absent settings, an absent key and an explicit "." all end here, with the key name used as a
  // folder name.
  if (v.Compara(".") == 0) {
    TStringNomFitx f;
    f.Compone(Directorio_Programa().Texto(), clave);
    return f.Cadena;
  }
  return v;
}

}  // namespace

DString Directorio_Simbolos_Combo() { return Directorio_Config("IconosBalizas_Combo_2"); }
DString Directorio_Simbolos_Todos() { return Directorio_Config("IconosBalizas_Tot_2"); }

bool Busca_Fichero_Simbolo(const char* nombre, TStringNomFitx& fichero, const TStringNomFitx* companero) {
  if (!nombre || !*nombre) return false;
  TStringNomFitx n(nombre);
  DString base(nombre);
  if (n.Es_Absoluto()) {
    if (n.Existe()) {
      fichero = n;
      return true;
    }
    // An absolute path that no longer exists is reduced to its file name, so the symbol can still
    // be found in the first folder.
    base = n.Nombre();
  }
  // Symbol files come from Windows installations, where names ignore case.
  auto Busca_En = [&fichero](const char* carpeta, const char* nombre_fichero, const char* extension) {
    TStringNomFitx f;
    f.Compone(carpeta, nombre_fichero);
    // The extension is replaced here, while the searches below append theirs: "a.b" is sought as
    // "a.BMP" first and as "a.b.BMP" later.
    if (extension) f.Cambia_Extension(extension);
    const std::string hallado = plat::Find_Data_File(f.Directorio().Texto(), f.Nombre().Texto());
    if (hallado.empty()) return false;
    fichero = TStringNomFitx(hallado.c_str());
    return true;
  };
  if (Busca_En(Directorio_Simbolos_Combo().Texto(), base.Texto(), "BMP")) return true;
  DString raiz = Directorio_Simbolos_Todos();
  for (const char* ext : {".BMP", ".ICO"}) {
    DString buscado(nombre);
    buscado.Anade_Texto(ext);
    if (Busca_Fichero_Recursivo(raiz.Texto(), buscado.Texto(), fichero)) return true;
  }
  if (companero) {
    DString buscado(nombre);
    buscado.Anade_Texto(".BMP");
    if (Busca_En(companero->Directorio().Texto(), buscado.Texto(), nullptr)) return true;
  }
  return false;
}

// ---------------------------------------------------------------------------

bool TGrabador::Guarda_Zona(IDC& dc, const TRectIG& r) { return dc.Captura_Imagen(*this, r); }

void TGrabador::Restaura_Zona(IDC& dc) {
  // Nothing is drawn before a first capture or after Olvida, so stale pixels do not return.
  if (!Tiene_Bitmap()) return;
  dc.Pinta_Imagen_Posicion(*this);
}

void TGrabador::Olvida() { bitmap.Libera(); }
