// Commands 722 and 415 on the real main window: a delimited text file becomes
// a new track or waypoint list through the file, text import and projection
// dialogs; cancelling any of them imports nothing; unreadable lines are
// counted in a closing box. With one waypoint file at a time, a modified list
// is offered for saving before the import replaces it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "Baliza.h"
#include "Balizas.h"
#include "Config_gps.h"
#include "Elemento_io.h"
#include "Fichero_idioma.h"
#include "Idioma_gps.h"
#include "Importa_texto.h"
#include "Principal_prueba.h"
#include "Proyeccion.h"
#include "Test_util.h"
#include "Unit_form_importar_txt.h"
#include "Unit_form_principal.h"
#include "Unit_frame_2d.h"
#include "Vol_gps.h"

namespace {

// Answers the next text import dialog: each list gets its field, then OK
// (or Cancel when `acepta` is false).
// A dialog that refuses OK is cancelled, so that no test waits for ever.
void Responde_Importar(std::vector<int> campos, bool acepta, bool tramos = true,
                       std::function<void()> antes_de_ok = nullptr) {
  auto* timer = new QTimer;
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, [timer, campos, acepta, tramos, antes_de_ok] {
    auto* d = dynamic_cast<TForm_Importar_TXT*>(QApplication::activeModalWidget());
    if (!d) return;
    timer->stop();
    timer->deleteLater();
    if (!acepta) {
      d->reject();
      return;
    }
    d->CheckBoxComa->setChecked(false);
    d->CheckBoxPuntoyComa->setChecked(true);
    d->CheckBoxClick();
    d->CheckBoxSeparadorTramos->setChecked(tramos);
    auto combos = d->Combos();
    const std::vector<int> disponibles =
        d->CheckBoxSeparadorTramos->isHidden() ? Campos_Importa_Balizas() : Campos_Importa_Track();
    for (size_t j = 0; j < combos.size() && j < campos.size(); ++j) {
      const auto i = std::find(disponibles.begin(), disponibles.end(), campos[j]) - disponibles.begin();
      combos[j]->setCurrentIndex(int(i));
    }
    if (antes_de_ok) antes_de_ok();
    d->BotOkClick();
    if (d->isVisible()) {
      ADD_FAILURE() << "the text import dialog refused OK";
      d->reject();
    }
  });
  timer->start();
}

class ImportaTexto : public prueba::Principal {
 protected:
  void SetUp() override {
    prueba::Principal::SetUp();
    w->OnProyeccionDatum = [this](TProyeccion& p, int& datum, const std::string& titulo, bool&) {
      titulos.push_back(titulo);
      tipo_ofrecido = p.Tipo();
      if (!acepta_proyeccion) return false;
      DString error;
      if (utm) EXPECT_TRUE(p.Lee_Texto("0,UTM,31,N,", error));
      datum = 0;
      return true;
    };
  }
  int Num_Tracks() { return w->Visor()->Vuelos.Vuelos.Num_Elems(); }
  TVolGPS* Ultimo_Track() {
    TVolGPS* t = nullptr;
    for (TVolGPS* v : w->Visor()->Vuelos.Vuelos)
      if (v) t = v;
    return t;
  }

  test::Temp_Dir dir;
  std::vector<std::string> titulos;
  int tipo_ofrecido = -2;
  bool acepta_proyeccion = true, utm = false;
};

