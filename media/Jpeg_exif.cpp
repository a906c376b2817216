/*
 * Reads the EXIF block of a JPEG into a list of tags and writes that list back without
 * recompressing the picture. Reading finds the APP1 segment, checks the TIFF header and walks
 * IFD0, the EXIF and GPS IFDs it points to and the linked IFD1. Tag data becomes little-endian on
 * the way in, so the date, position and text methods decode one byte order. Saving lays out a new
 * block from the tags between the old leading segments and the picture data, both copied byte for
 * byte. The thumbnail is not kept in memory: it is fetched from the file through the offsets in
 * the tags.
 */
#include "Jpeg_exif.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "Datums.h"
#include "Fichero_qor.h"
#include "Guardado_seguro.h"
#include "Punt_coords.h"

namespace {

// Lets the many early returns below leave without an explicit fclose.
struct Cierra_FILE {
  void operator()(std::FILE* f) const {
    if (f) std::fclose(f);
  }
};
using FILE_ptr = std::unique_ptr<std::FILE, Cierra_FILE>;

// Seeks from the start of the file on each call, so callers need not track the file position. A
// short read counts as failure, although part of out may already be filled.
bool Lee_En(std::FILE* f, int64_t pos, void* out, size_t n) {
  if (std::fseek(f, long(pos), SEEK_SET) != 0) return false;
  return std::fread(out, 1, n, f) == n;
}

uint16_t Lee16(const uint8_t* p, bool motorola) {
  return motorola ? uint16_t((p[0] << 8) | p[1]) : uint16_t(p[0] | (p[1] << 8));
}
uint32_t Lee32(const uint8_t* p, bool motorola) {
  // The bytes are widened to 32 bits before the shift: a plain int shifted by 24 would overflow
  // for bytes from 0x80 up.
  return motorola ? (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3]
                  : uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
// Writes little-endian whatever the source was; tag data in memory and the blocks Graba writes
// both use that order.
void Pon16(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}
void Pon32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

// Tag numbers (as in the file).
constexpr uint16_t kExifPtr = 0x8769, kGpsPtr = 0x8825, kInteropPtr = 0xA005, kSubIFDs = 0x014A;
constexpr uint16_t kMiniOffset = 0x0201, kMiniLongitud = 0x0202, kStripOffsets = 0x0111,
                   kStripCounts = 0x0117;
constexpr uint16_t kFechaOriginal = 0x9003, kFechaDigital = 0x9004, kFecha = 0x0132, kSoftware = 0x0131;

// The TIFF block of an APP1 payload: bytes from the "II"/"MM" on.
struct TBloque {
  // Offsets inside the block count from this byte, which stands six bytes into the payload, after
  // "Exif\0\0".
  const uint8_t* p = nullptr;
  uint32_t n = 0;
  bool motorola = false;
  // Testing pos first keeps n - pos from wrapping, and the 64-bit arguments let callers pass
  // products of file values without overflow.
  bool Dentro(uint64_t pos, uint64_t len) const { return pos <= n && len <= n - pos; }
};

// Appends the tags of one IFD to the list and returns in enlace the offset of the next IFD, 0 at
// the end of the chain. On failure the tags already appended stay in the list.
bool Lee_IFD(const TBloque& b, uint32_t offset, int ifd, VectorP<TTifTag>& tags, uint32_t& enlace, DString& error) {
  if (!b.Dentro(offset, 2)) {
    error.Asigna_Texto("Error in EXIF offsets");
    return false;
  }
  const uint16_t n = Lee16(b.p + offset, b.motorola);
  if (n > 1000) {
    error.Asigna_Texto("Error in EXIF: too many tags in an IFD");
    return false;
  }
  // An IFD is a 2-byte count, 12 bytes per entry and a 4-byte link. Checking the whole table here
  // is what lets the loop and the final link read go without further bounds checks.
  if (!b.Dentro(uint64_t(offset) + 2, uint64_t(n) * 12 + 4)) {
    error.Asigna_Texto("Error in EXIF offsets");
    return false;
  }
  const uint8_t* e = b.p + offset + 2;
  for (int i = 0; i < n; ++i, e += 12) {
    const uint16_t numero = Lee16(e, b.motorola);
    const uint16_t tipo = Lee16(e + 2, b.motorola);
    const uint32_t cuenta = Lee32(e + 4, b.motorola);
    const uint32_t valor = Lee32(e + 8, b.motorola);
    // Tamano_Tipo would size an unknown type as one byte, so a type out of range fails the whole
    // read.
    if (tipo > 11) {
      error.Asigna_Texto("Tagtype rang incorrecte");
      return false;
    }
    const int tam = TTifTag::Tamano_Tipo(tipo);
    // A 32-bit count times up to 8 bytes needs 64 bits: 0x20000001 rationals would wrap to 8 bytes
    // otherwise.
    const uint64_t tamano = uint64_t(cuenta) * uint64_t(tam);
    const uint8_t* datos = e + 8;
    // Up to 4 bytes sit in the entry itself; anything larger is stored elsewhere, and the entry's
    // last field is its offset.
    if (tamano > 4) {
      // Data outside the block (a damaged maker note, a hostile count):
      // the tag is left out, the rest of the block still reads.
      if (!b.Dentro(valor, tamano)) continue;
      datos = b.p + valor;
    }
    auto* t = new TTifTag;
    t->Clave = ifd == EXIF_IFD_GPS ? numero : Clave_Exif(numero);
    t->Tipo = tipo;
    t->Cuenta = cuenta;
    t->Valor = valor;
    t->IFD = ifd;
    // One zero byte more than the data, so that text tags can be read as C strings even when the
    // file omits the terminator.
    t->Datos.assign(size_t(tamano) + 1, 0);
    std::memcpy(t->Datos.data(), datos, size_t(tamano));
    // Big-endian data is turned round element by element. A rational is two separate 32-bit
    // numbers, so it is swapped as two halves and not as one 8-byte value.
    if (b.motorola) {
      uint8_t* d = t->Datos.data();
      if (tam == 2) {
        for (uint64_t k = 0; k < cuenta; ++k) Pon16(d + 2 * k, Lee16(d + 2 * k, true));
      } else if (tam == 4 || tam == 8) {
        for (uint64_t k = 0; k < tamano / 4; ++k) Pon32(d + 4 * k, Lee32(d + 4 * k, true));
      }
    }
    tags.Inserta(t);
  }
  // The loop has left e just past the last entry, where the link stands.
  enlace = Lee32(e, b.motorola);
  return true;
}

// The offset a pointer tag holds (LONG or SHORT), or false.
bool Valor_Puntero(const TTifTag& t, uint32_t& v) {
  if ((t.Tipo != 4 && t.Tipo != 3 && t.Tipo != 9) || t.Cuenta < 1) return false;
  // Taken from the normalised data and not from Valor: a big-endian SHORT 26 is stored as 00 1A 00
  // 00, which Valor holds as 0x001A0000, while Entero gives 26.
  v = t.Entero(0);
  return true;
}

// The APP1 payload of a file: empty without one.
bool Lee_Payload(const char* nombre, std::vector<uint8_t>& payload, uint32_t& posicion, DString& error) {
  uint32_t l = 0;
  payload.clear();
  if (!jpeg_exif::Busca_APP1(nombre, l, posicion, error)) return false;
  // A file without APP1 is a success with an empty payload and posicion 0; callers tell that case
  // apart by posicion.
  if (l == 0) return true;
  FILE_ptr f(std::fopen(nombre, "rb"));
  if (!f) {
    error.Asigna_Texto("File not found!");
    return false;
  }
  // The segment length counts its own two bytes, which stand before posicion: a length of 1000
  // means 998 payload bytes.
  payload.resize(l >= 2 ? l - 2 : 0);
  if (!payload.empty() && !Lee_En(f.get(), posicion, payload.data(), payload.size())) {
    // A cut file: what is there is all there is.
    std::fseek(f.get(), long(posicion), SEEK_SET);
    payload.resize(std::fread(payload.data(), 1, payload.size(), f.get()));
  }
  return true;
}

bool Cabecera_Exif(const std::vector<uint8_t>& payload) {
  return payload.size() >= 6 && std::memcmp(payload.data(), "Exif\0\0", 6) == 0;
}

// Thumbnail bytes of the tags against a payload; empty when none or out of range.
void Miniatura_De(const TJpegExif& exif, const std::vector<uint8_t>& payload, std::vector<uint8_t>& out) {
  out.clear();
  const int io = exif.Busca_Tag(EXIF_IFD1, Clave_Exif(kMiniOffset));
  const int il = exif.Busca_Tag(EXIF_IFD1, Clave_Exif(kMiniLongitud));
  if (io < 0 || il < 0 || !Cabecera_Exif(payload)) return;
  uint32_t off = 0, len = 0;
  if (!Valor_Puntero(*exif.Tag(io), off) || !Valor_Puntero(*exif.Tag(il), len)) return;
  // Thumbnail offsets count from the TIFF header, so the "Exif\0\0" prefix is added to get a
  // payload position.
  const uint64_t base = 6;
  // The offset is tested before the length because payload.size() - base - off would wrap round
  // for an offset past the end.
  if (len == 0 || uint64_t(off) + base > payload.size() || len > payload.size() - base - off) return;
  out.assign(payload.begin() + long(base + off), payload.begin() + long(base + off + len));
}

// The end of the TIFF structures of an APP1 payload (IFDs with their data,
// the thumbnail), counted from the payload's start: the old block cannot end
// before it. 0 for a payload that is not EXIF.
uint32_t Fin_Contenido(const std::vector<uint8_t>& payload) {
  if (!Cabecera_Exif(payload)) return 0;
  TBloque b;
  b.p = payload.data() + 6;
  b.n = uint32_t(payload.size() - 6);
  // Without a readable TIFF header just the six prefix bytes count as content, so Fin_Bloque
  // starts its search right after them.
  if (b.n < 8 || !((b.p[0] == 'I' && b.p[1] == 'I') || (b.p[0] == 'M' && b.p[1] == 'M'))) return 6;
  b.motorola = b.p[0] == 'M';
  // Starts at 8, the size of the TIFF header, and grows to the furthest byte reached. One IFD at 8
  // with two entries and no outside data ends at 8 + 2 + 24 + 4 = 38, so the result is 44.
  uint64_t fin = 8, mini_offset = 0, mini_longitud = 0;
  std::vector<uint32_t> pendientes = {Lee32(b.p + 4, b.motorola)}, vistos;
  // The list of visited offsets stops IFDs that point back at each other, and the limit of 16
  // bounds the work on a damaged block.
  while (!pendientes.empty() && vistos.size() < 16) {
    const uint32_t off = pendientes.back();
    pendientes.pop_back();
    if (off == 0 || std::find(vistos.begin(), vistos.end(), off) != vistos.end() || !b.Dentro(off, 2)) continue;
    vistos.push_back(off);
    const uint32_t n = Lee16(b.p + off, b.motorola);
    // Unlike Lee_IFD, damage here skips the IFD or the entry and goes on: the result is a lower
    // bound for the block's end, and what can still be read helps to raise it.
    if (!b.Dentro(uint64_t(off) + 2, uint64_t(n) * 12 + 4)) continue;
    fin = std::max<uint64_t>(fin, uint64_t(off) + 2 + 12 * n + 4);
    const uint8_t* e = b.p + off + 2;
    for (uint32_t i = 0; i < n; ++i, e += 12) {
      const uint16_t numero = Lee16(e, b.motorola), tipo = Lee16(e + 2, b.motorola);
      const uint32_t cuenta = Lee32(e + 4, b.motorola), valor = Lee32(e + 8, b.motorola);
      if (tipo > 11) continue;
      const uint64_t tamano = uint64_t(cuenta) * uint64_t(TTifTag::Tamano_Tipo(tipo));
      if (tamano > 4 && b.Dentro(valor, tamano)) fin = std::max<uint64_t>(fin, uint64_t(valor) + tamano);
      if (tipo != 4 || cuenta != 1) continue;
      if (numero == kExifPtr || numero == kGpsPtr || numero == kInteropPtr) pendientes.push_back(valor);
      if (numero == kMiniOffset) mini_offset = valor;
      if (numero == kMiniLongitud) mini_longitud = valor;
    }
    // The link to the next IFD is followed like a pointer tag, which is how IFD1 is reached from
    // IFD0.
    pendientes.push_back(Lee32(e, b.motorola));
  }
  // Offset and length are separate tags that may come in either order, so the thumbnail is counted
  // after the walk.
  if (mini_longitud > 0 && b.Dentro(mini_offset, mini_longitud)) fin = std::max(fin, mini_offset + mini_longitud);
  return uint32_t(6 + fin);
}

// The range C0 to CF also holds DHT (C4), JPG (C8) and DAC (CC), which are not frame headers.
bool Es_SOF(uint8_t m) { return m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC; }

// The JPEG stream that starts at q: segments, a frame header, a scan and its
// entropy-coded data, more segments and scans, up to the end of the image or
// a scan that runs to the end of the file. Where it ends (past the last byte
// it takes), 0 when the bytes at q are no such stream; the segment starts
// go into marcas.
size_t Fin_Flujo_Jpeg(const std::vector<uint8_t>& f, size_t q, std::vector<size_t>* marcas) {
  const size_t n = f.size();
  bool trama = false, barrido = false;
  size_t p = q;
  for (;;) {
    if (p + 2 > n || f[p] != 0xFF) return 0;
    // Recorded before fill bytes are skipped, so a mark is the first 0xFF of a segment. Fin_Bloque
    // compares the declared end with these positions.
    if (marcas) marcas->push_back(p);
    while (p + 2 < n && f[p + 1] == 0xFF) ++p;  // fill bytes before the marker
    const uint8_t m = f[p + 1];
    // An end of image counts only after a scan, so a stray FF D9 among other bytes is not taken
    // for a picture.
    if (m == 0xD9) return barrido ? p + 2 : 0;
    // A start of image (D8) is refused too: q must point at a segment, since the old block stands
    // after the file's own SOI.
    if (m < 0xC0 || m == 0xFF || (m >= 0xD0 && m <= 0xD8) || p + 4 > n) return 0;
    const size_t l = (size_t(f[p + 2]) << 8) | f[p + 3];
    // The length covers its own two bytes but not the marker, hence the minimum of 2 and the
    // comparison with what remains after the marker.
    if (l < 2 || l > n - p - 2) return 0;
    trama = trama || Es_SOF(m);
    p += 2 + l;
    if (m != 0xDA) continue;
    // A scan needs a frame header before it. This rejects most chance FF bytes that happen to look
    // like segments.
    if (!trama) return 0;
    barrido = true;
    // Entropy-coded data: up to a marker that is neither a stuffed zero, a
    // restart nor a fill byte.
    for (;;) {
      const void* ff = p < n ? std::memchr(f.data() + p, 0xFF, n - p) : nullptr;
      // A picture cut off inside its scan still counts, and ends where the file ends.
      if (!ff) return n;
      p = size_t(static_cast<const uint8_t*>(ff) - f.data());
      if (p + 1 >= n) return n;
      const uint8_t x = f[p + 1];
      // FF 00 is a data byte FF, and D0 to D7 are restart markers inside the scan; both belong to
      // the entropy-coded data. For FF FF just one byte is skipped, because the second FF may
      // begin the real marker.
      if (x == 0x00 || (x >= 0xD0 && x <= 0xD7)) p += 2;
      else if (x == 0xFF) p += 1;
      else break;
    }
  }
}

// Where the old block really ends, for a payload starting at inicio whose
// length says it ends at declarado and whose own structures end at contenido.
// The picture is the stream that reaches furthest into the file (a thumbnail
// or preview inside the block ends inside it). When the declared end starts a
// stream, it is the end unless a stream that starts earlier, after the
// block's structures, passes through it: that length ran past the next
// marker and swallowed segments of the picture. Otherwise the earliest stream
// that reaches furthest, searched to the end of the file. -1 when no picture
// follows the block.
int64_t Fin_Bloque(const std::vector<uint8_t>& f, size_t inicio, size_t contenido, size_t declarado) {
  const size_t fin_declarado = declarado < f.size() ? Fin_Flujo_Jpeg(f, declarado, nullptr) : 0;
  // With a good stream at the declared end, only starts before it are of interest; without one the
  // whole rest of the file is searched.
  const size_t hasta = fin_declarado ? declarado : f.size();
  size_t mejor = 0, fin_mejor = 0;
  // Beginning after the block's own structures keeps the embedded thumbnail's segments from being
  // tried, as far as Fin_Contenido could follow them.
  for (size_t q = std::min(inicio + contenido, hasta); q < hasta; ++q) {
    const void* ff = std::memchr(f.data() + q, 0xFF, hasta - q);
    if (!ff) break;
    q = size_t(static_cast<const uint8_t*>(ff) - f.data());
    const size_t fin = Fin_Flujo_Jpeg(f, q, nullptr);
    // Strictly greater, so the earliest start wins a tie. Starting at any later segment before the
    // frame header reaches the same end, and choosing that one would drop the tables in front of
    // it.
    if (fin > fin_mejor) {
      mejor = q;
      fin_mejor = fin;
    }
  }
  if (fin_declarado) {
    std::vector<size_t> marcas;
    // The second pass collects the segment starts: the earlier stream is accepted only if the
    // declared end is one of them, which shows that both are the same picture.
    if (fin_mejor >= fin_declarado && Fin_Flujo_Jpeg(f, mejor, &marcas) &&
        std::find(marcas.begin(), marcas.end(), declarado) != marcas.end())
      return int64_t(mejor);
    return int64_t(declarado);
  }
  // The picture runs on past the declared end.
  if (fin_mejor > std::min(declarado, f.size() - 1)) return int64_t(mejor);
  return -1;
}

// out must hold 20 bytes: "YYYY:MM:DD HH:MM:SS" is 19 characters plus the zero. The remainders
// keep the fields to four and two digits.
void Formatea_Ahora(char* out) {
  TTempsLocal t = TTempsLocal::Ahora();
  std::snprintf(out, 20, "%04d:%02d:%02d %02d:%02d:%02d", int(t.Anyo) % 10000, int(t.Mes) % 100, int(t.Dia) % 100,
                int(t.Hora) % 100, int(t.Minuto) % 100, int(t.Segundo) % 100);
}

}  // namespace

// ------------------------------------------------------------------ TTifTag

int TTifTag::Tamano_Tipo(int tipo) {
  // Bytes per element. Types without a case, 0 included, count as one byte each.
  switch (tipo) {
    case 3: case 8: return 2;
    case 4: case 9: case 11: return 4;
    case 5: case 10: return 8;
    default: return 1;
  }
}

// Bounds are checked against both the declared size and the bytes really held, with 0 as the
// answer for a bad index. A caller cannot tell that from a stored 0.
uint32_t TTifTag::Entero(int i) const {
  const int tam = Tamano_Tipo(Tipo);
  if (i < 0 || uint64_t(i + 1) * tam > Tamano_Datos() || Datos.size() < Tamano_Datos()) return 0;
  const uint8_t* d = Datos.data() + i * tam;
  if (tam == 2) return Lee16(d, false);
  if (tam == 4) return Lee32(d, false);
  return d[0];
}

// The size follows from type and count, so those are set first. The old data is cleared before the
// copy, hence datos must not point into Datos. Null gives zeros.
void TTifTag::Pon_Datos(const void* datos) {
  const size_t n = Tamano_Datos();
  Datos.assign(n + 1, 0);
  if (datos && n) std::memcpy(Datos.data(), datos, n);
}

// Returns how many values were read, which can be fewer than n; callers compare it with what they
// need. Numerators are read as signed for type 5 too, so a negative altitude written into an
// unsigned rational comes back negative.
int TTifTag::Racionales(double* valores, int n) const {
  if (Tipo != 5 && Tipo != 10) return 0;
  int k = 0;
  for (; k < n && uint64_t(k + 1) * 8 <= Tamano_Datos() && Datos.size() > Tamano_Datos(); ++k) {
    const auto num = int32_t(Lee32(Datos.data() + 8 * k, false));
    const auto den = int32_t(Lee32(Datos.data() + 8 * k + 4, false));
    // A zero denominator gives 0 and still counts as a value read.
    valores[k] = den == 0 ? 0.0 : double(num) / double(den);
  }
  return k;
}

// Fills data that is already sized, so it follows a Pon_Tag with the right count; values beyond
// that count are dropped.
void TTifTag::Pon_Racionales(const double* valores, int n) {
  for (int k = 0; k < n && uint64_t(k + 1) * 8 <= Tamano_Datos(); ++k) {
    const double x = valores[k];
    const double a = std::trunc(x);
    int32_t num, den;
    // Whole numbers are stored over 1, others cut to thousandths: 41 becomes 41/1 and 12.3456
    // becomes 12345/1000. A fractional value must stay below about 2,147,483 for the numerator to
    // fit in 32 bits.
    if (std::fabs(x - a) >= 1e-6) {
      num = int32_t(std::trunc(x * 1000.0));
      den = 1000;
    } else {
      num = int32_t(a);
      den = 1;
    }
    Pon32(Datos.data() + 8 * k, uint32_t(num));
    Pon32(Datos.data() + 8 * k + 4, uint32_t(den));
  }
}

const char* TTifTag::Nombre() const {
  struct Nombre_Tag {
    uint16_t clave;
    const char* nombre;
  };
  static constexpr Nombre_Tag kGps[] = {{0, "GPS-Version"},   {1, "GPS-Lat. Ref"},   {2, "GPS-Latitude"},
                                        {3, "GPS-Lon. Ref"},  {4, "GPS-Longitude"},  {5, "GPS-Alt. Ref"},
                                        {6, "GPS-Altitide"},  {7, "GPS-Timestamp"},  {18, "GPS-Datum"}};
  // Keys outside the GPS IFD are tag numbers with their two bytes swapped: 0x0132, the date, is
  // 0x3201 = 12801. GPS keys are the plain numbers, so the two tables cannot be merged.
  static constexpr Nombre_Tag kOtros[] = {
      {144, "EXIF Version"}, {160, "Make Value"}, {163, "File Source"}, {258, "JPEG Interchange Format"},
      {401, "Components configuration"}, {416, "Color Space"}, {419, "Scene Type"},
      {514, "JPEG Interchange Format Length"}, {657, "Compressed Bits per pixel"}, {672, "Pixel XDimension"},
      {676, "Strip Byte Counts"}, {769, "Compression"}, {912, "Date Time Original"}, {928, "Pixel YDimension"},
      {1168, "Date Time Digitized"}, {1170, "Exposure Bias Value"}, {1426, "MAX Aperture Ratio Value"},
      {1440, "Interoperability IFD Pointer"}, {1444, "Strip Offsets"}, {1682, "Subject Distance"},
      {1700, "Compression"}, {1938, "METERING Mode"}, {2194, "Light source"}, {2450, "Flash"},
      {2706, "Focal Length"}, {3585, "Image Description"}, {3841, "Make"}, {4097, "Model"},
      {4609, "Orientation"}, {4866, "YCBCRPositioning"}, {5122, "Reference Black-White"},
      {6657, "X Resolution"}, {6913, "Y Resolution"}, {8840, "Exposure Program"}, {9608, "GPS IFD Offset"},
      {10120, "ISO Speed ratings"}, {10241, "Resolution Unit"}, {12545, "Software Used"}, {12801, "Date Time"},
      {27015, "EXIF IFD Pointer"}, {31890, "Make RNote"}, {34450, "User comments"}, {39554, "ExposureTime"},
      {40322, "Fnumber"}};
  if (IFD == EXIF_IFD_GPS) {
    for (const auto& n : kGps)
      if (n.clave == Clave) return n.nombre;
  } else {
    for (const auto& n : kOtros)
      if (n.clave == Clave) return n.nombre;
  }
  return ".";
}

void TTifTag::Texto_Valor(DString& texto) const {
  texto.Asigna_Texto("");
  // Requires the extra zero byte as well; a tag whose data is shorter than its type and count say
  // gives an empty text.
  if (Datos.size() <= Tamano_Datos()) return;
  char b[64];
  switch (Tipo) {
    case 1:
      for (uint32_t i = 0; i < Cuenta; ++i) {
        std::snprintf(b, sizeof b, "%u,", unsigned(Datos[i]));
        texto.Anade_Texto(b);
      }
      break;
    case 2: {
      // Built with the full count, then passed on as a C string, so the text ends at the first
      // zero byte.
      std::string s(reinterpret_cast<const char*>(Datos.data()), Cuenta);
      texto.Asigna_Texto(s.c_str());
      break;
    }
    case 3:
      for (uint32_t i = 0; i < Cuenta; ++i) {
        std::snprintf(b, sizeof b, "%u,", unsigned(Lee16(Datos.data() + 2 * i, false)));
        texto.Anade_Texto(b);
      }
      break;
    case 4: case 9:
      for (uint32_t i = 0; i < Cuenta; ++i) {
        const uint32_t v = Lee32(Datos.data() + 4 * i, false);
        if (Tipo == 4) std::snprintf(b, sizeof b, "%u,", unsigned(v));
        else std::snprintf(b, sizeof b, "%d,", int(int32_t(v)));
        texto.Anade_Texto(b);
      }
      break;
    case 5: case 10: {
      static constexpr const char* kSufijos[3] = {"\xC2\xBA ", "' ", "'' "};
      // Latitude and longitude get degree, minute and second marks: 41/1, 24/1, 12200/1000 reads
      // as 41, 24 and 12.2000 with their suffixes.
      const bool angulo = IFD == EXIF_IFD_GPS && (Clave == 2 || Clave == 4);
      for (uint32_t i = 0; i < Cuenta; ++i) {
        const auto num = int32_t(Lee32(Datos.data() + 8 * i, false));
        const auto den = int32_t(Lee32(Datos.data() + 8 * i + 4, false));
        // Exact quotients print as integers, others with four decimals. The 64-bit division keeps
        // -2147483648 / -1 in range.
        if (den == 0) std::snprintf(b, sizeof b, "0");
        else if (int64_t(num) % den != 0) std::snprintf(b, sizeof b, "%.4f", double(num) / den);
        else std::snprintf(b, sizeof b, "%lld", static_cast<long long>(int64_t(num) / den));
        texto.Anade_Texto(b);
        if (angulo && i < 3) texto.Anade_Texto(kSufijos[i]);
      }
      break;
    }
    // The remaining types leave the text empty.
    default: break;
  }
}

// --------------------------------------------------------------- TJpegExif

bool jpeg_exif::Busca_APP1(const char* nombre, uint32_t& longitud, uint32_t& posicion, DString& error) {
  // longitud is the segment's length field, its own two bytes included; posicion is the first
  // payload byte. Both stay 0 when there is no APP1.
  longitud = 0;
  posicion = 0;
  FILE_ptr f(nombre ? std::fopen(nombre, "rb") : nullptr);
  if (!f) {
    error.Asigna_Texto("File not found!");
    return false;
  }
  uint8_t m[4];
  if (std::fread(m, 1, 2, f.get()) != 2 || m[0] != 0xFF || m[1] != 0xD8) {
    error.Asigna_Texto("Error in SOI");
    return false;
  }
  int64_t pos = 2;
  for (;;) {
    // Each step expects a marker and its length. Running out of file or losing the marker ends the
    // search but is not an error in itself.
    if (!Lee_En(f.get(), pos, m, 4) || m[0] != 0xFF) break;
    const uint8_t marca = m[1];
    const uint32_t l = (uint32_t(m[2]) << 8) | m[3];
    // The image data starts: no EXIF block follows.
    if (marca == 0xDA || marca == 0xD9 || marca == 0xD8) break;
    if (l < 2) break;
    // Other APP1 blocks (XMP) may come before the EXIF one; without an EXIF
    // one the first APP1 is the block, and its header the reader's error.
    uint8_t cabecera[6];
    if (marca == 0xE1) {
      if (longitud == 0) {
        longitud = l;
        posicion = uint32_t(pos + 4);
      }
      // The length must cover its own two bytes and the six of the header, hence 8.
      if (l >= 8 && Lee_En(f.get(), pos + 4, cabecera, 6) && std::memcmp(cabecera, "Exif\0\0", 6) == 0) {
        longitud = l;
        posicion = uint32_t(pos + 4);
        return true;
      }
    }
    // The length does not count the two marker bytes: an APP0 at 2 with length 16 puts the next
    // segment at 20.
    pos += 2 + l;
    // The search stops once a quantisation table has been passed; an EXIF block after it is not
    // looked for.
    if (marca == 0xDB) break;
  }
  // The text is set but the result is still true: having no block is not a failure, and Graba
  // relies on this to add one. Callers must go by the result, not by the text.
  if (longitud == 0) error.Asigna_Texto("Error APP1 header");
  return true;
}

// i counts from 0, whatever index base the container uses; Borra_Elem needs Primer_Indice() added.
TTifTag* TJpegExif::Tag(int i) const {
  if (i < 0 || i >= Tags.Num_Elems()) return nullptr;
  return *(Tags.begin() + i);
}

// Gives the first match, as a position for Tag(). Null entries are counted too, so that the two
// stay in step.
int TJpegExif::Busca_Tag(int ifd, int clave) const {
  int i = 0;
  for (const TTifTag* t : Tags) {
    if (t && t->IFD == ifd && t->Clave == clave) return i;
    ++i;
  }
  return -1;
}

int TJpegExif::Num_Tags_IFD(int ifd) const {
  int n = 0;
  for (const TTifTag* t : Tags)
    if (t && t->IFD == ifd) ++n;
  return n;
}

// Changes an existing tag or adds one. The search only separates GPS from the other IFDs: a
// software tag found in IFD0 is changed there even when ifd names the EXIF IFD, and keeps its
// place. Null datos keeps the present bytes and only secures the size, for a caller that fills
// them next.
TTifTag* TJpegExif::Pon_Tag(int ifd, int clave, int tipo, uint32_t cuenta, const void* datos) {
  TTifTag* encontrado = nullptr;
  for (TTifTag* t : Tags) {
    if (!t || t->Clave != clave) continue;
    if ((ifd == EXIF_IFD_GPS) == (t->IFD == EXIF_IFD_GPS)) {
      encontrado = t;
      break;
    }
  }
  if (!encontrado) {
    encontrado = new TTifTag;
    encontrado->Clave = uint16_t(clave);
    encontrado->IFD = ifd;
    Tags.Inserta(encontrado);
  }
  // Type and count go first, because Tamano_Datos() and Pon_Datos depend on them.
  encontrado->Tipo = uint16_t(tipo);
  encontrado->Cuenta = cuenta;
  const size_t n = encontrado->Tamano_Datos();
  if (datos) {
    encontrado->Pon_Datos(datos);
  } else if (encontrado->Datos.size() < n + 1) {
    encontrado->Datos.resize(n + 1, 0);
  } else {
    encontrado->Datos[n] = 0;
  }
  return encontrado;
}

bool TJpegExif::Lee(const char* nombre, DString& error) {
  Vacia();
  Fichero.Asigna(nombre ? nombre : "");
  std::vector<uint8_t> payload;
  uint32_t posicion = 0;
  if (!Lee_Payload(nombre, payload, posicion, error)) return false;
  // No APP1 at all: the read succeeds with no tags. A real block never has position 0, since at
  // least the SOI, marker and length precede it.
  if (posicion == 0) return true;
  if (!Cabecera_Exif(payload)) {
    error.Asigna_Texto("Error in EXIF header");
    return false;
  }
  TBloque b;
  b.p = payload.data() + 6;
  b.n = uint32_t(payload.size() - 6);
  if (b.n < 8 || !((b.p[0] == 'I' && b.p[1] == 'I') || (b.p[0] == 'M' && b.p[1] == 'M'))) {
    error.Asigna_Texto("Error TIF headder");
    return false;
  }
  b.motorola = b.p[0] == 'M';
  // The 42 is read in the byte order just found, so it also confirms that order.
  if (Lee16(b.p + 2, b.motorola) != 42) {
    error.Asigna_Texto("Error TIF headder");
    return false;
  }
  // Only blocks whose first IFD follows the 8-byte header directly are accepted.
  if (Lee32(b.p + 4, b.motorola) != 8) {
    error.Asigna_Texto("Error 0th IFD Offset");
    return false;
  }
  uint32_t enlace_ifd1 = 0, enlace = 0;
  // The link of IFD0 is kept until the end, since it leads to IFD1, while the EXIF and GPS IFDs
  // are reached through pointer tags in IFD0.
  if (!Lee_IFD(b, 8, EXIF_IFD0, Tags, enlace_ifd1, error)) return false;
  uint32_t off = 0;
  int i = Busca_Tag(EXIF_IFD0, Clave_Exif(kExifPtr));
  if (i >= 0 && Valor_Puntero(*Tag(i), off)) {
    if (!Lee_IFD(b, off, EXIF_IFD_EXIF, Tags, enlace, error)) return false;
    // A further IFD after the EXIF one leaves a text, but reading goes on and can still return
    // true.
    if (enlace != 0) error.Asigna_Texto("ptrNextExifIFD !=0 ");
  }
  i = Busca_Tag(EXIF_IFD0, Clave_Exif(kGpsPtr));
  if (i >= 0 && Valor_Puntero(*Tag(i), off)) {
    if (!Lee_IFD(b, off, EXIF_IFD_GPS, Tags, enlace, error)) return false;
  }
  if (enlace_ifd1 != 0) {
    if (!Lee_IFD(b, enlace_ifd1, EXIF_IFD1, Tags, enlace, error)) return false;
    if (enlace != 0) {
      error.Asigna_Texto("ptrNextIFD_2!=0 ");
      return false;
    }
  }
  return true;
}

bool TJpegExif::Lee_Fecha(TTempsLocal& fecha, DString& error) const {
  TTemps original, archivo;
  for (const TTifTag* t : Tags) {
    // GPS tags are passed over because their keys are plain numbers from another numbering.
    if (!t || t->IFD == EXIF_IFD_GPS || t->Datos.empty()) continue;
    const char* texto = reinterpret_cast<const char*>(t->Datos.data());
    if (t->Clave == Clave_Exif(kFechaOriginal) && original.Es_Nulo()) original.Lee_Fecha_Hora_ISO(texto, ": ");
    if (t->Clave == Clave_Exif(kFecha) && archivo.Es_Nulo()) archivo.Lee_Fecha_Hora_ISO(texto, ": ");
  }
  // The original date wins over the file date whatever the order of the tags. If it is present but
  // not valid, the file date is not tried.
  const TTemps& elegida = !original.Es_Nulo() ? original : archivo;
  if (elegida.Es_Nulo() || !elegida.Es_Valido()) {
    error.Asigna_Texto("No EXIF date (0x9003 or 0x0132)");
    return false;
  }
  // fecha is touched only on success, so a caller's default survives a failure.
  fecha = TTempsLocal();
  fecha.Copia(elegida);
  return true;
}

bool TJpegExif::Lee_Posicion(TPuntoCoord& coord, DString& error) const {
  int ref_lat = -1, ref_lon = -1;
  double lat[3], lon[3], alt = 0;
  bool hay_lat = false, hay_lon = false, alt_negativa = false;
  DString datum("WGS-84");
  for (const TTifTag* t : Tags) {
    if (!t || t->IFD != EXIF_IFD_GPS) continue;
    switch (t->Clave) {
      // The reference is the first letter of the text; -1 marks it as absent, which makes the read
      // fail below.
      case 1: if (t->Cuenta > 0) ref_lat = t->Datos[0]; break;
      case 3: if (t->Cuenta > 0) ref_lon = t->Datos[0]; break;
      case 2: hay_lat = t->Racionales(lat, 3) == 3; break;
      case 4: hay_lon = t->Racionales(lon, 3) == 3; break;
      case 5: alt_negativa = t->Cuenta > 0 && t->Datos[0] == 1; break;
      case 6: t->Racionales(&alt, 1); break;
      case 18: if (t->Cuenta > 0) datum.Asigna_Texto(reinterpret_cast<const char*>(t->Datos.data())); break;
      default: break;
    }
  }
  if (ref_lat < 0 || ref_lon < 0 || !hay_lat || !hay_lon) {
    error.Asigna_Texto("Error in the GPS sections...");
    return false;
  }
  // The factors are 1/60 and 1/3600: 41 degrees, 24 minutes and 12.2 seconds give 41 + 0.4 +
  // 0.00339 = 41.40339.
  double vlat = lat[0] + lat[1] * 0.016666666666666666 + lat[2] * 0.0002777777777777778;
  double vlon = lon[0] + lon[1] * 0.016666666666666666 + lon[2] * 0.0002777777777777778;
  // Written as a negated test so that a NaN fails as well.
  if (!(std::fabs(vlon) <= 180) || !(std::fabs(vlat) <= 90)) {
    error.Asigna_Texto("Error in the GPS lat/lon values...");
    return false;
  }
  // Only a positive value is turned, so a file that stores a negative longitude together with W is
  // not flipped back to the east.
  if (vlon > 0 && ref_lon == 'W') vlon = -vlon;
  if (vlat > 0 && ref_lat == 'S') vlat = -vlat;
  // Reference 1 is below sea level; older writers stored a negative value instead.
  if (alt_negativa && alt > 0) alt = -alt;
  // Without a datum tag the name is still the WGS-84 set above; a name missing from the list is an
  // error rather than a silent shift of the position.
  const int d = Lista_Datums.Busca_Nombre(datum.Texto());
  if (d < 0) {
    error.Asigna_Texto("Unknown datum: ");
    error.Anade_Texto(datum.Texto());
    return false;
  }
  coord = TPuntoCoord(vlon, vlat, float(alt));
  coord.Cambia_Datum(d, Indice_Datum_Configurado());
  return true;
}

bool TJpegExif::Pon_Posicion(const TPuntoCoord& origen) {
  TPuntoCoord c = origen;
  // Works on a copy, so the caller's point keeps its datum. The datum tag below is written as
  // WGS-84, so index 0 of the list has to be that datum.
  c.Cambia_Datum(Indice_Datum_Configurado(), 0);
  double lat = c.Latitud, lon = c.Longitud, alt = c.Altitud;
  const char ref_lat[2] = {lat >= 0 ? 'N' : 'S', 0};
  const char ref_lon[2] = {lon >= 0 ? 'E' : 'W', 0};
  // Splits the magnitude; the sign goes into the reference letter. 2.515625 gives 2, 30 and 56.25,
  // stored as 2/1, 30/1 and 56250/1000.
  auto dms = [](double v, double* out) {
    v = std::fabs(v);
    const double d = std::trunc(v);
    const double m = std::trunc((v - d) * 60.0);
    out[0] = d;
    out[1] = m;
    out[2] = ((v - d) * 60.0 - m) * 60.0;
  };
  double vlat[3], vlon[3];
  dms(lat, vlat);
  dms(lon, vlon);
  const uint8_t version[4] = {2, 0, 0, 0};
  Pon_Tag(EXIF_IFD_GPS, 0, 1, 4, version);
  Pon_Tag(EXIF_IFD_GPS, 1, 2, 2, ref_lat);
  // The null data makes Pon_Tag size the tag for three rationals, 24 bytes, before Pon_Racionales
  // writes into it.
  Pon_Tag(EXIF_IFD_GPS, 2, 5, 3, nullptr)->Pon_Racionales(vlat, 3);
  Pon_Tag(EXIF_IFD_GPS, 3, 2, 2, ref_lon);
  Pon_Tag(EXIF_IFD_GPS, 4, 5, 3, nullptr)->Pon_Racionales(vlon, 3);
  // RATIONAL is unsigned: below sea level is the reference 1 with the magnitude.
  const uint8_t ref_alt = alt < 0 ? 1 : 0;
  Pon_Tag(EXIF_IFD_GPS, 5, 1, 1, &ref_alt);
  const double altura = std::fabs(alt);
  Pon_Tag(EXIF_IFD_GPS, 6, 5, 1, nullptr)->Pon_Racionales(&altura, 1);
  Pon_Tag(EXIF_IFD_GPS, 18, 2, 6, "WGS-84");
  // Graba writes the GPS IFD only if IFD0 has this pointer. Its value is filled in there, once the
  // position is known.
  if (Busca_Tag(EXIF_IFD0, Clave_Exif(kGpsPtr)) < 0) Pon_Tag(EXIF_IFD0, Clave_Exif(kGpsPtr), 4, 1, nullptr);
  return true;
}

namespace {

// An IFD laid out at the end of the block: count, entries, link 0, data.
// Returns where it starts; each tag's entry position is kept.
uint32_t Escribe_IFD(std::vector<uint8_t>& out, const std::vector<TTifTag*>& tags, uint32_t& pos_enlace) {
  // out begins at the "II", so its size is already the offset to store in pointers.
  const uint32_t inicio = uint32_t(out.size());
  const size_t n = tags.size();
  // The zeros leave the link as "no next IFD". With two entries from 8, the link is at 34 and the
  // outside data starts at 38.
  out.resize(out.size() + 2 + 12 * n + 4, 0);
  Pon16(out.data() + inicio, uint16_t(n));
  pos_enlace = uint32_t(inicio + 2 + 12 * n);
  for (size_t i = 0; i < n; ++i) {
    TTifTag* t = tags[i];
    const uint32_t e = uint32_t(inicio + 2 + 12 * i);
    // Pon_Puntero patches the entry later, when the target's offset is known.
    t->Posicion_Entrada = int(e);
    const uint32_t tam = t->Tamano_Datos();
    Pon16(out.data() + e, t->Numero());
    Pon16(out.data() + e + 2, t->Tipo);
    Pon32(out.data() + e + 4, t->Cuenta);
    if (tam <= 4) {
      std::memcpy(out.data() + e + 8, t->Datos.data(), std::min<size_t>(tam, t->Datos.size()));
    } else {
      const uint32_t d = uint32_t(out.size());
      Pon32(out.data() + e + 8, d);
      out.insert(out.end(), t->Datos.begin(), t->Datos.begin() + std::min<size_t>(tam, t->Datos.size()));
      // Keeps the next data at an even offset, as TIFF asks.
      if (tam % 2) out.push_back(0);
    }
  }
  return inicio;
}

// Sets a LONG pointer entry's value (block offset of the "II").
void Pon_Puntero(std::vector<uint8_t>& out, TTifTag* t, uint32_t valor) {
  // The tag in memory changes together with the written bytes, so after a save its offsets fit the
  // new file and Lee_Miniatura still finds the thumbnail. It needs Posicion_Entrada, so
  // Escribe_IFD must have run on the same buffer. A SHORT pointer becomes a LONG here.
  t->Tipo = 4;
  t->Cuenta = 1;
  uint8_t v[4];
  Pon32(v, valor);
  t->Pon_Datos(v);
  t->Valor = valor;
  const uint32_t e = uint32_t(t->Posicion_Entrada);
  Pon16(out.data() + e + 2, 4);
  Pon32(out.data() + e + 4, 1);
  Pon32(out.data() + e + 8, valor);
}

}  // namespace

bool TJpegExif::Graba(const char* nombre, DString& error) {
  Fichero.Asigna(nombre ? nombre : "");
  uint32_t l = 0, p = 0;
  if (!jpeg_exif::Busca_APP1(nombre, l, p, error)) return false;
  std::vector<uint8_t> bytes;
  {
    // Held in its own scope so that the file is closed again before the same name is opened for
    // writing.
    FILE_ptr f(std::fopen(nombre, "rb"));
    if (!f) {
      error.Asigna_Texto("File not found!");
      return false;
    }
    std::fseek(f.get(), 0, SEEK_END);
    const long tamano = std::ftell(f.get());
    bytes.resize(size_t(tamano > 0 ? tamano : 0));
    if (tamano < 0 || (!bytes.empty() && !Lee_En(f.get(), 0, bytes.data(), bytes.size()))) {
      error.Asigna_Texto("Error reading file");
      return false;
    }
  }
  const int64_t tamano_fichero = int64_t(bytes.size());
  // What precedes the block (a JFIF APP0) stays before the new block.
  int64_t inicio_cola = 2, fin_prefijo = 2;
  std::vector<uint8_t> payload_viejo;
  if (l > 0) {
    // Back over the length and the marker, to where the APP1 segment begins.
    fin_prefijo = int64_t(p) - 4;
    const size_t declarado = size_t(p) + (l > 5 ? l - 2 : l);
    payload_viejo.assign(bytes.begin() + p, bytes.begin() + long(std::min(declarado, bytes.size())));
    // The picture goes on where the old block really ends, which a camera's
    // length field does not always say: trusting a length that is too large
    // would cut the picture's first segments off.
    inicio_cola = Fin_Bloque(bytes, p, Fin_Contenido(payload_viejo), declarado);
    if (inicio_cola < 0) {
      error.Asigna_Texto("Error in APP1 length: the picture after the EXIF block cannot be found; the photo was left unchanged");
      return false;
    }
    // Taken again up to the real end, which may lie before or after the declared one, so the
    // thumbnail is looked for in the true block.
    payload_viejo.assign(bytes.begin() + p, bytes.begin() + long(inicio_cola));
  } else {
    // Without a block, leading APP0 segments keep their place before it.
    while (fin_prefijo + 4 <= tamano_fichero && bytes[fin_prefijo] == 0xFF && bytes[fin_prefijo + 1] == 0xE0) {
      const uint32_t ls = (uint32_t(bytes[fin_prefijo + 2]) << 8) | bytes[fin_prefijo + 3];
      if (ls < 2 || fin_prefijo + 2 + ls > tamano_fichero) break;
      fin_prefijo += 2 + ls;
    }
    // Nothing is removed in this case; the new block is inserted between the APP0 segments and the
    // rest.
    inicio_cola = fin_prefijo;
  }
  if (inicio_cola > tamano_fichero) inicio_cola = tamano_fichero;
  // The SOI is left out because it is written from cabecera.
  const std::vector<uint8_t> prefijo(bytes.begin() + 2, bytes.begin() + std::max<int64_t>(2, fin_prefijo));
  const std::vector<uint8_t> cola(bytes.begin() + inicio_cola, bytes.end());
  std::vector<uint8_t> miniatura;
  // Must come before the layout below, which overwrites the thumbnail offset in the tags. The
  // offsets are applied to the block of the file named here, so the tags should have been read
  // from it.
  Miniatura_De(*this, payload_viejo, miniatura);

  // Dates and software.
  TTempsLocal fecha;
  // A separate text, so that a missing date does not show up as an error of the save.
  DString sin_fecha;
  if (!Lee_Fecha(fecha, sin_fecha)) {
    char ahora[20];
    Formatea_Ahora(ahora);
    Pon_Tag(EXIF_IFD_EXIF, Clave_Exif(kFecha), 2, 19, ahora);
    Pon_Tag(EXIF_IFD_EXIF, Clave_Exif(kFechaOriginal), 2, 19, ahora);
    Pon_Tag(EXIF_IFD_EXIF, Clave_Exif(kFechaDigital), 2, 19, ahora);
    // Without this pointer the EXIF IFD holding the new dates could not be reached from IFD0.
    if (Busca_Tag(EXIF_IFD0, Clave_Exif(kExifPtr)) < 0) Pon_Tag(EXIF_IFD0, Clave_Exif(kExifPtr), 4, 1, nullptr);
  }
  Pon_Tag(EXIF_IFD_EXIF, Clave_Exif(kSoftware), 2, 8, "Senderix");

  // Pointers into IFDs that are not carried would point into the new
  // block's other data: they go.
  for (int i = Tags.Num_Elems() - 1; i >= 0; --i) {
    const TTifTag* t = Tag(i);
    if (!t || t->IFD == EXIF_IFD_GPS) continue;
    const uint16_t n = t->Numero();
    bool quita = n == kInteropPtr || n == kSubIFDs;
    if (t->IFD == EXIF_IFD1 && (n == kStripOffsets || n == kStripCounts)) quita = true;
    if (quita) Tags.Borra_Elem(Tags.Primer_Indice() + i);
  }

  // The first try carries IFD1 and the thumbnail; if the block is too large, the second leaves
  // them out.
  for (int intento = 0; intento < 2; ++intento) {
    const bool con_miniatura = intento == 0;
    std::vector<TTifTag*> ifd[4];
    for (TTifTag* t : Tags)
      if (t && t->IFD >= 0 && t->IFD <= 3) ifd[t->IFD].push_back(t);
    if (!con_miniatura) ifd[EXIF_IFD1].clear();
    std::vector<uint8_t> out = {'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0, 8, 0, 0, 0};
    // Offsets count from the "II", six bytes into the payload.
    std::vector<uint8_t> tiff(out.begin() + 6, out.end());
    uint32_t enlace0 = 0, enlace = 0;
    // tiff holds just the 8 header bytes here, so IFD0 lands at offset 8, as the header says.
    Escribe_IFD(tiff, ifd[EXIF_IFD0], enlace0);
    const int iexif = Busca_Tag(EXIF_IFD0, Clave_Exif(kExifPtr));
    const int igps = Busca_Tag(EXIF_IFD0, Clave_Exif(kGpsPtr));
    const uint32_t pos_exif = Escribe_IFD(tiff, ifd[EXIF_IFD_EXIF], enlace);
    if (iexif >= 0) Pon_Puntero(tiff, Tag(iexif), pos_exif);
    if (igps >= 0) {
      const uint32_t pos_gps = Escribe_IFD(tiff, ifd[EXIF_IFD_GPS], enlace);
      Pon_Puntero(tiff, Tag(igps), pos_gps);
    }
    if (!ifd[EXIF_IFD1].empty()) {
      const uint32_t pos1 = Escribe_IFD(tiff, ifd[EXIF_IFD1], enlace);
      // IFD1 has no pointer tag: it hangs from the link that ends IFD0, left at 0 until now.
      Pon32(tiff.data() + enlace0, pos1);
      const int io = Busca_Tag(EXIF_IFD1, Clave_Exif(kMiniOffset));
      if (io >= 0 && !miniatura.empty()) {
        // The size before the insertion is where the thumbnail will start. Its length tag needs no
        // change, as the bytes are copied whole.
        Pon_Puntero(tiff, Tag(io), uint32_t(tiff.size()));
        tiff.insert(tiff.end(), miniatura.begin(), miniatura.end());
      }
    }
    out.resize(6);
    out.insert(out.end(), tiff.begin(), tiff.end());
    // The size plus 2 has to fit in the 16-bit segment length written below.
    if (out.size() > Max_Payload) {
      // A second try only makes sense if there is an IFD1 to leave out.
      if (con_miniatura && !ifd[EXIF_IFD1].empty()) continue;
      error.Asigna_Texto("The EXIF block is too large to be written");
      return false;
    }
    // Done only once the smaller block fits, so a save refused for its size keeps IFD1 in memory.
    if (!con_miniatura) {
      // The thumbnail left out: its IFD goes with it.
      for (int i = Tags.Num_Elems() - 1; i >= 0; --i)
        if (Tag(i) && Tag(i)->IFD == EXIF_IFD1) Tags.Borra_Elem(Tags.Primer_Indice() + i);
    }
    TFicheroQOR g;
    // The text says which file and what the system answered.
    const auto no_crea = [&] {
      error.Asigna_Texto("Cannot create file! ");
      error.Anade_Texto(Texto_Fallo_Grabar(g, nombre, "%s").Texto());
    };
    if (!g.Abre(nombre, MODO_ESCRIBIR | MODO_BINARIO | MODO_SEGURO)) {
      no_crea();
      return false;
    }
    // JPEG lengths are big-endian and count themselves: a payload of 1000 bytes is written as
    // 1002, 03 EA. The first two bytes are the SOI, and the old leading segments go between them
    // and the rest.
    const uint8_t cabecera[6] = {0xFF, 0xD8, 0xFF, 0xE1, uint8_t((out.size() + 2) >> 8), uint8_t(out.size() + 2)};
    bool ok = g.Graba_Bloque(cabecera, 2);
    if (!prefijo.empty()) ok = ok && g.Graba_Bloque(prefijo.data(), int64_t(prefijo.size()));
    ok = ok && g.Graba_Bloque(cabecera + 2, 4) && g.Graba_Bloque(out.data(), int64_t(out.size()));
    if (!cola.empty()) ok = ok && g.Graba_Bloque(cola.data(), int64_t(cola.size()));
    // Cierra() stands first so that the file is closed even after a failed write, and a failure on
    // closing also fails the save.
    ok = g.Cierra() && ok;
    if (!ok) {
      no_crea();
      return false;
    }
    return true;
  }
  return false;
}

// Rereads the file named by the last Lee or Graba. False covers both an unreadable file and one
// without a thumbnail, and no error text is passed on.
bool TJpegExif::Lee_Miniatura(std::vector<uint8_t>& bytes) {
  bytes.clear();
  std::vector<uint8_t> payload;
  uint32_t posicion = 0;
  DString error;
  if (!Lee_Payload(Fichero.Texto(), payload, posicion, error)) return false;
  Miniatura_De(*this, payload, bytes);
  return !bytes.empty();
}

bool TJpegExif::Extrae_Miniatura(const char* destino) {
  std::vector<uint8_t> bytes;
  if (!destino || !Lee_Miniatura(bytes)) return false;
  TFicheroQOR g;
  if (!g.Abre(destino, MODO_ESCRIBIR | MODO_BINARIO | MODO_SEGURO)) return false;
  // The thumbnail goes out exactly as stored in the block, with no check that it is a complete
  // JPEG.
  const bool ok = g.Graba_Bloque(bytes.data(), int64_t(bytes.size()));
  return g.Cierra() && ok;
}
