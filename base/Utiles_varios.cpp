#include "Utiles_varios.h"

#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

#include "Plat_datafile.h"
#include "Plat_folders.h"
#include "Plat_text.h"

DUString::DUString(const char* texto, int longitud) {
  if (!texto) texto = "";
  const size_t n = longitud < 0 ? std::strlen(texto) : size_t(longitud);
  capacidad_ = int(n) + 20;
  texto_ = new char16_t[size_t(capacidad_)];
  // Never more UTF-16 units than bytes, so the capacity is enough.
  const std::string utf8 = plat::To_UTF8(std::string_view(texto, n));
  size_t j = 0;
  for (size_t i = 0; i < utf8.size() && j + 2 < size_t(capacidad_);) {
    const char32_t cp = plat::Decode_UTF8(utf8, i);
    if (cp >= 0x10000) {
      texto_[j++] = char16_t(0xD800 + ((cp - 0x10000) >> 10));
      texto_[j++] = char16_t(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      texto_[j++] = char16_t(cp);
    }
  }
  texto_[j] = 0;
}

namespace {

// The format with its first "%s" replaced by the argument; "%%" is a percent sign and
// any other conversion is left as written, so a wrong format cannot read past the one
// argument.
std::string Aplica_Formato(const char* formato, const char* argumento) {
  std::string r;
  bool usado = false;
  for (const char* p = formato ? formato : ""; *p; ++p) {
    if (p[0] == '%' && p[1] == '%') {
      r += '%';
      ++p;
    } else if (p[0] == '%' && p[1] == 's' && !usado) {
      r += argumento;
      usado = true;
      ++p;
    } else {
      r += *p;
    }
  }
  return r;
}

}  // namespace

bool Comprueba_Fichero_Programa(const char* nombre, const char* formato, DString& error) {
  const std::string dado = nombre ? nombre : "";
  const size_t barra = dado.find_last_of("/\\");
  const std::string parte = barra == std::string::npos ? dado : dado.substr(barra + 1);
  if (!parte.empty()) {
    const std::string hallado = plat::Find_Program_File(parte);
    std::error_code ec;
    if (!hallado.empty() && std::filesystem::is_regular_file(hallado, ec)) return true;
  }
  const std::string ruta = plat::Program_Folder() + "/" + parte;
  const std::string texto = Aplica_Formato(formato, dado.c_str()) + "\r\n(" + ruta + ")\r\n";
  error.Asigna_Texto(texto.c_str());
  return false;
}

bool Es_Windows_9x() { return false; }
