// Maps of the area on screen from the internet, from the real main window
// under the European 1950 datum: the map server's page for the visible area
// (341 and 338 without a text), the downloader for the area (a stand-in that
// hands back a map file, which opens), and the nearby-maps command with its
// fall-back to the map server.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Charts.h"
#include "Config_gps.h"
#include "Datums.h"
#include "Fichero_idioma.h"
#include "Idioma_gps.h"
#include "Noticias_principal.h"
#include "Principal_prueba.h"
#include "Rect_coord.h"
#include "Servidor_http.h"
#include "Servidor_mapas_principal.h"
#include "Test_util.h"
#include "Unit_frame_2d.h"
#include "Version_programa.h"
#include "Visor_senderix.h"

namespace {

namespace fs = std::filesystem;

// Runs map commands 341, 338 and the nearby-maps ones on a real main window, with the outside
// world replaced at its edges: a hook records the page address instead of showing it, a local HTTP
// server gives the base address, and lambdas play the downloader and the nearby search. Most tests
// call Abre_Track first, because the commands work on the visible area, and then compare the
// recorded page, the open charts and the message boxes. SetUp changes shared configuration and
// TearDown puts the datum and the recent lists back and empties the Internet keys.
class ServidorMapasPrincipal : public prueba::Principal {
 protected:
  void SetUp() override {
    prueba::Principal::SetUp();
    // The hook only stores its arguments, so Pagina() tells which address was asked for and no
    // request leaves from here.
    Pon_Abre_Pagina_Servicio([this](TAForm_DorodEDE&, const std::string& url, bool ancha) {
      pagina_ = url;
      ancha_ = ancha;
    });
    // Saved before the assertion below: TearDown runs even when SetUp fails, and it writes datum_
    // back.
    datum_ = config->Datum.Valor();
    const int ed50 = Lista_Datums.Busca_Nombre("European 1950");
    ASSERT_GE(ed50, 0);
    config->Datum.Set_Valor(ed50);
    config->Graba_Valor("Internet", "Servidor_Aplicacion", web.Direccion().c_str());
    // The space is deliberate: the address must carry it as pc%207.
    config->Graba_Valor("Internet", "Installation_Id", "pc 7");
    config->Graba_Valor("Internet", "Distribution_Code", "D1");
    web.Ruta("/mapserver/index.php", "<html><body>maps</body></html>");
    for (TConfigRecent* l : Recientes()) {
      guardadas_.emplace_back();
      // A gap in the list is kept as "", so the positions stay aligned; TearDown skips these.
      for (int i = 0; i < l->Num_Elems(); ++i)
        guardadas_.back().push_back(l->Existe(i) ? l->Elem(i).Texto() : "");
    }
  }
  // The recent lists the opened files enter, given back as they were.
  static std::vector<TConfigRecent*> Recientes() {
    return {&config->Recent_Files.Recent, &config->Recent_Maps, &config->Recent_Tracks};
  }
  void TearDown() override {
    const std::vector<TConfigRecent*> listas = Recientes();
    // The second bound covers a SetUp that stopped before saving the lists: with nothing saved,
    // nothing is emptied.
    for (size_t k = 0; k < listas.size() && k < guardadas_.size(); ++k) {
      for (int i = 0; i < listas[k]->Num_Elems(); ++i)
        if (listas[k]->Existe(i)) listas[k]->Elem(i).Vacia();
      // The saved names go back last first, so the one that stood at index 0 is the last one
      // added.
      for (auto n = guardadas_[k].rbegin(); n != guardadas_[k].rend(); ++n)
        if (!n->empty()) listas[k]->Anade(n->c_str());
    }
    config->Datum.Set_Valor(datum_);
    for (const char* clave : {"Servidor_Aplicacion", "Installation_Id", "Distribution_Code"})
      config->Graba_Valor("Internet", clave, "");
    Pon_Abre_Pagina_Servicio(nullptr);
    prueba::Principal::TearDown();
  }
  // The page the services showed last ("" : none, or the web frame closed).
  std::string Pagina() const { return pagina_; }
  // A track gives the view its area.
  void Abre_Track() {
    track_ = dir.File("trk_ridge.trk");
    fs::copy_file(test::Fixture("trk_ridge.trk"), track_);
    ASSERT_TRUE(w->Abre_Fichero(track_.c_str(), true));
    Bombea();
    // The area is taken once the window has settled; an address built from an earlier one could
    // differ from what the command sends.
    ASSERT_TRUE(w->Visor()->Get_Zona_Visible(zona_));
  }
  // The downloaded map (its picture native.png) is open.
  bool Mapa_Abierto() {
    TCjtoCharts& c = w->Visor()->Charts;
    for (int i = 0; i < c.Num_Mapas(); ++i)
      if (std::string(c.Mapa(i).Fichero_Imagen.Texto()).find("native.png") != std::string::npos) return true;
    return false;
  }

