// The Digifly control panel: the parameter table of each model and the form
// that edits it, shown offscreen and driven through its buttons.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include <memory>
#include <string>
#include <vector>

#include "Digifly_simulado.h"
#include "Elemento_io.h"
#include "Entorno_datos.h"
#include "Error_prot.h"
#include "Kit_dispositivo.h"
#include "Panel_digifly.h"
#include "Panel_graviter.h"
#include "Plat_dialogs.h"
#include "Plat_folders.h"
#include "Protocolo_graviter.h"
#include "Puerto_com.h"
#include "Test_util.h"
#include "Unit_form_controlpanel_difigly.h"

namespace {

TEST(PanelDigifly, RowsOfEachModel) {
  struct Caso {
    int modelo, filas, autorecorder;
    const char* ultima;
  } casos[] = {{0, 56, 3, "Errore gps"}, {1, 44, 2, "Autorec delta time"}, {2, 20, 1, "Unit temp"}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.modelo);
    TDatosPanelGraviter d;
    d.Anyade("left over", 1, 0, 0, 0, "");
    Rellena_Panel_Digifly(d, c.modelo);
    ASSERT_EQ(d.Num_Parametros(), c.filas);
    int autorecorder = 0;
    for (int i = 0; i < d.Num_Parametros(); ++i) autorecorder += d.Parametro(i).Indice == 98;
    EXPECT_EQ(autorecorder, c.autorecorder);
    EXPECT_STREQ(d.Parametro(c.filas - 1).Nombre.Texto(), c.ultima);
    const TParamDigifly& p = d.Parametro(7);
    EXPECT_STREQ(p.Nombre.Texto(), "Calib. Anem.");
    EXPECT_EQ(p.Indice, 9);
    EXPECT_EQ(p.Minimo, 50);
    EXPECT_EQ(p.Maximo, 200);
    EXPECT_EQ(p.Valor_Fabrica, 1000);  // above its maximum: nothing checks it
    EXPECT_STREQ(d.Parametro(19).Unidad.Texto(), "0=°C 1=°F");
    EXPECT_STREQ(d.Parametro(2).Nombre.Texto(), "Tonalità vario");
  }
}

// Presses the buttons while the form runs modally.
bool Edita_Con(TDatosPanelGraviter& d, const std::function<void(TForm_ControlPanel_Difigly&)>& usuario,
               const std::string& captura = "") {
  TForm_ControlPanel_Difigly f;
  QTimer::singleShot(0, &f, [&] {
    if (!captura.empty()) f.grab().save(QString::fromStdString(captura));
    usuario(f);
  });
  return f.Edita(d);
}

TEST(PanelDigifly, FormEditsTheTable) {
  // The window's title is a line of the language file.
  test::Carga_Idioma();
  test::Temp_Dir dir;
  TDatosPanelGraviter d;
  Rellena_Panel_Digifly(d, 2);
  // What the instrument gave: each parameter's minimum plus one where that fits.
  for (int i = 0; i < d.Num_Parametros(); ++i)
    d.Parametro(i).Valor = d.Parametro(i).Minimo + (d.Parametro(i).Maximo > d.Parametro(i).Minimo ? 1 : 0);

  // Factory values, then Cancel: the table keeps what was read.
  EXPECT_FALSE(Edita_Con(d, [](TForm_ControlPanel_Difigly& f) {
    EXPECT_EQ(f.windowTitle(), "Digifly Panel Control");
    EXPECT_EQ(f.StringGridParams->rowCount(), 20);
    EXPECT_EQ(f.StringGridParams->item(0, 0)->text(), "Soglia Vario Up");
    EXPECT_EQ(f.StringGridParams->item(0, 1)->text(), "1");
    EXPECT_EQ(f.StringGridParams->item(3, 1)->text(), "2");
    EXPECT_FALSE(f.StringGridParams->item(0, 0)->flags() & Qt::ItemIsEditable);
    // The client area reaches 8 pixels past the factory button.
    EXPECT_GE(f.width(), f.BotDefaultfactory->geometry().right() + 1 + 8);
    f.BotDefaultfactory->click();
    EXPECT_EQ(f.StringGridParams->item(1, 1)->text(), "35");
    EXPECT_EQ(f.StringGridParams->item(7, 1)->text(), "1000");
    f.BotCancel->click();
  }, dir.File("panel.png")));
  EXPECT_EQ(d.Parametro(1).Valor, 1);
  EXPECT_EQ(d.Parametro(7).Valor, 51);
  QImage img(QString::fromStdString(dir.File("panel.png")));
  ASSERT_FALSE(img.isNull());
  EXPECT_GT(img.width(), 300);

  // OK takes the cells: leading digits with a sign, no number gives 0.
  EXPECT_TRUE(Edita_Con(d, [](TForm_ControlPanel_Difigly& f) {
    f.StringGridParams->item(0, 1)->setText("12abc");
    f.StringGridParams->item(1, 1)->setText("");
    f.StringGridParams->item(8, 1)->setText("-7");
    f.StringGridParams->item(4, 1)->setText("x5");
    f.BotOk->click();
  }));
  EXPECT_EQ(d.Parametro(0).Valor, 12);
  EXPECT_EQ(d.Parametro(1).Valor, 0);
  EXPECT_EQ(d.Parametro(8).Valor, -7);
  EXPECT_EQ(d.Parametro(4).Valor, 0);
  EXPECT_EQ(d.Parametro(5).Valor, 1);
}

