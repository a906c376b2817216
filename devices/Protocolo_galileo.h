#pragma once
// The Bräuniger Galileo and Compeo flight instruments and the Flytech 5030:
// "PBR" sentences in NMEA form at 57600 baud. The program asks for the
// identification (PBRSNP), the flight list (PBRTL), one flight (PBRTR) or
// the whole log (PBRIGC), which the instrument sends as IGC text; waypoints
// and routes go both ways. The instrument paces uploads with XON/XOFF: each
// sentence sent is followed by its answer byte, and an XOFF holds the next
// one until the XON.
//
// The IGC text is read by the IGC reader, which lives above this library:
// start-up hands it in with the registration.
#include <functional>
#include <string>

#include "Protocolo_terminal.h"

class TComandaNMEA;
class TComandaNMEA_Rx;

using TLectorIGCTexto = std::function<bool(TVolGPS& track, const char* texto, DString& error, TMonitorProc* monitor)>;

inline constexpr const char* TEXTO_GALILEO_CARACTERES_PERDIDOS =
    "Error Downloading the track. Some characters have been lost. Please retry";

class TProtocoloGalileo : public TProtocolo_Terminal {
 public:
  explicit TProtocoloGalileo(const char* nombre = "Brauniger IQ-Compeo") : TProtocolo_Terminal(nombre, '$', 500, "BRA") {}
  TProtocolo* Clona() const override { return new TProtocoloGalileo(*this); }

  // The base identification loop (Pregunta_Version until it answers), not
  // the terminal's wait for bytes: the instrument says nothing unasked.
  bool ConectaP(TEventoGPS* evento, TPuertoCom* puerto, DString& version, TCancela cancela, int* celda,
                int comanda, DString& id1, DString& id2, DString& id3, bool esperar, TErrorPr& error) override;
  void Pregunta_Version(TEventoGPS* evento, DString& version, TPuertoCom* puerto, int* celda, TCancela cancela,
                        bool esperar, DString& id1, DString& id2, DString& id3, int comanda) override;
  void Lista_Tracks_Disp(TPuertoCom* puerto, TVectorTracksDisp& lista) override;
  void Recibe_Tracks(TEventoGPS* evento, VectorP<TVolGPS>& tracks, TPuertoCom* puerto, TCancela cancela, bool flag,
                     int track) override;
  void Envia_Track(TEventoGPS*, VectorP<TVolGPS>&, TPuertoCom*, TCancela) override;
  void Recibe_Balizas(TEventoGPS* evento, TBalizas& balizas, TPuertoCom* puerto, TCancela cancela) override;
  void Envia_Balizas(TEventoGPS* evento, TBalizas& balizas, TPuertoCom* puerto, TCancela cancela) override;
  void Recibe_Rutas(TEventoGPS* evento, VectorP<TRuta>& rutas, TPuertoCom* puerto, TCancela cancela) override;
  void Envia_Ruta(TEventoGPS* evento, TRuta& ruta, TPuertoCom* puerto, TCancela cancela) override;
  void Borra_Balizas(TPuertoCom* puerto) override;
  void Borra_Rutas(TPuertoCom* puerto) override;
  bool Pregunta_Datos_Actual(TVecDatosGPSActual&, TPuertoCom*, TMonitorProc*, bool, TErrorPr&,
                             TEventoGPS*) override {
    return false;
  }
  void Apaga(TPuertoCom*) override;
  void Lee_Panel_Control(TPuertoCom*, void**, TEventoGPS*, TCancela) override {}
  void Guarda_Panel_Control(TPuertoCom*, void**, TEventoGPS*, TCancela) override {}
  bool Edita_Panel_Control(void*) override { return false; }

  int Baudios_Defecto(TPuertoCom*, int) override { return 57600; }
  void Lista_Baudios(std::vector<int>& baudios, int& defecto, DString& texto) override;
  bool Puede_Pregunta_Version() override { return true; }
  bool Puede_Tiempo_Real() override { return true; }
  bool Puede_Recibir_Tracks() override { return true; }
  bool Puede_Enviar_Tracks() override { return false; }
  bool Puede_Enviar_Balizas() override { return true; }
  bool Puede_Recibir_Balizas(TPuertoCom*) override { return true; }
  bool Puede_Borrar_Tracks() override { return false; }
  bool Puede_Borrar_Balizas() override { return true; }
  bool Puede_Borrar_Rutas() override { return true; }
  bool Puede_Poner_Nombre() override { return false; }
  bool Puede_Apagar(TPuertoCom*) override { return false; }
  bool Puede_Enviar_Ruta() override { return true; }
  bool Puede_Recibir_Rutas() override { return true; }
  bool Tiene_Panel_Control() override { return true; }
  bool Admite_USB() override { return false; }
  bool Recibe_Balizas_Con_Vuelo() override { return true; }
  bool Texto_Instrucciones(TPuertoCom*, int comanda, DString& texto) override;

  // The flight number asked for a flight of the list: instruments with
  // firmware 1.14 count their flights from the other end.
  int Numero_Vuelo_Pedido(int vuelo) const;
  // Sends a sentence and waits for the instrument's flow-control byte.
  void Envia_Con_Control(TPuertoCom* puerto, const TComandaNMEA& s);

  std::string Firmware;  // as the identification gave it

  // The number of flights of the last listing, process-wide.
  static int Num_Vuelos_Listados();
  static void Pon_Num_Vuelos_Listados(int n);

 protected:
  TProtocoloGalileo(const TProtocoloGalileo& o) = default;

 private:
  void Envia(TPuertoCom* puerto, const TComandaNMEA& s);
  // Reads a line: -1 for an empty read, else parsed into s. A damaged
  // sentence throws; a line without '$' throws too when `lanza`, else it
  // comes back as a sentence of no type.
  int Lee_Sentencia(TPuertoCom* puerto, TComandaNMEA_Rx& s, bool reintenta, bool lanza, int intentos);
};

class TProtocoloFlytech5030 : public TProtocoloGalileo {
 public:
  TProtocoloFlytech5030() : TProtocoloGalileo("Flytech 5030") {}
  TProtocolo* Clona() const override { return new TProtocoloFlytech5030(*this); }

 protected:
  TProtocoloFlytech5030(const TProtocoloFlytech5030& o) = default;
};

// Registers both protocols and the IGC text reader that their downloads use.
void Registra_Protocolos_Galileo(TLectorIGCTexto lector);
