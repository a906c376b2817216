/*
 * Reads and writes dBase tables in place through one open file, with an optional copy of the whole
 * file in memory. Lee_Cabecera or Crea must succeed first: they set the header length, record
 * length, column offsets and encoding on which cell positions and text conversion depend. Cell
 * access goes through Lee_Bytes_En and Graba_Bytes_En, which hide whether a copy exists and carry
 * each write to both. Changes in the number of records go through Pon_Num_Registros, which stores
 * the count, blanks new records and places the end mark.
 */
#include "Parser_dbf.h"

#include <algorithm>
#include <cstring>
#include <ctime>

#include "Avisos.h"
#include "Fichero_idioma.h"
#include "Idioma_gps.h"
#include "Monitor_proc.h"
#include "Plat_text.h"

namespace {

constexpr int kDescriptor = 32;
constexpr uint8_t kFin_Descriptores = 0x0D;
constexpr uint8_t kFin_Fichero = 0x1A;
const char* const kError_Campos = "Error reading DBF fields";

void Pon_16(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}
// DBF integers are little-endian whatever the machine: 300 is stored as 2C 01 00 00.
void Pon_32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}
uint32_t Lee_16(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }
uint32_t Lee_32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// The longest prefix of at most n bytes that does not cut a UTF-8 character.
size_t Corte_UTF8(const std::string& s, size_t n) {
  // When s is longer than n, s[n] is the first byte left out. If it continues a character, the cut
  // moves back to that character's lead byte: "añb" (61 C3 B1 62) cut at 2 gives 1, dropping the
  // whole ñ.
  if (s.size() <= n) return s.size();
  while (n > 0 && (uint8_t(s[n]) & 0xC0) == 0x80) --n;
  return n;
}

// What a ".cpg" file beside the table says: 1 UTF-8, 0 a single-byte code
// page, -1 nothing (no file).
int Lee_CPG(const TStringNomFitx& tabla) {
  // Both spellings are tried because file names can be case-sensitive. The first one that opens
  // decides. A file over 256 bytes counts as saying nothing, while any text other than the UTF-8
  // names means a single-byte page.
  for (const char* ext : {"cpg", "CPG"}) {
    TStringNomFitx cpg(tabla);
    cpg.Cambia_Extension(ext);
    TFicheroQOR f;
    if (!f.Abre(cpg, MODO_LEER | MODO_BINARIO)) continue;
    DString texto;
    if (f.Tamano64() > 256 || !f.Lee_Todo(texto)) return -1;
    texto.Quita_Blancos();
    texto.Quita_Saltos();
    texto.Quita_Blancos();
    texto.Mayusculas();
    if (texto == "UTF-8" || texto == "UTF8" || texto == "65001") return 1;
    return 0;
  }
  return -1;
}

}  // namespace

TParserDBF::TParserDBF() : Campos(10, 10) {}

TParserDBF::~TParserDBF() { Cierra(); }

// Succeeds when nothing is open, so the destructor, Lee_Cabecera and Crea can call it
// unconditionally. The copy goes first because it belongs to the file being closed.
bool TParserDBF::Cierra() {
  cache_.reset();
  if (!fichero_.Esta_Abierto()) return true;
  return fichero_.Cierra();
}

// After Crea the names carry their padding blanks, so a search there has to include them. Names
// read from a file end at their first zero byte.
int32_t TParserDBF::Busca_Columna(const char* nombre) const {
  for (int32_t i = 0; i < Campos.Num_Elems(); ++i)
    if (Campos.Elem_Const(i).Nombre_Columna == nombre) return i;
  return -1;
}

// The ".cpg" file outranks the header byte. Without one, a nonzero byte means Windows-1252 and
// zero leaves the choice to each text as it is decoded.
void TParserDBF::Lee_Codificacion(uint8_t codigo_pagina) {
  codificacion_ = codigo_pagina ? TCodificacionDBF::WIN1252 : TCodificacionDBF::AUTOMATICA;
  const int cpg = Lee_CPG(Nombre_Fichero);
  if (cpg == 1) codificacion_ = TCodificacionDBF::UTF8;
  else if (cpg == 0) codificacion_ = TCodificacionDBF::WIN1252;
}

