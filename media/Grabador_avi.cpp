/*
 * Records pictures and optional 16-bit PCM sound into an AVI file, written under a temporary name
 * and renamed on closing. Abre writes provisional headers; Graba_Frame and Graba_Audio then append
 * chunks through Escribe_Chunk, which also notes each one in the index. Cierra has Termina rewrite
 * the headers with the final counts and append the index. Pon_Audio has to come before Abre, which
 * decides there whether the file has a sound stream. A failed write or a full file closes the
 * recording.
 */
#include "Grabador_avi.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "Dib_ig.h"
#include "Jpeg_png_ig.h"

std::function<int(void*)> TGrabadorAVI::Elige_Compresor;

namespace {

// Little-endian fields into a byte buffer.
struct TBytes {
  std::vector<uint8_t> b;
  void U32(uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
  }
  void U16(uint16_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
  }
  void Cc(const char* c) { b.insert(b.end(), c, c + 4); }
};

// Packs the four letters so that U32 writes them back in reading order, for header fields that are
// numbers but hold a code.
uint32_t Cc(const char* c) {
  return uint32_t(uint8_t(c[0])) | uint32_t(uint8_t(c[1])) << 8 | uint32_t(uint8_t(c[2])) << 16 |
         uint32_t(uint8_t(c[3])) << 24;
}

// The header up to the 'movi' data: RIFF, LIST hdrl with avih and the video
// stream's strl, the sound stream's strl when there is one, LIST movi.
constexpr int64_t kStrl_Video = 12 + 64 + 48;
// List header with its type 12, strh chunk 8 + 56, strf chunk 8 + 18: 102 bytes. It must match
// what Cabeceras writes, since sizes and offsets are computed from it.
constexpr int64_t kStrl_Audio = 12 + 64 + 8 + 18;
constexpr uint32_t kAVIF_HASINDEX = 0x10, kAVIIF_KEYFRAME = 0x10;

}  // namespace

TGrabadorAVI::TGrabadorAVI() = default;

TGrabadorAVI::~TGrabadorAVI() {
  // The owner closes first; a recorder dropped open still leaves a file that plays.
  if (abierto_) Cierra();
}

// Appends at fin_, which moves only when all bytes are written; after a failure the next append
// overwrites the partial data.
bool TGrabadorAVI::Escribe(const void* datos, size_t n) {
  if (!Escribe_En(fin_, datos, n)) return false;
  fin_ += int64_t(n);
  return true;
}

// Writes at a given place without touching fin_, so headers can be patched while appending
// continues. Short writes are resumed where they stopped and interrupted ones repeated.
bool TGrabadorAVI::Escribe_En(int64_t posicion, const void* datos, size_t n) {
  const auto* p = static_cast<const uint8_t*>(datos);
  while (n > 0) {
    const ssize_t r = ::pwrite(fd_, p, n, off_t(posicion));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) {
      error_escritura_ = true;
      return false;
    }
    p += r;
    n -= size_t(r);
    posicion += r;
  }
  return true;
}

int64_t TGrabadorAVI::Tamanyo_Cabecera() const {
  // 224 bytes without sound, 326 with it. The value must stay the same from Abre to Cierra,
  // because the final headers are written over the first ones.
  return 12 + 12 + 64 + kStrl_Video + (audio_abierto_ ? kStrl_Audio : 0) + 12;
}

void TGrabadorAVI::Pon_Audio(int muestras_segundo, int canales) {
  // A rate of zero or less means no sound. Not to be changed during a recording: the closing
  // headers read these values again.
  audio_hz_ = muestras_segundo > 0 ? muestras_segundo : 0;
  audio_canales_ = canales > 0 ? canales : 1;
}

