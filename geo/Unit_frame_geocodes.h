#pragma once
// The address search: the user gives country, city, street and number, the
// place-name indexes of the loaded vector maps are searched at each change,
// and one of the places found goes back to the caller. The frame runs inside
// a modal window it makes around itself for each search.
#include <QWidget>

#include <functional>
#include <vector>

#include "Dstring.h"
#include "Geocode.h"

class QComboBox;
class QDialog;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

// Searches the places that answer a query over the viewer given, at most
// maximo of them, with a message for the user; false when nothing answered.
using TBuscaGeoCodes = std::function<bool(const TGeoCode& consulta, QWidget* visor, std::vector<TGeoCode>& lugares,
                                          int maximo, DString& mensaje)>;

class TFrame_GeoCodes : public QWidget {
 public:
  explicit TFrame_GeoCodes(QWidget* padre = nullptr);
  ~TFrame_GeoCodes() override;

  // The most places one search lists.
  static constexpr int Max_Resultados = 20;

  QLabel* LabelPais;
  QComboBox* ComboBoxPais;
  QLineEdit* EditRegion;
  QLineEdit* EditCity;
  QLineEdit* EditPostCode;
  QLineEdit* EditStreetName;
  QLineEdit* EditNumber;
  QLabel* LabelServerToFind;
  QComboBox* ComboBoxServidores;
  QPushButton* BotCalculaSitios;
  QLabel* LabelResults;
  QLabel* LabelKeyboardPDA;
  QTreeWidget* ListViewResults;
  QPushButton* BotOk;

  // Installs the search (none: nothing is searched). Returns the previous one.
  static TBuscaGeoCodes Pon_Buscador(TBuscaGeoCodes buscador);

  // Runs the search window modally over the viewer; true, with the chosen
  // place copied into resultado, when the user confirmed one.
  bool Busca(QWidget* visor, TGeoCode* resultado);
  void Inicializa();
  void BotCalculaSitiosClick();
  void BotOkClick();
  // The label of one of the five edits.
  QLabel* Etiqueta(const QLineEdit* edit) const;
  const std::vector<TGeoCode>& Resultados() const { return resultados_; }
  // The window of the running search, none between searches.
  QDialog* Ventana() const { return ventana_; }

 private:
  void Rellena_Lista();

  QWidget* visor_ = nullptr;
  std::vector<TGeoCode> resultados_;
  TGeoCode* resultado_ = nullptr;
  QDialog* ventana_ = nullptr;
};
