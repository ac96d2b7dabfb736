#include "driver/program.h"

int main() { return torvela::runProgram(); }
