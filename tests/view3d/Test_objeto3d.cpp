// 3D objects without drawing: the placement file, the 3DI reader's keywords,
// values, defines and messages with their line numbers, the geometry the
// elements and the extruded and revolved surfaces make, textures, the 3DS
// meshes, the choice of reader by extension, the object cache with its search
// in the program's symbols/3d folder, and the depth-sorted list.
#include <cmath>
#include <filesystem>
#include <fstream>

#include "../raster/Malla3ds_prueba.h"
#include "Cache_3di.h"
#include "Lectores_imagen.h"
#include "Objeto3d_matriz.h"
#include "Objeto3d_superficies.h"
#include "Objeto3d_util.h"
#include "Plat_folders.h"

namespace objeto3d_test {
namespace {

namespace fs = std::filesystem;

// Creates the missing parent folders first, so a test can write straight into a subfolder such as
// Aircraft under the symbols folder. An existing file is replaced, which the cache test uses to
// change a file that was already read.
void Escribe(const std::string& fichero, const std::string& texto) {
  fs::create_directories(fs::path(fichero).parent_path());
  test::Write_File(fichero, texto);
}

// ------------------------------------------------------------------ placement

TEST(Colocacion3D, StepsActLastFirstAndUnreadableLinesDoNothing) {
  // Each case sends the point (1,0,0) through the placement. With "trans 1, scale 2" the last step
  // acts first: 1 * 2 = 2, then 2 + 1 = 3. With the lines swapped it is (1 + 1) * 2 = 4. The turn
  // angle is in radians, here a quarter turn, whereas PUSHTURN in a 3DI text takes degrees.
  struct Caso {
    const char* nombre;
    const char* pasos;
    vector3D esperado;  // where (1,0,0) is drawn
    int num_pasos;
    const char* nombres;
  } casos[] = {
      {"translate then scale", "trans,1,0,0,0\nscale,0,0,0,2\n", {3, 0, 0}, 2, "Desplazamiento,Escalado,"},
      {"scale then translate", "scale,0,0,0,2\ntrans,1,0,0,0\n", {4, 0, 0}, 2, "Escalado,Desplazamiento,"},
      {"headers only", "", {1, 0, 0}, 0, ""},
      {"upper case kind", "TRANS,1,2,3,0\n", {1, 0, 0}, 1, ","},
      {"four fields", "trans,1,2,3\n", {1, 0, 0}, 1, ","},
      {"empty fields dropped", "scale,,,,3\n", {1, 0, 0}, 1, ","},
      {"quarter turn, comment and extra fields", "turn,0,0,1,1.5707963267948966,9 ; about z\n", {0, 1, 0}, 1, "Giro,"},
      {"ends at VOID", "trans,1,0,0,0\nVOID\ntrans,5,0,0,0\n", {2, 0, 0}, 1, "Desplazamiento,"},
  };
  test::Temp_Dir dir;
  for (const Caso& k : casos) {
    SCOPED_TRACE(k.nombre);
    const std::string objeto = dir.File("plane.3di");
    // The first two lines are a heading and do not count as steps, so a case with an empty step
    // text must give no transformations and leave the point where it was.
    Escribe(objeto + ".matrix", std::string("Placement of plane\nversion 1\n") + k.pasos);
    TObjeto3Dmatrix m;
    // The reader is given the object's own name and adds ".matrix" itself. Passing a name that
    // already ends in ".matrix" would look for the wrong file.
    ASSERT_TRUE(m.Lee_Fichero(TStringNomFitx(objeto)));
    EXPECT_STREQ(m.Nombre_Fichero.Texto(), (objeto + ".matrix").c_str());
    ASSERT_EQ(m.Transformaciones.Num_Elems(), k.num_pasos);
    std::string nombres;
    // The names are joined with a comma after each one, so a line that could not be read still
    // shows up as a lone ",". Such a line keeps its entry in the list but has no name and leaves
    // the point unmoved.
    for (int i = 0; i < m.Transformaciones.Num_Elems(); ++i)
      nombres += std::string(m.Transformaciones.Elem(i).Nombre().Texto()) + ",";
    EXPECT_EQ(nombres, k.nombres);
    Expect_Punto(m.Matriz.Transforma_Punto(vector3D(1, 0, 0)), k.esperado.x, k.esperado.y, k.esperado.z, 1e-9);
    // The OpenGL copy is the transpose.
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) EXPECT_EQ(m.Matriz_GL[j * 4 + i], m.Matriz(i, j));
  }
  // A missing placement file gives false and leaves the list empty.
  TObjeto3Dmatrix m;
  EXPECT_FALSE(m.Lee_Fichero(TStringNomFitx(dir.File("none.3di"))));
  EXPECT_EQ(m.Transformaciones.Num_Elems(), 0);
}

// ------------------------------------------------------------------ 3DI reader

const char* const kQuad = "[0,0,0]:[1,0,0]:[1,1,0]:[0,1,0]";

TEST(Lector3DI, KeywordsValuesAndTheirMessages) {
  const std::string q = kQuad;
  // The result and the message are checked apart because they are independent: a bad XTRUSION or
  // REVOLUTION leaves a message, yet the read goes on and returns true. Line numbers start at 0
  // and count blank and comment lines, so the bad COLOR on the fourth line is reported as 3. The
  // element count includes pushes and pops, and after a failure it is what had been made up to
  // that point.
  struct Caso {
    std::string texto;
    bool resultado;
    const char* error;
    int elementos;
  } casos[] = {
      {"Quad=" + q, true, "", 1},
      {"quad=" + q + "\nQUAD=" + q, true, "", 2},
      {"QUAD =" + q, false, "0: Undefined command:QUAD \r\n", 0},
      {"QUAD=", false, "0: '=' needed in line QUAD=\r\n", 0},
      {"PUSHTRANS=[0,0,1]\nPOP", true, "", 2},
      {"PUSHTRANS=[0,0,1]\nPOP=", true, "", 2},
      {"PUSHTRANS=[0,0,1]\npop=1", true, "", 2},
      {"PUSHSCALE=2\npop\nPOP", false, "1: '=' needed in line pop\r\n", 2},
      {"PUSHSCALE=2\npop=\nPOP", false, "1: '=' needed in line pop=\r\n", 2},
      {"POP", false, "0: Error invalid POP command\r\n", 0},
      {"version=1\n\n; a comment\nCOLOR=200,0,0\nQuad=" + q, false, "3: Error reading color\r\n", 0},
      {"Quad=" + q + "\nTRIANGLE=[0,0,0]:[1,0,0]", false, "1: More parameter needed in Triangle\r\n", 1},
      {"PRISM=[0,0,0]:[1,2,3]:", false, "0: Error reading Prism\r\n", 0},
      {"PRISM=[0,0,0]:[1,2,3]::", true, "", 1},
      {"CONE=[0,0,0]:[0,0,1]:1", false, "0: Error reading Cone\r\n", 0},
      {"CYLINDER=[0,0,0]:[0,0,1]", false, "0: Error reading Cylinder\r\n", 0},
      {"SPHERE=[0,0,0]", false, "0: Error reading Sphere\r\n", 0},
      {"ELIPSOID=[0,0,0]:[1,0,0]:[0,1,0]:1:2", false, "0: Error reading Elipsoid\r\n", 0},
      {"LINE=[0,0,0]", false, "0: Error reading LINE\r\n", 0},
      {"DISK=[0,0,0]:[0,0,1]", false, "0: Error reading CIRCLE\r\n", 0},
      {"PUSHTURN=[0,0,1]", false, "0: Error PUSHTURN command\r\n", 0},
      {"Quad=" + q + "\nPUSHTRANS=[1,0,0]", false, "POPs needed!", 2},
      {"BOX=1\nQuad=" + q, false, "0: Undefined command:BOX\r\n", 1},
      {"Quad=" + q + "\nVOID\nQuad=" + q, true, "", 1},
      {"#define H=10\nCUBE=[0,0,H]:H::", true, "", 1},
      {"#define H=10\nCUBE=[0,0,H]:H:", false, "1: Error reading CUBE\r\n", 0},
      {"XTRUSION=[0,0,0]|[0,0,0]|[0,0,0]:1:[1,0,0]:1\nQuad=" + q, true, "Error reading POLYLINE \r\n", 1},
      {"XTRUSION=[0,0,0]|[0,0,0]", true, "Error reading POLYLINE \r\nXTRUSION: Needs three fields separated by | \r\n", 0},
      {"XTRUSION=[0,0,0]|[0,0,0]:[1,0,0]|[0,0,0]:1", true, "Error reading POLYLINE Number \r\n", 0},
      {"REVOLUTION=[0,0,0]|[0,0,1]", true, "REVOLUTION: Needs three fields separated by | \r\n", 0},
      {"REVOLUTION=[0,0,0]|[0,0,1]|[1,0,0]", true, "Error reading POLYLINE \r\n", 0},
  };
  for (const Caso& k : casos) {
    SCOPED_TRACE(k.texto);
    // A fresh object and message for each case, so that elements or text from one case cannot hide
    // a fault in the next.
    TObjeto3D o;
    DString error;
    EXPECT_EQ(Lee_Texto(o, k.texto, error), k.resultado);
    EXPECT_STREQ(error.Texto(), k.error);
    EXPECT_EQ(o.Num_Elementos(), k.elementos);
  }
}

TEST(Lector3DI, ValuesDefinesAndTheStateOfTheRead) {
  TObjeto3D o;
  DString error;
  test::Temp_Dir dir;
  TFicheroQOR eco;
  // The echo file receives the lines as the reader sees them after replacing defines, each ended
  // by a carriage return and line feed. This makes the substitution itself visible, apart from the
  // numbers that come out of it.
  ASSERT_TRUE(eco.Abre(dir.File("eco.txt").c_str(), MODO_ESCRIBIR | MODO_BINARIO));
  const std::string texto =
      "#define H=10\n"
      "#define HH2=H*2\n"
      "CENTER=[1,2,3]+[1,1,1]\n"
      "COLOR=(255,128,1)\n"
      "LINEWIDTH=3.9\n"
      "SCALE=2.5\n"
      "LINE=[H,HH,h]:[0,0,HH2]\n"
      "RENDER=0\n"
      "xorientationview=1\n"
      "QUAD=(1,2,3):[1,0,0]:[1,1,0]:[0,1,0]:[9,9,9]\n"
      "CUBE=[0,0,H]:H::\n";
  ASSERT_TRUE(Lee_Texto(o, texto, error, &eco)) << error.Texto();
  // Closed before it is read back, so that the comparison sees the complete file.
  eco.Cierra();
  EXPECT_EQ(test::Read_File(dir.File("eco.txt")),
            "#define H=10\r\n#define HH2=H*2\r\nCENTER=[1,2,3]+[1,1,1]\r\nCOLOR=(255,128,1)\r\nLINEWIDTH=3.9\r\n"
            "SCALE=2.5\r\nLINE=[10,HH,h]:[0,0,10*2]\r\nRENDER=0\r\nxorientationview=1\r\n"
            "QUAD=(1,2,3):[1,0,0]:[1,1,0]:[0,1,0]:[9,9,9]\r\nCUBE=[0,0,10]:10::\r\n");
  // Points can be added: [1,2,3]+[1,1,1] gives (2,3,4).
  Expect_Punto(o.Centro, 2, 3, 4);
  EXPECT_EQ(o.Escala, 2.5);
  EXPECT_FALSE(o.Render);
  EXPECT_TRUE(o.Orientacion_X);
  EXPECT_FALSE(o.Orientacion_Z);
  // LINE, QUAD and CUBE make elements; the other lines change the state of the object or of the
  // read.
  ASSERT_EQ(o.Num_Elementos(), 3);
  // The cast to a reference throws if the element is of another class, so this line also checks
  // which class the keyword made.
  auto& linea = dynamic_cast<TElementoLinea&>(o.Elemento(0));
  // Whole words, case-sensitive: HH and h stay, and are no numbers.
  Expect_Punto(linea.Vertices[0], 10, 0, 0);
  // HH2 becomes H*2, then 10*2, and the product is worked out when the number is read, giving 20.
  Expect_Punto(linea.Vertices[1], 0, 0, 20);
  EXPECT_EQ(linea.Color, TColorIG::TColorIG_RGB(255, 128, 1));
  // The width is a whole number, and the fraction of 3.9 is cut off, not rounded.
  EXPECT_EQ(linea.Grosor_Linea, 3);
  // LINE is the seventh line of the text, and numbering starts at 0 with the two defines counted.
  EXPECT_EQ(linea.Linea, 6);
  // A point without brackets is (0,0,0); a fifth point stays in the fourth
  // field, whose point ends at its first ']'.
  auto& quad = dynamic_cast<TElementoQuad3D&>(o.Elemento(1));
  Expect_Punto(quad.Vertices[0], 0, 0, 0);
  Expect_Punto(quad.Vertices[3], 0, 1, 0);
  Expect_Punto(quad.Vertices[4], 0, 0, 0);
  // The corners run counter-clockwise seen from above, so the normal points up.
  Expect_Punto(quad.Normal, 0, 0, 1);
  // The cube of size 10 centred at height 10.
  auto& cubo = dynamic_cast<TElementoCubo3D&>(o.Elemento(2));
  // The middle of the cube is at height 10 and half its size is 5, so it reaches from 5 to 15.
  // Vertices 0 and 6 are opposite corners, the lowest and the highest in all three coordinates.
  Expect_Punto(cubo.Vertices[0], -5, -5, 5);
  Expect_Punto(cubo.Vertices[6], 5, 5, 15);

  // A new read starts again: white, width 1, scale 1, no defines, no elements.
  ASSERT_TRUE(Lee_Texto(o, "LINE=[H,0,0]:[0,0,0]", error));
  ASSERT_EQ(o.Num_Elementos(), 1);
  EXPECT_EQ(o.Elemento(0).Color, TColorIG::Blanco());
  EXPECT_EQ(o.Elemento(0).Grosor_Linea, 1);
  EXPECT_EQ(o.Escala, 1.0);
  EXPECT_EQ(o.Defines.Lista.Num_Elems(), 0);
  Expect_Punto(o.Elemento(0).Vertices[0], 0, 0, 0);
}

// Replacing until nothing changes would go on without end here: R, R+1, R+1+1 and so on. Other
// defines inside a value are still replaced, as HH2 shows in the test above.
TEST(Lector3DI, ADefineHoldingItsOwnNameEnds) {
  TObjeto3D o;
  DString error;
  ASSERT_TRUE(Lee_Texto(o, "#define R=R+1\nLINE=[R,0,0]:[0,0,0]", error)) << error.Texto();
  ASSERT_EQ(o.Defines.Lista.Num_Elems(), 1);
  // The value is not expanded again inside itself: R becomes R+1, and the
  // remaining R (not a number) counts as 0.
  Expect_Punto(o.Elemento(0).Vertices[0], 1, 0, 0);
}

TEST(Elementos3D, GeometryMadeWhileReading) {
  TObjeto3D o;
  DString error;
  ASSERT_TRUE(Lee_Texto(o,
                        "PRISM=[0,0,0]:[2,4,6]::\n"
                        "DISK=[0,0,0]:[0,0,1]:5\n"
                        "PUSHSCALE=-2\nPUSHSCALE=0\nPUSHSCALE=3\n"
                        "PUSHTURN=[0,0,1]|90\nPOP\nPOP\nPOP\nPOP\n"
                        "SPHERE=[1,1,1]:2\n"
                        "TRIANGLE=[0,0,0]:[0,1,0]:[1,0,0]\n",
                        error))
      << error.Texto();
  // The indices used below follow the order of the text: prism 0, disk 1, three scales 2 to 4,
  // turn 5, four pops 6 to 9, sphere 10 and triangle 11. Adding a line to the text shifts the ones
  // after it.
  ASSERT_EQ(o.Num_Elementos(), 12);
  auto& p = dynamic_cast<TElementoPrisma3D&>(o.Elemento(0));
  // The first point is the centre, not a corner, so sizes 2, 4 and 6 reach 1, 2 and 3 to either
  // side.
  Expect_Punto(p.Vertices[0], -1, -2, -3);
  Expect_Punto(p.Vertices[6], 1, 2, 3);
  // The bottom face first, facing down.
  EXPECT_EQ(TElementoPrisma3D::Caras[0][0], 0);
  EXPECT_EQ(TElementoPrisma3D::Caras[0][2], 2);
  // The first four numbers of a face are its corners; the fifth picks its normal out of Normales.
  Expect_Punto(p.Normales[TElementoPrisma3D::Caras[0][4]], 0, 0, -1);
  auto& d = dynamic_cast<TElementoDisco&>(o.Elemento(1));
  EXPECT_TRUE(d.Disco);
  // The rim has 16 steps of 22.5 degrees. Point 4 is therefore a quarter turn, point 8 a half
  // turn, and point 16 repeats point 0 to close the circle.
  Expect_Punto(d.Vertices[0], 5, 0, 0);
  Expect_Punto(d.Vertices[4], 0, 5, 0);  // counter-clockwise seen from above
  Expect_Punto(d.Vertices[8], -5, 0, 0);
  Expect_Punto(d.Vertices[16], 5, 0, 0);
  // Scales of -2 and 0 are replaced by 1, while 3 is kept. The elements are still made, so each
  // push keeps its matching POP.
  for (int i = 2; i <= 4; ++i) {
    auto& s = dynamic_cast<TElementoPushScale&>(o.Elemento(i));
    EXPECT_EQ(s.Matriz_GL[0], i == 4 ? 3.0 : 1.0) << i;
  }
  auto& giro = dynamic_cast<TElementoPushTurn&>(o.Elemento(5));
  // Column order: (1,0,0) goes to (0,1,0).
  EXPECT_NEAR(giro.Matriz_GL[0], 0, 1e-12);
  EXPECT_NEAR(giro.Matriz_GL[1], 1, 1e-12);
  auto& e = dynamic_cast<TElementoEsfera3D&>(o.Elemento(10));
  // A sphere is held like an ellipsoid whose half axes equal the single radius.
  EXPECT_EQ(e.a, 2);
  EXPECT_EQ(e.c, 2);
  auto& t = dynamic_cast<TElementoTriang3D&>(o.Elemento(11));
  // These corners run clockwise seen from above: (0,1,0) x (1,0,0) = (0,0,-1). The fourth vertex
  // checked next repeats the first and closes the outline.
  Expect_Punto(t.Normal, 0, 0, -1);
  Expect_Punto(t.Vertices[3], 0, 0, 0);
  // Four pushes and four pops bring the counter back to 0. A push left open would end the read
  // with "POPs needed!".
  EXPECT_EQ(o.Contador_Push, 0);
}

// ------------------------------------------------------------------ surfaces

TEST(Superficies3D, ExtrusionBandScalesAndSides) {
  // The fields are a point added to the whole surface, the profile, the path with a scale after
  // each of its points, and an optional side. In the last two cases the offset -1 and the profile
  // height 1 cancel out, so those surfaces also lie at height 0.
  struct Caso {
    const char* texto;
    double z_normal;  // of every vertex
  } casos[] = {
      // The quad's own normal points down; S · d = 0 turns it inside out.
      {"XTRUSION=[0,0,0]|[0,-1,0]:[0,1,0]|[0,0,0]:1:[10,0,0]:1", 1},
      // Side 0 turns it inside out, 1 keeps it.
      {"XTRUSION=[0,0,0]|[0,-1,0]:[0,1,0]|[0,0,0]:1:[10,0,0]:1|0", 1},
      {"XTRUSION=[0,0,0]|[0,-1,0]:[0,1,0]|[0,0,0]:1:[10,0,0]:1|1", -1},
      {"XTRUSION=[0,0,0]|[0,1,0]:[0,-1,0]|[0,0,0]:1:[10,0,0]:1|1", 1},
      // Without a side, the profile reversed gives the same normals when S · d is not 0.
      {"XTRUSION=[0,0,-1]|[0,-1,1]:[0,1,1]|[0,0,0]:1:[10,0,0]:1", 1},
      {"XTRUSION=[0,0,-1]|[0,1,1]:[0,-1,1]|[0,0,0]:1:[10,0,0]:1", 1},
  };
  for (const Caso& k : casos) {
    SCOPED_TRACE(k.texto);
    TObjeto3D o;
    DString error;
    ASSERT_TRUE(Lee_Texto(o, k.texto, error));
    ASSERT_STREQ(error.Texto(), "");
    auto& x = dynamic_cast<TElementoXtrusion&>(o.Elemento(0));
    // Two profile points at each of two path points make four vertices and one quad. Vertices 0
    // and 1 belong to the start of the path, 2 and 3 to its end.
    ASSERT_EQ(x.Num_Vertices(), 4);
    ASSERT_EQ(x.Quads.size(), 1u);
    // Sums are compared because some cases write the profile in reverse: y is then 1 and -1
    // instead of -1 and 1, and the sum is 0 either way.
    EXPECT_DOUBLE_EQ(x.Vertices[0].x + x.Vertices[1].x, 0);
    EXPECT_DOUBLE_EQ(x.Vertices[2].x + x.Vertices[3].x, 20);
    EXPECT_DOUBLE_EQ(x.Vertices[0].y + x.Vertices[1].y, 0);
    EXPECT_EQ(std::fabs(x.Vertices[0].y), 1);
    EXPECT_EQ(x.Vertices[3].z, 0);
    for (const vector3D& n : x.Normales) Expect_Punto(n, 0, 0, k.z_normal);
  }
  // Scales 1 and 0.5: the far end half as wide.
  TObjeto3D o;
  DString error;
  ASSERT_TRUE(Lee_Texto(o, "XTRUSION=[0,0,5]|[0,-1,0]:[0,1,0]|[0,0,0]:1:[10,0,0]:0.5", error));
  auto& x = dynamic_cast<TElementoXtrusion&>(o.Elemento(0));
  // The first field lifts the surface to height 5, and the scale 0.5 brings the profile's y from
  // -1 and 1 to -0.5 and 0.5. The far end is still row 1: without a texture no points are inserted
  // in the path, though the same scales insert two in the next test.
  Expect_Punto(x.Vertices[2], 10, -0.5, 5);
  Expect_Punto(x.Vertices[3], 10, 0.5, 5);
  EXPECT_TRUE(x.Coord_Textura.empty());
}

TEST(Superficies3D, TexturedExtrusionIsDensifiedAndRevolutionCloses) {
  test::Temp_Dir dir;
  Graba_Imagen(dir.File("t.bmp"), 32, 32, TColorIG::Verde());
  // The object is read from a file here, not from a text, because the texture is named without a
  // folder and lies beside the object file.
  const std::string objeto = dir.File("x.3di");
  Escribe(objeto,
          "TEXTURET=t.bmp\n"
          "XTRUSION=[0,0,0]|[0,-1,0]:[0,1,0]|[0,0,0]:1:[10,0,0]:0.5\n");
  TObjeto3D o;
  DString error;
  ASSERT_TRUE(o.Lee_Fichero(TStringNomFitx(objeto), error)) << error.Texto();
  ASSERT_STREQ(error.Texto(), "");
  auto& x = dynamic_cast<TElementoXtrusion&>(o.Elemento(0));
  // The scale falls to half along the path, which asks for two inserted points. They split the
  // length 10 into thirds, and the scales go down in equal steps of 1/6: 1, 5/6, 2/3, 1/2.
  ASSERT_EQ(x.Camino.Num_Puntos(), 4);
  const double xs[4] = {0, 10.0 / 3, 20.0 / 3, 10}, escalas[4] = {1, 5.0 / 6, 2.0 / 3, 0.5};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(x.Camino.Vertices[size_t(i)].x, xs[i], 1e-12);
    EXPECT_NEAR(x.Escalas[size_t(i)], escalas[i], 1e-12);
    // Index 2 * i + 1 is the second profile point of row i, (0,1,0), so its y equals the scale of
    // that row.
    Expect_Punto(x.Vertices[size_t(2 * i + 1)], xs[i], escalas[i], 0, 1e-12);
    // Texture coordinates by length along the path and the profile.
    EXPECT_NEAR(x.Coord_Textura[size_t(2 * i + 1)].x, xs[i] / 10, 1e-12);
    EXPECT_NEAR(x.Coord_Textura[size_t(2 * i + 1)].y, 1, 1e-12);
  }
  EXPECT_EQ(x.Quads.size(), 3u);
  EXPECT_EQ(x.Textura, o.Texturas.Actual());
  EXPECT_FALSE(o.Tiene_Transparencias());

