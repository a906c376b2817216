#include "Fichero_qor.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <mutex>
#include <set>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "Avisos.h"
#include "Errores_qor.h"
#include "Guardado_seguro.h"
#include "Paquete_fichero.h"

#include "Monitor_proc.h"
#include "Nom_fitx.h"
#include "Temps.h"

static_assert(std::endian::native == std::endian::little,
              "binary values are written in the machine's order, which must be little-endian");

namespace {

// The program's container reader is there from the start.
TVirtualFatMultipleFiles* lector_paquete = &Lector_Paquete_Programa();

constexpr int64_t kBufferHandle = 1 << 16;

// The folder part of a name ("" when it has none); both separators count.
std::string Carpeta_Del_Fichero(const std::string& nombre) {
  size_t i = nombre.find_last_of("/\\");
  return i == std::string::npos ? std::string() : nombre.substr(0, i);
}

std::string Parte_Nombre(const std::string& nombre) {
  size_t i = nombre.find_last_of("/\\");
  return i == std::string::npos ? nombre : nombre.substr(i + 1);
}

// The name with its extension (after the last '.' of the file-name part) replaced.
std::string Con_Extension(const std::string& nombre, const char* ext) {
  size_t punto = nombre.find_last_of('.');
  size_t sep = nombre.find_last_of("/\\");
  std::string r = nombre;
  if (punto != std::string::npos && (sep == std::string::npos || punto > sep)) r.resize(punto);
  return r + "." + ext;
}

bool Existe_Fichero(const std::string& nombre) {
  struct stat st;
  return ::stat(nombre.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

// A file that exists and may not be written: no permission for this process, or
// the owner's write bit cleared (the read-only attribute; root ignores
// permissions but a read-only file must still block a safe save).
bool Es_Solo_Lectura(const std::string& nombre) {
  struct stat st;
  if (::stat(nombre.c_str(), &st) != 0) return false;
  return ::access(nombre.c_str(), W_OK) != 0 || (st.st_mode & S_IWUSR) == 0;
}

// A temporary of a safe save is locked while its writer lives: the lock goes
// with the writer, however it ends, so an unlocked one was left by a writer
// that died. Nothing depends on getting it (a file system without locks
// still saves).
void Marca_Temporal_Vivo(int fd) {
  if (fd >= 0) ::flock(fd, LOCK_EX | LOCK_NB);
}

// When this process began: a temporary written since then may be one whose
// writer has not locked it yet.
const timespec kInicio_Proceso = [] {
  timespec t{};
  ::clock_gettime(CLOCK_REALTIME, &t);
  return t;
}();

bool Anterior_Al_Inicio(const struct stat& st) {
  return st.st_mtim.tv_sec < kInicio_Proceso.tv_sec ||
         (st.st_mtim.tv_sec == kInicio_Proceso.tv_sec && st.st_mtim.tv_nsec < kInicio_Proceso.tv_nsec);
}

bool Acaba_En(const std::string& s, const char* fin) {
  const size_t n = std::strlen(fin);
  return s.size() >= n && s.compare(s.size() - n, n, fin) == 0;
}

// Temporaries left in a folder by writers killed earlier go at the first safe
// save there: those of later deaths are the next run's.
void Limpia_Carpeta_Una_Vez(const std::string& carpeta) {
  static std::mutex mutex;
  static std::set<std::string> hechas;
  {
    std::lock_guard<std::mutex> l(mutex);
    if (!hechas.insert(carpeta).second) return;
  }
  Borra_Temporales_Abandonados(carpeta.c_str());
}

bool Escribe_Todo(int fd, const char* p, size_t n) {
  while (n > 0) {
    ssize_t r = ::write(fd, p, n);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    p += r;
    n -= static_cast<size_t>(r);
  }
  return true;
}

// Copies a file through a temporary name and a rename, so an older copy stays
// whole until the new one is complete.
bool Copia_Fichero(const std::string& origen, const std::string& destino) {
  int in = ::open(origen.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  std::string tmp = destino + ".$$$";
  int out = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (out < 0) {
    ::close(in);
    return false;
  }
  Marca_Temporal_Vivo(out);
  std::vector<char> buf(1 << 16);
  bool ok = true;
  for (;;) {
    ssize_t r = ::read(in, buf.data(), buf.size());
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) ok = false;
    if (r <= 0) break;
    if (!Escribe_Todo(out, buf.data(), static_cast<size_t>(r))) {
      ok = false;
      break;
    }
  }
  ::close(in);
  if (ok && ::fsync(out) != 0) ok = false;
  if (::close(out) != 0) ok = false;
  if (ok && ::rename(tmp.c_str(), destino.c_str()) != 0) ok = false;
  if (!ok) {
    const int e = errno;  // the caller may name the reason
    ::unlink(tmp.c_str());
    errno = e;
  }
  return ok;
}

// A backup copy that could not be made: the previous one stays (the copy goes
// through a temporary), and the user learns that it is older than the file.
void Avisa_Copia_No_Hecha(const std::string& fichero, const std::string& copia) {
  const int e = errno;
  std::string texto = "The backup copy " + copia + " could not be made (" + std::strerror(e) + "); ";
  texto += Existe_Fichero(copia) ? "it still holds an older version of " + fichero + "."
                                 : "there is no backup of " + fichero + ".";
  Envia_Aviso(TFicheroQOR::Aviso_Copia_No_Hecha, texto.c_str(), 0);
}

void Sincroniza_Directorio(const std::string& fichero) {
  std::string dir = Carpeta_Del_Fichero(fichero);
  int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// The file a save replaces: a symbolic link is followed to its last target,
// so the link stays a link; a dangling link names the file it points to.
std::string Destino_Real(const std::string& nombre) {
  std::string actual = nombre;
  for (int saltos = 0; saltos < 40; ++saltos) {
    struct stat st;
    if (::lstat(actual.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return actual;
    std::vector<char> buf(size_t(st.st_size > 0 ? st.st_size : PATH_MAX) + 1);
    const ssize_t n = ::readlink(actual.c_str(), buf.data(), buf.size() - 1);
    if (n <= 0) return actual;
    std::string destino(buf.data(), size_t(n));
    if (destino[0] != '/') {
      const std::string dir = Carpeta_Del_Fichero(actual);
      if (!dir.empty()) destino = dir + "/" + destino;
    }
    actual = destino;
  }
  return actual;
}

// The system's error of each file's first failure since it was opened, by
// file: few files ever fail, so the table stays out of the file object.
std::mutex mutex_errores_sistema;
std::unordered_map<const TFicheroQOR*, int> errores_sistema;
std::atomic<bool> hay_errores_sistema{false};

// Keeps the error (errno when none is given) unless the file has one already.
void Anota_Error(const TFicheroQOR* f, int e = 0) {
  if (e == 0) e = errno != 0 ? errno : EIO;
  std::lock_guard<std::mutex> l(mutex_errores_sistema);
  errores_sistema.emplace(f, e);
  hay_errores_sistema = true;
}

void Olvida_Error(const TFicheroQOR* f) {
  if (!hay_errores_sistema.load()) return;
  std::lock_guard<std::mutex> l(mutex_errores_sistema);
  errores_sistema.erase(f);
}

// Removes the separators that follow a token.
void Quita_Separadores_Finales(DString& s, const char* separadores) {
  int n = s.Longitud();
  while (n > 0 && std::strchr(separadores, s.Caracter(n - 1)) && s.Caracter(n - 1) != 0) --n;
  if (n != s.Longitud()) s = DString(std::string_view(s.Texto(), static_cast<size_t>(n)));
}

}  // namespace

void Pon_Lector_Paquete(TVirtualFatMultipleFiles* lector) { lector_paquete = lector; }
TVirtualFatMultipleFiles* Lector_Paquete() { return lector_paquete; }

// ------------------------------------------------------------------ life

TFicheroQOR::TFicheroQOR() : separadores_(" \t\n") {}

TFicheroQOR::TFicheroQOR(const char* nombre, uint32_t modo) : TFicheroQOR() {
  if (!Abre(nombre, modo)) Lanza_Error("Error al abrir archivo");
}

TFicheroQOR::~TFicheroQOR() {
  Cierra();
  Olvida_Error(this);
}

TFicheroQOR::TFicheroQOR(const TStringNomFitx& nombre, uint32_t modo) : TFicheroQOR(nombre.Texto(), modo) {}
bool TFicheroQOR::Abre(const TStringNomFitx& nombre, uint32_t modo) { return Abre(nombre.Texto(), modo); }

// ------------------------------------------------------------------ opening

bool TFicheroQOR::Abre(const char* nombre_c, uint32_t modo) {
  if (Esta_Abierto()) return false;
  modo_ = modo;
  Olvida_Error(this);
  std::string fichero = nombre_c ? nombre_c : "";
  std::string miembro;
  bool es_miembro = false;
  const uint32_t rw = modo & (MODO_LEER | MODO_ESCRIBIR | MODO_ANADIR);

  if (lector_paquete && rw == MODO_LEER) {
    std::string dir = Carpeta_Del_Fichero(fichero);
    if (!dir.empty() && lector_paquete->Es_Paquete(dir.c_str())) {
      miembro = Parte_Nombre(fichero);
      fichero = dir;
      modo_ |= MODO_HANDLE;
      es_miembro = true;
    }
  }
  ventana_inicio_ = 0;
  ventana_tamano_ = 0;
  miembro_ = false;

  const char* modo_c = nullptr;
  int flags = 0;
  switch (rw) {
    case MODO_LEER: modo_c = "r"; flags = O_RDONLY; break;
    case MODO_ESCRIBIR: modo_c = "w"; flags = O_WRONLY | O_CREAT | O_TRUNC; break;
    case MODO_ANADIR: modo_c = "a"; flags = O_RDWR | O_CREAT; break;
    default: Lanza_Error("Error en TFicheroQOR::Abre");
  }
  std::string modo_texto = modo_c;
  if (modo_ & MODO_ACTUALIZAR) {
    modo_texto += "+";
    // Append with update has no descriptor form.
    if ((modo_ & MODO_HANDLE) && rw == MODO_ANADIR) return false;
    flags = (flags & ~(O_RDONLY | O_WRONLY)) | O_RDWR;
  }
  modo_texto += "b";

  if (rw != MODO_LEER && !(modo_ & MODO_SEGURO)) {
    if (modo_ & MODO_BAK_EXTENSION) Copia_Seguridad(fichero.c_str(), false);
    if (modo_ & MODO_BAK_ANADIDO) Copia_Seguridad(fichero.c_str(), true);
  }

  bool seguro = (modo_ & MODO_SEGURO) && (rw != MODO_LEER || (modo_ & MODO_ACTUALIZAR));
  if (seguro) {
    fichero = Destino_Real(fichero);
    Limpia_Carpeta_Una_Vez(Carpeta_Del_Fichero(fichero));
    if (Existe_Fichero(fichero) && Es_Solo_Lectura(fichero)) {
      Anota_Error(this, EACCES);
      return false;
    }
    std::string tmp = fichero + ".$$$";
    // Appending or updating works on the old content: start from a copy of it.
    if ((rw == MODO_ANADIR || (modo_ & MODO_ACTUALIZAR)) && rw != MODO_ESCRIBIR && Existe_Fichero(fichero)) {
      if (!Copia_Fichero(fichero, tmp)) return false;
    }
    nombre_final_ = fichero.c_str();
    fichero = tmp;
  }

  if (modo_ & MODO_HANDLE) {
    handle_ = ::open(fichero.c_str(), flags | O_CLOEXEC, 0666);
    if (handle_ >= 0) {
      hpos_ = 0;
      hbuf_n_ = 0;
      agotado_ = false;
      htam_ = Lee_Tamano_Handle();
      ventana_tamano_ = htam_;
    }
  } else {
    stream_ = std::fopen(fichero.c_str(), modo_texto.c_str());
    if (stream_) std::setvbuf(stream_, nullptr, _IOFBF, 1 << 16);
  }
  if (seguro) Marca_Temporal_Vivo(stream_ ? fileno(stream_) : handle_);
  if (!Esta_Abierto()) {
    Anota_Error(this);
    if (seguro) ::unlink(fichero.c_str());
    nombre_final_.Vacia();
    return false;
  }
  seguro_pendiente_ = seguro;
  sin_volcar_ = 0;
  nombre_ = fichero.c_str();
  error_escritura_ = false;
  excepciones_al_abrir_ = std::uncaught_exceptions();
  devueltos_.clear();
  anterior_ = 0;

  if (es_miembro) {
    Posiciona64(0);
    uint32_t guardado = modo_;
    modo_ = MODO_LEER | MODO_BINARIO | MODO_HANDLE;
    int64_t inicio = 0, tamano = 0;
    bool ok = lector_paquete->Localiza(*this, fichero.c_str(), miembro.c_str(), inicio, tamano);
    modo_ = guardado;
    int64_t total = Lee_Tamano_Handle();
    if (!ok || inicio < 0 || tamano < 0 || inicio > total || tamano > total - inicio) {
      Cierra_Ficheros();
      return false;
    }
    ventana_inicio_ = inicio;
    ventana_tamano_ = tamano;
    miembro_ = true;
    hbuf_n_ = 0;
    Posiciona64(0);
  }
  if ((modo_ & MODO_LEER) && (modo_ & MODO_LEE_VERSION)) version_ = Lee_Entero();
  lineas_ = 0;
  return true;
}

bool TFicheroQOR::Cierra_Ficheros() {
  bool ok = true;
  const bool escribe = (modo_ & (MODO_ESCRIBIR | MODO_ANADIR | MODO_ACTUALIZAR)) != 0;
  if (stream_) {
    if (escribe && std::fflush(stream_) != 0) ok = false;
    if (seguro_pendiente_ && ok && ::fsync(fileno(stream_)) != 0) ok = false;
    if (!ok) Anota_Error(this);
    if (std::fclose(stream_) != 0) {
      if (escribe) Anota_Error(this);
      ok = false;
    }
    stream_ = nullptr;
  }
  if (handle_ >= 0) {
    if (seguro_pendiente_ && ::fsync(handle_) != 0) {
      Anota_Error(this);
      ok = false;
    }
    if (::close(handle_) != 0) {
      if (escribe) Anota_Error(this);
      ok = false;
    }
    handle_ = -1;
  }
  hbuf_n_ = 0;
  miembro_ = false;
  return ok;
}

int Error_Sistema(const TFicheroQOR& f) {
  if (!hay_errores_sistema.load()) return 0;
  std::lock_guard<std::mutex> l(mutex_errores_sistema);
  const auto it = errores_sistema.find(&f);
  return it == errores_sistema.end() ? 0 : it->second;
}

std::string Destino_Guardado(const char* nombre) { return Destino_Real(nombre ? nombre : ""); }

void Copia_Permisos(const char* de, const char* a) {
  struct stat st;
  if (de && a && ::stat(de, &st) == 0) ::chmod(a, st.st_mode & 07777);
}

bool Es_Fichero_Solo_Lectura(const char* nombre) {
  return nombre && Existe_Fichero(nombre) && Es_Solo_Lectura(nombre);
}

int Borra_Temporales_Abandonados(const char* carpeta_c) {
  const std::string carpeta = carpeta_c && *carpeta_c ? carpeta_c : ".";
  std::vector<std::pair<std::string, std::string>> candidatos;  // temporary, the file it belongs to
  if (DIR* d = ::opendir(carpeta.c_str())) {
    while (const dirent* e = ::readdir(d)) {
      const std::string n = e->d_name;
      if (!Acaba_En(n, ".$$$")) continue;
      std::string propio = n.substr(0, n.size() - 4);
      if (Acaba_En(propio, ".BAK")) propio.resize(propio.size() - 4);
      if (!propio.empty()) candidatos.emplace_back(n, propio);
    }
    ::closedir(d);
  }
  int borrados = 0;
  for (const auto& [n, propio] : candidatos) {
    struct stat sp;
    if (::stat((carpeta + "/" + propio).c_str(), &sp) != 0 || !S_ISREG(sp.st_mode)) continue;
    const std::string ruta = carpeta + "/" + n;
    const int fd = ::open(ruta.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat st, sl;
    // Still the same file once locked: a writer that had it open is gone.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && Anterior_Al_Inicio(st) &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::lstat(ruta.c_str(), &sl) == 0 && sl.st_ino == st.st_ino &&
        sl.st_dev == st.st_dev && ::unlink(ruta.c_str()) == 0)
      ++borrados;
    ::close(fd);
  }
  return borrados;
}

DString Texto_Fallo_Grabar(const TFicheroQOR& f, const char* nombre, const char* texto_sin_sistema) {
  const int e = Error_Sistema(f);
  std::string sistema;
  if (e != 0) {
    char buf[256];
    // The GNU form: the text may or may not be in buf.
    sistema = strerror_r(e, buf, sizeof buf);
  }
  std::string t;
  if (e == EACCES && Es_Fichero_Solo_Lectura(nombre)) {
    t = std::string("Error, the ") + nombre + " file is read only";
  } else if (!sistema.empty()) {
    t = std::string("Error writing file ") + (nombre ? nombre : "") + ": " + sistema;
  } else {
    t = texto_sin_sistema ? texto_sin_sistema : "Error writing file %s";
    const size_t i = t.find("%s");
    if (i != std::string::npos) t.replace(i, 2, nombre ? nombre : "");
  }
  return DString(std::string_view(t));
}

void TFicheroQOR::Borra_Temporal() {
  std::string tmp = std::string(nombre_final_.Texto()) + ".$$$";
  ::unlink(tmp.c_str());
}

bool TFicheroQOR::Cierra() {
  bool abierto = Esta_Abierto();
  bool ok = Cierra_Ficheros();
  if (!abierto) ok = true;
  if (seguro_pendiente_) {
    seguro_pendiente_ = false;
    std::string final_ = nombre_final_.Texto();
    std::string tmp = final_ + ".$$$";
    // A half-written file never replaces the old one: not after a failed write,
    // nor while an exception unwinds past the writer.
    if (!ok || error_escritura_ || std::uncaught_exceptions() > excepciones_al_abrir_) {
      ::unlink(tmp.c_str());
      return false;
    }
    if (Existe_Fichero(tmp)) {
      if (Existe_Fichero(final_)) {
        if (!Copia_Fichero(final_, final_ + ".BAK")) Avisa_Copia_No_Hecha(final_, final_ + ".BAK");
        // The new file takes the old one's permissions.
        struct stat st;
        if (::stat(final_.c_str(), &st) == 0) ::chmod(tmp.c_str(), st.st_mode & 07777);
      }
      if (::rename(tmp.c_str(), final_.c_str()) != 0) {
        Anota_Error(this);
        ::unlink(tmp.c_str());
        return false;
      }
      Sincroniza_Directorio(final_);
    }
  }
  return ok && !error_escritura_;
}

bool TFicheroQOR::Copia_Seguridad(const char* nombre, bool anadido) {
  std::string n = nombre ? nombre : "";
  if (n.empty() || !Existe_Fichero(n)) return false;
  std::string destino = anadido ? n + ".BAK" : Con_Extension(n, "BAK");
  if (Copia_Fichero(n, destino)) return true;
  Avisa_Copia_No_Hecha(n, destino);
  return false;
}

// ------------------------------------------------------------------ handle I/O

int64_t TFicheroQOR::Lee_Tamano_Handle() {
  struct stat st;
  if (handle_ < 0 || ::fstat(handle_, &st) != 0) return 0;
  return st.st_size;
}

int64_t TFicheroQOR::Handle_Tamano_Fichero() { return htam_; }

int64_t TFicheroQOR::Fin_Ventana() {
  return miembro_ ? ventana_inicio_ + ventana_tamano_ : INT64_MAX;
}

bool TFicheroQOR::Handle_Lee(void* bytes, int64_t n, int64_t& leidos) {
  leidos = 0;
  char* p = static_cast<char*>(bytes);
  int64_t limite = Fin_Ventana() - hpos_;
  if (limite < 0) limite = 0;
  int64_t pedir = std::min(n, limite);
  // What the read-ahead buffer already holds.
  if (hbuf_n_ > 0 && hpos_ >= hbuf_inicio_ && hpos_ < hbuf_inicio_ + hbuf_n_) {
    int64_t k = std::min(pedir, hbuf_inicio_ + hbuf_n_ - hpos_);
    std::memcpy(p, hbuf_.data() + (hpos_ - hbuf_inicio_), static_cast<size_t>(k));
    p += k;
    hpos_ += k;
    leidos += k;
    pedir -= k;
  }
  while (pedir > 0) {
    ssize_t r = ::pread(handle_, p, static_cast<size_t>(std::min<int64_t>(pedir, 1 << 30)), hpos_);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    p += r;
    hpos_ += r;
    leidos += r;
    pedir -= r;
  }
  return leidos == n;
}

bool TFicheroQOR::Handle_Escribe(const void* bytes, int64_t n) {
  hbuf_n_ = 0;
  const char* p = static_cast<const char*>(bytes);
  while (n > 0) {
    ssize_t r = ::pwrite(handle_, p, static_cast<size_t>(std::min<int64_t>(n, 1 << 30)), hpos_);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    p += r;
    hpos_ += r;
    n -= r;
  }
  if (hpos_ > htam_) htam_ = hpos_;
  return true;
}

// ------------------------------------------------------------------ the eight

uint8_t TFicheroQOR::Lee_Byte() {
  if (stream_) {
    int c = getc_unlocked(stream_);
    return static_cast<uint8_t>(c == EOF ? 0xFF : c);
  }
  if (handle_ < 0) return 0;
  if (!(hbuf_n_ > 0 && hpos_ >= hbuf_inicio_ && hpos_ < hbuf_inicio_ + hbuf_n_)) {
    int64_t pedir = std::min<int64_t>(kBufferHandle, Fin_Ventana() - hpos_);
    hbuf_n_ = 0;
    if (pedir <= 0) {
      agotado_ = true;
      return 0;
    }
    if (static_cast<int64_t>(hbuf_.size()) < kBufferHandle) hbuf_.resize(static_cast<size_t>(kBufferHandle));
    ssize_t r;
    do r = ::pread(handle_, hbuf_.data(), static_cast<size_t>(pedir), hpos_);
    while (r < 0 && errno == EINTR);
    if (r <= 0) {
      agotado_ = true;
      return 0;
    }
    hbuf_inicio_ = hpos_;
    hbuf_n_ = r;
  }
  agotado_ = false;
  return static_cast<uint8_t>(hbuf_[static_cast<size_t>(hpos_++ - hbuf_inicio_)]);
}

bool TFicheroQOR::Posiciona(int32_t posicion) { return Posiciona64(posicion); }

int32_t TFicheroQOR::Posicion() { return static_cast<int32_t>(Posicion64()); }

int32_t TFicheroQOR::Tamano() {
  int64_t t = Tamano64();
  return static_cast<int32_t>(std::min<int64_t>(t, INT32_MAX));
}

bool TFicheroQOR::Fin_Fichero() {
  if (stream_) return feof_unlocked(stream_) != 0;
  if (handle_ < 0) return true;
  int64_t tam = miembro_ ? ventana_tamano_ : Handle_Tamano_Fichero();
  return hpos_ - ventana_inicio_ >= tam;
}

bool TFicheroQOR::Lectura_Agotada() {
  if (stream_) return feof_unlocked(stream_) != 0;
  if (handle_ >= 0) return agotado_;
  return Fin_Fichero();
}

bool TFicheroQOR::Graba_Bloque(const void* bytes, int64_t n, TMonitorProc* monitor, int32_t trozo) {
  if (n < 0 || (n > 0 && !bytes)) return false;
  if (monitor) return Transfiere_Con_Monitor(true, const_cast<void*>(bytes), n, monitor, trozo);
  bool ok;
  if (stream_)
    ok = std::fwrite(bytes, 1, static_cast<size_t>(n), stream_) == static_cast<size_t>(n);
  else if (handle_ >= 0)
    ok = Handle_Escribe(bytes, n);
  else
    ok = false;
  if (!ok) {
    Anota_Error(this);
    error_escritura_ = true;
  } else {
    Adelanta_Volcado(n);
  }
  return ok;
}

// A safe save ends with an fsync. The pages of a big file go to the disk
// while it is still being written, so that the fsync waits only for the last
// few megabytes instead of all of them at the end.
void TFicheroQOR::Adelanta_Volcado(int64_t n) {
  constexpr int64_t kCada = int64_t(8) << 20;
  if (!seguro_pendiente_) return;
  sin_volcar_ += n;
  if (sin_volcar_ < kCada) return;
  sin_volcar_ = 0;
  int fd = handle_;
  if (stream_) {
    if (std::fflush(stream_) != 0) return;  // the close reports it
    fd = fileno(stream_);
  }
  if (fd >= 0) ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
}

bool TFicheroQOR::Lee_Bloque(void* bytes, int64_t n, TMonitorProc* monitor, int32_t trozo) {
  if (n < 0 || (n > 0 && !bytes)) return false;
  if (monitor) return Transfiere_Con_Monitor(false, bytes, n, monitor, trozo);
  if (stream_) return std::fread(bytes, 1, static_cast<size_t>(n), stream_) == static_cast<size_t>(n);
  if (handle_ >= 0) {
    int64_t leidos;
    return Handle_Lee(bytes, n, leidos);
  }
  return false;
}

bool TFicheroQOR::Transfiere_Con_Monitor(bool graba, void* bytes, int64_t n, TMonitorProc* monitor,
                                         int32_t trozo) {
  if (trozo < 1) trozo = 32000;
  // The monitor counts in 32 bits: very large blocks count kilobytes.
  const int64_t escala = n > INT32_MAX ? 1024 : 1;
  monitor->Posicion = 0;
  monitor->Total = static_cast<int32_t>(n / escala);
  char* p = static_cast<char*>(bytes);
  int64_t hecho = 0;
  while (hecho < n) {
    int64_t k = std::min<int64_t>(trozo, n - hecho);
    bool ok = graba ? Graba_Bloque(p + hecho, k, nullptr, 0) : Lee_Bloque(p + hecho, k, nullptr, 0);
    if (!ok) return false;
    hecho += k;
    monitor->Posicion = static_cast<int32_t>(hecho / escala);
    if (monitor->Cancelado()) return false;
  }
  return true;
}

// ------------------------------------------------------------------ positions

bool TFicheroQOR::Posiciona64(int64_t posicion) {
  if (posicion < 0) return false;
  if (stream_) return fseeko(stream_, static_cast<off_t>(ventana_inicio_ + posicion), SEEK_SET) == 0;
  if (handle_ >= 0) {
    hpos_ = ventana_inicio_ + posicion;
    agotado_ = false;
    return true;
  }
  if (posicion > INT32_MAX) return false;
  return Posiciona(static_cast<int32_t>(posicion));
}

int64_t TFicheroQOR::Posicion64() {
  if (stream_) return static_cast<int64_t>(ftello(stream_)) - ventana_inicio_;
  if (handle_ >= 0) return hpos_ - ventana_inicio_;
  return Posicion();
}

int64_t TFicheroQOR::Tamano64() {
  if (stream_) {
    off_t actual = ftello(stream_);
    if (fseeko(stream_, 0, SEEK_END) != 0) return 0;
    off_t fin = ftello(stream_);
    fseeko(stream_, actual, SEEK_SET);
    return fin;
  }
  if (handle_ >= 0) return miembro_ ? ventana_tamano_ : Handle_Tamano_Fichero();
  return Tamano();
}

bool TFicheroQOR::Salta(int64_t n) { return Posiciona64(Posicion64() + n); }

void TFicheroQOR::Vacia_Buffer() {
  if (stream_ && std::fflush(stream_) != 0) {
    Anota_Error(this);
    error_escritura_ = true;
  }
}

bool TFicheroQOR::Lee_En(int64_t posicion, void* bytes, int64_t n) {
  if (!Posiciona64(posicion)) return false;
  return Lee_Bloque(bytes, n);
}

bool TFicheroQOR::Lee_Todo(DString& out) {
  int64_t resto = Tamano64() - Posicion64();
  if (resto < 0 || resto > INT32_MAX - 16) {
    out.Vacia();
    return false;
  }
  char* b = out.Buffer(static_cast<int>(resto));
  bool ok = Lee_Bloque(b, resto);
  b[ok ? resto : 0] = 0;
  return ok;
}

// ------------------------------------------------------------------ writers

bool TFicheroQOR::Escribe_Texto_Campo(const char* texto, size_t n) {
  bool ok = Graba_Bloque(texto, static_cast<int64_t>(n));
  if (separador_salida_) ok = Graba_Bloque(&separador_salida_, 1) && ok;
  return ok;
}

bool TFicheroQOR::Graba_Campo(const char* texto) {
  if (!texto) texto = "";
  return Escribe_Texto_Campo(texto, std::strlen(texto));
}

bool TFicheroQOR::Graba_Numero_Texto(const char* texto) { return Graba_Campo(texto); }

bool TFicheroQOR::Graba_Texto(const char* texto) {
  if (!texto) texto = "";
  size_t n = std::strlen(texto);
  bool ok = false;
  if (Es_Texto()) ok = Escribe_Texto_Campo(texto, n);
  if (Es_Binario()) {
    // The length field has 16 bits: a longer text cannot be stored, and cutting
    // it would corrupt every value after it.
    if (n > 0xFFFF) {
      error_escritura_ = true;
      return false;
    }
    uint16_t len = static_cast<uint16_t>(n);
    ok = Escribe_Valor(&len, 2);
    ok = Graba_Bloque(texto, static_cast<int64_t>(n) + 1) && ok;
  }
  return ok;
}

int TFicheroQOR::Graba_Formato(const char* formato, ...) {
  va_list ap;
  va_start(ap, formato);
  va_list copia;
  va_copy(copia, ap);
  int n = std::vsnprintf(nullptr, 0, formato, copia);
  va_end(copia);
  if (n < 0) {
    va_end(ap);
    return -1;
  }
  std::string b(static_cast<size_t>(n) + 1, '\0');
  std::vsnprintf(b.data(), b.size(), formato, ap);
  va_end(ap);
  b.resize(static_cast<size_t>(n));
  return Graba_Texto(b.c_str()) ? n : -1;
}

bool TFicheroQOR::Graba_Char(char c) {
  if (Es_Texto()) return Escribe_Texto_Campo(&c, 1);
  if (Es_Binario()) return Escribe_Valor(&c, 1);
  return false;
}

#define GRABA_NUMERO(formato, valor, tipo_bin)                 \
  do {                                                         \
    if (Es_Texto()) {                                          \
      char b_[32];                                             \
      std::snprintf(b_, sizeof b_, formato, valor);            \
      return Graba_Numero_Texto(b_);                           \
    }                                                          \
    if (Es_Binario()) {                                        \
      tipo_bin v_ = static_cast<tipo_bin>(valor);              \
      return Escribe_Valor(&v_, sizeof v_);                    \
    }                                                          \
    return false;                                              \
  } while (0)

bool TFicheroQOR::Graba_Corto(int16_t n) { GRABA_NUMERO("%d", static_cast<int>(n), int16_t); }
bool TFicheroQOR::Graba_Entero(int32_t n) { GRABA_NUMERO("%d", n, int32_t); }
bool TFicheroQOR::Graba_Sin_Signo(uint32_t n) { GRABA_NUMERO("%u", n, uint32_t); }
bool TFicheroQOR::Graba_Largo(int32_t n) { GRABA_NUMERO("%d", n, int32_t); }
bool TFicheroQOR::Graba_Largo_Sin_Signo(uint32_t n) { GRABA_NUMERO("%u", n, uint32_t); }
bool TFicheroQOR::Graba_Entero64(int64_t n) { GRABA_NUMERO("%lld", static_cast<long long>(n), int64_t); }
bool TFicheroQOR::Graba_Bool(bool b) { GRABA_NUMERO("%d", b ? 1 : 0, uint8_t); }

#undef GRABA_NUMERO

bool TFicheroQOR::Graba_Real(double x) {
  if (Es_Texto()) {
    DString s;
    s.Anade_Real(x);
    return Graba_Numero_Texto(s.Texto());
  }
  if (Es_Binario()) return Escribe_Valor(&x, 8);
  return false;
}

bool TFicheroQOR::Graba_Float(float x) {
  if (Es_Texto()) {
    DString s;
    s.Anade_Float(x);
    return Graba_Numero_Texto(s.Texto());
  }
  if (Es_Binario()) return Escribe_Valor(&x, 4);
  return false;
}

bool TFicheroQOR::Graba_Version(int32_t v) {
  version_ = v;
  return Graba_Entero(v);
}

bool TFicheroQOR::Graba_TTemps(const TTemps& t) {
  if (Es_Texto()) {
    DString s;
    t.Texto_Fecha_Mes_Corto_Hora(s);
    return Graba_Campo(s.Texto());
  }
  if (Es_Binario()) {
    // The first four bytes carry no date information; readers skip them.
    unsigned char r[28] = {};
    int32_t campos[5] = {t.Dia, t.Mes, t.Anyo, t.Hora, t.Minuto};
    std::memcpy(r + 4, campos, 20);
    float s = t.Segundo;
    std::memcpy(r + 24, &s, 4);
    return Escribe_Valor(r, 28);
  }
  return false;
}

bool TFicheroQOR::Graba_TDifTemps(const TDifTemps& d) {
  if (Es_Texto()) return Graba_Real(d.Seg);
  if (Es_Binario()) return Escribe_Valor(&d.Seg, 8);
  return false;
}

// ------------------------------------------------------------------ readers

bool TFicheroQOR::Lee_Token_Texto(DString& out) {
  get_dato_texto(out);
  return !out.Es_Vacia();
}

long long TFicheroQOR::Lee_Token_Entero() {
  DString t;
  get_dato_texto(t);
  return std::strtoll(t.Texto(), nullptr, 10);
}

char TFicheroQOR::Lee_Char() {
  if (Es_Texto()) return static_cast<char>(Lee_Caracter());
  char c = 0;
  if (Es_Binario()) Lee_Valor(&c, 1);
  return c;
}

uint8_t TFicheroQOR::Lee_Char_Sin_Signo() { return static_cast<uint8_t>(Lee_Char()); }

#define LEE_NUMERO(tipo)                                          \
  do {                                                            \
    tipo v_{};                                                    \
    if (Es_Texto()) return static_cast<tipo>(Lee_Token_Entero()); \
    if (Es_Binario()) Lee_Valor(&v_, sizeof v_);                  \
    return v_;                                                    \
  } while (0)

int16_t TFicheroQOR::Lee_Corto() { LEE_NUMERO(int16_t); }
uint16_t TFicheroQOR::Lee_Corto_Sin_Signo() { LEE_NUMERO(uint16_t); }
int32_t TFicheroQOR::Lee_Entero() { LEE_NUMERO(int32_t); }
uint32_t TFicheroQOR::Lee_Sin_Signo() { LEE_NUMERO(uint32_t); }
int32_t TFicheroQOR::Lee_Largo() { LEE_NUMERO(int32_t); }
int64_t TFicheroQOR::Lee_Entero64() { LEE_NUMERO(int64_t); }

#undef LEE_NUMERO

double TFicheroQOR::Lee_Real() {
  double x = 0;
  if (Es_Texto()) {
    DString t;
    get_dato_texto(t);
    return t.Real();
  }
  if (Es_Binario()) Lee_Valor(&x, 8);
  return x;
}

float TFicheroQOR::Lee_Float() {
  float x = 0;
  if (Es_Texto()) {
    DString t;
    get_dato_texto(t);
    return static_cast<float>(t.Real());
  }
  if (Es_Binario()) Lee_Valor(&x, 4);
  return x;
}

bool TFicheroQOR::Lee_Bool() {
  if (Es_Texto()) return Lee_Token_Entero() != 0;
  uint8_t b = 0;
  if (Es_Binario()) Lee_Valor(&b, 1);
  return b != 0;
}

bool TFicheroQOR::Lee_DString(DString& out) {
  if (Es_Texto()) {
    get_dato_texto(out);
    // The token without the blanks that ended it, so a text reads back as written.
    Quita_Separadores_Finales(out, separadores_.Texto());
    return true;
  }
  out.Vacia();
  if (!Es_Binario()) return false;
  int64_t len = -1;
  switch (ancho_longitud_) {
    case 1: {
      uint8_t n;
      if (Lee_Valor(&n, 1)) len = n;
      break;
    }
    case 2: {
      uint16_t n;
      if (Lee_Valor(&n, 2)) len = n;
      break;
    }
    case 4: {
      int32_t n;
      if (Lee_Valor(&n, 4)) len = n;
      break;
    }
    default: return false;
  }
  // The characters and their NUL must lie inside the file.
  if (len < 0 || len + 1 > Tamano64() - Posicion64()) return false;
  std::string b(static_cast<size_t>(len) + 1, '\0');
  if (!Lee_Bloque(b.data(), len + 1)) return false;
  out.Asigna_N(b.data(), static_cast<int>(len));
  return true;
}

bool TFicheroQOR::Lee_TTemps(TTemps& out) {
  if (Es_Texto()) {
    DString fecha, hora;
    get_dato_texto(fecha);
    get_dato_texto(hora);
    Quita_Separadores_Finales(fecha, separadores_.Texto());
    Quita_Separadores_Finales(hora, separadores_.Texto());
    fecha.Anade_Caracter(' ');
    fecha.Anade(hora);
    return out.Lee_Fecha_Hora(fecha.Texto());
  }
  if (!Es_Binario()) return false;
  unsigned char r[28];
  if (!Lee_Valor(r, 28)) return false;
  int32_t campos[5];
  std::memcpy(campos, r + 4, 20);
  out.Dia = campos[0];
  out.Mes = campos[1];
  out.Anyo = campos[2];
  out.Hora = campos[3];
  out.Minuto = campos[4];
  std::memcpy(&out.Segundo, r + 24, 4);
  return true;
}

bool TFicheroQOR::Lee_TDifTemps(TDifTemps& out) {
  if (Es_Texto()) {
    out.Seg = Lee_Real();
    return true;
  }
  if (!Es_Binario()) return false;
  return Lee_Valor(&out.Seg, 8);
}

// ------------------------------------------------------------------ text reading

uint8_t TFicheroQOR::Lee_Caracter() {
  if (!devueltos_.empty()) {
    uint8_t c = static_cast<uint8_t>(devueltos_.back());
    devueltos_.pop_back();
    return c;
  }
  return Lee_Byte();
}

void TFicheroQOR::Devuelve_Caracter(char c) { devueltos_.push_back(c); }

void TFicheroQOR::Devuelve_Texto(const char* texto) {
  if (!texto) return;
  size_t n = std::strlen(texto);
  devueltos_.reserve(devueltos_.size() + n);
  for (size_t i = n; i > 0; --i) devueltos_.push_back(texto[i - 1]);
}

inline int TFicheroQOR::Siguiente(bool& fin) {
  if (!devueltos_.empty()) {
    int c = static_cast<uint8_t>(devueltos_.back());
    devueltos_.pop_back();
    fin = false;
    return c;
  }
  if (Fuente_Directa()) {
    int c = getc_unlocked(stream_);
    fin = c == EOF;
    return fin ? 0xFF : c;
  }
  int c = Lee_Byte();
  fin = Lectura_Agotada();
  return c;
}

void TFicheroQOR::Cuenta_Linea(int c) {
  if (c == '\r' || (c == '\n' && anterior_ != '\r')) ++lineas_;
  anterior_ = c;
}

namespace {

// The characters that end the collection of a line.
struct Tabla_Fin_Linea {
  bool fin[256] = {};
  constexpr Tabla_Fin_Linea() {
    for (int c : {int('\n'), int(';'), 0, int('\r'), 0xFF}) fin[c] = true;
  }
};
constexpr Tabla_Fin_Linea kFinLinea;

}  // namespace

int TFicheroQOR::Recoge_Directo(int c, std::string& linea, size_t limite, bool& fin) {
  auto guarda = [&](const char* p, size_t n) {
    if (linea.size() < limite) linea.append(p, std::min(n, limite - linea.size()));
  };
  if (kFinLinea.fin[c]) return c;
  // One byte goes in by push_back: GCC 12 sees a one-byte append as overflowing.
  auto guarda_uno = [&](int b) {
    if (linea.size() < limite) linea.push_back(static_cast<char>(b));
  };
  guarda_uno(c);
#ifdef __GLIBC__
  // Scans the stream's own buffer in place, as getc_unlocked does byte by byte.
  for (;;) {
    char* p = stream_->_IO_read_ptr;
    char* e = stream_->_IO_read_end;
    if (p < e) {
      char* q = p;
      while (q < e && !kFinLinea.fin[static_cast<uint8_t>(*q)]) ++q;
      guarda(p, static_cast<size_t>(q - p));
      if (q < e) {
        stream_->_IO_read_ptr = q + 1;
        return static_cast<uint8_t>(*q);
      }
      stream_->_IO_read_ptr = q;
    }
    c = getc_unlocked(stream_);
    if (c == EOF) {
      fin = true;
      return 0xFF;
    }
    if (kFinLinea.fin[c]) return c;
    guarda_uno(c);
  }
#else
  for (;;) {
    c = getc_unlocked(stream_);
    if (c == EOF) {
      fin = true;
      return 0xFF;
    }
    if (kFinLinea.fin[c]) return c;
    guarda_uno(c);
  }
#endif
}

int32_t TFicheroQOR::Lee_Linea(DString& out, int32_t max_longitud) {
  if (!devueltos_.empty()) {
    std::string t(devueltos_.rbegin(), devueltos_.rend());
    devueltos_.clear();
    out = std::string_view(t);
    return ++lineas_;
  }
  const size_t limite = max_longitud < 1 ? 19999 : static_cast<size_t>(max_longitud - 1);
  // One buffer per thread: a line costs no allocation of its own.
  static thread_local std::string buffer_linea;
  std::string& linea = buffer_linea;
  bool fin = false;
  int c = 0;
  int terminador = 0;
  int32_t numero = lineas_;
  const bool directa = Fuente_Directa();
  // A plain descriptor: the line is taken from the read buffer in spans, as
  // Lee_Byte would give it byte by byte (a derived reader has its own bytes).
  const bool descriptor = !directa && !stream_ && handle_ >= 0 && typeid(*this) == typeid(TFicheroQOR);
  for (;;) {
    linea.clear();
    c = Siguiente(fin);
    while (!fin && (c == ' ' || c == '\t' || c == '\r' || c == '\n')) {
      Cuenta_Linea(c);
      c = Siguiente(fin);
    }
    if (directa) {
      // The stream read directly: no virtual call per character.
      if (!fin) c = Recoge_Directo(c, linea, limite, fin);
    } else if (descriptor) {
      while (!fin && !kFinLinea.fin[static_cast<uint8_t>(c)]) {
        if (linea.size() < limite) linea.push_back(static_cast<char>(c));
        if (hbuf_n_ > 0 && hpos_ >= hbuf_inicio_ && hpos_ < hbuf_inicio_ + hbuf_n_) {
          const char* p = hbuf_.data() + (hpos_ - hbuf_inicio_);
          const char* e = hbuf_.data() + hbuf_n_;
          const char* q = p;
          while (q < e && !kFinLinea.fin[static_cast<uint8_t>(*q)]) ++q;
          if (linea.size() < limite) linea.append(p, std::min(size_t(q - p), limite - linea.size()));
          hpos_ += q - p;
          if (q < e) {
            // The ending byte, read as Lee_Byte reads it.
            c = static_cast<uint8_t>(*q);
            ++hpos_;
            agotado_ = false;
            fin = false;
            break;
          }
        }
        c = Lee_Byte();
        fin = Lectura_Agotada();
      }
    } else {
      while (!fin && c != '\n' && c != ';' && c != 0 && c != '\r' && c != 0xFF) {
        if (linea.size() < limite) linea.push_back(static_cast<char>(c));
        c = Siguiente(fin);
      }
    }
    if (!linea.empty()) anterior_ = static_cast<uint8_t>(linea.back());
    numero = lineas_;
    terminador = c;
    if (!fin) {
      if (c == ';') {
        anterior_ = c;
        do {
          if (descriptor && hbuf_n_ > 0 && hpos_ >= hbuf_inicio_ && hpos_ < hbuf_inicio_ + hbuf_n_) {
            // The comment's bytes only leave the last of them in anterior_.
            const char* p = hbuf_.data() + (hpos_ - hbuf_inicio_);
            const char* e = hbuf_.data() + hbuf_n_;
            const char* q = p;
            while (q < e && *q != '\r' && *q != '\n') ++q;
            if (q > p) anterior_ = static_cast<uint8_t>(q[-1]);
            hpos_ += q - p;
            if (q < e) {
              c = static_cast<uint8_t>(*q);
              ++hpos_;
              agotado_ = false;
              Cuenta_Linea(c);
              break;
            }
          }
          c = Siguiente(fin);
          if (fin) break;
          Cuenta_Linea(c);
        } while (c != '\r' && c != '\n');
      } else {
        Cuenta_Linea(c);
      }
    }
    if (!linea.empty() || fin) break;
  }
  ultimo_caracter_ = static_cast<char>(terminador);
  while (!linea.empty() && (linea.back() == ' ' || linea.back() == '\t')) linea.pop_back();
  if (linea == "VOID") linea.clear();
  out = std::string_view(linea);
  return numero;
}

void TFicheroQOR::get_dato_texto(DString& out) {
  if (!(modo_ & MODO_TEXTO) || !(modo_ & MODO_LEER)) Lanza_Error("Error en get_dato_texto");
  DString linea;
  Lee_Linea(linea, 0);
  int inicio = linea.Busca_Separador(separadores_.Texto());
  if (inicio < 0) {
    out = linea;
    return;
  }
  out.Asigna_N(linea.Texto(), inicio);
  Devuelve_Texto(linea.Texto() + inicio);
  --lineas_;
}

void TFicheroQOR::Lee_Linea_Cruda(DString& out) {
  std::string s;
  bool fin = false;
#ifdef __GLIBC__
  if (devueltos_.empty() && Fuente_Directa()) {
    // Scans the stream's own buffer in place; the same line as below.
    for (;;) {
      char* p = stream_->_IO_read_ptr;
      char* e = stream_->_IO_read_end;
      char* q = p;
      while (q < e && *q != '\r' && *q != '\n' && *q != 0) ++q;
      s.append(p, static_cast<size_t>(q - p));
      stream_->_IO_read_ptr = q;
      int c;
      if (q < e) {
        c = static_cast<uint8_t>(*q);
        stream_->_IO_read_ptr = q + 1;
      } else {
        c = getc_unlocked(stream_);
        if (c == EOF) {
          fin = true;
          break;
        }
      }
      if (c == '\r' || c == '\n') break;
      if (c != 0) s.push_back(static_cast<char>(c));
    }
    if (!fin) {
      // A CR LF or LF CR pair ends one line.
      if (stream_->_IO_read_ptr < stream_->_IO_read_end) {
        const char c = *stream_->_IO_read_ptr;
        if (c == '\r' || c == '\n') ++stream_->_IO_read_ptr;
      } else {
        const int c = getc_unlocked(stream_);
        if (c != EOF && c != '\r' && c != '\n') ungetc(c, stream_);
      }
    }
    out = std::string_view(s);
    return;
  }
#endif
  for (;;) {
    int c = Siguiente(fin);
    if (fin) break;
    if (c != 0) s.push_back(static_cast<char>(c));
    if (c == '\r' || c == '\n') break;
  }
  if (!fin) {
    int c = Siguiente(fin);
    if (!fin && c != '\r' && c != '\n') Devuelve_Caracter(static_cast<char>(c));
  }
  size_t i = s.find('\r');
  if (i != std::string::npos) s.erase(i, 1);
  i = s.find('\n');
  if (i != std::string::npos) s.erase(i, 1);
  out = std::string_view(s);
}

bool TFicheroQOR::Lee_Hasta(DString& out, char c) {
  std::string s(out.Vista());
  bool fin = false;
  bool ok = false;
  for (;;) {
    int x = Siguiente(fin);
    if (fin) break;
    if (static_cast<char>(x) == c) {
      ok = true;
      break;
    }
    s.push_back(static_cast<char>(x));
  }
  out = std::string_view(s);
  return ok;
}

bool TFicheroQOR::Lee_Hasta_Caracteres(DString& out, const char* parada, char& encontrado) {
  std::string s(out.Vista());
  bool fin = false;
  bool ok = false;
  for (;;) {
    int x = Siguiente(fin);
    if (fin) break;
    if (x != 0 && parada && std::strchr(parada, x)) {
      encontrado = static_cast<char>(x);
      ok = true;
      break;
    }
    s.push_back(static_cast<char>(x));
  }
  out = std::string_view(s);
  return ok;
}

void TFicheroQOR::Salta_Caracteres(const char* conjunto) {
  bool fin = false;
  for (;;) {
    int x = Siguiente(fin);
    if (fin) return;
    if (x == 0 || !conjunto || !std::strchr(conjunto, x)) {
      Devuelve_Caracter(static_cast<char>(x));
      return;
    }
  }
}
