#pragma once
// What the coordinate frames and dialogs take from higher layers that are
// built later: the altitude of the elevation models at a position, and the
// record of a place-name lookup. The higher layers implement or fill them.
#include "Dstring.h"
#include "Geocode.h"
#include "Punt_coords.h"

// The set of elevation models as the coordinate frame sees it.
class TRelievesAltitud {
 public:
  virtual ~TRelievesAltitud() = default;
  // Metres at the coordinate; sin_datos where no model covers it.
  virtual double Altitud(const TPuntoCoord& c, double sin_datos) const = 0;
};
