#include "Visor_ecw.h"

#include <openjpeg.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Charts.h"
#include "Compresor_ecw.h"
#include "Idioma_gps.h"
#include "Monitor_proc.h"
#include "Registra.h"
#include "Utiles_varios.h"

namespace ecwd {

std::atomic<TFabricaDecodificadorECW> fabrica{nullptr};

bool Empieza(const char* s, const char* prefijo) { return std::strncmp(s, prefijo, std::strlen(prefijo)) == 0; }

// Line 74 of DorodEDE as the format of the missing-library message.
bool Comprueba_Libreria(const char* libreria, DString& error) {
  const char* t = Idioma_DorodEDE.Existe(74) ? Idioma_DorodEDE.Texto(74) : "";
  return Comprueba_Fichero_Programa(libreria, t && *t ? t : "Error: %s not found", error);
}

}  // namespace ecwd

// ---------------------------------------------------------------------------
// File access.

int ECW_Abre_Fichero(const char* nombre, TFitxECW*& fichero) {
  fichero = nullptr;
  if (!nombre) return kECW_No_Encontrado;
  std::string fitx = nombre;
  int64_t base = 0;
  // A name such as "rmap:4096>maps/a.rmap" opens maps/a.rmap with byte 4096 as position 0. Only
  // digits are accepted, since strtoll itself would let a sign or leading blanks through; errno is
  // cleared first because strtoll sets it on overflow and never resets it.
  if (ecwd::Empieza(nombre, "rmap:")) {
    const char* p = nombre + 5;
    const char* mayor = std::strchr(p, '>');
    if (!mayor) return kECW_No_Encontrado;
    // 64-bit offsets: streams may start beyond 2 GB in their file.
    const std::string cifras(p, mayor);
    if (cifras.empty() || cifras.find_first_not_of("0123456789") != std::string::npos) return kECW_No_Encontrado;
    errno = 0;
    base = std::strtoll(cifras.c_str(), nullptr, 10);
    if (errno != 0) return kECW_No_Encontrado;
    fitx = mayor + 1;
  }
  auto f = std::make_unique<TFitxECW>();
  if (!f->Fichero.Abre(fitx.c_str(), MODO_LEER | MODO_BINARIO | MODO_HANDLE)) return kECW_No_Encontrado;
  // An offset equal to the file size passes and gives an empty stream. On failure the unique_ptr
  // frees the object and fichero stays null; on success the caller owns it until
  // ECW_Cierra_Fichero.
  if (base > f->Fichero.Tamano64() || !f->Fichero.Posiciona64(base)) return kECW_No_Encontrado;
  f->Base = base;
  fichero = f.release();
  return kECW_Ok;
}

int ECW_Cierra_Fichero(TFitxECW* fichero) {
  delete fichero;
  return kECW_Ok;
}

int ECW_Lee_Fichero(TFitxECW* fichero, void* buffer, uint32_t longitud) {
  if (!fichero) return kECW_Error_Fichero;
  return fichero->Fichero.Lee_Bytes(buffer, longitud) ? kECW_Ok : kECW_Error_Fichero;
}

// Positions are relative to Base, here and in ECW_Posicion_Fichero: with Base 4096, position 10 is
// byte 4106 of the file.
int ECW_Posiciona_Fichero(TFitxECW* fichero, int64_t posicion) {
  if (!fichero || posicion < 0) return kECW_Error_Fichero;
  return fichero->Fichero.Posiciona64(posicion + fichero->Base) ? kECW_Ok : kECW_Error_Fichero;
}

int ECW_Posicion_Fichero(TFitxECW* fichero, int64_t& posicion) {
  if (!fichero) return kECW_Error_Fichero;
  posicion = fichero->Fichero.Posicion64() - fichero->Base;
  return kECW_Ok;
}

// Counts from Base to the end of the file, so anything stored after an embedded image is included.
int64_t ECW_Tamano_Fichero(TFitxECW* fichero) {
  return fichero ? std::max<int64_t>(0, fichero->Fichero.Tamano64() - fichero->Base) : 0;
}

// ---------------------------------------------------------------------------
// The OpenJPEG decoder.

