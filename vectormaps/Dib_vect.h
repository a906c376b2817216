#pragma once
// The vector content of one cell of a fast vector map: one array of points
// shared by the cell's lines and areas, the feature records, a pool of names
// and point labels. Reads and writes the stored cell block (content versions
// 1 to 9 read, 9 written; plain or zlib, optionally RC5-enciphered), draws the
// cell in two passes and finds the vertex nearest to a point.
//
// Every count, run and offset of a block is checked against the block: a
// block that does not hold what it claims fails to read (the cell is then
// absent) instead of reading outside its arrays. Point indexes are 32-bit in
// memory, so a cell may hold any number of points.
#include <cstdint>
#include <string>
#include <vector>

#include "Dstring.h"
#include "Rect_ig.h"

class IDC;
class IDCvar;
class TFicheroQOR;
class TCapaPolilineas;
class TCapasPolilineas;
struct TColorIG;

namespace dib_vect {
// Packed coordinates of version 9 run over [2, 4093] inside the cell box.
inline constexpr int Empaquetado_Min = 2;
inline constexpr int Empaquetado_Max = 4093;
// Stored block sizes are written as 6824 - 2 x size.
inline constexpr int32_t Base_Tamanyo = 6824;
// The most bytes deflate turns one compressed byte back into.
inline constexpr int64_t Razon_Max_Zlib = 1032;
inline constexpr int Rondas_RC5 = 12;
inline constexpr int Bytes_Registro_V9 = 7;
inline constexpr int Max_Puntos_Registro = 1023;

inline int32_t Palabra_Tamanyo(int32_t n) { return Base_Tamanyo - 2 * n; }
// The size a stored word gives; negative for a word that cannot come from a
// size (odd words are tolerated by the 2345 rule of older writers only).
int32_t Tamanyo_De_Palabra(int32_t w);

// One axis value packed into 12 bits (see the cell block's description).
int Empaqueta(double v, double minimo, double maximo);
double Desempaqueta(int q, double minimo, double maximo);
}  // namespace dib_vect

// One line or area of a cell. The first seven bytes are also the stored record
// of content version 9.
struct TPolilineaFast {
  uint32_t Palabra = 0x00FFFFFFu;  // bits 0-23 id, 24 arrows, 25-26 kind, 27-31 spare
  uint8_t Capa_Puntos[3] = {0, 0, 0};  // 24-bit: bits 0-13 layer id, 14-23 point count
  uint8_t Extra = 0;                   // the byte after the stored record
  TCapaPolilineas* Capa = nullptr;
  double X_Min = 0, X_Max = 0, Y_Max = 0, Y_Min = 0;
  int32_t Primer_Punto = -1;
  int32_t Offset_Nombre = 0;  // > 0 and a pool present: the name

  int32_t Id() const {
    int32_t v = int32_t(Palabra & 0xFFFFFFu);
    return (v & 0x800000) ? v - 0x1000000 : v;
  }
  void Pon_Id(int32_t id) { Palabra = (Palabra & ~0xFFFFFFu) | (uint32_t(id) & 0xFFFFFFu); }
  bool Flechas() const { return (Palabra >> 24) & 1u; }
  void Pon_Flechas(bool f) { Palabra = f ? (Palabra | (1u << 24)) : (Palabra & ~(1u << 24)); }
  int Tipo() const { return int((Palabra >> 25) & 3u); }
  void Pon_Tipo(int t) { Palabra = (Palabra & ~(3u << 25)) | ((uint32_t(t) & 3u) << 25); }
  bool Es_Area() const { return Tipo() == 3; }
  uint32_t Valor24() const {
    return uint32_t(Capa_Puntos[0]) | (uint32_t(Capa_Puntos[1]) << 8) | (uint32_t(Capa_Puntos[2]) << 16);
  }
  void Pon_Valor24(uint32_t v) {
    Capa_Puntos[0] = uint8_t(v);
    Capa_Puntos[1] = uint8_t(v >> 8);
    Capa_Puntos[2] = uint8_t(v >> 16);
  }
  int Id_Capa() const { return int(Valor24() & 0x3FFFu); }
  void Pon_Id_Capa(int id) { Pon_Valor24((Valor24() & ~0x3FFFu) | (uint32_t(id) & 0x3FFFu)); }
  int Num_Puntos() const { return int((Valor24() >> 14) & 0x3FFu); }
  void Pon_Num_Puntos(int n) { Pon_Valor24((Valor24() & 0x3FFFu) | ((uint32_t(n) & 0x3FFu) << 14)); }
  // The builder's reset before it fills a record.
  void Prepara();
  // The seven stored bytes.
  void A_Registro(uint8_t r[7]) const;
  void De_Registro(const uint8_t r[7]);
};

