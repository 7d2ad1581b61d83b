// The five operations of a run and what sets them apart. The value of each is its operation code:
// the order of the radio buttons and the `Tag` of each operation button and picture.
#pragma once

enum class TOperation { Copy = 0, Cut = 1, Trash = 2, Delete = 3, Crush = 4 };

// Every operation, in code order.
constexpr TOperation kOperations[] = {TOperation::Copy, TOperation::Cut, TOperation::Trash, TOperation::Delete,
                                      TOperation::Crush};
constexpr int kOperationCount = sizeof kOperations / sizeof kOperations[0];

constexpr int OperationCode(TOperation op) { return static_cast<int>(op); }

// The operation of a code (a control's Tag); a code that names none is Copy.
constexpr TOperation OperationOfCode(int code) {
    return code >= 0 && code < kOperationCount ? kOperations[code] : TOperation::Copy;
}

// Copy and Cut write to the destination.
constexpr bool Copies(TOperation op) { return op == TOperation::Copy || op == TOperation::Cut; }
// They alone need one: the other operations leave nothing behind.
constexpr bool NeedsDestination(TOperation op) { return Copies(op); }
// Cut, Move to trash, Delete and Crush take the sources away.
constexpr bool RemovesSources(TOperation op) { return op != TOperation::Copy; }
// Move to trash, Delete and Crush: nothing is written, and a file may be reached by its short name.
constexpr bool Destroys(TOperation op) { return !Copies(op); }
