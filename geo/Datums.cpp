/*
 * Keeps the list of geodetic datums, read from a base file and an optional user file, and shifts
 * positions from one datum to another with the Molodensky formulas. Records pass from
 * Lee_Registros into datums_, which owns them, and from there as plain pointers into a table that
 * Publica makes current. Methods that change the list hold escritura_, work on their own table and
 * publish it finished, while look-ups use the current table without that lock. An index of -1
 * stands for the datum chosen in the settings, both in Datum and in the transformation.
 */
#include "Datums.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "Controles_qor.h"
#include "Errores_qor.h"
#include "Fichero_qor.h"
#include "Plat_datafile.h"
#include "Plat_folders.h"
#include "Punt_grados.h"
#include "Registra.h"

#include "Config_gps.h"

TListaDatums Lista_Datums;

// ---------------------------------------------------------------- settings

int Indice_Datum_Configurado() {
  if (!config) return 0;
  // The check below is skipped while the list is empty, so a stored index survives calls made
  // before the datum files are loaded.
  const int indice = config->Datum.Valor();
  // A stored index the loaded list lacks (a gps.ini edited by hand, or one
  // from a program with more datums) is the reference datum, as an invalid
  // stored unit is its default; said once, since the setting is put right.
  if (Lista_Datums.Num_Datums() > 0 && !Lista_Datums.Es_Indice(indice)) {
    DString aviso("Datum ");
    aviso.Anade_Entero(indice);
    aviso.Anade_Texto(" of the settings is not in the datum list: WGS 84 is used");
    Traza(aviso.Texto());
    config->Datum.Set_Valor(0);
    return 0;
  }
  return indice;
}

// The index is stored unchecked; Indice_Datum_Configurado puts an unknown one back to 0 when it is
// next read with a list loaded.
void Pon_Indice_Datum_Configurado(int indice) {
  if (config) config->Datum.Set_Valor(indice);
}

namespace {

// The recent-datum list of the settings, or null when there are no settings.
Vector<DString>* Recientes() {
  if (config) return &config->Recent_Datums;
  return nullptr;
}

void Anade_Reciente(const char* nombre) {
  if (config) config->Recent_Datums.Anade(nombre);
}

// The newest layout that can be read and the one always written; version 2 added the short name.
constexpr int32_t Version_Fichero = 2;
// Bounds the count taken from a file header, so that a damaged one cannot start a huge read.
constexpr int32_t Max_Registros = 1000;

DString Parte_Fichero(const char* nombre) { return TStringNomFitx(nombre ? nombre : "").Nombre(); }

}  // namespace

// ---------------------------------------------------------------- TDatum

void TDatum::Calcula() {
  // Everything set here derives from a, Inv_Aplanamiento and Texto_Alias, so it must run again
  // after any of them changes. With a = 6378137 and an inverse flattening of 298.257223563, e2 is
  // about 0.00669438 and b about 6356752.314.
  double f = 1.0 / Inv_Aplanamiento;
  if (f < 0) Lanza_Error("Error de sqrt en TDatum::Calcula()");
  e = std::sqrt(2 * f - f * f);
  e2 = e * e;
  ep2 = e2 / (1 - e2);
  b = a * std::sqrt(1 - e2);
  // The polar radius of curvature.
  c = a * a / b;
  double r = std::sqrt(1 - e2);
  // Since r equals b / a, this is (a - b) / (a + b), the third flattening.
  n = (1 - r) / (1 + r);
  // Busca_Nombre compares against the split list, so a change to Texto_Alias has no effect on
  // searches until this runs.
  Texto_Alias.Trocea(";", Alias);
}

// Only the stored fields are copied; Calcula rebuilds the derived ones, and raises its error here
// too if the flattening is negative.
void TDatum::Copia(const TDatum& o) {
  if (this == &o) return;
  Nombre = o.Nombre;
  Nombre_Corto = o.Nombre_Corto;
  Inv_Aplanamiento = o.Inv_Aplanamiento;
  a = o.a;
  dx = o.dx;
  dy = o.dy;
  dz = o.dz;
  Codigo = o.Codigo;
  Texto_Alias = o.Texto_Alias;
  Calcula();
}

