#pragma once
// A day of the logbook's month calendar: the day number and one clickable
// line per flight that took off that day, in take-off order. A click makes
// the line's flight the viewer's current element, a double click opens its
// track (through the callback the logbook frame sets), the right button
// opens the flight's context commands. The cell never owns the headers.
#include <QFrame>

#include <functional>
#include <vector>

#include "Dstring.h"

class QLabel;
class QMenu;
class TCabeceraVol;
class TVisor_Senderix;

// One line of a day: its flight, label (owned by the cell), text and whether
// it is drawn selected.
struct TElemTrackDia {
  TCabeceraVol* Cabecera = nullptr;
  QLabel* Etiqueta = nullptr;
  DString Texto;
  bool Seleccionado = false;
};

class TFrame_Dia_Calendario_Libro : public QFrame {
 public:
  explicit TFrame_Dia_Calendario_Libro(QWidget* propietario);

  void Inicializa(TVisor_Senderix* visor, int dia);
  // A new line, placed after the lines of flights that took off earlier or
  // at the same time.
  void Anyade_Vuelo(TCabeceraVol* cabecera, bool seleccionado, const char* texto);
  // The labels of the lines, in order; a selected line is highlighted.
  void Crea_Etiquetas();
  // Removes the highlight; with a header, highlights its lines.
  void Selecciona_Vuelo(TCabeceraVol* cabecera);
  void Resalta(QLabel* etiqueta);
  void Quita_Resalte();

  // The line of a label (from its name "Label" + index), -1 for none.
  int Indice_Etiqueta(const QObject* etiqueta) const;
  // A click, double click and right click on line i (-1: on the cell).
  void Click_Linea(int i);
  void Doble_Click_Linea(int i);
  // False when the cell has no lines (nothing is shown then).
  bool Menu_Contextual(int i, const QPoint& posicion);

  QLabel* LabelNum;
  QLabel* LabelDescr;
  QMenu* PopupMenuNew;
  TVisor_Senderix* Visor = nullptr;
  int Siguiente_Arriba = 0;
  QLabel* Resaltada = nullptr;
  std::function<void(TCabeceraVol*)> Abre_Vuelo;
  // Fills a menu from the viewer's context commands of the current element
  // (installed by the logbook frame from the main window's hook).
  std::function<void(QMenu*)> Llena_Menu;
  std::vector<TElemTrackDia> Entradas;

 protected:
  void resizeEvent(QResizeEvent* e) override;
  void contextMenuEvent(QContextMenuEvent* e) override;
  bool eventFilter(QObject* objeto, QEvent* e) override;
};
