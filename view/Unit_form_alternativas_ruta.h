#pragma once
// The road alternatives the router offers at a point, by name, in a small
// tool window that stays on top: a click highlights an alternative, a double
// click chooses it. The viewer makes it once and calls Muestra whenever the
// alternatives change.
#include <QDialog>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <functional>

class QListWidget;
class TAlternativasRuta;

class TForm_Alternativas_Ruta : public QDialog {
 public:
  explicit TForm_Alternativas_Ruta(QWidget* padre = nullptr);

  // Keeps the alternatives (not owned); with rellena the list is refilled
  // with their names and the window shown; in every case the selected
  // alternative becomes the current item.
  void Muestra(TAlternativasRuta* alternativas, bool rellena);
  void ListBoxAlternativasClick();
  void ListBoxAlternativasDblClick();
  TAlternativasRuta* Alternativas() const { return alternativas_; }

  // The item index clicked and double-clicked.
  std::function<void(int)> OnClick;
  std::function<void(int)> OnDobleClick;

  QListWidget* ListBoxAlternativas;

  // Where a window of that size goes inside the map (global coordinates) so
  // that it leaves free the square of half side alcance around the point
  // whose roads it lists: the first corner of the map, clockwise from the
  // top right, that does; the top right one when none does.
  static QPoint Posicion_Fuera_De(const QRect& mapa, const QSize& ventana, const QPoint& punto, int alcance);

 private:
  TAlternativasRuta* alternativas_ = nullptr;
};
