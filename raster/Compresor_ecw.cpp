/*
 * Compresses pictures to JPEG 2000 with OpenJPEG, one band of rows at a time, through a client
 * record whose callbacks fetch the rows, report progress and ask about cancelling.
 * Guarda_Formato_ECW_3 is the common path: it fills the client, opens it once as a check and once
 * for real, compresses, closes and frees it. Rows come from a whole bitmap or from a provider
 * function. For callers that push stripes, TThreadCompressorECW runs that same path on its own
 * thread and trades stripes under a mutex; the TVisorECW methods drive it by creating, adding
 * lines and closing, in that order.
 */
#include "Compresor_ecw.h"

#include <openjpeg.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "Charts.h"
#include "Fichero_qor.h"
#include "Idioma_gps.h"
#include "Monitor_proc.h"
#include "Nom_fitx.h"
#include "Visor_ecw.h"

namespace compd {

constexpr int kError_Parametros = 1;
constexpr int kError_Fichero = 2;
constexpr int kError_Codificador = 3;
constexpr int kError_Linea = 4;
constexpr int kSin_Compresor = 5;

bool Es_JP2(const char* nombre) { return nombre && TStringNomFitx(nombre).Es_Extension("jp2"); }

// OpenJPEG's output stream over a safely saved file.
OPJ_SIZE_T Escribe(void* buffer, OPJ_SIZE_T n, void* dato) {
  auto* f = static_cast<TFicheroQOR*>(dato);
  // OpenJPEG recognises a failed write by the value -1 cast to its unsigned size type.
  return f->Graba_Bytes(buffer, int64_t(n)) ? n : OPJ_SIZE_T(-1);
}
OPJ_OFF_T Salta(OPJ_OFF_T n, void* dato) {
  auto* f = static_cast<TFicheroQOR*>(dato);
  return f->Salta(n) ? n : -1;
}
// The encoder moves back in the file to fill in box lengths that are known only at the end, so the
// output must allow seeking.
OPJ_BOOL Busca(OPJ_OFF_T p, void* dato) {
  return static_cast<TFicheroQOR*>(dato)->Posiciona64(p) ? OPJ_TRUE : OPJ_FALSE;
}
void Mensaje(const char* texto, void* dato) {
  // Each message replaces the one before, so the last error is the one kept.
  if (dato && texto) static_cast<std::string*>(dato)->assign(texto);
}
void Calla(const char*, void*) {}

// Owns the output file and the OpenJPEG objects of one compression. The client holds it in
// `Interno`, so dropping that pointer releases everything, at whatever step the work stopped.
struct TCompresionJP2 {
  TFicheroQOR fichero;
  opj_codec_t* codec = nullptr;
  opj_stream_t* stream = nullptr;
  opj_image_t* imagen = nullptr;
  std::string error;
  ~TCompresionJP2() {
    if (stream) opj_stream_destroy(stream);
    if (codec) opj_destroy_codec(codec);
    if (imagen) opj_image_destroy(imagen);
    // An unfinished file never replaces the user's.
    if (fichero.Esta_Abierto()) {
      // The mark must come before the close, which would otherwise complete the save. After a
      // successful Comprime_JP2 the file is already closed and this block is skipped.
      fichero.Marca_Error_Escritura();
      fichero.Cierra();
    }
  }
};

// Resolution levels: at most 6, and no more than the smallest side allows.
int Niveles(int ancho, int alto) {
  // Each level halves the side, and counting stops when nothing would be left. A smallest side of
  // 5 goes 5, 2, 1 and gives 3 levels; a side of 1 gives 1.
  int lado = std::min({ancho, alto, kFilas_Tesela_JP2});
  int n = 1;
  while (n < 6 && (lado >> n) >= 1) ++n;
  return n;
}

// Sets up file, image, codec and stream in the order OpenJPEG needs, then starts the codestream.
// An early return leaves what was already made in `z`, whose destructor releases it.
int Abre_JP2(TClienteCompresionECW* c) {
  auto* z = static_cast<TCompresionJP2*>(c->Interno.get());
  const int bandas = c->Bandas_Entrada;
  if (!z->fichero.Abre(c->Nombre.c_str(), MODO_ESCRIBIR | MODO_ACTUALIZAR | MODO_BINARIO | MODO_HANDLE | MODO_SEGURO))
    return kError_Fichero;
  // Room for three components is enough, since ECW_Compress_Open lets through only 1 or 3 bands.
  opj_image_cmptparm_t comp[3];
  std::memset(comp, 0, sizeof comp);
  for (int i = 0; i < bandas; ++i) {
    comp[i].dx = comp[i].dy = 1;
    comp[i].w = OPJ_UINT32(c->Ancho);
    comp[i].h = OPJ_UINT32(c->Alto);
    comp[i].prec = 8;
    comp[i].sgnd = 0;
  }
  // This call creates the image without pixel buffers; the pixels are supplied later, tile by
  // tile.
  z->imagen = opj_image_tile_create(OPJ_UINT32(bandas), comp, bandas == 1 ? OPJ_CLRSPC_GRAY : OPJ_CLRSPC_SRGB);
  if (!z->imagen) return kSin_Compresor;
  // The tile variant takes only the components, so the image area has to be set by hand.
  z->imagen->x0 = z->imagen->y0 = 0;
  z->imagen->x1 = OPJ_UINT32(c->Ancho);
  z->imagen->y1 = OPJ_UINT32(c->Alto);
  z->imagen->color_space = bandas == 1 ? OPJ_CLRSPC_GRAY : OPJ_CLRSPC_SRGB;
  opj_cparameters_t p;
  opj_set_default_encoder_parameters(&p);
  p.tcp_numlayers = 1;
  // OpenJPEG's rate is the ratio; 1 or less keeps every bit.
  p.tcp_rates[0] = c->Ratio > 1.0f ? c->Ratio : 0.0f;
  p.cp_disto_alloc = 1;
  p.tile_size_on = OPJ_TRUE;
  p.cp_tx0 = p.cp_ty0 = 0;
  // Tiles span the full width, so the rows can be read once from top to bottom with a single tile
  // held in memory.
  p.cp_tdx = c->Ancho;
  p.cp_tdy = kFilas_Tesela_JP2;
  p.numresolution = Niveles(c->Ancho, c->Alto);
  // The colour transform works on three components, so it stays off for a grey picture.
  p.tcp_mct = bandas == 3 ? 1 : 0;
  z->codec = opj_create_compress(OPJ_CODEC_JP2);
  if (!z->codec) return kSin_Compresor;
  // The handlers go in before the encoder is set up, so that its complaints are caught as well.
  opj_set_error_handler(z->codec, Mensaje, &z->error);
  opj_set_warning_handler(z->codec, Calla, nullptr);
  opj_set_info_handler(z->codec, Calla, nullptr);
  if (!opj_setup_encoder(z->codec, &p, z->imagen)) return kError_Codificador;
  z->stream = opj_stream_create(1 << 20, OPJ_FALSE);
  if (!z->stream) return kSin_Compresor;
  // No release function is given: the file belongs to `z`, not to the stream.
  opj_stream_set_user_data(z->stream, &z->fichero, nullptr);
  opj_stream_set_write_function(z->stream, Escribe);
  opj_stream_set_skip_function(z->stream, Salta);
  opj_stream_set_seek_function(z->stream, Busca);
  if (!opj_start_compress(z->codec, z->imagen, z->stream)) return kError_Codificador;
  return 0;
}

int Comprime_JP2(TClienteCompresionECW* c) {
  auto* z = static_cast<TCompresionJP2*>(c->Interno.get());
  // There is no codec when the client was never opened or was opened only as a check.
  if (!z || !z->codec) return kError_Parametros;
  const int bandas = c->Bandas_Entrada;
  const size_t W = size_t(c->Ancho);
  std::vector<float> filas(W * size_t(bandas));
  std::vector<float*> punteros(static_cast<size_t>(bandas));
  // One row of floats for each band, laid end to end in `filas`; the callback receives the start
  // of each.
  for (int b = 0; b < bandas; ++b) punteros[size_t(b)] = filas.data() + size_t(b) * W;
  std::vector<uint8_t> tesela;
  // Rounded up, so that a shorter last tile is counted. If tiles had 256 rows, a height of 600
  // would give (600 + 255) / 256 = 3 tiles, the last of 88 rows.
  const int num = (c->Alto + kFilas_Tesela_JP2 - 1) / kFilas_Tesela_JP2;
  for (int t = 0; t < num; ++t) {
    const int y0 = t * kFilas_Tesela_JP2, h = std::min(kFilas_Tesela_JP2, c->Alto - y0);
    const size_t plano = W * size_t(h);
    tesela.assign(plano * size_t(bandas), 0);
    for (int j = 0; j < h; ++j) {
      // Asked before each row. Returning here leaves the file open, so closing the client discards
      // it.
      if (c->Cancelado && c->Cancelado(c)) return kECW_Cancelado;
      if (!c->Lee_Linea(c, y0 + j, punteros.data())) return kError_Linea;
      for (int b = 0; b < bandas; ++b) {
        // OpenJPEG expects the bands of a tile one after another, not interleaved: band `b` starts
        // after `b` whole planes of this tile's own height.
        uint8_t* o = tesela.data() + size_t(b) * plano + size_t(j) * W;
        const float* v = punteros[size_t(b)];
        // Clamped first and then rounded by adding one half: 12.6 becomes 13 and 300 becomes 255.
        // The largest sum, 255.5, is cut to 255 and still fits a byte.
        for (size_t x = 0; x < W; ++x) o[x] = uint8_t(std::clamp(v[x], 0.0f, 255.0f) + 0.5f);
      }
      if (c->Progreso) c->Progreso(c, y0 + j);
    }
    if (!opj_write_tile(z->codec, OPJ_UINT32(t), tesela.data(), OPJ_UINT32(tesela.size()), z->stream))
      return kError_Codificador;
  }
  if (!opj_end_compress(z->codec, z->stream)) return kError_Codificador;
  // The stream refers to the file, so it goes before the file is closed; the pointer is cleared so
  // that the destructor does not destroy it again.
  opj_stream_destroy(z->stream);
  z->stream = nullptr;
  if (!z->fichero.Cierra()) return kError_Fichero;
  return 0;
}

}  // namespace compd

