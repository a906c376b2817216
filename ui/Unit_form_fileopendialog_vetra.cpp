/*
 * Extends Qt's file dialog with a preview, an option box and a list of recent entries, and offers
 * it through one function. The caller's pointers must be in place before the dialog runs, because
 * the first show reads them to decide how far to grow, which controls appear and what they hold.
 * From then on each resize lays the added panels out again. Selecting a file refreshes the
 * preview, while picking a recent entry fills the file-name box. The option box writes straight
 * into the caller's variable.
 */
#include "Unit_form_fileopendialog_vetra.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QScreen>
#include <QShowEvent>
#include <QVBoxLayout>

#include "Config_var.h"
#include "Filethumbpaint.h"
#include "Idioma_gps.h"
#include "Plat_qt.h"
#include "Unit_frame_previsualizacion.h"

namespace {

// The parent owns the frame, so nobody has to delete it.
QFrame* Panel(QWidget* padre, const char* nombre) {
  auto* p = new QFrame(padre);
  p->setObjectName(nombre);
  p->setFrameShape(QFrame::NoFrame);
  return p;
}

}  // namespace

TVetraOpenDialog::TVetraOpenDialog(QWidget* propietario) : QFileDialog(propietario) {
  setObjectName("VetraOpenDialog");
  // The added panels, the margins changed in DoShow and the search for "fileNameEdit" all depend
  // on the dialog being built from Qt widgets; a native dialog has none of these to work on.
  setOption(QFileDialog::DontUseNativeDialog, true);
  PanelInferior = Panel(this, "PanelInferior");
  PanelOpcion = Panel(this, "PanelOpcion");
  PanelPreview = Panel(this, "PanelPreview");
  ComboRecientes = new QComboBox(PanelInferior);
  ComboRecientes->setObjectName("ComboRecientes");
  ComboRecientes->setMaxVisibleItems(10);
  ComboRecientes->setEditable(false);
  LabelRecientes = new QLabel(PanelInferior);
  LabelRecientes->setObjectName("LabelRecientes");
  CheckOpcion = new QCheckBox(PanelOpcion);
  CheckOpcion->setObjectName("CheckOpcion");
  FramePreview = new TFrame_PreVisualizacion(PanelPreview);
  auto* l = new QVBoxLayout(PanelPreview);
  l->setContentsMargins(0, 0, 0, 0);
  l->addWidget(FramePreview);
  // The panels stay hidden until DoShow knows which of them are wanted and where they go.
  for (QWidget* w : {static_cast<QWidget*>(PanelInferior), static_cast<QWidget*>(PanelOpcion),
                     static_cast<QWidget*>(PanelPreview)})
    w->hide();
  connect(this, &QFileDialog::currentChanged, this, [this](const QString&) {
    if (Pintor) Refresca_Preview();
  });
  connect(ComboRecientes, QOverload<int>::of(&QComboBox::activated), this, [this](int i) { Elige_Reciente(i); });
  // The caller's flag changes with each toggle, so a change stays even when the dialog is then
  // cancelled.
  connect(CheckOpcion, &QCheckBox::toggled, this, [this](bool marcado) {
    if (Opcion) *Opcion = marcado;
  });
}

bool TVetraOpenDialog::Execute() { return exec() == QDialog::Accepted; }

void TVetraOpenDialog::Refresca_Preview() {
  QString nombre;
  if (QLineEdit* campo = findChild<QLineEdit*>("fileNameEdit")) nombre = campo->text();
  // A typed name is resolved against the folder on display, but it is only the fallback: the first
  // selected file, if there is one, replaces it below. With neither, the preview gets an empty
  // name.
  QString completo = nombre.isEmpty() ? QString() : directory().absoluteFilePath(nombre);
  const QStringList elegidos = selectedFiles();
  if (!elegidos.isEmpty()) completo = elegidos.front();
  FramePreview->Pon_Fichero(TStringNomFitx(completo.toUtf8().constData()));
}

void TVetraOpenDialog::Elige_Reciente(int indice) {
  // The index is checked against entradas_, which runs parallel to the combo; it also covers a
  // dialog without a recent list.
  if (!Recientes || indice < 0 || indice >= int(entradas_.size())) return;
  const QString texto = QString::fromUtf8(entradas_[size_t(indice)].c_str());
  // In the file-name box only: Enter takes the user there.
  if (QLineEdit* campo = findChild<QLineEdit*>("fileNameEdit")) campo->setText(texto);
  FramePreview->Pon_Fichero(TStringNomFitx(entradas_[size_t(indice)].c_str()));
}

void TVetraOpenDialog::showEvent(QShowEvent* e) {
  // The growth is done before the base class handles the event, and only on the first show; a
  // second pass would add the extra margins and size again.
  if (!Colocado) DoShow();
  QFileDialog::showEvent(e);
}

