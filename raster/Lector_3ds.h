#pragma once
// 3D Studio meshes: a 3DS file, or the same bytes held in memory, turned into
// a plain model of triangle meshes (vertices, faces, texture coordinates,
// local matrix and a colour per face from the file's diffuse materials) for
// the 3D view's objects. Every length and count of the chunk tree is checked
// against its chunk and its parent before it is used: anything that does not
// fit, and faces that name a vertex the mesh does not have, give no model at
// all. Each read has its own reader, so reads may run on several threads.
#include <cstdint>

class TFicheroQOR;

// Colours hold red, green and blue in their three low bytes, red lowest.
constexpr int32_t kColor3DS_Blanco = 0xFFFFFF;

struct T3DSCara {
  uint16_t a, b, c;  // vertex indices
  uint16_t flags;
  int32_t Color;
};

struct T3DSVertice {
  float x, y, z;
};

struct T3DSCoordTex {
  float u, v;
};

struct T3DSMalla {
  int32_t Num_Caras;
  int32_t Num_Vertices;
  int32_t Num_Coord_Tex;
  int32_t Hay_Matriz;
  T3DSCara* Caras;
  T3DSVertice* Vertices;
  T3DSCoordTex* Coord_Tex;
  float Matriz[12];
  char Nombre[16];  // at most 15 characters, NUL-terminated
  int32_t Color;
  uint8_t Reservado[12];
};

struct T3DSModelo {
  int32_t Num_Mallas;
  T3DSMalla* Mallas;
  uint32_t Reservado[3];
};

// Where a read takes its bytes from.
enum : int {
  k3DS_Fichero = 0,  // `fuente` is an open TFicheroQOR: `tamano` bytes from its position
  k3DS_Memoria = 1,  // `fuente` is a block of `tamano` bytes
};

// The longest material name kept; longer names (in materials and in the face
// groups that name them) are cut to it.
constexpr int kMax_Nombre_Material_3DS = 39;

// The model, or null when the source is not a 3D Studio file or cannot be
// read whole. Free it with Libera_3DS.
T3DSModelo* Lee_3DS(void* fuente, int tipo, int64_t tamano);
// Frees the model and all its meshes; nothing for null.
void Libera_3DS(T3DSModelo* modelo);
