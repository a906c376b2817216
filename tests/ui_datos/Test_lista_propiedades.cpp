// The side-by-side property table and the subtrack statistics window: the
// table's shape for none, one and several elements, the escaped web page,
// the pieces cut from two real tracks by the viewer's interval, the modeless
// refresh and the export read back.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include <filesystem>
#include <string>
#include <vector>

#include "Campos.h"
#include "Config_gps.h"
#include "Grid_util.h"
#include "Idioma_gps.h"
#include "Pagina_tabla_util.h"
#include "Plat_shell.h"
#include "Unit_form_propiedades_subtrack.h"
#include "Unit_frame_lista_propiedades.h"
#include "Valor_campo.h"
#include "Vol_gps.h"

namespace fs = std::filesystem;

namespace {

std::string Celda(QTableWidget* t, int f, int c) {
  QTableWidgetItem* i = t->item(f, c);
  return i ? i->text().toStdString() : std::string("<none>");
}

// The expected text is asked from the element itself, so the checks hold whatever unit or format
// the settings give.
std::string Valor(TElementoGPS& e, int id) {
  TValCampo v;
  e.Retorna_Val_Campo_Global(id, v, false, true);
  return v.Texto.Texto();
}

// Caption of a field as the program names it, so the expected names follow the loaded language.
std::string Nombre(int id) {
  DString t;
  Nombre_Campo(id, t);
  return t.Texto();
}

class ListaPropiedades : public datos_test::Entorno {
 protected:
  void SetUp() override {
    datos_test::Entorno::SetUp();
    // Two fields are enough to fix the shape: two rows, plus one when there is a heading.
    campos.Anyade_Campo(701);
    campos.Anyade_Campo(707);
  }
  VectorP<TElementoGPS> elementos{10, 10, false};
  TCampos campos;
};

TEST_F(ListaPropiedades, TheTableTakesItsShapeFromTheElementCount) {
  TFrame_Lista_Propiedades f;
  f.resize(500, 300);
  // Shown before the table is filled, because the width of the value column is checked against the
  // real viewport.
  f.show();
  // No elements: only the field names.
  f.Pon_Datos(&elementos, &campos);
  f.Rellena();
  EXPECT_FALSE(f.Cabecera());
  EXPECT_EQ(f.StringGridProps->columnCount(), 1);
  ASSERT_EQ(f.StringGridProps->rowCount(), 2);
  EXPECT_EQ(Celda(f.StringGridProps, 0, 0), Nombre(701));
  EXPECT_EQ(Celda(f.StringGridProps, 1, 0), Nombre(707));

  // One element: two columns, no heading, the value column to the edge.
  elementos.Inserta(Baliza("Alpha", 0));
  // Pon_Datos was given pointers, so an element inserted later is picked up by Rellena alone. Both
  // containers must stay alive while the frame may fill its table.
  f.Rellena();
  EXPECT_FALSE(f.Cabecera());
  EXPECT_EQ(f.StringGridProps->columnCount(), 2);
  ASSERT_EQ(f.StringGridProps->rowCount(), 2);
  EXPECT_EQ(Celda(f.StringGridProps, 0, 1), "Alpha");
  EXPECT_EQ(Celda(f.StringGridProps, 1, 1), Valor(elementos.Elem(0), 707));
  EXPECT_EQ(f.StringGridProps->columnWidth(0), 200);
  // The name column is fixed at 200 pixels and the single value column takes what is left of the
  // viewport.
  EXPECT_EQ(f.StringGridProps->columnWidth(1), f.StringGridProps->viewport()->width() - 200);

  // Three elements and two fields: a heading numbered 1 to 3, two rows.
  elementos.Inserta(Baliza("Bravo", 100));
  elementos.Inserta(Baliza("Charlie", 200));
  f.Rellena();
  EXPECT_TRUE(f.Cabecera());
  EXPECT_EQ(f.StringGridProps->columnCount(), 4);
  // The heading takes row 0, so two fields give three rows and field 701 moves from row 0 to row
  // 1. The columns are the names plus one per element: 1 + 3 = 4.
  ASSERT_EQ(f.StringGridProps->rowCount(), 3);
  for (int c = 1; c <= 3; ++c) EXPECT_EQ(Celda(f.StringGridProps, 0, c), std::to_string(c));
  EXPECT_EQ(Celda(f.StringGridProps, 1, 0), Nombre(701));
  EXPECT_EQ(Celda(f.StringGridProps, 1, 2), "Bravo");
  EXPECT_EQ(Celda(f.StringGridProps, 1, 3), "Charlie");
  EXPECT_EQ(Celda(f.StringGridProps, 2, 3), Valor(elementos.Elem(2), 707));
}

TEST_F(ListaPropiedades, TheWebPageIsTheTablePageWithOneCellPerValue) {
  elementos.Inserta(Baliza("<b>Hut</b> & \"Co\"", 0));
  // The tab must come out as a plain space in the page's cell.
  elementos.Inserta(Baliza("Tab\there", 50));
  TFrame_Lista_Propiedades f;
  f.Pon_Datos(&elementos, &campos);
  f.Rellena();
  test::Temp_Dir d;
  const std::string fichero = d.File("props.html");
  ASSERT_TRUE(f.Exporta_Web(fichero.c_str()));
  // The table page "Properties": an empty heading, then the elements' numbers,
  // weight 100 each; one row per field, texts escaped.
  const test::Pagina_Tabla p = test::Lee_Pagina_Tabla(test::Read_File(fichero));
  ASSERT_EQ(p.fallo, "");
  EXPECT_EQ(p.titulo, "Properties");
  // Three equal weights of 100 become whole percentages: 100 of 300 gives 33 each.
  EXPECT_EQ(p.anchos, (std::vector<int>{33, 33, 33}));
  const std::vector<std::vector<std::string>> filas = {
      {"", "1", "2"},
      {Nombre(701), "&lt;b&gt;Hut&lt;/b&gt; &amp; &quot;Co&quot;", "Tab here"},
      {Nombre(707), Valor(elementos.Elem(0), 707), Valor(elementos.Elem(1), 707)}};
  EXPECT_EQ(p.filas, filas);
  // A folder that does not exist cannot take the page.
  EXPECT_FALSE(f.Exporta_Web(d.File("no/such/folder/p.html").c_str()));
}

// Fixture with two real tracks loaded in the viewer and the shell's open handler replaced, so that
// opened files end up in abiertos.
class Subtrack : public datos_test::Entorno {
 protected:
  void SetUp() override {
    datos_test::Entorno::SetUp();
    // The program type decides which fields the window lists: 25 with type 0 and two pieces, 27 in
    // the last test with type 1 and one track.
    config->TipoPrograma.Set_Valor(0);
    a = Abre("trk_ridge.trk");   // 12:00 .. 12:11 on 10 May 2005
    b = Abre("trk_uneven_break.trk");
    // The previous handler is kept so TearDown can put it back; this one holds the fixture's this
    // and must not stay installed after it.
    shell_anterior = plat::Set_Shell_Open_Handler([this](const std::string& p) {
      abiertos.push_back(p);
      return true;
    });
  }
  void TearDown() override {
    plat::Set_Shell_Open_Handler(shell_anterior);
    datos_test::Entorno::TearDown();
  }
  TVolGPS* Abre(const char* fixture) {
    // The viewer opens a copy in the temporary folder, so the shared fixture file is never the one
    // in use.
    const std::string f = dir.File(fixture);
    fs::copy_file(test::Fixture(fixture), f, fs::copy_options::overwrite_existing);
    return visor.Anyadir_Vuelo_GPS(f.c_str(), nullptr);
  }
  // Sets the viewer's interval in seconds. Por_Distancia is cleared so that the limits are read as
  // times.
  void Intervalo(const TTemps& desde, const TTemps& hasta) {
    visor.Intervalo.Inicio = desde.Segundos();
    visor.Intervalo.Fin = hasta.Segundos();
    visor.Intervalo.Por_Distancia = false;
  }
  std::vector<int> Ids(const TForm_Propiedades_Subtrack& f) {
    std::vector<int> r;
    for (int i = 0; i < f.Campos().Num_Elems(); ++i) r.push_back(f.Campos().Elem_Const(i).Id);
    return r;
  }
  test::Temp_Dir dir;
  TVolGPS* a = nullptr;
  TVolGPS* b = nullptr;
  std::vector<std::string> abiertos;
  plat::Shell_Open_Handler shell_anterior;
};

TEST_F(Subtrack, TheIntervalCutsEveryTrackItTouchesAndTheWindowFollowsIt) {
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  // Both tracks span the interval: two pieces, field 133 leads.
  const TTemps inicio_a = a->Punto(0).Hora, fin_a = a->Ultimo_Punto().Hora;
  const TTemps inicio_b = b->Punto(0).Hora, fin_b = b->Ultimo_Punto().Hora;
  // From the earlier start to the later end, so the interval covers both tracks whichever comes
  // first.
  const TTemps desde = inicio_a.Segundos() < inicio_b.Segundos() ? inicio_a : inicio_b;
  const TTemps hasta = fin_a.Segundos() > fin_b.Segundos() ? fin_a : fin_b;
  Intervalo(desde, hasta);
  TForm_Propiedades_Subtrack f;
  // Hidden: a refresh does nothing.
  f.Recalcula();
  EXPECT_EQ(f.Piezas().Num_Elems(), 0);
  f.Muestra_Seleccion(&visor);
  EXPECT_TRUE(f.isVisible());
  QString titulo = QString::fromUtf8(Idioma_Menu.Texto(88));
  // Takes out the menu's '&' shortcut mark. With no mark the length is 0 and nothing is removed.
  titulo.remove(titulo.indexOf('&'), titulo.contains('&') ? 1 : 0);
  EXPECT_EQ(f.windowTitle(), titulo);
  ASSERT_EQ(f.Piezas().Num_Elems(), 2);
  std::vector<int> ids = Ids(f);
  ASSERT_EQ(ids.size(), 25u);
  EXPECT_EQ(ids[0], 133);
  EXPECT_EQ(ids[1], 109);
  EXPECT_EQ(ids[23], 209);
  EXPECT_EQ(ids[24], 208);
  QTableWidget* t = f.Frame_Lista_Propiedades1->StringGridProps;
  EXPECT_EQ(t->columnCount(), 3);
  // The 25 fields and the heading that two pieces bring.
  EXPECT_EQ(t->rowCount(), 26);

  // The interval narrowed to a's first five minutes, outside b.
  TTemps cinco = inicio_a;
  // Added without carrying into the hour, which works because the track starts at 12:00.
  cinco.Minuto += 5;
  Intervalo(inicio_a, cinco);
  // Worked out from the loaded times, so the expected number of pieces follows the second track's
  // real hours.
  const bool b_fuera = b->Punto(0).Hora.Segundos() > cinco.Segundos() || fin_b.Segundos() < inicio_a.Segundos();
  f.Recalcula();
  ASSERT_EQ(f.Piezas().Num_Elems(), b_fuera ? 1 : 2);
  if (b_fuera) {
    EXPECT_EQ(Ids(f)[0], 109);  // one piece: no field 133
    EXPECT_EQ(t->columnCount(), 2);
    // 25 fields less 133, and no heading row with a single piece.
    EXPECT_EQ(t->rowCount(), 24);
  }
  const TVolGPS& pieza = f.Piezas().Elem_Const(0);
  // Both ends of the five minutes count, from the first point at 12:00 to the last at 12:05.
  EXPECT_EQ(pieza.Num_Puntos(), 6);
  EXPECT_DOUBLE_EQ(pieza.Punto(pieza.Num_Puntos() - 1).Hora.Segundos(), cinco.Segundos());

  // An interval that touches no track: an empty table.
  TTemps lejos = fin_a;
  lejos.Anyo += 3;
  TTemps mas_lejos = lejos;
  mas_lejos.Minuto += 10;
  Intervalo(lejos, mas_lejos);
  f.Recalcula();
  EXPECT_EQ(f.Piezas().Num_Elems(), 0);
  EXPECT_EQ(t->columnCount(), 1);

  // Hidden again: the interval moves, the table stays.
  Intervalo(desde, hasta);
  f.hide();
  f.Recalcula();
  // The wide interval would give two pieces again; the count stays at 0 because a hidden window
  // does not recalculate.
  EXPECT_EQ(f.Piezas().Num_Elems(), 0);
}

TEST_F(Subtrack, TheExportWritesTheTableAndOpensItOnlyWhenWritten) {
  Intervalo(a->Punto(2).Hora, a->Punto(8).Hora);
  TForm_Propiedades_Subtrack f;
  f.Muestra_Seleccion(&visor);
  ASSERT_GE(f.Piezas().Num_Elems(), 1);
  const std::string fichero = dir.File("stats.html");
  guion.guion->Confirma(fichero, -1);
  f.BotExportarClick();
  ASSERT_EQ(guion.guion->Peticiones.size(), 1u);
  EXPECT_EQ(guion.guion->Peticiones[0].title, "Export to file...");
  ASSERT_EQ(abiertos, std::vector<std::string>{fichero});
  const test::Pagina_Tabla p = test::Lee_Pagina_Tabla(test::Read_File(fichero));
  ASSERT_EQ(p.fallo, "");
  EXPECT_EQ(p.titulo, "Properties");
  // Valor needs an element it may modify, while the window gives its pieces as const; the cast is
  // used only to read the value.
  TVolGPS& pieza = const_cast<VectorP<TVolGPS>&>(f.Piezas()).Elem(0);
  const std::vector<std::string> fila = {Nombre(109), Valor(pieza, 109)};
  bool hallada = false;
  // Any row of the page may match: the caption and the first piece's value are compared after
  // undoing the escapes.
  for (const auto& r : p.filas)
    hallada |= r.size() >= 2 && test::Desescapa_Html(r[0]) == fila[0] && test::Desescapa_Html(r[1]) == fila[1];
  EXPECT_TRUE(hallada) << fila[0] << " " << fila[1];
  // A file that cannot be written is not opened by Export, but is by Print.
  const std::string malo = dir.File("missing/stats.html");
  guion.guion->Confirma(malo, -1);
  f.BotExportarClick();
  EXPECT_EQ(abiertos.size(), 1u);
  guion.guion->Confirma(malo, -1);
  f.BotImprimirClick();
  // The failed export added nothing and the failed print added one path, so the total goes from 1
  // to 2.
  ASSERT_EQ(abiertos.size(), 2u);
  EXPECT_EQ(abiertos[1], malo);
  QString titulo = QString::fromUtf8(Idioma_Menu.Texto(51));
  titulo.remove('&');
  EXPECT_EQ(guion.guion->Peticiones.back().title, titulo.toStdString());
}

TEST_F(Subtrack, HandedInTracksShowModallyAndStayTheCallers) {
  VectorP<TVolGPS> tracks(4, 4, false);
  tracks.Inserta(a);
  config->TipoPrograma.Set_Valor(1);
  TForm_Propiedades_Subtrack f;
  bool visto = false;
  // Muestra_Tracks does not return until the window closes. The timer fires inside its event loop,
  // notes that the window is the active modal one and closes it; without this the test would hang.
  QTimer::singleShot(0, [&] {
    visto = QApplication::activeModalWidget() == &f;
    f.close();
  });
  f.Muestra_Tracks(tracks);
  EXPECT_TRUE(visto);
  std::vector<int> ids = Ids(f);
  ASSERT_EQ(ids.size(), 27u);
  EXPECT_EQ(ids[0], 109);
  EXPECT_EQ(ids[22], 214);
  EXPECT_EQ(ids[26], 164);
  // One track means no heading, so row 0 is already the first field, 109.
  EXPECT_EQ(Celda(f.Frame_Lista_Propiedades1->StringGridProps, 0, 1), Valor(*a, 109));
  // The viewer still holds both tracks after the window has shown one of them.
  EXPECT_EQ(visor.Vuelos.Num_Tracks(), 2);
}

}  // namespace