namespace ecwd {

// OpenJPEG's stream over the file callbacks.
OPJ_SIZE_T Lee_Stream(void* buffer, OPJ_SIZE_T n, void* dato) {
  auto* f = static_cast<TFitxECW*>(dato);
  int64_t pos = 0;
  ECW_Posicion_Fichero(f, pos);
  // The request is cut to what remains: 1000 bytes asked with 300 left reads 300. OpenJPEG expects
  // -1, not 0, at the end of the stream.
  const int64_t quedan = ECW_Tamano_Fichero(f) - pos;
  if (quedan <= 0) return OPJ_SIZE_T(-1);
  const uint32_t k = uint32_t(std::min<int64_t>({int64_t(n), quedan, int64_t(UINT32_MAX)}));
  if (ECW_Lee_Fichero(f, buffer, k) != kECW_Ok) return OPJ_SIZE_T(-1);
  return k;
}

OPJ_OFF_T Salta_Stream(OPJ_OFF_T n, void* dato) {
  auto* f = static_cast<TFitxECW*>(dato);
  int64_t pos = 0;
  ECW_Posicion_Fichero(f, pos);
  if (pos + n < 0 || ECW_Posiciona_Fichero(f, pos + n) != kECW_Ok) return -1;
  return n;
}

OPJ_BOOL Busca_Stream(OPJ_OFF_T p, void* dato) {
  return ECW_Posiciona_Fichero(static_cast<TFitxECW*>(dato), p) == kECW_Ok ? OPJ_TRUE : OPJ_FALSE;
}

void Mensaje_Opj(const char* texto, void* dato) {
  if (dato && texto) static_cast<std::string*>(dato)->assign(texto);
}
void Calla_Opj(const char*, void*) {}

struct TBorraCodec {
  void operator()(opj_codec_t* c) const { opj_destroy_codec(c); }
};
struct TBorraStream {
  void operator()(opj_stream_t* s) const { opj_stream_destroy(s); }
};
struct TBorraImagen {
  void operator()(opj_image_t* i) const { opj_image_destroy(i); }
};

// Decodes a whole view at once in Pon_Vista and keeps it in pixeles_; the line readers then hand
// out its rows from top to bottom, with fila_ as the next one. The file stays open between views,
// but each view gets a codec and stream of its own.
class TDecodificadorJP2 : public TDecodificadorECW {
 public:
  ~TDecodificadorJP2() override { Cierra_Vista(); }

  int Abre_Vista(const char* nombre, TRefresco) override {
    Cierra_Vista();
    TFitxECW* f = nullptr;
    if (ECW_Abre_Fichero(nombre, f) != kECW_Ok) return kECW_No_Encontrado;
    fichero_.reset(f);
    // The first 12 bytes tell a JP2 container from a bare code stream, because OpenJPEG needs the
    // matching codec. Reading them moves the file position, which Lee_Cabecera sets back to 0.
    uint8_t firma[12] = {};
    if (ECW_Tamano_Fichero(f) < 12 || ECW_Lee_Fichero(f, firma, 12) != kECW_Ok) return Falla();
    static const uint8_t kJP2[12] = {0, 0, 0, 12, 'j', 'P', ' ', ' ', 0x0D, 0x0A, 0x87, 0x0A};
    if (std::memcmp(firma, kJP2, 12) == 0)
      formato_ = OPJ_CODEC_JP2;
    else if (firma[0] == 0xFF && firma[1] == 0x4F && firma[2] == 0xFF && firma[3] == 0x51)
      formato_ = OPJ_CODEC_J2K;
    else
      return Falla();
    std::unique_ptr<opj_codec_t, TBorraCodec> codec;
    std::unique_ptr<opj_stream_t, TBorraStream> stream;
    std::unique_ptr<opj_image_t, TBorraImagen> imagen;
    if (!Lee_Cabecera(codec, stream, imagen)) return Falla();
    const opj_image_t& im = *imagen;
    // The image area is given as two corners on a grid that need not start at 0, so the size is
    // their difference, and it must fit the signed 32-bit fields below.
    if (im.numcomps < 1 || im.x1 <= im.x0 || im.y1 <= im.y0 || im.x1 - im.x0 > uint32_t(INT32_MAX) ||
        im.y1 - im.y0 > uint32_t(INT32_MAX))
      return Falla();
    x0_ = im.x0;
    y0_ = im.y0;
    ancho_ = int32_t(im.x1 - im.x0);
    alto_ = int32_t(im.y1 - im.y0);
    // Fewer than three components: the first is grey; more: the first three.
    bandas_ = im.numcomps >= 3 ? 3 : 1;
    niveles_ = 1;
    if (opj_codestream_info_v2_t* ci = opj_get_cstr_info(codec.get())) {
      // The component with the fewest resolutions sets the limit, as one reduction applies to them
      // all. When OpenJPEG gives no stream information, niveles_ stays 1 and views decode at full
      // size.
      uint32_t n = 33;
      if (ci->m_default_tile_info.tccp_info)
        for (uint32_t c = 0; c < ci->nbcomps; ++c) n = std::min(n, ci->m_default_tile_info.tccp_info[c].numresolutions);
      niveles_ = n >= 1 && n <= 33 ? int(n) : 1;
      opj_destroy_cstr_info(&ci);
    }
    return kECW_Ok;
  }

