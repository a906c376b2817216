#pragma once
// The fleet of the live moving map: the mobiles whose positions arrive from
// the receivers (the user's own and any other), the live links that feed
// them, the last fix and the current mobile.
//
// The live-position threads, the pipe worker and the main thread use the
// fleet at once. One fleet lock guards the list of mobiles, the last fix and
// the current index; it is not held while a mobile takes a fix (a mobile's
// track save takes only the mobile's and the track's own locks), so a save
// never stalls a paint. A mobile taken out of the list while a live thread
// feeds it is deleted when that thread lets it go.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "Baliza.h"
#include "Balizas.h"
#include "Ruta.h"
#include "Datos_gps_actual.h"
#include "Elemento_gps.h"
#include "Movingmap.h"
#include "Temps.h"
#include "Vectorq.h"
#include "Vol_gps.h"

class IDC;
class IDC_Senderix;
struct TPointIG;
struct TRectIG;
class TEventoGPS;
class TControlFlota;

// The live-position link of one port slot (the live thread of the port).
class TEnlaceTiempoReal {
 public:
  virtual ~TEnlaceTiempoReal() = default;
  // Starts reading with the event sink; false when it could not start.
  virtual bool Arranca(TEventoGPS* evento) = 0;
  // Raises the stop flag and waits until the loop has ended.
  virtual void Para() = 0;
  // The link's newest record (link state and fix).
  virtual TDatosGPSActual Registro() = 0;
  // The state of the link's downloads (a live-tracking service's): not
  // shown by default.
  virtual void Estado_Descargas(bool& mostrar, int& maximo, int& posicion, DString& texto) {
    mostrar = false;
    maximo = posicion = 0;
    texto.Vacia();
  }
};

// What the fleet asks of the viewer data that owns it. The live threads ask
// too: an implementation answers from any thread.
class TServiciosFlota {
 public:
  virtual ~TServiciosFlota() = default;
  // The loaded track of that file, or a new one loaded and added; null
  // when none can be made.
  virtual TVolGPS* Track_Fichero(const TStringNomFitx& fichero) = 0;
  // Whether the viewer still holds the track.
  virtual bool Conoce_Track(const TVolGPS* track) = 0;
  // The services handed to every mobile (may be null).
  virtual TServiciosMovil* Servicios_Movil() = 0;
  // The fleet is waiting for its live threads to end (true) or has stopped
  // waiting (false): a thread waiting for an answer gives up.
  virtual void Parando_Hilos(bool parando) {}
};

namespace flota {
// Makes the live link of a port slot for a fleet; without it no link starts.
using TCreaEnlace = std::function<std::unique_ptr<TEnlaceTiempoReal>(int puerto, TControlFlota& flota)>;
void Pon_Creador_Enlace(TCreaEnlace f);
}  // namespace flota

class TControlFlota : public TElementoGPS {
 public:
  static constexpr int kNum_Puertos = 3;

  // The document that embeds the fleet (not owned).
  explicit TControlFlota(void* propietario);
  ~TControlFlota() override;
  TControlFlota(const TControlFlota&) = delete;
  TControlFlota& operator=(const TControlFlota&) = delete;

  // The viewer data's services; without them the fleet keeps the mobiles'
  // tracks itself.
  void Pon_Servicios(TServiciosFlota* servicios) { Servicios = servicios; }

  // ---- live links ----
  bool Arranca_Tiempo_Real(int puerto, TEventoGPS* evento);
  void Para_Tiempo_Real(int puerto, IDC_Senderix* dc);
  void Para_Hilo(int puerto);
  bool Hilo_Activo(int puerto);
  bool Esta_Activo();
  bool Hilo_Tercer_Puerto();
  void Desconecta_Moviles(IDC_Senderix* dc);
  bool Permite_Suspender();
  void Suspende();
  void Reanuda();
  bool Suspendido() const { return Suspendida; }
  int Ultimo_Puerto() const { return Ultimo_Puerto_Arrancado; }
  // Kept for the viewer: stops the port's link (-1 all) and disconnects.
  void Desconecta_Puerto(int puerto, IDC_Senderix* dc) { Para_Tiempo_Real(puerto, dc); }

