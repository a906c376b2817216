#pragma once
// The first page of the merge-maps wizard: it holds no controls.
#include <QWidget>

class TFrame_UnirMapas_1 : public QWidget {
 public:
  explicit TFrame_UnirMapas_1(QWidget* padre = nullptr) : QWidget(padre) {
    resize(320, 240);
    setFocusPolicy(Qt::TabFocus);
  }
};
