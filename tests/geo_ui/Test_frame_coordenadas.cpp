/*
 * Drives the coordinate entry frame the way a user does: text goes into its fields, the box
 * handlers are called directly, and the result is read back with Lee_Coord or Lee_Punto and
 * compared with known values or the library's own conversions. Muestra_Punto and Inicializa go the
 * other way, from a position to the texts. Settings in Config() that shape the fields are set
 * before Inicializa. Mensaje() hands over and clears the recorded message box, so a check sees
 * only what came after the previous one.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>

#include <cmath>
#include <string>

#include "Datums.h"
#include "Elipsoide.h"
#include "Proy_britanica.h"
#include "Punt_utm.h"
#include "Servicios_coordenadas.h"
#include "Unidades.h"
#include "Ui_util.h"
#include "Unit_frame_coordenada_angular.h"
#include "Unit_frame_coordenadas.h"

namespace {

using geo_ui_test::Entorno;

std::string Texto(TFrame_Coordenada_Angular* f) { return f->Texto_Numero().toStdString(); }

// Selects the entry by its stored number, not by its position in the box. A failed ASSERT_GE
// leaves only this helper: the test goes on with the old selection.
void Elige(QComboBox* c, int numero) {
  int i = c->findData(numero);
  ASSERT_GE(i, 0) << numero;
  c->setCurrentIndex(i);
}

// Longitude comes first, as in TPuntoCoord, while the frame's X() field holds the latitude in
// degrees mode. Leaving out alt gives 0, which counts as a real altitude.
TPuntoCoordProy Grados(double lon, double lat, float alt = 0) {
  TPuntoCoordProy p;
  p.Asigna_Grados(TPuntoCoord(lon, lat, alt));
  return p;
}

class Frame_Coordenadas : public Entorno {
 protected:
  // Built with the fixture, before SetUp installs the test configuration, and destroyed after
  // TearDown drops it, so the frame's constructor and destructor run without that configuration.
  TFrame_Coordenadas f;
  TFrame_Coordenada_Angular* X() { return f.Frame_Coordenada_X_o_lat; }
  TFrame_Coordenada_Angular* Y() { return f.Frame_Coordenada_Y_o_lon; }
};

TEST_F(Frame_Coordenadas, UtmTypedReadsBackAsTheGridConversion) {
  f.Inicializa(TPuntoCoordProy(), 0, false, -1, 0, nullptr, 0, 0);
  // The frame is not shown in these tests, so isVisible would be false for its children;
  // isVisibleTo tells whether they would appear if f did.
  EXPECT_TRUE(f.EditZona->isVisibleTo(&f));
  EXPECT_TRUE(f.ComboBoxNS_UTM->isVisibleTo(&f));
  EXPECT_FALSE(f.ComboBoxGGMMSS->isVisibleTo(&f));
  X()->EditGr2->setPlainText("431234");
  Y()->EditGr2->setPlainText("4581234");
  f.EditZona->setText("31T");
  EXPECT_EQ(f.ComboBoxNS_UTM->currentIndex(), 0);
  EXPECT_FALSE(f.EditAltura->text().isEmpty());  // altitude 0 is an altitude
  f.EditAltura->clear();
  TPuntoCoord c;
  ASSERT_TRUE(f.Lee_Coord(c, true));
  TPuntoGrados g;
  DString error;
  // The expected position comes from converting the same typed numbers directly, which checks how
  // the frame wires its fields; the rough 41.38 below catches an error common to both.
  ASSERT_TRUE(TM_a_Grados(TPuntoUTM(431234, 4581234, TZonaUTM(31, 'T')), g, -1, -1, error));
  EXPECT_NEAR(c.Longitud, g.x, 1e-9);
  EXPECT_NEAR(c.Latitud, g.y, 1e-9);
  EXPECT_NEAR(c.Latitud, 41.38, 0.01);
  EXPECT_EQ(c.Altitud, -9999.0f);  // nothing typed in the altitude
  EXPECT_EQ(Mensaje(), "");

  // The reverse: a position in degrees shown in UTM.
  f.Muestra_Punto(Grados(g.x, g.y, 250), 0, 0);
  EXPECT_EQ(Texto(X()), "431234");
  EXPECT_EQ(Texto(Y()), "4581234");
  EXPECT_EQ(f.EditZona->text(), "31T");
  EXPECT_EQ(f.EditAltura->text().toDouble(), 250);
}

TEST_F(Frame_Coordenadas, ZoneTextAndHemisphere) {
  f.Inicializa(TPuntoCoordProy(), 0, false, -1, 0, nullptr, 0, 0);
  X()->EditGr2->setPlainText("431234");
  Y()->EditGr2->setPlainText("5418766");
  // letra is compared only when ok, hence the 0 of the refused zones. The northing is the same
  // throughout: a bare "31" gets E or T according to the hemisphere box.
  struct Caso {
    const char* zona;
    int hemisferio;
    bool ok;
    char letra;
  } casos[] = {
      {"31", 1, true, 'E'},   // two digits on south: a southern band
      {"31", 0, true, 'T'},
      {"31T", 1, true, 'T'},  // three characters are taken as typed
      {"3", 0, false, 0},
      {"", 0, false, 0},
  };
  for (const Caso& c : casos) {
    // The zone goes in first because typing one moves the hemisphere box. Setting the index alone
    // does not recompute the band, or the third case would lose its T.
    f.EditZona->setText(c.zona);
    f.ComboBoxNS_UTM->setCurrentIndex(c.hemisferio);
    TPuntoCoordProy p;
    ASSERT_EQ(f.Lee_Punto(p, true), c.ok) << c.zona;
    if (c.ok) {
      EXPECT_EQ(p.Proyeccion, 0);
      EXPECT_EQ(p.Zona.Numero, 31);
      EXPECT_EQ(p.Zona.Letra, c.letra) << c.zona;
      EXPECT_EQ(p.X(), 431234);
      EXPECT_EQ(Mensaje(), "");
    } else {
      EXPECT_EQ(Mensaje(), "Wrong zone: type the zone number and its band letter (for example 31T)");
    }
  }
  // Choosing the hemisphere recomputes the band from the northing.
  f.EditZona->setText("31T");
  f.ComboBoxNS_UTM->setCurrentIndex(1);
  f.ComboBoxNS_UTMChange();
  TZonaUTM sur(31, 0);
  sur.Letra_Por_Norte(5418766, false);
  EXPECT_EQ(f.EditZona->text().toStdString(), sur.Texto().Texto());
  // A typed zone moves the hemisphere box.
  f.EditZona->setText("30U");
  EXPECT_EQ(f.ComboBoxNS_UTM->currentIndex(), 0);
  f.EditZona->setText("30G");
  EXPECT_EQ(f.ComboBoxNS_UTM->currentIndex(), 1);
  // A failed validation is reported with its reason.
  X()->EditGr2->setPlainText("12");
  TPuntoCoordProy p;
  EXPECT_FALSE(f.Lee_Punto(p, true));
  EXPECT_EQ(Mensaje().rfind("Wrong value: Error in the X Coordinate", 0), 0u);
}

TEST_F(Frame_Coordenadas, DegreesWithHemispheresAndDefaultLetters) {
  // Mode 0 is decimal degrees, 1 is degrees and decimal minutes, 2 is degrees, minutes and
  // seconds.
  Config().Modo_Grados_Min_Seg.Set_Valor(2);
  f.Inicializa(TPuntoCoordProy(), 1, false, -1, 0, nullptr, 'S', 'W');
  EXPECT_EQ(X()->ComboBoxSigno->currentText(), "S");
  EXPECT_EQ(Y()->ComboBoxSigno->currentText(), "W");
  EXPECT_FALSE(f.EditZona->isVisibleTo(&f));
  EXPECT_TRUE(f.ComboBoxGGMMSS->isVisibleTo(&f));
  EXPECT_EQ(f.ComboBoxGGMMSS->currentIndex(), 2);
  X()->EditGr2->setPlainText("33");
  X()->EditMin->setText("52");
  X()->EditSeg->setText("3");
  Y()->EditGr2->setPlainText("151");
  Y()->EditMin->setText("12");
  Y()->EditSeg->setText("36");
  f.EditAltura->setText("12,5");
  TPuntoCoord c;
  ASSERT_TRUE(f.Lee_Coord(c, true));
  // 33 + 52/60 + 3/3600 = 33.8675, negative because of the S, which came from the default letter
  // and was not typed.
  EXPECT_NEAR(c.Latitud, -(33 + 52 / 60.0 + 3 / 3600.0), 1e-12);
  EXPECT_NEAR(c.Longitud, -(151 + 12 / 60.0 + 36 / 3600.0), 1e-12);
  EXPECT_FLOAT_EQ(c.Altitud, 12.5f);

  // Shown again: the same texts come back.
  f.Muestra_Punto(Grados(c.Longitud, c.Latitud), 1, 0);
  EXPECT_EQ(Texto(X()), "33");
  EXPECT_EQ(X()->EditMin->text(), "52");
  EXPECT_EQ(X()->EditSeg->text(), "03.0");
  EXPECT_EQ(Texto(Y()), "151");
  EXPECT_EQ(Y()->ComboBoxSigno->currentText(), "W");
}

TEST_F(Frame_Coordenadas, Altitudes) {
  // -1000 already counts as no altitude and leaves the field empty, while -999 is still shown as a
  // number.
  f.Muestra_Altura(-1000);
  EXPECT_EQ(f.EditAltura->text(), "");
  f.Muestra_Altura(-999);
  EXPECT_EQ(f.EditAltura->text().toDouble(), -999);
  Config().Unidad_Alturas.Set_Valor(4);  // a unit other than metres
  double factor = Unidades.Factor(14);
  // A factor of 1 would let the test pass without a conversion. Metres are divided by it for
  // showing, and typed values are multiplied by it on reading.
  ASSERT_NE(factor, 1.0);
  f.Inicializa(Grados(2, 41, 100), 1, true, -1, 0, nullptr, 0, 0);
  EXPECT_NEAR(f.EditAltura->text().toDouble(), 100 / factor, 0.5);
  EXPECT_EQ(f.LabelMetrosZ->text().toStdString(), Unidades.Nombre_Unidad_Usuario(2));
  f.EditAltura->setText("1000");
  TPuntoCoord c;
  ASSERT_TRUE(f.Lee_Coord(c, true));
  EXPECT_NEAR(c.Altitud, 1000 * factor, 0.01);
}

TEST_F(Frame_Coordenadas, SwitchingSystemCarriesTheTypedPosition) {
  Config().Modo_Grados_Min_Seg.Set_Valor(0);
  f.Inicializa(TPuntoCoordProy(), 1, false, -1, 0, nullptr, 0, 0);
  int cambios_sistema = 0;
  f.OnCambioSistema = [&] { ++cambios_sistema; };
  X()->EditGr2->setPlainText("41.385064N");
  Y()->EditGr2->setPlainText("2.173403E");
  // Elige only moves the box; the handler call after it does the conversion, which is why the
  // counter ends at 1 and not 2.
  Elige(f.ComboBoxSistema, 0);
  f.ComboBoxSistemaChange();
  EXPECT_EQ(f.Sistema(), 0);
  EXPECT_EQ(cambios_sistema, 1);
  TPuntoUTM u;
  DString error;
  ASSERT_TRUE(Grados_a_UTM(TPuntoGrados(2.173403, 41.385064), u, 0, 0, error));
  DString ex, ny;
  u.Texto_X(ex);
  u.Texto_Y(ny);
  EXPECT_EQ(Texto(X()), ex.Texto());
  EXPECT_EQ(Texto(Y()), ny.Texto());
  EXPECT_EQ(f.EditZona->text(), "31T");

  // A national grid bound to its own datum shows the position in that datum.
  int osgb = Lista_Datums.Busca_Nombre("Ord Srvy Grt Britn");
  ASSERT_GE(osgb, 0);
  f.Muestra_Punto(Grados(-1.5, 52.5), 1, 0);
  Elige(f.ComboBoxSistema, TProyeccion_TM_BNG::Numero_Proyeccion);
  f.ComboBoxSistemaChange();
  EXPECT_EQ(f.Datum_Mostrado(), osgb);
  EXPECT_EQ(f.ComboBoxDatums->currentText().toStdString(), Lista_Datums.Nombre_Datum(osgb).Texto());
  TPuntoCoord c;
  ASSERT_TRUE(f.Lee_Coord(c, true));  // back in the caller's datum
  // The position went into another datum and back through texts of limited precision; 2e-5 degrees
  // of latitude is about 2 m.
  EXPECT_NEAR(c.Longitud, -1.5, 2e-5);
  EXPECT_NEAR(c.Latitud, 52.5, 2e-5);
}

TEST_F(Frame_Coordenadas, DisplayDatumChangesTheShownNumbersNotThePosition) {
  Config().Modo_Grados_Min_Seg.Set_Valor(0);
  int ed50 = test::Indice("European 1950");
  ASSERT_GT(ed50, 0);
  f.Inicializa(Grados(2.173403, 41.385064), 1, false, 0, 0, nullptr, 0, 0);
  std::string antes = Texto(X());
  int i = f.ComboBoxDatums->findText(QString::fromUtf8(Lista_Datums.Nombre_Datum(ed50).Texto()));
  ASSERT_GE(i, 0);
  f.ComboBoxDatums->setCurrentIndex(i);
  f.ComboBoxDatumsChange();
  EXPECT_EQ(f.Datum_Mostrado(), ed50);
  EXPECT_NE(Texto(X()), antes);
  TPuntoCoord c;
  ASSERT_TRUE(f.Lee_Coord(c, true));
  EXPECT_NEAR(c.Latitud, 41.385064, 2e-7);
  EXPECT_NEAR(c.Longitud, 2.173403, 2e-7);
}

TEST_F(Frame_Coordenadas, AngleFormatChangeRewritesTheSettingAndTheFields) {
  Config().Modo_Grados_Min_Seg.Set_Valor(0);
  f.Inicializa(Grados(2.173403, 41.385064), 1, false, -1, 0, nullptr, 0, 0);
  EXPECT_EQ(Texto(X()), "41.3850640");
  f.ComboBoxGGMMSS->setCurrentIndex(1);
  f.ComboBoxGGMMSSChange();
  EXPECT_EQ(Config().Modo_Grados_Min_Seg.Valor(), 1);
  EXPECT_EQ(Texto(X()), "41");
  // 0.385064 x 60 = 23.10384, shown with three decimals. Longitude degrees are padded to three
  // digits, hence the 002 below.
  EXPECT_EQ(X()->EditMin->text(), "23.104");
  EXPECT_EQ(Texto(Y()), "002");
}

TEST_F(Frame_Coordenadas, CompactLayout) {
  f.Inicializa(Grados(2, 41), 0, false, -1, TFrame_Coordenadas::Compacto, nullptr, 0, 0);
  EXPECT_EQ(f.height(), 115);
  EXPECT_FALSE(f.EditAltura->isVisibleTo(&f));
  EXPECT_FALSE(f.ComboBoxDatums->isVisibleTo(&f));
  EXPECT_FALSE(f.LabelAltura->isVisibleTo(&f));
  EXPECT_EQ(X()->y(), 28);
  EXPECT_EQ(Y()->y(), 56);
  EXPECT_EQ(f.ComboBoxSistema->y(), 2);
  EXPECT_EQ(f.LabelSistema->y(), 6);
  f.Inicializa(Grados(2, 41), 1, false, -1, 0, nullptr, 0, 0);
  EXPECT_TRUE(f.EditAltura->isVisibleTo(&f));
  EXPECT_GT(f.height(), 115);
}

TEST_F(Frame_Coordenadas, OwnerHearsOnlyTheUsersChanges) {
  int cambios = 0;
  // Attached before Inicializa, so that a notice raised while code fills the fields would be
  // counted.
  f.OnCambio = [&] { ++cambios; };
  f.Inicializa(Grados(2, 41), 0, false, -1, 0, "31T", 0, 0);
  EXPECT_EQ(cambios, 0);
  f.EditZona->setText("32T");
  EXPECT_EQ(cambios, 1);
  X()->EditGr2->setPlainText("400000");
  EXPECT_EQ(cambios, 2);
  // The default zone fills in for a position without one.
  f.Muestra_Punto(TPuntoCoordProy(), 0, 0);
  EXPECT_EQ(f.EditZona->text(), "31T");
  EXPECT_EQ(Texto(X()), "");
}

struct Relieve : TRelievesAltitud {
  // Latitude 41 gets a height and latitude 30 gets the caller's own no-data value, so the test
  // reaches both outcomes by the latitude alone.
  double Altitud(const TPuntoCoord& c, double sin_datos) const override {
    return c.Latitud > 40 ? 1234.0 : sin_datos;
  }
};

TEST_F(Frame_Coordenadas, AltitudeFromTheElevationModels) {
  Relieve r;
  f.Inicializa(Grados(2, 41), 1, false, -1, 0, nullptr, 0, 0);
  EXPECT_FALSE(f.ButtonAlts->isVisibleTo(&f));
  f.ButtonAltsClick();  // no models: nothing
  f.Asigna_Relieves(&r);
  EXPECT_TRUE(f.ButtonAlts->isVisibleTo(&f));
  f.ButtonAltsClick();
  EXPECT_EQ(f.EditAltura->text().toDouble(), 1234);
  // The point brings its own altitude of 55, so an empty field afterwards shows that a missing
  // height clears the old value instead of keeping it.
  f.Muestra_Punto(Grados(2, 30, 55), 1, 0);
  f.ButtonAltsClick();
  EXPECT_EQ(f.EditAltura->text(), "");
}

TEST_F(Frame_Coordenadas, PlainValuesAreNotConverted) {
  TPuntoCoordProy p;
  p.Proyeccion = 5;
  p.Pon_X(1234.0);
  p.Pon_Y(-567.0);
  // The point carries projection 5 while the frame is set to system 1; with Valores_Planos the
  // numbers pass unconverted, and X() holds X, not a latitude. The sign stays in the text, as in
  // -567.
  f.Inicializa(p, 1, false, -1, TFrame_Coordenadas::Valores_Planos, nullptr, 0, 0);
  EXPECT_EQ(Texto(X()), "1234");
  EXPECT_EQ(Texto(Y()), "-567");
  X()->EditGr2->setPlainText("2000");
  TPuntoCoordProy q;
  ASSERT_TRUE(f.Lee_Punto(q, true));
  EXPECT_EQ(q.X(), 2000);
  EXPECT_EQ(q.Y(), -567);
}

}  // namespace
