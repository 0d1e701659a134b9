// A fresh program for each test: its own drives (temporary folders), fixed twips per pixel, message boxes
// answered without a dialog, help requests recorded, an end of the program that the test can observe, and a
// modal window left open failing the test after a few seconds instead of hanging it.
#pragma once

#include "forms_testing.h"

#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace files {
class TestDriveTable;
}

class ProgramFixture {
public:
    // Drive C: is a new temporary folder; `tppX`/`tppY` are the screen's twips per pixel.
    explicit ProgramFixture(float tppX = 15.0f, float tppY = 15.0f);
    ~ProgramFixture();

    // Host folder of drive C:, and a host path for a path below it ("Photos/a.jpg").
    QString driveC() const;
    QString hostPath(const QString& relative) const;
    // The program's form of a path below drive C: ("Photos" -> C:\Photos).
    std::string systemPath(const QString& relative) const;
    // Maps another temporary folder as drive `letter`; returns its host folder.
    QString addDrive(QChar letter, const QString& label = {}, bool ready = true);
    void setDriveReady(QChar letter, bool ready);
    files::TestDriveTable& drives();

    // Copies a file of tests/data (e.g. "images/jpg/hopper.jpg") to `relative` below drive C:; a data file that
    // is missing or unreadable fails the test, naming it.
    bool copyFixture(const QString& fixture, const QString& relative) const;
    static QString fixturePath(const QString& fixture);

    // The answer given to the next message boxes, in order; once they are used up, OK or No is given.
    void answerNext(std::vector<int> answers);
    // Each box shown, in order.
    const std::vector<forms::Testing::MessageRecord>& messages() const;
    // Runs `action` the next time a message box is shown, before it is answered.
    void onNextMessage(std::function<void()> action);

    // Runs `action` when the program ends, at the moment End() hands over to the test.
    void onEnd(std::function<void()> action) { onEnd_ = std::move(action); }
    bool ended() const { return ended_; }
    int helpRequests() const { return int(helpFiles_.size()); }
    const std::vector<std::string>& helpFiles() const { return helpFiles_; }

private:
    std::unique_ptr<QTemporaryDir> c_;
    std::vector<std::unique_ptr<QTemporaryDir>> others_;
    std::shared_ptr<files::TestDriveTable> table_;
    std::vector<int> answers_;
    std::function<void()> onMessage_;
    std::function<void()> onEnd_;
    std::vector<std::string> helpFiles_;
    bool ended_ = false;
};
