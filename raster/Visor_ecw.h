#pragma once
// ECW and JPEG 2000 images: the large-image viewer TVisorECW, the size and
// georeference of a file, and the file access that lets a decoder read a
// stream stored inside another file ("rmap:" + byte offset + ">" + name).
//
// The viewer talks to a decoder through the small interface
// TDecodificadorECW (open a view, file and view information, set the view,
// read a line as blue-green-red or as single bytes, close). JPEG 2000 files
// and streams are decoded by OpenJPEG behind it; ECW files, "ecwp://" image
// servers and the ECW tiles of RMAP files need the vendor's SDK, which does
// not exist on this platform: they answer the "library not found" message.
// Tests install a decoder of their own (Pon_Fabrica_Decodificador_ECW).
//
// Image-server streams arrive progressively: a view is asked for, the
// decoder refreshes it from a thread of its own as data arrives, and the
// views are kept in a process-wide cache of ten (TCacheVistasECWP), keyed by
// source name, rectangle and output size, each shared by its users until the
// last use ends.
//
// Every Lee_Zona of one viewer runs under its lock.
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "Dstring.h"
#include "Fichero_qor.h"
#include "Nom_fitx.h"
#include "Thread_qor.h"
#include "Visor_grandes_bitmaps.h"

struct TDatosCalibracionECW;
class TThreadCompressorECW;

// Error codes of the decoder calls (those of the vendor's SDK).
inline constexpr int kECW_Ok = 0;
inline constexpr int kECW_Error = 1;
inline constexpr int kECW_Ampliacion = 56;   // a view larger than its area
inline constexpr int kECW_Tamano_Cero = 57;  // a view of no size
inline constexpr int kECW_No_Encontrado = 85;
inline constexpr int kECW_Error_Fichero = 91;

// The file of a stream: a file plus the byte where the stream starts.
struct TFitxECW {
  TFicheroQOR Fichero;
  int64_t Base = 0;
};

// The file callbacks every decoder reads through. A name "rmap:" + decimal
// offset + ">" + file reads the stream at that offset of the file; positions
// count from the stream's start.
int ECW_Abre_Fichero(const char* nombre, TFitxECW*& fichero);
int ECW_Cierra_Fichero(TFitxECW* fichero);
int ECW_Lee_Fichero(TFitxECW* fichero, void* buffer, uint32_t longitud);
int ECW_Posiciona_Fichero(TFitxECW* fichero, int64_t posicion);
int ECW_Posicion_Fichero(TFitxECW* fichero, int64_t& posicion);
// Bytes of the stream from its start to the end of the file.
int64_t ECW_Tamano_Fichero(TFitxECW* fichero);

// What a decoder tells of its file.
struct TInfoFicheroECW {
  int32_t Ancho = 0, Alto = 0;
  int32_t Bandas = 0;
  int32_t Unidades = 0;
  double Celda_X = 1.0, Celda_Y = 1.0;
  double Origen_X = 0, Origen_Y = 0;
  DString Datum, Proyeccion;
};

// What it tells of the view last set; the client is the decoder's user's.
struct TInfoVistaECW {
  void* Cliente = nullptr;
  int32_t Izquierda = 0, Arriba = 0, Derecha = 0, Abajo = 0;
  int32_t Ancho = 0, Alto = 0;
  int64_t Bloques = 0;      // blocks in the view
  int64_t Disponibles = 0;  // blocks available when it was set
};

class TDecodificadorECW {
 public:
  // Called by a stream's decoder, from a thread of its own, when more of its
  // view has arrived.
  using TRefresco = int (*)(TDecodificadorECW* vista);

  virtual ~TDecodificadorECW() = default;
  virtual int Abre_Vista(const char* nombre, TRefresco refresco) = 0;
  virtual int Info_Fichero(TInfoFicheroECW& info) = 0;
  virtual TInfoVistaECW* Info_Vista() = 0;
  // Right and bottom inclusive; the output is never larger than the area.
  virtual int Pon_Vista(int bandas, const int32_t* lista, int izquierda, int arriba, int derecha, int abajo,
                        int ancho, int alto) = 0;
  // The next line of the view: blue, green, red; or one byte per pixel.
  virtual int Lee_Linea_BGR(uint8_t* fila) = 0;
  virtual int Lee_Linea_BIL(uint8_t** filas) = 0;
  virtual void Cierra_Vista() = 0;
};

// The decoder for a name: a test's when one is installed, else OpenJPEG for
// anything that does not need the vendor's SDK; null for those that do.
using TFabricaDecodificadorECW = TDecodificadorECW* (*)(const char* nombre);
void Pon_Fabrica_Decodificador_ECW(TFabricaDecodificadorECW fabrica);
TDecodificadorECW* Crea_Decodificador_ECW(const char* nombre);
// The OpenJPEG decoder itself (JP2 files and J2K codestreams).
TDecodificadorECW* Crea_Decodificador_JP2();