// The fields must be read in the order Graba writes them. Each call stands to the left of && so
// that it runs even after a failure and the file position stays in step.
bool TDatum::Lee(TFicheroQOR& f, int version) {
  bool ok = f.Lee_DString(Nombre);
  Codigo = f.Lee_Entero();
  Inv_Aplanamiento = f.Lee_Real();
  a = f.Lee_Real();
  dx = f.Lee_Real();
  dy = f.Lee_Real();
  dz = f.Lee_Real();
  ok = f.Lee_DString(Texto_Alias) && ok;
  if (version > 1) ok = f.Lee_DString(Nombre_Corto) && ok;
  // The typed readers give zeros past the end; a short file is a damaged one.
  return ok && !f.Fin_Fichero();
}

bool TDatum::Graba(TFicheroQOR& f) const {
  bool ok = f.Graba_Texto(Nombre.Texto());
  ok = f.Graba_Entero(Codigo) && ok;
  ok = f.Graba_Real(Inv_Aplanamiento) && ok;
  ok = f.Graba_Real(a) && ok;
  ok = f.Graba_Real(dx) && ok;
  ok = f.Graba_Real(dy) && ok;
  ok = f.Graba_Real(dz) && ok;
  ok = f.Graba_Texto(Texto_Alias.Texto()) && ok;
  ok = f.Graba_Texto(Nombre_Corto.Texto()) && ok;
  return ok;
}

// ---------------------------------------------------------------- TListaDatums

TListaDatums::TListaDatums() {
  // An empty table is published at once, so look-ups have a valid one before any file is read.
  tablas_.push_back(std::make_unique<Tabla>());
  tablas_.back()->reserve(120);
  actual_.store(tablas_.back().get(), std::memory_order_release);
}

TListaDatums::~TListaDatums() = default;

// Called with escritura_ held. Earlier tables stay in tablas_, so a reader still going through one
// is not left with a dangling reference; each change therefore keeps one more table in memory. The
// table is stored before the pointer is released, so a reader that sees the new pointer sees a
// complete table.
void TListaDatums::Publica(Tabla tabla) {
  tablas_.push_back(std::make_unique<Tabla>(std::move(tabla)));
  actual_.store(tablas_.back().get(), std::memory_order_release);
}

int TListaDatums::Num_Datums() const { return static_cast<int>(Actual().size()); }

// The table is fetched once, so the range check and the access refer to the same one. The
// reference outlives a later change of the list, because datums_ keeps the object even after
// Borra_Datum.
TDatum& TListaDatums::Datum(int indice) const {
  if (indice == -1) indice = Indice_Datum_Configurado();
  const Tabla& t = Actual();
  if (indice < 0 || static_cast<size_t>(indice) >= t.size()) Lanza_Error_Vector(7);
  TDatum* d = t[static_cast<size_t>(indice)];
  if (!d) Lanza_Error_Vector(8);
  return *d;
}

// Expects a version, a count and then that many records. Complete records are appended to nuevos
// even when a later one fails; the caller decides whether to keep them. The list itself is not
// touched.
bool TListaDatums::Lee_Registros(const char* nombre, DString& error,
                                 std::vector<std::unique_ptr<TDatum>>& nuevos) {
  TFicheroQOR f;
  if (!nombre || !f.Abre(nombre, MODO_LEER | MODO_BINARIO)) {
    error = "Error opening ";
    error.Anade(Parte_Fichero(nombre));
    return false;
  }
  int32_t version = f.Lee_Entero();
  if (version > Version_Fichero) {
    error = "Version error in datumsb.dat";
    return false;
  }
  int32_t n = f.Lee_Entero();
  if (n < 0 || n > Max_Registros) {
    error = "n error in datumsb.dat";
    return false;
  }
  for (int32_t i = 0; i < n; ++i) {
    auto d = std::make_unique<TDatum>();
    if (!d->Lee(f, version)) {
      error.Formatea("Record %d of %d cut short in ", i + 1, n);
      error.Anade(Parte_Fichero(nombre));
      return false;
    }
    d->Calcula();
    nuevos.push_back(std::move(d));
  }
  return true;
}

bool TListaDatums::Lee_Fichero(const char* nombre, DString& error) {
  std::lock_guard<std::recursive_mutex> l(escritura_);
  std::vector<std::unique_ptr<TDatum>> nuevos;
  bool ok = Lee_Registros(nombre, error, nuevos);
  // The records read before a failure stay, as they always have.
  if (nuevos.empty()) return ok;
  Tabla t = Actual();
  for (auto& d : nuevos) {
    // The pointer is taken before the move, which leaves d null.
    t.push_back(d.get());
    datums_.push_back(std::move(d));
  }
  Publica(std::move(t));
  return ok;
}

