// The viewer's own command dispatchers, its multiple-selection commands, the
// map's context menu and the document as the root of the data tree.
#include <string>
#include <vector>

#include "Campos.h"
#include "Mapas_dll.h"
#include "Polilineas.h"
#include "Vector_comandas.h"
#include "Version_programa.h"
#include "Visor_senderix_servicios.h"
#include "Visor_util.h"

namespace {

using mapa_test::En_Metros;
using mapa_test::Mapa;

// Records the order in which elements leave the document.
class Visor_Borrados : public visor_test::Visor_Prueba {
 public:
  using Visor_Prueba::Visor_Prueba;
  // The pointer is noted before the base call, so the list shows the order in which deletions were
  // asked for. The tests compare these entries by address and do not dereference them.
  bool Borra_Elemento(TElementoGPS* e) override {
    borrados.push_back(e);
    return Visor_Prueba::Borra_Elemento(e);
  }
  // Takes the place of the base version instead of calling it: it counts the call and puts the map
  // view back in normal mode, so a test can check both effects.
  void Restablece_Herramienta() override {
    ++herramienta;
    Dc->Modo = TZoomScrolls::Modo_Normal;
  }
  void Pon_Cursor_Mapa(int c) override { cursor = c; }
  std::vector<TElementoGPS*> borrados;
  int herramienta = 0, cursor = 0;
};

// GoogleTest builds a new fixture for each TEST_F, so the tracks, maps and modes one test leaves
// in its viewer are gone in the next.
class Ordenes : public visor_test::Entorno {
 protected:
  // Must be declared before visor, which receives its address: members are constructed in this
  // order and destroyed in reverse, so the map view outlives the viewer.
  Mapa dc{400, 300, 10.0};
  Visor_Borrados visor{&dc};

  // Adds a calibrated square map centred on the origin. The side is twice lado: 1000 gives a
  // square from -1000 to 1000 metres on both axes.
  TMapa* Mapa_Raster(double lado) {
    auto* m = new TMapa(nullptr);
    // EXPECT and not ASSERT in these helpers: a failing ASSERT does a bare return, which does not
    // compile in a function that returns a value.
    EXPECT_TRUE(m->Calibra_Rectangulo(TRectCoord(En_Metros(-lado, -lado), En_Metros(lado, lado)), 1000, 1000,
                                      dc.Get_Proyeccion()));
    DString error;
    EXPECT_TRUE(visor.Charts.Anyade_Mapa(m, error));
    return m;
  }
  // Adds a track that has a file name but no points, enough for tests that count tracks or follow
  // their identity.
  TVolGPS* Track(const char* fichero) {
    auto* t = new TVolGPS(&visor.Vuelos);
    t->Fichero = TStringNomFitx(fichero);
    EXPECT_TRUE(visor.Anyade_Track(t));
    return t;
  }
  // Lists one level of a menu in order. Submenus are not entered, so a test has to pass them in
  // separately.
  std::vector<int> Ids(TVectorComandas& c) {
    std::vector<int> ids;
    for (int i = 0; i < c.Num_Elems(); ++i) ids.push_back(c.Elem(i).Id);
    return ids;
  }
};

TEST_F(Ordenes, ToggleCommandsAndTheirValues) {
  // 103 turns measuring on; 1636 is taken and leaves it as it was.
  ASSERT_TRUE(visor.Ejecuta_Comando(103, 0, nullptr));
  EXPECT_EQ(visor.Modo_Edicion, 5);
  ASSERT_TRUE(visor.Ejecuta_Comando(1636, 0, nullptr));
  EXPECT_EQ(visor.Modo_Edicion, 5);
  ASSERT_TRUE(visor.Ejecuta_Comando(103, 0, nullptr));
  EXPECT_EQ(visor.Modo_Edicion, 0);

  // 730 and 712 share one setting. From 0 they write 2 and 1 respectively; from a nonzero value,
  // even the one the other command writes, they go to 0. So 730 starting at 1 gives 0, not 2.
  struct Caso {
    int id;
    TintConfig* clave;
    int antes, despues;
  } casos[] = {
      {730, &config->Enviar_Pos_Animacion, 1, 0}, {730, &config->Enviar_Pos_Animacion, 0, 2},
      {712, &config->Enviar_Pos_Animacion, 2, 0}, {712, &config->Enviar_Pos_Animacion, 0, 1},
      {731, &config->Enviar_Pos_AnimacionPDA, 0, 1}, {731, &config->Enviar_Pos_AnimacionPDA, 3, 0},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.id);
    c.clave->Set_Valor(c.antes);
    // The counter runs on across the rows, so it is read again before each command to prove
    // exactly one update per command.
    const int estados = visor.estados;
    ASSERT_TRUE(visor.Ejecuta_Comando(c.id, 0, nullptr));
    EXPECT_EQ(c.clave->Valor(), c.despues);
    EXPECT_EQ(visor.estados, estados + 1);
  }

