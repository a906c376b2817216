#pragma once
// The folders page (the data folders, one row a setting, each chosen folder
// written at once) and the map folders page (the list of folders searched
// for maps, written at once; the index rescanned now or after OK; how often
// the folders are scanned by themselves).
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

#include "Dstring.h"
#include "Unit_form_opciones.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class TDatos_DorodEDEwin;
class TstringConfig;

// The folder chooser of the option pages (tests replace it): true with the
// folder chosen.
extern std::function<bool(QWidget* owner, const char* titulo, DString& carpeta)> Pide_Carpeta_Opciones;

class TFrame_Opciones_Carpetas : public QWidget, public TPaginaOpciones {
 public:
  explicit TFrame_Opciones_Carpetas(QWidget* owner = nullptr);
  ~TFrame_Opciones_Carpetas() override;
  static void Registra();

  void Carga() override;
  void Aplica() override;
  void Titulo(DString& titulo) override;
  void Ayuda() override;

  // The "..." of a row.
  void Explora(int fila);
  void LabelCarpetasMapasClick();

  struct TItemPathCarpetas {
    DString Caption;
    TstringConfig* Variable;
    QLabel* Label;
    QLineEdit* Edit;
    QPushButton* Button;
  };
  const std::vector<TItemPathCarpetas>& Filas() const { return filas_; }

  QLabel* LabelCarpetasMapas;

 private:
  std::vector<TItemPathCarpetas> filas_;
  QWidget* owner_;
};

class TFrame_Opciones_Carpetas_Mapas : public QWidget, public TPaginaOpciones {
 public:
  TFrame_Opciones_Carpetas_Mapas(QWidget* owner, TDatos_DorodEDEwin* visor);
  static void Registra();

  void Carga() override;
  void Aplica() override;
  void Titulo(DString& titulo) override;

  void ButtonAnyadirDirMapaClick();
  void ButtonExplorarMapasClick();
  void ButtonEliminarDirMapaClick();
  void BotScanAhoraClick();
  void ComboBoxScanChange();
  void BotTop50Click();
  // The grid's edits into the list (when the user typed in it).
  void Toma_Ediciones();
  // Writes the list: clears the frames folder, joins Maps2, a rescan is due.
  void Graba_Lista();
  void Explora_Mapas();
  bool Pendiente_Explorar() const { return explorar_; }

  // The combo item of a stored scan interval, and the span of an item.
  static int Indice_Intervalo(double segundos);
  static double Segundos_Intervalo(int indice);

  // The rescan of the viewer's map index (tests replace it).
  static std::function<void(TDatos_DorodEDEwin*)> Explora;

  QLabel* LabelMapas;
  QTableWidget* StringGridDirsMapas;
  QPushButton* ButtonAnyadirDirMapa;
  QPushButton* ButtonExplorarMapas;
  QPushButton* ButtonEliminarDirMapa;
  QPushButton* BotScanAhora;
  QLabel* LabelScanMaps;
  QComboBox* ComboBoxScan;
  QPushButton* BotTop50;

 private:
  void Llena_Rejilla();
  TDatos_DorodEDEwin* visor_;
  bool explorar_ = false;
  bool editada_ = false;
  bool llenando_ = false;
};
