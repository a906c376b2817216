/*
 * Prepares text for web pages and saves the finished page; escaping has to come before the Latin-1
 * step, whose own & would otherwise be escaped too.
 */
#include "Texto_html.h"

#include "Fichero_qor.h"
#include "Plat_text.h"

void Anade_Escapado_Html(std::string& html, const char* texto) {
  for (const char* c = texto ? texto : ""; *c; ++c) {
    switch (*c) {
      case '&': html += "&amp;"; break;
      case '<': html += "&lt;"; break;
      case '>': html += "&gt;"; break;
      case '"': html += "&quot;"; break;
      default: html += *c;
    }
  }
}

std::string Html_Latin1(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  size_t i = 0;
  while (i < utf8.size()) {
    const unsigned char b = static_cast<unsigned char>(utf8[i]);
    if (b < 0x80) {
      out += char(b);
      ++i;
      continue;
    }
    const size_t antes = i;
    const char32_t cp = plat::Decode_UTF8(utf8, i);
    // A one-byte advance marks an invalid byte; a real U+FFFD takes three bytes and becomes
    // &#65533; below.
    if (cp == 0xFFFD && i == antes + 1) {
      out += Html_Latin1(plat::Win1252_To_UTF8(utf8.substr(antes, 1)));
    } else if (cp < 0x100) {
      out += char(cp);
    } else {
      out += "&#" + std::to_string(uint32_t(cp)) + ";";
    }
  }
  return out;
}

bool Graba_Pagina_Segura(const char* fichero, const std::string& bytes) {
  TFicheroQOR f;
  if (!fichero || !*fichero || !f.Abre(fichero, MODO_ESCRIBIR | MODO_BINARIO | MODO_SEGURO)) return false;
  const bool escrito = f.Graba_Bytes(bytes.data(), int64_t(bytes.size()));
  // Cierra stands first so that it runs even after a failed write, and its own failure counts too.
  return f.Cierra() && escrito;
}
