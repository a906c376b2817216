/*
 * Links to a handheld through a RAPI library loaded at run time, to copy, list, delete and launch
 * files there. CRencherRAPI holds the library's entry points as function pointers, and TCommPDA
 * calls them. A public transfer starts with Conecta, which fills the folder fields that Carpeta
 * and Nombre_En_PDA read; sends and listings then run as task functions under
 * Ejecuta_Proceso_Lento. Copia_A_PDA, Copia_De_PDA and Lista_Ficheros do not connect, so Conecta
 * must have succeeded before them. Local texts are UTF-8 and names on the device UTF-16.
 */
#include "Comm_pda.h"

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <vector>

#include "Idioma_gps.h"
#include "Monitor_proc.h"
#include "Plat_dialogs.h"
#include "Plat_dynlib.h"
#include "Proceso_lento.h"
#include "Temporales.h"

namespace {

constexpr const char* SIN_ACTIVE_SYNC = "Error: Active-Sync not found.";

// Guards the function held by Pregunta_Lista, both when it is replaced and when Elige_Carpeta
// copies it.
std::mutex g_pregunta_mutex;
TCommPDA::TPreguntaLista& Pregunta_Lista() {
  static TCommPDA::TPreguntaLista p;
  return p;
}

// Handheld names use backslashes.
std::string Carpeta_De(const std::string& nombre) {
  // "\Tracks\a.igc" gives "\Tracks"; a name without a backslash gives an empty folder.
  const size_t b = nombre.rfind('\\');
  return b == std::string::npos ? std::string() : nombre.substr(0, b);
}
// An empty folder gives "\a.igc", a file in the device's root.
std::string Une(const std::string& carpeta, const std::string& fichero) { return carpeta + "\\" + fichero; }

// FILETIME: 100 ns since 1601.
constexpr int64_t DE_1601_A_1970 = 11644473600LL;
TCeFileTime A_FileTime(const timespec& t) {
  // The epoch shift comes before the scaling: 1 January 1970 gives 116444736000000000, split into
  // the words 0x019DB1DE (high) and 0xD53E8000 (low). Nanoseconds below 100 are dropped.
  const uint64_t v = uint64_t((int64_t(t.tv_sec) + DE_1601_A_1970) * 10000000LL + t.tv_nsec / 100);
  return {uint32_t(v), uint32_t(v >> 32)};
}
timespec De_FileTime(const TCeFileTime& f) {
  // The high word is widened before the shift, or its bits would be lost. A remainder of 2,500,000
  // units becomes 250,000,000 ns, a quarter of a second.
  const int64_t v = int64_t(uint64_t(f.dwHighDateTime) << 32 | f.dwLowDateTime);
  timespec t{};
  t.tv_sec = time_t(v / 10000000LL - DE_1601_A_1970);
  t.tv_nsec = long(v % 10000000LL) * 100;
  return t;
}

// Compares what follows the last dot, ignoring case, so "a.igc" matches "IGC". The list gives
// extensions without their dot.
bool Extension_Es(const std::string& nombre, std::initializer_list<const char*> extensiones) {
  const size_t p = nombre.rfind('.');
  if (p == std::string::npos) return false;
  const std::string e = nombre.substr(p + 1);
  for (const char* x : extensiones)
    if (strcasecmp(e.c_str(), x) == 0) return true;
  return false;
}

std::string Nombre_Sin_Carpeta(const char* pc) {
  TStringNomFitx n;
  n.Asigna(pc);
  return n.Nombre().Texto();
}

}  // namespace

// ---------------------------------------------------------------- UTF-16

std::u16string A_UTF16(const char* texto) {
  std::u16string r;
  // Null reads as an empty text. Unsigned bytes keep the comparisons below right for values from
  // 0x80 up.
  const auto* s = reinterpret_cast<const unsigned char*>(texto ? texto : "");
  while (*s) {
    uint32_t c = *s++;
    int resto = 0;
    // The lead byte tells how many continuation bytes follow and keeps its own low bits: C3 A9
    // gives 3, then 3 << 6 | 0x29 = U+00E9.
    if (c >= 0xF0) {
      c &= 0x07;
      resto = 3;
    } else if (c >= 0xE0) {
      c &= 0x0F;
      resto = 2;
    } else if (c >= 0xC0) {
      c &= 0x1F;
      resto = 1;
    } else if (c >= 0x80) {
      c = 0xFFFD;  // a stray continuation byte
    }
    // Stops at the first byte that is not a continuation, without consuming it. The closing zero
    // is such a byte, so a sequence cut short cannot carry the reading past the end.
    for (; resto > 0 && (*s & 0xC0) == 0x80; --resto) c = c << 6 | (*s++ & 0x3F);
    if (resto > 0) c = 0xFFFD;
    // Beyond 16 bits a surrogate pair is needed: U+1F600 less 0x10000 is 0xF600, whose upper bits
    // give D83D and lower ten bits DE00.
    if (c >= 0x10000) {
      c -= 0x10000;
      r += char16_t(0xD800 | c >> 10);
      r += char16_t(0xDC00 | (c & 0x3FF));
    } else {
      r += char16_t(c);
    }
  }
  return r;
}

