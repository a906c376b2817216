// The property grid's cell editors over a real viewer and the shipped
// language file: which editor each field kind opens on a double-click, Enter
// or a typed key; the colour list (palette, an extra colour, the special
// texts, the colour dialog and the palette it writes back); the ratio slider;
// the date picker that changes nothing; a text left by a focus change; the
// question before a signed track is edited.
#include <gtest/gtest.h>

#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSlider>
#include <QTableView>
#include <QTimer>

#include <map>
#include <string>
#include <vector>

#include "Campos.h"
#include "Color_ig.h"
#include "Config_gps.h"
#include "Deshacer.h"
#include "Fichero_igc.h"
#include "Grid_util.h"
#include "Idioma_gps.h"
#include "Logfont.h"
#include "Proyeccion.h"
#include "Propiedades_elemento.h"
#include "Unidades.h"
#include "Unit_frame_boton_color.h"
#include "Unit_frame_propiedades.h"
#include "Valor_campo.h"
#include "Vol_gps.h"

namespace {

// A waypoint exposing one field of each kind the editors tell apart, every
// one editable; it records what is written.
class Baliza_Editores : public TBaliza {
 public:
  explicit Baliza_Editores(TElementoGPS* padre) : TBaliza(padre) {
    fuente = TFontConfig::Fuente_Defecto();
    punto = mapa_test::En_Metros(0, 0);
  }
  void Retorna_Lista_Campos(TCampos& c) override {
    for (int id : ids) c.Anyade_Campo(id);
  }
  bool Retorna_Val_Campo_Global(int id, TValCampo& v, bool, bool) override {
    auto it = textos.find(id);
    v.Texto = it == textos.end() ? "" : it->second.c_str();
    auto n = numeros.find(id);
    v.Pon_Valor(n == numeros.end() ? 0 : n->second);
    if (id == 705) v.Data2 = &punto;
    if (id == 812) v.Data2 = &proyeccion;
    if (id == 716) v.Data2 = &fuente;
    return true;
  }
  bool Es_Campo_Editable(int) override { return editable; }
  bool Asigna_Val_Campo(int id, const TValCampo& v) override {
    escritos.push_back({id, v.Texto.Texto(), v.Valor()});
    textos[id] = v.Texto.Texto();
    numeros[id] = v.Valor();
    return true;
  }
  int Opciones_Campo(int id, VectorP<TValCampo>& o) override {
    if (id != 711) return 0;
    for (int i = 0; i < 3; ++i) {
      auto* v = new TValCampo;
      v->Pon_Valor(10 + i);
      v->Texto = ("option " + std::to_string(i)).c_str();
      o.Inserta(v, -1);
    }
    return 1;
  }
  struct Escrito {
    int id;
    std::string texto;
    double numero;
  };
  std::vector<int> ids;
  std::map<int, std::string> textos;
  std::map<int, double> numeros;
  std::vector<Escrito> escritos;
  TPuntoCoord punto;
  TProyeccion proyeccion;
  LOGFONT fuente;
  bool editable = true;
};

int Fila_Campo(const TFrame_Propiedades& f, int id) {
  for (size_t i = 0; i < f.Filas().size(); ++i)
    if (f.Filas()[i].Id == id) return int(i);
  return -1;
}

// Closes every modal dialog that opens while it lives, noting its class.
class Cierra_Modales {
 public:
  Cierra_Modales() {
    t_.setInterval(10);
    QObject::connect(&t_, &QTimer::timeout, [this] {
      if (QWidget* w = QApplication::activeModalWidget()) {
        vistos.push_back(w->metaObject()->className());
        if (auto* d = qobject_cast<QDialog*>(w))
          d->reject();
        else
          w->close();
      }
    });
    t_.start();
  }
  std::vector<std::string> vistos;

