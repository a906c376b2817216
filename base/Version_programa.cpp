/*
 * Packs the build's version into integers, opens the help that fits the configured language and
 * tells which character set the interface uses. For help, the language number picks a file suffix,
 * the suffix gives a path in the program folder, and the file is checked before the desktop is
 * asked to open it. The language is read again at each help request, whereas the character set is
 * kept in an atomic after its first use and ignores later language changes until it is forgotten.
 */
#include "Version_programa.h"

#include <atomic>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <string>

#include "Config_gps.h"
#include "Idioma_gps.h"
#include "Plat_dialogs.h"
#include "Plat_folders.h"
#include "Plat_shell.h"

int Obten_Version_Programa() { return Version_Numero; }

TTemps Fecha_Publicacion() { return TTemps::TTemps_Fecha(Anyo_Publicacion, Mes_Publicacion, Dia_Publicacion); }

// "6.4.e" with 640 gives 0x02800000 | 0x65 = 0x02800065; "6.4.2" would give 0x02800200. A null
// text, or one with nothing after a second dot, leaves just the shifted number.
void Version_Empaquetada(const char* texto, int numero, uint32_t& version) {
  version = uint32_t(numero) << 16;
  const char* p = texto ? std::strchr(texto, '.') : nullptr;
  if (p) p = std::strchr(p + 1, '.');
  if (!p || !p[1]) return;
  // Unsigned, because isdigit is undefined for negative values and a sign-extended char would
  // overwrite the number in the high bits.
  const unsigned char c = static_cast<unsigned char>(p[1]);
  if (std::isdigit(c))
    version |= uint32_t(std::atoi(p + 1)) << 8;
  else
    version |= c;
}

void Version_Empaquetada(uint32_t& version, uint32_t& flags) {
  Version_Empaquetada(Version_Texto, Version_Numero, version);
  flags = 0x10000000u;
  if (Flag_Compilacion_1) flags |= 2;
  if (Flag_Compilacion_2) flags |= 4;
}

// ---------------------------------------------------------------------------------------

namespace {

// Without a configuration the language is 0, which leads to the "_uk" files and character set 1.
int Idioma_Configurado() { return config ? config->num_idioma.Valor() : 0; }

const char* Sufijo_Ayuda(int idioma) {
  switch (idioma) {
    case 1:
    case 8: return "_es";
    case 2: return "_fr";
    case 3: return "_it";
    case 4: return "_de";
    default: return "_uk";
  }
}

DString En_Programa(const char* base, const char* sufijo) {
  std::string n = plat::Program_Folder();
  n += '/';
  n += base;
  n += sufijo;
  n += ".chm";
  return DString(std::string_view(n));
}

}  // namespace

DString Fichero_Ayuda(int idioma) { return En_Programa("VetraHelp", Sufijo_Ayuda(idioma)); }

DString Fichero_Ayuda_Contexto(int idioma) {
  // The German file has no context topics.
  return En_Programa("VetraHelp", idioma == 4 ? "_uk" : Sufijo_Ayuda(idioma));
}

DString Fichero_Ayuda_Competicion(int idioma) {
  return En_Programa("vetraHELP_Competition", idioma == 1 || idioma == 8 ? "_es" : "_uk");
}

namespace {

// A help file that is missing, or that nothing opens, is said so: a help
// command must not look as if it did nothing.
bool Abre_Ayuda(const DString& fichero) {
  // With an error code, a path that cannot be examined counts as missing instead of throwing.
  std::error_code ec;
  const bool existe = std::filesystem::is_regular_file(fichero.Texto(), ec);
  if (existe && plat::Shell_Open(fichero.Texto())) return true;
  std::string texto = existe ? Idioma_Menu.Texto(174) : Idioma_Menu.Texto(173);
  texto += "\n";
  texto += fichero.Texto();
  plat::Message_Box(texto, Idioma_DorodEDE.Texto(1), plat::MB_OK | plat::MB_ICONINFORMATION);
  return false;
}

}  // namespace

bool Muestra_Ayuda() { return Abre_Ayuda(Fichero_Ayuda(Idioma_Configurado())); }

bool Muestra_Ayuda_Contexto(int ventana, int contexto) {
  (void)ventana;
  (void)contexto;
  return Abre_Ayuda(Fichero_Ayuda_Contexto(Idioma_Configurado()));
}

bool Muestra_Ayuda_Competicion(int ventana) {
  (void)ventana;
  return Abre_Ayuda(Fichero_Ayuda_Competicion(Idioma_Configurado()));
}

// ---------------------------------------------------------------------------------------

namespace {
std::atomic<int> juego_caracteres{-1};
}

int Juego_Caracteres_Interfaz() {
  int j = juego_caracteres.load();
  if (j >= 0) return j;
  // No menu-font setting to read here: the default set, or the Japanese one.
  j = Idioma_Configurado() == 5 ? 128 : 1;
  // If another thread stored its result first, the exchange fails and puts that value in nadie, so
  // both threads return the same set.
  int nadie = -1;
  return juego_caracteres.compare_exchange_strong(nadie, j) ? j : nadie;
}

bool Es_Multibyte() { return Juego_Caracteres_Interfaz() == 128; }
bool No_Es_Multibyte() { return !Es_Multibyte(); }
void Olvida_Juego_Caracteres() { juego_caracteres.store(-1); }
