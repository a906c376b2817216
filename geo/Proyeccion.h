#pragma once
// TProyeccion: the projection that maps, images, elevation models, vector
// layers and zone files carry: one owned projection plus the units of the
// stored x, y and z, an offset and an altitude factor. It converts between
// positions and stored coordinates and reads and writes the projection in
// every text form met in files: its own projection text ("0,UTM,31,N,"),
// OziExplorer map lines, image and elevation header names, ECW names and
// PRJ companion files.
#include <cstdint>
#include <memory>

#include "Dstring.h"
#include "Proyecciones.h"
#include "Vectores.h"

class TFicheroQOR;
class TPuntoCoord;
class TPuntoCoordProy;
class TPuntoProyZona;
struct TZonaUTM;

class TProyeccion {
 public:
  // Unit code (length) of metres.
  static constexpr int Unidad_Metros = 10;

  TProyeccion() = default;
  virtual ~TProyeccion() = default;
  TProyeccion(const TProyeccion&) = delete;
  TProyeccion& operator=(const TProyeccion&) = delete;

  int32_t Unidad_XY = Unidad_Metros;  // unit of stored x and y
  int32_t Unidad_Z = Unidad_Metros;   // unit of stored altitudes (for the importers)
  vector3D Offset{0, 0, 0};           // subtracted from projected x, y after the units
  double Factor_Altitud = 1.0;        // altitudes times this on the way to the projection

  // The held projection, null when empty.
  TProyeccionVirtual* Proyeccion() const { return proy_.get(); }
  // Takes ownership (null empties the holder).
  void Asigna_Proyeccion(TProyeccionVirtual* p) { proy_.reset(p); }

  void Borra_Proyeccion() { proy_.reset(); }
  bool Esta_Vacia() const { return !proy_; }
  // The projection number, -1 when empty.
  int Tipo() const { return proy_ ? proy_->Numero : -1; }
  DString Texto_Descripcion() const;

  // Creates the projection by number; the same number keeps the object.
  bool Asigna_Tipo(int numero);
  // Creates the projection from a name of any of the forms files use.
  bool Asigna_Nombre(const char* nombre);
  // For a held UTM or automatic projection; a southern letter also makes UTM southern.
  void Asigna_Zona(const TZonaUTM& zona);
  // A transverse Mercator with default parameters and this central meridian.
  void Asigna_TM(double meridiano_central);
  void Zona(TZonaUTM& zona) const;
  // Clones the other's projection and copies its units and offset (not the
  // altitude factor); null only empties this one.
  void Copia(const TProyeccion* otro);
  // Same number and parameters; units, offsets and altitude factors aside.
  bool Es_Igual(const TProyeccion& otro) const;

  bool Grados_a_Proyeccion(const TPuntoCoord& c, vector3D& xyz, int datum) const;
  bool Grados_a_XY(const TPuntoCoord& c, vector2D& xy, int datum) const;
  // n points at once, as Grados_a_XY each (the projection's constants are
  // taken once); ok[i], when given, tells whether point i converted. True
  // when all did.
  bool Grados_a_XY(const TPuntoCoord* c, vector2D* xy, size_t n, int datum, bool* ok = nullptr) const;
  bool Coord_a_Proyeccion(const TPuntoCoordProy& p, vector3D& xyz, int datum) const;
  bool Proyeccion_a_Grados(const vector3D& xyz, TPuntoCoord& c, int datum) const;
  bool XY_a_Grados(const vector2D& xy, TPuntoCoord& c, int datum) const;
  bool Zona_a_Coord(const TPuntoProyZona& p, TPuntoCoord& c, int datum) const;
  void Factores_Escala(const TPuntoCoord& c, double& fx, double& fy) const;
  void Dentro_de_Rango(TRectCoord& r) const;
  void Parametros(TParamsProy& params) const;
  bool Precalcula();
  bool Es_Predefinida() const;
  bool Es_Seleccionable(uint8_t selector) const;
  void Asigna_Metrico(uint8_t metrico);
  uint8_t Es_Metrico() const;
  // The datum bound to the projection, -1 when none or empty.
  int Datum_Propio() const;

  // Appends "number,short name," and the parameters (8 decimals); nothing when empty.
  void Escribe_Texto(DString& texto) const;
  bool Lee_Texto(const char* texto, DString& error);
  // OziExplorer "Map Projection" and "Projection Setup" lines.
  bool Lee_Ozi(const char* linea_proyeccion, const char* linea_setup, DString& error);
  bool Escribe_Ozi(DString& nombre, DString& setup, DString& error) const;
  // Projection names of elevation-model headers.
  bool Lee_DEM(const char* nombre, DString& error);
  // ECW projection names (through the ECW tables, then the names known here).
  bool Lee_ECW(const char* nombre, DString& error);
  // Image-header name: NUTMzz or SUTMzz, GEOGRAPHIC, TMOSGB; false for others.
  bool Nombre_ECW(DString& texto) const;

  bool Graba_Numero(TFicheroQOR& f) const;
  bool Lee_Numero(TFicheroQOR& f);

  // PRJ companion file: the name with the extension "PRJ".
  bool Graba_PRJ(const char* fichero, DString& error, int datum) const;
  bool Escribe_PRJ(TFicheroQOR& f, DString& error, int datum) const;
  bool Lee_PRJ(TFicheroQOR& f, DString& error, int& datum);

 private:
  void Hacia_Fichero(double& x, double& y) const;
  void Desde_Fichero(double& x, double& y) const;

  std::unique_ptr<TProyeccionVirtual> proy_;
};

// The projection the user picks when exporting files, with its datum.
extern TProyeccion Proyeccion_Exportacion;
extern int Datum_Exportacion;
