/*
 * Turns what the host sends into what the simulated receiver sends back. Recibe_Serie and
 * Recibe_USB take the mutex and pass requests to Responde, which returns the immediate answers
 * and, for a download, only prepares stream_; the caller has to send that stream afterwards. Over
 * serial, Siguiente frames one packet at a time and each ACK moves pos_ on. Over USB the stream
 * follows the answer whole, and TUSBGarminSimulado queues it for the host's reads.
 */
#include "Receptor_garmin.h"

#include <cmath>
#include <cstring>

namespace kit {

namespace {

constexpr char kDle = 0x10;
constexpr char kEtx = 0x03;

int32_t Semicirculos(double grados) { return int32_t(int64_t(grados * 11930464.711111112)); }

template <class T>
std::string Bytes(T v) {
  std::string s(sizeof v, '\0');
  std::memcpy(&s[0], &v, sizeof v);
  return s;
}

std::string Posicion(double lat, double lon) { return Bytes(Semicirculos(lat)) + Bytes(Semicirculos(lon)); }

// Two's complement of the sum, so that id, length, data and checksum add up to 0 modulo 256. The
// ACK of packet 10 has the body 6, 2, 10, 0, which sums to 18 and gets 238.
uint8_t Suma(const std::string& s) {
  uint8_t suma = 0;
  for (char c : s) suma = uint8_t(suma + uint8_t(c));
  return uint8_t(-suma);
}

TPaqueteSim Ack(int id) { return {6, Entero16(id)}; }

}  // namespace

std::string Entero16(int v) { return std::string{char(v & 0xFF), char((v >> 8) & 0xFF)}; }
std::string Entero32(uint32_t v) { return Bytes(v); }

std::string Registro_D108(const std::string& nombre, const std::string& comentario, double lat, double lon,
                          float alt, int16_t simbolo) {
  std::string s;
  s += '\0';         // class
  s += '\xff';       // colour
  s += '\0';         // display
  s += '\x60';       // attributes
  s += Bytes(simbolo);
  s += std::string(4, '\0') + std::string(14, '\xff');
  s += Posicion(lat, lon);
  s += Bytes(alt) + Bytes(1.0e25f) + Bytes(1.0e25f);
  s += "    ";
  s += nombre + '\0' + comentario + '\0' + '\0' + '\0';
  return s;
}

std::string Registro_D301(double lat, double lon, uint32_t hora_garmin, float alt, bool nuevo_segmento) {
  return Posicion(lat, lon) + Bytes(hora_garmin) + Bytes(alt) + Bytes(1.0e25f) + char(nuevo_segmento ? 1 : 0);
}

std::string Registro_D310(const std::string& nombre, uint8_t color) {
  return std::string{'\x01', char(color)} + nombre + '\0';
}

std::string Registro_D201(uint8_t numero, const std::string& comentario) {
  // Cut or padded to exactly 20 characters, so the record is 21 bytes whatever the comment's
  // length.
  std::string c = comentario.substr(0, 20);
  c.resize(20, ' ');
  return char(numero) + c;
}

std::string Registro_D600(int anyo, int mes, int dia, int hora, int minuto, int segundo) {
  return std::string{char(mes), char(dia)} + Entero16(anyo) + Entero16(hora) + char(minuto) + char(segundo);
}

std::string TReceptorGarmin::Trama(const TPaqueteSim& p, bool corrupta) const {
  std::string cuerpo;
  cuerpo += char(uint8_t(p.id));
  cuerpo += char(uint8_t(p.datos.size()));
  cuerpo += p.datos;
  std::string t(1, kDle);
  const uint8_t suma = uint8_t(Suma(cuerpo) + (corrupta ? 1 : 0));
  // Length and checksum count a data byte 0x10 once, though it travels twice: the ACK of packet 16
  // goes out as 10 06 02 10 10 00 E8 10 03 in hexadecimal. The checksum is doubled too when it
  // equals kDle.
  for (char c : cuerpo + char(suma)) {
    t += c;
    if (c == kDle) t += kDle;
  }
  return t + kDle + kEtx;
}

std::string TReceptorGarmin::Datos_Array() const {
  if (!Array_Crudo.empty()) return Array_Crudo;
  std::string a;
  for (auto [tag, num] : Array) a += tag + Entero16(num);
  return a;
}

// The count is position 0, the data start at 1 and the end packet, which carries the command,
// comes last. Corrompe and Calla_Desde count in these positions.
std::vector<TPaqueteSim> TReceptorGarmin::Stream(int orden, const std::vector<TPaqueteSim>& datos) {
  std::vector<TPaqueteSim> s;
  s.push_back({27, Entero16(int(datos.size()))});
  s.insert(s.end(), datos.begin(), datos.end());
  s.push_back({12, Entero16(orden)});
  return s;
}

// Needs mutex_ held by the caller. A product request that is not to be answered gets no ACK
// either.
std::vector<TPaqueteSim> TReceptorGarmin::Responde(const TPaqueteSim& p, bool usb) {
  std::vector<TPaqueteSim> r;
  auto ack = [&](int id) {
    if (!usb) r.push_back(Ack(id));
  };
  if (p.id == 254) {
    if (!Contesta_Producto) return r;
    ack(254);
    std::string datos = Entero16(Producto) + Entero16(200);
    for (const std::string& d : Descripciones) datos += d + '\0';
    r.push_back({255, datos});
    return r;
  }
  if (p.id != 10) {
    ack(p.id);  // an upload record, a records count, the serial-number request ...
    return r;
  }
  // Low byte first: 0x31, 0x02 gives 561. Data too short for a command give -1, which matches no
  // case but is still logged and acknowledged.
  const int orden = p.datos.size() >= 2 ? uint8_t(p.datos[0]) | uint8_t(p.datos[1]) << 8 : -1;
  ordenes_.push_back(orden);
  ack(10);
  const std::vector<TPaqueteSim>* stream = nullptr;
  switch (orden) {
    case 6: stream = &Tracks; break;
    case 7: stream = &Balizas; break;
    case 4: stream = &Rutas; break;
    case 1: stream = &Almanaque; break;
    case 117: stream = &Vueltas; break;
    case 561: stream = &Cursos; break;
    case 562: stream = &Vueltas_Curso; break;
    case 564: stream = &Tracks_Curso; break;
    case 563: stream = &Puntos_Curso; break;
    case 5: r.push_back({14, Fecha}); break;
    case 2: {
      const double lat = Lat * M_PI / 180, lon = Lon * M_PI / 180;
      r.push_back({17, Bytes(lat) + Bytes(lon)});
      break;
    }
    case 14:
      if (Numero_Serie >= 0) r.push_back({38, Entero32(uint32_t(Numero_Serie))});
      break;
    case 49: r.insert(r.end(), PVT.begin(), PVT.end()); break;
    case 565:
      if (!Limites_Cursos.empty()) r.push_back({1066, Limites_Cursos});
      break;
    default: break;
  }
  // An empty list also gets here and sends a count of 0 and the end. A new download replaces an
  // unfinished one, and its faults strike afresh.
  if (stream) {
    stream_ = Stream(orden, *stream);
    pos_ = 0;
    stream_nuevo_ = true;
    ya_corrompidos_.clear();
  }
  return r;
}

// Does not move pos_, so the same packet can be sent again after a NAK. Once the end packet is
// framed the stream is dropped, and the host's ACK of it then finds nothing to advance.
std::string TReceptorGarmin::Siguiente() {
  if (pos_ >= stream_.size()) return {};
  if (Calla_Desde >= 0 && int(pos_) >= Calla_Desde) return {};
  const TPaqueteSim& p = stream_[pos_];
  const bool corrupta = Corrompe.count(int(pos_)) && !ya_corrompidos_.count(int(pos_));
  if (corrupta) ya_corrompidos_.insert(int(pos_));
  std::string t = Trama(p, corrupta);
  if (p.id == 12) {  // the end waits for nothing
    stream_.clear();
    pos_ = 0;
  }
  return t;
}

std::string TReceptorGarmin::Recibe_Serie(const std::string& trozo) {
  std::lock_guard<std::mutex> l(mutex_);
  if (Eco) return trozo;
  entrada_ += trozo;
  std::string salida;
  for (;;) {
    size_t fin = std::string::npos;
    // Starts after the opening kDle and steps over doubled pairs. Without that, a data byte 0x10
    // followed by a checksum of 0x03, sent as 10 10 03, would look like the end of the frame.
    for (size_t i = 1; i + 1 < entrada_.size(); ++i) {
      if (entrada_[i] != kDle) continue;
      if (entrada_[i + 1] == kEtx) {
        fin = i + 2;
        break;
      }
      ++i;  // a doubled kDle
    }
    if (fin == std::string::npos) return salida;
    std::string t = entrada_.substr(0, fin);
    entrada_.erase(0, fin);
    // Unstuff and read id, length and data.
    std::string plano;
    for (size_t i = 0; i < t.size(); ++i) {
      plano += t[i];
      if (i > 0 && i + 2 < t.size() && t[i] == kDle && t[i + 1] == kDle) ++i;
    }
    // A frame without data is 6 bytes: DLE, id, length, checksum, DLE, ETX. Frames that do not fit
    // their length byte are dropped unanswered and unlogged.
    if (plano.size() < 6 || plano[0] != kDle) continue;
    const size_t n = uint8_t(plano[2]);
    if (plano.size() != n + 6) continue;
    TPaqueteSim p{uint8_t(plano[1]), plano.substr(3, n)};
    recibidos_.push_back(p);
    if (p.id == 6) {
      // An ACK has two meanings: during a download it asks for the next packet, otherwise the
      // first one after a product request releases the texts and the array.
      if (!stream_.empty()) {
        ++pos_;
        salida += Siguiente();
      } else if (!array_enviado_) {
        // The product data acknowledged: the extended texts and the protocol array.
        array_enviado_ = true;
        for (const std::string& s : Textos_Extendidos) salida += Trama({248, s + '\0'}, false);
        if (Con_Array) {
          salida += Trama({253, Datos_Array()}, false);
        }
      }
      continue;
    }
    if (p.id == 21) {
      ++naks_;
      if (stream_.empty()) continue;
      if (Inesperado_Por_NAK)
        salida += Trama({200, "??"}, false);
      else if (!(Calla_Desde >= 0 && int(pos_) >= Calla_Desde))
        salida += Trama(stream_[pos_], false);
      continue;
    }
    if (p.id == 254) array_enviado_ = false;
    for (const TPaqueteSim& r : Responde(p, false)) salida += Trama(r, false);
    // Only a command that has just started a download sends a packet here; any other packet
    // arriving in mid-download must not repeat the one waiting for its ACK.
    if (stream_nuevo_) salida += Siguiente();
    stream_nuevo_ = false;
  }
}

std::vector<TPaqueteSim> TReceptorGarmin::Recibe_USB(const TPaqueteSim& p) {
  std::lock_guard<std::mutex> l(mutex_);
  recibidos_.push_back(p);
  std::vector<TPaqueteSim> r = Responde(p, true);
  if (p.id == 254 && Contesta_Producto) {
    for (const std::string& s : Textos_Extendidos) r.push_back({248, s + '\0'});
    if (Con_Array) {
      r.push_back({253, Datos_Array()});
    }
  }
  if (!stream_.empty()) {
    // With Calla_Desde at 3, packets 0 to 2 go out and the rest are lost. Clearing the stream
    // keeps the next written packet from sending it again.
    const size_t fin = Calla_Desde >= 0 ? std::min(stream_.size(), size_t(Calla_Desde)) : stream_.size();
    r.insert(r.end(), stream_.begin(), stream_.begin() + long(fin));
    stream_.clear();
  }
  stream_nuevo_ = false;
  return r;
}

std::vector<TPaqueteSim> TReceptorGarmin::Recibidos() {
  std::lock_guard<std::mutex> l(mutex_);
  return recibidos_;
}

std::vector<int> TReceptorGarmin::Ordenes() {
  std::lock_guard<std::mutex> l(mutex_);
  return ordenes_;
}

// ---------------------------------------------------------------- USB

namespace {

std::string Trama_USB(int capa, int id, const std::string& datos) {
  std::string t(12, '\0');
  t[0] = char(capa);
  t[4] = char(id & 0xFF);
  t[5] = char(id >> 8);
  t[8] = char(datos.size() & 0xFF);
  t[9] = char(datos.size() >> 8);
  return t + datos;
}

}  // namespace

int TUSBGarminSimulado::Copia(const std::string& t, uint8_t* datos, int n) {
  const int k = std::min(n, int(t.size()));
  std::memcpy(datos, t.data(), size_t(k));
  return k;
}

int TUSBGarminSimulado::Escribe(const uint8_t* datos, int n, int) {
  if (n < 12) return -1;
  const std::string t(reinterpret_cast<const char*>(datos), size_t(n));
  std::vector<TPaqueteSim> respuesta;
  {
    // Held only while logging: the receiver takes its own mutex in Recibe_USB, and the two are
    // never held together.
    std::lock_guard<std::mutex> l(mutex_);
    Escrito.push_back(t);
  }
  const int capa = datos[0];
  const int id = datos[4] | datos[5] << 8;
  const int len = datos[8] | datos[9] << 8;
  if (capa == 0) {
    if (id == 5) {
      std::lock_guard<std::mutex> l(mutex_);
      interrupcion_.push_back(Trama_USB(0, 6, Entero32(unidad_)));
    }
    return n;
  }
  // The length in the header is limited to the bytes that really came after its 12.
  respuesta = r_.Recibe_USB({id, t.substr(12, size_t(std::min(len, n - 12)))});
  std::lock_guard<std::mutex> l(mutex_);
  for (const TPaqueteSim& p : respuesta) bulk_.push_back(Trama_USB(20, p.id, p.datos));
  // One notice covers all the packets of an answer. It is queued under the same lock as they are,
  // so a host that reads it finds them ready.
  if (!respuesta.empty()) interrupcion_.push_back(Trama_USB(0, 2, ""));
  return n;
}

// Returns 0 at once when nothing is queued, without waiting for the time-out. A packet larger than
// the buffer is cut and its tail is lost, as the whole entry is removed.
int TUSBGarminSimulado::Lee_Bulk(uint8_t* datos, int n, int) {
  std::lock_guard<std::mutex> l(mutex_);
  if (bulk_.empty()) return 0;
  const int k = Copia(bulk_.front(), datos, n);
  bulk_.pop_front();
  return k;
}

int TUSBGarminSimulado::Lee_Interrupcion(uint8_t* datos, int n, int) {
  std::lock_guard<std::mutex> l(mutex_);
  if (interrupcion_.empty()) return 0;
  const int k = Copia(interrupcion_.front(), datos, n);
  interrupcion_.pop_front();
  return k;
}

}  // namespace kit
