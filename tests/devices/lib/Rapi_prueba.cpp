// A stand-in for the remote-API library over a handheld in a PC folder (see
// Rapi_prueba.h).
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Rapi_ce.h"
#include "Rapi_prueba.h"

namespace {

using namespace rapiprueba;

// Built on first use and shared by every call here; Rapi_Prueba hands out the same object, so a
// test's settings take effect at once.
TMano& M() {
  static TMano m;
  return m;
}

// Null gives an empty string, and each UTF-16 unit outside ASCII becomes '?'.
std::string U8(const char16_t* t) {
  std::string r;
  for (; t && *t; ++t) r += char(*t < 0x80 ? *t : '?');
  return r;
}

// "\Storage\Tracks\a.igc" -> raiz + "/Storage/Tracks/a.igc"
std::string Ruta(const char16_t* nombre) {
  std::string n = U8(nombre);
  for (char& c : n)
    if (c == '\\') c = '/';
  return M().raiz + n;
}

// What a file handle points to: created by CeCreateFile, freed by CeCloseHandle.
struct TFichero {
  int fd;
};
// A snapshot of one folder, so files deleted during a search don't disturb it. CeFindClose frees
// it.
struct TBusqueda {
  std::vector<std::pair<std::string, bool>> entradas;  // name, folder
  size_t siguiente = 0;
};

void Llena(TCeFindData* d, const std::pair<std::string, bool>& e) {
  // The zero fill also ends the name, which is cut at 259 characters.
  std::memset(d, 0, sizeof *d);
  d->dwFileAttributes = e.second ? rapi::FILE_ATTRIBUTE_DIRECTORY : rapi::FILE_ATTRIBUTE_NORMAL;
  for (size_t i = 0; i < e.first.size() && i < 259; ++i) d->cFileName[i] = char16_t(e.first[i]);
}

TCeFileTime A_FT(const timespec& t) {
  // FILETIME counts 100 ns steps from 1601, Unix time seconds from 1970. Unix second 0 therefore
  // becomes 116444736000000000, split into low and high halves.
  const uint64_t v = uint64_t((int64_t(t.tv_sec) + 11644473600LL) * 10000000LL + t.tv_nsec / 100);
  return {uint32_t(v), uint32_t(v >> 32)};
}
timespec De_FT(const TCeFileTime& f) {
  const int64_t v = int64_t(uint64_t(f.dwHighDateTime) << 32 | f.dwLowDateTime);
  return {time_t(v / 10000000LL - 11644473600LL), long(v % 10000000LL) * 100};
}

// Read and write ends, -1 while not open. They outlive the call so that the next CeRapiInitEx can
// close them.
int pipe_[2] = {-1, -1};
// Key n is entry n - 1. Closing a key removes nothing, so numbers already handed out stay valid.
std::vector<std::string> claves_;

}  // namespace

#define EXPORTA extern "C" __attribute__((visibility("default")))

EXPORTA TMano* Rapi_Prueba() { return &M(); }

EXPORTA int32_t CeRapiInitEx(TCeRapiInit* r) {
  for (int& f : pipe_)
    if (f >= 0) close(f), f = -1;
  if (pipe(pipe_) != 0) return -1;
  // The caller waits on the read end; the byte written below makes it readable. With senala off it
  // stays silent, like a handheld that doesn't answer.
  r->heRapiInit = pipe_[0];
  r->hrRapiInit = M().resultado_inicio;
  if (M().senala) (void)!write(pipe_[1], "x", 1);
  return 0;
}
EXPORTA int32_t CeRapiInit() { return 0; }
EXPORTA int32_t CeRapiUninit() { return 0; }

