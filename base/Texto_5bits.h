#pragma once
// The program's 5-bit text code: a short text of capital letters, digits
// shifted in, blanks and a few signs packed five bits a character, first
// bit the highest. Symbols: 0 ends the text, 1-26 'A'-'Z', 27 ' ', 28 '.',
// 29 ':', 30 '-', 31 shifts the next symbol to a digit (1-10: '0'-'9').
// Characters it cannot write become blanks.
#include <string>

std::string Codifica_Texto_5bits(const std::string& texto);
// Stops at the end symbol or at the last whole symbol.
std::string Decodifica_Texto_5bits(const std::string& codificado);
