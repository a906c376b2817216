#pragma once
// Icon files (.ico) read by the program itself: the icon directory, entries
// stored as device-independent bitmaps with their AND masks, and entries
// stored as PNG streams. The first image of the file is taken. Every field of
// the directory and of the entries is untrusted and checked against the file.
#include <cstdint>
#include <memory>
#include <vector>

#include "Dib_ig.h"
#include "Dstring.h"

class TIconIG {
 public:
  TIconIG() = default;
  ~TIconIG() { Libera(); }
  TIconIG(const TIconIG&) = delete;
  TIconIG& operator=(const TIconIG&) = delete;

  // False when the file does not exist or is not an icon file; the reason in
  // Error().
  bool Lee(const char* nombre);
  // The colour image (24 or 32 bits, bottom-up) and the 1-bit mask (1 =
  // transparent) of the first image. False without an icon.
  bool Extrae_Bitmaps();
  // Copies the two images into the picture and the mask. Always true.
  bool Copia_A(TDibIG& imagen, TDibIG& mascara) const;
  void Libera();

  const TDibIG* Color() const { return color_.get(); }
  const TDibIG* Mascara() const { return mascara_.get(); }
  const DString& Error() const { return error_; }

 private:
  std::vector<uint8_t> datos_;
  bool leido_ = false;
  std::unique_ptr<TDibIG> color_, mascara_;
  DString error_;
};