  // ---- data from the live threads ----
  bool Anyade_Dato_Movil(int puerto, const TDatosGPSActual& registro);
  // A fix for mobile i itself (the simulator's); false when i names none.
  bool Anyade_Dato_Indice(int i, const TDatosGPSActual& registro);
  void Nuevo_Dato(const TDatosGPSActual& registro);
  // The mobile of the port and identifier with its recording track, found
  // or made. Not to be called holding the fleet lock from a thread other
  // than the main one: a new mobile's track may come from the main thread.
  int Busca_o_Crea_Movil(int puerto, const char* identificador);
  int Crea_Movil(int puerto, const char* identificador);
  // The index of the mobile of the port and identifier, -1 when none.
  int Busca_Movil(int puerto, const char* identificador);
  TDatosGPSActual Ultimo_Dato();
  TTempsUTC Hora_Ultimo_Dato();
  // The last fix arrived now.
  void Marca_Hora_Ultimo_Dato();

  // ---- mobiles and the current mobile ----
  int Num_Moviles();
  TDatosMovilMovingMap& Movil(int i);
  TDatosMovilMovingMap* Movil_Actual();
  int Indice_Movil_Actual();
  void Busca_Movil_Conectado();
  int Movil_Mas_Reciente();
  int Movil_Con_Datos_Nuevos();
  TDatosMovilMovingMap* Movil_Propio();
  TDatosMovilMovingMap* Busca_Movil_Nombre(const char* identificador);
  int Indice_Movil_Track(const TElementoGPS* track);
  void Selecciona_Movil(const TDatosMovilMovingMap* movil);
  void Selecciona_Indice(int i);
  void Borra_Movil(TDatosMovilMovingMap* movil);
  void Borra_Movil_Nombre(const char* identificador);
  void Elemento_Borrado(const TElementoGPS* elem);
  void Posicion_Actual(TPuntoCoord& c);
  void Lista_Nombres(std::vector<std::string>& nombres, int& actual);
  // "COM3", "USB", "Internet": the port in use by the own mobile's link.
  std::string Nombre_Puerto_Movil(const TDatosMovilMovingMap& m);
  bool Hay_Posicion();
  static bool Grabar_Track();

  // ---- simulation ----
  int Inicia_Simulacion();
  void Termina_Simulacion();
  bool Es_Movil_Simulado(int i);

  // ---- forwarded to the current mobile ----
  void Pon_Punto_Referencia(const TPuntoCoord& c, int x, int y);
  void Corta_Segmento();
  void Borra_Ultimo_Punto_Track();
  void Cambia_Color_Segmento();
  void Cambia_Grosor_Segmento();
  void Conmuta_Grabacion(TVolGPS* track);
  void Borra_Navegacion();
  TVolGPS* Conmuta_Track_Extra();
  void Resetea_Odometro();
  void Resetea_Parcial();
  void Resetea_Altitud_Max();
  void Resetea_Velocidad_Max();
  // Runs a fleet command of the viewer's dispatcher; false when the id is
  // not one of them.
  bool Ejecuta_Comando(int id);

  // ---- navigation targets and home ----
  void Navega_a_Baliza(TBaliza* baliza);
  void Activa_Ruta(TRuta* ruta, int desde);
  TBalizas* Historicos();
  void Anyade_Historico(const TPuntoCoord& c, const char* nombre);
  TBaliza* Ultimo_Historico();
  TBaliza* Home();
  void Pon_Home(const TPuntoCoord& c, const char* nombre);