// Ends at a zero or after maximo units, whichever comes first, so a fixed buffer filled to its end
// needs no terminator.
std::string De_UTF16(const char16_t* texto, size_t maximo) {
  std::string r;
  for (size_t i = 0; i < maximo && texto[i]; ++i) {
    uint32_t c = texto[i];
    // Joins a pair only when both halves are in range and within maximo. A lone surrogate goes on
    // as it is and takes the three-byte form below.
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < maximo && texto[i + 1] >= 0xDC00 && texto[i + 1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (texto[i + 1] - 0xDC00);
      ++i;
    }
    if (c < 0x80) {
      r += char(c);
    } else if (c < 0x800) {
      r += char(0xC0 | c >> 6);
      r += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      // U+20AC comes out as E2 82 AC: its top four bits, then two groups of six.
      r += char(0xE0 | c >> 12);
      r += char(0x80 | (c >> 6 & 0x3F));
      r += char(0x80 | (c & 0x3F));
    } else {
      r += char(0xF0 | c >> 18);
      r += char(0x80 | (c >> 12 & 0x3F));
      r += char(0x80 | (c >> 6 & 0x3F));
      r += char(0x80 | (c & 0x3F));
    }
  }
  return r;
}

// ---------------------------------------------------------------- CRencherRAPI

std::string CRencherRAPI::Nombre_Biblioteca = "rapi.so";

CRencherRAPI::CRencherRAPI() = default;
// Defined where Plat_dynlib.h is included, so that Dynamic_Library is a complete type when
// biblioteca_ is destroyed.
CRencherRAPI::~CRencherRAPI() = default;

bool CRencherRAPI::Cargada() const { return biblioteca_ != nullptr; }

// A name with a slash is used as it stands; a bare one gets its folder from
// Pon_Directorio_Programa. It is worked out on each call, so a change of Nombre_Biblioteca reaches
// the next Carga.
std::string CRencherRAPI::Ruta_Biblioteca() {
  std::string ruta = Nombre_Biblioteca;
  if (ruta.find('/') == std::string::npos) {
    TStringNomFitx n;
    n.Asigna(ruta.c_str());
    n.Pon_Directorio_Programa();
    ruta = n.Texto();
  }
  return ruta;
}

// Looks for a regular file and loads nothing, so true does not promise that Carga will succeed.
bool CRencherRAPI::Instalada() {
  struct stat s;
  return stat(Ruta_Biblioteca().c_str(), &s) == 0 && S_ISREG(s.st_mode);
}

// Returns at once when the library held is the one now named. After a failed load no library is
// held and the entry points are null, so the next call tries again.
bool CRencherRAPI::Carga() {
  const std::string ruta = Ruta_Biblioteca();
  if (biblioteca_ && ruta == ruta_) return true;
  // Another library named since the last load: the one held is stale, and
  // none of its entry points may outlive it.
  Enlaza(nullptr);
  biblioteca_.reset();
  ruta_.clear();
  auto b = std::make_unique<plat::Dynamic_Library>();
  if (!b->Load(ruta)) return false;
  // Moving the unique_ptr afterwards does not move the library object, so what was bound from it
  // stays good.
  Enlaza(b.get());
  biblioteca_ = std::move(b);
  ruta_ = ruta;
  return true;
}

