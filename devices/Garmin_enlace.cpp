/*
 * Builds and checks Garmin packets and moves them over a serial port or a USB transport held by
 * the port object. A serial send adds the checksum, doubles the inner DLE bytes and writes; a
 * serial receive gathers raw bytes until the frame is whole, undoes the doubling and only then
 * parses. USB packets need neither doubling nor checksum, and Bulk_Pendiente, kept in the port,
 * tells the next receive which pipe to read first. Es_USB picks the path from the transport in the
 * port, so Abre_USB stores that transport before it sends anything.
 */
#include "Garmin_enlace.h"

#include <cstring>

#include "Config_gps.h"
#include "Evento_gps.h"
#include "Idioma_gps.h"
#include "Puerto_com.h"

namespace {

constexpr uint8_t DLE = 0x10;
constexpr uint8_t ETX = 0x03;
constexpr int MAX_USB = 4096;

std::string Texto(const void* b, int n) { return n > 0 ? std::string(static_cast<const char*>(b), size_t(n)) : std::string(); }

// Lanza_ErrorPr has to throw here: the function is marked noreturn, and the parsers go on to index
// bytes as soon as a check has passed.
[[noreturn]] void Falla(const char* mensaje, const std::string& detalle, const char* extra = nullptr) {
  Lanza_ErrorPr(true, mensaje, detalle.c_str(), extra);
}

// The cast matters where char is signed: a length byte of 200 would otherwise read as -56 and
// spoil the sums in Trama_Completa.
uint8_t B(const std::string& s, size_t i) { return uint8_t(s[i]); }

}  // namespace

TDatosLen::TDatosLen(const void* datos, int n) {
  Reserva(n);
  if (n > 0 && datos) std::memcpy(b_.data(), datos, size_t(n));
}

uint8_t Checksum_Garmin(const uint8_t* datos, int n) {
  uint8_t suma = 0;
  for (int i = 0; i < n; ++i) suma = uint8_t(suma + datos[i]);
  // The checksum added to the bytes gives zero modulo 256. For an ACK of id 10 the bytes 6, 2, 10,
  // 0 add up to 18, so the checksum is 238.
  return uint8_t(-suma);
}

THexDump::THexDump(const void* datos, int n) {
  std::string s = "L=" + std::to_string(n) + " ";
  const auto* b = static_cast<const uint8_t*>(datos);
  for (int i = 0; i < n; ++i) s += std::to_string(unsigned(b[i])) + ",";
  Asigna_N(s.data(), int(s.size()));
}

TPaqueteDatosGarmin::TPaqueteDatosGarmin(uint16_t id, int n, uint8_t b0, uint8_t b1) : Id(id), Datos(n) {
  if (n > 0) Datos[0] = b0;
  if (n > 1) Datos[1] = b1;
}

std::string TPaqueteDatosGarmin::Trama_Serie() const {
  const int n = Datos.Len();
  std::string t(size_t(n) + 6, '\0');
  t[0] = char(DLE);
  t[1] = char(uint8_t(Id));
  t[2] = char(uint8_t(n));
  if (n > 0) std::memcpy(&t[3], Datos.Datos(), size_t(n));
  // The sum covers id, length and data but not the leading DLE, hence the start at byte 1 and the
  // n + 2 bytes. It is taken before Dobla_DLE runs, so doubled bytes count once.
  t[3 + size_t(n)] = char(Checksum_Garmin(reinterpret_cast<const uint8_t*>(t.data()) + 1, n + 2));
  t[4 + size_t(n)] = char(DLE);
  t[5 + size_t(n)] = char(ETX);
  return t;
}

std::string TPaqueteDatosGarmin::Trama_USB() const {
  const int n = Datos.Len();
  std::string t(12 + size_t(n), '\0');
  // 0 marks the USB protocol layer and 20 the application layer. Id and length go low byte first,
  // and the header bytes not set here stay zero.
  t[0] = char(Capa_USB ? 0 : 20);
  t[4] = char(uint8_t(Id));
  t[5] = char(uint8_t(Id >> 8));
  t[8] = char(uint8_t(n));
  t[9] = char(uint8_t(n >> 8));
  if (n > 0) std::memcpy(&t[12], Datos.Datos(), size_t(n));
  return t;
}