  // 1904: mode 21 and back; the freehand switch: sub-mode 3 and back to 0.
  visor.Modo_Edicion = 19;
  // Starts from another editing mode, 19, to show that the second call ends in 0 and does not
  // return to the mode that was active before.
  ASSERT_TRUE(visor.Ejecuta_Comando(1904, 0, nullptr));
  EXPECT_EQ(visor.Modo_Edicion, 21);
  ASSERT_TRUE(visor.Ejecuta_Comando(1904, 0, nullptr));
  EXPECT_EQ(visor.Modo_Edicion, 0);
  visor.Submodo_Polilinea = 1;
  // From sub-mode 1 the first call goes to 3, and the second to 0, not back to 1.
  ASSERT_TRUE(visor.Ejecuta_Comando(1634, 0, nullptr));
  EXPECT_EQ(visor.Submodo_Polilinea, 3u);
  ASSERT_TRUE(visor.Ejecuta_Comando(1634, 0, nullptr));
  EXPECT_EQ(visor.Submodo_Polilinea, 0u);
  // Straight lines need an edited set.
  ASSERT_TRUE(visor.Ejecuta_Comando(1635, 0, nullptr));
  // No edited set has been assigned in this test, so the command is accepted but the sub-mode
  // stays 0.
  EXPECT_EQ(visor.Submodo_Polilinea, 0u);

  // 110: the selection box with the zoom cursor; again, the tool is reset.
  visor.Submodo_Polilinea = 3;
  // (103 above resets the tool each time.)
  const int herramienta = visor.herramienta;
  ASSERT_TRUE(visor.Ejecuta_Comando(110, 0, nullptr));
  EXPECT_EQ(dc.Modo, TZoomScrolls::Modo_Seleccion);
  EXPECT_EQ(visor.cursor, TVisor_Senderix::Cursor_Zoom);
  EXPECT_EQ(visor.Submodo_Polilinea, 0u);
  ASSERT_TRUE(visor.Ejecuta_Comando(110, 0, nullptr));
  // The count was taken before both calls, so the pair together makes exactly one reset. The
  // normal mode checked next is what the overridden reset sets.
  EXPECT_EQ(visor.herramienta, herramienta + 1);
  EXPECT_EQ(dc.Modo, TZoomScrolls::Modo_Normal);
}

TEST_F(Ordenes, GridCommandsGiveAScaleOnlyWhenTheirsIsTooSmall) {
  // The UTM rows sit on both sides of the limit: 0.00009 is replaced by 25, while 0.0001 itself is
  // kept. The degree rows are far apart: 0.000009 becomes 1 and 0.5 is kept, so they do not pin
  // the exact limit.
  struct Caso {
    int id;
    TboolConfig* pinta;
    TfloatConfig* escala;
    double antes, despues;
  } casos[] = {
      {113, &config->Pinta_Rejilla_UTM, &config->Escala_Rejilla_UTM, 0.00009, 25.0},
      {113, &config->Pinta_Rejilla_UTM, &config->Escala_Rejilla_UTM, 0.0001, 0.0001},
      {114, &config->Pinta_Rejilla_Grados, &config->Escala_Rejilla_Grados, 0.000009, 1.0},
      {114, &config->Pinta_Rejilla_Grados, &config->Escala_Rejilla_Grados, 0.5, 0.5},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.antes);
    // The grid must start off, because the command toggles it and the scale is checked first on
    // the switch to on.
    c.pinta->Set_Valor(false);
    c.escala->Set_Valor(c.antes);
    // The element does not matter.
    ASSERT_TRUE(visor.Ejecuta_Comando_Elemento(c.id, &visor.Rutas, 0, nullptr));
    EXPECT_TRUE(c.pinta->Valor());
    EXPECT_DOUBLE_EQ(c.escala->Valor(), c.despues);
    // Off again: the scale stays.
    ASSERT_TRUE(visor.Ejecuta_Comando_Elemento(c.id, nullptr, 0, nullptr));
    EXPECT_FALSE(c.pinta->Valor());
    EXPECT_DOUBLE_EQ(c.escala->Valor(), c.despues);
  }
}