bool TGrabadorAVI::Cabeceras() {
  const bool jpeg = compresor_ == Motion_JPEG;
  // Rows are padded to a multiple of four bytes: a width of 5 gives 15 bytes, stored as 16.
  const uint32_t fila = uint32_t((ancho_ * 3 + 3) & ~3);
  const uint32_t imagen = fila * uint32_t(alto_);
  const uint32_t n = uint32_t(frame_);
  // The largest JPEG frame is known only at the end, so the first headers use the uncompressed
  // size instead.
  const uint32_t buffer = jpeg ? (mayor_frame_ ? mayor_frame_ : imagen) : imagen;
  const int64_t cabecera = Tamanyo_Cabecera();
  // On the first call pos_movi_ is still 0 and the movi list counts as empty. On the last call
  // fin_ must still be the end of the chunks, before the index is appended.
  const uint32_t fin_movi = uint32_t(pos_movi_ ? fin_ : cabecera);
  TBytes h;
  h.Cc("RIFF");
  h.U32(0);  // patched at the end
  h.Cc("AVI ");
  h.Cc("LIST");
  h.U32(uint32_t(4 + 64 + kStrl_Video + (audio_abierto_ ? kStrl_Audio : 0)));
  h.Cc("hdrl");
  h.Cc("avih");
  h.U32(56);
  h.U32(uint32_t(1000000 / (fps_ > 0 ? fps_ : 1)));
  h.U32(buffer * uint32_t(fps_));
  h.U32(0);
  h.U32(kAVIF_HASINDEX);
  h.U32(n);
  h.U32(0);
  h.U32(audio_abierto_ ? 2 : 1);
  h.U32(buffer);
  h.U32(uint32_t(ancho_));
  h.U32(uint32_t(alto_));
  for (int i = 0; i < 4; ++i) h.U32(0);
  h.Cc("LIST");
  h.U32(4 + 64 + 48);
  h.Cc("strl");
  h.Cc("strh");
  h.U32(56);
  h.Cc("vids");
  h.Cc(jpeg ? "MJPG" : "DIB ");
  h.U32(0);
  h.U16(0);
  h.U16(0);
  h.U32(0);
  h.U32(1);             // scale
  h.U32(uint32_t(fps_));  // rate
  h.U32(0);
  h.U32(n);  // length
  h.U32(buffer);
  h.U32(0xFFFFFFFFu);
  h.U32(0);
  h.U16(0);
  h.U16(0);
  h.U16(uint16_t(ancho_));
  h.U16(uint16_t(alto_));
  h.Cc("strf");
  h.U32(40);
  h.U32(40);
  h.U32(uint32_t(ancho_));
  h.U32(uint32_t(alto_));  // positive: rows bottom-up
  h.U16(1);
  h.U16(24);
  h.U32(jpeg ? Cc("MJPG") : 0);
  h.U32(imagen);
  h.U32(0);
  h.U32(0);
  h.U32(0);
  h.U32(0);
  if (audio_abierto_) {
    const uint16_t bloque = uint16_t(2 * audio_canales_);
    h.Cc("LIST");
    h.U32(uint32_t(kStrl_Audio - 8));
    h.Cc("strl");
    h.Cc("strh");
    h.U32(56);
    h.Cc("auds");
    h.U32(0);
    h.U32(0);
    h.U16(0);
    h.U16(0);
    h.U32(0);
    h.U32(bloque);                              // scale
    // Rate divided by scale gives samples a second: 44100 Hz stereo has blocks of 4 bytes and a
    // rate of 176400.
    h.U32(uint32_t(audio_hz_) * bloque);        // rate: bytes a second
    h.U32(0);
    h.U32(uint32_t(muestras_audio_));           // length in blocks
    h.U32(mayor_audio_ ? mayor_audio_ : uint32_t(audio_hz_) * bloque);
    h.U32(0xFFFFFFFFu);
    h.U32(bloque);                              // sample size
    h.U16(0);
    h.U16(0);
    h.U16(0);
    h.U16(0);
    h.Cc("strf");
    h.U32(18);
    h.U16(1);  // PCM
    h.U16(uint16_t(audio_canales_));
    h.U32(uint32_t(audio_hz_));
    h.U32(uint32_t(audio_hz_) * bloque);
    h.U16(bloque);
    h.U16(16);
    h.U16(0);
  }
  h.Cc("LIST");
  // The list starts 12 bytes before the header's end, and its size leaves out its own id and size
  // fields. With no chunks that is 224 - 212 - 8 = 4, the word 'movi' alone.
  h.U32(fin_movi - uint32_t(cabecera - 12) - 8);
  h.Cc("movi");
  return Escribe_En(0, h.b.data(), h.b.size());
}

