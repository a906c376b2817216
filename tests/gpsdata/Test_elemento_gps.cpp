/*
 * Checks what an element does when its class overrides little or nothing: saving, opening, change
 * marks, child storage and free file names, and then the answers of a track or route base without
 * points. Small subclasses override one method or one pair each and record the calls, which shows
 * where the base sends the work. Saving and saving under a name each rely on the other, so
 * overriding either is enough. Change marks and child storage travel up the chain of parents. The
 * free name tests use real temporary files and a counter shared by all elements, so they work out
 * the expected names from its value at the start.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Elemento_gps.h"
#include "Test_util.h"

namespace {

using elemento_gps::Grabar_No_Implementado;

// A plain element of a class that overrides nothing.
struct Elem : TElementoGPS {
  explicit Elem(int tipo = 255, TElementoGPS* padre = nullptr) : TElementoGPS(tipo, padre) {}
};

// Overrides only Gravate_Como and records the names it was asked to save under.
struct SoloComo : TElementoGPS {
  SoloComo() : TElementoGPS(3, nullptr) {}
  // Together these two flags give the outcomes tested: success, failure without a text and failure
  // with one.
  bool exito = true;
  bool escribe_error = false;
  std::vector<std::string> nombres;
  bool Gravate_Como(const char* nombre, DString& error, TMonitorProc*) override {
    // Recorded before the result is decided, so failed attempts count as well.
    nombres.push_back(nombre);
    if (!exito && escribe_error) error = "disk full";
    return exito;
  }
};

// Overrides only Gravate: saves to its own file name.
struct SoloGravate : TElementoGPS {
  SoloGravate() : TElementoGPS(0, nullptr) {}
  std::vector<std::string> guardados;
  bool Gravate(DString&, TMonitorProc*) override {
    // Notes the file name held at the moment of saving, which proves that Gravate_Como puts the
    // new name in place before it calls Gravate.
    guardados.push_back(Fichero.Texto());
    return true;
  }
};

TEST(ElementoGPS, ConstructorSetsTypeFlagsAndCounts) {
  Elem a(-1);
  // A type of -1 is stored as 255, the value Elem uses by default.
  EXPECT_EQ(a.Tipo, 255);
  Elem b(33, &a);
  EXPECT_EQ(b.Tipo, 33);
  EXPECT_EQ(b.Padre(), &a);
  EXPECT_EQ(b.nblw, 0);
  EXPECT_EQ(b.nblr, 0);
  EXPECT_TRUE(b.Es_Visible());
  EXPECT_FALSE(b.Tiene_Flag(FLAG_ELEM_MODIFICADO | FLAG_ELEM_EXPANDIDO | FLAG_ELEM_SUBMAPA |
                            FLAG_ELEM_GRABAR_SIN_PREGUNTAR));
  EXPECT_TRUE(b.Fichero.Es_Vacio());
  EXPECT_NE(a.Id_Elemento(), b.Id_Elemento());
  b.Asigna_Padre(nullptr);
  EXPECT_EQ(b.Padre(), nullptr);
}

// With neither half overridden, the two saves must end in an error instead of calling each other
// without end. Saving under a name replaces the element's file name even though the save fails.
TEST(ElementoGPS, BothSavesFailOnTheBaseAndSaveAsTakesTheName) {
  Elem e;
  e.Fichero.Asigna("old.wpt");
  DString error;
  EXPECT_FALSE(e.Gravate(error, nullptr));
  EXPECT_EQ(error, Grabar_No_Implementado);
  EXPECT_STREQ(e.Fichero.Texto(), "old.wpt");
  // Old text in the error must be replaced, or the caller would show a message from something
  // else.
  error = "whatever was there";
  EXPECT_FALSE(e.Gravate_Como("new.wpt", error, nullptr));
  EXPECT_EQ(error, Grabar_No_Implementado);
  EXPECT_STREQ(e.Fichero.Texto(), "new.wpt");
}

TEST(ElementoGPS, SaveGoesThroughTheOverriddenHalf) {
  SoloComo c;
  c.Fichero.Asigna("/data/track.wpt");
  DString error;
  EXPECT_TRUE(c.Gravate(error, nullptr));
  ASSERT_EQ(c.nombres.size(), 1u);
  EXPECT_EQ(c.nombres[0], "/data/track.wpt");
  // The same error text serves the next save.
  EXPECT_TRUE(c.Gravate(error, nullptr));
  EXPECT_EQ(c.nombres.size(), 2u);

  // A failure without a message reads as not implemented; one with a message keeps it.
  c.exito = false;
  // The base cannot tell a silent failure from a missing override, so an override that fails has
  // to write its own reason to have it shown.
  EXPECT_FALSE(c.Gravate(error, nullptr));
  EXPECT_EQ(error, Grabar_No_Implementado);
  c.escribe_error = true;
  EXPECT_FALSE(c.Gravate(error, nullptr));
  EXPECT_EQ(error, "disk full");

  SoloGravate g;
  EXPECT_TRUE(g.Gravate_Como("a.trk", error, nullptr));
  ASSERT_EQ(g.guardados.size(), 1u);
  EXPECT_EQ(g.guardados[0], "a.trk");
  EXPECT_STREQ(g.Fichero.Texto(), "a.trk");
  // Saving under its own name: the name is copied before it is replaced.
  EXPECT_TRUE(g.Gravate_Como(g.Fichero.Texto(), error, nullptr));
  // The argument points into the very name being replaced, so the recorded name would be damaged
  // without the copy.
  EXPECT_EQ(g.guardados.back(), "a.trk");
}

TEST(ElementoGPS, OpenDefaultsAndNeutralAnswers) {
  Elem e;
  DString error;
  EXPECT_FALSE(e.Abre("x.wpt", error, nullptr));
  EXPECT_EQ(error, "Load: Command not implemented");
  error.Vacia();
  // The extended open has no message of its own: on the base it gives the same answer as the plain
  // one.
  EXPECT_FALSE(e.Abre_Ex("x.wpt", error, nullptr, 7));
  EXPECT_EQ(error, "Load: Command not implemented");

  // Both outputs start with non-neutral values, so the checks prove that Icono resets them rather
  // than leaving them untouched.
  int icono = 5;
  DString fichero("x");
  e.Icono(icono, fichero);
  EXPECT_EQ(icono, -1);
  EXPECT_TRUE(fichero.Es_Vacia());
  EXPECT_EQ(e.Tipo_Hijos(), -1);
  EXPECT_EQ(e.Indice_Hijo(&e), -1);
  EXPECT_EQ(e.Indice_Subelemento(&e), -1);
  EXPECT_TRUE(e.Se_Puede_Grabar());
  EXPECT_TRUE(e.Valida(error));
  EXPECT_TRUE(e.Carga_Nivel(3));
  EXPECT_TRUE(e.Anula_Firma(1));
  EXPECT_FALSE(e.Esta_Vacio());
  EXPECT_EQ(e.Comandas_Portapapeles(), 0);
  EXPECT_EQ(e.Coordenada(), nullptr);
  TLimitesProyeccion sin_rect;
  EXPECT_FALSE(e.Anyade_Limites_Proyeccion(sin_rect));

  e.Fichero.Asigna("mine.trk");
  // The list already holds a name, because Lista_Ficheros must append to what other elements have
  // gathered and not start again.
  Vector<TStringNomFitx> ficheros;
  ficheros.Inserta(TStringNomFitx("first.wpt"));
  e.Lista_Ficheros(ficheros);
  ASSERT_EQ(ficheros.Num_Elems(), 2);
  EXPECT_STREQ(ficheros.Elem(1).Texto(), "mine.trk");
  EXPECT_STREQ(e.Nombre_Fichero_Grabar().Texto(), "mine.trk");
}

// Records the field set through the text form.
struct Campo : TElementoGPS {
  Campo() : TElementoGPS(2, nullptr) {}
  int id = -1;
  std::string texto;
  double valor = 0;
  void Asigna_Val_Campo_Texto(int i, const char* t, double v) override { id = i, texto = t, valor = v; }
};

TEST(ElementoGPS, SettingAFieldGoesThroughItsText) {
  Campo c;
  // The number and its text travel separately, so the setter gets 12.5 without having to read the
  // decimal comma in "12,5 m".
  TValCampo v = TValCampo::TValCampo_Valor_Texto(12.5, "12,5 m", nullptr);
  EXPECT_TRUE(c.Asigna_Val_Campo(707, v));
  EXPECT_EQ(c.id, 707);
  EXPECT_EQ(c.texto, "12,5 m");
  EXPECT_EQ(c.valor, 12.5);
  Elem e;
  EXPECT_TRUE(e.Asigna_Val_Campo(707, v)) << "true whatever the text setter does";
}

// A mark climbs from point to track to set, so the top element knows that something below it
// changed. Clearing acts on one element alone: after the track is cleared, both its parent and its
// child remain modified.
TEST(ElementoGPS, ChangesMarkEveryAncestorAndClearingDoesNot) {
  Elem set(26);
  Elem track(0, &set);
  Elem point(33, &track);
  point.Marca_Modificado();
  EXPECT_TRUE(point.Esta_Modificado());
  EXPECT_TRUE(track.Esta_Modificado());
  EXPECT_TRUE(set.Esta_Modificado());
  track.Desmarca_Modificado();
  EXPECT_FALSE(track.Esta_Modificado());
  EXPECT_TRUE(set.Esta_Modificado());
  EXPECT_TRUE(point.Esta_Modificado());

  // Vacia: not modified, new. Desmarca_Modificado on a new element: neither.
  point.Vacia();
  EXPECT_FALSE(point.Esta_Modificado());
  EXPECT_TRUE(point.Es_Nuevo());
  // The element is still new from Vacia when it is marked, so the single clearing call below has
  // to remove both states.
  point.Marca_Modificado();
  point.Desmarca_Modificado();
  EXPECT_FALSE(point.Esta_Modificado());
  EXPECT_FALSE(point.Es_Nuevo());
}

// Stores children: the first ancestor that overrides the storage answers.
struct Almacen : TElementoGPS {
  Almacen() : TElementoGPS(20, nullptr) {}
  std::vector<const TElementoGPS*> guardados, borrados;
  // The two methods return different non-zero values, which tells them apart from each other and
  // from the 0 given when nobody stores the child.
  int Graba_Hijo(TElementoGPS* h) override { return guardados.push_back(h), 1; }
  int Borra_Hijo(TElementoGPS* h) override { return borrados.push_back(h), 2; }
};

TEST(ElementoGPS, ChildStorageIsHandedUpToTheFirstHolderThatHasIt) {
  Almacen mapa;
  Elem capa(18, &mapa);
  Elem linea(7, &capa);
  // The request passes through capa, which has no storage, and reaches mapa; the child handed over
  // is still linea and not the element that forwarded it.
  EXPECT_EQ(linea.Graba_Hijo(&linea), 1);
  EXPECT_EQ(linea.Borra_Hijo(&linea), 2);
  ASSERT_EQ(mapa.guardados.size(), 1u);
  EXPECT_EQ(mapa.guardados[0], &linea);
  Elem suelto;
  EXPECT_EQ(suelto.Graba_Hijo(&linea), 0);
  EXPECT_EQ(suelto.Borra_Hijo(&linea), 0);
}

// If the counter starts at 5, wpt5 exists, so the first element gets wpt6 and the second wpt7:
// skipped numbers are used up too, and elements do not repeat each other's names.
TEST(ElementoGPS, FreeNamesSkipTakenFilesAndShareOneCounter) {
  test::Temp_Dir dir;
  Elem a, b;
  a.Fichero.Asigna("keep.wpt");
  const int antes = elemento_gps::Contador_Nombres();
  // Without a %d there is nowhere to put a number, so the call fails and leaves both the name and
  // the counter as they were.
  EXPECT_FALSE(a.Asigna_Nombre_Libre((dir.Path() + "/plain.wpt").c_str()));
  EXPECT_STREQ(a.Fichero.Texto(), "keep.wpt");
  EXPECT_EQ(elemento_gps::Contador_Nombres(), antes);

  const std::string patron = dir.Path() + "/wpt%d.wpt";
  test::Write_File(dir.File("wpt" + std::to_string(antes) + ".wpt"), "x");
  ASSERT_TRUE(a.Asigna_Nombre_Libre(patron.c_str()));
  EXPECT_EQ(std::string(a.Fichero.Texto()), dir.File("wpt" + std::to_string(antes + 1) + ".wpt"));
  ASSERT_TRUE(b.Asigna_Nombre_Libre(patron.c_str()));
  EXPECT_EQ(std::string(b.Fichero.Texto()), dir.File("wpt" + std::to_string(antes + 2) + ".wpt"));
}

TEST(ElementoGPS, FreeNameNeverTakesAnExistingFile) {
  test::Temp_Dir dir;
  const int desde = elemento_gps::Contador_Nombres();
  // Fills 150 consecutive numbers from the counter's current value, a long run that the search
  // must pass without giving up or settling for a taken name.
  for (int i = desde; i < desde + 150; ++i) test::Write_File(dir.File("r" + std::to_string(i) + ".rte"), "x");
  // An existing folder does not count as a file.
  ASSERT_EQ(0, system(("mkdir '" + dir.File("r" + std::to_string(desde + 150) + ".rte") + "'").c_str()));
  Elem e;
  ASSERT_TRUE(e.Asigna_Nombre_Libre((dir.Path() + "/r%d.rte").c_str()));
  EXPECT_EQ(std::string(e.Fichero.Texto()), dir.File("r" + std::to_string(desde + 150) + ".rte"));
  // A pattern with other '%' signs is used as text around the number.
  ASSERT_TRUE(e.Asigna_Nombre_Libre((dir.Path() + "/%s%d%%.pol").c_str()));
  // Only %d is replaced: with desde at 10 the name ends in "%s161%%.pol". Treating the pattern as
  // a printf format would read a missing argument for %s and shrink %% to a single sign.
  EXPECT_EQ(std::string(e.Fichero.Texto()), dir.File("%s" + std::to_string(desde + 151) + "%%.pol"));
}

}  // namespace

namespace {

// A base without points must answer index questions with -1, false, zero or null instead of
// failing, whatever index is asked for. Still, it claims to have times and point names, so those
// two answers say nothing about whether there are points.
TEST(TrackRutaBase, DefaultsOfThePointQuestions) {
  TTrackRutaBase b(3, nullptr);
  EXPECT_EQ(b.Color, TColorIG::Negro());
  EXPECT_EQ(b.Escala_Color, nullptr);
  EXPECT_EQ(b.Num_Puntos(), 0);
  EXPECT_EQ(b.Indice_Punto_Tiempo(TTemps(), true), -1);
  EXPECT_FALSE(b.Existe_Punto(0));
  // Given real values because the range call takes both by reference; only its false result is
  // checked.
  double lo = 1, hi = 2;
  EXPECT_FALSE(b.Rango_Campo(6, lo, hi, false, -1, -1));
  EXPECT_TRUE(b.Tiene_Tiempos());
  EXPECT_TRUE(b.Hora_UTC_Punto(0).Es_Nulo());
  EXPECT_TRUE(b.Hora_Local_Punto(0).Es_Nulo());
  EXPECT_EQ(b.Distancia_Total(), 0.0);
  EXPECT_EQ(b.Distancia_Punto(3), 0.0);
  EXPECT_EQ(b.Nombre_Punto(0), nullptr);
  EXPECT_TRUE(b.Tiene_Nombres_Puntos());
  EXPECT_EQ(b.Indice_Punto_Distancia(100), -1);
}

}  // namespace