DString TParserDBF::Decodifica(const char* bytes, int n) const {
  std::string_view v(bytes, size_t(n));
  switch (codificacion_) {
    case TCodificacionDBF::UTF8: return DString(v);
    case TCodificacionDBF::AUTOMATICA: return DString(std::string_view(plat::To_UTF8(v)));
    case TCodificacionDBF::WIN1252: break;
  }
  return DString(std::string_view(plat::Win1252_To_UTF8(v)));
}

// Only a table known to be UTF-8 is written as UTF-8. The automatic case writes Windows-1252, and
// a null text becomes an empty one.
std::string TParserDBF::Codifica(const char* texto) const {
  if (codificacion_ == TCodificacionDBF::UTF8) return texto ? texto : "";
  return plat::UTF8_To_Win1252(texto ? texto : "");
}

// ------------------------------------------------------------------ opening

bool TParserDBF::Lee_Cabecera(const char* nombre, DString& error) {
  Cierra();
  Campos.Vacia();
  num_registros_ = 0;
  longitud_registro_ = 0;
  longitud_cabecera_ = 0;
  Nombre_Fichero.Asigna(nombre);
  if (!nombre || (!fichero_.Abre(nombre, MODO_LEER | MODO_ACTUALIZAR | MODO_BINARIO | MODO_HANDLE) &&
                  !fichero_.Abre(nombre, MODO_LEER | MODO_BINARIO | MODO_HANDLE))) {
    error = Formatea_Idioma(Idioma_DorodEDE.Texto(50), nombre ? nombre : "");
    return false;
  }
  const int64_t tamano = fichero_.Tamano64();
  uint8_t cab[kDescriptor];
  // The first byte is checked alone, so a file of another kind is refused before its size or
  // fields matter.
  if (tamano < 1 || !fichero_.Lee_En(0, cab, 1) || cab[0] != 3) {
    fichero_.Cierra();
    return false;
  }
  auto falla = [&] {
    error = kError_Campos;
    fichero_.Cierra();
    Campos.Vacia();
    return false;
  };
  if (tamano < kDescriptor || !fichero_.Lee_En(0, cab, kDescriptor)) return falla();
  posicion_num_registros_ = 4;
  const uint32_t registros = Lee_32(cab + 4);
  const int32_t cabecera_fichero = int32_t(Lee_16(cab + 8));
  longitud_registro_ = int32_t(Lee_16(cab + 10));
  // Record indexes are signed 32-bit throughout the class, so a larger count cannot be
  // represented.
  if (registros > uint32_t(INT32_MAX)) return falla();
  num_registros_ = int32_t(registros);

  int64_t pos = kDescriptor;
  int32_t suma = 0;
  for (;;) {
    uint8_t d[kDescriptor];
    // One byte is read before the full descriptor because the end mark is a single byte and may be
    // the last of the file, as in a table without records.
    if (pos >= tamano || !fichero_.Lee_En(pos, d, 1)) return falla();  // no end mark
    if (d[0] == kFin_Descriptores) break;
    if (tamano - pos < kDescriptor || !fichero_.Lee_En(pos, d, kDescriptor)) return falla();
    pos += kDescriptor;
    TCampoDBF& c = Campos.Nuevo_Elem();
    const char* n = reinterpret_cast<const char*>(d);
    // The name field is 11 bytes and may lack a closing zero, hence the bound. The raw bytes are
    // kept for now, since the encoding is known only after the whole header is read.
    c.Nombre_Columna.Asigna_N(n, int(strnlen(n, 11)));
    c.Tipo = char(d[11]);
    c.Longitud = d[16];
    c.Posicion = suma;
    suma += c.Longitud;
    // The flag byte and every cell must fit in the record.
    if (1 + suma > longitud_registro_) return falla();
  }
  // Three columns give 32 * 3 + 32 + 1 = 129. The file's own length replaces this only when it is
  // larger and still inside the file.
  longitud_cabecera_ = kDescriptor * Campos.Num_Elems() + kDescriptor + 1;
  // Some writers leave bytes after the end mark (a zero byte, a back link):
  // the header length of the file says where the records start then.
  if (cabecera_fichero > longitud_cabecera_ && cabecera_fichero <= tamano) longitud_cabecera_ = cabecera_fichero;
  Lee_Codificacion(cab[29]);
  for (int32_t i = 0; i < Campos.Num_Elems(); ++i) {
    DString& nom = Campos.Elem(i).Nombre_Columna;
    nom = Decodifica(nom.Texto(), nom.Longitud());
  }
  return true;
}

