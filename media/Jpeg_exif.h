#pragma once
// The EXIF block (APP1 segment) of JPEG files: its TIFF tags read into
// memory in either byte order, the photo's date and position answered from
// them, a new GPS position put in, and the block written back as a new
// Intel-order block through a safe save. Every offset and length in the
// block is checked against the APP1 payload before it is used.
//
// Tag keys: GPS tags keep their number; tags of every other IFD have the two
// bytes of their number exchanged (0x9003 has key 912).
#include <cstdint>
#include <vector>

#include "Dstring.h"
#include "Nom_fitx.h"
#include "Temps.h"
#include "Vectorq.h"

class TPuntoCoord;

// IFD numbers.
enum : int { EXIF_IFD0 = 0, EXIF_IFD_EXIF = 1, EXIF_IFD_GPS = 2, EXIF_IFD1 = 3 };

// The key of a tag number of an IFD other than the GPS one.
constexpr uint16_t Clave_Exif(uint16_t tag) { return uint16_t((tag >> 8) | (tag << 8)); }

class TTifTag {
 public:
  uint16_t Clave = 0;
  uint16_t Tipo = 0;
  uint32_t Cuenta = 0;
  uint32_t Valor = 0;  // the entry's own 4-byte field, machine order
  int IFD = 0;
  // Cuenta x value size bytes in machine order, then one zero byte.
  std::vector<uint8_t> Datos{0};
  int Posicion_Entrada = 0;

  // 2 for SHORT/SSHORT, 4 for LONG/SLONG/FLOAT, 8 for the rationals, else 1.
  static int Tamano_Tipo(int tipo);
  uint32_t Tamano_Datos() const { return Cuenta * uint32_t(Tamano_Tipo(Tipo)); }
  // The tag number as it stands in the file.
  uint16_t Numero() const { return IFD == EXIF_IFD_GPS ? Clave : Clave_Exif(Clave); }
  const char* Nombre() const;
  void Texto_Valor(DString& texto) const;
  // Value i = numerator / denominator (signed), up to n values; how many given.
  int Racionales(double* valores, int n) const;
  void Pon_Racionales(const double* valores, int n);
  // The first value of an integer tag (BYTE, SHORT, LONG), 0 without data.
  uint32_t Entero(int i = 0) const;
  // Data bytes (without the zero), resized to the tag's size.
  void Pon_Datos(const void* datos);
};

class TJpegExif {
 public:
  TJpegExif() = default;
  TJpegExif(const TJpegExif&) = delete;
  TJpegExif& operator=(const TJpegExif&) = delete;

  bool Lee(const char* nombre, DString& error);
  bool Lee_Fecha(TTempsLocal& fecha, DString& error) const;
  bool Lee_Posicion(TPuntoCoord& coord, DString& error) const;
  bool Pon_Posicion(const TPuntoCoord& coord);
  bool Graba(const char* nombre, DString& error);
  bool Extrae_Miniatura(const char* destino);
  // The thumbnail JPEG of the file last read, in memory.
  bool Lee_Miniatura(std::vector<uint8_t>& bytes);

  int Busca_Tag(int ifd, int clave) const;
  TTifTag* Pon_Tag(int ifd, int clave, int tipo, uint32_t cuenta, const void* datos);
  int Num_Tags_IFD(int ifd) const;
  void Vacia() { Tags.Vacia(); }
  int Num_Tags() const { return Tags.Num_Elems(); }
  TTifTag* Tag(int i) const;  // 0-based, null outside

  VectorP<TTifTag> Tags{100, 100, true};
  TStringNomFitx Fichero;

  // Largest APP1 payload a segment can hold.
  static constexpr uint32_t Max_Payload = 65533;
};

namespace jpeg_exif {
// The APP1 search of a JPEG file: the block with the EXIF header, wherever it
// stands among the APP blocks, else the first APP1; longitud 0 when it has
// none (error text
// "Error APP1 header"); posicion is where the payload starts. False with
// "File not found!" or "Error in SOI".
bool Busca_APP1(const char* nombre, uint32_t& longitud, uint32_t& posicion, DString& error);
}  // namespace jpeg_exif
