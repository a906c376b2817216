#pragma once
// The sheets of a map print: the coordinate area to print and, for every
// sheet, its four corners on the map, so that the frames can be drawn over
// the view while the print dialog is open and the print can centre each
// sheet. Also the page layout itself: a printer context is set up over the
// screen view and the area is cut into sheets, fitted to one sheet or at a
// scale 1:N over as many columns and rows as the area needs.
#include <vector>

#include "Dstring.h"
#include "Idc_senderix.h"
#include "Rect_coord.h"

class TVisor_Senderix;

class TPaginaPrint {
 public:
  DString Nombre;
  // Top-left, top-right, bottom-right and bottom-left of the printer page.
  std::vector<TPuntoCoord> Esquinas;
  TPuntoCoord Centro;
};

class TMarcosPaginasPrint {
 public:
  // Page labels are written only on pages wider than this on the screen.
  static constexpr int Ancho_Minimo_Etiqueta = 100;

  TRectCoord Area;
  std::vector<TPaginaPrint> Paginas;

  // The area in black and every page in blue (pens of width 3) with its
  // label; nothing on a printer context (line factor above 1.1) or without
  // a valid area.
  void Pinta(IDC_Senderix& dc);
  // A page centred on the coordinate, of the page size in device pixels of the context.
  void Anyade_Pagina(const TPuntoCoord& centro, IDC_Senderix& dc, int ancho, int alto);
  void Vacia_Paginas() { Paginas.clear(); }
};

// The layout of a print on a printer context of ancho x alto device pixels:
// the context takes over the viewer's screen view, fits the area to the page
// and, with a scale N (below 0: fit to paper), zooms to 1:N at the context's
// dots per millimetre; the sheets go into marcos (rows outer, columns inner).
// False when the area has no centre or the scale cannot be reached.
bool Prepara_Paginas_Print(TVisor_Senderix& visor, IDC_Senderix& dc, int ancho, int alto,
                           TMarcosPaginasPrint& marcos, double escala, bool multiples, int& columnas,
                           int& filas, double& zoom, TRectIG& pagina);
