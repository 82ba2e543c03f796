// Every window in every offered language: no text left in English where the language has its
// own, no caption lost, no label or button too narrow for its text.
#include "core/base/Language.h"
#include "core/link/PortReservation.h"
#include "core/params/TSetCompare.h"
#include "gui/access/TPasswordForm.h"
#include "gui/access/TPasswordPelvorChangeForm.h"
#include "gui/access/TPasswordPelvorForm.h"
#include "gui/app/TDlgConfiguration.h"
#include "gui/app/TDlgSelectCommPort.h"
#include "gui/app/THelpViewer.h"
#include "gui/factory/TEditFactorySettingsForm.h"
#include "gui/factory/TSaveFactorySettingsForm.h"
#include "gui/params/TCompareDialog.h"
#include "gui/params/TExportImportForm.h"
#include "gui/params/TParamConfigForm.h"
#include "gui/params/TViewITKXParameter.h"
#include "gui/params/TViewTKXParameter.h"
#include "gui/service/TAboutBox.h"
#include "gui/service/TFormLogbook.h"
#include "gui/service/TFormSpecialTest.h"
#include "gui/service/TFormZeroPoint.h"
#include "gui/view/TFormViewDataCollect.h"
#include "gui/view/TZoom.h"

#include "ProgramFixture.h"
#include "SimulatorProcess.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSet>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTextDocument>
#include <QToolButton>

#include <functional>
#include <map>
#include <memory>