  std::string pagina_;
  bool ancha_ = false;
  test::Servidor_HTTP web;
  test::Temp_Dir dir;
  std::string track_;
  TRectCoord zona_;
  int datum_ = 0;
  std::vector<std::vector<std::string>> guardadas_;
};

TEST_F(ServidorMapasPrincipal, TheUrlOfAKnownAreaInDegreesOfWgs84) {
  TRectCoord zona;
  // The arguments go west, south, east, north, while the address names latitude before longitude.
  // The fractions are exact in binary, so 41.0625 prints as 41.062500 with no rounding doubt.
  zona.Asigna_Grados(-3.5, 40.25, 2.125, 41.0625);
  const std::string esperada = "http://s/mapserver/index.php?lang=" + std::to_string(config->num_idioma.Valor()) +
                               "&vetra=1&lat1=40.250000&lon1=-3.500000&lat2=41.062500&lon2=2.125000&sxprod=" +
                               std::to_string(Edicion_Compilada) + "&instid=pc%207&versionexe=" +
                               std::to_string(Obten_Version_Programa()) + "&publ=D1";
  EXPECT_EQ(URL_Servidor_Mapas("http://s", zona), esperada);
}

TEST_F(ServidorMapasPrincipal, WithoutAVisibleAreaNothingIsAsked) {
  bool descargador = false;
  // The assignment is also the return value: the lambda notes the call and reports success.
  w->OnDescargaMapa = [&](const TRectCoord&, double, const char*, DString&) { return descargador = true; };
  // The third pair carries a text, which would go to the downloader; it too must stop at the
  // missing area, with one box and no call.
  for (auto [id, texto] : {std::pair{341, ""}, std::pair{338, ""}, std::pair{338, "3,catalogue"}}) {
    cajas->Vistas.clear();
    w->Ejecutar_Comanda(id, texto);
    ASSERT_EQ(cajas->Vistas.size(), 1u) << id << texto;
    EXPECT_EQ(cajas->Vistas[0].texto, Idioma_DorodEDE.Texto(68));
    EXPECT_EQ(Pagina(), "");
  }
  EXPECT_FALSE(descargador);
  EXPECT_EQ(web.Peticiones(), 0);
}

TEST_F(ServidorMapasPrincipal, ThePageOfTheVisibleArea) {
  Abre_Track();
  const std::string esperada = URL_Servidor_Mapas(web.Base(), zona_);
  double lon1, lat1, lon2, lat2;
  // std::to_string writes six decimals, so cutting at the point plus 7 keeps them all: in
  // "41.500000" the point is at 2 and 9 characters remain.
  zona_.Limites_Grados(lon1, lat1, lon2, lat2);
  // The track's place, in WGS 84 degrees whatever the datum shown.
  EXPECT_NE(esperada.find("&lat1=" + std::to_string(lat1).substr(0, std::to_string(lat1).find('.') + 7)),
            std::string::npos);
  // Without a text, 338 does the same as 341; with one it calls the downloader, as the next test
  // shows.
  for (auto [id, texto] : {std::pair{341, ""}, std::pair{338, ""}}) {
    pagina_.clear();
    w->Ejecutar_Comanda(id, texto);
    Bombea();
    EXPECT_EQ(Pagina(), esperada) << id;
    EXPECT_TRUE(ancha_);
  }
  EXPECT_TRUE(cajas->Vistas.empty());
  // No server: said, and no page.
  config->Graba_Valor("Internet", "Servidor_Aplicacion", "");
  // The loop left an address here; without clearing it, the check for no page would fail on the
  // old value.
  pagina_.clear();
  w->Ejecutar_Comanda(341);
  EXPECT_EQ(Pagina(), "");
  ASSERT_EQ(cajas->Vistas.size(), 1u);
  EXPECT_NE(cajas->Vistas[0].texto.find("[Internet] Servidor_Aplicacion"), std::string::npos);
}

TEST_F(ServidorMapasPrincipal, TheDownloadedMapOpens) {
  Abre_Track();
  const std::string mapa = dir.File("ozi_native.map");
  fs::copy_file(test::Fixture("maps/ozi_native.map"), mapa);
  fs::copy_file(test::Fixture("maps/native.png"), dir.File("native.png"));
  TRectCoord recibida;
  double metros = 0;
  std::string texto;
  // The downloader's contract as used here: it gets the area, a size and the command's text,
  // writes the file name into its last argument and returns true for the window to open that file.
  w->OnDescargaMapa = [&](const TRectCoord& z, double m, const char* t, DString& fichero) {
    recibida = z;
    metros = m;
    texto = t;
    fichero = mapa.c_str();
    return true;
  };
  const double escala = w->Visor()->Contexto.Escala();
  // The scale is a divisor below, so a view with no usable scale stops the test here.
  ASSERT_GT(escala, 0.00001);
  ASSERT_FALSE(Mapa_Abierto());
  w->Ejecutar_Comanda(338, "3,catalogue");
  Bombea();
  EXPECT_EQ(texto, "3,catalogue");
  double a[4], b[4];
  recibida.Limites_Grados_Array(a);
  zona_.Limites_Grados_Array(b);
  // zona_ dates from Abre_Track, before the map opens, so a change of view caused by the new map
  // does not affect the comparison.
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(a[i], b[i], 1e-9) << i;
  // The size handed over is the inverse of the view's scale: a scale of 0.05 would give 20.
  EXPECT_DOUBLE_EQ(metros, 1.0 / escala);
  EXPECT_TRUE(Mapa_Abierto());
  EXPECT_TRUE(cajas->Vistas.empty()) << cajas->Vistas.front().texto;
  EXPECT_EQ(Pagina(), "");
}

// The Maps menu of the shipped set: the download (338 with its text) and the
// server page (341), each under a language line of its own.
TEST_F(ServidorMapasPrincipal, TheMapsMenuRunsTheDownloadAndTheServerPage) {
  Abre_Track();
  w->Activa_Menus();
  Bombea();
  QString menu_pagina, menu_descarga;
  TMenuItemVetra* pagina = prueba::Item_Menu_Principal(*w, 341, &menu_pagina);
  TMenuItemVetra* descarga = prueba::Item_Menu_Principal(*w, 338, &menu_descarga);
  ASSERT_NE(pagina, nullptr);
  ASSERT_NE(descarga, nullptr);
  // Both items are expected in the same menu, the one captioned with text 163.
  EXPECT_EQ(menu_pagina.toStdString(), Idioma_Menu.Texto(163));
  EXPECT_EQ(menu_descarga.toStdString(), Idioma_Menu.Texto(163));
  EXPECT_EQ(pagina->text().toStdString(), Idioma_Menu.Texto(170));
  EXPECT_EQ(descarga->text().toStdString(), Idioma_Menu.Texto(171));
  EXPECT_TRUE(pagina->Texto.empty());
  // This text is what sends 338 to the downloader and not to the page, and it must arrive there
  // unchanged, as the check on textos shows.
  EXPECT_EQ(descarga->Texto, "0");
  ASSERT_TRUE(pagina->isEnabled());
  ASSERT_TRUE(descarga->isEnabled());

  // The menus and bars took their room from the map: its area now.
  ASSERT_TRUE(w->Visor()->Get_Zona_Visible(zona_));
  pagina->trigger();
  Bombea();
  EXPECT_EQ(Pagina(), URL_Servidor_Mapas(web.Base(), zona_));
  EXPECT_TRUE(ancha_);

  const std::string mapa = dir.File("ozi_native.map");
  fs::copy_file(test::Fixture("maps/ozi_native.map"), mapa);
  fs::copy_file(test::Fixture("maps/native.png"), dir.File("native.png"));
  std::vector<std::string> textos;
  w->OnDescargaMapa = [&](const TRectCoord&, double, const char* t, DString& fichero) {
    textos.push_back(t);
    fichero = mapa.c_str();
    return true;
  };
  // Forgets the page opened by the first item, so an empty Pagina() afterwards means that the
  // download opened none.
  pagina_.clear();
  ASSERT_FALSE(Mapa_Abierto());
  descarga->trigger();
  Bombea();
  EXPECT_EQ(textos, std::vector<std::string>{"0"});
  EXPECT_TRUE(Mapa_Abierto());
  EXPECT_EQ(Pagina(), "");
  EXPECT_TRUE(cajas->Vistas.empty()) << cajas->Vistas.front().texto;
}

TEST_F(ServidorMapasPrincipal, NearbyMapsOpenTheChoiceOrFallBackToTheServer) {
  Abre_Track();
  TDatos_DorodEDEwin* v = w->Visor();
  const std::string mapa = dir.File("ozi_native.map");
  fs::copy_file(test::Fixture("maps/ozi_native.map"), mapa);
  fs::copy_file(test::Fixture("maps/native.png"), dir.File("native.png"));
  struct Caso {
    int id;
    bool ok;
    std::vector<std::string> ficheros;
    bool internet;
    bool abre;
    bool pagina;
  };
  // The page comes only when no file was found and internet is true, whether the search succeeded
  // (154) or not (156). With internet false nothing opens (153), and a found file wins even with
  // internet true (152). The case that opens the map must stay last, because Mapa_Abierto would
  // remain true for the ones after it.
  const std::vector<Caso> casos = {
      {156, false, {}, true, false, true},
      {154, true, {}, true, false, true},
      {153, false, {}, false, false, false},
      {152, true, {mapa}, true, true, false},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.id);
    pagina_.clear();
    // The point right-clicked last: the middle of the view.
    v->Posicion_Menu = TPointIG(v->Dc->Get_Rect().Ancho() / 2, v->Dc->Get_Rect().Alto() / 2);
    TPuntoCoord centro;
    ASSERT_TRUE(v->Contexto.Pixel_a_Coord(v->Posicion_Menu, centro));
    // Taken again on each turn, so the expected address matches the view as it is when the command
    // runs.
    ASSERT_TRUE(v->Get_Zona_Visible(zona_));
    TPuntoCoord recibido;
    // Replaced on each turn: it notes the point it is given and answers with the current case's
    // result, files and internet flag.
    w->OnBuscaProximos = [&](const TPuntoCoord& p, std::vector<std::string>& ficheros, bool& internet) {
      recibido = p;
      ficheros = c.ficheros;
      internet = c.internet;
      return c.ok;
    };
    w->Ejecutar_Comanda(c.id);
    Bombea();
    // The search must start from the point under the menu position, not from some other point of
    // the view.
    EXPECT_NEAR(recibido.Latitud, centro.Latitud, 1e-9);
    EXPECT_NEAR(recibido.Longitud, centro.Longitud, 1e-9);
    EXPECT_EQ(Mapa_Abierto(), c.abre);
    EXPECT_EQ(Pagina(), c.pagina ? URL_Servidor_Mapas(web.Base(), zona_) : "");
  }
  EXPECT_TRUE(cajas->Vistas.empty()) << cajas->Vistas.front().texto;
}

}  // namespace
