// Compiled expressions. The texts the evaluator meets again and again (conditions, assignments,
// the statements of procedures, relational updates) are turned once into a program for a small
// stack of values, with their variables resolved to their numbers, their functions to theirs and
// the kinds of their fields read in advance, and their numbers kept on that stack rather than on
// the string area.
//
// A text compiles only when its walk would meet nothing but what a program knows: literals and
// named constants, variables, fields whose kind the field access tells in advance, calls of the
// functions of the table, parentheses holding one item, signs, operators whose operands have
// kinds that agree, assignments to plain variables and fields, and items one after the other.
// A call is made as the walk makes it: its leading arguments evaluated in order onto group 35,
// the others left to the function as text, where those that compile on their own are run
// compiled when the function evaluates them. Anything else (arrays, grid cells, a function as an
// assignment's target, kinds that do not agree, a text the walk would refuse) is walked as
// before, so a program gives the results, statuses, reports and effects of the walk of its text.
//
// A text that does not compile is kept prepared, with what its walks read at each operand (the
// function a name stands for included), so that it is walked without being scanned again.
//
// Programs are kept in a bounded cache keyed by their text. A program whose literals were read
// with another _PRECIS, or whose fields' kinds the field access may now tell otherwise, is
// compiled again; registering a function or changing the function table empties the cache;
// variables created or released are resolved again when next used. A program is replaced, never
// changed, and one that is running is kept whole until it ends. A site that keeps a program is
// told by a generation that changes whenever a compiled program is replaced or forgotten.
#pragma once

#include <memory>

#include "engine/core/status.h"
#include "engine/core/str_ref.h"
#include "engine/lang/expression.h"
#include "engine/lang/expression_text.h"
#include "engine/lang/variables.h"

namespace engine {

struct ExprProgram;

// The program of a text, compiled and cached on its first use; null when the text is walked.
// A text that is walked and prepares without fault is kept prepared: its walk is given in *walk
// when asked for (null when the text is not kept), to be held for as long as it is walked.
const ExprProgram* ExprProgramFor(StrRef text, std::shared_ptr<ExprWalk>* walk = nullptr);
// The program of a text evaluated from `site` (expression.h): the one the site keeps while no
// cached program was replaced or forgotten since and its literals were read with the current
// _PRECIS, else ExprProgramFor's, which the site then keeps.
const ExprProgram* ExprProgramAt(EvalSite* site, StrRef text,
                                 std::shared_ptr<ExprWalk>* walk = nullptr);
// Changes whenever what a name followed by '(' means may have changed (the function table).
uint64_t ExprNamesGeneration();
// Runs a program as Evaluate evaluates its text: the result as the newest temporary and its kind,
// or the failure, reported (the caller latches it) with the string area as it was found.
// With `number`, a number result is given there instead, with nothing left on the string area.
[[nodiscard]] Status ExprProgramRun(const ExprProgram& program, ValueKind* kind,
                                    int64_t* number = nullptr);
// Forgets every program.
void ExprProgramsClear();
// EvalNextArgument of an argument that the program of args->program compiled: true, with its
// status (the value left as the newest temporary unless it failed) and its kind, args->pos moved
// past it; false when the argument at args->pos is to be walked.
bool ExprProgramArgument(ArgList* args, ValueKind* kind, Status* status);
// Makes `walk` the kept text that walks read their operands from (null: none), answering the one
// before. A call made by a program runs with the program's text as that text, as a call made by
// the walk of a kept text does, so that the arguments left to the function keep what their walks
// read there.
ExprWalk* ExprWalkSwap(ExprWalk* walk);
// Whether texts are compiled (by default); off, every text is walked, as a reference to compare a
// program with.
void SetExprProgramsEnabled(bool enabled);

}  // namespace engine
