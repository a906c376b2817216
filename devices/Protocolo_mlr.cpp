/*
 * Reads tracks and waypoints as binary packets, and routes as NMEA sentences, into the program's
 * collections. A binary transfer begins in NMEA mode, sends the sentence that selects the data and
 * line speed, moves the port to that speed with Cambia_Baudios and waits in Espera_Inicio for the
 * opening packet. Lee then fills the same TPaqueteMLR once per packet until the closing one, and
 * TDatoMLR converts each record. NMEA mode is requested again at the end and when a TErrorPr
 * interrupts. Pregunta_Version stores the Identificacion that Puede_Recibir_Balizas later
 * searches.
 */
#include "Protocolo_mlr.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "Baliza.h"
#include "Balizas.h"
#include "Evento_gps.h"
#include "Idioma_gps.h"
#include "Lista_protocolos.h"
#include "Nmea_tx.h"
#include "Punt_vol.h"
#include "Puerto_com.h"
#include "Registra.h"
#include "Ruta.h"
#include "Vol_gps.h"

namespace {

// Time limit given to each read. Ten silent reads of 3000 ms make about 30 s of waiting for a
// first packet.
constexpr int kLectura_ms = 3000;
// A wait for the first packet gives up after this many silent reads.
constexpr int kMax_Silencios = 10;
// A full turn is spread over the 32-bit range: 0x20000000 gives 45 degrees, and 0xE0000000,
// negative as a signed number, gives -45.
constexpr double kEscala_Grados = 360.0 / 4294967296.0;

// A steady clock, so that a change of the system time can't distort the measured waits.
int64_t Ahora_Ms_MLR() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

bool Cancelado_Bin(TCancela c) { return c && *c; }

// Returns what arrived, which may be fewer than n bytes, or an empty string on a failed read or a
// count of zero. It doesn't raise an error for a short read itself, so callers compare the size
// when they need all the bytes.
std::string Lee_Bytes(TPuertoCom* puerto, int n) {
  if (n <= 0) return {};
  DString b;
  const int r = puerto->Lee(kLectura_ms, b, n, true);
  return r > 0 ? std::string(b.Texto(), size_t(r)) : std::string();
}

// The bytes are widened to unsigned before shifting, since shifting a high byte into the sign bit
// of an int would be a trap; the sign appears only in the last conversion.
int32_t BE32(const uint8_t* b) { return int32_t(uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3]); }

// Expects eleven bytes: latitude in 0 to 3, longitude in 4 to 7 and altitude in 8 to 10, the last
// in tenths. Track and waypoint records share this block at different offsets.
void Posicion_MLR(const uint8_t* b, TPuntoCoord& c) {
  c.Latitud = BE32(b) * kEscala_Grados;
  c.Longitud = BE32(b + 4) * kEscala_Grados;
  c.Altitud = float(Altitud_MLR(b + 8) * 0.1);
  c.Cambia_Datum(0, -1);
}

// The markers' errors: the language's "no answer" with the code and the bytes.
[[noreturn]] void Error_Marca(const char* codigo, const std::string& bytes) {
  Lanza_ErrorPr(true, Idioma_Comunicaciones.Texto(1), codigo, bytes.c_str());
}

void Estado_Bin(TEventoGPS* evento, const char* texto) {
  if (evento) evento->Notifica_Texto(MSG_TEXTO_ESTADO, texto);
}

// The sentence selects the speed at which the receiver will send, so it must be chosen with the
// same value that is then given to Cambia_Baudios. These texts go out as they stand, without
// Anyade_Checksum_MLR. A speed outside the table gives null, which the caller turns into an error.
const char* Sentencia_Tracks(int baudios) {
  switch (baudios) {
    case 115200: return "$PMLR,24,02,0103,039B\r\n";
    case 57600: return "$PMLR,24,02,0102,039A\r\n";
    case 38400: return "$PMLR,24,02,0101,0399\r\n";
    case 19200: return "$PMLR,24,02,0100,0398\r\n";
    case 4800: return "$PMLR,24,02,0110,0388\r\n";
    default: return nullptr;
  }
}

