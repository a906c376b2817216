#pragma once
// Merging the visible maps into one new calibrated map image: the argument
// text, the plan of strips and tiles the picture is painted in, and the
// record of the rendering task. The viewer's side is in
// Visor_senderix_unir_mapas.cpp.
//
// The picture is painted one strip at a time (about 18,000,000 bytes of
// 24-bit pixels), each strip tile by tile (at most 8000 columns, and no more
// rows than keep the off-screen picture within a strip's bytes), and streamed
// into the image writer; a writer that takes the whole picture gets the
// tiles straight into it. A map
// file that exists is replaced only once the new picture and its definition
// are written: a failed or cancelled merge leaves the old map as it was.
#include <cstdint>
#include <memory>

#include "Dstring.h"
#include "Idc_senderix.h"
#include "Nom_fitx.h"

class TMapa;
class TVisor_Senderix;

namespace unir_mapas {

// Bytes of 24-bit pixels one strip holds at most (about).
constexpr int64_t Bytes_Franja = 18000000;
// Columns of one tile at most.
constexpr int Max_Ancho_Tesela = 8000;
// The colour of the places no map covers.
constexpr uint32_t Color_Sin_Mapa = 0x0000FF;

// The fields of the argument text "map,image,scale,ratio,draw".
struct TArgumentos {
  DString Mapa, Imagen;
  double Escala = -1.0, Ratio = -1.0;
  bool Dibuja = false;
  bool Dibuja_Dado = false;  // the fifth field was given: no question
};
TArgumentos Lee_Campos(const char* texto);

// How a picture of ancho x alto is painted: strips of Alto_Franja rows (the
// last one the remaining rows), each of Teselas tiles Ancho_Tesela wide (the
// last one the remaining columns). Blocks are the writer's (-1: it takes the
// whole picture). No strip and no tile is ever empty.
struct TPlan {
  int Franjas = 1, Alto_Franja = 0;
  int Teselas = 1, Ancho_Tesela = 0;
  int Filas_Franja(int i) const;
  int Columnas_Tesela(int j, int ancho) const;
  int Alto = 0;
};
TPlan Planifica(int ancho, int alto, int bloque_columnas, int bloque_filas);

}  // namespace unir_mapas

// The rendering task's record.
struct TDatosCreaImagenTotal {
  TStringNomFitx Fichero_Imagen;  // where the writer writes (the final name or a stand-in beside it)
  TMapa* Mapa = nullptr;           // the new map (not owned)
  TVisor_Senderix* Visor = nullptr;
  bool Necesita_Definicion = true;  // the writer keeps no georeference of its own
  DString Error;
  double Ratio = -1.0;
  bool Dibuja = false;
  // The view's context, copied: the task never touches the live view's.
  TVistaIDVare Vista;
  TProyeccion Proyeccion;
  bool Con_Proyeccion = false;
  TRectIG Rect{0, 0, 0, 0};
  double Escala = 1.0;
  bool Coordenadas_Planas = false;
  // What the task did (for the checks): strips and tiles painted, peak bytes
  // of the strip picture.
  int Franjas_Pintadas = 0, Teselas_Pintadas = 0;
  int64_t Bytes_Franja_Max = 0;  // 0 when the tiles went straight into a whole-image writer
  int Alto_Banda = 0;             // rows of the off-screen picture
  std::unique_ptr<unir_mapas::TPlan> Plan;
};
