#pragma once

#include "core/base/Family.h"
#include "core/params/TSetFiles.h"

#include <QString>
#include <QStringList>

class TLanguage;

// What the program does with the file it was started with (a double-click in the file manager,
// or "WinTorvex32 FILE"): a data file opens in the data view, a set file or an all-sets file is
// imported into the window of the family its marker names, a factory-settings file opens in the
// sender. Anything else is refused with the file's name and the reason, before a window opens.
struct TStartFile {
    enum class Action { Nothing, OpenData, ImportSets, SendFactory, Refuse };

    // What the running program allows now.
    struct Situation {
        bool DatabaseAvailable = false;
        bool FactorySenderShown = false; // the password level shows the factory sender's menu item
    };

    Action What = Action::Nothing;
    QString Path;                                // the file acted on (the first one given)
    Family SetFamily = Family::None;             // ImportSets: the window it goes into
    TSetFiles::Kind Kind = TSetFiles::Kind::Set; // ImportSets: set file or all-sets file
    QString Refusal;                             // Refuse: the message, naming the file and the reason
    QString LeftAlone;                           // the files after the first, told; empty when none

    // Looks at the first file (type, extension, whether it can be read, and for a set file the
    // family marker of its first line) without changing anything.
    static TStartFile Decide(const QStringList& files, const TLanguage& language, const Situation& situation);
};
