/*
 * Sets up the process-wide test state a program runs against and takes it down again. The
 * constructor resets that state, maps drive C: to a temporary folder and installs hooks that write
 * into the fixture's own members. A message box then goes through the responder, which runs the
 * pending action first and takes its answer from the queue second. Two fixtures alive at once
 * would overwrite each other's hooks and drive table.
 */
#include "programfixture.h"

#include "files/drivetable.h"
#include "testdata.h"
#include "wizard_state.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <filesystem>

namespace {
// Far longer than any modal window of a test stays open, far shorter than the test runner's time limit.
constexpr int kModalWatchdogMs = 10000;
} // namespace

ProgramFixture::ProgramFixture(float tppX, float tppY)
    : c_(std::make_unique<QTemporaryDir>()), table_(std::make_shared<files::TestDriveTable>()) {
    forms::Testing::Reset();
    modGlobals = WizardState{};
    forms::Testing::SetTwipsPerPixel(tppX, tppY);
    table_->addDrive('C', c_->path(), QString());
    files::setDriveTable(table_);
    forms::Testing::SetEndHook([this] {
        ended_ = true;
        if (onEnd_)
            onEnd_();
    });
    forms::Testing::SetMessageResponder([this](const forms::Testing::MessageRecord& m) {
        if (onMessage_) {
            // Moved out and cleared before it runs, so the action can register the next one, and a
            // box it shows itself does not run it again.
            auto action = std::move(onMessage_);
            onMessage_ = nullptr;
            action();
        }
        // Looked at only after the action has run, so answers the action queues already count for
        // this box.
        if (!answers_.empty()) {
            const int a = answers_.front();
            answers_.erase(answers_.begin());
            return a;
        }
        // The low three bits of the style hold the button set: 36 (Yes/No 4 plus question icon 32)
        // gives 4, hence No.
        return (m.style & 7) == forms::vbYesNo ? forms::vbNo : forms::vbOK;
    });
    forms::Testing::SetHelpLauncher([this](const std::string& file, int) { helpFiles_.push_back(file); });
    forms::Testing::SetModalWatchdog(kModalWatchdogMs, [](const std::string& window) {
        const std::string why = window + " was still shown modally after " + std::to_string(kModalWatchdogMs / 1000) +
                                " seconds: the test never closed it";
        QTest::qFail(why.c_str(), __FILE__, __LINE__);
    });
}

ProgramFixture::~ProgramFixture() {
    // The hooks hold a pointer to this fixture, so they are detached before its members go.
    forms::Testing::Reset();
    forms::Testing::SetMessageResponder(nullptr);
    forms::Testing::SetEndHook(nullptr);
    forms::Testing::SetHelpLauncher(nullptr);
    forms::Testing::SetModalWatchdog(0, nullptr);
    files::setDriveTable(nullptr);
    // Qt cannot remove a name that is not UTF-8, which some tests make: the drives' folders go by their bytes.
    std::error_code ignored;
    std::filesystem::remove_all(QFile::encodeName(c_->path()).toStdString(), ignored);
    for (const auto& drive : others_)
        std::filesystem::remove_all(QFile::encodeName(drive->path()).toStdString(), ignored);
}

QString ProgramFixture::driveC() const {
    return c_->path();
}
QString ProgramFixture::hostPath(const QString& relative) const {
    return QDir(c_->path()).filePath(relative);
}
std::string ProgramFixture::systemPath(const QString& relative) const {
    QString r = relative;
    r.replace('/', '\\');
    return ("C:\\" + r).toStdString();
}

QString ProgramFixture::addDrive(QChar letter, const QString& label, bool ready) {
    others_.push_back(std::make_unique<QTemporaryDir>());
    table_->addDrive(letter, others_.back()->path(), label, ready);
    return others_.back()->path();
}
void ProgramFixture::setDriveReady(QChar letter, bool ready) {
    table_->setReady(letter, ready);
}
files::TestDriveTable& ProgramFixture::drives() {
    return *table_;
}

QString ProgramFixture::fixturePath(const QString& fixture) {
    return TestData(fixture);
}

bool ProgramFixture::copyFixture(const QString& fixture, const QString& relative) const {
    const QString to = hostPath(relative);
    QDir().mkpath(QFileInfo(to).absolutePath());
    // QFile::copy refuses to overwrite, so an earlier copy has to go first.
    QFile::remove(to);
    if (!QFile::copy(fixturePath(fixture), to))
        return false;
    // The copy takes over the source's permissions; without this, read-only test data would give a
    // file the program cannot change.
    return QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
}

void ProgramFixture::answerNext(std::vector<int> answers) {
    // Replaces the queue, dropping answers not yet used.
    answers_ = std::move(answers);
}
const std::vector<forms::Testing::MessageRecord>& ProgramFixture::messages() const {
    return forms::Testing::Messages();
}
void ProgramFixture::onNextMessage(std::function<void()> action) {
    onMessage_ = std::move(action);
}
