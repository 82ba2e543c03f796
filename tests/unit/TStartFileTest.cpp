/*
 * Checks TStartFile::Decide, which takes the paths the program was started with, a language and a
 * Situation and picks one Action for the first path. A table of files written into a temporary
 * tree, plus a named pipe, a missing path and a folder, pins the action, path, set family, set
 * kind and exact refusal text for each one. A second test checks that only the first path is acted
 * on, that the other paths are listed in LeftAlone, and that both texts follow the chosen
 * language.
 */
#include "core/view/TStartFile.h"
#include "core/base/Language.h"

#include "TempTree.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using Action = TStartFile::Action;

// Language chosen by index 2, the one whose texts the expected refusal strings are written in.
TLanguage English() {
    TLanguage language;
    language.Choose(2);
    return language;
}

// Builds the expected refusal from the fixed prefix naming the path plus the reason, so each case
// only spells out its reason.
QString Refused(const QString& path, const QString& reason) {
    return "The file " + path + " cannot be opened: " + reason;
}

TEST(TStartFile, EachKindOfFileGoesWhereItBelongsOrIsRefusedWithItsReason) {
    TempTree tree;
    // The braced marker in the first record's name carries the family; this .set is expected to
    // import as a single TKX set.
    const QString tkxSet = tree.Write("lift.set", "   0\t{TKX---}Lift 3\t    0.00\r\n  12\tStartSpeedUp\t    0.30\r\n");
    const QString vfSets = tree.Write("all.prm", "   0\t{VF-TKX}First\t    0.00\r\n");
    // Same layout with no braced marker, so Decide cannot tell the family and must refuse.
    const QString noMarker = tree.Write("old.set", "   0\tLift 3\t    0.00\r\n");
    // Ten raw bytes with zero bytes inside, passed with an explicit length because the literal
    // would otherwise end at its first zero byte.
    const QString binary = tree.Write("bytes.set", QByteArray("\x7f"
                                                              "ELF\x02\x01\x01\0\0\0",
                                                              10));
    // An empty .prm is refused with the same reason as the binary file.
    const QString empty = tree.Write("empty.prm", "");
    const QString data = tree.Write("runs.dat", "whatever: the data view reads it");
    // Written under FactorySets, which also creates the folder used by the folder case.
    const QString factory = tree.Write("FactorySets/a.fact", "x");
    const QString text = tree.Write("lift.txt", "Saved:\t...\r\n");
    const QString other = tree.Write("notes.doc", "x");
    // Same content as tkxSet but with an upper-case extension; the expected refusal shows that
    // .SET is not taken as a parameter set file.
    const QString upper = tree.Write("LIFT.SET", "   0\t{TKX---}Lift 3\t    0.00\r\n");
    const QString fifo = tree.Path("pipe.set");
    // A named pipe with a .set name is not a regular file; the assert stops the test if the pipe
    // cannot be made.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // Only a path is built and nothing is written, so the file does not exist.
    const QString missing = tree.Path("gone.set");
    const QString folder = tree.Path("FactorySets");

    // The first flag is whether the database is available, and the second is whether the user has
    // the password level to send factory settings, as the noDatabase and userLevel refusals show.
    const TStartFile::Situation all{true, true};
    const TStartFile::Situation noDatabase{false, true};
    const TStartFile::Situation userLevel{true, false};
    // SetFamily and Kind are only compared for ImportSets rows; the other rows carry None and Set,
    // which the loop ignores.
    const struct {
        QString path;
        TStartFile::Situation situation;
        Action what;
        Family family;
        TSetFiles::Kind kind;
        QString refusal;
    } cases[] = {
        {tkxSet, all, Action::ImportSets, Family::Tkx, TSetFiles::Kind::Set, {}},
        {vfSets, all, Action::ImportSets, Family::VfTkx, TSetFiles::Kind::AllSets, {}},
        {data, userLevel, Action::OpenData, Family::None, TSetFiles::Kind::Set, {}},
        {factory, all, Action::SendFactory, Family::None, TSetFiles::Kind::Set, {}},
        {factory, userLevel, Action::Refuse, Family::None, TSetFiles::Kind::Set,
         Refused(factory, "sending factory settings needs a higher password level; enter the password under "
                          "Options / Password (WinTorvex32), then open the file again")},
        {tkxSet, noDatabase, Action::Refuse, Family::None, TSetFiles::Kind::Set,
         Refused(tkxSet, "Database not available")},
        {noMarker, all, Action::Refuse, Family::None, TSetFiles::Kind::Set,
         Refused(noMarker, "it does not say which controller family it belongs to; import it in the TKX or VF-TKX "
                           "parameter window")},
        {binary, all, Action::Refuse, Family::None, TSetFiles::Kind::Set,
         Refused(binary, "it is not a parameter set file")},
        {empty, all, Action::Refuse, Family::None, TSetFiles::Kind::Set,
         Refused(empty, "it is not a parameter set file")},
        {text, all, Action::Refuse, Family::None, TSetFiles::Kind::Set,
         Refused(text, "a text file (.txt) is written for people and cannot be imported; open the .set or .prm file "
                       "instead")},
        {other, all, Action::Refuse, Family::None, TSetFiles::Kind::Set,
         Refused(other, "this program opens data files (.dat), parameter set files (.set, .prm) and factory settings "
                        "files (.fact)")},
        {upper, all, Action::Refuse, Family::None, TSetFiles::Kind::Set,
         Refused(upper, "this program opens data files (.dat), parameter set files (.set, .prm) and factory settings "
                        "files (.fact)")},
        {fifo, all, Action::Refuse, Family::None, TSetFiles::Kind::Set, Refused(fifo, "it is not a regular file")},
        {missing, all, Action::Refuse, Family::None, TSetFiles::Kind::Set, Refused(missing, "it does not exist")},
        {folder, all, Action::Refuse, Family::None, TSetFiles::Kind::Set,
         Refused(folder, "it is a folder, not a file")},
    };
    for (const auto& c : cases) {
        // Adds the path to any failing expectation's message so the broken row can be found.
        SCOPED_TRACE(c.path.toStdString());
        const TStartFile start = TStartFile::Decide({c.path}, English(), c.situation);
        EXPECT_EQ(start.What, c.what);
        EXPECT_EQ(start.Path, c.path);
        EXPECT_EQ(start.Refusal, c.refusal);
        // A single path leaves nothing to report as left alone.
        EXPECT_TRUE(start.LeftAlone.isEmpty());
        if (c.what == Action::ImportSets) {
            EXPECT_EQ(start.SetFamily, c.family);
            EXPECT_EQ(start.Kind, c.kind);
        }
    }
}

