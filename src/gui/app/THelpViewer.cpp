/*
 * Shows the program's HTML help in a dialog, with an index of headings beside a text browser.
 * FileFor chooses the help file from the language index. Load reads a file only when its path
 * differs from the one already loaded, and builds the index from the file's anchored h2 headings.
 * ShowContext loads the file, shows the dialog and scrolls to the anchor "ctx" followed by the
 * context number. Selecting or activating an index entry scrolls the browser to that entry's
 * anchor.
 */
#include "gui/app/THelpViewer.h"
#include "gui/app/SlotGuard.h"

#include "core/base/Feedback.h"
#include "core/base/Language.h"
#include "core/base/Records.h"
#include "core/base/TextCodec.h"

#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QListWidget>
#include <QRegularExpression>
#include <QSplitter>
#include <QTextBrowser>
#include <QUrl>

THelpViewer::THelpViewer(const TLanguage& language, QString helpDirectory, Feedback& feedback, QWidget* parent)
    : QDialog(parent), m_language(language), m_helpDirectory(std::move(helpDirectory)), m_feedback(feedback) {
    setObjectName(QStringLiteral("HelpViewer"));
    setWindowTitle(WithoutMnemonic(m_language.Text(228)));
    m_index = new QListWidget(this);
    m_index->setObjectName(QStringLiteral("ListBoxHelpIndex"));
    m_browser = new QTextBrowser(this);
    m_browser->setObjectName(QStringLiteral("HelpBrowser"));
    auto* splitter = new QSplitter(this);
    splitter->addWidget(m_index);
    splitter->addWidget(m_browser);
    splitter->setStretchFactor(1, 3);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(splitter);
    resize(900, 620);
    GuardedConnect(m_index, &QListWidget::itemActivated, this,
                   [this](QListWidgetItem* item) { m_browser->scrollToAnchor(item->data(Qt::UserRole).toString()); });
    // Load clears the index, which reports a null current item; that case is skipped.
    GuardedConnect(m_index, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
        if (item != nullptr) {
            m_browser->scrollToAnchor(item->data(Qt::UserRole).toString());
        }
    });
}

QString THelpViewer::FileFor(const QString& helpDirectory, int languageIndex) {
    const auto file = [&helpDirectory](const char* suffix) {
        return helpDirectory + QStringLiteral("/WinTorvex_") + QLatin1String(suffix) + QStringLiteral(".html");
    };
    // Chinese help where it is installed; English otherwise, as for every language without its own.
    const bool chinese = languageIndex == Language::Chinese || languageIndex == Language::SimplifiedChinese;
    if (chinese && QFileInfo::exists(file("ZH"))) {
        return file("ZH");
    }
    // Example: index 1 gives WinTorvex_DE.html and 3 gives WinTorvex_FR.html; any other
    // non-Chinese index, and Chinese when its file is not installed, gives WinTorvex_EN.html.
    return file(languageIndex == 1 ? "DE" : languageIndex == 3 ? "FR" : "EN");
}

bool THelpViewer::Load() {
    const QString path = FileFor(m_helpDirectory, m_language.Index());
    // The loaded path is cached, so help is read again only when the language index selects a
    // different file.
    if (path == m_loaded) {
        return true;
    }
    QFile file(path);
    // On failure m_loaded is left unchanged, so the next call tries the file again.
    if (!file.open(QIODevice::ReadOnly)) {
        m_feedback.ShowMessage(MessageKind::Error, m_language.Text(Record::Error),
                               m_language.Text(Record::ErrorOpenFile) + path, MessageButtons::Ok);
        return false;
    }
    const QString html = DecodeText(file.readAll());
    // Relative references in the help, such as images, resolve against the help directory.
    m_browser->setSearchPaths({m_helpDirectory});
    m_browser->setHtml(html);
    m_index->clear();
    // Only h2 headings whose first content is an empty named anchor match; capture 1 is the anchor
    // and capture 2 the visible title. Example: <h2><a name="ctx221"></a>TKX <b>list</b></h2>
    // yields the entry "TKX list" pointing at "ctx221".
    static const QRegularExpression heading(QStringLiteral("<h2[^>]*>\\s*<a name=\"([^\"]+)\"[^>]*>\\s*</a>(.*?)</h2>"),
                                            QRegularExpression::CaseInsensitiveOption |
                                                QRegularExpression::DotMatchesEverythingOption);
    for (auto it = heading.globalMatch(html); it.hasNext();) {
        const auto match = it.next();
        QString title = match.captured(2);
        title.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
        auto* item = new QListWidgetItem(title.simplified(), m_index);
        item->setData(Qt::UserRole, match.captured(1));
    }
    m_loaded = path;
    return true;
}

bool THelpViewer::ShowContext(int helpContext) {
    if (!Load()) {
        return false;
    }
    show();
    raise();
    activateWindow();
    // Scrolling needs the laid-out document, so it comes after showing.
    const QString anchor = helpContext > 0 ? QStringLiteral("ctx%1").arg(helpContext) : QString();
    m_browser->document()->adjustSize();
    for (int row = 0; row < m_index->count(); ++row) {
        if (m_index->item(row)->data(Qt::UserRole).toString() == anchor) {
            // Setting the row also fires currentItemChanged, which scrolls to the same anchor.
            m_index->setCurrentRow(row);
        }
    }
    // With no anchor, the browser returns to the top and keyboard focus goes to the index.
    if (anchor.isEmpty()) {
        m_browser->moveCursor(QTextCursor::Start);
        m_index->setFocus();
    } else {
        m_browser->scrollToAnchor(anchor);
    }
    return true;
}