bool TGrabadorAVI::Abre(void* propietario, const char* fichero, int ancho, int alto, int fps, DString& error) {
  // Finishes a recording still in progress before its state is overwritten.
  Cierra();
  fichero_.Asigna(fichero ? fichero : "");
  fichero_.Anade_Extension_Si_Falta("AVI");
  iniciado_ = true;
  frame_ = 0;
  ancho_ = ancho;
  alto_ = alto;
  fps_ = fps;
  indice_.clear();
  mayor_frame_ = 0;
  audio_abierto_ = audio_hz_ > 0;
  muestras_audio_ = 0;
  mayor_audio_ = 0;
  error_escritura_ = false;
  // A fixed compressor wins over the callback, and without either the video is uncompressed. A
  // negative answer from the callback stops the opening.
  const int compresor = Compresor_Fijo >= 0      ? Compresor_Fijo
                        : Elige_Compresor ? Elige_Compresor(propietario)
                                          : Sin_Compresion;
  if (compresor < 0) {
    error = "Error: AVISaveOptions";
    iniciado_ = false;
    return false;
  }
  compresor_ = compresor == Motion_JPEG ? Motion_JPEG : Sin_Compresion;
  // The stream header stores width and height in 16 bits, hence the upper limit.
  if (ancho <= 0 || alto <= 0 || ancho > 65535 || alto > 65535 || fps <= 0) {
    error = "Error: AVIFileCreateStream, error -1";
    iniciado_ = false;
    return false;
  }
  temporal_ = std::string(fichero_.Texto()) + ".$$$";
  fd_ = ::open(temporal_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd_ < 0) {
    error.Vacia();
    char t[96];
    std::snprintf(t, sizeof t, "Error: AVIFileOpen, error %d", errno);
    error = t;
    iniciado_ = false;
    return false;
  }
  fin_ = 0;
  pos_movi_ = 0;
  if (!Cabeceras()) {
    char t[96];
    std::snprintf(t, sizeof t, "Error: AVIFileCreateStream, error %d", errno);
    error = t;
    ::close(fd_);
    fd_ = -1;
    ::unlink(temporal_.c_str());
    iniciado_ = false;
    return false;
  }
  fin_ = Tamanyo_Cabecera();
  // Index offsets count from the word 'movi', so the first chunk gets offset 4.
  pos_movi_ = fin_ - 4;
  abierto_ = true;
  return true;
}

bool TGrabadorAVI::Graba_Frame(TDibIG& bitmap, DString& error) {
  if (bitmap.Ancho() != ancho_ || bitmap.Alto() != alto_) {
    error = "Error in image size";
    Cierra();
    return false;
  }
  // This converts the caller's own bitmap, not a copy.
  if (bitmap.Bits_Por_Pixel() != 24) bitmap.Convierte_Bits_Pixel(24);
  if (!abierto_) return false;
  const bool jpeg = compresor_ == Motion_JPEG;
  const uint8_t* datos = nullptr;
  size_t n = 0;
  if (jpeg) {
    DString e;
    if (!Graba_JPEG_Memoria(bitmap, buffer_, e, fichero_.Texto(), Calidad_JPEG)) {
      ++frame_;
      error = "Error: AVIStreamWrite, error -1";
      Cierra();
      return false;
    }
    datos = buffer_.data();
    n = buffer_.size();
  } else {
    // The picture's rows bottom-up, each padded to four bytes, as the file
    // wants them.
    const int fila = (ancho_ * 3 + 3) & ~3;
    buffer_.assign(size_t(fila) * size_t(alto_), 0);
    const bool abajo_arriba = bitmap.Alto_Con_Signo() > 0;
    const int64_t origen = bitmap.Bytes_Fila();
    for (int y = 0; y < alto_; ++y) {
      // A top-down picture is turned over: with a height of 4, output row 0 comes from row 3.
      const int desde = abajo_arriba ? y : alto_ - 1 - y;
      std::memcpy(buffer_.data() + size_t(y) * size_t(fila), bitmap.Bits() + desde * origen, size_t(ancho_) * 3);
    }
    datos = buffer_.data();
    n = buffer_.size();
  }
  if (!Escribe_Chunk(jpeg ? "00dc" : "00db", datos, n, error)) return false;
  if (n > mayor_frame_) mayor_frame_ = uint32_t(n);
  return true;
}