const char* Sentencia_Balizas(int baudios) {
  switch (baudios) {
    case 38400: return "$PMLR,24,02,0301,039B\r\n";
    case 19200: return "$PMLR,24,02,0300,039A\r\n";
    default: return nullptr;
  }
}

}  // namespace

// ---------------------------------------------------------------- records

int32_t Altitud_MLR(const uint8_t* b) {
  // Three bytes, highest first: 00 27 10 is 10000, which Posicion_MLR scales to 1000.0. FF FF F6
  // has the sign bit set and becomes -10, or -1.0 after scaling.
  uint32_t v = uint32_t(b[0]) << 16 | uint32_t(b[1]) << 8 | b[2];
  // The receiver's sign is bit 19, not bit 23.
  if (b[0] & 0x08) v |= 0xFF000000u;
  return int32_t(v);
}

void TDatoMLR::A_Punto_Track(TPuntVol& p, bool barometrica) const {
  // The record must hold 18 bytes, which Lee_Datos ensures when it cuts the packet. Bytes 2 to 5
  // are the time, 6 to 16 the position and 17 the state.
  const auto* b = reinterpret_cast<const uint8_t*>(Bytes.data());
  // Times are seconds counted from 6 January 1980, the start of GPS time.
  TTempsUTC t = TTempsUTC::TTempsUTC_Fecha(1980, 1, 6);
  t.Suma(TDifTemps(double(BE32(b + 2))));
  p.Hora = t;
  TPuntoCoord c;
  Posicion_MLR(b + 6, c);
  p.Coord = c;
  if (barometrica)
    p.Alt_Baro = c.Altitud;
  else
    p.Alt_GPS = c.Altitud;
  // The last byte carries two values: 0x70 means 7 satellites and a point joined to the one
  // before, while 0x71 means 7 satellites and a break.
  p.Continua = (b[17] & 0x0F) == 0 ? 1 : 0;
  p.Satelites = int8_t(b[17] >> 4);
}

void TDatoMLR::A_Baliza(TBaliza& w) const {
  // The name takes the first six bytes. Bytes of value 0x19 become spaces before the trimming, so
  // "AB" followed by four of them ends as "AB"; a name made only of spaces or such bytes ends
  // empty.
  std::string nombre = Bytes.substr(0, 6);
  for (char& ch : nombre)
    if (ch == 0x19) ch = ' ';
  const size_t a = nombre.find_first_not_of(' ');
  nombre = a == std::string::npos ? std::string() : nombre.substr(a, nombre.find_last_not_of(' ') - a + 1);
  w.Nombre_Baliza = nombre.c_str();
  TPuntoCoord c;
  // The position starts at byte 10 and needs eleven bytes, which fit in the 22 of a waypoint
  // record.
  Posicion_MLR(reinterpret_cast<const uint8_t*>(Bytes.data()) + 10, c);
  w.Coord = c;
}

// ---------------------------------------------------------------- packets

DString TPaqueteMLR::Texto() const {
  DString t;
  t.Formatea("npaq=%d TX=%c tipoMsg=%d numdatos=%ld", Numero, Tipo_Datos ? Tipo_Datos : ' ', Tipo_Mensaje,
             long(Datos.Num_Elems()));
  return t;
}

