/*
 * Plays the instrument's end of the serial dialogue and builds the bytes it serves. Responde
 * assembles commands byte by byte and keeps a half-received one between calls; Escrituras and
 * Recibidos take the same mutex, so another thread can ask for them meanwhile. On the data side
 * TCodificadorDigifly packs samples into records that depend on the one before, so they must be
 * added in flight order. Imagen_Digifly chains finished flights in a ring, and Memoria_Digifly
 * adds pointer and checksum to an image.
 */
#include "Digifly_simulado.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace kit {

// ---------------------------------------------------------------- the instrument

std::string TDigiflySimulado::Responde(const std::string& trozo) {
  std::lock_guard<std::mutex> l(mutex_);
  std::string r;
  for (char c : trozo) {
    ++recibidos_;
    // The count already includes this byte: with Mudo_Desde = 5 the fifth is answered and the
    // sixth is swallowed, without entering comando_ either.
    if (Mudo_Desde >= 0 && recibidos_ > Mudo_Desde) continue;
    if (comando_.empty()) {
      switch (c) {
        case 'V': r += Identificacion; continue;
        case 'y': r += 'y' + Memoria; continue;
        case 'z': r += 'z' + Ultimo_Vuelo; continue;
        case 'T': r += c; continue;
        case 'R': case 'W': comando_ = c; r += c; continue;
        default: continue;  // not a command: no echo
      }
    }
    comando_ += c;
    r += c;
    // The echo of the sixth digit is already in r, so the value follows the whole command:
    // "R000012" with 7 stored at 12 yields "R000012007". An address past the end of Parametros
    // reads as 000.
    if (comando_[0] == 'R' && comando_.size() == 7) {
      const int a = std::atoi(comando_.c_str() + 1);
      char v[8];
      std::snprintf(v, sizeof v, "%03d", a < int(Parametros.size()) ? Parametros[size_t(a)] : 0);
      std::string respuesta(v);
      // Cuts or pads on the right: "007" becomes "00" for a length of 2 and "00700" for 5.
      respuesta.resize(size_t(Largo_Respuesta_R), '0');
      r += respuesta;
      comando_.clear();
    } else if (comando_[0] == 'W' && comando_.size() == 10) {
      // Address and value are adjacent digits, so the address is cut out first; atoi would
      // otherwise read all nine as one number.
      const int a = std::atoi(comando_.substr(1, 6).c_str());
      const int v = std::atoi(comando_.c_str() + 7);
      if (a < int(Parametros.size())) Parametros[size_t(a)] = uint8_t(v);
      // Logged even when the address lies past the table, and with the full number: 300 is logged
      // as 300 while the table keeps its low byte, 44.
      escrituras_.push_back({a, v});
      comando_.clear();
    }
  }
  return r;
}

std::vector<std::pair<int, int>> TDigiflySimulado::Escrituras() {
  std::lock_guard<std::mutex> l(mutex_);
  return escrituras_;
}

long TDigiflySimulado::Recibidos() {
  std::lock_guard<std::mutex> l(mutex_);
  return recibidos_;
}

std::string Identificacion_Digifly(const std::string& nombre, const std::string& texto2, const std::string& texto3) {
  std::string s = nombre;
  s.resize(26, ' ');
  std::string t2 = texto2;
  t2.resize(5, ' ');
  s += t2 + ' ' + texto3;
  if (s.size() < 42) s.resize(42, ' ');
  return s + "\r\n";
}

std::string Memoria_Digifly(int escritura, const std::string& imagen) {
  std::string s{char(escritura >> 16), char(escritura >> 8), char(escritura)};
  uint8_t x = 0;
  for (char c : s) x ^= uint8_t(c);
  for (char c : imagen) x ^= uint8_t(c);
  return s + imagen + '*' + char(x) + "\r\n";
}

