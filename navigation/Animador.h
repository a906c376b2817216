#pragma once
// The track animator: replays the viewer's loaded tracks against one clock.
// Each animated track shows its flight icon where the track was at the
// animation time (rotated to the course when asked, the pilot's name below
// it); one track is followed, so the view moves when its icon leaves the
// window. While it runs it can hand the animated positions to the device
// link's position sender and, as GGA or GGAM text, to the PocketPC link, and
// it answers data-field queries for the followed track.
//
// The viewer owns one, gives it its track list and drives it from the main
// window's play timer; the 3D view steps the same animator from its own
// timer and reads Tiempo_Track to place its camera and objects. There is no
// timer and no thread here: everything runs on the main thread.
//
// The millisecond tick is a monotonic clock (it never wraps); tests install
// their own tick and wall clock.
#include <cstdint>
#include <functional>
#include <set>

#include "Cache_bmp.h"
#include "Dibmask_ig.h"
#include "Dstring.h"
#include "Nom_fitx.h"
#include "Punt_coords.h"
#include "Temps.h"
#include "Vectorq.h"
#include "Vol_gps.h"

class IDC;
class IDC_Senderix;
class TContenedor;
class TValCampo;
class TVecDatosGPSActual;
class TVecVuelos;
class TVolGPS;

// The flight icon of one animated track: the track's icon file, else the
// shared default flying icon, and the shared fallen icon once the track has
// ended. A name without a folder is looked up in [Directorios] IconsPlay.
class TIconoAnimacion {
 public:
  TIconoAnimacion() = default;
  TIconoAnimacion(const TIconoAnimacion&) = delete;
  TIconoAnimacion& operator=(const TIconoAnimacion&) = delete;

  // Loads the file (empty name or a failed read: the default flying icon).
  void Carga(const char* fichero);
  // Loads again only when the name differs from the one loaded (ignoring case).
  void Recarga_Si_Cambia(const char* fichero);
  void Pon_En_Suelo();
  // The picture to draw: the fallen icon once switched, else its own, else
  // the default flying icon.
  TDibIGyMask& Imagen();
  bool Propia() const { return !icono_.Esta_Vacia(); }
  const TStringNomFitx& Fichero() const { return icono_.Fichero; }

  // The shared defaults; a picture drawn here stands in while their files
  // cannot be read.
  static TDibIGyMask& Icono_Vuelo_Defecto();
  static TDibIGyMask& Icono_Suelo_Defecto();

 private:
  TIconVuelo icono_;
};

// What the animator keeps per animated track.
class TDadesAuxVol2 {
 public:
  TGrabador Zona_Guardada;  // the screen under the icon and label
  TIconoAnimacion Icono;
  TPuntoCoord Posicion;  // where the icon was last drawn (undefined at first)
  const TContenedor* Ultimo_Adjunto = nullptr;
  int Ultimo_Punto = -1;  // the point before the icon at the last drawing; -1 after a jump
};

class TAnimador {
 public:
  // The area saved under each icon and its label.
  static constexpr int Ancho_Zona = 112;
  static constexpr int Alto_Zona = 52;
  // At most this many real milliseconds count per step.
  static constexpr int Max_Ms_Paso = 1000;
  // Fast forward and rewind run this many times faster.
  static constexpr double Factor_Rapido = 20.0;
  // Positions are sent at most once in this many seconds.
  static constexpr double Segundos_Envio = 0.9;

  TAnimador();
  ~TAnimador();
  TAnimador(const TAnimador&) = delete;
  TAnimador& operator=(const TAnimador&) = delete;

  void Asigna_Vuelos(TVecVuelos* vuelos);
  TVecVuelos* Vuelos() const { return vuelos_; }