TClienteCompresionECW* ECW_Compress_Alloc_Client() { return new TClienteCompresionECW; }

// With `solo_tamanos` only the name and the parameters are checked, and no file is touched.
// Without it the same checks run again before the encoder is set up.
int ECW_Compress_Open(TClienteCompresionECW* c, bool solo_tamanos) {
  if (!c) return compd::kError_Parametros;
  if (!compd::Es_JP2(c->Nombre.c_str())) return compd::kSin_Compresor;
  const int bandas = c->Bandas_Entrada;
  if (c->Ancho <= 0 || c->Alto <= 0 || (bandas != 1 && bandas != 3) || c->Bandas_Salida != bandas || !c->Lee_Linea)
    return compd::kError_Parametros;
  // One full tile in bytes must fit a signed 32-bit number. The product is formed in 64 bits so
  // that it cannot wrap before the comparison.
  if (int64_t(c->Ancho) * kFilas_Tesela_JP2 * bandas > INT32_MAX) return kECW_Sin_Memoria;
  if (solo_tamanos) return 0;
  c->Interno = std::make_shared<compd::TCompresionJP2>();
  return compd::Abre_JP2(c);
}

int ECW_Compress(TClienteCompresionECW* c) { return c ? compd::Comprime_JP2(c) : compd::kError_Parametros; }