TEST(PanelDigifly, CellValues) {
  struct Caso {
    const char* texto;
    int64_t valor;
  } casos[] = {{"12abc", 12}, {"", 0}, {"  -7", -7}, {"+30", 30}, {"x5", 0}, {"-", 0}, {"99999999999999999999", 999999999999}};
  for (const Caso& c : casos) EXPECT_EQ(TForm_ControlPanel_Difigly::Valor_Celda(c.texto), c.valor) << c.texto;
}

// Messages of the form go through the element layer's box.
std::vector<std::string>* avisos = nullptr;

TEST(PanelDigifly, OutOfRangeCellIsRefusedWithItsRow) {
  std::vector<std::string> textos;
  avisos = &textos;
  TElementoIO::Global().Pon_Callback(
      [](void*, const char* t, const char*, unsigned) {
        avisos->emplace_back(t);
        return int(plat::IDOK);
      },
      nullptr);
  TDatosPanelGraviter d;
  Rellena_Panel_Digifly(d, 0);
  for (int i = 0; i < d.Num_Parametros(); ++i) d.Parametro(i).Valor = d.Parametro(i).Minimo;
  struct Caso {
    int fila;
    const char* texto;
    const char* aviso;
  } casos[] = {
      {-1, nullptr, "Parameter out of range: \"Calib. Anem.\" = 1000 (50..200)"},  // the factory values
      {3, "11", "Parameter out of range: \"Sensibilità vario\" = 11 (1..10)"},
      {8, "-2001", "Parameter out of range: \"Calib. Barometro\" = -2001 (-2000..2000)"},
      {30, "70000", "Parameter out of range: \"Pol 1 - A\" = 70000 (-32768..65535)"},
      {44, "499", "Parameter out of range: \"Exit waypoint\" = 499 (500..3000)"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.aviso);
    textos.clear();
    EXPECT_FALSE(Edita_Con(d, [&](TForm_ControlPanel_Difigly& f) {
      if (c.fila < 0)
        f.BotDefaultfactory->click();
      else
        f.StringGridParams->item(c.fila, 1)->setText(c.texto);
      f.BotOk->click();
      // Refused: the form stays open on the row.
      EXPECT_TRUE(f.isVisible());
      EXPECT_EQ(f.StringGridParams->currentRow(), c.fila < 0 ? 7 : c.fila);
      f.BotCancel->click();
    }));
    ASSERT_EQ(textos.size(), 1u);
    EXPECT_EQ(textos[0], c.aviso);
    for (int i = 0; i < d.Num_Parametros(); ++i) EXPECT_EQ(d.Parametro(i).Valor, d.Parametro(i).Minimo);
  }
  // In range at both ends, and a rangeless row at the ends of its two bytes.
  textos.clear();
  EXPECT_TRUE(Edita_Con(d, [](TForm_ControlPanel_Difigly& f) {
    f.StringGridParams->item(8, 1)->setText("-2000");
    f.StringGridParams->item(9, 1)->setText("2");
    f.StringGridParams->item(30, 1)->setText("-32768");
    f.StringGridParams->item(31, 1)->setText("65535");
    f.BotOk->click();
  }));
  EXPECT_TRUE(textos.empty());
  EXPECT_EQ(d.Parametro(8).Valor, -2000);
  EXPECT_EQ(d.Parametro(31).Valor, 65535);
  TElementoIO::Global().Pon_Callback(nullptr, nullptr);
  avisos = nullptr;
}