TEST_F(Ordenes, RingCommandsSwitchOffAtOnceAndAskBeforeSwitchingOn) {
  // In the rows that start on, respuesta has no effect because no dialog is expected; dialogos is
  // the number of times the callback must run.
  struct Caso {
    int id;
    TboolConfig* usar;
    bool antes, respuesta, despues;
    int dialogos;
  } casos[] = {
      {212, &config->Usar_Anillo_Fijo, true, true, false, 0},       // on: off without a dialog
      {212, &config->Usar_Anillo_Fijo, false, true, true, 1},       // off: on after OK
      {212, &config->Usar_Anillo_Fijo, false, false, false, 1},     // off after Cancel
      {211, &config->Usar_Anillo_Variable, true, true, false, 0},
      {211, &config->Usar_Anillo_Variable, false, true, true, 1},
      {211, &config->Usar_Anillo_Variable, false, false, false, 1},
  };
  // Static so that the lambda below can use them without a capture. They keep their values between
  // rows, hence the clear and the new answer at the start of each one.
  static std::vector<bool> pedidos;
  static bool respuesta;
  visor_senderix::Pon_Dialogo_Anillos([](bool fijo) {
    pedidos.push_back(fijo);
    return respuesta;
  });
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::to_string(c.id) + (c.antes ? " on" : " off") + (c.respuesta ? " OK" : " Cancel"));
    pedidos.clear();
    respuesta = c.respuesta;
    c.usar->Set_Valor(c.antes);
    const int estados = visor.estados;
    ASSERT_TRUE(visor.Ejecuta_Comando_Elemento(c.id, nullptr, 0, nullptr));
    EXPECT_EQ(c.usar->Valor(), c.despues);
    ASSERT_EQ(int(pedidos.size()), c.dialogos);
    // The callback's argument tells the rings apart: true for the fixed ring (212), false for the
    // variable one (211).
    if (c.dialogos) EXPECT_EQ(pedidos[0], c.id == 212);
    // One update is expected in all rows, also after Cancel, when the setting has not changed.
    EXPECT_EQ(visor.estados, estados + 1);
  }
  // Without the program's dialogs a ring stays off.
  visor_senderix::Pon_Dialogo_Anillos(nullptr);
  config->Usar_Anillo_Fijo.Set_Valor(false);
  ASSERT_TRUE(visor.Ejecuta_Comando_Elemento(212, nullptr, 0, nullptr));
  EXPECT_FALSE(config->Usar_Anillo_Fijo.Valor());
}

