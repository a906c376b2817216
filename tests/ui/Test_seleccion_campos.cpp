// The field chooser offscreen: the offered fields in their order, the chosen
// ones checked, the checked ones handed back in list order.
#include <gtest/gtest.h>

#include <QListWidget>
#include <QTimer>

#include "Campos.h"
#include "Unit_form_seleccion_campos.h"

namespace {

TEST(SeleccionCampos, ChecksTheChosenAndReturnsTheCheckedInOrder) {
  TCampos ofrecidos, elegidos;
  for (int id : {2, 24, 3, 6}) ofrecidos.Anyade_Campo(id);
  elegidos.Anyade_Campo(3);
  TForm_Seleccion_Campos f;
  QTimer::singleShot(0, [&] {
    ASSERT_EQ(f.Lista->count(), 4);
    EXPECT_EQ(f.Lista->item(2)->checkState(), Qt::Checked);
    EXPECT_EQ(f.Lista->item(0)->checkState(), Qt::Unchecked);
    f.Lista->item(0)->setCheckState(Qt::Checked);
    f.Lista->item(1)->setCheckState(Qt::Checked);
    f.accept();
  });
  ASSERT_TRUE(f.Ejecuta(ofrecidos, elegidos));
  ASSERT_EQ(elegidos.Num_Elems(), 3);
  EXPECT_EQ(elegidos.Elem(0).Id, 2);
  EXPECT_EQ(elegidos.Elem(1).Id, 24);
  EXPECT_EQ(elegidos.Elem(2).Id, 3);
  // Cancel leaves the choice as it was.
  QTimer::singleShot(0, [&] {
    f.Lista->item(3)->setCheckState(Qt::Checked);
    f.reject();
  });
  EXPECT_FALSE(f.Ejecuta(ofrecidos, elegidos));
  EXPECT_EQ(elegidos.Num_Elems(), 3);
}

}  // namespace
