#pragma once
// The Digifly flight instruments (Graviter, Runner, Flyer) at 38400 baud:
// single-character commands. "V" identifies, "y" sends the whole flight
// memory (a ring of chained flight blocks behind a write pointer, closed by
// "*" and an XOR checksum), "z" streams the last flight. Flights are
// bit-packed records of absolute and delta fields, read through a 19-byte
// window. The parameter memory ("T" opens it, "R" reads and "W" writes one
// byte, every character echoed) holds the control panel, the name written
// into the instrument and the Flyer's logbook.
//
// Every address and length that comes from the instrument is checked against
// the received image before it is used, and a write to an instrument that
// echoes nothing fails instead of passing for done.
#include <cstdint>
#include <string>

#include "Protocolo_terminal.h"

class TRscombase;
class TDatosPanelGraviter;

// The decoder's state, carried from record to record of one flight.
struct TEstadoRegistroDigifly {
  int16_t Formato = 0;
  int16_t Altitud = 0;      // m
  int16_t Vario = 0;        // tenths of m/s
  int16_t Rumbo = 0;        // as recorded
  int16_t Vel_Aire = 0;     // km/h
  int16_t Velocidad = 0;    // km/h over ground
  float Latitud = 0, Longitud = 0;  // radians
  int32_t Hora = 0;         // seconds of the day
  uint8_t Hay_Fix = 0;
  int32_t Hora_Ultimo_Fix = 0;  // 0: no fix yet
  float Lat_Punto = 0, Lon_Punto = 0;
  float Lat_Ultimo_Fix = 0, Lon_Ultimo_Fix = 0;
  int32_t Hora_Punto = 0;
};

class TProtocoloGraviter : public TProtocolo_Terminal {
 public:
  static constexpr int Inicio_Memoria = 1700;     // the instrument address of image byte 0
  static constexpr int Fin_Cadena = 0xAAFFFF;     // a next-block address from here on ends the chain
  static constexpr int Memoria_Graviter = 132000;
  static constexpr int Memoria_Runner = 64000;
  static constexpr int Direccion_Nombre = 208;
  static constexpr int Entradas_Libro = 100;

  TProtocoloGraviter() : TProtocolo_Terminal("Digifly", 0, 500, "DGR") {}
  TProtocolo* Clona() const override { return new TProtocoloGraviter(*this); }

  // The identification loop of the base protocol, not the terminal's wait.
  bool ConectaP(TEventoGPS* evento, TPuertoCom* puerto, DString& version, TCancela cancela, int* celda,
                int comanda, DString& id1, DString& id2, DString& id3, bool esperar, TErrorPr& error) override;
  // "V": version = the device name, id1 = characters 26-30, id2 = from 32 on.
  void Pregunta_Version(TEventoGPS* evento, DString& version, TPuertoCom* puerto, int* celda, TCancela cancela,
                        bool esperar, DString& id1, DString& id2, DString& id3, int comanda) override;
  // The Flyer's logbook; otherwise track 0 (the last flight) or the whole memory.
  void Recibe_Tracks(TEventoGPS* evento, VectorP<TVolGPS>& tracks, TPuertoCom* puerto, TCancela cancela,
                     bool un_track_por_vuelo, int track) override;
  void Envia_Balizas(TEventoGPS*, TBalizas&, TPuertoCom*, TCancela) override { Nop(); }
  void Recibe_Balizas(TEventoGPS*, TBalizas&, TPuertoCom*, TCancela) override { Nop(); }
  void Envia_Ruta(TEventoGPS*, TRuta&, TPuertoCom*, TCancela) override { Nop(); }
  void Recibe_Rutas(TEventoGPS*, VectorP<TRuta>&, TPuertoCom*, TCancela) override { Nop(); }
  void Apaga(TPuertoCom*) override { Nop(); }
  bool Pregunta_Datos_Actual(TVecDatosGPSActual&, TPuertoCom*, TMonitorProc*, bool, TErrorPr&,
                             TEventoGPS*) override {
    return false;
  }
  void Pon_Nombre_GPS(const char* nombre, TPuertoCom* puerto) override;
  void Lista_Tracks_Disp(TPuertoCom*, TVectorTracksDisp& lista) override;
  void Lee_Panel_Control(TPuertoCom* puerto, void**, TEventoGPS*, TCancela) override;
  void Guarda_Panel_Control(TPuertoCom* puerto, void**, TEventoGPS*, TCancela) override;
  bool Edita_Panel_Control(void*) override;

