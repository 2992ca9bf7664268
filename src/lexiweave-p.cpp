// The two-direction program: words down and right only.
#include "program.h"

int main(int argc, char** argv) { return lexiweave::program_main(lexiweave::edition_p(), argc, argv); }
