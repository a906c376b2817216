#pragma once
// The shared image lists every menu, toolbar, key list, data tree and element
// list draws its icons from: the 20-pixel command icons (the strip file
// symbols/internal/buttons20.bmp, cut into icons left to right, magenta
// transparent, followed by button images added from files), the 16-pixel
// icons of data fields, of element kinds (followed by icons added from
// files) and of the data tree's check boxes. Images built into the program
// stand in until the strip loads, or for good when it cannot. Each file is
// added once; an index, once answered, stays valid for the rest of the run.
// Main thread only.
#include <QIcon>
#include <QImage>
#include <QPixmap>

#include <memory>
#include <string>
#include <vector>

#include "Unit_frame_lisbox_iconos.h"

class TDibIG;
class TDibIGyMask;

// An image list: images of one size by index; icon lists draw from it.
class TListaImagenes : public TImageListIconos {
 public:
  TListaImagenes(int ancho, int alto);
  ~TListaImagenes() override;
  int Ancho() const { return ancho_; }
  int Alto() const { return alto_; }
  int Num() const { return int(imagenes_.size()); }
  void Vacia();
  int Ancho_Imagen() const override { return ancho_; }
  int Num_Imagenes() const override { return Num(); }
  bool Pinta_Imagen(IDC& dc, int i, int x, int y) override;
  // Cuts a strip into images of the list's size, left to right; the count added.
  int Anyade_Tira(const QImage& tira);
  // An image of the list's size; its index, -1 for another size.
  int Anyade(const QImage& imagen);
  // Null for an index out of the list.
  QPixmap Pixmap(int i) const;
  QIcon Icono(int i) const;

 private:
  int ancho_, alto_;
  std::vector<QPixmap> imagenes_;
  // The images as pictures with masks, made when first drawn through a context.
  std::vector<std::unique_ptr<TDibIGyMask>> dibs_;
};

class TForm_Recursos {
 public:
  // The program's one set of lists, with the built-in images, made on first use.
  static TForm_Recursos& Global();

  // Loads the command strip once; a strip that cannot be read leaves the
  // images the list holds.
  void Carga_Botones();
  bool Botones_Cargados() const { return botones_cargados_; }
  // The index of a 20 x 20 button image from a file (ico or bmp), -1 when it
  // cannot be added or before the strip was tried. A file is found as named,
  // else by its name in symbols/internal, else beside `base`.
  int Anyade_Boton(const char* fichero, const char* base = nullptr);
  // The index of a 16 x 16 element icon from a file, -1 when it cannot be added.
  int Anyade_Icono_Elemento(const char* fichero);

  TListaImagenes DavavIdedUZA2020{20, 20};
  // Read for disabled entries; nothing fills it (Qt greys disabled icons).
  TListaImagenes DavavIdedUZA2020disabled{20, 20};
  TListaImagenes ImageListCampos16{16, 16};
  TListaImagenes ImageListElementos{16, 16};
  TListaImagenes CheckBoxImageList{16, 16};

  // How many images of each list are built into the program.
  static constexpr int Num_Botones_Internos = 204;
  static constexpr int Num_Campos_Internos = 27;
  static constexpr int Num_Elementos_Internos = 24;
  static constexpr int Num_Checks_Internos = 3;

  // Back to the state at start (tests): the built-in images, nothing cached.
  void Reinicia();

 private:
  TForm_Recursos();

  struct TElemsAux16 {
    std::string Fichero;
    int Indice;
  };
  bool botones_cargados_ = false;
  std::vector<TElemsAux16> cache_botones_;
  std::vector<TElemsAux16> cache_elementos_;
};

// A bitmap as a Qt image, top row first; pixels of the transparent colour
// (when given) or where the mask is set become transparent.
QImage Imagen_De_Dib(const TDibIG& dib, const TDibIG* mascara = nullptr, const uint32_t* transparente = nullptr);
