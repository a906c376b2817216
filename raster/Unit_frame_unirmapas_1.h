#pragma once
// The first (and only) page of the merge-maps wizard. The wizard host draws
// no buttons of its own, so the page carries them: Back and Next have no
// page to go to, Finish ends the wizard with OK and Cancel closes it.
#include <QWidget>

class QPushButton;

class TFrame_UnirMapas_1 : public QWidget {
 public:
  explicit TFrame_UnirMapas_1(QWidget* padre = nullptr);

  QPushButton* BotAtras = nullptr;
  QPushButton* BotSiguiente = nullptr;
  QPushButton* BotTerminar = nullptr;
  QPushButton* BotCancelar = nullptr;
};
