/*
 * Builds the main window as a fixed-height strip whose only visible toolbar holds one pop-up
 * button per top-level menu. Each menu item is routed to a handler that opens a window from
 * TProgramWindows or sends one controller command. SetWindows must be called before any menu
 * handler runs, since most handlers dereference m_windows directly; only ShowHelp and closeEvent
 * test it for null. Every menu and item carries a help context property that the event filter
 * reads when F1 is pressed in an open menu. Windows that need a port hold a PortReservation from
 * the configuration while they are shown, and start-up files are routed through TStartFile to the
 * matching window.
 */
#include "gui/app/TFormMain.h"
#include "gui/app/SlotGuard.h"

#include "core/access/TControllerPassword.h"
#include "gui/access/TPasswordForm.h"
#include "gui/access/TPasswordPelvorChangeForm.h"
#include "gui/access/TPasswordPelvorForm.h"
#include "gui/app/TDlgConfiguration.h"
#include "gui/app/THelpViewer.h"
#include "gui/app/TProgram.h"
#include "gui/app/TStatusLine.h"
#include "gui/factory/TEditFactorySettingsForm.h"
#include "gui/factory/TSaveFactorySettingsForm.h"
#include "gui/params/TParamConfigForm.h"
#include "gui/params/TViewITKXParameter.h"
#include "gui/params/TViewTKXParameter.h"
#include "gui/service/TAboutBox.h"
#include "gui/service/TFormLogbook.h"
#include "gui/service/TFormSpecialTest.h"
#include "gui/service/TFormZeroPoint.h"
#include "gui/view/TFormViewDataCollect.h"

#include "core/app/ControllerCommands.h"
#include "core/app/TConfiguration.h"
#include "core/base/Clock.h"
#include "core/base/Feedback.h"
#include "core/base/Language.h"
#include "core/base/Records.h"
#include "core/view/TStartFile.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace {
// Name of the dynamic property that holds each menu's and item's help context number; AddMenu,
// AddItem and eventFilter all go through it.
const char* const kHelpContext = "helpContext";
}

// Example: with a Version text of "Version", the caption reads "WinTorvex32 - Version: " followed
// by ProgramVersion and two spaces; ConfirmOverwrite trims those spaces off.
QString TFormMain::Caption(const TLanguage& language) {
    return QStringLiteral("WinTorvex32 - ") + language.Text(Record::Version) + QStringLiteral(": ") +
           TConfiguration::ProgramVersion + QStringLiteral("  ");
}

QString TFormMain::Text(int record) const {
    return m_configuration.Language().Text(record);
}