// Reads one packet: a six-byte header, then whatever its kind calls for. The header holds the mark
// 0x8B, a number, the data type, a version and two bytes that tell a start, an end or a record
// count. With resincroniza the method may skip bytes to find the mark; without it, a header that
// doesn't begin with the mark is an error.
void TPaqueteMLR::Lee(TPuertoCom* puerto, TCancela cancela, bool resincroniza) {
  auto tipo_valido = [](char c) { return c == 'T' || c == 'W' || c == 'R'; };
  std::string h;
  int silencios = 0;
  do {
    h = Lee_Bytes(puerto, 6);
    if (h.size() < 6) {
      // Silence where a packet is due is a lost link, not a reason to wait
      // for ever; before the first packet the receiver gets some time.
      if (!resincroniza || ++silencios >= kMax_Silencios)
        Lanza_ErrorPr(true, Idioma_Comunicaciones.Texto(1), (" " + std::string(Idioma_Comunicaciones.Texto(119))).c_str(), h.c_str());
      continue;
    }
    // The cast is needed because char may be signed, and 0x8B would then compare as a negative
    // number.
    if (uint8_t(h[0]) != 0x8B) {
      if (!resincroniza) Lanza_ErrorPr(true, "Error MLR-1", h.c_str());
      // The mark may lie inside the six bytes read. If it is at position 2, four bytes of the
      // header are already here and two more complete it. When it isn't found, the loop reads the
      // next six.
      const size_t k = h.find('\x8B', 1);
      if (k == std::string::npos) continue;
      const std::string mas = Lee_Bytes(puerto, int(k));
      if (mas.size() < k) Lanza_ErrorPr(true, "Error MLR-2", (h + mas).c_str());
      h = h.substr(k) + mas;
    }
  } while ((h.size() < 6 || uint8_t(h[0]) != 0x8B || !tipo_valido(h[2])) && !Cancelado_Bin(cancela));
  if (Cancelado_Bin(cancela)) Lanza_ErrorPr(false, Idioma_Comunicaciones.Texto(8), "");
  Numero = uint8_t(h[1]);
  Tipo_Datos = h[2];
  Version = uint8_t(h[3]);
  if (Version != 1 && Version != 2) Lanza_ErrorPr(true, "Error MLR-4", h.c_str());
  // The same object is reused for packet after packet, so the earlier records go before the new
  // kind is known. Start and end packets thus have no records.
  Datos.Vacia();
  if (h[4] == 'D' && h[5] == 'E') {
    Lee_Marca(puerto, h, "DEBUT");
    Tipo_Mensaje = INICIO;
  } else if (h[4] == 'F') {
    Lee_Marca(puerto, h, "FIN");
    Tipo_Mensaje = FIN;
  } else {
    // Packets of type 'R' are reported as data without reading anything beyond the header, so
    // Datos stays empty for them.
    if (Tipo_Datos != 'R') {
      if (h[4] != 0) Lanza_ErrorPr(true, "Error MLR-5", h.c_str());
      Lee_Datos(puerto, h);
    }
    Tipo_Mensaje = DATOS;
  }
}

// The header already contains the first two letters of the mark, so only the rest is read: "BUT"
// for "DEBUT", "N" for "FIN". The separate error codes tell at which step the text stopped
// matching.
void TPaqueteMLR::Lee_Marca(TPuertoCom* puerto, const std::string& h, const char* marca) {
  if (h[4] == 0 || h[5] == 0) Error_Marca("error MLR-6", h);
  if (h[5] != marca[1]) Error_Marca("error MLR-7", h);
  const std::string resto = marca + 2;
  const std::string leido = Lee_Bytes(puerto, int(resto.size()));
  if (leido.size() < resto.size()) Error_Marca("error MLR-8", h + leido);
  if (leido != resto) Error_Marca("error MLR-9", h + leido);
}

void TPaqueteMLR::Lee_Datos(TPuertoCom* puerto, const std::string& h) {
  // Track records take 18 bytes and waypoint records 22, so ten track points need 10 * 18 + 4 =
  // 184 bytes. The four bytes after the records are read along with them so that the next call
  // begins on a header.
  const size_t largo = Tipo_Datos == 'T' ? 18 : 22;
  const size_t n = uint8_t(h[5]);
  const std::string d = Lee_Bytes(puerto, int(n * largo + 4));
  if (d.size() < n * largo + 4) Lanza_ErrorPr(true, "Error MLR-10", Texto().Texto());
  for (size_t i = 0; i < n; ++i) Datos.Inserta(new TDatoMLR(d.substr(i * largo, largo)));
}

void TPaqueteMLR::Espera_Inicio(TPuertoCom* puerto, char tipo, TCancela cancela) {
  bool primera = true;
  do {
    // Only the first read may search for the mark. After it the stream is aligned, and packets of
    // another kind or type are read whole and passed over.
    Lee(puerto, cancela, primera);
    primera = false;
  } while (!(Tipo_Mensaje == INICIO && Tipo_Datos == tipo) && !Cancelado_Bin(cancela));
  if (Cancelado_Bin(cancela)) Lanza_ErrorPr(false, Idioma_Comunicaciones.Texto(8), "");
  // Takes the bytes that follow the start mark, 12 for routes and 4 otherwise, so that the next
  // Lee finds a header.
  Lee_Bytes(puerto, tipo == 'R' ? 12 : 4);
}