// Appends to tabla without publishing it, and needs escritura_ held because datums_ grows. A base
// file that fails is an error and leaves primer_usuario as it was. A missing or damaged user file
// still returns true, with whatever records could be read and perhaps a message in error.
bool TListaDatums::Lee_Ficheros_En(DString& error, Tabla& tabla, int& primer_usuario) {
  const std::string& carpeta = plat::Program_Folder();
  std::string base = plat::Find_Data_File(carpeta, "datumsb.dat");
  fichero_base_.Asigna((base.empty() ? carpeta + "/datumsb.dat" : base).c_str());
  std::vector<std::unique_ptr<TDatum>> nuevos;
  DString detalle;
  bool ok = Lee_Registros(fichero_base_.Texto(), detalle, nuevos);
  for (auto& d : nuevos) {
    tabla.push_back(d.get());
    datums_.push_back(std::move(d));
  }
  if (!ok) {
    error = "Error reading file DATUMSB.DAT ";
    error.Anade(detalle);
    return false;
  }
  std::string usuario = plat::Find_Data_File(carpeta, "datumsbp.dat");
  fichero_usuario_.Asigna((usuario.empty() ? carpeta + "/datumsbp.dat" : usuario).c_str());
  // User datums follow the base ones: with an empty table and 100 base records this is 100.
  primer_usuario = static_cast<int>(tabla.size());
  if (!usuario.empty()) {
    nuevos.clear();
    Lee_Registros(fichero_usuario_.Texto(), error, nuevos);
    for (auto& d : nuevos) {
      tabla.push_back(d.get());
      datums_.push_back(std::move(d));
    }
  }
  return true;
}

bool TListaDatums::Lee_Ficheros(DString& error) {
  std::lock_guard<std::recursive_mutex> l(escritura_);
  Tabla t = Actual();
  int primero = primer_usuario_.load();
  bool ok = Lee_Ficheros_En(error, t, primero);
  // After a failure the boundary is the end of the table, so no datum counts as the user's, though
  // the base records that were read are still published.
  primer_usuario_.store(ok ? primero : static_cast<int>(t.size()), std::memory_order_release);
  Publica(std::move(t));
  return ok;
}

// Both ends are inclusive and are clamped to the list: 100 to 102 writes three records. An empty
// range writes a valid file with a count of 0. Exceptions become a false result.
bool TListaDatums::Graba_Fichero(const char* nombre, int primero, int ultimo) {
  std::lock_guard<std::recursive_mutex> l(escritura_);
  const Tabla& t = Actual();
  if (primero < 0) primero = 0;
  if (ultimo >= static_cast<int>(t.size())) ultimo = static_cast<int>(t.size()) - 1;
  int n = ultimo >= primero ? ultimo - primero + 1 : 0;
  try {
    TFicheroQOR f;
    if (!nombre || !f.Abre(nombre, MODO_ESCRIBIR | MODO_BINARIO | MODO_SEGURO)) return false;
    bool ok = f.Graba_Entero(Version_Fichero);
    ok = f.Graba_Entero(n) && ok;
    for (int i = 0; i < n && ok; ++i) ok = t[static_cast<size_t>(primero + i)]->Graba(f);
    if (!ok) f.Marca_Error_Escritura();
    return f.Cierra() && ok;
  } catch (...) {
    return false;
  }
}

// Saves everything from the first user datum to the end, then reads both files again. The lock is
// recursive because Graba_Fichero takes it as well. The base file is not rewritten, so a base
// datum deleted from the list comes back here.
bool TListaDatums::Graba_Usuario(DString& error) {
  std::lock_guard<std::recursive_mutex> l(escritura_);
  const std::string& carpeta = plat::Program_Folder();
  std::string usuario = plat::Find_Data_File(carpeta, "datumsbp.dat");
  fichero_usuario_.Asigna((usuario.empty() ? carpeta + "/datumsbp.dat" : usuario).c_str());
  if (!Graba_Fichero(fichero_usuario_.Texto(), Primer_Usuario(), Num_Datums() - 1)) {
    error = "Error writing ";
    error.Anade_Texto(fichero_usuario_.Texto());
    return false;
  }
  try {
    // Starts empty, not from the current table, or every datum would appear twice. It is published
    // only on success; until then the old list stays in use.
    Tabla t;
    t.reserve(120);
    int primero = 0;
    DString detalle;
    if (!Lee_Ficheros_En(detalle, t, primero)) {
      error = detalle;
      return false;
    }
    primer_usuario_.store(primero, std::memory_order_release);
    Publica(std::move(t));
    return true;
  } catch (const char* e) {
    error = e;
  } catch (const DString& e) {
    error = e;
  } catch (const std::exception& e) {
    error = e.what();
  } catch (...) {
    error = "Error reading the datum files";
  }
  return false;
}