TFormMain::TFormMain(TConfiguration& configuration, Feedback& feedback, Clock& clock, QWidget* parent)
    : QMainWindow(parent), m_configuration(configuration), m_feedback(feedback), m_clock(clock) {
    setObjectName(QStringLiteral("FormMain"));

    m_standardBar = new QToolBar(this);
    m_standardBar->setObjectName(QStringLiteral("ToolBarStandard"));
    m_standardBar->hide(); // never shown: every function lives in the menus
    // Disabling the toggle action means the bar cannot be switched on through the window's toolbar
    // toggles.
    m_standardBar->toggleViewAction()->setEnabled(false);
    m_menuBar = new QToolBar(this);
    m_menuBar->setObjectName(QStringLiteral("ToolBarMenu"));
    m_menuBar->setMovable(false);
    m_menuBar->setFloatable(false);
    m_menuBar->toggleViewAction()->setEnabled(false);
    m_menuBar->setContextMenuPolicy(Qt::PreventContextMenu);
    addToolBar(m_menuBar);

    // Passes the current language index back to SetLanguageIndex before any text is read through
    // Language() below.
    m_configuration.SetLanguageIndex(m_configuration.GetLanguageIndex());
    setWindowTitle(Caption(m_configuration.Language()));

    auto* menuMain = new QMenu(this);
    menuMain->setObjectName(QStringLiteral("MenuMain"));

    // The last number is the help context that F1 opens; 0 opens the help at its start.
    QMenu* file = AddMenu(menuMain, "MenuFile", Text(5), 210);
    AddItem(file, "MenuFileExit", Text(6), 211, &TFormMain::MenuFileExitClick);

    QMenu* parameter = AddMenu(menuMain, "MenuParameter", Text(7), 220);
    AddItem(parameter, "MenuParameterTKX", Text(8), 221, &TFormMain::MenuParameterTKXClick);
    AddItem(parameter, "MenuParameterITKX", Text(9), 222, &TFormMain::MenuParameterITKXClick);
    QMenu* loadSave = AddMenu(parameter, "MenuParameterLoadSave", Text(202), 223);
    AddItem(loadSave, "SubMenuLoadFactorySettings", Text(203), 224, &TFormMain::SubMenuLoadFactorySettingsClick);
    // Items with context 0 have no ctx anchor, so F1 on them shows the help from the top.
    AddItem(loadSave, "SubMenuEditFactorySettings", Text(309), 0, &TFormMain::SubMenuEditFactorySettingsClick);
    AddItem(loadSave, "SubMenuSaveFactorySettings", Text(275), 0, &TFormMain::SubMenuSaveFactorySettingsClick);
    AddItem(loadSave, "SubMenuLoadUserSettings", Text(204), 225, &TFormMain::SubMenuLoadUserSettingsClick);
    AddItem(loadSave, "SubMenuSaveUserSettings", Text(205), 226, &TFormMain::SubMenuSaveUserSettingsClick);
    AddItem(parameter, "MenuParameterReset", Text(227), 227, &TFormMain::MenuParameterResetClick);

    QMenu* data = AddMenu(menuMain, "MenuData", Text(10), 230);
    AddItem(data, "MenuDataCollect", Text(12), 231, &TFormMain::MenuDataCollectClick);

    QMenu* extras = AddMenu(menuMain, "MenuMainExtras", Text(13), 240);
    AddItem(extras, "MenuMainPasswortWinTorvex32", Text(14) + QStringLiteral(" (WinTorvex32)"), 241,
            &TFormMain::MenuMainPasswortWinTorvex32Click);
    // The Pelvor submenu and all of its items share context 245, as does the special test item
    // further down.
    QMenu* pelvor = AddMenu(extras, "MenuMainPasswordPelvor", Text(14) + QStringLiteral(" (Pelvor)"), 245);
    AddItem(pelvor, "SubMenuPwPelvorLogin", Text(290), 245, &TFormMain::SubMenuPwPelvorLoginClick);
    AddItem(pelvor, "SubMenuPwPelvorLogout", Text(291), 245, &TFormMain::SubMenuPwPelvorLogoutClick);
    AddItem(pelvor, "SubMenuPwPelvorChange", Text(292), 245, &TFormMain::SubMenuPwPelvorChangeClick);
    AddItem(pelvor, "SubMenuPwPelvorReadLevel", Text(293), 245, &TFormMain::SubMenuPwPelvorReadLevelClick);
    AddItem(pelvor, "SubMenuPwPelvorReadCode", Text(295), 245, &TFormMain::SubMenuPwPelvorReadCodeClick);
    AddItem(extras, "MenuMainConfiguration", Text(15), 242, &TFormMain::MenuMainConfigurationClick);
    AddItem(extras, "MenuMainParameterList", Text(230), 243, &TFormMain::MenuMainParameterListClick);
    AddItem(extras, "MenuMainZeroPoint", Text(17), 244, &TFormMain::MenuMainZeroPointClick);
    AddItem(extras, "MenuMainSpecialTest", Text(18), 245, &TFormMain::MenuMainSpecialTestClick);
    AddItem(extras, "MenuMainLogbook", Text(Record::Logbook), 0, &TFormMain::MenuMainLogbookClick);

    QMenu* help = AddMenu(menuMain, "MenuMainHelp", Text(19), 0);
    AddItem(help, "MenuMainContents", Text(228), 0, &TFormMain::MenuMainContentsClick);
    AddItem(help, "MenuMainAbout", Text(20), 0, &TFormMain::MenuMainAboutClick);

    // The buttons appear on the bar in the order they are added here.
    AddMenuButton(QStringLiteral("ToolButtonMenuMainFile"), file);
    AddMenuButton(QStringLiteral("ToolButtonMenuMainParameter"), parameter);
    AddMenuButton(QStringLiteral("ToolButtonMenuMainData"), data);
    AddMenuButton(QStringLiteral("ToolButtonMenuMainSerialLine"), extras);
    AddMenuButton(QStringLiteral("ToolButtonMenuMainHelp"), help);

    // The window starts with the menu state for password level 1 until ApplyMenuState is called
    // again.
    ApplyMenuState(TPasswordLevel::MenuFor(1));

    // Only as tall as the menu bar: every function opens its own window.
    const int height = m_menuBar->sizeHint().height();
    setMinimumHeight(height);
    setMaximumHeight(height);
}

