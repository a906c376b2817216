// The main window's hooks of opening and saving elements: while it exists,
// element messages reach the platform's boxes through its callback.
#include <gtest/gtest.h>

#include "Dialogos_guion.h"
#include "Elemento_io.h"
#include "Plat_dialogs.h"
#include "Programa_prueba.h"
#include "Test_util.h"
#include "Unit_form_principal.h"

namespace {

TEST(DialogosElementos, TheMainWindowRoutesElementMessages) {
  prueba::Prepara_Programa();
  test::Guion_Instalado guion;
  {
    TAForm_DorodEDE w;
    guion.guion->Respuestas_Caja = {plat::IDNO};
    EXPECT_EQ(TElementoIO::Global().Mensaje("Reading failed", "Senderix", plat::MB_YESNO), plat::IDNO);
    ASSERT_EQ(guion.guion->Cajas.size(), 1u);
    EXPECT_EQ(guion.guion->Cajas[0].Texto, "Reading failed");
  }
  // Without the window the messages go straight to the platform's boxes.
  TElementoIO::Global().Mensaje("after", "Senderix", plat::MB_OK);
  EXPECT_EQ(guion.guion->Cajas.size(), 2u);
}

}  // namespace
