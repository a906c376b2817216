#pragma once
// One mobile of the live moving map: the user's own receiver or a fleet
// member whose fixes arrive through a port or a live-tracking service. It
// takes every fix (Anyade), holds back aberrant jumps, keeps the last eight
// positions as its tail, derives speed, course, turn radii, accelerations,
// wind and odometers from them, records its path into a track of the viewer
// (whose file grows point by point, so a crash loses at most the provisional
// last point) and navigates to a waypoint or along a route.
//
// Angles are radians clockwise from north, distances metres, speeds metres
// per second. The services of higher layers (address lookup, fleet logbook,
// live-tracking sender, manoeuvre sounds) are reached through the small
// interfaces and hooks below, which the program installs at start-up.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Baliza.h"
#include "Geocode.h"
#include "Cache_bmp.h"
#include "Datos_gps_actual.h"
#include "Dibmask_ig.h"
#include "Elemento_gps.h"
#include "Proyeccion.h"
#include "Punt_vol.h"
#include "Ruta.h"
#include "Temps.h"
#include "Viento.h"
#include "Vol_gps.h"

// What a mobile asks of the viewer data that owns its fleet.
class TServiciosMovil {
 public:
  virtual ~TServiciosMovil() = default;
  // The address of a position; false when none is known.
  virtual bool Coords_a_Geocode(const TPuntoCoord& c, DString& direccion) = 0;
  // The address record of a position (road, kilometre point ...); false
  // when no vector map answers.
  virtual bool Direccion_Punto(const TPuntoCoord& c, TGeoCode& direccion) { return false; }
  // The fleet logbook's track of this identifier and local date, looked up
  // or created, loaded into track; false with the logbook's error text.
  virtual bool Track_Libro_Flota(const DString& identificador, const TTempsLocal& fecha, TVolGPS& track,
                                 DString& error) = 0;
  // The ground elevation at a position from the loaded elevation models;
  // `defecto` where none covers it.
  virtual double Altura_Terreno(const TPuntoCoord& c, double defecto) { return defecto; }
  // The ground profile from a to b, sampled every `paso` metres, appended to
  // polilinea (altitudes in the points); nothing without elevation models.
  virtual void Perfil_Terreno(const TPuntoCoord& a, const TPuntoCoord& b, TPolilineaCoords& polilinea,
                              double paso) {}
};

// The live-tracking position sender (one per process while sending).
class TEnviadorPuntos {
 public:
  virtual ~TEnviadorPuntos() = default;
  // It stopped after an error.
  virtual bool En_Error() = 0;
  // The next packet may be sent.
  virtual bool Listo() = 0;
  // Copies n records of kBytes_Registro_Envio bytes each.
  virtual void Envia(const uint8_t* registros, int n) = 0;
  // What the sender reports of its state (shown as a data field).
  virtual DString Texto_Estado() { return DString(); }
};

inline constexpr int kBytes_Registro_Envio = 280;

// The look-ahead of a flying mobile over the terrain (computed elsewhere;
// held here as plain data).
struct TDatosColision {
  TRuta* Ruta_Perfil = nullptr;  // owned
  double Paso = 100.0;
  double Rumbo_Calculo = -1.0;
  double Distancia_Volada = -1.0;
  double Planeo = 100.0;
  double Distancia_Peligro = -1.0;
  double Distancia_Impacto = -1.0;
  double Distancia_Aviso = -1.0;
  bool Valido = false;
  bool Punto_Nuevo = false;
  bool Activo = false;
  TPuntoCoord Punto_Impacto;
  TTempsUTC Horas[2];
};

