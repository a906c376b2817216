#pragma once
// The base of every device protocol: GPS receivers, flight instruments,
// loggers, NMEA sources and live-tracking services. It fixes the operations a
// device may offer (connect, identify, tracks, waypoints and routes, live
// position, delete, switch off, capability tests, texts for the user) and a
// default for each, so that a protocol overrides only what its device can do.
// Operations run on worker threads, talk to the device through an open port,
// report to a sink, watch a cancel flag and fail by throwing TErrorPr; an
// operation the device lacks by design throws the text "NOP" (a DString).
//
// The protocol list keeps one object per protocol for its number, name,
// code, capability tests and settings answers. Each connection (a transfer,
// a live thread, the position sender) runs its own copy made by Clona, so
// the state of a conversation belongs to one thread; a copy writes its two
// message texts through to its list entry under the entry's lock.
#include <functional>
#include <mutex>
#include <vector>

#include "Cancela.h"
#include "Datos_gps_actual.h"
#include "Dstring.h"
#include "Error_prot.h"
#include "Vectorq.h"

class TEventoGPS;
class TPuertoCom;
class TVolGPS;
class TBalizas;
class TRuta;
class TMovil;
class TMapaVectorial;
class TAlmanac;
class TMonitorProc;
class TTempsUTC;


// One track that a device offers for download.
class TTracksDisp {
 public:
  virtual ~TTracksDisp() = default;
  DString Descripcion;  // as the device names it, for example a date
  int Numero = 0;       // what identifies it in the device
};

class TVectorTracksDisp : public VectorP<TTracksDisp> {
 public:
  TVectorTracksDisp() : VectorP<TTracksDisp>(30, 30, true) {}
  virtual ~TVectorTracksDisp() = default;
  bool Descarga_Todos = false;  // the device can send every track at once
};

// Throws the plain-text "NOP" of an operation that a device cannot do.
[[noreturn]] void Lanza_NOP();

// The polyline set of a vector map, for the protocols that upload one. The
// vector maps live above the device links and install this; without it, or
// for a null map, there is none.
class TCjtoPolilineasCoords;
using TPolilineasMapaVectorial = std::function<TCjtoPolilineasCoords*(TMapaVectorial*)>;
void Pon_Polilineas_Mapa_Vectorial(TPolilineasMapaVectorial f);
TCjtoPolilineasCoords* Polilineas_Mapa_Vectorial(TMapaVectorial* mapa);

class TProtocolo {
 public:
  // A null code gives "XXX".
  TProtocolo(const char* nombre, const char* codigo);
  virtual ~TProtocolo() = default;
  TProtocolo& operator=(const TProtocolo&) = delete;

  // A copy for one connection, tied to this object's list entry.
  virtual TProtocolo* Clona() const = 0;

