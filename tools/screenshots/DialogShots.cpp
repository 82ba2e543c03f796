/*
 * Poses the program's windows for the screenshot tool and saves pictures of them. The tool saves a
 * range error message and the port chooser, and it saves the main window and the lower part of the
 * TKX parameter window showing a receive summary. Helpers add one set of default values to the
 * parameter database, reserve the standard port for both parameter windows, and put a controller
 * description into the status line.
 */
#include "DialogShots.h"
#include "ShotFiles.h"

#include "core/app/TConfiguration.h"
#include "core/base/Language.h"
#include "core/base/Records.h"
#include "core/params/TParameterDatabase.h"
#include "core/params/TParameterEditing.h"
#include "core/params/TTable.h"
#include "core/params/TransferRemarks.h"
#include "gui/app/GuiFeedback.h"
#include "gui/app/TDlgSelectCommPort.h"
#include "gui/app/TFormMain.h"
#include "gui/app/TProgram.h"
#include "gui/app/TStatusLine.h"
#include "gui/params/TViewITKXParameter.h"
#include "gui/params/TViewTKXParameter.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

bool TakeDialogShots(TProgram& program, const QString& prefix) {
    bool ok = true;
    const TLanguage& language = program.Configuration().Language();
    // The range message as the TKX window shows it for a relevelling speed typed too high.
    TViewParameter* window = program.Windows().ViewTKXParameter();
    // The message text is the field's caption, a carriage return, and the limit text built from
    // the prefix "Max. = " and value 2, converted for display, with the TKX window as parent.
    QMessageBox box(QMessageBox::Critical, language.Text(Record::RangeError),
                    GuiFeedback::ForDisplay(window->CaptionOf(QStringLiteral("EditRelevelUp")) + QLatin1Char('\r') +
                                            TParameterEditing::LimitText(QStringLiteral("Max. = "), 2)),
                    QMessageBox::Ok, window);
    GuiFeedback::FitCaption(box);
    ok = SaveWindowShot(&box, prefix + "range-message.png", true) && ok;

    TDlgSelectCommPort ports(language, &program.MainWindow());
    // As the chooser is asked: the port last chosen first, and so preselected.
    ports.SetPorts({QStringLiteral("/dev/ttyUSB0"), QStringLiteral("/dev/ttyS0"), QStringLiteral("/dev/rfcomm0")});
    ok = SaveWindowShot(&ports, prefix + "port-selection.png", true) && ok;
    return ok;
}

// Switches the database to the family so the set table is that family's, inserts one row, and for
// every metadata row sets the field named in FieldName to that row's Default; after posting, the
// family is reset to None.
void AddCompleteSet(TProgram& program, Family family) {
    TParameterDatabase& database = program.Database();
    database.SetParameterFamily(family);
    TTable& metadata = database.TableParameterDBSettings();
    TTable& sets = database.SetTable(family);
    sets.Insert();
    for (metadata.First(); !metadata.Eof(); metadata.Next()) {
        sets.SetFieldFloat(metadata.FieldAsText(QStringLiteral("FieldName")),
                           metadata.FieldAsFloat(QStringLiteral("Default")));
    }
    sets.Post();
    database.SetParameterFamily(Family::None);
}

PortReservation ConnectParameterWindows(TProgram& program) {
    PortReservation port = program.Configuration().SelectPort(); // the standard port: nobody is asked
    // The status line shows a fixed port name, whatever port was reserved.
    program.Status().SetPort(QStringLiteral("/dev/ttyUSB0"));
    program.Windows().ViewTKXParameter()->SetPort(port.Get());
    program.Windows().ViewITKXParameter()->SetPort(port.Get());
    return port;
}

void ShowController(TProgram& program, Family family) {
    const TLanguage& language = program.Configuration().Language();
    // Produces "<connected controller>: <family>  ( <software version>: 2.220 )" using the
    // language's own words.
    program.Status().SetController(language.Text(Record::ConnectedController) + QStringLiteral(": ") +
                                   FamilyName(family) + QStringLiteral("  ( ") +
                                   language.Text(Record::SoftwareVersion) + QStringLiteral(": 2.220 )"));
}

bool TakeStatusLineShot(TProgram& program, const QString& prefix) {
    // The main window alone: its status line, which the menu picture covers.
    program.MainWindow().show();
    // Lets the shown main window lay out and paint before it is grabbed.
    QApplication::processEvents();
    const bool mainSaved = SavePicture(program.MainWindow().grab(), prefix + QStringLiteral("main-window.png"));

    ShowController(program, Family::Tkx);
    TViewParameter* window = program.Windows().ViewTKXParameter();
    window->show();
    window->resize(1180, window->height()); // room for the whole remark
    auto* line = window->findChild<TStatusLine*>(QStringLiteral("StatusLine"));
    // Only the read count is set, to 55; the other counts keep their defaults.
    TTransferCounts counts;
    counts.Read = 55;
    line->SetRemark(ReceiveSummary(TTransferOutcome::Saved, counts, program.Configuration().Language()));
    QApplication::processEvents();
    // From the row of buttons down.
    const int top = window->findChild<QPushButton*>(QStringLiteral("BtnRead"))->mapTo(window, QPoint(0, 0)).y() - 6;
    const QPixmap picture = window->grab(QRect(0, top, window->width(), window->height() - top));
    window->hide();
    // Succeeds only if both pictures were saved.
    return SavePicture(picture, prefix + QStringLiteral("status-line.png")) && mainSaved;
}
