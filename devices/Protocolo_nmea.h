#pragma once
// The protocol of any device that speaks NMEA 0183 on a serial line: GPS
// receivers, chart plotters, instruments. It recognises an NMEA source,
// reads live positions, and sends positions, a track (replayed as GGA
// positions 2 s apart) and waypoints (WPL) as sentences. It downloads nothing.
#include "Protocolo_terminal.h"

class TBaliza;

class TProtocoloNMEA : public TProtocolo_Terminal {
 public:
  TProtocoloNMEA() : TProtocolo_Terminal("NMEA", '$', 500, "NMEA") {}
  TProtocolo* Clona() const override { return new TProtocoloNMEA(*this); }

  // The detection: "NMEA" once a GGA, RMC (as the moving-map setting allows),
  // GGAM or GSV sentence came; throws at the fifth other sentence. With the
  // wait flag set it reads nothing and answers "NMEA".
  void Pregunta_Version(TEventoGPS* evento, DString& version, TPuertoCom* puerto, int* celda, TCancela cancela,
                        bool esperar, DString& id1, DString& id2, DString& id3, int comanda) override;
  void Envia_Balizas(TEventoGPS* evento, TBalizas& balizas, TPuertoCom* puerto, TCancela cancela) override;
  void Envia_Track(TEventoGPS* evento, VectorP<TVolGPS>& tracks, TPuertoCom* puerto, TCancela cancela) override;
  void Envia_Ruta(TEventoGPS*, TRuta&, TPuertoCom*, TCancela) override;
  // A GGA, or a GGAM for a record of another mobile; with the option set
  // about one sentence in 33 goes out damaged (for testing receivers).
  bool Envia_Punto(TPuertoCom* puerto, const TDatosGPSActual& d, bool opcion) override;
  void Opciones_Puertos_Aux(bool& datum, bool& geoide) override { datum = geoide = true; }
  int Baudios_Defecto(TPuertoCom*, int) override { return -1; }
  bool Puede_Tiempo_Real() override { return true; }
  bool Puede_Enviar_Tracks() override { return true; }
  bool Puede_Enviar_Balizas() override { return true; }
  void Lista_Baudios(std::vector<int>& baudios, int& defecto, DString& texto) override;
  bool Recibe_Balizas_Con_Vuelo() override { return false; }

  void Envio_GGA(TPuertoCom* puerto, const char* tipo, const TDatosGPSActual& d, bool opcion);
  void Envio_WPL(TPuertoCom* puerto, const TBaliza& b);

 protected:
  // The brand protocols that speak NMEA under their own name and code.
  TProtocoloNMEA(const char* nombre, const char* codigo) : TProtocolo_Terminal(nombre, '$', 500, codigo) {}
  TProtocoloNMEA(const TProtocoloNMEA& o) = default;
};

// Puts the NMEA protocol in the protocol list's registry (start-up).
void Registra_Protocolos_NMEA();