// ECW files, "ecwp://" streams: only the vendor's SDK reads them.
bool Necesita_SDK_ECW(const char* nombre);
// ECW images can be decoded in this program: a decoder stands in for the
// vendor's SDK (which does not exist on this system).
bool Hay_Decodificador_ECW();

// The decoder library in the program folder; otherwise the language file's
// message with its name and the path looked for.
bool Comprueba_DLL_ECW(DString& error);
// The compressor library likewise.
bool Comprueba_DLL_ECW_Compresor(DString& error);
inline constexpr char kDLL_ECW[] = "libNCSEcw.so";
inline constexpr char kDLL_ECW_Compresor[] = "libNCSEcwC.so";

bool Lee_Info_ECW(const char* nombre, TDatosCalibracionECW& datos, DString& error);
bool Graba_Info_ECW(const char* nombre, const TDatosCalibracionECW& datos, DString& error);
void Pon_Cache_ECW(int valor);
int Lee_Cache_ECW();

// One view of a progressive image.
struct TVistaECWP {
  DString Fuente;
  int32_t Izquierda = 0, Arriba = 0, Derecha = 0, Abajo = 0;
  int32_t Ancho = 0, Alto = 0;
  double Completado = 0;
  bool Lista = false;
  int32_t Bits = 0;
  std::unique_ptr<TDibIG> Imagen;

  // Made on first use; none at 0 bits or fewer.
  TDibIG* Bitmap();
};

class TCacheVistasECWP {
 public:
  static constexpr int kMax_Vistas = 10;
  // The recursive lock that the refresh holds while it reads into a view.
  std::recursive_mutex Cerrojo;

  std::shared_ptr<TVistaECWP> Busca(const char* fuente, int l, int t, int r, int b, int w, int h);
  std::shared_ptr<TVistaECWP> Anyade(const char* fuente, int l, int t, int r, int b, int w, int h, int bits);
  int Num_Vistas();
  void Vacia();

 private:
  std::vector<std::shared_ptr<TVistaECWP>> vistas_;
};
TCacheVistasECWP& Cache_Vistas_ECWP();

class TVisorECW : public TVisorGrandesBitmaps {
 public:
  TStringNomFitx Nombre_Fichero;
  int32_t Num_Bandas = 0;
  std::vector<int32_t> Lista_Bandas;
  bool Progresivo = false;
  // The repaint callback of the last read that carried one.
  void (*Repinta)(void*, double) = nullptr;
  void* Dato_Repinta = nullptr;

  TVisorECW();
  ~TVisorECW() override;

  void Cierra() override;
  bool Abre(const char* nombre, DString& error, bool solo_lectura) override;
  bool Lee_Zona(const TRectIG& origen, const TRectIG& destino, TParamsSubTDib* params) override;
  bool Admite_Niveles() const override { return true; }
  int Bits_Por_Pixel() const override { return 8 * Num_Bandas; }
  int Tipo_Fuente() override;
  bool Estado_Fuente(double& numero, DString& texto) override;
  uint32_t* Copia_Paleta(int& num) override;
  bool Graba_Raster_Crea(const char* nombre, int ancho, int alto, int& bits, int num, const uint32_t* paleta,
                         double ratio, const char* texto, TResultadosFormato& resultados, DString& error) override;
  bool Graba_Raster_Anade_Lineas(TDibIG& filas, DString& error, TMonitorProc* monitor) override;
  bool Graba_Raster_Cierra(bool cancelar, DString& error, TMonitorProc* monitor) override;

  // The stripe writer, while one runs.
  TThreadCompressorECW* Compresor() const { return compresor_.get(); }
  bool Abierto() const { return vista_ != nullptr; }

 private:
  friend int Refresca_Vista(TDecodificadorECW* vista);
  // The rows of the current view into the bitmap; 0 or the decoder's code.
  int Lee_Lineas(TDibIG& bitmap, TMonitorProc* monitor);
  void Pide_Vista(const TVistaECWP& v);
  bool Lee_Zona_Cerrada(const TRectIG& origen, const TRectIG& destino, TParamsSubTDib& P);

  std::unique_ptr<TDecodificadorECW> vista_;
  TCriticalSectionQOR seccion_;
  // The wake-up of a waiting progressive read.
  std::mutex mutex_evento_;
  TEventQOR* evento_ = nullptr;
  std::unique_ptr<TThreadCompressorECW> compresor_;
};

// The refresh of progressive views, called by a stream's decoder.
int Refresca_Vista(TDecodificadorECW* vista);
