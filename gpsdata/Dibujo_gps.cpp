/*
 * Converts stored font records and geographic positions into what a drawing context works with;
 * the two functions are independent and keep no state.
 */
#include "Dibujo_gps.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "Config_gps.h"
#include "Idc_senderix.h"
#include "Objetos_idc.h"

namespace dibujo_gps {

void Selecciona_Fuente(IDC& dc, const LOGFONT& fuente, bool subrayado) {
  TLogFontIG f;
  // Only the height is scaled by the context; the width passes through as stored.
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
  // A name that fills the whole buffer would otherwise have no terminator.
  f.nombre[sizeof f.nombre - 1] = 0;
  dc.Set_Fuente_Log(f, true);
}

bool Pixel_Dibujo(const IDCcoord& dc, const TPuntoCoord& c, TPointIG& p) {
  vector2D d;
  if (!dc.Coord_a_Vector2D(c, d)) return false;
  p = {IDCcoord::Redondea_Pixel(d.x), IDCcoord::Redondea_Pixel(d.y)};
  return true;
}

}  // namespace dibujo_gps
