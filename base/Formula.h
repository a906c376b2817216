#pragma once
// Formula evaluator for the vector values of 3D object files, such as
// "[2*3, cos(0.5)*4, 1+1] + [0,0,10]".
//
// It works by rewriting the text: each step evaluates one operation and puts
// its result, printed with "%f", in place of the operation, so every
// intermediate result keeps six decimals. Operators are applied kind by kind
// in this order (not by the usual precedence): vector "+" then vector "-";
// inside a component parentheses, "cos" and "sin" (radians), "==", "<=", ">="
// (1 or 0), then "/", "*", "+", "-", "<", ">". So 8/2*2 gives 8.
//
// Malformed input never fails: a missing operand counts as 0, a division by
// zero (or any result that is not a finite number) gives 0, an unbalanced ")"
// or "(" is closed at the start or end of the text, and a text that is not a
// well-formed vector leaves the output unchanged.

#include "Dstring.h"
#include "Vectores.h"

// Evaluates a vector formula into v; v is left unchanged when the text is not
// a vector. Returns 1 in every case.
int Evalua_Formula(const DString& text, vector3D& v);

// Reads "[x,y,z]" whose components are scalar formulas; 1 when v was set,
// 0 (and v unchanged) otherwise.
int Lee_Vector_Formula(vector3D& v, const DString& text);

// The scalar evaluator.
double Evalua_Expresion(const DString& text);

// "[%f,%f,%f]"
DString Texto_Vector(const vector3D& v);
