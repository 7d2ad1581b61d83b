// The question asked when a file that a Copy or Cut run is about to create already exists: four
// answers, a box that lets the answer stand for the following files, and the side Auto Rename renames.
// Its parts, its handlers and the answer codes are those of every conflict dialog (Conflictform.h).
#pragma once

#include "Conflictform.h"

class TFileExistsForm : public TConflictForm {
public:
    explicit TFileExistsForm(TComponent* AOwner);
};

extern TFileExistsForm* FileExistsForm;