  // The identification loop: Pregunta_Version until a version comes, the
  // cancel flag is set or (with `esperar`) the fifth error in a row; a
  // non-retriable error ends it at once. False with the error copied out.
  virtual bool ConectaP(TEventoGPS* evento, TPuertoCom* puerto, DString& version, TCancela cancela, int* celda,
                        int comanda, DString& id1, DString& id2, DString& id3, bool esperar, TErrorPr& error);
  virtual void Desconecta() {}
  // Default: the version "!!!!", so a protocol that overrides neither connects at once.
  virtual void Pregunta_Version(TEventoGPS* evento, DString& version, TPuertoCom* puerto, int* celda,
                                TCancela cancela, bool esperar, DString& id1, DString& id2, DString& id3,
                                int comanda);
  // `track`: the number of a TTracksDisp, -1 when none or all were chosen.
  virtual void Recibe_Tracks(TEventoGPS* evento, VectorP<TVolGPS>& tracks, TPuertoCom* puerto, TCancela cancela,
                             bool flag, int track);
  virtual void Envia_Balizas(TEventoGPS*, TBalizas&, TPuertoCom*, TCancela) {}
  virtual void Envia_Track(TEventoGPS*, VectorP<TVolGPS>&, TPuertoCom*, TCancela) {}
  virtual void Recibe_Balizas(TEventoGPS*, TBalizas&, TPuertoCom*, TCancela) {}
  virtual void Envia_Ruta(TEventoGPS*, TRuta&, TPuertoCom*, TCancela) {}
  virtual void Recibe_Rutas(TEventoGPS*, VectorP<TRuta>&, TPuertoCom*, TCancela) {}
  virtual bool Pregunta_Datos_Actual(TVecDatosGPSActual&, TPuertoCom*, TMonitorProc*, bool /*repetir*/,
                                     TErrorPr&, TEventoGPS*) {
    return false;
  }
  virtual void Envia_Estado_Movil(TMovil*, TPuertoCom*) {}
  virtual void Apaga(TPuertoCom*) {}
  virtual void Pon_Nombre_GPS(const char*, TPuertoCom*) {}
  virtual void Borra_Tracks(TPuertoCom*) {}
  virtual void Borra_Balizas(TPuertoCom*) {}
  virtual void Borra_Rutas(TPuertoCom*) {}
  virtual void Programa_Intervalo(TPuertoCom*, int) {}
  virtual void Envia_Mapa_Vectorial(TEventoGPS*, TPuertoCom*, TMapaVectorial*, TCancela) { Lanza_NOP(); }
  virtual void Envia_Almanak(TEventoGPS*, TPuertoCom*, TAlmanac*, bool) { Lanza_NOP(); }
  virtual void Recibe_Almanak(TEventoGPS*, TPuertoCom*, TAlmanac*, bool) { Lanza_NOP(); }
  virtual void Envia_Fecha(TPuertoCom*, const TTempsUTC&) { Lanza_NOP(); }
  virtual bool Envia_Punto(TPuertoCom*, const TDatosGPSActual&, bool /*opcion*/) { return false; }
  virtual void Lista_Tracks_Disp(TPuertoCom*, TVectorTracksDisp& lista) { lista.Vacia(); }
  virtual void Opciones_Puertos_Aux(bool& datum, bool& geoide) { datum = geoide = false; }
  virtual void Lee_Panel_Control(TPuertoCom*, void**, TEventoGPS*, TCancela) {}
  virtual void Guarda_Panel_Control(TPuertoCom*, void**, TEventoGPS*, TCancela) {}
  virtual bool Edita_Panel_Control(void*) { return false; }
  // The baud rate to open with, -1 for no preference.
  virtual int Baudios_Defecto(TPuertoCom* puerto, int comanda) = 0;
  // True when the connection opens the serial port and the live loop may
  // poll it without pause.
  virtual bool Tiempo_Real_Continuo() { return true; }
  virtual bool Seleccionable() { return true; }

  // Capabilities.
  virtual bool Puede_Pregunta_Version() { return false; }
  virtual bool Puede_Tiempo_Real() { return false; }
  virtual bool Puede_Recibir_Tracks() { return false; }
  virtual bool Puede_Enviar_Tracks() { return false; }
  virtual bool Puede_Enviar_Balizas() { return false; }
  virtual bool Puede_Recibir_Balizas(TPuertoCom*) { return false; }
  virtual bool Puede_Borrar_Tracks() { return false; }
  virtual bool Puede_Borrar_Balizas() { return false; }
  virtual bool Puede_Borrar_Rutas() { return false; }
  virtual bool Puede_Poner_Nombre() { return false; }
  virtual bool Puede_Apagar(TPuertoCom*) { return false; }
  virtual bool Puede_Enviar_Ruta() { return false; }
  virtual bool Puede_Recibir_Rutas() { return false; }
  // A capability that nothing in the program asks.
  virtual bool Puede_Reservado() { return false; }
  virtual bool Tiene_Panel_Control() { return false; }
  virtual bool Puede_Dar_Hora() { return Puede_Tiempo_Real(); }
  virtual bool Comprueba_Conexion() { return true; }
  virtual bool Puede_Programar_Intervalo() { return false; }
  virtual void Lista_Baudios(std::vector<int>& /*baudios*/, int& /*defecto*/, DString& /*texto*/) {}
  // Waypoints are downloaded before a flight for a contest.
  virtual bool Recibe_Balizas_Con_Vuelo() = 0;
  virtual bool Texto_Instrucciones(TPuertoCom*, int /*comanda*/, DString&) { return false; }
  virtual bool Texto_Aviso(TPuertoCom*, int /*comanda*/, DString&) { return false; }
  // The protocol's own name and code; a connection that stands for another
  // protocol (Auto-Detect) answers that one's once it is known.
  virtual DString Nombre() const { return nombre_; }
  virtual DString Codigo() const { return codigo_; }
  virtual bool Admite_USB() { return false; }
  virtual DString Codigo_Detectado() { return Codigo(); }
  virtual bool Pide_Numero_Ruta() { return true; }