TEST_F(Ordenes, SelectionCommands) {
  TVolGPS* a = Track("/d/a.trk");
  TVolGPS* b = Track("/d/b.trk");
  TVolGPS* c = Track("/d/c.trk");
  // Zoom to elements without extent: the view stays.
  TBalizas* vacia = new TBalizas(nullptr);
  ASSERT_TRUE(visor.Anyade_Balizas(vacia));
  visor.Multiseleccion.Inserta(vacia);
  const double escala = dc.Escala();
  // The command counts as handled even though there is nothing to zoom to; false is kept for an id
  // the dispatcher does not know, such as 999.
  EXPECT_TRUE(visor.Ejecuta_Comando_Seleccion(123));
  EXPECT_EQ(dc.Escala(), escala);
  EXPECT_FALSE(visor.Ejecuta_Comando_Seleccion(999));

  // The empty waypoint list is still selected from the zoom check and would otherwise be deleted
  // along with the tracks.
  visor.Multiseleccion.Vacia();
  visor.Multiseleccion.Inserta(a);
  visor.Multiseleccion.Inserta(c);
  ASSERT_TRUE(visor.Ejecuta_Comando_Seleccion(353));
  EXPECT_EQ(visor.Multiseleccion.Num_Elems(), 0);
  // Selected as a, c but deleted as c, a: the last one goes first. The comparison is of the whole
  // sequence, so a change of order fails here.
  EXPECT_EQ(visor.borrados, (std::vector<TElementoGPS*>{c, a}));
  ASSERT_EQ(visor.Vuelos.Num_Tracks(), 1);
  EXPECT_EQ(&visor.Vuelos.Track(visor.Vuelos.Primer_Indice()), b);

  // 786 keeps only the selection: the unselected track goes.
  visor.borrados.clear();
  TVolGPS* d = Track("/d/d.trk");
  // The deletion above left the selection empty, so d is now the sole selected element, beside the
  // unselected track b.
  visor.Multiseleccion.Inserta(d);
  ASSERT_TRUE(visor.Ejecuta_Comando_Seleccion(786));
  // The waypoint list added earlier is not selected either, yet it is not among the deletions:
  // just the track b goes.
  EXPECT_EQ(visor.borrados, (std::vector<TElementoGPS*>{b}));
  EXPECT_EQ(visor.Vuelos.Num_Tracks(), 1);
}

TEST_F(Ordenes, APolylineBecomesATrackUnlessTheOnlyMapIsAVectorMap) {
  for (int mapas : {1, 2}) {
    SCOPED_TRACE(mapas);
    // Both rounds use the same viewer, so maps add up: one in the first round, then two more,
    // three in all.
    for (int i = 0; i < mapas; ++i) Mapa_Raster(1000 + i);
    auto* p = new TPolilineaCoords(nullptr);
    p->Anyade_Punto(En_Metros(0, 0));
    p->Anyade_Punto(En_Metros(100, 100));
    const int antes = visor.Vuelos.Num_Tracks();
    EXPECT_EQ(visor.Anyade_Elemento(p, 0), 1);
    EXPECT_EQ(visor.Vuelos.Num_Tracks(), antes + 1);
  }
  // A kind no set takes is refused (the caller keeps it).
  TMapa otro(nullptr);
  // The map is a local object, so it must be refused: the viewer may not keep an element that ends
  // with this scope.
  EXPECT_EQ(visor.Anyade_Elemento(&otro, 0), 0);
}

