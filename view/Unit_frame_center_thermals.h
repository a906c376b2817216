#pragma once
// The thermal-centring panel: while a glider circles, the circle is shown as
// a ring of 16 sectors of 22.5 degrees, north up, each coloured by the
// vertical speed the glider had at that place of the circle, with the
// strongest and weakest values written at their sectors, the glider's place,
// an arrow for the sense of turning and the vertical speed and altitude as
// texts. One panel serves the process; a data-field tile of field 67 hosts it.
//
// Angles of the ring are mathematical (0 east, counter-clockwise), the
// mobile's course a compass bearing.
#include <memory>

#include "Color_variable.h"
#include "Dibmask_ig.h"
#include "Dstring.h"
#include "Rect_ig.h"
#include "Vectorq.h"

class IDC;
class TVectorComandas;
class TVisor_Senderix;

// A panel that a data-field tile hosts.
class TFramePoliv {
 public:
  virtual ~TFramePoliv() = default;
  virtual void Pinta(IDC& dc, const TRectIG& rect, bool flag) = 0;
  virtual void Actualiza() = 0;
  virtual void Asigna_Visor(TVisor_Senderix* visor) = 0;
  virtual int Valor_Opcion() = 0;
  virtual int Amplia() { return 0; }
  virtual int Reduce() { return 0; }
  virtual bool Listo() { return true; }
  virtual void Menu_Contextual(TVectorComandas& comandas) {}
  virtual bool Ejecuta_Comanda(int id) { return false; }
};

struct TDatoSectorCirculo {
  double Vario = 0.0;  // m/s
  double Libre_1 = 0.0, Libre_2 = 0.0;
  double Angulo = 0.0;  // glider angle when recorded
  double Giro = 0.0;    // accumulated turn when recorded
};

class TFrameCenterThermals : public TFramePoliv {
 public:
  static constexpr int kSectores = 16;
  static constexpr int kComanda_Opcion = 241;
  // Updates without turning after which the ring is cleared: more than this.
  static constexpr int kMax_Sin_Giro = 5;

  TFrameCenterThermals();
  ~TFrameCenterThermals() override;

  void Pinta(IDC& dc, const TRectIG& rect, bool flag) override;
  // One update from the viewer's current mobile (nothing without one).
  void Actualiza() override;
  void Asigna_Visor(TVisor_Senderix* visor) override { Visor = visor; }
  int Valor_Opcion() override { return Opcion ? 1000 : 100; }
  void Menu_Contextual(TVectorComandas& comandas) override;
  bool Ejecuta_Comanda(int id) override;

  // The update proper: the mobile's icon course (a bearing), its turning
  // sense (+1 left, -1 right, 0 none) and the vertical speed in m/s.
  void Actualiza_Con(double rumbo, int sentido_giro, double vario);
  // The text and circle areas of a rectangle of that size, the circle's
  // centre and radius.
  static void Areas(int ancho, int alto, TRectIG& texto, TRectIG& circulo, TPointIG& centro, int& radio);
  // The point at a radius and mathematical angle, truncated.
  static TPointIG Punto(const TPointIG& centro, double radio, double angulo);

  TVisor_Senderix* Visor = nullptr;
  double Rumbo = 0.0;
  bool Opcion = false;
  double Angulo_Planeador = 0.0;
  double Giro_Acumulado = 0.0;
  double Maximo = 0.0, Minimo = 0.0;
  double Angulo_Maximo = -1.0, Angulo_Minimo = -1.0;
  int32_t Giro = 0;
  Vector<TDatoSectorCirculo> Sectores{16, 10};
  TColorVariableParams Rampa;
  TDibIGyMask Flecha_Izquierda, Flecha_Derecha;
  DString Texto_Vario, Texto_Altitud;
  // Updates in a row without turning (the process has one panel).
  int Sin_Giro = 0;

 private:
  bool Carga_Flechas();
};

// The panel of the process, made on first use with the viewer.
TFrameCenterThermals& Panel_Termicas(TVisor_Senderix* visor);