  // ---- queries ----
  void Consulta_Puerto(const std::string& consulta, std::string& respuesta);
  // The downloads of slot 2's live link; not shown, with an empty text,
  // when the slot has none.
  void Estado_Descargas(bool& mostrar, int& maximo, int& posicion, DString& texto);
  // The first visible mobile whose present position lies less than
  // `tolerancia` pixels (|dx| + |dy|) from the point; -1 when none.
  int Busca_Movil_Pantalla(IDC_Senderix& dc, int tolerancia, const TPointIG& punto);
  // The link status icons in the rectangle (nothing while no link is active).
  void Pinta_Estado(IDC& dc, const TRectIG& rect);
  // The count of friends the live-tracking service last reported (field 610).
  void Pon_Contador_Amigos(int n) { Contador_Amigos = n; }
  bool Estadisticas_Movil(TDatosMovilMovingMap*, DString& texto) {
    texto.Vacia();
    return false;
  }
  void Anyade_Movil_Email(const char*, DString&) {}
  // Draws every mobile, the current one selected.
  void Pinta_Flota(IDC_Senderix& dc);
  // The live mode of positions that come only from outside (the port
  // interface's sentences): the own mobile of port 0 is connected without a
  // link; Para_Tiempo_Real(0) ends it.
  void Conecta_Externo();

  // ---- element ----
  void Vacia() override;
  bool Anyade_Limites(TRectCoord& rect) override;
  bool Contiene_Elemento(const TElementoGPS* elem) override;
  bool Retorna_Val_Campo_Global(int id, TValCampo& valor, bool mantiene_base, bool anade_unidad) override;
  void Lista_Hijos(VectorP<TElementoGPS>& lista) override;
  int Num_Hijos() override { return Num_Moviles(); }
  void Icono(int& indice, DString& fichero) override {
    indice = 7;
    fichero.Vacia();
  }

  // The fleet lock: hold it while walking the mobiles from another place.
  std::recursive_mutex& Cerrojo() { return Cerrojo_Flota; }

  VectorP<TDatosMovilMovingMap> Moviles{10, 10, true};
  void* Propietario;
  // Every mobile is drawn and none moves the view.
  bool Vista_Fija = false;

 private:
  TDatosMovilMovingMap* Movil_Indice(int i);  // null when i names none
  void Retira_Movil(int i);                   // under the lock
  void Suelta_Movil(TDatosMovilMovingMap* m);
  TVolGPS* Track_Para(const TStringNomFitx& fichero);
  bool Track_Conocido(const TVolGPS* track);
  TBalizas& Lista_Fichero(std::unique_ptr<TBalizas>& lista, const char* fichero);
  static void Guarda_Lista(TBalizas& lista);
  TDatosMovilMovingMap* Movil_Navegacion();

  std::recursive_mutex Cerrojo_Flota;
  TServiciosFlota* Servicios = nullptr;
  TTempsUTC Hora_Ultimo;
  bool Hay_Ultimo = false;
  TDatosGPSActual Ultimo;
  int Actual = -1;
  int Simulado = -1;
  TEventoGPS* Evento = nullptr;
  int Ultimo_Puerto_Arrancado = -1;
  bool Suspendida = false;
  std::atomic<int> Contador_Amigos{0};
  std::unique_ptr<TEnlaceTiempoReal> Hilos[kNum_Puertos];
  // Which slots Suspende stopped, restarted by Reanuda.
  bool Parado_Suspension[kNum_Puertos] = {false, false, false};
  // Mobiles a live thread is feeding, with the count of holders; a mobile
  // taken out of the list while held waits in Retirados.
  std::unordered_map<TDatosMovilMovingMap*, int> En_Uso;
  std::vector<TDatosMovilMovingMap*> Retirados;
  std::unique_ptr<TBalizas> Lista_Historicos;
  std::unique_ptr<TBalizas> Lista_Home;
  // Tracks kept here when no viewer services were given.
  VectorP<TVolGPS> Tracks_Propios{4, 4, true};
};