// Null clears the pointers. Otherwise each is looked up by name with the type of its own member,
// so the signature has to be right where the member is declared.
void CRencherRAPI::Enlaza(plat::Dynamic_Library* b) {
  auto f = [b](auto& destino, const char* nombre) {
    destino = b ? b->Function<std::remove_reference_t<decltype(destino)>>(nombre) : nullptr;
  };
  f(CeRapiInitEx, "CeRapiInitEx");
  f(CeRapiInit, "CeRapiInit");
  f(CeRapiUninit, "CeRapiUninit");
  f(CeRegOpenKeyEx, "CeRegOpenKeyEx");
  f(CeRegQueryValueEx, "CeRegQueryValueEx");
  f(CeRegCloseKey, "CeRegCloseKey");
  f(CeCreateFile, "CeCreateFile");
  f(CeReadFile, "CeReadFile");
  f(CeWriteFile, "CeWriteFile");
  f(CeCloseHandle, "CeCloseHandle");
  // Conecta does not insist on every entry point. Code that uses one it leaves out, such as
  // CeGetFileTime, CeRapiInvoke or CeCreateProcess, must test it for null first.
  f(CeGetFileTime, "CeGetFileTime");
  f(CeSetFileTime, "CeSetFileTime");
  f(CeGetFileSize, "CeGetFileSize");
  f(CeFindFirstFile, "CeFindFirstFile");
  f(CeFindNextFile, "CeFindNextFile");
  f(CeFindClose, "CeFindClose");
  f(CeDeleteFile, "CeDeleteFile");
  f(CeCreateDirectory, "CeCreateDirectory");
  f(CeCreateProcess, "CeCreateProcess");
  f(CeRapiGetError, "CeRapiGetError");
  f(CeRapiInvoke, "CeRapiInvoke");
  f(CeRapiFreeBuffer, "CeRapiFreeBuffer");
}

// ---------------------------------------------------------------- TCommPDA

void TCommPDA::Pon_Pregunta_Lista(TPreguntaLista pregunta) {
  std::lock_guard<std::mutex> l(g_pregunta_mutex);
  Pregunta_Lista() = std::move(pregunta);
}

// The folder fields change only after every registry read has succeeded, so a failed connection
// leaves the earlier values in place. Each operation that connects runs all of this again.
bool TCommPDA::Conecta(DString& error) {
  plat::Busy_Cursor_Guard cursor;
  // A library without an entry point that the link needs counts as no link.
  if (!rapi_.Carga() || !rapi_.CeRapiInitEx || !rapi_.CeRegOpenKeyEx || !rapi_.CeRegQueryValueEx ||
      !rapi_.CeCreateFile || !rapi_.CeReadFile || !rapi_.CeWriteFile || !rapi_.CeCloseHandle ||
      !rapi_.CeFindFirstFile || !rapi_.CeFindNextFile || !rapi_.CeFindClose || !rapi_.CeDeleteFile) {
    error = SIN_ACTIVE_SYNC;
    return false;
  }
  // The handle starts at -1 so that a library that sets none is caught by the test below.
  TCeRapiInit inicio{sizeof(TCeRapiInit), -1, 0};
  if (rapi_.CeRapiInitEx(&inicio) != 0) {
    error = SIN_ACTIVE_SYNC;
    return false;
  }
  // The start goes on after CeRapiInitEx returns, and its outcome is in hrRapiInit once the
  // descriptor becomes readable; hence that field is tested last. A timeout or a failed poll also
  // counts as no device.
  pollfd p{inicio.heRapiInit, POLLIN, 0};
  if (inicio.heRapiInit < 0 || poll(&p, 1, ESPERA_CONEXION_MS) != 1 || inicio.hrRapiInit < 0) {
    error = "PocketPC device not found.";
    return false;
  }
  DString programa, tracks, mapas;
  if (!Lee_Registro("General", "Path_EXE", programa) || programa.Es_Vacia()) {
    error = "VetraPocket not found in the PocketPC device";
    return false;
  }
  if (!Lee_Registro("Directorios", "Vuelos", tracks) || !Lee_Registro("Directorios", "Maps2", mapas)) {
    error = "VetraPocket folders not found in the PocketPC device";
    return false;
  }
  Programa.Asigna(programa.Texto());
  Carpeta_Programa = Carpeta_De(programa.Texto()).c_str();
  Carpeta_Tracks = tracks;
  Carpetas_Mapas.Vacia();
  const std::string m = mapas.Texto();
  size_t i = 0;
  // Empty pieces are skipped: "\A;;\B" gives two folders. When no semicolon is left, f is the
  // length and i passes it, which ends the loop.
  while (i <= m.size()) {
    const size_t f = std::min(m.find(';', i), m.size());
    if (f > i) Carpetas_Mapas.Inserta(DString(m.substr(i, f - i).c_str()));
    i = f + 1;
  }
  return true;
}