int ECW_Compress_Close(TClienteCompresionECW* c) {
  if (!c) return compd::kError_Parametros;
  // Runs the destructor of TCompresionJP2: after a failure or a cancel it discards the unfinished
  // file, after a success it only releases the encoder's objects.
  c->Interno.reset();
  return 0;
}

int ECW_Compress_Free_Client(TClienteCompresionECW* c) {
  delete c;
  return 0;
}

const char* ECW_Texto_Error(int codigo) {
  switch (codigo) {
    case compd::kError_Parametros: return "Invalid parameters";
    case compd::kError_Fichero: return "Could not write the file";
    case compd::kError_Codificador: return "The encoder failed";
    case compd::kError_Linea: return "A line could not be read";
    case compd::kSin_Compresor: return "No compressor for this format";
    case kECW_Cancelado: return "Cancelled";
    case kECW_Sin_Memoria: return "Not enough memory";
  }
  return "Unknown error";
}

// ---------------------------------------------------------------------------

namespace compd {

// What the callbacks need, reached through the client's `Datos`. Rows come from `proveedor` when
// it is set, else from `origen`. The sign of `alto` is kept because it tells the row order.
struct TDatosCompresionECW {
  const TDibIG* origen = nullptr;
  TMonitorProc* monitor = nullptr;
  TProveedorLineasECW proveedor = nullptr;
  void* dato = nullptr;
  int alto = 0;
};

bool Lee_Linea(TClienteCompresionECW* c, int n, float** bandas) {
  try {
    auto* d = static_cast<TDatosCompresionECW*>(c->Datos);
    // A positive height means that the rows are stored from the bottom up: with 100, output row 0
    // is stored row 99. With -100 it is row 0.
    int fila = d->alto <= 0 ? n : std::abs(d->alto) - 1 - n;
    const TDibIG* src = d->origen;
    // The provider receives `fila` by reference and may replace it with a row of the bitmap it
    // returns.
    if (d->proveedor) src = d->proveedor(d->dato, n, fila);
    if (!src) return false;
    TParamsSubTDib p;
    p.multithread = 0;
    const int nb = c->Bandas_Entrada;
    for (int x = 0; x < c->Ancho; ++x) {
      const uint32_t v = src->Get_Pixel_Param(x, fila, &p).valor;
      // Band `b` is byte `b` of the pixel value, counted from the lowest: 0x332211 gives 17, 34
      // and 51. A grey picture uses the lowest byte only.
      for (int b = 0; b < nb; ++b) bandas[b][x] = float((v >> (8 * b)) & 0xFF);
    }
    return true;
  } catch (...) {
    // An exception must not run through the encoder's loop, so it becomes a failed line.
    return false;
  }
}

void Progreso(TClienteCompresionECW* c, int n) {
  auto* d = static_cast<TDatosCompresionECW*>(c->Datos);
  if (d->monitor) {
    d->monitor->Total = c->Alto;
    d->monitor->Posicion = n;
  }
}

bool Cancelado(TClienteCompresionECW* c) {
  auto* d = static_cast<TDatosCompresionECW*>(c->Datos);
  // Without a monitor the work cannot be cancelled this way.
  return d->monitor && d->monitor->Cancelado();
}

const char* Texto_Idioma(TIdiomaSeccion& idioma, int linea, const char* defecto) {
  const char* t = idioma.Existe(linea) ? idioma.Texto(linea) : "";
  // The built-in text is used when the language file lacks the line or has it empty.
  return t && *t ? t : defecto;
}

}  // namespace compd

