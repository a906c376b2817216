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

struct TResultadoImporta {
  int Puntos = 0;
  // Lines with text whose coordinate columns are missing or read neither as
  // a number nor as a coordinate: skipped.
  int Ilegibles = 0;
};

// Appends the points; the lines as Lineas_Texto(texto, true) gives them. A
// line becomes a point only when both coordinates exceed 1e-8 in absolute
// value. Numbers use the decimal point. The track is recalculated.
TResultadoImporta Importa_Track_Texto(const std::vector<std::string>& lineas, const TImportaTexto& opciones,
                                      TVolGPS& track);

// Appends one waypoint a readable line; quotes are removed from every column
// and a decimal comma is accepted.
TResultadoImporta Importa_Balizas_Texto(const std::vector<std::string>& lineas, const TImportaTexto& opciones,
                                        TBalizas& lista);
