// The Digifly flight records: a 10-byte header, then bit-packed records of
// up to 19 bytes, each a set of flags followed by absolute or delta fields.
#include <algorithm>
#include <cstring>
#include <string>

#include "Datums.h"
#include "Evento_gps.h"
#include "Protocolo_graviter.h"
#include "Punt_grados.h"
#include "Punt_utm.h"
#include "Puerto_com.h"
#include "Vol_gps.h"

namespace {

constexpr int kVentana = 19;  // the longest record: 145 bits
constexpr double kGrados_Radian = 57.295779;  // the instrument's own factor
constexpr double kKmh_Ms_Digifly = 0.2777777777777778;
constexpr const char* kRegistro_I = "I043639VAR4042IAS4345HDM4648GSP\r\n";

// Where a flight's bytes come from.
class TFuenteVuelo {
 public:
  virtual ~TFuenteVuelo() = default;
  // Up to n bytes; how many came (0: nothing more).
  virtual int Toma(uint8_t* destino, int n) = 0;
  virtual bool Es_Puerto() const = 0;
};

// One timed read a request.
class TFuentePuerto : public TFuenteVuelo {
 public:
  TFuentePuerto(TRscombase& puerto, int timeout) : puerto_(puerto), timeout_(timeout) {}
  int Toma(uint8_t* destino, int n) override {
    DString leido;
    const int k = puerto_.Lee(timeout_, leido, n, true);
    if (k > 0) std::memcpy(destino, leido.Texto(), size_t(k));
    return k > 0 ? k : 0;
  }
  bool Es_Puerto() const override { return true; }

 private:
  TRscombase& puerto_;
  int timeout_;
};

class TFuenteBloque : public TFuenteVuelo {
 public:
  TFuenteBloque(const uint8_t* datos, int largo) : datos_(datos), resto_(largo) {}
  int Toma(uint8_t* destino, int n) override {
    const int k = std::min(n, resto_);
    if (k > 0) std::memcpy(destino, datos_, size_t(k));
    datos_ += k;
    resto_ -= k;
    return k;
  }
  bool Es_Puerto() const override { return false; }

 private:
  const uint8_t* datos_;
  int resto_;
};

// The record's bits, least significant bit of byte 0 first.
class TBits {
 public:
  TBits(const uint8_t* b, int pos) : b_(b), pos_(pos) {}
  uint32_t Lee(int n) {
    uint32_t v = 0;
    for (int i = 0; i < n; ++i, ++pos_) v |= uint32_t((b_[pos_ >> 3] >> (pos_ & 7)) & 1) << i;
    return v;
  }
  int Posicion() const { return pos_; }

