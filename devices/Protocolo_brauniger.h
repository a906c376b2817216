#pragma once
// The Bräuniger Competition and IQ varios: no GPS, barometric altitude and
// airspeed at a fixed interval. The pilot picks a flight in the instrument
// and presses Send; it pushes a 36-byte header and the flight block without
// being asked. Nothing is ever sent to it.
#include <string>

#include "Protocolo_terminal.h"

class TProtocoloBrauniger : public TProtocolo_Terminal {
 public:
  TProtocoloBrauniger() : TProtocolo_Terminal("Brauniger Competition/IQ Vario", 0, 600, "BRA") {}
  TProtocolo* Clona() const override { return new TProtocoloBrauniger(*this); }

  // Waits for the pushed header and keeps it for the download.
  bool ConectaP(TEventoGPS* evento, TPuertoCom* puerto, DString& version, TCancela cancela, int* celda,
                int comanda, DString& id1, DString& id2, DString& id3, bool esperar, TErrorPr& error) override;
  void Pregunta_Version(TEventoGPS*, DString&, TPuertoCom*, int*, TCancela, bool, DString&, DString&, DString&,
                        int) override;
  // The flight block after the header, into the first track of the list.
  void Recibe_Tracks(TEventoGPS* evento, VectorP<TVolGPS>& tracks, TPuertoCom* puerto, TCancela cancela, bool,
                     int) override;

  int Baudios_Defecto(TPuertoCom*, int) override { return 9600; }
  bool Puede_Pregunta_Version() override { return false; }
  bool Puede_Tiempo_Real() override { return false; }
  bool Puede_Recibir_Tracks() override { return true; }
  bool Puede_Enviar_Tracks() override { return false; }
  bool Puede_Enviar_Balizas() override { return false; }
  bool Puede_Recibir_Balizas(TPuertoCom*) override { return false; }
  bool Recibe_Balizas_Con_Vuelo() override { return false; }
  bool Texto_Instrucciones(TPuertoCom*, int comanda, DString& texto) override;

  // The block as a track: samples, or a summary flight when there are none.
  // False for a block too short to hold its fixed part.
  bool Convierte_Bloque(const std::string& bloque, TVolGPS& track) const;

  std::string Cabecera;  // the 36 bytes of the last connection

 protected:
  TProtocoloBrauniger(const TProtocoloBrauniger& o) = default;
};

void Registra_Protocolo_Brauniger();
