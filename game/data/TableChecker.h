#pragma once
#include <vector>

#include "game/data/TableProblem.h"

// Reads every table like the game does and lists what is wrong with the data: missing files,
// rows the loaders skip (missing columns, text in numeric columns, repeated levels), lines a
// blank line cuts off, repeated keys the game ignores, levels out of position, and references
// to fighters, skills, chests or stages that do not exist. Reads from CSVReader's folders.
namespace TableChecker {

std::vector<TableProblem> CheckAll();

}  // namespace TableChecker
