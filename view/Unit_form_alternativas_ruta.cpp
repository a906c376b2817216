/*
 * Shows the alternatives as a list of names and hands the chosen row to the owner's closures.
 * Muestra stores the pointer, refills the list if asked and marks the selected row; clicks are
 * reported only while that pointer is set and a closure is there. Posicion_Fuera_De uses none of
 * the window's state and only computes a place for it.
 */
#include "Unit_form_alternativas_ruta.h"

#include <QListWidget>
#include <QVBoxLayout>

#include "Alternativas_ruta.h"
#include "Idioma_gps.h"

TForm_Alternativas_Ruta::TForm_Alternativas_Ruta(QWidget* padre)
    : QDialog(padre, Qt::Tool | Qt::WindowStaysOnTopHint) {
  setObjectName("Form_Alternativas_Ruta");
  setSizeGripEnabled(true);
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  ListBoxAlternativas = new QListWidget(this);
  ListBoxAlternativas->setObjectName("ListBoxAlternativas");
  l->addWidget(ListBoxAlternativas);
  // Only a click on an item counts: the empty area below the names is no choice.
  connect(ListBoxAlternativas, &QListWidget::itemClicked, this, [this] { ListBoxAlternativasClick(); });
  connect(ListBoxAlternativas, &QListWidget::itemDoubleClicked, this, [this] { ListBoxAlternativasDblClick(); });
  resize(260, 160);
}

void TForm_Alternativas_Ruta::Muestra(TAlternativasRuta* alternativas, bool rellena) {
  alternativas_ = alternativas;
  if (rellena) {
    setWindowTitle(QString::fromUtf8(Idioma_Windows.Texto(67)));
    // An alternative that does not exist still gets an empty item, so that row i stays alternative
    // i.
    ListBoxAlternativas->clear();
    if (alternativas_)
      for (int i = 0; i < alternativas_->Num_Alternativas(); ++i)
        ListBoxAlternativas->addItem(alternativas_->Existe(i) ? QString::fromUtf8(alternativas_->Alternativa(i).Nombre.Texto())
                                                              : QString());
    show();
  }
  // Setting the row from code does not emit itemClicked, so OnClick is not called back from here.
  if (alternativas_ && alternativas_->Seleccionada >= 0 && alternativas_->Seleccionada < ListBoxAlternativas->count())
    ListBoxAlternativas->setCurrentRow(alternativas_->Seleccionada);
}

void TForm_Alternativas_Ruta::ListBoxAlternativasClick() {
  const int i = ListBoxAlternativas->currentRow();
  if (alternativas_ && i >= 0 && OnClick) OnClick(i);
}

void TForm_Alternativas_Ruta::ListBoxAlternativasDblClick() {
  const int i = ListBoxAlternativas->currentRow();
  if (alternativas_ && i >= 0 && OnDobleClick) OnDobleClick(i);
}

QPoint TForm_Alternativas_Ruta::Posicion_Fuera_De(const QRect& mapa, const QSize& ventana, const QPoint& punto,
                                                 int alcance) {
  constexpr int margen = 8;
  const QRect libre(punto.x() - alcance, punto.y() - alcance, 2 * alcance + 1, 2 * alcance + 1);
  // QRect's right() is the last pixel inside, hence the + 1: for a map from 0 to 799 and a window
  // 260 wide, derecha is 799 - 8 - 260 + 1 = 532, and the window ends at 791, eight pixels short
  // of the edge.
  const int izquierda = mapa.left() + margen, derecha = mapa.right() - margen - ventana.width() + 1;
  const int arriba = mapa.top() + margen, abajo = mapa.bottom() - margen - ventana.height() + 1;
  const QPoint esquinas[] = {{derecha, arriba}, {derecha, abajo}, {izquierda, abajo}, {izquierda, arriba}};
  for (const QPoint& e : esquinas)
    if (!QRect(e, ventana).intersects(libre)) return e;
  return esquinas[0];
}