  TObjeto3D r;
  ASSERT_TRUE(Lee_Texto(r, "REVOLUTION=[0,0,0]|[0,0,1]|[1,0,0]:[1,0,1]", error));
  auto& v = dynamic_cast<TElementoRevolution&>(r.Elemento(0));
  // The 16 steps need 17 rows of two vertices, because the last row lies on the first one but is
  // stored separately.
  ASSERT_EQ(v.Num_Vertices(), 17 * 2);
  ASSERT_EQ(v.Quads.size(), 16u);
  for (int j = 0; j <= 16; ++j) {
    const double a = j * 2 * 3.14159265358979323846 / 16;
    Expect_Punto(v.Vertices[size_t(2 * j)], std::cos(a), std::sin(a), 0, 1e-12);
    Expect_Punto(v.Vertices[size_t(2 * j + 1)], std::cos(a), std::sin(a), 1, 1e-12);
    // Smooth normals, radial between two quads: a profile written upwards
    // turned counter-clockwise faces the axis. The seam rows have one quad.
    const double b = j == 0 ? a + 3.14159265358979323846 / 16 : j == 16 ? a - 3.14159265358979323846 / 16 : a;
    // The minus signs point the normals at the axis. A row between two quads takes the mean of
    // their directions, which is its own angle. Row 0 touches just the first quad, whose normal
    // stands at its middle, 11.25 degrees, and row 16 just the last one, at 348.75 degrees.
    Expect_Punto(v.Normales[size_t(2 * j)], -std::cos(b), -std::sin(b), 0, 1e-9);
  }
  // Quad 1 joins row 1 (vertices 2 and 3) to row 2 (4 and 5). The corners go round the outline as
  // 2, 3, 5, 4; in the order 2, 3, 4, 5 the sides would cross.
  const TQuadExtr& q = v.Quads[1];
  EXPECT_EQ(q.v[0], 2);
  EXPECT_EQ(q.v[1], 3);
  EXPECT_EQ(q.v[2], 5);
  EXPECT_EQ(q.v[3], 4);
}

