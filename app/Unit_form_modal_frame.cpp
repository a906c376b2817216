/*
 * Wraps a caller's widget in a dialog for one modal run. Muestra_Frame_Modal makes the host on the
 * stack and Ejecuta builds the layout, blocks in exec() and detaches the widget, while BotOkClick
 * decides whether OK ends that loop.
 */
#include "Unit_form_modal_frame.h"

#include <QPushButton>
#include <QVBoxLayout>

#include "Fichero_idioma.h"
#include "Idioma_gps.h"
#include "Unit_form_principal.h"
#include "Unit_frame_cjto_frames.h"

TFormModalFrame::TFormModalFrame(QWidget* principal)
    : QDialog(principal, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
  setObjectName("FormModalFrame");
  setSizeGripEnabled(true);
}

void TFormModalFrame::BotOkClick() {
  // A frame that is not a TFrameLateral gives null here and is accepted at once; otherwise only an
  // answer of 0 closes.
  auto* l = dynamic_cast<TFrameLateral*>(frame_);
  if (!l || l->Acepta_Modal() == 0) accept();
}

bool TFormModalFrame::Ejecuta(QWidget* frame, bool botones, const std::string& caption) {
  frame_ = frame;
  resize(400, 400);
  setWindowTitle(QString::fromUtf8(caption.c_str()));
  auto* capa = new QVBoxLayout(this);
  capa->setContentsMargins(0, 0, 0, 0);
  capa->setSpacing(0);
  frame->setParent(this);
  capa->addWidget(frame, 1);
  // setParent hides a widget, so it must be shown again.
  frame->show();
  if (botones) {
    auto* panel = new QWidget(this);
    panel->setObjectName("PanelBotones");
    panel->setFixedHeight(35);
    BotOk = new QPushButton(QString::fromUtf8(Idioma_Windows.Aceptar->Texto.Texto()).remove('&'), panel);
    BotOk->setObjectName("BotOk");
    BotOk->setGeometry(8, 4, 100, 27);
    BotOk->setDefault(true);
    BotCancelar = new QPushButton(QString::fromUtf8(Idioma_Windows.Cancelar->Texto.Texto()).remove('&'), panel);
    BotCancelar->setObjectName("BotCancelar");
    BotCancelar->setGeometry(120, 4, 100, 27);
    connect(BotOk, &QPushButton::clicked, this, [this] { BotOkClick(); });
    connect(BotCancelar, &QPushButton::clicked, this, &QDialog::reject);
    capa->addWidget(panel);
  }
  // Centred on the main window.
  if (QWidget* p = parentWidget()) move(p->geometry().center() - rect().center());
  const int resultado = exec();
  if (auto* l = dynamic_cast<TFrameLateral*>(frame)) l->Salida_Modal();
  frame->hide();
  // Detached before the host dies, because a QWidget deletes its children.
  frame->setParent(nullptr);
  frame_ = nullptr;
  return !botones || resultado == QDialog::Accepted;
}

bool Muestra_Frame_Modal(QWidget* frame, bool botones, const std::string& caption) {
  TFormModalFrame host(TAForm_DorodEDE::Principal());
  return host.Ejecuta(frame, botones, caption);
}