void TFormMain::SetStatus(TSessionStatus* status) {
    // ShowParameterWindow later tells m_status the name of the reserved port.
    m_status = status;
    auto* line = new TStatusLine(m_configuration.Language(), status, this);
    setStatusBar(line);
    // Still only as tall as its bars.
    const int height = m_menuBar->sizeHint().height() + line->sizeHint().height();
    setMinimumHeight(height);
    setMaximumHeight(height);
}

QMenu* TFormMain::AddMenu(QMenu* parent, const QString& objectName, const QString& caption, int helpContext) {
    auto* menu = new QMenu(caption, this);
    menu->setObjectName(objectName);
    // The menu's own action gets the same name and help context, so F1 on a highlighted submenu
    // entry in the parent menu finds that submenu's context.
    menu->menuAction()->setObjectName(objectName);
    menu->menuAction()->setProperty(kHelpContext, helpContext);
    // Every menu, submenus included, passes its key presses to eventFilter, which is how F1
    // reaches the help.
    menu->installEventFilter(this);
    parent->addMenu(menu);
    return menu;
}

QAction* TFormMain::AddItem(QMenu* menu, const QString& objectName, const QString& caption, int helpContext,
                            void (TFormMain::*handler)()) {
    QAction* action = menu->addAction(caption);
    action->setObjectName(objectName);
    action->setProperty(kHelpContext, helpContext);
    // A null handler leaves the item without a connected slot.
    if (handler != nullptr) {
        GuardedConnect(action, &QAction::triggered, this, handler);
    }
    return action;
}

QToolButton* TFormMain::AddMenuButton(const QString& objectName, QMenu* menu) {
    auto* button = new QToolButton(m_menuBar);
    button->setObjectName(objectName);
    button->setText(menu->title());
    button->setMenu(menu);
    button->setPopupMode(QToolButton::InstantPopup);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setAutoRaise(true);
    // Every language's buttons size themselves to their captions: fixed widths spread the short
    // Chinese captions far apart.
    m_menuBar->addWidget(button);
    return button;
}

void TFormMain::ApplyMenuState(const TPasswordLevel::MenuState& state) {
    // The configuration and zero-point items are listed with a fixed true, so every call to
    // ApplyMenuState makes them visible and enabled again.
    const std::pair<const char*, bool> items[] = {{"MenuMainConfiguration", true},
                                                  {"MenuMainParameterList", state.ParameterList},
                                                  {"MenuMainZeroPoint", true},
                                                  {"MenuMainSpecialTest", state.SpecialTest},
                                                  {"SubMenuSaveFactorySettings", state.SaveFactorySettings},
                                                  {"SubMenuEditFactorySettings", state.EditFactorySettings}};
    for (const auto& [name, shown] : items) {
        // findChild searches all descendants, which reaches actions owned by the menus; a name
        // that is not found is skipped.
        if (auto* action = findChild<QAction*>(QLatin1String(name))) {
            action->setVisible(shown);
            action->setEnabled(shown);
        }
    }
}

