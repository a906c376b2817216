#pragma once
// The folder chooser: a folder below one of several roots, in a tree that
// reads the disk one level at a time as the user opens it. The caller hears
// of every folder the user moves to once the dialog is showing.
#include <QDialog>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>

#include "Dstring.h"
#include "Nom_fitx.h"
#include "Vectorq.h"

class QComboBox;
class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class TForm_SelectDirectory : public QDialog {
 public:
  using TCallback = std::function<void(void* usuario, const char* carpeta)>;

  explicit TForm_SelectDirectory(QWidget* padre = nullptr);
  ~TForm_SelectDirectory() override;

  // True on OK: `carpeta` then holds the folder chosen; Cancel leaves it.
  bool Selecciona(const char* caption, const char* mensaje, TStringNomFitx& carpeta, const Vector<DString>& raices,
                  TCallback callback, void* usuario);

  QLabel* LabelMsg;
  QComboBox* ComboBoxCarpetas;
  QTreeWidget* TreeViewCarpetas;
  QWidget* PanelBottom;
  QPushButton* BotOk;
  QPushButton* BotCancel;

  void FormActivate();
  void ComboBoxCarpetasChange();
  void TreeViewCarpetasChange(QTreeWidgetItem* nodo);
  void TreeViewCarpetasExpanding(QTreeWidgetItem* nodo);
  void Rellena_Arbol();
  void Expande_Nodo(QTreeWidgetItem* nodo);
  bool Selecciona_Carpeta(const char* carpeta);
  QTreeWidgetItem* Busca_Nodo(const char* carpeta) const;
  // The full path a node stands for; empty for the "provisional" child.
  static std::string Ruta_Nodo(const QTreeWidgetItem* nodo);

  // Whether `carpeta` lies inside `raiz` (ignoring case, "/" or "\" as
  // separators); a root does not lie inside itself.
  static bool Es_Subcarpeta(const char* raiz, const char* carpeta);

  const TStringNomFitx& Carpeta_Actual() const { return actual_; }
  int Indice_Raiz() const { return indice_raiz_; }
  bool Activo() const { return activo_ != 0; }
  // Folders read so far (one listing each), for the checks of laziness.
  int Lecturas() const { return lecturas_; }

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  uint8_t activo_ = 0;
  Vector<DString> raices_{5, 5};
  TCallback callback_;
  void* usuario_ = nullptr;
  TStringNomFitx actual_;
  TStringNomFitx raiz_;
  int indice_raiz_ = 0;
  int lecturas_ = 0;
  bool rellenando_ = false;
};
