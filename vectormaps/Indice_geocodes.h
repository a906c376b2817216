#pragma once
// The place-name index of fast vector maps and zone maps: a string table of
// street-type words, a flat array of administrative areas (name, kind,
// parent, box) and street entries grouped in zlib blocks sorted by (area
// path, name). It answers which places and streets begin with a typed text
// (with the next letters that would narrow the choice) and the address of a
// point on a road. Street coordinates come from the map's routing network.
//
// Blocks are either all inflated at reading or read one at a time from the
// map's file under the file's lock (other threads read cells of the same
// file). A whole search holds the index's own lock.
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "Dstring.h"
#include "Geocode.h"
#include "Mapa_vectorial_base.h"
#include "Punt_coords.h"
#include "Vectorq.h"

class TFicheroQOR;
class TCriticalSectionQOR;
class TRedMapa;

namespace geocodes {
inline constexpr int32_t Version = 2;
inline constexpr int32_t Bytes_Cabecera_Entrada = 16;
inline constexpr int32_t Bytes_Descriptor = 36;
inline constexpr int32_t Bytes_Area = 100;
inline constexpr uint8_t Marca = 4;
inline constexpr int Tipo_Pais = 0;
inline constexpr int Tipo_Localidad = 8;
inline constexpr int Largo_Nombre_Area = 80;
inline constexpr int Largo_Clave = 8;
}  // namespace geocodes

// An administrative area as stored (for building an index).
struct TAreaGeoCode {
  std::string Nombre;
  int16_t Tipo = geocodes::Tipo_Localidad;
  int16_t Padre = 0;
  float Min_X = 0, Min_Y = 0, Max_X = 0, Max_Y = 0;
};

// A stretch of a street: the road feature, the network node whose position
// answers for the street, and the house numbers first <= n < end.
struct TTramoGeoCode {
  int32_t Id_Carretera = -1;
  int32_t Nodo = -1;
  int16_t Primero = 0;
  int16_t Fin = 0;
};

// A street entry (for building an index).
struct TCalleGeoCode {
  int16_t Ruta[4] = {0, 0, 0, 0};  // area path, the area last
  int16_t Tipo_Calle = -1;         // index into the string table
  std::string Nombre;
  std::vector<TTramoGeoCode> Tramos;
};

// A query typed by the user: "place" or "place, street [number]".
void Lee_Consulta_Lugar(const char* texto, TGeoCode& consulta);

class TIndiceGeoCodesMPVF : public TIndiceGeoCodes {
 public:
  explicit TIndiceGeoCodesMPVF(TRedMapa* red);
  ~TIndiceGeoCodesMPVF() override;
  TIndiceGeoCodesMPVF(const TIndiceGeoCodesMPVF&) = delete;
  TIndiceGeoCodesMPVF& operator=(const TIndiceGeoCodesMPVF&) = delete;

  // Reads the section at the current position. On demand, the blocks stay in
  // the file, which the owner keeps open, read under cerrojo_fichero. False
  // for a newer version, wrong declared sizes or marker, counts that do not
  // fit the bytes left, or a block that does not inflate.
  bool Lee(TFicheroQOR& f, bool bajo_demanda, int datum, TCriticalSectionQOR* cerrojo_fichero);
  // Writes the section at the current position (version 2).
  bool Graba(TFicheroQOR& f, int modo_compresion);

  // Places (empty street) or streets of a place starting with the typed text;
  // the next letters are appended to `letras` in code order. More matches
  // than `maximo` leave no results. True when something matched.
  bool Busca_Lugares(const TGeoCode& consulta, VectorP<TGeoCode>& resultados, int maximo, DString& letras);
  // The place and house number of a point on the road feature `id`, at the
  // fraction t along it; the street is `calle` when given, else the entry's.
  bool Direccion_Punto(const TPuntoCoord& c, int32_t id, double t, const char* calle, TGeoCode& resultado);

  // Replaces the content (a writer's or a test's index), in the order given,
  // one block per list of entries.
  void Construye(const std::vector<std::string>& tipos_calle, const std::vector<TAreaGeoCode>& areas,
                 const std::vector<std::vector<TCalleGeoCode>>& bloques);

  TRedMapa* Red() const { return red_; }
  void Pon_Red(TRedMapa* red) { red_ = red; }
  int32_t Num_Areas() const { return num_areas_; }
  int32_t Num_Bloques() const { return num_bloques_; }
  int32_t Num_Cadenas() const { return tipos_.Num_Elems(); }
  int32_t Modo_Compresion() const { return modo_; }
  int32_t Tamano_Seccion() const { return tamano_seccion_; }
  // The bytes held in memory.
  int64_t Memoria() const;
  // The area's name (UTF-8), empty for an index out of range.
  std::string Nombre_Area(int i) const;

 private:
  struct TClave {
    int16_t Ruta[4];
    const char* Nombre;
    int Largo;
  };
  const uint8_t* Area(int i) const { return areas_.data() + size_t(i) * size_t(bytes_area_); }
  const uint8_t* Descriptor(int i) const { return directorio_.data() + size_t(i) * geocodes::Bytes_Descriptor; }
  TClave Clave_Bloque(int i) const;
  static int Compara(const TClave& a, const TClave& b);
  void Ruta_Area(int area, int16_t ruta[4]) const;
  // The inflated block, or null; `tamano` its bytes, `entradas` its entries.
  const uint8_t* Bloque(int i, int32_t& tamano, int32_t& entradas);
  void Libera_Bloque();
  bool Lee_Bloques(TFicheroQOR& f, int64_t inicio);
  // Calls `f` for every well-formed entry of a block (it returns false to stop).
  template <class F>
  static void Recorre_Entradas(const uint8_t* bloque, int32_t tamano, int32_t entradas, F&& f);
  std::string Texto_Calle(const uint8_t* entrada, int largo) const;
  bool Busca_Calle_Id(const int16_t ruta[4], int32_t id, int16_t& primero, int16_t& fin, std::string& calle);

  TRedMapa* red_;
  int32_t modo_ = 1;
  int32_t bytes_entrada_ = geocodes::Bytes_Cabecera_Entrada;
  int32_t bytes_descriptor_ = geocodes::Bytes_Descriptor;
  int32_t bytes_area_ = geocodes::Bytes_Area;
  int32_t num_cadenas_ = 0, num_areas_ = 0, cuenta_c_ = 0, num_bloques_ = 0, bytes_bloques_ = 0;
  int32_t tamano_seccion_ = 0;
  Vector<DString> tipos_;
  std::vector<uint8_t> areas_;
  std::vector<uint8_t> directorio_;
  std::vector<uint8_t> inflados_;  // every block, when not on demand
  bool bajo_demanda_ = false;
  TFicheroQOR* fichero_ = nullptr;
  TCriticalSectionQOR* cerrojo_fichero_ = nullptr;
  int64_t inicio_bloques_ = 0;
  int64_t fin_bloques_ = 0;
  std::vector<uint8_t> bloque_;  // the block read on demand
  int bloque_leido_ = -1;
  std::recursive_mutex cerrojo_;
  // Compressed blocks of an index built in memory, for Graba.
  std::vector<std::vector<uint8_t>> comprimidos_;
};
