#pragma once
// Magellan receivers, reached two ways. Over a serial line they talk in
// "PMGN" sentences: the program asks with PMGNCMD, the receiver streams
// waypoints, routes or track points, each acknowledged with PMGNCSM, and
// closes the list with "PMGNCMD,END". Newer receivers plug in as a USB disk
// instead: the receiver's drive is found by its "usbtrans/unit_id.dat", and
// waypoints, routes and track logs are the receiver's own files in its
// folders (.upt, .rte, .log), read and written through the elements' open and
// save by extension.
//
// The mode is decided by ConectaP for the whole connection: a drive root
// means USB disk.
#include <functional>
#include <string>
#include <vector>

#include "Protocolo_terminal.h"

class TComandaNMEA_Rx;

// The mount points to search for the receiver's drive, in the order they
// were mounted (the last is checked first). The default reads
// /proc/self/mountinfo; tests point it at temporary folders.
using TListaMontajes = std::function<std::vector<std::string>()>;
void Pon_Lista_Montajes(TListaMontajes lista);
std::vector<std::string> Montajes_Sistema();

// The folder names that language.dat gives are the device's: a name is used
// only when it is one plain folder name (no separator, no "." or "..").
bool Es_Nombre_Carpeta_Simple(const char* nombre);
// The path of a relative name under a folder whose parts are found whatever
// their letter case (FAT media); the name as given under the folder when a
// part does not exist.
std::string Busca_Sin_Mayusculas(const std::string& carpeta, const std::string& relativo);
// The first of carpeta/base.ext, carpeta/base1.ext, carpeta/base2.ext ...
// that does not exist.
std::string Nombre_Fichero_Libre(const std::string& carpeta, const std::string& base, const char* ext);

inline constexpr const char* TEXTO_MAGELLAN_NO_USB =
    "Senderix did not detect a Magellan GPS connected as a USB disk.";

class TProtocoloMagellan : public TProtocolo_Terminal {
 public:
  TProtocoloMagellan() : TProtocolo_Terminal("Magellan", '$', 500, "MAG") {}
  TProtocolo* Clona() const override { return new TProtocoloMagellan(*this); }

  bool ConectaP(TEventoGPS* evento, TPuertoCom* puerto, DString& version, TCancela cancela, int* celda,
                int comanda, DString& id1, DString& id2, DString& id3, bool esperar, TErrorPr& error) override;
  void Pregunta_Version(TEventoGPS* evento, DString& version, TPuertoCom* puerto, int* celda, TCancela cancela,
                        bool esperar, DString& id1, DString& id2, DString& id3, int comanda) override;
  void Recibe_Tracks(TEventoGPS* evento, VectorP<TVolGPS>& tracks, TPuertoCom* puerto, TCancela cancela, bool flag,
                     int track) override;
  void Envia_Balizas(TEventoGPS* evento, TBalizas& balizas, TPuertoCom* puerto, TCancela cancela) override;
  void Envia_Track(TEventoGPS* evento, VectorP<TVolGPS>& tracks, TPuertoCom* puerto, TCancela cancela) override;
  void Recibe_Balizas(TEventoGPS* evento, TBalizas& balizas, TPuertoCom* puerto, TCancela cancela) override;
  void Envia_Ruta(TEventoGPS* evento, TRuta& ruta, TPuertoCom* puerto, TCancela cancela) override;
  void Recibe_Rutas(TEventoGPS* evento, VectorP<TRuta>& rutas, TPuertoCom* puerto, TCancela cancela) override;
  bool Pregunta_Datos_Actual(TVecDatosGPSActual& lista, TPuertoCom* puerto, TMonitorProc* monitor, bool repetir,
                             TErrorPr& error, TEventoGPS* evento) override;
  void Apaga(TPuertoCom*) override {}
  void Borra_Tracks(TPuertoCom* puerto) override;
  void Borra_Balizas(TPuertoCom* puerto) override;
  void Borra_Rutas(TPuertoCom* puerto) override;
  void Lista_Tracks_Disp(TPuertoCom* puerto, TVectorTracksDisp& lista) override;

  int Baudios_Defecto(TPuertoCom*, int) override { return -1; }
  void Lista_Baudios(std::vector<int>& baudios, int& defecto, DString& texto) override;
  bool Puede_Pregunta_Version() override { return true; }
  bool Puede_Tiempo_Real() override { return true; }
  bool Puede_Recibir_Tracks() override { return true; }
  bool Puede_Enviar_Tracks() override { return true; }
  bool Puede_Enviar_Balizas() override { return true; }
  bool Puede_Recibir_Balizas(TPuertoCom*) override { return true; }
  bool Puede_Borrar_Tracks() override { return true; }
  bool Puede_Borrar_Balizas() override { return true; }
  bool Puede_Borrar_Rutas() override { return true; }
  bool Puede_Poner_Nombre() override { return false; }
  bool Puede_Apagar(TPuertoCom*) override { return false; }
  bool Puede_Enviar_Ruta() override { return true; }
  bool Puede_Recibir_Rutas() override { return true; }
  bool Tiene_Panel_Control() override { return false; }
  bool Recibe_Balizas_Con_Vuelo() override { return true; }
  bool Admite_USB() override { return true; }

  bool Es_Disco_USB() const { return !Raiz.empty(); }

  // The receiver's drive and its folders; all empty on a serial line.
  std::string Raiz;
  std::string Carpeta_Rutas;
  std::string Carpeta_Tracks;
  std::string Carpeta_Balizas;

 protected:
  TProtocoloMagellan(const TProtocoloMagellan& o) = default;

 private:
  void Envia(TPuertoCom* puerto, std::initializer_list<const char*> campos);
  // The next sentence: a line with a matching checksum, parsed.
  void Lee_Sentencia(TPuertoCom* puerto, TComandaNMEA_Rx& s, int intentos);
  void Acusa(TPuertoCom* puerto, const TComandaNMEA_Rx& s);
  void Busca_Disco();
};

void Registra_Protocolo_Magellan();
