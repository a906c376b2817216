/*
 * Moves bytes for the device links through one of two back ends: a channel object standing on a
 * tty, or a datagram socket with a queue of unread bytes. A port holds at most one of them, and
 * having either is what counts as open. Opening picks the back end from the index and then applies
 * the line settings; a setting or purge that fails closes the port before the error is thrown.
 * Reads and writes must come between opening and closing, and a question is a purge, a write and a
 * read in that order.
 */
#include "Rscombase.h"

#include <cerrno>
#include <cstring>
#include <mutex>

#include "Enum_serial.h"
#include "Idioma_gps.h"
#include "Plat_serie.h"

// ---------------------------------------------------------------- errors

void TXErrorRScom::Texto(DString& out) const {
  switch (Codigo) {
    case YA_CONECTADO: out = Idioma_Comunicaciones.Texto(149); break;
    case NO_ABRE: out = ""; break;
    case ERROR_SISTEMA: out = Idioma_Comunicaciones.Texto(150); break;
    case ERROR_RECEPCION: out = Idioma_Comunicaciones.Texto(151); break;
    case PUERTO_CERRADO: out = Idioma_Comunicaciones.Texto(152); break;
    case ERROR_TRANSMISION: out = Idioma_Comunicaciones.Texto(153); break;
    default: out = "Error default"; break;
  }
  // Detail and system error are appended independently: code 2 with "SetCommState" and errno 5
  // gives text 150 followed by " SetCommState lasterror= 5".
  if (!Detalle.Es_Vacia()) {
    out.Anade_Texto(" ");
    out.Anade(Detalle);
  }
  if (Error_Sistema != 0) {
    out.Anade_Texto(" lasterror= ");
    out.Anade_Sin_Signo(Error_Sistema);
  }
}

void Lanza_XErrorRScom(const TXErrorRScom& error) { throw TXErrorRScom(error); }

// ---------------------------------------------------------------- channels

namespace {

// Adapts the platform's serial line to the channel interface. Escape codes outside the six cases
// do nothing.
class TCanalTty : public TCanalSerie {
 public:
  int Abre(const char* ruta) { return linea_.Abre(ruta); }
  int Pon_Baudios(int baudios) override { return linea_.Pon_Baudios(baudios); }
  int Lee(char* buf, int n, int timeout_ms, int fin, int& error) override {
    return linea_.Lee(buf, n, timeout_ms, fin, error);
  }
  int Escribe(const char* buf, int n, int plazo_ms, int& error) override {
    return linea_.Escribe(buf, n, plazo_ms, error);
  }
  int Vacia(bool salida, bool entrada) override { return linea_.Vacia(salida, entrada); }
  void Escape(int funcion) override {
    switch (funcion) {
      case ESC_SETRTS: linea_.Pon_RTS(true); break;
      case ESC_CLRRTS: linea_.Pon_RTS(false); break;
      case ESC_SETDTR: linea_.Pon_DTR(true); break;
      case ESC_CLRDTR: linea_.Pon_DTR(false); break;
      case ESC_SETBREAK: linea_.Pon_Break(true); break;
      case ESC_CLRBREAK: linea_.Pon_Break(false); break;
      default: break;
    }
  }

 private:
  plat::TLineaSerie linea_;
};

// Guards g_abridor, which may be replaced while another port is opening.
std::mutex g_abridor_mutex;
TAbreCanal g_abridor;

// An installed opener takes precedence over the COM map. It runs with the mutex held, so it must
// not call Pon_Abridor_Canales itself.
std::unique_ptr<TCanalSerie> Abre_Canal(int indice, int& error) {
  {
    std::lock_guard<std::mutex> l(g_abridor_mutex);
    if (g_abridor) return g_abridor(indice, error);
  }
  const DString ruta = puertos_com::Ruta(indice);
  // An index without a device path is reported as ENOENT, like a missing device.
  if (ruta.Es_Vacia()) {
    error = ENOENT;
    return nullptr;
  }
  auto c = std::make_unique<TCanalTty>();
  error = c->Abre(ruta.Texto());
  if (error) return nullptr;
  return c;
}

}  // namespace

void Pon_Abridor_Canales(TAbreCanal abridor) {
  std::lock_guard<std::mutex> l(g_abridor_mutex);
  g_abridor = std::move(abridor);
}

// The mailslot: a datagram socket and the bytes of messages not yet read.
struct TRscombase::TBuzon {
  plat::TBuzonDatagramas socket;
  // A datagram arrives whole, so whatever a read did not want stays here for the next one.
  std::deque<char> cola;
};

