#pragma once
// Datums: an ellipsoid plus the translation of its centre to the reference
// datum (index 0, WGS 84). Every geographic position of the system is in one of
// them, named by its index in the one global list. Positions move between
// datums with the Molodensky transformation on the difference of the shifts.
//
// The list is read from datumsb.dat (the datums that come with the program)
// and datumsbp.dat (the user's) in the program folder. Both files: int32
// version (<= 2), int32 count (0..1000), then the records of TDatum::Lee.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "Dstring.h"
#include "Nom_fitx.h"
#include "Vectorq.h"

class TFicheroQOR;
class TComboQOR;
class TPuntoGrados;

class TDatum {
 public:
  TDatum() : Alias(2, 2) {}
  TDatum(const TDatum&) = delete;
  TDatum& operator=(const TDatum&) = delete;

  DString Nombre;         // full name, the key by which files and users name it
  DString Texto_Alias;    // further names separated by ";"
  Vector<DString> Alias;  // Texto_Alias split, empty fields dropped
  int32_t Codigo = -1;    // instrument datum code; -1 = none
  DString Nombre_Corto;   // for narrow displays; may be empty
  double Inv_Aplanamiento = 0;  // 1/f
  double a = 0;                 // semi-major axis, metres
  double dx = 0, dy = 0, dz = 0;  // metres from this datum to the reference datum
  // Derived by Calcula.
  double b = 0;    // semi-minor axis
  double ep2 = 0;  // second eccentricity squared
  double e = 0;    // first eccentricity
  double n = 0;    // third flattening
  double e2 = 0;   // first eccentricity squared
  double c = 0;    // polar radius of curvature a²/b

  // Recomputes the derived numbers and the aliases. Throws the C text
  // "Error de sqrt en TDatum::Calcula()" for a negative flattening.
  void Calcula();
  void Copia(const TDatum& otro);
  // One record; the short name only for version > 1. False when the file ends
  // inside the record.
  bool Lee(TFicheroQOR& f, int version);
  // One record in the version-2 layout.
  bool Graba(TFicheroQOR& f) const;
};

// The list of datums. The combo operations fill and read a TComboQOR of the
// user-interface layer (base/Controles_qor.h).
class TListaDatums {
 public:
  TListaDatums();
  ~TListaDatums();
  TListaDatums(const TListaDatums&) = delete;
  TListaDatums& operator=(const TListaDatums&) = delete;

  // Reads datumsb.dat, then datumsbp.dat when it exists, from the program folder.
  bool Lee_Ficheros(DString& error);
  // Appends the records of one file.
  bool Lee_Fichero(const char* nombre, DString& error);
  // Writes datums primero..ultimo as a version-2 file through a safe save.
  bool Graba_Fichero(const char* nombre, int primero, int ultimo);
  // Saves the user datums to datumsbp.dat and reloads both files. On failure
  // the error says why and the list in memory stays as it was.
  bool Graba_Usuario(DString& error);

  // The datum at the index (-1 = the configured one); vector errors 7 and 8
  // outside the list. The returned datum lives as long as the program.
  TDatum& Datum(int indice) const;
  TDatum& Datum_Configurado() const { return Datum(-1); }
  int Num_Datums() const;
  int Primer_Usuario() const { return primer_usuario_.load(std::memory_order_acquire); }
  bool Es_Indice(int indice) const { return indice >= 0 && indice < Num_Datums(); }
  DString Nombre_Datum(int indice) const;
  void Copia_Nombre(int indice, DString& out) const;
  // The short name, else the name cut to 15 characters.
  DString Nombre_Corto(const TDatum& d) const;
  DString Nombre_Corto(int indice) const { return Nombre_Corto(Datum(indice)); }
  int Busca_Nombre(const char* texto) const;
  int Busca_Codigo(int codigo) const;
  void Anyade_Datum(const char* nombre);
  void Borra_Datum(int indice);
  bool Escribe_Linea_G(TFicheroQOR& f) const;
  void Llena_Combo(TComboQOR& combo, int indice) const;
  int Lee_Combo(const TComboQOR& combo) const;

  const TStringNomFitx& Fichero_Base() const { return fichero_base_; }
  const TStringNomFitx& Fichero_Usuario() const { return fichero_usuario_; }

 private:
  using Tabla = std::vector<TDatum*>;
  const Tabla& Actual() const { return *actual_.load(std::memory_order_acquire); }
  // Reads one file's records into nuevos (owned by the caller until published).
  bool Lee_Registros(const char* nombre, DString& error, std::vector<std::unique_ptr<TDatum>>& nuevos);
  bool Lee_Ficheros_En(DString& error, Tabla& tabla, int& primer_usuario);
  void Publica(Tabla tabla);

  TStringNomFitx fichero_base_;
  TStringNomFitx fichero_usuario_;
  // Readers on any thread take the current table without a lock; writers
  // build a new one and publish it at once. Datums and old tables are kept
  // until exit, so a reference handed out earlier never dangles.
  std::atomic<const Tabla*> actual_;
  std::atomic<int32_t> primer_usuario_{0};
  mutable std::recursive_mutex escritura_;
  std::vector<std::unique_ptr<Tabla>> tablas_;
  std::vector<std::unique_ptr<TDatum>> datums_;
};

// The program's one list.
extern TListaDatums Lista_Datums;

// The configured datum index ([Coordenadas] Datum) and its setter.
int Indice_Datum_Configurado();
void Pon_Indice_Datum_Configurado(int indice);

// Moves longitude and latitude from datum origen to datum destino (-1 = the
// configured one) with the Molodensky formulas at height 0. Altitude untouched.
bool Transforma_Grados_Datum(TPuntoGrados& p, int origen, int destino, DString& error);
