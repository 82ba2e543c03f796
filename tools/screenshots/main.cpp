// Takes the screenshots of the documentation: the real windows, offscreen, in a
// fresh home with the given language. Usage: torvex-screenshots OUTPUT_DIR LANGUAGE_VALUE PREFIX
#include "CompareShots.h"
#include "DataViewShots.h"
#include "DialogShots.h"
#include "FactoryScreenshots.h"
#include "core/params/TParameterDatabase.h"
#include "gui/access/TPasswordForm.h"
#include "gui/app/TApplication.h"
#include "gui/app/TDlgConfiguration.h"
#include "gui/app/TFormMain.h"
#include "gui/app/THelpViewer.h"
#include "gui/app/TProgram.h"
#include "gui/params/TViewITKXParameter.h"
#include "gui/params/TViewTKXParameter.h"
#include "gui/service/TAboutBox.h"

#include "PrintoutShots.h"
#include "ServiceShots.h"

#include "ManualClock.h"
#include "core/base/Feedback.h"

#include <QApplication>

#include <QDir>
#include <QMenu>
#include <QPainter>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>

#include "ShotFiles.h"

#include <algorithm>
#include <initializer_list>

namespace {
// Shows the window, fits it to its contents and lets pending events run so the grab holds the
// finished layout. The window is left shown and nothing is saved, so each caller passes the
// picture to SavePicture and hides the window itself.
QPixmap Grab(QWidget* window) {
    window->show();
    window->adjustSize();
    QApplication::processEvents();
    return window->grab();
}
} // namespace

