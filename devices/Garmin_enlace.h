#pragma once
// The Garmin link layer: packets (an id and their data bytes), the serial
// frame around them (DLE, id, length, data, checksum, DLE ETX with every DLE
// of the inner bytes doubled) and the 12-byte header of a USB packet, and the
// exchanges every Garmin transfer is written in: send, receive with the
// completeness test of a frame that came in pieces, send and wait for the
// acknowledgement, the records count and the end of a transfer. Every failure
// is a retriable TErrorPr whose detail says what arrived.
//
// A port is a USB port when it holds an open Garmin USB transport; then
// packets go whole in one write and nothing is acknowledged.
#include <cstdint>
#include <string>
#include <vector>

#include <functional>

#include "Dstring.h"
#include "Error_prot.h"
#include "Prot_caps_garmin.h"
#include "Protocolo.h"
#include "Usb_garmin.h"

class TEventoGPS;
class TPuertoCom;
class TBaliza;
class TPuntVol;
class TTemps;

// An owned byte buffer with its length; a new buffer is all zeros.
class TDatosLen {
 public:
  TDatosLen() = default;
  explicit TDatosLen(int n) { Reserva(n); }
  TDatosLen(const void* datos, int n);
  // n zero bytes in place of what there was.
  void Reserva(int n) { b_.assign(n > 0 ? size_t(n) : 0, 0); }
  // n bytes keeping the first ones (new ones zero).
  void Reserva_Conservando(int n) { b_.resize(n > 0 ? size_t(n) : 0, 0); }
  int Len() const { return int(b_.size()); }
  uint8_t* Datos() { return b_.data(); }
  const uint8_t* Datos() const { return b_.data(); }
  uint8_t& operator[](int i) { return b_[size_t(i)]; }
  uint8_t operator[](int i) const { return b_[size_t(i)]; }
  bool operator==(const TDatosLen& o) const { return b_ == o.b_; }

 private:
  std::vector<uint8_t> b_;
};

// The two's complement of the 8-bit sum of the bytes.
uint8_t Checksum_Garmin(const uint8_t* datos, int n);

// "L=" n, a blank, then every byte in decimal followed by ",".
class THexDump : public DString {
 public:
  THexDump(const void* datos, int n);
};

// Packet ids of the application layer and of the USB layer.
enum : uint16_t {
  PID_ACK = 6,
  PID_COMMAND = 10,
  PID_XFER_CMPLT = 12,
  PID_DATE_TIME = 14,
  PID_POSITION = 17,
  PID_NAK = 21,
  PID_RECORDS = 27,
  PID_PRODUCT_DATA = 255,
  PID_PRODUCT_RQST = 254,
  PID_PROTOCOL_ARRAY = 253,
  PID_USB_DATOS_DISPONIBLES = 2,
  PID_USB_INICIO_SESION = 5,
  PID_USB_SESION_INICIADA = 6,
};

class TPaqueteDatosGarmin {
 public:
  uint16_t Id = 0;
  TDatosLen Datos;
  uint8_t Capa_USB = 0;  // 1 only for the packets of the USB protocol layer

  TPaqueteDatosGarmin() = default;
  TPaqueteDatosGarmin(uint16_t id, int n, const void* datos) : Id(id), Datos(datos, n) {}
  // n bytes, b0 in the first and b1 in the second where there is room.
  TPaqueteDatosGarmin(uint16_t id, int n, uint8_t b0, uint8_t b1);
  bool operator==(const TPaqueteDatosGarmin& o) const { return Id == o.Id && Datos == o.Datos; }

  // The serial frame, before stuffing; an id above 255 keeps its low byte.
  std::string Trama_Serie() const;
  // The 12-byte header and the data.
  std::string Trama_USB() const;
  // "Pid=<id> datos.len=<n>".
  DString Descripcion() const;
};

class TPaqueteRx : public TPaqueteDatosGarmin {
 public:
  // Checks and parses k unstuffed bytes of a serial frame.
  void Lee_Trama_Serie(const uint8_t* b, int k);
  void Lee_Paquete_USB(const uint8_t* b, int k);
};

class TPaqueteAck : public TPaqueteDatosGarmin {
 public:
  explicit TPaqueteAck(uint16_t id) : TPaqueteDatosGarmin(PID_ACK, 2, uint8_t(id), uint8_t(id >> 8)) {}
};

class TPaqueteCommand : public TPaqueteDatosGarmin {
 public:
  explicit TPaqueteCommand(uint16_t orden)
      : TPaqueteDatosGarmin(PID_COMMAND, 2, uint8_t(orden), uint8_t(orden >> 8)) {}
};

class TPaqueteXferCmplt : public TPaqueteDatosGarmin {
 public:
  explicit TPaqueteXferCmplt(uint16_t orden)
      : TPaqueteDatosGarmin(PID_XFER_CMPLT, 2, uint8_t(orden), uint8_t(orden >> 8)) {}
};

