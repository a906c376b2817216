#pragma once
// The text question: a message, a line to type in, OK and Cancel.
#include "Dstring.h"

class QWidget;

// True with the typed text in `texto` when closed with OK; `texto` is shown
// first. Tests replace the asking through Pon_Pregunta_Texto.
bool Pregunta_Texto(const char* mensaje, const char* titulo, DString& texto, QWidget* padre = nullptr);
using TPreguntaTexto = bool (*)(const char* mensaje, const char* titulo, DString& texto);
void Pon_Pregunta_Texto(TPreguntaTexto f);