// The real tables against a simulated instrument: what the protocol reads,
// what it writes after the form's OK, and a refusal that sends nothing.
struct TInstrumento {
  kit::TPty pty;
  kit::TDigiflySimulado sim;
  std::unique_ptr<kit::TDispositivoSimulado> disp;
  TPuertoCom puerto;
  TInstrumento(int com, const std::string& nombre) {
    pty.Entra_Como_COM(com);
    sim.Identificacion = kit::Identificacion_Digifly(nombre);
    disp = std::make_unique<kit::TDispositivoSimulado>(pty);
    disp->Baudios(38400).Responde([this](const std::string& t) { return sim.Responde(t); }, 1 << 20, 1500);
    disp->Arranca();
    EXPECT_TRUE(puerto.Abre(com, 38400, true));
  }
  ~TInstrumento() {
    puerto.Cierra();
    pty.Cierra_Maestro();
    disp->Termina();
  }
};

TEST(PanelDigifly, ModelsAgainstTheSimulatedInstrument) {
  test::Temp_Dir dir;
  const std::string carpeta = plat::Program_Folder();
  plat::Set_Program_Folder(dir.Path());
  Pon_Rellena_Panel_Graviter(Rellena_Panel_Digifly);
  struct Caso {
    const char* nombre;
    int filas;
  } casos[] = {{"DIGIFLY GRAVITER", 56}, {"DIGIFLY FLYER", 20}};
  int com = 11;
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    TInstrumento ins(com++, c.nombre);
    // Every word of parameter memory holds its own number.
    for (int n = 0; n < 2048; ++n) ins.sim.Parametros[size_t(2 * n + 1)] = uint8_t(n % 200);
    TProtocoloGraviter prot;
    DString v, a, b, t;
    TErrorPr e;
    ASSERT_TRUE(prot.ConectaP(nullptr, &ins.puerto, v, nullptr, nullptr, 2, a, b, t, true, e)) << e.Mensaje.Texto();
    prot.Lee_Panel_Control(&ins.puerto, nullptr, nullptr, nullptr);
    TDatosPanelGraviter& d = Datos_Panel_Graviter();
    ASSERT_EQ(d.Num_Parametros(), c.filas);
    for (int i = 0; i < d.Num_Parametros(); ++i) EXPECT_EQ(d.Parametro(i).Valor, d.Parametro(i).Indice % 200);

    // Out of range: refused before the first write.
    for (int i = 0; i < d.Num_Parametros(); ++i) d.Parametro(i).Valor = d.Parametro(i).Minimo;
    d.Parametro(3).Valor = 11;
    TErrorPr x;
    try {
      prot.Guarda_Panel_Control(&ins.puerto, nullptr, nullptr, nullptr);
    } catch (const TErrorPr& err) {
      x = err;
    }
    EXPECT_STREQ(x.Mensaje.Texto(), "Parameter out of range: \"Sensibilità vario\" = 11 (1..10)");
    EXPECT_TRUE(ins.sim.Escrituras().empty());

    // The Autorecorder rows, each with its own value, written in row order.
    std::vector<int> filas_98;
    for (int i = 0; i < d.Num_Parametros(); ++i) {
      TParamDigifly& p = d.Parametro(i);
      p.Valor = p.Minimo;
      if (p.Indice == 98) filas_98.push_back(i);
    }
    for (size_t k = 0; k < filas_98.size(); ++k) d.Parametro(filas_98[k]).Valor = int(filas_98.size() - k) - 1;
    prot.Guarda_Panel_Control(&ins.puerto, nullptr, nullptr, nullptr);
    const auto w = ins.sim.Escrituras();
    ASSERT_EQ(w.size(), size_t(2 * c.filas));
    std::vector<int> escritos_98;
    for (int i = 0; i < d.Num_Parametros(); ++i) {
      const TParamDigifly& p = d.Parametro(i);
      const int palabra = p.Valor < 0 ? p.Valor + 65536 : p.Valor;
      EXPECT_EQ(w[size_t(2 * i)], std::make_pair(2 * p.Indice, palabra >> 8));
      EXPECT_EQ(w[size_t(2 * i + 1)], std::make_pair(2 * p.Indice + 1, palabra & 0xFF));
      if (p.Indice == 98) escritos_98.push_back(w[size_t(2 * i + 1)].second);
    }
    EXPECT_EQ(escritos_98.size(), c.filas == 56 ? 3u : 1u);
    // The last row's value is the one the instrument keeps.
    EXPECT_EQ(ins.sim.Parametros[197], 0);
  }
  Pon_Rellena_Panel_Graviter(nullptr);
  plat::Set_Program_Folder(carpeta);
}

}  // namespace