 private:
  QTimer t_;
};

class EditoresCelda : public datos_test::Entorno {
 protected:
  void SetUp() override {
    datos_test::Entorno::SetUp();
    Lee_Paleta_Colores(config->Basic_Colors.Copia().Texto());
  }
  void TearDown() override {
    TFrame_Propiedades::Pon_Dialogo_Color(nullptr);
    config->Unidad_Alturas.Set_Valor(0);
    datos_test::Entorno::TearDown();
  }
  Baliza_Editores* Doble(std::vector<int> ids) {
    auto* e = new Baliza_Editores(lista);
    e->ids = std::move(ids);
    Baliza("doble", 0, e);
    return e;
  }
};

TEST(Editores, PinnedValuesOfTheChooserAndTheSlider) {
  // Slider: trunc(value x 100); below 0.15 is 0, above 0.85 is 1.
  const struct {
    int posicion;
    double valor;
  } slider[] = {{10, 0}, {14, 0}, {15, 0.15}, {50, 0.5}, {85, 0.85}, {86, 1}, {90, 1}, {0, 0}, {100, 1}};
  for (const auto& c : slider) EXPECT_DOUBLE_EQ(Valor_Fraccion(c.posicion), c.valor) << c.posicion;
  EXPECT_EQ(Posicion_Fraccion(0.5), 50);
  EXPECT_EQ(Posicion_Fraccion(0.999), 99);
  EXPECT_EQ(Posicion_Fraccion(0.07), 7);
  EXPECT_EQ(Posicion_Fraccion(-0.019), -1);
  // A position without its object opens nothing; other picture fields neither.
  EXPECT_EQ(Editor_Campo(705, false, false, false, false), EDITOR_NINGUNO);
  EXPECT_EQ(Editor_Campo(211, false, false, false, false), EDITOR_NINGUNO);
  // Options only when the element offers them; else a number is typed.
  EXPECT_EQ(Editor_Campo(711, false, false, false, false), EDITOR_TEXTO);
  EXPECT_EQ(Editor_Campo(102, false, false, false, true), EDITOR_DESPEGUE);
  EXPECT_EQ(Editor_Campo(102, true, false, false, true), EDITOR_TEXTO);
  EXPECT_EQ(Tipo_Datos_Fichero_Campo(140), 34);
  EXPECT_EQ(Tipo_Datos_Fichero_Campo(1805), 52);
  EXPECT_EQ(Tipo_Datos_Fichero_Campo(170), 10);
}

TEST_F(EditoresCelda, EachFieldKindOpensItsEditorOnDoubleClickEnterOrATypedKey) {
  const struct {
    int id;
    TEditorCampo doble, tecleado;
  } casos[] = {
      {708, EDITOR_COLOR, EDITOR_NINGUNO},         {705, EDITOR_COORDENADA, EDITOR_NINGUNO},
      {703, EDITOR_ICONOS, EDITOR_NINGUNO},        {170, EDITOR_FICHERO, EDITOR_NINGUNO},
      {718, EDITOR_SI_NO, EDITOR_NINGUNO},         {140, EDITOR_FICHERO, EDITOR_FICHERO},
      {706, EDITOR_ESCALA, EDITOR_NINGUNO},        {109, EDITOR_FECHA, EDITOR_NINGUNO},
      {716, EDITOR_FUENTE, EDITOR_NINGUNO},        {2305, EDITOR_RELLENO, EDITOR_RELLENO},
      {1111, EDITOR_LINEA, EDITOR_LINEA},          {2306, EDITOR_FRACCION, EDITOR_FRACCION},
      {717, EDITOR_ADJUNTOS, EDITOR_ADJUNTOS},     {711, EDITOR_OPCIONES, EDITOR_OPCIONES},
      {113, EDITOR_MEMO, EDITOR_MEMO},             {812, EDITOR_PROYECCION, EDITOR_PROYECCION},
      {701, EDITOR_TEXTO, EDITOR_TEXTO},           {713, EDITOR_TEXTO, EDITOR_TEXTO},
  };
  std::vector<int> ids;
  for (const auto& c : casos) ids.push_back(c.id);
  Baliza_Editores* e = Doble(ids);
  TFrame_Propiedades f;
  f.resize(400, 600);
  f.show();
  f.Muestra_Elemento(e, &visor);
  Cierra_Modales modales;
  QWidget* controles[] = {f.ComboBoxIcons, f.ComboBoxText, f.EditProp, f.DateTimePicker, f.TrackBarProp};
  auto cierra = [&] {
    for (QWidget* w : controles) w->hide();
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.id);
    const int fila = Fila_Campo(f, c.id);
    ASSERT_GE(fila, 0);
    f.Pon_Fila_Actual(fila);
    // A double-click on the value cell.
    const QRect r = f.StringGridProps->visualRect(f.StringGridProps->model()->index(fila, 1));
    QMouseEvent doble(QEvent::MouseButtonDblClick, QPointF(r.center()), QPointF(f.StringGridProps->viewport()->mapToGlobal(r.center())),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(f.StringGridProps->viewport(), &doble);
    EXPECT_EQ(f.Ultimo_Editor(), c.doble) << "double-click";
    cierra();
    f.Pon_Fila_Actual(fila);
    EXPECT_EQ(f.Tecla(Qt::Key_Return), c.doble != EDITOR_NINGUNO);
    EXPECT_EQ(f.Ultimo_Editor(), c.doble) << "Enter";
    cierra();
    f.Pon_Fila_Actual(fila);
    QKeyEvent cinco(QEvent::KeyPress, Qt::Key_5, Qt::NoModifier, "5");
    QApplication::sendEvent(f.StringGridProps, &cinco);
    EXPECT_EQ(f.Ultimo_Editor(), c.tecleado) << "typed";
    if (c.tecleado == EDITOR_TEXTO) {
      EXPECT_TRUE(f.EditProp->isVisible());
      EXPECT_EQ(f.EditProp->text(), "5");
      EXPECT_EQ(f.EditProp->cursorPosition(), 1);
    }
    cierra();
    // The control editors lie over the value cell.
    if (c.doble == EDITOR_COLOR) {
      f.Pon_Fila_Actual(fila);
      f.Tecla(Qt::Key_Return);
      const QRect g = f.ComboBoxIcons->geometry();
      EXPECT_EQ(g.left(), r.left() + 1);
      EXPECT_EQ(g.top(), r.top() + 1);
      EXPECT_EQ(g.width(), r.width() + 1);
      f.ComboBoxIconsExit();
    }
  }
  // The dialogs really opened (and were cancelled without a write).
  EXPECT_GE(modales.vistos.size(), 8u);
  EXPECT_EQ(guion.guion->Peticiones.size(), 5u);  // 170 twice, 140 three times
  for (const auto& w : e->escritos) ADD_FAILURE() << "written " << w.id << " " << w.texto;
  // Nothing opens on a field the element does not let edit.
  e->editable = false;
  for (int id : {708, 701, 2305}) {
    f.Pon_Fila_Actual(Fila_Campo(f, id));
    EXPECT_FALSE(f.Tecla(Qt::Key_Return));
    EXPECT_FALSE(f.Edita_Fila(Fila_Campo(f, id), true, QChar('5'), false));
    EXPECT_EQ(f.Ultimo_Editor(), EDITOR_NINGUNO);
  }
}

TEST_F(EditoresCelda, NumberFieldsRefuseLettersAndTheTextGoesBackOnEnter) {
  Baliza_Editores* e = Doble({701, 2306, 713});
  e->textos[701] = "Cim";
  TFrame_Propiedades f;
  f.resize(400, 300);
  f.show();
  f.Muestra_Elemento(e, &visor);
  auto teclea = [&](QWidget* w, int tecla, const QString& texto) {
    QKeyEvent k(QEvent::KeyPress, tecla, Qt::NoModifier, texto);
    QApplication::sendEvent(w, &k);
  };
  ASSERT_TRUE(f.Edita_Fila(Fila_Campo(f, 701), false, QChar(), true));
  EXPECT_EQ(f.EditProp->text(), "Cim");
  EXPECT_EQ(f.EditProp->selectedText(), "Cim");
  f.EditProp->setText("Pou");
  teclea(f.EditProp, Qt::Key_Return, "\r");
  ASSERT_EQ(e->escritos.size(), 1u);
  EXPECT_EQ(e->escritos[0].id, 701);
  EXPECT_EQ(e->escritos[0].texto, "Pou");
  EXPECT_TRUE(f.EditProp->isHidden());
  EXPECT_EQ(visor.Undo_Elementos.Num_Pasos(), 1);

  // A plain-number field (kind 21): letters are refused, digits, '.', ',' and '-' pass.
  const int id_numero = Registra_Campo("Test:number", "Number", MAGNITUD_NUMERO);
  e->ids.push_back(id_numero);
  f.Refresca();
  ASSERT_TRUE(f.Edita_Fila(Fila_Campo(f, id_numero), true, QChar('1'), false));
  for (const char* t : {"a", "2", "x", ",", "5", "-", "Z"}) teclea(f.EditProp, t[0], t);
  EXPECT_EQ(f.EditProp->text(), "12,5-");
  f.EditProp->setText("12,5");
  teclea(f.EditProp, Qt::Key_Enter, "\r");
  ASSERT_EQ(e->escritos.size(), 2u);
  EXPECT_DOUBLE_EQ(e->escritos[1].numero, 12.5);  // decimal comma read
}

TEST_F(EditoresCelda, ColourListPaletteExtraColourSpecialTextsAndTheColourDialog) {
  ASSERT_STREQ(config->Basic_Colors.Copia().Texto(),
               "000000,FFFFFF,FF0000,00FF00,0000FF,FFFF00,FF00FF,00FFFF,770000,007700,000077,777700,770077,007777");
  ASSERT_EQ(Num_Colores_Paleta, 14);
  // A colour outside the palette comes first, selected, before the 14 colours and "other".
  std::vector<TItemColor> items;
  int sel = -1;
  Items_Lista_Colores(708, DString("1193046"), items, sel);
  ASSERT_EQ(items.size(), 16u);
  EXPECT_EQ(sel, 0);
  EXPECT_EQ(items[0].Numero, 1193046);
  EXPECT_EQ(items[0].Texto, "\xC2\xAC" "1193046");
  EXPECT_EQ(items[3].Numero, 0xFF0000);
  EXPECT_EQ(items[15].Tipo, TItemColor::OTRO);
  EXPECT_EQ(items[15].Texto, Idioma_DorodEDE.Texto(119));
  // A palette colour is selected among the palette.
  Items_Lista_Colores(708, DString("65280"), items, sel);
  ASSERT_EQ(items.size(), 15u);
  EXPECT_EQ(sel, 3);
  // The special texts: 709 and 2303 write 0, 827 writes -1; a colour -1 writes 0; "other" writes nothing.
  const struct {
    int id;
    const char* texto;
    double numero;
  } especiales[] = {{709, Idioma_DorodEDE.Texto(54), 0}, {2303, Idioma_Mapas.Texto(164), 0},
                    {2304, Idioma_Mapas.Texto(164), 0}, {827, Idioma_DorodEDE.Texto(163), -1}};
  for (const auto& c : especiales) {
    Items_Lista_Colores(c.id, DString(c.texto), items, sel);
    ASSERT_EQ(sel, 0) << c.id;
    EXPECT_EQ(items.size(), 16u) << c.id;  // special, 14 colours, other: no extra colour
    TValCampo v;
    ASSERT_TRUE(Valor_Item_Color(items[0], v));
    EXPECT_EQ(v.Valor(), c.numero) << c.id;
    EXPECT_EQ(v.Texto, c.texto);
  }
  TValCampo v;
  EXPECT_TRUE(Valor_Item_Color({TItemColor::COLOR, DString("\xC2\xAC-1"), -1}, v));
  EXPECT_EQ(v.Valor(), 0);
  EXPECT_EQ(v.Texto, "0");
  EXPECT_FALSE(Valor_Item_Color({TItemColor::OTRO, DString("x"), 0}, v));

  // Over the grid: a palette colour chosen for a real waypoint's text colour.
  TBaliza* b = Baliza("Cim");
  b->Color_Texto = TColorIG(0x123456);
  TFrame_Propiedades f;
  f.resize(400, 400);
  f.show();
  f.Muestra_Elemento(b, &visor);
  const int fila = Fila_Campo(f, 708);
  ASSERT_TRUE(f.Edita_Fila(fila, false, QChar(), true));
  EXPECT_EQ(f.ComboBoxIcons->currentIndex(), 0);
  EXPECT_EQ(f.ComboBoxIcons->count(), 16);
  f.ComboBoxIcons->hidePopup();
  f.ComboBoxIcons->setCurrentIndex(3);  // 00FF00 after the extra item and black, white
  f.ComboBoxIconsChange();
  EXPECT_EQ(b->Color_Texto.valor, 0xFF0000u);
  EXPECT_EQ(visor.Undo_Elementos.Num_Pasos(), 1);
  f.ComboBoxIconsExit();

  // "Other": the real colour dialog, scripted: a colour and a custom colour in slot 14.
  TFrame_Propiedades::Pon_Dialogo_Color(nullptr);
  ASSERT_TRUE(f.Edita_Fila(fila, false, QChar(), true));
  f.ComboBoxIcons->hidePopup();
  bool visto = false;
  QTimer::singleShot(0, [&] {
    auto* d = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
    if (!d) return;
    visto = true;
    EXPECT_EQ(QColorDialog::customColor(2), QColor(0, 0, 255));  // FF0000 is blue here (BBGGRR)
    d->setCurrentColor(QColor(0x12, 0x34, 0x56));
    QColorDialog::setCustomColor(14, QColor(0x01, 0x02, 0x03));
    d->accept();
  });
  f.ComboBoxIcons->setCurrentIndex(f.ComboBoxIcons->count() - 1);
  f.ComboBoxIconsChange();
  EXPECT_TRUE(visto);
  EXPECT_EQ(b->Color_Texto.valor, 0x563412u);
  EXPECT_TRUE(f.ComboBoxIcons->isHidden());
  EXPECT_STREQ(config->Basic_Colors.Copia().Texto(),
               "000000,FFFFFF,FF0000,00FF00,0000FF,FFFF00,FF00FF,00FFFF,770000,007700,000077,777700,770077,007777,"
               "030201");
  // Read back from gps.ini by a fresh configuration.
  TConfig otra(config->Fichero().Texto());
  Lee_Paleta_Colores(otra.Basic_Colors.Copia().Texto());
  EXPECT_EQ(Num_Colores_Paleta, 15);
  EXPECT_EQ(Paleta_Colores[14].valor, 0x030201u);
  Items_Lista_Colores(708, DString("197121"), items, sel);  // 0x030201 is in the palette now
  EXPECT_EQ(sel, 14);

  // A cancelled dialog writes nothing.
  const int pasos = visor.Undo_Elementos.Num_Pasos();
  TFrame_Propiedades::Pon_Dialogo_Color([](QWidget*, uint32_t&) { return false; });
  ASSERT_TRUE(f.Edita_Fila(fila, false, QChar(), true));
  f.ComboBoxIcons->hidePopup();
  f.ComboBoxIcons->setCurrentIndex(f.ComboBoxIcons->count() - 1);
  f.ComboBoxIconsChange();
  EXPECT_EQ(b->Color_Texto.valor, 0x563412u);
  EXPECT_EQ(visor.Undo_Elementos.Num_Pasos(), pasos);
  config->Basic_Colors.Set_Valor(
      "000000,FFFFFF,FF0000,00FF00,0000FF,FFFF00,FF00FF,00FFFF,770000,007700,000077,777700,770077,007777");
}

TEST_F(EditoresCelda, StyleListsSliderAndYesNoWriteTheirNumbers) {
  Baliza_Editores* e = Doble({2305, 1111, 2306, 718});
  e->numeros[2305] = 2;
  e->numeros[1111] = 3;
  e->numeros[2306] = 0.5;
  e->numeros[718] = 1;
  TFrame_Propiedades f;
  f.resize(400, 400);
  f.show();
  f.Muestra_Elemento(e, &visor);
  // Fill styles of 2305: "none" first with -1, the current number one further.
  ASSERT_TRUE(f.Edita_Fila(Fila_Campo(f, 2305), false, QChar(), true));
  f.ComboBoxIcons->hidePopup();
  ASSERT_EQ(f.ComboBoxIcons->count(), 9);
  EXPECT_EQ(f.ComboBoxIcons->currentIndex(), 3);
  EXPECT_EQ(f.ComboBoxIcons->itemText(3), "bsHorizontal");
  f.ComboBoxIcons->setCurrentIndex(0);
  f.ComboBoxIconsChange();
  ASSERT_EQ(e->escritos.size(), 1u);
  EXPECT_EQ(e->escritos.back().numero, -1);
  EXPECT_EQ(e->escritos.back().texto, Idioma_Mapas.Texto(164));
  f.ComboBoxIconsExit();
  // Line styles of 1111: the 11 names, the index written.
  ASSERT_TRUE(f.Edita_Fila(Fila_Campo(f, 1111), false, QChar(), true));
  f.ComboBoxIcons->hidePopup();
  ASSERT_EQ(f.ComboBoxIcons->count(), 11);
  EXPECT_EQ(f.ComboBoxIcons->currentIndex(), 3);
  // The arrows move without writing; Enter writes.
  f.ComboBoxIconsKeyDown(Qt::Key_Down, QString());
  EXPECT_EQ(e->escritos.size(), 1u);
  EXPECT_EQ(f.ComboBoxIcons->currentIndex(), 4);
  f.ComboBoxIconsKeyDown(Qt::Key_Return, "\r");
  EXPECT_EQ(e->escritos.back().numero, 4);
  EXPECT_EQ(e->escritos.back().texto, "DASHDOTDOT");
  EXPECT_TRUE(f.ComboBoxIcons->isHidden());
  // The slider: the position of 0.5, then 0.90 written as 1, 0.10 as 0, 0.5 as 0.5.
  ASSERT_TRUE(f.Edita_Fila(Fila_Campo(f, 2306), false, QChar(), true));
  EXPECT_EQ(f.TrackBarProp->value(), 50);
  EXPECT_EQ(f.TrackBarProp->tickInterval(), 10);
  EXPECT_EQ(f.TrackBarProp->maximum(), 100);
  for (const auto& [p, n] : std::vector<std::pair<int, double>>{{90, 1}, {10, 0}, {50, 0.5}}) {
    f.TrackBarProp->setValue(p);
    EXPECT_DOUBLE_EQ(e->escritos.back().numero, n) << p;
  }
  f.TrackBarPropExit();
  // Yes/no: No and Yes without '&', the current one selected, the index written.
  ASSERT_TRUE(f.Edita_Fila(Fila_Campo(f, 718), false, QChar(), true));
  f.ComboBoxText->hidePopup();
  ASSERT_EQ(f.ComboBoxText->count(), 2);
  EXPECT_EQ(f.ComboBoxText->currentIndex(), 1);
  EXPECT_FALSE(f.ComboBoxText->itemText(1).contains('&'));
  f.ComboBoxText->setCurrentIndex(0);
  f.ComboBoxTextChange();
  EXPECT_EQ(e->escritos.back().id, 718);
  EXPECT_EQ(e->escritos.back().numero, 0);
}

TEST_F(EditoresCelda, TheDatePickerOpenedAndClosedWritesNothing) {
  Baliza_Editores* e = Doble({109, 34});
  e->numeros[109] = 1.7e9;
  e->textos[109] = "14/11/2023";
  TFrame_Propiedades f;
  f.resize(400, 300);
  f.show();
  f.Muestra_Elemento(e, &visor);
  const int fila = Fila_Campo(f, 109);
  ASSERT_TRUE(f.Edita_Fila(fila, false, QChar(), true));
  ASSERT_EQ(f.Ultimo_Editor(), EDITOR_FECHA);
  EXPECT_TRUE(f.DateTimePicker->isVisible());
  EXPECT_EQ(f.DateTimePicker->dateTime().toSecsSinceEpoch(), 1700000000);
  f.DateTimePickerExit();
  EXPECT_TRUE(f.DateTimePicker->isHidden());
  EXPECT_TRUE(e->escritos.empty());
  EXPECT_EQ(visor.Undo_Elementos.Num_Pasos(), 0);
  // A change writes the picked date-time as seconds (number only), one undo step.
  ASSERT_TRUE(f.Edita_Fila(fila, false, QChar(), true));
  f.DateTimePicker->setDateTime(f.DateTimePicker->dateTime().addDays(1));
  ASSERT_EQ(e->escritos.size(), 1u);
  EXPECT_EQ(e->escritos[0].numero, 1700000000 + 86400);
  EXPECT_EQ(e->escritos[0].texto, "");
  EXPECT_EQ(visor.Undo_Elementos.Num_Pasos(), 1);
  f.DateTimePickerExit();
  // A value below 1 starts at the present moment.
  const int64_t ahora = QDateTime::currentSecsSinceEpoch();
  ASSERT_TRUE(f.Edita_Fila(Fila_Campo(f, 34), false, QChar(), true));
  EXPECT_LE(std::llabs(f.DateTimePicker->dateTime().toSecsSinceEpoch() - ahora), 14 * 3600 + 60);
  EXPECT_EQ(e->escritos.size(), 1u);
}

TEST_F(EditoresCelda, AFeetAltitudeLeftByAFocusChangeIsStoredInMetresWithOneUndoStep) {
  config->Unidad_Alturas.Set_Valor(4);
  ASSERT_STREQ(Unidades.Nombre_Unidad_Usuario(MAGNITUD_ALTITUD), "ft");
  TBaliza* b = Baliza("Cim");
  TFrame_Propiedades f;
  f.resize(400, 400);
  f.show();
  f.Muestra_Elemento(b, &visor);
  const int fila = Fila_Campo(f, 707);
  ASSERT_TRUE(f.Edita_Fila(fila, true, QChar('1'), false));
  f.EditProp->setText("1000");
  // The frame loses the focus with the editor open.
  f.FrameExit();
  EXPECT_TRUE(f.EditProp->isHidden());
  EXPECT_FLOAT_EQ(b->Coord.Altitud, 304.8f);
  EXPECT_EQ(visor.Undo_Elementos.Num_Pasos(), 1);
  EXPECT_TRUE(visor.Undo_Elementos.Deshace());
  EXPECT_FLOAT_EQ(b->Coord.Altitud, 100.f);

  // A text typed for an element no longer shown is dropped.
  TBaliza* otra = Baliza("Pou", 50);
  ASSERT_TRUE(f.Edita_Fila(fila, true, QChar('2'), false));
  f.EditProp->setText("2000");
  lista->Borra_Elem(0);  // b goes: the editor's element is no longer held
  f.FrameExit();
  EXPECT_FLOAT_EQ(otra->Coord.Altitud, 100.f);
  EXPECT_EQ(visor.Undo_Elementos.Num_Pasos(), 0);
}

TEST_F(EditoresCelda, ASignedTrackAsksFirstAndNoLeavesTrackAndSignature) {
  test::Temp_Dir d;
  std::string igc = test::Read_File(test::Fixture("igc_flight.igc"));
  igc += "G3045022107AB5C0D9E\r\nG44A1B2C3D4E5F60718\r\n";
  const std::string fichero = d.File("firmado.igc");
  test::Write_File(fichero, igc);
  auto* t = new TVolGPS(nullptr);
  DString error;
  ASSERT_TRUE(Lee_IGC_Bytes(*t, igc, fichero.c_str(), error, nullptr, false)) << error.Texto();
  t->Fichero = TStringNomFitx(fichero.c_str());
  ASSERT_EQ(t->Estado_Firma(), 2);
  visor.Vuelos.Anyade_Track(t, -1);
  const DString g = t->Registro_G;
  TFrame_Propiedades f;
  f.resize(400, 800);
  f.show();
  f.Muestra_Elemento(t, &visor);
  int fila = -1;
  for (size_t i = 0; i < f.Filas().size() && fila < 0; ++i)
    if (t->Es_Campo_Editable(f.Filas()[i].Id) && Tipo_Magnitud_Campo(f.Filas()[i].Id) != MAGNITUD_COLOR)
      fila = int(i);
  ASSERT_GE(fila, 0);
  TValCampo antes;
  t->Retorna_Val_Campo_Global(f.Filas()[size_t(fila)].Id, antes, false, false);
  guion.guion->Respuestas_Caja.push_back(plat::IDNO);
  EXPECT_FALSE(f.Edita_Fila(fila, false, QChar(), true));
  ASSERT_EQ(guion.guion->Cajas.size(), 1u);
  EXPECT_NE(guion.guion->Cajas[0].Texto.find(Idioma_Vuelos.Texto(124)), std::string::npos);
  EXPECT_EQ(t->Estado_Firma(), 2);
  EXPECT_EQ(t->Registro_G, g);
  EXPECT_TRUE(f.EditProp->isHidden() && f.ComboBoxIcons->isHidden() && f.ComboBoxText->isHidden());
  TValCampo despues;
  t->Retorna_Val_Campo_Global(f.Filas()[size_t(fila)].Id, despues, false, false);
  EXPECT_EQ(despues.Texto, antes.Texto);
  EXPECT_EQ(test::Read_File(fichero), igc);
  // Yes: the signature goes and the editor opens.
  guion.guion->Respuestas_Caja.push_back(plat::IDYES);
  EXPECT_TRUE(f.Edita_Fila(fila, false, QChar(), true));
  EXPECT_EQ(t->Estado_Firma(), 0);
  EXPECT_EQ(guion.guion->Cajas.size(), 2u);
}

}  // namespace

