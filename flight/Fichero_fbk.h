#pragma once
// Flight books (FBK): the single-file store of a logbook. Byte 4 holds the
// int32 position of the index; from byte 48 on come the flights' blocks of
// track text, one after the other in list order, then the index: count,
// index version and one record per flight (little-endian values; a text is
// a 16-bit length, its characters and a zero byte).
//
// The index is never written over the one the file points at: the new one
// goes past the data and past the old index when they would meet, the
// pointer moves after it is written, then the file is synced. A crash leaves
// the old or the new index. Data that is about to grow over the index moves
// the index out of its way first, the same way.
#include <cstdint>
#include <string>

#include "Dstring.h"
#include "Vectorq.h"

class TCabeceraVol;
class TElementoGPS;

namespace fbk {

constexpr int32_t INICIO_DATOS = 48;
constexpr int32_t POSICION_PUNTERO = 4;
constexpr int32_t VERSION_INDICE = 3;

// The index's values into bytes.
class TEscritor {
 public:
  void Entero(int32_t v);
  void Float(float v);
  void Real(double v);
  void Byte(uint8_t v);
  // Longer texts are cut at 65535 characters.
  void Texto(const char* t);
  std::string Bytes;
};

// The index's values from bytes; past the end every read gives 0 and Ok()
// turns false.
class TLector {
 public:
  TLector(const char* datos, size_t n) : datos_(datos), n_(n) {}
  int32_t Entero();
  float Float();
  double Real();
  uint8_t Byte();
  DString Texto();
  bool Ok() const { return ok_; }
  size_t Posicion() const { return p_; }

 private:
  bool Toma(void* destino, size_t n);
  const char* datos_;
  size_t n_;
  size_t p_ = 0;
  bool ok_ = true;
};

// Called at the steps of an index write ("indice": its bytes are written,
// "puntero": the file points at it), so that a test can stop the process
// there as a crash would.
using TCorte = void (*)(const char* paso);
void Pon_Corte(TCorte f);

}  // namespace fbk

class TFicheroFBK {
 public:
  TFicheroFBK() = default;
  ~TFicheroFBK();
  TFicheroFBK(const TFicheroFBK&) = delete;
  TFicheroFBK& operator=(const TFicheroFBK&) = delete;

  // An existing file, for reading and writing. False with "Flying book file
  // not found" (missing, not writable, or shorter than its fixed part).
  bool Abre(const char* nombre, DString& error);
  void Cierra();
  bool Abierto() const { return fd_ >= 0; }
  const std::string& Nombre() const { return nombre_; }
  int64_t Tamano() const;

  // Reads the index the file points at into new headers (parent: padre)
  // appended to the list; its version out. Entries whose block lies outside
  // the data area are marked unreadable and take an empty block at the end
  // of the one before; an index cut short keeps the records read whole.
  // False with a text when the pointer or the count cannot be right.
  bool Lee_Indice(VectorP<TCabeceraVol>& vuelos, TElementoGPS* padre, int& version, DString& error);
  // Writes the index of these headers (version 3) right after the data
  // and points at it; when the index pointed at is in the way, a copy goes
  // past both and is pointed at first. Syncs after each step; the bytes
  // after the index are cut off.
  bool Graba_Indice(VectorP<TCabeceraVol>& vuelos, DString& error);
  // Data up to `fin` is about to be written: an index that would be reached
  // moves past it first (the headers as they are, with their offsets).
  bool Aparta_Indice(VectorP<TCabeceraVol>& vuelos, int64_t fin, DString& error);

  int32_t Posicion_Indice() const { return indice_; }
  int64_t Tamano_Indice() const { return tamano_indice_; }

  bool Lee(int64_t posicion, void* bytes, int64_t n) const;
  bool Graba(int64_t posicion, const void* bytes, int64_t n);
  // Moves n bytes from `desde` to `hasta`; the ranges may overlap.
  bool Mueve(int64_t desde, int64_t hasta, int64_t n);
  bool Graba_Posicion_Indice(int32_t posicion);
  bool Sincroniza();

  // The end of the data area of these headers: the last one's offset plus
  // length, or 48 without flights.
  static int64_t Fin_Datos(VectorP<TCabeceraVol>& vuelos);
  // The text that begins every flight's block: "INITRACK <id> \r\n ".
  static std::string Marca(int id);

 private:
  bool Solapa(int64_t p, int64_t n) const;
  // The index bytes at p, then the pointer, each synced.
  bool Publica(const std::string& bytes, int64_t p, DString& error);

  int fd_ = -1;
  std::string nombre_;
  int32_t indice_ = fbk::INICIO_DATOS;
  int64_t tamano_indice_ = 0;
};
