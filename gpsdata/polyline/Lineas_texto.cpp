/*
 * Finds the next line with real text in a file, trimmed, and turns single text fields into UTF-8.
 */
#include "Lineas_texto.h"

#include <string>

#include "Fichero_qor.h"
#include "Plat_text.h"

bool Lee_Linea_Entera(TFicheroQOR& f, DString& linea, bool comentarios) {
  for (;;) {
    if (f.Fin_Fichero()) return false;
    f.Lee_Linea_Cruda(linea);
    std::string_view v = linea.Vista();
    const size_t a = v.find_first_not_of(" \t\r\n");
    if (a == std::string_view::npos) {
      linea.Vacia();
      continue;
    }
    v = v.substr(a, v.find_last_not_of(" \t\r\n") - a + 1);
    if (v == "VOID" || (comentarios && v[0] == ';')) continue;
    // v points into linea's own text, so a separate string is built before linea is overwritten.
    linea = DString(v);
    return true;
  }
}

DString Texto_Campo_Ansi(const DString& campo) { return DString(plat::To_UTF8(campo.Vista())); }