// ------------------------------------------------------------------ creating

bool TParserDBF::Crea(const char* nombre, DString& error) {
  // Campos is kept, unlike in Lee_Cabecera, because the caller has already filled it with the
  // wanted columns.
  Cierra();
  Nombre_Fichero.Asigna(nombre);
  codificacion_ = TCodificacionDBF::WIN1252;
  const int32_t n = Campos.Num_Elems();
  int64_t suma = 0;
  for (int32_t i = 0; i < n; ++i) {
    Campos.Elem(i).Posicion = int32_t(suma);
    suma += Campos.Elem(i).Longitud;
  }
  // The 16-bit limit allows 2046 columns: 32 * 2046 + 33 = 65505, while one more gives 65537. The
  // sum is 64-bit and the test comes before opening, so a refused table leaves the disk untouched.
  const int64_t cabecera = int64_t(kDescriptor) * n + kDescriptor + 1;
  // Both lengths are 16-bit fields of the header.
  if (cabecera > 0xFFFF || 1 + suma > 0xFFFF) {
    error = "Too many DBF fields";
    return false;
  }
  if (!nombre || !fichero_.Abre(nombre, MODO_ESCRIBIR | MODO_ACTUALIZAR | MODO_BINARIO | MODO_HANDLE | MODO_SEGURO)) {
    error = Formatea_Idioma(Idioma_DorodEDE.Texto(51), nombre ? nombre : "");
    return false;
  }
  longitud_registro_ = int32_t(1 + suma);
  longitud_cabecera_ = int32_t(cabecera);
  num_registros_ = 0;
  posicion_num_registros_ = 4;

  std::vector<uint8_t> cab(size_t(cabecera), 0);
  std::time_t ahora = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&ahora, &utc);
  cab[0] = 3;
  cab[1] = uint8_t(utc.tm_year);  // years since 1900
  cab[2] = uint8_t(utc.tm_mon + 1);
  cab[3] = uint8_t(utc.tm_mday);
  Pon_32(&cab[4], 0);
  Pon_16(&cab[8], uint32_t(cabecera));
  Pon_16(&cab[10], uint32_t(longitud_registro_));
  // Being nonzero, this byte makes Lee_Codificacion choose Windows-1252 when the table is opened
  // again.
  cab[29] = kCodigo_Pagina_1252;
  for (int32_t i = 0; i < n; ++i) {
    uint8_t* d = &cab[size_t(kDescriptor) * (i + 1)];
    std::string nom = Codifica(Campos.Elem(i).Nombre_Columna.Texto());
    // Cut or padded to exactly 10 bytes; the zero in the eleventh ends the name for readers.
    nom.resize(10, ' ');
    std::memcpy(d, nom.data(), 10);
    d[10] = 0;
    d[11] = uint8_t(Campos.Elem(i).Tipo);
    d[16] = Campos.Elem(i).Longitud;
  }
  cab.back() = kFin_Descriptores;
  if (!fichero_.Graba_Bloque(cab.data(), int64_t(cab.size()))) {
    error = Formatea_Idioma(Idioma_DorodEDE.Texto(51), nombre);
    // The error must be marked before closing, since closing is what would put the new table in
    // place of an existing file.
    fichero_.Marca_Error_Escritura();
    fichero_.Cierra();
    return false;
  }
  // Names come back as a reader of the file sees them.
  for (int32_t i = 0; i < n; ++i) {
    std::string nom = Codifica(Campos.Elem(i).Nombre_Columna.Texto());
    nom.resize(10, ' ');
    Campos.Elem(i).Nombre_Columna = Decodifica(nom.data(), 10);
  }
  return true;
}

// ------------------------------------------------------------------ bytes

