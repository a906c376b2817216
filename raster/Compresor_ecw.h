#pragma once
// Writing ECW and JPEG 2000 files: a whole bitmap (Graba_ECW) or rows handed
// out by a line provider (Graba_ECW_Lineas), and the stripe writer
// TThreadCompressorECW, on which a large image is written stripe by stripe
// while the compression runs on a thread of its own and asks for rows as it
// needs them.
//
// The compressor is reached through the calls of the vendor's SDK (allocate
// a client, open it for its sizes and then for writing, compress, close,
// free), the client record holding the file name, ratio, geometry,
// georeference and the read, progress and cancel callbacks. ECW output needs
// the SDK, which does not exist on this platform: such names answer its
// missing-library message. Names with the JP2 extension are written by
// OpenJPEG behind the same calls: one band for grey, three for colour, the
// target ratio as OpenJPEG's rate (1 or less: lossless), in tiles of the
// full width and kFilas_Tesela_JP2 rows, so the whole image is never held.
// The file is written under a temporary name and renamed when complete.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "Dib_ig.h"
#include "Dstring.h"
#include "Thread_qor.h"

struct TDatosCalibracionECW;
class TMonitorProc;

inline constexpr int kFilas_Tesela_JP2 = 256;
// Codes of the compressor calls.
inline constexpr int kECW_Cancelado = 52;
inline constexpr int kECW_Sin_Memoria = 54;

// The source row of line n (the top row is line 0) of a line provider: the
// bitmap that holds it, and `fila` may be changed to its memory row there;
// null ends the compression with an error.
using TProveedorLineasECW = const TDibIG* (*)(void* dato, int linea, int& fila);

// The client record of one compression.
struct TClienteCompresionECW {
  std::string Nombre;
  float Ratio = 0;
  int32_t Formato = 0;  // 1 grey, 4 colour
  int32_t Hint = 0;
  int32_t Ancho = 0, Alto = 0;
  int32_t Bandas_Entrada = 0, Bandas_Salida = 0;
  double Celda_X = 1.0, Celda_Y = -1.0, Origen_X = 0, Origen_Y = 0;
  int32_t Unidades = 0;
  std::string Datum, Proyeccion;
  // Fills one row per band; false fails the compression.
  bool (*Lee_Linea)(TClienteCompresionECW* cliente, int linea, float** bandas) = nullptr;
  void (*Progreso)(TClienteCompresionECW* cliente, int linea) = nullptr;
  bool (*Cancelado)(TClienteCompresionECW* cliente) = nullptr;
  void* Datos = nullptr;
  // The compressor's own state.
  std::shared_ptr<void> Interno;
};

// The compressor calls, each 0 or an error code.
TClienteCompresionECW* ECW_Compress_Alloc_Client();
int ECW_Compress_Open(TClienteCompresionECW* cliente, bool solo_tamanos);
int ECW_Compress(TClienteCompresionECW* cliente);
int ECW_Compress_Close(TClienteCompresionECW* cliente);
int ECW_Compress_Free_Client(TClienteCompresionECW* cliente);
// The text of an error code.
const char* ECW_Texto_Error(int codigo);

bool Guarda_Formato_ECW_3(const TDibIG* origen, TProveedorLineasECW proveedor, void* dato, const char* nombre,
                          DString& error, const TDatosCalibracionECW* calibracion, TMonitorProc* monitor, int ancho,
                          int alto, bool gris, double ratio);
// A negative ratio: 20 for grey, 30 for colour.
bool Graba_ECW(const TDibIG& bitmap, const char* nombre, DString& error, const TDatosCalibracionECW* calibracion,
               TMonitorProc* monitor, double ratio);
bool Graba_ECW_Lineas(TProveedorLineasECW proveedor, void* dato, const char* nombre, DString& error,
                      const TDatosCalibracionECW* calibracion, TMonitorProc* monitor, int ancho, int alto, bool gris,
                      double ratio);

// The stripe writer. The hand-over state: 0 idle, 1 the compressor waits for
// a stripe, 2 a stripe is handed over, 3 the compressor reads it, 4 the
// stripe is used up; the two threads meet under one lock and wake each other
// through a condition variable.
class TThreadCompressorECW : public TThreadQOR {
 public:
  TThreadCompressorECW();
  ~TThreadCompressorECW() override;

  bool Prepara(const char* nombre, int ancho, int alto, bool gris, const TDatosCalibracionECW* calibracion,
               double ratio);
  // Hands a top-down stripe over and waits until its rows are used.
  bool Anyade_Bloque(const TDibIG& franja, DString& error);
  // Makes a compression still running fail with "Stopped!".
  void Para();
  using TThreadQOR::Espera_Fin;
  bool Espera_Fin(DString& error);
  void Run() override;

  int Estado();
  bool Terminado_Compresion();

 private:
  static const TDibIG* Siguiente_Linea(void* dato, int linea, int& fila);

  std::mutex mutex_;
  std::condition_variable cambio_;
  std::string nombre_;
  int ancho_ = 0, alto_ = 0;
  bool gris_ = false;
  double ratio_ = -1;
  std::unique_ptr<TDatosCalibracionECW> calibracion_;
  int estado_ = 0;
  const TDibIG* franja_ = nullptr;
  int fila_ = 0;
  bool error_ = false;
  bool terminado_ = false;
  DString texto_error_;
};
