#pragma once
// TOP50 sheets: topographic sheets of an outside map product that only its
// side library can open, calibrate and draw. This is the program's side of
// that library ("VetraTOP50.so" with its helper "datoumpl.so", which comes
// packed in "dataux.dat", all in the program folder): the installation check
// before every use, the one-time start, the seven library functions with
// their records, and TVisorTOP50, the large-image viewer through which a
// sheet reads like any other large picture. The library draws into an
// off-screen surface; the hidden paint form only lends it a window and a size.
#include <cstdint>
#include <functional>

#include "Dstring.h"
#include "Rect_ig.h"
#include "Visor_grandes_bitmaps.h"

extern "C" {

// One open sheet (the first 8 bytes are the library's).
struct TDatosDibTOP50 {
  uint8_t Libreria[8];
  int32_t Ancho;
  int32_t Alto;
};
static_assert(sizeof(TDatosDibTOP50) == 16, "the sheet record is 16 bytes");

#pragma pack(push, 4)
struct TPuntoCalibracionTOP50 {
  int32_t X, Y;
  double Latitud, Longitud;
};
// A sheet's calibration, filled by the library.
struct TDatosCalibracionTOP50 {
  uint8_t Reservado[4];
  char Datum[96];
  int32_t Ancho;
  int32_t Alto;
  TPuntoCalibracionTOP50 Puntos[10];
  int32_t Num_Puntos;  // at most 10 are read
};
#pragma pack(pop)
static_assert(sizeof(TDatosCalibracionTOP50) == 352, "the calibration record is 352 bytes");

// What the library draws into, in place of a drawing context: rows of 32-bit
// blue, green, red, unused bytes, top row first.
struct TSuperficieTOP50 {
  uint8_t* Bits;
  int32_t Ancho;
  int32_t Alto;
  int32_t Bytes_Linea;
};

using TInit_Top50_DLL = void (*)(void* ventana);
using TSet_TOP50_Folders = void (*)(const char* carpetas);
// Texts are returned in the caller's buffer of `tamano` bytes.
using TGet_Map_List_TOP50 = const char* const* (*)(char* error, int32_t tamano);
using TAbre_Mapa_TOP50 = bool (*)(const char* nombre, TDatosDibTOP50* datos, char* error, int32_t tamano);
using TAbre_Zona_TOP50 = bool (*)(TDatosDibTOP50* datos, int32_t cx, int32_t cy, int32_t ancho, int32_t alto,
                                  double escala, TSuperficieTOP50* superficie);
using TCierra_Mapa_TOP50 = void (*)(TDatosDibTOP50* datos);
using TLee_Calibracion_TOP50 = bool (*)(const char* nombre, TDatosCalibracionTOP50* datos, char* error,
                                        int32_t tamano);
}

// The hidden window the library draws through (a form of the interface that
// the program makes at start-up). Its client size may be set from any thread.
class TFormaPaintTOP50 {
 public:
  virtual ~TFormaPaintTOP50() = default;
  virtual void* Ventana() = 0;
  virtual void Pon_Cliente(int ancho, int alto) = 0;
  virtual TRectIG Cliente() = 0;
};
// Not owned; null removes it.
void Pon_Forma_Paint_TOP50(TFormaPaintTOP50* forma);
TFormaPaintTOP50* Forma_Paint_TOP50();

namespace top50 {
inline constexpr const char* BIBLIOTECA = "VetraTOP50.so";
inline constexpr const char* AYUDANTE = "datoumpl.so";
inline constexpr const char* PAQUETE = "dataux.dat";
inline constexpr double ESCALA_MAXIMA = 4.0;
inline constexpr int GRIS_PLACEHOLDER = 153;
// The library's functions, bound on first use (null before or without it).
struct TFunciones {
  TInit_Top50_DLL Init = nullptr;
  TSet_TOP50_Folders Set_Folders = nullptr;
  TGet_Map_List_TOP50 Get_Map_List = nullptr;
  TAbre_Mapa_TOP50 Abre_Mapa = nullptr;
  TAbre_Zona_TOP50 Abre_Zona = nullptr;
  TCierra_Mapa_TOP50 Cierra_Mapa = nullptr;
  TLee_Calibracion_TOP50 Lee_Calibracion = nullptr;
};
// Binds the functions (the check must have passed); null when the library
// cannot be loaded or lacks one.
const TFunciones* Funciones();
// Forgets the library and the start (tests that swap the program folder).
void Olvida();
}  // namespace top50

// The installation check before every use: true when the library can be used.
bool Comprueba_Top50(DString& error);
// Makes the paint form and starts the library once per run.
void Inicia_Top50();
bool Lee_Calibracion_Top50(const char* nombre, TDatosCalibracionTOP50& datos, DString& error);
// The sheet name the library knows: without a leading backslash and cut at ".top50".
DString Nombre_Hoja_TOP50(const char* nombre);

class TVisorTOP50 : public TVisorGrandesBitmaps {
 public:
  TVisorTOP50();
  ~TVisorTOP50() override;
  void Cierra() override;
  bool Abre(const char* nombre, DString& error, bool solo_lectura) override;
  bool Lee_Zona(const TRectIG& origen, const TRectIG& destino, TParamsSubTDib* params) override;
  int Bits_Por_Pixel() const override { return 4; }

 private:
  TDatosDibTOP50 datos_{};
  bool abierta_ = false;
};