bool TCommPDA::Lee_Registro(const char* seccion, const char* clave, DString& valor) {
  if (!rapi_.CeRegOpenKeyEx || !rapi_.CeRegQueryValueEx) return false;
  const std::u16string ruta = A_UTF16((std::string("SOFTWARE\\Senderix\\") + seccion).c_str());
  uint32_t k = 0;
  if (rapi_.CeRegOpenKeyEx(rapi::HKEY_LOCAL_MACHINE, ruta.c_str(), 0, 1, &k) != 0) return false;
  char16_t buf[1000] = {};
  // Goes in as the capacity and comes back as the bytes stored, in both cases bytes and not
  // characters.
  uint32_t bytes = sizeof buf;
  const std::u16string nombre = A_UTF16(clave);
  const int32_t r = rapi_.CeRegQueryValueEx(k, nombre.c_str(), nullptr, nullptr, reinterpret_cast<uint8_t*>(buf),
                                            &bytes);
  // Closed before the result is tested, so that a failed query does not leave the key open.
  if (rapi_.CeRegCloseKey) rapi_.CeRegCloseKey(k);
  if (r != 0) return false;
  // The cap of 1000 units keeps the reading inside buf whatever length comes back.
  valor = De_UTF16(buf, std::min<size_t>(bytes / 2, 1000)).c_str();
  return true;
}

bool TCommPDA::Carpeta(int tipo, DString& carpeta) {
  // Guarantees a first element for CARPETA_MAPAS. The empty entry stays in the list until the next
  // Conecta rebuilds it. A type not listed below leaves the caller's text as it was and still
  // returns true.
  if (Carpetas_Mapas.Num_Elems() == 0) Carpetas_Mapas.Inserta(DString(""));
  switch (tipo) {
    case CARPETA_TRACKS: carpeta = Carpeta_Tracks; break;
    case CARPETA_MAPAS: carpeta = Carpetas_Mapas.Elem(Carpetas_Mapas.Primer_Indice()); break;
    case CARPETA_PROGRAMA: carpeta = Carpeta_Programa; break;
    case CARPETA_POLARES:
      carpeta = Carpeta_Programa;
      carpeta.Anade_Texto("\\polars");
      break;
    case CARPETA_ELEGIDA: carpeta = Carpeta_Elegida; break;
    default: break;
  }
  return true;
}

bool TCommPDA::Nombre_En_PDA(const char* fichero, int tipo, TStringNomFitx& nombre) {
  DString c;
  Carpeta(tipo, c);
  nombre.Asigna(Une(c.Texto(), fichero).c_str());
  return true;
}

bool TCommPDA::Elige_Carpeta(DString& carpeta) {
  const int n = Carpetas_Mapas.Num_Elems();
  // With one folder or none there is nothing to ask.
  if (n <= 1) {
    carpeta = n == 0 ? DString("") : Carpetas_Mapas.Elem(Carpetas_Mapas.Primer_Indice());
    return true;
  }
  Vector<DString> lineas(n, 10);
  for (int i = Carpetas_Mapas.Primer_Indice(); i < Carpetas_Mapas.Primer_Indice() + n; ++i) {
    const DString& c = Carpetas_Mapas.Elem(i);
    std::string l = c.Texto();
    // Zero means the space is unknown, and the line then shows the folder alone.
    const uint32_t libre = Espacio_Libre(c.Texto());
    if (libre != 0) {
      const uint32_t kb = libre / 1024;
      // 1,500,000 bytes show as 1464 Kb; 5,000,000 make 4882, past the limit of 2000, and show as
      // 4 Mb.
      l += "   (" + std::to_string(kb < 2000 ? kb : kb / 1024) + (kb < 2000 ? " Kb free)" : " Mb free)");
    }
    lineas.Inserta(DString(l.c_str()));
  }
  // Copied under the lock and called outside it, so an open question does not hold the mutex and
  // may itself call Pon_Pregunta_Lista.
  TPreguntaLista pregunta;
  {
    std::lock_guard<std::mutex> l(g_pregunta_mutex);
    pregunta = Pregunta_Lista();
  }
  // Without a question function the answer is -1, the same as a cancel. An answer counts from 0,
  // so the list's first index is added to it.
  const int elegido = pregunta ? pregunta(lineas, "Select folder in the PocketPC...", -1, Idioma_DorodEDE.Texto(1)) : -1;
  if (elegido < 0 || elegido >= n) return false;
  carpeta = Carpetas_Mapas.Elem(Carpetas_Mapas.Primer_Indice() + elegido);
  return true;
}