  int Info_Fichero(TInfoFicheroECW& info) override {
    if (!fichero_) return kECW_Error;
    info = TInfoFicheroECW();
    info.Ancho = ancho_;
    info.Alto = alto_;
    info.Bandas = bandas_;
    return kECW_Ok;
  }

  TInfoVistaECW* Info_Vista() override { return &info_vista_; }

  int Pon_Vista(int, const int32_t*, int l, int t, int r, int b, int w, int h) override {
    if (!fichero_) return kECW_Error;
    // The edges are inclusive, so l = 0 and r = 99 is 100 pixels wide. Views may shrink the image
    // but not enlarge it: at most 100 output columns are accepted for that zone.
    if (w <= 0 || h <= 0 || r < l || b < t) return kECW_Tamano_Cero;
    if (w > r - l + 1 || h > b - t + 1) return kECW_Ampliacion;
    if (l < 0 || t < 0 || r >= ancho_ || b >= alto_) return kECW_Error;
    info_vista_.Izquierda = l;
    info_vista_.Arriba = t;
    info_vista_.Derecha = r;
    info_vista_.Abajo = b;
    info_vista_.Ancho = w;
    info_vista_.Alto = h;
    info_vista_.Bloques = info_vista_.Disponibles = 1;
    fila_ = 0;
    // The largest reduction whose size still covers the output.
    int k = 0;
    // Each step halves the zone, rounding up. For 1000 columns drawn as 300, one halving leaves
    // 500 and two leave 250, too few, so k ends at 1, provided the height and niveles_ allow it.
    while (k + 1 < niveles_ && ((int64_t(r - l + 1) + (int64_t(1) << (k + 1)) - 1) >> (k + 1)) >= w &&
           ((int64_t(b - t + 1) + (int64_t(1) << (k + 1)) - 1) >> (k + 1)) >= h)
      ++k;
    std::unique_ptr<opj_codec_t, TBorraCodec> codec;
    std::unique_ptr<opj_stream_t, TBorraStream> stream;
    std::unique_ptr<opj_image_t, TBorraImagen> imagen;
    if (!Lee_Cabecera(codec, stream, imagen)) return kECW_Error_Fichero;
    // OpenJPEG takes the area in full-size grid coordinates whatever the reduction, with the right
    // and bottom edges excluded; hence the image origin added and the + 1.
    if (!opj_set_decoded_resolution_factor(codec.get(), OPJ_UINT32(k)) ||
        !opj_set_decode_area(codec.get(), imagen.get(), OPJ_INT32(x0_ + l), OPJ_INT32(y0_ + t),
                             OPJ_INT32(x0_ + r + 1), OPJ_INT32(y0_ + b + 1)) ||
        !opj_decode(codec.get(), stream.get(), imagen.get()) || !opj_end_decompress(codec.get(), stream.get())) {
      Traza(("JPEG 2000: " + error_).c_str());
      return kECW_Error_Fichero;
    }
    const opj_image_t& im = *imagen;
    if (int(im.numcomps) < bandas_) return kECW_Error_Fichero;
    pixeles_.assign(size_t(w) * size_t(h) * size_t(bandas_), 0);
    std::vector<int32_t> col(static_cast<size_t>(w));
    for (int c = 0; c < bandas_; ++c) {
      const opj_image_comp_t& comp = im.comps[c];
      if (!comp.data || comp.w == 0 || comp.h == 0 || comp.prec < 1 || comp.prec > 31) return kECW_Error_Fichero;
      const int desp = comp.sgnd ? 1 << (comp.prec - 1) : 0;
      const int64_t max = (int64_t(1) << comp.prec) - 1;
      // Nearest-pixel sampling from the component's own width, so a subsampled component is
      // stretched to the output: with comp.w 500 and w 300, column 299 reads 498. The division
      // keeps every index below comp.w.
      for (int i = 0; i < w; ++i) col[size_t(i)] = int32_t(int64_t(i) * comp.w / w);
      // Blue, green, red in memory for three bands.
      const int destino = bandas_ == 3 ? 2 - c : 0;
      for (int j = 0; j < h; ++j) {
        const OPJ_INT32* fila = comp.data + size_t(int64_t(j) * comp.h / h) * comp.w;
        uint8_t* o = pixeles_.data() + size_t(j) * size_t(w) * size_t(bandas_) + size_t(destino);
        for (int i = 0; i < w; ++i, o += bandas_) {
          int64_t v = int64_t(fila[col[size_t(i)]]) + desp;
          // Clamped first, then scaled to 8 bits with rounding: a 12-bit 2048 becomes (2048 * 255
          // + 2047) / 4095 = 128.
          v = v < 0 ? 0 : v > max ? max : v;
          *o = comp.prec == 8 ? uint8_t(v) : uint8_t((v * 255 + max / 2) / max);
        }
      }
    }
    return kECW_Ok;
  }

