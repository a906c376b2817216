#pragma once
// Universal Transverse Mercator in one zone, and the automatic projection: the
// same in a zone that its users choose.
#include <cstdint>

#include "Proyecciones.h"

class TProyeccionUTM : public TProyeccionVirtual {
 public:
  static constexpr int Numero_Proyeccion = 0;
  // The prototype of the list uses zone 0, north.
  explicit TProyeccionUTM(int zona = 0, bool norte = true);

  uint8_t Numero_Zona;  // 1-60; 0 not chosen
  uint8_t Letra_Zona;   // latitude band letter, or 0
  uint8_t Norte;        // 1 northern hemisphere, 0 southern

  void Escribe_Parametros(DString& texto) const override;
  bool Lee_Parametros(const Vector<DString>& campos) override;
  bool Grados_a_Proyeccion(const TPuntoGrados& g, vector3D& xyz, int datum) const override;
  size_t Grados_a_XY_Lote(const double* lon, const double* lat, size_t paso_entrada, double* x, double* y,
                          size_t paso_salida, size_t n, bool* ok, int datum) const override;
  bool Proyeccion_a_Grados(const vector3D& xyz, TPuntoGrados& g, int datum) const override;
  TProyeccionVirtual* Clona() const override;
  const char* Nombre_Corto() const override { return "UTM"; }
  const char* Nombre() const override;
  DString Descripcion() const override;
  void Parametros(TParamsProy& params, uint8_t mostrar) override;
  bool Coord_a_Proyeccion(const TPuntoCoordProy& p, vector3D& xyz, int datum) const override;
  bool Proyeccion_a_Coord(const vector3D& xyz, TPuntoCoord& c, int datum) const override;
  // After an edit of the hemisphere flag (the parameter frame writes it and
  // then calls this), the zone letter follows it.
  bool Precalcula() override;
  void Asigna_Zona(const TZonaUTM& zona) override;
  void Zona(TZonaUTM& zona) const override;
  bool Es_Predefinida() const override { return true; }
  bool Es_Seleccionable(uint8_t) const override { return true; }
  bool Tiene_Zona() const override { return true; }
  bool Es_UTM() const override { return true; }
  void Dentro_de_Rango(TRectCoord& r) const override;

 private:
  // The zone letter decides the false northing, so a letter of the other
  // hemisphere must not outlive a change of the flag.
  void Letra_Al_Hemisferio();
  uint8_t norte_letra_;  // the flag when the letter was last set or brought in line
};

class TProyeccionDefault : public TProyeccionUTM {
 public:
  static constexpr int Numero_Proyeccion = 19;
  TProyeccionDefault();

  TProyeccionVirtual* Clona() const override;
  const char* Nombre_Corto() const override { return "Automatic"; }
  const char* Nombre() const override;
  // With the frame's flag set the zone is not offered: its users choose it.
  void Parametros(TParamsProy& params, uint8_t mostrar) override;
  bool Es_Predefinida() const override { return false; }
  // Not offered when the chooser asks for a projection to store.
  bool Es_Seleccionable(uint8_t selector) const override { return selector == 0; }
};
