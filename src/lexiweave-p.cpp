// The two-direction program: words down and right only.
#include "program.h"

int main() { return lexiweave::program_main(lexiweave::edition_p()); }
