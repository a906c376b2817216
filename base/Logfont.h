#pragma once
// The Windows font record: what font settings and the drawing context exchange.
// Field order and widths are those of the original record (60 bytes); the face
// name is UTF-8, at most 31 bytes and a NUL.
#include <cstdint>

struct LOGFONT {
  int32_t lfHeight;
  int32_t lfWidth;
  int32_t lfEscapement;
  int32_t lfOrientation;
  int32_t lfWeight;
  uint8_t lfItalic;
  uint8_t lfUnderline;
  uint8_t lfStrikeOut;
  uint8_t lfCharSet;
  uint8_t lfOutPrecision;
  uint8_t lfClipPrecision;
  uint8_t lfQuality;
  uint8_t lfPitchAndFamily;
  char lfFaceName[32];
};

static_assert(sizeof(LOGFONT) == 60, "LOGFONT keeps the Windows layout");
