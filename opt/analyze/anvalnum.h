// Value numbers of the text items of the current unit.
#pragma once
#include <cstdint>

struct DIRECTED_GRAPH;

// Numbers every scalar expression item of the graph's statements over the
// current SSA form; the table lives until the next call or AnValNumFree.
void AnValNum(DIRECTED_GRAPH* cfg);
void AnValNumFree();
// An item's number: 0 not numbered, 1 never equal to another, else 2 up.
uint32_t AnValueNumber(uint32_t text);
// Gives a copy of a text tree (the same shape, item for item) the numbers
// of the tree it was copied from: it computes the same value wherever the
// variables it reads hold what they held at the original.
void AnShareValueNumbers(uint32_t from, uint32_t to);
// The number of an SSA reference's text item.
uint32_t SsaValueNumber(uint32_t id);
