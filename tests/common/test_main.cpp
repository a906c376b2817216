// Shared main of the test executables without Qt.
#include <gtest/gtest.h>

#include "Test_util.h"

int main(int argc, char** argv) {
  return test::Main(argc, argv, [](int&, char**) { return RUN_ALL_TESTS(); });
}
