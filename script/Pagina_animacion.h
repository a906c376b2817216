#pragma once
// The web flight-animation page: a self-contained HTML 4.01 page (inline
// style sheet and JavaScript) that replays the loaded tracks over a picture
// of the map, one sprite per track, with play, pause, stop, step, loop, speed
// and a draggable progress bar. Beside the page: the map picture (written by
// the caller), one GIF sprite per track and the eleven fixed GIF images of
// the program folder's "symbols/web".
//
// The tracks are sampled into at most 3000 frames: sample k stands for
// Inicio + k x Segundos_Entre_Muestras, and a track's position there is
// interpolated between its points (-1 where it has none).
//
// The page is ISO-8859-1 with CR LF line ends (the element lookups and the
// element variables end with LF CR); names are escaped for HTML and written
// in ISO-8859-1, other characters as numeric references.
#include <cstdint>
#include <string>
#include <vector>

#include "Dstring.h"
#include "Nom_fitx.h"
#include "Temps.h"
#include "Vectorq.h"

class TVolGPS;

// One track point: its pixel in the map picture (x right, y down from the
// top left corner) and its local time.
class TPuntAnimacioWeb {
 public:
  explicit TPuntAnimacioWeb(const TTemps& hora) : Hora(hora) {}
  int32_t X = 0;
  int32_t Y = 0;
  TTemps Hora;
};

class TVolAnimacioWeb {
 public:
  TVolAnimacioWeb() = default;
  // Name (the pilot's) and icon copied from the track; no points.
  explicit TVolAnimacioWeb(const TVolGPS& track);

  VectorP<TPuntAnimacioWeb> Puntos{300, 300, true};
  DString Nombre;
  TStringNomFitx Icono;

  // Appends a point, which the track then owns.
  void Anyade_Punto(TPuntAnimacioWeb* punto) { Puntos.Inserta(punto); }
  // The position at a time: (-1, -1) with fewer than 2 points or outside the
  // points' times; the first point's at its time; else interpolated between
  // the last point before t and the first at t or later, truncated.
  void Posicion_En(const TTemps& t, int32_t& x, int32_t& y) const;
  // The position arrays of `muestras` samples from `inicio` (seconds since
  // 1970) `paso` seconds apart: element 0 where the track is first seen (-1
  // when never), then the samples. One pass over the points.
  void Escribe_Posiciones(double inicio, int32_t paso, int32_t muestras, std::vector<int32_t>& x,
                          std::vector<int32_t>& y) const;
};

class TPaginaAnimacion {
 public:
  TPaginaAnimacion() = default;

  VectorP<TVolAnimacioWeb> Vols{50, 10, true};
  int32_t Muestras_Por_Vol = 0;
  TTemps Inicio;
  int32_t Segundos_Entre_Muestras = 10;
  TStringNomFitx Imagen_Mapa;
  TStringNomFitx Fichero_Pagina;
  // The maker's web site of the credit link and its picture.
  std::string Web_Autor = "https://senderix.org";

  // Keeps the file-name part of the map picture.
  void Asigna_Imagen_Mapa(const char* fichero);
  // Appends a track, which the page then owns.
  void Anyade_Vol(TVolAnimacioWeb* vol) { Vols.Inserta(vol); }
  // Writes the page (through the safe save), the sprites and the fixed
  // images. False with the text: the page not written (language line 51 of
  // "DorodEDE" with the name), or the first fixed image that was not copied
  // (the page is complete then).
  bool Genera(const char* fichero, DString& error);

  // Sets Inicio, Muestras_Por_Vol and Segundos_Entre_Muestras from the
  // tracks of more than 2 points with times; none: 0 samples.
  void Calcula_Muestreo();
  // The sprite of track i beside the page: its address in the page,
  // "p1.gif" when no icon could be read or saved.
  std::string Crea_Imagen_Piloto(int i);
  // The eleven fixed images, in order, stopping at the first failure.
  bool Copia_Imagenes(DString& error);
  bool Copia_Imagen(const char* nombre, DString& error);
  // The page's text (the sprites are made on the way).
  std::string Texto_Pagina();

  // The fixed images, in the order they are copied.
  static const char* const kImagenes_Fijas[11];
  // The program folder's sub-folder they come from.
  static std::string Carpeta_Imagenes_Fijas();
};
