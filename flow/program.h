// The program driver's entry point.
#pragma once

namespace kivron {

/// Runs the whole program once and gives the exit status for main().
int runProgram(int argc, char** argv);

}  // namespace kivron
