#pragma once
// Drawing through a painter of the interface toolkit that is already painting
// (a widget's paint event, a style drawing a menu item, a list drawing a row):
// the owner-drawn menus, combo rows, tabs and panels draw through the direct
// context over it, as painters draw into pictures.
#include <cstdint>

#include "Idc_vector.h"
#include "Objetos_idc.h"

// Font qualities (TLogFontIG::calidad): glyphs without smoothing or smoothed.
inline constexpr uint8_t DEFAULT_QUALITY = 0, NONANTIALIASED_QUALITY = 3, ANTIALIASED_QUALITY = 4;

// Binds a painter that is painting: `pintor` is its QPainter* (untyped so that
// this header stays free of the toolkit). Drawing goes through it in its own
// coordinates, clip and transform; the painter's font is the handle's first
// font. Libera_HDC gives the painter back as it was and does not end it.
// Null when the painter is not painting.
HDCIG Crea_HDC_Pintor(void* pintor);

// The canvas of such a painter; it owns its handle.
class TCanvasPintor : public TCanvasIG {
 public:
  explicit TCanvasPintor(void* pintor);
  ~TCanvasPintor();
  TCanvasPintor(const TCanvasPintor&) = delete;
  TCanvasPintor& operator=(const TCanvasPintor&) = delete;
};

// The direct context built over a canvas: bound to it at once, its frame 100
// by 100 as a new direct context has it. Its pixel calls draw in the canvas's
// own coordinates; a creator that draws in world coordinates sets the frame.
class IDCdir_Canvas : public IDCdir {
 public:
  explicit IDCdir_Canvas(TCanvasIG* canvas) : IDCdir(100.0, 100.0) { Set_Canvas(canvas); }
};
