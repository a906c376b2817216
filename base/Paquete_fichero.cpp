/*
 * Reads and writes packet containers, in which member records come first and an index at the end
 * locates them. Writing goes Abre, then any number of added members, then Cierra, which appends
 * the index and stores its position in the header. The first failed write or copy sets fallo_,
 * after which nothing more is added and Cierra discards the result. Reading runs the other way,
 * from header to index to the member's record, and each position and size is checked against the
 * file before a caller gets it.
 */
#include "Paquete_fichero.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Dstring.h"

#include "Monitor_proc.h"

namespace {

// The reading and writing code use the literal 26 for the header, and the fixed offsets 30 and 38
// follow from it.
static_assert(sizeof(kCabeceraPaquete) == 26, "the header text and its NUL");

// Upper limit in bytes of the copy buffer, so a large member is copied in pieces.
constexpr int64_t kBufferCopia = 5000000;
// The smallest index entry: empty name (length, NUL), position and size.
constexpr int64_t kMinimoEntrada = 2 + 1 + 8 + 8;

// Only a dot after the last separator of either kind counts, so "a.hmap/b" has no extension here.
bool Extension_Hmap(const char* nombre) {
  const char* sep = std::strrchr(nombre, '/');
  const char* sep2 = std::strrchr(nombre, '\\');
  if (sep2 > sep) sep = sep2;
  const char* base = sep ? sep + 1 : nombre;
  const char* punto = std::strrchr(base, '.');
  return punto && Compara_Sin_Mayusculas(punto + 1, "hmap") == 0;
}

// A path that ends in a separator gives an empty name.
const char* Parte_Nombre(const char* nombre) {
  const char* sep = std::strrchr(nombre, '/');
  const char* sep2 = std::strrchr(nombre, '\\');
  if (sep2 > sep) sep = sep2;
  return sep ? sep + 1 : nombre;
}

}  // namespace

// Built on the first call and shared from then on.
TArchivoMultipleReadR& Lector_Paquete_Programa() {
  static TArchivoMultipleReadR lector;
  return lector;
}

// ------------------------------------------------------------------ reading

bool TArchivoMultipleRead::Es_Paquete(const char* nombre) {
  // The extension is tested first, so other paths cost no file system call; a folder named like a
  // container fails the regular file test.
  if (!nombre || !Extension_Hmap(nombre)) return false;
  struct stat st;
  return ::stat(nombre, &st) == 0 && S_ISREG(st.st_mode);
}

bool TArchivoMultipleRead::Localiza(TFicheroQOR& fichero, const char* paquete, const char* miembro,
                                    int64_t& posicion, int64_t& tamano) {
  // The index is loaded into a local reader, so a lookup leaves this object's own index and name
  // untouched.
  TArchivoMultipleRead lector;
  lector.nombre_ = paquete;
  return lector.Busca_Miembro(fichero, miembro, posicion, tamano);
}

// Reads from the current position, so callers rewind first. On failure indice_ may hold the
// entries read so far, while posicion_indice_ stays 0.
bool TArchivoMultipleRead::Lee_Indice(TFicheroQOR& f) {
  indice_.Vacia();
  posicion_indice_ = 0;
  char cabecera[26];
  if (!f.Lee_Bloque(cabecera, 26) || std::memcmp(cabecera, kCabeceraPaquete, 26) != 0) return false;
  int32_t version = 0;
  if (!f.Lee_Bloque(&version, 4) || version != kVersionPaquete) return false;
  int64_t pos = 0;
  if (!f.Lee_Bloque(&pos, 8)) return false;
  const int64_t tam = f.Tamano64();
  // The index lies after the header and holds at least its mark and count.
  if (pos < kInicioMiembrosPaquete || pos > tam - 8) return false;
  if (!f.Posiciona64(pos)) return false;
  uint32_t marca = 0;
  int32_t n = -1;
  if (!f.Lee_Bloque(&marca, 4) || marca != kMarcaInicioIndice) return false;
  // Bounding the count by the bytes left stops a corrupt value from driving the loop: with 200
  // bytes after the count, at most 200 / 19 = 10 entries are accepted.
  if (!f.Lee_Bloque(&n, 4) || n < 0 || n > (tam - pos - 8) / kMinimoEntrada) return false;
  for (int32_t i = 0; i < n; ++i) {
    TMIndexFile e;
    if (!f.Lee_DString(e.Nombre)) return false;
    if (!f.Lee_Bloque(&e.Posicion, 8) || !f.Lee_Bloque(&e.Tamano, 8)) return false;
    // A record's size field follows its start mark and number; its data ends
    // before the index.
    if (e.Posicion < kInicioMiembrosPaquete + 8 || e.Posicion > pos || e.Tamano < 0 || e.Tamano > pos)
      return false;
    indice_.Inserta(e);
  }
  posicion_indice_ = pos;
  return true;
}