// True means only that the call was made; the remote function's own outcome is in resultado. The
// library is looked for beside the device's program, so Programa must be filled in already.
bool TCommPDA::Invoca(const char* funcion, const uint8_t* entrada, uint32_t bytes, std::string& salida,
                      int32_t& resultado) {
  if (!rapi_.CeRapiInvoke) return false;
  const std::u16string biblioteca = A_UTF16(Une(Carpeta_De(Programa.Texto()), "VetraPORT.dll").c_str());
  const std::u16string f = A_UTF16(funcion);
  uint32_t n = 0;
  uint8_t* out = nullptr;
  resultado = rapi_.CeRapiInvoke(biblioteca.c_str(), f.c_str(), bytes, entrada, &n, &out, nullptr, 0);
  // Copied by length, since the reply may hold zero bytes, and before the library's buffer is
  // freed.
  salida.assign(out ? reinterpret_cast<const char*>(out) : "", out ? n : 0);
  if (out && rapi_.CeRapiFreeBuffer) rapi_.CeRapiFreeBuffer(out);
  return true;
}

uint32_t TCommPDA::Espacio_Libre(const char* carpeta) {
  const std::u16string c = A_UTF16(carpeta);
  std::string salida;
  int32_t r = -1;
  // The size counts bytes with the closing zero: a name of 3 units sends 8.
  if (!Invoca("GetDiskFreeSpaceQorCe", reinterpret_cast<const uint8_t*>(c.c_str()), uint32_t((c.size() + 1) * 2),
              salida, r))
    return 0;
  if (r != 0 || salida.size() < 8) return 0;
  // The reply is two 32-bit words, a status and the free bytes. Any failure returns 0, which the
  // callers take as unknown and not as a full device.
  uint32_t estado, libre;
  std::memcpy(&estado, salida.data(), 4);
  std::memcpy(&libre, salida.data() + 4, 4);
  return estado == 1 ? libre : 0;
}

bool TCommPDA::Copia_A_PDA(const char* pc, const char* pda, TMonitorProc* monitor, DString& error) {
  struct stat st{};
  // Failing to read the times does not stop the copy; the device file just keeps its own.
  const bool con_tiempos = ::stat(pc, &st) == 0;
  FILE* f = std::fopen(pc, "rb");
  if (!f) {
    error = "Error opening PC file: ";
    error.Anade_Texto(pc);
    return false;
  }
  // Closes the local file on every return. The device handle has no such guard, so each exit after
  // it is opened must close it.
  std::unique_ptr<FILE, int (*)(FILE*)> cierre(f, std::fclose);
  std::fseek(f, 0, SEEK_END);
  const int64_t tamano = std::ftell(f);
  std::fseek(f, 0, SEEK_SET);
  const uint32_t libre = Espacio_Libre(Carpeta_De(pda).c_str());
  // Skipped when the free space is unknown. The sum is made in 64 bits, so a large file cannot
  // overflow it.
  if (libre != 0 && int64_t(libre) < tamano + MARGEN_ESPACIO) {
    error = "There is not enough space in the PocketPC for this file";
    return false;
  }
  if (monitor) monitor->Inicia(int32_t(tamano));
  const std::u16string nombre = A_UTF16(pda);
  // Created anew: an older, longer file of that name must not keep its tail.
  TCeHandle h = rapi_.CeCreateFile(nombre.c_str(), rapi::GENERIC_WRITE, 0, nullptr, rapi::CREATE_ALWAYS,
                                   rapi::FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == CE_HANDLE_INVALIDO || h == nullptr) {
    error = "Error Creating the file in the device. ";
    error.Anade_Texto(pda);
    const uint32_t e1 = rapi_.CeRapiGetError ? rapi_.CeRapiGetError() : 0;
    if (e1 != 0) {
      error.Anade_Texto(" errn1=").Anade_Entero(int(e1)).Anade_Texto(" errn2=").Anade_Entero(0);
    } else {
      error.Anade_Texto("   If you are saving it into a SD card, verify it is not locked");
    }
    return false;
  }
  std::vector<char> bloque(BLOQUE_ENVIO);
  for (;;) {
    const size_t n = std::fread(bloque.data(), 1, bloque.size(), f);
    if (n == 0) break;
    uint32_t escritos = 0;
    // A short write is a failure too, even when the call reports success.
    if (!rapi_.CeWriteFile(h, bloque.data(), uint32_t(n), &escritos, nullptr) || escritos < n) {
      rapi_.CeCloseHandle(h);
      error = "Error Writing file in PocketPC device.";
      return false;
    }
    if (monitor) {
      monitor->Avanza(int32_t(n));
      if (monitor->Cancelado()) {
        rapi_.CeCloseHandle(h);
        // False with an empty error text is how a cancel is told from a failure.
        error = "";
        return false;
      }
    }
  }
  // Set after the last write, since a later one would change the modification time again, and
  // while the handle is still open.
  if (con_tiempos && rapi_.CeSetFileTime) {
    const TCeFileTime m = A_FileTime(st.st_mtim), a = A_FileTime(st.st_atim);
    rapi_.CeSetFileTime(h, &m, &a, &m);
  }
  rapi_.CeCloseHandle(h);
  return true;
}

