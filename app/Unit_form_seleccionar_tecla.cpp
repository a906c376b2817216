/*
 * Translates between Qt key combinations and the integer key codes of the key sets, and lets the
 * user pick one such code. Whatever the source, a typed key, a pocket menu entry or the caller's
 * current key, the choice ends in valor_, which is what BotOkClick checks and Selecciona_Tecla
 * hands back. The code, not the edit box, is the real value, because some codes have no Qt
 * combination to show. Callers set Usadas before each Selecciona_Tecla; it is not cleared here, so
 * the shared instance keeps the previous list.
 */
#include "Unit_form_seleccionar_tecla.h"

#include <QKeySequenceEdit>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>

#include <algorithm>

#include "Fichero_idioma.h"
#include "Idioma_gps.h"
#include "Plat_dialogs.h"
#include "Teclas.h"
#include "Unit_form_principal.h"
#include "Vector_comandas.h"

namespace {

QString Sin_Ampersand(const char* t) { return QString::fromUtf8(t ? t : "").remove('&'); }

}  // namespace

int Codigo_De_Combinacion(QKeyCombination k) {
  const Qt::KeyboardModifiers m = k.keyboardModifiers();
  // The keypad flag goes into the lookup because Qt gives a keypad digit the same key as the one
  // on the main row. The code itself records only Shift, Ctrl and Alt.
  const int vk = TAForm_DorodEDE::Tecla_Virtual(int(k.key()), m & Qt::KeypadModifier);
  if (!vk) return 0;
  return Codigo_Tecla(vk, m & Qt::ShiftModifier, m & Qt::ControlModifier, m & Qt::AltModifier);
}

QKeyCombination Combinacion_De_Codigo(int codigo) {
  // The low 13 bits hold the key; the modifier flags are tested on the full code.
  const int vk = codigo & 0x1FFF;
  Qt::KeyboardModifiers m;
  if (codigo & Tecla_Shift) m |= Qt::ShiftModifier;
  if (codigo & Tecla_Ctrl) m |= Qt::ControlModifier;
  if (codigo & Tecla_Alt) m |= Qt::AltModifier;
  Qt::Key k = Qt::Key_unknown;
  // Letters and digits run in step in both tables: 0x43 is 2 past 0x41 and gives Key_A + 2, Key_C.
  if (vk >= 0x41 && vk <= 0x5A) k = Qt::Key(Qt::Key_A + (vk - 0x41));
  else if (vk >= 0x30 && vk <= 0x39) k = Qt::Key(Qt::Key_0 + (vk - 0x30));
  else if (vk >= 0x60 && vk <= 0x69) {
    // 0x65 becomes Key_5 with the keypad modifier, which keeps it apart from 0x35, the plain 5.
    k = Qt::Key(Qt::Key_0 + (vk - 0x60));
    m |= Qt::KeypadModifier;
  } else if (vk >= VK_F1 && vk <= VK_F12) k = Qt::Key(Qt::Key_F1 + (vk - VK_F1));
  else if (vk >= 0x6A && vk <= 0x6F && vk != 0x6C) {
    // The keypad's operators: * + - . / (the zoom keys among them).
    static constexpr Qt::Key kTeclado[] = {Qt::Key_Asterisk, Qt::Key_Plus, Qt::Key_unknown,
                                           Qt::Key_Minus,    Qt::Key_Period, Qt::Key_Slash};
    // 0x6B gives index 1, Key_Plus. The condition above excludes 0x6C, so its Key_unknown slot
    // only keeps the later indexes in place.
    k = kTeclado[vk - 0x6A];
    m |= Qt::KeypadModifier;
  } else {
    switch (vk) {
      case VK_LEFT: k = Qt::Key_Left; break;
      case VK_UP: k = Qt::Key_Up; break;
      case VK_RIGHT: k = Qt::Key_Right; break;
      case VK_DOWN: k = Qt::Key_Down; break;
      case VK_PRIOR: k = Qt::Key_PageUp; break;
      case VK_NEXT: k = Qt::Key_PageDown; break;
      case VK_ESCAPE: k = Qt::Key_Escape; break;
      case VK_SPACE: k = Qt::Key_Space; break;
      case VK_DELETE: k = Qt::Key_Delete; break;
      case VK_RETURN: k = Qt::Key_Return; break;
      case VK_BACK: k = Qt::Key_Backspace; break;
      // Drops the modifiers too, so callers can recognise a code without a key by comparing with a
      // default QKeyCombination.
      default: return QKeyCombination();
    }
  }
  return QKeyCombination(m, k);
}

QString Texto_Tecla(int codigo) {
  // 195 reads VK_APP3. These codes come first because they have no Qt key and would otherwise
  // print as plain numbers; with a modifier added they fall outside the range.
  if (codigo >= 193 && codigo <= 198) return "VK_APP" + QString::number(codigo - 192);
  const QKeyCombination k = Combinacion_De_Codigo(codigo);
  if (k.key() == Qt::Key_unknown || k == QKeyCombination()) return codigo ? QString::number(codigo) : QString();
  // Qt writes a keypad key "Num++": it reads "Num +".
  return QKeySequence(k).toString(QKeySequence::PortableText).replace("Num+", "Num ");
}

