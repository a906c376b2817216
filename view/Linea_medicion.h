#pragma once
// Two small overlays of the 2D map that the viewer keeps and paints on every
// paint: the map pointer (a cross marking one coordinate while the context
// menu is open or while the user is asked about a place) and the distance
// measuring line (two points with arrow heads, end markers and a boxed label
// with distance and azimuth), which the measuring tool builds by clicking and
// which can be re-shaped afterwards by dragging its ends or its label.
// Main thread only.
#include "Cache_bmp.h"
#include "Dstring.h"
#include "Elemento_gps.h"
#include "Punt_coords.h"

class IDC;
class IDC_Senderix;
class IDCcoord;

class TApuntadorMapa {
 public:
  // Half the length of the cross's arms, pixels.
  static constexpr int Brazo = 10;

  void Inicia() {
    Coord = TPuntoCoord();
    Visible = false;
  }
  void Pon(const TPuntoCoord& c) {
    Coord = c;
    Visible = true;
  }
  void Pon_y_Pinta(const TPuntoCoord& c, IDCcoord& dc);
  // Visible and drawn when the pixel converts, else hidden.
  void Pon_Pixel(const TPointIG& p, IDCcoord& dc);
  void Quita() { Visible = false; }
  void Pinta(IDCcoord& dc) const;

  TPuntoCoord Coord;
  bool Visible = false;
};

class TLineaMedicionDistancia : public TElementoGPS {
 public:
  enum Estados : int32_t { Apagada = -1, Limpia = 0, Punto1_Puesto = 1, Medida = 2 };
  // The label shows once the segment is longer than this in x or y, pixels.
  static constexpr int Minimo_Etiqueta = 100;
  // A click this close (below, in x and in y) hits an end.
  static constexpr int Tolerancia_Extremo = 3;
  // Arrow heads at thickness factor 1, pixels.
  static constexpr int Largo_Flecha = 10;
  static constexpr int Ancho_Flecha = 5;
  static constexpr int Alto_Fuente = 14;

  TLineaMedicionDistancia();
  ~TLineaMedicionDistancia() override;

  void Inicia_Punto1(IDC_Senderix& dc, const TPuntoCoord& c);
  // The live update while the end follows the pointer (state 1 only).
  bool Arrastra(IDC_Senderix& dc, const TPointIG& p);
  // Finishes the measure; the text with coordinates goes to texto.
  bool Fija_Punto2(IDC_Senderix& dc, const TPuntoCoord& c, DString& texto);
  void Texto(DString& texto, bool con_coordenadas) const;
  // "<distance>\r\n<azimuth caption>=<azimuth>" of two coordinates.
  static void Texto_Medida(const TPuntoCoord& a, const TPuntoCoord& b, DString& texto);
  // 1 or 2 for an end, 3 for the label.
  bool Parte_Bajo_Punto(IDCcoord& dc, const TPointIG& p, int& parte) const;
  void Apaga() { Estado = Apagada; }
  void Limpia_Linea() { Estado = Limpia; }
  // Index 1 point 1, 2 point 2, 3 the label.
  void Mueve_a(const TPuntoCoord& c, int indice);
  void Punto_Pantalla(IDCcoord& dc, const TPointIG& p, int indice);

  // ---- element operations
  // flags: bit 1 selected, bit 0 highlighted.
  void Pinta(IDC_Senderix& dc, int flags, int seleccionado) override;
  bool Retorna_Val_Campo_Global(int, TValCampo&, bool, bool) override { return false; }
  void Retorna_Lista_Campos(TCampos&) override {}
  // Only the viewer's drag kind (1).
  int Admite_Arrastre() override { return 1; }

  TPuntoCoord Punto1, Punto2;
  int32_t Estado = Apagada;
  TPuntoCoord Posicion_Etiqueta;
  TPointIG Media_Etiqueta{0, 0};
  bool Etiqueta_Visible = false;
  TGrabador Zona_Guardada;

 private:
  TRectIG Rect_Etiqueta(IDC& dc, const TPointIG& centro, const char* texto);
  void Pinta_Etiqueta(IDCcoord& dc, const TPointIG& p1, const TPointIG& p2, bool guia);
  static void Pinta_Extremo(IDC& dc, const TPointIG& p);
  static void Fuente_Etiqueta(IDC& dc);
};