namespace movingmap {
// The live-tracking sender, created on first use through this factory.
using TCreaEnviador = std::function<std::unique_ptr<TEnviadorPuntos>()>;
void Pon_Creador_Enviador(TCreaEnviador f);
// Drops the sender made so far (tests, shutdown).
void Libera_Enviador();
// The sender made so far, null when none was (none is made here).
TEnviadorPuntos* Enviador_Actual();

// Road-routing sounds: the manoeuvre code of a waypoint (0 none), the sounds
// of a manoeuvre, the sound of one code, and "after.wav" with the spoken
// distance. Without hooks there is no manoeuvre and no spoken distance.
struct TSonidosRuta {
  std::function<int(TBaliza& baliza)> Codigo_Maniobra;
  std::function<void(int codigo, std::vector<std::string>& lista)> Sonidos_Maniobra;
  std::function<bool(int codigo, std::string& fichero)> Sonido_Maniobra;
  std::function<void(double distancia, std::vector<std::string>& lista)> Sonidos_Distancia;
};
void Pon_Sonidos_Ruta(TSonidosRuta sonidos);
// At start-up: the road-routing sounds of on-road routes (a waypoint of a
// route made by road routing answers its manoeuvre code).
void Instala_Sonidos_Carretera();

// Where waypoint actions go: the sound list handed to the sound thread and
// the program started; tests replace them.
struct TAccionesBaliza {
  std::function<void(const std::vector<std::string>& lista)> Reproduce;
  std::function<bool(const std::string& programa)> Ejecuta;
};
void Pon_Acciones_Baliza(TAccionesBaliza acciones);
TAccionesBaliza Acciones_Defecto();

// The identifier as a file-name part: folder separators, ".." and control
// characters become "_".
DString Identificador_Seguro(const DString& identificador);

// The 280-byte sender record of a point.
void Escribe_Registro_Envio(uint8_t* registro, const TPuntVol& p);

// The folder of relative icon names: [Directorios] "dir_icons__movingmap_2",
// the moving-map symbols under the program folder for "." or empty.
DString Carpeta_Iconos();

// A received field update: the first seven characters skipped, the rest
// split at its first "=" into a decimal field id and a value; false when
// there is no "=" or the id is not a number.
bool Texto_Campo_Remoto(const char* texto, int& id, DString& valor);
}  // namespace movingmap

// A mobile as the device protocols see it (they only pass it on): the
// live-tracking protocols send its state (Envia_Estado_Movil).
class TMovil {
 public:
  virtual ~TMovil() = default;
};

class IDC;
class TDibIGformat;
class IDC_Senderix;
struct TRectIG;

// The moving-map status icon of the fleet, one horizontal band at a time:
// bands 0 and 1 from a live record, band 2 a text (cyan, red with an error).
void Icono_Estado_Movil(IDC& dc, const TRectIG& rect, const TDatosGPSActual& registro, int banda);
void Icono_Estado_Texto(IDC& dc, const TRectIG& rect, const char* texto, const char* error);

class TDatosMovilMovingMap : public TElementoGPS, public TMovil {
 public:
  static constexpr int kPuntos_Cola = 8;

  explicit TDatosMovilMovingMap(TElementoGPS* padre, TServiciosMovil* datos = nullptr);
  ~TDatosMovilMovingMap() override;
  TDatosMovilMovingMap(const TDatosMovilMovingMap&) = delete;
  TDatosMovilMovingMap& operator=(const TDatosMovilMovingMap&) = delete;

  // ---- intake ----
  // One fix; true when it was new (neither merged nor a repeat).
  bool Anyade(const TDatosGPSActual& registro, bool forzado);
  void Reinicia(int puerto, TVolGPS* track);
  void Desconecta();
  bool Esta_Conectado() const { return Conectado; }
  bool Tiene_Posicion() const { return Hay_Posicion; }
  bool Es_Propio() const { return Identificador.Es_Vacia(); }
  bool Es_Movil() const { return true; }
  bool Hay_Varios_Moviles() const;
  TPuntVol Ultimo_Punto();
  void Posicion_Actual(TPuntoCoord& c, bool con_retardo, const TTempsUTC* hora);
  bool Estado_Retardado(TEstadoTrack& estado, const TTempsUTC* hora);
  void Posicion_Adelantada(TPuntoCoord& c, double distancia, const TTempsUTC* hora);
  TDifTemps Edad_Ultimo_Punto();
  bool Tiene_Punto_Nuevo();
  // The direction the icon shows: the delayed course, else the instrument's
  // heading when known, else the course.
  double Rumbo_Icono();
  // The direction of the heading line: the delayed course, else the course.
  double Rumbo_Linea_Proa();
  // The point `distancia` metres ahead along the course.
  void Punto_Adelantado(TPuntoCoord& c, double distancia) { Posicion_Adelantada(c, distancia, nullptr); }
  // The mean speed of the last five points of its track (m/s); 0 with four
  // points or fewer.
  double Velocidad_Reciente();
  // ---- drawing (Movingmap_pintura.cpp) ----
  // Draws the mobile: icon, label, the new part of its own track, route,
  // home and auxiliary lines; false when nothing is drawn. The painted time
  // becomes the time of its last point. In sprite mode ([Mapa]
  // "Pintar_en_BitmapBase" false) it keeps the pixels it covers, so that
  // Borra can take it off again without repainting the map.
  bool Pinta(IDC_Senderix& dc, bool seleccionado, bool varios);
  // The selection ring (flags with 2 set).
  void Pinta(IDC_Senderix& dc, int flags, int seleccionado) override;
  // A new position between map repaints: erase, new track part, paint.
  void Repinta(IDC_Senderix& dc, bool seleccionado, bool varios);
  void Borra(IDC_Senderix& dc);
  void Pinta_Track_Propio(IDC_Senderix& dc);
  void Carga_Iconos();

