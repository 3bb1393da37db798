/*
 * Passes the arguments after the program name to Main; returns its exit code.
 */
#include <string>
#include <vector>

#include "tools/lmv-build/BuildTool.h"

int main(int argc, char** argv) { return lmv::build::Main(std::vector<std::string>(argv + 1, argv + argc)); }
