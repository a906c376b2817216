#pragma once
// The Aircotec flight instruments. The TOP Navigator sends its flight as text
// lines whose length tells their kind: a header (78 or 79 characters),
// positions (31), time and wind (15) and the end (5), all fields fixed runs
// of hex or decimal digits. Its fast variant and the XC Trainer MXP send a
// header naming the number of records ("@tn" or "@xc") and short or long
// position records. Waypoints and routes go both ways as 31-byte "@@WP"
// messages and "@@RT" route headers, each answered by "@@OK".
#include <cstdint>
#include <string>

#include "Protocolo_terminal.h"

class TBaliza;

// A hex field of the instrument's lines: upper-case digits, two's complement
// of the field's own width ("FFFE" is -2); unsigned fields never go negative.
int64_t Hex_Aircotec(const std::string& linea, size_t desde, size_t n, bool sin_signo = false);
// Ground speed byte: half km/h below 128, value - 63 km/h from 128 on.
double Velocidad_Suelo_Aircotec(int valor);

class TProtocoloTOP : public TProtocolo_Terminal {
 public:
  TProtocoloTOP() : TProtocoloTOP("Aircotec TOP Navigator TNCOM") {}
  TProtocolo* Clona() const override { return new TProtocoloTOP(*this); }

  void Pregunta_Version(TEventoGPS*, DString&, TPuertoCom*, int*, TCancela, bool, DString&, DString&, DString&,
                        int) override;
  void Apaga(TPuertoCom*) override;
  // Header, positions, time and wind, end, into the first track.
  void Recibe_Tracks(TEventoGPS* evento, VectorP<TVolGPS>& tracks, TPuertoCom* puerto, TCancela cancela, bool flag,
                     int track) override;
  void Envia_Track(TEventoGPS*, VectorP<TVolGPS>&, TPuertoCom*, TCancela) override;
  void Envia_Balizas(TEventoGPS* evento, TBalizas& balizas, TPuertoCom* puerto, TCancela cancela) override;
  void Recibe_Balizas(TEventoGPS* evento, TBalizas& balizas, TPuertoCom* puerto, TCancela cancela) override;
  void Envia_Ruta(TEventoGPS* evento, TRuta& ruta, TPuertoCom* puerto, TCancela cancela) override;
  void Recibe_Rutas(TEventoGPS* evento, VectorP<TRuta>& rutas, TPuertoCom* puerto, TCancela cancela) override;

  int Baudios_Defecto(TPuertoCom*, int comanda) override;
  void Lista_Baudios(std::vector<int>& baudios, int& defecto, DString& texto) override;
  bool Puede_Recibir_Tracks() override { return true; }
  bool Puede_Enviar_Balizas() override { return true; }
  bool Puede_Recibir_Balizas(TPuertoCom*) override { return true; }
  bool Puede_Enviar_Ruta() override { return true; }
  bool Puede_Recibir_Rutas() override { return true; }
  bool Recibe_Balizas_Con_Vuelo() override { return false; }
  bool Texto_Instrucciones(TPuertoCom*, int comanda, DString& texto) override;

  // The 31 bytes of a waypoint as the instrument takes it.
  static std::string Mensaje_Baliza(const TBaliza& b);
  static std::string Mensaje_Ruta(int balizas);
  static const char* Confirmacion() { return "@@OK\x04\r\n"; }

 protected:
  explicit TProtocoloTOP(const char* nombre) : TProtocolo_Terminal(nombre, 0, 600, "ATN") { Caracter_Fin = '\n'; }
  TProtocoloTOP(const TProtocoloTOP& o) = default;

  // One waypoint sent, retried until the instrument acknowledges it.
  void Envia_Mensaje(TEventoGPS* evento, TPuertoCom& puerto, const std::string& mensaje, TCancela cancela,
                     const char* detalle_error);
  // One "@@WP" message received into the waypoint and acknowledged; false
  // when none came. With `espera` it waits for the first bytes until the
  // user cancels; silence in the middle of a message ends the transfer (`fin`).
  bool Recibe_Mensaje(TPuertoCom& puerto, TBaliza& b, TCancela cancela, bool espera, bool& fin);
};

class TProtocoloTOP_Rapido : public TProtocoloTOP {
 public:
  TProtocoloTOP_Rapido() : TProtocoloTOP_Rapido("Aircotec Top Navigator PWC") {}
  TProtocolo* Clona() const override { return new TProtocoloTOP_Rapido(*this); }
  // The header with the record count, then short or long records.
  void Recibe_Tracks(TEventoGPS* evento, VectorP<TVolGPS>& tracks, TPuertoCom* puerto, TCancela cancela, bool flag,
                     int track) override;
  void Lista_Baudios(std::vector<int>& baudios, int& defecto, DString& texto) override;
  bool Texto_Instrucciones(TPuertoCom*, int comanda, DString& texto) override;

  uint8_t MXP = 0;

 protected:
  explicit TProtocoloTOP_Rapido(const char* nombre) : TProtocoloTOP(nombre) {}
  TProtocoloTOP_Rapido(const TProtocoloTOP_Rapido& o) = default;
};

class TProtocoloAircotec_XC_MXP : public TProtocoloTOP_Rapido {
 public:
  TProtocoloAircotec_XC_MXP() : TProtocoloTOP_Rapido("Aircotec XC Trainer MXP") { MXP = 1; }
  TProtocolo* Clona() const override { return new TProtocoloAircotec_XC_MXP(*this); }
  void Lista_Baudios(std::vector<int>& baudios, int& defecto, DString& texto) override;
  bool Texto_Instrucciones(TPuertoCom*, int comanda, DString& texto) override;

 protected:
  TProtocoloAircotec_XC_MXP(const TProtocoloAircotec_XC_MXP& o) = default;
};

void Registra_Protocolos_Aircotec();