int64_t TParserDBF::Lee_Bytes_En(int64_t posicion, char* bytes, int64_t n) {
  if (posicion < 0 || n <= 0) return 0;
  // The copy serves a read only when it holds the whole range. Otherwise the file is asked, and a
  // range running past its end is shortened, so callers must compare the result with n.
  if (cache_ && posicion + n <= int64_t(cache_->size())) {
    std::memcpy(bytes, cache_->data() + posicion, size_t(n));
    return n;
  }
  if (!fichero_.Esta_Abierto()) return 0;
  const int64_t disponible = std::min<int64_t>(n, fichero_.Tamano64() - posicion);
  if (disponible <= 0) return 0;
  return fichero_.Lee_En(posicion, bytes, disponible) ? disponible : 0;
}

bool TParserDBF::Graba_Bytes_En(int64_t posicion, const void* bytes, int64_t n) {
  if (!fichero_.Esta_Abierto() || posicion < 0) return false;
  if (!fichero_.Posiciona64(posicion) || !fichero_.Graba_Bloque(bytes, n)) return false;
  // The copy changes only after the file accepted the write. It grows when the write ends beyond
  // it, with blanks in any gap, so later reads see the new records.
  if (cache_) {
    if (int64_t(cache_->size()) < posicion + n) cache_->resize(size_t(posicion + n), ' ');
    std::memcpy(cache_->data() + posicion, bytes, size_t(n));
  }
  return true;
}

// With a 129-byte header and 21-byte records, the cell at offset 10 of record 2 starts at 129 + 42
// + 1 + 10 = 182. The 1 skips the record's flag byte.
int64_t TParserDBF::Posicion_Celda(int32_t registro, int32_t columna) const {
  return int64_t(longitud_cabecera_) + int64_t(registro) * longitud_registro_ + 1 +
         Campos.Elem_Const(columna).Posicion;
}

// ------------------------------------------------------------------ cells

bool TParserDBF::Lee_Dato(int32_t registro, int32_t columna, DString& texto) {
  texto.Vacia();
  if (registro < 0 || columna < 0 || columna >= Campos.Num_Elems()) return false;
  const int n = Campos.Elem_Const(columna).Longitud;
  // A width is one byte, at most 255, so any cell fits.
  char celda[256];
  const int64_t leidos = Lee_Bytes_En(Posicion_Celda(registro, columna), celda, n);
  // A short read only warns. The bytes that did arrive are still trimmed and returned, and the
  // result is true.
  if (leidos < n) {
    DString aviso("Error reading DBF data nreg=");
    aviso.Anade_Entero(registro);
    Envia_Aviso(17001, aviso.Texto(), 4);
  }
  // A zero byte ends the text (some writers fill with zeros).
  const int largo = int(strnlen(celda, size_t(leidos)));
  int a = 0, b = largo;
  while (a < b && celda[a] == ' ') ++a;
  while (b > a && celda[b - 1] == ' ') --b;
  texto = Decodifica(celda + a, b - a);
  return true;
}

bool TParserDBF::Graba_Dato(int32_t registro, int32_t columna, const char* texto) {
  if (registro < 0 || columna < 0 || columna >= Campos.Num_Elems() || !fichero_.Esta_Abierto()) return false;
  // The table grows before the cell is written. In the other order, the blank fill would erase the
  // new text.
  if (registro >= num_registros_ && !Pon_Num_Registros(registro + 1)) return false;
  const size_t n = Campos.Elem_Const(columna).Longitud;
  std::string celda = Codifica(texto);
  // Width counts bytes, not characters. In UTF-8, "peña" in a 3-byte cell becomes "pe" plus a
  // blank, as half an ñ would not decode.
  celda.resize(codificacion_ == TCodificacionDBF::UTF8 ? Corte_UTF8(celda, n) : std::min(n, celda.size()));
  celda.resize(n, ' ');
  return Graba_Bytes_En(Posicion_Celda(registro, columna), celda.data(), int64_t(n));
}

// ------------------------------------------------------------------ records