DString TPaqueteDatosGarmin::Descripcion() const {
  const std::string s = "Pid=" + std::to_string(unsigned(Id)) + " datos.len=" + std::to_string(Datos.Len());
  return DString(s.c_str());
}

void TPaqueteRx::Lee_Trama_Serie(const uint8_t* b, int k) {
  const std::string detalle = Texto(b, k);
  // Six bytes make the smallest frame, so b[2] may be read after this test. The closing bytes are
  // indexed only once k is known to equal n + 6.
  if (k <= 5) Falla(Idioma_Comunicaciones.Texto(120), detalle);
  if (b[0] != DLE) Falla(Idioma_Comunicaciones.Texto(121), detalle);
  const int n = b[2];
  if (k != n + 6) {
    Falla(Formatea_Idioma(Idioma_Comunicaciones.Texto(122), k, n + 6).Texto(), detalle);
  }
  if (b[4 + n] != DLE) Falla(Idioma_Comunicaciones.Texto(123), detalle);
  if (b[5 + n] != ETX) Falla(Idioma_Comunicaciones.Texto(124), detalle);
  if (b[3 + n] != Checksum_Garmin(b + 1, n + 2)) Falla(Idioma_Comunicaciones.Texto(125), detalle);
  Id = b[1];
  Datos = TDatosLen(b + 3, n);
}

void TPaqueteRx::Lee_Paquete_USB(const uint8_t* b, int k) {
  const std::string detalle = Texto(b, k);
  if (k <= 11) Falla(Idioma_Comunicaciones.Texto(126), detalle);
  const int n = b[8];
  if (k != n + 12) Falla(Idioma_Comunicaciones.Texto(127), detalle);
  Id = uint16_t(b[4] | (b[5] << 8));
  Datos = TDatosLen(b + 12, n);
}

TProtocoloGarmin::TProtocoloGarmin() : TProtocolo("Garmin", "GAR") {}

int TProtocoloGarmin::Timeout_Garmin() {
  DString v;
  if (config && config->Lee_Valor(v, "Com", "Comm_Timeout_Garmin") && v.Longitud() > 0) return std::atoi(v.Texto());
  return 500;
}

int TProtocoloGarmin::Dobla_DLE(std::string& t) {
  const size_t k = t.size();
  if (k < 3) return int(k);
  std::string r;
  r.reserve(k * 2);
  r += t[0];
  // The first DLE and the closing DLE ETX stay single because they mark the frame. The bytes 16 10
  // 1 16 229 16 3 become 16 10 1 16 16 229 16 3.
  for (size_t i = 1; i + 2 < k; ++i) {
    r += t[i];
    if (B(t, i) == DLE) r += char(DLE);
  }
  r += t[k - 2];
  r += t[k - 1];
  t.swap(r);
  return int(t.size());
}

int TProtocoloGarmin::Quita_DLE_Dobles(std::string& t) {
  const size_t k = t.size();
  std::string r;
  r.reserve(k);
  for (size_t i = 0; i < k; ++i) {
    r += t[i];
    // Taking bytes in pairs keeps a run in step: a checksum of 16 arrives as 16 16 16 3, where the
    // first two collapse and the third still opens DLE ETX. Byte 0 is left out so that the leading
    // DLE does not pair with an id of 16.
    if (i > 0 && i + 1 < k && B(t, i) == DLE && B(t, i + 1) == DLE) ++i;
  }
  t.swap(r);
  return int(t.size());
}

