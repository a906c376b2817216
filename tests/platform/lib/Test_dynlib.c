/* A tiny library loaded by the dynamic-library tests. */
int Test_Add(int a, int b) { return a + b; }
const char* Test_Name(void) { return "test_dynlib"; }