  // fila needs room for three bytes per pixel even for a grey image, whose value is repeated. Each
  // call moves to the next row, and after the last one the answer is kECW_Error until a new view
  // is set.
  int Lee_Linea_BGR(uint8_t* fila) override {
    if (fila_ >= info_vista_.Alto || pixeles_.empty()) return kECW_Error;
    const size_t n = size_t(info_vista_.Ancho);
    const uint8_t* p = pixeles_.data() + size_t(fila_++) * n * size_t(bandas_);
    if (bandas_ == 3) {
      std::memcpy(fila, p, n * 3);
    } else {
      for (size_t i = 0; i < n; ++i) fila[3 * i] = fila[3 * i + 1] = fila[3 * i + 2] = p[i];
    }
    return kECW_Ok;
  }

  int Lee_Linea_BIL(uint8_t** filas) override {
    if (fila_ >= info_vista_.Alto || pixeles_.empty()) return kECW_Error;
    const size_t n = size_t(info_vista_.Ancho);
    const uint8_t* p = pixeles_.data() + size_t(fila_++) * n * size_t(bandas_);
    // Single bytes: the first band (the red of a colour image).
    for (size_t i = 0; i < n; ++i) filas[0][i] = p[i * size_t(bandas_) + (bandas_ == 3 ? 2 : 0)];
    return kECW_Ok;
  }

  void Cierra_Vista() override {
    fichero_.reset();
    pixeles_.clear();
    pixeles_.shrink_to_fit();
  }

 private:
  struct TBorraFitx {
    void operator()(TFitxECW* f) const { ECW_Cierra_Fichero(f); }
  };

  int Falla() {
    fichero_.reset();
    return kECW_No_Encontrado;
  }

  // Starts every decode from scratch: position 0, new stream, new codec, header read. The
  // callbacks hold raw pointers to the file and to error_, so stream and codec must go before this
  // object does; the stream gets no free function because fichero_ owns the file.
  bool Lee_Cabecera(std::unique_ptr<opj_codec_t, TBorraCodec>& codec, std::unique_ptr<opj_stream_t, TBorraStream>& stream,
                    std::unique_ptr<opj_image_t, TBorraImagen>& imagen) {
    error_.clear();
    if (ECW_Posiciona_Fichero(fichero_.get(), 0) != kECW_Ok) return false;
    stream.reset(opj_stream_create(1 << 20, OPJ_TRUE));
    codec.reset(opj_create_decompress(formato_));
    if (!stream || !codec) return false;
    opj_stream_set_user_data(stream.get(), fichero_.get(), nullptr);
    opj_stream_set_user_data_length(stream.get(), OPJ_UINT64(ECW_Tamano_Fichero(fichero_.get())));
    opj_stream_set_read_function(stream.get(), Lee_Stream);
    opj_stream_set_skip_function(stream.get(), Salta_Stream);
    opj_stream_set_seek_function(stream.get(), Busca_Stream);
    opj_set_error_handler(codec.get(), Mensaje_Opj, &error_);
    opj_set_warning_handler(codec.get(), Calla_Opj, nullptr);
    opj_set_info_handler(codec.get(), Calla_Opj, nullptr);
    opj_dparameters_t p;
    opj_set_default_decoder_parameters(&p);
    if (!opj_setup_decoder(codec.get(), &p)) return false;
    opj_image_t* im = nullptr;
    const bool ok = opj_read_header(stream.get(), codec.get(), &im);
    // Taken over before the result is tested, so an image left by a failed header read is released
    // too.
    imagen.reset(im);
    return ok && im;
  }

  std::unique_ptr<TFitxECW, TBorraFitx> fichero_;
  OPJ_CODEC_FORMAT formato_ = OPJ_CODEC_JP2;
  uint32_t x0_ = 0, y0_ = 0;
  int32_t ancho_ = 0, alto_ = 0;
  int bandas_ = 0;
  int niveles_ = 1;
  TInfoVistaECW info_vista_;
  std::vector<uint8_t> pixeles_;
  int fila_ = 0;
  std::string error_;
};

}  // namespace ecwd

TDecodificadorECW* Crea_Decodificador_JP2() { return new ecwd::TDecodificadorJP2; }

