// The compact form of loops: a loop's tree compiled, the first time the
// loop runs, into a flat list of instructions on registers of plain reals.
//
// Only what is exact on plain reals is compiled: constants, `var` slots,
// argument slots, instance fields, user variables of self and other,
// elements of arrays of `var` slots and of self, the arithmetic and
// comparisons between them, assignments of these, and the loops, blocks and
// conditions around them. Every read checks that it finds a plain real (a
// real without text) and every operation that it cannot fail; when a check
// fails, nothing has been written yet, and the statement runs through its
// tree routine instead, which does whatever it always does (messages,
// strings, unset variables). Statements of any other kind run through their
// tree routines where they stand, and the statuses they return (break,
// continue, exit, errors) take the paths the tree's loops would give them.
#pragma once

#include <cstdint>

#include "code/Code_Main.h"

struct CRun;

// Whether loops run in their compact form (on by default). With it off, they
// run through their tree routines; the results are the same.
void SetCompactLoops(bool on);

// The compact form of a loop statement node, made on the first call (the
// node keeps it); nothing when it cannot have one or compact forms are off.
CCompact* CompactForm(const RToken& node);
// Runs a loop's compact form; the status is the loop statement's. The form
// adapts itself while it runs.
int32_t RunCompact(CRun& run, CCompact& program, RValue& result);