bool Guarda_Formato_ECW_3(const TDibIG* origen, TProveedorLineasECW proveedor, void* dato, const char* nombre,
                          DString& error, const TDatosCalibracionECW* calibracion, TMonitorProc* monitor, int ancho,
                          int alto, bool gris, double ratio) {
  if (!nombre) nombre = "";
  // Number of the step in progress; only the handler at the end reports it.
  int paso = 3;
  TClienteCompresionECW* c = nullptr;
  std::unique_ptr<compd::TDatosCompresionECW> datos;
  try {
    // JPEG 2000 is written here; ECW only by the vendor's libraries.
    if (!compd::Es_JP2(nombre) && (!Comprueba_DLL_ECW(error) || !Comprueba_DLL_ECW_Compresor(error))) return false;
    paso = 4;
    c = ECW_Compress_Alloc_Client();
    if (!c) {
      error.Asigna_Texto("Error in NCSEcwCompressAllocClient");
      return false;
    }
    paso = 5;
    c->Nombre = nombre;
    c->Formato = gris ? 1 : 4;
    c->Bandas_Entrada = c->Bandas_Salida = gris ? 1 : 3;
    // A negative ratio asks for the default, 20 for grey and 30 for colour. From 0 to 1 it passes
    // unchanged and Abre_JP2 takes it as lossless.
    c->Ratio = float(ratio < 0 ? (gris ? 20.0 : 30.0) : ratio);
    c->Hint = 3;
    c->Ancho = ancho;
    c->Alto = std::abs(alto);
    if (calibracion) {
      c->Celda_X = calibracion->Celda_X;
      c->Celda_Y = calibracion->Celda_Y;
      c->Origen_X = calibracion->Origen_X;
      c->Origen_Y = calibracion->Origen_Y;
      c->Unidades = calibracion->Unidades;
      // The datum and projection names are cut to 15 characters.
      c->Datum = std::string(calibracion->Datum.Texto()).substr(0, 15);
      c->Proyeccion = std::string(calibracion->Proyeccion.Texto()).substr(0, 15);
    }
    c->Lee_Linea = compd::Lee_Linea;
    c->Progreso = compd::Progreso;
    c->Cancelado = compd::Cancelado;
    datos = std::make_unique<compd::TDatosCompresionECW>();
    datos->origen = origen;
    datos->monitor = monitor;
    datos->proveedor = proveedor;
    datos->dato = dato;
    datos->alto = alto;
    c->Datos = datos.get();
    paso = 7;
    // A first opening that only checks, so wrong parameters are refused before a file is opened
    // for writing.
    int e = ECW_Compress_Open(c, true);
    if (e != 0) {
      error.Asigna_Texto(("Error in NCSEcwCompressOpen, " + std::to_string(e)).c_str());
      ECW_Compress_Free_Client(c);
      return false;
    }
    paso = 8;
    e = ECW_Compress_Open(c, false);
    if (e != 0) {
      if (e == kECW_Sin_Memoria)
        error.Asigna_Texto(compd::Texto_Idioma(Idioma_Mapas, 137, "Not enough memory to compress the image"));
      else
        error.Asigna_Texto(
            ("Error in NCSEcwCompressOpen, " + std::to_string(e) + " " + ECW_Texto_Error(e)).c_str());
      ECW_Compress_Close(c);
      ECW_Compress_Free_Client(c);
      return false;
    }
    paso = 10;
    e = ECW_Compress(c);
    // The callbacks run only inside ECW_Compress, so their data can go now; the client's pointer
    // to it is cleared as well.
    datos.reset();
    c->Datos = nullptr;
    paso = 11;
    if (e != 0) {
      if (e == kECW_Cancelado)
        error.Asigna_Texto(compd::Texto_Idioma(Idioma_DorodEDE, 81, "The process was cancelled"));
      else
        error.Asigna_Texto(("Error in NCSEcwCompress " + std::to_string(e)).c_str());
      ECW_Compress_Close(c);
      ECW_Compress_Free_Client(c);
      return false;
    }
    paso = 13;
    e = ECW_Compress_Close(c);
    paso = 14;
    if (e != 0) {
      error.Asigna_Texto(("Error in NCSEcwCompressClose " + std::to_string(e)).c_str());
      ECW_Compress_Free_Client(c);
      return false;
    }
    paso = 15;
    e = ECW_Compress_Free_Client(c);
    // Cleared at once, so that the handler below cannot delete the client a second time.
    c = nullptr;
    paso = 16;
    if (e != 0) {
      error.Asigna_Texto(("Error in NCSEcwCompressFreeClient " + std::to_string(e)).c_str());
      return false;
    }
    return true;
  } catch (...) {
    if (c) {
      // The unfinished file is discarded before the client goes.
      c->Interno.reset();
      delete c;
    }
    error.Asigna_Texto(("Undefined error in Guarda_Formato_ECW_3 tr=" + std::to_string(paso)).c_str());
    return false;
  }
}