TEST_F(ImportaTexto, TrackWithHeaderAndBlankLineGivesTwoLegs) {
  std::string texto = "lon;lat;alt\n";
  for (int i = 0; i < 200; ++i) {
    if (i == 100) texto += "\n";
    texto += std::to_string(2.0 + i * 0.001) + ";" + std::to_string(41.5 + i * 0.0005) + ";300\n";
  }
  const std::string fichero = dir.File("registro.csv");
  test::Write_File(fichero, texto);
  const int antes = Num_Tracks();
  cajas->Ficheros.push_back({fichero});
  Responde_Importar({2502, 2503, -1}, true);
  w->Ejecutar_Comanda(722);
  ASSERT_EQ(cajas->Dialogos.size(), 1u);
  std::string titulo = Idioma_Menu.Texto(155);
  std::erase(titulo, '&');
  EXPECT_EQ(cajas->Dialogos[0].title, titulo);
  ASSERT_EQ(titulos.size(), 1u);
  EXPECT_EQ(titulos[0], Formatea_Idioma(Idioma_Mapas.Texto(73), "registro").Texto());
  EXPECT_EQ(tipo_ofrecido, 1);
  ASSERT_EQ(Num_Tracks(), antes + 1);
  TVolGPS* t = Ultimo_Track();
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->Num_Puntos(), 200);
  EXPECT_EQ(t->Fichero.Texto(), dir.File("registro.trk"));
  EXPECT_TRUE(t->Esta_Modificado());
  int legs = 0;
  for (int i = 0; i < t->Num_Puntos(); ++i) legs += !t->Punto(i).Continua;
  EXPECT_EQ(legs, 2);
  EXPECT_FALSE(t->Punto(100).Continua);
  EXPECT_NEAR(t->Punto(199).Coord.Longitud, 2.199, 1e-9);
  // The header was counted in the closing box.
  ASSERT_EQ(cajas->Vistas.size(), 1u);
  // In the language the program runs in.
  const auto idioma = [](int n, auto... args) { return std::string(Formatea_Idioma(Idioma_DorodEDE.Texto(n), args...).Texto()); };
  const std::string informe = idioma(224, 200) + "\n" + idioma(225, 1) + "\n" + idioma(226, 1, Idioma_DorodEDE.Texto(227));
  EXPECT_EQ(cajas->Vistas[0].texto, informe);

  // The same file again: the loaded track stays alone.
  cajas->Ficheros.push_back({fichero});
  Responde_Importar({2502, 2503, -1}, true);
  w->Ejecutar_Comanda(722);
  EXPECT_EQ(Num_Tracks(), antes + 1);
  // ... and the box says so instead of counting points that went nowhere.
  ASSERT_EQ(cajas->Vistas.size(), 2u);
  EXPECT_EQ(cajas->Vistas[1].texto, informe + "\n" + idioma(233, dir.File("registro.trk").c_str()));
}

TEST_F(ImportaTexto, CancellingAnyStepImportsNothing) {
  const std::string fichero = dir.File("p.csv");
  test::Write_File(fichero, "2.1;41.5\n2.2;41.6\n");
  const int antes = Num_Tracks();
  // The file dialog.
  w->Ejecutar_Comanda(722);
  // The text import dialog.
  cajas->Ficheros.push_back({fichero});
  Responde_Importar({}, false);
  w->Ejecutar_Comanda(722);
  EXPECT_TRUE(titulos.empty());
  // The projection dialog.
  acepta_proyeccion = false;
  cajas->Ficheros.push_back({fichero});
  Responde_Importar({2502, 2503}, true);
  w->Ejecutar_Comanda(722);
  EXPECT_EQ(titulos.size(), 1u);
  EXPECT_EQ(Num_Tracks(), antes);
  EXPECT_TRUE(cajas->Vistas.empty());
}

TEST_F(ImportaTexto, WaypointsFromSpreadsheetInUtm) {
  utm = true;
  const int listas = w->Visor()->Balizas.Listas.Num_Elems();
  cajas->Ficheros.push_back({test::Fixture("waypoints_spreadsheet_utm.csv")});
  Responde_Importar({701, 702, 2502, 2503, 707}, true);
  w->Ejecutar_Comanda(415);
  ASSERT_EQ(titulos.size(), 1u);
  TBalizas* lista = nullptr;
  for (TBalizas* l : w->Visor()->Balizas.Listas)
    if (l && l->Num_Balizas() > 0) lista = l;
  ASSERT_NE(lista, nullptr);
  EXPECT_GE(w->Visor()->Balizas.Listas.Num_Elems(), std::min(listas, 1));
  ASSERT_EQ(lista->Num_Balizas(), 3);
  const TBaliza& b = lista->Elem(lista->Balizas.Primer_Indice());
  EXPECT_STREQ(b.Nombre_Baliza.Texto(), "Coll A");
  EXPECT_NEAR(b.Coord.Longitud, 2.15833803579059, 1e-8);
  EXPECT_NEAR(b.Coord.Latitud, 41.7287266687343, 1e-8);
  EXPECT_FLOAT_EQ(b.Coord.Altitud, 812.5f);
  EXPECT_TRUE(lista->Esta_Modificado());
  ASSERT_EQ(cajas->Vistas.size(), 1u);
  const std::string saltadas = Formatea_Idioma(Idioma_DorodEDE.Texto(225), 2).Texto();
  EXPECT_NE(cajas->Vistas[0].texto.find(saltadas), std::string::npos) << cajas->Vistas[0].texto;
}

TEST_F(ImportaTexto, UnreadableWaypointFileIsReportedBeforeTheProjection) {
  const std::string fichero = dir.File("missing.csv");
  test::Write_File(fichero, "2.1;41.5\n");
  cajas->Ficheros.push_back({fichero});
  // The file goes while the user chooses the columns.
  Responde_Importar({2502, 2503}, true, true, [fichero] { std::remove(fichero.c_str()); });
  w->Ejecutar_Comanda(415);
  EXPECT_TRUE(titulos.empty());
  ASSERT_EQ(cajas->Vistas.size(), 1u);
  EXPECT_NE(cajas->Vistas[0].texto.find("missing.csv"), std::string::npos);
  EXPECT_TRUE(cajas->Vistas[0].flags & plat::MB_ICONERROR);
}

