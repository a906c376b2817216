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
// application installs (a small dialog), or fixed by the owner; without
// either the frames are stored uncompressed.
//
// An optional second stream holds 16-bit PCM sound ('01wb' chunks between
// the frames, indexed like them), set with Pon_Audio before opening.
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
  // A sound stream for the next openings: samples per second and channels
  // (0 samples per second: none).
  void Pon_Audio(int muestras_segundo, int canales);
  // Appends interleaved 16-bit samples (n values) to the sound stream;
  // false when there is none or the file is not open.
  bool Graba_Audio(const int16_t* muestras, size_t n, DString& error);
  bool Con_Audio() const { return audio_hz_ > 0; }
  int64_t Muestras_Audio() const { return muestras_audio_; }
  // Finishes the headers and the index and gives the file its name.
  void Cierra();

  int Num_Frames() const { return frame_; }
  bool Abierto() const { return abierto_; }
  const TStringNomFitx& Fichero() const { return fichero_; }
  int Fps() const { return fps_; }

  // The compressor choice: a TCompresor, or -1 when the user cancels.
  static std::function<int(void* propietario)> Elige_Compresor;
  // A TCompresor that the owner fixes, in place of the choice (-1: ask).
  int Compresor_Fijo = -1;
  // The JPEG quality of Motion JPEG frames.
  int Calidad_JPEG = 90;
  // The size at which the recording ends (tests lower it).
  int64_t Limite_Bytes = Limite_AVI_1;

 private:
  bool Escribe(const void* datos, size_t n);
  bool Escribe_En(int64_t posicion, const void* datos, size_t n);
  bool Cabeceras();
  bool Termina();
  int64_t Tamanyo_Cabecera() const;
  bool Escribe_Chunk(const char* id, const void* datos, size_t n, DString& error);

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
  int audio_hz_ = 0, audio_canales_ = 1;
  bool audio_abierto_ = false;  // this opening has the sound stream
  int64_t muestras_audio_ = 0;  // per channel
  uint32_t mayor_audio_ = 0;
  struct TEntrada {
    uint32_t Desplazamiento, Tamanyo;
    bool Audio = false;
  };
  std::vector<TEntrada> indice_;
  std::vector<uint8_t> buffer_;
};
