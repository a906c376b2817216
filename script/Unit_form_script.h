#pragma once
// The script editor window: a stay-on-top window in which the user writes,
// opens and saves Vetrascript files (.sxs), looks at their parse tree and runs
// them under the debugger: run, single step, pause, stop, an animated run,
// breakpoints in the margin beside the text, the running statement in red,
// the interpreter's variables and the progress of long host operations.
//
// The run goes on a worker thread through the main window's script runner;
// the worker reaches the window only through synchronised calls to the main
// thread (plat::Call_On_Main_Thread), and so does every host operation of the
// script that can touch a window, the document or the view.
#include <QWidget>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "Datos_script.h"
#include "Thread_qor.h"

class QLabel;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTimer;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TForm_Script;

// The worker of a debug run: runs the document's text through the main
// window's script runner, then ends the run on the main thread. It frees
// itself when it ends.
class TThreadVetraScriptDebug : public TThreadQOR {
 public:
  TThreadVetraScriptDebug(TForm_Script* form, std::string texto);
  void Run() override;

  // Resumes a pause.
  TEventQOR Evento;

 private:
  TForm_Script* form_;
  std::string texto_;
};

class TForm_Script : public QWidget {
 public:
  // The main window's script runner: text, error out, output out, interpreter.
  using TEjecutor = std::function<bool(const char* texto, DString& error, DString& salida, TVetraScript* script)>;

  explicit TForm_Script(QWidget* parent = nullptr);
  ~TForm_Script() override;

  // Opens the window (with a file when one is named) unless a run is in progress.
  void Abre(const char* fichero, TEjecutor ejecutor);
  void Carga_Texto();
  void Pon_Titulo();
  // 0 idle, 1 running, 2 showing a position (paused or an animated step).
  void Pon_Estado_Botones(int estado);
  // Shows the range between two byte offsets of the text in red (-1: none).
  void Marca_Posicion(int32_t inicio, int32_t fin);

  // Editing and files.
  void BotAbrirClick();
  void BotGuardarClick();
  void BotGuardarComoClick();
  void BotNuevoClick();
  void BotCloseClick();
  void BotVerArbolClick();
  void BotSyntaxHighClick() {}
  void TreeViewChange(QTreeWidgetItem* item);
  void RichEditCodeChange();
  void RichEditCodeContextPopup(const QPoint& p);
  // False when the window must stay open.
  bool FormCloseQuery();
  // The program is closing (its own question was asked, or it was told to
  // end): a run stops without a box and the window goes without asking.
  void Cierre_Forzado();

  // The debugger.
  void BotRunClick();
  void SpeedStepClick();
  void BotPauseClick();
  void BotStopClick();
  void BotPlayClick();
  void TimerMonitorProcTimer();
  // The executor's debug callback, on the worker.
  void Paso_Depuracion(TTokenCS& nodo);
  // Main thread.
  void Muestra_Posicion();
  void Muestra_Variables();
  void Fin_Depuracion();
  // Pauses the run at its next step (a warning marked for a break came).
  void Pausa_Por_Aviso();
  bool En_Ejecucion() const { return hilo_ != nullptr; }
  // The worker's part of a run: the text through the runner into this interpreter.
  void Ejecuta_En_Hilo(const std::string& texto, DString& error);

  // Margin geometry: the marker's y of statement entry i (-100 when hidden).
  int Y_Marca(int i) const;

  TDatosScript Documento;
  TTokenCS Arbol;
  std::unique_ptr<TDatosLineasBreakpoints> Breakpoints;
  std::unique_ptr<TVetraScriptDepurado> Interprete;
  DString Error_Texto;
  std::atomic<bool> Pausa_Pedida{false}, Parada_Pedida{false}, Esperando{false}, Animado{false},
      Cerrar_Al_Acabar{false};
  std::atomic<int32_t> Inicio_Actual{-1}, Fin_Actual{-1};
  double Segundos_Restantes = -1;
  // Steps the executor has shown through the debug callback (tests).
  std::atomic<int64_t> Pasos{0};

  QToolButton *BotRun = nullptr, *SpeedStep = nullptr, *BotPause = nullptr, *BotStop = nullptr,
              *BotPlay = nullptr, *BotAbrir = nullptr, *BotGuardar = nullptr, *BotGuardarComo = nullptr,
              *BotNuevo = nullptr;
  QWidget* PaintBoxBreakpoints = nullptr;
  QPlainTextEdit* RichEditCode = nullptr;
  QTreeWidget* ListViewVars = nullptr;
  QProgressBar* ProgressBarProceso = nullptr;
  QLabel* LabelDescripcion2 = nullptr;
  QPushButton* BotClose = nullptr;
  QWidget* PanelDerecha = nullptr;
  QTreeWidget* TreeView = nullptr;
  QPushButton *BotVerArbol = nullptr, *BotSyntaxHigh = nullptr;
  QTimer* TimerMonitorProc = nullptr;
  QMenu* Menu = nullptr;

  // The margin's painting and mouse (called by the margin widget).
  void PaintBoxBreakpointsPaint();
  void PaintBoxBreakpointsMouseDown(int x, int y);
  void PaintBoxBreakpointsMouseUp(int x, int y);

 protected:
  void closeEvent(QCloseEvent* e) override;

 private:
  void Arranca_Depuracion();
  void Continua();
  void Texto_Al_Documento();
  void Desmarca_Documento();
  int Caracter(int32_t byte, const std::string& texto) const;

  TEjecutor ejecutor_;
  TThreadVetraScriptDebug* hilo_ = nullptr;
  // The text the tree (and so the margin) was built from, and that of the run.
  std::string texto_arbol_;
  std::string texto_ejecucion_;
  std::chrono::steady_clock::time_point inicio_estimacion_{};
  bool con_estimacion_ = false;
  bool cargando_ = false;
  bool destruyendo_ = false;
  bool forzado_ = false;
};
