#pragma once
// The small window through which an elevation model for an area is fetched
// from the internet: it shows the name and description of the downloader that
// serves the request, runs it on a slow-process worker when the user presses
// the download button, shows its progress every 300 ms, and reports the end:
// in modal use through its result, in background use through message 5402 to
// the main window, which then opens the file.
#include <QDialog>

#include <cstdint>

#include "Descargador_mapas_dem_hgt100.h"
#include "Descargador_mapas_dem_nima.h"
#include "Dstring.h"
#include "Nom_fitx.h"
#include "Plat_messages.h"
#include "Rect_coord.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;
class TTareaProcesosLentos;

class TForm_DescargadorMapasInternet : public QDialog, private plat::Receiver {
 public:
  // The end of a run, posted by the worker to the window (success flag in wparam).
  static constexpr uint32_t kMensajeFin = 9780;
  // What the main window receives when a background run succeeded.
  static constexpr uint32_t kMensajeDescargado = 5402;

  explicit TForm_DescargadorMapasInternet(QWidget* owner = nullptr);
  // A worker still running is cancelled and waited for.
  ~TForm_DescargadorMapasInternet() override;
  TForm_DescargadorMapasInternet(const TForm_DescargadorMapasInternet&) = delete;
  TForm_DescargadorMapasInternet& operator=(const TForm_DescargadorMapasInternet&) = delete;

  QLabel* LabelDescripcion;
  QLabel* LabelInternet1;
  QLabel* LabelInternet2;
  QLabel* lblStatus;
  QProgressBar* ProgressBar1;
  QPushButton* BotonDescargar;
  QPushButton* BotImportar;
  QPushButton* BotCancel;
  QTimer* TimerProceso;

  // Kinds: 2 DTED, 3 SRTM, 4 SRTM when the area lies in an SRTM zone, else
  // DTED. `fichero` is the caller's and must outlive the run. True when the
  // download succeeded.
  bool Descarga_Modal(int tipo, const TRectCoord& zona, TStringNomFitx* fichero);
  // Shows the window and returns at once; false when it is already shown or
  // when no downloader serves the kind. The main window (a receiver) gets
  // message 5402 when the run succeeded.
  bool Descarga_En_Fondo(int tipo, const TRectCoord& zona, TStringNomFitx* fichero, plat::Handle principal);

  // The downloader of a kind (none for kinds without one).
  TDescargadorMapas* Elige_Descargador(int tipo);

  void FormCreate();
  void BotonDescargarClick();
  void BotImportarClick() {}
  void BotCancelClick();
  void TimerProcesoTimer();
  void LabelInternet1Click();
  void LabelInternet2Click();

  int32_t Tipo_Descarga = 0;
  TRectCoord Zona;
  DString Texto_Error;
  bool Terminado = false;
  TDescargadorMapas* Descargador = nullptr;
  TDescargador_Dem_Nima Descargador_Nima;
  TDescargador_Dem_HGT100 Descargador_Hgt;
  plat::Handle Ventana_Principal = 0;
  TTareaProcesosLentos* Tarea = nullptr;
  bool Modo_Fondo = false;

  plat::Handle Receptor() const { return receptor_; }

 protected:
  void closeEvent(QCloseEvent* e) override;
  void reject() override;

 private:
  bool Inicia(int tipo, const TRectCoord& zona, TStringNomFitx* fichero);
  void Prepara();
  void Actualiza_Descripcion(bool caja_error);
  void Fin_Descarga(bool ok);
  void Descarga_Correcta();
  void Borra_Tarea();
  static bool Tarea_Descarga(void* dato, DString& error, TMonitorProc* monitor);
  void Descarga_InternetQOR();
  void Receive(plat::Message& m) override;

  plat::Handle receptor_ = 0;
};
