#pragma once
// The moving things of the 3D view as small 3D objects: the sprites of the
// tracks being played, the mobiles of the fleet control, 3D icons attached
// to track points and the box markers of the orthographic view. Moving
// objects are not drawn at once: they go into one process-wide list ordered
// by window depth and are drawn together near the end of the scene, the
// farthest of the 20 nearest first, so that transparent parts blend over
// what lies behind; each may carry a label (the pilot's name) joined to it
// by a line.
//
// The frame owns one TObjetos_Frame_3D with its five objects (read at the
// start of OpenGL from [Directorios] IconosWaypoints_3D_2) and calls its
// drawing steps from the scene in their fixed order.
#include <chrono>
#include <functional>
#include <vector>

#include "Objeto3d.h"
#include "Punt_coords.h"

class IDC_3D_Coords;
class TCamara_Frame_3D;
class TNucleo_Frame_3D;
class TPuntVol;
class TVisor_Senderix;
class TVolGPS;

// The list of the process; emptied before every scene.
TListaObjetosZ& Lista_Objetos_Z();
// The compass object of the process (its drawing is the screen overlay's).
TObjeto3D& Brujula_3D();

class TObjetos_Frame_3D {
 public:
  // At most this many objects of the list are drawn, the nearest.
  static constexpr int Max_Objetos_Z = 20;
  // A followed object nearer the camera than this is not drawn.
  static constexpr double Distancia_Minima_Seguido = 10.0;
  // Track point icons are raised this far above the ground at least.
  static constexpr double Margen_Iconos_Track = 10.0;

  TObjetos_Frame_3D(IDC_3D_Coords& dc, TCamara_Frame_3D& camara, TNucleo_Frame_3D& nucleo)
      : Dc(dc), Camara(camara), Nucleo(nucleo) {}

  // Reads the five objects and the compass; unreadable files leave them empty.
  void Carga_Objetos_3D();
  void Libera_Cache_3DI();

  void Pinta_Sprites();
  void Pinta_Sprite_3D(int indice_track);
  void Pinta_Moviles();
  void Pinta_Caja();
  // The 3D icons attached to the points of the shown tracks.
  void Pinta_Iconos_Tracks();
  // Where a track point's icon goes: at its altitude, at least the icons'
  // margin above the ground.
  TPuntoCoord Posicion_Icono_Track(const TPuntVol& p);
  void Pinta_Objetos_Z();

  // The entries Pinta_Objetos_Z takes, in the order it draws them.
  static void Recorre_Objetos_Z(TListaObjetosZ& lista, const std::function<void(TObjetoZ&)>& pinta);
  // Whether a track's sprite is drawn: the followed one in perspective only
  // from the camera's minimum distance on, whatever its animation.
  static bool Sprite_Visible(bool animado, bool seguido, bool perspectiva, double distancia);

  // 1 / ([3D] Proporcion_Z + 0.000001).
  static double Factor_Vertical();

  TObjeto3D Icono_Volando, Icono_Waypoint, Icono_Volando2, Icono_Simulador, Caja;
  bool Sprite_Pintado = false;
  // Milliseconds the last Pinta_Objetos_Z took, and what it drew.
  int32_t Tiempo_Objetos = 0;
  std::vector<const TObjetoZ*> Pintados;
  TVisor_Senderix* Visor = nullptr;

  IDC_3D_Coords& Dc;
  TCamara_Frame_3D& Camara;
  TNucleo_Frame_3D& Nucleo;

 private:
  // Into the list: objects without transparent parts always, the others only
  // when their point shows.
  void Anyade(TObjeto3D& objeto, const vector3D& p, double rumbo, double segundo, const DString& etiqueta);
};
