#include "Unit_form_pregunta_texto.h"

#include <QInputDialog>

namespace {
TPreguntaTexto g_pregunta = nullptr;
}

void Pon_Pregunta_Texto(TPreguntaTexto f) { g_pregunta = f; }

bool Pregunta_Texto(const char* mensaje, const char* titulo, DString& texto, QWidget* padre) {
  if (g_pregunta) return g_pregunta(mensaje, titulo, texto);
  bool ok = false;
  const QString r = QInputDialog::getText(padre, QString::fromUtf8(titulo), QString::fromUtf8(mensaje),
                                          QLineEdit::Normal, QString::fromUtf8(texto.Texto()), &ok);
  if (ok) texto = r.toUtf8().constData();
  return ok;
}
