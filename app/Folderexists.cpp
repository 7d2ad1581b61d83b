#include "Folderexists.h"

TFolderExistsForm* FolderExistsForm = nullptr;

namespace {

constexpr TColor kPaleBlue = 0xFFDDDD;  // red DD, green DD, blue FF

const TConflictFormLayout kFolderExistsLayout = {
    "TFolderExistsForm",
    "FolderExistsForm",
    "Folder already exists ",
    fsNormal,
    0,  // border width
    kPaleBlue,
    560,  // client width
    177,  // client height
    "The same named folder already exists. Select the operation for it.",
    false,  // the comparison text (the folder walk writes an empty one) stays on one line
    46,     // comparison height
    105,    // strip height
    14,     // button top
    // Tab order, and the first focus: Update, Replace, Skip, Auto Rename, then the box.
    {{AnswerUpdate, "Update", 13, "PIC_ANSWER_UPDATE"},
     {AnswerReplace, "Replace", 104, "PIC_ANSWER_REPLACE"},
     {AnswerSkip, "Skip", 200, "PIC_ANSWER_SKIP"},
     {AnswerAutoRename, "Auto Rename", 301, "PIC_ANSWER_RENAME"}},
    "Use same selection  for other folder",
    80,   // box top
    273,  // box width
};

}  // namespace

TFolderExistsForm::TFolderExistsForm(TComponent* AOwner) : TConflictForm(AOwner, kFolderExistsLayout) {}
