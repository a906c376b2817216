#pragma once
// "Auto-Detect": tries the protocols that can identify a device, one after
// another on the open port, until one of them answers, and from then on
// hands every operation to that one. Which candidate a port uses is its
// Candidato index; the last one found is kept in [Com]
// "Last_Autodetect_Protocol" and asked twice before the others.
//
// Each connection works on its own copy of this protocol (Clona), so each
// port has its own candidates: a detection on one port never deletes the
// candidate another port is talking through.
#include "Protocolo.h"
#include "Vectorq.h"

class TProtocoloGlobal : public TProtocolo {
 public:
  static constexpr int Comanda_Tiempo_Real = 14;

  TProtocoloGlobal();
  TProtocolo* Clona() const override { return new TProtocoloGlobal(*this); }

  // The detection loop. With `esperar` (a fixed port) it cycles until a
  // candidate answers or the user cancels; while ports are scanned it makes
  // one cycle and returns true with an empty version when nothing answered.
  bool ConectaP(TEventoGPS* evento, TPuertoCom* puerto, DString& version, TCancela cancela, int* celda,
                int comanda, DString& id1, DString& id2, DString& id3, bool esperar, TErrorPr& error) override;
  // Rebuilds the candidates for a command: live positions (14) or transfers.
  void Crea_Candidatos(int comanda);
  VectorP<TProtocolo>& Candidatos() { return candidatos_; }

  // ---- forwarded to the port's candidate
  void Pregunta_Version(TEventoGPS* evento, DString& version, TPuertoCom* puerto, int* celda, TCancela cancela,
                        bool esperar, DString& id1, DString& id2, DString& id3, int comanda) override;
  void Recibe_Tracks(TEventoGPS* evento, VectorP<TVolGPS>& tracks, TPuertoCom* puerto, TCancela cancela, bool flag,
                     int track) override;
  void Envia_Balizas(TEventoGPS* e, TBalizas& b, TPuertoCom* p, TCancela c) override;
  void Envia_Track(TEventoGPS* e, VectorP<TVolGPS>& t, TPuertoCom* p, TCancela c) override;
  void Recibe_Balizas(TEventoGPS* e, TBalizas& b, TPuertoCom* p, TCancela c) override;
  void Envia_Ruta(TEventoGPS* e, TRuta& r, TPuertoCom* p, TCancela c) override;
  void Recibe_Rutas(TEventoGPS* e, VectorP<TRuta>& r, TPuertoCom* p, TCancela c) override;
  bool Pregunta_Datos_Actual(TVecDatosGPSActual& lista, TPuertoCom* puerto, TMonitorProc* monitor, bool repetir,
                             TErrorPr& error, TEventoGPS* evento) override;
  void Apaga(TPuertoCom* p) override;
  void Pon_Nombre_GPS(const char* nombre, TPuertoCom* p) override;
  void Borra_Tracks(TPuertoCom* p) override;
  void Programa_Intervalo(TPuertoCom* p, int intervalo) override;
  void Envia_Almanak(TEventoGPS* e, TPuertoCom* p, TAlmanac* a, bool f) override;
  void Recibe_Almanak(TEventoGPS* e, TPuertoCom* p, TAlmanac* a, bool f) override;
  void Envia_Fecha(TPuertoCom* p, const TTempsUTC& t) override;
  void Lista_Tracks_Disp(TPuertoCom* p, TVectorTracksDisp& lista) override;
  int Baudios_Defecto(TPuertoCom* p, int comanda) override;
  bool Puede_Recibir_Balizas(TPuertoCom* p) override;
  bool Puede_Apagar(TPuertoCom* p) override;
  bool Texto_Instrucciones(TPuertoCom* p, int comanda, DString& texto) override;

  void Opciones_Puertos_Aux(bool& datum, bool& geoide) override {
    datum = false;
    geoide = true;
  }
  void Lista_Baudios(std::vector<int>& baudios, int& defecto, DString& texto) override;
  bool Puede_Pregunta_Version() override { return true; }
  bool Puede_Tiempo_Real() override { return true; }
  bool Puede_Recibir_Tracks() override { return true; }
  bool Puede_Enviar_Tracks() override { return true; }
  bool Puede_Enviar_Balizas() override { return true; }
  bool Puede_Enviar_Ruta() override { return true; }
  bool Puede_Recibir_Rutas() override { return true; }
  bool Recibe_Balizas_Con_Vuelo() override { return true; }
  bool Admite_USB() override { return true; }
  DString Codigo_Detectado() override { return detectado_; }
  // After a detection, the found protocol's name and code; before, the
  // list entry's own ("Auto-Detect", "Auto"), which port settings store.
  DString Nombre() const override;
  DString Codigo() const override { return detectado_; }

  // The candidate a port uses; the container's error for a bad index.
  TProtocolo& Candidato(TPuertoCom* puerto);

 protected:
  TProtocoloGlobal(const TProtocoloGlobal& o);

 private:
  VectorP<TProtocolo> candidatos_;
  DString detectado_;
  DString nombre_detectado_;
};

void Registra_Protocolo_Global();
