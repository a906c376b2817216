#pragma once
// OpenGL textures: the texture object, the process-wide manager that knows
// every live texture (releasing any OpenGL context releases them all), and
// the upload of an image with its 16-, 24- and 32-bit formats, mipmaps and
// in-place updates. IDCOpenGL makes textures from images by a direct path
// (power-of-two pictures within the size limit) or a scaled one (the picture
// stretched into the lower-left corner of a dark grey square).
#include <cstdint>
#include <vector>

#include "Vectores.h"

class TDibIG;

class TTexturaIG {
 public:
  TTexturaIG() = default;
  ~TTexturaIG();
  TTexturaIG(const TTexturaIG&) = delete;
  TTexturaIG& operator=(const TTexturaIG&) = delete;

  uint32_t Id_GL() const { return Numero; }
  bool Es_Valida() const { return Tamanyo > 0; }
  // A texture name from OpenGL, registered in the manager under it.
  void Genera_Nombre();
  void Libera();
  // Uploads the image (bits 32: RGBA; mipmaps -1: as configured); the GL
  // error code, 0 when it worked.
  uint32_t CreateOpenGL(TDibIG& imagen, int bits, int mipmaps);
  // Texture coordinates of a point of the source picture: by the texels
  // actually uploaded (the region on the direct path, the square on the
  // scaled one). With clamp, false outside 0..1.
  bool Coord_Textura(const vector2D& punto, double& s, double& t) const;
  int64_t Memoria() const;
  bool Residente() const;

  int32_t Tipo = 0;  // 2: a 2D texture
  int32_t Ancho = 0, Alto = 0;
  int32_t Alto_Imagen = 0;
  int32_t Tamanyo = 0;  // side in texels; 0 new, -1 released
  int32_t Origen_X = 0, Origen_Y = 0;
  double Escala = 1.0;
  bool Clamp = true;
  bool Mezcla = false;
  int32_t Bits = 0;
  bool Mipmaps = false;
  bool Filas_Abajo_Arriba = true;
  uint32_t Numero = 0;
  int32_t Tamanyo_Cargado = -1;
  // The uploaded width and height (the square's side on the scaled path).
  int32_t Ancho_Subido = 0, Alto_Subido = 0;
};

struct TTextPtrGest {
  TTexturaIG* Textura = nullptr;
  int32_t Numero = 0;
};

class TGestorTexuras {
 public:
  int Busca(int32_t numero) const;
  int32_t Numero_Libre() const;
  void Registra(TTexturaIG* textura, int32_t numero);
  void Quita(int32_t numero);
  // Releases every registered texture (each removes itself).
  void Libera_Todas();
  int Num_Texturas() const { return int(entradas_.size()); }

 private:
  std::vector<TTextPtrGest> entradas_;
};

extern TGestorTexuras Gestor_Texturas;

// The texture size learned from OpenGL when no limit is configured (-1 until then).
extern int32_t Limite_Textura_Aprendido;