// The packets one USB read delivers together.
using TVecPaquetesRx = std::vector<TPaqueteRx>;

// The question asked before tracks go to a receiver that takes track headers:
// run on the main thread with the first track and the dialog's flags (3 when
// the track protocol is not A302); 0 cancelled, 1 "ACTIVE LOG", 2 the track's
// name, 3 as a course. The program
// installs it at start-up; without it nothing is asked and nothing is sent.
using TPreguntaEnvioTrack = std::function<int(TVolGPS& primero, int flags)>;
void Pon_Pregunta_Envio_Track_Garmin(TPreguntaEnvioTrack pregunta);
TPreguntaEnvioTrack Pregunta_Envio_Track_Garmin();

// One course announced by the receiver during a course download.
struct TDatosCourses {
  int32_t Numero = 0;
  DString Nombre;
};

class TProtocoloGarmin : public TProtocolo {
 public:
  TProtocoloGarmin();
  TProtocolo* Clona() const override { return new TProtocoloGarmin(*this); }
  int Baudios_Defecto(TPuertoCom*, int) override { return 9600; }
  bool Recibe_Balizas_Con_Vuelo() override { return true; }
  bool Admite_USB() override { return true; }
  bool Puede_Pregunta_Version() override { return true; }
  bool Puede_Tiempo_Real() override { return true; }
  bool Puede_Recibir_Tracks() override { return true; }
  bool Puede_Enviar_Tracks() override { return true; }
  bool Puede_Enviar_Balizas() override { return true; }
  bool Puede_Recibir_Balizas(TPuertoCom*) override { return true; }
  bool Puede_Apagar(TPuertoCom*) override { return true; }
  bool Puede_Enviar_Ruta() override { return true; }
  bool Puede_Recibir_Rutas() override { return true; }
  bool Puede_Reservado() override { return true; }
  bool Puede_Dar_Hora() override { return true; }
  void Lista_Baudios(std::vector<int>& baudios, int& defecto, DString& texto) override;
  void Lista_Tracks_Disp(TPuertoCom*, TVectorTracksDisp& lista) override { lista.Vacia(); }

  // Identification: the handshake (serial) or the session (USB), the product
  // data, the extended texts and the protocol array (or protocol.dat), and
  // the serial number. `id_producto` gets the product id.
  void Pregunta_Version(TEventoGPS* evento, DString& version, TPuertoCom* puerto, int* id_producto,
                        TCancela cancela, bool esperar, DString& unidad, DString& id2, DString& extra,
                        int comanda) override;
  // `separa`: every track header opens a new track (clear for a flight).
  void Recibe_Tracks(TEventoGPS* evento, VectorP<TVolGPS>& tracks, TPuertoCom* puerto, TCancela cancela,
                     bool separa, int track) override;
  void Recibe_Balizas(TEventoGPS* evento, TBalizas& balizas, TPuertoCom* puerto, TCancela cancela) override;
  void Recibe_Rutas(TEventoGPS* evento, VectorP<TRuta>& rutas, TPuertoCom* puerto, TCancela cancela) override;
  void Recibe_Almanak(TEventoGPS* evento, TPuertoCom* puerto, TAlmanac* almanaque, bool cancelado) override;
  void Envia_Almanak(TEventoGPS*, TPuertoCom*, TAlmanac*, bool) override {}
  void Envia_Balizas(TEventoGPS* evento, TBalizas& balizas, TPuertoCom* puerto, TCancela cancela) override;
  void Envia_Ruta(TEventoGPS* evento, TRuta& ruta, TPuertoCom* puerto, TCancela cancela) override;
  void Envia_Track(TEventoGPS* evento, VectorP<TVolGPS>& tracks, TPuertoCom* puerto, TCancela cancela) override;
  bool Pregunta_Datos_Actual(TVecDatosGPSActual& datos, TPuertoCom* puerto, TMonitorProc* monitor, bool repetir,
                             TErrorPr& error, TEventoGPS* evento) override;
  void Apaga(TPuertoCom* puerto) override;
  void Envia_Fecha(TPuertoCom* puerto, const TTempsUTC& hora) override;

