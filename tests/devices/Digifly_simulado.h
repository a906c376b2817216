#pragma once
// A simulated Digifly instrument for the device tests and benchmarks, and an
// encoder of its flights.
//
// TDigiflySimulado answers what the kit's device thread receives, one byte at
// a time: "V" with its identification, "y" with its flight memory, "z" with
// its last flight; it echoes every character of the parameter-memory
// commands ("T", "R" + 6 digits, "W" + 6 + 3 digits), answers "R" with three
// digits from its parameter bytes and stores what "W" writes. Faults: fall
// silent after n received bytes, answer "R" with a reply of another length.
//
// TCodificadorDigifly writes flight records of formats 2 and 3 from known
// values, choosing the delta form of a field whenever the change fits.
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace kit {

class TDigiflySimulado {
 public:
  std::string Identificacion;  // the reply to "V"
  std::string Memoria;         // what follows the echo of "y": pointer, image, trailer
  std::string Ultimo_Vuelo;    // what follows the echo of "z"
  std::vector<uint8_t> Parametros = std::vector<uint8_t>(4096, 0);
  long Mudo_Desde = -1;        // received bytes after which nothing more is answered
  int Largo_Respuesta_R = 3;   // characters of a reply to "R"

  // What the instrument sends back for a chunk it received.
  std::string Responde(const std::string& trozo);
  // Every "W" the instrument took: (address, value).
  std::vector<std::pair<int, int>> Escrituras();
  long Recibidos();

 private:
  std::mutex mutex_;
  std::string comando_;
  long recibidos_ = 0;
  std::vector<std::pair<int, int>> escrituras_;
};

// The reply to "V": name padded to 26 characters, then the five of the
// second text, a blank and the rest.
std::string Identificacion_Digifly(const std::string& nombre, const std::string& texto2 = "V2.01",
                                   const std::string& texto3 = "SN1234");
// Pointer (3 bytes), image, "*", XOR checksum of both and two padding bytes.
std::string Memoria_Digifly(int escritura, const std::string& imagen);

// A ring of n bytes holding a chain of flight blocks from address
// `escritura` on (wrapping at 1700 + n), closed by a pointer of 0xFFFFFF.
std::string Imagen_Digifly(int escritura, int n, const std::vector<std::string>& vuelos, char relleno = '\xEE');

// One sample of a flight.
struct TMuestraDigifly {
  int Altitud = 0, Vario = 0, Vel_Aire = 0, Rumbo = 0;  // m, tenths of m/s, km/h, as recorded
  int Hora = 0;                                          // seconds of the day
  bool Fix = false;
  int Velocidad = 0;                                     // km/h
  float Latitud = 0, Longitud = 0;                       // radians
  bool Dos_Puntos = false;  // format 3 with fix: the two-point flag
  bool Absoluto = false;    // every field in its absolute form
};

class TCodificadorDigifly {
 public:
  explicit TCodificadorDigifly(int formato) : formato_(formato) {}
  // Appends one record; the values the instrument's decoder will hold after
  // it (the delta form of an angle adds in the decoder's float arithmetic).
  TMuestraDigifly Anyade(const TMuestraDigifly& m);
  // Header (day, month, year, hour, minute) and the records so far.
  std::string Vuelo(int dia, int mes, int anyo, int hora, int minuto) const;
  int Registros() const { return registros_; }
  const std::string& Bytes() const { return bytes_; }

 private:
  int formato_;
  int registros_ = 0;
  std::string bytes_;
  TMuestraDigifly previo_;
};

// A format-3 flight of fixes climbing north-east from `hora` on, every
// field changing, most of them as deltas.
std::string Vuelo_Digifly(int hora, int registros);

}  // namespace kit
