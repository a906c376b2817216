#pragma once
// The take-off database: named take-off sites kept as an ordinary waypoint
// file, takeoffs.wpt, in the program folder. It names a flight's take-off (the
// nearest site less than 1000 m away), lists the sites by distance for the
// property editor and learns the names the user types.
#include <memory>
#include <mutex>
#include <vector>

#include "Dstring.h"
#include "Punt_coords.h"

class TBalizas;

class TBasedatosDespegues {
 public:
  TBasedatosDespegues();
  ~TBasedatosDespegues();
  TBasedatosDespegues(const TBasedatosDespegues&) = delete;
  TBasedatosDespegues& operator=(const TBasedatosDespegues&) = delete;

  // A site this far or farther is not the take-off.
  static constexpr double kDistancia_Maxima = 1000.0;

  // The nearest site's name when it lies less than 1000 m away; its
  // distance in metres (when a site exists at all) goes to `distancia`.
  bool Despegue_Cercano(const TPuntoCoord& punto, DString& nombre, double* distancia = nullptr);
  // Every site's name and label, nearest first; false when there is none.
  bool Lista_Despegues(std::vector<DString>& nombres, std::vector<DString>& etiquetas, const TPuntoCoord& punto,
                       bool distancia_primero);
  // Adds a site and saves the file, unless a site has exactly that name.
  void Anyade_Despegue(const TPuntoCoord& punto, const char* nombre);
  // A site has exactly that name (letter case counts).
  bool Existe_Despegue(const TPuntoCoord& punto, const char* nombre);
  // Reads the file on first use; a file that exists but does not read is
  // kept as it is (never saved over) for the rest of the run.
  void Carga();
  void Graba();
  // Forgets the sites: the next use reads the file again (tests, a changed
  // program folder).
  void Descarga();
  int Num_Despegues();
  bool Sin_Grabar() const { return no_grabar_; }

 private:
  // The sites' indices nearest first (equal distances keep the file order)
  // and their distances in metres.
  void Ordena(const TPuntoCoord& punto, std::vector<int>& orden, std::vector<double>& distancias);

  // The sites with a position, by latitude: the nearest-site search looks
  // only at the band of latitudes its best distance so far allows.
  struct TSitioLatitud {
    double latitud;
    int indice;
  };
  void Asegura_Indice();

  // Tracks may be opened off the interface thread.
  std::recursive_mutex cerrojo_;
  std::unique_ptr<TBalizas> lista_;
  std::vector<TSitioLatitud> por_latitud_;
  bool indice_valido_ = false;
  bool no_grabar_ = false;
};

// The program's take-off database.
TBasedatosDespegues& Basedatos_Despegues();
