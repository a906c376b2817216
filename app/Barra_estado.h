#pragma once
// The pieces of the main window's status bar and night vision that need no
// main window: the loading panel (panel 2) and its drawing, the map-loading
// report turned into the window's messages, the night-vision drawing of menu
// items, and the flags a sender of a coded error text is told through.
#include <QColor>
#include <QLabel>
#include <QProxyStyle>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "Plat_messages.h"

class QPainter;

// Written by the loading monitor every 300 ms and read by whoever draws
// progress: the loading percentage and the second value, whole parts.
extern std::atomic<int> Porcentaje_Carga_Mapas;
extern std::atomic<int> Segundo_Carga_Mapas;

// Panel 2: a bar of the loading percentage behind the text (0.1 < P < 99),
// and a red strip of the second value at its foot (Q >= 0).
void Dibuja_Panel_Carga(QPainter& p, const QRect& r, int porcentaje, int segundo, const QString& texto,
                        bool noche, const QColor& tinta);

class TPanelCarga : public QLabel {
 public:
  explicit TPanelCarga(QWidget* padre);

 protected:
  void paintEvent(QPaintEvent* e) override;
};

// The map-loading report of the chart set, as messages to the window: kind 1
// 0x4555; 2 0x4550 with the text ("NULL" without one), 0x4554, then 4; 3 0x4554
// then 4; 4 a tick (4); any other nothing. Every message carries the value.
// Safe from any thread: it only posts.
void Informe_Carga_Mapas(plat::Handle ventana, int tipo, const char* texto, uint64_t valor);

// One menu item as night vision draws it.
struct TItemMenuNoche {
  QString Texto;
  QString Atajo;
  const QPixmap* Icono = nullptr;  // null: none
  bool Seleccionado = false;
  bool Gris = false;
  bool Defecto = false;
  bool Separador = false;
  bool Barra_Menu = false;     // an item of the menu bar
  bool Con_Submenu = false;
};
void Dibuja_Item_Menu_Noche(QPainter& p, const QRect& r, const TItemMenuNoche& item);

// The style that draws menus that way while night vision is on.
class TEstiloMenuNoche : public QProxyStyle {
 public:
  TEstiloMenuNoche();
  void drawControl(ControlElement elemento, const QStyleOption* opcion, QPainter* p,
                   const QWidget* w = nullptr) const override;
  void drawPrimitive(PrimitiveElement elemento, const QStyleOption* opcion, QPainter* p,
                     const QWidget* w = nullptr) const override;
};
QStyle* Estilo_Menu_Noche();

// The style of the window's tool bars: a bar is filled with its own
// background (the palette's window brush: the day's gradient, or black at
// night). By day the application's style adds its light and dark lines; at
// night the line that parts the bar from the next row is drawn dark
// (RGB(40, 40, 40)) where the day's is light.
class TEstiloBarras : public QProxyStyle {
 public:
  static const QColor Color_Linea_Noche;
  explicit TEstiloBarras(bool noche) : noche_(noche) {}
  void drawControl(ControlElement elemento, const QStyleOption* opcion, QPainter* p,
                   const QWidget* w = nullptr) const override;

 private:
  bool noche_;
};
QStyle* Estilo_Barras(bool noche);

// A flag a sender of message 0x4721 holds; the message names it by id, and
// the window sets it only while the sender still holds it.
using TFlagAviso = std::shared_ptr<std::atomic<int>>;
// A new flag (0) and its id.
TFlagAviso Nuevo_Flag_Aviso(uint64_t& id);
// Sets the flag of that id to 1; false when its owner has let it go.
bool Marca_Flag_Aviso(uint64_t id);
