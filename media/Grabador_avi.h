#pragma once
// The AVI recorder: writes equally sized bitmaps as the frames of an AVI 1.0
// file with one video stream, every frame a key frame, uncompressed (24-bit
// bottom-up DIB) or Motion JPEG. The 3D view records its animation with it:
// it opens the recorder with the frame size and rate, hands it one bitmap
// per drawn frame and closes it.
//
// The file is written under a temporary name beside the target and renamed
// when it is closed; every close, a failed write included, first finishes
// the headers and the index, so the frames written so far always play.
// AVI 1.0 players read at most 1 GB: a frame that would pass it ends the
// recording with a message instead.
//
// The compressor is chosen when the file is opened, through a hook the
// application installs (a small dialog); without it the frames are stored
// uncompressed.
#include <cstdint>
#include <functional>
#include <vector>

#include "Dstring.h"
#include "Nom_fitx.h"

class TDibIG;

class TGrabadorAVI {
 public:
  enum TCompresor : int { Sin_Compresion = 0, Motion_JPEG = 1 };
  // The size an AVI 1.0 file may reach.
  static constexpr int64_t Limite_AVI_1 = int64_t(1) << 30;

  TGrabadorAVI();
  ~TGrabadorAVI();
  TGrabadorAVI(const TGrabadorAVI&) = delete;
  TGrabadorAVI& operator=(const TGrabadorAVI&) = delete;

  // ".AVI" is appended to a name without an extension. False with the
  // error text, the recorder closed.
  bool Abre(void* propietario, const char* fichero, int ancho, int alto, int fps, DString& error);
  // Appends one frame of the opened size.
  bool Graba_Frame(TDibIG& bitmap, DString& error);
  // Finishes the headers and the index and gives the file its name.
  void Cierra();

  int Num_Frames() const { return frame_; }
  bool Abierto() const { return abierto_; }
  const TStringNomFitx& Fichero() const { return fichero_; }
  int Fps() const { return fps_; }

  // The compressor choice: a TCompresor, or -1 when the user cancels.
  static std::function<int(void* propietario)> Elige_Compresor;
  // The JPEG quality of Motion JPEG frames.
  int Calidad_JPEG = 90;
  // The size at which the recording ends (tests lower it).
  int64_t Limite_Bytes = Limite_AVI_1;

 private:
  bool Escribe(const void* datos, size_t n);
  bool Escribe_En(int64_t posicion, const void* datos, size_t n);
  bool Cabeceras();
  bool Termina();

  TStringNomFitx fichero_;
  std::string temporal_;
  int fps_ = 20;
  bool abierto_ = false, iniciado_ = false;
  int frame_ = 0;
  int ancho_ = 0, alto_ = 0;
  int compresor_ = Sin_Compresion;
  int fd_ = -1;
  int64_t fin_ = 0;        // bytes written so far
  int64_t pos_movi_ = 0;   // where the 'movi' four-character code stands
  uint32_t mayor_frame_ = 0;
  bool error_escritura_ = false;
  struct TEntrada {
    uint32_t Desplazamiento, Tamanyo;
  };
  std::vector<TEntrada> indice_;
  std::vector<uint8_t> buffer_;
};