// ---------------------------------------------------------------- the protocol

int TProtocoloMLR::Ajusta_Baudios(int baudios) { return baudios == 19200 || baudios == 38400 ? baudios : 38400; }

void TProtocoloMLR::Lista_Baudios(std::vector<int>& baudios, int& defecto, DString&) {
  baudios = {19200, 38400};
  defecto = 38400;
}

bool TProtocoloMLR::Puede_Recibir_Balizas(TPuertoCom* puerto) {
  // Without a port the answer is yes, since there is no particular receiver to ask about. With
  // one, the answer depends on the text stored by Pregunta_Version, which must have run before.
  return !puerto || Identificacion.find("SP24XC") != std::string::npos;
}

void TProtocoloMLR::Apaga(TPuertoCom*) { Lanza_ErrorPr(false, "NOP", ""); }

void TProtocoloMLR::Pregunta_Version(TEventoGPS* evento, DString& version, TPuertoCom* puerto, int* celda,
                                     TCancela cancela, bool esperar, DString& id1, DString& id2, DString& id3,
                                     int comanda) {
  TProtocolo_MLR_Nmea::Pregunta_Version(evento, version, puerto, celda, cancela, esperar, id1, id2, id3, comanda);
  Identificacion = version.Texto();
}

// Returns the milliseconds spent, which the callers show in their status and error texts. At 4800
// the speed is left alone; in either case waiting input is dropped afterwards, so that bytes from
// before the change aren't taken for packet data.
unsigned TProtocoloMLR::Cambia_Baudios(TPuertoCom* puerto, int baudios) {
  const int64_t t0 = Ahora_Ms_MLR();
  if (baudios != 4800) {
    puerto->Pon_Baudios(baudios);
    puerto->Funcion_Escape(ESC_SETDTR);
  }
  puerto->Purga(false);
  puerto->Num_Pendiente = 0;
  return unsigned(Ahora_Ms_MLR() - t0);
}

void TProtocoloMLR::Recibe_Tracks(TEventoGPS* evento, VectorP<TVolGPS>& tracks, TPuertoCom* puerto,
                                  TCancela cancela, bool, int track) {
  if (tracks.Num_Elems() == 0) tracks.Inserta(new TVolGPS(nullptr));
  TVolGPS& v = tracks.Elem(tracks.Primer_Indice());
  try {
    // The point count and the track choice are NMEA exchanges, so they must be finished before the
    // mode sentence switches the receiver to binary.
    Modo_NMEA(puerto);
    puerto->Espera(200);
    if (evento) evento->Notifica(MSG_TOTAL_ELEMENTOS, Numero_Puntos_Track(puerto, track), 0);
    if (track > 0) {
      char b[32];
      std::snprintf(b, sizeof b, "$PMLR,58,03,%d,", track);
      Envia_Texto(puerto, Anyade_Checksum_MLR(b));
      puerto->Espera(200);
    }
    const int baudios = Ajusta_Baudios(puerto->Baudios_Configurados);
    const char* modo = Sentencia_Tracks(baudios);
    if (!modo) Lanza_ErrorPr(true, "Error MLR-13", "");
    // Sent at the old speed; the port changes only after the pause, because the sentence has to
    // leave before the speed does.
    Envia_Texto(puerto, modo);
    puerto->Espera(100);
    puerto->Num_Pendiente = 0;
    const unsigned ms = Cambia_Baudios(puerto, baudios);
    DString estado(Idioma_Comunicaciones.Texto(41));
    estado.Anade_Texto(" (trk) ").Anade_Entero(int(ms));
    Estado_Bin(evento, estado.Texto());
    TPaqueteMLR paquete;
    paquete.Espera_Inicio(puerto, 'T', cancela);
    if (paquete.Tipo_Mensaje != TPaqueteMLR::INICIO || paquete.Tipo_Datos != 'T') {
      DString m;
      m.Formatea("Error MLR-11 %u", ms);
      Lanza_ErrorPr(true, m.Texto(), paquete.Texto().Texto());
    }
    // The old points are removed only once the start packet has arrived, so a receiver that
    // doesn't answer leaves the track as it was.
    if (v.Num_Puntos() > 0) v.Borra_Desde(0);
    for (;;) {
      try {
        paquete.Lee(puerto, cancela, false);
      } catch (const TErrorPr&) {
        // A failed packet gets one more read if Reintenta_Paquete agrees, given the points
        // received so far. A second failure goes to the outer handler.
        if (!Reintenta_Paquete(v.Num_Puntos())) throw;
        paquete.Lee(puerto, cancela, false);
      }
      if (paquete.Tipo_Mensaje == TPaqueteMLR::FIN) break;
      if (paquete.Tipo_Mensaje != TPaqueteMLR::DATOS) Lanza_ErrorPr(true, "Error MLR-12", paquete.Texto().Texto());
      for (int i = 0; i < paquete.Datos.Num_Elems(); ++i) {
        auto* p = new TPuntVol(&v);
        paquete.Datos.Elem(i).A_Punto_Track(*p, Altitud_Barometrica);
        v.Anyade_Punto(p, false, false);
        if (evento && v.Num_Puntos() % 20 == 0) evento->Notifica(MSG_ELEMENTO, 3, v.Num_Puntos());
      }
    }
    if (v.Num_Puntos() == 0) Traza("Reading Track from MLR with 0 points");
    // The time correction applies only when the identification matches this whole text, spaces
    // included. It comes before Recalculate, so the derived data is worked out from the corrected
    // times.
    if (v.Id_Registrador == "MLR  SP24XC 2.70  VL1  21/01/02   VOL LIBRE") v.Resta_13_Segundos();
    Modo_NMEA(puerto);
  } catch (const TErrorPr&) {
    // The receiver is never left in binary mode.
    try {
      Modo_NMEA(puerto);
    } catch (...) {
    }
    throw;
  }
  v.Recalculate(true);
}

