// The captions a window shows and the texts the language file gives in one
// language, for the tests that check that every caption comes in the chosen
// language.
#pragma once

#include <set>
#include <string>
#include <vector>

class QWidget;

namespace prueba {

// A caption as it is compared: accelerator marks removed ("&&" stays one
// "&"), line breaks as blanks, blanks and a closing ":" or "..." trimmed.
std::string Normaliza_Caption(const std::string& texto);

// The loaded texts (macros and variants applied) of every line whose entry in
// the language file `def` has its own value for `idioma`, normalised.
std::set<std::string> Textos_Idioma(const std::string& def, int idioma);

// "where: caption" for each caption of `raiz` and everything it holds (window
// titles, labels, buttons, group boxes, tabs, docks, menus and their entries,
// actions and tooltips) that has a letter and is not among `textos` nor a
// fixed name of the program.
std::vector<std::string> Captions_Ajenas(QWidget* raiz, const std::set<std::string>& textos);

std::string Lista(const std::vector<std::string>& v);

}  // namespace prueba
