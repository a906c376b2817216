#pragma once
// The simulated devices that device tests talk to, shared by every protocol's
// tests and benchmarks.
//
// TPty: a pseudo-terminal pair; the slave is what the program opens as a COM
// port (Entra_Como_COM puts it in the COM map), the master is the device's end.
//
// TDispositivoSimulado: a thread on the master that runs a script of steps:
// wait for a request, send a reply (paced at a baud rate by absolute
// deadlines, split across writes, cut short after N bytes), answer whatever
// comes with a function (an ACK answered by a NAK ...), stay silent, hang up
// (an unplugged adapter: the master closes). Helpers build NMEA lines,
// corrupt checksums, garbage without line ends, and Garmin frames, also with
// a record longer than its length byte.
//
// TCanalMemoria: a COM port in memory on a virtual clock, so that time-out
// paths run without waiting: bytes are scheduled at virtual times, a read
// that finds none advances the clock to its deadline.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Rscombase.h"

namespace kit {

class TPty {
 public:
  TPty();
  ~TPty();
  TPty(const TPty&) = delete;
  TPty& operator=(const TPty&) = delete;
  int Maestro() const { return maestro_; }
  const std::string& Ruta_Esclavo() const { return ruta_; }
  // Maps the slave to the COM index in the COM map (COM1 = 0).
  void Entra_Como_COM(int indice) const;
  // Closes the device's end: the program's port sees a hang-up.
  void Cierra_Maestro();

 private:
  int maestro_ = -1;
  int esclavo_ = -1;  // kept open so the master never reads end of file while the port is closed
  std::string ruta_;
};

class TDispositivoSimulado {
 public:
  explicit TDispositivoSimulado(TPty& pty);
  ~TDispositivoSimulado();

  // Output pacing: 10 bits a byte at this rate, by absolute deadlines; 0 sends at once.
  TDispositivoSimulado& Baudios(int baudios);
  // Waits until these bytes have come in (after what earlier steps consumed).
  TDispositivoSimulado& Espera(const std::string& peticion, int timeout_ms = 5000);
  // Waits until n more bytes have come in.
  TDispositivoSimulado& Espera_Bytes(size_t n, int timeout_ms = 5000);
  TDispositivoSimulado& Envia(const std::string& datos);
  // Sends the pieces cut at these offsets, with a pause between writes.
  TDispositivoSimulado& Envia_Partido(const std::string& datos, const std::vector<size_t>& cortes, int pausa_ms);
  // Sends only the first n bytes and then nothing more (a device that falls silent).
  TDispositivoSimulado& Envia_Cortado(const std::string& datos, size_t n);
  TDispositivoSimulado& Silencio(int ms);
  // For `veces` chunks received (or until `timeout_ms` passes), sends what the
  // function answers to each chunk.
  TDispositivoSimulado& Responde(std::function<std::string(const std::string&)> respuesta, int veces,
                                 int timeout_ms = 5000);
  TDispositivoSimulado& Paso(std::function<void(TDispositivoSimulado&)> paso);
  TDispositivoSimulado& Cuelga();

  void Arranca();
  // Waits for the script to end (every waiting step has its own time-out);
  // false when a step timed out.
  bool Termina();
  // Everything the device received so far.
  std::string Recibido();
  // Writes at once from the script thread (for Paso).
  void Escribe(const std::string& datos);

 private:
  void Corre();
  bool Lee_Hasta(const std::function<bool()>& listo, int timeout_ms);

  TPty& pty_;
  int baudios_ = 0;
  std::vector<std::function<bool()>> pasos_;
  std::thread hilo_;
  std::mutex mutex_;
  std::string recibido_;
  size_t consumido_ = 0;
  std::atomic<bool> fin_{false};
  std::atomic<bool> fallo_{false};
  int64_t siguiente_byte_us_ = 0;
};

// ---- frames and lines

// "$" + cuerpo + "*" + checksum + CR LF.
std::string Linea_NMEA(const std::string& cuerpo);

// The reading side of a scripted test protocol: one line of what came
// (without its end), kept apart from what followed it in the same read.
class TLectorLineas {
 public:
  bool Linea(TRscombase& puerto, int timeout_ms, std::string& l) {
    while (resto_.find('\n') == std::string::npos) {
      DString trozo;
      if (puerto.Lee(timeout_ms, trozo, -1, true, '\n') == 0) return false;
      resto_.append(trozo.Texto(), size_t(trozo.Longitud()));
    }
    const size_t fin = resto_.find('\n');
    l = resto_.substr(0, fin);
    if (!l.empty() && l.back() == '\r') l.pop_back();
    resto_.erase(0, fin + 1);
    return true;
  }

 private:
  std::string resto_;
};
// The same line with a wrong checksum.
std::string Corrompe_Checksum(const std::string& linea);
// n bytes without '$', CR or LF.
std::string Basura(size_t n, unsigned semilla = 1);
// DLE, id, length, data, checksum, DLE ETX, with DLE stuffing.
std::string Trama_Garmin(uint8_t id, const std::string& datos);
// A frame whose length byte is smaller than the data it carries.
std::string Trama_Garmin_Larga(uint8_t id, const std::string& datos, uint8_t longitud);
// The frame with its checksum byte changed.
std::string Corrompe_Trama_Garmin(const std::string& trama);

// ---- a port in memory on a virtual clock

class TCanalMemoria : public TCanalSerie {
 public:
  struct TEstado {
    std::mutex mutex;
    int64_t reloj_ms = 0;          // virtual time
    std::vector<std::pair<int64_t, std::string>> llegadas;  // bytes and when they arrive
    std::string escrito;
    std::vector<int> pedidos;      // byte counts that reads asked for
    int max_escritura = -1;        // bytes a write takes before the budget runs out (-1 all)
    bool colgado = false;
    int baudios = 0;
  };
  explicit TCanalMemoria(std::shared_ptr<TEstado> e) : e_(std::move(e)) {}
  int Pon_Baudios(int baudios) override;
  int Lee(char* buf, int n, int timeout_ms, int fin, int& error) override;
  int Escribe(const char* buf, int n, int plazo_ms, int& error) override;
  int Vacia(bool salida, bool entrada) override;
  void Escape(int) override {}

  // Installs ports in memory for every COM index, all on this state.
  static std::shared_ptr<TEstado> Instala();
  static void Desinstala();

 private:
  std::shared_ptr<TEstado> e_;
};

}  // namespace kit
