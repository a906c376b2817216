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

// What the file gives only in the languages other than one: their texts, and
// the words of four letters or more that no text of that one language uses.
struct Otros_Idiomas {
  std::set<std::string> Textos;
  std::set<std::string> Palabras;
  // A caption of another language is found (else only the texts are known).
  bool Estricto = true;
  // Only those: a caption of no line of the file passes.
  bool Solo_Otros = false;
};
Otros_Idiomas Textos_Otros_Idiomas(const std::string& def, int idioma, const std::set<std::string>& propios);

// The caption is another language's: one of its texts that the chosen
// language does not share, or it holds one of its words.
bool De_Otro_Idioma(const std::string& caption, const std::set<std::string>& propios, const Otros_Idiomas& otros);

// "where: caption" for each caption of `raiz` and everything it holds (window
// titles, labels, buttons, group boxes, tabs, docks, menus and their entries,
// actions and tooltips) that has a letter and is not among `textos` nor a
// fixed name of the program. With `otros`, a fixed name or a caption that is
// another language's (De_Otro_Idioma) is one too, marked "(another language)".
// A label with the property "todos_idiomas" shows one text per line, each of
// any language.
std::vector<std::string> Captions_Ajenas(QWidget* raiz, const std::set<std::string>& textos,
                                         const Otros_Idiomas* otros = nullptr);
// The same for captions that are not a widget's own (a tree's rows, a list's
// items): appended to `r` under `donde`.
void Anota_Caption(std::vector<std::string>& r, const std::set<std::string>& textos, const Otros_Idiomas* otros,
                   const std::string& donde, const std::string& caption);

std::string Lista(const std::vector<std::string>& v);

}  // namespace prueba
