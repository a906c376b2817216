// The captions of the field catalogue come from the language sections; the
// table in Campos.cpp names the lines, listed here for the language-file test.
// idioma: DorodEDE 4 7 11 16-23 35 37-38 54 58-64 67 79-80 89-93 101-103 108-109 123-124 135-136
// idioma: DorodEDE 144 151-154 172-173 175-177 183 187 189 193 208
// idioma: Vuelos 9 12-19 22 24 26-27 37-40 42 46-47 57-58 60 65-71 87-91 97-101 114-116 125 153-154
// idioma: Vuelos 157-160 167 188-191 194 197 200-208 214 225-230 235-236 245 247 266-267 272-273
// idioma: Vuelos 276 293-300 312 347-349
// idioma: MovingMap 17-27 46 52 54-57 65-70 78 85 94
// idioma: Competicion 4 9-14 59 97 110-111 127 135 137-138 145 163 197 216 218 236-237 243 251-255
// idioma: Competicion 313-314
// idioma: Balizas 5-6 15-17 24 41-43 50-53 55
// idioma: Mapas 12-13 16 18 20 49 65 82-84 92 120-125 128 139 155-156 158-159 171-172 175 178
// idioma: Mapas 187-188 201 203-204 221 223-226
// idioma: Rutas 14 19 23 42-43
// idioma: Race 10-11 19 24
// idioma: OLC 14 25
// idioma: TrailHub 9
// idioma: Opciones 15 148
// idioma: Menu 17
// idioma: Relieves 137-139
// idioma: 3D 1-5
// idioma: Windows 19-20
// idioma: Windows 7-8
#include "Idioma_gps.h"

// The text of a line of a section. Language texts are loaded on the window
// thread before any element exists; lookups only read them.
const char* Texto_Linea_Campo(const char* seccion, int linea) {
  const TIdiomaSeccion* s = Idioma_Def_GPS.Busca_Seccion(seccion);
  return s ? s->Texto(linea) : Texto_Linea_Inexistente;
}