namespace {

// The languages the program offers, by their configured value. English comes first: the other
// languages are held against what it shows.
struct OfferedLanguage {
    // The value written as LanguageValue in the configuration text that starts the program.
    int StoredValue;
    const char* Name;
};
// English must stay first: the walk records each window's English texts under the window's name. A
// language compared before that would be held against an empty map, leaving only the record
// checks.
constexpr OfferedLanguage kLanguages[] = {
    {2, "English"}, {1, "German"}, {3, "French"},  {4, "Italian"},
    {5, "Spanish"}, {6, "Polish"}, {7, "Chinese"}, {9, "Simplified Chinese"},
};

// What a window shows, keyed by where it shows it (the widget's path and the kind of text).
using Texts = std::map<QString, QString>;

// Turns a widget's text into what a reader sees, so texts from labels, buttons and language
// records compare alike. Rich text is rendered to plain text first. For "Save && &Close", the
// doubled ampersand is parked as \x01, the mnemonic & is removed and \x01 is turned back, giving
// "Save & Close".
QString Shown(QString text) {
    if (Qt::mightBeRichText(text)) {
        QTextDocument document;
        document.setHtml(text);
        text = document.toPlainText();
    }
    // A mnemonic's "&" is not shown; "&&" shows one.
    text.replace(QLatin1String("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QChar(0x01), QLatin1Char('&'));
    // Carriage returns become line breaks, so TextWidth splits a CR-separated text into its lines
    // too.
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text.trimmed();
}

// Any Unicode letter counts, so Chinese text has letters and a text of digits and signs has none.
bool HasLetters(const QString& text) {
    for (const QChar c : text) {
        if (c.isLetter()) {
            return true;
        }
    }
    return false;
}

// Measures a multi-line text by its widest line, the width a label or button needs; an empty text
// gives 0.
int TextWidth(const QFontMetrics& metrics, const QString& text) {
    int widest = 0;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        widest = std::max(widest, metrics.horizontalAdvance(line));
    }
    return widest;
}

// Builds a key for a widget that is the same in every language: the object names from the widget
// up to the window, joined by '/'. An unnamed widget, or one with Qt's internal "qt_" prefix, gets
// its class and the count of earlier siblings of the same class, so the second unnamed QLabel
// under GroupBox1 becomes GroupBox1/QLabel#1.
QString PathOf(const QWidget* widget, const QWidget* window) {
    QStringList parts;
    for (const QObject* at = widget; at && at != window; at = at->parent()) {
        QString part = at->objectName();
        if (part.isEmpty() || part.startsWith(QLatin1String("qt_"))) {
            const QObject* parent = at->parent();
            int index = 0;
            if (parent) {
                for (const QObject* sibling : parent->children()) {
                    if (sibling == at) {
                        break;
                    }
                    // Only siblings of exactly the same class count, so a lone QLabel among
                    // buttons keeps #0.
                    index += sibling->metaObject() == at->metaObject() ? 1 : 0;
                }
            }
            part = QString::fromLatin1(at->metaObject()->className()) + QLatin1Char('#') + QString::number(index);
        }
        parts.prepend(part);
    }
    return parts.join(QLatin1Char('/'));
}

// Keys each visible action by its object name or its position under the menu's key, and descends
// into submenus with the action's key as prefix.
void CollectMenu(const QMenu* menu, const QString& key, Texts& texts) {
    int index = 0;
    for (const QAction* action : menu->actions()) {
        // The position counts separators and hidden actions too, so an action's key does not move
        // when an earlier one is hidden.
        ++index;
        if (action->isSeparator() || !action->isVisible()) {
            continue;
        }
        const QString name =
            key + QLatin1Char('/') + (action->objectName().isEmpty() ? QString::number(index) : action->objectName());
        texts[name] = Shown(action->text());
        if (action->menu()) {
            CollectMenu(action->menu(), name, texts);
        }
    }
}

// The texts of what is visible of a window now, and what is cut.
void Collect(QWidget* window, Texts& texts, QStringList& narrow) {
    // The title is stored under a fixed key, so every window's caption is compared across
    // languages.
    texts[QStringLiteral("title")] = Shown(window->windowTitle());
    // A window manager cuts a caption its title bar has no room for; it sets captions in bold.
    QFont bold = window->font();
    bold.setBold(true);
    // The caption's bold width plus a 100 pixel allowance; only a top-level window is held to it.
    const int captionNeeds = QFontMetrics(bold).horizontalAdvance(window->windowTitle()) + 100;
    if (window->isWindow() && window->width() < captionNeeds) {
        narrow
            << QStringLiteral("title \"%1\" %2 < %3").arg(window->windowTitle()).arg(window->width()).arg(captionNeeds);
    }
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        // Skips hidden widgets, including those on tab pages not shown now, and widgets whose
        // top-level window is another one.
        if (!widget->isVisibleTo(window) || widget->window() != window) {
            continue;
        }
        const QString path = PathOf(widget, window);
        const QFontMetrics metrics = widget->fontMetrics();
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            const QString text = Shown(label->text());
            texts[path] = text;
            // A word-wrapped label may break its text, so only labels without wrapping are
            // measured against their contents width.
            if (!text.isEmpty() && !label->wordWrap() && label->contentsRect().width() < TextWidth(metrics, text)) {
                narrow << QStringLiteral("%1 \"%2\" %3 < %4")
                              .arg(path, text)
                              .arg(label->contentsRect().width())
                              .arg(TextWidth(metrics, text));
            }
        } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            const QString text = Shown(button->text());
            auto* tool = qobject_cast<QToolButton*>(button);
            // An icon-only tool button shows no text, so neither its text nor its width is
            // checked.
            if (tool && tool->toolButtonStyle() == Qt::ToolButtonIconOnly && !tool->icon().isNull()) {
                continue;
            }
            if (qobject_cast<QTabBar*>(button->parentWidget())) {
                continue; // the tab bar's scroll arrows
            }
            texts[path] = text;
            int needs = TextWidth(metrics, text);
            // A check box or radio button also needs room for its indicator, so its size hint is
            // the width it needs; a push button with an icon adds the icon's width to the text.
            if (qobject_cast<QCheckBox*>(button) || qobject_cast<QRadioButton*>(button)) {
                needs = button->sizeHint().width();
            } else if (!button->icon().isNull()) {
                needs += button->iconSize().width();
            }
            if (!text.isEmpty() && button->width() < needs) {
                narrow << QStringLiteral("%1 \"%2\" %3 < %4").arg(path, text).arg(button->width()).arg(needs);
            }
            // A tool button's drop-down menu texts are filed under the button's path.
            if (tool && tool->menu()) {
                CollectMenu(tool->menu(), path, texts);
            }
        } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
            texts[path] = Shown(group->title());
        } else if (auto* tabs = qobject_cast<QTabBar*>(widget)) {
            // Tab and item texts are keyed by index, so the same position is compared across
            // languages.
            for (int i = 0; i < tabs->count(); ++i) {
                texts[path + QStringLiteral("[%1]").arg(i)] = Shown(tabs->tabText(i));
            }
        } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
            for (int i = 0; i < combo->count(); ++i) {
                texts[path + QStringLiteral("[%1]").arg(i)] = Shown(combo->itemText(i));
            }
            // The value a drop-down shows stands whole beside its arrow.
            QStyleOptionComboBox option;
            option.initFrom(combo);
            option.editable = combo->isEditable();
            option.currentText = combo->currentText();
            // The room is the edit field the style leaves beside the arrow, not the whole combo
            // width.
            const int room = combo->style()
                                 ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo)
                                 .width();
            const QString current = Shown(combo->currentText());
            const int needs = TextWidth(metrics, current);
            if (!current.isEmpty() && room < needs) {
                narrow << QStringLiteral("%1 \"%2\" %3 < %4").arg(path, current).arg(room).arg(needs);
            }
        } else if (auto* header = qobject_cast<QHeaderView*>(widget)) {
            // A header without a model has no captions to read.
            if (!header->model()) {
                continue;
            }
            for (int i = 0; i < header->count(); ++i) {
                if (header->isSectionHidden(i)) {
                    continue;
                }
                const QString text = Shown(header->model()->headerData(i, header->orientation()).toString());
                texts[path + QStringLiteral("[%1]").arg(i)] = text;
                // A horizontal header's caption fits its column (the margins of the style aside).
                const int needs = TextWidth(header->fontMetrics(), text) + 4;
                if (header->orientation() == Qt::Horizontal && !text.isEmpty() && header->sectionSize(i) < needs) {
                    narrow << QStringLiteral("%1[%2] \"%3\" %4 < %5")
                                  .arg(path)
                                  .arg(i)
                                  .arg(text)
                                  .arg(header->sectionSize(i))
                                  .arg(needs);
                }
            }
        }
    }
}