  // Parts of the transfers.
  void Lee_Record_Track(TEventoGPS* evento, TPuertoCom* puerto, VectorP<TVolGPS>& tracks, bool& acabado,
                        bool separa);
  void Decodifica_Punto(const TPaqueteRx& paquete, TPuntVol& punto) const;
  void Recibe_Cursos(TEventoGPS* evento, VectorP<TVolGPS>& cursos, TPuertoCom* puerto, TCancela cancela,
                     bool separa);
  void Termina_Tracks(VectorP<TVolGPS>& tracks);
  void Recibe_Baliza(TPuertoCom* puerto, TBaliza& baliza, bool& acabado, TEventoGPS* evento);
  void Decodifica_Baliza(const TPaqueteRx& paquete, TBaliza& baliza) const;
  void Recibe_Registro_Almanak(TPuertoCom* puerto, bool& acabado, TAlmanac* almanaque);
  void Envia_Baliza(TPuertoCom* puerto, const TBaliza& baliza, bool de_ruta);
  // 0 send nothing, 1 tracks (named `nombre`), 2 tracks under their names, 3 courses.
  int Pregunta_Envio_Track(TEventoGPS* evento, VectorP<TVolGPS>& tracks, DString& nombre);
  void Envia_Cabecera_Track(TPuertoCom* puerto, TVolGPS& track);
  void Envia_Punto_Track(TPuertoCom* puerto, const TPuntVol& punto);
  void Envia_Cursos(TEventoGPS* evento, VectorP<TVolGPS>& tracks, TPuertoCom* puerto, TCancela cancela);
  void Envia_Punto_Curso(TPuertoCom* puerto, const TPuntVol& punto);
  void Envia_Enlace_Ruta(TPuertoCom* puerto);
  void Pide_Posicion_Hora(TDatosGPSActual& datos, TPuertoCom* puerto);
  void Pide_Posicion(TDatosGPSActual& datos, TPuertoCom* puerto);
  void Pide_Fecha_Hora(TTemps& hora, TPuertoCom* puerto);
  void Recibe_PVT(TDatosGPSActual& datos, TPuertoCom* puerto, TCancela cancela);
  void Inicia_PVT(TPuertoCom* puerto);
  // The serial number into `unidad`, or "NA" after a 100 ms pause.
  void Pide_Numero_Serie(TPuertoCom* puerto, DString& unidad);

  // The receiver of this connection, as its identification left it.
  TProtCaps Caps;
  int32_t Id_Producto = -1;
  bool PVT_Activo = false;
  // The cancel flag of the track download in course, for the reading loop.
  TCancela Cancela_Actual = nullptr;
  // Fast serial downloads: a record received and not yet acknowledged (its
  // ACK goes just before the next read).
  bool Ack_Pendiente_Rapido = false;
  // [Com] "Comm_Timeout_Garmin", ms; 500 when not set.
  static int Timeout_Garmin();

  // Stuffs in place; the new count.
  static int Dobla_DLE(std::string& trama);
  // Unstuffs in place; the new count.
  static int Quita_DLE_Dobles(std::string& trama);
  // True when the raw bytes received so far hold the whole frame; else
  // `faltan` bytes are missing.
  static bool Trama_Completa(const std::string& recibido, int& faltan);

  static bool Es_USB(const TPuertoCom* puerto);
  void Envia_Paquete(TPuertoCom* puerto, const TPaqueteDatosGarmin& paquete, bool purga);
  // timeout_ms <= 0: the configured one.
  void Recibe_Paquete(TPuertoCom* puerto, TPaqueteRx& paquete, int timeout_ms = -1,
                      TVecPaquetesRx* colector = nullptr);
  bool Recibe_Paquete_Ex(TPuertoCom* puerto, TPaqueteRx& paquete, int timeout_ms, TVecPaquetesRx* colector,
                         TErrorPr& error);
  void Ack_y_Recibe(TPuertoCom* puerto, TPaqueteRx& paquete, const TPaqueteAck& ack);
  void Envia_Recibe(TPuertoCom* puerto, const TPaqueteDatosGarmin& envio, TPaqueteRx& respuesta);
  void Envia_Con_Ack(TPuertoCom* puerto, const TPaqueteDatosGarmin& paquete, bool segunda_oportunidad = false);
  void Envia_Num_Registros(TEventoGPS* evento, TPuertoCom* puerto, int num);
  void Recibe_Num_Registros(TEventoGPS* evento, TPuertoCom* puerto, int& num);
  void Envia_Transfer_Complete(TPuertoCom* puerto, uint16_t orden);
  // For a Garmin USB port: opens the receiver afresh, starts the session and
  // gives the unit id of its answer.
  void Abre_USB(TEventoGPS* evento, TPuertoCom* puerto, DString& unidad);

 protected:
  TProtocoloGarmin(const TProtocoloGarmin& o) = default;

 private:
  // Serial reception after the first read of `primera` bytes.
  void Recibe_Serie(TPuertoCom* puerto, TPaqueteRx& paquete, int timeout_ms, int primera);
  void Recibe_USB(TPuertoCom* puerto, TPaqueteRx& paquete, int timeout_ms, TVecPaquetesRx* colector);
  // The protocol array into the capabilities; its text.
  DString Procesa_Array(const TPaqueteRx& paquete);
};

// Puts the Garmin protocol in the protocol list's registry (start-up).
void Registra_Protocolo_Garmin();
