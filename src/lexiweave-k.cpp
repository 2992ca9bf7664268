// The four-direction program: words down, down-right, right and up-right.
#include "program.h"

int main() { return lexiweave::program_main(lexiweave::edition_k()); }
