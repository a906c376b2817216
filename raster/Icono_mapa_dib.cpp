/*
 * Loads a picture file as a map-list icon and gives its pixels as 32-bit values.
 */
#include "Icono_mapa_dib.h"

std::unique_ptr<TIconoMapa> Carga_Icono_Mapa_Dib(const char* fichero) {
  auto icono = std::make_unique<TIconoMapaDib>();
  DString error;
  if (!icono->Dib.Lee(fichero, error)) return nullptr;
  return icono;
}

bool TIconoMapaDib::Pixeles_ARGB(int& ancho, int& alto, std::vector<uint32_t>& pixeles) const {
  ancho = Dib.Ancho();
  alto = Dib.Alto();
  if (ancho <= 0 || alto <= 0) return false;
  pixeles.resize(size_t(ancho) * size_t(alto));
  for (int y = 0; y < alto; ++y)
    for (int x = 0; x < ancho; ++x) {
      const TColorIG c = Dib.Get_Pixel(x, y);
      // Rows follow one another without padding, and the alpha byte is full, so pure red gives
      // 0xFFFF0000.
      pixeles[size_t(y) * size_t(ancho) + size_t(x)] =
          0xFF000000u | uint32_t(c.GetR()) << 16 | uint32_t(c.GetG()) << 8 | uint32_t(c.GetB());
    }
  return true;
}
