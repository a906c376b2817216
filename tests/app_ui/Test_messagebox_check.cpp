#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include "Plat_dialogs.h"
#include "Unit_form_messagebox_check.h"

namespace {

// Runs `accion` once the modal loop of the box is running.
template <class F>
void Cuando_Abierto(TForm_MessageBox_Check& box, F accion) {
  QTimer::singleShot(0, &box, [&box, accion] {
    ASSERT_TRUE(box.isVisible());
    accion();
  });
}

TEST(MessageBoxCheck, YesNoFlagsGiveTwoButtonsAndTheTickClearsTheShowFlagAtOnce) {
  TForm_MessageBox_Check box;
  bool mostrar = true;
  bool marcado_al_abrir = true;
  Cuando_Abierto(box, [&] {
    marcado_al_abrir = box.CheckBoxRepetir->isChecked();
    EXPECT_TRUE(box.Bot2->isVisible());
    box.CheckBoxRepetir->click();
    EXPECT_FALSE(mostrar);  // written on the click, before any button
    box.Bot2->click();
  });
  EXPECT_EQ(box.Show("Close the program?", "Senderix", 36, &mostrar, false), plat::IDNO);
  EXPECT_FALSE(marcado_al_abrir);
  EXPECT_FALSE(mostrar);
  EXPECT_EQ(box.windowTitle(), "Senderix");
  EXPECT_EQ(box.Parrafada->text(), "Close the program?");
  // Its own size, widened only as far as the check box and the two buttons
  // need to show their captions whole.
  EXPECT_EQ(box.height(), 215);
  EXPECT_GE(box.width(), 415);
  EXPECT_GE(box.CheckBoxRepetir->width(), box.CheckBoxRepetir->sizeHint().width());
}

TEST(MessageBoxCheck, OkFlagsGiveOneButtonAndAnUnsetFlagOpensTicked) {
  TForm_MessageBox_Check box;
  bool mostrar = false;
  Cuando_Abierto(box, [&] {
    EXPECT_TRUE(box.CheckBoxRepetir->isChecked());
    EXPECT_FALSE(box.Bot2->isVisible());
    box.CheckBoxRepetir->click();  // untick: show again
    box.Bot1->click();
  });
  EXPECT_EQ(box.Show("Notice", "Title", 32, &mostrar, true), plat::IDOK);
  EXPECT_TRUE(mostrar);
  EXPECT_EQ(box.size(), QSize(520, 400));
}

TEST(MessageBoxCheck, YesReturnsYesAndLeavesAnUntouchedFlagAlone) {
  TForm_MessageBox_Check box;
  bool mostrar = true;
  Cuando_Abierto(box, [&] { box.Bot1->click(); });
  EXPECT_EQ(box.Show("Q", "T", plat::MB_YESNO, &mostrar, false), plat::IDYES);
  EXPECT_TRUE(mostrar);
}

}  // namespace
