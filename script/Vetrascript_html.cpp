/*
 * Turns a template into a finished page by working on one string in memory. The template is read
 * whole, the first block found is run with the prefix in front of its code, its output takes the
 * block's place, and the search starts again from the top. The output file is opened only after
 * the last block has run.
 */
#include "Vetrascript_html.h"

#include <string>

#include "Fichero_idioma.h"
#include "Fichero_qor.h"
#include "Idioma_gps.h"

namespace {
constexpr std::string_view kAbre = "<@@@[";
constexpr std::string_view kCierra = "]@@@>";
}  // namespace

bool TVetraScriptHtml::Ejecuta_Bloque(const DString& codigo, DString& error, DString& salida) {
  if (Ejecutor_Bloque) return Ejecutor_Bloque(codigo, error, salida);
  // Emptied first so that salida holds this block's text alone.
  Texto_Salida.Vacia();
  if (!Ejecuta(codigo, error)) return false;
  salida = Texto_Salida;
  return true;
}

bool TVetraScriptHtml::Expande_Plantilla(const char* plantilla, const char* prefijo, const char* salida,
                                         DString& error) {
  std::string texto;
  {
    TFicheroQOR f;
    DString todo;
    if (!f.Abre(plantilla, MODO_LEER | MODO_BINARIO) || !f.Lee_Todo(todo)) {
      error = Formatea_Idioma(Idioma_DorodEDE.Texto(50), plantilla ? plantilla : "");
      return false;
    }
    f.Cierra();
    texto.assign(todo.Vista());
  }
  int expansiones = 0;
  size_t inicio = texto.find(kAbre);
  while (inicio != std::string::npos) {
    const size_t fin = texto.find(kCierra, inicio);
    // An opening mark with no closing one ends the loop and stays in the page as plain text.
    if (fin == std::string::npos) break;
    // With the limit at 1000, the 1001st block found is refused before it runs.
    if (++expansiones > Max_Expansiones) {
      error = "Template expansion limit";
      return false;
    }
    std::string codigo(prefijo ? prefijo : "");
    codigo.append(texto, inicio + kAbre.size(), fin - inicio - kAbre.size());
    DString salida_bloque;
    if (!Ejecuta_Bloque(DString(std::string_view(codigo)), error, salida_bloque)) return false;
    texto.replace(inicio, fin + kCierra.size() - inicio, salida_bloque.Vista());
    inicio = texto.find(kAbre);
  }
  TFicheroQOR f;
  if (!f.Abre(salida, MODO_ESCRIBIR | MODO_BINARIO | MODO_SEGURO)) {
    error = "!!!!!!!!!!!!!!!!!";
    return false;
  }
  const bool ok = f.Graba_Bloque(texto.data(), int64_t(texto.size()));
  if (!f.Cierra() || !ok) {
    error = "!!!!!!!!!!!!!!!!!";
    return false;
  }
  return true;
}