// Every page of every tab widget in turn, as the technician looks through them.
Texts Walk(QWidget* window, QStringList& narrow) {
    // Showing and processing events lets the layouts give widgets their sizes before anything is
    // measured.
    window->show();
    QApplication::processEvents();
    Texts texts;
    Collect(window, texts, narrow);
    // Only the current page of a tab widget is visible, so each page is selected and collected in
    // turn; the page current at first is collected twice, which only rewrites the same keys.
    for (QTabWidget* tabs : window->findChildren<QTabWidget*>()) {
        const int was = tabs->currentIndex();
        for (int page = 0; page < tabs->count(); ++page) {
            tabs->setCurrentIndex(page);
            QApplication::processEvents();
            Collect(window, texts, narrow);
        }
        // The page shown before is restored, so the window is left as it opened.
        tabs->setCurrentIndex(was);
    }
    // A widget too narrow on every page is reported once per pass, so repeats are dropped.
    narrow.removeDuplicates();
    return texts;
}

// True when the language's own records hold this text too: a name or a unit that reads the
// same in every language.
bool LanguageHasText(const QString& text, int languageIndex) {
    // Each language's set of record texts is built on first use and kept in a static map for the
    // whole run, serving every window and every language with that index.
    static std::map<int, QSet<QString>> known;
    QSet<QString>& texts = known[languageIndex];
    if (texts.isEmpty()) {
        for (int record = 0; record < Language::RecordCount; ++record) {
            // Record texts pass through Shown, so they compare with widget texts as displayed.
            texts.insert(Shown(Text(record, languageIndex)));
        }
    }
    return texts.contains(text);
}

// The words of a text: runs of letters (a Chinese text counts as one word per run).
QStringList Words(const QString& text) {
    // A word starts with a letter and may carry hyphens, so "Zero-point" is one word and digits
    // never start one.
    static const QRegularExpression word(QStringLiteral("[\\p{L}][\\p{L}\\-]*"));
    QStringList words;
    for (auto it = word.globalMatch(text); it.hasNext();) {
        words << it.next().captured();
    }
    return words;
}

// Names and units read the same in every language: product and unit names, port paths, the
// limits' "Min." and "Max." of the range messages.
QString WithoutNames(QString text) {
    // Whole-word units and product names, the Min./Max. limits, device paths, the program and
    // company names, and e-mail and web addresses are removed before letters are looked for.
    static const QRegularExpression names(
        QStringLiteral("\\b(VF-TKX|TKX|SIU-?\\d|\\d+K|l/min|V/s|mm/s²?|in/"
                       "s|bar|psi|Hz|mA|ms|AC|DC|V|s|PNG|CSV|EEPROM)\\b|\\b(Min|Max)\\.|"
                       "/dev/\\S+|WinTorvex32|FALDMARK AG|\\S+@\\S+|www\\.\\S+"));
    return text.remove(names);
}

