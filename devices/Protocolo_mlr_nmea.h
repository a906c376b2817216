#pragma once
// MLR receivers and their relatives driven in NMEA mode at 4800 baud, and
// Kenwood radios. The MLR receiver answers "$PMLR" sentences (identification,
// point counts, the return to NMEA mode) and exchanges waypoints and routes
// as WPL and RTE sentences in its own layout; it streams its track log as WPL
// sentences named "TR0000", "TR0001" ..., and takes tracks and vector-map
// polylines as WPL vertices. The binary MLR protocol and the Log-it loggers
// use its "$PMLR" operations.
//
// Kenwood radios are plain NMEA, except that a WPL sentence received live is
// the position of the station it names.
#include <string>

#include "Protocolo_nmea.h"

// Completes a run-time "$PMLR" sentence ending in ',': the sum of its byte
// values from '$' to that comma as "%04X", then CR LF.
std::string Anyade_Checksum_MLR(const std::string& sentencia);

class TProtocolo_MLR_Nmea : public TProtocoloNMEA {
 public:
  TProtocolo_MLR_Nmea() : TProtocoloNMEA("MLR nmea mode", "MLR") {}
  TProtocolo* Clona() const override { return new TProtocolo_MLR_Nmea(*this); }

  // The base identification loop: the receiver says nothing unasked.
  bool ConectaP(TEventoGPS* evento, TPuertoCom* puerto, DString& version, TCancela cancela, int* celda,
                int comanda, DString& id1, DString& id2, DString& id3, bool esperar, TErrorPr& error) override;
  void Pregunta_Version(TEventoGPS* evento, DString& version, TPuertoCom* puerto, int* celda, TCancela cancela,
                        bool esperar, DString& id1, DString& id2, DString& id3, int comanda) override;
  void Recibe_Tracks(TEventoGPS* evento, VectorP<TVolGPS>& tracks, TPuertoCom* puerto, TCancela cancela, bool flag,
                     int track) override;
  void Recibe_Balizas(TEventoGPS* evento, TBalizas& balizas, TPuertoCom* puerto, TCancela cancela) override;
  void Envia_Balizas(TEventoGPS* evento, TBalizas& balizas, TPuertoCom* puerto, TCancela cancela) override;
  void Envia_Ruta(TEventoGPS* evento, TRuta& ruta, TPuertoCom* puerto, TCancela cancela) override;
  void Envia_Track(TEventoGPS* evento, VectorP<TVolGPS>& tracks, TPuertoCom* puerto, TCancela cancela) override;
  void Envia_Mapa_Vectorial(TEventoGPS* evento, TPuertoCom* puerto, TMapaVectorial* mapa, TCancela cancela) override;
  void Opciones_Puertos_Aux(bool& datum, bool& geoide) override {
    datum = true;
    geoide = false;
  }
  int Baudios_Defecto(TPuertoCom*, int) override { return 4800; }
  void Lista_Baudios(std::vector<int>& baudios, int& defecto, DString& texto) override;
  bool Puede_Pregunta_Version() override { return false; }
  bool Puede_Tiempo_Real() override { return true; }
  bool Puede_Recibir_Tracks() override { return true; }
  bool Puede_Enviar_Tracks() override { return true; }
  bool Puede_Enviar_Balizas() override { return true; }
  bool Puede_Recibir_Balizas(TPuertoCom*) override { return true; }
  bool Puede_Enviar_Ruta() override { return true; }
  bool Puede_Recibir_Rutas() override { return false; }
  bool Recibe_Balizas_Con_Vuelo() override { return false; }
  bool Texto_Instrucciones(TPuertoCom*, int comanda, DString& texto) override;
  bool Texto_Aviso(TPuertoCom*, int comanda, DString& texto) override;

  // The number of points of a track (0 or less: the current one). Without
  // the query flag 8000, without a port 32000.
  virtual int Numero_Puntos_Track(TPuertoCom* puerto, int track);
  // Back to NMEA at the protocol's rate: the mode sentence, then the port emptied.
  void Modo_NMEA(TPuertoCom* puerto);
  void Envia_Baliza(TPuertoCom* puerto, const TBaliza& b);

  bool Pregunta_Puntos_Track = false;

 protected:
  TProtocolo_MLR_Nmea(const char* nombre, const char* codigo) : TProtocoloNMEA(nombre, codigo) {}
  TProtocolo_MLR_Nmea(const TProtocolo_MLR_Nmea& o) = default;
  void Envia_Texto(TPuertoCom* puerto, const std::string& texto);
};

class TProtocolo_Kenwood_Nmea : public TProtocoloNMEA {
 public:
  TProtocolo_Kenwood_Nmea() : TProtocoloNMEA("Kenwood nmea", "NMEA") { WPL_Es_Posicion = true; }
  TProtocolo* Clona() const override { return new TProtocolo_Kenwood_Nmea(*this); }
  void Opciones_Puertos_Aux(bool& datum, bool& geoide) override {
    datum = true;
    geoide = false;
  }
  bool Puede_Enviar_Tracks() override { return false; }
  bool Puede_Enviar_Balizas() override { return false; }

 protected:
  TProtocolo_Kenwood_Nmea(const TProtocolo_Kenwood_Nmea& o) = default;
};

void Registra_Protocolos_MLR_Nmea();
