#pragma once
// The border page of the calibration wizard: a text and a button that starts
// drawing the useful area of the picture on the map view.
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

class TFrame_Calibrar_Marcos : public QWidget {
 public:
  explicit TFrame_Calibrar_Marcos(QWidget* padre = nullptr);

  QLabel* LabelDescripcionMarcos;
  QPushButton* BotonStartMarcos;
  // Set by the wizard; the button runs it.
  std::function<void()> OnStart;

  void BotonStartMarcosClick() {
    if (OnStart) OnStart();
  }
};