bool TArchivoMultipleRead::Busca_Miembro(TFicheroQOR& f, const char* miembro, int64_t& posicion,
                                         int64_t& tamano) {
  if (!miembro || !f.Posiciona64(0) || !Lee_Indice(f)) return false;
  const TMIndexFile* e = nullptr;
  // There is no early exit, so when a name was added twice the later entry wins.
  for (int32_t i = 0; i < indice_.Num_Elems(); ++i)
    if (indice_.Elem(i).Nombre == miembro) e = &indice_.Elem(i);
  if (!e) return false;
  const int64_t m = static_cast<int64_t>(std::strlen(miembro));
  int64_t n = -1;
  int32_t len = -1;
  // The record repeats the size and name held in the index; any disagreement rejects the member.
  if (!f.Posiciona64(e->Posicion) || !f.Lee_Bloque(&n, 8) || n != e->Tamano) return false;
  if (!f.Lee_Bloque(&len, 4) || len != m) return false;
  std::string nombre(static_cast<size_t>(m), '\0');
  if (!f.Lee_Bloque(nombre.data(), m) || nombre != miembro) return false;
  // Skips the size (8), the name length (4) and the name. A first record has its size field at 46,
  // so with the name "a.txt" its data starts at 46 + 12 + 5 = 63.
  const int64_t datos = e->Posicion + 12 + m;
  // Comparing with the difference avoids adding two values from the file, and the first test keeps
  // that difference from being negative.
  if (datos > posicion_indice_ || e->Tamano > posicion_indice_ - datos) return false;
  posicion = datos;
  tamano = e->Tamano;
  return true;
}

// ------------------------------------------------------------------ writing

TArchivoMultipleWrite::~TArchivoMultipleWrite() {
  // A container left without its index is not kept.
  if (fichero_.Esta_Abierto()) {
    // Set before Cierra so that it skips the index and takes the discard path.
    fallo_ = true;
    Cierra();
  }
}

bool TArchivoMultipleWrite::Abre(const char* nombre, DString& error) {
  indice_.Vacia();
  fallo_ = false;
  if (!fichero_.Abre(nombre, MODO_ESCRIBIR | MODO_BINARIO | MODO_ACTUALIZAR | MODO_HANDLE | MODO_SEGURO)) {
    error = "Could not open file for writing: ";
    error.Anade_Texto(nombre);
    return false;
  }
  nombre_ = nombre;
  int32_t version = kVersionPaquete;
  // Placeholder for the index position. If this write fails the file stays open with fallo_ set,
  // and Cierra or the destructor disposes of it.
  int64_t cero = 0;
  if (!fichero_.Graba_Bloque(kCabeceraPaquete, 26) || !fichero_.Graba_Bloque(&version, 4) ||
      !fichero_.Graba_Bloque(&cero, 8)) {
    fallo_ = true;
    error = "Could not write file: ";
    error.Anade_Texto(nombre);
    return false;
  }
  return true;
}

bool TArchivoMultipleWrite::Anade_Fichero(const char* origen, DString& miembro, DString& error,
                                          TMonitorProc* monitor) {
  TFicheroQOR f;
  if (!origen || !f.Abre(origen, MODO_LEER | MODO_BINARIO | MODO_HANDLE)) {
    // Nothing has been written yet, so fallo_ stays clear and other files can still be added.
    error = "File Not Found: ";
    error.Anade_Texto(origen ? origen : "");
    return false;
  }
  return Anade_Contenido(Parte_Nombre(origen), f, miembro, error, monitor);
}