  // Plays (or resumes when paused); false when there is no track.
  bool Inicia();
  void Inicia_En_Tiempo(const TTemps& t, int track);
  void Inicia_Con_Desfase(const TDifTemps& desfase, int track);
  void Pausa();
  // Stops: erases the icons (when a view is given) and forgets the tracks' data.
  void Para(IDC_Senderix* dc);
  bool Avance_Rapido();
  bool Retrocede();
  // One track only: the clock jumps to the start of the section before or
  // after the one holding it.
  bool Tramo_Anterior();
  bool Tramo_Siguiente();
  // 3 stopped; playing: 2 paused, 5 fast, 4 rewinding, 1 playing.
  int Estado() const;
  // Seconds of track time per second of real time (negative rewinding).
  double Factor_Velocidad() const;
  TTempsUTC Tiempo_Track(const TVolGPS& track) const;

  // One timer step: advances the clock by the real time since the last step
  // (ms = -1) or by ms, checks the end, follows and sends.
  void Paso(IDC_Senderix& dc, bool avanza, int ms);
  // After a whole repaint of the view: the saved areas are stale.
  void Pinta(IDC_Senderix& dc);
  void Dibuja_Iconos(IDC_Senderix& dc, bool borra);
  void Borra_Iconos(IDC& dc);
  // Restarts when every animated track ended and the options ask for it.
  bool Comprueba_Final();
  bool Valor_Campo(int id, TValCampo& valor, bool mantiene_base, bool anade_unidad);

  bool En_Marcha() const { return jugando_; }
  bool Pausado() const { return pausado_; }
  bool Rapido() const { return rapido_; }
  bool Rebobinando() const { return rebobina_; }
  const TTempsUTC& Reloj() const { return reloj_; }
  const TDifTemps& Desfase() const { return desfase_; }
  int Track_Seguido() const { return seguido_; }
  // The track's entry, null until its first drawing.
  TDadesAuxVol2* Datos_Track(int i) { return datos_.Existe(i) ? &datos_.Elem(i) : nullptr; }

  // Called when every animated track passed its end.
  std::function<void()> Al_Acabar;
  // Called once per attachment container an icon passes, with the time
  // since the container's point.
  std::function<void(TContenedor* adjuntos, const TDifTemps& desde)> Al_Adjunto;

  // The clocks: a monotonic millisecond tick and the UTC wall clock.
  std::function<int64_t()> Reloj_Ms;
  std::function<TTempsUTC()> Hora_Actual;

  // The device link's position sender: false with a text when its last
  // sending failed or it has ended, false with an empty text while still
  // busy with the previous list. Process-wide; installed at start-up.
  using TEnviaPosiciones = std::function<bool(const TVecDatosGPSActual& lista, DString& error, bool opcion)>;
  static void Pon_Envio_Posiciones(TEnviaPosiciones envia);
  // The PocketPC link's NMEA sending; by default the process's link.
  using TEnviaNMEA = std::function<bool(const char* texto, DString& error)>;
  static void Pon_Envio_NMEA(TEnviaNMEA envia);
  // The NMEA text of the sending for the records: one GGA (GGAM with two
  // tracks or more) sentence per record, each with its CR LF.
  static DString Texto_NMEA(const TVecDatosGPSActual& lista, bool ggam);

 private:
  bool Modo_Relativo() const;
  void Borra_Datos();
  void Olvida_Puntos();
  void Prepara_Track(IDC_Senderix& dc, int i, TVolGPS& track, const TTempsUTC& t);
  bool Pinta_Icono_Track(IDC_Senderix& dc, int i, TVolGPS& track, const TTempsUTC& t, bool parpadeo);
  void Envia(const TTempsUTC& ahora);
  // A track loses its animation when it cannot be interpolated (no point).
  bool Animado(const TVolGPS& track) const;

  bool jugando_ = false;
  bool pausado_ = false;
  bool rapido_ = false;
  bool rebobina_ = false;
  TTempsUTC reloj_;
  TDifTemps desfase_;
  VectorP<TDadesAuxVol2> datos_{5, 5, true};
  TVecVuelos* vuelos_ = nullptr;
  int seguido_ = 0;
  TTempsUTC ultimo_envio_;
  int64_t ultimo_tick_ = 0;
  uint8_t parpadeo_ = 0;  // drawings counted for the blinking of tracks not started
  std::set<uint64_t> sin_animar_;  // ids of tracks no longer animated
};