void TProtocoloMLR::Recibe_Balizas(TEventoGPS* evento, TBalizas& balizas, TPuertoCom* puerto, TCancela cancela) {
  try {
    Modo_NMEA(puerto);
    if (evento) evento->Notifica(MSG_TOTAL_ELEMENTOS, 10, 0);
    const int baudios = Ajusta_Baudios(puerto->Baudios_Configurados);
    const char* modo = Sentencia_Balizas(baudios);
    if (!modo) Lanza_ErrorPr(true, "Error MLR-13", "");
    Envia_Texto(puerto, modo);
    puerto->Espera(100);
    puerto->Num_Pendiente = 0;
    const int64_t t0 = Ahora_Ms_MLR();
    const unsigned ms = Cambia_Baudios(puerto, baudios);
    DString estado(Idioma_Comunicaciones.Texto(41));
    estado.Anade_Texto(" (wpt) ").Anade_Entero(int(ms));
    Estado_Bin(evento, estado.Texto());
    TPaqueteMLR paquete;
    paquete.Espera_Inicio(puerto, 'W', cancela);
    // Covers the speed change and the wait for the start packet, while ms covers the speed change
    // alone.
    const unsigned espera = unsigned(Ahora_Ms_MLR() - t0);
    if (paquete.Tipo_Mensaje != TPaqueteMLR::INICIO || paquete.Tipo_Datos != 'W') {
      DString m;
      m.Formatea("Error MLR-14 %u", ms);
      Lanza_ErrorPr(true, m.Texto(), paquete.Texto().Texto());
    }
    DString ok;
    ok.Formatea("Init ok...%u", espera);
    Estado_Bin(evento, ok.Texto());
    int pasos = 0;
    for (;;) {
      // Unlike the track loop, a packet that fails here isn't read again: the error ends the
      // transfer. Waypoints already inserted stay in the caller's collection.
      paquete.Lee(puerto, cancela, false);
      if (paquete.Tipo_Mensaje == TPaqueteMLR::FIN) break;
      if (paquete.Tipo_Mensaje != TPaqueteMLR::DATOS) Lanza_ErrorPr(true, "Error MLR-15", paquete.Texto().Texto());
      for (int i = 0; i < paquete.Datos.Num_Elems(); ++i) {
        auto* b = new TBaliza(&balizas);
        paquete.Datos.Elem(i).A_Baliza(*b);
        balizas.Inserta_Baliza(b, -1, false);
        if (evento) evento->Notifica(MSG_ELEMENTO, 2, ++pasos);
      }
    }
    Modo_NMEA(puerto);
  } catch (const TErrorPr&) {
    // A failure to restore NMEA mode is swallowed so that the rethrow below still delivers the
    // error that stopped the transfer.
    try {
      Modo_NMEA(puerto);
    } catch (...) {
    }
    throw;
  }
}

