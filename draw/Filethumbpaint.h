#pragma once
// The painter of file previews: the open dialog's preview frame asks it for
// the picture of the selected file and polls until the picture is final.
#include "Nom_fitx.h"
#include "Rect_ig.h"

class IDC;

class TFileThumbPaint {
 public:
  virtual ~TFileThumbPaint() = default;
  // Paints the preview of the file into the rectangle; true when that picture
  // is final. The base paints nothing and never is.
  virtual bool Pinta_Preview(const TRectIG& rect, IDC& dc, const TStringNomFitx& fichero) { return false; }
  virtual void Para() {}
};