EXPORTA int32_t CeRegOpenKeyEx(uint32_t clave, const char16_t* sub, uint32_t, uint32_t, uint32_t* resultado) {
  const std::string s = U8(sub);
  const std::string prefijo = "SOFTWARE\\Senderix\\";
  // rfind from position 0 is a "starts with" test. Other roots and paths get 2, the Windows code
  // for file not found.
  if (clave != rapi::HKEY_LOCAL_MACHINE || s.rfind(prefijo, 0) != 0) return 2;
  claves_.push_back(s.substr(prefijo.size()));
  *resultado = uint32_t(claves_.size());  // a key is its number in the list
  return 0;
}
EXPORTA int32_t CeRegQueryValueEx(uint32_t clave, const char16_t* nombre, uint32_t*, uint32_t*, uint8_t* datos,
                                  uint32_t* bytes) {
  if (clave < 1 || clave > claves_.size()) return 6;
  const std::string& seccion = claves_[clave - 1];
  // The registry is a flat map, keyed by the section without its prefix, a backslash and the value
  // name.
  const auto v = M().registro.find(seccion + "\\" + U8(nombre));
  if (v == M().registro.end()) return 2;
  const std::string& t = v->second;
  // Sizes are in bytes and include the final zero: "abc" needs (3 + 1) * 2 = 8. A smaller buffer
  // gets 234, more data available.
  if ((t.size() + 1) * 2 > *bytes) return 234;
  auto* w = reinterpret_cast<char16_t*>(datos);
  for (size_t i = 0; i < t.size(); ++i) w[i] = char16_t(static_cast<unsigned char>(t[i]));
  w[t.size()] = 0;
  *bytes = uint32_t((t.size() + 1) * 2);
  return 0;
}
EXPORTA int32_t CeRegCloseKey(uint32_t) { return 0; }