  // ---- terrain look-ahead (Movingmap_colision.cpp) ----
  void Revisa_Perfil_Delante(IDC_Senderix* dc);
  void Crea_Perfil_Delante(IDC_Senderix* dc);
  double Planeo_Perfil();
  void Calcula_Colision();
  bool Datos_Colision(double& planeo, double& aviso, double& peligro);

  // ---- field values (Movingmap_campos.cpp) ----
  bool Retorna_Val_Campo_Global(int id, TValCampo& valor, bool mantiene_base, bool anade_unidad) override;
  void Retorna_Lista_Campos(TCampos& campos) override;
  double Vario();
  double Planeo_Instantaneo();
  double Pendiente();
  double Velocidad_Polar();
  double Velocidad_Aire_Punto();
  double Inclinacion();
  double Vario_Medio();

  // ---- recording ----
  void Asigna_Track(TVolGPS* track);
  void Conmuta_Grabacion(TVolGPS* track);
  // Between minute saves kept points are only appended, so a header that
  // counts and bounds the points (IGC) still describes the first save: when
  // the recording ends the whole track is saved again.
  void Cierra_Grabacion();
  static bool Grabando();
  void Nombre_Fichero_Track(TStringNomFitx& nombre) { Nombre_Fichero_Track(Identificador, nombre); }
  // The recording track's file of a mobile with that identifier (empty: the
  // own receiver), today. The own receiver's name also passes over the names
  // in evita (tracks held but not saved yet).
  static void Nombre_Fichero_Track(const DString& identificador, TStringNomFitx& nombre,
                                   const std::vector<std::string>* evita = nullptr);
  void Corta_Segmento();
  void Borra_Punto_Track(int i);
  void Borra_Ultimo_Punto_Track();
  void Adjunta_Fichero(const char* fichero);
  // A video recording started: a new segment begins at the last point, which
  // gets the video file (kind 7); it ended: a new segment begins again.
  void Video_Iniciado(const char* fichero, const TTemps& hora);
  void Video_Acabado();
  void Cambia_Color_Segmento();
  void Cambia_Grosor_Segmento();
  TVolGPS* Conmuta_Track_Extra();
  void Actualiza_Odometro();
  void Resetea_Odometro();
  void Envia_Puntos_GPRS(const TPuntVol& punto, int& paso);
  // Appends to the track's file every point before its provisional last one
  // that is not there yet; false when a write failed.
  bool Anexa_Puntos_Fijos();

  // ---- navigation ----
  void Pon_Destino(TBaliza* baliza);
  void Pon_Ruta(TRuta* ruta, int desde);
  void Avanza_Ruta(int tramos);
  void Borra_Navegacion();
  bool Esta_Navegando() const { return Destino || Ruta; }
  bool Ruta_Empezada() const { return Ruta && Posicion_Ruta >= 0; }
  bool Puede_Avanzar_Ruta() const { return Ruta && Posicion_Ruta < Ruta->Num_Balizas() - 2; }
  void Marca_Casa();
  void Actualiza_Navegacion();
  void Ejecuta_Accion_Baliza(TBaliza& baliza, bool forzado, double distancia);