namespace {

TEST_F(EditoresCelda, TheSymbolListHoldsRecentSymbolsTheSeparatorAndTheFolderFiles) {
  test::Temp_Dir d;
  const std::string bmp = test::Read_File(std::string(SENDERIX_SOURCE_DIR) + "/data/symbols/internal/modif.bmp");
  for (const char* n : {"Bridge.bmp", "Anchor.BMP", "camp.ico", "notes.txt"}) test::Write_File(d.File(n), bmp);
  config->IconosBalizas_Combo_2.Set_Valor(d.Path().c_str());
  std::vector<std::string> previos;
  for (int i = 0; i < config->Recent_Symbols.Num_Elems(); ++i)
    if (config->Recent_Symbols.Existe(i) && !config->Recent_Symbols.Elem(i).Es_Vacia())
      previos.push_back(config->Recent_Symbols.Elem(i).Texto());
  for (const std::string& p : previos) config->Recent_Symbols.Quita(p.c_str());
  Baliza_Editores* e = Doble({703});
  e->textos[703] = d.File("Bridge.bmp");
  TFrame_Propiedades f;
  f.resize(400, 300);
  f.show();
  f.Muestra_Elemento(e, &visor);
  // Without recent symbols: the no-symbol item, the BMP files, then the ICO files.
  ASSERT_TRUE(f.Edita_Fila(0, false, QChar(), true));
  f.ComboBoxIcons->hidePopup();
  ASSERT_EQ(f.ComboBoxIcons->count(), 4);
  EXPECT_EQ(f.ComboBoxIcons->itemText(0).toStdString(), Idioma_Balizas.Texto(26));
  EXPECT_EQ(f.ComboBoxIcons->itemText(1).toStdString(), d.File("Anchor.BMP"));
  EXPECT_EQ(f.ComboBoxIcons->itemText(2).toStdString(), d.File("Bridge.bmp"));
  EXPECT_EQ(f.ComboBoxIcons->itemText(3).toStdString(), d.File("camp.ico"));
  EXPECT_EQ(f.ComboBoxIcons->currentIndex(), 2);
  f.grab();  // the owner-drawn items and face
  // A letter jumps to the next file beginning with it, from the top again.
  f.ComboBoxIconsKeyDown(Qt::Key_C, "c");
  EXPECT_EQ(f.ComboBoxIcons->currentIndex(), 3);
  f.ComboBoxIconsKeyDown(Qt::Key_A, "a");
  EXPECT_EQ(f.ComboBoxIcons->currentIndex(), 1);
  EXPECT_TRUE(e->escritos.empty());
  f.ComboBoxIconsKeyDown(Qt::Key_Return, "\r");
  ASSERT_EQ(e->escritos.size(), 1u);
  EXPECT_EQ(e->escritos[0].texto, d.File("Anchor.BMP"));
  EXPECT_EQ(e->escritos[0].numero, 1);
  // The choice heads the recent symbols; the next list starts with it and the separator.
  ASSERT_GE(config->Recent_Symbols.Num_Elems(), 1);
  EXPECT_EQ(config->Recent_Symbols.Elem(0), d.File("Anchor.BMP").c_str());
  ASSERT_TRUE(f.Edita_Fila(0, false, QChar(), true));
  f.ComboBoxIcons->hidePopup();
  ASSERT_EQ(f.ComboBoxIcons->count(), 6);
  EXPECT_EQ(f.ComboBoxIcons->itemText(2), "--------------");
  // The recent entry named as the value is selected, not the folder's file.
  EXPECT_EQ(f.ComboBoxIcons->currentIndex(), 1);
  // The separator writes nothing.
  f.ComboBoxIcons->setCurrentIndex(2);
  f.ComboBoxIconsChange();
  EXPECT_EQ(e->escritos.size(), 1u);
  // The no-symbol item writes its text and stays out of the recent list.
  f.ComboBoxIcons->setCurrentIndex(0);
  f.ComboBoxIconsChange();
  ASSERT_EQ(e->escritos.size(), 2u);
  EXPECT_EQ(e->escritos[1].texto, Idioma_Balizas.Texto(26));
  EXPECT_EQ(config->Recent_Symbols.Elem(0), d.File("Anchor.BMP").c_str());
  f.ComboBoxIconsExit();
  config->Recent_Symbols.Quita(d.File("Anchor.BMP").c_str());
}

}  // namespace