DString TListaDatums::Nombre_Datum(int indice) const { return Datum(indice).Nombre; }

void TListaDatums::Copia_Nombre(int indice, DString& out) const { out = Datum(indice).Nombre; }

DString TListaDatums::Nombre_Corto(const TDatum& d) const {
  if (!d.Nombre_Corto.Es_Vacia()) return d.Nombre_Corto;
  // At most 15 bytes, cut where a character starts, never inside one.
  const char* t = d.Nombre.Texto();
  // Byte n is the first one dropped. If a two-byte character occupies bytes 14 and 15, byte 15 is
  // a continuation byte, n falls to 14 and the whole character is left out.
  int n = 15;
  if (d.Nombre.Longitud() <= n) return d.Nombre;
  while (n > 0 && (static_cast<unsigned char>(t[n]) & 0xC0) == 0x80) --n;
  return d.Nombre.Subcadena_Longitud(0, n);
}

// Full names and aliases are tried over the whole list before any short name, so a short name
// cannot hide another datum's full name. Within each pass the lowest index wins; -1 means no
// match.
int TListaDatums::Busca_Nombre(const char* texto) const {
  if (!texto || !*texto) return -1;
  DString s(texto);
  s.Quita_Espacios();
  if (s == "Europeo 1979") s = "European 1979";
  else if (s == "WGS84" || s == "WGS-84" || s == "World Geodetic System 1984") s = "WGS 84";
  if (s.Compara_N("Auto Shift", 10) == 0) return Indice_Datum_Configurado();
  const Tabla& t = Actual();
  for (size_t i = 0; i < t.size(); ++i) {
    const TDatum* d = t[i];
    if (d->Nombre.Compara_Sin_Mayusculas(s.Texto()) == 0) return static_cast<int>(i);
    for (int k = 0; k < d->Alias.Num_Elems(); ++k)
      if (d->Alias.Elem_Const(k).Compara_Sin_Mayusculas(s.Texto()) == 0) return static_cast<int>(i);
  }
  for (size_t i = 0; i < t.size(); ++i)
    if (!t[i]->Nombre_Corto.Es_Vacia() && t[i]->Nombre_Corto.Compara_Sin_Mayusculas(s.Texto()) == 0)
      return static_cast<int>(i);
  return -1;
}

int TListaDatums::Busca_Codigo(int codigo) const {
  const Tabla& t = Actual();
  for (size_t i = 0; i < t.size(); ++i)
    if (t[i]->Codigo == codigo) return static_cast<int>(i);
  return -1;
}

void TListaDatums::Anyade_Datum(const char* nombre) {
  std::lock_guard<std::recursive_mutex> l(escritura_);
  auto d = std::make_unique<TDatum>();
  // Raises an error on an empty list, before anything has changed. Copia also fills the derived
  // values, which stay right because the ellipsoid is not altered below.
  d->Copia(Datum(0));
  d->Nombre = nombre ? nombre : "";
  // The ellipsoid and shifts are the starting values; the other names and the
  // code belong to datum 0 and would make the new datum answer to them.
  d->Texto_Alias.Vacia();
  d->Alias.Vacia();
  d->Nombre_Corto.Vacia();
  d->Codigo = -1;
  Tabla t = Actual();
  t.push_back(d.get());
  datums_.push_back(std::move(d));
  Publica(std::move(t));
}

// Datum 0 cannot be deleted, as it is the fallback when the configured index is invalid. Later
// datums move down one index.
void TListaDatums::Borra_Datum(int indice) {
  std::lock_guard<std::recursive_mutex> l(escritura_);
  if (indice <= 0 || indice >= Num_Datums()) return;
  Tabla t = Actual();
  t.erase(t.begin() + indice);
  // Base datums keep their numbers only while none of them is deleted.
  if (indice < Primer_Usuario()) primer_usuario_.fetch_sub(1);
  Publica(std::move(t));
}

bool TListaDatums::Escribe_Linea_G(TFicheroQOR& f) const {
  DString linea;
  linea.Formatea("G  %s\r\n", Datum(-1).Nombre.Texto());
  return f.Graba_Bytes(linea.Texto(), linea.Longitud());
}

