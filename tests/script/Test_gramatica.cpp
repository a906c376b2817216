// The grammar: tokens with their kinds and positions, the tree that the
// structuring passes build, the token's setters, getters and display texts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Vectorq.h"
#include "Vetrascript_gramatica.h"

namespace {

// A TXErrorScript or a TXErrorVectoresDG from the parse passes straight through, so a script given
// here has to parse. The tree is read back as text because one string then checks kinds, order and
// nesting together.
std::string Arbol(const char* texto) {
  TTokenCS raiz;
  Analiza_Script(DString(texto), raiz);
  return TTokenCS::Texto_Arbol(raiz).A_AnsiString();
}

// Only TXErrorScript is turned into text. The container's TXErrorVectoresDG goes on to the caller,
// which is why the tests that expect a range error have their own try block. The last return is a
// marker that callers compare against to know the parse went through.
std::string Error_De(const char* texto) {
  TTokenCS raiz;
  try {
    Analiza_Script(DString(texto), raiz);
  } catch (const TXErrorScript& e) {
    return e.Mensaje.A_AnsiString();
  }
  return "(no error)";
}

// Lists the kinds of the direct children only. Deeper levels are checked by calling it again on a
// chosen child.
std::vector<int32_t> Tipos(const TTokenCS& n) {
  std::vector<int32_t> r;
  for (int32_t i = 0; i < n.Num_Hijos(); ++i) r.push_back(n.Hijo(i).Tipo);
  return r;
}

TEST(Grammar, EmptyAndCommentOnlyTextsGiveAnEmptyRoot) {
  for (const char* t : {"", " \t\r\n", "// a comment", "/* one\nand two */ // three", "/* never closed"}) {
    SCOPED_TRACE(t);
    TTokenCS raiz;
    Analiza_Script(DString(t), raiz);
    // The root is a block even when nothing was read, and it owns a child list that is empty.
    // Con_Hijos tells this apart from a token that has no list at all, as a new TTokenCS has.
    EXPECT_EQ(raiz.Tipo, kTk_Bloque);
    EXPECT_TRUE(raiz.Con_Hijos);
    EXPECT_EQ(raiz.Num_Hijos(), 0);
    EXPECT_EQ(TTokenCS::Texto_Arbol(raiz).A_AnsiString(), "{}");
  }
}

TEST(Grammar, AStatementWithoutSemicolonStaysThreeTokens) {
  TTokenCS raiz;
  Analiza_Script("x = 1", raiz);
  // It is the semicolon that gathers tokens into a kTk_Linea node. Here there is none, so the
  // word, the sign and the number hang directly from the root, and this is not an error.
  EXPECT_EQ(Tipos(raiz), (std::vector<int32_t>{kTk_Palabra, kTk_Asigna, kTk_Numero}));
  EXPECT_EQ(TTokenCS::Texto_Arbol(raiz).A_AnsiString(), "{} x = 1");
}

// The text is written from parent to children, with one space before each child. "x = a[1];" gives
// the root {}, its linea, then x, = and a as siblings, then [] and its child 1. A call node prints
// as nothing, which explains the double space in "f  item, a" and the space left at the end of "h
// ".
TEST(Grammar, TreeTexts) {
  // Some rules the table fixes: a body without braces still gets a {} node, the three parts of a
  // for header each become a linea, and an empty statement gives a linea with no children. A
  // function declared at the top level moves into one functions node at the end of the root, while
  // one declared inside a block stays in its linea there.
  struct Caso {
    const char* script;
    const char* arbol;
  } casos[] = {
      {"x = 5;", "{} linea x = 5"},
      {"x = 1; if (x == 1) { y = 2; };", "{} linea x = 1 linea if () x == 1 {} linea y = 2"},
      {"x = 1; // note\ny = 2;", "{} linea x = 1 linea y = 2"},
      {"if (a) { x = 1; } else { x = 2; }", "{} if () a {} linea x = 1 else {} linea x = 2"},
      {"z = 0; if (a) { x = 1; } else { x = 2; }", "{} linea z = 0 linea if () a {} linea x = 1 else {} linea x = 2"},
      {"do { i++; } while (i < 3);", "{} linea do {} linea i ++ while () i < 3"},
      {"for (i = 0; i < 3; i++) s = s + i;",
       "{} linea for () linea i = 0 linea i < 3 linea i ++ {} linea s = s + i"},
      {"while (a) b;", "{} linea while () a {} linea b"},
      {"return (a + b);", "{} linea return () a + b"},
      {"f(a, b); g (x); h();", "{} linea f  item, a item, b linea g  x linea h "},
      {"x = a[1];", "{} linea x = a [] 1"},
      {"a=-1;", "{} linea a = - 1"},
      {"s = \"a\" 'b';", "{} linea s = ab"},
      {"x = true + false;", "{} linea x = 1 + 0"},
      {"x = 1;; y = 2;", "{} linea x = 1 linea linea y = 2"},
      {"function f(a, b) { return a; };", "{} functions function decl f  item, a item, b {} linea return a"},
      {"{ function f(a) { return a; }; };", "{} linea {} linea function decl f  a {} linea return a"},
      {"x = 1; function f() { }; y = 2;", "{} linea x = 1 linea y = 2 functions function decl f  {}"},
      {"if (a) if (b) c;", "{} linea if () a {} linea if () b {} linea c"},
      {"if (a) while (b) c;", "{} linea if () a {} linea while () b {} linea c"},
      // A braceless body is formed by the passes that ran before it was cut
      // out, whatever its keyword.
      {"while (a) if (b) c;", "{} linea while () a {} linea if () b {} linea c"},
      {"if (a) for (i = 0; i < 2; i++) c;",
       "{} linea if () a {} linea for () linea i = 0 linea i < 2 linea i ++ {} linea c"},
      {"if (a) { x = 1; } else if (b) { x = 2; } else { x = 3; };",
       "{} linea if () a {} linea x = 1 else {} linea if () b {} linea x = 2 else {} linea x = 3"},
  };
  for (const auto& c : casos) {
    // Adds the script to each failure message inside this pass of the loop, since the expected
    // text alone would not tell which case failed.
    SCOPED_TRACE(c.script);
    EXPECT_EQ(Arbol(c.script), c.arbol);
  }
}

TEST(Grammar, KindsOfTheTreeNodes) {
  TTokenCS raiz;
  Analiza_Script("function f(a, b) { return a; }; x = f(1, 2); if (x) { y = -x; } else { y = [1]; };", raiz);
  // The script declares the function first, yet the functions node comes last: the two statements
  // keep their order as children 0 and 1, and the declaration is found under child 2.
  ASSERT_EQ(Tipos(raiz), (std::vector<int32_t>{kTk_Linea, kTk_Linea, kTk_Funciones}));
  const TTokenCS& decl = raiz.Hijo(2).Hijo(0);
  EXPECT_EQ(decl.Tipo, kTk_Funcion);
  EXPECT_EQ(Tipos(decl), (std::vector<int32_t>{kTk_Palabra, kTk_Llamada, kTk_Bloque}));
  // With two parameters each one is wrapped in a kTk_Item. A single parameter is not wrapped, as
  // "function f(a)" shows in TreeTexts.
  EXPECT_EQ(Tipos(decl.Hijo(1)), (std::vector<int32_t>{kTk_Item, kTk_Item}));
  // The functions node is made by the parser and matches no stretch of the script, so it keeps the
  // -1 of a token without a position.
  EXPECT_EQ(raiz.Hijo(2).Inicio, -1);
  // The name and its argument list are two siblings, not a parent and a child, so code that meets
  // a word must look at the next token to know that it is a call.
  EXPECT_EQ(Tipos(raiz.Hijo(0)), (std::vector<int32_t>{kTk_Palabra, kTk_Asigna, kTk_Palabra, kTk_Llamada}));
  const TTokenCS& si = raiz.Hijo(1).Hijo(0);
  // The children of an if are positional: condition, block, else mark, else block. That is why the
  // next two checks reach the bodies through children 1 and 3.
  EXPECT_EQ(Tipos(si), (std::vector<int32_t>{kTk_Grupo, kTk_Bloque, kTk_Else, kTk_Bloque}));
  EXPECT_EQ(Tipos(si.Hijo(3).Hijo(0)), (std::vector<int32_t>{kTk_Palabra, kTk_Asigna, kTk_Indice}));
  // A minus sign before an operand is not folded into it: "y = -x" keeps kTk_Menos and the word as
  // separate tokens.
  EXPECT_EQ(Tipos(si.Hijo(1).Hijo(0)), (std::vector<int32_t>{kTk_Palabra, kTk_Asigna, kTk_Menos, kTk_Palabra}));
  // Empty brackets give a group with an empty child list.
  TTokenCS vacio;
  Analiza_Script("x = ();", vacio);
  const TTokenCS& g = vacio.Hijo(0).Hijo(2);
  EXPECT_EQ(g.Tipo, kTk_Grupo);
  EXPECT_TRUE(g.Con_Hijos);
  EXPECT_EQ(g.Num_Hijos(), 0);
}

TEST(Grammar, PositionsAreByteOffsetsOfFirstAndLastCharacters) {
  const char* texto = "x = 10; // n\ns = 'ab' \"c\";\nif (x) { y = .5; };";
  TTokenCS raiz;
  Analiza_Script(texto, raiz);
  const std::string t = texto;
  const TTokenCS& l1 = raiz.Hijo(0);
  EXPECT_EQ(l1.Inicio, 0);
  // Fin is the last character itself, not one past it. In "x = 10;" the digits sit at 4 and 5 and
  // the semicolon at 6, so the statement ends at 5 and leaves its semicolon out.
  EXPECT_EQ(l1.Fin, 5);
  EXPECT_EQ(l1.Hijo(2).Inicio, 4);
  EXPECT_EQ(l1.Hijo(2).Fin, 5);
  // Two literals side by side become one token. Its text joins both without quotes, while its
  // positions run from the opening quote of the first to the closing quote of the last, so Fin -
  // Inicio says nothing about the length of Simbolo.
  const TTokenCS& cadena = raiz.Hijo(1).Hijo(2);
  EXPECT_EQ(cadena.Simbolo.A_AnsiString(), "abc");
  EXPECT_EQ(cadena.Inicio, int32_t(t.find("'ab'")));
  EXPECT_EQ(cadena.Fin, int32_t(t.find("\";")));
  const TTokenCS& si = raiz.Hijo(2).Hijo(0);
  EXPECT_EQ(si.Inicio, int32_t(t.find("if")));
  // An if reaches as far as the closing brace of its last block, here the last brace of the text.
  // The semicolon after it is again left out.
  EXPECT_EQ(si.Fin, int32_t(t.rfind('}')));
  const TTokenCS& grupo = si.Hijo(0);
  EXPECT_EQ(grupo.Inicio, int32_t(t.find("(x)")));
  // A group's positions include both brackets: "(x)" has three characters, so the last is two past
  // the first.
  EXPECT_EQ(grupo.Fin, int32_t(t.find("(x)")) + 2);
  const TTokenCS& medio = si.Hijo(1).Hijo(0).Hijo(2);
  EXPECT_EQ(medio.Simbolo.A_AnsiString(), ".5");
  EXPECT_EQ(medio.Inicio, int32_t(t.find(".5")));
  EXPECT_EQ(medio.Fin, int32_t(t.find(".5")) + 1);
}

TEST(Grammar, NamesMayHoldAccentedLetters) {
  TTokenCS raiz;
  Analiza_Script("año = 1;", raiz);
  const TTokenCS& nombre = raiz.Hijo(0).Hijo(0);
  EXPECT_EQ(nombre.Tipo, kTk_Palabra);
  EXPECT_EQ(nombre.Simbolo.A_AnsiString(), "año");
  EXPECT_EQ(raiz.Hijo(0).Hijo(1).Inicio, 5);  // "ñ" is two bytes
}

// Symbols that touch can be taken together: "==-" and "+//" are refused as one unknown symbol, so
// // right after an operator starts no comment, while "=!" comes out as two tokens. A number keeps
// the text it was written with, even "1.2.3". An if followed by another statement needs a
// semicolon after its closing brace.
TEST(Grammar, NumbersAndSymbols) {
  struct Caso {
    const char* script;
    const char* arbol;  // or the error text
  } casos[] = {
      {"x = .5;", "{} linea x = .5"},
      {"x = 3.25;", "{} linea x = 3.25"},
      {"x = 1.2.3;", "{} linea x = 1.2.3"},
      {"x = 0x1F;", "{} linea x = 0x1F"},
      {"x = 7xAb;", "{} linea x = 7xAb"},
      {"x = a.5;", "{} linea x = a .5"},
      {"x = a.b.c;", "{} linea x = a . b . c"},
      {"a+=b;", "{} linea a += b"},
      {"a =! b;", "{} linea a = ! b"},
      {"x = 1e-3;", "Syntax Error"},
      {"x = 12ab;", "Syntax Error"},
      {"x = 0xG;", "Syntax Error"},
      {"x = 0x1x;", "Syntax Error"},
      {"x==-1;", "Syntax Error: Unknown symbol: ==-"},
      {"a===b;", "Syntax Error: Unknown symbol: ==="},
      {"a & b;", "Syntax Error: Unknown symbol: &"},
      {"a &| b;", "Syntax Error: Unknown symbol: &"},
      {"a +// b;", "Syntax Error: Unknown symbol: +//"},
      {"a # b;", "Syntax Error: Unknown symbol: #"},
      {". x;", "Syntax Error"},
      {"x = 1 .", "Syntax Error"},
      {"x = \"open", "Syntax Error"},
      {"x = 'open\\", "Syntax Error"},
      {"x = ((1);", "Syntax Error"},
      {"x = ());", "Syntax Error"},
      {"x = {;", "Syntax Error"},
      {"x = ];", "Syntax Error"},
      {"if (a) { b = 1; } c = 2;", "Syntax Error"},
      {"if a { b = 1; };", "Syntax Error"},
      {"for { };", "Syntax Error"},
      {"do { i++; } (i < 3);", "Syntax Error"},
      {"do { i++; } while;", "Syntax Error"},
      {"do i++ while (i < 3);", "Syntax Error"},
      {"function;", "Syntax Error"},
      {"function f { };", "Syntax Error"},
      {"return;", "Syntax Error"},
      {"return a + b;", "Syntax Error"},
      {"return (a + b);", "{} linea return () a + b"},
      // A keyword that no statement took is refused before anything runs,
      // with its line.
      {"if (a) x = 1 else x = 2;", "Syntax Error in line 1: else"},
      {"if (a) x = 1; else if (b) x = 2;", "Syntax Error in line 1: else"},
      {"x = 1;\ny = 2;\n  else { y = 3; };", "Syntax Error in line 3: else"},
      {"x = 1;\ny = if;", "Syntax Error in line 2: if"},
      {"x = 1; { i++; } while (i < 3);", "Syntax Error in line 1: while"},
      {"f(return);", "Syntax Error in line 1: return"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.script);
    const std::string e = Error_De(c.script);
    // The column holds either a tree or an error text, and the first parse decides which. Arbol
    // parses the script a second time, which is possible only when the first parse raised nothing.
    if (e == "(no error)") EXPECT_EQ(Arbol(c.script), c.arbol);
    else EXPECT_EQ(e, c.arbol);
  }
}

// Each of these statements ends where its body should begin. The pass asks for a child beyond the
// end of the list, so the container raises its own error, with code 7, and not a TXErrorScript
// with a message.
TEST(Grammar, ABodyReadPastTheStatementRaisesTheContainersRangeError) {
  for (const char* t : {"while (x);", "for (a; b; c);", "if (x);", "function f();"}) {
    SCOPED_TRACE(t);
    TTokenCS raiz;
    try {
      Analiza_Script(DString(t), raiz);
      ADD_FAILURE() << "no error";
    } catch (const TXErrorVectoresDG& e) {
      EXPECT_EQ(e.Codigo, 7);
    }
  }
}

// An escape that is not known vanishes together with its letter: the text ending in \x keeps only
// the space before it. A quote of the other kind needs no escape, and // inside quotes is plain
// text.
TEST(Grammar, StringLiteralsAndTheirEscapes) {
  struct Caso {
    const char* script;
    const char* texto;
  } casos[] = {
      {"\"a\\'b\"", "a'b"},
      {"'say \"hi\"'", "say \"hi\""},
      {"\"tab\\tcr\\rlf\\n\"", "tab\tcr\rlf\n"},
      {"\"back\\\\slash \\\"q\\\" \\x\"", "back\\slash \"q\" "},
      {"\"a\" 'b' \"c\"", "abc"},
      {"\"\"", ""},
      {"\"// not a comment\"", "// not a comment"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.script);
    TTokenCS raiz;
    Analiza_Script(DString(c.script), raiz);
    // This has to stop the test when it fails, since Hijo(0) throws on a token without children.
    // One child is also the proof that the neighbouring literals in "\"a\" 'b' \"c\"" were joined.
    // No semicolon follows, so that child is the string itself and not a linea.
    ASSERT_EQ(raiz.Num_Hijos(), 1);
    EXPECT_EQ(raiz.Hijo(0).Tipo, kTk_Cadena);
    EXPECT_EQ(raiz.Hijo(0).Simbolo.A_AnsiString(), c.texto);
  }
}

TEST(Grammar, AnErrorLeavesTheRootWithWhatWasBuiltSoFar) {
  TTokenCS raiz;
  // The bracket opened before the 2 is never closed. The same root is passed to the three parses
  // of this test, so each one also has to cope with what the one before left behind.
  EXPECT_THROW(Analiza_Script("a = 1; b = (2;", raiz), TXErrorScript);
  EXPECT_EQ(raiz.Tipo, kTk_Bloque);
  EXPECT_GT(raiz.Num_Hijos(), 0);
  // The tree is whole: every node can be printed.
  EXPECT_FALSE(TTokenCS::Texto_Arbol(raiz).Es_Vacia());
  EXPECT_THROW(Analiza_Script("a = 1; b =- ## 2;", raiz), TXErrorScript);
  EXPECT_FALSE(TTokenCS::Texto_Arbol(raiz).Es_Vacia());
  // A new parse starts from an empty root.
  Analiza_Script("c = 3;", raiz);
  EXPECT_EQ(TTokenCS::Texto_Arbol(raiz).A_AnsiString(), "{} linea c = 3");
}

// Every child pointer of the tree is set.
void Sin_Huecos(const TTokenCS& n, std::vector<std::string>& huecos, const std::string& camino) {
  for (size_t i = 0; i < n.Hijos.size(); ++i) {
    const std::string aqui = camino + "/" + std::to_string(i);
    if (!n.Hijos[i])
      huecos.push_back(aqui);
    else
      Sin_Huecos(*n.Hijos[i], huecos, aqui);
  }
}

// A syntax error inside a braceless body (if, while, do, for) is found by the
// keyword passes that run on the body's new block: the root still holds every
// token, and can be printed and copied.
TEST(Grammar, AnErrorInABracelessBodyLeavesTheTreeWhole) {
  struct Caso {
    const char* script;
    std::vector<const char*> palabras;  // what the tree still holds
  } casos[] = {
      {";do if", {"do", "if"}},
      {"do if; while (1);", {"do", "if", "while"}},
      {"if (a) while; x = 1;", {"if", "while", "x"}},
      {"if (a) b = 1; else for;", {"if", "else", "for", "b"}},
      {"while (a) if;", {"while", "if", "a"}},
      {"while (a) do z;", {"while", "do", "z"}},
      {"for (i = 0; i < 2; i++) if q;", {"for", "if", "q"}},
      {"function f(a) if;", {"function", "if", "a"}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.script);
    TTokenCS raiz;
    bool error = false;
    try {
      Analiza_Script(DString(c.script), raiz);
    } catch (const TXErrorScript&) {
      error = true;
    } catch (const TXErrorVectoresDG& e) {
      // A missing body may also end in the container's range error, so code 7 counts as an
      // expected error too. Any other code leaves the flag false and the check below fails.
      error = e.Codigo == 7;
    }
    EXPECT_TRUE(error);
    std::vector<std::string> huecos;
    Sin_Huecos(raiz, huecos, "");
    // The message is built only when the check fails, that is, when the list holds something, so
    // front() is not called on an empty vector.
    EXPECT_TRUE(huecos.empty()) << "null child at " << huecos.front();
    // Printing and copying follow the child pointers, so a tree with a gap must not get that far.
    // The gap has already been reported and the next case can still run.
    if (!huecos.empty()) continue;
    const std::string texto = TTokenCS::Texto_Arbol(raiz).A_AnsiString();
    for (const char* p : c.palabras) EXPECT_NE(texto.find(p), std::string::npos) << p << " lost from: " << texto;
    // The copy visits every node again, and equal texts show that it took the whole tree left by
    // the error.
    const TTokenCS copia(raiz);
    EXPECT_EQ(TTokenCS::Texto_Arbol(copia).A_AnsiString(), texto);
  }
}

// ---------------------------------------------------------------------------
// The token

TEST(Token, ANewTokenIsEmpty) {
  TTokenCS t;
  EXPECT_EQ(t.Tipo, 0);
  EXPECT_TRUE(t.Simbolo.Es_Vacia());
  EXPECT_FALSE(t.Con_Hijos);
  EXPECT_EQ(t.Inicio, -1);
  EXPECT_EQ(t.Fin, -1);
  EXPECT_EQ(t.Num_Hijos(), 0);
  EXPECT_FALSE(t.Existe_Hijo(0));
  // Asking for a child of a token that has none raises a script error, with its own message. This
  // differs from Mueve_Hijos, whose bad range raises the container's error.
  try {
    (void)t.Hijo(0);
    ADD_FAILURE() << "no error";
  } catch (const TXErrorScript& e) {
    EXPECT_EQ(e.Mensaje.A_AnsiString(), "Internal VetraScript Grammar Error");
  }
}

TEST(Token, DescriptionsAndTypeNames) {
  TTokenCS palabra(kTk_Palabra, "abc", 0, 2);
  EXPECT_EQ(TTokenCS::Descripcion(palabra).A_AnsiString(), "word abc");
  // A word has no type name of its own. The flag decides whether the answer is empty or the word
  // itself.
  EXPECT_EQ(TTokenCS::Nombre_Tipo(palabra, false).A_AnsiString(), "");
  EXPECT_EQ(TTokenCS::Nombre_Tipo(palabra, true).A_AnsiString(), "abc");
  TTokenCS n;
  n.Pon_Numero(2);
  EXPECT_EQ(TTokenCS::Descripcion(n).A_AnsiString(), "num 2.00000000");
  TTokenCS o;
  o.Pon_Objeto(4711);
  // The object's number is kept as text behind a $ sign. Its kind has no display name, so the
  // description falls back to "tipo=" and the kind's number.
  EXPECT_EQ(o.Simbolo.A_AnsiString(), "$4711");
  EXPECT_EQ(TTokenCS::Descripcion(o).A_AnsiString(), "tipo=15 $4711");
  TTokenCS s;
  s.Pon_Texto("hi");
  EXPECT_EQ(TTokenCS::Descripcion(s).A_AnsiString(), "\"string\" hi");
  // Descripcion and Texto_Arbol do not write the same thing: a call is "function()" here and
  // nothing in a tree, and a word carries the prefix "word" only here.
  struct Caso {
    int32_t tipo;
    const char* descripcion;
  } casos[] = {
      {kTk_Nulo, "null"},        {kTk_Alfanum, "alfanum"},  {kTk_Simbolo, "sym"},       {kTk_Dotword, "dotword"},
      {kTk_Llamada, "function()"}, {kTk_Anade, "tipo=30"},  {kTk_Extrae, "tipo=31"},    {46, "tipo=46"},
      {kTk_O, "||"},             {kTk_Y, "&&"},             {kTk_Bloque, "{}"},         {kTk_Linea, "linea"},
      {kTk_Item, "item,"},       {kTk_Funcion, "function decl"}, {kTk_Funciones, "functions"}, {kTk_Distinto, "!="},
      {kTk_Divide_Igual, "/="},  {kTk_Return, "return"},    {kTk_Indice, "[]"},         {kTk_Punto, "."},
  };
  for (const auto& c : casos) {
    TTokenCS t;
    // Only the kind is set and Simbolo stays empty, so what is compared is the kind's name with no
    // text after it.
    t.Tipo = c.tipo;
    EXPECT_EQ(TTokenCS::Descripcion(t).A_AnsiString(), c.descripcion) << c.tipo;
  }
}

TEST(Token, NumberAndStringValues) {
  TTokenCS t;
  t.Pon_Numero(3);
  EXPECT_EQ(t.Tipo, kTk_Numero);
  EXPECT_EQ(t.Simbolo.A_AnsiString(), "3.00000000");
  t.Pon_Numero(-2.7);
  EXPECT_EQ(t.Simbolo.A_AnsiString(), "-2.70000000");
  EXPECT_DOUBLE_EQ(t.Numero(), -2.7);
  // The fraction is cut towards zero: -2.7 gives -2, where rounding down would give -3.
  EXPECT_EQ(t.Entero(), -2);
  t.Pon_Numero(1e300);
  // A number too large for 32 bits stops at the highest int32_t, 2147483647, and does not wrap
  // round.
  EXPECT_EQ(t.Entero(), 2147483647);
  t.Pon_Entero(-5);
  EXPECT_EQ(t.Simbolo.A_AnsiString(), "-5.00000000");
  // The getters check the kind and do not convert: a number is not handed out as a string, nor a
  // string as a number further down.
  try {
    (void)t.Cadena();
    ADD_FAILURE() << "no error";
  } catch (const TXErrorScript& e) {
    EXPECT_EQ(e.Mensaje.A_AnsiString(), "Should be a String");
  }
  t.Pon_Texto("x");
  EXPECT_EQ(t.Cadena().A_AnsiString(), "x");
  try {
    (void)t.Numero();
    ADD_FAILURE() << "no error";
  } catch (const TXErrorScript& e) {
    EXPECT_EQ(e.Mensaje.A_AnsiString(), "Should be Numeric");
  }
}

TEST(Token, CopiesAreDeepAndChildrenMove) {
  TTokenCS raiz;
  Analiza_Script("a = (1 + 2); b = 3;", raiz);
  TTokenCS copia(raiz);
  // The path is the first linea, its child 2, the group, and the group's first child, the 1. The
  // original still prints 1 + 2 afterwards, so the copy shares no node with it at any of these
  // levels.
  copia.Hijo(0).Hijo(2).Hijo(0).Simbolo = "9";
  EXPECT_EQ(TTokenCS::Texto_Arbol(raiz).A_AnsiString(), "{} linea a = () 1 + 2 linea b = 3");
  EXPECT_EQ(TTokenCS::Texto_Arbol(copia).A_AnsiString(), "{} linea a = () 9 + 2 linea b = 3");
  // A node copied from its own child.
  TTokenCS& linea = copia.Hijo(0);
  // The source lies inside the target, so Copia must not release the old children before it has
  // taken what it needs from them. The linea ends up as the group itself, with the group's kind
  // and children.
  linea.Copia(linea.Hijo(2));
  EXPECT_EQ(TTokenCS::Texto_Arbol(linea).A_AnsiString(), "() 9 + 2");

  TTokenCS destino;
  destino.Anade_Hijo(std::make_unique<TTokenCS>(kTk_Palabra, "old", -1, -1));
  TTokenCS& l2 = raiz.Hijo(1);
  // Out of "b = 3" this takes the = and the 3 and leaves b. The child "old" that destino held is
  // replaced, not added to. The text of destino then starts with a space because its own kind, 0,
  // prints as nothing.
  l2.Mueve_Hijos(1, 2, destino);
  EXPECT_EQ(TTokenCS::Texto_Arbol(l2).A_AnsiString(), "linea b");
  EXPECT_EQ(TTokenCS::Texto_Arbol(destino).A_AnsiString(), " = 3");
  try {
    // Only b is left in l2, so the range reaches past its end.
    l2.Mueve_Hijos(0, 5, destino);
    ADD_FAILURE() << "no error";
  } catch (const TXErrorVectoresDG& e) {
    EXPECT_EQ(e.Codigo, 7);
  }
  // Calling it on a token that already has children leaves an empty list, so it also serves to
  // clear them.
  destino.Crea_Hijos();
  EXPECT_TRUE(destino.Con_Hijos);
  EXPECT_EQ(destino.Num_Hijos(), 0);
}

}  // namespace