// A text with no letters once names and units are gone reads the same in every language; for
// example, "150 l/min" leaves "150 ".
bool Universal(const QString& text) {
    return !HasLetters(WithoutNames(text));
}

// True when every word of a text is a word of the language's own records: a text joined from
// records that read the same in both languages ("Export CSV" in German).
bool LanguageHasWords(const QString& text, int languageIndex) {
    static std::map<int, QSet<QString>> known;
    QSet<QString>& words = known[languageIndex];
    // Built like the cache of LanguageHasText: once per language index and kept for the run.
    if (words.isEmpty()) {
        for (int record = 0; record < Language::RecordCount; ++record) {
            for (const QString& word : Words(Shown(Text(record, languageIndex)))) {
                words.insert(word);
            }
        }
    }
    // Names are stripped first, so a unit next to the words need not be a record word; a text with
    // no words left counts as the language's own.
    for (const QString& word : Words(WithoutNames(text))) {
        if (!words.contains(word)) {
            return false;
        }
    }
    return true;
}

// Compares one window's texts in a language with its English texts, key by key, and returns a line
// for each fault. An empty text is a fault only where English showed text at that key. A text
// passes when it has no letters beyond names or is a record of the language. Otherwise it fails
// when it is an English record, or when it equals the English text at that key and not all its
// words occur in the language's records.
QStringList Faults(const Texts& english, const Texts& shown, int languageIndex) {
    QStringList faults;
    for (const auto& [key, text] : shown) {
        const auto reference = english.find(key);
        // The English text at the same key, or empty when English had no such key, in which case
        // only the English record check can fail it.
        const QString ours = reference == english.end() ? QString() : reference->second;
        if (text.isEmpty()) {
            if (!ours.isEmpty()) {
                faults << QStringLiteral("%1 empty, English \"%2\"").arg(key, ours);
            }
            continue;
        }
        if (Universal(text) || LanguageHasText(text, languageIndex)) {
            continue;
        }
        if (LanguageHasText(text, Language::English) || (text == ours && !LanguageHasWords(text, languageIndex))) {
            faults << QStringLiteral("%1 \"%2\" is English").arg(key, text);
        }
    }
    return faults;
}

class LanguageWalk : public ProgramTest {
protected:
    // A window under its name, with the call that makes it or fetches it from a started program.
    struct Window {
        const char* Name;
        std::function<QWidget*(TProgram&)> Open;
    };