std::string Imagen_Digifly(int escritura, int n, const std::vector<std::string>& vuelos, char relleno) {
  std::string img(size_t(n), relleno);
  // Addresses begin at 1700, so escritura must not be lower or the index turns negative. With n =
  // 1000, address 2705 lands on index 5, and dir gives it as 1705.
  auto pon = [&](int u, int c) { img[size_t((u - 1700) % n)] = char(c); };
  auto dir = [&](int u) { return 1700 + (u - 1700) % n; };
  int u = escritura;
  for (const std::string& v : vuelos) {
    const int siguiente = u + 3 + int(v.size());
    const int a = dir(siguiente);
    pon(u, a >> 16);
    pon(u + 1, a >> 8);
    pon(u + 2, a);
    for (size_t i = 0; i < v.size(); ++i) pon(u + 3 + int(i), uint8_t(v[i]));
    u = siguiente;
  }
  // The closing pointer takes three bytes too: all blocks (3 + size each) plus these must fit in
  // n, or the ring overwrites its own start.
  for (int k = 0; k < 3; ++k) pon(u + k, 0xFF);
  return img;
}

std::string Vuelo_Digifly(int hora, int registros) {
  TCodificadorDigifly c(3);
  for (int i = 0; i < registros; ++i) {
    TMuestraDigifly m;
    m.Altitud = 800 + 2 * i;
    m.Vario = 10 + i % 5;
    m.Vel_Aire = 30;
    m.Rumbo = 5;
    m.Hora = hora + 2 * i;
    m.Fix = true;
    m.Velocidad = 35;
    m.Latitud = float(0.72 + i * 10e-7);
    m.Longitud = float(0.03 + i * 10e-7);
    c.Anyade(m);
  }
  return c.Vuelo(12, 6, 2026, hora / 3600 % 24, hora % 3600 / 60);
}

// ---------------------------------------------------------------- the encoder

namespace {

// Packs bits lowest first: writing 5 in three bits at position 9 sets bits 9 and 11, so byte 1
// becomes 0x0A. Bits are only ever set, so each position is written once.
class TEscritorBits {
 public:
  void Escribe(uint32_t v, int n) {
    for (int i = 0; i < n; ++i, ++pos_) {
      if (bytes_.size() <= size_t(pos_ >> 3)) bytes_.push_back(0);
      if ((v >> i) & 1) bytes_[size_t(pos_ >> 3)] |= uint8_t(1 << (pos_ & 7));
    }
  }
  // Grows the buffer even for a false bit. Escribe adds at most one byte per bit, so it relies on
  // the flags having been written up to its start.
  void Bit(int pos, bool v) {
    while (bytes_.size() <= size_t(pos >> 3)) bytes_.push_back(0);
    if (v) bytes_[size_t(pos >> 3)] |= uint8_t(1 << (pos & 7));
  }
  void Salta_A(int pos) { pos_ = pos; }
  bool Lee_Bit(int pos) const { return size_t(pos >> 3) < bytes_.size() && ((bytes_[size_t(pos >> 3)] >> (pos & 7)) & 1); }
  std::string Texto() const { return std::string(bytes_.begin(), bytes_.end()); }

 private:
  std::vector<uint8_t> bytes_;
  int pos_ = 0;
};

// A field's form: absolute when asked or when the change does not fit the delta.
struct TForma {
  bool absoluto;
  bool signo;
  uint32_t magnitud;
};

// Three delta bits hold changes of -7 to 7: 800 to 802 gives magnitude 2, while 800 to 790 falls
// back to the absolute 790. signo belongs to the change in the first case and to the value in the
// second.
TForma Forma(int previo, int nuevo, int bits_delta, bool absoluto) {
  const int d = nuevo - previo;
  if (!absoluto && std::abs(d) < (1 << bits_delta)) return {false, d < 0, uint32_t(std::abs(d))};
  return {true, nuevo < 0, uint32_t(std::abs(nuevo))};
}

}  // namespace