TEST(TStartFile, TheFirstFileIsOpenedAndTheRestAreNamedAsLeftAlone) {
    TempTree tree;
    const QString data = tree.Write("runs.dat", "x");
    // No paths at all gives Nothing.
    EXPECT_EQ(TStartFile::Decide({}, English(), {true, true}).What, Action::Nothing);

    // Only the first path is judged; the later ones are just listed, even one that does not exist.
    const TStartFile start = TStartFile::Decide({data, "/nowhere/b.set", "c.fact"}, English(), {true, true});
    EXPECT_EQ(start.What, Action::OpenData);
    EXPECT_EQ(start.Path, data);
    // Carriage returns separate the heading from the paths and each path from the next.
    EXPECT_EQ(start.LeftAlone, "Only the first file was opened; these were left alone:\r/nowhere/b.set\rc.fact");

    // The reason speaks the program's language.
    TLanguage german;
    // Index 1 gives the German texts checked below.
    german.Choose(1);
    // A refused first file still lists the remaining paths as left alone.
    const TStartFile refused = TStartFile::Decide({"/nowhere/a.set", data}, german, {true, true});
    EXPECT_EQ(refused.Refusal, "Die Datei /nowhere/a.set kann nicht geöffnet werden: sie existiert nicht");
    EXPECT_EQ(refused.LeftAlone, "Nur die erste Datei wurde geöffnet; diese blieben unberührt:\r" + data);
}

} // namespace