// A point label.
struct TLabelFast {
  float X = 0, Y = 0;
  DString Texto;
  int32_t Id_Capa = 0;
  TCapaPolilineas* Capa = nullptr;
};

class TDibVect {
 public:
  TDibVect() = default;
  virtual ~TDibVect() = default;
  TDibVect(const TDibVect&) = delete;
  TDibVect& operator=(const TDibVect&) = delete;

  // Cell box: x0 west, x1 east, y1 north, y0 south.
  double X0 = 0, X1 = 0, Y1 = 0, Y0 = 0;
  float Tolerancia_Borde = 0;
  std::vector<float> Puntos;  // x, y per point
  std::vector<TPolilineaFast> Polilineas;
  // Names gathered while a cell is built, separated by two 0xAC bytes.
  std::string Texto_Nombres;
  std::vector<char> Pool_Nombres;  // as read, each name ending in NUL
  std::vector<TLabelFast> Labels;

  int32_t Num_Puntos() const { return int32_t(Puntos.size() / 2); }
  int32_t Num_Polilineas() const { return int32_t(Polilineas.size()); }
  float Px(int i) const { return Puntos[size_t(i) * 2]; }
  float Py(int i) const { return Puntos[size_t(i) * 2 + 1]; }

  void Libera();
  // One stored block (storage mode 0 plain, 1 zlib); a key enciphers it.
  bool Lee(TFicheroQOR& f, int modo, const uint8_t* clave, int longitud_clave, TCapasPolilineas* capas,
           int16_t version);
  // Mode 1 in two steps, so that a shared file is held only while the bytes
  // are read: the block's size words and payload at the file's position, then
  // deciphering (with a key), inflating and reading them.
  static bool Lee_Bloque(TFicheroQOR& f, std::vector<uint8_t>& comprimido, int32_t& tamano);
  bool Lee_Comprimido(std::vector<uint8_t>& comprimido, int32_t tamano, const uint8_t* clave, int longitud_clave,
                      TCapasPolilineas* capas, int16_t version);
  bool Lee_Datos(TFicheroQOR& f, TCapasPolilineas* capas, int16_t version);
  bool Graba(TFicheroQOR& f, int modo, const uint8_t* clave, int longitud_clave, int16_t version);
  bool Graba_Datos(TFicheroQOR& f, int16_t version);

  // One drawing pass (0 casings and areas, 1 lines and labels). filtro: 0
  // everything, 1 only areas, 2 no areas; metros_pixel for the layers' limits.
  void Pinta(IDCvar& dc, const TRectIG& rect, double vx0, double vy0, double vx1, double vy1, int pasada,
             int filtro, double metros_pixel);

  // From after `indice`, the next line near the point (a vertex within 100
  // map units); indice -1 when none, else the vertex index in `vertice`.
  void Busca_Polilinea_Cercana(double x, double y, int& indice, double& vertice) const;
  const char* Nombre_Polilinea(int i) const;
  // 8 left, 4 right, 1 bottom, 2 top edge, for the first and last points.
  int Bordes_Polilinea(int i) const;
  int64_t Tamanyo_Memoria() const;

 private:
  void Pinta_Polilinea(IDCvar& dc, const TRectIG& rect, const TPolilineaFast& p, int pasada, int filtro,
                       const char* nombre);
  void Pinta_Area(IDCvar& dc, const TPolilineaFast& p);
  void Pinta_Label(IDCvar& dc, const TLabelFast& l, double vx0, double vy0, double vx1, double vy1);
  bool Valida_Y_Enlaza(TCapasPolilineas* capas);
};

// An arrow and a name along pixel points (also the coordinate polylines'
// painter).
void Pinta_Texto_Linea(IDC& dc, const TPointIG* puntos, int n, int ancho, double longitud, uint32_t color,
                       bool flechas, const char* nombre);