void Pon_Fabrica_Decodificador_ECW(TFabricaDecodificadorECW fabrica) { ecwd::fabrica.store(fabrica); }

bool Necesita_SDK_ECW(const char* nombre) {
  if (!nombre) return false;
  if (ecwd::Empieza(nombre, "ecwp://")) return true;
  return !ecwd::Empieza(nombre, "rmap:") && TStringNomFitx(nombre).Es_Extension("ecw");
}

// The factory is asked first, whatever the name. The caller owns the decoder and must expect null:
// without a factory, names that need the SDK get none.
TDecodificadorECW* Crea_Decodificador_ECW(const char* nombre) {
  if (TFabricaDecodificadorECW f = ecwd::fabrica.load()) return f(nombre);
  if (Necesita_SDK_ECW(nombre)) return nullptr;
  return Crea_Decodificador_JP2();
}

bool Hay_Decodificador_ECW() { return ecwd::fabrica.load() != nullptr; }

bool Comprueba_DLL_ECW(DString& error) { return ecwd::Comprueba_Libreria(kDLL_ECW, error); }
bool Comprueba_DLL_ECW_Compresor(DString& error) { return ecwd::Comprueba_Libreria(kDLL_ECW_Compresor, error); }

namespace ecwd {

// A test's decoder stands in for the SDK; without one, names that need the
// SDK answer its missing-library message.
bool Decodificador_Disponible(const char* nombre, DString& error) {
  if (fabrica.load() || !Necesita_SDK_ECW(nombre)) return true;
  return Comprueba_DLL_ECW(error);
}

}  // namespace ecwd

bool Lee_Info_ECW(const char* nombre, TDatosCalibracionECW& datos, DString& error) {
  if (!nombre) nombre = "";
  if (!ecwd::Decodificador_Disponible(nombre, error)) return false;
  std::unique_ptr<TDecodificadorECW> d(Crea_Decodificador_ECW(nombre));
  if (!d || d->Abre_Vista(nombre, nullptr) != kECW_Ok) {
    error.Asigna_Texto("Could not open view for file: ");
    error.Anade_Texto(nombre);
    return false;
  }
  TInfoFicheroECW info;
  if (d->Info_Fichero(info) != kECW_Ok) {
    error.Asigna_Texto("Could not open view for file2 : ");
    error.Anade_Texto(nombre);
    d->Cierra_Vista();
    return false;
  }
  // The OpenJPEG decoder fills in only size and bands, so for its files the units, cell, origin,
  // datum and projection are the defaults of TInfoFicheroECW.
  datos.Ancho = info.Ancho;
  datos.Alto = info.Alto;
  datos.Unidades = info.Unidades;
  datos.Celda_X = info.Celda_X;
  datos.Celda_Y = info.Celda_Y;
  datos.Origen_X = info.Origen_X;
  datos.Origen_Y = info.Origen_Y;
  datos.Datum = info.Datum;
  datos.Proyeccion = info.Proyeccion;
  d->Cierra_Vista();
  return true;
}

bool Graba_Info_ECW(const char*, const TDatosCalibracionECW&, DString& error) {
  // The header editor lives in the compressor library, never present here.
  error.Asigna_Texto("Could not load NCSEcwC.dll");
  return false;
}

void Pon_Cache_ECW(int) {}
int Lee_Cache_ECW() { return 1100000; }

// ---------------------------------------------------------------------------
// Progressive views.

TDibIG* TVistaECWP::Bitmap() {
  // Created on first request and kept. There is no lock in here: Refresca_Vista calls it with the
  // cache's mutex held, which also protects the readers' copy.
  if (Imagen) return Imagen.get();
  if (Bits <= 0) return nullptr;
  auto b = std::make_unique<TDibIG>();
  if (!b->Crea(Ancho, -Alto, Bits, Bits == 8 ? 256 : 0, nullptr)) return nullptr;
  if (Bits == 8) b->Paleta_Grises();
  Imagen = std::move(b);
  return Imagen.get();
}

// Only an exact match of name, zone and size counts, so a zone one pixel wider is another view.
// The mutex is recursive because Refresca_Vista calls this while already holding it.
std::shared_ptr<TVistaECWP> TCacheVistasECWP::Busca(const char* fuente, int l, int t, int r, int b, int w, int h) {
  std::lock_guard<std::recursive_mutex> g(Cerrojo);
  for (auto it = vistas_.rbegin(); it != vistas_.rend(); ++it) {
    const TVistaECWP& v = **it;
    if (v.Izquierda == l && v.Arriba == t && v.Derecha == r && v.Abajo == b && v.Ancho == w && v.Alto == h &&
        v.Fuente == (fuente ? fuente : ""))
      return *it;
  }
  return nullptr;
}

