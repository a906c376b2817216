#pragma once
// The shown tracks of the 3D view as coloured lines in space: an upper line
// at the track's altitude and a ground line 3 m above the terrain, every
// point with its colour and time so that only a time window of a track is
// drawn (the part flown so far during playback, the recent tail of a live
// mobile). The lines of a track are built once and then only extended with
// the points a live track gained, so a growing track costs only its new
// points. The 3D frame owns one set and rebuilds it when the data change.
#include <functional>
#include <memory>

#include "Color_variable.h"
#include "Idc_opengl.h"
#include "Vectorq.h"

class IDC_3D_Coords;
class TDibIG;
class TModeloVisor3D;
class TVisor_Senderix;
class TVolGPS;

// A timed, coloured line (owning its points).
class TPolilinea3DEx : public VectorP<vector3Dex> {
 public:
  TPolilinea3DEx() : VectorP<vector3Dex>(1000, 1000, true) {}
  // Room for a line of puntos points made at once and half as many more
  // that a live track adds (at least the usual 1000).
  explicit TPolilinea3DEx(int32_t puntos)
      : VectorP<vector3Dex>(puntos > 666 ? puntos + puntos / 2 : 1000, 1000, true) {}
};

// The two lines of one track, with how many of its points they hold.
class TPolilinea3DExVol {
 public:
  explicit TPolilinea3DExVol(TVolGPS* track) : Track(track) {}
  TVolGPS* Track;  // not owned
  TPolilinea3DEx Superior;
  TPolilinea3DEx Suelo;
  bool Pinta_Suelo = false;
  bool Pinta_Superior = false;
  int32_t Puntos_Procesados = 0;
  // The running section colour after the processed points, where an
  // extension carries on.
  TColorIG Color_Seguido;
  bool Con_Color_Seguido = false;
};

class TTracks3D {
 public:
  // The ground line lies this far above the terrain.
  static constexpr double Altura_Linea_Suelo = 3.0;
  // Window bounds that leave a side open.
  static constexpr double Sin_Limite = 1e300;

  // Rebuilds the lines of every shown track (and the graph texture when the
  // frame has a graph).
  void Regenera_Tracks_3D();
  // Builds the track's lines anew, or extends them with the points added
  // since the last call.
  void Actualiza_Track_3D(TVolGPS& track, bool regenera);
  void Pinta_Tracks_3D(IDCOpenGL& dc);
  // The time window of a track (seconds since 1970).
  void Ventana_Tiempo_Track(double& inicio, double& fin, TVolGPS& track);
  // The lines of a track; null when it has none.
  TPolilinea3DExVol* Lineas(const TVolGPS* track);

  // A graph picture made ready for its texture: rows bottom-up, 32 bits,
  // white fully transparent, the graph's brown background (within 5 of
  // 128, 64, 0) alpha 0x77, everything else opaque.
  static void Prepara_Grafica(TDibIG& imagen);

  VectorP<TPolilinea3DExVol> Lista{10, 10, true};
  TVisor_Senderix* Visor = nullptr;
  TModeloVisor3D* Modelo = nullptr;
  IDC_3D_Coords* Dc = nullptr;
  // The frame's altitude ramp when tracks are coloured by a field.
  TColorVariableParams Rampa;

  // ---- the frame's state (unset: no playback, no graph)
  std::function<bool()> Jugando;
  // The animation time of a track (seconds since 1970); false when none.
  std::function<bool(TVolGPS&, double&)> Tiempo_Animacion;
  // The view's present time (seconds since 1970), for live mobiles.
  std::function<double()> Hora_Actual;
  // The graph picture of the host: fills the picture of the size asked.
  std::function<void(TDibIG&, int, int)> Imagen_Grafica;
  // Called with the prepared graph picture, or null when there is none.
  std::function<void(TDibIG*)> Textura_Grafica;

 private:
  bool Mostrado(TVolGPS& track) const;
  // The old entry of the track being rebuilt, written over in place.
  std::unique_ptr<TPolilinea3DExVol> reciclada_;
};
