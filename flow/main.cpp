// The program's entry: everything it does is in runProgram.
#include "flow/program.h"

int main(int argc, char** argv) {
  return kivron::runProgram(argc, argv);
}
