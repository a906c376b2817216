// crea_mpvf: builds a fast vector map (MPVF) from a vector drawing (DXF) with
// the program's own builder.
//
//   crea_mpvf [options] input.dxf output.mpvf
//     --utm ZONE[N|S]     the drawing's coordinates are UTM metres of that zone
//                         (default: longitude and latitude in degrees)
//     --niveles PLAN      levels, finest first: COLSxROWS:MAX_MPP,... (default:
//                         the plan the builder computes from the drawing)
//     --ancho PX          minimum line width in pixels of every layer
//     --oculta LAYER:MPP  the layer named LAYER hides above MPP metres per pixel
//
// The datum is WGS 84. Exit status 0 on success, 1 with a message otherwise.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Capas_polilineas.h"
#include "Cjto_polilineas.h"
#include "Crea_mpvf.h"
#include "Datums.h"
#include "Dibujo_dxf.h"
#include "Dibujo_vectorial.h"
#include "Proyeccion.h"
#include "Punt_utm.h"

namespace {

int Falla(const char* texto) {
  std::fprintf(stderr, "crea_mpvf: %s\n", texto);
  return 1;
}

bool Lee_Plan(const char* texto, TParamsCreateVect& plan) {
  std::string t(texto);
  size_t i = 0;
  double inferior = 0.00001;
  while (i < t.size()) {
    size_t fin = t.find(',', i);
    if (fin == std::string::npos) fin = t.size();
    int nx = 0, ny = 0;
    double max = 0;
    if (std::sscanf(t.substr(i, fin - i).c_str(), "%dx%d:%lf", &nx, &ny, &max) != 3 || nx < 1 || ny < 1) return false;
    plan.Capas.push_back({inferior, max, nx, ny});
    inferior = max;
    i = fin + 1;
  }
  return !plan.Capas.empty();
}

}  // namespace

int main(int argc, char** argv) {
  const char* entrada = nullptr;
  const char* salida = nullptr;
  const char* utm = nullptr;
  const char* niveles = nullptr;
  int ancho = 0;
  std::string oculta;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--utm" && i + 1 < argc) {
      utm = argv[++i];
    } else if (a == "--niveles" && i + 1 < argc) {
      niveles = argv[++i];
    } else if (a == "--ancho" && i + 1 < argc) {
      ancho = std::atoi(argv[++i]);
    } else if (a == "--oculta" && i + 1 < argc) {
      oculta = argv[++i];
    } else if (!entrada) {
      entrada = argv[i];
    } else if (!salida) {
      salida = argv[i];
    } else {
      return Falla("too many arguments");
    }
  }
  if (!entrada || !salida) return Falla("usage: crea_mpvf [options] input.dxf output.mpvf");
  DString error;
  if (!Lista_Datums.Lee_Ficheros(error) || Lista_Datums.Num_Datums() == 0)
    return Falla("the datum list (datumsb.dat) cannot be read");
  const int wgs84 = Lista_Datums.Busca_Nombre("WGS 84");
  if (wgs84 >= 0) Pon_Indice_Datum_Configurado(wgs84);

  TDibujoVectorial dibujo;
  if (!Lee_Dibujo_DXF(entrada, dibujo, error, nullptr)) return Falla(error.Texto());
  TProyeccion proyeccion;
  if (utm) {
    const int zona = std::atoi(utm);
    const char h = utm[std::strlen(utm) - 1];
    if (zona < 1 || zona > 60) return Falla("bad UTM zone");
    proyeccion.Asigna_Tipo(0);
    proyeccion.Asigna_Zona(TZonaUTM(zona, h == 'S' || h == 's' ? 'M' : 'N'));
  } else {
    proyeccion.Asigna_Tipo(1);
  }
  TCjtoPolilineasCoords fuente(nullptr);
  if (!fuente.Lee_Dibujo_Vectorial(dibujo, proyeccion, wgs84, nullptr, -1, error)) return Falla(error.Texto());
  for (int i = 0; i < fuente.Capas.Num_Capas(); ++i) {
    TCapaPolilineas& c = fuente.Capas.Capa(i);
    if (ancho > 0) c.Atributos.Ancho_Pixels = ancho;
    const size_t dos = oculta.rfind(':');
    if (dos != std::string::npos && c.Nombre_Capa == oculta.substr(0, dos).c_str())
      c.Zoom_Superior = std::atof(oculta.c_str() + dos + 1);
  }
  TParamsCreateVect plan;
  if (niveles && !Lee_Plan(niveles, plan)) return Falla("bad level plan");
  if (!Crea_MPVF(fuente, salida, plan, error, nullptr)) return Falla(error.Texto());
  std::printf("%s: %d polylines, %zu levels\n", salida, fuente.Num_Polilineas(), plan.Capas.size());
  return 0;
}
