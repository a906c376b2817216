#pragma once
// The window that connects to the Trailhub, reads its index of logbooks,
// lets the user pick one and downloads it: the result is the logbook
// database extracted into the temporary folder. The download also runs
// without the window for a logbook whose name the caller knows.
#include <QDialog>

#include "Dstring.h"
#include "Nom_fitx.h"

class QLabel;
class QListWidget;
class QPushButton;
class QWidget;
class TForm_Esperar_URL;
class TFrame_Index_Trailhub;

// The Trailhub's wait window: created on first use, kept for the run.
extern TForm_Esperar_URL* Form_Esperar_URL;
TForm_Esperar_URL* Crea_Form_Esperar_URL();
// Deletes it (at the end of the run, or between tests).
void Libera_Form_Esperar_URL();

class TForm_Conectar_TrailHub : public QDialog {
 public:
  explicit TForm_Conectar_TrailHub(QWidget* owner = nullptr);
  ~TForm_Conectar_TrailHub() override;

  QWidget* Panel1;
  QLabel* LabelPanel1;
  QPushButton* BotConectar;
  QWidget* Panel2;
  QLabel* LabelPanel2;
  TFrame_Index_Trailhub* Frame_Index_Trailhub;
  QListWidget* ListBoxLibros;
  QPushButton* ButtonDescargar;
  QPushButton* BotCancelar;
  QPushButton* BotHelp;

  // Shows the window; with OK gives the database file and the logbook's name.
  bool Ejecuta(TStringNomFitx& fichero_db, DString& nombre_libro);
  // Downloads and extracts one logbook; on success `nombre` becomes the
  // extracted database's file name.
  bool Descarga_Libro(DString& nombre);

  void FormCreate();
  void FormActivate();
  void BotConectarClick();
  void ButtonDescargarClick();
  void BotHelpClick();

  TStringNomFitx Fichero_DB;
  DString Nombre_Libro;

 protected:
  void showEvent(QShowEvent* e) override;
};

// The Trailhub's base address (ends in '/'): the wait window's track server.
DString Direccion_Trailhub();