  int Baudios_Defecto(TPuertoCom*, int) override { return 38400; }
  void Lista_Baudios(std::vector<int>& baudios, int& defecto, DString& texto) override;
  bool Puede_Pregunta_Version() override { return true; }
  bool Puede_Tiempo_Real() override { return false; }
  bool Puede_Recibir_Tracks() override { return true; }
  bool Puede_Poner_Nombre() override { return true; }
  bool Tiene_Panel_Control() override { return true; }
  bool Recibe_Balizas_Con_Vuelo() override { return true; }

  // ---- flight memory
  // "z": the last flight into the first track.
  void Recibe_Ultimo_Vuelo(TEventoGPS* evento, VectorP<TVolGPS>& tracks, TRscombase& puerto, TCancela cancela);
  // "y": the whole memory, one track per flight or all in the first.
  void Recibe_Memoria(TEventoGPS* evento, VectorP<TVolGPS>& tracks, TRscombase& puerto, TCancela cancela,
                      bool un_track_por_vuelo);
  // Walks the chain of flight blocks of an image received with write
  // pointer P, N bytes long; `imagen` holds the image followed by the bytes
  // of addresses 1700 to P-1 once more (the ring unwrapped).
  void Decodifica_Memoria(TEventoGPS* evento, VectorP<TVolGPS>& tracks, const std::string& imagen, int escritura,
                          int n, TCancela cancela, bool un_track_por_vuelo);
  // One flight from a block of bytes (header and records) into the track.
  void Decodifica_Vuelo(TEventoGPS* evento, const uint8_t* datos, int largo, TVolGPS& track, TCancela cancela);

  // ---- parameter memory
  void Inicia_Memoria(TRscombase& puerto);
  void Envia_Con_Eco(TRscombase& puerto, const std::string& texto);
  std::string Envia_Comando(TRscombase& puerto, const std::string& texto);
  int Lee_Byte(TRscombase& puerto, int direccion);
  void Escribe_Byte(TRscombase& puerto, int direccion, int valor);
  int Lee_Palabra(TRscombase& puerto, int n) { return 256 * Lee_Byte(puerto, 2 * n) + Lee_Byte(puerto, 2 * n + 1); }
  void Escribe_Palabra(TRscombase& puerto, int n, int valor) {
    Escribe_Byte(puerto, 2 * n, (valor >> 8) & 0xFF);
    Escribe_Byte(puerto, 2 * n + 1, valor & 0xFF);
  }
  // The number of parameters read or written.
  int Lee_Panel(TRscombase& puerto);
  int Guarda_Panel(TRscombase& puerto);
  void Recibe_Libro(TEventoGPS* evento, VectorP<TVolGPS>& tracks, TRscombase& puerto, TCancela cancela);

  DString Nombre_Aparato;
  int Modelo = 0;  // 0 Graviter, 1 Runner, 2 Flyer
  int Timeout_Lectura = 1000;

 protected:
  TProtocoloGraviter(const TProtocoloGraviter& o) = default;

 private:
  [[noreturn]] static void Nop();
  // Where graviter.dat goes: the program folder.
  static void Guarda_Imagen(int escritura, const std::string& recibido);
};

// The name an instrument takes: 8 plain upper-case ASCII characters.
std::string Nombre_Instrumento_Graviter(const char* nombre);

void Registra_Protocolo_Graviter();
