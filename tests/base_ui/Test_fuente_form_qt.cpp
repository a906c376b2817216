// The interface font applied to a form and its controls, and a form grown to
// fit a control.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>

#include "Unit_form_fuente.h"
#include "Version_programa.h"

TEST(FuenteForm, ControlsOfTheListTakeTheFaceAndContainersPassItOn) {
  Olvida_Juego_Caracteres();
  QDialog form;
  auto* edit = new QLineEdit(&form);
  auto* grupo = new QGroupBox(&form);
  auto* etiqueta = new QLabel(grupo);
  auto* caja = new QWidget(&form);  // not of the list: passed over, its controls visited
  auto* boton = new QPushButton(caja);
  auto* deslizador = new QSlider(caja);
  auto* pestanas = new QTabWidget(&form);
  // Created without a parent: addTab() takes it into the tab widget, which puts it and its check
  // box in the form's tree.
  auto* pagina = new QWidget;
  auto* marca = new QCheckBox(pagina);
  pestanas->addTab(pagina, "p");

  Aplica_Fuente_Form(&form, "DejaVu Serif", 17);
  for (QWidget* w : std::initializer_list<QWidget*>{&form, edit, grupo, etiqueta, boton, pestanas, pagina, marca}) {
    SCOPED_TRACE(w->metaObject()->className());
    // Qt sets this attribute on a widget that was given a font itself, not on one that merely
    // inherits it, so it shows exactly which controls were touched.
    EXPECT_TRUE(w->testAttribute(Qt::WA_SetFont));
    EXPECT_EQ(w->font().family(), "DejaVu Serif");
    EXPECT_EQ(w->font().pixelSize(), 17);
  }
  EXPECT_FALSE(caja->testAttribute(Qt::WA_SetFont));
  EXPECT_FALSE(deslizador->testAttribute(Qt::WA_SetFont));

  // Without a face the controls keep theirs.
  QDialog otro;
  auto* e2 = new QLineEdit(&otro);
  Aplica_Fuente_Form(&otro, nullptr, 17);
  EXPECT_FALSE(e2->testAttribute(Qt::WA_SetFont));
}

TEST(FuenteForm, AFormGrowsToItsControlAndNeverShrinks) {
  // The form starts at 300 x 200 and needs the control's far edge plus a margin of 8. In the first
  // case the height becomes 150 + 80 + 8 = 238, while 10 + 120 + 8 = 138 fits in the width. In the
  // second the width becomes 250 + 100 + 8 = 358.
  struct Caso {
    int x, y, ancho, alto;
    int esperado_ancho, esperado_alto;
  } casos[] = {
      {10, 150, 120, 80, 300, 238},
      {250, 10, 100, 20, 358, 200},
      {10, 10, 20, 20, 300, 200},
  };
  for (const Caso& c : casos) {
    QWidget form;
    form.resize(300, 200);
    auto* control = new QWidget(&form);
    control->setGeometry(c.x, c.y, c.ancho, c.alto);
    Ajusta_Form_A_Control(&form, control, 8, 8);
    EXPECT_EQ(form.size(), QSize(c.esperado_ancho, c.esperado_alto)) << c.x << "," << c.y;
  }
}
