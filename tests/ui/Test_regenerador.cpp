// The relief regeneration's Abort window: its texts, its size, and the stop
// that a regeneration's next check raises once Abort is pressed.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>

#include <cstring>

#include "Entorno_datos.h"
#include "Fichero_idioma.h"
#include "Stopper_relieve.h"
#include "Unit_form_regenerador.h"

namespace {

TEST(Regenerador, AbortStopsTheNextCheckOfTheRegeneration) {
  test::Carga_Idioma();
  TForm_Regenerador f;
  EXPECT_EQ(f.windowTitle().toStdString(), Idioma_Relieves.Texto(40));
  EXPECT_EQ(f.BotCancelar->text().toStdString(), Idioma_Windows.Cancelar->Texto.Texto());
  EXPECT_TRUE(f.windowFlags() & Qt::WindowStaysOnTopHint);
  const QRect b = f.BotCancelar->geometry();
  EXPECT_EQ(f.size(), QSize(b.right() + 1 + 7, b.bottom() + 1 + 7));

  // As the relief command runs it: shown, the flag cleared, the work checking.
  f.show();
  Stopper_Relieve.Reinicia();
  EXPECT_NO_THROW(Stopper_Relieve.Comprueba());
  f.BotCancelar->click();
  const char* texto = nullptr;
  try {
    Stopper_Relieve.Comprueba();
  } catch (const char* t) {
    texto = t;
  }
  ASSERT_NE(texto, nullptr);
  EXPECT_STREQ(texto, "Regeneracion abortada tras pulsar ESC");
  f.hide();
  Stopper_Relieve.Reinicia();
  EXPECT_NO_THROW(Stopper_Relieve.Comprueba());
}

}  // namespace