// ---------------------------------------------------------------- port

TRscombase::TRscombase() = default;

// An exception leaving a destructor would end the program, so a failure while closing is dropped.
TRscombase::~TRscombase() {
  try {
    Cierra();
  } catch (...) {
  }
}

bool TRscombase::Esta_Abierto() const { return canal_ || buzon_; }

bool TRscombase::Abre(int indice, int baudios, bool lanza) {
  if (Esta_Abierto()) Lanza_XErrorRScom(TXErrorRScom(TXErrorRScom::YA_CONECTADO, nullptr, 0));
  if (indice == PUERTO_BUZON) {
    // The mailslot is stored in the port only once its socket exists, so a failed creation leaves
    // the port closed.
    auto b = std::make_unique<TBuzon>();
    if (b->socket.Crea(NOMBRE_BUZON, MAX_MENSAJE_BUZON) != 0) {
      if (lanza) Lanza_XErrorRScom(TXErrorRScom(TXErrorRScom::NO_ABRE, nullptr, 0));
      return false;
    }
    buzon_ = std::move(b);
    indice_ = indice;
    return true;
  }
  int error = 0;
  // Other negative indexes, such as -101 for a scan, have no channel and take the cannot-open
  // path.
  canal_ = indice >= 0 ? Abre_Canal(indice, error) : nullptr;
  if (!canal_) {
    if (lanza) Lanza_XErrorRScom(TXErrorRScom(TXErrorRScom::NO_ABRE, nullptr, 0));
    return false;
  }
  indice_ = indice;
  Configura_Buffers();
  // Needs canal_ already set. A refused rate throws from here even when lanza is false.
  Pon_Baudios(baudios);
  Pon_Timeouts();
  return true;
}

void TRscombase::Cierra() {
  if (!Esta_Abierto()) return;
  // Only what came in unread is dropped: bytes written last (a switch-off or
  // delete command that nothing answers) still go out as the port closes.
  if (canal_) canal_->Vacia(false, true);
  canal_.reset();
  buzon_.reset();
}

void TRscombase::Configura_Buffers() {
  // The tty driver sizes its own queues; nothing to ask for.
}

void TRscombase::Pon_Baudios(int baudios) {
  // The rate is recorded before it is applied; the mailslot has no line, so there it is only
  // recorded.
  baudios_ = baudios;
  if (!canal_) {
    if (!buzon_) Lanza_XErrorRScom(TXErrorRScom(TXErrorRScom::PUERTO_CERRADO, nullptr, 0));
    return;
  }
  Comprueba(canal_->Pon_Baudios(baudios), "SetCommState");
}

void TRscombase::Pon_Timeouts() {
  // Reads wait with poll and writes have their budget: the values are only kept.
  timeout_escritura_ = 1000;
}

void TRscombase::Pon_Timeout_Intervalo(int ms) { timeout_intervalo_ = ms; }

void TRscombase::Pon_Timeout_Lectura(int ms) { timeout_lectura_ = ms; }

void TRscombase::Comprueba(int error, const char* etiqueta) {
  // While the flag is set, a nested check returns quietly, so closing cannot replace the error
  // being reported.
  if (error == 0 || comprobando_) return;
  comprobando_ = true;
  try {
    Cierra();
  } catch (...) {
  }
  comprobando_ = false;
  Lanza_XErrorRScom(TXErrorRScom(TXErrorRScom::ERROR_SISTEMA, etiqueta, unsigned(error)));
}

void TRscombase::Prepara_Texto(std::string& out, const char* texto, int longitud) {
  if (!texto) texto = "";
  // An explicit length lets zero bytes through, which binary protocols need; a negative one stops
  // at the terminator.
  out.assign(texto, longitud < 0 ? std::strlen(texto) : size_t(longitud));
}

void TRscombase::Escribe(const char* texto, int longitud) {
  if (!Esta_Abierto()) Lanza_XErrorRScom(TXErrorRScom(TXErrorRScom::PUERTO_CERRADO, nullptr, 0));
  std::string bytes;
  Prepara_Texto(bytes, texto, longitud);
  // Writing to the mailslot is accepted and has no effect.
  if (bytes.empty() || !canal_) return;
  // A busy tty may take only part of the bytes: the rest goes until the
  // budget is over, and what could not go is an error, never lost silently.
  int error = 0;
  const int n = canal_->Escribe(bytes.data(), int(bytes.size()), timeout_escritura_, error);
  // A short write may come without an errno: if 6 of 10 bytes went and error is 0, EIO is
  // reported.
  if (n != int(bytes.size()))
    Lanza_XErrorRScom(TXErrorRScom(TXErrorRScom::ERROR_TRANSMISION, nullptr, unsigned(error ? error : EIO)));
}

