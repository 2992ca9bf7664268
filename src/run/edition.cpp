/*
 * Holds two constant editions, each joining a program name and version text to its direction sets
 * and a 22-row table of direction orders, and hands them out by reference. An Edition keeps only
 * spans over the direction arrays, so those arrays need static lifetime, as they have here.
 */
#include "run/edition.h"

namespace lexiweave {

namespace {

using enum Direction;

constexpr std::array<Direction, 2> k_first_word = {SE, NE};
constexpr std::array<Direction, 4> k_random = {S, SE, E, NE};
constexpr std::array<Direction, 2> p_first_word = {S, E};
constexpr std::array<Direction, 2> p_random = {S, E};

// Each row is a permutation of the four directions in k_random, which is why the row length of 4
// uses it whole.
const Edition k_edition = {
    "lexiweave-k",
    "Version 2.4K",
    "WORDS RUN DOWN, ACROSS AND ON THE DIAGONALS",
    k_first_word,
    k_random,
    4,
    {{
        {NE, SE, S, E}, {NE, SE, E, S}, {NE, SE, E, S}, {SE, NE, S, E}, {SE, NE, S, E},
        {SE, NE, E, S}, {NE, SE, E, S}, {NE, SE, S, E}, {NE, SE, S, E}, {S, NE, SE, E},
        {SE, NE, E, S}, {SE, NE, S, E}, {S, SE, E, NE}, {SE, NE, E, S}, {E, SE, S, NE},
        {E, SE, NE, S}, {S, E, NE, SE}, {S, SE, NE, E}, {E, S, SE, NE}, {E, S, NE, SE},
        {S, E, SE, NE}, {E, NE, SE, S},
    }},
};

// The two-direction rows; entries 2 and 3 are never read.
constexpr std::array<Direction, 4> se{S, E, S, E};
constexpr std::array<Direction, 4> es{E, S, E, S};

const Edition p_edition = {
    "lexiweave-p",
    "Version 2.4P",
    "WORDS RUN DOWN AND ACROSS",
    p_first_word,
    p_random,
    2,
    {{
        se, es, es, se, se, es, es, se, se, se, es,
        se, se, es, es, es, se, se, es, es, se, es,
    }},
};

}  // namespace

const Edition& edition_k() { return k_edition; }
const Edition& edition_p() { return p_edition; }

}  // namespace lexiweave