// The imported list replaces every loaded one: the user is asked about a
// modified list first, as when opening a file or starting a new list. Cancel
// keeps it and imports nothing, No drops the changes, Yes saves them.
TEST_F(ImportaTexto, WaypointImportAsksToSaveAModifiedListFirst) {
  const bool multiples = config->Multiples_WaypointFiles.Valor();
  config->Multiples_WaypointFiles.Set_Valor(false);
  const std::string csv = dir.File("puntos.csv");
  test::Write_File(csv, "2.1;41.5;Uno\n2.2;41.6;Dos\n2.3;41.7;Tres\n");
  struct Caso {
    int respuesta;
    bool importa, guarda;
  } casos[] = {{plat::IDCANCEL, false, false}, {plat::IDNO, true, false}, {plat::IDYES, true, true}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.respuesta);
    const std::string mios = dir.File("mios" + std::to_string(c.respuesta) + ".gpx");
    const std::string guardado =
        "<?xml version=\"1.0\"?><gpx version=\"1.1\" creator=\"t\" xmlns=\"http://www.topografix.com/GPX/1/1\">"
        "<wpt lat=\"42.0\" lon=\"1.0\"><name>Refugio</name></wpt></gpx>";
    test::Write_File(mios, guardado);
    ASSERT_TRUE(w->Visor()->Cierra_Todas_Balizas());
    TBalizas& activa = w->Visor()->Balizas_Activas();
    ASSERT_TRUE(TElementoIO::Global().Abre_Fichero(activa, mios.c_str()));
    ASSERT_EQ(activa.Num_Balizas(), 1);
    activa.Desmarca_Modificado();
    ASSERT_STREQ(activa.Fichero.Texto(), mios.c_str());
    auto* b = new TBaliza(&activa);
    b->Nombre_Baliza = "Fuente";
    b->Coord = TPuntoCoord(1.5, 42.5, 900);
    activa.Inserta_Baliza(b, -1, false);
    activa.Marca_Modificado();
    ASSERT_TRUE(activa.Esta_Modificado());
    cajas->Vistas.clear();
    cajas->Dialogos.clear();
    cajas->Respuestas = {c.respuesta};
    cajas->Ficheros.clear();
    if (c.importa) {
      cajas->Ficheros.push_back({csv});
      Responde_Importar({2502, 2503, 701}, true);
    }
    w->Ejecutar_Comanda(415);

    // The question came first, naming the list's file, with Yes, No and Cancel.
    ASSERT_GE(cajas->Vistas.size(), 1u);
    EXPECT_NE(cajas->Vistas[0].texto.find(mios), std::string::npos) << cajas->Vistas[0].texto;
    EXPECT_EQ(cajas->Vistas[0].flags & 0xF, unsigned(plat::MB_YESNOCANCEL));
    EXPECT_TRUE(cajas->Respuestas.empty());
    std::vector<TBalizas*> listas;
    for (TBalizas* l : w->Visor()->Balizas.Listas)
      if (l) listas.push_back(l);
    ASSERT_EQ(listas.size(), 1u);
    if (!c.importa) {
      // Nothing else was asked and the modified list is as it was.
      EXPECT_TRUE(cajas->Dialogos.empty());
      EXPECT_EQ(listas[0], &activa);
      EXPECT_EQ(activa.Num_Balizas(), 2);
      EXPECT_TRUE(activa.Esta_Modificado());
      // Left unsaved for the next case.
      activa.Desmarca_Modificado();
    } else {
      EXPECT_TRUE(cajas->Ficheros.empty());
      ASSERT_EQ(listas[0]->Num_Balizas(), 3);
      EXPECT_STREQ(listas[0]->Elem(listas[0]->Primer_Indice()).Nombre_Baliza.Texto(), "Uno");
    }
    // The file holds the new waypoint only when the user said Yes.
    const std::string en_disco = test::Read_File(mios);
    EXPECT_EQ(en_disco.find("Fuente") != std::string::npos, c.guarda) << en_disco;
    if (!c.guarda) EXPECT_EQ(en_disco, guardado);
    EXPECT_NE(en_disco.find("Refugio"), std::string::npos);
    w->Visor()->Balizas_Activas().Desmarca_Modificado();
  }
  config->Multiples_WaypointFiles.Set_Valor(multiples);
}

}  // namespace