bool TProtocoloGarmin::Trama_Completa(const std::string& r, int& faltan) {
  const int k = int(r.size());
  int dobles = 0;
  faltan = 0;
  // Works on raw, still doubled bytes. A DLE in the last position is not judged yet, since its
  // partner may come with the next read.
  for (int i = 1; i < k - 1;) {
    if (B(r, size_t(i)) != DLE) {
      ++i;
      continue;
    }
    const uint8_t sig = B(r, size_t(i) + 1);
    if (sig == ETX) {
      if (i + 2 != k) Falla(Idioma_Comunicaciones.Texto(128), r);
      return true;
    }
    if (sig != DLE) Falla(Idioma_Comunicaciones.Texto(129), r);
    ++dobles;
    i += 2;
  }
  // A stuffed id moves the length byte one place on.
  const size_t pos_len = (k > 3 && B(r, 1) == DLE && B(r, 2) == DLE) ? 3 : 2;
  // Six bytes surround the data. With 16 10 1 16 16 received, length 1 and one double give 8
  // expected and 3 missing. Doubles still to come are not counted, so the caller may need further
  // rounds.
  const int esperados = (size_t(k) > pos_len ? B(r, pos_len) : 0) + 6 + dobles;
  faltan = esperados - k;
  if (faltan < 0) {
    const DString m = Formatea_Idioma(Idioma_Comunicaciones.Texto(130), faltan, esperados, dobles, k);
    const THexDump volcado(r.data(), k);
    Falla(m.Texto(), volcado.Texto());
  }
  return faltan == 0;
}

bool TProtocoloGarmin::Es_USB(const TPuertoCom* puerto) { return puerto && puerto->Garmin_USB; }

void TProtocoloGarmin::Envia_Paquete(TPuertoCom* puerto, const TPaqueteDatosGarmin& paquete, bool purga) {
  if (Es_USB(puerto)) {
    // A new send ends any bulk run, so the next receive starts at the interrupt pipe.
    puerto->Bulk_Pendiente = 0;
    const std::string t = paquete.Trama_USB();
    // The result is not examined: a lost packet shows as a missing answer.
    puerto->Garmin_USB->Escribe(reinterpret_cast<const uint8_t*>(t.data()), int(t.size()), Timeout_Garmin());
    return;
  }
  std::string t = paquete.Trama_Serie();
  Dobla_DLE(t);
  if (purga) puerto->Purga(true);
  // The qualified name calls the base class's Escribe even if TPuertoCom has its own.
  puerto->TRscombase::Escribe(t.data(), int(t.size()));
}

void TProtocoloGarmin::Recibe_Serie(TPuertoCom* puerto, TPaqueteRx& paquete, int timeout_ms, int primera) {
  DString leido;
  const int n = puerto->Lee(timeout_ms, leido, primera, true);
  std::string r = Texto(leido.Texto(), n);
  // Silence gets its own error type, apart from the errors for damaged frames.
  if (r.empty()) Relanza_ErrorPr(TErrorPrNoResponde());
  if (r.size() < 3) Falla(Idioma_Comunicaciones.Texto(131), r);
  if (B(r, 0) != DLE) Falla("Comunication error: A Garmin serial packet does not starts with DLE", r);
  int faltan = 0;
  while (!Trama_Completa(r, faltan)) {
    DString mas;
    const int m = puerto->Lee(timeout_ms, mas, faltan, true);
    if (m <= 0) Falla(Idioma_Comunicaciones.Texto(132), r);
    r += Texto(mas.Texto(), m);
  }
  Quita_DLE_Dobles(r);
  paquete.Lee_Trama_Serie(reinterpret_cast<const uint8_t*>(r.data()), int(r.size()));
  if (paquete.Id == PID_NAK) {
    const DString d = paquete.Descripcion();
    Falla(Idioma_Comunicaciones.Texto(67), d.Texto());
  }
}