std::shared_ptr<TVistaECWP> TCacheVistasECWP::Anyade(const char* fuente, int l, int t, int r, int b, int w, int h,
                                                     int bits) {
  // Does not look for an equal view, so the caller tries Busca first. The view dropped when the
  // cache is full is the earliest added; being found by Busca does not renew it.
  std::lock_guard<std::recursive_mutex> g(Cerrojo);
  // A removed view lives on while a reader or a refresh still holds it.
  if (int(vistas_.size()) >= kMax_Vistas) vistas_.erase(vistas_.begin());
  auto v = std::make_shared<TVistaECWP>();
  v->Fuente = fuente ? fuente : "";
  v->Izquierda = l;
  v->Arriba = t;
  v->Derecha = r;
  v->Abajo = b;
  v->Ancho = w;
  v->Alto = h;
  v->Bits = bits;
  vistas_.push_back(v);
  return v;
}

int TCacheVistasECWP::Num_Vistas() {
  std::lock_guard<std::recursive_mutex> g(Cerrojo);
  return int(vistas_.size());
}

void TCacheVistasECWP::Vacia() {
  std::lock_guard<std::recursive_mutex> g(Cerrojo);
  vistas_.clear();
}

TCacheVistasECWP& Cache_Vistas_ECWP() {
  static TCacheVistasECWP cache;
  return cache;
}

// ---------------------------------------------------------------------------
// The viewer.

TVisorECW::TVisorECW() = default;

TVisorECW::~TVisorECW() {
  // A stripe writer never closed is stopped and waited for.
  if (compresor_) {
    DString e;
    compresor_->Para();
    compresor_->Espera_Fin(e);
  }
  TVisorECW::Cierra();
}

void TVisorECW::Cierra() {
  Progresivo = false;
  if (vista_) {
    vista_->Cierra_Vista();
    vista_.reset();
  }
  Lista_Bandas.clear();
}

bool TVisorECW::Abre(const char* nombre, DString& error, bool) {
  if (!nombre) nombre = "";
  if (!ecwd::Decodificador_Disponible(nombre, error)) return false;
  // The library check comes before this, so when it fails the image already open stays usable;
  // later failures leave the viewer closed.
  Cierra();
  Nombre_Fichero.Asigna(nombre);
  const bool stream = Tipo_Fuente() != 0;
  std::unique_ptr<TDecodificadorECW> d(Crea_Decodificador_ECW(nombre));
  if (!d || d->Abre_Vista(nombre, stream ? Refresca_Vista : nullptr) != kECW_Ok) {
    error.Asigna_Texto("Could not open view for file (3) ");
    error.Anade_Texto(nombre);
    return false;
  }
  TInfoFicheroECW info;
  if (d->Info_Fichero(info) != kECW_Ok || info.Ancho <= 0 || info.Alto <= 0 || info.Bandas <= 0) {
    error.Asigna_Texto("Could not open view for file (4): ");
    error.Anade_Texto(nombre);
    d->Cierra_Vista();
    return false;
  }
  Ancho = info.Ancho;
  Alto = -info.Alto;
  Num_Bandas = info.Bandas;
  Lista_Bandas.resize(size_t(Num_Bandas));
  for (int i = 0; i < Num_Bandas; ++i) Lista_Bandas[size_t(i)] = i;
  if (stream) {
    if (TInfoVistaECW* iv = d->Info_Vista()) iv->Cliente = this;
    Progresivo = true;
  }
  vista_ = std::move(d);
  return true;
}

int TVisorECW::Tipo_Fuente() { return std::strncmp(Nombre_Fichero.Texto(), "ecwp://", 7) == 0 ? 2 : 0; }

bool TVisorECW::Estado_Fuente(double& numero, DString& texto) {
  if (std::strncmp(Nombre_Fichero.Texto(), "ecwp://", 7) != 0) return false;
  numero = 0.5;
  texto.Asigna_Texto("TVisorECW::!!");
  return true;
}

uint32_t* TVisorECW::Copia_Paleta(int& num) {
  num = 0;
  if (Bits_Por_Pixel() != 8) return nullptr;
  auto* p = new uint32_t[256];
  for (uint32_t i = 0; i < 256; ++i) p[i] = i | i << 8 | i << 16;
  num = 256;
  return p;
}

