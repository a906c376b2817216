/*
 * Takes file names apart, rebuilds them, and looks them up on disk. The name is held as text in
 * Cadena, where '\\' and '/' both count as separators; A_Disco turns them into '/' only when the
 * system is asked. Most of the editing methods split the text with Parte_Directorio and
 * Parte_Nombre and join it again through Compone_Texto. The folder iterator and the recursive
 * search at the end build on the same helpers and on the sorted listing of Lista_Directorio.
 */
#include "Nom_fitx.h"

#include "Plat_folders.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <set>
#include <string_view>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

bool Es_Sep(char c) { return c == '\\' || c == '/'; }

size_t Ultimo_Sep(std::string_view s) {
  const size_t p = s.find_last_of("\\/");
  return p;
}

std::string_view Parte_Nombre(std::string_view s) {
  const size_t p = Ultimo_Sep(s);
  return p == std::string_view::npos ? s : s.substr(p + 1);
}

// The result is a view into s and must not outlive it. "maps/a.txt" gives "maps", and a bare
// "a.txt" gives an empty text.
std::string_view Parte_Directorio(std::string_view s) {
  const size_t p = Ultimo_Sep(s);
  if (p == std::string_view::npos) return {};
  if (p == 0) return s.substr(0, 1);  // an entry of the root keeps the root
  return s.substr(0, p);
}

std::string Compone_Texto(std::string_view dir, std::string_view nombre) {
  std::string r(dir);
  // An empty folder adds no separator; otherwise a bare name would turn into an entry of the root.
  if (!r.empty() && !Es_Sep(r.back())) r += '/';
  r += nombre;
  return r;
}

bool Es_Absoluto_Texto(std::string_view s) {
  if (s.empty()) return false;
  // A colon anywhere makes the name absolute, so drive names such as "C:a.txt" pass along with a
  // leading separator.
  return (s.size() >= 2 && s[1] == ':') || Es_Sep(s[0]) || s.find(':') != std::string_view::npos;
}