bool Graba_ECW(const TDibIG& bitmap, const char* nombre, DString& error, const TDatosCalibracionECW* calibracion,
               TMonitorProc* monitor, double ratio) {
  return Guarda_Formato_ECW_3(&bitmap, nullptr, nullptr, nombre, error, calibracion, monitor, bitmap.Ancho(),
                              bitmap.Alto_Con_Signo(), bitmap.Es_Gris(), ratio);
}

bool Graba_ECW_Lineas(TProveedorLineasECW proveedor, void* dato, const char* nombre, DString& error,
                      const TDatosCalibracionECW* calibracion, TMonitorProc* monitor, int ancho, int alto, bool gris,
                      double ratio) {
  return Guarda_Formato_ECW_3(nullptr, proveedor, dato, nombre, error, calibracion, monitor, ancho, alto, gris, ratio);
}

// ---------------------------------------------------------------------------
// The stripe writer.

TThreadCompressorECW::TThreadCompressorECW() : TThreadQOR("TThreadCompressorECW") {}

TThreadCompressorECW::~TThreadCompressorECW() {
  // The thread works with the members of this object, so it must be stopped and waited for before
  // they are destroyed.
  Para();
  TThreadQOR::Espera_Fin();
}

// Must be called before the thread starts, since Run uses these values as they stand. The
// calibration is copied, so the caller's may go as soon as this returns.
bool TThreadCompressorECW::Prepara(const char* nombre, int ancho, int alto, bool gris,
                                   const TDatosCalibracionECW* calibracion, double ratio) {
  std::lock_guard<std::mutex> g(mutex_);
  nombre_ = nombre ? nombre : "";
  ancho_ = ancho;
  alto_ = alto;
  gris_ = gris;
  ratio_ = ratio;
  error_ = terminado_ = false;
  estado_ = 0;
  franja_ = nullptr;
  texto_error_.Vacia();
  calibracion_.reset(calibracion ? new TDatosCalibracionECW(*calibracion) : nullptr);
  return true;
}

