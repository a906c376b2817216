/*
 * Makes and checks the G record of an IGC text. One key object feeds one hasher for the life of a
 * TFirmaVetraIGC. Firma puts the hasher's hex signature behind a prefix and breaks it into lines;
 * Comprueba undoes that layout and lets the record's prefix choose between the RSA and the MD5
 * check. Both must be given the same bytes, without the record itself.
 */
#include "Firma_igc.h"

#include <cstring>
#include <string>

#include "Md5_qor.h"

namespace {

constexpr const char* kPrefijoRSA = "GAA23DE95";
constexpr const char* kPrefijoMD5 = "GAA23DE96";
constexpr const char* kSufijoMD5 = "316840527063158204";
constexpr size_t kPrefijo = 9;

// The record's digits: continuation "G"s, line ends, tabs and blanks removed.
std::string Digitos(const char* g) {
  // Skipping the prefix stays inside the text because Comprueba has matched it first. Hex has no
  // G, so dropping each G loses no digit.
  std::string s;
  for (const char* p = g + kPrefijo; *p; ++p)
    if (*p != 'G' && *p != '\r' && *p != '\n' && *p != '\t' && *p != ' ') s += *p;
  return s;
}

}  // namespace

TClausVetra_IGC::TClausVetra_IGC() { Carga_Clave_RSA(Clave_RSA_IGC, kLongitudClaveRSA); }

TFirmaVetraIGC::TFirmaVetraIGC() : claves_(new TClausVetra_IGC), hash_(new TCriptoHash(claves_)) {}

TFirmaVetraIGC::~TFirmaVetraIGC() {
  delete hash_;
  delete claves_;
}

bool TFirmaVetraIGC::Es_Firma_Propia(const char* g) {
  return g && (std::strncmp(g, kPrefijoRSA, kPrefijo) == 0 || std::strncmp(g, kPrefijoMD5, kPrefijo) == 0);
}

bool TFirmaVetraIGC::Firma(const void* bytes, int n, DString& g) {
  g.Vacia();
  DString hex;
  if (!hash_->Firma(bytes, n, hex) || hex.Es_Vacia()) return false;
  std::string s = std::string(kPrefijoRSA) + hex.Texto();
  // Taken before the insertions: 9 + 256 characters give 265, so breaks go in at 70, 140 and 210,
  // and 280 ends the loop.
  const size_t longitud = s.size();
  // Positions count the text with the earlier insertions.
  for (size_t p = 70; p + 10 < longitud; p += 70) s.insert(p, "\r\nG");
  g = s.c_str();
  return true;
}

bool TFirmaVetraIGC::Comprueba(const void* bytes, int n, const char* g) {
  if (!g) return false;
  if (std::strncmp(g, kPrefijoRSA, kPrefijo) == 0) {
    const DString firma(Digitos(g).c_str());
    return hash_->Verifica(bytes, n, firma);
  }
  if (std::strncmp(g, kPrefijoMD5, kPrefijo) == 0) {
    TContextoMD5 ctx;
    MD5_Inicia(ctx);
    MD5_Anade(ctx, bytes, unsigned(n));
    MD5_Anade(ctx, kSufijoMD5, unsigned(std::strlen(kSufijoMD5)));
    uint8_t d[16];
    MD5_Termina(ctx, d);
    static const char hex[] = "0123456789ABCDEF";
    std::string esperado;
    for (uint8_t b : d) {
      esperado += hex[b >> 4];
      esperado += hex[b & 15];
    }
    return Digitos(g) == esperado;
  }
  return false;
}