void TProtocoloMLR::Envia_Balizas(TEventoGPS* evento, TBalizas& balizas, TPuertoCom* puerto, TCancela cancela) {
  TProtocolo_MLR_Nmea::Envia_Balizas(evento, balizas, puerto, cancela);
  // Runs only if the sending ended without an exception.
  Comprueba_Balizas_Enviadas(evento, balizas, puerto, cancela);
}

void TProtocoloMLR::Recibe_Rutas(TEventoGPS* evento, VectorP<TRuta>& rutas, TPuertoCom* puerto, TCancela cancela) {
  // Routes name their waypoints, so those heard so far are kept here for Lee_RTE_MLR to look up.
  // The collection is local and the caller receives only routes.
  TBalizas balizas(nullptr);
  if (evento) evento->Notifica(MSG_TOTAL_ELEMENTOS, 1000, 0);
  if (evento) evento->Notifica(0x1644, 0, 0);
  bool primera = true;
  while (!Cancelado_Bin(cancela)) {
    DString linea;
    Lee_Respuesta(*puerto, linea, primera, false, 8);
    primera = false;
    TComandaNMEA_Rx s;
    TErrorPr error;
    // A line that can't be parsed is skipped and the loop listens on, since the list is repeated
    // by the receiver.
    if (!s.Analiza(linea.Texto(), error)) continue;
    if (s.Tipo == "WPL") {
      auto* b = new TBaliza(&balizas);
      try {
        s.Lee_WPL_MLR(*b);
      } catch (...) {
        delete b;
        throw;
      }
      if (std::strncmp(b->Nombre_Baliza.Texto(), "TR", 2) == 0) {
        delete b;
        Lanza_ErrorPr(true, "Data not received. Put GPS in mode modo 'WPT+RUTAS'", linea.Texto());
      }
      // The list comes round again: the transfer is over.
      if (balizas.Busca_Nombre(b->Nombre_Baliza.Texto()) >= 0) {
        delete b;
        break;
      }
      balizas.Inserta_Baliza(b, -1, false);
      if (evento) evento->Notifica(MSG_ELEMENTO, 2, -1);
    } else if (s.Tipo == "RTE") {
      auto* r = new TRuta(nullptr);
      int total = 0, numero = 0;
      try {
        s.Lee_RTE_MLR(*r, balizas, total, numero);
      } catch (...) {
        delete r;
        throw;
      }
      // A route message without waypoints is dropped. Otherwise number 1 opens a new route and
      // later numbers are copied onto the last route, which needs the messages in order.
      if (r->Num_Balizas() == 0) {
        delete r;
      } else if (numero == 1 || rutas.Num_Elems() == 0) {
        rutas.Inserta(r);
      } else {
        TRuta& ultima = rutas.Elem(rutas.Primer_Indice() + rutas.Num_Elems() - 1);
        for (int i = r->Primer_Indice(); i < r->Primer_Indice() + r->Num_Balizas(); ++i) {
          auto* b = new TBaliza(&ultima);
          b->Copia(r->Baliza(i));
          ultima.Inserta_Baliza(b, -1, false);
        }
        delete r;
      }
    }
  }
  // Reached both at the end of the list and on cancellation, so the mode is set before the
  // cancellation is raised.
  Modo_NMEA(puerto);
  if (Cancelado_Bin(cancela)) Lanza_ErrorPr(false, Idioma_Comunicaciones.Texto(8), "");
}

void Registra_Protocolo_MLR() {
  // A new object per call keeps one connection's Identificacion apart from another's.
  Registra_Protocolo(PROT_MLR, [] { return new TProtocoloMLR; });
}