int TVisorECW::Lee_Lineas(TDibIG& bitmap, TMonitorProc* monitor) {
  const int filas = bitmap.Alto();
  if (monitor) {
    monitor->Posicion = 0;
    monitor->Total = filas;
  }
  const int64_t bf = bitmap.Bytes_Fila();
  for (int r = 0; r < filas; ++r) {
    uint8_t* fila = bitmap.Bits() + int64_t(r) * bf;
    const int e = Num_Bandas == 3 ? vista_->Lee_Linea_BGR(fila) : vista_->Lee_Linea_BIL(&fila);
    if (e != kECW_Ok) return e;
    if (monitor) {
      monitor->Posicion = r;
      // Cancelling counts as success: the rows not yet read keep what the new bitmap held, and the
      // caller still receives it.
      if (monitor->Cancelado()) return kECW_Ok;
    }
  }
  return kECW_Ok;
}

void TVisorECW::Pide_Vista(const TVistaECWP& v) {
  vista_->Pon_Vista(Num_Bandas, Lista_Bandas.data(), v.Izquierda, v.Arriba, v.Derecha, v.Abajo, v.Ancho, v.Alto);
}

bool TVisorECW::Lee_Zona(const TRectIG& origen, const TRectIG& destino, TParamsSubTDib* params) {
  if (!params || !params->bitmap) return false;
  TCriticalSectionQOREntra s(&seccion_);
  try {
    return Lee_Zona_Cerrada(origen, destino, *params);
  } catch (...) {
    return false;
  }
}

bool TVisorECW::Lee_Zona_Cerrada(const TRectIG& origen, const TRectIG& destino, TParamsSubTDib& P) {
  if (!vista_) return false;
  if (P.repinta) {
    // The refresh reads them on the decoder's thread.
    std::lock_guard<std::mutex> g(mutex_evento_);
    Repinta = P.repinta;
    Dato_Repinta = P.dato_repinta;
  }
  const int pedido_w = destino.Ancho(), pedido_h = destino.Alto();
  int l = origen.left, t = origen.top, r = origen.right, b = origen.bottom;
  int w = pedido_w, h = pedido_h;
  const int W = Ancho, H = std::abs(Alto);
  if (r >= W) {
    // A zone past the right edge loses the same share of output: with W 1000, columns 900 to 1100
    // drawn as 200 become 200 * 99 / 200 + 1 = 100 pixels for columns 900 to 999. An edge equal to
    // W is only moved back by one. The bitmap can therefore be smaller than destino.
    if (r > W) w = int(double(w) * (W - 1 - l) / (r - l) + 1);
    r = W - 1;
  }
  if (b >= H) {
    if (b > H) h = int(double(h) * (H - 1 - t) / (b - t) + 1);
    b = H - 1;
  }
  w = std::min(w, r - l + 1);
  h = std::min(h, b - t + 1);

  std::shared_ptr<TVistaECWP> vista;
  bool nueva = false;
  // Entered in the cache before Pon_Vista, because refreshes can start on the decoder's thread as
  // soon as the view is set and Refresca_Vista drops data for a view it cannot find.
  if (Progresivo) {
    TCacheVistasECWP& cache = Cache_Vistas_ECWP();
    vista = cache.Busca(Nombre_Fichero.Texto(), l, t, r, b, w, h);
    if (!vista) {
      vista = cache.Anyade(Nombre_Fichero.Texto(), l, t, r, b, w, h, Bits_Por_Pixel());
      nueva = true;
    }
  }
  const int e = vista_->Pon_Vista(Num_Bandas, Lista_Bandas.data(), l, t, r, b, w, h);
  // A wrong size leaves the image open for the next request; the other errors of Pon_Vista close
  // it, and zones then fail until Abre is called again.
  if (e == kECW_Ampliacion || e == kECW_Tamano_Cero) {
    P.error.Asigna_Texto("ECW error: Supersample or Zero Size.");
    return false;
  }
  if (e != kECW_Ok) {
    const std::string m = std::string("Could not open view ") + " Error = " + std::to_string(e);
    Traza(m.c_str());
    P.error.Asigna_Texto(m.c_str());
    Cierra();
    return false;
  }
  if (!Progresivo) {
    TDibIG nuevo;
    const int bits = Bits_Por_Pixel();
    if (!nuevo.Crea(w, -h, bits, bits == 8 ? 256 : 0, nullptr)) return false;
    if (bits == 8) nuevo.Paleta_Grises();
    // Lines go to a separate bitmap, swapped in only at the end, so a read error leaves the
    // caller's one untouched.
    if (Lee_Lineas(nuevo, P.monitor) != kECW_Ok) {
      Cierra();
      return false;
    }
    P.bitmap->Intercambia(nuevo);
    P.estado = 1;
    return true;
  }
  const int64_t T = pedido_w > 2000 || pedido_h > 2000 ? 60000 : 6000;
  if (nueva || !P.multithread) {
    int esperas = 0;
    const int64_t inicio = Ticks_Ms();
    int64_t ultima = inicio;
    for (;;) {
      double completado;
      bool lista;
      {
        std::lock_guard<std::recursive_mutex> g(Cache_Vistas_ECWP().Cerrojo);
        completado = vista->Completado;
        lista = vista->Lista;
      }
      // With multithread the first refresh is enough, or three waits of up to a second each.
      // Without it the view must also reach 95 percent.
      if ((lista || esperas >= 3) && (completado >= 0.95 || P.multithread)) break;
      TEventQOR evento;
      {
        std::lock_guard<std::mutex> g(mutex_evento_);
        // The event lives on this stack, so it is published and withdrawn under the mutex that
        // Refresca_Vista holds while activating it. A refresh landing just before this is not
        // signalled, but the wait ends within a second and the state is read again.
        evento_ = &evento;
      }
      const uint32_t r_espera = evento.Espera(1000);
      {
        std::lock_guard<std::mutex> g(mutex_evento_);
        evento_ = nullptr;
      }
      if (r_espera == TEventQOR::ESPERA_ACTIVADO) {
        ultima = Ticks_Ms();
        if (!P.multithread && completado < 0.95) Pide_Vista(*vista);
      } else {
        Pide_Vista(*vista);
      }
      ++esperas;
      const int64_t ahora = Ticks_Ms();
      // With T at 6000, gives up after more than 6 seconds without a refresh or 12 in all. Marking
      // the view complete lets the loop accept a part above 10 percent, so the old value is read
      // first.
      if (ahora - ultima > T || ahora - inicio > 2 * T) {
        std::lock_guard<std::recursive_mutex> g(Cache_Vistas_ECWP().Cerrojo);
        const bool algo = vista->Completado > 0.1;
        vista->Completado = 1.0;
        if (!algo) {
          P.error.Asigna_Texto("TimeOut error reading ECWP");
          return false;
        }
      }
    }
  }
  {
    std::lock_guard<std::recursive_mutex> g(Cache_Vistas_ECWP().Cerrojo);
    // Copied under the cache's mutex because a refresh may be writing these rows. If nothing has
    // arrived yet the call still returns true, with the bitmap untouched and completado_medio at
    // 0.01.
    if (vista->Imagen && vista->Lista) {
      P.bitmap->Copia(*vista->Imagen);
      P.completado_medio = vista->Completado;
    } else {
      P.completado_medio = 0.01;
    }
  }
  P.estado = 1;
  return true;
}