bool TCommPDA::Copia_De_PDA(const char* pda, const char* pc, TMonitorProc* monitor, DString& error) {
  // Written beside the target and moved over it only when whole.
  const std::string temporal = std::string(pc) + ".$$$";
  FILE* f = std::fopen(temporal.c_str(), "wb");
  if (!f) {
    error = "Error opening file ";
    error.Anade_Texto(pc);
    return false;
  }
  // Drops the partial copy and returns false, so that a failing step can return its result. It
  // does not close the device handle, which must be closed first.
  auto abandona = [&] {
    if (f) std::fclose(f);
    f = nullptr;
    std::remove(temporal.c_str());
    return false;
  };
  const std::u16string nombre = A_UTF16(pda);
  // Only an existing file: a missing one is an error, not an empty copy.
  TCeHandle h = rapi_.CeCreateFile(nombre.c_str(), rapi::GENERIC_READ, 0, nullptr, rapi::OPEN_EXISTING,
                                   rapi::FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == CE_HANDLE_INVALIDO || h == nullptr) {
    error = "Error CeCreateFile ";
    error.Anade_Texto(pda);
    return abandona();
  }
  TCeFileTime c{}, a{}, w{};
  // Read while the handle is open, but applied only after the rename, when the file has its final
  // name.
  const bool con_tiempos = rapi_.CeGetFileTime && rapi_.CeGetFileTime(h, &c, &a, &w);
  // The size is not asked for, so progress counts blocks on a fixed scale of 1000.
  if (monitor) monitor->Inicia(1000);
  char buf[BLOQUE_RECEPCION];
  for (;;) {
    uint32_t leidos = 0;
    if (!rapi_.CeReadFile(h, buf, sizeof buf, &leidos, nullptr)) {
      rapi_.CeCloseHandle(h);
      error = "Error reading the file in the device. ";
      error.Anade_Texto(pda);
      return abandona();
    }
    // A successful read of zero bytes is the end of the file.
    if (leidos == 0) break;
    if (std::fwrite(buf, 1, leidos, f) != leidos) {
      rapi_.CeCloseHandle(h);
      error = "Error writing file ";
      error.Anade_Texto(pc);
      return abandona();
    }
    if (monitor) {
      monitor->Avanza(1);
      if (monitor->Cancelado()) {
        rapi_.CeCloseHandle(h);
        error = "";
        return abandona();
      }
    }
  }
  rapi_.CeCloseHandle(h);
  // The data reaches the disk before the rename, so a crash cannot leave the target's name on an
  // incomplete file.
  const bool escrito = std::fflush(f) == 0 && fsync(fileno(f)) == 0;
  std::fclose(f);
  f = nullptr;
  if (!escrito || std::rename(temporal.c_str(), pc) != 0) {
    std::remove(temporal.c_str());
    error = "Error writing file ";
    error.Anade_Texto(pc);
    return false;
  }
  if (con_tiempos) {
    // utimensat takes the access time first and the modification time second.
    const timespec t[2] = {De_FileTime(a), De_FileTime(w)};
    utimensat(AT_FDCWD, pc, t, 0);
  }
  return true;
}

namespace {

// destinos[k] belongs to the k-th file of pc. The pointers borrow from Envia, so the task must end
// before Envia returns.
struct TEnvio {
  TCommPDA* pda;
  const Vector<TStringNomFitx>* pc;
  std::vector<std::string> destinos;
};

bool Tarea_Envio(void* dato, DString& error, TMonitorProc* monitor) {
  auto& e = *static_cast<TEnvio*>(dato);
  int64_t total = 0;
  std::vector<int64_t> tamanos;
  for (int i = e.pc->Primer_Indice(); i < e.pc->Primer_Indice() + e.pc->Num_Elems(); ++i) {
    struct stat st{};
    // A file that cannot be examined counts as 0 here; Copia_A_PDA reports the error when it fails
    // to open it.
    tamanos.push_back(::stat(e.pc->Elem_Const(i).Texto(), &st) == 0 ? int64_t(st.st_size) : 0);
    total += tamanos.back();
  }
  if (monitor) monitor->Inicia(int32_t(total));
  size_t k = 0;
  for (int i = e.pc->Primer_Indice(); i < e.pc->Primer_Indice() + e.pc->Num_Elems(); ++i, ++k) {
    std::unique_ptr<TMonitorProcHijo> hijo;
    // Files of 100 and 300 bytes make a total of 400, with child monitors of 100 and 300.
    if (monitor) hijo = std::make_unique<TMonitorProcHijo>(monitor, int32_t(tamanos[k]));
    // The first failure ends the batch; files sent before it stay on the device.
    if (!e.pda->Copia_A_PDA(e.pc->Elem_Const(i).Texto(), e.destinos[k].c_str(), hijo.get(), error)) return false;
  }
  return true;
}

struct TListado {
  TCommPDA* pda;
  DString carpeta;
  Vector<TStringNomFitx>* nombres;
};

bool Tarea_Lista(void* dato, DString& error, TMonitorProc*) {
  auto& l = *static_cast<TListado*>(dato);
  return l.pda->Lista_Ficheros(l.carpeta.Texto(), *l.nombres, error);
}

}  // namespace

