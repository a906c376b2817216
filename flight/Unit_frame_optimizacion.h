#pragma once
// The docked contest-optimisation panel of one track: the competition (rule
// set) and route type, the optimisation run as a slow process, the result
// route shown in the map viewer and its report, and the claim handed to the
// claim dialog (or the French CFD page opened in the web browser).
#include <QFrame>

#include <functional>

#include "Datos_olc.h"
#include "Unit_form_olc.h"

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class TElementoGPS;
class TRuta;
class TVolGPS;

class TFrame_Optimizacion : public QFrame {
 public:
  explicit TFrame_Optimizacion(QWidget* padre = nullptr);
  ~TFrame_Optimizacion() override;

  // Shows the frame's texts and optimises the track for rule set 0.
  void Inicializa(const TVisorOLC& visor, TVolGPS* track, TElementoGPS* fuente_campos);
  // Takes the result route out of the viewer (and deletes it).
  void Quita_Ruta();
  void Cierra();
  void Optimiza_Track();
  void Llena_Tipos_Ruta();
  void Pon_Texto_Enviar();
  bool Ruta_Valida();

  void ComboBoxCompetitionTypeChange();
  void ComboBoxTipoRutaChange();
  void BotGuardarEnTrackClick();
  void BotEnviarOLCServerClick();
  void BotCerrar1Click() { Cierra(); }

  // The height the frame manager gives the panel.
  QSize sizeHint() const override;
  // Wide enough for the report's text (Ancho_Minimo_Informe pixels) beside
  // the choices and the buttons.
  QSize minimumSizeHint() const override;
  static constexpr int Ancho_Minimo_Informe = 300;

  QWidget* PanelTipoRuta;
  QLabel* LabelTipo;
  QComboBox* ComboBoxCompetitionType;
  QLabel* LabelTipoRuta;
  QComboBox* ComboBoxTipoRuta;
  QWidget* PanelDetallesRuta;
  QPlainTextEdit* MemoDescripcionRuta;
  QWidget* PanelBotones;
  QPushButton* BotGuardarEnTrack;
  QPushButton* BotEnviarOLCServer;
  QPushButton* BotModificarPuntos;
  QPushButton* BotCerrar1;

  TDatosOLC Datos;
  TRuta* Ruta = nullptr;  // handed to the viewer's route set once shown
  bool Ruta_Entregada = false;
  TVisorOLC Visor;
  TVolGPS* Track = nullptr;
  TElementoGPS* Fuente_Campos = nullptr;
  bool Ocupado = false;
  std::function<void(TFrame_Optimizacion*)> OnCierre;

  // Shows the claim dialog for the frame's claim (tests replace it).
  static std::function<void(TFrame_Optimizacion&)> Muestra_Dialogo;

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  bool Ejecuta_Optimizacion(int reglas, int tipo);
  void Coloca_Memo();
  void Muestra_Informe();
  void Ajusta_Texto_Memo();
};