bool TParserDBF::Pon_Num_Registros(int32_t num) {
  if (num < 0 || !fichero_.Esta_Abierto()) return false;
  const int32_t antes = num_registros_;
  uint8_t cuenta[4];
  Pon_32(cuenta, uint32_t(num));
  if (!Graba_Bytes_En(posicion_num_registros_, cuenta, 4)) return false;
  num_registros_ = num;
  // The blanks start where the old end mark stood and overwrite it. Growing from 3 to 5 records of
  // 21 bytes after a 129-byte header fills 42 bytes from 192 and puts the new mark at 234. A blank
  // flag byte also means the record is not deleted.
  if (num > antes) {
    const int64_t total = int64_t(num - antes) * longitud_registro_;
    // One block of at most 1 MiB is reused, so memory stays bounded however many records are
    // added.
    const std::string blancos(size_t(std::min<int64_t>(total, kTrozo_Cache)), ' ');
    int64_t pos = int64_t(longitud_cabecera_) + int64_t(antes) * longitud_registro_;
    for (int64_t hecho = 0; hecho < total;) {
      const int64_t k = std::min<int64_t>(total - hecho, int64_t(blancos.size()));
      if (!Graba_Bytes_En(pos + hecho, blancos.data(), k)) return false;
      hecho += k;
    }
  }
  const uint8_t fin = kFin_Fichero;
  return Graba_Bytes_En(int64_t(longitud_cabecera_) + int64_t(num) * longitud_registro_, &fin, 1);
}

// The old count is the new record's index, as indexes start at 0.
int32_t TParserDBF::Anyade_Registro() {
  const int32_t k = num_registros_;
  if (k == INT32_MAX || !Pon_Num_Registros(k + 1)) return -1;
  return k;
}

bool TParserDBF::Borra_Registro(int32_t registro) {
  if (registro < 0 || registro >= num_registros_ || !fichero_.Esta_Abierto()) return false;
  // Records after it move up one place, front to back, in large blocks.
  const int64_t lr = longitud_registro_;
  // Deleting record 1 of 4, with the same lengths, moves 42 bytes from 171 to 150. The target lies
  // before the source, so going front to back never overwrites bytes still to be read.
  int64_t origen = int64_t(longitud_cabecera_) + (int64_t(registro) + 1) * lr;
  int64_t resto = (int64_t(num_registros_) - registro - 1) * lr;
  // The minimum of 1 keeps the buffer from being empty when the last record is deleted and nothing
  // moves.
  std::vector<char> buffer(size_t(std::min<int64_t>(std::max<int64_t>(resto, 1), kTrozo_Cache)));
  while (resto > 0) {
    const int64_t k = std::min<int64_t>(resto, int64_t(buffer.size()));
    const int64_t leidos = Lee_Bytes_En(origen, buffer.data(), k);
    if (leidos <= 0) break;  // the file ends before the header's count
    if (!Graba_Bytes_En(origen - lr, buffer.data(), leidos)) return false;
    origen += leidos;
    resto -= leidos;
    if (leidos < k) break;
  }
  // Lowers the count and writes the end mark right after the last record kept.
  return Pon_Num_Registros(num_registros_ - 1);
}

// ------------------------------------------------------------------ memory

bool TParserDBF::Cache_To_Ram(TMonitorProc* monitor, int64_t limite) {
  // The old copy is dropped first, so after any failure below reads go to the file.
  cache_.reset();
  if (!fichero_.Esta_Abierto()) return false;
  const int64_t tamano = fichero_.Tamano64();
  if (tamano < 0 || (limite > 0 && tamano > limite)) return false;
  auto copia = std::make_unique<std::vector<uint8_t>>();
  copia->resize(size_t(tamano));
  // Rounded up, so a partial last block also counts as a step: 2,500,000 bytes make 3.
  const int64_t trozos = (tamano + kTrozo_Cache - 1) / kTrozo_Cache;
  if (monitor) {
    DString texto("DBF Cache_To_Ram: ");
    texto.Anade(Nombre_Fichero.Nombre());
    monitor->Pon_Texto(texto.Texto());
    monitor->Inicia(int32_t(std::min<int64_t>(trozos, INT32_MAX)));
  }
  for (int64_t pos = 0; pos < tamano; pos += kTrozo_Cache) {
    const int64_t k = std::min<int64_t>(kTrozo_Cache, tamano - pos);
    if (!fichero_.Lee_En(pos, copia->data() + pos, k)) return false;
    if (monitor) monitor->Avanza();
  }
  // The copy is installed only once every block has been read, so a half-filled one is never used.
  cache_ = std::move(copia);
  return true;
}