namespace {

// One interrupt packet: 64-byte transfers until a shorter one.
std::string Lee_Interrupcion(TTransporteUSBGarmin& usb, int timeout_ms) {
  std::string r;
  uint8_t b[64];
  for (;;) {
    const int n = usb.Lee_Interrupcion(b, 64, timeout_ms);
    if (n < 0 || r.size() + size_t(n) > size_t(MAX_USB)) Falla("Error Recibe_USB", Texto(r.data(), int(r.size())));
    r.append(reinterpret_cast<const char*>(b), size_t(n));
    // A full 64-byte transfer means more may follow, so a 128-byte packet needs a third, shorter
    // transfer, possibly empty, to end it.
    if (n < 64) return r;
  }
}

std::string Lee_Bulk(TTransporteUSBGarmin& usb, int timeout_ms) {
  std::string r(MAX_USB, '\0');
  const int n = usb.Lee_Bulk(reinterpret_cast<uint8_t*>(r.data()), MAX_USB, timeout_ms);
  r.resize(n > 0 ? size_t(n) : 0);
  return r;
}

void Analiza(TPaqueteRx& p, const std::string& r) {
  p.Lee_Paquete_USB(reinterpret_cast<const uint8_t*>(r.data()), int(r.size()));
}

}  // namespace

void TProtocoloGarmin::Recibe_USB(TPuertoCom* puerto, TPaqueteRx& paquete, int timeout_ms,
                                  TVecPaquetesRx* colector) {
  TTransporteUSBGarmin& usb = *puerto->Garmin_USB;
  // The previous receive left the bulk pipe in use. An empty read means that run is over, and the
  // interrupt pipe takes its turn.
  if (puerto->Bulk_Pendiente) {
    const std::string r = Lee_Bulk(usb, timeout_ms);
    if (!r.empty()) return Analiza(paquete, r);
  }
  Analiza(paquete, Lee_Interrupcion(usb, timeout_ms));
  puerto->Bulk_Pendiente = 0;
  if (paquete.Id != PID_USB_DATOS_DISPONIBLES) return;
  std::string r = Lee_Bulk(usb, timeout_ms);
  // An announcement followed by an empty bulk read gets one more chance: the next interrupt packet
  // is either the answer itself or a second announcement.
  if (r.empty()) {
    Analiza(paquete, Lee_Interrupcion(usb, timeout_ms));
    if (paquete.Id != PID_USB_DATOS_DISPONIBLES) return;
    r = Lee_Bulk(usb, timeout_ms);
    if (r.empty()) Falla("usb error 02 null 2 times", "");
  }
  Analiza(paquete, r);
  if (!colector) {
    puerto->Bulk_Pendiente = 1;
    return;
  }
  colector->clear();
  // The first packet stays in paquete and colector gets the ones after it; an empty read ends the
  // run. Without a collector, Bulk_Pendiente leaves them to later calls.
  for (std::string mas; !(mas = Lee_Bulk(usb, timeout_ms)).empty();) {
    colector->emplace_back();
    Analiza(colector->back(), mas);
  }
}

bool TProtocoloGarmin::Recibe_Paquete_Ex(TPuertoCom* puerto, TPaqueteRx& paquete, int timeout_ms,
                                         TVecPaquetesRx* colector, TErrorPr& error) {
  const int t = timeout_ms > 0 ? timeout_ms : Timeout_Garmin();
  try {
    if (Es_USB(puerto))
      Recibe_USB(puerto, paquete, t, colector);
    else
      Recibe_Serie(puerto, paquete, t, 8);
  } catch (const TErrorPr& e) {
    error = e;
    return false;
  }
  return true;
}

void TProtocoloGarmin::Recibe_Paquete(TPuertoCom* puerto, TPaqueteRx& paquete, int timeout_ms,
                                      TVecPaquetesRx* colector) {
  TErrorPr error;
  if (!Recibe_Paquete_Ex(puerto, paquete, timeout_ms, colector, error)) throw error;
}

void TProtocoloGarmin::Ack_y_Recibe(TPuertoCom* puerto, TPaqueteRx& paquete, const TPaqueteAck& ack) {
  puerto->Espera(5);
  // No purge here, so bytes of the next packet that are already arriving are kept. The receive is
  // the serial one, whatever the port holds.
  Envia_Paquete(puerto, ack, false);
  Recibe_Serie(puerto, paquete, Timeout_Garmin(), 7);
}

