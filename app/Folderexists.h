// The question asked when a subfolder that a Copy or Cut run is about to create already exists: four
// answers, a box that lets the answer stand for the following folders, and the side Auto Rename renames.
// Its parts, its handlers and the answer codes are those of every conflict dialog (Conflictform.h).
#pragma once

#include "Conflictform.h"

// The folder dialog answers with the codes of Conflictform.h; its first one is called Replace.
constexpr int AnswerReplace = AnswerOverwrite;

class TFolderExistsForm : public TConflictForm {
public:
    explicit TFolderExistsForm(TComponent* AOwner);
};

extern TFolderExistsForm* FolderExistsForm;