bool TArchivoMultipleWrite::Anade_Contenido(const char* nombre, TFicheroQOR& origen, DString& miembro,
                                            DString& error, TMonitorProc* monitor) {
  auto falla = [&](const char* texto, const char* quien) {
    // The record is incomplete: the container can no longer be finished.
    fallo_ = true;
    error = texto;
    error.Anade_Texto(quien);
    return false;
  };
  if (fallo_ || !fichero_.Esta_Abierto()) return falla("Could not write file: ", nombre_.Texto());
  if (!nombre) nombre = "";
  const int64_t m = static_cast<int64_t>(std::strlen(nombre));
  // The index keeps names with a 16-bit length.
  if (m > 0xFFFF) {
    // Refused before the record starts, so the container remains usable.
    error = "Name too long: ";
    error.Anade_Texto(nombre);
    return false;
  }
  const int64_t n = origen.Tamano64();
  if (n < 0 || !origen.Posiciona64(0)) return falla("Could not read file: ", nombre);

  TMIndexFile e;
  const int32_t numero = indice_.Num_Elems();
  const uint32_t marca = kMarcaInicioRegistro;
  const int32_t m32 = static_cast<int32_t>(m);
  bool ok = fichero_.Graba_Bloque(&marca, 4) && fichero_.Graba_Bloque(&numero, 4);
  // Taken after the mark and the number because index entries point at the size field.
  const int64_t p = fichero_.Posicion64();
  ok = ok && fichero_.Graba_Bloque(&n, 8) && fichero_.Graba_Bloque(&m32, 4) && fichero_.Graba_Bloque(nombre, m);
  if (!ok) return falla("Could not write file: ", nombre_.Texto());

  // At least one byte even for an empty member, whose copy loop then never runs. A member of
  // 12,000,000 bytes goes in pieces of 5, 5 and 2 million.
  std::vector<char> buffer(static_cast<size_t>(std::min(kBufferCopia, std::max<int64_t>(n, 1))));
  if (monitor) {
    // Progress counts units of 1024 bytes, rounded down here and for each piece.
    monitor->Inicia(static_cast<int32_t>(n / 1024));
    monitor->Pon_Texto(nombre);
  }
  for (int64_t copiado = 0; copiado < n;) {
    const int64_t k = std::min<int64_t>(n - copiado, static_cast<int64_t>(buffer.size()));
    if (!origen.Lee_Bloque(buffer.data(), k)) return falla("Could not read file: ", nombre);
    if (!fichero_.Graba_Bloque(buffer.data(), k)) return falla("Could not write file: ", nombre_.Texto());
    copiado += k;
    if (monitor) monitor->Avanza(static_cast<int32_t>(k / 1024));
  }
  const uint32_t fin = kMarcaFinRegistro;
  if (!fichero_.Graba_Bloque(&fin, 4)) return falla("Could not write file: ", nombre_.Texto());

  // The entry is added only once the end mark is written, so the index lists complete records
  // alone.
  e.Nombre = nombre;
  e.Posicion = p;
  e.Tamano = n;
  indice_.Inserta(e);
  miembro = nombre;
  return true;
}

bool TArchivoMultipleWrite::Cierra() {
  if (!fichero_.Esta_Abierto()) return false;
  bool ok = !fallo_;
  if (ok) {
    // The index begins where the last record ended; the position must be taken before writing
    // moves it.
    const int64_t pos = fichero_.Posicion64();
    const uint32_t inicio = kMarcaInicioIndice, fin = kMarcaFinIndice;
    const int32_t n = indice_.Num_Elems();
    ok = fichero_.Graba_Bloque(&inicio, 4) && fichero_.Graba_Bloque(&n, 4);
    for (int32_t i = 0; ok && i < n; ++i) {
      const TMIndexFile& e = indice_.Elem(i);
      ok = fichero_.Graba_Texto(e.Nombre.Texto()) && fichero_.Graba_Bloque(&e.Posicion, 8) &&
           fichero_.Graba_Bloque(&e.Tamano, 8);
    }
    // The header is patched last. Until then it holds 0, which Lee_Indice rejects as lying inside
    // the header.
    ok = ok && fichero_.Graba_Bloque(&fin, 4) && fichero_.Posiciona64(kPosicionIndicePaquete) &&
         fichero_.Graba_Bloque(&pos, 8);
  }
  if (!ok) {
    // Throws nothing away but the temporary file: an older container stays.
    fallo_ = true;
    // Must come before the file is closed, since closing is what would put the new container in
    // place.
    fichero_.Marca_Error_Escritura();
  }
  // Closing happens on failure too, and its own result counts towards success.
  bool cerrado = fichero_.Cierra();
  return ok && cerrado;
}
