#pragma once
// The Suunto X9 wrist instrument. The program does not speak its wire
// protocol: the maker's library does (loaded at run time as "libx9.so",
// searched as the loader does, then in the program folder) and this class
// converts between its records and the program's tracks, waypoints and
// routes. The instrument keeps its waypoints as a route named "MyPoints".
#include <memory>

#include "Protocolo.h"
#include "Suunto_x9.h"

class TBalizas;

namespace plat {
class Dynamic_Library;
}

class TProtocolo_Suunto : public TProtocolo {
 public:
  TProtocolo_Suunto();
  ~TProtocolo_Suunto() override;
  TProtocolo* Clona() const override { return new TProtocolo_Suunto(*this); }

  // Loads the library (once it loaded, it is kept), asks its version and
  // searches the instrument on the port's number or on every port.
  bool ConectaP(TEventoGPS* evento, TPuertoCom* puerto, DString& version, TCancela cancela, int* celda,
                int comanda, DString& id1, DString& id2, DString& id3, bool esperar, TErrorPr& error) override;
  void Pregunta_Version(TEventoGPS* evento, DString& version, TPuertoCom* puerto, int* celda, TCancela cancela,
                        bool esperar, DString& id1, DString& id2, DString& id3, int comanda) override;
  void Lista_Tracks_Disp(TPuertoCom* puerto, TVectorTracksDisp& lista) override;
  void Recibe_Tracks(TEventoGPS* evento, VectorP<TVolGPS>& tracks, TPuertoCom* puerto, TCancela cancela,
                     bool flag, int track) override;
  void Envia_Balizas(TEventoGPS*, TBalizas&, TPuertoCom*, TCancela) override;
  void Recibe_Balizas(TEventoGPS* evento, TBalizas& balizas, TPuertoCom* puerto, TCancela cancela) override;
  void Envia_Ruta(TEventoGPS* evento, TRuta& ruta, TPuertoCom* puerto, TCancela cancela) override;
  void Recibe_Rutas(TEventoGPS* evento, VectorP<TRuta>& rutas, TPuertoCom* puerto, TCancela cancela) override;
  void Borra_Tracks(TPuertoCom*) override {}
  void Borra_Rutas(TPuertoCom* puerto) override;
  // The route's points into the list as new waypoints.
  void Lee_Punto_Ruta(int ruta, int puntos, TBalizas& lista);

  int Baudios_Defecto(TPuertoCom*, int) override { return -1; }
  bool Tiempo_Real_Continuo() override { return false; }
  bool Puede_Recibir_Tracks() override { return true; }
  bool Puede_Recibir_Balizas(TPuertoCom*) override { return true; }
  bool Puede_Borrar_Rutas() override { return true; }
  bool Puede_Enviar_Ruta() override { return true; }
  bool Puede_Recibir_Rutas() override { return true; }
  bool Puede_Dar_Hora() override { return false; }
  bool Recibe_Balizas_Con_Vuelo() override { return true; }
  bool Pide_Numero_Ruta() override { return false; }

  // The library's file name; tests point it elsewhere.
  static const char* Nombre_Biblioteca;
  static constexpr int LARGO_NOMBRE = 20;

 protected:
  // A connection's copy starts without the library: each loads its own.
  TProtocolo_Suunto(const TProtocolo_Suunto& o);

 private:
  bool Carga(TErrorPr& error);
  void Descarga();
  // The route count, with the texts of a negative and of a zero count.
  int Cuenta_Rutas(const char* sin_rutas);

  std::unique_ptr<plat::Dynamic_Library> biblioteca_;
  TX9_GetLibVersion GetLibVersion = nullptr;
  TX9_GetTrackCount GetTrackCount = nullptr;
  TX9_SearchOnPorts SearchOnPorts = nullptr;
  TX9_SearchOnPort SearchOnPort = nullptr;
  TX9_GetTrackHeader GetTrackHeader = nullptr;
  TX9_GetTrackPoints GetTrackPoints = nullptr;
  TX9_GetRouteCount GetRouteCount = nullptr;
  TX9_GetRouteHeader GetRouteHeader = nullptr;
  TX9_GetRoutePoints GetRoutePoints = nullptr;
  TX9_DeleteRoute DeleteRoute = nullptr;
  TX9_PutRoute PutRoute = nullptr;
  TX9_GetSettings GetSettings = nullptr;
};

// Puts the Suunto protocol in the protocol list's registry (start-up).
void Registra_Protocolos_Suunto();
