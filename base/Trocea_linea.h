#pragma once
// Delimited text: the splitting of one line into columns that the text import
// dialog previews with and the imports apply to every line, and the cutting
// of a whole file into lines.
#include <string>
#include <string_view>
#include <vector>

// Splits at every byte of `primarios`, empty columns kept. With a secondary
// set (not null, possibly empty), each non-empty column is split again at its
// bytes with empty pieces dropped, so a run of blanks separates once; an empty
// column stays one empty field. A column opening with a double quote runs to
// its closing quote and is kept whole, quotes included. `campos` is emptied
// first.
void Trocea_Linea(std::string_view linea, std::vector<std::string>& campos, std::string_view primarios,
                  const char* secundarios);

// The lines of a text, each decoded from UTF-8, or from Windows-1252 when the
// line is not valid UTF-8.
//   con_vacias false: cut at every CR and LF, empty lines dropped.
//   con_vacias true: cut at LF, empty lines kept and CRs removed; a text that
//   gives a single line so is cut as above instead (files of CRs only).
std::vector<std::string> Lineas_Texto(std::string_view texto, bool con_vacias);

// The whole file; false when it cannot be read.
bool Lee_Fichero_Texto(const char* fichero, std::string& texto);
