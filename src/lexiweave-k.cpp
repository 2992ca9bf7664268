// The four-direction program: words down, down-right, right and up-right.
#include "program.h"

int main(int argc, char** argv) { return lexiweave::program_main(lexiweave::edition_k(), argc, argv); }
