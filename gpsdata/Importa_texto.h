#pragma once
// Tracks and waypoint lists read from delimited text (one record a line): the
// columns hold data fields chosen by the user, two of them the coordinates in
// a projection and datum of the user's choice. The text import dialog asks
// for the fields and separators; this unit turns the lines into points.
#include <string>
#include <vector>

class TBalizas;
class TProyeccion;
class TVolGPS;

// The fields each import offers, in order; -1 skips the column. 2502 and
// 2503 are the two projected coordinates, 707 the waypoint's altitude.
const std::vector<int>& Campos_Importa_Track();
const std::vector<int>& Campos_Importa_Balizas();

struct TImportaTexto {
  std::vector<int> Campos;  // one per column
  std::string Primarios;    // column separators, empty columns kept
  std::string Secundarios;  // runs of these separate once inside a column
  // A rejected line (a blank one, a header) makes the next point start a leg.
  bool Tramos_Lineas_Vacias = false;
  const TProyeccion* Proyeccion = nullptr;  // null: geographic degrees
  int Datum = -1;
};

// Why a line with text gave no point.
enum class TMotivoSalto { No_Numero, Fuera_De_Rango, Pocas_Columnas, Coordenada_Cero };

struct TLineaSaltada {
  int Linea = 0;  // 1 for the first line of the file
  TMotivoSalto Motivo = TMotivoSalto::No_Numero;
};

struct TResultadoImporta {
  // The skipped lines named in the closing message.
  static constexpr int kMax_Nombradas = 5;
  int Puntos = 0;
  // Lines with text that gave no point: coordinate columns missing, reading
  // neither as a number nor as a coordinate, out of range, or 0 in a track.
  int Ilegibles = 0;
  // Waypoints kept although a chosen column was missing or the altitude did
  // not read (altitude 0).
  int Incompletas = 0;
  std::vector<TLineaSaltada> Saltadas;  // the first kMax_Nombradas skipped
};

// The closing message of an import: points taken, the first skipped lines
// with their reasons and the total, the incomplete ones. Texts of the
// language file.
std::string Mensaje_Importa(const TResultadoImporta& r);

// Appends the points; the lines as Lineas_Texto(texto, true) gives them (a
// leading byte-order mark is skipped). A line becomes a point only when both
// coordinates exceed 1e-8 in absolute value. Numbers use the decimal point;
// quotes are removed from every column. The track is recalculated.
TResultadoImporta Importa_Track_Texto(const std::vector<std::string>& lineas, const TImportaTexto& opciones,
                                      TVolGPS& track);

// Appends one waypoint a readable line; quotes are removed from every column
// and a decimal comma is accepted. The lines as for the track.
TResultadoImporta Importa_Balizas_Texto(const std::vector<std::string>& lineas, const TImportaTexto& opciones,
                                        TBalizas& lista);