  // ---- name, description text and editable fields (Movingmap_descripcion.cpp) ----
  // A fleet member: the alias, else the identifier; the own receiver: "GPS"
  // alone in the fleet, else "MyGPS: " and the sending nickname.
  void Nombre(DString& texto) override;
  // Appends the description text the live-tracking services receive.
  void Escribe_Descripcion(DString& texto);
  // A field update received inside a fix (its service message). Files are
  // taken by their file-name part only, from the icons folder: a peer never
  // names a path of this machine.
  void Aplica_Campo_Remoto(const char* texto);
  bool Es_Campo_Editable(int id) override;
  void Asigna_Val_Campo_Texto(int id, const char* texto, double valor) override;

  // ---- element ----
  bool Anyade_Limites(TRectCoord& rect) override;
  void Lista_Hijos(VectorP<TElementoGPS>&) override {}
  int Num_Hijos() override { return 0; }
  void Icono(int& indice, DString& fichero) override {
    indice = -1;
    fichero = Fichero_Icono.Cadena;
  }
  bool Tiene_Casilla_Visible() override { return true; }
  bool Acepta_Elemento(TElementoGPS*, bool) override { return false; }

  // ---- members (in the order of the mobile's record) ----
  int32_t Puerto = 0;
  TVolGPS* Track = nullptr;        // recording track: the viewer's, not owned
  TVolGPS* Track_Extra = nullptr;  // owned while held
  bool Conectado = false;
  double Velocidad = 0.0;
  double Rumbo = 0.0;
  double Rumbo_Proa = -1.0;
  double Radio_Giro[3] = {0, 0, 0};  // newest first
  int32_t Sentido_Giro = 0;
  double Acel_Longitudinal = 0.0;
  double Acel_Lateral = 0.0;
  double Dir_Viento = 0.0;
  double Vel_Viento = 0.0;
  TPuntoCoord Coord_Referencia;
  int32_t Pixel_Referencia[2] = {0, 0};
  TVolGPS Cola{nullptr};
  int32_t Pixel_Pantalla[2] = {0, 0};
  DString Identificador;
  DString Descripcion;
  bool Gira_Icono = true;
  TStringNomFitx Fichero_Icono;
  TDatosGPSActual Ultimo_Dato;
  DString Geocode;  // the address of the last recorded position
  TGeoCode Direccion;  // the same as a record: its road and kilometre point
  TTempsLocal Fecha_Libro;
  TTempsUTC Hora_Ultimo_Envio;
  DString Matricula;
  DString Alias;
  DString Email;
  DString Flota;
  DString Canal;
  TStringNomFitx Fichero_Foto;
  std::unique_ptr<TDibIGformat> Foto;  // the picture read from Fichero_Foto
  double Odometro = 0.0;
  double Odometro_Parcial = 0.0;
  double Alt_Max = 0.0;
  double Vel_Max = 0.0;
  int32_t Tiempo_Proceso = 0;
  int32_t Ultimo_Minuto_Guardado = -1;

  // Navigation.
  TRuta* Ruta = nullptr;        // not owned
  TBaliza* Destino = nullptr;   // not owned
  TBaliza Punto_Ruta{nullptr};  // the projected route point
  std::unique_ptr<TBaliza> Casa;
  std::unique_ptr<TBaliza> Seguidor;
  double Posicion_Ruta = -1.0;
  double Distancia_Hecha = -1.0;
  int32_t Fuera_Ruta = 0;
  bool Hay_Inicio_Fuera_Ruta = false;
  TTempsUTC Inicio_Fuera_Ruta;
  double Distancia_Transversal = 0.0;
  double Distancia_Siguiente = -1.0;
  double Distancia_Destino = -1.0;
  TDifTemps Tiempo_Siguiente{-1.0};
  TDifTemps Tiempo_Destino{-1.0};
  double Velocidad_Aproximacion = -1.0;
  double Rumbo_Destino = -1.0;
  // The viewer's navigation: navigating the route (set when a route was
  // started), the targets reached so far, and when the on-road route was
  // last calculated.
  bool Navegando = false;
  int32_t Contador_Objetivos = 0;
  TTempsUTC Hora_Calculo_Ruta;
  // The route-progress value of each tail point (parallel to the tail).
  float Progreso_Cola[kPuntos_Cola] = {0, 0, 0, 0, 0, 0, 0, 0};

