#pragma once
// The dispatcher of device commands: one operation per user command (send
// waypoints, download tracks, identify, delete, switch off, set the clock,
// almanac, control panel), each running one transfer command behind the
// modal wait dialog on a port slot and answering whether it succeeded; the
// capability questions of the current protocol; and the thread that sends
// positions while the user works. Used from the interface thread only.
//
// The wait dialog lives above this library: the program installs how it is
// shown (Pon_Dialogo_Espera); without one a command runs nowhere and fails.
#include <functional>
#include <memory>

#include "Dstring.h"
#include "Vectorq.h"

class TAlmanac;
class TBalizas;
class TVecDatosGPSActual;
class TEventoGPS;
class TRuta;
class TTempsUTC;
class TVolGPS;
class TWindowQOR;

// Shows the modal wait dialog for one command and answers its modal result
// (1 success, 2 failure or cancel).
using TDialogoEspera =
    std::function<int(int indice_puerto, void* argumento, int comanda, TEventoGPS* evento)>;
void Pon_Dialogo_Espera(TDialogoEspera dialogo);

// The background position sender of port slot 0 (one per process): it takes
// a batch of live records and writes them while the caller goes on.
class TEnviadorPosiciones {
 public:
  virtual ~TEnviadorPosiciones() = default;
  // False when the batch was not queued: with the reason in texto after a
  // failure, with texto unchanged while the previous batch is being written.
  virtual bool Encola_Datos(const TVecDatosGPSActual& lista, DString& texto, bool opcion) = 0;
};
// Makes and starts the sender; it lives above this library, so the program
// installs it.
using TCreaEnviadorPosiciones = std::function<std::unique_ptr<TEnviadorPosiciones>()>;

class TProtocolos {
 public:
  // The main window's entry; the window sets it when it is built.
  void Pon_Destino(const TWindowQOR* destino) { destino_ = destino; }

  // Runs one transfer command and answers whether it succeeded.
  bool Ejecuta(int comanda, void* argumento, int indice_puerto = 0);

  bool Envia_Balizas(TBalizas& balizas, int indice_puerto = 0);
  bool Recibe_Tracks(VectorP<TVolGPS>& tracks, bool flag);
  bool Envia_Track(VectorP<TVolGPS>& tracks);
  bool Pregunta_Version(DString* version, DString* id1, DString* id2, DString* id3);
  bool Recibe_Balizas(TBalizas& balizas);
  bool Envia_Ruta(TRuta& ruta);
  bool Recibe_Rutas(VectorP<TRuta>& rutas);
  bool Pon_Hora();
  bool Pon_Nombre_GPS(const char* nombre);
  bool Borra_Tracks();
  bool Apaga();
  bool Programa_Intervalo(int intervalo);
  // True without a dialog when the protocol needs no connection test.
  bool Comprueba_Conexion(int indice_puerto);
  bool Envia_Almanak(TAlmanac& almanaque);
  bool Recibe_Almanak(TAlmanac& almanaque);
  bool Envia_Fecha(TTempsUTC& hora);
  bool Borra_Balizas();
  bool Borra_Rutas();
  // Reads the panel, lets the protocol edit it and saves it when accepted.
  bool Edita_Panel_Control();

  bool Puede_Poner_Nombre();
  bool Puede_Borrar_Tracks();
  bool Puede_Borrar_Balizas();
  bool Puede_Borrar_Rutas();
  void Texto_No_Tratados(DString& out);
  void Texto_Ultimos(DString& out);

  // Hands a batch of positions to the sender, made on first use. False
  // when no sender can be made or it did not take the batch.
  bool Encola_Envio(const TVecDatosGPSActual& lista, DString& texto, bool opcion);
  // Deletes the sender, which stops it (no other thread may hold port 0 then).
  void Para_Envios();
  void Pon_Creador_Envios(TCreaEnviadorPosiciones creador);

 private:
  const TWindowQOR* destino_ = nullptr;
  TCreaEnviadorPosiciones creador_envios_;
  std::unique_ptr<TEnviadorPosiciones> enviador_;
};

// The program's dispatcher.
TProtocolos& Protocolos();
