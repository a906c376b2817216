#pragma once
// The wait window of the slow-process runner: the task's description and
// current step, a progress bar, the time left and Cancel. It polls the run's
// monitor every 500 ms and closes only once the run has ended; a request to
// close it earlier cancels the run instead.
#include <QDialog>

#include <chrono>
#include <functional>
#include <optional>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;
class TMonitorProc;

class TForm_Esperar_Proceso : public QDialog {
 public:
  using Reloj = std::chrono::steady_clock;
  using TFuncFin = void (*)(void* dato);
  static constexpr int Intervalo_ms = 500;
  static constexpr int Maximo_Barra = 10000;
  // The time left shows from this much running time on and changes at most
  // this often; a cancelled run without progress this long is abandoned.
  static constexpr std::chrono::seconds Antes_De_Estimar{60};
  static constexpr std::chrono::seconds Entre_Estimaciones{20};
  static constexpr std::chrono::seconds Sin_Avance{20};

  explicit TForm_Esperar_Proceso(QWidget* owner = nullptr);
  ~TForm_Esperar_Proceso() override;

  // Watches `monitor`. Modal: returns once the run has ended, with
  // `abandonado` set when a cancelled run stopped answering. Modeless: shows
  // the window at the bottom-right corner of its monitor, on top, and returns
  // at once.
  void Muestra(TMonitorProc* monitor, const char* descripcion, const char* caption, bool& abandonado,
               bool modal);
  // Called, as the tick's very last act, once the run has ended (modeless
  // runs: it may delete the window).
  void Pon_Fin(TFuncFin func, void* dato);

  void TimerVentanaEsperarTimer();
  void BotCancelarClick();
  // False (and the run cancelled) while the run goes on.
  bool FormCloseQuery();

  bool Abandonado() const { return abandonado_; }
  // Seconds; -1 while unknown.
  double Tiempo_Falta() const { return tiempo_falta_; }

  QLabel* LabelDescripcion;
  QLabel* LabelDescripcion2;
  QLabel* LabelTiempoFalta;
  QProgressBar* ProgressBarProceso;
  QPushButton* BotCancelar;
  QTimer* TimerVentanaEsperar;

  // The clock of the tick; tests set their own.
  std::function<Reloj::time_point()> Ahora = [] { return Reloj::now(); };

 protected:
  void closeEvent(QCloseEvent* e) override;
  void reject() override;

 private:
  TMonitorProc* monitor_ = nullptr;
  int ultima_posicion_ = -1;
  Reloj::time_point ultimo_avance_{};
  std::optional<Reloj::time_point> ultima_estimacion_;
  std::optional<Reloj::time_point> inicio_;
  double tiempo_falta_ = -1;
  bool abandonado_ = false;
  bool modal_ = true;
  TFuncFin func_fin_ = nullptr;
  void* dato_fin_ = nullptr;
};

// Makes the runner show this window for every run (called at start-up).
void Instala_Ventana_Proceso_Lento();