// Builds a throwaway home with a config file, starts a TProgram wired to fixed ports, a manual
// clock and a printing feedback, then takes every shot group in turn. Returns 2 on bad usage, 1 if
// any save failed and 0 otherwise.
int main(int argc, char* argv[]) {
    // A platform set from outside, such as a real X server for scripts/xshots, is kept; only an
    // unset variable falls back to offscreen, and it must be set before the application object is
    // built.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    TApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    // The program name plus exactly three arguments are required.
    if (arguments.size() != 4) {
        std::fputs("usage: torvex-screenshots OUTPUT_DIR LANGUAGE_VALUE PREFIX\n", stderr);
        return 2;
    }
    const QString out = arguments[1];
    // With OUTPUT_DIR "shots" and PREFIX "de" this gives "shots/de-", so files become
    // "shots/de-main-menu.png", the "-NAME.png" ending SavePicture matches against
    // TORVEX_SHOT_STOP.
    const QString prefix = out + QLatin1Char('/') + arguments[3] + QLatin1Char('-');
    QDir().mkpath(out);
    // The temporary home is removed when main returns, after the program built on it has been
    // destroyed.
    QTemporaryDir home;
    QDir().mkpath(home.path() + "/Faldmark/WinTorvex32");
    QFile config(home.path() + "/Faldmark/WinTorvex32/WinTorvex32.config");
    config.open(QIODevice::WriteOnly);
    // The config sets the requested language and enables /dev/ttyUSB0 as the standard port,
    // written before TProgram is built on this home.
    config.write("[Language]\nLanguageValue=" + arguments[2].toLatin1() +
                 "\n[/dev/ttyUSB0]\nStandardPortEnabled=1\nStandardPort=/dev/ttyUSB0\n");
    config.close();

    // What a window would have shown in a box is printed, so a shot of a failed step is noticed.
    struct ShotFeedback : UnattendedFeedback {
        // Prints the box, then lets the base class choose the answer, so unattended behaviour
        // stays unchanged.
        MessageAnswer ShowMessage(MessageKind kind, const QString& caption, const QString& text,
                                  MessageButtons buttons) override {
            std::fprintf(stderr, "box: %s: %s\n", qPrintable(caption), qPrintable(QString(text).replace('\r', ' ')));
            return UnattendedFeedback::ShowMessage(kind, caption, text, buttons);
        }
    } feedback;
    ManualClock clock;
    TProgram::Options options;
    options.Environment.ExecutablePath = QCoreApplication::applicationDirPath() + "/../bin/WinTorvex32";
    options.Environment.DocumentsFolder = home.path();
    // Two fixed candidates, and every port reports that it opens, so port-related windows work
    // without hardware.
    options.Environment.PortCandidates = [] { return QStringList{"/dev/ttyS0", "/dev/ttyUSB0"}; };
    options.Environment.PortOpens = [](const QString&) { return true; };
    options.Ui = &feedback;
    options.Time = &clock;
    // The feedback and clock are declared before the program, so they outlive it.
    TProgram program(std::move(options));
    // Each step is written as "save && ok", so the save is always evaluated even after an earlier
    // failure, and ok keeps any false.
    bool ok = true;

    // The main window with its Parameters menu and the Load / Save submenu open.
    TFormMain& main = program.MainWindow();
    main.resize(1000, main.height());
    main.show();
    QApplication::processEvents();
    // The plain window strip is grabbed before any menu opens, so it serves as the background of
    // the composed picture.
    const QPixmap strip = main.grab();
    auto* button = main.findChild<QToolButton*>("ToolButtonMenuMainParameter");
    QMenu* menu = button->menu();
    menu->popup(button->mapToGlobal(QPoint(0, button->height())));
    QMenu* submenu = main.findChild<QMenu*>("MenuParameterLoadSave");
    // Where the submenu pops up does not matter; its place in the picture is drawn by hand from
    // the entry geometry below.
    submenu->popup(QPoint(0, 0));
    QApplication::processEvents();
    const QPixmap menuPicture = menu->grab();
    const QPixmap submenuPicture = submenu->grab();
    // The Load / Save entry's rectangle in menu coordinates gives the vertical offset at which the
    // submenu is drawn.
    const QRect loadSave = menu->actionGeometry(submenu->menuAction());
    // The menu drops from its button, over the status line below the menu bar.
    const int menuTop = button->mapTo(&main, QPoint(0, button->height())).y();
    // Width and height cover both the strip and the menus, plus 8 pixels below. Example: strip
    // 1000x60, button at x 10, menuTop 60, menu 200x300, entry top 40, submenu 150x100 gives
    // max(1000, 360) = 1000 by max(60, 60 + max(300, 140)) + 8 = 368.
    QPixmap canvas(
        std::max(strip.width(), button->x() + menuPicture.width() + submenuPicture.width()),
        std::max(strip.height(), menuTop + std::max(menuPicture.height(), loadSave.top() + submenuPicture.height())) +
            8);
    canvas.fill(QColor(0xe8, 0xe8, 0xe8));
    QPainter painter(&canvas);
    painter.drawPixmap(0, 0, strip);
    painter.drawPixmap(button->x(), menuTop, menuPicture);
    // The submenu overlaps the menu by 4 pixels and its top lines up with the Load / Save entry.
    painter.drawPixmap(button->x() + menuPicture.width() - 4, menuTop + loadSave.top(), submenuPicture);
    painter.end();
    ok = SavePicture(canvas, prefix + "main-menu.png") && ok;
    menu->hide();
    submenu->hide();

    TDlgConfiguration* settings = program.Windows().Configuration();
    auto* pages = settings->findChild<QTabWidget*>("PageControlConfiguration");
    const char* const pageNames[] = {"settings-general", "settings-delays", "settings-serial", "settings-language"};
    // The file names follow the tab order of the configuration pages by index.
    for (int page = 0; page < 4; ++page) {
        pages->setCurrentIndex(page);
        ok = SavePicture(Grab(settings), prefix + pageNames[page] + ".png") && ok;
    }
    settings->hide();
    ok = SavePicture(Grab(program.Windows().PasswordForm()), prefix + "password.png") && ok;
    program.Windows().PasswordForm()->hide(); // under a window manager it would stand behind later shots

    // Both parameter windows with a set in them, every page.
    const PortReservation parameterPort = ConnectParameterWindows(program);
    for (Family family : {Family::Tkx, Family::VfTkx}) {
        AddCompleteSet(program, family);
        ShowController(program, family);
        TTable& sets = program.Database().SetTable(family);
        // The shown values are written between Edit and Post so the parameter windows display
        // them.
        sets.Edit();
        sets.SetFieldText("Name", family == Family::Tkx ? "Shaft A - TKX 3" : "Shaft B - VF-TKX 1");
        sets.SetFieldText("Description", "Commissioning 2026-12-10");
        sets.SetFieldText("InfoMemo",
                          "Software version:\t2.220\t\rHardware version:\t1.200\t\rSerial number:\t000004711\t\r"
                          "Power on:\t     1532\t\rDrive up:\t    48211\t\r");
        sets.SetFieldText("ErrorMemo", "Error 1:\t12 h \t\rError 2:\t31 h \t\rError 3:\t0 h \t\r");
        for (const char* field : {"FastUp", "FastDn"}) {
            sets.SetFieldFloat(field, 8.0);
        }
        sets.SetFieldFloat("ValveType", family == Family::Tkx ? 3 : 9);
        sets.Post();
        QDialog* window = family == Family::Tkx ? static_cast<QDialog*>(program.Windows().ViewTKXParameter())
                                                : static_cast<QDialog*>(program.Windows().ViewITKXParameter());
        static_cast<TViewParameter*>(window)->PrepareWindow();
        window->show();
        // The size hint is used but never smaller than 900x640.
        window->resize(window->sizeHint().expandedTo(QSize(900, 640)));
        auto* tabs = window->findChild<QTabWidget*>(family == Family::Tkx ? "PageControlTKX" : "PageControlITKX");
        const char* const names[] = {"up", "down", "options", "information"};
        for (int page = 0; page < tabs->count(); ++page) {
            tabs->setCurrentIndex(page);
            QApplication::processEvents();
            // The page index picks the file suffix from names, so "tkx-up.png" holds the first
            // tab.
            ok = SavePicture(window->grab(),
                             prefix + (family == Family::Tkx ? "tkx-" : "vftkx-") + names[page] + ".png") &&
                 ok;
        }
        window->hide();
    }
    // Photographed under a real X server (scripts/xshots), only the group holding the one shot asked
    // for is taken: the windows of the others would stand in front of it.
    const QString stopAt = qEnvironmentVariable("TORVEX_SHOT_STOP");
    // With no stop shot every group is taken; otherwise only a group listing that exact name runs.
    // Example: TORVEX_SHOT_STOP=about runs only the About group, while the shots taken above this
    // point are always taken.
    const auto wanted = [&stopAt](std::initializer_list<const char*> shots) {
        return stopAt.isEmpty() ||
               std::any_of(shots.begin(), shots.end(), [&stopAt](const char* shot) { return stopAt == shot; });
    };
    if (wanted({"parameter-list", "vftkx-printout-first", "vftkx-printout-last", "vftkx-service-report"})) {
        ok = SavePrintoutShots(program, prefix) && ok;
    }
    if (wanted({"port-selection", "range-message", "main-window", "status-line"})) {
        ok = TakeDialogShots(program, prefix) && ok;
        ok = TakeStatusLineShot(program, prefix) && ok;
    }
    if (wanted({"about"})) {
        ok = SavePicture(Grab(program.Windows().About()), prefix + "about.png") && ok;
        program.Windows().About()->hide();
    }
    if (wanted({"pelvor-login", "pelvor-change", "zero-point", "special-test"})) {
        ok = TakeServiceShots(program, clock, prefix) && ok;
    }
    if (wanted({"help"})) {
        program.Windows().Help()->ShowContext(242);
        program.Windows().Help()->resize(900, 560);
        program.Windows().Help()->show();
        QApplication::processEvents();
        ok = SavePicture(program.Windows().Help()->grab(), prefix + "help.png") && ok;
    }
    if (wanted({"factory-editor", "factory-sender"})) {
        // The factory shots also get the home path, unlike the other groups.
        ok = TakeFactoryScreenshots(program, clock, prefix, home.path()) && ok;
    }
    if (wanted({"dataview-live", "dataview-picture", "zoom", "curve-printout", "curves-reference"})) {
        ok = TakeDataViewShots(program, prefix) && ok;
    }
    if (wanted({"compare", "logbook"})) {
        ok = TakeCompareShots(program, clock, prefix) && ok;
    }
    // Shots that save successfully still give exit code 1 if any single save failed.
    return ok ? 0 : 1;
}
