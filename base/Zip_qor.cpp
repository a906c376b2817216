#include "Zip_qor.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <unzip.h>
#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr size_t kTrozoZip = 256000;

// The text after the last '/' or '\'.
std::string Parte_Nombre(const std::string& nombre) {
  const size_t p = nombre.find_last_of("/\\");
  return p == std::string::npos ? nombre : nombre.substr(p + 1);
}

std::string Compone(const std::string& carpeta, const std::string& nombre) {
  if (carpeta.empty()) return nombre;
  const char ultimo = carpeta.back();
  return (ultimo == '/' || ultimo == '\\') ? carpeta + nombre : carpeta + "/" + nombre;
}

bool Sincroniza(const std::string& nombre) {
  const int fd = ::open(nombre.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

// An output file written beside its final name and moved there only when complete,
// so a failure never leaves a truncated file or destroys the previous one.
class TSalidaSegura {
 public:
  ~TSalidaSegura() { Descarta(); }

  bool Abre(const std::string& nombre) {
    final_ = nombre;
    temporal_ = nombre + ".$$$";
    f_ = std::fopen(temporal_.c_str(), "wb");
    // Locked while it is written: a later run takes it for a dead writer's
    // leftover only when unlocked.
    if (f_) ::flock(fileno(f_), LOCK_EX | LOCK_NB);
    return f_ != nullptr;
  }
  bool Abierta() const { return f_ != nullptr; }
  bool Escribe(const void* datos, size_t n) { return n == 0 || std::fwrite(datos, 1, n, f_) == n; }

  bool Confirma() {
    bool ok = std::fflush(f_) == 0 && ::fsync(fileno(f_)) == 0;
    ok = std::fclose(f_) == 0 && ok;
    f_ = nullptr;
    if (ok) ok = std::rename(temporal_.c_str(), final_.c_str()) == 0;
    if (!ok) std::remove(temporal_.c_str());
    return ok;
  }

  void Descarta() {
    if (!f_) return;
    std::fclose(f_);
    f_ = nullptr;
    std::remove(temporal_.c_str());
  }

 private:
  std::FILE* f_ = nullptr;
  std::string final_, temporal_;
};

struct Cierra_Fichero {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using Fichero = std::unique_ptr<std::FILE, Cierra_Fichero>;

}  // namespace

// ---- Zip members -------------------------------------------------------------

bool Extrae_Fichero_Zip(const char* zip, const char* miembro, const char* salida, bool primero) {
  if (!zip || !salida) return false;
  unzFile uf = unzOpen64(zip);
  if (!uf) return false;
  struct Cierra {
    unzFile uf;
    ~Cierra() { unzClose(uf); }
  } cierra{uf};

  // Entry names are compared ignoring case (2; 0 would be case-sensitive here).
  const std::string buscado = Parte_Nombre(miembro ? miembro : "");
  if (unzLocateFile(uf, buscado.c_str(), 2) != UNZ_OK) {
    if (!primero || unzGoToFirstFile(uf) != UNZ_OK) return false;
  }
  unz_file_info64 info;
  char nombre[256];
  if (unzGetCurrentFileInfo64(uf, &info, nombre, sizeof nombre, nullptr, 0, nullptr, 0) != UNZ_OK) return false;
  if (unzOpenCurrentFile(uf) != UNZ_OK) return false;

  TSalidaSegura out;
  if (!out.Abre(salida)) {
    unzCloseCurrentFile(uf);
    return false;
  }
  std::vector<char> trozo(kTrozoZip);
  for (;;) {
    const int leidos = unzReadCurrentFile(uf, trozo.data(), unsigned(trozo.size()));
    if (leidos < 0 || (leidos > 0 && !out.Escribe(trozo.data(), size_t(leidos)))) {
      unzCloseCurrentFile(uf);
      return false;
    }
    if (leidos == 0) break;
  }
  // The CRC of the member is checked when it is closed.
  if (unzCloseCurrentFile(uf) != UNZ_OK) return false;
  return out.Confirma();
}

TPruebaZip Prueba_Zip(const char* zip, const char* miembro, std::string& detalle) {
  detalle.clear();
  unzFile uf = zip ? unzOpen64(zip) : nullptr;
  if (!uf) {
    detalle = "it is not a complete zip archive";
    return TPruebaZip::Danyado;
  }
  struct Cierra {
    unzFile uf;
    ~Cierra() { unzClose(uf); }
  } cierra{uf};
  const std::string buscado = Parte_Nombre(miembro ? miembro : "");
  bool hallado = buscado.empty();
  std::vector<char> trozo(kTrozoZip);
  for (int r = unzGoToFirstFile(uf); r != UNZ_END_OF_LIST_OF_FILE; r = unzGoToNextFile(uf)) {
    unz_file_info64 info;
    char nombre[256] = {};
    if (r != UNZ_OK || unzGetCurrentFileInfo64(uf, &info, nombre, sizeof nombre, nullptr, 0, nullptr, 0) != UNZ_OK ||
        unzOpenCurrentFile(uf) != UNZ_OK) {
      detalle = "its list of files cannot be read";
      return TPruebaZip::Danyado;
    }
    int leidos;
    while ((leidos = unzReadCurrentFile(uf, trozo.data(), unsigned(trozo.size()))) > 0) {
    }
    // The CRC is compared when the member is closed.
    const int cierre = unzCloseCurrentFile(uf);
    if (leidos < 0 || cierre != UNZ_OK) {
      detalle = std::string(nombre) + (cierre == UNZ_CRCERROR ? " does not match its checksum" : " cannot be read whole");
      return TPruebaZip::Danyado;
    }
    const std::string parte = Parte_Nombre(nombre);
    if (!hallado && parte.size() == buscado.size() &&
        std::equal(parte.begin(), parte.end(), buscado.begin(),
                   [](char a, char b) { return std::tolower((unsigned char)a) == std::tolower((unsigned char)b); }))
      hallado = true;
  }
  if (!hallado) {
    detalle = "it holds no " + buscado;
    return TPruebaZip::Sin_Miembro;
  }
  return TPruebaZip::Correcto;
}

bool Crea_Zip_Lista(const char* zip, const std::vector<std::pair<std::string, std::string>>& entradas) {
  if (!zip) return false;
  const std::string final = zip;
  const std::string temporal = final + ".$$$";
  zipFile zf = zipOpen64(temporal.c_str(), APPEND_STATUS_CREATE);
  if (!zf) return false;
  // Locked while it is written, as every temporary of a save.
  const int candado = ::open(temporal.c_str(), O_RDONLY | O_CLOEXEC);
  if (candado >= 0) ::flock(candado, LOCK_EX | LOCK_NB);

  bool ok = true;
  std::vector<char> trozo(kTrozoZip);
  for (const auto& [miembro, fuente] : entradas) {
    if (miembro.empty()) continue;
    Fichero f(std::fopen(fuente.c_str(), "rb"));
    if (!f) {
      ok = false;
      break;
    }
    // Files of 4 GiB and more need the zip64 extension.
    bool grande = false;
    if (std::fseek(f.get(), 0, SEEK_END) == 0) {
      const long tam = std::ftell(f.get());
      grande = tam < 0 || uint64_t(tam) >= 0xFFFFFFFFull;
      std::rewind(f.get());
    }
    zip_fileinfo info;
    std::memset(&info, 0, sizeof info);  // zero date and time
    if (zipOpenNewFileInZip64(zf, miembro.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                              Z_DEFAULT_COMPRESSION, grande ? 1 : 0) != ZIP_OK) {
      ok = false;
      break;
    }
    for (;;) {
      const size_t leidos = std::fread(trozo.data(), 1, trozo.size(), f.get());
      if (leidos > 0 && zipWriteInFileInZip(zf, trozo.data(), unsigned(leidos)) != ZIP_OK) {
        ok = false;
        break;
      }
      if (leidos < trozo.size()) {
        if (std::ferror(f.get())) ok = false;
        break;
      }
    }
    if (zipCloseFileInZip(zf) != ZIP_OK) ok = false;
    if (!ok) break;
  }
  if (zipClose(zf, nullptr) != ZIP_OK) ok = false;
  if (ok) ok = Sincroniza(temporal) && std::rename(temporal.c_str(), final.c_str()) == 0;
  if (!ok) std::remove(temporal.c_str());
  if (candado >= 0) ::close(candado);
  return ok;
}

bool Crea_Zip_Un_Fichero(const char* zip, const char* miembro, const char* fuente) {
  if (!miembro || !*miembro || !fuente) return false;
  return Crea_Zip_Lista(zip, {{miembro, fuente}});
}

// ---- Memory blocks -----------------------------------------------------------

uint8_t* Comprime_Bloque(const void* datos, int longitud, int& longitud_comprimida) {
  if (longitud < 0 || (longitud > 0 && !datos)) return nullptr;
  const size_t capacidad = size_t(longitud * 1.1 + 20);
  uint8_t* buffer = new uint8_t[capacidad];
  uLongf longitud_z = capacidad;
  if (compress(buffer, &longitud_z, static_cast<const Bytef*>(datos), uLong(longitud)) != Z_OK) {
    delete[] buffer;
    return nullptr;
  }
  longitud_comprimida = int(longitud_z);
  return buffer;
}

bool Descomprime_Bloque(const void* origen, int longitud_origen, void* destino, int& longitud_destino) {
  if (longitud_origen < 0 || longitud_destino < 0 || !origen || !destino) return false;
  // zlib treats a capacity of 0 as a probe that succeeds whatever the stream holds:
  // give it one byte of room elsewhere and accept only an empty result.
  uint8_t sonda;
  Bytef* salida = longitud_destino > 0 ? static_cast<Bytef*>(destino) : &sonda;
  uLongf longitud_z = longitud_destino > 0 ? uLongf(longitud_destino) : 1;
  if (uncompress(salida, &longitud_z, static_cast<const Bytef*>(origen), uLong(longitud_origen)) != Z_OK ||
      longitud_z > uLongf(longitud_destino))
    return false;
  longitud_destino = int(longitud_z);
  return true;
}

uint8_t* Comprime_Memoria(int, const void* datos, int longitud, int& longitud_comprimida) {
  return Comprime_Bloque(datos, longitud, longitud_comprimida);
}

bool Descomprime_Memoria(int, const void* origen, int longitud_origen, void* destino, int& longitud_destino) {
  return Descomprime_Bloque(origen, longitud_origen, destino, longitud_destino);
}

// ---- Tar archives ------------------------------------------------------------

namespace {

constexpr int kBloque = 512;
constexpr size_t kMaxExtension = 1 << 20;  // longest long-name or pax record kept

// An octal field: spaces ignored, digits up to a NUL or the field's end. Anything
// else (including the base-256 form of huge sizes) is refused.
bool Lee_Octal(const uint8_t* campo, int n, uint64_t& valor) {
  valor = 0;
  for (int i = 0; i < n && campo[i]; ++i) {
    const uint8_t c = campo[i];
    if (c == ' ') continue;
    if (c < '0' || c > '7') return false;
    valor = valor * 8 + (c - '0');
  }
  return true;
}

// The header checksum: the sum of its bytes with the checksum field read as spaces
// (unsigned, or signed as some old writers made it).
bool Cabecera_Valida(const uint8_t* b) {
  uint64_t guardada;
  if (!Lee_Octal(b + 148, 8, guardada)) return false;
  int64_t sin_signo = 0, con_signo = 0;
  for (int i = 0; i < kBloque; ++i) {
    const uint8_t c = (i >= 148 && i < 156) ? ' ' : b[i];
    sin_signo += c;
    con_signo += int8_t(c);
  }
  return int64_t(guardada) == sin_signo || int64_t(guardada) == con_signo;
}

std::string Campo_Texto(const uint8_t* campo, size_t n) {
  const void* fin = std::memchr(campo, 0, n);
  return std::string(reinterpret_cast<const char*>(campo),
                     fin ? static_cast<const uint8_t*>(fin) - campo : n);
}

// The "path" record of a pax extended header ("<len> <key>=<value>\n" records).
bool Ruta_Pax(const std::string& datos, std::string& ruta) {
  size_t pos = 0;
  while (pos < datos.size() && datos[pos] != '\0') {
    size_t i = pos, len = 0;
    while (i < datos.size() && datos[i] >= '0' && datos[i] <= '9' && len < kMaxExtension)
      len = len * 10 + size_t(datos[i++] - '0');
    if (i == pos || i >= datos.size() || datos[i] != ' ' || len <= i - pos + 1 || pos + len > datos.size() ||
        datos[pos + len - 1] != '\n')
      return false;
    const std::string registro = datos.substr(i + 1, pos + len - 1 - (i + 1));
    const size_t igual = registro.find('=');
    if (igual == std::string::npos) return false;
    if (registro.compare(0, igual, "path") == 0 && igual == 4) ruta = registro.substr(igual + 1);
    pos += len;
  }
  return true;
}

class TLectorTar {
 public:
  explicit TLectorTar(gzFile gz) : gz_(gz) {}
  bool Lee(uint8_t* bloque) { return gzread(gz_, bloque, kBloque) == kBloque; }

  // Reads the data blocks of an entry, keeping at most kMaxExtension bytes.
  bool Lee_Datos(uint64_t tam, std::string* guarda) {
    uint8_t b[kBloque];
    for (uint64_t resta = tam; resta > 0;) {
      if (!Lee(b)) return false;
      const size_t n = resta < kBloque ? size_t(resta) : size_t(kBloque);
      if (guarda && guarda->size() + n <= kMaxExtension) guarda->append(reinterpret_cast<char*>(b), n);
      resta -= n;
    }
    return true;
  }

  // Reads on to the end of the compressed stream so that its check value is verified.
  bool Hasta_El_Final() {
    uint8_t b[kBloque];
    int n;
    while ((n = gzread(gz_, b, kBloque)) > 0) {
    }
    return n == 0;
  }

 private:
  gzFile gz_;
};

}  // namespace

bool Extrae_Tar_Gz(const char* archivo, const char* carpeta) {
  if (!archivo || !carpeta) return false;
  gzFile gz = gzopen(archivo, "rb");
  if (!gz) return false;
  struct Cierra {
    gzFile gz;
    bool Cierra_Ya() {
      const int r = gzclose(gz);
      gz = nullptr;
      return r == Z_OK;
    }
    ~Cierra() {
      if (gz) gzclose(gz);
    }
  } cierra{gz};

  TLectorTar lector(gz);
  std::string nombre_largo, ruta_pax;  // names carried by extension entries for the next entry
  uint8_t b[kBloque];
  for (;;) {
    if (!lector.Lee(b)) return false;
    if (b[0] == 0) {
      if (!lector.Hasta_El_Final()) return false;
      return cierra.Cierra_Ya();
    }
    uint64_t tam;
    if (!Cabecera_Valida(b) || !Lee_Octal(b + 124, 12, tam)) return false;
    const uint8_t tipo = b[156];

    if (tipo == 'L' || tipo == 'x') {
      std::string datos;
      if (!lector.Lee_Datos(tam, &datos)) return false;
      if (tam > kMaxExtension) continue;  // too long to be a name; ignored
      if (tipo == 'L') {
        nombre_largo = Campo_Texto(reinterpret_cast<const uint8_t*>(datos.data()), datos.size());
      } else if (!Ruta_Pax(datos, ruta_pax)) {
        return false;
      }
      continue;
    }

    std::string nombre;
    if (!ruta_pax.empty())
      nombre = ruta_pax;
    else if (!nombre_largo.empty())
      nombre = nombre_largo;
    else {
      nombre = Campo_Texto(b, 100);
      // ustar keeps the leading folders of a long name in the prefix field.
      if (std::memcmp(b + 257, "ustar", 5) == 0 && b[345]) nombre = Campo_Texto(b + 345, 155) + "/" + nombre;
    }
    nombre_largo.clear();
    ruta_pax.clear();

    if (tipo != 0 && tipo != '0') {
      // Links, devices, folders and fifos carry no data; anything else is skipped whole.
      if (tipo >= '1' && tipo <= '6') continue;
      if (!lector.Lee_Datos(tam, nullptr)) return false;
      continue;
    }
    if (tam == 0) continue;

    const std::string parte = Parte_Nombre(nombre);
    if (parte.empty() || parte == "." || parte == "..") return false;
    TSalidaSegura out;
    if (!out.Abre(Compone(carpeta, parte))) return false;
    for (uint64_t resta = tam; resta > 0;) {
      if (!lector.Lee(b)) return false;
      const size_t n = resta < kBloque ? size_t(resta) : size_t(kBloque);
      if (!out.Escribe(b, n)) return false;
      resta -= n;
    }
    if (!out.Confirma()) return false;
  }
}
