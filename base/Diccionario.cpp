#include "Diccionario.h"

#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "Fichero_qor.h"
#include "Idioma_gps.h"

TDiccionarioQOR::TDiccionarioQOR() : items_(100, 100, true) {}

void TDiccionarioQOR::Lee_Texto(const char* texto, const char* separadores) {
  Vacia();
  if (!separadores) separadores = "\r\n";
  const DString todo(texto ? texto : "");
  std::vector<DString> lineas;
  todo.Trocea(separadores, lineas, -1, false);
  for (const DString& linea : lineas) {
    DString clave, valor;
    if (!linea.Separa_Clave_Valor(clave, valor)) continue;
    auto* item = Comprueba_Memoria(new (std::nothrow) TItemDicc);
    item->Clave = std::move(clave);
    item->Valor = std::move(valor);
    items_.Inserta(item);
  }
}

bool TDiccionarioQOR::Lee_Fichero(const char* nombre, DString& error) {
  TFicheroQOR f;
  if (!nombre || !f.Abre(nombre, MODO_LEER | MODO_TEXTO)) {
    error = Formatea_Idioma(Idioma_DorodEDE.Texto(50), nombre ? nombre : "");
    return false;
  }
  DString todo;
  f.Lee_Todo(todo);
  Lee_Texto(todo.Texto());
  return true;
}

bool TDiccionarioQOR::Busca(const char* clave, DString& valor) const {
  for (const TItemDicc* item : items_) {
    if (item && item->Clave == (clave ? clave : "")) {
      valor = item->Valor;
      return true;
    }
  }
  return false;
}

DString TDiccionarioQOR::Valor(const char* clave) const {
  DString v;
  Busca(clave, v);
  return v;
}

void TDiccionarioQOR::Limpia_Valores() {
  for (TItemDicc* item : items_)
    if (item) item->Valor.Quita_Blancos();
}

// ---------------------------------------------------------------------------

TPalabrasStr::TPalabrasStr(DString& texto, const char* separadores, int max_palabras, bool vacias) {
  Trocea(texto, separadores, max_palabras, vacias);
}

void TPalabrasStr::Vacia() {
  num_ = 0;
  delete[] heap_;
  heap_ = nullptr;
}

int TPalabrasStr::Trocea(DString& texto, const char* separadores, int max_palabras, bool vacias) {
  Vacia();
  if (!separadores) separadores = "";
  const int n = texto.Longitud();
  // A string without a block has no buffer to cut; its one word is the empty text.
  char* s = n > 0 ? &texto.Elem(0) : const_cast<char*>(texto.Texto());

  // First pass: cut at the separators and count the words.
  int64_t w = 1;
  for (int i = 0; i < n; ++i) {
    if (s[i] && std::strchr(separadores, s[i])) s[i] = 0;
    if (!s[i] && (vacias || (i > 0 && s[i - 1]))) ++w;
    if (max_palabras > 0 && w >= max_palabras) break;
  }

  char** palabras = fijas_;
  if (w > Max_Palabras_Fijas) palabras = heap_ = Comprueba_Memoria(new (std::nothrow) char*[size_t(w)]);

  // Second pass: a word starts after each NUL (at the first character that is
  // not one unless empty words are kept; the terminator when there is none).
  int inicio = 0;
  if (!vacias)
    while (inicio < n && !s[inicio]) ++inicio;
  int32_t cuenta = 0;
  palabras[cuenta++] = s + inicio;
  for (int i = inicio + 1; i <= n && cuenta < w; ++i)
    if (!s[i - 1] && (vacias || s[i])) palabras[cuenta++] = s + i;
  num_ = cuenta;
  return num_;
}
