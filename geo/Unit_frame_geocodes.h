#pragma once
// The place-name chooser: the user types a name, looks it up through the
// geocoder that the map layers install, and picks one of the places found.
#include <QDialog>

#include <functional>
#include <vector>

#include "Servicios_coordenadas.h"

class QLineEdit;
class QListWidget;
class QPushButton;

// Finds the places that match a text, over the viewer given; false when the
// lookup could not run.
using TBuscaGeoCodes = std::function<bool(const char* texto, QWidget* visor, std::vector<TGeoCode>& lugares)>;

class TFrame_GeoCodes : public QDialog {
 public:
  explicit TFrame_GeoCodes(QWidget* visor = nullptr);

  QLineEdit* EditLugar;
  QPushButton* BotBuscar;
  QListWidget* ListaLugares;
  QPushButton* BotOk;
  QPushButton* BotCancel;

  // Installs the geocoder (none: nothing is found). Returns the previous one.
  static TBuscaGeoCodes Pon_Buscador(TBuscaGeoCodes buscador);

  // Runs modally; true with the chosen place when the user confirmed one.
  bool Ejecuta(TGeoCode& lugar);
  void BotBuscarClick();
  const std::vector<TGeoCode>& Lugares() const { return lugares_; }

 private:
  QWidget* visor_;
  std::vector<TGeoCode> lugares_;
};