void TListaDatums::Llena_Combo(TComboQOR& combo, int indice) const {
  combo.Vacia();
  const Tabla& t = Actual();
  DString buscado;
  // An index outside the list, -1 included, leaves this empty and nothing is selected.
  if (indice >= 0 && static_cast<size_t>(indice) < t.size()) buscado = t[static_cast<size_t>(indice)]->Nombre;
  auto anade = [&](const DString& texto) {
    combo.Anade(texto.Texto());
    if (!buscado.Es_Vacia() && texto == buscado) {
      combo.Selecciona(combo.Num_Items() - 1);
      // Cleared after the first match, so a datum among the recent ones is selected there and not
      // again in the sorted part.
      buscado.Vacia();
    }
  };
  if (Vector<DString>* r = Recientes()) {
    bool alguno = false;
    for (int i = 0; i < r->Num_Elems(); ++i) {
      if (!r->Existe(i) || r->Elem(i).Es_Vacia()) continue;
      anade(r->Elem(i));
      alguno = true;
    }
    if (alguno) combo.Anade("-----------");
  }
  std::vector<const DString*> nombres;
  nombres.reserve(t.size());
  for (const TDatum* d : t) nombres.push_back(&d->Nombre);
  std::stable_sort(nombres.begin(), nombres.end(),
                   [](const DString* x, const DString* y) { return x->Vista() < y->Vista(); });
  for (const DString* n : nombres) anade(*n);
}

// The combo's order is not the list's, so the index is found again by name. The separator line
// normally matches no datum and gives -1.
int TListaDatums::Lee_Combo(const TComboQOR& combo) const {
  int s = combo.Seleccion();
  if (s < 0) return -1;
  std::string texto = combo.Texto_Item(s);
  int i = Busca_Nombre(texto.c_str());
  if (i >= 0) Anade_Reciente(texto.c_str());
  return i;
}

// ---------------------------------------------------------------- Molodensky

bool Transforma_Grados_Datum(TPuntoGrados& p, int origen, int destino, DString& error) {
  int configurado = Indice_Datum_Configurado();
  if (!Lista_Datums.Es_Indice(configurado)) {
    Pon_Indice_Datum_Configurado(0);
    configurado = 0;
  }
  if (origen == -1) origen = configurado;
  if (destino == -1) destino = configurado;
  if (origen == destino) return true;
  // So near a pole the cosine dividing the longitude shift approaches zero; the point is left as
  // it is and counts as converted.
  if (std::fabs(p.y) > 89.9999) return true;
  const TDatum& s = Lista_Datums.Datum(origen);
  const TDatum& t = Lista_Datums.Datum(destino);
  constexpr double Rad = M_PI * (1.0 / 180.0);
  double phi = p.y * Rad, lam = p.x * Rad;
  double a = s.a, f = 1.0 / s.Inv_Aplanamiento, e2 = 2 * f - f * f;
  double da = t.a - s.a, df = 1.0 / t.Inv_Aplanamiento - f;
  // Source minus target: towards a datum whose shifts are zero, the source's own shifts apply
  // unchanged.
  double dX = s.dx - t.dx, dY = s.dy - t.dy, dZ = s.dz - t.dz;
  double sf = std::sin(phi), cf = std::cos(phi), sl = std::sin(lam), cl = std::cos(lam);
  double w = 1 - e2 * sf * sf;
  if (w < 0) {
    error = "Transforma_Grados_Datum: error en carro_inf, Transforma_Grados_Datum";
    return false;
  }
  // N is the radius of curvature in the prime vertical and M the one in the meridian, both on the
  // source ellipsoid.
  double N = a / std::sqrt(w);
  double M = a * (1 - e2) / (w * std::sqrt(w));
  // The height is taken as zero, so M alone divides, and 1 - f stands for b / a. At latitude and
  // longitude 0 only dZ counts: -121 m over an M of 6335439 m gives about -0.0000191 radians, or
  // -0.0011 degrees.
  double dphi = (-dX * sf * cl - dY * sf * sl + dZ * cf + da * N * e2 * sf * cf / a +
                 df * (M / (1 - f) + N * (1 - f)) * sf * cf) /
                M;
  double dlam = (-dX * sl + dY * cl) / (N * cf);
  p.y = (phi + dphi) * 180 * (1 / M_PI);
  p.x = (lam + dlam) * 180 * (1 / M_PI);
  return true;
}
