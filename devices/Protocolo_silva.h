#pragma once
// The Silva instruments: NMEA-shaped sentences with the address prefix
// "PSIL". The instrument is identified by a PSILSID request answered with
// PSILDID, asked for its data with PSILNPP, and read for live positions as an
// NMEA source.
#include "Protocolo_terminal.h"

class TProtocoloSilva : public TProtocolo_Terminal {
 public:
  TProtocoloSilva() : TProtocolo_Terminal("Silva", '$', 500, "SIL") {}
  TProtocolo* Clona() const override { return new TProtocoloSilva(*this); }

  // The identification loop of every protocol, then DTR raised.
  bool ConectaP(TEventoGPS* evento, TPuertoCom* puerto, DString& version, TCancela cancela, int* celda,
                int comanda, DString& id1, DString& id2, DString& id3, bool esperar, TErrorPr& error) override;
  // PSILSID; the version is the whole PSILDID line (at least two fields after
  // the address). Throws after 20 other lines; a cancel returns without one.
  void Pregunta_Version(TEventoGPS* evento, DString& version, TPuertoCom* puerto, int* celda, TCancela cancela,
                        bool esperar, DString& id1, DString& id2, DString& id3, int comanda) override;
  // Both only ask the instrument for its data (PSILNPP); nothing is read.
  void Recibe_Tracks(TEventoGPS*, VectorP<TVolGPS>&, TPuertoCom* puerto, TCancela, bool, int) override;
  void Recibe_Balizas(TEventoGPS*, TBalizas&, TPuertoCom* puerto, TCancela) override;

  int Baudios_Defecto(TPuertoCom*, int) override { return -1; }
  bool Puede_Pregunta_Version() override { return true; }
  bool Puede_Tiempo_Real() override { return true; }
  bool Puede_Recibir_Tracks() override { return true; }
  bool Puede_Enviar_Tracks() override { return true; }
  bool Puede_Enviar_Balizas() override { return true; }
  bool Puede_Recibir_Balizas(TPuertoCom*) override { return true; }
  bool Puede_Enviar_Ruta() override { return true; }
  bool Puede_Recibir_Rutas() override { return true; }
  void Lista_Baudios(std::vector<int>& baudios, int& defecto, DString& texto) override;
  bool Recibe_Balizas_Con_Vuelo() override { return true; }

 protected:
  TProtocoloSilva(const TProtocoloSilva& o) = default;
};

// Puts the Silva protocol in the protocol list's registry (start-up).
void Registra_Protocolo_Silva();