TEST(Superficies3D, InsertingPointsKeepsItsLimits) {
  TObjeto3D o;
  TElementoPolilinea p(&o);
  p.Vertices = {{0, 0, 0}, {4, 0, 0}};
  std::vector<double> n = {2, 6};
  // The three calls outside the limits must leave both the points and the numbers untouched; the
  // valid call afterwards relies on n still being 2 and 6.
  p.Inserta_Puntos(0, 1, n);  // i must be at least 1
  p.Inserta_Puntos(2, 1, n);  // and at most the last point
  std::vector<double> corto = {1};
  p.Inserta_Puntos(1, 1, corto);  // one number per point
  EXPECT_EQ(p.Num_Puntos(), 2);
  // Three points before point 1 cut the segment from 0 to 4 into four equal parts, and the numbers
  // follow: 2, 3, 4, 5, 6.
  p.Inserta_Puntos(1, 3, n);
  ASSERT_EQ(p.Num_Puntos(), 5);
  for (int i = 0; i < 5; ++i) {
    EXPECT_DOUBLE_EQ(p.Vertices[size_t(i)].x, i);
    EXPECT_DOUBLE_EQ(n[size_t(i)], 2 + i);
  }
  // Ratios from 0.7 up insert nothing; steps 1 to 5 below; bounded by length.
  struct Caso {
    // The ratio is the smaller number over the larger. Ratio 0.65 inserts one point, 0.45 two,
    // 0.35 three and 0.25 four. With 0.1 the length sets the limit: one segment of 100 gives a =
    // 0.2 * 100 = 20, so five pieces and four new points. The last pair has a ratio of 0.2, but
    // numbers that small insert nothing.
    double a, b;
    int puntos;
  } casos[] = {{1, 0.7, 2}, {1, 0.65, 3}, {1, 0.45, 4}, {1, 0.35, 5}, {1, 0.25, 6}, {1, 0.1, 6}, {0.0005, 0.0001, 2}};
  for (const Caso& k : casos) {
    SCOPED_TRACE(k.b);
    TElementoPolilinea l(&o);
    l.Vertices = {{0, 0, 0}, {100, 0, 0}};
    std::vector<double> v = {k.a, k.b};
    TElementoQuads::Densifica_Perfil(l, v);
    EXPECT_EQ(l.Num_Puntos(), k.puntos);
  }
  // A short segment among long ones takes fewer points than its step asks.
  TElementoPolilinea l(&o);
  l.Vertices = {{0, 0, 0}, {10, 0, 0}, {11, 0, 0}};  // a = 0.2 * 11 / 2 = 1.1
  std::vector<double> v = {1, 1, 0.1};
  TElementoQuads::Densifica_Perfil(l, v);
  // The first segment has equal numbers and needs no points. The second has ratio 0.1, but its
  // length 1 is below a = 1.1, so it is not divided and the three points remain.
  EXPECT_EQ(l.Num_Puntos(), 3);
}

