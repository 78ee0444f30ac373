// MAIN, the equation solver: for ever, it asks for the size of a problem and
// its pivot limit, reads and echoes the rows of the augmented matrix, reduces
// the matrix in place by Gauss-Jordan elimination on the diagonal (no row
// exchanges) while multiplying the pivots into the determinant, and writes the
// determinant and the reduced rows, or a warning when a pivot is too small.
// A run ends only through a fault (Ctrl-Z on an input line, for instance).
#pragma once

#include "decimal/decimal.h"
#include "runtime/run_context.h"
#include "solver/matrix.h"

namespace simeq {

// The main program's variables, kept for the whole run. A is never cleared:
// a problem overwrites only what it types.
struct MainVariables {
  Decimal N;    // INTEGER: number of equations
  Decimal M;    // INTEGER: number of solution vectors
  Decimal EPS;  // REAL: a pivot must be larger than this in magnitude
  Decimal NM;   // INTEGER: N + M, the columns in use
  Matrix A;
  Decimal DETER;  // REAL: the product of the pivots
  Decimal I;      // INTEGER loop and index variables
  Decimal J;
  Decimal K;
  Decimal KP1;
};

// Runs the solver until a fault ends the run; never returns normally.
[[noreturn]] void MAIN(RunContext& ctx);

// Lines 10 to 24: the elimination. False when a small pivot ended it (the
// warning has been written).
bool eliminate(RunContext& ctx, MainVariables& v);

}  // namespace simeq
