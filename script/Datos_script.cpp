/*
 * Loads and saves the script document, keeps the breakpoint markers of its statements and routes
 * the debugged interpreter's host operations to the main thread. The markers are indexed by the
 * byte offsets of the parsed tree, and Posicion_Caracter turns such offsets into editor positions.
 * Markers hold pointers into the tree, so Carga has to run again whenever the tree is replaced.
 * The interpreter overrides choose between a direct call to the base class and one through
 * Sincroniza.
 */
#include "Datos_script.h"

#include <cstdlib>

#include "Fichero_idioma.h"
#include "Fichero_qor.h"
#include "Guardado_seguro.h"
#include "Idioma_gps.h"

// ---------------------------------------------------------------- the document

bool TDatosScript::Gravate_Como(const char* nombre, DString& error, TMonitorProc*) {
  TFicheroQOR f;
  if (!f.Abre(nombre, MODO_ESCRIBIR | MODO_BINARIO | MODO_SEGURO)) {
    error = Formatea_Idioma(Idioma_DorodEDE.Texto(51), nombre ? nombre : "");
    return false;
  }
  const bool ok = f.Graba_Bloque(Texto.Texto(), Texto.Longitud());
  // Cierra runs even after a failed write, and its own failure counts too. The name and the
  // modified flag change only once both have succeeded.
  if (!f.Cierra() || !ok) {
    error = Texto_Fallo_Grabar(f, nombre, Idioma_DorodEDE.Texto(51));
    return false;
  }
  Desmarca_Modificado();
  Fichero.Asigna(nombre);
  return true;
}

bool TDatosScript::Abre(const char* nombre, DString& error, TMonitorProc*) {
  TFicheroQOR f;
  // Read into a local, so a failed read leaves the current text untouched.
  DString texto;
  if (!f.Abre(nombre, MODO_LEER | MODO_BINARIO) || !f.Lee_Todo(texto)) {
    error = Formatea_Idioma(Idioma_DorodEDE.Texto(50), nombre ? nombre : "");
    return false;
  }
  f.Cierra();
  Texto = texto;
  Desmarca_Modificado();
  Fichero.Asigna(nombre);
  return true;
}

// ---------------------------------------------------------------- positions

int Posicion_Caracter(std::string_view s, int32_t byte) {
  // Counts the lead bytes before the offset. In "a€b", which takes 1, 3 and 1 bytes, offset 4
  // gives 2.
  if (byte < 0) return byte;
  const size_t fin = std::min(size_t(byte), s.size());
  int n = 0;
  for (size_t i = 0; i < fin; ++i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if ((c & 0xC0) == 0x80) continue;  // a continuation byte adds nothing
    // A four-byte sequence is a character outside the BMP: two UTF-16 units.
    n += c >= 0xF0 ? 2 : 1;
  }
  return n;
}

// ---------------------------------------------------------------- breakpoints

namespace {

void Carga_Lineas(const TTokenCS& nodo, std::vector<TDatosLinea>& lineas) {
  if (nodo.Tipo == kTk_Linea && nodo.Inicio >= 0) {
    // A statement at byte 12 needs 13 entries; entries where no statement starts keep a null
    // Linea.
    if (lineas.size() < size_t(nodo.Inicio) + 1) lineas.resize(size_t(nodo.Inicio) + 1);
    TDatosLinea& l = lineas[size_t(nodo.Inicio)];
    // The first node to reach an entry keeps it, so a parent wins over a child starting at the
    // same byte.
    if (!l.Linea) l.Linea = &nodo;
  }
  for (const auto& h : nodo.Hijos)
    if (h) Carga_Lineas(*h, lineas);
}

}  // namespace

void TDatosLineasBreakpoints::Carga(const TTokenCS& raiz) {
  Lineas.clear();
  Pulsada = -1;
  Carga_Lineas(raiz, Lineas);
}

int TDatosLineasBreakpoints::Busca_Marca(int x, int y) const {
  for (size_t i = 0; i < Lineas.size(); ++i) {
    const TDatosLinea& l = Lineas[i];
    // Offsets of 2 and 1 add up to 3 and hit; 2 and 2 make 4 and miss.
    if (l.Y >= 0 && std::abs(l.X - x) + std::abs(l.Y - y) < 4) return int(i);
  }
  return -1;
}

bool TDatosLineasBreakpoints::Hay_Breakpoint(const TTokenCS& nodo) const {
  for (const TDatosLinea& l : Lineas)
    if (l.Linea && l.Breakpoint && l.Linea->Inicio <= nodo.Inicio && nodo.Inicio <= l.Linea->Fin) return true;
  return false;
}

void TDatosLineasBreakpoints::Alterna(int i) {
  // The load and the store are two separate steps, which relies on a single thread doing the
  // toggling.
  if (i >= 0 && size_t(i) < Lineas.size() && Lineas[size_t(i)].Linea)
    Lineas[size_t(i)].Breakpoint = !Lineas[size_t(i)].Breakpoint.load();
}

// ---------------------------------------------------------------- the debugged interpreter

void TVetraScriptDepurado::Sincroniza(const std::function<void()>& operacion) {
  if (!En_Principal) {
    operacion();
    return;
  }
  // The lambda uses this local by reference, so En_Principal must not return before the operation
  // has finished.
  std::exception_ptr fallo;
  En_Principal([&] {
    try {
      operacion();
    } catch (...) {
      fallo = std::current_exception();
    }
  });
  if (fallo) std::rethrow_exception(fallo);
}

void TVetraScriptDepurado::Resuelve_Token(TTokenCS& token, bool valor) {
  // A plain word is a variable of this interpreter; a dotted word reads a
  // property, which may be the document's or the view's.
  if (token.Tipo != kTk_Dotword) return TVetraScript::Resuelve_Token(token, valor);
  Sincroniza([&] { TVetraScript::Resuelve_Token(token, valor); });
}

void TVetraScriptDepurado::Asigna_Token(TTokenCS& destino, TTokenCS& valor, TTokenCS& resultado) {
  if (destino.Tipo != kTk_Dotword) return TVetraScript::Asigna_Token(destino, valor, resultado);
  Sincroniza([&] { TVetraScript::Asigna_Token(destino, valor, resultado); });
}

void TVetraScriptDepurado::Ejecuta_Funcion(TTokenCS& nombre, TTokenCS& argumentos, TTokenCS& resultado) {
  // The interpreter's own functions compute, sleep or end the run: they stay
  // on the worker, so a Sleep never freezes the window. ObjectAtPtr looks the
  // element up in the document.
  if (nombre.Tipo == kTk_Dotword && nombre.Num_Hijos() >= 2 && nombre.Hijo(0).Tipo == kTk_Palabra &&
      nombre.Hijo(0).Simbolo == "VetraScript" && !(nombre.Hijo(1).Simbolo == "ObjectAtPtr"))
    return TVetraScript::Ejecuta_Funcion(nombre, argumentos, resultado);
  Sincroniza([&] { TVetraScript::Ejecuta_Funcion(nombre, argumentos, resultado); });
}