 private:
  const uint8_t* b_;
  int pos_;
};

void Campo16(TBits& b, int16_t& x, bool absoluto, int bits_abs, int bits_delta, bool signo) {
  int m = int(b.Lee(absoluto ? bits_abs : bits_delta));
  if (signo) m = -m;
  x = absoluto ? int16_t(m) : int16_t(x + m);
}

void Campo_Angulo(TBits& b, float& x, bool absoluto, bool signo) {
  if (absoluto) {
    const uint32_t patron = b.Lee(32);
    float f;
    std::memcpy(&f, &patron, sizeof f);
    x = signo ? -f : f;
  } else {
    const int m = int(b.Lee(7));
    x = float(x + (signo ? -m : m) * 1e-7);
  }
}

// The fields of one record into the state; the bytes it took.
int Lee_Registro(const uint8_t* v, TEstadoRegistroDigifly& e) {
  const uint8_t f0 = v[0], f1 = v[1];
  const bool formato3 = e.Formato == 3;
  // Flag bits at or beyond the start are field bits as well.
  TBits b(v, formato3 ? ((f1 & 0x02) ? 18 : 10) : 9);
  Campo16(b, e.Altitud, f0 & 0x01, 16, 3, f0 & 0x10);
  Campo16(b, e.Vario, f0 & 0x02, 8, 4, f0 & 0x20);
  Campo16(b, e.Vel_Aire, f0 & 0x04, 8, 3, f0 & 0x40);
  Campo16(b, e.Rumbo, f0 & 0x08, 6, 2, f0 & 0x80);
  if (f1 & 0x01)
    e.Hora = int32_t(b.Lee(17));
  else
    e.Hora += int32_t(b.Lee(3));
  e.Hay_Fix = formato3 && (f1 & 0x02);
  if (e.Hay_Fix) {
    Campo16(b, e.Velocidad, f1 & 0x08, 8, 3, f1 & 0x40);
    Campo_Angulo(b, e.Latitud, f1 & 0x10, f1 & 0x80);
    Campo_Angulo(b, e.Longitud, f1 & 0x20, v[2] & 0x01);
  }
  return (b.Posicion() + 7) / 8;
}

void Emite_Punto(const TEstadoRegistroDigifly& e, TTempsUTC& hora, TVolGPS& track) {
  auto* q = new TPuntVol(&track);
  TPuntoGrados g(e.Lon_Punto * kGrados_Radian, e.Lat_Punto * kGrados_Radian, e.Altitud);
  DString error;
  bool ok;
  try {
    ok = Transforma_Grados_Datum(g, 0, -1, error);
  } catch (...) {
    ok = false;  // no datum list
  }
  if (ok) {
    q->Coord.Asigna_Grados(g);
  } else {
    q->Coord.Asigna_UTM(TPuntoUTM());
  }
  q->Estado = uint8_t((e.Hay_Fix && ok ? ESTADO_PUNTO_POSICION : 0) | 0x1C);

  int s = e.Hora_Punto;
  int h = s / 3600;
  while (h >= 24) h -= 24;
  TTempsUTC t = hora;
  t.Hora = h;
  t.Minuto = s % 3600 / 60;
  t.Segundo = float(s % 60);
  if (t.Menor(hora) && h < 2 && hora.Hora > 22) t.Suma(TDifTemps(86400));
  hora = t;
  q->Hora = t;

  q->Coord.Altitud = e.Altitud;
  q->Alt_Baro = e.Altitud;
  q->Velocidad = float(e.Velocidad * kKmh_Ms_Digifly);
  q->Vel_Aire = float(e.Vel_Aire * kKmh_Ms_Digifly);
  q->Rumbo = e.Rumbo;
  q->Vario = float(e.Vario * 0.1);
  track.Anyade_Punto(q, false, false);
}

// The points of a record: none in format 2; two for a format-3 record with
// the two-point flag, the first of them midway from the last fix when there
// was one.
void Emite_Puntos(TEstadoRegistroDigifly& e, uint8_t f2, TTempsUTC& hora, TVolGPS& track) {
  if (e.Formato == 2) return;
  const int n = e.Formato == 3 && (f2 & 0x02) ? 2 : 1;
  for (int k = 0; k < n; ++k) {
    if (k == 0 && (f2 & 0x02) && e.Hora_Ultimo_Fix != 0) {
      e.Hora_Punto = e.Hora_Ultimo_Fix + (e.Hora - e.Hora_Ultimo_Fix) / 2;
      e.Lat_Punto = float(e.Lat_Ultimo_Fix + (e.Latitud - e.Lat_Ultimo_Fix) * 0.5);
      e.Lon_Punto = float(e.Lon_Ultimo_Fix + (e.Longitud - e.Lon_Ultimo_Fix) * 0.5);
    } else {
      e.Hora_Punto = e.Hora_Ultimo_Fix = e.Hora;
      e.Lat_Punto = e.Lat_Ultimo_Fix = e.Latitud;
      e.Lon_Punto = e.Lon_Ultimo_Fix = e.Longitud;
    }
    Emite_Punto(e, hora, track);
  }
}

// Points recorded before the first fix take its position, keeping their altitudes.
void Completa_Primeros(TVolGPS& track) {
  int primero = -1;
  for (int i = 0; i < track.Num_Puntos() && primero < 0; ++i)
    if (track.Punto(i).Estado & ESTADO_PUNTO_POSICION) primero = i;
  for (int i = 0; i < primero; ++i) {
    TPuntVol& p = track.Punto(i);
    const float alt = p.Coord.Altitud;
    p.Coord = track.Punto(primero).Coord;
    p.Coord.Altitud = alt;
  }
}

void Decodifica(TEventoGPS* evento, TFuenteVuelo& fuente, TVolGPS& track, TCancela cancela) {
  uint8_t cab[10] = {};
  const int n = fuente.Toma(cab, 10);
  if (n < 10) Lanza_ErrorPr(true, "Error Graviter 1", std::string(reinterpret_cast<char*>(cab), size_t(n)).c_str());
  TTempsUTC hora = TTempsUTC::TTempsUTC_Fecha(2000 + cab[2], cab[1], cab[0], cab[3], cab[4], 0);
  TEstadoRegistroDigifly e;
  e.Formato = cab[7];
  const int registros = cab[8] << 8 | cab[9];
  if (evento) evento->Notifica(MSG_TOTAL_ELEMENTOS, registros, 0);

  uint8_t v[kVentana] = {};
  int validos = 0;
  bool agotado = false;
  auto rellena = [&] {
    const int k = fuente.Toma(v + validos, kVentana - validos);
    if (k <= 0)
      agotado = true;
    else
      validos += k;
  };
  for (int r = 0; r < registros && !(cancela && *cancela); ++r) {
    if (!agotado && validos < kVentana) rellena();
    if (r % 20 == 0 && evento) evento->Notifica(MSG_ELEMENTO, r > 300 ? 3 : 1, r);
    TEstadoRegistroDigifly siguiente;
    int usados;
    for (;;) {
      siguiente = e;
      usados = validos > 0 ? Lee_Registro(v, siguiente) : kVentana + 1;
      if (usados <= validos || agotado || validos == kVentana) break;
      rellena();  // a read that brought part of what was asked
    }
    // A record that runs past the bytes received: the flight stopped short.
    if (usados > validos) {
      if (fuente.Es_Puerto()) Lanza_ErrorPr(true, "Error Graviter 20", "");
      break;
    }
    e = siguiente;
    Emite_Puntos(e, v[2], hora, track);
    std::memmove(v, v + usados, size_t(kVentana - usados));
    validos -= usados;
    std::memset(v + validos, 0, size_t(kVentana - validos));
  }
  Completa_Primeros(track);
  track.Datos_IGC.Registro_I = kRegistro_I;
  track.Campos_Punto.Lee_Registro_I(kRegistro_I);
  track.Recalculate(true);
}

}  // namespace

void TProtocoloGraviter::Decodifica_Vuelo(TEventoGPS* evento, const uint8_t* datos, int largo, TVolGPS& track,
                                          TCancela cancela) {
  TFuenteBloque fuente(datos, largo);
  Decodifica(evento, fuente, track, cancela);
}

void TProtocoloGraviter::Recibe_Ultimo_Vuelo(TEventoGPS* evento, VectorP<TVolGPS>& tracks, TRscombase& puerto,
                                             TCancela cancela) {
  puerto.Purga(false);
  puerto.Escribe("z", 1);
  DString leido;
  const int n = puerto.Lee(Timeout_Lectura, leido, 1, true);
  if (n != 1) Lanza_ErrorPr(true, "Error Graviter 9", leido.Texto());
  if (tracks.Num_Elems() == 0) tracks.Inserta(new TVolGPS(nullptr));
  TFuentePuerto fuente(puerto, Timeout_Lectura);
  Decodifica(evento, fuente, tracks.Elem(tracks.Primer_Indice()), cancela);
}
