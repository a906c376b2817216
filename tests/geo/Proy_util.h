#pragma once
// Helpers of the projection-family tests.
#include <memory>

#include "Coord_util.h"
#include "Idioma_gps.h"
#include "Proyecciones.h"
#include "Punt_grados.h"

namespace geo_test {

// The datums and the shipped language file (English), loaded once.
inline void Carga_Datums_Idioma() {
  Carga_Datums();
  if (Idioma_Mapas.Num_Lineas() > 0) return;
  test::Temp_Dir carpeta;
  test::Write_File(carpeta.File("idioma.def"),
                   test::Read_File(std::string(SENDERIX_SOURCE_DIR) + "/data/idioma.def"));
  std::string anterior = plat::Program_Folder();
  plat::Set_Program_Folder(carpeta.Path());
  DString error;
  EXPECT_TRUE(Idioma_Def_GPS.Pon_Idioma(0, error)) << error.Texto();
  plat::Set_Program_Folder(anterior);
}

// Fields as a projection text gives them to Lee_Parametros (field 0 the name).
inline Vector<DString> Campos(const char* texto, bool vacios = false) {
  Vector<DString> c;
  DString(texto).Trocea(",", c, -1, vacios);
  return c;
}

inline vector3D Proyecta(const TProyeccionVirtual& p, double lon, double lat, int datum, double alt = 0) {
  vector3D xyz(0, 0, -12345);
  EXPECT_TRUE(p.Grados_a_Proyeccion(TPuntoGrados(lon, lat, alt), xyz, datum)) << p.Nombre_Corto();
  return xyz;
}

inline TPuntoGrados Inversa(const TProyeccionVirtual& p, double x, double y, int datum, double z = 0) {
  TPuntoGrados g;
  EXPECT_TRUE(p.Proyeccion_a_Grados(vector3D(x, y, z), g, datum)) << p.Nombre_Corto();
  return g;
}

inline std::unique_ptr<TProyeccionVirtual> Clon(const TProyeccionVirtual& p) {
  return std::unique_ptr<TProyeccionVirtual>(p.Clona());
}

}  // namespace geo_test
