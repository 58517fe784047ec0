#include "flow/program.h"

namespace kivron {

int runProgram(int, char**) { return 0; }

}  // namespace kivron
