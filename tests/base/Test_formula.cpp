#include "Formula.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

namespace {

constexpr double kSin = 1e300;  // marks "output left unchanged"

struct Caso {
  const char* texto;
  double x, y, z;
};

vector3D Evalua(const char* texto) {
  vector3D v(kSin, kSin, kSin);
  EXPECT_EQ(Evalua_Formula(texto, v), 1) << texto;
  return v;
}

class Formula_Vector : public ::testing::TestWithParam<Caso> {};

TEST_P(Formula_Vector, Evaluates) {
  const Caso& c = GetParam();
  vector3D v = Evalua(c.texto);
  // Values are exact to the printed six decimals, so a tight tolerance holds.
  EXPECT_NEAR(v.x, c.x, 1e-12) << c.texto;
  EXPECT_NEAR(v.y, c.y, 1e-12) << c.texto;
  EXPECT_NEAR(v.z, c.z, 1e-12) << c.texto;
}

INSTANTIATE_TEST_SUITE_P(Vectors, Formula_Vector, ::testing::Values(
  Caso{"[1,2,3]", 1, 2, 3},
  Caso{"[ 1 ,\t2 , 3 ]", 1, 2, 3},
  Caso{"[1,2,3]+[4,5,6]-[1,1,1]", 4, 6, 8},
  Caso{"[1,2,3] - [1,1,1] - [1,1,1]", -1, 0, 1},
  Caso{"[2*3, cos(0.5)*4, 1+1] + [0,0,10]", 6, 0.877583 * 4, 12},
  Caso{"[2*3,cos(0),1+1]", 6, 1, 2},
  Caso{"[cos0,sin0,0]", 1, 0, 0},
  Caso{"[-1,-2,-3]+[1,1,1]", 0, -1, -2},
  Caso{"[1,2,3]+[-1,-2,-3]", 0, 0, 0},
  Caso{"[2==2,3<=2,3>=2]", 1, 0, 1},
  Caso{"[1<2,1>2,-5]", 1, 0, -5},
  Caso{"[1,2,3,4]", 1, 2, 3},     // the third field "3,4" reads as 3
  Caso{"[,1,2]", 0, 1, 2},        // an empty field reads as 0
  Caso{"[(1+2)*3,0,0]", 9, 0, 0},
  Caso{"[((2)),0,0]", 2, 0, 0},
  Caso{"[5*-2,0,0]", -10, 0, 0},
  Caso{"[1,2,3]+", 1, 2, 3},      // a missing operand is the zero vector
  Caso{"+[1,2,3]", 1, 2, 3},
  Caso{"[1,2,3]-5", 1, 2, 3},
  Caso{"[1,2,3]+[1,1,1", 1, 2, 3},  // unbalanced square brackets
  Caso{"[1,2,3]+[1,1,1]]", 2, 3, 4},
  Caso{"]+[", 0, 0, 0}),
  [](const ::testing::TestParamInfo<Caso>& i) { return "Case" + std::to_string(i.index); });

// The kinds of operator are applied one after another, not by the usual
// precedence; a leading or operator-following "-" is a sign.
TEST(Formula, Operator_Order) {
  struct {
    const char* texto;
    double valor;
  } casos[] = {
      {"8/2*2", 8},        {"8-2+1", 5},        {"2-3*4", -10},   {"1-2-3", -4},
      {"2*-3+1", -5},      {"-5*2", -10},       {"3*-2/2", -3},   {"1--2", 3},
      {"3+-2", 1},         {"5<2-3", 0},        {"1>-3", 1},      {"2<3==1", 0},
      {"(2<3)==1", 1},     {"3-(0-2)", 5},      {"(0-2)-3", -5},  {"2*(0-3)", -6},
      {"-(2)", -2},        {"cos(0)+sin(0)", 1}, {"2*cos0", 2},    {"10/4/5", 0.5},
  };
  for (const auto& c : casos) EXPECT_DOUBLE_EQ(Evalua_Expresion(c.texto), c.valor) << c.texto;
}

// Every intermediate result is printed with six decimals and read back.
TEST(Formula, Six_Decimal_Intermediates) {
  EXPECT_EQ(Evalua_Expresion("1/3"), 0.333333);
  EXPECT_EQ(Evalua_Expresion("1/3*3"), 0.999999);
  EXPECT_EQ(Evalua_Expresion("2/3"), 0.666667);
  EXPECT_EQ(Evalua_Expresion("(1/3)*3"), 0.999999);
  EXPECT_EQ(Evalua_Expresion("cos(1)"), 0.540302);
  EXPECT_EQ(Evalua_Expresion("0.0000004+0"), 0);  // rounds to 0.000000
  vector3D v = Evalua("[1/3,2/3,0]+[1/3,0,0]");
  EXPECT_EQ(v.x, 0.666666);
  EXPECT_EQ(v.y, 0.666667);
}

TEST(Formula, Texto_Vector_Prints_Six_Decimals) {
  EXPECT_STREQ(Texto_Vector(vector3D(1, -2.5, 1.0 / 3)).Texto(), "[1.000000,-2.500000,0.333333]");
  EXPECT_STREQ(Texto_Vector(vector3D(1e7, 0, -0.0000004)).Texto(), "[10000000.000000,0.000000,-0.000000]");
}

TEST(Formula, Division_By_Zero_Gives_Zero) {
  vector3D v = Evalua("[1/0,0/0,-1/0]");
  EXPECT_EQ(v.x, 0);
  EXPECT_EQ(v.y, 0);
  EXPECT_EQ(v.z, 0);
  EXPECT_EQ(Evalua_Expresion("1/0+2"), 2);
  EXPECT_EQ(Evalua_Expresion("5/"), 0);
  EXPECT_EQ(Evalua_Expresion("1/(1-1)*7"), 0);
}

TEST(Formula, Missing_Left_Operand_Counts_As_Zero) {
  EXPECT_EQ(Evalua_Expresion("*5"), 0);
  EXPECT_EQ(Evalua_Expresion("+5"), 5);
  EXPECT_EQ(Evalua_Expresion("/5"), 0);
  EXPECT_EQ(Evalua_Expresion("<5"), 1);
  EXPECT_EQ(Evalua_Expresion(""), 0);
  EXPECT_EQ(Evalua_Expresion("abc"), 0);
}

// A ")" without "(" is opened at the start, a "(" without ")" closed at the end.
TEST(Formula, Unbalanced_Parentheses) {
  EXPECT_EQ(Evalua_Expresion("1+2)*3"), 9);
  EXPECT_EQ(Evalua_Expresion("2*(1+2"), 6);
  EXPECT_EQ(Evalua_Expresion(")"), 0);
  EXPECT_EQ(Evalua_Expresion("("), 0);
  EXPECT_EQ(Evalua_Expresion("(3"), 3);
  EXPECT_EQ(Evalua_Expresion("((((2"), 2);
  EXPECT_EQ(Evalua_Expresion("2))))"), 2);
  vector3D v = Evalua("[1),(2,)(]");
  EXPECT_EQ(v.x, 1);
  EXPECT_EQ(v.y, 2);
  EXPECT_EQ(v.z, 0);
}

TEST(Formula, Not_A_Vector_Leaves_Output_Unchanged) {
  for (const char* t : {"[1,2]", "-[1,2,3]", "", "1,2,3", "[1,2,", "[1,2,]", "[]", "[,]", "(1,2,3)", "[1,2,3"}) {
    vector3D v = Evalua(t);
    EXPECT_EQ(v.x, kSin) << t;
    EXPECT_EQ(v.y, kSin) << t;
    EXPECT_EQ(v.z, kSin) << t;
  }
}

TEST(Formula, Lee_Vector_Formula_Writes_Only_A_Whole_Vector) {
  vector3D v(7, 8, 9);
  EXPECT_EQ(Lee_Vector_Formula(v, "[1,2]"), 0);
  EXPECT_EQ(Lee_Vector_Formula(v, "[1,2,3]+[1,1,1]"), 1);  // up to the first "]"
  EXPECT_EQ(v.x, 1);
  EXPECT_EQ(v.z, 3);
  EXPECT_EQ(Lee_Vector_Formula(v, "x[4,5,6]"), 0);
  EXPECT_EQ(v.y, 2);
  EXPECT_EQ(Lee_Vector_Formula(v, "[4,5*2,6]"), 1);
  EXPECT_EQ(v.y, 10);
}

// Random text built from the evaluator's own characters: never a read outside
// the text (the sanitizers watch), never a hang, always a finite result.
TEST(Formula, Malformed_Text_Is_Safe) {
  const std::string letras = "[](),+-*/<>=.0123456789cosin \t";
  std::mt19937 gen(12345);
  std::uniform_int_distribution<size_t> letra(0, letras.size() - 1), largo(0, 24);
  for (int i = 0; i < 20000; ++i) {
    std::string t;
    for (size_t n = largo(gen); n > 0; --n) t += letras[letra(gen)];
    vector3D v(0, 0, 0);
    ASSERT_EQ(Evalua_Formula(t.c_str(), v), 1) << t;
    ASSERT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z)) << t;
    ASSERT_TRUE(std::isfinite(Evalua_Expresion(t.c_str()))) << t;
  }
}

TEST(Formula, Huge_Values_Stay_Finite) {
  const std::string grande(400, '9');
  EXPECT_EQ(Evalua_Expresion(grande.c_str()), 0);
  EXPECT_EQ(Evalua_Expresion(("cos" + grande).c_str()), 1);
  const double d = Evalua_Expresion("99999999999999999999*99999999999999999999");
  EXPECT_NEAR(d, 1e40, 1e26);
}

}  // namespace