TForm_Seleccionar_Tecla::TForm_Seleccionar_Tecla(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setObjectName("Form_Seleccionar_Tecla");
  setFixedSize(285, 107);
  LabelComanda = new QLabel(this);
  LabelComanda->setObjectName("LabelComanda");
  LabelComanda->setGeometry(8, 8, 269, 17);
  HotKeyTecla = new QKeySequenceEdit(this);
  HotKeyTecla->setObjectName("HotKeyTecla");
  HotKeyTecla->setGeometry(8, 32, 269, 24);
  BotOk = new QPushButton(this);
  BotOk->setObjectName("BotOk");
  BotOk->setGeometry(8, 72, 80, 25);
  BotOk->setDefault(true);
  BotCancel = new QPushButton(this);
  BotCancel->setObjectName("BotCancel");
  BotCancel->setGeometry(96, 72, 80, 25);
  BotonPocket = new QPushButton(this);
  BotonPocket->setObjectName("BotonPocket");
  BotonPocket->setGeometry(184, 72, 93, 25);
  PopupMenuPocket = new QMenu(this);
  for (int n = 1; n <= 6; ++n)
    connect(PopupMenuPocket->addAction("VK_APP" + QString::number(n)), &QAction::triggered, this,
            [this, n] { Elige_Pocket(n); });
  connect(PopupMenuPocket->addAction("VK_RETURN"), &QAction::triggered, this, [this] { Elige_Pocket(0); });
  connect(BotonPocket, &QPushButton::clicked, this,
          [this] { PopupMenuPocket->popup(BotonPocket->mapToGlobal(QPoint(0, BotonPocket->height()))); });
  connect(BotOk, &QPushButton::clicked, this, [this] { BotOkClick(); });
  connect(BotCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(HotKeyTecla, &QKeySequenceEdit::keySequenceChanged, this, [this](const QKeySequence& s) {
    // Only the first combination of a typed sequence counts. A key the program does not use gives
    // 0, which OK then ignores.
    valor_ = s.isEmpty() ? 0 : Codigo_De_Combinacion(s[0]);
    Caption_Pocket();
  });
}

TForm_Seleccionar_Tecla& TForm_Seleccionar_Tecla::Instancia() {
  static TForm_Seleccionar_Tecla* f = nullptr;
  if (!f) {
    f = new TForm_Seleccionar_Tecla(nullptr);
    // The static pointer is never reset, so closing must not delete the form.
    f->setAttribute(Qt::WA_DeleteOnClose, false);
  }
  return *f;
}

void TForm_Seleccionar_Tecla::Pon_Valor(int codigo) {
  // The blocker keeps this change out of the handler that derives valor_ from the edit box. Codes
  // 193 to 198 leave the box empty and would come back as 0, so the code is stored directly.
  const QSignalBlocker b(HotKeyTecla);
  const QKeyCombination k = Combinacion_De_Codigo(codigo);
  HotKeyTecla->setKeySequence(k == QKeyCombination() ? QKeySequence() : QKeySequence(k));
  valor_ = codigo;
  Caption_Pocket();
}

void TForm_Seleccionar_Tecla::Caption_Pocket() {
  BotonPocket->setText(valor_ >= 193 && valor_ <= 198 ? "VK_APP" + QString::number(valor_ - 192) : "BotPocket");
}

void TForm_Seleccionar_Tecla::Elige_Pocket(int n) { Pon_Valor(n == 0 ? VK_RETURN : 192 + n); }

bool TForm_Seleccionar_Tecla::Selecciona_Tecla(const QString& caption, int& tecla, bool pocket, bool cualquiera) {
  cualquiera_ = cualquiera;
  LabelComanda->setText(caption);
  // Starts from the caller's key, which changes only when the dialog is accepted.
  Pon_Valor(tecla);
  BotOk->setText(Sin_Ampersand(Idioma_Windows.Aceptar->Texto.Texto()));
  BotCancel->setText(Sin_Ampersand(Idioma_Windows.Cancelar->Texto.Texto()));
  setWindowTitle(QString::fromUtf8(Idioma_DorodEDE.Texto(1)));
  BotonPocket->setVisible(pocket);
  if (QScreen* s = screen()) move(s->geometry().center() - rect().center());
  HotKeyTecla->setFocus();
  if (exec() != QDialog::Accepted) return false;
  tecla = valor_;
  return true;
}

void TForm_Seleccionar_Tecla::BotOkClick() {
  if (valor_ == 0) return;
  const char* titulo = Idioma_DorodEDE.Texto(1);
  if (!cualquiera_ && !TVectorComandas::Tecla_Valida(valor_)) {
    plat::Message_Box(Idioma_Windows.Texto(46), titulo, plat::MB_OK | plat::MB_ICONERROR);
    return;
  }
  // This test holds even when any key is allowed. The item's own current key is refused too if the
  // caller lists it in Usadas.
  if (std::find(Usadas.begin(), Usadas.end(), valor_) != Usadas.end()) {
    plat::Message_Box(Idioma_Windows.Texto(47), titulo, plat::MB_OK | plat::MB_ICONERROR);
    return;
  }
  accept();
}