  TDatosColision Colision;
  std::unique_ptr<TCalcVientoDir> Calc_Viento;
  bool Sospechoso_Pendiente = false;
  TPuntVol Punto_Sospechoso;
  bool Nuevo_Segmento = true;
  bool Hay_Posicion = false;
  TServiciosMovil* Datos = nullptr;
  TTempsUTC Hora_Pintado;
  TTempsUTC Hora_Ultimo_Guardado;
  TTempsUTC Hora_Guardado_Completo;  // time of the last point the last full save wrote
  // The varying colour of the own track: drawn once for each segment, so that
  // repaints keep it (a track first seen keeps the colour it was given).
  const TVolGPS* Track_Color_Variable = nullptr;
  int Tramo_Color_Variable = -1;
  TColorIG Color_Variable;
  // Drawing: the icon and the collision icon, the icon file loaded, the
  // rotation last applied, the pixels under the sprite and the lines drawn
  // over it.
  TDibIGyMask Icono_Movil;
  TDibIGyMask Icono_Colision;
  DString Nombre_Icono_Cargado;
  double Angulo_Icono = 0.0;
  TGrabador Sprite;
  TMetafileIG Lineas_Sprite;
  TProyeccion Proyeccion;

  // The step reached by the last Anyade (its failure report names it).
  int Paso_Anyade = 0;

  // The clock the mobile's time rules read (the age of a fix, the rebuild
  // of the look-ahead, the save interval); empty: the system clock. Tests
  // set a clock of their own so that those rules do not race the real one.
  std::function<TTempsUTC()> Reloj;
  TTempsUTC Ahora() const;

 private:
  bool Punto_Aceptable(const TPuntVol& p);
  static bool Es_Salto_Aberrante(const TPuntVol& a, const TPuntVol& b);
  int Graba_Punto(TPuntVol* p);
  void Guarda_Track();
  void Revisa_Dia_Track(const TTempsUTC& hora);
  void Cambia_Dia_Track(const TTempsLocal& local);
  void Anyade_A_Cola(const TPuntVol& p);
  double Velocidad_Aproximacion_Cola() const;
  bool Anyade_Interno(const TDatosGPSActual& registro, bool forzado);
  bool Pinta_Interno(IDC_Senderix& dc, bool seleccionado, bool varios, int& etapa);
  bool Pinta_Icono(const TPointIG& p, IDC_Senderix& dc, bool seleccionado, double d, double rotacion_negada,
                   bool varios);
  void Calcula_Bitmap_Girado(double d, double rotacion_negada);
  void Pinta_Bitmap(IDC_Senderix& dc, const TPointIG& p);
  void Pinta_Simbolo_Interno(IDC_Senderix& dc, const TPointIG& p, const char* fichero);
  bool Pinta_Anillos_Variables(IDC_Senderix& dc);
  void Pinta_Anillo_Fijo(IDC_Senderix& dc);
  void Pinta_Linea_Proa(IDC_Senderix& dc);
  void Pinta_Radio_Giro(IDC_Senderix& dc);
  void Pinta_Vectores(IDC_Senderix& dc);
  void Pinta_Linea_Destino(IDC_Senderix& dc);
  void Pinta_Linea_Elastica(IDC_Senderix& dc);
  void Pinta_Flecha_Viento(IDC_Senderix& dc);
  void Pinta_Colision(IDC_Senderix& dc);
  bool Campo(int id, TValCampo& valor, bool mantiene_base, bool anade_unidad);
  // The field change of slot 66 without the state sent to port 2; false
  // when the operation ends there.
  bool Asigna_Campo_Local(int id, const char* texto, double valor);
  void Envia_Estado_Puerto_Servicio();
  // The fleet's lock when the mobile belongs to a fleet.
  std::recursive_mutex* Cerrojo_Flota();
};
