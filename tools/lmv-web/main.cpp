/*
 * Passes the command line, without the program's own name, to lmv::web::Main.
 */
#include <string>
#include <vector>

#include "tools/lmv-web/WebTool.h"

int main(int argc, char** argv) { return lmv::web::Main(std::vector<std::string>(argv + 1, argv + argc)); }