int TThreadCompressorECW::Estado() {
  std::lock_guard<std::mutex> g(mutex_);
  return estado_;
}

bool TThreadCompressorECW::Terminado_Compresion() {
  std::lock_guard<std::mutex> g(mutex_);
  return terminado_;
}

void TThreadCompressorECW::Run() {
  // The flags were cleared by Prepara: a stop asked for before the thread
  // got here must stand.
  DString error;
  bool ok = false;
  try {
    TMonitorProc monitor;
    ok = Graba_ECW_Lineas(Siguiente_Linea, this, nombre_.c_str(), error, calibracion_.get(), &monitor, ancho_, alto_,
                          gris_, ratio_);
  } catch (...) {
    error.Asigna_Texto("Undef exception in TThreadCompressorECW::Run ");
    ok = false;
  }
  std::lock_guard<std::mutex> g(mutex_);
  // A file that was completed counts as a success even if a stop was asked for too late to have an
  // effect.
  if (!ok) {
    texto_error_ = error;
    error_ = true;
  } else {
    error_ = false;
  }
  terminado_ = true;
  cambio_.notify_all();
}

// Runs on the compressor's thread, once for each row, and counts rows by itself, so stripes must
// arrive from top to bottom. `estado_` goes from 0, not started, to 1, stripe wanted; 2, stripe
// handed over; 3, being read; and 4, used up. Anyade_Bloque sets 2, and also moves 4 back to 1.
const TDibIG* TThreadCompressorECW::Siguiente_Linea(void* dato, int, int& fila) {
  auto* t = static_cast<TThreadCompressorECW*>(dato);
  std::unique_lock<std::mutex> g(t->mutex_);
  if (t->estado_ == 3) {
    ++t->fila_;
    if (t->fila_ < t->franja_->Alto()) {
      fila = t->fila_;
      return t->franja_;
    }
    // A stripe is given up only when the row after its last is asked for, because by then the last
    // row has been read. With 3 rows, the calls return 0, 1 and 2, and the fourth releases it.
    t->estado_ = 4;
    t->cambio_.notify_all();
  }
  if (t->estado_ == 0) {
    t->estado_ = 1;
    t->cambio_.notify_all();
  }
  t->cambio_.wait(g, [t] { return t->estado_ == 2 || t->error_; });
  // Without a bitmap Lee_Linea fails, which ends the compression and discards the file.
  if (t->error_) return nullptr;
  t->fila_ = 0;
  t->estado_ = 3;
  fila = 0;
  return t->franja_;
}

// Blocks until the compressor has used the stripe. Only its address is kept, so the bitmap must
// stay unchanged during the call.
bool TThreadCompressorECW::Anyade_Bloque(const TDibIG& franja, DString& error) {
  std::unique_lock<std::mutex> g(mutex_);
  cambio_.wait(g, [this] { return estado_ == 1 || terminado_; });
  if (terminado_) {
    if (error_) {
      error = texto_error_;
      return false;
    }
    // The picture is already complete, so a further stripe is ignored without an error.
    return true;
  }
  franja_ = &franja;
  estado_ = 2;
  cambio_.notify_all();
  // After the last stripe no further row is asked for, so state 4 is not reached; the end of the
  // thread wakes this wait instead.
  cambio_.wait(g, [this] { return estado_ == 4 || terminado_ || error_; });
  franja_ = nullptr;
  if (error_) {
    error = texto_error_;
    return false;
  }
  if (terminado_) return true;
  // The compressor is already waiting for more, and this lets the next call hand over its stripe.
  estado_ = 1;
  return true;
}

