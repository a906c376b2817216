// red_giros: builds the routing network of a vector map (MPV) with the
// program's own builder, writing the turn masks of every junction (every turn
// allowed) instead of the builder's default "no turn information", so that
// routes over it carry a manoeuvre at each junction; the map is saved with it.
//
//   red_giros input.mpv output.mpv
//
// The datum is WGS 84. Exit status 0 on success, 1 with a message otherwise.
#include <cstdio>
#include <memory>

#include "Crea_red.h"
#include "Datums.h"
#include "Mapa_vectorial.h"
#include "Red_mapa.h"

namespace {

int Falla(const char* texto) {
  std::fprintf(stderr, "red_giros: %s\n", texto);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return Falla("usage: red_giros input.mpv output.mpv");
  DString error;
  if (!Lista_Datums.Lee_Ficheros(error) || Lista_Datums.Num_Datums() == 0)
    return Falla("the datum list (datumsb.dat) cannot be read");
  const int wgs84 = Lista_Datums.Busca_Nombre("WGS 84");
  if (wgs84 >= 0) Pon_Indice_Datum_Configurado(wgs84);
  TMapaVectorial mapa(nullptr);
  if (!mapa.Abre(argv[1], error, nullptr)) return Falla(error.Texto());
  auto red = std::make_unique<TRedMapaMPV>(&mapa, 1);
  TRedCreator creador;
  creador.Marca_Giros = 0;
  if (!creador.Crea_Red(mapa.Polilineas, *red, nullptr, error, -1, 1.0, true)) return Falla(error.Texto());
  const int nodos = red->Num_Nodos();
  if (!mapa.Redes()) mapa.Devuelve_Redes(mapa.Crea_Redes());
  mapa.Redes()->Cambia_Red(false, std::move(red));
  mapa.Marca_Modificado();
  if (!mapa.Gravate_Como(argv[2], error, nullptr)) return Falla(error.Texto());
  std::printf("%s: %d polylines, %d nodes\n", argv[2], mapa.Polilineas.Num_Polilineas(), nodos);
  return 0;
}