TMuestraDigifly TCodificadorDigifly::Anyade(const TMuestraDigifly& m) {
  const bool f3 = formato_ == 3;
  const bool fix = f3 && m.Fix;
  const TForma alt = Forma(previo_.Altitud, m.Altitud, 3, m.Absoluto);
  const TForma vs = Forma(previo_.Vario, m.Vario, 4, m.Absoluto);
  const TForma as = Forma(previo_.Vel_Aire, m.Vel_Aire, 3, m.Absoluto);
  const TForma hdg = Forma(previo_.Rumbo, m.Rumbo, 2, m.Absoluto);
  const int dt = m.Hora - previo_.Hora;
  // The time has no sign flag, so going back, or ahead by more than 7 s, needs the 17-bit absolute
  // form.
  const bool hora_abs = m.Absoluto || dt < 0 || dt > 7;
  const TForma gs = Forma(previo_.Velocidad, m.Velocidad, 3, m.Absoluto);

  // Starting from the previous sample keeps speed and position unchanged when the record carries
  // no fix.
  TMuestraDigifly r = previo_;
  r.Altitud = int16_t(m.Altitud);
  r.Vario = m.Vario;
  r.Vel_Aire = m.Vel_Aire;
  r.Rumbo = m.Rumbo;
  r.Hora = m.Hora;
  r.Fix = fix;

  TEscritorBits b;
  b.Bit(0, alt.absoluto);
  b.Bit(1, vs.absoluto);
  b.Bit(2, as.absoluto);
  b.Bit(3, hdg.absoluto);
  b.Bit(4, alt.signo);
  b.Bit(5, vs.signo);
  b.Bit(6, as.signo);
  b.Bit(7, hdg.signo);
  b.Bit(8, hora_abs);
  int inicio = 9;
  // The angles: the delta form when the change is a whole number of steps of 1e-7 rad.
  struct TAngulo {
    bool absoluto, signo;
    uint32_t bits;
    float valor;
  };
  auto angulo = [&](float previo, float nuevo) {
    const double pasos = (double(nuevo) - double(previo)) / 1e-7;
    const long k = std::lround(pasos);
    // Near 0.72 rad neighbouring floats are about 6e-8 apart, so many small changes are not whole
    // steps and take the absolute form.
    if (!m.Absoluto && std::labs(k) <= 127 && std::fabs(pasos - double(k)) < 0.01)
      return TAngulo{false, k < 0, uint32_t(std::labs(k)), float(previo + (k < 0 ? -std::labs(k) : std::labs(k)) * 1e-7)};
    const float a = std::fabs(nuevo);
    uint32_t patron;
    std::memcpy(&patron, &a, sizeof patron);
    return TAngulo{true, nuevo < 0, patron, nuevo};
  };
  TAngulo lat{}, lon{};
  if (f3) {
    b.Bit(9, fix);
    inicio = fix ? 18 : 10;
    if (fix) {
      lat = angulo(previo_.Latitud, m.Latitud);
      lon = angulo(previo_.Longitud, m.Longitud);
      b.Bit(11, gs.absoluto);
      b.Bit(12, lat.absoluto);
      b.Bit(13, lon.absoluto);
      b.Bit(14, gs.signo);
      b.Bit(15, lat.signo);
      b.Bit(16, lon.signo);
      b.Bit(17, m.Dos_Puntos);
      r.Velocidad = m.Velocidad;
      r.Latitud = lat.valor;
      r.Longitud = lon.valor;
    }
  }
  b.Salta_A(inicio);
  b.Escribe(alt.magnitud, alt.absoluto ? 16 : 3);
  b.Escribe(vs.magnitud, vs.absoluto ? 8 : 4);
  b.Escribe(as.magnitud, as.absoluto ? 8 : 3);
  b.Escribe(hdg.magnitud, hdg.absoluto ? 6 : 2);
  b.Escribe(uint32_t(hora_abs ? m.Hora : dt), hora_abs ? 17 : 3);
  if (fix) {
    b.Escribe(gs.magnitud, gs.absoluto ? 8 : 3);
    b.Escribe(lat.bits, lat.absoluto ? 32 : 7);
    b.Escribe(lon.bits, lon.absoluto ? 32 : 7);
  }
  // Without a fix, bit 17 is a field bit that the decoder also reads as the two-point flag.
  r.Dos_Puntos = f3 && b.Lee_Bit(17);
  // Each record fills whole bytes: format 3 with a fix and only deltas has 18 + 32 = 50 bits, so 7
  // bytes.
  bytes_ += b.Texto();
  ++registros_;
  previo_ = r;
  return r;
}

std::string TCodificadorDigifly::Vuelo(int dia, int mes, int anyo, int hora, int minuto) const {
  std::string h{char(dia), char(mes), char(anyo - 2000), char(hora), char(minuto), 0, 0, char(formato_),
                char(registros_ >> 8), char(registros_ & 0xFF)};
  return h + bytes_;
}

}  // namespace kit