    // The comparison gives the compare dialog one difference and one parameter missing on the
    // controller, so the dialog has rows and captions to show.
    std::vector<Window> Windows() {
        TSetComparison comparison;
        comparison.ControllerType = QStringLiteral("VF-TKX");
        comparison.Compared = 2;
        comparison.Differences.push_back(
            {QStringLiteral("AccelUp"), 10, QStringLiteral("Acceleration"), QStringLiteral("mm/s²"), 1.0, 1.5, true});
        comparison.NotOnController.push_back(
            {QStringLiteral("AuxSpeed"), 60, QStringLiteral("Auxiliary speed"), QStringLiteral("mm/s"), {}, 0.1});
        // Turns each typed window pointer into QWidget*, so the lambdas below share one return
        // type.
        auto window = [](auto* made) -> QWidget* { return made; };
        return {
            {"FormMain", [](TProgram& program) -> QWidget* { return &program.MainWindow(); }},
            {"ViewTKXParameter",
             [](TProgram& program) -> QWidget* {
                 TViewParameter* view = program.Windows().ViewTKXParameter();
                 view->PrepareWindow();
                 return view;
             }},
            {"ViewITKXParameter",
             [](TProgram& program) -> QWidget* {
                 TViewParameter* view = program.Windows().ViewITKXParameter();
                 view->PrepareWindow();
                 return view;
             }},
            {"ParamConfigForm",
             [](TProgram& program) -> QWidget* {
                 TParamConfigForm* list = program.Windows().ParamConfig();
                 list->SetUpColumns(); // as the menu item does on every opening
                 return list;
             }},
            {"EditFactorySettingsForm",
             [=](TProgram& program) { return window(program.Windows().EditFactorySettings()); }},
            {"SaveFactorySettingsForm",
             [=](TProgram& program) { return window(program.Windows().SaveFactorySettings()); }},
            {"PasswordForm", [=](TProgram& program) { return window(program.Windows().PasswordForm()); }},
            {"PasswordPelvorForm", [=](TProgram& program) { return window(program.Windows().PasswordPelvor()); }},
            {"PasswordPelvorChangeForm",
             [=](TProgram& program) { return window(program.Windows().PasswordPelvorChange()); }},
            {"FormSpecialTest", [=](TProgram& program) { return window(program.Windows().SpecialTest()); }},
            {"FormZeroPoint", [=](TProgram& program) { return window(program.Windows().ZeroPoint()); }},
            {"DlgConfiguration", [=](TProgram& program) { return window(program.Windows().Configuration()); }},
            {"FormLogbook", [=](TProgram& program) { return window(program.Windows().Logbook()); }},
            {"AboutBox", [=](TProgram& program) { return window(program.Windows().About()); }},
            {"HelpViewer", [=](TProgram& program) { return window(program.Windows().Help()); }},
            {"ExportImportForm", [=](TProgram& program) { return window(program.Windows().ExportImport()); }},
            {"Zoom", [=](TProgram& program) { return window(program.Windows().Zoom()); }},
            {"DlgSelectCommPort",
             [this](TProgram& program) -> QWidget* {
                 // Windows the test makes itself go into m_own, which owns them until the language
                 // is done; two port paths give the list entries to show.
                 auto ports = std::make_unique<TDlgSelectCommPort>(program.Configuration().Language());
                 ports->SetPorts({QStringLiteral("/dev/ttyS0"), QStringLiteral("/dev/ttyUSB0")});
                 m_own.push_back(std::move(ports));
                 return m_own.back().get();
             }},
            {"CompareDialog",
             [this, comparison](TProgram& program) -> QWidget* {
                 m_own.push_back(std::make_unique<TCompareDialog>(comparison, program.Configuration().Language(),
                                                                  QStringLiteral("VF-TKX")));
                 return m_own.back().get();
             }},
            {"FormViewDataCollect",
             [this](TProgram& program) -> QWidget* {
                 // The data-collect window takes the reservation of the simulator's port and holds
                 // it until m_own frees the window.
                 PortReservation port = program.Configuration().ReservePort(m_simulator->Device());
                 m_own.push_back(std::make_unique<TFormViewDataCollect>(program.Configuration(), m_feedback, m_clock,
                                                                        std::move(port), &program.Windows()));
                 return m_own.back().get();
             }},
        };
    }

    // Windows in m_own use the program's configuration, so they are destroyed before the fixture's
    // teardown stops the program.
    void TearDown() override {
        m_own.clear();
        ProgramTest::TearDown();
    }

    // Made anew for each language; the data-collect window reserves its device path.
    std::unique_ptr<SimulatorProcess> m_simulator;
    std::vector<std::unique_ptr<QWidget>> m_own;
};

TEST_F(LanguageWalk, EveryWindowShowsEveryTextInTheChosenLanguageAndWhole) {
    std::map<QString, Texts> english;
    for (const OfferedLanguage& language : kLanguages) {
        // A new simulator for each language, since the program is started and stopped once per
        // language.
        m_simulator = std::make_unique<SimulatorProcess>(QStringList{"--live", "--held"});
        TProgram& program = Start("[Language]\nLanguageValue=" + QByteArray::number(language.StoredValue) + "\n",
                                  {m_simulator->Device()});
        // The index comes from the started program's language, and Faults and the record caches
        // are keyed by it.
        const int index = program.Configuration().Language().Index();
        for (const Window& window : Windows()) {
            QWidget* shown = window.Open(program);
            ASSERT_NE(shown, nullptr) << window.Name;
            QStringList faults;
            const Texts texts = Walk(shown, faults);
            // Hiding the window keeps it from staying visible while the next window is walked.
            shown->hide();
            if (index == Language::English) {
                english[window.Name] = texts;
            } else {
                // Language faults join the width faults, so one expectation reports both for this
                // window.
                faults += Faults(english[window.Name], texts, index);
            }
            EXPECT_TRUE(faults.isEmpty()) << language.Name << ", " << window.Name << ":\n"
                                          << faults.join(QLatin1Char('\n')).toStdString();
        }
        // Order matters: windows the test owns go before the program stops, and the simulator,
        // whose port the data-collect window reserved, goes last.
        m_own.clear();
        Stop();
        m_simulator.reset();
    }
}

} // namespace
