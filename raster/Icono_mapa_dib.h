#pragma once
// The icons of the downloadable-map catalogue as pictures of the image
// library: the loader the program installs at start-up.
#include <memory>

#include "Descarga_mapas_lista.h"
#include "Dib_formato.h"

class TIconoMapaDib : public TIconoMapa {
 public:
  TDibIGformat Dib;
  bool Pixeles_ARGB(int& ancho, int& alto, std::vector<uint32_t>& pixeles) const override;
};

// The picture in a file of any format the image library reads; null when it
// cannot be read.
std::unique_ptr<TIconoMapa> Carga_Icono_Mapa_Dib(const char* fichero);
