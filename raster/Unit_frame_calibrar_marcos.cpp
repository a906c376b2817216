/*
 * Builds the border page from a word-wrapped label, given no text here, and a button whose click
 * goes through BotonStartMarcosClick to OnStart, so a press before OnStart is set does nothing.
 */
#include "Unit_frame_calibrar_marcos.h"

#include <QLabel>
#include <QPushButton>

#include "Idioma_gps.h"
#include "Unit_frame_controles.h"

TFrame_Calibrar_Marcos::TFrame_Calibrar_Marcos(QWidget* padre) : QWidget(padre) {
  resize(414, 108);
  LabelDescripcionMarcos = Crea_Control<QLabel>(this, "LabelDescripcionMarcos", 8, 8, 398, 40);
  LabelDescripcionMarcos->setWordWrap(true);
  BotonStartMarcos = Crea_Control<QPushButton>(this, "BotonStartMarcos", 8, 56, 160, 25);
  BotonStartMarcos->setText(QString::fromUtf8(Idioma_Mapas.Texto(80)));
  connect(BotonStartMarcos, &QPushButton::clicked, this, [this] { BotonStartMarcosClick(); });
}
