// Scripts run on the test host: each case gives the variables a script leaves
// or the error text that ends it.
#include <gtest/gtest.h>

#include <pthread.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Anfitrion_prueba.h"
#include "Test_util.h"
#include "Vectorq.h"

namespace {

// Runs short scripts on a test host and compares what is left behind: the host's variables, the
// error text, and the calls that reached the host. Ejecuta is the usual way in; it returns whether
// the run succeeded and fills an error string. A table of rows drives one parameterized test, and
// separate tests cover what a row cannot express, such as host calls, repeated or nested runs, the
// debug callback, and the limits on steps, string length and depth. Each test builds its own host,
// so variables, recorded calls and limits do not carry over from one test to another.
struct Caso {
  const char* script;
  // Expected variables (name, text of the value); "" as value: the variable
  // must not exist.
  std::vector<std::pair<std::string, std::string>> variables;
  // Expected error text; null: the run succeeds.
  const char* error;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Caso.
// Without it a failing row would be shown as raw bytes instead of its script.
void PrintTo(const Caso& c, std::ostream* os) { *os << c.script; }

class Scripts : public ::testing::TestWithParam<Caso> {};

// The variables are checked after a failed run too, because assignments made before the error
// stay. "x = 4; x /= 0;" must end with "Division by zero" and still leave x as "4".
TEST_P(Scripts, LeaveTheirVariablesOrFailWithTheirText) {
  const Caso& c = GetParam();
  TAnfitrionPrueba h;
  DString error;
  const bool ok = h.Ejecuta(DString(c.script), error);
  if (c.error) {
    EXPECT_FALSE(ok);
    // The whole text must match, so a row expecting the plain syntax error fails if the run gives
    // a longer message that merely starts the same way.
    EXPECT_EQ(error.A_AnsiString(), c.error);
  } else {
    EXPECT_TRUE(ok) << error.Texto();
  }
  for (const auto& [nombre, valor] : c.variables) {
    // Since an empty text stands for absence, a row cannot expect a variable that exists and holds
    // an empty string.
    if (valor.empty()) {
      EXPECT_EQ(h.Variables.count(nombre), 0u) << nombre;
    } else {
      // A missing variable ends the case here, before Valor is asked for it, and the listing shows
      // what the run did leave.
      ASSERT_EQ(h.Variables.count(nombre), 1u) << nombre << "\n" << h.Listado();
      EXPECT_EQ(h.Valor(nombre), valor) << nombre;
    }
  }
  // Holds after success and failure alike: a run that ends in an error must also drop the
  // functions it declared.
  EXPECT_EQ(h.Funciones, nullptr);
}

// Messages that add a symbol or a line to this text are written out in their rows, since the
// comparison is exact.
constexpr const char* kSE = "Syntax Error";
constexpr const char* kUndef = "Undef Error in TVetraScriptBase::Ejecuta";

// A recursion n levels deep (the parameter is shared, so the sum is built on
// the way back).
#define PROFUNDO "function d(n) { if (n > 0) { return (d(n - 1) + 1); }; return 0; }; "

// Literals keep their written text ("1"), computed numbers get eight decimals ("1.00000000").
// Operators reduce in separate passes, not by the usual precedence: * goes before /, so 8 / 2 * 2
// is 8 / 4 = 2, and + goes before -, so 8 - 2 + 1 is 8 - 3 = 5. Equal operators go left to right:
// 10 - 4 - 3 is 3. Outside brackets the assignment comes before %, so "x = 7 % 3;" stores 7 and
// then fails. Calls may nest a thousand deep: d(999) makes 1000 calls, counting d(0), and d(1000)
// needs one more.
const Caso kCasos[] = {
    // Texts without statements.
    {"", {}, nullptr},
    {"  // only a comment\n/* and another\nover two lines */ ", {}, nullptr},
    {"x = 1", {{"x", ""}}, "Unknown token to execute"},
    {"x = 1; // note\ny = 2;", {{"x", "1"}, {"y", "2"}}, nullptr},
    {"x = 1;; y = 2;", {{"x", "1"}, {"y", "2"}}, nullptr},
    // Numbers and symbols.
    {"a = .5; b = 3.25; c = 1.2.3;", {{"a", ".5"}, {"b", "3.25"}, {"c", "1.2.3"}}, nullptr},
    {"a = 1e-3;", {}, kSE},
    {"a = 12ab;", {}, kSE},
    {"a = 0x1F; b = 0x1F + 1;", {{"a", "0x1F"}, {"b", "32.00000000"}}, nullptr},
    {"a=-1;", {{"a", "-1.00000000"}}, nullptr},
    {"a =- 1;", {{"a", "-1.00000000"}}, nullptr},
    {"a = 1; b = a===1;", {{"a", ""}}, "Syntax Error: Unknown symbol: ==="},
    {"a = 1 & 2;", {}, "Syntax Error: Unknown symbol: &"},
    {"a = 1 +// 2;", {}, "Syntax Error: Unknown symbol: +//"},
    {"x = true; y = false;", {{"x", "1"}, {"y", "0"}}, nullptr},
    // A condition takes the integer its text starts with: 0.5 and -0.5 are false.
    {"c = 0; if (0.5) { c = 1; }; if (1.5) { c = c + 10; }; if (0 - 0.5) { c = c + 100; }; if (1 / 3 + 0.7) { c = c + 1000; };",
     {{"c", "1010.00000000"}}, nullptr},
    // Strings.
    {"s = \"a\\'b\\\"c\\\\d\\qe\";", {{"s", "a'b\"c\\de"}}, nullptr},
    {"s = 'say \"hi\"';", {{"s", "say \"hi\""}}, nullptr},
    {"s = \"a\" 'b' \"c\";", {{"s", "abc"}}, nullptr},
    {"s = \"abc;", {}, kSE},
    {"s = \"abc\\", {}, kSE},
    // Statement forms.
    {"x = 0; if (x == 0) { y = 1; } else { y = 2; }", {{"y", "1"}}, nullptr},
    {"x = 0; if (x == 1) { y = 1; } else { y = 2; }", {{"y", "2"}}, nullptr},
    {"x = 0; if (x == 0) { y = 1; } else { y = 2; } z = 3;", {{"x", ""}, {"y", ""}}, kSE},
    {"x = 1; if (x) y = 2;", {{"y", "2"}}, nullptr},
    // "else if" runs whichever branch is taken.
    {"x = 1; if (x == 1) { y = 1; } else if (x == 2) { y = 2; } else { y = 3; }", {{"y", "1"}}, nullptr},
    {"x = 2; if (x == 1) { y = 1; } else if (x == 2) { y = 2; } else { y = 3; }", {{"y", "2"}}, nullptr},
    {"x = 3; if (x == 1) { y = 1; } else if (x == 2) { y = 2; } else { y = 3; }", {{"y", "3"}}, nullptr},
    {"x = 3; if (x == 1) { y = 1; } else if (x == 2) { y = 2; }", {{"y", ""}}, nullptr},
    {"x = 1; if (x == 1) y = 1; else y = 2;", {{"y", ""}}, "Syntax Error in line 1: else"},
    {"i = 0; n = 0; while (i < 4) if ((i % 2) == 0) { n = n + 1; i++; } else { i++; };", {{"n", "2.00000000"}},
     nullptr},
    // Refused before the first statement runs.
    {"x = 5;\nif (x == 1) { y = 1; } else y = 2 else y = 3;", {{"x", ""}}, "Syntax Error in line 2: else"},
    {"i = 0; do i++ while (i < 3);", {{"i", ""}}, kSE},
    {"i = 0; do { i++; } while (i < 3);", {{"i", "3.00000000"}}, nullptr},
    {"i = 5; do { i++; } while (i < 3);", {{"i", "6.00000000"}}, nullptr},
    {"i = 0; while (i < 4) { i = i + 1; };", {{"i", "4.00000000"}}, nullptr},
    {"for (i = 0; i < 3; i++) { s = i; };", {{"i", "3.00000000"}, {"s", "2.00000000"}}, nullptr},
    {"return a + b;", {}, kSE},
    {"return;", {}, kSE},
    {"x = ((1);", {}, kSE},
    {"x = ());", {}, kSE},
    {"x = ();", {}, kSE},
    {"while (x);", {}, kUndef},
    {"return 1;", {}, kUndef},
    {"x y;", {}, "Syntax Error in linea linea x y"},
    {"x = 1 +;", {}, kSE},
    // Operators in their passes.
    {"x = 2 + 3 * 4;", {{"x", "14.00000000"}}, nullptr},
    {"x = 10 - 4 - 3;", {{"x", "3.00000000"}}, nullptr},
    {"x = 10 - 4 + 3;", {{"x", "3.00000000"}}, nullptr},
    {"x = 8 / 2 * 2;", {{"x", "2.00000000"}}, nullptr},
    {"x = 8 - 2 + 1;", {{"x", "5.00000000"}}, nullptr},
    {"x = (7 % 3);", {{"x", "1.00000000"}}, nullptr},
    {"x = 7 % 3;", {{"x", "7"}}, kSE},
    {"x = (-7 % 3);", {{"x", "-1.00000000"}}, nullptr},
    {"x = (7.9 % 2.5);", {{"x", "1.00000000"}}, nullptr},
    {"x = (1 / 2); if (1 / 2) { y = 1; };", {{"x", "0.50000000"}, {"y", ""}}, nullptr},
    {"x = (3 == 3); y = (3 != 3); z = (2 >= 3);", {{"x", "1.00000000"}, {"y", "0.00000000"}, {"z", "0.00000000"}},
     nullptr},
    {"i = 5; j = i++;", {{"i", "6.00000000"}, {"j", "6.00000000"}}, nullptr},
    {"i = 5; j = i--;", {{"i", "4.00000000"}, {"j", "4.00000000"}}, nullptr},
    {"x = \"ab\" + \"cd\";", {{"x", "abcd"}}, nullptr},
    {"x = \"ab\" + 1;", {}, kSE},
    {"s = \"a\"; s += \"b\";", {{"s", "a"}}, kSE},
    {"s = \"n=\"; s << 3;", {{"s", "n=3"}}, nullptr},
    {"s = \"n=\"; s << 2.5;", {{"s", "n=2.5"}}, nullptr},
    {"s = \"n=\"; s << (5 / 2);", {{"s", "n=2.50000000"}}, nullptr},
    {"s = \"\"; s << \"a\" << 1;", {{"s", "a1"}}, nullptr},
    {"s = \"\"; s << 2.0000000001;", {{"s", "2"}}, nullptr},
    {"s = \"\"; s << 2.00000001;", {{"s", "2.00000001"}}, nullptr},
    {"s = \"\"; s << -3; s << 1e300;", {}, kSE},
    {"s = \"\"; x = (10 * 10 * 10 * 10 * 10 * 10 * 10 * 10 * 10 * 10 * 10 * 10 * 10 * 10 * 10 * 10 * 10 * 10 * 10 * 10); s << x;",
     {{"s", "100000000000000000000"}}, nullptr},
    {"x = a.;", {}, "Syntax Error linea x = a ."},
    {"s = \"\"; while (s < \"aaa\") { s << \"a\"; };", {{"s", "aaa"}}, nullptr},
    {"x = (\"\" < \"a\"); y = (\"abc\" < \"abd\"); z = (\"abd\" >= \"abc\");",
     {{"x", "1.00000000"}, {"y", "1.00000000"}, {"z", "1.00000000"}},
     nullptr},
    {"x = !2.7; y = !0; z = !0.5;", {{"x", "0.00000000"}, {"y", "1.00000000"}, {"z", "1.00000000"}}, nullptr},
    {"x = 4; y = -x;", {{"y", "-4.00000000"}}, nullptr},
    {"x = 2; x += 3; y = (x *= 2);", {{"x", "10.00000000"}, {"y", "10.00000000"}}, nullptr},
    {"x = 1; x -= 3;", {{"x", "-2.00000000"}}, nullptr},
    {"a = 1; b = 2; x = (a == 1 && b == 2); y = (a == 2 || b == 2); z = (a == 2 && b == 2);",
     {{"x", "1.00000000"}, {"y", "1.00000000"}, {"z", "0.00000000"}},
     nullptr},
    {"x = (0.5 && 1); y = (0.5 || 2);", {{"x", "0.00000000"}, {"y", "1.00000000"}}, nullptr},
    {"x = 1 / 0;", {}, "Division by zero"},
    {"x = (1 % 0);", {}, "Division by zero"},
    {"x = (5 % 0.5);", {}, "Division by zero"},
    {"x = 4; x /= 0;", {{"x", "4"}}, "Division by zero"},
    {"p.Visible = 1; if (p.Visible == 1) { y = 1; };", {{"y", "1"}}, nullptr},
    {"p.Visible = 1; if (p.Visible) { y = 1; };", {{"y", ""}}, kSE},
    {"x = y + 1;", {}, "Unknown variable: y"},
    // User functions.
    {"function add(a, b) { return (a + b); }; s = 0; for (i = 0; i < 3; i++) { s = s + i; }; r = add(s, 1);",
     {{"s", "3.00000000"}, {"i", "3.00000000"}, {"r", "4.00000000"}, {"a", "3.00000000"}, {"b", "1"}},
     nullptr},
    {"function f(a) { return a; }; x = f(1, 2);", {}, "Wrong number of variables in call to declfunction"},
    {"r = g(2); function g(a) { return (a * 2); };", {{"r", "4.00000000"}}, nullptr},
    {"y = f(2) + f(3); function f(a) { return a; };", {{"y", "6.00000000"}}, nullptr},
    {"function f() { x = 1; }; f(); y = 2;", {{"x", "1"}, {"y", "2"}}, nullptr},
    {"function f(n) { return (f(n)); }; x = f(1);", {{"x", ""}}, "Too many nested calls"},
    {PROFUNDO "x = d(900);", {{"x", "900.00000000"}}, nullptr},
    {PROFUNDO "x = d(999);", {{"x", "999.00000000"}}, nullptr},
    {PROFUNDO "x = d(1000);", {{"x", ""}}, "Too many nested calls"},
};

// The generated tests are named by row index, so a row inserted in the middle renumbers those
// after it.
INSTANTIATE_TEST_SUITE_P(Tabla, Scripts, ::testing::ValuesIn(kCasos));

// The three results are the argument counts of the calls: 1 for a.Elem(2), 2 for p.Mueve(1, b) and
// 0 for f(). An index expression is thus seen by the host as an ordinary method call with one
// argument.
TEST(Executor, IndexCallsTheHostMethodElemAndCallsGoToTheHost) {
  TAnfitrionPrueba h;
  DString error;
  ASSERT_TRUE(h.Ejecuta("a = 0; x = a[2]; y = p.Mueve(1, \"b\"); z = f();", error)) << error.Texto();
  // Must stop the test on a mismatch, since the lines below index into the vector.
  ASSERT_EQ(h.Llamadas.size(), 3u);
  EXPECT_EQ(h.Llamadas[0], "a.Elem(2)");
  EXPECT_EQ(h.Llamadas[1], "p.Mueve(1, b)");
  EXPECT_EQ(h.Llamadas[2], "f()");
  EXPECT_EQ(h.Valor("x"), "1.00000000");
  EXPECT_EQ(h.Valor("y"), "2.00000000");
  EXPECT_EQ(h.Valor("z"), "0.00000000");
}

// A bare name arrives as the name: the first argument is recorded as v, not 3. Expressions arrive
// computed, v + 1 as 4.00000000. A host function that needs the value behind a name has to resolve
// it itself.
TEST(Executor, ArgumentsReachTheHostReducedButNotResolved) {
  TAnfitrionPrueba h;
  DString error;
  ASSERT_TRUE(h.Ejecuta("v = 3; echo(v, v + 1, (2 * 3));", error)) << error.Texto();
  ASSERT_EQ(h.Llamadas.size(), 1u);
  EXPECT_EQ(h.Llamadas[0], "echo(v, 4.00000000, 6.00000000)");
}

// Both runs use the same host. In the first, f is the script's own function, so x is 1 + 10 = 11
// and no call is recorded; in the second the same call finds no declaration and goes to the host.
TEST(Executor, ASecondRunDoesNotSeeTheFirstRunsFunctions) {
  TAnfitrionPrueba h;
  DString error;
  ASSERT_TRUE(h.Ejecuta("function f(a) { return (a + 10); }; x = f(1);", error)) << error.Texto();
  EXPECT_EQ(h.Valor("x"), "11.00000000");
  // Shows that a function declared in the script takes the call before the host is asked.
  EXPECT_TRUE(h.Llamadas.empty());
  ASSERT_TRUE(h.Ejecuta("y = f(1);", error)) << error.Texto();
  ASSERT_EQ(h.Llamadas.size(), 1u);
  EXPECT_EQ(h.Llamadas[0], "f(1)");
  EXPECT_EQ(h.Funciones, nullptr);
}

// A host whose function "run" runs its text argument as a script of its own.
class Anfitrion_Anidado : public TAnfitrionPrueba {
 public:
  // Other names go to the base host, which records them. "run" is handled before that, so it does
  // not show up in Llamadas.
  void Ejecuta_Funcion(TTokenCS& nombre, TTokenCS& argumentos, TTokenCS& resultado) override {
    if (Nombre(nombre) != "run") return TAnfitrionPrueba::Ejecuta_Funcion(nombre, argumentos, resultado);
    DString error;
    // Starts a run on this same host while the outer one is still in progress, so both share the
    // variables but not the functions. The inner error text stays in this local string; an inner
    // failure is reported with the fixed text instead.
    Comprueba(Ejecuta(argumentos.Hijo(0).Cadena(), error), "inner run failed");
    resultado.Pon_Entero(1);
  }
};

// The inner run replaces the function list with its own, and the outer list must be back when it
// ends. The call f(1) after it proves that, giving 1 + 1 = 2, and y shows that variables set by
// the inner run remain.
TEST(Executor, ARunInsideARunGivesTheOuterRunItsFunctionsBack) {
  Anfitrion_Anidado h;
  DString error;
  ASSERT_TRUE(h.Ejecuta("function f(a) { return (a + 1); }; run(\"function g(b) { return b; }; y = g(5);\"); "
                        "x = f(1); z = g(2);",
                        error))
      << error.Texto();
  EXPECT_EQ(h.Valor("y"), "5");
  EXPECT_EQ(h.Valor("x"), "2.00000000");
  // g was the inner run's: the outer call goes to the host.
  ASSERT_EQ(h.Llamadas.size(), 1u);
  EXPECT_EQ(h.Llamadas[0], "g(2)");
  EXPECT_EQ(h.Funciones, nullptr);
}

// The block does run, as x is 1, yet g is not registered by it. The run still succeeds, because a
// call to an undeclared name is simply passed to the host.
TEST(Executor, AFunctionDeclaredInsideABlockIsNotFound) {
  TAnfitrionPrueba h;
  DString error;
  ASSERT_TRUE(h.Ejecuta("x = 1; if (x) { function g(a) { return a; }; }; y = g(5);", error)) << error.Texto();
  ASSERT_EQ(h.Llamadas.size(), 1u);
  EXPECT_EQ(h.Llamadas[0], "g(5)");
}

// Starting a run does not clear Texto_Salida, so a caller that wants the output of one run alone
// has to empty it first.
TEST(Executor, TheOutputTextIsKeptAcrossRuns) {
  TAnfitrionPrueba h;
  h.Texto_Salida = "before";
  DString error;
  ASSERT_TRUE(h.Ejecuta("x = 1;", error));
  EXPECT_EQ(h.Texto_Salida.A_AnsiString(), "before");
}

// The callback gets the statement first and the bracketed group second, both with their operands
// still in place. Single operations are not reported: the sum and the product cause no calls of
// their own, hence two entries and not four.
TEST(Executor, TheDebugCallbackSeesEveryNodeBeforeItIsReduced) {
  TAnfitrionPrueba h;
  std::vector<std::string> vistos;
  h.Callback_Depuracion = [&](TTokenCS& n) { vistos.push_back(TTokenCS::Texto_Arbol(n).A_AnsiString()); };
  DString error;
  ASSERT_TRUE(h.Ejecuta("x = (1 + 2) * 3;", error)) << error.Texto();
  ASSERT_EQ(vistos.size(), 2u);
  EXPECT_EQ(vistos[0], "linea x = () 1 + 2 * 3");
  EXPECT_EQ(vistos[1], "() 1 + 2");
  EXPECT_EQ(h.Valor("x"), "9.00000000");
}

// The loop has no end of its own, so only the step limit can stop it. Such a stop counts as
// success, unlike the string limit, and the variables keep the values they had reached.
TEST(Executor, AnExitFromTheHostEndsTheRunAsASuccess) {
  TAnfitrionPrueba h;
  h.Limita_Pasos(10000);
  DString error;
  EXPECT_TRUE(h.Ejecuta("i = 0; while (1) { i++; };", error)) << error.Texto();
  EXPECT_GT(h.Pasos(), 10000);
  // The run may go slightly past the limit before it stops, but by fewer than a hundred steps.
  EXPECT_LT(h.Pasos(), 10100);
  EXPECT_GT(std::stod(h.Valor("i")), 100.0);
}

// The text doubles from 2 characters up to 512; the next step would need 1024, over the limit of
// 1000, so it is refused and s stays at 512. The second script reaches the same limit through +
// and an assignment.
TEST(Executor, StringsStopGrowingAtTheirLimit) {
  TAnfitrionPrueba h;
  h.Longitud_Maxima_Cadena = 1000;
  DString error;
  EXPECT_FALSE(h.Ejecuta("s = \"ab\"; while (1) { s << s; };", error));
  EXPECT_EQ(error.A_AnsiString(), "String too long");
  EXPECT_EQ(h.Valor("s").size(), 512u);
  EXPECT_FALSE(h.Ejecuta("s = \"ab\"; while (1) { s = s + s; };", error));
  EXPECT_EQ(error.A_AnsiString(), "String too long");
}

// A host that keeps no string variable to grow in place: every "<<" and
// "s = s + t" goes through the copy and the assignment.
class TAnfitrionCopia : public TAnfitrionPrueba {
 public:
  TTextoVariable Texto_Variable(const TTokenCS&) override { return {}; }
};

// Runs each script on a host that grows strings in place and on one that cannot, and demands the
// same success flag, error text and variables. A change to the in-place path that alters rounding,
// aliasing as in "s << s", or an error shows up as a difference between the two.
TEST(Executor, AppendsInPlaceLeaveWhatTheCopyAndAssignmentLeave) {
  struct Caso_Anade {
    const char* script;
    // The variables the run leaves, in the test host's listing, or "error: ...".
    const char* listado;
  };
  // Appending formats a number differently from storing it: a loop counter held as 1.00000000 is
  // appended as "1". Stored values are rounded to eight decimals first, so x = 1 / 3 is 0.33333333
  // and x * 3 appends 0.99999999, not 1. Long integers pass through a double, which is why
  // 12345678901234567890 comes out ending in 7168.
  const Caso_Anade casos[] = {
      {"s = \"\"; for (i = 0; i < 12; i++) { s << i << \",\"; };",
       "i = 12.00000000\ns = \"0,1,2,3,4,5,6,7,8,9,10,11,\"\n"},
      // A literal keeps its written text; a computed number within 1e-9 of an
      // integer is that integer, any other its 8-decimal text.
      {"s = \"a\"; s << 2.5; s << \"|\" << 1.25 * 2 << \"|\" << 0.1 + 0.2 << \"|\" << 0 - 0 << \"|\" << -3;",
       "s = \"a2.5|2.50000000|0.30000000|0|-3\"\n"},
      {"s = \"\"; s << 12345678901234567890 << \"|\" << 0.000000001 << \"|\" << 2.0000000001 << \"|\" << 0x1F;",
       "s = \"12345678901234567168|0.000000001|2|31\"\n"},
      {"s = \"\"; x = 1 / 3; s << x; s << x * 3;", "s = \"0.333333330.99999999\"\nx = 0.33333333\n"},
      {"s = \"ab\"; s << s; s = s + s; s = s + \"\"; s << \"\";", "s = \"abababab\"\n"},
      {"t = \"abc\"; s = t; s << \"d\"; s = s + \"e\";", "s = \"abcde\"\nt = \"abc\"\n"},
      {"s = \"q\"; x = (s << \"r\"); s = s + (\"s\" + \"t\");", "s = \"qrst\"\nx = \"qr\"\n"},
      // Forms that are not an append to a string variable keep their errors.
      {"s = \"a\"; s = s + 1;", "error: Syntax Error"},
      {"s = \"a\"; t = 2; s = s + t;", "error: Syntax Error"},
      {"n = 5; n << \"x\";", "error: Syntax Error"},
      {"s = \"a\"; s << u;", "error: Unknown variable: u"},
      {"s = \"a\"; s = s + u;", "error: Unknown variable: u"},
      {"u << \"x\";", "error: Unknown variable: u"},
      {"s = \"a\"; s = t + s;", "error: Unknown variable: t"},
      {"s = \"a\"; t = \"b\"; s = t + \"c\"; s = s + \"d\" + \"e\";", "s = \"bcde\"\nt = \"b\"\n"},
  };
  for (const Caso_Anade& c : casos) {
    SCOPED_TRACE(c.script);
    TAnfitrionPrueba en_sitio;
    TAnfitrionCopia copia;
    DString e1, e2;
    const bool ok1 = en_sitio.Ejecuta(DString(c.script), e1);
    const bool ok2 = copia.Ejecuta(DString(c.script), e2);
    EXPECT_EQ(ok1, ok2);
    EXPECT_EQ(e1.A_AnsiString(), e2.A_AnsiString());
    // Compared for failed runs as well, so both hosts must leave the same variables at the moment
    // of the error. The expected text of such a row holds the error alone.
    EXPECT_EQ(en_sitio.Listado(), copia.Listado());
    EXPECT_EQ(ok1 ? en_sitio.Listado() : "error: " + e1.A_AnsiString(), c.listado);
  }
  // The limit holds for a string grown in place as for a copy.
  for (TAnfitrionPrueba* h : {static_cast<TAnfitrionPrueba*>(new TAnfitrionPrueba), static_cast<TAnfitrionPrueba*>(new TAnfitrionCopia)}) {
    // Takes ownership of the host made in the loop's list, so it is deleted at the end of its
    // turn. Keep the checks below as EXPECT: an ASSERT failing in the first turn would return and
    // leak the second host.
    std::unique_ptr<TAnfitrionPrueba> propio(h);
    h->Longitud_Maxima_Cadena = 100;
    DString error;
    EXPECT_FALSE(h->Ejecuta("s = \"\"; for (i = 0; i < 100; i++) { s << i << \",\"; };", error));
    EXPECT_EQ(error.A_AnsiString(), "String too long");
    // Exactly 100 characters: 0 to 9 with commas take 20, 10 to 35 take 78, and "36" takes the
    // last 2. A text as long as the limit is allowed; the comma after 36 would be the 101st
    // character, so the loop stops with i still at 36.
    EXPECT_EQ(h->Valor("s"), "0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,27,28,29,30,31,32,33,34,35,36");
    EXPECT_EQ(h->Valor("i"), "36.00000000");
  }
}

// A host that keeps every value as its text alone, as values were once
// kept: each number a script reads is read back from its 8-decimal text.
class TAnfitrionTexto : public TAnfitrionPrueba {
 public:
  // Rebuilds a number token from its text, dropping any digits that the text does not show. Other
  // kinds of token are left alone, and the position in the script is kept.
  static void Solo_Texto(TTokenCS& t) {
    if (t.Tipo != kTk_Numero) return;
    // Taken as a copy before the token is overwritten, since the new value is built from it.
    const DString texto = t.Texto();
    t.Copia_Valor(TTokenCS(kTk_Numero, texto, t.Inicio, t.Fin));
  }
  // The base host must resolve the name first; only then does the token hold the number whose text
  // is to be kept.
  void Resuelve_Token(TTokenCS& token, bool valor) override {
    TAnfitrionPrueba::Resuelve_Token(token, valor);
    Solo_Texto(token);
  }
  // Converts all stored variables after the assignment, so there is no need to work out which one
  // destino refers to.
  void Asigna_Token(TTokenCS& destino, TTokenCS& valor, TTokenCS& resultado) override {
    TAnfitrionPrueba::Asigna_Token(destino, valor, resultado);
    for (auto& [nombre, v] : Variables) Solo_Texto(v);
  }
};

// Numbers kept as numbers leave, byte for byte, what the same script leaves
// when every value goes through its text: rounding on a half of the ninth
// decimal, tiny and large magnitudes, negative zero, integer-valued results,
// a literal's written text against a computed one's, and conditions that
// read the integer of the text (0.5 is false, 0.999999995 is 1).
TEST(Executor, KeptNumbersLeaveWhatTheirTextsLeave) {
  // The expected t shows which conditions hold: 0.999999995 + 0 rounds to 1 and adds 100, m adds
  // 100000, and 0.5, b (0.99999999), -0.5 and d all have integer part 0, giving 100100. The last
  // loop depends on rounding at each step: ten additions of 0.1 in plain doubles stay just below 1
  // and would allow an eleventh pass, while eight-decimal values reach 1.00000000 and leave u at
  // 10.
  const char* script =
      "a = 1 / 3; b = a * 3; c = 0.1 + 0.2; d = 0 - 0.000000001; e = 2.5 * 1; f = 67108863.999999995 + 0;"
      " g = 1 / 512; h = 0 - 1 / 512; k = 0.000000015 + 0; m = 5000050000 + 0.5; n = 0 - 0;"
      " p = -0.000000004 * 1; q = 123456789.123456789 * 10;"
      " s = \"\"; s << 2.5 << \"|\" << e << \"|\" << c << \"|\" << d << \"|\" << n << \"|\" << g << \"|\" << f;"
      " t = 0; if (0.5) { t = t + 1; }; if (b) { t = t + 10; }; if (0.999999995 + 0) { t = t + 100; };"
      " if (0 - 0.5) { t = t + 1000; }; if (d) { t = t + 10000; }; if (m) { t = t + 100000; };"
      " u = 0; for (v = 0; v < 1; v = v + 0.1) { u++; };";
  TAnfitrionPrueba numeros;
  TAnfitrionTexto textos;
  DString e1, e2;
  ASSERT_TRUE(numeros.Ejecuta(DString(script), e1)) << e1.Texto();
  ASSERT_TRUE(textos.Ejecuta(DString(script), e2)) << e2.Texto();
  EXPECT_EQ(numeros.Listado(), textos.Listado());
  // Pins the values themselves, so a change that shifts both hosts in the same way is still
  // caught. 1 / 512 is 0.001953125, exactly on a half, and becomes 0.00195312: the tie goes to the
  // even digit.
  EXPECT_EQ(numeros.Listado(),
            "a = 0.33333333\nb = 0.99999999\nc = 0.30000000\nd = -0.00000000\ne = 2.50000000\n"
            "f = 67108863.99999999\ng = 0.00195312\nh = -0.00195312\nk = 0.00000001\nm = 5000050000.50000000\n"
            "n = 0.00000000\np = -0.00000000\nq = 1234567891.23456788\n"
            "s = \"2.5|2.50000000|0.30000000|0|0|0.00195312|67108863.99999999\"\n"
            "t = 100100.00000000\nu = 10.00000000\nv = 1.00000000\n");
}

// Found by the fuzzer as a slow unit: a loop that only appends to a string of
// invalid UTF-8 bytes ends at the string limit.
TEST(Executor, TheFuzzersSlowStringLoopEndsAtTheStringLimit) {
  TAnfitrionPrueba h;
  h.Limita_Pasos(10000);
  h.Longitud_Maxima_Cadena = 4096;
  const std::string texto = test::Read_File(test::Fixture("script_fuzz_slow_string.sxs"));
  // An empty script runs successfully, so without this check an empty fixture would fail further
  // down with a misleading message.
  ASSERT_FALSE(texto.empty());
  DString error;
  EXPECT_FALSE(h.Ejecuta(DString(std::string_view(texto)), error));
  EXPECT_EQ(error.A_AnsiString(), "String too long");
  EXPECT_GT(h.Valor("t").size(), 4000u);
  EXPECT_LT(h.Pasos(), 10000);
}

// The same kind of mistake is seen from two levels. Ejecuta turns the container's exception into
// the generic undefined error text, while Ejecuta_Arbol, given an already parsed tree, lets the
// exception reach its caller.
TEST(Executor, ContainerErrorsOfAStatementFormEndTheRunAsUndefined) {
  // for (;;) holds two statements: the third is read past the group.
  TAnfitrionPrueba h;
  DString error;
  EXPECT_FALSE(h.Ejecuta("for (;;) { x = 1; };", error));
  EXPECT_EQ(error.A_AnsiString(), kUndef);
  TTokenCS raiz;
  // Parsing accepts a for with two parts; the missing third is noticed only when the tree is run.
  Analiza_Script("for (i = 0; i < 1) { x = 1; };", raiz);
  try {
    h.Ejecuta_Arbol(raiz);
    ADD_FAILURE() << "no error";
  } catch (const TXErrorVectoresDG& e) {
    EXPECT_EQ(e.Codigo, 7);
  }
}

// ---------------------------------------------------------------------------
// Depth limits

std::string Repite(const char* s, int n) {
  std::string r;
  // A count of zero or less leaves the text empty.
  for (int i = 0; i < n; ++i) r += s;
  return r;
}

// Tests both sides of the limit: 1000 brackets pass and 1001 fail. The literal comes through all
// the groups with its written text, "1" and not "1.00000000".
TEST(Limits, GroupsNestUpToAThousandLevels) {
  TAnfitrionPrueba h;
  DString error;
  const std::string mil = "x = " + Repite("(", 1000) + "1" + Repite(")", 1000) + ";";
  ASSERT_TRUE(h.Ejecuta(DString(std::string_view(mil)), error)) << error.Texto();
  EXPECT_EQ(h.Valor("x"), "1");
  const std::string demasiado = "x = " + Repite("(", 1001) + "1" + Repite(")", 1001) + ";";
  EXPECT_FALSE(h.Ejecuta(DString(std::string_view(demasiado)), error));
  EXPECT_EQ(error.A_AnsiString(), "Syntax Error: Too many nested groups");
  // Blocks and groups count together.
  const std::string mezcla = Repite("{(", 501) + Repite(")}", 501);
  // 501 pairs make 1002 levels. Counted separately, 501 braces and 501 brackets would each stay
  // within the limit and the text would be accepted.
  EXPECT_FALSE(h.Ejecuta(DString(std::string_view(mezcla)), error));
  EXPECT_EQ(error.A_AnsiString(), "Syntax Error: Too many nested groups");
}

// An unbalanced text gives the plain syntax error even though it is far deeper than the limit;
// only the balanced one is told that its groups nest too deeply. Either way the parser must return
// an error and not exhaust the stack.
TEST(Limits, AHundredThousandOpenBracketsAreASyntaxError) {
  for (const char* c : {"(", "{", "[", ")"}) {
    SCOPED_TRACE(c);
    TAnfitrionPrueba h;
    DString error;
    // The temporary string lives until the end of this full expression, so the view into it stays
    // valid while the script runs.
    EXPECT_FALSE(h.Ejecuta(DString(std::string_view(Repite(c, 100000))), error));
    EXPECT_EQ(error.A_AnsiString(), kSE);
  }
  TAnfitrionPrueba h;
  DString error;
  const std::string equilibrado = Repite("(", 100000) + Repite(")", 100000);
  EXPECT_FALSE(h.Ejecuta(DString(std::string_view(equilibrado)), error));
  EXPECT_EQ(error.A_AnsiString(), "Syntax Error: Too many nested groups");
}

// Deep groups inside every level of a deep recursion: the stack guard stops it.
TEST(Limits, DeepGroupsInsideDeepRecursionEndInAnError) {
  TAnfitrionPrueba h;
  DString error;
  // 900 groups, even with the function's braces and the call's brackets, stay under the limit of a
  // thousand, so the text parses and the error has to come from running it.
  const std::string s = "function f(n) { return " + Repite("(", 900) + "f(n)" + Repite(")", 900) + "; }; x = f(1);";
  EXPECT_FALSE(h.Ejecuta(DString(std::string_view(s)), error));
  EXPECT_EQ(error.A_AnsiString(), "Too many nested calls");
}

// Carries the outcome from the thread back to the test, which does the checking. The flag starts
// as true, so a thread that never stored a result makes the test fail.
struct Hilo_Pequeno {
  std::string error;
  bool ok = true;
};

// Thread entry point; the argument must be a Hilo_Pequeno that outlives the thread. The host and
// the whole run live on this thread's stack, which is what puts the small size to the test.
void* Corre_En_Hilo(void* p) {
  auto* r = static_cast<Hilo_Pequeno*>(p);
  TAnfitrionPrueba h;
  DString error;
  r->ok = h.Ejecuta("function f(n) { return (f(n)); }; x = f(1);", error);
  r->error = error.A_AnsiString();
  return nullptr;
}

TEST(Limits, ARecursionOnAThreadWithASmallStackEndsInAnError) {
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  // 2 shifted left by 20 bits is 2097152 bytes, or 2 MiB. The endless recursion must be stopped
  // within that space, as running over the stack would end the whole test process.
  pthread_attr_setstacksize(&attr, size_t(2) << 20);
  Hilo_Pequeno r;
  pthread_t hilo;
  // Has to be an ASSERT: without a created thread there is nothing valid to join.
  ASSERT_EQ(pthread_create(&hilo, &attr, Corre_En_Hilo, &r), 0);
  // The result may be read only after the join, which guarantees that the thread has finished
  // writing it.
  pthread_join(hilo, nullptr);
  pthread_attr_destroy(&attr);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error, "Too many nested calls");
}

}  // namespace
