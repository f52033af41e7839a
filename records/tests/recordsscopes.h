#pragma once
// What the records database tests install for their run: a scripted
// prompter and a recording desk behind the data module.
#include "dbmodulefixture.h"

struct RecordsScopes {
    ScriptedPrompter prompter;
    Prompt::Scope prompt { &prompter };
    DbModuleTest::RecordingDesk desk;
    DbModuleTest::DeskScope deskScope { &desk };
};
