// Short names of the five operations for the run tests.
#pragma once

#include "Operation.h"

constexpr TOperation opCopy = TOperation::Copy;
constexpr TOperation opCut = TOperation::Cut;
constexpr TOperation opTrash = TOperation::Trash;
constexpr TOperation opDelete = TOperation::Delete;
constexpr TOperation opCrush = TOperation::Crush;