// ------------------------------------------------------------------ textures

TEST(Texturas3D, ThePhotoTextSizesAndSharedTextures) {
  test::Temp_Dir dir;
  Graba_Imagen(dir.File("photo.bmp"), 64, 32, TColorIG::Rojo());
  Graba_Imagen(dir.File("odd.bmp"), 48, 32, TColorIG::Rojo());
  // The photo set builds this text in memory with the picture's full name.
  const std::string foto = "scale=10\nversion=1.0\nColor=(200,0,0)\nxorientationview=1\n;zorientationview=1\n"
                           "textureT=\"" + dir.File("photo.bmp") + "\",1\n"
                           "Quad=[20,0,40]:[-20,0,40]:[-20,0,-0]:[20,0,-0]:\n";
  TObjeto3D o;
  DString error;
  ASSERT_TRUE(Lee_Texto(o, foto, error)) << error.Texto();
  EXPECT_STREQ(error.Texto(), "");
  ASSERT_EQ(o.Num_Elementos(), 1);
  // The 1 after the picture's name asks for blending, and that alone marks the object as having
  // transparencies, whatever the picture holds.
  EXPECT_TRUE(o.Tiene_Transparencias());
  EXPECT_TRUE(o.Orientacion_X);
  // The line that would set this begins with a semicolon and is therefore a comment.
  EXPECT_FALSE(o.Orientacion_Z);
  EXPECT_EQ(o.Escala, 10);
  TTextura3Di* t = o.Elemento(0).Textura;
  ASSERT_NE(t, nullptr);
  EXPECT_TRUE(t->Textura.Mezcla);
  EXPECT_EQ(t->Ancho(), 64);
  // A blended picture gets an opaque alpha channel.
  ASSERT_EQ(t->Imagen->Bits_Por_Pixel(), 32);
  // With four bytes to a pixel, byte 3 is the alpha of the first one.
  EXPECT_EQ(t->Imagen->Bits()[3], 0xFF);

  // The same name in another case is the texture already loaded, with its flags.
  const std::string objeto = dir.File("o.3di");
  Escribe(objeto, "TEXTURET=photo.bmp,0,0,0\nQuad=" + std::string(kQuad) + "\nTEXTURET=PHOTO.BMP,1\nDISK=[0,0,0]:[0,0,1]:1\n");
  TObjeto3D d;
  ASSERT_TRUE(d.Lee_Fichero(TStringNomFitx(objeto), error)) << error.Texto();
  EXPECT_EQ(d.Texturas.Num_Texturas(), 1);
  // Both elements point to one texture, so the second TEXTURET line neither loads the picture
  // again nor changes the flags given by the first. Its 1 still counts for Tiene_Transparencias,
  // as checked below.
  EXPECT_EQ(d.Elemento(0).Textura, d.Elemento(1).Textura);
  EXPECT_EQ(d.Elemento(0).Textura->Mipmap, 0);
  EXPECT_FALSE(d.Elemento(0).Textura->Abajo_Arriba);
  EXPECT_FALSE(d.Elemento(0).Textura->Textura.Mezcla);
  EXPECT_TRUE(d.Tiene_Transparencias());  // the line asked for blending
  auto& disco = dynamic_cast<TElementoDisco&>(d.Elemento(1));
  Expect_Punto(vector3D(disco.Puntos_Textura[0].x, disco.Puntos_Textura[0].y, 0), 64, 32, 0);
  Expect_Punto(vector3D(disco.Puntos_Textura[4].x, disco.Puntos_Textura[4].y, 0), 32, 64, 0);

  // Sizes must be powers of two from 32 to 1024; the read stops there.
  struct Caso {
    const char* textura;
    const char* error;
  } casos[] = {
      {"odd.bmp", "Texture images must measure 2^n x 2^m:  example 128x128, 256x1024, etc..\r\n"},
  };
  for (const Caso& k : casos) {
    Escribe(objeto, std::string("Quad=") + kQuad + "\nTEXTURET=" + k.textura + "\nQuad=" + kQuad + "\n");
    TObjeto3D m;
    // The text put here must be gone afterwards: the reader replaces an old message and does not
    // add to it.
    error = "earlier text";
    EXPECT_FALSE(m.Lee_Fichero(TStringNomFitx(objeto), error));
    EXPECT_STREQ(error.Texto(), k.error);
    // The Quad before the bad texture stays in the object, and the one after it is not read.
    EXPECT_EQ(m.Num_Elementos(), 1);
  }
  Escribe(objeto, std::string("TEXTURET=missing.png\nQuad=") + kQuad + "\n");
  TObjeto3D m;
  EXPECT_FALSE(m.Lee_Fichero(TStringNomFitx(objeto), error));
  // The wording for a missing picture is not fixed here, just that there is some text before the
  // line end. The length must be at least 2 for the substr below, which would otherwise start
  // outside the text.
  EXPECT_GT(error.Longitud(), 2);
  EXPECT_EQ(error.Vista().substr(size_t(error.Longitud()) - 2), "\r\n");
  EXPECT_EQ(m.Num_Elementos(), 0);
}