int Refresca_Vista(TDecodificadorECW* decodificador) {
  try {
    TInfoVistaECW* info = decodificador ? decodificador->Info_Vista() : nullptr;
    if (!info || !info->Cliente) return 0;
    auto* visor = static_cast<TVisorECW*>(info->Cliente);
    if (info->Bloques <= 0) return 0;
    const double completado = std::max(0.01, double(info->Disponibles) / double(info->Bloques));
    TCacheVistasECWP& cache = Cache_Vistas_ECWP();
    int resultado = 0;
    bool hallada = false;
    {
      std::lock_guard<std::recursive_mutex> g(cache.Cerrojo);
      std::shared_ptr<TVistaECWP> v = cache.Busca(visor->Nombre_Fichero.Texto(), info->Izquierda, info->Arriba,
                                                  info->Derecha, info->Abajo, info->Ancho, info->Alto);
      if (!v) return 0;
      hallada = true;
      if (TDibIG* b = v->Bitmap()) {
        const int64_t bf = b->Bytes_Fila();
        for (int r = 0; r < b->Alto() && resultado == 0; ++r) {
          uint8_t* fila = b->Bits() + int64_t(r) * bf;
          resultado = visor->Num_Bandas == 3 ? decodificador->Lee_Linea_BGR(fila)
                                             : decodificador->Lee_Linea_BIL(&fila);
        }
        if (resultado == 0) {
          v->Completado = completado;
          v->Lista = true;
        }
      }
    }
    if (hallada && resultado == 0) {
      // The cache's mutex is already released, so the two are not held together here. A waiting
      // reader is woken; only without one is a repaint asked for. Repinta runs with this mutex
      // held and must not read a zone from this viewer on the same thread, as Lee_Zona_Cerrada
      // locks it again.
      std::lock_guard<std::mutex> g(visor->mutex_evento_);
      if (visor->evento_)
        visor->evento_->Activa();
      else if (visor->Repinta)
        visor->Repinta(visor->Dato_Repinta, -1.0);
    }
    return resultado;
  } catch (...) {
    return 0;
  }
}