  // Reads the waypoints back with Recibe_Balizas after an upload; throws
  // TErrorPr (not retriable) at the first name missing or position more than
  // 10 m away.
  void Comprueba_Balizas_Enviadas(TEventoGPS* evento, const TBalizas& enviadas, TPuertoCom* puerto,
                                  TCancela cancela);

  // The device's recent and untreated messages, as the protocol keeps them.
  DString Texto_Ultimos() const;
  DString Texto_No_Tratados() const;
  void Pon_Texto_Ultimos(const char* texto);
  void Pon_Texto_No_Tratados(const char* texto);

  // Runs a function on the interface thread and waits for it (a protocol that
  // must show a window from its worker): true when it ran; false when the
  // interface thread had not started it within 5 s, and then it never runs.
  static bool Llamada_Sincrona(TEventoGPS* evento, void (*funcion)(void*), void* datos);
  static constexpr int ESPERA_LLAMADA_SINCRONA_MS = 5000;

  // The list entry this object was copied from; itself for an entry.
  const TProtocolo& Entrada() const { return entrada_ ? *entrada_ : *this; }

 protected:
  // A connection's copy: name and code, tied to the original's entry.
  TProtocolo(const TProtocolo& o);

 private:
  TProtocolo& Destino_Textos() const;

  DString nombre_;
  DString codigo_;
  const TProtocolo* entrada_ = nullptr;
  mutable std::mutex textos_mutex_;
  DString ultimos_;
  DString no_tratados_;
};

// Positions that come from outside the device link: connects to nothing and
// can do nothing.
class TProtocolo_Externo : public TProtocolo {
 public:
  TProtocolo_Externo() : TProtocolo("Extern Source", "XXX") {}
  TProtocolo* Clona() const override { return new TProtocolo_Externo(*this); }

  bool ConectaP(TEventoGPS*, TPuertoCom*, DString&, TCancela, int*, int, DString&, DString&, DString&, bool,
                TErrorPr&) override {
    return true;
  }
  void Pregunta_Version(TEventoGPS*, DString&, TPuertoCom*, int*, TCancela, bool, DString&, DString&, DString&,
                        int) override {}
  void Recibe_Tracks(TEventoGPS*, VectorP<TVolGPS>&, TPuertoCom*, TCancela, bool, int) override;
  void Envia_Balizas(TEventoGPS*, TBalizas&, TPuertoCom*, TCancela) override;
  void Recibe_Balizas(TEventoGPS*, TBalizas&, TPuertoCom*, TCancela) override;
  void Envia_Ruta(TEventoGPS*, TRuta&, TPuertoCom*, TCancela) override;
  void Recibe_Rutas(TEventoGPS*, VectorP<TRuta>&, TPuertoCom*, TCancela) override;
  void Apaga(TPuertoCom*) override;
  int Baudios_Defecto(TPuertoCom*, int) override { return -1; }
  bool Puede_Dar_Hora() override { return false; }
  bool Recibe_Balizas_Con_Vuelo() override { return true; }

 protected:
  TProtocolo_Externo(const TProtocolo_Externo& o) = default;
};