EXPORTA TCeHandle CeCreateFile(const char16_t* nombre, uint32_t acceso, uint32_t, void*, uint32_t creacion, uint32_t,
                               TCeHandle) {
  int flags = (acceso & rapi::GENERIC_WRITE) ? O_WRONLY : O_RDONLY;
  // Without one of these two modes the file must already exist.
  if (creacion == rapi::OPEN_ALWAYS) flags |= O_CREAT;
  if (creacion == rapi::CREATE_ALWAYS) flags |= O_CREAT | O_TRUNC;
  const int fd = open(Ruta(nombre).c_str(), flags, 0644);
  if (fd < 0) {
    // Leaves CeRapiGetError at 0, so the failure reads as the file's and not the connection's.
    M().error_rapi = 0;
    return CE_HANDLE_INVALIDO;
  }
  ++M().abiertos;
  return new TFichero{fd};
}
EXPORTA int CeReadFile(TCeHandle h, void* buf, uint32_t n, uint32_t* leidos, void*) {
  // Zero fails the call, a positive count is used up, a negative one never runs out: with 2, two
  // reads pass and the third fails. End of file is a success with 0 bytes.
  if (M().lecturas_buenas == 0) return 0;
  if (M().lecturas_buenas > 0) --M().lecturas_buenas;
  const ssize_t r = read(static_cast<TFichero*>(h)->fd, buf, n);
  if (r < 0) return 0;
  *leidos = uint32_t(r);
  return 1;
}
EXPORTA int CeWriteFile(TCeHandle h, const void* buf, uint32_t n, uint32_t* escritos, void*) {
  // Logged before the failure check, so refused writes appear in the list too.
  M().escrituras.push_back(n);
  if (M().escrituras_buenas == 0) return 0;
  if (M().escrituras_buenas > 0) --M().escrituras_buenas;
  const ssize_t r = write(static_cast<TFichero*>(h)->fd, buf, n);
  if (r < 0) return 0;
  *escritos = uint32_t(r);
  return 1;
}
EXPORTA int CeCloseHandle(TCeHandle h) {
  auto* f = static_cast<TFichero*>(h);
  close(f->fd);
  delete f;
  // Balances the increment in CeCreateFile; a count left above zero means a handle was not closed.
  --M().abiertos;
  return 1;
}
EXPORTA int CeGetFileTime(TCeHandle h, TCeFileTime* c, TCeFileTime* a, TCeFileTime* w) {
  struct stat st{};
  if (fstat(static_cast<TFichero*>(h)->fd, &st) != 0) return 0;
  // Plain stat has no creation time, so the modification time stands in.
  if (c) *c = A_FT(st.st_mtim);
  if (a) *a = A_FT(st.st_atim);
  if (w) *w = A_FT(st.st_mtim);
  return 1;
}
EXPORTA int CeSetFileTime(TCeHandle h, const TCeFileTime*, const TCeFileTime* a, const TCeFileTime* w) {
  // futimens expects access time first, then modification. Both pointers are read without a null
  // check; the creation time is ignored.
  const timespec t[2] = {De_FT(*a), De_FT(*w)};
  return futimens(static_cast<TFichero*>(h)->fd, t) == 0;
}
EXPORTA TCeHandle CeFindFirstFile(const char16_t* patron, TCeFindData* d) {
  std::string carpeta = Ruta(patron);
  // Only the folder part of the pattern is used: "\Tracks\*.igc" lists everything in Tracks,
  // whatever its extension.
  carpeta = carpeta.substr(0, carpeta.rfind('/'));
  DIR* dir = opendir(carpeta.c_str());
  if (!dir) return CE_HANDLE_INVALIDO;
  auto* b = new TBusqueda;
  while (dirent* e = readdir(dir)) {
    const std::string n = e->d_name;
    // Skipping these lets a bare folder count as empty and report no match below.
    if (n == "." || n == "..") continue;
    struct stat st{};
    stat((carpeta + "/" + n).c_str(), &st);
    b->entradas.push_back({n, S_ISDIR(st.st_mode)});
  }
  closedir(dir);
  if (b->entradas.empty()) {
    delete b;
    return CE_HANDLE_INVALIDO;
  }
  Llena(d, b->entradas[b->siguiente++]);
  return b;
}
EXPORTA int CeFindNextFile(TCeHandle h, TCeFindData* d) {
  auto* b = static_cast<TBusqueda*>(h);
  if (b->siguiente >= b->entradas.size()) return 0;
  Llena(d, b->entradas[b->siguiente++]);
  return 1;
}
EXPORTA int CeFindClose(TCeHandle h) {
  delete static_cast<TBusqueda*>(h);
  return 1;
}
EXPORTA int CeDeleteFile(const char16_t* nombre) { return unlink(Ruta(nombre).c_str()) == 0; }
EXPORTA int CeCreateProcess(const char16_t* programa, const char16_t* linea, void*, void*, int, uint32_t, void*,
                            const char16_t*, void*, void*) {
  // Nothing is started; the call is logged for the test and reports success.
  M().procesos.push_back(U8(programa) + "|" + U8(linea));
  return 1;
}
EXPORTA uint32_t CeRapiGetError() { return M().error_rapi; }
EXPORTA int32_t CeRapiInvoke(const char16_t* biblioteca, const char16_t* funcion, uint32_t bytes,
                             const uint8_t* entrada, uint32_t* bytes_salida, uint8_t** salida, void*, uint32_t) {
  const std::string f = U8(funcion);
  M().invocaciones.push_back(U8(biblioteca) + "|" + f);
  *bytes_salida = 0;
  *salida = nullptr;
  // Stands for a handheld without the library: the attempt is logged, the outputs are already
  // cleared, and each function fails.
  if (!M().con_vetraport) return -2;
  if (f == "GetDiskFreeSpaceQorCe") {
    const std::string carpeta = U8(reinterpret_cast<const char16_t*>(entrada));
    // The input is UTF-16 with its final zero, so "\Storage" must come as (8 + 1) * 2 = 18 bytes.
    if (bytes != (carpeta.size() + 1) * 2) return -3;
    const auto l = M().libre.find(carpeta);
    // The reply is two 32-bit words: 1 and the stored figure for a known folder, or 0 and 0.
    const uint32_t r[2] = {l == M().libre.end() ? 0u : 1u, l == M().libre.end() ? 0u : l->second};
    *salida = static_cast<uint8_t*>(std::malloc(8));
    std::memcpy(*salida, r, 8);
    *bytes_salida = 8;
    return 0;
  }
  if (f == "SendNMEACe") {
    const std::string t(reinterpret_cast<const char*>(entrada));
    // This text is single-byte, so its size is the length plus one for the final zero.
    if (bytes != t.size() + 1) return -3;
    M().nmea.push_back(t);
    *salida = static_cast<uint8_t*>(std::malloc(2));
    std::memcpy(*salida, "OK", 2);
    *bytes_salida = 2;
    return 0;
  }
  return -1;
}
EXPORTA int32_t CeRapiFreeBuffer(void* b) {
  // Matches the malloc in CeRapiInvoke, whose reply buffers belong to the caller.
  std::free(b);
  return 0;
}