// ------------------------------------------------------------------ files

TEST(Ficheros3D, TheReaderIsChosenByExtension) {
  test::Temp_Dir dir;
  Escribe(dir.File("good.3DI"), std::string("Quad=") + kQuad + "\n");
  Escribe(dir.File("good.3DI.matrix"), "h1\nh2\nscale,0,0,0,2\n");
  Escribe(dir.File("m.dwg"), "x");
  // The starting text "before" tells apart the failures that write a message from those that leave
  // the caller's text alone. A 3DI file that reads well empties it.
  struct Caso {
    std::string fichero;
    bool resultado;
    std::string error;
  } casos[] = {
      {dir.File("good.3DI"), true, ""},
      {dir.File("m.dwg"), false, "before"},
      {dir.File("m.DWG"), false, "before"},
      {dir.File("m.obj"), false, "Format unknown: " + dir.File("m.obj")},
      {dir.File("none.3di"), false, "Error, File " + dir.File("none.3di") + " not found"},
      {dir.File("none.3ds"), false, "before"},
  };
  for (const Caso& k : casos) {
    SCOPED_TRACE(k.fichero);
    TObjeto3D o;
    DString error = "before";
    EXPECT_EQ(o.Lee_Fichero(TStringNomFitx(k.fichero), error), k.resultado);
    EXPECT_EQ(error.Vista(), k.error);
  }
  TObjeto3D o;
  DString error;
  ASSERT_TRUE(o.Lee_Fichero(TStringNomFitx(dir.File("good.3DI")), error));
  // The ".matrix" file written beside the object is read along with it, without a separate call.
  ASSERT_NE(o.Colocacion, nullptr);
  EXPECT_EQ(o.Colocacion->Matriz(0, 0), 2);
  EXPECT_STREQ(o.Nombre_Fichero.Texto(), dir.File("good.3DI").c_str());
  // The icon is the object file's name with ".bmp" appended, read by the
  // program's picture readers.
  Registra_Lectores_Imagen();
  // Not finding the icon is not remembered: the same object finds it once the file exists. After
  // that it is kept, and a second call returns the same pointer.
  EXPECT_EQ(o.Icono(), nullptr);
  Graba_Imagen(dir.File("good.3DI.bmp"), 16, 16, TColorIG::Azul());
  TDibIGyMask* icono = o.Icono();
  ASSERT_NE(icono, nullptr);
  EXPECT_EQ(o.Icono(), icono);
}