namespace {

// Computed numbers are written as printf writes "%.8f" and number texts are
// read as strtod reads them, to the last bit, on the values where the two
// ways part most easily.
TEST(Numbers, TextsAndReadingsMatchPrintfAndStrtod) {
  const double valores[] = {0.0, -0.0, 0.5, -0.5, 2.5, 0.125, 0.000000005, 0.000000015, -0.000000005,
                            0.1 + 0.2, 1.0 / 3, 2.675, 123456789.123456789, 9007199254740993.0, 1e15 + 0.3,
                            1e300, -1.7976931348623157e308, 5e-324, 2.2250738585072014e-308, 3.0, -2.0,
                            4294967296.0, 1e-9, 0.999999995, 1.0 / 0.0, -1.0 / 0.0};
  for (double x : valores) {
    // The longest value, the lowest double, takes a sign, 309 digits, the point, 8 decimals and
    // the closing zero: 320 characters, which 400 hold.
    char esperado[400];
    std::snprintf(esperado, sizeof esperado, "%.8f", x);
    char buf[400];
    EXPECT_EQ(std::string(Texto_Numero(x, buf)), esperado) << x;
    TTokenCS t;
    t.Pon_Numero(x);
    EXPECT_STREQ(t.Simbolo.Texto(), esperado);
    const double leido = std::strtod(esperado, nullptr);
    const double y = t.Numero();
    // Bits are compared because == takes 0.0 and -0.0 as equal and would miss a lost minus sign,
    // as when "-0.00000000" is read.
    EXPECT_TRUE(std::memcmp(&leido, &y, sizeof y) == 0) << esperado << " read as " << y;
  }
  // The last five pieces are joined by the compiler into a single text, one very long number.
  // Others stop partway, such as "1.2.3" and "2.5e-3x", or have nothing to read, such as "abc",
  // where strtod gives 0.
  for (const char* texto : {"0", "-0", "-0.00000000", ".5", "-.5", "5.", "0.1", "1.2.3", "0x1F", "-0x10", "0X1f",
                            "+5", " 7", "\t-2.5", "1e5", "1e", "2.5e-3x", "1e400", "-1e400", "1e-400", "4.9e-324",
                            "0000.125", "99999999999999999999999", "12ab", "abc", "", ".", "-", "inf", "-nan",
                            "0.30000000000000004441", "179769313486231570000000000000000000000000000000000000000"
                            "0000000000000000000000000000000000000000000000000000000000000000000000000000000000"
                            "0000000000000000000000000000000000000000000000000000000000000000000000000000000000"
                            "0000000000000000000000000000000000000000000000000000000000000000000000000000000000"
                            "000000000.00000000"}) {
    const double esperado = std::strtod(texto, nullptr);
    const double leido = Lee_Numero(texto);
    // A NaN may carry different sign and payload bits and still be a NaN, so here only its nature
    // is compared.
    if (std::isnan(esperado)) {
      EXPECT_TRUE(std::isnan(leido)) << texto;
      continue;
    }
    EXPECT_TRUE(std::memcmp(&esperado, &leido, sizeof leido) == 0) << texto << ": " << leido << " for " << esperado;
  }
  // strtod cannot be given a null pointer, so this case has no reference value and stands outside
  // the loop. A null text reads as 0.
  EXPECT_EQ(Lee_Numero(nullptr), 0.0);
}

}  // namespace

