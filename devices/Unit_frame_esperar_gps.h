#pragma once
// The wait frame of a device transfer: protocol and port, the device's
// answer, the command, a counter with progress bar and time left, the
// protocol's instructions, a switch-off box and Cancel. Docked in the main
// window it downloads tracks while the user goes on working, draws the track
// on the map as its points arrive and at the end hands the tracks to the
// viewer; inside the modal wait dialog it runs every other command the same
// way and ends the dialog instead.
//
// The transfer thread reaches it only through the notices it posts to the
// frame's handle, its cancel flag and the track choice.
#include <QFrame>

#include <cstdint>
#include <functional>
#include <memory>

#include "Evento_gps.h"
#include "Plat_messages.h"
#include "Thread_comm.h"
#include "Vectorq.h"

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QToolButton;
class TVolGPS;

// What the frame needs of the map viewer; the viewer implements it.
class TVisorDescarga {
 public:
  virtual ~TVisorDescarga() = default;
  // Draws the new segments of a track being downloaded (bringing it into
  // view when the viewer follows the download) and updates the count drawn.
  virtual void Dibuja_Puntos_Nuevos(TVolGPS& track, int& dibujados) = 0;
  // Takes the downloaded tracks out of the list (all dropped on failure).
  virtual void Anyade_Tracks_GPS(bool exito, VectorP<TVolGPS>& tracks) = 0;
  // Draws a track in download mode on the viewer's drawing context.
  virtual void Pinta_Track_Descarga(TVolGPS& track) = 0;
};

// The main window's notices about a docked frame.
inline constexpr uint32_t MSG_CIERRA_FRAME = 0x5556;  // wparam: the frame's id in the frame manager
inline constexpr uint32_t MSG_ANCHO_FRAME = 0x5561;
inline constexpr uint32_t MSG_ALTO_FRAME = 0x5562;

class TFrame_Esperar_GPS : public QFrame, public plat::Receiver {
 public:
  // `dialogo`: inside the modal wait dialog (no track drawing, the "Sats"
  // button may show, the end closes the dialog).
  explicit TFrame_Esperar_GPS(QWidget* parent = nullptr, bool dialogo = false);
  ~TFrame_Esperar_GPS() override;

  // Starts a track download on the port slot unless a transfer runs.
  void Inicia(TVisorDescarga* visor, int indice_puerto);
  // Creates and starts the transfer thread of the command and fills the
  // controls. `protocolo` null: the slot's protocol.
  void Pon_Comanda(int comanda, int indice_puerto) {
    comanda_ = comanda;
    indice_puerto_ = indice_puerto;
  }
  void Arranca(void* argumento, std::unique_ptr<TProtocolo> protocolo = nullptr);
  void Muestra_Instrucciones();
  void Muestra_Ayuda(bool mostrar);
  void Actualiza_Contador(bool estimacion);
  // Hands the tracks over and asks for the frame to be closed.
  void Termina(int resultado);
  // Asked before the main window closes the frame: a running transfer is
  // cancelled and the frame stays until it ends.
  bool Puede_Cerrar();
  // Draws the tracks being downloaded (the main window's map painting).
  void Pinta_Tracks();
  // The sizes the frame manager asks with 0x5561 and 0x5562.
  static int Ancho_Preferido() { return 250; }
  static int Alto_Preferido() { return 120; }

  void Receive(plat::Message& m) override;
  void CheckApagarClick();
  // The switch-off box as wide as its text; the buttons right of it move
  // along, so that nothing of either is cut.
  void Ajusta_Check_Apagar();
  void BotonCancelarClick();
  void SpeedButtonHelpClick();
  void BotSatsClick();

  plat::Handle Handle() const { return handle_; }
  TThreadComm* Hilo() const { return hilo_.get(); }
  VectorP<TVolGPS>& Tracks() { return tracks_; }
  int Dibujados() const { return dibujados_; }
  int Total() const { return total_; }
  int Posicion() const { return posicion_; }

  QLabel* StaticProtocolo;
  QLabel* StaticVersion;
  QLabel* StaticComanda;
  QLabel* StaticPaquetes;
  QLabel* StaticTiempoFalta;
  QProgressBar* ProgressBarComm;
  QCheckBox* CheckApagar;
  QToolButton* SpeedButtonHelp;
  QPushButton* BotSats;
  QPushButton* BotonCancelar;
  QFrame* PanelHelp;
  QLabel* LabelHelp;

  // Milliseconds of a steady clock; tests set their own.
  std::function<int64_t()> Reloj;
  // What ends the frame once Termina has handed the tracks over: by default
  // 0x5556 to the main window (Pon_Ventana_Principal); the dialog closes.
  std::function<void(int resultado)> Al_Terminar;
  static void Pon_Ventana_Principal(plat::Handle principal);
  // The main window's sink: told 0x1454 (wparam: the port) when new points
  // came in. It must outlive the frame; null: nobody.
  TEventoGPS* Sumidero_Principal = nullptr;
  static constexpr int MSG_PUNTOS_NUEVOS = 0x1454;
  // Asks the track choice; tests answer without a user.
  static std::function<void(TEleccionTrack& eleccion, QWidget* padre)> Pregunta_Track;

 private:
  void Caja_Fin(const std::string& texto, bool error);
  TProtocolo* Protocolo() const { return hilo_ ? &hilo_->Protocolo() : nullptr; }

  bool dialogo_;
  plat::Handle handle_;
  TVisorDescarga* visor_ = nullptr;
  std::function<void()> gancho_cancela_;
  int indice_puerto_ = 0;
  int comanda_ = COM_RECIBE_TRACKS;
  std::unique_ptr<TThreadComm> hilo_;
  TEventoGPSFrame evento_;
  int total_ = 0;
  int posicion_ = 0;
  int64_t inicio_ms_ = 0;
  int64_t ultimo_ms_ = 0;
  int mejor_estimacion_ = -1;
  TArgTracks argumento_;
  VectorP<TVolGPS> tracks_;
  int dibujados_ = 0;
  TVolGPS* nuevo_ = nullptr;
};