void TProtocoloGarmin::Envia_Recibe(TPuertoCom* puerto, const TPaqueteDatosGarmin& envio, TPaqueteRx& respuesta) {
  Envia_Paquete(puerto, envio, true);
  Recibe_Paquete(puerto, respuesta);
}

void TProtocoloGarmin::Envia_Con_Ack(TPuertoCom* puerto, const TPaqueteDatosGarmin& paquete,
                                     bool segunda_oportunidad) {
  if (Es_USB(puerto)) {
    Envia_Paquete(puerto, paquete, true);
    return;
  }
  TPaqueteRx r;
  Envia_Recibe(puerto, paquete, r);
  const TPaqueteAck ack(paquete.Id);
  // Equality covers id and data, so an ACK that names another packet does not pass.
  if (r == ack) return;
  if (segunda_oportunidad) {
    TPaqueteRx otra;
    Recibe_Paquete(puerto, otra);
    if (otra == ack) return;
    r = otra;
  }
  const DString d = r.Descripcion();
  Lanza_ErrorPr(true, Idioma_Comunicaciones.Texto(1), Idioma_Comunicaciones.Texto(133), d.Texto());
}

void TProtocoloGarmin::Envia_Num_Registros(TEventoGPS* evento, TPuertoCom* puerto, int num) {
  if (evento) evento->Notifica(MSG_TOTAL_ELEMENTOS, num, 0);
  Envia_Con_Ack(puerto, TPaqueteDatosGarmin(PID_RECORDS, 2, uint8_t(num), uint8_t(num >> 8)));
}

void TProtocoloGarmin::Recibe_Num_Registros(TEventoGPS* evento, TPuertoCom* puerto, int& num) {
  TPaqueteRx p;
  Recibe_Paquete(puerto, p);
  if (p.Id != PID_RECORDS) {
    const DString d = p.Descripcion();
    Lanza_ErrorPr(true, Idioma_Comunicaciones.Texto(1), Idioma_Comunicaciones.Texto(134), d.Texto());
  }
  // A count packet shorter than its two bytes counts what it holds.
  const int lo = p.Datos.Len() > 0 ? p.Datos[0] : 0;
  const int hi = p.Datos.Len() > 1 ? p.Datos[1] : 0;
  // The count is a signed 16-bit value, low byte first: 44 and 1 give 300, while 255 and 255 give
  // -1.
  num = int(int16_t(uint16_t(lo | (hi << 8))));
  if (evento) evento->Notifica(MSG_TOTAL_ELEMENTOS, num, 0);
  if (!Es_USB(puerto)) Envia_Paquete(puerto, TPaqueteAck(PID_RECORDS), true);
}

void TProtocoloGarmin::Envia_Transfer_Complete(TPuertoCom* puerto, uint16_t orden) {
  Envia_Con_Ack(puerto, TPaqueteXferCmplt(orden));
}

void TProtocoloGarmin::Abre_USB(TEventoGPS* evento, TPuertoCom* puerto, DString& unidad) {
  puerto->Garmin_USB.reset();
  puerto->Bulk_Pendiente = 0;
  puerto->Garmin_USB = Abre_Transporte_USB_Garmin();
  if (evento) evento->Notifica(MSG_ESPERA_USB, 0, 0);
  TPaqueteDatosGarmin inicio(PID_USB_INICIO_SESION, 0, nullptr);
  // Has to be set before the send, or the header would carry the application layer's 20.
  inicio.Capa_USB = 1;
  Envia_Paquete(puerto, inicio, true);
  // Every read has its time-out, so a silent device ends this with an error.
  TPaqueteRx r;
  do Recibe_Paquete(puerto, r);
  while (r.Id != PID_USB_SESION_INICIADA);
  uint32_t id = 0;
  // Low byte first, at most four bytes: 120, 86, 52, 18 give 305419896. A shorter answer leaves
  // the upper bytes zero.
  for (int i = 0; i < 4 && i < r.Datos.Len(); ++i) id |= uint32_t(r.Datos[i]) << (8 * i);
  unidad = DString(std::to_string(id).c_str());
}