bool TCommPDA::Envia(const Vector<TStringNomFitx>& pc, const Vector<TStringNomFitx>* pda, int tipo, DString& error,
                     bool arrancar) {
  if (!Conecta(error)) return false;
  // Asked after connecting, because the folders offered come from Conecta.
  if (tipo == CARPETA_ELEGIDA && !Elige_Carpeta(Carpeta_Elegida)) {
    error = "";
    return false;
  }
  TEnvio e{this, &pc, {}};
  for (int i = pc.Primer_Indice(); i < pc.Primer_Indice() + pc.Num_Elems(); ++i) {
    if (pda) {
      // The count of names stored so far is the position of the next one, so pda needs at least as
      // many elements as pc.
      e.destinos.push_back(pda->Elem_Const(pda->Primer_Indice() + int(e.destinos.size())).Texto());
    } else {
      TStringNomFitx n;
      Nombre_En_PDA(Nombre_Sin_Carpeta(pc.Elem_Const(i).Texto()).c_str(), tipo, n);
      e.destinos.push_back(n.Texto());
    }
  }
  if (!Ejecuta_Proceso_Lento(Tarea_Envio, &e, error, "Sending to PocketPC...", Idioma_DorodEDE.Texto(1)))
    return false;
  // The first file sent becomes the program's command line. A launch that fails does not make the
  // send fail.
  if (arrancar && !e.destinos.empty()) Ejecuta_Programa(e.destinos.front().c_str());
  return true;
}

// Wraps one file in lists for Envia; with a null pda, Envia builds the device name from tipo.
bool TCommPDA::Envia_Fichero(const char* pc, const char* pda, int tipo, DString& error, bool arrancar) {
  Vector<TStringNomFitx> origen(1, 1), destino(1, 1);
  TStringNomFitx n;
  n.Asigna(pc);
  origen.Inserta(n);
  if (pda) {
    n.Asigna(pda);
    destino.Inserta(n);
  }
  return Envia(origen, pda ? &destino : nullptr, tipo, error, arrancar);
}

// With a null pda, each origin is the local file's name in the folder of tipo. It stops at the
// first failure and keeps the files already received.
bool TCommPDA::Recibe(const Vector<TStringNomFitx>* pda, const Vector<TStringNomFitx>& pc, int tipo, DString& error) {
  if (!Conecta(error)) return false;
  for (int k = 0; k < pc.Num_Elems(); ++k) {
    const char* destino = pc.Elem_Const(pc.Primer_Indice() + k).Texto();
    TStringNomFitx origen;
    if (pda)
      origen = pda->Elem_Const(pda->Primer_Indice() + k);
    else
      Nombre_En_PDA(Nombre_Sin_Carpeta(destino).c_str(), tipo, origen);
    if (!Copia_De_PDA(origen.Texto(), destino, nullptr, error)) return false;
  }
  return true;
}

// Names are full device paths. A failure stops the loop, and what was deleted before it stays
// deleted.
bool TCommPDA::Borra(const Vector<TStringNomFitx>& pda, DString& error) {
  if (!Conecta(error)) return false;
  for (int i = pda.Primer_Indice(); i < pda.Primer_Indice() + pda.Num_Elems(); ++i) {
    const std::u16string n = A_UTF16(pda.Elem_Const(i).Texto());
    if (!rapi_.CeDeleteFile(n.c_str())) {
      error = "RAPI: Error deleting ";
      error.Anade_Texto(pda.Elem_Const(i).Texto());
      return false;
    }
  }
  return true;
}