bool TFormMain::eventFilter(QObject* watched, QEvent* event) {
    // F1 on a menu item opens the help at that item's context.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F1) {
        // This acts only while a menu has a highlighted action; F1 anywhere else falls through to
        // the default filter. The menu is closed before the help window opens.
        if (auto* menu = qobject_cast<QMenu*>(watched); menu != nullptr && menu->activeAction() != nullptr) {
            const int context = menu->activeAction()->property(kHelpContext).toInt();
            menu->close();
            ShowHelp(context);
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TFormMain::closeEvent(QCloseEvent* event) {
    QMainWindow::closeEvent(event);
    // If the base handler rejected the close, everything keeps running.
    if (!event->isAccepted()) {
        return;
    }
    // The program ends with its main window: the help viewer must not keep it alive.
    if (m_windows != nullptr && m_windows->HelpIfMade() != nullptr) {
        m_windows->HelpIfMade()->close();
    }
    QCoreApplication::quit();
}

void TFormMain::ShowHelp(int helpContext) {
    // Before SetWindows there is no help viewer, so the call does nothing; eventFilter still
    // consumes the F1 key press.
    if (m_windows != nullptr) {
        m_windows->Help()->ShowContext(helpContext);
    }
}

bool TFormMain::CheckDatabase() {
    if (m_configuration.DatabaseAvailable) {
        return true;
    }
    m_feedback.ShowMessage(MessageKind::Error, Text(Record::Error), Text(Record::DatabaseNotAvailable),
                           MessageButtons::Ok);
    return false;
}

template <typename Window> void TFormMain::ShowWithPort(Window& window) {
    // The reservation lives until the function returns; SetPort(nullptr) after exec clears the
    // window's pointer before the port is released.
    const PortReservation port = m_configuration.SelectPort();
    window.SetPort(port.Get());
    window.exec();
    window.SetPort(nullptr);
}

void TFormMain::RunControllerCommand(MainCommand command) {
    // A fresh controller access is built for each command and dropped when the command returns.
    TControllerAccess access(m_configuration, m_feedback, m_clock);
    RunMainCommand(access, command);
}

void TFormMain::MenuFileExitClick() {
    close();
}

void TFormMain::MenuParameterTKXClick() {
    if (CheckDatabase()) {
        ShowParameterWindow(*m_windows->ViewTKXParameter());
    }
}

void TFormMain::MenuParameterITKXClick() {
    if (CheckDatabase()) {
        ShowParameterWindow(*m_windows->ViewITKXParameter());
    }
}

void TFormMain::ShowParameterWindow(TViewParameter& window, const std::function<void()>& whenShown) {
    const PortReservation port = m_configuration.SelectPort(); // the window opens also without one
    // The status line shows the port name, or an empty name when no port was reserved.
    if (m_status != nullptr) {
        m_status->SetPort(port ? port->Name : QString());
    }
    window.SetPort(port.Get());
    window.PrepareWindow();
    if (whenShown) {
        // A zero-interval timer fires only once exec has started its event loop, so whenShown runs
        // while the window is on screen; because the window is the timer's context, the call is
        // dropped if the window no longer exists.
        QTimer::singleShot(0, &window, [&window, whenShown] { Guarded(&window, whenShown); });
    }
    window.exec();
}

namespace {
// Runs a window's Open command with the file it would have asked for already chosen.
template <typename Window> void OpenChosen(Window& window, const QString& path, void (Window::*open)()) {
    // Swaps in a chooser that returns the given path without asking, then puts the window's own
    // chooser back, so later Open clicks ask as before.
    auto asked = std::move(window.ChooseFile);
    window.ChooseFile = [path](const TFileRequest&) { return path; };
    Guarded(&window, [&] { (window.*open)(); });
    window.ChooseFile = std::move(asked);
}
} // namespace

void TFormMain::OpenStartFiles(const QStringList& files) {
    TStartFile::Situation situation;
    situation.DatabaseAvailable = m_configuration.DatabaseAvailable;
    // The factory sender counts as available only when its menu item is both visible and enabled,
    // which follows the latest ApplyMenuState; if the item is not found, the situation keeps its
    // default.
    if (const QAction* sender = findChild<QAction*>(QStringLiteral("SubMenuSaveFactorySettings"))) {
        situation.FactorySenderShown = sender->isVisible() && sender->isEnabled();
    }
    const TStartFile start = TStartFile::Decide(files, m_configuration.Language(), situation);
    // Files beyond the one being opened are reported before the chosen action runs.
    if (!start.LeftAlone.isEmpty()) {
        m_feedback.ShowMessage(MessageKind::Information, Text(Record::Remark), start.LeftAlone, MessageButtons::Ok);
    }
    switch (start.What) {
    case TStartFile::Action::Nothing:
        break;
    case TStartFile::Action::Refuse:
        m_feedback.ShowMessage(MessageKind::Error, Text(Record::Error), start.Refusal, MessageButtons::Ok);
        break;
    case TStartFile::Action::ImportSets: {
        // The VfTkx family opens in the ITKX parameter window; every other family opens in the TKX
        // one.
        TViewParameter& window = start.SetFamily == Family::VfTkx
                                     ? static_cast<TViewParameter&>(*m_windows->ViewITKXParameter())
                                     : static_cast<TViewParameter&>(*m_windows->ViewTKXParameter());
        const TSetFiles::Kind kind = start.Kind;
        const QString path = start.Path;
        // Kind and path are captured by value for the deferred import.
        ShowParameterWindow(window, [&window, kind, path] { window.ImportFile(kind, path); });
        break;
    }
    case TStartFile::Action::SendFactory: {
        TSaveFactorySettingsForm& sender = *m_windows->SaveFactorySettings();
        const QString path = start.Path;
        // A zero-interval timer defers the open until it runs inside exec, with the sender already
        // shown.
        QTimer::singleShot(0, &sender,
                           [&sender, path] { OpenChosen(sender, path, &TSaveFactorySettingsForm::BtnOpenFileClick); });
        sender.exec();
        break;
    }
    case TStartFile::Action::OpenData: {
        PortReservation port = m_configuration.SelectPort();
        // The data view cannot open a file without a port, so the refusal names the file and gives
        // that reason.
        if (!port) {
            m_feedback.ShowMessage(MessageKind::Error, Text(Record::Error),
                                   Text(Record::FileCannotBeOpened).arg(start.Path, Text(Record::DataViewNeedsPort)),
                                   MessageButtons::Ok);
            break;
        }
        TFormViewDataCollect view(m_configuration, m_feedback, m_clock, std::move(port), m_windows, this);
        view.SetChartTitle(Text(188));
        const QString path = start.Path;
        // The file is opened the same way as for the factory sender, once the view's exec loop has
        // started.
        QTimer::singleShot(0, &view, [&view, path] { OpenChosen(view, path, &TFormViewDataCollect::OpenClick); });
        view.exec();
        break;
    }
    }
}

bool TFormMain::ConfirmOverwrite(const char* item) {
    // These commands replace the controller's working settings: one stray click must not.
    const QAction* action = findChild<QAction*>(QLatin1String(item));
    // Example: an item text of "&Load settings" becomes the question "Load settings?"; if no item
    // has that name, the question is just "?". Only a Yes answer confirms.
    const QString what = action != nullptr ? action->text().remove(QLatin1Char('&')) : QString();
    return m_feedback.ShowMessage(MessageKind::Warning, Caption(m_configuration.Language()).trimmed(),
                                  what + QStringLiteral("?"), MessageButtons::YesNo) == MessageAnswer::Yes;
}

void TFormMain::SubMenuLoadFactorySettingsClick() {
    // Loading factory or user settings asks first; the save commands and the error-list reset run
    // at once.
    if (ConfirmOverwrite("SubMenuLoadFactorySettings")) {
        RunControllerCommand(MainCommand::LoadFactorySettings);
    }
}

void TFormMain::SubMenuEditFactorySettingsClick() {
    if (CheckDatabase()) {
        // Editing factory settings needs the database, while saving them does not check for it.
        m_windows->EditFactorySettings()->exec();
    }
}

void TFormMain::SubMenuSaveFactorySettingsClick() {
    m_windows->SaveFactorySettings()->exec();
}

void TFormMain::SubMenuLoadUserSettingsClick() {
    if (ConfirmOverwrite("SubMenuLoadUserSettings")) {
        RunControllerCommand(MainCommand::LoadUserSettings);
    }
}

void TFormMain::SubMenuSaveUserSettingsClick() {
    RunControllerCommand(MainCommand::SaveUserSettings);
}

void TFormMain::MenuParameterResetClick() {
    RunControllerCommand(MainCommand::ResetErrorList);
}

void TFormMain::MenuDataCollectClick() {
    // Without a port, the data view is not opened at all.
    PortReservation port = m_configuration.SelectPort();
    if (!port) {
        return;
    }
    // The data view is made anew for every collection and holds the port while it is open.
    TFormViewDataCollect view(m_configuration, m_feedback, m_clock, std::move(port), m_windows, this);
    view.SetChartTitle(Text(188));
    view.exec();
}

void TFormMain::MenuMainPasswortWinTorvex32Click() {
    m_windows->PasswordForm()->exec();
}

void TFormMain::SubMenuPwPelvorLoginClick() {
    // Login and change treat a nonzero result from CheckPasswordFunction as the go-ahead before
    // showing their form.
    if (TControllerPassword(m_windows->PasswordPelvor()->Access()).CheckPasswordFunction() != 0) {
        m_windows->PasswordPelvor()->exec();
    }
}

void TFormMain::SubMenuPwPelvorChangeClick() {
    if (TControllerPassword(m_windows->PasswordPelvorChange()->Access()).CheckPasswordFunction() != 0) {
        m_windows->PasswordPelvorChange()->exec();
    }
}

void TFormMain::SubMenuPwPelvorLogoutClick() {
    TControllerPassword password(m_windows->PasswordPelvor()->Access());
    if (password.CheckPasswordFunction() != 0) {
        password.Logout();
    }
}

void TFormMain::SubMenuPwPelvorReadLevelClick() {
    TControllerPassword password(m_windows->PasswordPelvor()->Access());
    if (password.CheckPasswordFunction() != 0) {
        password.ReadLevel();
    }
}

void TFormMain::SubMenuPwPelvorReadCodeClick() {
    TControllerPassword password(m_windows->PasswordPelvor()->Access());
    // The nonzero check result is passed on to ReadCode as its version.
    if (const int version = password.CheckPasswordFunction(); version != 0) {
        password.ReadCode(version);
    }
}

void TFormMain::MenuMainConfigurationClick() {
    m_windows->Configuration()->exec();
}

void TFormMain::MenuMainParameterListClick() {
    // The columns are set up again before each showing of the parameter list.
    m_windows->ParamConfig()->SetUpColumns();
    m_windows->ParamConfig()->exec();
}

void TFormMain::MenuMainZeroPointClick() {
    ShowWithPort(*m_windows->ZeroPoint());
}

void TFormMain::MenuMainLogbookClick() {
    m_windows->Logbook()->exec();
}

void TFormMain::MenuMainSpecialTestClick() {
    ShowWithPort(*m_windows->SpecialTest());
}

void TFormMain::MenuMainContentsClick() {
    // Context 0 opens the help at its start with the index focused.
    ShowHelp(0);
}

void TFormMain::MenuMainAboutClick() {
    m_windows->About()->exec();
}
