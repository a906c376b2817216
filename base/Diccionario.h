#pragma once
// Two small text tools. TDiccionarioQOR turns lines of key=value (a server's
// reply, a small settings file) into entries looked up by key. TPalabrasStr
// splits one line into words in place: it cuts the string's own buffer at the
// separators and keeps pointers to the words, so nothing is copied and lines of
// up to 50 words allocate nothing.
#include <cstdint>

#include "Dstring.h"
#include "Vectorq.h"

struct TItemDicc {
  DString Clave;
  DString Valor;
};

class TDiccionarioQOR {
 public:
  TDiccionarioQOR();
  ~TDiccionarioQOR() = default;
  TDiccionarioQOR(const TDiccionarioQOR&) = delete;
  TDiccionarioQOR& operator=(const TDiccionarioQOR&) = delete;

  // Empties the dictionary and reads the lines of `texto`, split at any of
  // `separadores` (null: CR and LF). A line without '=' or starting with it is
  // skipped; key and value are not trimmed; a value may hold '='.
  void Lee_Texto(const char* texto, const char* separadores = nullptr);
  // The whole file through Lee_Texto. False, with the language file's "cannot
  // open" message in `error`, when it cannot be opened.
  bool Lee_Fichero(const char* nombre, DString& error);

  // The value of the first entry with exactly this key.
  bool Busca(const char* clave, DString& valor) const;
  // The value, or an empty string when the key is absent.
  DString Valor(const char* clave) const;
  // Blanks and tabs off both ends of every value.
  void Limpia_Valores();
  void Vacia() { items_.Vacia(); }

  int32_t Num_Elems() const { return items_.Num_Elems(); }
  VectorP<TItemDicc>& Items() { return items_; }
  const VectorP<TItemDicc>& Items() const { return items_; }

 private:
  VectorP<TItemDicc> items_;
};

class TPalabrasStr {
 public:
  static constexpr int Max_Palabras_Fijas = 50;

  TPalabrasStr() = default;
  // Constructs and splits (see Trocea).
  TPalabrasStr(DString& texto, const char* separadores, int max_palabras = 0, bool vacias = false);
  ~TPalabrasStr() { Vacia(); }
  TPalabrasStr(const TPalabrasStr&) = delete;
  TPalabrasStr& operator=(const TPalabrasStr&) = delete;

  // Splits `texto` in place: each separator becomes a NUL and the words are
  // views into its buffer, valid while the string is neither changed nor
  // destroyed (afterwards the string reads as its first word). With
  // max_palabras > 0 the last word keeps the rest of the line, separators
  // included. Without `vacias` runs of separators and separators at either end
  // give no empty words; with it every separator ends a word. Returns the count.
  int Trocea(DString& texto, const char* separadores, int max_palabras = 0, bool vacias = false);

  int Num_Palabras() const { return num_; }
  bool Existe(int i) const { return i >= 0 && i < num_; }
  // Word i; the caller checks the index with Existe.
  CDString Palabra(int i) const { return CDString(heap_ ? heap_[i] : fijas_[i]); }
  void Vacia();

 private:
  int32_t num_ = -1;
  char* fijas_[Max_Palabras_Fijas] = {};
  char** heap_ = nullptr;
};
