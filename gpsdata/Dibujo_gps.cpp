#include "Dibujo_gps.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "Config_gps.h"
#include "Objetos_idc.h"

namespace dibujo_gps {

int Entero_Config(const char* seccion, const char* clave, int defecto) {
  DString t;
  if (!config || !config->Lee_Valor(t, seccion, clave) || t.Es_Vacia()) return defecto;
  errno = 0;
  char* fin = nullptr;
  const long long v = std::strtoll(t.Texto(), &fin, 0);
  if (fin == t.Texto() || errno == ERANGE) return defecto;
  // Colours are stored as unsigned 32-bit numbers.
  if (v < INT32_MIN || v > UINT32_MAX) return defecto;
  return static_cast<int>(static_cast<uint32_t>(v));
}

bool Switch_Config(const char* seccion, const char* clave, bool defecto) {
  return Entero_Config(seccion, clave, defecto ? 1 : 0) != 0;
}

void Selecciona_Fuente(IDC& dc, const LOGFONT& fuente, bool subrayado) {
  TLogFontIG f;
  f.alto = fuente.lfHeight * dc.factor;
  f.ancho = fuente.lfWidth;
  f.escapamiento = fuente.lfEscapement;
  f.orientacion = fuente.lfOrientation;
  f.peso = fuente.lfWeight;
  f.cursiva = fuente.lfItalic;
  f.subrayado = (subrayado || fuente.lfUnderline) ? 1 : 0;
  f.tachado = fuente.lfStrikeOut;
  f.precision_salida = fuente.lfOutPrecision;
  f.precision_recorte = fuente.lfClipPrecision;
  f.calidad = fuente.lfQuality;
  f.paso_y_familia = fuente.lfPitchAndFamily;
  std::memcpy(f.nombre, fuente.lfFaceName, sizeof f.nombre);
  f.nombre[sizeof f.nombre - 1] = 0;
  dc.Set_Fuente_Log(f, true);
}

}  // namespace dibujo_gps