bool TRscombase::Escribe(const char* texto) {
  try {
    Escribe(texto, -1);
    return true;
  } catch (const TXErrorRScom&) {
    return false;
  }
}

int TRscombase::Lee(int timeout_ms, DString& out, int deseados, bool lanza, int fin) {
  if (!Esta_Abierto()) Lanza_XErrorRScom(TXErrorRScom(TXErrorRScom::PUERTO_CERRADO, nullptr, 0));
  Pon_Timeout_Lectura(timeout_ms);
  // With the default queue size, -1 asks for 25500 bytes and the buffer gets 25510, leaving room
  // for the final zero.
  if (deseados < 0) deseados = tamano_cola_;
  llamadas_lectura_ = 1;
  char* buf = out.Buffer(deseados + 10);
  if (deseados == 0) {
    buf[0] = 0;
    return 0;
  }
  int n;
  if (buzon_) {
    n = Lee_Buzon(timeout_ms, buf, deseados, fin);
  } else {
    int error = 0;
    // A failed read leaves the port open, unlike a failed setting.
    n = canal_->Lee(buf, deseados, timeout_ms, fin, error);
    if (n < 0) {
      buf[0] = 0;
      if (lanza) Lanza_XErrorRScom(TXErrorRScom(TXErrorRScom::ERROR_RECEPCION, nullptr, unsigned(error)));
      return -1;
    }
  }
  buf[n] = 0;
  return n;
}

int TRscombase::Lee_Buzon(int timeout_ms, char* buf, int deseados, int fin) {
  // The deadline is fixed once, so several messages share one time-out. With 2500 ms and no input,
  // the waits are about 1000, 1000 and 500 ms.
  const int64_t limite = plat::Reloj_Ms() + (timeout_ms > 0 ? timeout_ms : 0);
  int n = 0;
  for (;;) {
    while (n < deseados && !buzon_->cola.empty()) {
      const char c = buzon_->cola.front();
      buzon_->cola.pop_front();
      buf[n++] = c;
      // The cast makes values above 127 match where char is signed. The end character itself is
      // kept in the output.
      if (fin >= 0 && c == char(fin)) return n;
    }
    if (n >= deseados) return n;
    const int64_t resto = limite - plat::Reloj_Ms();
    // A mailslot read waits at most its own 1000 ms.
    const int espera = int(resto <= 0 ? 0 : resto > 1000 ? 1000 : resto);
    std::string mensaje;
    int error = 0;
    // Even with a time-out of 0 the socket is polled once, so a message already waiting is still
    // picked up.
    if (buzon_->socket.Recibe(mensaje, espera, error) != 1) {
      if (plat::Reloj_Ms() >= limite || error) return n;
      continue;
    }
    // If 100 bytes are wanted and a 400-byte message arrives, the loop takes 100 and leaves 300
    // queued.
    buzon_->cola.insert(buzon_->cola.end(), mensaje.begin(), mensaje.end());
  }
}

int TRscombase::Pregunta(const char* texto, DString& respuesta, int timeout_ms, int escribir, int leer) {
  // Purging first keeps leftovers of an earlier exchange from being taken for this answer.
  Purga(true);
  Escribe(texto, escribir);
  return Lee(timeout_ms, respuesta, leer, true);
}

void TRscombase::Purga(bool comprueba) {
  // Messages queued in the mailslot survive a purge; a closed port is an error only when checking
  // was asked for.
  if (!canal_) {
    if (!buzon_ && comprueba) Lanza_XErrorRScom(TXErrorRScom(TXErrorRScom::PUERTO_CERRADO, nullptr, 0));
    return;
  }
  const int salida = canal_->Vacia(true, false);
  if (comprueba) Comprueba(salida, "PurgeComm 1");
  if (!canal_) return;
  const int entrada = canal_->Vacia(false, true);
  if (comprueba) Comprueba(entrada, "PurgeComm 2");
  // Aborting pending transfers (PurgeComm 3 and 4) has no counterpart: no
  // read or write of this port runs in the background.
}

void TRscombase::Funcion_Escape(int funcion) {
  try {
    if (canal_) canal_->Escape(funcion);
  } catch (...) {
  }
}
