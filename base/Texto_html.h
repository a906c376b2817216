#pragma once
// Text for the web pages the program writes (list exports, the table page,
// the flight-animation page): user text escaped so that it can neither end
// nor start markup, text for pages fixed to ISO-8859-1, and the finished page
// written through the safe save.
#include <string>
#include <string_view>

// Appends the text with & < > " written as entities; null appends nothing.
void Anade_Escapado_Html(std::string& html, const char* texto);
// UTF-8 text as ISO-8859-1 bytes; code points outside it become numeric
// character references (&#NNNN;), so nothing is lost in an HTML page. A byte
// that is not valid UTF-8 is read as Windows-1252 (text of older files).
std::string Html_Latin1(std::string_view utf8);
// Writes the bytes as the whole file through the safe save (temporary file,
// flush, atomic rename): false, and the old file untouched, on any failure.
bool Graba_Pagina_Segura(const char* fichero, const std::string& bytes);