bool Igual_Sin_Mayusculas(std::string_view a, std::string_view b) {
  // The sizes are compared first, because views carry no closing NUL and the comparison reads
  // a.size() bytes from both.
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// Ignoring case, and either separator standing for the other.
bool Igual_Ruta(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (Es_Sep(a[i]) && Es_Sep(b[i])) continue;
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

std::string A_Disco(std::string_view s) {
  std::string r(s);
  std::replace(r.begin(), r.end(), '\\', '/');
  return r;
}

DString Cadena_De(std::string_view s) { return DString(s); }

// A file-name part as base and extension; a leading '.' starts no extension.
void Base_Y_Extension(std::string_view nombre, std::string_view& base, std::string_view& ext, bool& tiene) {
  // "a.tar.gz" splits into "a.tar" and "gz", while ".profile" is all base. "a." has an extension
  // that is empty, so tiene still tells callers to keep the dot.
  const size_t p = nombre.rfind('.');
  tiene = p != std::string_view::npos && p > 0;
  base = tiene ? nombre.substr(0, p) : nombre;
  ext = tiene ? nombre.substr(p + 1) : std::string_view();
}

// The names in a folder: "." and ".." first, then the rest ignoring case (the
// exact bytes break ties, so the order never depends on the file system).
std::vector<std::string> Lista_Directorio(const std::string& carpeta) {
  std::vector<std::string> r;
  // An empty folder text means the current folder. One that cannot be opened gives an empty list,
  // not an error.
  DIR* d = opendir(carpeta.empty() ? "." : carpeta.c_str());
  if (!d) return r;
  while (dirent* e = readdir(d)) r.emplace_back(e->d_name);
  closedir(d);
  auto rango = [](const std::string& n) { return n == "." ? 0 : n == ".." ? 1 : 2; };
  std::sort(r.begin(), r.end(), [&](const std::string& a, const std::string& b) {
    if (rango(a) != rango(b)) return rango(a) < rango(b);
    const int c = strcasecmp(a.c_str(), b.c_str());
    // "a.txt" and "A.txt" tie when case is ignored; the byte comparison then puts "A.txt" first.
    return c != 0 ? c < 0 : a < b;
  });
  return r;
}

}  // namespace

// ------------------------------------------------------------ Parts of a name

DString TStringNomFitx::Nombre() const { return Cadena_De(Parte_Nombre(Cadena.Vista())); }

DString TStringNomFitx::Directorio() const { return Cadena_De(Parte_Directorio(Cadena.Vista())); }

void TStringNomFitx::Separa(DString& directorio, DString& nombre) const {
  // Works on a copy, so an output that is this object's own Cadena does not spoil the second part.
  const std::string s(Cadena.Vista());
  directorio = Cadena_De(Parte_Directorio(s));
  nombre = Cadena_De(Parte_Nombre(s));
}

DString TStringNomFitx::Nombre_Sin_Extension() const {
  std::string_view base, ext;
  bool tiene;
  Base_Y_Extension(Parte_Nombre(Cadena.Vista()), base, ext, tiene);
  return Cadena_De(base);
}

DString TStringNomFitx::Extension() const {
  const std::string_view n = Parte_Nombre(Cadena.Vista());
  // Takes whatever follows the last dot of the name part, even a leading one: ".profile" gives
  // "profile" here.
  const size_t p = n.rfind('.');
  return p == std::string_view::npos ? DString() : Cadena_De(n.substr(p + 1));
}

DString TStringNomFitx::Extension_URL() const {
  const std::string_view s = Cadena.Vista();
  const size_t q = s.find('?');
  if (q == std::string_view::npos) return Extension();
  // Cuts the query off first, so "map.png?v=1.2" gives "png" and not "2".
  const std::string_view antes = s.substr(0, q);
  const size_t p = antes.rfind('.');
  return p == std::string_view::npos ? DString() : Cadena_De(antes.substr(p + 1));
}

// ext is given without its dot: "gpx" matches "A.GPX", but ".gpx" does not. Null or empty matches
// a name without extension.
bool TStringNomFitx::Es_Extension(const char* ext) const {
  return Igual_Sin_Mayusculas(Extension().Vista(), ext ? ext : "");
}

bool TStringNomFitx::Es_Absoluto() const { return Es_Absoluto_Texto(Cadena.Vista()); }

bool TStringNomFitx::Igual(const char* otro) const {
  return Igual_Sin_Mayusculas(Cadena.Vista(), otro ? otro : "");
}

bool TStringNomFitx::Esta_En_Directorio(const char* directorio, int& longitud) const {
  std::string_view d = directorio ? directorio : "";
  // A closing separator is dropped so that "/maps" and "/maps/" act alike. longitud is the length
  // without it, and is set even when the answer is false.
  if (!d.empty() && Es_Sep(d.back())) d.remove_suffix(1);
  longitud = static_cast<int>(d.size());
  const std::string_view s = Cadena.Vista();
  // The character after the folder must be a separator, so "/maps" holds "/maps/x/a.txt" but not
  // "/maps2/a.txt". An empty folder, or the root alone, holds nothing.
  return longitud > 0 && s.size() > d.size() && Igual_Ruta(s.substr(0, d.size()), d) &&
         Es_Sep(s[d.size()]);
}

bool TStringNomFitx::Esta_En_Directorio(const char* directorio) const {
  int longitud;
  return Esta_En_Directorio(directorio, longitud);
}

// ------------------------------------------------------------ Changing a name

void TStringNomFitx::Compone(const char* directorio, const char* nombre) {
  Cadena.Asigna_AnsiString(Compone_Texto(directorio ? directorio : "", nombre ? nombre : ""));
}

// Keeps the folder and replaces what follows it. The last separator is written anew, so
// "dir\\a.txt" given "b.txt" becomes "dir/b.txt".
void TStringNomFitx::Cambia_Nombre(const char* nombre) {
  const std::string dir(Parte_Directorio(Cadena.Vista()));
  Compone(dir.c_str(), nombre);
}

void TStringNomFitx::Cambia_Directorio(const char* directorio) {
  const std::string nombre(Parte_Nombre(Cadena.Vista()));
  Compone(directorio, nombre.c_str());
}

void TStringNomFitx::Cambia_Nombre_Base(const char* base) {
  std::string_view b, ext;
  bool tiene;
  Base_Y_Extension(Parte_Nombre(Cadena.Vista()), b, ext, tiene);
  std::string n = base ? base : "";
  // Only the last extension survives: "a.tar.gz" with base "b" becomes "b.gz".
  if (tiene) n += "." + std::string(ext);
  Cambia_Nombre(n.c_str());
}

void TStringNomFitx::Anade_Al_Nombre(const char* texto) {
  std::string_view b, ext;
  bool tiene;
  Base_Y_Extension(Parte_Nombre(Cadena.Vista()), b, ext, tiene);
  // The text goes in before the extension: "a.gpx" with "_2" becomes "a_2.gpx".
  std::string n = std::string(b) + (texto ? texto : "");
  if (tiene) n += "." + std::string(ext);
  Cambia_Nombre(n.c_str());
}

void TStringNomFitx::Cambia_Extension(const char* ext) {
  std::string s(Cadena.Vista());
  const size_t punto = s.rfind('.');
  const size_t sep = Ultimo_Sep(s);
  // A dot inside a folder name is no extension: "v1.2/a" keeps its whole text and only gains the
  // new one.
  if (punto != std::string::npos && (sep == std::string::npos || punto > sep)) s.resize(punto);
  // The extension may come with or without its dot; null or empty just removes the old one.
  if (ext && *ext) {
    if (*ext != '.') s += '.';
    s += ext;
  }
  Cadena.Asigna_AnsiString(s);
}

void TStringNomFitx::Anade_Extension_Si_Falta(const char* ext) {
  std::string s(Cadena.Vista());
  const std::string_view e = ext ? (*ext == '.' ? ext + 1 : ext) : "";
  // A closing dot is used as it stands, so "track." with "gpx" becomes "track.gpx" with a single
  // dot.
  if (!s.empty() && s.back() == '.') {
    s += e;
  } else if (Parte_Nombre(s).find('.') == std::string_view::npos) {
    s += '.';
    s += e;
  } else {
    return;
  }
  Cadena.Asigna_AnsiString(s);
}

void TStringNomFitx::Pon_Directorio_Si_Falta(const char* directorio) {
  // Any separator counts as a folder, so the relative "sub/a.txt" stays as it is.
  if (Ultimo_Sep(Cadena.Vista()) != std::string_view::npos) return;
  const std::string nombre(Cadena.Vista());
  Compone(directorio, nombre.c_str());
}

void TStringNomFitx::Pon_Directorio_Programa() {
  const std::string nombre(Parte_Nombre(Cadena.Vista()));
  Compone(plat::Program_Folder().c_str(), nombre.c_str());
}

bool TStringNomFitx::Hace_Relativo(const char* directorio) {
  std::string d = directorio ? directorio : "";
  if (!d.empty() && !Es_Sep(d.back())) d += '/';
  int longitud;
  if (!Esta_En_Directorio(d.c_str(), longitud)) return false;
  // longitud leaves out the closing separator, hence the + 1: "/maps/x/a.txt" under "/maps"
  // becomes "x/a.txt". It is copied first because it is a view into the text being replaced.
  const std::string resto(Cadena.Vista().substr(longitud + 1));
  Cadena.Asigna_AnsiString(resto);
  return true;
}

void TStringNomFitx::Quita_Directorio_Si_Igual(const TStringNomFitx& otro) {
  // Only two absolute names are compared; equal relative folders are left alone.
  if (!Es_Absoluto() || !otro.Es_Absoluto()) return;
  // The same folder written with either separator is the same folder.
  if (A_Disco(Parte_Directorio(Cadena.Vista())) != A_Disco(Parte_Directorio(otro.Cadena.Vista())))
    return;
  const std::string nombre(Parte_Nombre(Cadena.Vista()));
  Cadena.Asigna_AnsiString(nombre);
}

void TStringNomFitx::Hace_Absoluto(const TStringNomFitx& base) {
  if (Es_Absoluto()) return;
  // Both parts are copied before Cadena changes. With base "/data/maps/l.txt", "../img/a.png"
  // first becomes "/data/maps/a.png", and applying "../img" then gives "/data/img/a.png".
  const std::string relativa(Parte_Directorio(Cadena.Vista()));
  const std::string nombre(Parte_Nombre(Cadena.Vista()));
  Cadena.Asigna_AnsiString(Compone_Texto(Parte_Directorio(base.Cadena.Vista()), nombre));
  if (!relativa.empty()) Aplica_Ruta_Relativa(relativa.c_str());
}

void TStringNomFitx::Aplica_Ruta_Relativa(const char* ruta) {
  const std::string r = ruta ? ruta : "";
  if (r.empty()) return;
  // An absolute route replaces the folder outright and keeps only the file name.
  if (Es_Absoluto_Texto(r)) {
    const std::string nombre(Parte_Nombre(Cadena.Vista()));
    Compone(r.c_str(), nombre.c_str());
    return;
  }
  if (r.find_first_of("\\/") != std::string::npos) {
    std::vector<DString> partes;
    DString(r).Trocea("\\/", partes);
    // Each piece moves the folder by one step, so they must be applied from left to right. Empty
    // pieces return at once.
    for (const auto& p : partes) Aplica_Ruta_Relativa(p.Texto());
    return;
  }
  std::string d(Parte_Directorio(Cadena.Vista()));
  const std::string nombre(Parte_Nombre(Cadena.Vista()));
  if (r == "..") {
    const size_t p = Ultimo_Sep(d);
    // In "/data" the only separator is at 0; keeping one character gives "/", where keeping none
    // would make the name relative.
    if (p != std::string::npos) d.resize(p == 0 ? 1 : p);  // never above the root
  } else if (r != ".") {
    d = Compone_Texto(d, r);
  }
  Cadena.Asigna_AnsiString(Compone_Texto(d, nombre));
}

// -------------------------------------------------------------------- On disk

std::string TStringNomFitx::Ruta_Disco() const { return A_Disco(Cadena.Vista()); }

bool TStringNomFitx::Existe() const {
  if (Cadena.Es_Vacia()) return false;
  struct stat st;
  // stat follows links, so a link to a missing file does not exist, and a folder does not count as
  // a file.
  return stat(Ruta_Disco().c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool TStringNomFitx::Existe_Directorio() const {
  // Tests the folder part, not the name itself: "maps/a.txt" asks for "maps", and a bare name
  // gives false.
  const std::string d = A_Disco(Parte_Directorio(Cadena.Vista()));
  if (d.empty()) return false;
  struct stat st;
  return stat(d.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Also true when the file does not exist, since access fails then too; Existe tells the two cases
// apart.
bool TStringNomFitx::Es_Solo_Lectura() const { return access(Ruta_Disco().c_str(), W_OK) != 0; }

void TStringNomFitx::Quita_Solo_Lectura() const {
  const std::string ruta = Ruta_Disco();
  struct stat st;
  // Adds the owner's write bit and keeps the other permissions; the mask drops the file type bits
  // that st_mode also carries.
  if (stat(ruta.c_str(), &st) == 0 && !(st.st_mode & S_IWUSR)) chmod(ruta.c_str(), (st.st_mode & 07777) | S_IWUSR);
}

bool TStringNomFitx::Borra() const {
  unlink(Ruta_Disco().c_str());
  // The result tells whether the file is still there: false once it is gone or if it never
  // existed, true if unlink left it.
  return Existe();
}

int64_t TStringNomFitx::Tamano() const {
  const int fd = open(Ruta_Disco().c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  struct stat st;
  const bool ok = fstat(fd, &st) == 0 && !S_ISDIR(st.st_mode);
  close(fd);
  // 0 stands for an empty file, a folder and one that cannot be opened alike.
  return ok ? static_cast<int64_t>(st.st_size) : 0;
}

bool TStringNomFitx::Fecha_Modificacion(TTempsUTC& out) const {
  const int fd = open(Ruta_Disco().c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  const bool ok = fstat(fd, &st) == 0;
  close(fd);
  // On failure out keeps its earlier value, so callers must check the result.
  if (!ok) return false;
  out.Pon_Segundos(static_cast<double>(st.st_mtim.tv_sec));
  return true;
}

// ------------------------------------------------------------- Program folder

void Fija_Directorio_Programa(const char* ruta_programa) {
  // Takes the path of the program itself and keeps its folder; a bare program name gives an empty
  // one.
  const std::string d(Parte_Directorio(ruta_programa ? ruta_programa : ""));
  plat::Set_Program_Folder(A_Disco(d));
}

DString Directorio_Programa() { return DString(plat::Program_Folder()); }

// ---------------------------------------------------------- Folder iteration

bool Coincide_Comodin(const char* patron, const char* nombre) {
  if (!patron || !nombre) return false;
  // This pattern also takes names without a dot, which the general matching below would refuse.
  if (std::strcmp(patron, "*.*") == 0) return true;
  const char* p = patron;
  const char* n = nombre;
  const char* estrella = nullptr;
  const char* vuelta = nullptr;
  auto igual = [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
  };
  while (*n) {
    if (*p == '*') {
      // The star first stands for nothing; its place and the current point in the name are kept
      // for a retry.
      estrella = p++;
      vuelta = n;
    } else if (*p && (*p == '?' || igual(*p, *n))) {
      ++p;
      ++n;
    } else if (estrella) {
      // On a mismatch the last star swallows one more character. With "*ab" and "aab", the first
      // try fails at the second "a", and the retry from there matches.
      p = estrella + 1;
      n = ++vuelta;
    } else {
      return false;
    }
  }
  while (*p == '*') ++p;
  return *p == '\0';
}

TIteradorFitx::TIteradorFitx(const char* patron) : patron_(patron) {}

bool TIteradorFitx::Siguiente() {
  if (!empezado_) {
    empezado_ = true;
    const std::string mascara(Parte_Nombre(patron_.Cadena.Vista()));
    for (auto& n : Lista_Directorio(A_Disco(Parte_Directorio(patron_.Cadena.Vista()))))
      if (Coincide_Comodin(mascara.c_str(), n.c_str())) entradas_.push_back(std::move(n));
    indice_ = 0;
  } else if (indice_ < entradas_.size()) {
    ++indice_;
  }
  if (indice_ >= entradas_.size()) {
    // With the list empty and the index at 0, every further call ends here again and returns
    // false.
    entradas_.clear();
    entradas_.shrink_to_fit();
    indice_ = 0;
    return false;
  }
  Lee_Datos();
  return true;
}

void TIteradorFitx::Lee_Datos() {
  Nombre = TStringNomFitx(entradas_[indice_]);
  // Puts the pattern's folder before the entry, so stat below finds it whatever the current folder
  // is for the mask.
  Nombre.Hace_Absoluto(patron_);
  // Cleared first, so an entry that stat cannot read, such as a broken link, does not keep the
  // previous entry's date and size.
  Fecha.Inicializa();
  Es_Directorio = false;
  Tamano = 0;
  struct stat st;
  if (stat(Nombre.Ruta_Disco().c_str(), &st) != 0) return;
  Es_Directorio = S_ISDIR(st.st_mode);
  Tamano = Es_Directorio ? 0 : static_cast<int64_t>(st.st_size);
  Fecha.Pon_Segundos(static_cast<double>(st.st_mtim.tv_sec));
}

namespace {

bool Busca_En(const std::string& carpeta, const char* nombre, TStringNomFitx& encontrado,
              std::set<std::pair<dev_t, ino_t>>& vistas) {
  const std::string disco = A_Disco(carpeta);
  struct stat st;
  // A folder reached twice (links) is searched once.
  if (stat(disco.empty() ? "." : disco.c_str(), &st) != 0 || !vistas.insert({st.st_dev, st.st_ino}).second)
    return false;
  const std::vector<std::string> entradas = Lista_Directorio(disco);
  // The files of this folder are tried before any subfolder. A folder with the wanted name is
  // passed over here.
  for (const auto& e : entradas) {
    if (strcasecmp(e.c_str(), nombre) != 0) continue;
    const std::string ruta = Compone_Texto(carpeta, e);
    if (stat(A_Disco(ruta).c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) {
      // Built from carpeta and not from disco, so the result keeps the separators the caller
      // wrote.
      encontrado.Cadena.Asigna_AnsiString(ruta);
      return true;
    }
  }
  for (const auto& e : entradas) {
    // Skips "." and "..", and with them every folder whose name begins with a dot.
    if (e.empty() || e[0] == '.') continue;
    const std::string ruta = Compone_Texto(carpeta, e);
    if (stat(A_Disco(ruta).c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) continue;
    if (Busca_En(ruta + "/", nombre, encontrado, vistas)) return true;
  }
  return false;
}

}  // namespace

bool Busca_Fichero_Recursivo(const char* directorio, const char* nombre, TStringNomFitx& encontrado) {
  // An empty directorio is allowed and means the current folder. nombre is compared with single
  // entries, so one holding a separator finds nothing.
  if (!directorio || !nombre || !*nombre) return false;
  std::set<std::pair<dev_t, ino_t>> vistas;
  return Busca_En(directorio, nombre, encontrado, vistas);
}
