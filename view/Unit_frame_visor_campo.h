#pragma once
// One tile of the moving map's instrument panel: a data field shown as a
// grey caption band over a large value, as an analogue dial (speed, course,
// vario), or as a picture of its own for a few fields (coordinates, compass,
// satellites, route profile, thermal centring, the mobile's photo, the
// bearing arrow, a symbol, the boat's wind rose). The tile turns red with
// white text while the field's alarm fires and plays the alarm's sound.
#include <QWidget>

#include <functional>
#include <memory>

#include "Alarma_campo.h"
#include "Brujula.h"
#include "Dibmask_ig.h"
#include "Dstring.h"
#include "Temps.h"

class IDC;
class QAction;
class QMenu;
class TFramePoliv;
class TRelojAnalogico;
class TValCampo;
class TVisor_Senderix;

class TFrame_Visor_Campo : public QWidget {
 public:
  static constexpr int kAncho_Inicial = 167;
  static constexpr int kAlto_Inicial = 57;
  // The main window's messages a tile posts: choose the panel's fields, and
  // the panel's list item.
  static constexpr int kMensaje_Seleccion_Campos = 0x4545;
  static constexpr int kMensaje_Ver_Lista = 0x4557;

  explicit TFrame_Visor_Campo(QWidget* propietario);
  ~TFrame_Visor_Campo() override;

  void Asigna(TVisor_Senderix* visor, int id_campo);
  // Reads the value again, applies the alarm and repaints when due.
  void Actualiza();
  // Everything the paint box shows, drawn through a context of the tile's size.
  void Pinta(IDC& dc);
  void PaintBoxCampoPaint(class QPainter& p);

  void MenuVisorDigitalClick();
  void MenuVisorRelojClick();
  void MenuVisorAlarmasClick();
  void MenuVisorSelecCamposClick();
  void MenuVisorCopiarClick();
  void MenuCamposVerListaClick();
  void MenuVisorResetearValorClick();

  // The dial of a field for a value; false for fields without one.
  static bool Preajuste_Reloj(int id_campo, double valor, TRelojAnalogico& reloj);

  QWidget* PaintBoxCampo;
  QMenu* PopupMenuVisorCampo;
  QAction* MenuVisorDigital;
  QAction* MenuVisorReloj;
  QAction* MenuVisorAlarmas;
  QAction* MenuVisorSelecCampos;
  QAction* MenuVisorCopiar;
  QAction* MenuCamposVerLista;
  QAction* MenuVisorResetearValor;

  TVisor_Senderix* Visor = nullptr;
  int32_t Id_Campo = -1;
  TAlarmaCampo Alarma{"Alarms"};
  uint8_t Modo_Vista = 0;  // 0 digital, 1 dial
  TTempsUTC Ultimo_Pintado;
  DString Caption;
  DString Texto_Valor;
  double Valor = 0.0;
  double Valor_Base = 0.0;
  uint8_t Pintado_Propio = 1;
  TColorIG Color_Fondo, Color_Texto;
  std::unique_ptr<TBrujula> Brujula;
  int32_t Alto_Base = kAlto_Inicial;
  // Repaints asked of the paint box (tests count them).
  int Repintados = 0;

  // Where the tile's messages to the main window go (the main window
  // installs it); the dialogs of other subsystems.
  static void Pon_Mensajes_Principal(std::function<void(int mensaje)> f);
  static void Avisa_Principal(int mensaje);
  static void Pon_Editor_Alarmas(std::function<bool(TAlarmaCampo& alarma, int id_campo)> f);
  // The route-profile panel of field 66 (the graphs subsystem provides it);
  // a panel made before goes.
  static void Pon_Creador_Panel_Ruta(std::function<std::unique_ptr<TFramePoliv>(TVisor_Senderix*)> f);

 protected:
  // The field's value from the viewer: user unit with its name.
  virtual void Lee_Valor(int id, TValCampo& v);
  void contextMenuEvent(class QContextMenuEvent* e) override;

 private:
  void Colores_Normales();
  void Marca_Modos();
  void Repinta_Caja();
  void Pinta_Cuerpo(IDC& dc, const TRectIG& cuerpo);
  TDibIG foto_;
  DString fichero_foto_;
};