void TVetraOpenDialog::DoShow() {
  // From here on resizeEvent may lay out the panels too.
  Colocado = true;
  Alto_Extra = Recientes ? Alto_Recientes : 0;
  Rect_Cliente_Inicial = rect();
  // The dialog's own controls keep the first area.
  if (QLayout* l = layout()) {
    const QMargins m = l->contentsMargins();
    // The wider margins keep Qt's own layout out of the new strips on the right and at the bottom,
    // even when the user resizes the dialog.
    l->setContentsMargins(m.left(), m.top(), m.right() + Ancho_Extra, m.bottom() + Alto_Extra);
  }
  // A 640 by 480 dialog becomes 880 by 515 with a recent list, and 880 by 480 without one.
  const int ancho = width() + Ancho_Extra, alto = height() + Alto_Extra;
  resize(ancho, alto);
  QWidget* principal = parentWidget() ? parentWidget()->window() : nullptr;
  QScreen* pantalla = principal ? principal->screen() : screen();
  if (pantalla) {
    const QRect g = pantalla->geometry();
    // The screen's own left and top are added because a second screen need not start at (0, 0).
    move(g.left() + (g.width() - ancho) / 2, g.top() + (g.height() - alto) / 2);
  }
  Rect_Cliente_Nuevo = QRect(0, 0, ancho, alto);

  FramePreview->Pon_Pintor(Pintor);
  entradas_.clear();
  ComboRecientes->clear();
  if (Recientes)
    for (int i = 0; i < Recientes->Num_Elems(); ++i)
      if (Recientes->Existe(i) && !Recientes->Elem(i).Es_Vacia()) {
        // Both lists are filled in the same step, so missing or empty entries are skipped in both
        // and a combo index stays valid in entradas_.
        entradas_.emplace_back(Recientes->Elem(i).Texto());
        ComboRecientes->addItem(QString::fromUtf8(Recientes->Elem(i).Texto()));
      }
  LabelRecientes->setText(QString::fromUtf8(Idioma_Windows.Texto(29)));
  CheckOpcion->setText(QString::fromUtf8(Idioma_DorodEDE.Texto(200)));
  ComboRecientes->setVisible(Recientes != nullptr);
  LabelRecientes->setVisible(Recientes != nullptr);
  CheckOpcion->setVisible(Opcion != nullptr);
  if (Opcion) CheckOpcion->setChecked(*Opcion);
  PanelInferior->show();
  PanelOpcion->show();
  PanelPreview->show();
  Coloca();
  if (Pintor) Refresca_Preview();
}

void TVetraOpenDialog::resizeEvent(QResizeEvent* e) {
  QFileDialog::resizeEvent(e);
  if (Colocado) Coloca();
}

// Places the panels from the current size, so it can be run any number of times. At 880 by 515
// with a recent list, the preview spans x 640 to 870, the option panel starts at x 640 just below
// it (7 + 230 = 237) and the bottom strip starts at y 481.
void TVetraOpenDialog::Coloca() {
  // Right-anchored beside the dialog's controls; the bottom strip spans the width.
  const int derecha = width(), abajo = height();
  const int fondo_inicial = abajo - Alto_Extra;
  PanelInferior->setGeometry(0, fondo_inicial + 1, derecha + 1, Alto_Extra);
  PanelPreview->setGeometry(derecha - Tamanyo_Preview - 10, 7, Tamanyo_Preview, Tamanyo_Preview);
  PanelOpcion->setGeometry(derecha - Ancho_Extra, 237, Tamanyo_Preview, 50);
  CheckOpcion->setGeometry(6, 6, 218, CheckOpcion->sizeHint().height());
  // The width gained since the first layout goes to the combo. With an initial width of 640 it is
  // 563 wide; after the dialog grows from 880 to 980 it is 663.
  const int crecido = derecha - Rect_Cliente_Nuevo.width();
  ComboRecientes->setGeometry(69, 2, Rect_Cliente_Inicial.width() - 69 - 8 + crecido,
                              ComboRecientes->sizeHint().height());
  LabelRecientes->setGeometry(6, 6, 60, LabelRecientes->sizeHint().height());
  // The panels are siblings of the dialog's own controls, so they are raised to stay above them.
  PanelPreview->raise();
  PanelOpcion->raise();
  PanelInferior->raise();
}

bool Dialogo_Vetra(const plat::File_Dialog_Request& peticion, plat::File_Dialog_Result& resultado,
                   TConfigRecent* recientes, TFileThumbPaint* pintor, bool* opcion) {
  TVetraOpenDialog dialogo(plat::Dialog_Parent());
  plat::Qt_Prepara_File_Dialog(dialogo, peticion);
  dialogo.Recientes = recientes;
  dialogo.Pintor = pintor;
  dialogo.Opcion = opcion;
  // On Cancel the result is left as the caller passed it.
  if (!dialogo.Execute()) return false;
  return plat::Qt_Resultado_File_Dialog(dialogo, resultado);
}
