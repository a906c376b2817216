// The Garmin link layer: frames against exact bytes, the completeness test of
// a frame in pieces, every framing failure, acknowledgements and NAKs on a
// port in memory, and the USB branch against a fake device.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <functional>

#include "Evento_gps.h"
#include "Garmin_enlace.h"
#include "Idioma_gps.h"
#include "Kit_dispositivo.h"
#include "Puerto_com.h"
#include "Usb_garmin.h"

namespace {

// Builds the string byte by byte because frames contain zeros, and a plain literal would end at
// the first one.
std::string S(std::initializer_list<int> b) {
  std::string s;
  for (int x : b) s += char(uint8_t(x));
  return s;
}

// Records the waits instead of sleeping, so a test can check the pauses the protocol asks for
// without spending the time.
class Puerto_Prueba : public TPuertoCom {
 public:
  std::vector<int> esperas;
  void Espera(int ms) override { esperas.push_back(ms); }
};

TEST(TramaGarmin, ChecksumAndFramesAgainstExactBytes) {
  const uint8_t b[] = {0x0A, 0x02, 0x01, 0x00};
  // The checksum is the two's complement of the byte sum: 0x0A + 0x02 + 0x01 + 0x00 = 0x0D, and
  // 0x100 - 0x0D = 0xF3.
  EXPECT_EQ(Checksum_Garmin(b, 4), 0xF3);
  // A packet with no data: DLE, id, 0, checksum, DLE, ETX.
  EXPECT_EQ(TPaqueteDatosGarmin(254, 0, nullptr).Trama_Serie(), S({0x10, 0xFE, 0x00, 0x02, 0x10, 0x03}));
  EXPECT_EQ(TPaqueteCommand(1).Trama_Serie(), S({0x10, 0x0A, 0x02, 0x01, 0x00, 0xF3, 0x10, 0x03}));
  // The acknowledged id is the payload, low byte first: 0x1234 travels as 0x34, 0x12.
  EXPECT_EQ(TPaqueteAck(0x1234).Trama_Serie().substr(1, 4), S({6, 2, 0x34, 0x12}));
  EXPECT_EQ(TPaqueteXferCmplt(6).Id, 12);
  // An id above 255 keeps its low byte on the serial line, both on USB.
  TPaqueteDatosGarmin curso(1061, 1, uint8_t(7), uint8_t(0));
  EXPECT_EQ(uint8_t(curso.Trama_Serie()[1]), 1061 & 0xFF);
  // The USB header takes 12 bytes: the layer, three zeros, the id in two bytes, two zeros and the
  // length in four, low bytes first. 1061 is 0x0425, hence 0x25, 0x04. Only one of the two data
  // bytes given follows, as the length is 1.
  EXPECT_EQ(curso.Trama_USB(), S({20, 0, 0, 0, 0x25, 0x04, 0, 0, 1, 0, 0, 0, 7}));
  TPaqueteDatosGarmin sesion(5, 0, nullptr);
  // Setting Capa_USB to 1 puts 0 in the layer byte, where an ordinary packet has 20. The session
  // start packet needs this.
  sesion.Capa_USB = 1;
  EXPECT_EQ(sesion.Trama_USB(), S({0, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_STREQ(TPaqueteAck(21).Descripcion().Texto(), "Pid=6 datos.len=2");
  // The dump lists the bytes in decimal, after their count.
  EXPECT_STREQ(THexDump("\x10\x00\xff", 3).Texto(), "L=3 16,0,255,");
}

TEST(TramaGarmin, DleInIdLengthDataAndChecksumIsDoubledAndUndone) {
  struct Caso {
    const char* nombre;
    TPaqueteDatosGarmin p;
  };
  // Checksum 0x10: id 0x22, n 1, data 0xCD sum to 0xF0.
  const std::vector<Caso> casos = {
      {"id", TPaqueteDatosGarmin(0x10, 1, uint8_t(1), uint8_t(0))},
      {"length", TPaqueteDatosGarmin(0x22, 16, uint8_t(0), uint8_t(0))},
      {"data", TPaqueteDatosGarmin(0x22, 2, uint8_t(0x10), uint8_t(0x10))},
      {"checksum", TPaqueteDatosGarmin(0x22, 1, uint8_t(0xCD), uint8_t(0))},
      {"none", TPaqueteDatosGarmin(0x22, 3, uint8_t(1), uint8_t(2))},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    const std::string plano = c.p.Trama_Serie();
    std::string t = plano;
    // Dobla_DLE changes the string in place and returns the new length, so the plain frame is kept
    // apart for comparison.
    const int n = TProtocoloGarmin::Dobla_DLE(t);
    int dle = 0;
    // Counts only the id, length, data and checksum. The opening DLE and the closing DLE ETX mark
    // the frame and must stay single, or the receiver could not find its ends.
    for (size_t i = 1; i + 2 < plano.size(); ++i) dle += plano[i] == 0x10;
    EXPECT_EQ(n, int(plano.size()) + dle);
    EXPECT_EQ(dle > 0, std::string(c.nombre) != "none");
    // The test kit builds the same stuffed frame by itself, which checks the doubling against a
    // second implementation.
    EXPECT_EQ(t, kit::Trama_Garmin(uint8_t(c.p.Id), std::string(reinterpret_cast<const char*>(c.p.Datos.Datos()),
                                                                  size_t(c.p.Datos.Len()))));
    int faltan = -1;
    EXPECT_TRUE(TProtocoloGarmin::Trama_Completa(t, faltan));
    EXPECT_EQ(faltan, 0);
    // Cut before the end, the test counts the stuffed bytes it has seen.
    const std::string parte = t.substr(0, 4);
    // The number missing is a lower bound, since DLEs still to come cannot be counted. In the
    // checksum case 4 bytes are in and 1 + 6 - 4 = 3 are reported, yet 4 remain because the
    // checksum is doubled. A reader must therefore test again after each read.
    EXPECT_FALSE(TProtocoloGarmin::Trama_Completa(parte, faltan));
    int ya_dobles = 0;
    for (size_t i = 1; i + 1 < parte.size(); ++i)
      if (parte[i] == 0x10 && parte[i + 1] == 0x10) ++ya_dobles, ++i;
    // A plain frame is its data plus 6 bytes: DLE, id, length, checksum, DLE and ETX. For the id
    // case this gives 1 + 6 + 1 - 4 = 4.
    EXPECT_EQ(faltan, uint8_t(plano[2]) + 6 + ya_dobles - 4);
    EXPECT_EQ(TProtocoloGarmin::Quita_DLE_Dobles(t), int(plano.size()));
    EXPECT_EQ(t, plano);
    TPaqueteRx rx;
    // Lee_Trama_Serie expects a frame with the doubled DLEs already undone, so this has to follow
    // Quita_DLE_Dobles.
    rx.Lee_Trama_Serie(reinterpret_cast<const uint8_t*>(t.data()), int(t.size()));
    EXPECT_TRUE(rx == c.p);
  }
}

TEST(TramaGarmin, EveryFramingFailureIsARetriableErrorWithItsText) {
  struct Caso {
    std::string bytes;
    const char* mensaje;
  };
  // The good frame is 10 0A 02 01 00 F3 10 03 in hexadecimal. Each copy below spoils a single
  // byte, so just one check can object: 0 is the opening DLE, 5 the checksum, 6 the closing DLE
  // and 7 the ETX.
  const std::string buena = TPaqueteCommand(1).Trama_Serie();
  std::string sin_dle_final = buena, sin_etx = buena, mal_checksum = buena, sin_dle = buena;
  sin_dle_final[6] = 0x11;
  sin_etx[7] = 0x04;
  mal_checksum[5] = 0x00;
  sin_dle[0] = 0x11;
  const std::vector<Caso> casos = {
      {buena.substr(0, 5), "Wrong packet, too short"},
      {sin_dle, "Packet does not start with DLE"},
      {buena + "x", "Packet of mismatched length 9 8"},
      {sin_dle_final, "Packet does not end with DLE"},
      {sin_etx, "Packet does not end with EOF"},
      {mal_checksum, "Checksum error"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.mensaje);
    TPaqueteRx rx;
    try {
      rx.Lee_Trama_Serie(reinterpret_cast<const uint8_t*>(c.bytes.data()), int(c.bytes.size()));
      ADD_FAILURE() << "accepted";
    } catch (const TErrorPr& e) {
      EXPECT_STREQ(e.Mensaje.Texto(), c.mensaje);
      EXPECT_TRUE(e.Reintentable);
      // A damaged answer is still an answer, so it must not be reported as a silent device.
      EXPECT_FALSE(e.No_Responde);
    }
  }
  int faltan = 0;
  try {
    TProtocoloGarmin::Trama_Completa(buena + "\x10", faltan);
    ADD_FAILURE();
  } catch (const TErrorPr& e) {
    EXPECT_STREQ(e.Mensaje.Texto(), "Error: the message goes on after 0x10 0x03");
  }
  try {
    // Inside a frame a DLE may be followed only by another DLE or by ETX, and 0x05 is neither.
    TProtocoloGarmin::Trama_Completa(S({0x10, 0x0A, 0x10, 0x05}), faltan);
    ADD_FAILURE();
  } catch (const TErrorPr& e) {
    EXPECT_STREQ(e.Mensaje.Texto(), "Error: wrong character after 0x10");
  }
  // Length byte 0 with more bytes and no end yet.
  try {
    // A length of 0 means 6 bytes in all, but 8 have come: 6 + 0 doubled - 8 = -2. The message
    // lists the missing, plain, doubled and received counts in that order.
    TProtocoloGarmin::Trama_Completa(S({0x10, 0x0A, 0x00, 1, 2, 3, 4, 5}), faltan);
    ADD_FAILURE();
  } catch (const TErrorPr& e) {
    EXPECT_STREQ(e.Mensaje.Texto(), "The missing bytes do not add up -2,6,0,8");
    EXPECT_STREQ(e.Detalle.Texto(), "L=8 16,10,0,1,2,3,4,5,");
  }
  TPaqueteRx rx;
  // The header announces 2 data bytes and only one follows. The second attempt passes 11 bytes,
  // one short of the header itself.
  const std::string usb = S({20, 0, 0, 0, 0x33, 0, 0, 0, 2, 0, 0, 0, 9});
  try {
    rx.Lee_Paquete_USB(reinterpret_cast<const uint8_t*>(usb.data()), int(usb.size()));
    ADD_FAILURE();
  } catch (const TErrorPr& e) {
    EXPECT_STREQ(e.Mensaje.Texto(), "USB packet of mismatched length");
  }
  try {
    rx.Lee_Paquete_USB(reinterpret_cast<const uint8_t*>(usb.data()), 11);
    ADD_FAILURE();
  } catch (const TErrorPr& e) {
    EXPECT_STREQ(e.Mensaje.Texto(), "Short USB packet");
  }
}

// ---- serial exchanges on a port in memory

class EnlaceSerie : public ::testing::Test {
 protected:
  void SetUp() override {
    e_ = kit::TCanalMemoria::Instala();
    ASSERT_TRUE(p_.Abre(0, 9600, true));
  }
  void TearDown() override { kit::TCanalMemoria::Desinstala(); }
  // Queues bytes to arrive at a given time of the channel's own clock. The queue is shared with
  // the channel, hence the lock.
  void Llega(int64_t cuando, const std::string& bytes) {
    std::lock_guard<std::mutex> l(e_->mutex);
    e_->llegadas.emplace_back(cuando, bytes);
  }
  // Returns the error for the caller to inspect. If nothing is thrown it records a failure and
  // returns an empty error, so the rest of the test still runs.
  TErrorPr Error_De(const std::function<void()>& f) {
    try {
      f();
    } catch (const TErrorPr& e) {
      return e;
    }
    ADD_FAILURE() << "no error";
    return {};
  }
  std::shared_ptr<kit::TCanalMemoria::TEstado> e_;
  Puerto_Prueba p_;
  TProtocoloGarmin g_;
};

TEST_F(EnlaceSerie, AFrameInTwoPiecesTakesOneFurtherReadOfTheMissingBytes) {
  const std::string datos(14, 'a');
  const std::string trama = kit::Trama_Garmin(35, datos);
  ASSERT_EQ(trama.size(), 20u);
  Llega(0, trama.substr(0, 8));
  Llega(400, trama.substr(8));  // within the time-out of the second read
  TPaqueteRx rx;
  g_.Recibe_Paquete(&p_, rx);
  EXPECT_EQ(rx.Id, 35);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(rx.Datos.Datos()), 14), datos);
  // The first read asks for 8 bytes. They include the length byte, 14, so the second asks for
  // exactly 14 + 6 - 8 = 12.
  EXPECT_EQ(e_->pedidos, (std::vector<int>{8, 12}));
}

TEST_F(EnlaceSerie, ReceptionFailures) {
  TPaqueteRx rx;
  // Nothing is queued, so the wait runs out. Only this kind of failure sets No_Responde.
  TErrorPr e = Error_De([&] { g_.Recibe_Paquete(&p_, rx); });
  EXPECT_STREQ(e.Mensaje.Texto(), Idioma_Comunicaciones.Texto(1));
  EXPECT_STREQ(e.Detalle.Texto(), "No answer");
  EXPECT_TRUE(e.No_Responde);

  // Arrivals are timed from the current clock because the waits of earlier cases have already
  // moved it on.
  Llega(e_->reloj_ms, "\x11\x06\x02");
  e = Error_De([&] { g_.Recibe_Paquete(&p_, rx); });
  EXPECT_STREQ(e.Mensaje.Texto(), "Comunication error: A Garmin serial packet does not starts with DLE");
  EXPECT_STREQ(e.Detalle.Texto(), "\x11\x06\x02");

  // The start is right this time, but two bytes end before the length, so the missing count cannot
  // be worked out.
  Llega(e_->reloj_ms, "\x10\x06");
  e = Error_De([&] { g_.Recibe_Paquete(&p_, rx); });
  EXPECT_STREQ(e.Mensaje.Texto(), "Short RX message");

  // The rest never comes.
  Llega(e_->reloj_ms, kit::Trama_Garmin(35, std::string(14, 'a')).substr(0, 8));
  e = Error_De([&] { g_.Recibe_Paquete(&p_, rx, 200); });
  EXPECT_STREQ(e.Mensaje.Texto(), "Short RX message, in the Transrec loop");
  EXPECT_TRUE(e.Reintentable);

  Llega(e_->reloj_ms, kit::Trama_Garmin(6, "\x0a") + "\x10\x06");
  e = Error_De([&] { g_.Recibe_Paquete(&p_, rx); });
  EXPECT_STREQ(e.Mensaje.Texto(), "Error: the message goes on after 0x10 0x03");

  // Drops whatever the refused message left behind, which would otherwise be read ahead of the
  // next frame.
  p_.Purga(true);
  Llega(e_->reloj_ms, kit::Corrompe_Trama_Garmin(kit::Trama_Garmin(6, std::string("\x0a\x00", 2))));
  e = Error_De([&] { g_.Recibe_Paquete(&p_, rx); });
  EXPECT_STREQ(e.Mensaje.Texto(), "Checksum error");

  // Recibe_Paquete_Ex fills the error instead of throwing.
  TErrorPr fuera;
  EXPECT_FALSE(g_.Recibe_Paquete_Ex(&p_, rx, -1, nullptr, fuera));
  EXPECT_TRUE(fuera.No_Responde);
}

TEST_F(EnlaceSerie, AcknowledgementsNaksAndTheSecondChance) {
  // The length is given explicitly because the payload, id 10 in two bytes, ends in a zero that a
  // plain literal would lose.
  const std::string ack10 = kit::Trama_Garmin(6, std::string("\x0a\x00", 2));
  const std::string ack12 = kit::Trama_Garmin(6, std::string("\x0c\x00", 2));
  Llega(1, ack10);
  g_.Envia_Con_Ack(&p_, TPaqueteCommand(7));
  EXPECT_EQ(e_->escrito, TPaqueteCommand(7).Trama_Serie());

  // An ACK naming another packet is refused, unless the next one is right.
  Llega(e_->reloj_ms + 1, ack12);
  TErrorPr e = Error_De([&] { g_.Envia_Con_Ack(&p_, TPaqueteCommand(7)); });
  EXPECT_STREQ(e.Mensaje.Texto(), Idioma_Comunicaciones.Texto(1));
  EXPECT_STREQ(e.Detalle.Texto(), "No ACK answer to the command sent Pid=6 datos.len=2");
  EXPECT_TRUE(e.Reintentable);
  // Purging on sending drops what arrived before; the second ACK comes later.
  Llega(e_->reloj_ms + 10, ack12);
  Llega(e_->reloj_ms + 20, ack10);
  // The last argument allows a second answer: the ACK for 12 is passed over and the one for 10,
  // ten milliseconds later, completes the send.
  g_.Envia_Con_Ack(&p_, TPaqueteCommand(7), true);

  // Id 21 is a NAK. It gets its own message, so a refusal by the device can be told from a wrong
  // or absent ACK.
  Llega(e_->reloj_ms + 10, kit::Trama_Garmin(21, std::string("\x0a\x00", 2)));
  e = Error_De([&] { g_.Envia_Con_Ack(&p_, TPaqueteCommand(7)); });
  EXPECT_STREQ(e.Mensaje.Texto(), Idioma_Comunicaciones.Texto(67));
  EXPECT_STREQ(e.Detalle.Texto(), "Pid=21 datos.len=2");
  // Without this, two empty texts would satisfy the comparison above.
  EXPECT_STRNE(Idioma_Comunicaciones.Texto(67), "");
}

TEST_F(EnlaceSerie, RecordsCountTransferCompleteAndFastReception) {
  struct Ev : TEventoGPS {
    std::vector<int> v;
    void Notifica(int m, int w, int) override {
      if (m == MSG_TOTAL_ELEMENTOS) v.push_back(w);
    }
  } ev;
  Llega(1, kit::Trama_Garmin(6, std::string("\x1b\x00", 2)));
  // Both bytes of 0x1010 are DLEs, so each is doubled on the line, while the length stays 2 and
  // the checksum counts them once: 27 + 2 + 16 + 16 = 61, giving 0xC3.
  g_.Envia_Num_Registros(&ev, &p_, 0x1010);
  EXPECT_EQ(e_->escrito, S({0x10, 27, 2, 0x10, 0x10, 0x10, 0x10, 0xC3, 0x10, 0x03}));

  e_->escrito.clear();
  Llega(e_->reloj_ms + 1, kit::Trama_Garmin(27, std::string("\xfe\xff", 2)));
  int n = 0;
  g_.Recibe_Num_Registros(&ev, &p_, n);
  // The count is read as a signed 16-bit value, so 0xFFFE becomes -2.
  EXPECT_EQ(n, -2);
  // Both directions announce their total: the first value comes from the send above, the second
  // from this reception.
  EXPECT_EQ(ev.v, (std::vector<int>{0x1010, -2}));
  EXPECT_EQ(e_->escrito, TPaqueteAck(27).Trama_Serie());

  Llega(e_->reloj_ms + 1, kit::Trama_Garmin(35, "x"));
  TErrorPr e = Error_De([&] { g_.Recibe_Num_Registros(&ev, &p_, n); });
  EXPECT_STREQ(e.Detalle.Texto(), "Error receiving the number of packets Pid=35 datos.len=1");

  e_->escrito.clear();
  // The ACK names 12, the id of the transfer complete packet, and not the 6 it carries as data.
  Llega(e_->reloj_ms + 1, kit::Trama_Garmin(6, std::string("\x0c\x00", 2)));
  g_.Envia_Transfer_Complete(&p_, 6);
  EXPECT_EQ(e_->escrito, TPaqueteXferCmplt(6).Trama_Serie());

  // Fast mode: ACK after 5 ms, then a first read of 7 bytes.
  e_->escrito.clear();
  e_->pedidos.clear();
  Llega(e_->reloj_ms + 1, kit::Trama_Garmin(34, "ab"));
  TPaqueteRx rx;
  g_.Ack_y_Recibe(&p_, rx, TPaqueteAck(34));
  EXPECT_EQ(rx.Id, 34);
  EXPECT_EQ(p_.esperas, std::vector<int>{5});
  EXPECT_EQ(e_->escrito, TPaqueteAck(34).Trama_Serie());
  // An ordinary reception starts with 8 bytes. This frame has 8 as well, so a first read of 7
  // leaves one byte for a later read.
  EXPECT_EQ(e_->pedidos.front(), 7);
}

// ---- USB against a fake device

class USBFalso : public TTransporteUSBGarmin {
 public:
  // Each string is one transfer waiting on that channel. An empty one reads as 0 bytes, just like
  // a time-out.
  std::deque<std::string> interrupcion, bulk;
  std::vector<std::string> escrito;
  std::vector<int> plazos;
  int Escribe(const uint8_t* d, int n, int t) override {
    plazos.push_back(t);
    escrito.emplace_back(reinterpret_cast<const char*>(d), size_t(n));
    return n;
  }
  int Lee_Bulk(uint8_t* d, int n, int t) override { return Saca(bulk, d, n, t); }
  int Lee_Interrupcion(uint8_t* d, int n, int t) override { return Saca(interrupcion, d, n, t); }

 private:
  int Saca(std::deque<std::string>& q, uint8_t* d, int n, int t) {
    plazos.push_back(t);
    if (q.empty()) return 0;  // the time-out passed
    std::string s = q.front();
    q.pop_front();
    // A transfer longer than the caller's buffer is split and the rest goes back to the front, so
    // no bytes are lost or reordered.
    if (int(s.size()) > n) {
      q.push_front(s.substr(size_t(n)));
      s.resize(size_t(n));
    }
    std::memcpy(d, s.data(), s.size());
    return int(s.size());
  }
};

std::string Usb(uint16_t id, const std::string& datos) {
  TPaqueteDatosGarmin p(id, int(datos.size()), datos.data());
  return p.Trama_USB();
}

class EnlaceUSB : public ::testing::Test {
 protected:
  void SetUp() override {
    auto f = std::make_unique<USBFalso>();
    // The port takes ownership of the fake in the next line. This plain pointer stays valid only
    // while the port keeps it.
    usb_ = f.get();
    p_.Garmin_USB = std::move(f);
  }
  USBFalso* usb_ = nullptr;
  Puerto_Prueba p_;
  TProtocoloGarmin g_;
};

TEST_F(EnlaceUSB, PacketsGoWholeAndNothingIsAcknowledged) {
  p_.Bulk_Pendiente = 1;
  // No ACK is queued, so waiting for one would fail. The send must also clear the mark left from
  // earlier bulk data.
  g_.Envia_Con_Ack(&p_, TPaqueteCommand(7));
  EXPECT_EQ(usb_->escrito, std::vector<std::string>{TPaqueteCommand(7).Trama_USB()});
  EXPECT_EQ(p_.Bulk_Pendiente, 0);
  EXPECT_TRUE(usb_->interrupcion.empty());
}

TEST_F(EnlaceUSB, DataAvailableNoticesBulkReadsAndTheCollector) {
  // Interrupt answer of exactly 64 bytes goes on with a further read.
  const std::string largo = Usb(35, std::string(52, 'w'));
  ASSERT_EQ(largo.size(), 64u);
  // A read that fills all 64 bytes, 12 of header and 52 of data, may not be the last. The empty
  // transfer ends the packet.
  usb_->interrupcion = {largo, ""};
  TPaqueteRx rx;
  g_.Recibe_Paquete(&p_, rx, 1500);
  EXPECT_EQ(rx.Id, 35);
  EXPECT_EQ(rx.Datos.Len(), 52);
  for (int t : usb_->plazos) EXPECT_EQ(t, 1500);

  // Id 2, then the packet on bulk; more may wait there.
  usb_->interrupcion = {Usb(2, "")};
  // Sets the layer byte to 0 for this notice. Later ones keep 20, so id 2 is recognised with
  // either value.
  usb_->interrupcion.front()[0] = 0;
  usb_->bulk = {Usb(35, "a"), Usb(35, "b")};
  g_.Recibe_Paquete(&p_, rx);
  EXPECT_EQ(rx.Datos[0], 'a');
  EXPECT_EQ(p_.Bulk_Pendiente, 1);
  // The interrupt queue is empty now, so 'b' can only come from bulk, where Bulk_Pendiente sends
  // the reader first.
  g_.Recibe_Paquete(&p_, rx);
  EXPECT_EQ(rx.Datos[0], 'b');

  g_.Envia_Paquete(&p_, TPaqueteCommand(7), true);
  // With a collector every further bulk packet is collected.
  usb_->interrupcion = {Usb(2, "")};
  usb_->bulk = {Usb(34, "1"), Usb(34, "2"), Usb(34, "3")};
  TVecPaquetesRx col(1);
  // The first packet goes to rx and the other two to the collector. Reading on until bulk is empty
  // leaves nothing pending.
  g_.Recibe_Paquete(&p_, rx, -1, &col);
  EXPECT_EQ(rx.Datos[0], '1');
  ASSERT_EQ(col.size(), 2u);
  EXPECT_EQ(col[1].Datos[0], '3');
  EXPECT_EQ(p_.Bulk_Pendiente, 0);

  // An empty bulk read after id 2 is retried once through the interrupt channel.
  usb_->interrupcion = {Usb(2, ""), Usb(17, "p")};
  g_.Recibe_Paquete(&p_, rx);
  EXPECT_EQ(rx.Id, 17);
  // Both notices find bulk empty, and after the second the reader gives up instead of looping.
  usb_->interrupcion = {Usb(2, ""), Usb(2, "")};
  try {
    g_.Recibe_Paquete(&p_, rx);
    ADD_FAILURE();
  } catch (const TErrorPr& e) {
    EXPECT_STREQ(e.Mensaje.Texto(), "usb error 02 null 2 times");
    EXPECT_TRUE(e.Reintentable);
  }
  // A device that keeps filling the interrupt channel stops at 4096 bytes.
  usb_->interrupcion.assign(70, std::string(64, 'z'));
  try {
    g_.Recibe_Paquete(&p_, rx);
    ADD_FAILURE();
  } catch (const TErrorPr& e) {
    EXPECT_STREQ(e.Mensaje.Texto(), "Error Recibe_USB");
  }
}

}  // namespace

namespace {

TEST(AbreUSB, SessionStartGivesTheUnitIdAndASilentDeviceEndsIt) {
  USBFalso* usb = nullptr;
  // The opener hands its fake over to the port, so the captured pointer is how the test looks
  // inside it afterwards.
  Pon_Abridor_USB_Garmin([&usb] {
    auto f = std::make_unique<USBFalso>();
    usb = f.get();
    // The unit id comes low byte first: 0x39, 0x30 is 0x3039, or 12345.
    std::string sesion = Usb(6, std::string("\x39\x30\x00\x00", 4));
    sesion[0] = 0;
    // A data-available notice with nothing on bulk, then the session answer.
    f->interrupcion = {Usb(2, ""), sesion};
    return std::unique_ptr<TTransporteUSBGarmin>(std::move(f));
  });
  struct Ev : TEventoGPS {
    std::vector<int> v;
    void Notifica(int m, int, int) override { v.push_back(m); }
  } ev;
  Puerto_Prueba p;
  // A mark left from an earlier session must not send the reader to bulk, since the answer comes
  // on the interrupt channel.
  p.Bulk_Pendiente = 1;
  TProtocoloGarmin g;
  DString unidad;
  g.Abre_USB(&ev, &p, unidad);
  EXPECT_STREQ(unidad.Texto(), "12345");
  EXPECT_EQ(ev.v, std::vector<int>{MSG_ESPERA_USB});
  ASSERT_NE(usb, nullptr);
  // The start packet goes out just once, even though a notice arrives before the answer.
  EXPECT_EQ(usb->escrito, std::vector<std::string>{S({0, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0})});

  // A device that never answers: the read times out and the open fails.
  Pon_Abridor_USB_Garmin([] { return std::unique_ptr<TTransporteUSBGarmin>(new USBFalso); });
  try {
    g.Abre_USB(&ev, &p, unidad);
    ADD_FAILURE();
  } catch (const TErrorPr& e) {
    EXPECT_TRUE(e.Reintentable);
  }
  // Removes the fake opener, because the next test has to reach the real buses.
  Pon_Abridor_USB_Garmin(nullptr);
}

TEST(AbreUSB, NoReceiverOnTheBusesIsReported) {
  // The entry put in beforehand shows that the search empties the list even when it finds nothing.
  std::vector<std::string> v{"x"};
  if (Busca_Dispositivos_USB_Garmin(v)) GTEST_SKIP() << "a Garmin receiver is connected";
  EXPECT_TRUE(v.empty());
  try {
    Abre_Transporte_USB_Garmin();
    ADD_FAILURE();
  } catch (const TErrorPr& e) {
    EXPECT_TRUE(e.Reintentable);
    // The detail is checked only when the error carries text 57. Opening may fail differently on
    // another machine, and then being retriable is enough.
    if (std::string(e.Mensaje.Texto()) == Idioma_Comunicaciones.Texto(57))
      EXPECT_STREQ(e.Detalle.Texto(), "ERROR_NO_MORE_ITEMS");
  }
}

}  // namespace
