#pragma once
// The version record of the build (version text and number, product caption,
// edition, brand, release date), the help files in the user's language and the
// character set of the interface.
#include <cstdint>

#include "Dstring.h"
#include "Temps.h"

inline constexpr const char* Version_Texto = "6.4.e";
// The leading number of the version text times 100; command files record it.
inline constexpr int Version_Numero = 640;
// Line 1 of the DorodEDE language section.
inline constexpr const char* Caption_Producto = "Senderix TERRA";
// 0 SOAR (flight), 1 TERRA (outdoor), 4 TIDE (marine).
inline constexpr int Edicion_Compilada = 1;
// A brand name that replaces "Senderix" in the title and the texts; none here.
inline constexpr const char* Texto_Marca = "";
inline constexpr int Anyo_Publicacion = 2007, Mes_Publicacion = 2, Dia_Publicacion = 1;
inline constexpr bool Flag_Compilacion_1 = false;
inline constexpr bool Flag_Compilacion_2 = false;

int Obten_Version_Programa();
TTemps Fecha_Publicacion();
// The version number shifted 16 bits left with the character after the second
// "." (a digit counts as its number shifted 8 bits left); flags 0x10000000,
// plus 2 and 4 for the build flags.
void Version_Empaquetada(uint32_t& version, uint32_t& flags);
// As Version_Empaquetada for another version text (the version check).
void Version_Empaquetada(const char* texto, int numero, uint32_t& version);

// Help files in the program folder, VetraHelp_<language>.chm and
// vetraHELP_Competition_<language>.chm, opened with the desktop's default
// application. Context help opens the file: a topic cannot be passed.
DString Fichero_Ayuda(int idioma);
DString Fichero_Ayuda_Contexto(int idioma);
DString Fichero_Ayuda_Competicion(int idioma);
bool Muestra_Ayuda();
bool Muestra_Ayuda_Contexto(int ventana, int contexto);
bool Muestra_Ayuda_Competicion(int ventana);

// The interface character set, found once per process: 128 (Japanese) when
// [General] num_idioma is 5, else 1 (the default set).
int Juego_Caracteres_Interfaz();
bool Es_Multibyte();
bool No_Es_Multibyte();
// Forgets the character set found (tests).
void Olvida_Juego_Caracteres();
