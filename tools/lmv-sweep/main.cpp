/*
 * Program entry of the sweep; its exit code is lmv::sweep::Main's.
 */
#include "tools/lmv-sweep/FrameSweep.h"

int main() { return lmv::sweep::Main(); }
