#pragma once
// What Qt itself shows in the program's language: the texts of its own
// dialogs (file dialogs, input questions) from Qt's translations where the
// system has them, and the message boxes' buttons from the language file.

// From now on every load of the language file brings Qt to that language
// (called once at start-up, after the application object exists).
void Instala_Idioma_Qt();
// Brings Qt to a language of the language file now: false when the system
// has no Qt translations for it (Qt's dialogs then stay English).
bool Aplica_Idioma_Qt(int idioma);
// The code of Qt's translation files for a language number of the language
// file ("en", "es" ...), or null for a number without one.
const char* Codigo_Qt_Idioma(int idioma);
