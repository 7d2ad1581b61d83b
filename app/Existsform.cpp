#include "Existsform.h"

TFileExistsForm* FileExistsForm = nullptr;

namespace {

constexpr TColor kPaleGreen = 0xDDFFDD;  // red DD, green FF, blue DD

const TConflictFormLayout kFileExistsLayout = {
    "TFileExistsForm",
    "FileExistsForm",
    "File already exists ",
    fsStayOnTop,
    3,  // border width
    kPaleGreen,
    513,  // client width
    172,  // client height
    "The same named file already exists. Select the operation for it.",
    true,  // the comparison of the two files wraps
    54,    // comparison height
    92,    // strip height
    6,     // button top
    {{AnswerOverwrite, "Overwrite", 16, "PIC_ANSWER_OVERWRITE"},
     {AnswerSkip, "Skip", 104, "PIC_ANSWER_SKIP"},
     {AnswerUpdate, "Update", 197, "PIC_ANSWER_UPDATE"},
     {AnswerAutoRename, "Auto Rename", 285, "PIC_ANSWER_RENAME"}},
    "Use same selection  for other files",
    72,   // box top
    201,  // box width
};

}  // namespace

TFileExistsForm::TFileExistsForm(TComponent* AOwner) : TConflictForm(AOwner, kFileExistsLayout) {}