TEST(Ficheros3D, MeshesOf3DStudioFiles) {
  using namespace test_3ds;
  test::Temp_Dir dir;
  const std::string malla =
      Malla(Vertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}) + Caras({{0, 1, 2}, {0, 3, 1}}, Grupo("Rojo", {1})));
  Escribe(dir.File("m.3ds"), Fichero(Material("Rojo", Difuso(200, 10, 20)) + Objeto("caja", malla)));
  TObjeto3D o;
  DString error;
  ASSERT_TRUE(o.Lee_Fichero(TStringNomFitx(dir.File("m.3ds")), error));
  EXPECT_TRUE(o.Es_3DS);
  // The turn is stored for later use and not applied to the vertices: the point (0,0,1) of the
  // mesh is still (0,0,1) below.
  EXPECT_NEAR(o.Giro_Base, -3.14159265358979323846 / 2, 1e-15);
  ASSERT_EQ(o.Num_Elementos(), 2);
  auto& t0 = dynamic_cast<TElementoTriang3D&>(o.Elemento(0));
  auto& t1 = dynamic_cast<TElementoTriang3D&>(o.Elemento(1));
  // The material group names face 1 alone, so face 0 has no material and stays white.
  EXPECT_EQ(t0.Color, TColorIG::Blanco());
  EXPECT_EQ(t1.Color, TColorIG::TColorIG_RGB(200, 10, 20));
  Expect_Punto(t0.Normal, 0, 0, 1);
  // The second face is 0, 3, 1, so its vertex 1 is point 3 of the mesh.
  Expect_Punto(t1.Vertices[1], 0, 0, 1);
  // A mesh has no text lines, so -1 stands where a 3DI element keeps its line number.
  EXPECT_EQ(t1.Linea, -1);
  Expect_Punto(o.Centro, 0, 0, 0);
  // Not a 3D Studio file: false without a message.
  Escribe(dir.File("bad.3ds"), "not a mesh");
  TObjeto3D b;
  EXPECT_FALSE(b.Lee_Fichero(TStringNomFitx(dir.File("bad.3ds")), error));
}