TEST_F(Ordenes, TheDataTreeOfAnEmptyDocument) {
  VectorP<TElementoGPS> hijos(10, 10, false);
  visor.Lista_Hijos(hijos);
  // The sets are listed even while empty, and their order is part of the check. The plug-in list
  // comes from a global function and is not a member of the viewer.
  std::vector<TElementoGPS*> esperados = {visor.Fotos.get(), &visor.Charts, &visor.Relieves,
                                          &visor.Vuelos,      &visor.Balizas, &visor.Rutas,
                                          &visor.Flota,       &visor.GPS_Conectados, &Lista_Mapas_PlugIn()};
  std::vector<TElementoGPS*> vistos;
  for (TElementoGPS* e : hijos) vistos.push_back(e);
  EXPECT_EQ(vistos, esperados);

  // The "GPS" node: the receivers' folder icon, no children, no fields, and its menu.
  TListaGPSConectados& gps = visor.GPS_Conectados;
  DString nombre;
  gps.Nombre(nombre);
  EXPECT_STREQ(nombre.Texto(), "GPS");
  EXPECT_EQ(gps.Tipo, TIPO_ELEM_GPS_CONECTADOS);
  int icono = 0;
  // Starts with text so that the check for an empty name proves the call cleared it.
  DString fichero("x");
  gps.Icono(icono, fichero);
  EXPECT_EQ(icono, 14);
  EXPECT_TRUE(fichero.Es_Vacia());
  VectorP<TElementoGPS> nietos(10, 10, false);
  gps.Lista_Hijos(nietos);
  EXPECT_EQ(nietos.Num_Elems(), 0);
  TValCampo valor;
  // The same field id is answered by the document further down, so the refusal belongs to this
  // node and not to the id.
  EXPECT_FALSE(gps.Retorna_Val_Campo_Global(2201, valor, false, false));
  TVectorComandas menu;
  EXPECT_TRUE(gps.Crea_Menu_Contextual(menu, 0));
  ASSERT_EQ(menu.Num_Elems(), 3);
  EXPECT_EQ(menu.Elem(0).Id, 151);
  EXPECT_EQ(menu.Elem(1).Id, 1021);
  EXPECT_EQ(menu.Elem(2).Id, 1013);
  // The rows of the receivers, the fleet and the plug-ins are part of the
  // document: a click on one makes it the current element.
  for (TElementoGPS* e : {static_cast<TElementoGPS*>(&gps), static_cast<TElementoGPS*>(&visor.Flota),
                          static_cast<TElementoGPS*>(&Lista_Mapas_PlugIn())})
    EXPECT_TRUE(visor.Contiene_Elemento(e));
  TListaGPSConectados ajena;
  // Same type and equally empty, but not the viewer's own node: membership goes by the object, not
  // by its kind.
  EXPECT_FALSE(visor.Contiene_Elemento(&ajena));

  TCampos campos;
  visor.Retorna_Lista_Campos(campos);
  ASSERT_EQ(campos.Num_Elems(), 2);
  EXPECT_EQ(campos.Elem(0).Id, 2201);
  EXPECT_EQ(campos.Elem(1).Id, 2203);
  TValCampo v;
  ASSERT_TRUE(visor.Retorna_Val_Campo_Global(2201, v, false, false));
  EXPECT_STREQ(v.Texto.Texto(), Version_Texto);
  ASSERT_TRUE(visor.Retorna_Val_Campo_Global(2203, v, false, false));
  EXPECT_STREQ(v.Texto.Texto(), Lista_Mapas_PlugIn().Lista_Nombres_PlugIns().Texto());
  // Field 831 can be asked for although it is not among the two fields listed above.
  ASSERT_TRUE(visor.Retorna_Val_Campo_Global(831, v, false, false));
  EXPECT_STREQ(v.Texto.Texto(), "0.0 MB");
}

TEST_F(Ordenes, TheMapContextMenu) {
  TVectorComandas c;
  // A leftover entry, so that the empty menu below proves the call clears what it is given.
  c.Anyade_Comanda(1);
  // Switched off: empty, even while a vector map is edited.
  config->Use_Context_Menus.Set_Valor(false);
  TCjtoPolilineasCoords cjto(nullptr);
  // Points at a local object, so it has to be set back to null before the test ends, as happens
  // below; the viewer outlives the local.
  visor.Cjto_Editado = &cjto;
  visor.Modo_Edicion = 19;
  visor.Crea_Menu_Moviles(c, false, false, nullptr);
  EXPECT_EQ(c.Num_Elems(), 0);

  config->Use_Context_Menus.Set_Valor(true);
  visor.Crea_Menu_Moviles(c, false, false, nullptr);
  // The polyline editor's menu, then the paste of the document's mask.
  ASSERT_GT(c.Num_Elems(), 2);
  EXPECT_EQ(c.Elem(0).Id, 1602);
  EXPECT_EQ(c.Elem(c.Num_Elems() - 2).Id, 10);
  EXPECT_EQ(c.Elem(c.Num_Elems() - 1).Id, 1908);

  // Not editing: without a reference, nothing; with one, the fixed entries.
  visor.Cjto_Editado = nullptr;
  visor.Modo_Edicion = 0;
  visor.Crea_Menu_Moviles(c, false, false, nullptr);
  EXPECT_EQ(c.Num_Elems(), 0);
  Mapa_Raster(1000);
  visor.Crea_Menu_Moviles(c, false, false, nullptr);
  // The raster map just added supplies the reference that was lacking in the previous call. The
  // first entry, -1, is the one that carries the submenu checked next.
  EXPECT_EQ(Ids(c), (std::vector<int>{-1, 152, 351, 10, 805, 235, 10, 329, 339, 10, 1908}));
  ASSERT_NE(c.Elem(0).Submenu, nullptr);
  EXPECT_EQ(Ids(*c.Elem(0).Submenu), (std::vector<int>{450, 868, 2214}));
}

}  // namespace
