#pragma once
// Track loggers and a variometer that speak the MLR protocol: the Log-it
// logger and its relatives the GPS Tracklogger and the Muzzy Logger, and the
// Renschler SOL. They download tracks in MLR binary mode and differ from an
// MLR receiver in their names, the rates they accept, what they can do, two
// "$PMLR" commands (the device name, erasing the tracks), the Muzzy Logger's
// list of stored tracks and, for the Renschler, barometric altitudes.
#include "Protocolo_mlr.h"

class TProtocolo_Log_It : public TProtocoloMLR {
 public:
  TProtocolo_Log_It() : TProtocolo_Log_It("Log_It", false) {}
  TProtocolo* Clona() const override { return new TProtocolo_Log_It(*this); }

  void Recibe_Balizas(TEventoGPS*, TBalizas&, TPuertoCom*, TCancela) override;
  void Pon_Nombre_GPS(const char* nombre, TPuertoCom* puerto) override;
  void Borra_Tracks(TPuertoCom* puerto) override;
  void Opciones_Puertos_Aux(bool& datum, bool& geoide) override { datum = geoide = false; }
  bool Puede_Pregunta_Version() override { return true; }
  bool Puede_Tiempo_Real() override { return false; }
  bool Puede_Recibir_Tracks() override { return true; }
  bool Puede_Enviar_Tracks() override { return false; }
  bool Puede_Enviar_Balizas() override { return false; }
  bool Puede_Recibir_Balizas(TPuertoCom*) override { return false; }
  bool Puede_Borrar_Tracks() override { return true; }
  bool Puede_Borrar_Balizas() override { return false; }
  bool Puede_Borrar_Rutas() override { return false; }
  bool Puede_Poner_Nombre() override { return true; }
  bool Puede_Apagar(TPuertoCom*) override { return false; }
  bool Puede_Enviar_Ruta() override { return false; }
  bool Puede_Recibir_Rutas() override { return false; }
  bool Puede_Reservado() override { return false; }
  void Lista_Baudios(std::vector<int>& baudios, int& defecto, DString& texto) override;
  int Numero_Puntos_Track(TPuertoCom* puerto, int track) override;
  int Ajusta_Baudios(int baudios) override;

 protected:
  TProtocolo_Log_It(const char* nombre, bool pregunta_puntos) : TProtocoloMLR(nombre, "MLR") {
    Pregunta_Puntos_Track = pregunta_puntos;
  }
  TProtocolo_Log_It(const TProtocolo_Log_It& o) = default;
};

class TProtocolo_Tracklogger : public TProtocolo_Log_It {
 public:
  TProtocolo_Tracklogger() : TProtocolo_Log_It("GPS Tracklogger", true) {}
  TProtocolo* Clona() const override { return new TProtocolo_Tracklogger(*this); }
  void Lista_Baudios(std::vector<int>& baudios, int& defecto, DString& texto) override;
  int Ajusta_Baudios(int baudios) override;
  bool Reintenta_Paquete(int) override { return false; }

 protected:
  TProtocolo_Tracklogger(const TProtocolo_Tracklogger& o) = default;
};

class TProtocolo_MuzzyLogger : public TProtocolo_Log_It {
 public:
  TProtocolo_MuzzyLogger() : TProtocolo_Log_It("Muzzy Logger", true) {}
  TProtocolo* Clona() const override { return new TProtocolo_MuzzyLogger(*this); }
  // The stored tracks with their start times, offered before a download;
  // empty when the logger holds fewer than two or does not say.
  void Lista_Tracks_Disp(TPuertoCom* puerto, TVectorTracksDisp& lista) override;

 protected:
  TProtocolo_MuzzyLogger(const TProtocolo_MuzzyLogger& o) = default;
};

class TProtocolo_Renschler : public TProtocoloMLR {
 public:
  TProtocolo_Renschler() : TProtocoloMLR("Renschler SOL", "MLR") { Altitud_Barometrica = true; }
  TProtocolo* Clona() const override { return new TProtocolo_Renschler(*this); }

  void Recibe_Balizas(TEventoGPS*, TBalizas&, TPuertoCom*, TCancela) override;
  void Opciones_Puertos_Aux(bool& datum, bool& geoide) override { datum = geoide = false; }
  bool Puede_Pregunta_Version() override { return true; }
  bool Puede_Tiempo_Real() override { return false; }
  bool Puede_Recibir_Tracks() override { return true; }
  bool Puede_Enviar_Tracks() override { return false; }
  bool Puede_Enviar_Balizas() override { return false; }
  bool Puede_Recibir_Balizas(TPuertoCom*) override { return false; }
  bool Puede_Borrar_Tracks() override { return false; }
  bool Puede_Borrar_Balizas() override { return false; }
  bool Puede_Borrar_Rutas() override { return false; }
  bool Puede_Poner_Nombre() override { return false; }
  bool Puede_Apagar(TPuertoCom*) override { return false; }
  bool Puede_Enviar_Ruta() override { return false; }
  bool Puede_Recibir_Rutas() override { return false; }
  bool Puede_Reservado() override { return false; }
  void Lista_Baudios(std::vector<int>& baudios, int& defecto, DString& texto) override;
  bool Texto_Instrucciones(TPuertoCom* puerto, int comanda, DString& texto) override;
  int Numero_Puntos_Track(TPuertoCom*, int) override { return 50000; }
  int Ajusta_Baudios(int baudios) override { return baudios == 19200 || baudios == 38400 ? baudios : 38400; }

 protected:
  TProtocolo_Renschler(const TProtocolo_Renschler& o) = default;
};

// Stores the four in the protocol list.
void Registra_Protocolos_Log_It();