// ------------------------------------------------------------------ cache

class Cache3D : public ::testing::Test {
 protected:
  // Deletes the whole symbols folder under the program folder, so nothing worth keeping may be
  // there and tests sharing that folder must not run at the same time. Starting without it matters
  // because the first search for plane.3di has to fail.
  void SetUp() override {
    simbolos = plat::Program_Folder() + "/symbols/3D";
    fs::remove_all(plat::Program_Folder() + "/symbols");
  }
  // Runs after a failed ASSERT too, so the files made here do not reach later tests. The cache is
  // emptied before the folder its objects came from is removed.
  void TearDown() override {
    cache.Vacia();
    fs::remove_all(plat::Program_Folder() + "/symbols");
  }
  TCache3DI cache;
  std::string simbolos;
  test::Temp_Dir dir;
};

TEST_F(Cache3D, ReadsOnceFindsInSymbolsAndRemembersFailures) {
  const std::string glider = dir.File("glider.3di");
  Escribe(glider, std::string("Quad=") + kQuad + "\n");
  TObjeto3D* a = cache.Objeto(TStringNomFitx(glider));
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->Num_Elementos(), 1);
  // Read once: a changed file is not read again, whatever the case of the name.
  Escribe(glider, std::string("Quad=") + kQuad + "\nQuad=" + kQuad + "\n");
  EXPECT_EQ(cache.Objeto(TStringNomFitx(glider)), a);
  std::string mayusculas = glider;
  // The last ten characters are "glider.3di", so just the file name changes case and the folder
  // stays as it was.
  mayusculas.replace(mayusculas.size() - 10, 10, "GLIDER.3DI");
  EXPECT_EQ(cache.Objeto(TStringNomFitx(mayusculas)), a);
  // Both spellings share one entry.
  EXPECT_EQ(cache.Num_Entradas(), 1);

  // Found nowhere: null, and not looked for again.
  EXPECT_EQ(cache.Objeto(TStringNomFitx("c:\\other\\plane.3di")), nullptr);
  Escribe(simbolos + "/Aircraft/PLANE.3di", std::string("Quad=") + kQuad + "\n");
  // The file now exists in the symbols folder, but the earlier failure is kept as an entry and no
  // new search is made. After Vacia, further down, the same request succeeds.
  EXPECT_EQ(cache.Objeto(TStringNomFitx("c:\\other\\plane.3di")), nullptr);
  // Another name is looked for in the subfolders of symbols/3d.
  Escribe(simbolos + "/aircraft/heli.3di", std::string("Quad=") + kQuad + "\nQuad=" + kQuad + "\n");
  TObjeto3D* h = cache.Objeto(TStringNomFitx("c:\\other\\heli.3di"));
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->Num_Elementos(), 2);
  // The object carries the name of the file that was found, not the one asked for. That folder is
  // where its own companion files lie.
  EXPECT_STREQ(h->Nombre_Fichero.Texto(), (simbolos + "/aircraft/heli.3di").c_str());

  // Emptied, everything is read again.
  cache.Vacia();
  // The objects got before this point belong to entries that are gone, so a and h are not used
  // from here on.
  EXPECT_EQ(cache.Num_Entradas(), 0);
  TObjeto3D* b = cache.Objeto(TStringNomFitx(glider));
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->Num_Elementos(), 2);
  EXPECT_NE(cache.Objeto(TStringNomFitx("c:\\other\\plane.3di")), nullptr);

  // A read that fails gives null although it made elements.
  const std::string abierto = dir.File("open.3di");
  Escribe(abierto, std::string("Quad=") + kQuad + "\nPUSHTRANS=[0,0,1]\n");
  // The open PUSHTRANS makes the read fail with two elements already made. The second request must
  // give the same null.
  EXPECT_EQ(cache.Objeto(TStringNomFitx(abierto)), nullptr);
  EXPECT_EQ(cache.Objeto(TStringNomFitx(abierto)), nullptr);
  // The function adds to the caller's totals, so they must start at 0. No object in this test uses
  // a texture.
  int64_t bytes = 0;
  int num = 0;
  cache.Suma_Estadistica_Texturas(bytes, num);
  EXPECT_EQ(num, 0);
}

