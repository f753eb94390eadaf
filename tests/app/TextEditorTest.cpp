// Which editor shows the protocol: QAMO_IP_EDITOR (split like a shell splits
// words, quotes included, but run without one), else a desktop editor when
// there is a display, else the built-in viewer.
#include "WindowFixture.h"
#include "platform/TextEditor.h"
#include "platform/TextViewer.h"
#include "support/TemporaryDirectory.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <ranges>

namespace qamo::test {
namespace {

// Sets or removes environment variables for one test and puts them back.
class EnvironmentScope {
public:
    // The old value is saved before the change, and a null value removes the variable. Just the
    // pointer of the name is kept, so it must outlive the scope, as a string literal does.
    void Set(const char* name, const char* value) {
        m_saved.emplace_back(name, qgetenv(name));
        if (value)
            qputenv(name, value);
        else
            qunsetenv(name);
    }
    ~EnvironmentScope() {
        // Going backwards matters when a name is set twice: from A to B to C saves A, then B.
        // Restoring B and then A ends with A.
        for (const auto& [name, value] : std::views::reverse(m_saved)) {
            if (value.isNull())
                qunsetenv(name);
            else
                qputenv(name, value);
        }
    }

private:
    std::vector<std::pair<const char*, QByteArray>> m_saved;
};

TEST(TextEditorChoice, ConfiguredCommandIsSplitWithItsQuotes) {
    struct Case {
        const char* configured;
        QString program;
        QStringList arguments;
    };
    // Runs of spaces separate words just once, quotes keep spaces inside a word, even in the
    // program's path, and "" stays as an empty argument instead of vanishing.
    const std::vector<Case> cases = {
        {"mousepad", "mousepad", {}},
        {"  gedit   --wait ", "gedit", {"--wait"}},
        {"\"/opt/my editor/ed\" --title \"QAMO Protokoll\"",
         "/opt/my editor/ed",
         {"--title", "QAMO Protokoll"}},
        {"emacsclient -c -a \"\"", "emacsclient", {"-c", "-a", ""}},
    };
    for (const Case& c : cases) {
        // Declared inside the loop, so each case puts the variable back before the next one sets
        // it.
        EnvironmentScope environment;
        environment.Set("QAMO_IP_EDITOR", c.configured);
        const std::optional<EditorCommand> editor = ChooseTextEditor();
        // ASSERT leaves the test here, before an empty optional is dereferenced. The scope's
        // destructor still restores the environment.
        ASSERT_TRUE(editor.has_value()) << c.configured;
        EXPECT_EQ(editor->program, c.program) << c.configured;
        EXPECT_EQ(editor->arguments, c.arguments) << c.configured;
    }
}

TEST(TextEditorChoice, WithoutDisplayOrConfiguredEditorTheViewerIsUsed) {
    // Unset, empty and blank all count as not configured. The cast gives the list one element
    // type, since a bare nullptr would not match the strings.
    for (const char* configured : {static_cast<const char*>(nullptr), "", "   "}) {
        EnvironmentScope environment;
        environment.Set("QAMO_IP_EDITOR", configured);
        // Both display variables have to go, or a desktop editor could be chosen on a machine with
        // a screen.
        environment.Set("DISPLAY", nullptr);
        environment.Set("WAYLAND_DISPLAY", nullptr);
        EXPECT_FALSE(ChooseTextEditor().has_value()) << (configured ? configured : "(unset)");
    }
}

TEST(TextEditorChoice, TheViewerShowsTheFileAndReturnsWhenClosed) {
    EnvironmentScope environment;
    environment.Set("QAMO_IP_EDITOR", nullptr);
    environment.Set("DISPLAY", nullptr);
    environment.Set("WAYLAND_DISPLAY", nullptr);
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("qamo-viewer-test-" + std::to_string(::getpid()) + ".TXT");
    { std::ofstream(file, std::ios::binary) << "PC IP: \t\t\t192.168.1.20\r\nGer\xE4t\r\n"; }
    // Swaps ".TXT" for ".kept.txt", so the copy lies beside the original under another name.
    const std::filesystem::path copy = std::filesystem::path(file).replace_extension(".kept.txt");
    QString shown;
    QString title;
    QStringList buttons;
    bool saved = false;
    QString savedStatus;
    // Has to be set up before OpenInTextEditor(), which does not return until the viewer is
    // closed. The values are collected here and compared afterwards.
    OnNextModal([&](QWidget* viewer) {
        title = viewer->windowTitle();
        // A missing widget leaves the string empty, so the comparison below fails without a null
        // pointer being used.
        if (auto* text = viewer->findChild<QPlainTextEdit*>()) shown = text->toPlainText();
        for (const char* name : {"save", "close"})
            if (auto* button = viewer->findChild<QPushButton*>(QString::fromLatin1(name)))
                buttons << button->text();
        // What "Speichern unter…" does once the file dialog has a name.
        if (auto* textViewer = qobject_cast<TextViewer*>(viewer)) {
            saved = textViewer->SaveTo(QString::fromStdString(copy.string()));
            savedStatus = viewer->findChild<QLabel*>(QStringLiteral("status"))->text();
        }
    });
    const EditorOutcome outcome = OpenInTextEditor(QString::fromStdString(file.string()), nullptr);
    // Removed before the copy is read, so the copy has to stand on its own.
    std::filesystem::remove(file);
    EXPECT_EQ(outcome.kind, EditorOutcome::Shown);
    EXPECT_EQ(title, QString::fromStdString(file.filename().string()));
    // The byte E4 is "ä" in Latin-1 and not valid UTF-8 here, so the viewer has to decode it as
    // Latin-1. The text widget gives line ends as \n.
    EXPECT_EQ(shown, QString::fromUtf8("PC IP: \t\t\t192.168.1.20\nGerät\n"));
    EXPECT_EQ(buttons, (QStringList{QString::fromUtf8("Speichern unter…"), QString::fromUtf8("Schließen")}));
    // The copy keeps the protocol's bytes after the viewer's file is gone.
    EXPECT_TRUE(saved);
    EXPECT_EQ(savedStatus,
              QStringLiteral("Gespeichert: ") + QString::fromStdString(copy.filename().string()));
    std::ifstream kept(copy, std::ios::binary);
    // The copy still has \r\n and the single byte E4, which saving the displayed text as UTF-8
    // would have changed.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}),
              "PC IP: \t\t\t192.168.1.20\r\nGer\xE4t\r\n");
    std::filesystem::remove(copy);
}

// "Speichern unter…" in the viewer: a name typed without extension is saved
// as a protocol file, with ".TXT"; a name with one keeps it.
TEST(TextEditorChoice, TheViewersSaveAsAddsTheProtocolsExtension) {
    const TemporaryDirectory shown;
    // A second folder, so the dialog has to leave the one the shown file is in.
    const TemporaryDirectory folder;
    const std::filesystem::path file = shown.Path() / "QAMO_192.168.1.20.TXT";
    { std::ofstream(file, std::ios::binary) << "PC IP: \t\t\t192.168.1.20\r\n"; }
    struct Case {
        const char* typed;
        const char* saved;
    };
    // Both cases save into the same folder, so their names differ to avoid a question about
    // replacing a file. The second also shows that a lower-case ".txt" is left as typed.
    for (const Case c : {Case{"kunde", "kunde.TXT"}, Case{"kunde2.txt", "kunde2.txt"}}) {
        TextViewer viewer(QString::fromStdString(file.string()), nullptr);
        // show() does not make the viewer modal, so the next modal window is the file dialog.
        viewer.show();
        auto* save = viewer.findChild<QPushButton*>(QStringLiteral("save"));
        ASSERT_NE(save, nullptr);
        QString offered;
        OnNextModal([&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            // Inside the lambda ASSERT leaves just the lambda, and the test goes on after the
            // click.
            ASSERT_NE(dialog, nullptr);
            offered = QFileInfo(dialog->selectedFiles().value(0)).fileName();
            // The user goes to a folder and types a name (as its text, which
            // selectFile() would set only once the folder is read).
            dialog->setDirectory(QString::fromStdString(folder.Path().string()));
            // This is the object name of the input line in Qt's own file dialog. A native dialog
            // of the desktop would have no such child.
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(name, nullptr);
            name->setText(QString::fromUtf8(c.typed));
            // No question may come (as "already exists … replace?" would).
            QTimer questions;
            // A question would open inside accept() and block it. The timer still fires in the
            // question's event loop, reports its text as a failure and closes it, so the test ends
            // instead of hanging.
            QObject::connect(&questions, &QTimer::timeout, [dialog] {
                QWidget* question = QApplication::activeModalWidget();
                // The file dialog is itself the active modal window while no question is open.
                if (!question || question == dialog) return;
                QStringList texts;
                for (const QLabel* label : question->findChildren<QLabel*>()) texts << label->text();
                ADD_FAILURE() << "asked: " << texts.join(QStringLiteral(" | ")).toStdString();
                question->close();
            });
            questions.start(10);
            // accept() is protected in QFileDialog but public in QDialog. The call is virtual, so
            // the cast still reaches the file dialog's version.
            static_cast<QDialog*>(dialog)->accept();  // as its "Speichern" button does
            EXPECT_FALSE(dialog->isVisible()) << "the dialog did not take the name";
        });
        save->click();
        EXPECT_EQ(offered, QStringLiteral("QAMO_192.168.1.20.TXT"));
        EXPECT_TRUE(std::filesystem::exists(folder.Path() / c.saved)) << c.typed;
        // Compares the texts, not the pointers. For "kunde" the bare name must not exist beside
        // "kunde.TXT"; "kunde2.txt" is saved as typed, so there is no second name to look for.
        if (std::string(c.typed) != c.saved) {
            EXPECT_FALSE(std::filesystem::exists(folder.Path() / c.typed)) << c.typed;
        }
        // The status line has to give the name actually written, with the added extension.
        EXPECT_EQ(viewer.findChild<QLabel*>(QStringLiteral("status"))->text(),
                  QStringLiteral("Gespeichert: ") + QString::fromUtf8(c.saved));
    }
}

}  // namespace
}  // namespace qamo::test
