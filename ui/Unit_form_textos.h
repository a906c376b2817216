#pragma once
// Texts of the data dialogs: language lines as Qt strings.
#include <QString>

#include "Fichero_idioma.h"
#include "Idioma_gps.h"

namespace ui_textos {

inline QString Q(const char* t) { return QString::fromUtf8(t ? t : ""); }

// A named line of the Windows section, or its default when the language
// file lacks it.
inline QString Estandar(const TIdiomaLinea* l, const char* defecto) { return l ? Q(l->Texto.Texto()) : Q(defecto); }

}  // namespace ui_textos