// ------------------------------------------------------------------ depth list

TEST(ListaObjetosZ, EntriesKeepAscendingDepthAndTheirLabel) {
  TListaObjetosZ lista(20, 20, true);
  TObjeto3D o;
  const vector3D p(1, 2, 3), etiqueta(4, 5, 6);
  // Unsorted on purpose, with 0.2 and 0.5 twice: equal depths must both be kept, next to each
  // other.
  const double profundidades[] = {0.5, 0.2, 0.8, 0.2, 0.9, 0.1, 0.5};
  for (double d : profundidades)
    Anyade_ObjetoZ(lista, &o, p, 0.1, 2, 0.3, d, d == 0.8 ? &etiqueta : nullptr, d == 0.8 || d == 0.9 ? "pilot" : nullptr);
  const double orden[] = {0.1, 0.2, 0.2, 0.5, 0.5, 0.8, 0.9};
  ASSERT_EQ(lista.Num_Elems(), 7);
  // Exact comparison is right here because the depths are stored as given, not calculated.
  for (int i = 0; i < 7; ++i) EXPECT_EQ(lista.Elem(i).Profundidad, orden[i]) << i;
  EXPECT_STREQ(lista.Elem(5).Etiqueta.Texto(), "pilot");
  Expect_Punto(lista.Elem(5).Punto_Etiqueta, 4, 5, 6);
  EXPECT_STREQ(lista.Elem(6).Etiqueta.Texto(), "");  // text without a point
  EXPECT_EQ(lista.Elem(0).Objeto, &o);
  EXPECT_EQ(lista.Elem(0).Tamanyo, 2);
  EXPECT_EQ(lista.Elem(0).Segundo_Angulo, 0.3);
  // The pinned order from an empty list.
  TListaObjetosZ l(20, 20, true);
  // 0.2 goes before 0.5, 0.8 goes to the end, and the second 0.2 lands beside the first, ahead of
  // 0.5.
  for (double d : {0.5, 0.2, 0.8, 0.2}) Anyade_ObjetoZ(l, &o, p, 0, 1, 0, d, nullptr, nullptr);
  const double esperado[] = {0.2, 0.2, 0.5, 0.8};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(l.Elem(i).Profundidad, esperado[i]);
}

}  // namespace
}  // namespace objeto3d_test
