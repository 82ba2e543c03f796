#include "gui/access/TPasswordForm.h"
#include "gui/app/TProgram.h"
#include "gui/factory/TSaveFactorySettingsForm.h"
#include "gui/params/TViewTKXParameter.h"
#include "gui/view/TFormViewDataCollect.h"

#include "core/livedata/TDataFile.h"

#include "ProgramFixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

class StartFile : public ProgramTest {
protected:
    // Starts with the files as the desktop hands them over. `shown` looks at the window they opened
    // once it is ready (true) and it is closed then; the window's object name, empty when none opened.
    QString OpenAtStart(const QStringList& files, const std::function<bool(QWidget*)>& shown = {}) {
        QString opened;
        QTimer poll;
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal != nullptr && (!shown || shown(modal))) {
                opened = modal->objectName();
                modal->close();
            }
        });
        poll.start();
        m_program->MainWindow().OpenStartFiles(files);
        return opened;
    }
    QStringList Messages() const {
        QStringList texts;
        for (const auto& message : m_feedback.Messages) {
            texts << message.Caption + ": " + message.Text;
        }
        return texts;
    }
};

TEST_F(StartFile, ASetFileIsImportedIntoTheWindowOfItsFamily) {
    Start();
    const QString file = m_tree.Path("lift-tkx-2220.set");
    ASSERT_TRUE(QFile::copy(QStringLiteral(TORVEX_TEST_DATA "/lift-tkx-2220.set"), file));
    const QString opened =
        OpenAtStart({file}, [](QWidget* window) { return window->windowTitle().startsWith("lift-tkx-2220.set"); });
    EXPECT_EQ(opened, m_program->Windows().ViewTKXParameter()->objectName());
    EXPECT_EQ(m_program->Windows().ViewTKXParameter()->windowTitle(), "lift-tkx-2220.set - WinTorvex32");
    EXPECT_EQ(m_feedback.OfferedPorts.size(), 1u); // the port is asked for as the menu asks
    EXPECT_TRUE(Messages().filter("Error").isEmpty()) << Messages().join("|").toStdString();
}

TEST_F(StartFile, ADataFileOpensInTheDataView) {
    // No controller is needed to look at a file: the port does not open, the file does.
    Start("[Language]\nLanguageValue=2\n", {"/dev/no-such-port"});
    TDataFileHeader header;
    QByteArray bytes(TDataFileHeader::Size, '\0');
    header.Encode(reinterpret_cast<std::uint8_t*>(bytes.data()));
    const QString file = m_tree.Write("from a colleague.dat", bytes);
    QString title;
    const QString opened = OpenAtStart({file}, [&](QWidget* window) {
        title = window->windowTitle();
        return title.endsWith("from a colleague.dat");
    });
    EXPECT_EQ(opened, "FormViewDataCollect");
    EXPECT_EQ(title, "WinTorvex32 - View data : from a colleague.dat");
    ASSERT_FALSE(m_feedback.Messages.empty());
    EXPECT_TRUE(m_feedback.Messages[0].Text.contains("/dev/no-such-port cannot be opened: the device is missing"))
        << m_feedback.Messages[0].Text.toStdString();

    // The data view's own file, recorded into while it is open: opened as Open opens it, nothing lost.
    const QString own = m_tree.Path("docs/Faldmark/WinTorvex32/DataFile.dat");
    m_tree.Write("docs/Faldmark/WinTorvex32/DataFile.dat", bytes);
    m_feedback.Messages.clear();
    EXPECT_EQ(OpenAtStart({own}, [](QWidget* window) { return window->windowTitle().endsWith("DataFile.dat"); }),
              "FormViewDataCollect");
    EXPECT_EQ(m_tree.Read(own).size(), bytes.size()); // its close stamp changes, nothing else comes or goes
    ASSERT_EQ(m_feedback.Messages.size(), 1u);        // only the port's refusal
    EXPECT_TRUE(m_feedback.Messages[0].Text.contains("/dev/no-such-port cannot be opened"));

    // Without a port the data view does not open; the file is named with the reason.
    m_feedback.Messages.clear();
    m_feedback.PortChoice = -1;
    EXPECT_EQ(OpenAtStart({file}), "");
    EXPECT_EQ(Messages(), QStringList{"Error: The file " + file +
                                      " cannot be opened: the data view opens only with a serial port, and none was "
                                      "chosen"});
}

TEST_F(StartFile, AFactoryFileOpensInTheSenderOnlyWhereTheLevelShowsIt) {
    Start();
    const QString file = m_tree.Write("a.fact", "{TKX}\r\n1\r\n454\t254\t054\tVALVE_TYPE\t00003\r\n");
    EXPECT_EQ(OpenAtStart({file}), "");
    EXPECT_EQ(Messages(), QStringList{"Error: The file " + file +
                                      " cannot be opened: sending factory settings needs a higher password level; "
                                      "enter the password under Options / Password (WinTorvex32), then open the "
                                      "file again"});

    TPasswordForm* form = m_program->Windows().PasswordForm();
    form->show();
    QTest::keyClicks(Find<QLineEdit>(form, "Password"), "7305");
    Find<QPushButton>(form, "FormPasswordBtOk")->click();
    m_feedback.Messages.clear();
    bool sendable = false;
    const QString opened = OpenAtStart({file}, [&](QWidget* window) {
        if (window->windowTitle() != "Save Factory settings: a.fact") {
            return false;
        }
        sendable = Find<QPushButton>(window, "BtnSend")->isEnabled();
        return true;
    });
    EXPECT_EQ(opened, m_program->Windows().SaveFactorySettings()->objectName());
    EXPECT_TRUE(sendable);
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join("|").toStdString();
    // The window's own file dialog is back.
    EXPECT_TRUE(static_cast<bool>(m_program->Windows().SaveFactorySettings()->ChooseFile));
}

TEST_F(StartFile, AFileThatCannotBeOpenedIsNamedAndTheRestAreLeftAlone) {
    Start();
    const QString missing = m_tree.Path("gone.set");
    EXPECT_EQ(OpenAtStart({missing, "/tmp/other.set"}), "");
    EXPECT_EQ(Messages(), (QStringList{"Remark: Only the first file was opened; these were left alone:\r/tmp/other.set",
                                       "Error: The file " + missing + " cannot be opened: it does not exist"}));
}

} // namespace