namespace {

// What a computed number was when every value went through its text: the
// 8-decimal text, and the number that text reads back as.
struct Por_Texto {
  std::string texto;
  double numero;
};
// The reference for the next test, with strtod and not Lee_Numero for the way back. For 0.1 + 0.2,
// which is slightly above 0.3, the text is "0.30000000" and the number read from it is exactly the
// double 0.3.
Por_Texto Via_Texto(double x) {
  char buf[400];
  const std::string texto(Texto_Numero(x, buf));
  return {texto, std::strtod(texto.c_str(), nullptr)};
}

bool Mismos_Bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// A computed number kept as a number gives, to the last bit and byte, the
// number and the text the round trip through its text gave: ties of the
// ninth decimal, large and tiny magnitudes, negative zero, integers, the
// edges where doubles grow sparser than the eighth decimal.
TEST(Numbers, KeptNumbersMatchTheirTextRoundTrip) {
  // Fractions of 512 are exact ties: 1.0 / 512 is 0.001953125, with nothing after the ninth
  // decimal, so the rule for ties decides the eighth. At 67108864, which is 2 to the 26th, the gap
  // between doubles grows from about 0.0000000075 to about 0.000000015 and so passes the size of
  // the eighth decimal.
  std::vector<double> valores = {0.0, -0.0, 0.5, -0.5, 2.5, -2.5, 1.0 / 512, -1.0 / 512, 3.0 / 512, 0.001953125,
                                 0.000000005, 0.000000015, 0.000000025, -0.000000005, 0.000000004999999, 1e-9,
                                 -1e-9, 1e-300, -1e-300, 5e-324, 0.1 + 0.2, 1.0 / 3, -1.0 / 3, 2.675, 0.999999995,
                                 0.9999999949, -0.999999995, 1.000000005, 123456789.123456789, 67108863.99999999,
                                 67108864.0, 67108864.00000001, -67108863.999999996, 33554431.999999995,
                                 9007199254740993.0, 1e15 + 0.3, 5000050000.0, 4294967296.0, 2147483647.5,
                                 -2147483648.5, 1e300, -1.7976931348623157e308, 3.0, -2.0, 832040.0, 1e-8, 1.5e-8};
  // Values spread over every magnitude from 1e-12 to 1e12, and halves of
  // the eighth decimal at random scales.
  uint64_t semilla = 0x9E3779B97F4A7C15ull;
  // A xorshift generator with a fixed start, so each run tests the same values and a failure can
  // be repeated. The state must not be zero, because shifts and xors of zero stay zero.
  const auto Siguiente = [&semilla] {
    semilla ^= semilla << 13;
    semilla ^= semilla >> 7;
    semilla ^= semilla << 17;
    return semilla;
  };
  for (int i = 0; i < 20000; ++i) {
    // The upper 53 bits divided by 2 to the 53rd give a value from 0 up to but not including 1,
    // and a double holds 53 bits exactly.
    const double mantisa = double(Siguiente() >> 11) / double(uint64_t(1) << 53);
    // Gives -24 to 24. The next line doubles it, so the scale goes in steps of four from 2 to the
    // -48th up to 2 to the 48th.
    const int exponente = int(Siguiente() % 49) - 24;
    const double x = std::ldexp(mantisa, exponente * 2) * (Siguiente() & 1 ? -1 : 1);
    valores.push_back(x);
    // A whole number of hundred-millionths plus a half: 3 gives 0.000000035. The division rounds,
    // so the double may fall just to either side of the tie, where a shortcut in the rounding
    // would show.
    valores.push_back((double(int64_t(Siguiente() % 2000000000)) + 0.5) / 1e8);
  }
  for (double x : valores) {
    const Por_Texto esperado = Via_Texto(x);
    TTokenCS t;
    t.Pon_Valor(x);
    // Pon_Valor rounds when it stores: what Numero gives back is already the 8-decimal value and
    // not x. The checks up to the call of Texto() must stay before it, because that call writes
    // the text and they look at the token without one.
    ASSERT_TRUE(Mismos_Bits(t.Numero(), esperado.numero)) << esperado.texto << " kept as " << t.Numero();
    EXPECT_TRUE(Mismos_Bits(Redondea_Numero(x), esperado.numero)) << esperado.texto;
    EXPECT_TRUE(t.Simbolo.Es_Vacia()) << "text made before it was asked for: " << esperado.texto;
    // The condition's integer, read before the text exists, is strtol's.
    EXPECT_EQ(t.Entero_Texto(), std::strtol(esperado.texto.c_str(), nullptr, 10)) << esperado.texto;
    ASSERT_EQ(t.Texto().A_AnsiString(), esperado.texto) << x;
    // The number kept, written again, is the same text: values do not drift.
    TTokenCS otra;
    otra.Pon_Valor(t.Numero());
    EXPECT_EQ(otra.Texto().A_AnsiString(), esperado.texto);
    TTokenCS ansiosa;
    // Pon_Numero writes its text at once, while Pon_Valor leaves it until asked. Both must end in
    // the same text and the same number.
    ansiosa.Pon_Numero(x);
    EXPECT_EQ(ansiosa.Simbolo.A_AnsiString(), esperado.texto);
    EXPECT_TRUE(Mismos_Bits(ansiosa.Numero(), esperado.numero)) << esperado.texto;
  }
}

// A kept number travels with its token: copies, takes and the tree texts
// carry it; a setter of another kind, or text written over it, ends it.
TEST(Numbers, KeptNumbersTravelAndGiveWayToWrittenText) {
  TTokenCS t;
  t.Pon_Valor(0.1 + 0.2);
  TTokenCS copia(t);
  EXPECT_EQ(copia.Texto().A_AnsiString(), "0.30000000");
  TTokenCS valor;
  valor.Copia_Valor(t);
  // Exact equality holds because the value was rounded when it was stored, so the token carries
  // the double 0.3 and not the sum.
  EXPECT_EQ(valor.Numero(), 0.3);
  TTokenCS tomado;
  tomado.Toma_Valor(valor);
  EXPECT_EQ(tomado.Numero(), 0.3);
  EXPECT_EQ(TTokenCS::Descripcion(t).A_AnsiString(), "num 0.30000000");
  TTokenCS arbol;
  arbol.Tipo = kTk_Linea;
  arbol.Anade_Hijo(std::make_unique<TTokenCS>(copia));
  auto menos = std::make_unique<TTokenCS>();
  // Too small for eight decimals, so it rounds to zero but keeps its sign, and the tree shows
  // "-0.00000000". Nobody asked this token for its text before, so the printing has to produce it.
  menos->Pon_Valor(-1e-10);
  arbol.Anade_Hijo(std::move(menos));
  EXPECT_EQ(TTokenCS::Texto_Arbol(arbol).A_AnsiString(), "linea 0.30000000 -0.00000000");
  // Text written over a number not yet written is what the token holds.
  TTokenCS escrito;
  escrito.Pon_Valor(7);
  // Simbolo is written directly and no setter runs to drop the kept 7, so the getters have to give
  // way to the new text by themselves.
  escrito.Simbolo = "2.5";
  EXPECT_EQ(escrito.Numero(), 2.5);
  EXPECT_EQ(escrito.Entero_Texto(), 2);
  escrito.Pon_Texto("x");
  EXPECT_EQ(escrito.Texto().A_AnsiString(), "x");
  // The kind is set back to number by hand after Pon_Texto. The 7 stored earlier must not come
  // back: the number is read from the text given next.
  escrito.Tipo = kTk_Numero;
  escrito.Simbolo = "4";
  EXPECT_EQ(escrito.Numero(), 4.0);
  // A literal keeps the text it was written with: the condition reads 0 from
  // "0.5", and "0x1F" as 0.
  TTokenCS literal(kTk_Numero, DString("0.5"), 0, 2);
  EXPECT_EQ(literal.Entero_Texto(), 0);
  EXPECT_EQ(literal.Texto().A_AnsiString(), "0.5");
  TTokenCS hex(kTk_Numero, DString("0x1F"), 0, 3);
  // Two readings of one text: Entero_Texto reads decimal digits and stops at the x, giving 0,
  // while Numero understands the hexadecimal form, 1 * 16 + 15 = 31.
  EXPECT_EQ(hex.Entero_Texto(), 0);
  EXPECT_EQ(hex.Numero(), 31.0);
  // Infinities keep the text path.
  TTokenCS infinito;
  // Unlike a finite number, an infinity has its text in Simbolo straight after Pon_Valor, without
  // a call of Texto().
  infinito.Pon_Valor(1.0 / 0.0);
  EXPECT_EQ(infinito.Simbolo.A_AnsiString(), "inf");
}

}  // namespace
