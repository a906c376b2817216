#include "Unit_frame_unirmapas_1.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "Idioma_gps.h"

namespace {

QString Caption_Boton_Asistente(TIdiomaLinea* linea, const char* defecto) {
  return QString::fromUtf8(linea && !linea->Texto.Es_Vacia() ? linea->Texto.Texto() : defecto);
}

}  // namespace

TFrame_UnirMapas_1::TFrame_UnirMapas_1(QWidget* padre) : QWidget(padre) {
  setObjectName("Frame_UnirMapas_1");
  resize(320, 240);
  setFocusPolicy(Qt::TabFocus);
  auto* v = new QVBoxLayout(this);
  v->addStretch(1);
  auto* fila = new QHBoxLayout;
  fila->addStretch(1);
  BotAtras = new QPushButton(Caption_Boton_Asistente(Idioma_Windows.Atras, "&Back"), this);
  BotAtras->setObjectName("BotAtras");
  BotSiguiente = new QPushButton(Caption_Boton_Asistente(Idioma_Windows.Siguiente, "&Next"), this);
  BotSiguiente->setObjectName("BotSiguiente");
  BotTerminar = new QPushButton(Caption_Boton_Asistente(Idioma_Windows.Terminar, "&Finish"), this);
  BotTerminar->setObjectName("BotTerminar");
  BotCancelar = new QPushButton(Caption_Boton_Asistente(Idioma_Windows.Cancelar, "&Cancel"), this);
  BotCancelar->setObjectName("BotCancelar");
  // The only page: there is none before or after it.
  BotAtras->setEnabled(false);
  BotSiguiente->setEnabled(false);
  BotTerminar->setDefault(true);
  for (QPushButton* b : {BotAtras, BotSiguiente, BotTerminar, BotCancelar}) fila->addWidget(b);
  v->addLayout(fila);
  // The page lives in the host's window while it is shown: Finish ends the
  // wizard with OK, Cancel as the window's own close button does.
  connect(BotTerminar, &QPushButton::clicked, this, [this] {
    if (auto* d = qobject_cast<QDialog*>(window())) d->accept();
  });
  connect(BotCancelar, &QPushButton::clicked, this, [this] {
    if (auto* d = qobject_cast<QDialog*>(window())) d->reject();
  });
}