void TThreadCompressorECW::Para() {
  std::lock_guard<std::mutex> g(mutex_);
  // There is nothing to stop before the thread starts or after it has finished.
  if (terminado_ || !Arrancado()) return;
  texto_error_.Asigna_Texto("Stopped!");
  // The compressor sees this at its next wait for a stripe; until then it goes on with the rows it
  // has.
  error_ = true;
  cambio_.notify_all();
}

bool TThreadCompressorECW::Espera_Fin(DString& error) {
  {
    // The lock is held in its own block and released before the thread is joined, because Run
    // needs the mutex to finish. Either the whole picture was supplied or Para was called;
    // otherwise the compressor still waits for a stripe and this does not return.
    std::unique_lock<std::mutex> g(mutex_);
    if (Arrancado()) cambio_.wait(g, [this] { return terminado_; });
  }
  TThreadQOR::Espera_Fin();
  std::lock_guard<std::mutex> g(mutex_);
  if (error_) {
    error = texto_error_;
    return false;
  }
  return true;
}

// ---------------------------------------------------------------------------
// The ECW viewer's raster-writing slots.

bool TVisorECW::Graba_Raster_Crea(const char* nombre, int ancho, int alto, int& bits, int num, const uint32_t* paleta,
                                  double ratio, const char* texto, TResultadosFormato& resultados, DString& error) {
  // A negative height means rows from the top down, the only order accepted.
  if (alto >= 0) {
    error.Asigna_Texto("RMAP can only be created ydown!");
    return false;
  }
  resultados.orden_filas = -1;
  bool gris = bits <= 8 && (num <= 0 || !paleta);
  if (!gris && bits == 8 && num == 256 && paleta) {
    gris = true;
    // A palette of 256 entries counts as grey when entry `i` has the value `i` in all three
    // colours, such as 0x010101 for entry 1. The top byte is ignored.
    for (uint32_t i = 0; i < 256 && gris; ++i) gris = (paleta[i] & 0xFFFFFF) == (i | i << 8 | i << 16);
  }
  // Tells the caller which pixel depth the file will have: 8 for grey, 24 for the rest.
  bits = gris ? 8 : 24;
  std::unique_ptr<TDatosCalibracionECW> calib;
  if (texto && *texto) {
    TMapa mapa(nullptr);
    bool valido = false;
    if (!mapa.Lee_Calibracion_Texto(nombre, texto, error, valido)) return false;
    if (resultados.georreferencia) {
      mapa.Fichero_Imagen.Asigna(nombre);
      auto d = std::make_unique<TDatosCalibracionECW>();
      bool utilizable = false;
      if (!mapa.Calcula_Calibracion_ECW(*d, utilizable, error)) return false;
      // Cleared so that the caller learns that the file will not carry the georeference it asked
      // for.
      if (!utilizable) resultados.georreferencia = 0;
      if (resultados.georreferencia) {
        calib = std::move(d);
        if (mapa.Poligono_Pixel.size() > 5) resultados.georreferencia = 0;
      }
    }
  }
  compresor_ = std::make_unique<TThreadCompressorECW>();
  // The height goes in as positive, but the row that Lee_Linea derives from its sign is replaced
  // by Siguiente_Linea, so the stripes are still read from their first row.
  compresor_->Prepara(nombre, ancho, -alto, gris, calib.get(), ratio);
  compresor_->Arranca();
  // The file is opened later, on the thread: a failure there shows up in the next call that adds
  // lines or closes.
  return true;
}

bool TVisorECW::Graba_Raster_Anade_Lineas(TDibIG& filas, DString& error, TMonitorProc*) {
  if (!compresor_) {
    error.Asigna_Texto("No file is being written");
    return false;
  }
  return compresor_->Anyade_Bloque(filas, error);
}

bool TVisorECW::Graba_Raster_Cierra(bool cancelar, DString& error, TMonitorProc*) {
  if (!compresor_) {
    error.Asigna_Texto("No file is being written");
    return false;
  }
  // The stop has to come before the wait, which would not end while rows are missing.
  if (cancelar) compresor_->Para();
  const bool ok = compresor_->Espera_Fin(error);
  // Dropped after a failure too, so that another file can be started.
  compresor_.reset();
  return ok;
}
