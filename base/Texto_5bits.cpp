/*
 * Packs text into five-bit symbols and back: the encoder lists the symbols, closes them with Fin
 * and pours them into bytes, and the decoder refills a bit buffer and turns each complete symbol
 * into a character.
 */
#include "Texto_5bits.h"

#include <cctype>
#include <vector>

namespace {

constexpr unsigned Fin = 0, Cifra = 31;
constexpr char Signos[] = {' ', '.', ':', '-'};  // symbols 27 to 30

std::vector<unsigned> Simbolos(const std::string& texto) {
  std::vector<unsigned> s;
  for (unsigned char c : texto) {
    const int m = std::toupper(c);
    if (m >= 'A' && m <= 'Z') {
      s.push_back(unsigned(m - 'A' + 1));
    } else if (m >= '0' && m <= '9') {
      s.push_back(Cifra);
      s.push_back(unsigned(m - '0' + 1));
    } else {
      // 27 is the blank, so it stands for each byte that matches no sign; a two-byte UTF-8 letter
      // gives two blanks.
      unsigned v = 27;
      for (unsigned k = 0; k < 4; ++k)
        if (Signos[k] == m) v = 27 + k;
      s.push_back(v);
    }
  }
  return s;
}

}  // namespace

// "A1" gives symbols 1, 31, 2, 0: twenty bits, stored as 0F C4 00 with four zero bits of padding.
std::string Codifica_Texto_5bits(const std::string& texto) {
  std::vector<unsigned> s = Simbolos(texto);
  s.push_back(Fin);
  std::string r;
  unsigned acumulado = 0, bits = 0;
  for (unsigned v : s) {
    acumulado = (acumulado << 5) | v;
    bits += 5;
    while (bits >= 8) {
      bits -= 8;
      r.push_back(char((acumulado >> bits) & 0xFF));
    }
  }
  if (bits > 0) r.push_back(char((acumulado << (8 - bits)) & 0xFF));
  return r;
}

std::string Decodifica_Texto_5bits(const std::string& codificado) {
  std::string r;
  unsigned acumulado = 0, bits = 0;
  bool cifra = false;
  for (unsigned char c : codificado) {
    acumulado = ((acumulado << 8) | c) & 0xFFFF;
    bits += 8;
    while (bits >= 5) {
      bits -= 5;
      const unsigned v = (acumulado >> bits) & 31;
      // The flag outlives one byte because the digit may lie in the next; after a shift, 0 gives a
      // blank and does not end the text.
      if (cifra) {
        cifra = false;
        r.push_back(v >= 1 && v <= 10 ? char('0' + v - 1) : ' ');
        continue;
      }
      if (v == Fin) return r;
      if (v == Cifra)
        cifra = true;
      else if (v <= 26)
        r.push_back(char('A' + v - 1));
      else
        r.push_back(Signos[v - 27]);
    }
  }
  return r;
}
