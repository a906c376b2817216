#pragma once
// The byte channel under every device connection: a serial port (COM1 is
// port index 0) or, for the moving-map input of other programs, the mailslot
// "senderix_movingmap" that this program creates (port index -100). It opens
// and closes the channel, sets 8N1 without flow control, writes, reads with a
// time-out, empties the queues and raises modem lines; every failure is a
// TXErrorRScom. A port object is used by one thread at a time.
//
// On this platform a read returns the moment its wanted bytes (or, for a
// line read, its end character) are in, or when its time-out has passed;
// a port that went away (an unplugged adapter, a closed pseudo-terminal)
// fails the read instead of staying silent until the time-out.
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "Dstring.h"
#include "Nmea_tx.h"

// The error of a port: a code, for code 2 the call that failed, and errno.
class TXErrorRScom {
 public:
  enum : unsigned {
    YA_CONECTADO = 0,
    NO_ABRE = 1,
    ERROR_SISTEMA = 2,
    ERROR_RECEPCION = 3,
    PUERTO_CERRADO = 4,
    ERROR_TRANSMISION = 5,
  };
  unsigned Codigo = 0;
  DString Detalle;
  unsigned Error_Sistema = 0;

  TXErrorRScom() = default;
  TXErrorRScom(unsigned codigo, const char* detalle, unsigned error_sistema)
      : Codigo(codigo), Detalle(detalle ? detalle : ""), Error_Sistema(error_sistema) {}
  // The code's text, " " + the detail when there is one, and " lasterror= "
  // + the system error when it is not 0.
  void Texto(DString& out) const;
};

[[noreturn]] void Lanza_XErrorRScom(const TXErrorRScom& error);

// What a COM port stands on: a tty, or in tests a port in memory.
class TCanalSerie {
 public:
  virtual ~TCanalSerie() = default;
  // 0 or the errno, as plat::TLineaSerie.
  virtual int Pon_Baudios(int baudios) = 0;
  virtual int Lee(char* buf, int n, int timeout_ms, int fin, int& error) = 0;
  virtual int Escribe(const char* buf, int n, int plazo_ms, int& error) = 0;
  virtual int Vacia(bool salida, bool entrada) = 0;
  // A Windows escape function code (SETDTR 5 ...); failures are ignored.
  virtual void Escape(int funcion) = 0;
};

// Opens the channel of a COM index: the channel, or null with the errno.
using TAbreCanal = std::function<std::unique_ptr<TCanalSerie>(int indice, int& error)>;
// Replaces how COM ports open (tests); null restores the ttys of the COM map.
void Pon_Abridor_Canales(TAbreCanal abridor);

// Windows' escape function codes that Funcion_Escape takes.
enum : int { ESC_SETRTS = 3, ESC_CLRRTS = 4, ESC_SETDTR = 5, ESC_CLRDTR = 6, ESC_SETBREAK = 8, ESC_CLRBREAK = 9 };

inline constexpr int PUERTO_BUZON = -100;
inline constexpr const char* NOMBRE_BUZON = "senderix_movingmap";
inline constexpr int MAX_MENSAJE_BUZON = 400;

class TRscombase : public TPuertoDispositivo {
 public:
  TRscombase();
  ~TRscombase() override;
  TRscombase(const TRscombase&) = delete;
  TRscombase& operator=(const TRscombase&) = delete;

  bool Esta_Abierto() const;
  // Opens COM(indice + 1) or, with PUERTO_BUZON, the mailslot. On an open
  // port throws code 0 whatever the flag; a port that cannot be opened throws
  // code 1, or with the flag clear returns false and stays closed. A failure
  // setting the line closes the port and throws code 2.
  bool Abre(int indice, int baudios, bool lanza);
  void Cierra();
  void Pon_Baudios(int baudios);
  void Pon_Timeouts();
  void Pon_Timeout_Intervalo(int ms);
  void Pon_Timeout_Lectura(int ms);
  // Writes length bytes (-1: the whole text) until all went or the 1000 ms
  // write budget is over (code 5 then, as for a failed write).
  void Escribe(const char* texto, int longitud);
  // Reads up to `deseados` bytes (-1: the input queue size) into out within
  // timeout_ms, and with `fin` >= 0 also stops once that byte is in. The
  // count, 0 when nothing came; a failed read throws code 3 or returns -1
  // without the flag. The mailslot never fails a read.
  int Lee(int timeout_ms, DString& out, int deseados, bool lanza, int fin = -1);
  // Purga(true), Escribe, then Lee(timeout, reply, to read, throw).
  int Pregunta(const char* texto, DString& respuesta, int timeout_ms, int escribir, int leer);
  void Purga(bool comprueba);
  void Funcion_Escape(int funcion);

  int Llamadas_Lectura() const { return llamadas_lectura_; }
  int Indice_Puerto() const { return indice_; }
  int Baudios() const { return baudios_; }
  int Tamano_Cola() const { return tamano_cola_; }
  int Timeout_Intervalo() const { return timeout_intervalo_; }
  int Timeout_Lectura() const { return timeout_lectura_; }
  bool Es_Buzon() const { return buzon_ != nullptr; }

  // What the line-oriented protocols received beyond the line they returned.
  DString Pendiente;
  int Num_Pendiente = 0;

  // TPuertoDispositivo: the whole text; false (and nothing thrown) when the
  // port refused it.
  bool Escribe(const char* texto) override;

 protected:
  virtual void Configura_Buffers();
  virtual void Prepara_Texto(std::string& out, const char* texto, int longitud);

 private:
  // Closes the port and throws code 2 with the label, unless a check is
  // already closing it.
  void Comprueba(int error, const char* etiqueta);
  int Lee_Buzon(int timeout_ms, char* buf, int deseados, int fin);

  int llamadas_lectura_ = 0;
  std::unique_ptr<TCanalSerie> canal_;
  struct TBuzon;
  std::unique_ptr<TBuzon> buzon_;
  int indice_ = 0;
  int baudios_ = 0;
  int tamano_cola_ = 25500;
  int timeout_intervalo_ = 40;
  int timeout_lectura_ = 0;
  int timeout_escritura_ = 1000;
  bool comprobando_ = false;
};