// n counts single values over all channels, interleaved; zero values succeed without writing a
// chunk.
bool TGrabadorAVI::Graba_Audio(const int16_t* muestras, size_t n, DString& error) {
  if (!abierto_ || !audio_abierto_) return false;
  if (n == 0) return true;
  std::vector<uint8_t> datos(n * 2);
  for (size_t i = 0; i < n; ++i) {
    datos[2 * i] = uint8_t(uint16_t(muestras[i]));
    datos[2 * i + 1] = uint8_t(uint16_t(muestras[i]) >> 8);
  }
  if (!Escribe_Chunk("01wb", datos.data(), datos.size(), error)) return false;
  // Counted per block: 960 stereo values add 480.
  muestras_audio_ += int64_t(n) / audio_canales_;
  if (datos.size() > mayor_audio_) mayor_audio_ = uint32_t(datos.size());
  return true;
}

bool TGrabadorAVI::Escribe_Chunk(const char* id, const void* datos, size_t n, DString& error) {
  const bool video = id[2] == 'd';
  // Chunks start on even offsets. The padding byte is not counted in the chunk's size: 5 bytes of
  // data store size 5 but take up 14 bytes.
  const size_t relleno = n & 1;
  // The chunk, its index entry and the index's header must stay within the
  // limit that AVI 1.0 players read.
  const int64_t despues = fin_ + 8 + int64_t(n + relleno) + 8 + 16 * int64_t(indice_.size() + 1);
  if (despues > Limite_Bytes) {
    error = "Error: the AVI file reached its size limit of 1 GB; the recording ended";
    Cierra();
    return false;
  }
  TBytes c;
  c.Cc(id);
  c.U32(uint32_t(n));
  const int64_t pos = fin_;
  static const uint8_t cero = 0;
  const bool ok = Escribe(c.b.data(), c.b.size()) && Escribe(datos, n) && (!relleno || Escribe(&cero, 1));
  if (video) ++frame_;
  if (!ok) {
    char t[96];
    std::snprintf(t, sizeof t, "Error: AVIStreamWrite, error %d", errno);
    error = t;
    // The chunk was not written whole: the file ends before it.
    fin_ = pos;
    if (video) --frame_;
    Cierra();
    return false;
  }
  // Entered only after a complete write, so the index never lists a partial chunk.
  indice_.push_back({uint32_t(pos - pos_movi_), uint32_t(n), !video});
  return true;
}

bool TGrabadorAVI::Termina() {
  TBytes i;
  i.Cc("idx1");
  i.U32(uint32_t(16 * indice_.size()));
  int frames = 0;
  for (const TEntrada& e : indice_) {
    frames += !e.Audio;
    i.Cc(e.Audio ? "01wb" : compresor_ == Motion_JPEG ? "00dc" : "00db");
    i.U32(kAVIIF_KEYFRAME);
    i.U32(e.Desplazamiento);
    i.U32(e.Tamanyo);
  }
  // Recounted from the index, so the headers state just the frames that are in the file.
  frame_ = frames;
  // Must come before the index is appended, as the movi size is taken from fin_. Each later step
  // runs even if an earlier one failed.
  bool ok = Cabeceras();
  ok = Escribe(i.b.data(), i.b.size()) && ok;
  TBytes riff;
  riff.U32(uint32_t(fin_ - 8));
  ok = Escribe_En(4, riff.b.data(), 4) && ok;
  // Cuts off what a failed chunk may have left beyond the index.
  ok = ::ftruncate(fd_, off_t(fin_)) == 0 && ok;
  ok = ::fsync(fd_) == 0 && ok;
  return ok;
}

void TGrabadorAVI::Cierra() {
  if (abierto_ && iniciado_ && fd_ >= 0) {
    // Headers and index also after a failed write: what was written plays.
    Termina();
    ::close(fd_);
    fd_ = -1;
    // The final name is touched only here, so an existing file of that name stays intact while
    // recording.
    if (::rename(temporal_.c_str(), fichero_.Texto()) != 0) ::unlink(temporal_.c_str());
  }
  abierto_ = false;
  iniciado_ = false;
}
