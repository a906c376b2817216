#pragma once
// A simulated Garmin receiver for the device tests and benchmarks: it answers
// the product request (with or without the data byte), the commands of the
// downloads (tracks, waypoints, routes, almanac, laps, courses, date, position,
// serial number, live data) and takes uploads, keeping every packet it got.
// Over serial each packet of a download waits for the host's ACK and a NAK
// has it sent again, as receivers do; over USB (TUSBGarminSimulado) nothing
// is acknowledged and a download goes out whole, one bulk read per packet.
//
// Faults: a packet sent corrupted the first time, silence from a packet on,
// an unexpected packet in answer to every NAK, a line that echoes.
//
// Records are built here byte by byte, not with the program's writers.
#include <cstdint>
#include <deque>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Usb_garmin.h"

namespace kit {

struct TPaqueteSim {
  int id = 0;
  std::string datos;
};

// Record builders (little-endian, positions in semicircles of WGS 84).
std::string Registro_D108(const std::string& nombre, const std::string& comentario, double lat, double lon,
                          float alt, int16_t simbolo);
std::string Registro_D301(double lat, double lon, uint32_t hora_garmin, float alt, bool nuevo_segmento);
std::string Registro_D310(const std::string& nombre, uint8_t color);
std::string Registro_D201(uint8_t numero, const std::string& comentario);
std::string Registro_D600(int anyo, int mes, int dia, int hora, int minuto, int segundo);
std::string Entero16(int v);
std::string Entero32(uint32_t v);

class TReceptorGarmin {
 public:
  // Identity.
  int Producto = 41;
  std::vector<std::string> Descripciones{"GPS SIMULADO Software Version 2.00"};
  std::vector<std::string> Textos_Extendidos;                 // packets 248
  bool Con_Array = true;
  std::vector<std::pair<char, int>> Array{{'P', 0}, {'L', 1}, {'A', 10}, {'A', 100}, {'D', 108}, {'A', 201},
                                          {'D', 202}, {'D', 108}, {'D', 210}, {'A', 301}, {'D', 310}, {'D', 301}, {'A', 600},
                                          {'D', 600}};
  std::string Array_Crudo;  // when not empty, the array's bytes as they stand
  int64_t Numero_Serie = 3456789012;  // -1: no answer
  bool Contesta_Producto = true;
  bool Eco = false;  // every byte comes back as it was written

  // What the downloads send (packet id and data, without records count and end).
  std::vector<TPaqueteSim> Balizas;
  std::vector<TPaqueteSim> Tracks;
  std::vector<TPaqueteSim> Rutas;
  std::vector<TPaqueteSim> Almanaque;
  std::vector<TPaqueteSim> Vueltas;
  std::vector<TPaqueteSim> Cursos, Vueltas_Curso, Tracks_Curso, Puntos_Curso;
  std::string Limites_Cursos;  // data of packet 1066; empty: answer with nothing
  std::string Fecha = Registro_D600(2007, 12, 25, 14, 30, 5);
  double Lat = 41.5, Lon = 2.25;  // position answer, degrees
  std::vector<TPaqueteSim> PVT;   // sent once after command 49

  // Faults, by position in the download's stream (0 is the records count).
  std::set<int> Corrompe;         // sent with a bad checksum the first time
  int Calla_Desde = -1;           // from this packet on nothing is sent
  bool Inesperado_Por_NAK = false;  // every NAK is answered with packet 200

  // Serial: the bytes to send back for bytes received.
  std::string Recibe_Serie(const std::string& trozo);
  // USB: the packets to queue for one written USB packet.
  std::vector<TPaqueteSim> Recibe_USB(const TPaqueteSim& p);

  // Everything the host sent, in order (ACKs and NAKs included).
  std::vector<TPaqueteSim> Recibidos();
  std::vector<int> Ordenes();
  int Naks() const { return naks_; }

 private:
  // The answer to one packet (over serial with its ACK).
  std::vector<TPaqueteSim> Responde(const TPaqueteSim& p, bool usb);
  std::vector<TPaqueteSim> Stream(int orden, const std::vector<TPaqueteSim>& datos);
  std::string Trama(const TPaqueteSim& p, bool corrupta) const;
  std::string Siguiente();
  std::string Datos_Array() const;

  std::mutex mutex_;
  std::string entrada_;
  std::vector<TPaqueteSim> recibidos_;
  std::vector<int> ordenes_;
  // The download being sent over serial: the packet at `pos_` waits for its ACK.
  std::vector<TPaqueteSim> stream_;
  size_t pos_ = 0;
  bool stream_nuevo_ = false;   // a command just started one: its first packet goes now
  bool array_enviado_ = true;   // false from a product request until its data are acknowledged
  std::set<int> ya_corrompidos_;
  int naks_ = 0;
};

// The receiver behind the USB transport: packets queue on the bulk endpoint
// behind a data-available notice on the interrupt endpoint.
class TUSBGarminSimulado : public TTransporteUSBGarmin {
 public:
  explicit TUSBGarminSimulado(TReceptorGarmin& r, uint32_t unidad = 12345) : r_(r), unidad_(unidad) {}
  int Escribe(const uint8_t* datos, int n, int timeout_ms) override;
  int Lee_Bulk(uint8_t* datos, int n, int timeout_ms) override;
  int Lee_Interrupcion(uint8_t* datos, int n, int timeout_ms) override;
  std::vector<std::string> Escrito;  // every USB packet the host wrote

 private:
  static int Copia(const std::string& trama, uint8_t* datos, int n);
  TReceptorGarmin& r_;
  uint32_t unidad_;
  std::mutex mutex_;
  std::deque<std::string> interrupcion_;
  std::deque<std::string> bulk_;
  bool aviso_pendiente_ = false;
};

}  // namespace kit