// Adds full device paths to nombres without emptying it first.
bool TCommPDA::Lista_Ficheros(const char* carpeta, Vector<TStringNomFitx>& nombres, DString& error) {
  const std::u16string patron = A_UTF16(Une(carpeta, "*.*").c_str());
  TCeFindData d{};
  TCeHandle b = rapi_.CeFindFirstFile(patron.c_str(), &d);
  if (b == CE_HANDLE_INVALIDO || b == nullptr) {
    error = "RAPI: Files Not found";
    return false;
  }
  do {
    // In a do-while, continue goes to the condition, so the next entry is still fetched.
    if (d.dwFileAttributes & rapi::FILE_ATTRIBUTE_DIRECTORY) continue;
    TStringNomFitx n;
    n.Asigna(Une(carpeta, De_UTF16(d.cFileName, 260)).c_str());
    nombres.Inserta(n);
  } while (rapi_.CeFindNextFile(b, &d));
  rapi_.CeFindClose(b);
  return true;
}

bool TCommPDA::Lista_Carpeta(int tipo, Vector<TStringNomFitx>& nombres, DString& error) {
  if (!Conecta(error)) return false;
  TListado l{this, DString(), &nombres};
  // Filled in after Conecta, which sets the folders it reads.
  Carpeta(tipo, l.carpeta);
  return Ejecuta_Proceso_Lento(Tarea_Lista, &l, error, "Reading PocketPC...", Idioma_DorodEDE.Texto(1));
}

namespace {

struct TRecepcionTracks {
  TCommPDA* pda;
  Vector<TStringNomFitx>* pc;
};

bool Tarea_Tracks(void* dato, DString& error, TMonitorProc*) {
  auto& r = *static_cast<TRecepcionTracks*>(dato);
  Vector<TStringNomFitx> nombres(50, 50);
  if (!r.pda->Lista_Ficheros(r.pda->Carpeta_Tracks.Texto(), nombres, error)) return false;
  for (int i = nombres.Primer_Indice(); i < nombres.Primer_Indice() + nombres.Num_Elems(); ++i) {
    const std::string n = nombres.Elem(i).Texto();
    if (!Extension_Es(n, {"IGC", "TRK"})) continue;
    // The temporary keeps the device file's extension, such as "igc". The dot is sure to be there,
    // since Extension_Es has just matched on it.
    const TStringNomFitx temporal = Gestor_Temporales.Nuevo_Temporal(n.substr(n.rfind('.') + 1).c_str());
    DString fallo;
    // A track that fails to copy is skipped and its error dropped, so the others still arrive and
    // the task succeeds.
    if (!r.pda->Copia_De_PDA(n.c_str(), temporal.Texto(), nullptr, fallo)) {
      Gestor_Temporales.Borra_Temporal(temporal.Texto());
      continue;
    }
    // Only whole copies enter the list; removing these temporaries is left to the caller.
    r.pc->Inserta(temporal);
  }
  return true;
}

}  // namespace

bool TCommPDA::Recibe_Tracks(Vector<TStringNomFitx>& pc, DString& error) {
  if (!Conecta(error)) return false;
  TRecepcionTracks r{this, &pc};
  return Ejecuta_Proceso_Lento(Tarea_Tracks, &r, error, "Reading PocketPC...", Idioma_DorodEDE.Texto(1));
}

// Starts the device's program, whose path Conecta read from the registry, with linea as its
// arguments.
bool TCommPDA::Ejecuta_Programa(const char* linea) {
  if (!rapi_.CeCreateProcess) return false;
  const std::u16string programa = A_UTF16(Programa.Texto()), l = A_UTF16(linea);
  return rapi_.CeCreateProcess(programa.c_str(), l.c_str(), nullptr, nullptr, 0, 0, nullptr, nullptr, nullptr,
                               nullptr) != 0;
}

bool TCommPDA::Envia_NMEA(const char* texto, DString& error) {
  if (!Conecta(error)) return false;
  std::string salida;
  int32_t r = -1;
  // The text goes as bytes with its closing zero, not as UTF-16. A reply under two bytes counts as
  // no answer.
  if (!Invoca("SendNMEACe", reinterpret_cast<const uint8_t*>(texto), uint32_t(std::strlen(texto) + 1), salida, r) ||
      r != 0 || salida.size() < 2) {
    error = "VetraPocket not found in your PocketPC (CeRapiInvoke-SendNMEACe)";
    return false;
  }
  return true;
}

TCommPDA& Comm_PDA() {
  // Built before the link that uses it and, as statics are destroyed in reverse order, outlives
  // it.
  static CRencherRAPI rapi;
  static TCommPDA pda(rapi);
  return pda;
}
